/*
 * Moves, resizes and reorders the objects selected in the designer. frxAlignSelection checks that
 * enough objects are selected, hands a copy of the selection to one of three helpers (align to the
 * first, centre in the parent, space evenly) and then marks the designer modified. The
 * drawing-order commands share one routine that changes the order of children under their parents
 * and afterwards rebuilds the designer's object list and selection. The helpers do not check the
 * selection's size themselves, so they rely on the entry point having done it.
 */
#include "vizadivive/designer/workspace/alignment.h"

#include "platform/runtime/formatting.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/components/views.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vizadivive {

namespace {

// Tops are floating-point sums, so a top and an absolute top this close count as equal.
constexpr double kSameTop = 0.0001;

bool CanMove(const TfrxComponent* c)
{
    return (c->Restrictions() & rfDontMove) == 0;
}

bool CanSize(const TfrxComponent* c)
{
    return (c->Restrictions() & rfDontSize) == 0;
}

// Top-level objects take the absolute top as it is; nested ones are shifted
// by the difference, so objects on different bands line up on the page.
void AlignAbsTop(TfrxComponent* o, double absTop)
{
    // For an object with top 20 on a band at 100, the absolute top is 120. Aligning it to 150 sets
    // 150 - 120 + 20 = 50, which is 150 on the page again.
    if (std::abs(o->Top() - o->AbsTop()) < kSameTop)
        o->SetTop(absTop);
    else
        o->SetTop(absTop - o->AbsTop() + o->Top());
}

// Needs at least one object, since it takes the front without a test. The loop starts at 1, so the
// reference itself never changes.
void AlignToFirst(const std::vector<TfrxComponent*>& sel, TfrxAlignCommand command)
{
    const TfrxComponent* r = sel.front();
    for (std::size_t i = 1; i < sel.size(); ++i) {
        TfrxComponent* o = sel[i];
        switch (command) {
        case TfrxAlignCommand::AlignLefts:
            if (CanMove(o))
                o->SetLeft(r->Left());
            break;
        case TfrxAlignCommand::AlignRights:
            // With a reference at 10 of width 100, an object of width 30 goes to 10 + 100 - 30 =
            // 80, and both end at 110.
            if (CanMove(o))
                o->SetLeft(r->Left() + r->Width() - o->Width());
            break;
        case TfrxAlignCommand::AlignHorzCenters:
            if (CanMove(o))
                o->SetLeft(r->Width() / 2 + r->Left() - o->Width() / 2);
            break;
        case TfrxAlignCommand::AlignTops:
            if (CanMove(o))
                AlignAbsTop(o, r->AbsTop());
            break;
        case TfrxAlignCommand::AlignBottoms:
            // The bottom edge is turned into a top first: a reference at 100 of height 50 puts an
            // object of height 20 at 130 on the page.
            if (CanMove(o))
                AlignAbsTop(o, r->AbsTop() + r->Height() - o->Height());
            break;
        case TfrxAlignCommand::AlignVertCenters:
            if (CanMove(o))
                o->SetTop(r->Height() / 2 + r->Top() - o->Height() / 2);
            break;
        case TfrxAlignCommand::SameWidth:
            if (CanSize(o))
                o->SetWidth(r->Width());
            break;
        case TfrxAlignCommand::SameHeight:
            if (CanSize(o))
                o->SetHeight(r->Height());
            break;
        // The centring and spacing commands do not arrive here; frxAlignSelection sends them to
        // the other helpers.
        default: break;
        }
    }
}

void CenterInParent(const std::vector<TfrxComponent*>& sel, bool horizontal, QSizeF workspaceExtent)
{
    for (TfrxComponent* c : sel) {
        if (dynamic_cast<TfrxView*>(c) == nullptr || !CanMove(c))
            continue;
        // A parent that is no band, or no parent at all, gives null here, and the view is then
        // centred in the workspace. On a band 700 wide, a view 100 wide gets a left of 300.
        const auto* band = dynamic_cast<const TfrxBand*>(c->Parent());
        if (horizontal) {
            const double extent = band != nullptr ? band->Width() : workspaceExtent.width();
            c->SetLeft((extent - c->Width()) * 0.5);
        } else {
            const double extent = band != nullptr ? band->Height() : workspaceExtent.height();
            c->SetTop((extent - c->Height()) * 0.5);
        }
    }
}

// Ordered by the rounded position as a number (a text key put 10000 before
// 2000); among equal positions a later-selected object comes first.
void Space(const std::vector<TfrxComponent*>& sel, bool horizontal)
{
    auto pos = [horizontal](const TfrxComponent* c) { return horizontal ? c->Left() : c->Top(); };
    // Copying the selection backwards and sorting it stably is what puts the later-selected object
    // first among equal positions; a plain sort would leave their order open.
    std::vector<TfrxComponent*> order(sel.rbegin(), sel.rend());
    std::stable_sort(order.begin(), order.end(), [&](const TfrxComponent* a, const TfrxComponent* b) {
        return platform::RoundTiesToEven(pos(a)) < platform::RoundTiesToEven(pos(b));
    });
    // The step divides the distance between the outermost left or top edges; the objects' sizes
    // play no part. Positions 10, 25 and 90 give a step of 40 and end as 10, 50 and 90. At least
    // three objects are required by the caller, so the divisor is not 0.
    const double step = (pos(order.back()) - pos(order.front())) / static_cast<double>(order.size() - 1);
    for (std::size_t i = 1; i + 1 < order.size(); ++i) {
        TfrxComponent* c = order[i];
        if (!CanMove(c))
            continue;
        // Counted from where the previous object now stands. After an object that may not be
        // moved, the next one is therefore placed one step from that object's own position.
        const double value = step + pos(order[i - 1]);
        if (horizontal)
            c->SetLeft(value);
        else
            c->SetTop(value);
    }
}

void ChangeDrawingOrder(TfrxCustomDesigner& designer, bool toFront)
{
    TfrxComponent* page = designer.Page();
    // The page may be null up to here; the check returns before it is used.
    if (!frxCanChangeDrawingOrder(designer))
        return;
    // A copy, because the designer's own selection is replaced at the end.
    const std::vector<TfrxComponent*> sel = designer.SelectedObjects();
    for (TfrxComponent* c : sel) {
        TfrxComponent* parent = c->Parent();
        if (dynamic_cast<TfrxReportComponent*>(c) == nullptr || parent == nullptr || !CanMove(c))
            continue;
        // Objects are handled in selection order, so the last selected ends up outermost. With
        // children A, B, C, D and B then C selected, to front gives A, D, B, C and to back gives
        // C, B, A, D.
        if (toFront) {
            c->SetParent(nullptr);
            c->SetParent(parent);
        } else {
            // The front meant here is the start of the child list, which is drawn first and so
            // lies at the back.
            parent->MoveObjectToFront(c);
        }
    }
    // The list keeps the report and the page after the page's objects, as the window made it.
    std::vector<TfrxComponent*> objects = page->AllObjects();
    for (TfrxComponent* c : designer.Objects())
        if (c == page || c->IsReport())
            objects.push_back(c);
    // The report and page entries were collected from the old list above, so it may be replaced
    // only now. The modified mark comes last so that the undo snapshot sees the finished lists.
    designer.Objects() = std::move(objects);
    designer.SelectedObjects().assign(1, page);
    designer.SetModified(true);
}

} // namespace

