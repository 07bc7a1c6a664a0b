/*
 * Builds four toolbars of the page designer: one aligns and spaces the selected objects, one
 * equalises their sizes, one inserts data fields and expressions, and one steps through prepared
 * pages. The first two measure by a reference object and write new positions or sizes into the
 * selection after BeforeChange. The insert tools write either into the script or into the selected
 * objects, depending on the tab shown. The last toolbar passes one page object back and forth: a
 * TRMEndPage lends it to report.Pages() for editing, and RMReturnPreparedPage hands it back, which
 * has to happen before form.EndPageNo moves on.
 */
#include "zivurozuzidev/designer/page/designer_toolbars.h"

#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/units.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/designer/dialogs/expression_builder.h"
#include "zivurozuzidev/designer/dialogs/insert_fields_form.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "zivurozuzidev/designer/page/work_space.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/designer/window/page_tabs.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"

#include <QLineEdit>
#include <algorithm>

namespace zivurozuzidev {

namespace {

// The selected objects of the shown page, in list order.
std::vector<TRMView*> Selection(TRMDesignerForm& form)
{
    // The result is a separate vector of plain pointers, so a loop over it is not disturbed if a
    // setter reorders the form's list. It owns nothing: a view deleted meanwhile would leave a
    // dangling pointer.
    std::vector<TRMView*> selected;
    for (TRMView* view : form.Objects())
        if (view->Selected)
            selected.push_back(view);
    return selected;
}

// The object the palettes measure by: the first one selected, else the
// last selected in the list.
TRMView* Reference(TRMDesignerForm& form)
{
    // FirstSelected may still point at an object that has since been deselected, so its own flag
    // is checked as well.
    if (form.FirstSelected != nullptr && form.FirstSelected->Selected)
        return form.FirstSelected;
    const std::vector<TRMView*>& objects = form.Objects();
    // The index is used only with something selected and when it falls inside the list; otherwise
    // the answer is null and callers must test for it.
    const int top = form.TopSelected();
    return form.SelNum > 0 && top < int(objects.size()) ? objects[size_t(top)] : nullptr;
}

// Thousandths of a millimetre as zoomed designer pixels, on the nearest
// grid line when the grid aligns.
double SnappedDesignerPixels(qint32 nm, int factor, const TRMGridSteps& grid, bool horizontal)
{
    // The factor is the zoom in percent: 50 screen pixels at 200 become 100. The snap comes after
    // the zoom because the grid steps are zoomed pixels too. With a step of 8, 100 lies midway
    // between 96 and 104 and goes to the lower line, 96.
    const double pixels = RMConvertFromMMThousandths(nm, TRMUnitType::rmutScreenPixels) * factor / 100.0;
    return grid.Align ? RMSnapToGridLine(pixels, horizontal ? grid.X : grid.Y) : pixels;
}

// Keeps the finishing step of a change also when a step of it fails.
struct TAfterChange {
    // A reference, so the guard must not outlive the form. Create it after BeforeChange, so that
    // AfterChange runs only for a change that was begun, on an early return or an exception as
    // well.
    TRMDesignerForm& form;
    ~TAfterChange() { form.AfterChange(); }
};

} // namespace

// --- the alignment palette ----------------------------------------------------

TRMToolbarAlign::TRMToolbarAlign(TRMReportPageEditor& editor)
    : TRMPageToolbar(editor, QStringLiteral("ToolbarAlign"), QStringLiteral("对齐工具栏"))
{
    // The click handlers capture this and look up the selection when they run, so nothing about
    // the selection is fixed while the bar is built.
    const auto button = [this](const char* name, const QString& hint, const QString& text,
                               std::function<void()> click) {
        return AddButton(QString::fromLatin1(name), hint, text, 0, std::move(click));
    };
    // AlignEdge takes the side as a number: 0 left, 1 right, 2 top, 3 bottom. Its switch treats
    // any other value as bottom.
    btnAlignLeft = button("btnAlignLeft", QStringLiteral("左端对齐"), QStringLiteral("左"), [this] { AlignEdge(0); });
    btnAlignHCenter =
        button("btnAlignHCenter", QStringLiteral("水平居中"), QStringLiteral("中"), [this] { AlignCentre(true); });
    btnAlignRight = button("btnAlignRight", QStringLiteral("右端对齐"), QStringLiteral("右"), [this] { AlignEdge(1); });
    btnAlignTop = button("btnAlignTop", QStringLiteral("顶端对齐"), QStringLiteral("顶"), [this] { AlignEdge(2); });
    btnAlignVCenter =
        button("btnAlignVCenter", QStringLiteral("垂直居中"), QStringLiteral("垂"), [this] { AlignCentre(false); });
    btnAlignBottom = button("btnAlignBottom", QStringLiteral("底端对齐"), QStringLiteral("底"), [this] { AlignEdge(3); });
    AddSep(QStringLiteral("ToolbarSep9720"));
    btnAlignHSE = button("btnAlignHSE", QStringLiteral("水平平均分布各列"), QStringLiteral("横分"),
                         [this] { SpaceEqually(true); });
    btnAlignVSE = button("btnAlignVSE", QStringLiteral("垂直平均分布各列"), QStringLiteral("纵分"),
                         [this] { SpaceEqually(false); });
    AddSep(QStringLiteral("ToolbarSep9721"));
    btnAlignHWCenter = button("btnAlignHWCenter", QStringLiteral("窗口水平居中"), QStringLiteral("横中"),
                              [this] { CentreInPage(true); });
    btnAlignVWCenter = button("btnAlignVWCenter", QStringLiteral("窗口垂直居中"), QStringLiteral("纵中"),
                              [this] { CentreInPage(false); });
    AddSep(QStringLiteral("ToolbarSep9710"));
    btnAlignLeftRight = button("btnAlignLeftRight", QStringLiteral("水平首尾相连"), QStringLiteral("横连"),
                               [this] { EdgeToEdge(true); });
    btnAlignTopBottom = button("btnAlignTopBottom", QStringLiteral("垂直首尾相连"), QStringLiteral("纵连"),
                               [this] { EdgeToEdge(false); });
    Finish();
}

// Lines up one edge of each movable selected object with the same edge of the reference. For right
// and bottom the object's own size is subtracted: with a reference at left 100, width 50, an
// object 30 wide goes to 100 + 50 - 30 = 120, so both end at 150. The grid plays no part here.
void TRMToolbarAlign::AlignEdge(int side)
{
    TRMView* r = Reference(*FDesignerForm);
    if (FDesignerForm->SelNum < 2 || r == nullptr)
        return;
    // Read once before the loop, so every object is measured against the same numbers even though
    // the reference is normally in the selection itself. It works out to its own place: left +
    // width - width.
    const qint32 left = r->nmLeft(), top = r->nmTop(), width = r->nmWidth(), height = r->nmHeight();
    FDesignerForm->BeforeChange();
    for (TRMView* view : Selection(*FDesignerForm)) {
        if (view->MoveForbidden())
            continue;
        switch (side) {
        case 0: view->SetnmLeft(left); break;
        case 1: view->SetnmLeft(left + width - view->nmWidth()); break;
        case 2: view->SetnmTop(top); break;
        default: view->SetnmTop(top + height - view->nmHeight()); break;
        }
    }
    FDesignerForm->AfterChange();
}

// Centres the selected objects, bands excepted, on the reference's middle. A reference at 100 with
// width 50 has its centre at 125, so an object 30 wide starts at 125 - 15 = 110. That start is
// then turned into zoomed pixels and, with the grid on, snapped, so centres can differ by up to
// half a grid step.
void TRMToolbarAlign::AlignCentre(bool horizontal)
{
    TRMView* r = Reference(*FDesignerForm);
    if (FDesignerForm->SelNum < 2 || r == nullptr)
        return;
    const TRMGridSteps grid = FPageEditor->FWorkSpace->Grid();
    const int factor = FDesignerForm->Factor();
    // The reference's centre before anything moves: the reference snaps
    // too, and the others still centre on where it was.
    const qint32 centre = horizontal ? r->nmLeft() + r->nmWidth() / 2 : r->nmTop() + r->nmHeight() / 2;
    FDesignerForm->BeforeChange();
    for (TRMView* view : Selection(*FDesignerForm)) {
        if (view->IsBand())
            continue;
        if (horizontal)
            view->SetspLeft_Designer1(SnappedDesignerPixels(centre - view->nmWidth() / 2, factor, grid, true));
        else
            view->SetspTop_Designer1(SnappedDesignerPixels(centre - view->nmHeight() / 2, factor, grid, false));
    }
    FDesignerForm->AfterChange();
}

// Keeps the first and last object in place and moves those between so that the gaps come out
// equal. Three objects are the least that leave one to move, and the count is taken again once
// bands are dropped.
void TRMToolbarAlign::SpaceEqually(bool horizontal)
{
    if (FDesignerForm->SelNum < 3)
        return;
    std::vector<TRMView*> views;
    for (TRMView* view : Selection(*FDesignerForm))
        if (!view->IsBand())
            views.push_back(view);
    if (views.size() < 3)
        return;
    const auto start = [horizontal](const TRMView* v) { return horizontal ? v->nmLeft() : v->nmTop(); };
    const auto extent = [horizontal](const TRMView* v) { return horizontal ? v->nmWidth() : v->nmHeight(); };
    // Sorting by position makes the outermost objects the fixed ends whatever order they have in
    // the list; a stable sort keeps list order for objects at the same position.
    std::stable_sort(views.begin(), views.end(), [horizontal](const TRMView* a, const TRMView* b) {
        return horizontal ? a->spLeft_Designer() < b->spLeft_Designer() : a->spTop_Designer() < b->spTop_Designer();
    });
    const TRMGridSteps grid = FPageEditor->FWorkSpace->Grid();
    const int factor = FDesignerForm->Factor();
    FDesignerForm->BeforeChange();
    const TAfterChange after{*FDesignerForm};
    qint64 total = 0;
    // The last object's extent is left out, because the distance measured below ends at its start,
    // not at its far edge.
    for (size_t i = 0; i + 1 < views.size(); ++i)
        total += extent(views[i]);
    // Starts 0, 30 and 100 with the first two 20 and 10 wide give (100 - 0 - 30) / 2 = 35, so the
    // middle object goes to 0 + 20 + 35 = 55 and ends at 65, again 35 before the last. Objects too
    // wide for the space give a negative gap and overlap evenly. The division drops any remainder.
    const qint64 gap = (qint64(start(views.back())) - start(views.front()) - total) / qint64(views.size() - 1);
    for (size_t i = 1; i + 1 < views.size(); ++i) {
        // The previous object is read after its own move, so any shift from snapping carries on
        // into the next position, and the last gap takes up what is left.
        const qint64 at = qint64(start(views[i - 1])) + extent(views[i - 1]) + gap;
        const double pixels = SnappedDesignerPixels(qint32(at), factor, grid, horizontal);
        if (horizontal)
            views[i]->SetspLeft_Designer1(pixels);
        else
            views[i]->SetspTop_Designer1(pixels);
    }
}

// Moves the selection as one block to the middle of the surface, keeping the distances between the
// objects it moves. A single object is enough. Bands and locked objects stay where they are but
// still count in the block's extent.
void TRMToolbarAlign::CentreInPage(bool horizontal)
{
    const std::vector<TRMView*> selected = Selection(*FDesignerForm);
    if (selected.empty())
        return;
    // The object that starts first and the one that ends last can be different objects, or the
    // same one when it spans the rest, so they are searched for separately.
    const TRMView* low = selected.front();
    const TRMView* high = selected.front();
    for (const TRMView* view : selected) {
        if (horizontal ? view->spLeft_Designer() < low->spLeft_Designer() : view->spTop_Designer() < low->spTop_Designer())
            low = view;
        if (horizontal ? view->spRight_Designer() > high->spRight_Designer()
                       : view->spBottom_Designer() > high->spBottom_Designer())
            high = view;
    }
    const qint64 l = horizontal ? low->nmLeft() : low->nmTop();
    const qint64 r = horizontal ? qint64(high->nmLeft()) + high->nmWidth() : qint64(high->nmTop()) + high->nmHeight();
    // The surface's extent without the zoom: the printable area of the
    // page whatever the zoom shows.
    const QWidget* surface = FPageEditor->FWorkSpace;
    const double unzoomed = (horizontal ? surface->width() : surface->height()) * 100.0 / FDesignerForm->Factor();
    const qint64 w = RMConvertToMMThousandths(TRMUnitType::rmutScreenPixels, unzoomed);
    // Half of the block's size minus the surface's, negative when the block fits. With l = 100, r
    // = 300 and w = 1000, d is -400, and subtracting l + d = -300 moves the first object from 100
    // to 400. The block then covers 400 to 600, with 400 free on both sides.
    const qint64 d = (r - l - w) / 2;
    FDesignerForm->BeforeChange();
    for (TRMView* view : selected) {
        if (view->IsBand() || view->MoveForbidden())
            continue;
        if (horizontal)
            view->SetnmLeft(qint32(view->nmLeft() - (l + d)));
        else
            view->SetnmTop(qint32(view->nmTop() - (l + d)));
    }
    FDesignerForm->AfterChange();
}

// Closes the gaps: sorted by position, each object is put where the one before it ends. The first
// one stays as the anchor. Vertically the command refuses a selection that holds a band, while
// horizontally bands are just left out.
void TRMToolbarAlign::EdgeToEdge(bool horizontal)
{
    const std::vector<TRMView*> selected = Selection(*FDesignerForm);
    if (selected.empty())
        return;
    if (!horizontal && std::any_of(selected.begin(), selected.end(), [](const TRMView* v) { return v->IsBand(); }))
        return;
    std::vector<TRMView*> views;
    for (TRMView* view : selected)
        if (!view->IsBand())
            views.push_back(view);
    FDesignerForm->BeforeChange();
    // From here AfterChange is left to the guard, which also covers the early return for a
    // selection of bands only.
    const TAfterChange after{*FDesignerForm};
    if (views.empty())
        return;
    std::stable_sort(views.begin(), views.end(), [horizontal](const TRMView* a, const TRMView* b) {
        return horizontal ? a->nmLeft() < b->nmLeft() : a->nmTop() < b->nmTop();
    });
    // x is the end of the object last passed, in thousandths of a millimetre, held in 64 bits so
    // that the sum of position and size cannot overflow.
    qint64 x = horizontal ? qint64(views[0]->nmLeft()) + views[0]->nmWidth()
                          : qint64(views[0]->nmTop()) + views[0]->nmHeight();
    for (size_t i = 1; i < views.size(); ++i) {
        TRMView* view = views[i];
        if (!view->MoveForbidden()) {
            if (horizontal)
                view->SetnmLeft(qint32(x));
            else
                view->SetnmTop(qint32(x));
        }
        // Taken from where the object really stands, so a locked one becomes the new anchor. Lefts
        // 0, 50, 90 with widths 20, 10, 5 become 0, 20, 30; with the second locked at 50, the
        // third goes to 60 instead.
        x = (horizontal ? qint64(view->nmLeft()) + view->nmWidth() : qint64(view->nmTop()) + view->nmHeight());
    }
}

// --- the size palette ---------------------------------------------------------

TRMToolbarSize::TRMToolbarSize(TRMReportPageEditor& editor)
    : TRMPageToolbar(editor, QStringLiteral("ToolbarSize"), QStringLiteral("大小调色板"))
{
    btnSetWidthToMin = AddButton(QStringLiteral("btnSetWidthToMin"), QStringLiteral("缩放宽度到最小"),
                                 QStringLiteral("窄"), 0, [this] { SetSize(true, false); });
    btnSetWidthToMax = AddButton(QStringLiteral("btnSetWidthToMax"), QStringLiteral("缩放宽度到最大"),
                                 QStringLiteral("宽"), 0, [this] { SetSize(true, true); });
    AddSep(QStringLiteral("ToolbarSep979"));
    btnSetHeightToMin = AddButton(QStringLiteral("btnSetHeightToMin"), QStringLiteral("缩放高度到最小"),
                                  QStringLiteral("矮"), 0, [this] { SetSize(false, false); });
    btnSetHeightToMax = AddButton(QStringLiteral("btnSetHeightToMax"), QStringLiteral("缩放高度到最大"),
                                  QStringLiteral("高"), 0, [this] { SetSize(false, true); });
    Finish();
}

// Gives the candidates the smallest or largest width or height found among them and the reference.
// Widths 50, 30 and 80 become 30 or 80. A band as the reference stops the width command.
void TRMToolbarSize::SetSize(bool width, bool largest)
{
    TRMView* r = Reference(*FDesignerForm);
    if (FDesignerForm->SelNum < 2 || r == nullptr || (width && r->IsBand()))
        return;
    std::vector<TRMView*> candidates;
    // Width applies to ordinary objects and cross bands, height to everything but cross bands.
    for (TRMView* view : Selection(*FDesignerForm))
        if (width ? (!view->IsBand() || view->IsCrossBand()) : !view->IsCrossBand())
            candidates.push_back(view);
    FDesignerForm->BeforeChange();
    qint32 size = width ? r->nmWidth() : r->nmHeight();
    // Objects whose size is locked still take part in this search; only the loop after it passes
    // them over.
    for (const TRMView* view : candidates) {
        const qint32 own = width ? view->nmWidth() : view->nmHeight();
        size = largest ? std::max(size, own) : std::min(size, own);
    }
    for (TRMView* view : candidates) {
        if (view->SizeForbidden())
            continue;
        if (width)
            view->SetnmWidth(size);
        else
            view->SetnmHeight(size);
    }
    FPageEditor->FWorkSpace->GetMultipleSelected();
    FDesignerForm->RedrawPage();
}

// --- the extra tools ----------------------------------------------------------

TRMToolbarAddinTools::TRMToolbarAddinTools(TRMReportPageEditor& editor)
    : TRMPageToolbar(editor, QStringLiteral("ToolBarAddinTools"), QStringLiteral("工具"))
{
    BtnDBField = AddButton(QStringLiteral("BtnDBField"), QStringLiteral("插入数据字段"), QStringLiteral("字段"), 0,
                           [this] { InsertField(); });
    btnExpression = AddButton(QStringLiteral("btnExpression"), QStringLiteral("表达式"), QStringLiteral("表达"), 0,
                              [this] { InsertExpression(); });
    // The handler reads btnInsertFields when clicked, by which time the assignment is done. The
    // button's state decides whether the field window shows; in preview design the window is left
    // alone.
    btnInsertFields = AddButton(QStringLiteral("btnInsertFields"), QStringLiteral("插入数据字段"),
                                QStringLiteral("字段表"), 0, [this] {
                                    TRMInsFieldsForm* window = FDesignerForm->FFieldForm;
                                    if (window != nullptr && !FDesignerForm->IsPreviewDesign)
                                        window->SetVisible(btnInsertFields->Down());
                                });
    // A group index makes the button stay down, and AllowAllUp lets a second click release it, so
    // it works as an on/off switch.
    btnInsertFields->SetGroupIndex(1);
    btnInsertFields->SetAllowAllUp(true);
    btnInsertFields->SetWidth(36);
    Finish();
}

namespace {

// The first tab holds the script; the later ones hold pages. Without a tab bar the answer is no,
// and the tools act on the selected objects.
bool OnScriptTab(TRMDesignerForm& form)
{
    return form.FTab1 != nullptr && form.FTab1->currentIndex() == 0;
}

// Unlike Reference this ignores FirstSelected: the insert dialogs start from the object found by
// TopSelected, or from null when nothing is selected.
TRMView* TopSelectedView(TRMDesignerForm& form)
{
    const std::vector<TRMView*>& objects = form.Objects();
    const int top = form.TopSelected();
    return form.SelNum > 0 && top < int(objects.size()) ? objects[size_t(top)] : nullptr;
}

// Puts text at the script's caret, which then stands after it.
void InsertIntoScript(TRMDesignerForm& form, const QString& text)
{
    QString script = form.GetEditorScriptText();
    // The caret position is forced into the text, since QString::insert past the end would pad
    // with spaces: position 5 in a script of 2 characters becomes 2.
    const int at = std::clamp(form.GetEditorScriptPos(), 0, int(script.size()));
    script.insert(at, text);
    form.SetEditorScriptText(script);
    // Set after the text, because the position counts characters of the new script, not of the old
    // one.
    form.SetEditorScriptPos(at + int(text.size()));
    form.SetModified(true);
}

} // namespace

// Replaces the whole text of each selected report object that is no band and may be modified.
// Memos also get the field-only flag written either way, so an expression put over a field clears
// it.
void TRMToolbarAddinTools::SetMemos(const QString& text, bool fieldOnly)
{
    // One undo step before anything changes, and the designer knows it
    // was modified, so closing offers to save.
    FDesignerForm->BeforeChange();
    for (TRMView* view : Selection(*FDesignerForm)) {
        auto* printable = dynamic_cast<TRMReportView*>(view);
        if (printable == nullptr || view->IsBand() || view->ModifyForbidden())
            continue;
        view->Memo()->SetText(text);
        if (auto* memo = dynamic_cast<TRMCustomMemoView*>(view))
            memo->SetDBFieldOnly(fieldOnly);
    }
    FDesignerForm->AfterChange();
}

// On the script tab the chosen field goes into the script as a value call; elsewhere it replaces
// the text of the selected objects. An empty answer changes nothing.
void TRMToolbarAddinTools::InsertField()
{
    if (OnScriptTab(*FDesignerForm)) {
        const QString field = FDesignerForm->InsertDBField(nullptr);
        // The first and last characters are cut off before the call is built, so a text of seven
        // characters gives the five in the middle. Two or fewer would leave nothing to insert.
        if (field.size() > 2)
            InsertIntoScript(*FDesignerForm, RMScriptGetValue(field.mid(1, field.size() - 2)));
        return;
    }
    const QString text = FDesignerForm->InsertDBField(TopSelectedView(*FDesignerForm));
    if (!text.isEmpty())
        SetMemos(text, true);
}

// Follows the same two routes as InsertField, but the text goes in unchanged, and memos are marked
// as holding more than a plain field.
void TRMToolbarAddinTools::InsertExpression()
{
    if (OnScriptTab(*FDesignerForm)) {
        QString expression;
        if (RMGetExpression(QString(), expression, FDesignerForm, true) && !expression.isEmpty())
            InsertIntoScript(*FDesignerForm, expression);
        return;
    }
    const QString text = FDesignerForm->InsertExpression(TopSelectedView(*FDesignerForm), QString());
    if (!text.isEmpty())
        SetMemos(text, false);
}

// --- the prepared-page toolbar ------------------------------------------------

void RMReturnPreparedPage(TRMDesignerForm& form, bool keep)
{
    TRMReport& report = *form.Report();
    // Found through EndPageNo, so that number must still be the edited page's when this is called.
    TRMEndPage* current = report.EndPages() != nullptr ? report.EndPages()->Pages(form.EndPageNo) : nullptr;
    TRMPages& pages = report.Pages();
    // Taken out before Clear, which would otherwise destroy the page along with the rest of the
    // list.
    std::unique_ptr<TRMCustomPage> edited = pages.Count() > 0 ? pages.Release(0) : nullptr;
    pages.Clear();
    // The window shows no page until the next one is set: what it pointed
    // at now belongs to its prepared page or is gone.
    form.Page = nullptr;
    // With no prepared page to return to, or a page of another type, edited still owns the page
    // and deletes it on return.
    auto* page = dynamic_cast<TRMReportPage*>(edited.get());
    if (current == nullptr || page == nullptr)
        return;
    // Ownership is dropped here and taken up by the new pointer on the next line; skipping this
    // would leave two owners and a double delete.
    edited.release();
    current->TakePageBack(std::unique_ptr<TRMReportPage>(page));
    // The page is already back in its TRMEndPage, which ObjectsToStream needs in order to write
    // it. Clearing CanRebuild goes with that, as the records now hold edits that building the
    // report again would not produce.
    if (keep) {
        current->ObjectsToStream(&report);
        report.CanRebuild = false;
        report.SetModified(true);
    } else {
        current->RemoveCachePage();
    }
}

// Saves the edited page into its prepared page without ending the edit. It does nothing when no
// prepared page or no page under edit exists.
void RMWritePreparedPage(TRMDesignerForm& form)
{
    TRMReport& report = *form.Report();
    TRMEndPage* current = report.EndPages() != nullptr ? report.EndPages()->Pages(form.EndPageNo) : nullptr;
    if (current == nullptr || report.Pages().Count() == 0)
        return;
    // This empties report.Pages() and sets form.Page to null, so the page has to be lent again
    // below for the report to have one.
    RMReturnPreparedPage(form, true);
    // The same page object goes on being edited: the report takes it back
    // from its prepared page when the designer ends.
    if (std::unique_ptr<TRMReportPage> page = current->LendPage())
        report.Pages().Add(std::move(page));
}

TRMToolbarModifyPrepared::TRMToolbarModifyPrepared(TRMReportPageEditor& editor)
    : TRMPageToolbar(editor, QStringLiteral("ToolbarModifyPrepared"), QString())
{
    // The caption doubles as the hint. An empty click handler is allowed, as for the auto-save
    // button, which gets its own further down.
    const auto captioned = [this](const QString& name, const QString& caption, std::function<void()> click) {
        TRMToolbarButton* button = AddButton(name, caption, caption, 0, std::move(click));
        button->SetWidth(60);
        return button;
    };
    btnModifyPreviedFirst = captioned(QStringLiteral("btnModifyPreviedFirst"), QStringLiteral("首页"), [this] {
        if (FDesignerForm->EndPageNo != 0)
            GotoPage(0);
    });
    btnModifyPreviedPrev = captioned(QStringLiteral("btnModifyPreviedPrev"), QStringLiteral("上一页"), [this] {
        if (FDesignerForm->EndPageNo > 0)
            GotoPage(FDesignerForm->EndPageNo - 1);
    });
    FPanelPageNo = AddPanel(QStringLiteral("PanelPageNo"), 64, 0);
    // The panel's widget is the parent, so Qt deletes the edit with it. EndPageNo counts from 0
    // and the box shows it from 1.
    Edit1 = new QLineEdit(FPanelPageNo->Widget());
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(0, 1, 64, 21);
    Edit1->setText(QString::number(FDesignerForm->EndPageNo + 1));
    QObject::connect(Edit1, &QLineEdit::returnPressed, Edit1, [this] { PageNumberEntered(); });
    btnModifyPreviedNext = captioned(QStringLiteral("btnModifyPreviedNext"), QStringLiteral("下一页"), [this] {
        if (FDesignerForm->EndPageNo < PageCount() - 1)
            GotoPage(FDesignerForm->EndPageNo + 1);
    });
    btnModifyPreviedLast = captioned(QStringLiteral("btnModifyPreviedLast"), QStringLiteral("尾页"), [this] {
        if (FDesignerForm->EndPageNo + 1 != PageCount())
            GotoPage(PageCount() - 1);
    });
    btnAutoSave = captioned(QStringLiteral("btnAutoSave"), QStringLiteral("自动保存"), {});
    btnAutoSave->SetGroupIndex(1);
    btnAutoSave->SetAllowAllUp(true);
    btnAutoSave->SetDown(FDesignerForm->AutoSave);
    // The form keeps the setting, so a toolbar built later starts from it; GotoPage reads the
    // button itself.
    btnAutoSave->OnClick = [this](platform::TObject*) {
        FDesignerForm->AutoSave = btnAutoSave->Down();
        btnAutoSave->SetDown(FDesignerForm->AutoSave);
    };
    Finish();
}

bool TRMToolbarModifyPrepared::AutoSave() const
{
    return btnAutoSave->Down();
}

int TRMToolbarModifyPrepared::PageCount() const
{
    const TRMEndPages* pages = FDesignerForm->Report()->EndPages();
    return pages != nullptr ? pages->Count() : 0;
}

// Goes to the page typed. Text that is no number puts the current page's number back.
void TRMToolbarModifyPrepared::PageNumberEntered()
{
    bool ok = false;
    const int number = Edit1->text().trimmed().toInt(&ok);
    if (!ok) {
        Edit1->setText(QString::number(FDesignerForm->EndPageNo + 1));
        return;
    }
    // With 10 pages, 25 gives index 9 and 0 gives index 0. The inner max keeps the upper bound at
    // 0 when there are no pages, since std::clamp needs its bounds in order.
    const int index = std::clamp(number - 1, 0, std::max(PageCount() - 1, 0));
    if (index != FDesignerForm->EndPageNo)
        GotoPage(index);
    else
        Edit1->setText(QString::number(index + 1));
}

// Puts the edited page back and lends out the one at index. All checks and the question to the
// user come first, so a missing target or a cancel leaves the edited page untouched.
void TRMToolbarModifyPrepared::GotoPage(int index)
{
    TRMDesignerForm& form = *FDesignerForm;
    TRMReport& report = *form.Report();
    TRMEndPages* endPages = report.EndPages();
    if (endPages == nullptr || endPages->Pages(index) == nullptr)
        return;
    // Stays true for a page without changes, which is written back like a kept one; only a No to
    // the question drops the edits.
    bool keep = true;
    if (form.Modified()) {
        int answer = platform::IDYES;
        if (!btnAutoSave->Down())
            answer = platform::MessageBox(RMLoadStr(47306) + QLatin1Char('?'), RMLoadStr(47006),
                                          platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
        if (answer == platform::IDCANCEL)
            return;
        keep = answer == platform::IDYES;
    }
    // Past this point the old page is given up, so every way out must set the window's page again
    // and show the true page number. It runs after the new page is added, which is then the only
    // one and has index 0.
    const QScopeGuard finish([&] {
        form.SetCurPage(0);
        Edit1->setText(QString::number(form.EndPageNo + 1));
    });
    // The edited page goes back to its prepared page: written into its
    // records when kept, else let go so the records show it as it was.
    RMReturnPreparedPage(form, keep);
    // Both lines wait for the return above: it needs the old EndPageNo, and the flag covers the
    // page just left, while a kept edit marks the report itself as modified.
    form.SetModified(false);
    form.EndPageNo = index;
    TRMPages& pages = report.Pages();
    TRMEndPage* target = endPages->Pages(index);
    // A prepared page may hold only its records; the page object is built from them the first time
    // it is needed.
    if (target->Page() == nullptr)
        target->StreamToObjects(&report, true);
    std::unique_ptr<TRMReportPage> page = target->LendPage();
    if (!page)
        return;
    // The background picture is kept by the prepared pages as a whole and found by index, so its
    // size and offset are set on the page each time. Without one the offsets go back to zero.
    if (const TRMBkPicture* picture = endPages->bkPicture(target->bkPictureIndex)) {
        page->SetBackPicture(picture->Picture());
        page->bkPictureWidth = picture->Width;
        page->bkPictureHeight = picture->Height;
        page->SetspMargin(pmBackGroundLeft, picture->Left);
        page->SetspMargin(pmBackGroundTop, picture->Top);
    } else {
        page->SetspMargin(pmBackGroundLeft, 0);
        page->SetspMargin(pmBackGroundTop, 0);
    }
    pages.Add(std::move(page));
    form.SetObjectsID();
}

} // namespace zivurozuzidev
