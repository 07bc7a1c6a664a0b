/*
 * Answers questions about the current page's objects and selection, and turns what the user picks
 * in dialogs into bracketed report text or changed objects. Object and selection lookups run
 * through a cached view list and a TRMSelectionHold, both checked against the page's object stamp
 * so that a changed page is read afresh. Dialogs and object editors are reached through hooks in
 * one shared table; where a hook is empty, the service opens nothing and returns an empty or
 * unchanged result. For page deletion, ShownPageMustStay decides whether the shown page may go,
 * and DoAlignmentSubReports brings the subreports' page indexes in line.
 */
#include "platform/graphics/font.h"
#include "platform/runtime/string_list.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/engine/calc_memo.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/report_parts.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/designer/window/designer_component.h"
#include "zivurozuzidev/designer/window/designer_entries.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/designer/window/page_editor.h"
#include "zivurozuzidev/designer/window/page_tabs.h"
#include "platform/widgets/controls.h"

#include <QtMath>

// The services the window offers its page editors, the inspector and the
// object dialogs: undo storage, identifiers, selection, sub-report
// bookkeeping, field and expression insertion and the object editors.
namespace zivurozuzidev {

// The table is built on the first call and lives until the program ends, so hooks set through this
// reference are seen by each later caller.
TRMDesignerEntries& RMDesignerEntries()
{
    static TRMDesignerEntries entries;
    return entries;
}

// Accepts a reference that still reads as one field inside square brackets: no bracket or line
// break, and either no quote at all or one quoted part that closes the text.
bool RMFieldReferenceReadsBack(const QString& reference)
{
    for (const QChar c : reference)
        if (c == u'[' || c == u']' || c == u'\r' || c == u'\n')
            return false;
    const qsizetype open = reference.indexOf(u'"');
    if (open < 0)
        return true;
    // For Data."Name" the opening quote is at 5 and the size is 11, so the 4 characters from 6 on
    // are searched for a further quote. A lone quote at the end fails the size test, as it would
    // be its own closing quote.
    return reference.endsWith(u'"') && reference.size() - 1 > open &&
           !reference.mid(open + 1, reference.size() - open - 2).contains(u'"');
}

void RMRefuseFieldReference(const QString& reference)
{
    platform::MessageBox(QStringLiteral("字段名“%1”含有引号、方括号或换行，无法作为字段插入").arg(reference),
                         RMLoadStr(47206), platform::MB_OK | platform::MB_ICONERROR);
}

namespace {

// Makes the data set of the master data band around the view the last used one before a dialog
// opens. A null view, a view outside such a band or a band with a virtual data set leaves the
// previous name standing.
void Preselect(TRMDesignerForm& window, TRMView* view)
{
    if (dynamic_cast<TRMReportView*>(view) == nullptr)
        return;
    auto* band = dynamic_cast<TRMBandMasterData*>(window.GetParentBand(view));
    if (band != nullptr && !band->IsVirtualDataSet())
        RMLastDataSetName() = band->DataSetName();
}

} // namespace

// --- undo storage --------------------------------------------------------------

void TRMDesignerForm::ClearUndoBuffer()
{
    UndoBuffer.Clear();
    // While a report runs or the inspector is being filled or written, the buffer is still emptied
    // but the controls are not refreshed.
    if (!FBusy && !FInspBusy)
        EnableControls();
}

void TRMDesignerForm::ClearRedoBuffer()
{
    RedoBuffer.Clear();
    if (!FBusy && !FInspBusy)
        EnableControls();
}

void TRMDesignerForm::AddUndoAction(TRMUndoAction action)
{
    if (FCurPageEditor)
        FCurPageEditor->Editor_AddUndoAction(action);
}

// --- identifiers ---------------------------------------------------------------

void TRMDesignerForm::SetObjectID(TRMView* view)
{
    view->ObjectID = ObjID++;
}

void TRMDesignerForm::SetObjectsID()
{
    if (FCurPageEditor)
        FCurPageEditor->Editor_SetObjectsID();
}

// --- page objects and selection ----------------------------------------------

const std::vector<TRMView*>& TRMDesignerForm::Objects()
{
    // A single drag asks for the list dozens of times; casting each of
    // thousands of objects again every time was most of its cost.
    const quint64 stamp = Page != nullptr ? Page->ObjectsStamp() : 0;
    // The list is reused as long as page and stamp both match, so it relies on the stamp changing
    // whenever objects are added to or removed from the page. Without a page the stamp counts as 0
    // and the list is empty.
    if (Page == objectsPage_ && stamp == objectsStamp_)
        return objects_;
    objectsPage_ = Page;
    objectsStamp_ = stamp;
    objects_.clear();
    if (Page != nullptr)
        for (int i = 0; i < Page->Count(); ++i)
            if (auto* view = dynamic_cast<TRMView*>(Page->Objects(i)))
                objects_.push_back(view);
    return objects_;
}

// A hold counts while its list, page and object stamp are still the current ones. It does not
// notice a changed Selected flag: code that changes the selection under a hold must update the
// held copy, as UnSelectAll does, or call Reread.
bool TRMDesignerForm::HoldValid()
{
    return held_.List != nullptr && held_.Page == Page && (Page == nullptr || held_.Stamp == Page->ObjectsStamp()) &&
           held_.List == &PageObjects();
}

const std::vector<TRMView*>* TRMDesignerForm::HeldSelection()
{
    return HoldValid() ? &held_.Selected : nullptr;
}

// Holds may nest. The first one finds no list and becomes the outermost; an inner one shares its
// result and rereads just when the page has changed since. The outermost hold ends the sharing, so
// it must outlive the inner ones.
TRMSelectionHold::TRMSelectionHold(TRMDesignerForm& form) : form_(form), outermost_(form.held_.List == nullptr)
{
    if (outermost_ || !form.HoldValid())
        Reread();
}

TRMSelectionHold::~TRMSelectionHold()
{
    if (!outermost_)
        return;
    // The list keeps its room for the next event.
    form_.held_.List = nullptr;
    form_.held_.Page = nullptr;
    form_.held_.Selected.clear();
}

void TRMSelectionHold::Reread()
{
    TRMDesignerForm::THeldSelection& held = form_.held_;
    // With the list pointer cleared first and set last, HoldValid answers false until the new
    // selection is complete.
    held.List = nullptr;
    held.Selected.clear();
    const std::vector<TRMView*>& list = form_.PageObjects();
    held.Top = 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->Selected) {
            // Top ends up at the highest selected index: with objects 2 and 5 selected it is 5.
            // With none selected it stays 0, the same answer TopSelected gives when it searches
            // for itself.
            held.Selected.push_back(list[i]);
            held.Top = int(i);
        }
    held.Page = form_.Page;
    held.Stamp = form_.Page != nullptr ? form_.Page->ObjectsStamp() : 0;
    held.List = &list;
}