bool frxAlignSelection(TfrxCustomDesigner& designer, TfrxAlignCommand command, QSizeF workspaceExtent)
{
    // Each kind of command has its own minimum: one object for centring, three for spacing, two
    // for the rest. Past that check the command counts as run, even if restrictions kept every
    // object in place.
    const std::vector<TfrxComponent*> sel = designer.SelectedObjects();
    switch (command) {
    case TfrxAlignCommand::CenterHorz:
    case TfrxAlignCommand::CenterVert:
        if (sel.empty())
            return false;
        CenterInParent(sel, command == TfrxAlignCommand::CenterHorz, workspaceExtent);
        break;
    case TfrxAlignCommand::SpaceHorz:
    case TfrxAlignCommand::SpaceVert:
        if (sel.size() < 3)
            return false;
        Space(sel, command == TfrxAlignCommand::SpaceHorz);
        break;
    default:
        if (sel.size() < 2)
            return false;
        AlignToFirst(sel, command);
        break;
    }
    designer.SetModified(true);
    return true;
}

// The test for an empty selection has to stand before the look at its first object.
bool frxCanChangeDrawingOrder(TfrxCustomDesigner& designer)
{
    // The code page shows no page: a selection left from the report tree is no object to reorder.
    return designer.Page() != nullptr && !designer.SelectedObjects().empty()
        && designer.SelectedObjects().front() != designer.Page();
}

void frxBringToFront(TfrxCustomDesigner& designer)
{
    ChangeDrawingOrder(designer, true);
}

void frxSendToBack(TfrxCustomDesigner& designer)
{
    ChangeDrawingOrder(designer, false);
}

} // namespace vizadivive
