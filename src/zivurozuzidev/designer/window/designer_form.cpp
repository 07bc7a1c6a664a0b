/*
 * Builds the designer window and runs it from showing to closing. ShowModal calls FormShow, which
 * prepares the report and ends in SetCurPage, the path by which a page is shown: it sets the
 * current page, updates the tabs, picks the page editor and refreshes the enabled states. Tab 0 is
 * the script, so page n stands on tab n + 1. FBusy and updatingTabs_ hold back reactions while the
 * window itself makes changes. A page that changes place takes the sub-report numbers, both undo
 * buffers and the copied pages with it.
 */
#include "zivurozuzidev/designer/window/designer_form.h"

#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "platform/runtime/typeinfo.h"
#include "platform/widgets/control_events.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/std_controls.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/report_parts.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/designer/dialogs/insert_fields_form.h"
#include "zivurozuzidev/designer/inspector/insp_form.h"
#include "zivurozuzidev/designer/inspector/report_prop_editors.h"
#include "zivurozuzidev/designer/page/designer_toolbars.h"
#include "zivurozuzidev/designer/window/designer_component.h"
#include "zivurozuzidev/designer/window/page_editor.h"
#include "zivurozuzidev/designer/window/page_replay.h"
#include "zivurozuzidev/designer/window/page_tabs.h"
#include "zivurozuzidev/designer/window/standard_toolbar.h"
#include "zivurozuzidev/core/engine/printers.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/preview/controls/edit_controls.h"
#include "platform/widgets/image_list.h"
#include "zivurozuzidev/preview/controls/dock_sites.h"
#include "zivurozuzidev/preview/controls/menu_items.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace zivurozuzidev {

namespace {

// The window's own undo step: the page at From was moved to To. Both
// follow later moves and deletions of other pages, so that undoing puts
// the page back among the same neighbours.
class TRMPageMoveStep : public TRMUndoExtra {
public:
    TRMPageMoveStep(int from, int to) : From(from), To(to) {}
    int From;
    int To;

    void PageMoved(int from, int to) override
    {
        From = RMPageIndexAfterMove(From, from, to);
        To = RMPageIndexAfterMove(To, from, to);
    }

    // Never the moved page: the step stands on it and goes with it.
    bool PageDeleted(int index) override
    {
        // Where the deleted page stood before this step's move.
        const int before = RMPageIndexAfterMove(index, To, From);
        // Example: B moved from 1 to 3 turns A B C D into A C D B. Deleting D at 2 gives before =
        // 3, so To drops to 2 and From stays 1. Undoing then moves B from 2 to 1, giving A B C.
        if (To > index)
            --To;
        if (From > before)
            --From;
        return true;
    }

    void PageAdded(int index) override
    {
        From = RMPageIndexAfterAdd(From, index);
        To = RMPageIndexAfterAdd(To, index);
    }
};

// A control the user types into or moves about in.
bool TakesTyping(const QWidget* widget)
{
    // The casts also accept subclasses, so list, table and tree widgets count through
    // QAbstractItemView.
    return qobject_cast<const QLineEdit*>(widget) != nullptr || qobject_cast<const QComboBox*>(widget) != nullptr
           || qobject_cast<const QAbstractSpinBox*>(widget) != nullptr
           || qobject_cast<const QTextEdit*>(widget) != nullptr
           || qobject_cast<const QPlainTextEdit*>(widget) != nullptr
           || qobject_cast<const QAbstractItemView*>(widget) != nullptr;
}

// The keys such a control leaves to the page editor.
bool PassesTyping(const QKeyEvent& event)
{
    const int key = event.key();
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return true;
    // The numeric pad's Enter carries the keypad modifier, which is masked out so that it counts
    // as plain Enter. Enter with Ctrl, Shift or Alt stays with the control.
    return (key == Qt::Key_Return || key == Qt::Key_Enter) && (event.modifiers() & ~Qt::KeypadModifier) == 0;
}

} // namespace

const platform::TClassInfo& TRMDesignerForm::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMDesignerForm"), TRMKelvoraer::StaticClassInfo(), {});
    return info;
}

