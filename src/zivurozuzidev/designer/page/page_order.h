#pragma once

#include <vector>

// The drawing order of a page's objects: the list order, first drawn
// first.
namespace zivurozuzidev {

class TRMCustomPage;
class TRMCustomView;

// Puts the page's objects into the given order; objects the order does not
// name keep their relative order after those it names, and names of
// objects the page does not hold are ignored.
void RMReorderPageObjects(TRMCustomPage& page, const std::vector<TRMCustomView*>& order);
// Bands go under every other object: the first overlay band first, then
// the other bands, the cross bands last among them, each group in its
// previous order.
void RMSendBandsToDown(TRMCustomPage& page);

} // namespace zivurozuzidev
