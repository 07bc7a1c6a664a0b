/*
 * Builds a report template in code, leaving the caller to create the dataset and then to prepare,
 * draw and export the report.
 */
#pragma once

#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/model/report.h"

#include <QString>
#include <memory>

namespace bench {

// A page of the second engine with a master-data band over dataset and a
// picture object in it, 60 × 45 mm, whose first line names the picture.
inline zivurozuzidev::TRMReport* ZzPictureBandReport(platform::TComponent& window, const QString& dataset,
                                                     const QString& picture,
                                                     zivurozuzidev::TRMPictureSource source)
{
    using namespace zivurozuzidev;
    // The window is passed as the owner, and the benchmark that calls this never deletes the
    // report itself.
    auto* report = new TRMReport(&window);
    report->SetShowProgress(false);
    report->SetCompressLevel(TRMCompressionLevel::rmzcFastest);
    report->SetCompressThread(false);
    auto* page = static_cast<TRMReportPage*>(
        report->Pages().Add(std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
    page->SetName(QStringLiteral("Page1"));
    auto* band = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtMasterData)));
    band->SetName(QStringLiteral("MasterData1"));
    band->SetnmTop(10000);
    band->SetnmHeight(50000);
    // The benchmark passes the dataset's alias here, such as photos.
    band->SetDataSetName(dataset);
    auto* view = static_cast<TRMPictureView*>(page->AddObject(std::make_unique<TRMPictureView>()));
    // The benchmark finds the object by this name to load a picture into it.
    view->SetName(QStringLiteral("Picture1"));
    view->SetnmLeft(10000);
    // Positions are in thousandths of a millimetre: the picture spans 12 to 57 mm, inside the
    // band's 10 to 60.
    view->SetnmTop(12000);
    view->SetnmWidth(60000);
    view->SetnmHeight(45000);
    view->SetPictureSource(source);
    // A file path, a field in brackets or empty text, to suit source.
    view->Memo()->SetText(picture);
    return report;
}

} // namespace bench
