#pragma once

// The barcode objects' palette group "ReportPage Additional" and their
// script classes, made once by the objects' start-up and taken out again by
// its shut-down.
namespace zivurozuzidev {

void RMRegisterBarCodeObjects();
void RMUnregisterBarCodeObjects();

} // namespace zivurozuzidev
