/*
 * Carries out the editing commands of the report designer's page surface, from toolbar clicks,
 * menu actions and keystrokes. A clipboard, delete or select-all command is first offered to the
 * script editor, which takes it when tab 0 is showing; on a later tab it acts on the selected
 * objects of the current page. The designer form holds the state shared here: the page, the
 * Selected flags with their count SelNum, FirstSelected, the undo list and the modified mark. Code
 * that changes the selection must keep flags and count in step. Keystrokes are routed to the same
 * methods as the buttons, so both follow one path.
 */
#include "platform/runtime/exceptions.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/dialog_components.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/report_parts.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/designer/page/clipboard_stream.h"
#include "zivurozuzidev/designer/page/page_order.h"
#include "zivurozuzidev/designer/page/designer_toolbars.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"
#include "zivurozuzidev/designer/page/toolbar_component.h"
#include "zivurozuzidev/designer/page/work_space.h"
#include "zivurozuzidev/designer/window/designer_component.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/designer/window/page_tabs.h"
#include "zivurozuzidev/designer/window/script_editor.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

// The page editor's commands: clipboard, deletion, drawing order, grid
// snapping, keys and page deletion.
namespace zivurozuzidev {

namespace {

// Tab 0 belongs to the script, so a page command needs an index above 0 and a page that is set.
// Page is null for a while during page deletion, which this test also covers.
bool OnPageTab(const TRMDesignerForm& designer)
{
    return designer.FTab1 != nullptr && designer.FTab1->currentIndex() > 0 && designer.Page != nullptr;
}

// Copy, the paste test and paste all ask here for the format name, so they agree on it even when
// the global setting is empty and the built-in MIME type is used.
QString ClipboardFormat()
{
    const QString& format = RMDesignerGlobals().ClipboardFormat;
    return format.isEmpty() ? QString::fromLatin1(RMDesignerClipboardMimeType) : format;
}

// The six kinds listed may occur repeatedly on a page. Any other kind, including one added to the
// enum later, counts as once-only until it is listed here.
bool IsOnceOnlyBandKind(TRMBandType kind)
{
    switch (kind) {
    case TRMBandType::rmbtHeader:
    case TRMBandType::rmbtFooter:
    case TRMBandType::rmbtMasterData:
    case TRMBandType::rmbtDetailData:
    case TRMBandType::rmbtGroupHeader:
    case TRMBandType::rmbtGroupFooter: return false;
    default: return true;
    }
}

// True for a view that is not a band, for an overlay band and for a cross-band. The arrow-key move
// uses this to hold ordinary bands in place.
bool MovesSideways(const TRMView& view)
{
    const auto* band = dynamic_cast<const TRMCustomBandView*>(&view);
    return band == nullptr || band->BandType() == TRMBandType::rmbtOverlay || view.IsCrossBand();
}

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3. NaN and infinity become 0, and
// the clamp keeps the value inside the range of int, since converting a larger double would be
// undefined.
int ToPixels(double value)
{
    return std::isfinite(value) ? int(std::clamp(std::round(value), -1.0e9, 1.0e9)) : 0;
}

} // namespace

// Tests only that the format is offered, without reading the data, so a true result does not
// promise that a paste will succeed.
bool TRMReportPageEditor::ClipboardHasObjects() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasFormat(ClipboardFormat());
}

// Returns true when the script editor took the command, and callers then stop. False means the
// script tab is not showing or has no editor, and callers go on to treat the command as one for
// the page.
bool TRMReportPageEditor::RunScriptCommand(TRMScriptCommand command)
{
    TRMDesignerForm& d = *FDesignerForm;
    if (d.FTab1 == nullptr || d.FTab1->currentIndex() != 0 || d.FCodeMemo == nullptr)
        return false;
    d.FCodeMemo->RunCommand(command);
    Editor_ShowPosition();
    d.EnableControls();
    return true;
}