const std::vector<TRMView*>& TRMSelectionHold::Selected() const
{
    return form_.held_.Selected;
}

// The result 0 means either that the first object is selected or that none is, so callers must
// check the Selected flag of the object at that index, and that the list is not empty.
int TRMDesignerForm::TopSelected()
{
    if (HoldValid())
        return held_.Top;
    const std::vector<TRMView*>& list = PageObjects();
    for (int i = int(list.size()) - 1; i >= 0; --i)
        if (list[size_t(i)]->Selected)
            return i;
    return 0;
}

void TRMDesignerForm::UnSelectAll()
{
    SelNum = 0;
    for (TRMView* view : PageObjects())
        view->Selected = false;
    // The stamp does not change with the selection, so a hold in force would otherwise go on
    // handing out the views just deselected.
    held_.Selected.clear();
    held_.Top = 0;
}

void TRMDesignerForm::ResetSelection()
{
    // The selection goes first, so that InspFill finds nothing selected and turns to the page
    // itself.
    UnSelectAll();
    SelNum = 0;
    EnableControls();
    ShowPosition();
    // The inspector lets go of what it showed: after a deletion, an undo or
    // a page switch its objects may be gone.
    InspFill();
}

// Finds the first band that spans the view from top to bottom; the horizontal position plays no
// part, and a band is never its own parent. Edges are compared in rounded pixels at the current
// zoom: at factor 50 a view top of 101 and a band top of 102 both become 51, so the view still
// counts as inside.
TRMBand* TRMDesignerForm::GetParentBand(TRMView* view)
{
    const auto pixels = [this](int value) { return qRound(value * Factor() / 100.0); };
    const int top = pixels(view->spTop());
    const int bottom = pixels(view->spTop() + view->spHeight());
    for (TRMView* candidate : Objects()) {
        auto* band = dynamic_cast<TRMBand*>(candidate);
        if (band == nullptr || band == view)
            continue;
        if (pixels(band->spTop()) <= top && pixels(band->spTop() + band->spHeight()) >= bottom)
            return band;
    }
    return nullptr;
}

