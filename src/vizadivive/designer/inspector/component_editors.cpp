/*
 * Builds the context menus of the report designer's objects and carries out the commands and edits
 * chosen there. GetMenuItems adds items that carry integer tags, and Execute of the same editor
 * interprets those tags, so the two must agree on the numbers. View commands run over the selected
 * objects of the matching kind, while band commands change only the first selected object. Edit
 * methods reach their dialogs through the shared table returned by frxEditorEntries, and an entry
 * that is not set makes the edit return false. Simple on/off commands are held in tables that tie
 * a tag to a Boolean property looked up by name.
 */
#include "vizadivive/designer/inspector/component_editors.h"

#include "platform/runtime/exceptions.h"
#include "platform/graphics/graphic.h"
#include "platform/runtime/typeinfo.h"
#include "vizadivive/designer/code/code_templates.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/components/dialog_control.h"
#include "vizadivive/model/components/dot_matrix.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/components/views.h"

#include <QAction>
#include <QMenu>

namespace vizadivive {

namespace {

QString UserText(const char* key)
{
    return frxResources().Get(QString::fromLatin1(key));
}

// Restrictions is a bit set, so other restriction flags do not make an object unmodifiable here.
bool Modifiable(const TfrxComponent* object)
{
    return (object->Restrictions() & rfDontModify) == 0;
}

bool BoolProp(const TfrxComponent* object, const char* name)
{
    // A class without the named property reads as false, so its menu item appears unchecked
    // instead of failing.
    const platform::TPropInfo* prop = object->ClassInfo().FindProperty(QString::fromLatin1(name));
    return prop != nullptr && prop->GetOrd(*object) != 0;
}

void SetBoolProp(TfrxComponent* object, const char* name, bool value)
{
    // A class without the property is silently left alone, which lets one table serve objects of
    // different classes.
    if (const platform::TPropInfo* prop = object->ClassInfo().FindProperty(QString::fromLatin1(name)))
        prop->SetOrd(*object, value ? 1 : 0);
}

void AddItem(QMenu* menu, const char* key, int tag, bool checked = false)
{
    frxAddMenuItem(menu, UserText(key), tag, checked);
}

void AddSeparator(QMenu* menu)
{
    // The caption "-" is what frxAddMenuItem turns into a separator. Tag -1 matches no command in
    // the Execute methods here.
    frxAddMenuItem(menu, QStringLiteral("-"), -1);
}

// A menu command bound to a Boolean property of the edited object.
struct TBoolItem {
    int tag;
    const char* key;
    const char* property;
};

void AddBoolItems(QMenu* menu, const TfrxComponent* object, std::initializer_list<TBoolItem> items)
{
    for (const TBoolItem& item : items)
        AddItem(menu, item.key, item.tag, BoolProp(object, item.property));
}

// Sets the property of the item with that tag, when one has it.
bool ApplyBoolItem(TfrxComponent* object, int tag, bool checked, std::initializer_list<TBoolItem> items)
{
    for (const TBoolItem& item : items) {
        if (item.tag == tag) {
            // The result says that the tag belongs to the table, not that a value changed: true
            // comes back even if SetBoolProp finds no such property.
            SetBoolProp(object, item.property, checked);
            return true;
        }
    }
    return false;
}

// The first selected object when it is a band that may be modified.
TfrxBand* FirstBand(TfrxCustomDesigner* designer)
{
    // Calling front() on an empty list is undefined, so this test must come first.
    if (designer->SelectedObjects().empty())
        return nullptr;
    // Only the front object counts. If it is not a band, the result is null even when bands follow
    // it in the selection.
    auto* band = dynamic_cast<TfrxBand*>(designer->SelectedObjects().front());
    return band != nullptr && Modifiable(band) ? band : nullptr;
}

bool SingleSelection(TfrxCustomDesigner* designer)
{
    // An empty selection passes too; the menu builders then still work from Component.
    return designer->SelectedObjects().size() <= 1;
}

template <class... T>
bool IsAnyOf(const TfrxComponent* object)
{
    // The fold is true if the object is at least one of the listed types. Since it uses
    // dynamic_cast, classes derived from a listed type match as well.
    return ((dynamic_cast<const T*>(object) != nullptr) || ...);
}

} // namespace

TfrxEditorEntries& frxEditorEntries()
{
    // Created on the first call and shared from then on. Callers get a reference, so an entry
    // assigned through it is seen by the editors afterwards.
    static TfrxEditorEntries entries;
    return entries;
}

QAction* frxAddMenuItem(QMenu* menu, const QString& caption, int tag, bool checked)
{
    // The menu is the action's parent and deletes it; addAction alone would not take ownership.
    auto* action = new QAction(caption, menu);
    action->setSeparator(caption == QLatin1String("-"));
    action->setData(tag);
    action->setCheckable(checked);
    action->setChecked(checked);
    menu->addAction(action);
    return action;
}

// ---------------------------------------------------------------- views

void TfrxViewEditor::GetMenuItems()
{
    auto* view = static_cast<TfrxView*>(Component);
    // This item and the next show one ShiftMode value, so at most one of them is checked; neither
    // is when the mode is smDontShift.
    AddItem(Menu, "mvShift", 51, view->ShiftMode() == TfrxShiftMode::smAlways);
    AddItem(Menu, "mvShiftOver", 52, view->ShiftMode() == TfrxShiftMode::smWhenOverlapped);
    AddItem(Menu, "mvVisible", 53, view->Visible());
    AddItem(Menu, "mvPrintable", 54, view->Printable());
}

bool TfrxViewEditor::Execute(int tag, bool checked)
{
    if (tag == 50) {
        // The dialog edits the hyperlink of Component alone; after it is accepted, the result is
        // copied to the selected views.
        auto* edited = dynamic_cast<TfrxView*>(Component);
        const auto& entry = frxEditorEntries().EditHyperlink;
        if (edited == nullptr || !entry || !entry(Designer, edited))
            return false;
        // A separate copy is the source because the edited view may itself be in the selection,
        // and its hyperlink would then be both source and target.
        TfrxHyperlink link;
        link.Assign(edited->Hyperlink());
        for (TfrxView* view : frxSelectedOfKind<TfrxView>(Designer))
            view->Hyperlink()->Assign(&link);
        return true;
    }
    bool result = false;
    for (TfrxView* view : frxSelectedOfKind<TfrxView>(Designer)) {
        switch (tag) {
        // Unchecking either shift item gives smDontShift, whichever mode the view had before.
        case 51: view->SetShiftMode(checked ? TfrxShiftMode::smAlways : TfrxShiftMode::smDontShift); break;
        case 52: view->SetShiftMode(checked ? TfrxShiftMode::smWhenOverlapped : TfrxShiftMode::smDontShift); break;
        case 53: view->SetVisible(checked); break;
        case 54: view->SetPrintable(checked); break;
        // The continue belongs to the loop, not the switch, so an unknown tag skips the line that
        // sets result. The method thus returns true only if at least one view took the command.
        default: continue;
        }
        result = true;
    }
    return result;
}

namespace {

// Tags 1, 2, 40 and 41 are handled separately in Execute, and 50 to 54 belong to TfrxViewEditor,
// so new entries must avoid them. The array behind a list defined at namespace scope lives as long
// as the list itself.
const std::initializer_list<TBoolItem> kMemoItems = {
    {3, "mvAutoWidth", "AutoWidth"}, {4, "mvWWrap", "WordWrap"},        {5, "mvSuppress", "SuppressRepeated"},
    {6, "mvHideZ", "HideZeros"},     {7, "mvExpr", "AllowExpressions"}, {8, "mvHTML", "AllowHTMLTags"},
};

} // namespace

void TfrxCustomMemoEditor::GetMenuItems()
{
    auto* memo = static_cast<TfrxCustomMemoView*>(Component);
    AddItem(Menu, "mvFormat", 1);
    // Tag 50 is added here but carried out by TfrxViewEditor::Execute.
    AddItem(Menu, "mvHyperlink", 50);
    AddItem(Menu, "mvClear", 2);
    AddSeparator(Menu);
    for (const TBoolItem& item : kMemoItems) {
        // Tag 8, AllowHTMLTags, is not offered for dot-matrix memos.
        if (item.tag != 8 || dynamic_cast<TfrxDMPMemoView*>(memo) == nullptr)
            AddItem(Menu, item.key, item.tag, BoolProp(memo, item.property));
    }
    AddSeparator(Menu);
    AddItem(Menu, "mvStretch", 40, memo->StretchMode() == TfrxStretchMode::smActualHeight);
    AddItem(Menu, "mvStretchToMax", 41, memo->StretchMode() == TfrxStretchMode::smMaxHeight);
    TfrxViewEditor::GetMenuItems();
}

bool TfrxCustomMemoEditor::Execute(int tag, bool checked)
{
    // The base runs first for every tag. Its tags, 50 to 54, do not overlap those below, so one
    // command is never applied twice.
    bool result = TfrxViewEditor::Execute(tag, checked);
    if (tag == 1) {
        auto* edited = dynamic_cast<TfrxCustomMemoView*>(Component);
        const auto& entry = frxEditorEntries().EditDisplayFormat;
        if (edited == nullptr || !entry || !entry(Designer, edited))
            return result;
        // As with hyperlinks, the formats are copied first so that assigning to the edited memo
        // does not touch the source of the loop.
        TfrxFormatCollection formats;
        formats.Assign(edited->Formats());
        for (TfrxCustomMemoView* memo : frxSelectedOfKind<TfrxCustomMemoView>(Designer))
            memo->Formats()->Assign(&formats);
        return true;
    }
    for (TfrxCustomMemoView* memo : frxSelectedOfKind<TfrxCustomMemoView>(Designer)) {
        switch (tag) {
        case 2: memo->SetText(QString()); break;
        case 40:
            memo->SetStretchMode(checked ? TfrxStretchMode::smActualHeight : TfrxStretchMode::smDontStretch);
            break;
        case 41: memo->SetStretchMode(checked ? TfrxStretchMode::smMaxHeight : TfrxStretchMode::smDontStretch); break;
        default:
            // The remaining tags are looked up in the table; a tag found nowhere leaves result as
            // the base set it.
            if (!ApplyBoolItem(memo, tag, checked, kMemoItems))
                continue;
        }
        result = true;
    }
    return result;
}

bool TfrxMemoEditor::Edit()
{
    auto* memo = static_cast<TfrxCustomMemoView*>(Component);
    // The dialog works on this local string, so a cancelled edit leaves the memo as it was.
    QString text = memo->Text();
    const auto& entry = frxEditorEntries().EditText;
    if (!entry || !entry(Designer, memo, text))
        return false;
    memo->SetText(text);
    // Accepted text replaces the binding to a data field, so the field is cleared even if the text
    // came back unchanged.
    memo->SetDataField(QString());
    return true;
}

// Works like TfrxMemoEditor::Edit but with its own dialog entry, and it leaves the data field
// alone.
bool TfrxSysMemoEditor::Edit()
{
    auto* memo = static_cast<TfrxCustomMemoView*>(Component);
    QString text = memo->Text();
    const auto& entry = frxEditorEntries().EditSysText;
    if (!entry || !entry(Designer, memo, text))
        return false;
    memo->SetText(text);
    return true;
}

void TfrxLineEditor::GetMenuItems()
{
    auto* line = static_cast<TfrxCustomLineView*>(Component);
    if (dynamic_cast<TfrxLineView*>(line) != nullptr)
        AddItem(Menu, "lvDiagonal", 0, line->Diagonal());
    // The caption is the memo's "mvStretch", but here it stands for smMaxHeight, not
    // smActualHeight. Tag 1 also differs from the memo's format command: tags have meaning only
    // within one editor.
    AddItem(Menu, "mvStretch", 1, line->StretchMode() == TfrxStretchMode::smMaxHeight);
    TfrxViewEditor::GetMenuItems();
}

bool TfrxLineEditor::Execute(int tag, bool checked)
{
    bool result = TfrxViewEditor::Execute(tag, checked);
    for (TfrxCustomLineView* line : frxSelectedOfKind<TfrxCustomLineView>(Designer)) {
        if (tag == 0)
            line->SetDiagonal(checked);
        else if (tag == 1)
            line->SetStretchMode(checked ? TfrxStretchMode::smMaxHeight : TfrxStretchMode::smDontStretch);
        else
            continue;
        result = true;
    }
    return result;
}

namespace {

const std::initializer_list<TBoolItem> kPictureItems = {
    {0, "pvAutoSize", "AutoSize"},
    {1, "mvStretch", "Stretched"},
    {2, "pvCenter", "Center"},
    {3, "pvAspect", "KeepAspectRatio"},
};

} // namespace

bool TfrxPictureEditor::Edit()
{
    auto* view = static_cast<TfrxPictureView*>(Component);
    const auto& entry = frxEditorEntries().EditPicture;
    if (!entry)
        return false;
    // The dialog gets a copy, so the view's picture changes only after it is accepted.
    platform::TPicture picture;
    picture.Assign(view->Picture());
    if (!entry(Designer, picture))
        return false;
    view->Picture()->Assign(&picture);
    // The cache entry receives the view, not the picture, so it must run after the new picture is
    // assigned. The entry is optional.
    if (frxEditorEntries().AddToPictureCache)
        frxEditorEntries().AddToPictureCache(Designer, view);
    return true;
}

void TfrxPictureEditor::GetMenuItems()
{
    AddBoolItems(Menu, Component, kPictureItems);
    AddSeparator(Menu);
    TfrxViewEditor::GetMenuItems();
}

bool TfrxPictureEditor::Execute(int tag, bool checked)
{
    bool result = TfrxViewEditor::Execute(tag, checked);
    // ApplyBoolItem stands left of the || on purpose. With two pictures selected, putting result
    // first would skip the second one once the first had returned true.
    for (TfrxPictureView* picture : frxSelectedOfKind<TfrxPictureView>(Designer))
        result = ApplyBoolItem(picture, tag, checked, kPictureItems) || result;
    return result;
}

// ---------------------------------------------------------------- pages

bool TfrxPageEditor::Edit()
{
    auto* page = dynamic_cast<TfrxReportPage*>(Component);
    const auto& entry = frxEditorEntries().EditPage;
    if (page == nullptr || !entry)
        return false;
    // A sub-report's page takes its size from the sub-report: no page dialog.
    if (TfrxComponent* report = page->Report()) {
        for (TfrxComponent* object : report->AllObjects()) {
            if (auto* subreport = dynamic_cast<TfrxSubreport*>(object);
                subreport != nullptr && subreport->SubPage() == page)
                return false;
        }
    }
    return entry(Designer, page);
}

// ---------------------------------------------------------------- bands

namespace {

void AddBandItems(QMenu* menu, const TfrxBand* band)
{
    // Vertical bands get none of tags 10 to 12. As an example of the exclusions, a horizontal page
    // header ends up with only 10 and 13.
    if (!band->Vertical()) {
        AddItem(menu, "mvStretch", 10, band->Stretched());
        if (!IsAnyOf<TfrxPageHeader, TfrxPageFooter, TfrxColumnHeader, TfrxColumnFooter>(band))
            AddItem(menu, "bvSplit", 11, band->AllowSplit());
        if (!IsAnyOf<TfrxPageHeader, TfrxColumnHeader>(band))
            AddItem(menu, "bvKeepChild", 12, band->KeepChild());
    }
    AddItem(menu, "bvPrintChild", 13, band->PrintChildIfInvisible());
    if (!IsAnyOf<TfrxPageHeader, TfrxPageFooter, TfrxFooter, TfrxGroupFooter, TfrxColumnHeader, TfrxColumnFooter>(band))
        AddItem(menu, "bvStartPage", 14, band->StartNewPage());
}

// Execute uses only the tags and property names from this table. The menu is built by
// AddBandItems, so a new shared command must be added in both places.
const std::initializer_list<TBoolItem> kBandItems = {
    {10, "mvStretch", "Stretched"},      {11, "bvSplit", "AllowSplit"},
    {12, "bvKeepChild", "KeepChild"},    {13, "bvPrintChild", "PrintChildIfInvisible"},
    {14, "bvStartPage", "StartNewPage"},
};

} // namespace

void TfrxBandEditor::GetMenuItems()
{
    // Execute changes one band only, so no items are offered for a multiple selection.
    if (SingleSelection(Designer))
        AddBandItems(Menu, static_cast<TfrxBand*>(Component));
}

bool TfrxBandEditor::Execute(int tag, bool checked)
{
    TfrxBand* band = FirstBand(Designer);
    if (band == nullptr)
        return false;
    // The result is ignored: true means that a modifiable band was found, even if the tag is not
    // in this table. ExecuteBandItem relies on this to go on to its own items.
    ApplyBoolItem(band, tag, checked, kBandItems);
    return true;
}

namespace {

// The command of a band editor: the band behaviour, then the item's property.
bool ExecuteBandItem(TfrxBandEditor& editor, TfrxCustomDesigner* designer, int tag, bool checked,
                     std::initializer_list<TBoolItem> items)
{
    // The qualified name bypasses virtual dispatch. A plain call would reach the derived Execute,
    // which calls this function again without end.
    if (!editor.TfrxBandEditor::Execute(tag, checked))
        return false;
    // FirstBand gave a band in the call above, so it is not null here. The specific tables use
    // tags 0 to 4 and the shared one 10 to 14, so only one of them can match.
    ApplyBoolItem(FirstBand(designer), tag, checked, items);
    return true;
}

const std::initializer_list<TBoolItem> kDataBandItems = {
    {0, "bvPrintIfEmpty", "PrintIfDetailEmpty"}, {1, "bvFooterAfterEach", "FooterAfterEach"},
    {2, "bvKeepDetail", "KeepTogether"},         {3, "bvKeepFooter", "KeepFooter"},
    {4, "bvKeepHeader", "KeepHeader"},
};
const std::initializer_list<TBoolItem> kHeaderItems = {{0, "bvReprint", "ReprintOnNewPage"}};
const std::initializer_list<TBoolItem> kPageHeaderItems = {{0, "bvOnFirst", "PrintOnFirstPage"}};
const std::initializer_list<TBoolItem> kPageFooterItems = {{0, "bvOnFirst", "PrintOnFirstPage"},
                                                           {1, "bvOnLast", "PrintOnLastPage"}};
const std::initializer_list<TBoolItem> kGroupItems = {
    {0, "bvKeepGroup", "KeepTogether"},
    {1, "bvReprint", "ReprintOnNewPage"},
    {2, "bvDrillDown", "DrillDown"},
    {3, "bvResetPageNo", "ResetPageNumbers"},
};

} // namespace

bool TfrxDataBandEditor::Edit()
{
    const auto& entry = frxEditorEntries().EditDataBand;
    return entry && entry(Designer, static_cast<TfrxDataBand*>(Component));
}

void TfrxDataBandEditor::GetMenuItems()
{
    if (!SingleSelection(Designer))
        return;
    auto* band = static_cast<TfrxBand*>(Component);
    AddBandItems(Menu, band);
    for (const TBoolItem& item : kDataBandItems) {
        // A vertical band keeps only tags 0 and 1 of this table; 2 to 4 are left out.
        if (item.tag < 2 || !band->Vertical())
            AddItem(Menu, item.key, item.tag, BoolProp(band, item.property));
    }
}

bool TfrxDataBandEditor::Execute(int tag, bool checked)
{
    return ExecuteBandItem(*this, Designer, tag, checked, kDataBandItems);
}

void TfrxHeaderEditor::GetMenuItems()
{
    if (!SingleSelection(Designer))
        return;
    AddBandItems(Menu, static_cast<TfrxBand*>(Component));
    AddBoolItems(Menu, Component, kHeaderItems);
}

bool TfrxHeaderEditor::Execute(int tag, bool checked)
{
    return ExecuteBandItem(*this, Designer, tag, checked, kHeaderItems);
}

void TfrxPageHeaderEditor::GetMenuItems()
{
    if (!SingleSelection(Designer))
        return;
    AddBandItems(Menu, static_cast<TfrxBand*>(Component));
    AddBoolItems(Menu, Component, kPageHeaderItems);
}

bool TfrxPageHeaderEditor::Execute(int tag, bool checked)
{
    return ExecuteBandItem(*this, Designer, tag, checked, kPageHeaderItems);
}

void TfrxPageFooterEditor::GetMenuItems()
{
    // The shared band items are not offered here, and Execute accordingly skips ExecuteBandItem,
    // so tags 10 to 14 change nothing.
    if (SingleSelection(Designer))
        AddBoolItems(Menu, Component, kPageFooterItems);
}

bool TfrxPageFooterEditor::Execute(int tag, bool checked)
{
    TfrxBand* band = FirstBand(Designer);
    if (band == nullptr)
        return false;
    ApplyBoolItem(band, tag, checked, kPageFooterItems);
    return true;
}

bool TfrxGroupHeaderEditor::Edit()
{
    const auto& entry = frxEditorEntries().EditGroup;
    return entry && entry(Designer, static_cast<TfrxGroupHeader*>(Component));
}

void TfrxGroupHeaderEditor::GetMenuItems()
{
    if (!SingleSelection(Designer))
        return;
    AddBandItems(Menu, static_cast<TfrxBand*>(Component));
    AddBoolItems(Menu, Component, kGroupItems);
}

bool TfrxGroupHeaderEditor::Execute(int tag, bool checked)
{
    if (!ExecuteBandItem(*this, Designer, tag, checked, kGroupItems))
        return false;
    // Switching ResetPageNumbers on also switches StartNewPage on. Switching it off leaves
    // StartNewPage as it is.
    if (tag == 3 && checked)
        FirstBand(Designer)->SetStartNewPage(true);
    return true;
}

void TfrxColumnHeaderEditor::GetMenuItems()
{
    if (SingleSelection(Designer))
        AddItem(Menu, "mvStretch", 10, static_cast<TfrxBand*>(Component)->Stretched());
}

bool TfrxColumnHeaderEditor::Execute(int tag, bool checked)
{
    TfrxBand* band = FirstBand(Designer);
    if (band == nullptr)
        return false;
    // Stretching is the only command; other tags change nothing but still return true when a
    // modifiable band is first.
    if (tag == 10)
        band->SetStretched(checked);
    return true;
}

// ---------------------------------------------------------------- code page

bool frxGoToEventHandler(TfrxCustomDesigner* designer, const QString& handler, const QString& newName,
                         const QString& eventType, const std::function<void(const QString&)>& store,
                         bool raiseOnFailure)
{
    const TfrxEditorEntries& entries = frxEditorEntries();
    auto* report = dynamic_cast<TfrxReport*>(designer->Report());
    platform::TStrings* code = designer->Code();
    // Both window entries are checked before anything is stored or inserted, so the report is not
    // changed when the code cannot be shown.
    if (report == nullptr || code == nullptr || !entries.SwitchToCodeWindow || !entries.SetPos)
        return false;
    const QString language = report->ScriptLanguage();
    // An event that already has a handler is only shown. The result is false because neither the
    // event nor the code changes.
    if (!handler.isEmpty()) {
        const int line = frxFindProcLine(*code, language, handler);
        entries.SwitchToCodeWindow(designer);
        entries.SetPos(designer, 1, line + 3);
        return false;
    }
    store(newName);
    int line = frxFindProcLine(*code, language, newName);
    line = line < 0 ? frxInsertHandler(*code, language, eventType, newName) : line + 3;
    if (line < 0) {
        // Undoes the name stored above, so the event does not refer to a procedure that does not
        // exist.
        store(QString());
        if (raiseOnFailure)
            throw platform::Exception(UserText("dsCantFindProc"));
        return false;
    }
    entries.SwitchToCodeWindow(designer);
    entries.SetPos(designer, 3, line);
    return true;
}

bool TfrxDialogControlEditor::Edit()
{
    auto* control = static_cast<TfrxDialogControl*>(Component);
    // A control named Button1 gets the handler Button1OnClick. Passing false makes a failed
    // insertion return false instead of throwing.
    return frxGoToEventHandler(
        Designer, control->OnClick, control->Name() + QStringLiteral("OnClick"), QStringLiteral("TfrxNotifyEvent"),
        [control](const QString& name) { control->OnClick = name; }, false);
}

// ---------------------------------------------------------------- sub-reports

bool TfrxSubreportEditor::Edit()
{
    // Editing a sub-report means moving the designer to its page. The object itself is not
    // changed, hence the false below.
    if (TfrxComponent* page = static_cast<TfrxSubreport*>(Component)->SubPage())
        Designer->SetPage(page);
    return false;
}

void TfrxSubreportEditor::GetMenuItems()
{
    AddItem(Menu, "srParent", 0, static_cast<TfrxSubreport*>(Component)->PrintOnParent());
}

bool TfrxSubreportEditor::Execute(int tag, bool checked)
{
    auto* subreport = static_cast<TfrxSubreport*>(Component);
    // This command acts on Component alone, not on the selection, so the restriction is checked on
    // that object.
    if (tag != 0 || !Modifiable(subreport))
        return false;
    subreport->SetPrintOnParent(checked);
    return true;
}

} // namespace vizadivive