void TRMReportPageEditor::Editor_BtnCopyClick(platform::TObject*)
{
    if (RunScriptCommand(TRMScriptCommand::Copy) || !OnPageTab(*FDesignerForm))
        return;
    std::vector<TRMView*> selected;
    for (TRMView* view : FDesignerForm->Objects())
        if (view->Selected)
            selected.push_back(view);
    // With nothing selected the clipboard keeps what it held before.
    if (selected.empty())
        return;
    auto* data = new QMimeData;
    data->setData(ClipboardFormat(), RMWriteClipboardStream(selected));
    // The clipboard takes ownership of the QMimeData, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    FDesignerForm->EnableControls();
}

void TRMReportPageEditor::Editor_BtnCutClick(platform::TObject* sender)
{
    if (RunScriptCommand(TRMScriptCommand::Cut) || !OnPageTab(*FDesignerForm) || FDesignerForm->SelNum == 0)
        return;
    // The copy has to come first, because the deletion removes the objects it reads. Both calls
    // try the script editor again, but OnPageTab has already ruled out tab 0, so they go straight
    // to the page.
    Editor_BtnCopyClick(sender);
    DeleteSelection();
}

void TRMReportPageEditor::DeleteSelection()
{
    if (RunScriptCommand(TRMScriptCommand::Delete) || !OnPageTab(*FDesignerForm) || FDesignerForm->SelNum == 0)
        return;
    FWorkSpace->DeleteObjects(true);
    // FirstSelected may point at an object just deleted, so it is cleared before the controls are
    // refreshed.
    FDesignerForm->FirstSelected = nullptr;
    FDesignerForm->EnableControls();
    Editor_ShowPosition();
    FWorkSpace->update();
}

void TRMReportPageEditor::SelectAll()
{
    if (!RunScriptCommand(TRMScriptCommand::SelectAll) && OnPageTab(*FDesignerForm))
        FWorkSpace->SelectAll();
}

void TRMReportPageEditor::Editor_BtnPasteClick(platform::TObject*)
{
    if (RunScriptCommand(TRMScriptCommand::Paste) || !OnPageTab(*FDesignerForm))
        return;
    // The pointer's position is used even for a paste from the keyboard, as long as it lies over
    // the work space.
    QPoint at = FWorkSpace->mapFromGlobal(QCursor::pos());
    if (!FWorkSpace->rect().contains(at)) {
        // The pointer is elsewhere: the group lands at the page's visible
        // top left.
        at = FWorkSpace->mapFrom(FScrollBox->viewport(), QPoint(0, 0));
        // The viewport's corner can fall outside the work space when the page starts further in:
        // (-20, 10) becomes (0, 10).
        at = QPoint(std::max(at.x(), 0), std::max(at.y(), 0));
    }
    PasteAt(at);
}