bool TRMDesignerForm::RMCheckBand(int bandType)
{
    for (TRMView* view : Objects())
        if (auto* band = dynamic_cast<TRMCustomBandView*>(view); band != nullptr && int(band->BandType()) == bandType)
            return true;
    return false;
}

// Looks through the pages' own objects and returns the first subreport that shows the given page,
// or null. Subreports inside table cells are not among these; ShownPageMustStay looks for those
// separately.
TRMSubReportView* TRMDesignerForm::IsSubreport(int pageIndex)
{
    // Every page switch asks this of all objects of the report: the class
    // record sorts out the many that are no subreport before the cast.
    const platform::TClassInfo& subreport = TRMSubReportView::StaticClassInfo();
    const TRMPages& pages = Report()->Pages();
    for (int p = 0; p < pages.Count(); ++p) {
        const TRMCustomPage* page = pages.Pages(p);
        for (int i = 0; i < page->Count(); ++i) {
            TRMCustomView* object = page->Objects(i);
            if (!object->ClassInfo().InheritsFrom(subreport))
                continue;
            if (auto* sub = dynamic_cast<TRMSubReportView*>(object); sub != nullptr && sub->SubPage == pageIndex)
                return sub;
        }
    }
    return nullptr;
}

// Returns true when the shown page may not be deleted, after telling the user why.
bool TRMDesignerForm::ShownPageMustStay()
{
    const auto refuse = [](const QString& why) {
        platform::MessageBox(why, QStringLiteral("确认"), platform::MB_OK | platform::MB_ICONINFORMATION);
        return true;
    };
    TRMPages& pages = Report()->Pages();
    // Dialog pages and the data page build no page of their own: without a
    // report page the template previews and exports nothing.
    int reportPages = 0;
    for (int p = 0; p < pages.Count(); ++p)
        if (pages.Pages(p)->IsReportPage())
            ++reportPages;
    const bool shownIsReportPage = FCurPage >= 0 && FCurPage < pages.Count() && pages.Pages(FCurPage)->IsReportPage();
    // With three pages of which one is a report page, that page is refused while another may pass
    // this test. With two pages or fewer the answer is a refusal whichever page is shown.
    if (pages.Count() <= 2 || (shownIsReportPage && reportPages <= 1))
        return refuse(QStringLiteral("报表至少要保留一个报表页，不能删除该页。"));
    for (int p = 0; p < pages.Count(); ++p) {
        TRMCustomPage* page = pages.Pages(p);
        const std::vector<TRMCustomView*>& shown = page->PageObjects();
        // The page's own objects come first, its cells' after them.
        for (size_t i = size_t(page->Count()); i < shown.size(); ++i)
            if (const auto* sub = dynamic_cast<const TRMSubReportView*>(shown[i]); sub != nullptr && sub->SubPage == FCurPage)
                return refuse(QStringLiteral("该页由表格页的子报表单元格显示，不能删除。"));
    }
    return false;
}