// Builds the window around report, which is reached through Report() from then on and so must stay
// alive while the window is in use. Nothing of the report is shown yet; FormShow does that at each
// showing.
TRMDesignerForm::TRMDesignerForm(TRMReport& report)
    : QMainWindow(nullptr), TRMKelvoraer(nullptr), script_(std::make_unique<platform::TStringList>())
{
    SetReport(&report);
    SetName(QStringLiteral("RMDesignerForm"));
    setObjectName(QStringLiteral("RMDesignerForm"));
    setWindowTitle(QStringLiteral("Designer"));
    SetUseTableName(true);
    FCaption = RMLoadStr(45080);
    factor_ = 100;
    modalResult_ = platform::mrCancel;

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("TabStrip"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    FTab1 = new TRMPageTabs(central);
    FTab1->addTab(QStringLiteral("Page1"));
    FTab1->OnDrop = [this](int index) { TabDropped(index); };
    // ppMenuTab1 and ToolbarStandard are made further down. The lambda looks them up when it runs,
    // so it only needs them to exist by the time a tab is clicked.
    FTab1->OnPopup = [this](const QPoint& at) {
        const QList<QAction*> items = ppMenuTab1->actions();
        if (items.isEmpty())
            return;
        // Nothing is added or deleted while a prepared report's pages are
        // designed; the delete item is enabled as the toolbar's button,
        // which is off on the script tab.
        for (QAction* item : items)
            item->setEnabled(item->objectName() == QLatin1String("ppDeletePage")
                                 ? ToolbarStandard->btnDeletePage->Enabled()
                                 : !IsPreviewDesign);
        ppMenuTab1->popup(at);
    };
    // Connected after the first tab went in. Adding that tab makes it current, and TabChanged
    // would otherwise run before the toolbar that EnableControls works on exists.
    QObject::connect(FTab1, &QTabBar::currentChanged, this, [this](int index) { TabChanged(index); });
    column->addWidget(FTab1);

    // The page area: the two dock sites with their splitters around the
    // host panel the page editors build on.
    auto* body = new platform::TPanel(this);
    body->SetName(QStringLiteral("PageArea"));
    body->SetCaption(QString());
    body->SetBevelOuter(platform::bvNone);
    column->addWidget(body->Widget(), 1);
    auto* row = new QHBoxLayout(body->Widget());
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    FEditorPanel = new platform::TPanel(this);
    FEditorPanel->SetName(QStringLiteral("EditorPanel"));
    FEditorPanel->SetCaption(QString());
    FEditorPanel->SetBevelOuter(platform::bvNone);
    FEditorPanel->SetParent(body);
    auto* editorLayout = new QVBoxLayout(FEditorPanel->Widget());
    editorLayout->setContentsMargins(0, 0, 0, 0);
    const auto makeSite = [&](const QString& name, TAlign align) {
        auto* site = new TRMDockSite(this);
        site->SetName(name);
        site->SetCaption(QString());
        site->SetAlign(align);
        site->SetParent(body);
        site->SetTopParentWin(this);
        return site;
    };
    Dock971 = makeSite(QStringLiteral("Dock971"), alLeft);
    Dock972 = makeSite(QStringLiteral("Dock972"), alRight);
    // The row's order puts each splitter between its dock site and the editor panel. Only the
    // panel has a stretch factor, so it takes the width the docks leave.
    row->addWidget(Dock971->Widget());
    row->addWidget(Dock971->Splitter()->Widget());
    row->addWidget(FEditorPanel->Widget(), 1);
    row->addWidget(Dock972->Splitter()->Widget());
    row->addWidget(Dock972->Widget());
    BuildScriptPage(*column);
    setCentralWidget(central);
    pageArea_ = body->Widget();
    // eventFilter hands each new height of the page area on to the two dock sites.
    pageArea_->installEventFilter(this);

    FFieldForm = new TRMInsFieldsForm(this);
    // FBusy is cleared near the end of FormShow and set again by the destructor, so the form
    // closing during teardown does not touch the controls.
    FFieldForm->FOnCloseEvent = [this](bool) {
        if (!FBusy)
            EnableControls();
    };
    CreateInspector();

    ppMenuTab1 = new QMenu(this);
    ppMenuTab1->setObjectName(QStringLiteral("ppMenuTab1"));
    ppMenuTab1->setTitle(QStringLiteral("页面标签"));

    static constexpr int panelWidths[3] = {75, 260, 50};
    for (int i = 0; i < 3; ++i) {
        statusPanels_[i] = new QLabel(statusBar());
        statusPanels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        statusPanels_[i]->setMinimumWidth(panelWidths[i]);
        // Only the middle panel stretches; the outer two keep to the width they need.
        statusBar()->addWidget(statusPanels_[i], i == 1 ? 1 : 0);
    }
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));

    auto* undo = new QAction(QStringLiteral("撤销"), this);
    undo->setObjectName(QStringLiteral("actUndo"));
    undo->setShortcut(QKeySequence::Undo);
    QObject::connect(undo, &QAction::triggered, this, [this] { Undo(); });
    addAction(undo);
    auto* redo = new QAction(QStringLiteral("重做"), this);
    redo->setObjectName(QStringLiteral("actRedo"));
    // Ctrl+Shift+Z on every platform: a standard key gives only the
    // platform's first redo key, which is Ctrl+Y on some. One key twice
    // would make the shortcut ambiguous.
    const QKeySequence platformRedo(QKeySequence::Redo);
    const QKeySequence ctrlShiftZ(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    redo->setShortcuts(platformRedo == ctrlShiftZ ? QList<QKeySequence>{ctrlShiftZ}
                                                   : QList<QKeySequence>{ctrlShiftZ, platformRedo});
    QObject::connect(redo, &QAction::triggered, this, [this] { Redo(); });
    addAction(redo);
    // Comes last because it adds its items to ppMenuTab1, which must exist by then.
    CreateStandardControls();
}