// Reads the clipboard objects, shifts them as one group so that their common top left corner meets
// surfacePoint, and leaves the pasted objects selected. surfacePoint is in zoomed work space
// coordinates.
void TRMReportPageEditor::PasteAt(const QPoint& surfacePoint)
{
    TRMCustomPage* page = FDesignerForm->Page;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (page == nullptr || data == nullptr || !data->hasFormat(ClipboardFormat()))
        return;
    std::vector<std::unique_ptr<TRMView>> objects;
    try {
        // The whole stream is read before the page or the selection is touched, so a failure here
        // leaves both as they were.
        objects = RMReadClipboardStream(data->data(ClipboardFormat()));
    } catch (const platform::Exception& error) {
        platform::MessageBox(error.Message() + QStringLiteral("，未粘贴任何对象。"), QStringLiteral("粘贴"),
                             platform::MB_OK | platform::MB_ICONERROR);
        return;
    }
    if (objects.empty())
        return;
    // The group's corner and the pointer meet in unzoomed pixels.
    const double zoom = FDesignerForm->Factor() / 100.0;
    int left = 32767;
    int top = 32767;
    // The corner is taken over all objects read, including those the next loop leaves out, so the
    // rest keep their places relative to the original group.
    for (const auto& view : objects) {
        left = std::min(left, view->spLeft());
        top = std::min(top, view->spTop());
    }
    // At 200% zoom is 2.0, so a pointer at x 300 is 150 unzoomed. With the group's left at 40, dx
    // is 110: an object at 40 lands at 150 and one at 60 at 170.
    const int dx = ToPixels(surfacePoint.x() / zoom) - left;
    const int dy = ToPixels(surfacePoint.y() / zoom) - top;
    const TRMGridSteps grid = FWorkSpace->Grid();
    // Grid steps are in zoomed pixels, so a position is scaled up, snapped and scaled back. At
    // zoom 2.0 a grid line at 304 gives position 152. With alignment off the position passes
    // through unchanged.
    const auto snap = [&grid, zoom](int pixels, double step) {
        return grid.Align ? ToPixels(RMSnapToGridLine(pixels * zoom, step) / zoom) : pixels;
    };
    FDesignerForm->UnSelectAll();
    const bool reportPage = dynamic_cast<TRMReportPage*>(page) != nullptr;
    const bool dialogPage = dynamic_cast<TRMDialogPage*>(page) != nullptr;
    for (auto& owned : objects) {
        TRMView* view = owned.get();
        const auto* band = dynamic_cast<const TRMCustomBandView*>(view);
        // Left out are sub-report views, dialog components on a report page, report views on a
        // dialog page, and once-only bands for which RMCheckBand reports true. A skipped object
        // stays in the vector and is destroyed with it.
        if (dynamic_cast<TRMSubReportView*>(view) != nullptr ||
            (reportPage && dynamic_cast<TRMDialogComponent*>(view) != nullptr) ||
            (dialogPage && dynamic_cast<TRMReportView*>(view) != nullptr) ||
            (band != nullptr && IsOnceOnlyBandKind(band->BandType()) &&
             FDesignerForm->RMCheckBand(int(band->BandType()))))
            continue;
        // Asked before the object joins the report: a name two objects hold
        // is looked for through every page, which made a paste of thousands
        // of copies take minutes.
        const bool nameFree = !view->Name().isEmpty() && FDesignerForm->Report()->FindObject(view->Name()) == nullptr;
        // Ownership moves to the page here, so owned is empty afterwards and later steps use
        // placed.
        auto* placed = static_cast<TRMView*>(page->AddObject(std::move(owned)));
        placed->Selected = true;
        ++FDesignerForm->SelNum;
        // An empty name or one already taken gets a new one. Objects pasted earlier in this loop
        // are already on the page, so the lookup covers them too.
        if (!nameFree)
            placed->CreateName(FDesignerForm->Report());
        placed->SetspLeft(snap(placed->spLeft() + dx, grid.X));
        placed->SetspTop(snap(placed->spTop() + dy, grid.Y));
        FDesignerForm->SetObjectID(placed);
    }
    SendBandsToDown();
    FWorkSpace->GetMultipleSelected();
    FWorkSpace->update();
    Editor_SelectionChanged(true);
    FDesignerForm->SetModified(true);
    // The insert action is recorded after the objects exist, unlike the edit and order actions,
    // which are recorded before their change. If every object was skipped, SelNum is 0 and no undo
    // step is added.
    if (FDesignerForm->SelNum > 0)
        FDesignerForm->AddUndoAction(rmacInsert);
}