// Deletes the subreports that showed the deleted page and moves the indexes above it down by one:
// after page 2 goes, a SubPage of 3 becomes 2 and a SubPage of 1 stays.
void TRMDesignerForm::DoAlignmentSubReports(int deletedIndex)
{
    TRMPages& pages = Report()->Pages();
    for (int p = 0; p < pages.Count(); ++p) {
        TRMCustomPage* page = pages.Pages(p);
        if (!page->IsReportPage())
            continue;
        // Running backwards keeps the indexes still to be visited valid when Delete closes the
        // gap.
        for (int i = page->Count() - 1; i >= 0; --i)
            if (auto* sub = dynamic_cast<TRMSubReportView*>(page->Objects(i)); sub != nullptr && sub->SubPage == deletedIndex) {
                // The anchor of the selection must not keep pointing at an object that is about to
                // be deleted.
                if (FirstSelected == sub)
                    FirstSelected = nullptr;
                page->Delete(i);
            }
        // This pass takes the cells' objects in as well, since their subreports carry page indexes
        // too.
        for (TRMCustomView* view : page->PageObjects())
            if (auto* sub = dynamic_cast<TRMSubReportView*>(view); sub != nullptr && sub->SubPage > deletedIndex)
                --sub->SubPage;
    }
    PageIndexesDeleted(deletedIndex);
}

void TRMDesignerForm::InspSelectionChanged(const QString& objectName)
{
    if (!FCurPageEditor)
        return;
    FCurPageEditor->Editor_SelectObject(objectName);
    // Tab 0 is the script page, where the inspector is filled from here after the object is
    // selected.
    if (FTab1->currentIndex() == 0)
        FCurPageEditor->Editor_FillInspFields();
}

void TRMDesignerForm::InspGetObjects(platform::TStrings* list)
{
    if (FCurPageEditor)
        FCurPageEditor->Editor_OnInspGetObjects(list);
}

// --- fields and expressions ----------------------------------------------------

QString TRMDesignerForm::InsertDBField(TRMView* view)
{
    Preselect(*this, view);
    const auto& dialog = RMDesignerEntries().FieldsDialog;
    if (!dialog)
        return {};
    TRMFieldChoice choice;
    choice.UseTableName = UseTableName();
    if (dialog(*Report(), choice) != platform::mrOk)
        return {};
    // The table name setting is kept once the dialog is confirmed, even if no field was chosen; a
    // cancelled dialog leaves it as it was. InsertExpression differs and keeps it after a cancel
    // too.
    SetUseTableName(choice.UseTableName);
    if (choice.SelectedField.isEmpty())
        return {};
    if (!RMFieldReferenceReadsBack(choice.SelectedField)) {
        RMRefuseFieldReference(choice.SelectedField);
        return {};
    }
    // Set just before a usable field is returned, so an empty result leaves the flag untouched.
    DBFieldOnly = choice.DBFieldOnly;
    return QLatin1Char('[') + choice.SelectedField + QLatin1Char(']');
}

// Returns the default expression unchanged when there is no builder or the user cancels. An empty
// result means that the user confirmed an empty expression or one with a line break.
QString TRMDesignerForm::InsertExpression(TRMView* view, const QString& defaultExpression)
{
    Preselect(*this, view);
    const auto& builder = RMDesignerEntries().ExpressionBuilder;
    if (!builder)
        return defaultExpression;
    QString expression = defaultExpression;
    bool useTableName = UseTableName();
    const bool accepted = builder(*Report(), expression, useTableName);
    SetUseTableName(useTableName);
    if (!accepted)
        return defaultExpression;
    if (expression.isEmpty())
        return {};
    if (expression.contains(u'\r') || expression.contains(u'\n')) {
        ShowError(QStringLiteral("表达式含有换行，无法插入"));
        return {};
    }
    // A single bracketed item such as [A] goes back as it is, with DBFieldOnly unchanged. [A] +
    // [B] has a second opening bracket and is wrapped as a whole into [[A] + [B]].
    if (expression.startsWith(u'[') && expression.endsWith(u']') && expression.indexOf(u'[', 1) < 0)
        return expression;
    DBFieldOnly = false;
    return QLatin1Char('[') + expression + QLatin1Char(']');
}