// Makes the images, the toolbar and the menus, in that order. Menu items take their icons from
// ImageListStand by index, and the tab popup repeats the page tools of ToolbarStandard, so both
// must be ready first.
void TRMDesignerForm::CreateStandardControls()
{
    ImageListStand = new platform::TImageList(this);
    ImageListStand->SetName(QStringLiteral("ImageListStand"));
    RMLoadStandardButtons(*ImageListStand);
    ToolbarStandard = new TRMToolbarStandard(*this);

    menuBar()->setObjectName(QStringLiteral("MenuBar"));
    const auto item = [this](const QString& name, int image, const QKeySequence& keys, int text,
                             std::function<void()> action) {
        // An image of -1 means no icon, and an index beyond the list is skipped the same way. The
        // caption is given as the number of a resource text.
        auto* made = new menus::TRMMenuItem(this);
        made->setObjectName(name);
        made->SetCaption(RMLoadStr(text));
        if (image >= 0 && image < ImageListStand->Count())
            made->setIcon(QIcon(QPixmap::fromImage(ImageListStand->Image(image))));
        made->setShortcut(keys);
        // The window's own keys work whichever of its controls has the focus.
        made->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(made, &QAction::triggered, this, [action = std::move(action)] { action(); });
        // A Qt shortcut works through the widgets its action is added to, so the item goes on the
        // window itself whatever menu it joins later.
        addAction(made);
        return made;
    };
    const auto bar = [this](const QString& name, int text, int group) {
        auto* made = new menus::TRMMenuItem(this);
        made->setObjectName(name);
        made->SetCaption(RMLoadStr(text));
        made->SetGroupIndex(group);
        made->AddToMenu(menuBar());
        return made;
    };
    const auto separator = [this](menus::TRMMenuItem* menu, const QString& name) {
        auto* made = new menus::TRMMenuItem(this);
        made->setObjectName(name);
        made->SetCaption(QStringLiteral("-"));
        made->AddToMenu(menu);
        return made;
    };
    // Wraps a page editor method as a menu action. The editor is looked up when the action runs,
    // because SwitchPageEditor replaces it for pages of another kind; with no editor the action
    // does nothing.
    const auto editorCommand = [this](void (TRMCustomPageEditor::*command)(platform::TObject*)) {
        return [this, command] {
            if (FCurPageEditor)
                (FCurPageEditor.get()->*command)(nullptr);
        };
    };
    FBarFile = bar(QStringLiteral("FBarFile"), 45154, 1);
    padFileNew = item(QStringLiteral("padFileNew"), 0, QKeySequence(Qt::CTRL | Qt::Key_N), 45155, [this] { FileNew(); });
    padFileOpen = item(QStringLiteral("padFileOpen"), 1, QKeySequence(Qt::CTRL | Qt::Key_O), 45156,
                       [this] { Open(QString()); });
    padFileSave = item(QStringLiteral("padFileSave"), 2, QKeySequence(Qt::CTRL | Qt::Key_S), 45157, [this] { SaveReport(); });
    padFileSaveAs = item(QStringLiteral("padFileSaveAs"), -1, QKeySequence(), 45188, [this] { SaveReportAs(); });
    for (menus::TRMMenuItem* made : {padFileNew, padFileOpen, padFileSave, padFileSaveAs})
        made->AddToMenu(FBarFile);
    separator(FBarFile, QStringLiteral("N3"));
    padVarList = item(QStringLiteral("padVarList"), -1, QKeySequence(), 45158, [this] { EditDictionary(); });
    LoadDictionary1 = item(QStringLiteral("LoadDictionary1"), -1, QKeySequence(), 45223, [this] { ImportDictionary(); });
    MergeDictionary1 = item(QStringLiteral("MergeDictionary1"), -1, QKeySequence(), 45224, [this] { MergeDictionary(); });
    SaveAsDictionary1 =
        item(QStringLiteral("SaveAsDictionary1"), -1, QKeySequence(), 45225, [this] { ExportDictionary(); });
    for (menus::TRMMenuItem* made : {padVarList, LoadDictionary1, MergeDictionary1, SaveAsDictionary1})
        made->AddToMenu(FBarFile);
    separator(FBarFile, QStringLiteral("N4"));
    padPageSetup = item(QStringLiteral("padPageSetup"), 16, QKeySequence(), 45160, [this] { PageSetupCommand(); });
    FMenuFileHeaderFooter = item(QStringLiteral("FMenuFileHeaderFooter"), -1, QKeySequence(), 45874,
                                 editorCommand(&TRMCustomPageEditor::Editor_MenuFileHeaderFooterClick));
    padPreview = item(QStringLiteral("padPreview"), 4, QKeySequence(Qt::CTRL | Qt::Key_P), 45161, [this] { Preview(); });
    padPrint = item(QStringLiteral("padPrint"), 3, QKeySequence(), 45159, [this] { Print(); });
    for (menus::TRMMenuItem* made : {padPageSetup, FMenuFileHeaderFooter, padPreview, padPrint})
        made->AddToMenu(FBarFile);
    N2 = separator(FBarFile, QStringLiteral("N2"));
    // Nine entries numbered from 1: itmFileFile[0] is named itmFileFile1 and calls
    // OpenRecentFile(1). They start hidden, as does the separator N1 behind them.
    for (int i = 0; i < 9; ++i) {
        itmFileFile[i] = item(QStringLiteral("itmFileFile%1").arg(i + 1), -1, QKeySequence(), 0,
                              [this, tag = i + 1] { OpenRecentFile(tag); });
        itmFileFile[i]->SetTag(i + 1);
        itmFileFile[i]->setVisible(false);
        itmFileFile[i]->AddToMenu(FBarFile);
    }
    N1 = separator(FBarFile, QStringLiteral("N1"));
    N1->setVisible(false);
    padFileExit = item(QStringLiteral("padFileExit"), 20, QKeySequence(), 45162, [this] { Exit(); });
    padFileExit->AddToMenu(FBarFile);

    FBarReport = bar(QStringLiteral("FBarReport"), 45942, 4);
    padReportData = item(QStringLiteral("padReportData"), -1, QKeySequence(), 45939, [this] { EditReportData(); });
    padReportVar = item(QStringLiteral("padReportVar"), -1, QKeySequence(), 45940, [this] { EditReportVariables(); });
    padReportStyle = item(QStringLiteral("padReportStyle"), -1, QKeySequence(), 45941, [this] { EditReportStyles(); });
    padReportOptions = item(QStringLiteral("padReportOptions"), -1, QKeySequence(), 45216, [this] { EditReportInfo(); });
    for (menus::TRMMenuItem* made : {padReportData, padReportVar, padReportStyle, padReportOptions})
        made->AddToMenu(FBarReport);

    FBarHelp = bar(QStringLiteral("FBarHelp"), 45190, 40);
    padHelp = item(QStringLiteral("padHelp"), 26, QKeySequence(Qt::Key_F1), 45189, [this] { ShowHelp(); });
    padHelp->AddToMenu(FBarHelp);
    separator(FBarHelp, QStringLiteral("N5"));
    padAbout = item(QStringLiteral("padAbout"), -1, QKeySequence(), 45187, [this] { ShowAbout(); });
    padAbout->AddToMenu(FBarHelp);

    FRecentPopup = new QMenu(this);
    FRecentPopup->setObjectName(QStringLiteral("FRecentPopup"));
    FRecentPopup->setTitle(QStringLiteral("最近打开的报表"));

    // The page tabs' popup: the add-page tools as on the toolbar, then
    // delete page and page setup.
    const auto tabItem = [this](const QString& name, const QString& caption, int image, std::function<void()> action) {
        auto* made = new menus::TRMMenuItem(this);
        made->setObjectName(name);
        made->SetCaption(caption);
        if (image >= 0 && image < ImageListStand->Count())
            made->setIcon(QIcon(QPixmap::fromImage(ImageListStand->Image(image))));
        QObject::connect(made, &QAction::triggered, this, [action = std::move(action)] { action(); });
        made->AddToMenu(ppMenuTab1);
        return made;
    };
    // The button's Tag is the key for both RMPageToolItem and AddPageByTool, so the popup item
    // adds the same page as its button. The tool's Caption holds the number of a resource text as
    // digits, hence toInt.
    for (TRMToolbarButton* tool : ToolbarStandard->FAryButton) {
        const int index = tool->Tag();
        menus::TRMMenuItem* made = tabItem(QStringLiteral("ppAddPage%1").arg(index),
                                           RMLoadStr(RMPageToolItem(index)->Caption.toInt()), tool->ImageIndex(),
                                           [this, index] { AddPageByTool(index); });
        made->SetTag(index);
    }
    // The popup handler in the constructor recognises this item by its object name and enables it
    // separately from the others, so the name must stay the same in both places.
    tabItem(QStringLiteral("ppDeletePage"), RMLoadStr(45100), 15,
            editorCommand(&TRMCustomPageEditor::Editor_BtnDeletePageClick));
    tabItem(QStringLiteral("ppPageSetup"), RMLoadStr(45101), 16, [this] { PageSetupCommand(); });
}

