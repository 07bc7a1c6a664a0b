/*
 * Keeps a page's bands stacked in order and its objects attached to whatever they lie on.
 * AdjustBands sorts the horizontal bands, pulls child bands behind their parents, gives the bands
 * their tops unless placement is free, and only then decides from the new positions which views
 * belong to which band. Dialog controls are nested into container controls in the same pass.
 * FitBandHeight is a separate step that enlarges one band to hold its children. Both change the
 * components directly, and AdjustBands also reorders the shared object list.
 */
#include "platform/runtime/string_list.h"
#include "vizadivive/designer/window/designer_units.h"
#include "vizadivive/designer/workspace/workspace.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/dialog_control.h"
#include "vizadivive/model/components/pages.h"

#include <algorithm>

namespace vizadivive {

namespace {

// The value none marks a band that AdjustBands has not yet put in a group; GroupOf does not return
// it.
enum class TBandGroup { none, top, middle, bottom };

TBandGroup GroupOf(const TfrxBand* band)
{
    if (dynamic_cast<const TfrxPageHeader*>(band) != nullptr || dynamic_cast<const TfrxReportTitle*>(band) != nullptr
        || dynamic_cast<const TfrxColumnHeader*>(band) != nullptr)
        return TBandGroup::top;
    if (dynamic_cast<const TfrxPageFooter*>(band) != nullptr || dynamic_cast<const TfrxReportSummary*>(band) != nullptr
        || dynamic_cast<const TfrxColumnFooter*>(band) != nullptr)
        return TBandGroup::bottom;
    // Every other band type counts as middle, child bands included. A child reached through its
    // parent's chain takes the parent's group in AdjustBands instead.
    return TBandGroup::middle;
}

// Where a band goes in the stack: headers first, footers last, the rest by their top.
double OrderingKey(const TfrxBand* band, bool titleBeforeHeader)
{
    if (dynamic_cast<const TfrxPageHeader*>(band) != nullptr)
        return titleBeforeHeader ? 0.01 : 0;
    if (dynamic_cast<const TfrxReportTitle*>(band) != nullptr)
        return titleBeforeHeader ? 0 : 0.01;
    if (dynamic_cast<const TfrxColumnHeader*>(band) != nullptr)
        return 0.02;
    if (dynamic_cast<const TfrxColumnFooter*>(band) != nullptr)
        return 99999;
    if (dynamic_cast<const TfrxReportSummary*>(band) != nullptr)
        return 100000;
    if (dynamic_cast<const TfrxPageFooter*>(band) != nullptr)
        return 100001;
    // The absolute value keeps a band dragged above the page's edge from sorting before the
    // headers: a top of -50 counts as 50.
    return std::fabs(band->Top());
}

// The extra space in page pixels between the headers, the middle bands and the footers. In inches
// it is 96 * 0.4 = 38.4; dialog pages and pages without a grid get none.
double InterGroupGap(TfrxGridType type)
{
    switch (type) {
    case TfrxGridType::gt1pt: return 40;
    case TfrxGridType::gt1cm: return fr1cm;
    case TfrxGridType::gt1in: return fr1in * 0.4;
    case TfrxGridType::gtChar: return fr1CharY;
    case TfrxGridType::gtDialog:
    case TfrxGridType::gtNone: break;
    }
    return 0;
}

// Re-parents with the restrictions out of the way for the moment.
void MoveInto(TfrxComponent* c, TfrxComponent* parent, double top)
{
    const quint8 restrictions = c->Restrictions();
    c->SetRestrictions(0);
    c->SetTop(top);
    c->SetParent(parent);
    c->SetRestrictions(restrictions);
}

} // namespace

void TfrxDesignerWorkspace::AdjustBands(bool attachObjects)
{
    if (objects_ == nullptr || page_ == nullptr)
        return;
    // Null for a dialog page, which switches off both the title order here and the column test
    // further down.
    auto* reportPage = dynamic_cast<TfrxReportPage*>(page_);
    const bool titleBeforeHeader = reportPage != nullptr && reportPage->TitleBeforeHeader();

    // The keys sort as text, the way the stack was always ordered.
    platform::TStringList sorted;
    sorted.SetSorted(true);
    // Two bands with the same key must both stay in the list, or one of them would drop out of the
    // stack.
    sorted.SetDuplicates(platform::dupAccept);
    for (TfrxComponent* c : AllObjects()) {
        auto* band = dynamic_cast<TfrxBand*>(c);
        // Padding to nine characters lines the digits up, so 100.5 and 2000 become "   100.50" and
        // "  2000.00" and compare as text in their numeric order. The largest fixed key,
        // 100001.00, just fills the width.
        if (band != nullptr && !band->Vertical())
            sorted.AddObject(QString::asprintf("%9.2f", OrderingKey(band, titleBeforeHeader)), band);
    }
    std::vector<TfrxBand*> list;
    for (int i = 0; i < sorted.Count(); ++i)
        list.push_back(static_cast<TfrxBand*>(sorted.Objects(i)));

    // Child chains follow their parent band.
    auto indexOf = [&list](const TfrxBand* b) { return int(std::find(list.begin(), list.end(), b) - list.begin()); };
    for (int i = 0; i < int(list.size()); ++i) {
        TfrxBand* band = list[size_t(i)];
        TfrxBand* child = band->Child();
        // A child that is not in the list, such as a vertical band, gets the list's size as its
        // index and is passed over, as is one that already follows its parent.
        const int ci = child != nullptr ? indexOf(child) : int(list.size());
        if (ci >= int(list.size()) || ci == i + 1)
            continue;
        list.erase(list.begin() + ci);
        list.insert(list.begin() + indexOf(band) + 1, child);
        // Taking out a child that stood earlier moves the band up one place. In C, D, A, where A's
        // child is C and C's child is D, handling A gives D, A, C. Stepping back makes the loop
        // visit C next, which then gives A, C, D.
        if (ci < i)
            --i;
    }

    std::vector<TBandGroup> groups(list.size(), TBandGroup::none);
    for (size_t i = 0; i < list.size(); ++i) {
        // Already grouped through an earlier parent. A child band below a page header thus stays
        // in the top group, and no gap opens between the two.
        if (groups[i] != TBandGroup::none)
            continue;
        groups[i] = GroupOf(list[i]);
        // Remembers the bands passed so far, so that a chain leading back into itself ends the
        // walk.
        std::vector<const TfrxBand*> seen{list[i]};
        for (TfrxBand* child = list[i]->Child(); child != nullptr; child = child->Child()) {
            if (std::find(seen.begin(), seen.end(), child) != seen.end())
                break;
            seen.push_back(child);
            const int ci = indexOf(child);
            if (ci < int(list.size()))
                groups[size_t(ci)] = groups[i];
        }
    }

    // With free placement the bands keep their tops; the sorted list then has no further effect,
    // and only the attachment below goes on.
    if (!freeBandsPlacement_) {
        for (size_t i = 0; i < list.size(); ++i) {
            TfrxBand* band = list[i];
            if (i == 0) {
                band->SetTop(frxRoundTo8Decimals(bandHeader_));
                continue;
            }
            const TfrxBand* p = list[i - 1];
            // A gap opens where the top group ends or the bottom group begins. Where headers meet
            // footers directly both conditions hold, yet the gap is added once.
            const bool gap = (groups[i - 1] == TBandGroup::top && groups[i] != TBandGroup::top)
                || (groups[i] == TBandGroup::bottom && groups[i - 1] != TBandGroup::bottom);
            const double g = gap ? InterGroupGap(gridType_) : 0;
            // The sum is snapped to the grid before the gap is added, so the gap itself is not
            // rounded. With a previous top of 20, a height of 50, a band header of 20, a gap
            // between bands of 4 and a grid of 10, 94 becomes 90, plus the group gap if there is
            // one.
            band->SetTop(frxRoundTo8Decimals(
                frxRound((p->Top() + p->Height() + bandHeader_ + gapBetweenBands_) / gridY_) * gridY_ + g));
        }
    }

    const bool columns = reportPage != nullptr && reportPage->Columns() > 1;
    // The views that may change band, by their absolute top, which moving
    // between the page and its bands keeps; each band looks up its own range.
    struct Candidate {
        double absTop;
        size_t index;
        TfrxComponent* view;
    };
    // Collected only after the bands have their final tops, since a view on a band moves with it.
    std::vector<Candidate> candidates;
    if (attachObjects)
        for (size_t i = 0; i < AllObjects().size(); ++i) {
            TfrxComponent* v = AllObjects()[i];
            auto* parentBand = dynamic_cast<TfrxBand*>(v->Parent());
            if (dynamic_cast<TfrxView*>(v) != nullptr && v->Parent() != nullptr
                && (v->Parent() == page_ || (parentBand != nullptr && !parentBand->Vertical())))
                candidates.push_back({v->AbsTop(), i, v});
        }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.absTop < b.absTop; });

    for (size_t i = 0; i < AllObjects().size(); ++i) {
        TfrxComponent* c = AllObjects()[i];
        auto* band = dynamic_cast<TfrxBand*>(c);
        if (band != nullptr && !band->Vertical()) {
            const double top = band->Top();
            const double bottom = band->Top() + band->Height();
            auto inColumn = [&](TfrxComponent* v) {
                // With several columns, a view starting at or beyond the band's right edge belongs
                // to another column and is not taken. With one column the horizontal position does
                // not matter.
                return !columns || v->Left() < band->Left() + band->Width() - 0.0001;
            };
            // Uses the same limits as the search among the candidates below. The two must stay
            // equal, or a view could be kept by one test and refused by the other.
            auto lies = [&](TfrxComponent* v) {
                const double absTop = v->AbsTop();
                return dynamic_cast<TfrxView*>(v) != nullptr && absTop >= top - 0.0001 && absTop < bottom + 0.0001
                    && inColumn(v);
            };
            // A child the band would take straight back stays where it is: the
            // result is the same, and a band of many objects keeps its speed.
            TfrxComponent* pageOfBand = band->Parent();
            // Runs over a copy, because each move takes the child out of the band's own list.
            // Without attachObjects every child goes to the page and the pass ends there for this
            // band.
            for (TfrxComponent* child : std::vector<TfrxComponent*>(band->Objects()))
                if (!attachObjects || !lies(child))
                    MoveInto(child, pageOfBand, child->AbsTop());
            if (!attachObjects)
                continue;
            auto it = std::lower_bound(candidates.begin(), candidates.end(), top - 0.0001,
                                       [](const Candidate& a, double value) { return a.absTop < value; });
            std::vector<Candidate> taken;
            // A view in the range of two overlapping bands is taken by each in turn, so it stays
            // with the one that comes later in the object list.
            for (; it != candidates.end() && it->absTop < bottom + 0.0001; ++it)
                if (it->view->Parent() != band && inColumn(it->view))
                    taken.push_back(*it);
            // The search found the views by their top; sorting by index attaches them in
            // object-list order, so their drawing order does not depend on position.
            std::sort(taken.begin(), taken.end(),
                      [](const Candidate& a, const Candidate& b) { return a.index < b.index; });
            for (const Candidate& t : taken)
                MoveInto(t.view, band, t.absTop - top);
        } else if (auto* control = dynamic_cast<TfrxDialogControl*>(c)) {
            TfrxComponent* container = nullptr;
            // Walks from the entry just before the control down to 0; testing before the decrement
            // keeps the unsigned index from wrapping. The nearest earlier container that holds the
            // control's top left corner wins.
            for (size_t j = i; j-- > 0;) {
                auto* candidate = dynamic_cast<TfrxDialogControl*>(AllObjects()[j]);
                if (candidate == nullptr || candidate->DialogParentControl() == nullptr)
                    continue;
                const double l = candidate->AbsLeft(), t = candidate->AbsTop();
                if (control->AbsLeft() >= l && control->AbsLeft() < l + candidate->Width() && control->AbsTop() >= t
                    && control->AbsTop() < t + candidate->Height()) {
                    container = candidate;
                    break;
                }
            }
            if (container != nullptr) {
                if (control->Parent() != container) {
                    // Both offsets are taken before the parent changes, because the absolute
                    // position depends on the parent. A control at 120 in a container at 100 gets
                    // a left of 20.
                    const double left = control->AbsLeft() - container->AbsLeft();
                    const double top = control->AbsTop() - container->AbsTop();
                    control->SetParent(container);
                    control->SetLeft(left);
                    control->SetTop(top);
                }
            } else if (control->Parent() != page_) {
                // Lying in no container, the control returns to the page, where its absolute
                // position serves as its own.
                const double left = control->AbsLeft();
                const double top = control->AbsTop();
                control->SetParent(page_);
                control->SetLeft(left);
                control->SetTop(top);
                raise();
            }
        }
    }

    // Bands come before all other objects, vertical ones included, and each part keeps its inner
    // order.
    std::stable_partition(AllObjects().begin(), AllObjects().end(),
                          [](TfrxComponent* c) { return dynamic_cast<TfrxBand*>(c) != nullptr; });
}

// The band only grows. Children at -10 with height 30 and at 5 with height 40 give a lowest bottom
// of 45 and a height of 55; the shift then puts them at 0 and 15, so the lower one ends at 55.
void TfrxDesignerWorkspace::FitBandHeight(TfrxBand* band)
{
    double maxBottom = 0;
    double minTop = 0;
    for (TfrxComponent* c : band->Objects()) {
        auto* view = dynamic_cast<TfrxView*>(c);
        // Views aligned to the bottom or filling the band follow the band's own size, so they do
        // not count towards it.
        if (view != nullptr && (view->Align() == TfrxAlign::baBottom || view->Align() == TfrxAlign::baClient))
            continue;
        maxBottom = std::max(maxBottom, c->Top() + c->Height());
        minTop = std::min(minTop, c->Top());
    }
    if (band->Height() < maxBottom - minTop)
        band->SetHeight(maxBottom - minTop);
    // Every child moves by the same amount, the skipped ones too, so the distances between them
    // stay.
    if (minTop < 0)
        for (TfrxComponent* c : band->Objects())
            c->SetTop(c->Top() - minTop);
}

} // namespace vizadivive