// --- object editors --------------------------------------------------------------

namespace {

// The last selected object of the page when it is of class T, else none.
template <class T>
T* TopSelectedOf(TRMDesignerForm& window)
{
    if (window.SelNum == 0)
        return nullptr;
    const std::vector<TRMView*>& list = window.PageObjects();
    const int top = window.TopSelected();
    // The Selected test is needed because index 0 also stands for no selection. When the last
    // selected object is of another class the result is null, even if an earlier selected one
    // would fit.
    return top < int(list.size()) && list[size_t(top)]->Selected ? dynamic_cast<T*>(list[size_t(top)]) : nullptr;
}

void RunObjectEditor(const QString& className, TRMView* view)
{
    if (view == nullptr || !RMDesignerEntries().ObjectEditor)
        return;
    // The editor belongs to this call and is destroyed once ShowEditor returns.
    if (std::unique_ptr<TRMObjEditorForm> editor = RMDesignerEntries().ObjectEditor(className))
        editor->ShowEditor(view);
}

} // namespace

// The text editor is created on first use and then kept by the window, so callers must not delete
// the pointer. If none could be created the result is null, and the next call tries again.
TRMObjEditorForm* TRMDesignerForm::EditorForm()
{
    if (!FEditorForm && RMDesignerEntries().ObjectEditor)
        FEditorForm = RMDesignerEntries().ObjectEditor(QStringLiteral("TRMEditorForm"));
    return FEditorForm.get();
}

void TRMDesignerForm::RMMemoViewEditor(TRMView* view)
{
    // Every object keeps a text (a band's, a picture's too), which the
    // editor shows whatever the object's kind.
    if (view == nullptr)
        view = TopSelectedOf<TRMView>(*this);
    if (view == nullptr)
        return;
    if (TRMObjEditorForm* editor = EditorForm())
        editor->ShowEditor(view);
}

// Without a view this does nothing; unlike the text editor it does not fall back on the selection.
void TRMDesignerForm::RMPictureViewEditor(TRMView* view)
{
    if (view == nullptr || !RMDesignerEntries().ObjectEditor)
        return;
    if (std::unique_ptr<TRMObjEditorForm> editor = RMDesignerEntries().ObjectEditor(QStringLiteral("TRMPictureEditorForm")))
        editor->ShowEditor(view);
}


void TRMDesignerForm::RMFontEditor(platform::TObject*)
{
    // The last selected object must be a memo; its font is the one the dialog starts from.
    TRMCustomMemoView* memo = TopSelectedOf<TRMCustomMemoView>(*this);
    if (memo == nullptr)
        return;
    platform::TFontDialog dialog(nullptr);
    dialog.SetFont(memo->Font());
    if (!dialog.Execute())
        return;
    // Called after the dialog is confirmed, so that cancelling records no change.
    BeforeChange();
    // The chosen font goes to each selected memo on the page, passing over other kinds of objects
    // and memos whose protection forbids changes.
    for (TRMView* view : PageObjects())
        if (auto* text = dynamic_cast<TRMCustomMemoView*>(view);
            text != nullptr && view->Selected && !view->ModifyForbidden())
            text->Font()->Assign(dialog.Font());
    AfterChange();
}

void TRMDesignerForm::RMDisplayFormatEditor(platform::TObject*)
{
    // A null from TopSelectedOf is passed on as it is; RunObjectEditor then opens nothing.
    RunObjectEditor(QStringLiteral("TRMDisplayFormatForm"), TopSelectedOf<TRMCustomMemoView>(*this));
}

void TRMDesignerForm::RMCalcMemoEditor(platform::TObject*)
{
    RunObjectEditor(QStringLiteral("TRMCalcMemoEditorForm"), TopSelectedOf<TRMCalcMemoView>(*this));
}

} // namespace zivurozuzidev