// Takes the window down in a fixed order: settings are saved first, then the inspector goes, then
// the page editor is told, and only afterwards are the undo buffers emptied and the editor freed.
TRMDesignerForm::~TRMDesignerForm()
{
    SaveDesignerSettings();
    // Set before the inspector is deleted. An edit it applies on its way out still marks the
    // report modified, but SetModified then skips EnableControls.
    FBusy = true;
    FInspBusy = true;
    // The inspector goes while the window is whole: an edit it still holds
    // is applied as its editor loses the focus, and reaches the window.
    delete FInspForm;
    FInspForm = nullptr;
    if (FCurPageEditor)
        FCurPageEditor->Editor_BeforeFormDestroy();
    UndoBuffer.Clear();
    RedoBuffer.Clear();
    FEditorForm.reset();
    FCurPageEditor.reset();
    // Another window may have become the current designer in the meantime; its entry must stay.
    if (RMCurrentDesigner() == this)
        RMSetCurrentDesigner(nullptr);
}

// --- designer interface ------------------------------------------------------

bool TRMDesignerForm::Modified() const
{
    // The mark lives in the report, not in the window, so loading or saving the report can change
    // it without passing through SetModified.
    return Report()->Modified();
}

void TRMDesignerForm::SetModified(bool value)
{
    // Returning early on an unchanged value means a run of edits refreshes the controls once, at
    // the first of them.
    if (Report()->Modified() == value)
        return;
    Report()->SetModified(value);
    // Save follows Modified.
    if (!FBusy && ToolbarStandard != nullptr)
        EnableControls();
}

void TRMDesignerForm::SetFactor(int value)
{
    if (value == factor_)
        return;
    // Showing the same page again lets its editor pick up the new scale. Before a page has been
    // chosen FCurPage is negative and only the number is kept.
    factor_ = value;
    if (FCurPage >= 0)
        SetCurPage(FCurPage);
}

TRMDesignerRestrictions TRMDesignerForm::DesignerRestrictions() const
{
    // Without a component the set is 0, which restricts nothing.
    const TRMDesigner* component = RMActiveDesignerComponent();
    return component != nullptr ? component->DesignerRestrictions() : 0;
}

void TRMDesignerForm::SetDesignerRestrictions(TRMDesignerRestrictions value)
{
    // The restrictions are stored in the component alone, so without one the value is dropped.
    if (TRMDesigner* component = RMActiveDesignerComponent())
        component->SetDesignerRestrictions(value);
}

// Must run before the edit, since the undo step has to take the state as it still is. AfterChange
// is its counterpart once the edit is done.
void TRMDesignerForm::BeforeChange()
{
    AddUndoAction(rmacEdit);
    SetModified(true);
}

void TRMDesignerForm::AfterChange()
{
    if (!FCurPageEditor)
        return;
    FCurPageEditor->Editor_AfterChange();
    FCurPageEditor->Editor_SelectionChanged(true);
}

const std::vector<TRMView*>& TRMDesignerForm::PageObjects()
{
    // An editor may have a list of its own for what is on the page; when it answers null, the
    // designer's Objects() serves instead.
    if (FCurPageEditor) {
        if (const std::vector<TRMView*>* list = FCurPageEditor->Editor_PageObjects())
            return *list;
    }
    return Objects();
}

void TRMDesignerForm::Editor_SetFocus()
{
    if (FCurPageEditor)
        FCurPageEditor->Editor_SetFocus();
}

// Makes the dock site as wide as the form docked in it. A widget that is no platform control, is
// not docked or is hidden changes nothing.
void TRMDesignerForm::SetFormDockInfo1(QWidget* form)
{
    auto* control = platform::TControl::FromWidget(form);
    TRMDockSite* site = control != nullptr ? RMHostDockSite(control) : nullptr;
    if (site == nullptr)
        return;
    if (control->Visible())
        site->SetSiteWidth(control->Width());
}

void TRMDesignerForm::ShowPosition()
{
    if (FCurPageEditor)
        FCurPageEditor->Editor_ShowPosition();
}

void TRMDesignerForm::SetControlsEnabled(std::initializer_list<platform::TControl*> controls,
                                         std::initializer_list<QAction*> items, bool enabled)
{
    for (platform::TControl* control : controls)
        control->SetEnabled(enabled);
    for (QAction* action : items)
        action->setEnabled(enabled);
}

