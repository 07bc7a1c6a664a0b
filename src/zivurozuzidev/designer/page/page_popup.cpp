/*
 * Each opening of the context menu rebuilds it from the current selection: fixed items first, with
 * states copied from the Edit menu and the toolbars, then the entries the top selected object
 * defines for itself. The commands find their objects through the form's selection count, its top
 * selected index and each object's Selected flag. Band alignment, clearing and the object's own
 * entries announce their change before making it, so the old state can be recorded for undo. The
 * inspector command also keeps the tick in the Tools menu in step.
 */
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/report_parts.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/designer/dialogs/object_editing.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "zivurozuzidev/designer/page/designer_toolbars.h"
#include "zivurozuzidev/designer/inspector/insp_form.h"
#include "zivurozuzidev/preview/controls/menu_items.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"
#include "zivurozuzidev/designer/page/work_space.h"
#include "zivurozuzidev/designer/window/designer_entries.h"
#include "zivurozuzidev/designer/window/designer_form.h"

#include <QMenu>
#include <algorithm>

// The page editor's context menu and the commands only it offers.
namespace zivurozuzidev {

namespace {

// The menu owns the action it creates, so the clear at the next opening deletes the action and its
// connection with it. The command is copied into the connection and may be a temporary.
QAction* AddItem(QMenu& menu, const QString& name, const QString& caption, const std::function<void()>& run)
{
    QAction* item = menu.addAction(caption);
    item->setObjectName(name);
    QObject::connect(item, &QAction::triggered, &menu, run);
    return item;
}

} // namespace

void TRMReportPageEditor::ShowPopupMenu(const QPoint& globalPos)
{
    TRMDesignerForm& d = *FDesignerForm;
    // Must come before the items are built, because their enabled states are copied once from the
    // menu items and buttons this refreshes.
    d.EnableControls();
    QMenu& menu = *FPopupMenu;
    menu.clear();
    // The fixed items are enabled as their twins of the Edit menu.
    AddItem(menu, QStringLiteral("padpopCut"), QStringLiteral("剪切(&U)"), [this] { Editor_BtnCutClick(nullptr); })
        ->setEnabled(padCut->isEnabled());
    AddItem(menu, QStringLiteral("padpopCopy"), QStringLiteral("复制(&C)"), [this] { Editor_BtnCopyClick(nullptr); })
        ->setEnabled(padCopy->isEnabled());
    AddItem(menu, QStringLiteral("padpopPaste"), QStringLiteral("粘贴(&P)"), [this] { Editor_BtnPasteClick(nullptr); })
        ->setEnabled(padPaste->isEnabled());
    AddItem(menu, QStringLiteral("padpopDelete"), QStringLiteral("删除(&D)"), [this] { DeleteSelection(); })
        ->setEnabled(padDelete->isEnabled());
    menu.addSeparator();
    AddItem(menu, QStringLiteral("padpopFrame"), QStringLiteral("边框..."), [this] { EditFrame(); })
        ->setEnabled(FToolbarBorder->btnSetFrame->Enabled());
    AddItem(menu, QStringLiteral("padpopEdit"), QStringLiteral("编辑(&E)..."), [this] { EditObject(); })
        ->setEnabled(padEdit->isEnabled());
    AddItem(menu, QStringLiteral("padpopClearContents"), QStringLiteral("清除内容"), [this] { ClearContents(); })
        ->setEnabled(d.SelNum == 1);

    std::vector<TRMView*> selected;
    for (TRMView* view : d.Objects())
        if (view->Selected)
            selected.push_back(view);
    // With nothing selected there is no top object to read from the list, so the whole block is
    // left out.
    if (!selected.empty()) {
        TRMView* top = d.Objects().at(size_t(d.TopSelected()));
        const bool allBands = std::all_of(selected.begin(), selected.end(), [](const TRMView* v) { return v->IsBand(); });
        // Objects of several classes get no entries of their own, since the top object's entries
        // need not fit the others.
        const bool sameClass = std::all_of(selected.begin(), selected.end(), [top](const TRMView* v) {
            return v->ClassName() == top->ClassName();
        });
        // A single band has this item above its own entries, several bands of one class have it
        // below theirs. The two conditions exclude each other by the number selected, so it
        // appears at most once.
        if (selected.size() == 1 && top->IsBand())
            AddItem(menu, QStringLiteral("padpopAutoAlign"), QStringLiteral("自动对齐"), [this] { AutoAlignBands(); });
        if (selected.size() == 1 || sameClass) {
            TRMPopupMenu own;
            top->DefinePopupMenu(own);
            for (const TRMMenuItem& entry : own) {
                if (entry.IsSeparator()) {
                    menu.addSeparator();
                    continue;
                }
                QAction* item = menu.addAction(entry.Caption);
                item->setCheckable(entry.CheckItem);
                item->setChecked(entry.Checked);
                item->setEnabled(entry.Enabled);
                if (entry.OnClick) {
                    // The list of entries is gone when this block ends, long before the user
                    // clicks, so the handler needs its own copy of the command.
                    const std::function<void()> run = entry.OnClick;
                    // The object's command knows nothing of the designer's bookkeeping, so the
                    // change is framed here on its behalf.
                    QObject::connect(item, &QAction::triggered, &menu, [this, run] {
                        FDesignerForm->BeforeChange();
                        run();
                        FDesignerForm->AfterChange();
                    });
                }
            }
        }
        if (selected.size() > 1 && sameClass && allBands)
            AddItem(menu, QStringLiteral("padpopAutoAlign"), QStringLiteral("自动对齐"), [this] { AutoAlignBands(); });
    }
    menu.addSeparator();
    QAction* properties = AddItem(menu, QStringLiteral("padpopProperty"), QStringLiteral("属性..."), [this] { ToggleInspector(); });
    properties->setCheckable(true);
    properties->setChecked(d.InspectorShown());
    // popup returns at once while the menu is still open. The menu must therefore outlive this
    // call, as must everything its handlers use.
    menu.popup(globalPos);
}

// Shared by the context menu and the Tools menu. The form flips the state and returns the new one.
// Setting the tick does not emit triggered, so the Tools menu's handler does not call back here.
// Pan5 is null until CreateMenus has run.
void TRMReportPageEditor::ToggleInspector()
{
    const bool shown = FDesignerForm->ToggleInspector();
    if (Pan5 != nullptr)
        Pan5->setChecked(shown);
}

// Puts the objects inside each band side by side without gaps, with the first band as the pattern
// for the left edge and the column widths of the rest. Say the first band holds objects at 10 and
// 70, with widths 50 and 30: the second moves to 60. In the next band the first object goes to 10
// with width 50 and the second to 60 with width 30.
void TRMReportPageEditor::AutoAlignBands()
{
    TRMDesignerForm& d = *FDesignerForm;
    const std::vector<TRMView*> objects = d.Objects();
    // The empty list is tested first, since at would throw on it.
    if (objects.empty() || !objects.at(size_t(d.TopSelected()))->IsBand())
        return;
    std::vector<TRMView*> bands;
    // Several bands are taken in the order of the object list, so the pattern is the first band in
    // that list, not the one selected first.
    if (d.SelNum == 1)
        bands.push_back(objects.at(size_t(d.TopSelected())));
    else
        for (TRMView* view : objects)
            if (view->Selected && view->IsBand())
                bands.push_back(view);
    // The step holds the objects that move, not only the selected bands,
    // so that undoing the alignment puts them back.
    std::vector<TRMView*> affected;
    for (TRMView* view : objects)
        if (!view->IsBand() && std::any_of(bands.begin(), bands.end(), [view](const TRMView* band) {
                // An object counts as inside by its vertical extent alone, edges included: for a
                // band at 100 with height 40, one from 100 to 140 belongs to it and one from 130
                // to 145 does not. Whether the object is selected plays no part. The loop over the
                // bands uses the same test, and the two must stay alike, or objects would move
                // that the undo step does not hold.
                return view->spTop_Designer1() >= band->spTop_Designer1() &&
                       view->spBottom_Designer1() <= band->spTop_Designer1() + band->spHeight_Designer1();
            }))
            affected.push_back(view);
    AddUndoStep(rmacEdit, affected);
    d.SetModified(true);
    // Carried from the first band to the later ones, which is why they are declared outside the
    // loop.
    double left = 0;
    std::vector<double> widths;
    for (size_t b = 0; b < bands.size(); ++b) {
        const TRMView* band = bands[b];
        std::vector<TRMView*> inside;
        for (TRMView* view : objects)
            if (!view->IsBand() && view->spTop_Designer1() >= band->spTop_Designer1() &&
                view->spBottom_Designer1() <= band->spTop_Designer1() + band->spHeight_Designer1())
                inside.push_back(view);
        if (inside.empty())
            continue;
        // Columns are matched by position from left to right, so the list order will not do.
        // Objects with the same left edge keep their list order.
        std::stable_sort(inside.begin(), inside.end(),
                         [](const TRMView* a, const TRMView* c) { return a->spLeft_Designer1() < c->spLeft_Designer1(); });
        if (b == 0) {
            left = inside.front()->spLeft_Designer1();
            for (const TRMView* view : inside)
                widths.push_back(view->spWidth_Designer1());
        } else {
            inside.front()->SetspLeft_Designer1(left);
            // Stops at the shorter of the two lists: with three widths and five objects, the last
            // two keep their own width.
            for (size_t i = 0; i < inside.size() && i < widths.size(); ++i)
                inside[i]->SetspWidth_Designer1(widths[i]);
        }
        const TRMView* first = inside.front();
        // The running right edge: each object starts where the one before it ends. Widths have to
        // be final by now, because they add up here. The first object also gives its top and
        // height to the others.
        double x = first->spLeft_Designer1() + first->spWidth_Designer1();
        for (size_t i = 1; i < inside.size(); ++i) {
            inside[i]->SetspLeft_Designer1(x);
            inside[i]->SetspTop_Designer1(first->spTop_Designer1());
            inside[i]->SetspHeight_Designer1(first->spHeight_Designer1());
            x += inside[i]->spWidth_Designer1();
        }
    }
    FWorkSpace->GetMultipleSelected();
    FWorkSpace->update();
}

// Does nothing unless exactly one object is selected and it can be edited, so callers need not
// test this first.
void TRMReportPageEditor::EditObject()
{
    TRMDesignerForm& d = *FDesignerForm;
    if (d.SelNum != 1)
        return;
    TRMView* view = d.Objects().at(size_t(d.TopSelected()));
    if (!RMCanEditObject(*view))
        return;
    // A sub-report opens its page instead of an editor. A page index outside the report's list
    // opens nothing, and the editor below is not reached either way.
    if (auto* sub = dynamic_cast<TRMSubReportView*>(view)) {
        // A page of another kind (a grid report's sub-report page is a grid
        // page) replaces this editor and the surface a double click is
        // being delivered to.
        if (sub->SubPage >= 0 && sub->SubPage < d.Report()->Pages().Count())
            d.SetCurPageAfterEvent(sub->SubPage);
        return;
    }
    // The editor may have changed both the object's place and its text, so the surface and both
    // displays are refreshed afterwards.
    RMEditObject(*view);
    FWorkSpace->update();
    Editor_ShowPosition();
    Editor_ShowContent();
}

void TRMReportPageEditor::EditFrame()
{
    TRMDesignerForm& d = *FDesignerForm;
    // The editor factory is an optional entry and is tested before it is called. It may also
    // return no form for this name, and then nothing but the repaint happens. The dialog is given
    // the top selected object.
    if (d.SelNum == 0 || !RMDesignerEntries().ObjectEditor)
        return;
    // The dialog records its own undo step when confirmed.
    if (std::unique_ptr<TRMObjEditorForm> form = RMDesignerEntries().ObjectEditor(QStringLiteral("TRMFormFrameProp")))
        form->ShowEditor(d.Objects().at(size_t(d.TopSelected())));
    FWorkSpace->update();
}

void TRMReportPageEditor::ClearContents()
{
    TRMDesignerForm& d = *FDesignerForm;
    if (d.SelNum == 0)
        return;
    // Comes before the first text is cleared, while the old contents are still there. Bands and
    // objects that may not be modified keep their text.
    d.BeforeChange();
    for (TRMView* view : d.Objects())
        if (view->Selected && !view->IsBand() && !view->ModifyForbidden())
            view->Memo()->Clear();
    d.AfterChange();
}

} // namespace zivurozuzidev