// Moves the selected objects to the end of the page's list, keeping the relative order within both
// groups. With B and D selected, A B C D becomes A C B D.
void TRMReportPageEditor::Editor_btnBringtoFrontClick(platform::TObject*)
{
    TRMCustomPage* page = FDesignerForm->Page;
    if (!OnPageTab(*FDesignerForm) || FDesignerForm->SelNum == 0)
        return;
    FDesignerForm->AddUndoAction(rmacZOrder);
    std::vector<TRMCustomView*> order;
    std::vector<TRMCustomView*> front;
    for (int i = 0; i < page->Count(); ++i) {
        // An object that is not a TRMView cannot be selected, but it still has to go into the
        // list, so it joins the unselected ones.
        auto* view = dynamic_cast<TRMView*>(page->Objects(i));
        (view != nullptr && view->Selected ? front : order).push_back(page->Objects(i));
    }
    order.insert(order.end(), front.begin(), front.end());
    RMReorderPageObjects(*page, order);
    FDesignerForm->SetModified(true);
    // Runs after the reorder, since selected bands have been moved along with the other objects.
    SendBandsToDown();
    FWorkSpace->update();
}

// The mirror of bringing to front: selected objects go to the start of the list. With B and D
// selected, A B C D becomes B D A C.
void TRMReportPageEditor::Editor_btnSendtoBackClick(platform::TObject*)
{
    TRMCustomPage* page = FDesignerForm->Page;
    if (!OnPageTab(*FDesignerForm) || FDesignerForm->SelNum == 0)
        return;
    FDesignerForm->AddUndoAction(rmacZOrder);
    std::vector<TRMCustomView*> order;
    std::vector<TRMCustomView*> back;
    for (int i = 0; i < page->Count(); ++i) {
        auto* view = dynamic_cast<TRMView*>(page->Objects(i));
        (view != nullptr && view->Selected ? order : back).push_back(page->Objects(i));
    }
    order.insert(order.end(), back.begin(), back.end());
    RMReorderPageObjects(*page, order);
    FDesignerForm->SetModified(true);
    SendBandsToDown();
    FWorkSpace->update();
}

// Snaps position and size separately, so each selected object ends with its left, top, width and
// height on grid steps. It does nothing while grid alignment is off.
void TRMReportPageEditor::Editor_SetObjectsToAlign()
{
    const TRMGridSteps grid = FWorkSpace->Grid();
    if (!OnPageTab(*FDesignerForm) || FDesignerForm->SelNum == 0 || !grid.Align)
        return;
    FDesignerForm->AddUndoAction(rmacEdit);
    for (TRMView* view : FDesignerForm->Objects()) {
        if (!view->Selected)
            continue;
        view->SetspLeft_Designer1(RMSnapToGridLine(view->spLeft_Designer1(), grid.X));
        view->SetspTop_Designer1(RMSnapToGridLine(view->spTop_Designer1(), grid.Y));
        view->SetspWidth_Designer1(RMSnapToGridLine(view->spWidth_Designer1(), grid.X));
        view->SetspHeight_Designer1(RMSnapToGridLine(view->spHeight_Designer1(), grid.Y));
    }
    FDesignerForm->SetModified(true);
    FWorkSpace->update();
    Editor_ShowPosition();
}