// Works out the states afresh from the prepared-page mode, the current tab, the modified mark and
// the restrictions. Nothing is remembered between calls, so it has to run after a change to one of
// these.
void TRMDesignerForm::EnableControls()
{
    const TRMDesignerRestrictions restrictions = DesignerRestrictions();
    const auto r = [restrictions](TRMDesignerRestriction which) {
        return (restrictions & RMDesignerRestrictionBit(which)) != 0;
    };
    const bool prepared = IsPreviewDesign;
    // Tab 0 is the script, where deleting, adding and setting up pages stay off.
    const bool onPage = FTab1->currentIndex() > 0;
    TRMToolbarStandard& t = *ToolbarStandard;
    // Switched off first; the page editor's Editor_EnableControls runs at the end, so what it sets
    // stands.
    SetControlsEnabled({t.btnPreview1}, {FMenuFileHeaderFooter}, false);
    SetControlsEnabled({t.btnDeletePage}, {}, !prepared && onPage && !r(rmdrDontDeletePage));
    SetControlsEnabled({t.btnFileOpen, t.BtnFileNew}, {padFileOpen, padFileNew}, !prepared);
    const bool canRun = !prepared && !r(rmdrDontPreviewReport);
    // The printer test below reads this result back through padPrint, so the order matters. With a
    // printer count of 2 printing goes off again while preview stays on; with 3 both stay as set
    // here.
    SetControlsEnabled({t.btnPrint, t.btnPreview}, {padPrint, padPreview}, canRun);
    SetControlsEnabled({t.btnFileSave}, {padFileSave}, !prepared && Modified() && !r(rmdrDontSaveReport));
    SetControlsEnabled({}, {padFileSaveAs}, !prepared && !r(rmdrDontSaveReport));
    SetControlsEnabled({}, {padVarList, LoadDictionary1, MergeDictionary1, SaveAsDictionary1},
                       !prepared && !r(rmdrDontEditVariables));
    SetControlsEnabled({t.btnPageSetup}, {padPageSetup}, !prepared && onPage && !r(rmdrDontChangeReportOptions));
    // The printer list always holds the default and the virtual printer:
    // printing needs an installed destination besides them.
    SetControlsEnabled({t.btnPrint}, {padPrint}, padPrint->isEnabled() && RMPrinters().Count() > 2);
    const bool canAddPages = !prepared && onPage && !r(rmdrDontCreatePage);
    for (TRMToolbarButton* tool : t.FAryButton)
        tool->SetEnabled(canAddPages);
    // Scaling is offered on report pages only; for another page class, or no page, the cast gives
    // null.
    t.cmbScale->setEnabled(dynamic_cast<TRMReportPage*>(Page) != nullptr);
    if (FCurPageEditor)
        FCurPageEditor->Editor_EnableControls();
}

// --- showing and closing -----------------------------------------------------

int TRMDesignerForm::ShowModal()
{
    // Both are reset for each showing: closeEvent accepts without asking while closing_ is set,
    // and the answer stays cancel unless Exit or a confirmed save turns it to OK.
    modalResult_ = platform::mrCancel;
    closing_ = false;
    FormShow();
    // Qt applies a new modality only when a window is next shown, so it is set before
    // showMaximized.
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    loop_ = &loop;
    // On the application object the filter sees the events of the window's child controls too,
    // which the key preview depends on. It is removed as soon as the loop ends.
    qApp->installEventFilter(this);
    // The screen's whole working area also where no window manager
    // maximises windows.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    showMaximized();
    // The window may already have been closed while it was being shown, for example by an OnShow
    // handler. closeEvent found no loop to quit then, and a loop started now would have nothing to
    // end it.
    if (isVisible() && !closing_)
        loop.exec();
    qApp->removeEventFilter(this);
    // The loop is a local object, so the pointer must not outlast this call.
    loop_ = nullptr;
    hide();
    return modalResult_;
}

// Prepares a showing from start to end: empty tabs and undo buffers, docked tool windows, stored
// settings, then a report with pages, and last its first page. The busy flags are cleared only
// after that page is up, so nothing they hold back runs on a half-prepared window.
void TRMDesignerForm::FormShow()
{
    FOnTopFlag = true;
    SetFactor(100);
    // Adding and removing tabs changes the current one, and TabChanged would answer by switching
    // pages.
    updatingTabs_ = true;
    while (FTab1->count() > 0)
        FTab1->removeTab(0);
    if (!IsPreviewDesign)
        FTab1->addTab(RMLoadStr(45253));
    updatingTabs_ = false;
    UndoBuffer.Clear();
    RedoBuffer.Clear();
    RMNewObjectDefaults().FontName = RMDefaultFontName();
    RMNewObjectDefaults().FontSize = 10;
    FFieldForm->SetReport(Report());
    // Docked only when it has no site yet, so a second showing leaves the form where it is.
    if (!IsPreviewDesign && RMHostDockSite(FFieldForm) == nullptr && RMManualDock(FFieldForm, Dock972))
        FFieldForm->SetVisible(true);
    RMSetInspCurReport(Report());
    if (!IsPreviewDesign && RMHostDockSite(FInspForm) == nullptr && RMManualDock(FInspForm, Dock971))
        FInspForm->SetVisible(true);
    LoadRecentFiles();
    LoadDesignerSettings();
    FLoadIniFlag = true;
    Report()->SetDocMode(TRMDocMode::rmdmDesigning);
    bool madeNew = false;
    try {
        if (Report()->Pages().Count() == 0 && FAutoOpenLastFile && !FOpenFiles.isEmpty())
            Report()->LoadFromFile(FOpenFiles.first());
        // Asked again because the file opened above may itself bring no pages; a new report is
        // made in that case too.
        if (Report()->Pages().Count() == 0) {
            CreateNewReport();
            madeNew = true;
        }
        if (!IsPreviewDesign)
            CheckReportPages();
        // The grid a report was saved with serves the report as opened, not
        // a prepared page nor a report made here, whose object may still
        // hold the grid of the one before.
        if (!IsPreviewDesign && !madeNew)
            LoadReportUnits();
    } catch (const std::exception& failure) {
        ShowError(QString::fromUtf8(failure.what()));
    }
    // In a normal report CheckReportPages has put the data page at index 0, so the window opens on
    // the page after it. A prepared report opens on its first page.
    SetCurPage(IsPreviewDesign ? 0 : 1);
    SetCurDocName(Report()->FileName().isEmpty() ? RMLoadStr(47209) : Report()->FileName());
    SetEditorScriptText(Report()->Script()->Text());
    // Naming pages and creating a report may have set the mark, but opening is not an edit.
    SetModified(false);
    FInspBusy = false;
    FBusy = false;
    ShowPosition();
    if (FCurPageEditor)
        FCurPageEditor->Editor_Resize();
    SetObjectsID();
    if (TRMDesigner* component = RMActiveDesignerComponent(); component != nullptr && component->OnShow)
        component->OnShow(this);
    FFieldForm->RefreshData();
}

// Asks to close with OK as the answer. Closing an unchanged report by the window frame gives
// cancel instead, and FormCloseQuery turns OK back into cancel when the user declines to save.
void TRMDesignerForm::Exit()
{
    modalResult_ = platform::mrOk;
    close();
}

int TRMDesignerForm::AskSaveChanges()
{
    // A prepared page or previewed report is asked about without a name; otherwise the question
    // includes the file name.
    QString text = RMLoadStr(47306);
    if (IsPreviewDesign || IsPreviewDesignReport)
        text += QLatin1Char('?');
    else
        text += QLatin1Char(' ') + RMLoadStr(47336) + QLatin1Char(' ') + DocFileName() + QLatin1Char('?');
    return platform::MessageBox(text, RMLoadStr(47006),
                                platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
}

// Tells whether the window may close, saving first when the user wants that. The script text is
// stored before Modified is asked, so that what is still in the script editor can count as a
// change.
bool TRMDesignerForm::FormCloseQuery()
{
    StoreEditorScript();
    if (!Modified())
        return true;
    // AutoSave skips the question only for a prepared page or a previewed report; an ordinary
    // report is always asked about.
    const int answer = (IsPreviewDesign || IsPreviewDesignReport) && AutoSave ? platform::IDYES : AskSaveChanges();
    if (answer == platform::IDYES) {
        if (IsPreviewDesign) {
            RMWritePreparedPage(*this);
            Report()->CanRebuild = false;
            // SetModified(false) refreshes the controls. The next call sets the mark on the report
            // directly, so it leaves the window marked as changed without a second refresh.
            SetModified(false);
            Report()->SetModified(true);
            modalResult_ = platform::mrOk;
            return true;
        }
        if (!SaveReport())
            return false;
        // SaveReport has just cleared the mark. It is set again so that the report leaves the
        // window marked as changed, as in the prepared case above.
        SetModified(true);
        modalResult_ = platform::mrOk;
        return true;
    }
    if (answer == platform::IDNO) {
        modalResult_ = platform::mrCancel;
        return true;
    }
    return false;
}

void TRMDesignerForm::FormClose()
{
    // The handler runs first and still sees the report as edited; after the restore below it would
    // see the previewed one.
    if (TRMDesigner* component = RMActiveDesignerComponent(); component != nullptr && component->OnClose)
        component->OnClose(this);
    if (IsPreviewDesignReport)
        RestorePreviewedReport();
}

void TRMDesignerForm::closeEvent(QCloseEvent* event)
{
    // A close event that arrives after the answer was given is accepted at once, so neither the
    // question nor FormClose runs twice. An OnClose handler that closes the window again ends up
    // here.
    if (closing_) {
        event->accept();
        return;
    }
    if (!FormCloseQuery()) {
        // Exit asked for OK; a window that stays open keeps no answer.
        modalResult_ = platform::mrCancel;
        event->ignore();
        return;
    }
    closing_ = true;
    event->accept();
    FormClose();
    if (loop_ != nullptr)
        loop_->quit();
}

void TRMDesignerForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // While busy the editor is left alone; FormShow makes this call itself once the page is up.
    if (!FBusy && FCurPageEditor)
        FCurPageEditor->Editor_Resize();
}