// Branches run from special to general and return once they match, so their order decides what a
// key with modifiers does. Setting key to 0 marks it as handled; a key left unchanged remains for
// the caller.
void TRMReportPageEditor::Editor_KeyDown(platform::TObject* sender, quint16& key, platform::TShiftState shift)
{
    using namespace platform;
    const bool ctrl = shift & ssCtrl;
    const bool alt = shift & ssAlt;
    const bool shifted = shift & ssShift;
    TRMDesignerForm& d = *FDesignerForm;
    const auto consume = [&key] { key = 0; };
    // F11 toggles the inspector and is tested before the page check, so it also works on the
    // script tab. The keys below are left alone there.
    if (key == VK_F1 + 10 && !ctrl && !alt && !shifted) {
        ToggleInspector();
        consume();
        return;
    }
    if (!OnPageTab(d))
        return;
    // While the font size box has the focus, Enter applies the typed size instead of reaching the
    // page.
    if (key == VK_RETURN && !ctrl && FToolbarEdit->FcmbFontSize->hasFocus()) {
        Editor_DoClick(FToolbarEdit->FPanelFontSize);
        consume();
        return;
    }
    if (key == VK_ESCAPE) {
        FToolbarComponent->ClickNoSelect();
        d.UnSelectAll();
        d.FirstSelected = nullptr;
        FWorkSpace->GetMultipleSelected();
        FWorkSpace->update();
        Editor_SelectionChanged(true);
        return;
    }
    // F2 edits the one selected object as its kind asks; with Ctrl (and
    // Ctrl+Enter) its text goes to the memo editor, whatever its kind.
    if (((key == VK_F1 + 1) || (key == VK_RETURN && ctrl)) && d.SelNum == 1) {
        if (ctrl)
            d.RMMemoViewEditor(nullptr);
        else
            EditObject();
        consume();
        return;
    }
    // Ctrl+Del is the Edit menu's delete.
    if (key == VK_DELETE && !shifted && d.SelNum > 0) {
        DeleteSelection();
        consume();
        return;
    }
    if (ctrl && !alt && !shifted) {
        switch (key) {
        case 'G':
            d.GridOptions.ShowGrid = !d.GridOptions.ShowGrid;
            FWorkSpace->update();
            consume();
            return;
        case 'C': Editor_BtnCopyClick(sender); consume(); return;
        case 'X': Editor_BtnCutClick(sender); consume(); return;
        case 'V': Editor_BtnPasteClick(sender); consume(); return;
        case 'A': SelectAll(); consume(); return;
        case VK_INSERT: Editor_BtnCopyClick(sender); consume(); return;
        case 'F':
        case 'D':
            // All frame lines, or none, as the border toolbar's buttons.
            if (d.SelNum > 0) {
                Editor_DoClick(key == 'F' ? FToolbarBorder->btnSetFrame : FToolbarBorder->btnNoFrame);
                consume();
                return;
            }
            // With nothing selected the key is not consumed, and it falls through to the arrow
            // test below, which ignores letters.
            break;
        case 'B':
        case 'I':
        case 'U':
            if (d.SelNum == 1) {
                TRMToolbarButton* button = key == 'B'   ? FToolbarEdit->btnFontBold
                                           : key == 'I' ? FToolbarEdit->btnFontItalic
                                                        : FToolbarEdit->btnFontUnderline;
                // The button is flipped before the click handler runs, so the handler finds it in
                // its new state.
                button->SetDown(!button->Down());
                Editor_DoClick(button);
                consume();
                return;
            }
            break;
        default: break;
        }
    }
    if (shifted && !ctrl && key == VK_DELETE) {
        Editor_BtnCutClick(sender);
        consume();
        return;
    }
    if (shifted && !ctrl && key == VK_INSERT) {
        Editor_BtnPasteClick(sender);
        consume();
        return;
    }
    if (key == VK_PRIOR || key == VK_NEXT) {
        QScrollBar* bar = FScrollBox->verticalScrollBar();
        // Scrolls by a fixed 200 pixels; the scroll bar itself limits the value to its range.
        bar->setValue(bar->value() + (key == VK_PRIOR ? -200 : 200));
        consume();
        return;
    }
    // The codes for left, up, right and down are consecutive, so one range test covers all four.
    // From here on there is an arrow key and at least one selected object.
    if (key < VK_LEFT || key > VK_DOWN || d.SelNum == 0)
        return;
    const bool horizontal = key == VK_LEFT || key == VK_RIGHT;
    const int sign = key == VK_LEFT || key == VK_UP ? -1 : 1;
    const TRMGridSteps grid = FWorkSpace->Grid();
    // One arrow press is one grid step when alignment is on, otherwise one pixel. With grid.X at
    // 8, the left arrow gives -8.
    const double step = sign * (grid.Align ? (horizontal ? grid.X : grid.Y) : 1.0);
    const double dx = horizontal ? step : 0;
    const double dy = horizontal ? 0 : step;
    const std::vector<TRMView*> objects = d.Objects();
    // Ctrl moves the selection and Shift resizes it; with both held, Ctrl wins and the objects
    // move.
    if (ctrl || shifted) {
        // Resizing is all or nothing: if one selected object would get a negative size, such as
        // width 5 with a step of -8, the method returns before an undo step is recorded or
        // anything is changed. A size of exactly 0 is allowed.
        if (shifted && !ctrl)
            for (const TRMView* view : objects)
                if (view->Selected && (view->spWidth_Designer1() + dx < 0 || view->spHeight_Designer1() + dy < 0))
                    return;
        d.AddUndoAction(rmacEdit);
        d.SetModified(true);
        for (TRMView* view : objects) {
            if (!view->Selected)
                continue;
            if (ctrl) {
                // An ordinary band fails both tests and stays put, while overlay bands,
                // cross-bands and other views move along either axis.
                if (MovesSideways(*view))
                    view->SetspLeft_Designer1(view->spLeft_Designer1() + dx);
                if (!view->IsBand() || MovesSideways(*view))
                    view->SetspTop_Designer1(view->spTop_Designer1() + dy);
            } else {
                view->SetspWidth_Designer1(view->spWidth_Designer1() + dx);
                view->SetspHeight_Designer1(view->spHeight_Designer1() + dy);
            }
        }
        Editor_ShowPosition();
        FWorkSpace->GetMultipleSelected();
        FWorkSpace->update();
        consume();
        return;
    }
    if (d.SelNum != 1)
        return;
    // The nearest other object in the arrow's direction.
    TRMView* selected = objects.at(size_t(d.TopSelected()));
    const int sl = selected->spLeft_Designer();
    const int st = selected->spTop_Designer();
    const int sr = selected->spRight_Designer();
    const int sb = selected->spBottom_Designer();
    TRMView* nearest = nullptr;
    // A candidate has to score below 10000 to be chosen at all.
    int best = 10000;
    for (TRMView* other : objects) {
        // Bands are not candidates, so the arrows step between the other objects.
        if (other->Selected || other->IsBand())
            continue;
        const int ol = other->spLeft_Designer();
        const int ot = other->spTop_Designer();
        const int orr = other->spRight_Designer();
        const int ob = other->spBottom_Designer();
        // The score adds the distance along the arrow to the offset across it. Take a selection
        // spanning x 100 to 150 and y 20 to 40, and the right arrow: an object starting at x 180,
        // y 60 scores 30 + 20 = 50. One in the same rows starting at x 200 also scores 50, and the
        // earlier in the list wins the tie.
        int across = 0;
        int along = 0;
        if (horizontal) {
            if (ob <= st)
                across = st - ob;
            else if (ot >= sb)
                across = ot - sb;
            else
                across = (ot > st || ob < sb) ? ot - st : 0;
            // Going right, only objects whose left edge lies beyond the selection's left edge
            // count. If they overlap the selection, the distance is between the left edges: 120
            // against 100 gives 20.
            if (sign > 0) {
                if (ol <= sl)
                    continue;
                along = ol >= sr ? ol - sr : ol - sl;
            } else {
                // Going left compares right edges instead, so the object must end before the
                // selection does.
                if (orr >= sr)
                    continue;
                along = orr <= sl ? sl - orr : sr - orr;
            }
        } else {
            // For up and down the axes swap: the sideways offset becomes across and the vertical
            // distance along.
            if (orr <= sl)
                across = sl - orr;
            else if (ol >= sr)
                across = ol - sr;
            else
                across = (ol > sl || orr < sr) ? ol - sl : 0;
            if (sign > 0) {
                if (ot <= st)
                    continue;
                along = ot >= sb ? ot - sb : ot - st;
            } else {
                if (ob >= sb)
                    continue;
                along = ob <= st ? st - ob : sb - ob;
            }
        }
        if (across + along < best) {
            best = across + along;
            nearest = other;
        }
    }
    if (nearest != nullptr) {
        // Without Alt the selection passes to the object found. With Alt the selection stays and
        // the selected object moves up against it.
        if (!alt) {
            d.UnSelectAll();
            nearest->Selected = true;
            d.SelNum = 1;
            d.FirstSelected = nearest;
        } else {
            const double w = selected->spWidth_Designer1();
            const double h = selected->spHeight_Designer1();
            // The object found must start past the selection's right edge. Otherwise the move
            // would run against the arrow: with a width of 50 and a neighbour at 120, an object at
            // 100 would land at 70. Down has the same condition.
            if (key == VK_RIGHT && nearest->spLeft_Designer() >= sr)
                selected->SetspLeft_Designer1(nearest->spLeft_Designer1() - w);
            else if (key == VK_DOWN && nearest->spTop_Designer() >= sb)
                selected->SetspTop_Designer1(nearest->spTop_Designer1() - h);
            else if (key == VK_LEFT)
                selected->SetspLeft_Designer1(nearest->spRight_Designer1());
            else if (key == VK_UP)
                selected->SetspTop_Designer1(nearest->spBottom_Designer1());
            d.SetModified(true);
        }
        FWorkSpace->update();
    }
    Editor_SelectionChanged(true);
    consume();
}

// Asks for confirmation, deletes the current page and shows the first one. It does nothing when
// the restriction bit is set or the form says the shown page must stay.
void TRMReportPageEditor::Editor_BtnDeletePageClick(platform::TObject*)
{
    TRMDesignerForm& d = *FDesignerForm;
    TRMPages& pages = d.Report()->Pages();
    const bool restricted = (d.DesignerRestrictions() & RMDesignerRestrictionBit(rmdrDontDeletePage)) != 0;
    if (restricted)
        return;
    if (d.ShownPageMustStay())
        return;
    if (platform::MessageBox(QStringLiteral("删除该页吗?"), QStringLiteral("确认"),
                             platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        return;
    d.SetModified(true);
    const int index = d.FCurPage;
    if (index < 0 || index >= pages.Count())
        return;
    // References to the page and its objects are dropped before the deletion, because they would
    // point at freed memory afterwards. Page stays null until SetCurPage chooses another.
    FWorkSpace->ForgetCurrentView();
    d.FirstSelected = nullptr;
    d.SelNum = 0;
    d.Page = nullptr;
    pages.Delete(index);
    // The sub-reports are adjusted with the deleted index before the tabs are rebuilt and a page
    // is shown.
    d.DoAlignmentSubReports(index);
    d.SetPageTabs();
    d.SetCurPage(0);
}

// Locked means that sizing and moving are both forbidden; with only one of the two bits set this
// returns false.
bool TRMReportPageEditor::ControlsLocked() const
{
    const TRMDesignerRestrictions r = FDesignerForm->DesignerRestrictions();
    return (r & RMDesignerRestrictionBit(rmdrDontSizeObj)) != 0 && (r & RMDesignerRestrictionBit(rmdrDontMoveObj)) != 0;
}

void TRMReportPageEditor::SetControlsLocked(bool locked)
{
    if (RMActiveDesignerComponent() == nullptr)
        return;
    const TRMDesignerRestrictions both =
        RMDesignerRestrictionBit(rmdrDontSizeObj) | RMDesignerRestrictionBit(rmdrDontMoveObj);
    const TRMDesignerRestrictions r = FDesignerForm->DesignerRestrictions();
    // Only these two bits change and other restrictions are kept. Unlocking clears both, even if
    // just one was set.
    FDesignerForm->SetDesignerRestrictions(locked ? (r | both) : (r & ~both));
}

} // namespace zivurozuzidev