// Serves two registrations: the page area's own, made in the constructor, and the application-wide
// one that ShowModal keeps while its loop runs. Returning true ends the event here; anything else
// goes on to its widget.
bool TRMDesignerForm::eventFilter(QObject* watched, QEvent* event)
{
    // The dock sites stack their tool windows over their own height, which
    // the layout does not tell them.
    if (watched == pageArea_ && event->type() == QEvent::Resize) {
        const int height = static_cast<QResizeEvent*>(event)->size().height();
        for (TRMDockSite* site : {Dock971, Dock972})
            site->SetBounds(site->Left(), 0, site->Width(), height);
    }
    // Key preview: on a page tab every key pressed in the window reaches
    // the page editor first.
    if (event->type() == QEvent::KeyPress && FCurPageEditor && FTab1->currentIndex() > 0) {
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        // Keys typed in the inspector edit its value, never the page; an
        // edit box or list keeps its keys too (Ctrl+A selects its text, the
        // arrows move in it), passing on only Enter, which applies the size
        // box, and the function keys.
        if (widget != nullptr && widget->window() == this && !(FInspForm != nullptr && FInspForm->Owns(widget))
            && (!TakesTyping(widget) || PassesTyping(*keyEvent))) {
            // Not handed to the page editor: the window's actUndo and actRedo answer these keys
            // and decide which page a step belongs to.
            if (keyEvent->matches(QKeySequence::Undo) || keyEvent->matches(QKeySequence::Redo))
                return false;
            quint16 key = platform::QtKeyToVK(keyEvent->key(), keyEvent->modifiers() & Qt::KeypadModifier);
            FCurPageEditor->Editor_KeyDown(this, key,
                                           platform::ShiftStateFromQt(int(keyEvent->modifiers()), 0));
            // Editor_KeyDown sets the key to 0 when it has used it, and the pressed widget must
            // not see it again.
            if (key == 0)
                return true;
        }
    }
    if (event->type() == QEvent::Wheel && FCurPageEditor) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // A wheel event that a child ignores climbs through its parents and passes this filter at
        // each one. Acting only at the window itself scrolls once per turn and leaves the wheel to
        // controls that use it.
        if (widget != nullptr && widget->window() == this && widget->isWindow()) {
            FCurPageEditor->Editor_OnFormMouseWheelUp(static_cast<QWheelEvent*>(event)->angleDelta().y() > 0);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TRMDesignerForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        FOnTopFlag = isEnabled();
}

void TRMDesignerForm::ShowError(const QString& text)
{
    platform::MessageBox(text, RMLoadStr(47206), platform::MB_OK | platform::MB_ICONERROR);
}

QString TRMDesignerForm::DocFileName() const
{
    return QFileInfo(FCurDocName).fileName();
}

// Takes the name for the window and the report alike. With the title "Sales" and the file
// north.rls the caption ends in "Sales(north.rls)"; without a title it ends in "north.rls". The
// text for an unnamed report is stored the same way, and SaveReport later recognises it by
// comparing.
void TRMDesignerForm::SetCurDocName(const QString& name)
{
    FCurDocName = name;
    const QString part = QFileInfo(name).fileName();
    QString title;
    if (!Report()->Title.isEmpty())
        title = Report()->Title + (part.isEmpty() ? QString() : QLatin1Char('(') + part + QLatin1Char(')'));
    else
        title = part;
    setWindowTitle(FCaption + QStringLiteral(" - ") + title);
    Report()->SetFileName(name);
}

// --- pages and tabs ------------------------------------------------------------

void TRMDesignerForm::SetCurPage(int index)
{
    // Nothing paints before the switch is done (no events are pumped here);
    // each widget the switch changes asks for its own repaint, so the window
    // is not repainted whole.
    if (FCurPageEditor)
        FCurPageEditor->Editor_DisableDraw();
    // The index, Page and CurrentPage are set together before the steps below, which read them. A
    // sub-report's page gets its size before SwitchPageEditor lets the editor lay it out.
    FCurPage = index;
    Page = Report()->Pages().PageAt(index);
    if (Page != nullptr && Page->Name().isEmpty())
        Page->CreateName();
    Report()->CurrentPage = Page;
    ApplySubReportPage();
    SetPageTabs();
    SwitchPageEditor();
    // Without the guard, selecting the tab would come back through TabChanged into this method.
    updatingTabs_ = true;
    FTab1->setCurrentIndex(FCurPage + 1);
    updatingTabs_ = false;
    ShowScriptPage(FTab1->currentIndex() == 0);
    EnableControls();
}

// For use inside a page editor's own event: SetCurPage may destroy that editor, so the switch
// waits until the event has been delivered.
void TRMDesignerForm::SetCurPageAfterEvent(int index)
{
    // Queued on the window: nothing is shown after the window has gone.
    QMetaObject::invokeMethod(
        this,
        [this, index] {
            // Checked when the call runs, as pages may have been deleted since it was queued.
            if (index >= 0 && index < Report()->Pages().Count())
                SetCurPage(index);
        },
        Qt::QueuedConnection);
}

// Gives a sub-report's page its dimensions from the sub-report object that shows it. A fixed one
// makes the page as large as the object, with no margins; otherwise the page takes over the
// margins and paper of the page holding the object. Pages that belong to no sub-report are left
// alone.
void TRMDesignerForm::ApplySubReportPage()
{
    auto* page = dynamic_cast<TRMReportPage*>(Page);
    if (page == nullptr)
        return;
    TRMSubReportView* sub = IsSubreport(FCurPage);
    if (sub == nullptr)
        return;
    if (sub->SubReportType() == TRMSubReportType::rmstFixed) {
        page->SetMargins(0, 0, 0, 0);
        page->PrinterInfo.ScreenPageWidth = sub->spWidth();
        page->PrinterInfo.ScreenPageHeight = sub->spHeight();
        return;
    }
    const auto* holder = dynamic_cast<const TRMReportPage*>(sub->ParentPage());
    if (holder == nullptr)
        return;
    page->SetMargins(holder->mmMarginLeft(), holder->mmMarginTop(), holder->mmMarginRight(),
                     holder->mmMarginBottom());
    page->PrinterInfo = holder->PrinterInfo;
}

void TRMDesignerForm::SetPageTabs()
{
    updatingTabs_ = true;
    // Clears the flag on each way out, an exception included; if it stayed set, clicks on the tabs
    // would do nothing.
    const platform::TScopeExit done([this] { updatingTabs_ = false; });
    TRMPages& pages = Report()->Pages();
    for (int i = 0; i < pages.Count(); ++i)
        if (pages.Pages(i)->Name().isEmpty())
            pages.Pages(i)->CreateName();
    // One tab per page plus the script: three pages need four tabs. When the count fits, only the
    // texts change and the current tab stays; otherwise the tabs are built anew.
    if (FTab1->count() == pages.Count() + 1) {
        for (int i = 0; i < pages.Count(); ++i)
            FTab1->setTabText(i + 1, pages.Pages(i)->Name());
    } else {
        while (FTab1->count() > 0)
            FTab1->removeTab(0);
        FTab1->addTab(RMLoadStr(45253));
        for (int i = 0; i < pages.Count(); ++i)
            FTab1->addTab(pages.Pages(i)->Name());
    }
    // The first page is the data page here and shows a fixed text instead of its name. A prepared
    // report has no such page, so its names stay.
    if (!IsPreviewDesign && FTab1->count() > 1)
        FTab1->setTabText(1, RMLoadStr(45272));
}

void TRMDesignerForm::SwitchPageEditor()
{
    if (Page == nullptr)
        return;
    const QString pageClass = Page->ClassName();
    const QString editorClass = RMPageEditorClassFor(pageClass);
    // An editor is kept as long as the next page needs the same editor class. Otherwise the old
    // one is destroyed before the new one is made, since both build on FEditorPanel.
    if (FCurPageEditor && curEditorClass_ != editorClass) {
        FCurPageEditor.reset();
        curEditorClass_.clear();
    }
    if (!FCurPageEditor) {
        if (const TRMPageEditorFactory* factory = RMFindPageEditorFactory(editorClass))
            FCurPageEditor = (*factory)(FEditorPanel, this);
        else
            FCurPageEditor = std::make_unique<TRMDefaultPageEditor>(FEditorPanel, this);
        // Recorded for the fallback editor too, so moving between pages that lack an editor of
        // their own does not rebuild it when their editor class is the same.
        curEditorClass_ = editorClass;
    }
    // Runs at each switch, also for an editor that was kept, because the page under it is a
    // different one.
    FCurPageEditor->Editor_Init();
    FCurPageEditor->Editor_SetCurPage();
    if (auto* fallback = dynamic_cast<TRMDefaultPageEditor*>(FCurPageEditor.get())) {
        fallback->FPanel->SetCaption(RMNeedDesignerNotice(pageClass));
        EnableControls();
    }
}

void TRMDesignerForm::TabChanged(int index)
{
    // Qt reports -1 when the last tab is removed, which is no choice of the user.
    if (updatingTabs_ || index < 0)
        return;
    if (index > 0) {
        SetCurPage(index - 1);
        return;
    }
    // Going to the script leaves Page and FCurPage as they were; only the display changes.
    if (FCurPageEditor)
        FCurPageEditor->Editor_Tab1Changed();
    ShowScriptPage(true);
    EnableControls();
}

void TRMDesignerForm::RedrawPage()
{
    if (FCurPageEditor && FTab1->currentIndex() > 0)
        FCurPageEditor->Editor_RedrawPage();
}

void TRMDesignerForm::DoClick(platform::TObject* sender)
{
    if (FCurPageEditor)
        FCurPageEditor->Editor_DoClick(sender);
}

// Sub-reports refer to their page by index, so a move has to correct them throughout the report.
// Moving page 3 to 1 turns a SubPage of 3 into 1 and one of 1 into 2; a negative SubPage names no
// page and is skipped.
void TRMDesignerForm::RenumberSubReports(int from, int to)
{
    // A grid page's cells hold sub-reports too.
    TRMPages& pages = Report()->Pages();
    for (int p = 0; p < pages.Count(); ++p)
        for (TRMCustomView* object : pages.Pages(p)->PageObjects())
            if (auto* sub = dynamic_cast<TRMSubReportView*>(object); sub != nullptr && sub->SubPage >= 0)
                sub->SubPage = RMPageIndexAfterMove(sub->SubPage, from, to);
}

// The undo steps, redo steps and copied pages hold page indexes as well. Whoever moves, adds or
// deletes a page in Pages() has to call this or its sibling below, or a later undo would act on
// the wrong page.
void TRMDesignerForm::PageIndexesMoved(int from, int to)
{
    UndoBuffer.PageMoved(from, to);
    RedoBuffer.PageMoved(from, to);
    CopiedPages.PageMoved(from, to);
}

void TRMDesignerForm::PageIndexesDeleted(int index)
{
    UndoBuffer.PageDeleted(index);
    RedoBuffer.PageDeleted(index);
    CopiedPages.PageDeleted(index);
}

void TRMDesignerForm::PageIndexesAdded(int index)
{
    UndoBuffer.PageAdded(index);
    RedoBuffer.PageAdded(index);
    CopiedPages.PageAdded(index);
}

// Moves a page together with the indexes that refer to it, without showing anything. FCurPage
// follows the page it stood for: with page 2 current, moving page 0 to 3 makes it 1.
void TRMDesignerForm::ShiftPage(int from, int to)
{
    RenumberSubReports(from, to);
    Report()->Pages().Move(from, to);
    PageIndexesMoved(from, to);
    FCurPage = RMPageIndexAfterMove(FCurPage, from, to);
}

void TRMDesignerForm::MovePage(int from, int to)
{
    ShiftPage(from, to);
    SetCurPage(to);
    SetModified(true);
}

void TRMDesignerForm::MovePageRecorded(int from, int to, TRMUndoBuffer& into)
{
    // Moved before the step is added. The move renumbers the steps already in the buffers, while
    // the new one is written in the numbering that holds afterwards and must not be shifted by its
    // own move.
    MovePage(from, to);
    TRMUndoRec rec;
    rec.Action = rmacChangePage;
    rec.Page = to;
    rec.AddObj = std::make_unique<TRMPageMoveStep>(from, to);
    into.Add(std::move(rec));
}

// The dragged tab is that of the current page, so FCurPage is the source; dropping on tab 3 moves
// it to page index 2. The script's tab is no target, and a drop on the page's own tab changes
// nothing.
void TRMDesignerForm::TabDropped(int index)
{
    if (index < 1 || index == FTab1->currentIndex() || FCurPage < 0)
        return;
    // A new action ends the chance to redo what was undone before it.
    RedoBuffer.Clear();
    MovePageRecorded(FCurPage, index - 1, UndoBuffer);
}

// Takes back the page move on top of from and records the reverse in into. A step 1 to 3 is undone
// by moving 3 to 1, and that is what the redo buffer gets, so replaying it moves 1 to 3 again. Any
// other top step is left in place and answered with false.
bool TRMDesignerForm::ReplayPageMove(TRMUndoBuffer& from, TRMUndoBuffer& into)
{
    if (from.Length() == 0)
        return false;
    const auto* step = dynamic_cast<const TRMPageMoveStep*>(from.Last().AddObj.get());
    if (step == nullptr)
        return false;
    const int was = step->From;
    const int now = step->To;
    // The step is destroyed here, which is why its indexes were copied first. It must also be gone
    // before the move, which renumbers the steps still in the buffer.
    from.TakeLast();
    MovePageRecorded(now, was, into);
    return true;
}

// On the script tab the page editor undoes in the script; the window's
// own page moves are undone from a page tab only. A step of another page
// is replayed on its page after this command's delivery.
void TRMDesignerForm::Undo()
{
    const bool onPage = FTab1->currentIndex() > 0;
    if (onPage && ReplayPageMove(UndoBuffer, RedoBuffer))
        return;
    if (onPage && UndoBuffer.Length() > 0 && UndoBuffer.Last().Page != FCurPage)
        RMReplayStepOnItsPage(*this, true);
    else if (FCurPageEditor)
        FCurPageEditor->Editor_BtnUndoClick(this);
}

// Undo with the buffers exchanged: a page move taken from RedoBuffer is recorded in UndoBuffer,
// and false asks for the redo direction.
void TRMDesignerForm::Redo()
{
    const bool onPage = FTab1->currentIndex() > 0;
    if (onPage && ReplayPageMove(RedoBuffer, UndoBuffer))
        return;
    if (onPage && RedoBuffer.Length() > 0 && RedoBuffer.Last().Page != FCurPage)
        RMReplayStepOnItsPage(*this, false);
    else if (FCurPageEditor)
        FCurPageEditor->Editor_BtnRedoClick(this);
}

QToolBar* TRMDesignerForm::AddToolbar(platform::TControl* toolbar)
{
    // The bar is a child of the window, which therefore deletes it, and it takes over the
    // control's name as its object name.
    auto* bar = new QToolBar(toolbar->Name(), this);
    bar->setObjectName(toolbar->Name());
    bar->setFloatable(false);
    bar->addWidget(toolbar->Widget());
    addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

// The panel is 0, 1 or 2, counted from the left in the order the constructor made them.
void TRMDesignerForm::SetStatusText(int panel, const QString& text)
{
    statusPanels_[panel]->setText(text);
}

QString TRMDesignerForm::StatusText(int panel) const
{
    return statusPanels_[panel]->text();
}

} // namespace zivurozuzidev
