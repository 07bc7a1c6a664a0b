/*
 * Builds and runs the report designer's main window: menus, toolbars, nested dock panels, page
 * surface, script editor and tool windows. The constructor creates the widgets and wires their
 * events, while the first show loads texts, settings and the report. From then on SetPage decides
 * what is being edited, and the object and selection lists of the base class are shared by
 * workspace, inspector and trees. Edits reach SetModified, which records undo and refreshes the
 * other panels, and selections reach SelectionChanged; both take the sender so that the panel that
 * caused a change is not refreshed by it. Layout and settings are read in stages, because dock
 * sizes make sense only at the window's final size.
 */
#include "vizadivive/designer/window/designer_form.h"

#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "platform/runtime/formatting.h"
#include "platform/widgets/image_list.h"
#include "vizadivive/designer/workspace/clipboard.h"
#include "vizadivive/designer/inspector/component_editors.h"
#include "vizadivive/designer/code/code_completion.h"
#include "vizadivive/designer/code/code_templates.h"
#include "vizadivive/designer/trees/data_tree.h"
#include "vizadivive/designer/code/debugger_windows.h"
#include "vizadivive/designer/window/designer_docking.h"
#include "vizadivive/designer/window/designer_settings.h"
#include "vizadivive/designer/window/designer_units.h"
#include "vizadivive/designer/workspace/designer_workspace.h"
#include "vizadivive/designer/inspector/inspector.h"
#include "vizadivive/designer/trees/palette.h"
#include "vizadivive/designer/dialogs/report_dialogs.h"
#include "vizadivive/designer/trees/report_tree.h"
#include "vizadivive/designer/workspace/rulers.h"
#include "vizadivive/designer/code/syntax_memo.h"
#include "vizadivive/designer/workspace/undo_buffer.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/interfaces/design_registries.h"
#include "vizadivive/model/components/dot_matrix.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/picture_cache.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/components/views.h"
#include "vizadivive/script/language_registry.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace vizadivive {

namespace {

QString Res(const QString& key)
{
    return frxResources().Get(key);
}

// A maximized window whose window system has not yet given it the screen.
bool WaitsForMaximizedSize(const QWidget* window)
{
    // Child widgets and windows that are not maximized have the size they will keep, so there is
    // nothing to wait for. A window without a screen cannot be compared and does not wait either.
    if (!window->isWindow() || !window->isMaximized() || window->screen() == nullptr)
        return false;
    // On a screen with 1920 x 1040 available pixels, a frame narrower than 1728 or lower than 936
    // still counts as waiting. The frame geometry is compared, title bar and borders included.
    const QSize screen = window->screen()->availableGeometry().size();
    const QSize frame = window->frameGeometry().size();
    // A window manager may keep a panel's or a border's room.
    return frame.width() < screen.width() * 9 / 10 || frame.height() < screen.height() * 9 / 10;
}

// An index outside the image list, such as the -1 ActionImage returns for an action without a
// picture, gives an empty icon, so callers need no check of their own.
QIcon ButtonIcon(int index)
{
    platform::TImageList* images = frxResources().MainButtonImages();
    if (images == nullptr || index < 0 || index >= images->Count())
        return {};
    return QIcon(QPixmap::fromImage(images->Image(index)));
}

// The status bar's owner-drawn panel: the position after its picture, then
// the size after its own, or a scaling factor where the size goes.
class TCoordPanel : public QWidget {
public:
    // Keeps a pointer to an array of three strings that belongs to the owner, not a copy. The
    // owner changes the strings in place and calls update(), and the next paint shows them.
    TCoordPanel(const QString* texts, QWidget* parent) : QWidget(parent), texts_(texts) { setMinimumHeight(18); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        // Centres a 16 pixel picture and lifts it by one pixel: at the minimum height of 18 this
        // gives (18 - 16) / 2 - 1 = 0.
        const int imageTop = (height() - 16) / 2 - 1;
        const auto image = [&](int x, int index) {
            platform::TImageList* images = frxResources().MainButtonImages();
            if (images != nullptr && index < images->Count())
                painter.drawImage(QPoint(x, imageTop), images->Image(index));
        };
        const auto text = [&](int x, const QString& t) {
            painter.drawText(QRect(x, 1, width() - x, height() - 1), Qt::AlignLeft | Qt::AlignVCenter, t);
        };
        // Slot 0 is the position, slot 1 the size and slot 2 the scaling factors. The last two are
        // drawn in the same place, from x 110 on, so at most one of them may be filled;
        // NotifyPosition clears all three before it fills any.
        if (!texts_[0].isEmpty()) {
            image(2, 62);
            text(20, texts_[0]);
        }
        if (!texts_[1].isEmpty()) {
            image(110, 63);
            text(130, texts_[1]);
        }
        if (!texts_[2].isEmpty())
            text(110, texts_[2]);
    }

private:
    const QString* texts_;
};

// Each name is the object name of a dock widget and its key in toolWindows_. Qt finds docks in a
// saved main window state by object name, so a changed name here loses the place stored for that
// window.
const char* const kToolWindowNames[] = {"frxObjectInspector", "frxDataTreeForm", "frxReportTreeForm", "frxWatchForm"};

// The button images of the actions that show one on their button or item.
int ActionImage(const QString& name)
{
    // The keys are the action names of the designer's action table. Any other action gets -1 and
    // so no icon.
    static const QHash<QString, int> images = {
        {QStringLiteral("NewReportCmd"), 0},  {QStringLiteral("OpenCmd"), 1},
        {QStringLiteral("SaveCmd"), 2},       {QStringLiteral("PreviewCmd"), 3},
        {QStringLiteral("NewPageCmd"), 4},    {QStringLiteral("NewDialogCmd"), 5},
        {QStringLiteral("DeletePageCmd"), 6}, {QStringLiteral("PageSettingsCmd"), 7},
        {QStringLiteral("CutCmd"), 8},        {QStringLiteral("CopyCmd"), 9},
        {QStringLiteral("PasteCmd"), 10},     {QStringLiteral("UndoCmd"), 12},
        {QStringLiteral("RedoCmd"), 13},      {QStringLiteral("GroupCmd"), 14},
        {QStringLiteral("UngroupCmd"), 15},
    };
    return images.value(name, -1);
}

} // namespace

const platform::TClassInfo& TfrxDesignerForm::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxDesignerForm"), TfrxCustomDesigner::StaticClassInfo(), {});
    return info;
}

// commands_ receives this designer before any widget exists, so it can do no more than keep the
// reference here. Its Attach call closes FormCreate, when everything it may look up has been made.
TfrxDesignerForm::TfrxDesignerForm(TfrxReport* report, bool previewDesigner)
    : QMainWindow(nullptr)
    , TfrxCustomDesigner(nullptr, report, previewDesigner)
    , report_(report)
    , commands_(std::make_unique<TfrxDesignerCommands>(*this))
{
    FormCreate();
}

TfrxDesignerForm::~TfrxDesignerForm()
{
    // A panel that goes takes the designer it holds with it.
    if (embedded_)
        report_->DesignerDestroyed(this);
    // The workspace points into the selection lists the base class owns.
    delete workspace_;
    // Deleting the workspace took it off its parent's list of children, so Qt does not delete it
    // again with the rest of the widget tree. The pointer is cleared because the destructor goes
    // on running.
    workspace_ = nullptr;
    // Undoes what FormShow did for a preview designer. The temporary component goes first and the
    // earlier one is set last, so that the component in force afterwards is the one remembered in
    // oldDesignerComp_.
    if (previewDesignerComp_) {
        previewDesignerComp_.reset();
        frxSetDesignerComp(oldDesignerComp_);
    }
}

// --- creation ------------------------------------------------------------

void TfrxDesignerForm::FormCreate()
{
    setObjectName(QStringLiteral("frxDesignerForm"));
    setWindowTitle(QStringLiteral("Designer"));
    resize(1057, 610);
    // The size is given in pixels, not points, so the text keeps its height in pixels whatever
    // resolution the screen reports.
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    templateExt_ = frxTemplatesExt(frxDesignerComp());
    // One slot for each tab, indexed by tab number. An empty string means that no scroll position
    // has been stored yet; StorePagePosition and RestorePagePosition use slots 1 to 254.
    for (int i = 0; i < 256; ++i)
        pagePositions_ << QString();
    // The order counts. Menus and tool buttons look up their commands in actions_, so the actions
    // come first, and the tool windows are docked into sites that BuildWorkArea makes.
    BuildActions();
    BuildWorkArea();
    BuildMenus();
    BuildToolbars();
    BuildToolWindows();
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar"));
    unitsPanel_ = new QLabel(bar);
    unitsPanel_->setObjectName(QStringLiteral("UnitsPanel"));
    unitsPanel_->setFixedWidth(75);
    // A label has no double-click signal; eventFilter catches the double click that switches to
    // the next unit.
    unitsPanel_->installEventFilter(this);
    coordPanel_ = new TCoordPanel(coords_, bar);
    coordPanel_->setObjectName(QStringLiteral("CoordPanel"));
    coordPanel_->setFixedWidth(230);
    descriptionPanel_ = new QLabel(bar);
    descriptionPanel_->setObjectName(QStringLiteral("DescriptionPanel"));
    bar->addWidget(unitsPanel_);
    bar->addWidget(coordPanel_);
    bar->addWidget(descriptionPanel_, 1);
    setStatusBar(bar);

    // Undo buffer and clipboard each get a plain pointer to this cache, so it is made before them
    // and has to stay in place while they are used.
    pictureCache_ = std::make_unique<TfrxPictureCache>();
    undoBuffer_ = std::make_unique<TfrxUndoBuffer>();
    undoBuffer_->PictureCache = pictureCache_.get();
    clipboard_ = std::make_unique<TfrxClipboard>(this);
    clipboard_->PictureCache = pictureCache_.get();
    sampleFormat_ = std::make_unique<TSampleFormat>();
    // The palette fills toolbars that exist already: objectsTB_ comes from BuildToolbars, and the
    // text and frame bars are found by object name. That is why it is made only now, although menu
    // handlers connected earlier refer to palette_; they read the member when they run.
    palette_ = std::make_unique<TfrxPalette>(*this, objectsTB_);
    palette_->BuildFormattingBars(findChild<QToolBar*>(QStringLiteral("TextTB")),
                                  findChild<QToolBar*>(QStringLiteral("FrameTB")));
    // Connects widgets from all the steps above, so it has to follow them.
    WireEvents();
    commands_->Attach();
}

void TfrxDesignerForm::BuildActions()
{
    // One table drives all commands. The name serves as object name, as key in actions_ and as the
    // argument of RunAction, so a command added to the table can be used by menus and buttons
    // without further code here.
    for (const TfrxDesignerActionDef& def : frxDesignerActionDefs()) {
        auto* action = new QAction(QString::fromUtf8(def.Caption), this);
        const QString name = QString::fromLatin1(def.Name);
        action->setObjectName(name);
        action->setShortcut(def.Shortcut);
        action->setCheckable(def.Checkable);
        action->setIcon(ButtonIcon(ActionImage(name)));
        // Adding the action to the window itself makes its shortcut work wherever the focus is in
        // the designer, also while no menu or button shows the action.
        addAction(action);
        actions_.insert(name, action);
        connect(action, &QAction::triggered, this, [this, name] { RunAction(name); });
    }
}

void TfrxDesignerForm::BuildMenus()
{
    // A menu item is an action of its own that runs its command's action and
    // follows its enabled, checked and caption states.
    const auto item = [this](QMenu* menu, const char* itemName, const char* actionName) {
        // The name must be in the action table: for an unknown one value() returns a null pointer,
        // and the next line reads through it.
        QAction* cmd = actions_.value(QString::fromLatin1(actionName));
        auto* mi = new QAction(cmd->text(), menu);
        mi->setObjectName(QString::fromLatin1(itemName));
        mi->setIcon(cmd->icon());
        mi->setCheckable(cmd->isCheckable());
        mi->setShortcut(cmd->shortcut());
        // The shortcut is set so that the menu can display it. With the window-wide context it
        // would compete with the same shortcut on the command's action, and Qt runs neither of two
        // ambiguous shortcuts.
        mi->setShortcutContext(Qt::WidgetShortcut);
        const auto follow = [mi, cmd] {
            mi->setEnabled(cmd->isEnabled());
            mi->setChecked(cmd->isChecked());
            mi->setText(cmd->text());
            mi->setVisible(cmd->isVisible());
        };
        // Copies the state once now and then at each change of the command. The item is the
        // context object of that connection, so the connection ends with the item.
        follow();
        connect(cmd, &QAction::changed, mi, follow);
        // A click on a checkable item first flips the item's own mark and then triggers the
        // command. The command's changed signal runs follow, which copies the command's state
        // back, so the command stays the master of the mark.
        connect(mi, &QAction::triggered, cmd, [cmd] { cmd->trigger(); });
        menu->addAction(mi);
        return mi;
    };
    const auto separator = [](QMenu* menu, const char* name = nullptr) {
        QAction* sep = menu->addSeparator();
        if (name != nullptr)
            sep->setObjectName(QString::fromLatin1(name));
        return sep;
    };
    const auto subMenu = [this](QWidget* parent, const char* name) {
        auto* m = new QMenu(parent);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));

    fileMenu_ = subMenu(this, "FileMenu");
    // The titles given in this method are interim ones. ApplyTexts finds the main menus by object
    // name at the first show and sets the texts of the chosen language, so the object names must
    // stay as they are.
    fileMenu_->setTitle(QStringLiteral("File"));
    item(fileMenu_, "NewMI", "NewItemCmd");
    item(fileMenu_, "NewReportMI", "NewReportCmd");
    item(fileMenu_, "NewPageMI", "NewPageCmd");
    item(fileMenu_, "NewDialogMI", "NewDialogCmd");
    separator(fileMenu_);
    item(fileMenu_, "OpenMI", "OpenCmd");
    item(fileMenu_, "SaveMI", "SaveCmd");
    item(fileMenu_, "SaveAsMI", "SaveAsCmd");
    separator(fileMenu_);
    item(fileMenu_, "PreviewMI", "PreviewCmd");
    item(fileMenu_, "PageSettingsMI", "PageSettingsCmd");
    sepMI11_ = separator(fileMenu_, "SepMI11");
    sepMI11_->setVisible(false);
    sepMI4_ = separator(fileMenu_, "SepMI4");
    item(fileMenu_, "ExitMI", "ExitCmd");
    bar->addMenu(fileMenu_);

    QMenu* edit = subMenu(this, "EditMenu");
    edit->setTitle(QStringLiteral("Edit"));
    item(edit, "UndoMI", "UndoCmd");
    item(edit, "RedoMI", "RedoCmd");
    separator(edit);
    item(edit, "CutMI", "CutCmd");
    item(edit, "CopyMI", "CopyCmd");
    item(edit, "PasteMI", "PasteCmd");
    item(edit, "DeleteMI", "DeleteCmd");
    item(edit, "DeletePageMI", "DeletePageCmd");
    item(edit, "SelectAllMI", "SelectAllCmd");
    item(edit, "GroupMI", "GroupCmd");
    item(edit, "UngroupMI", "UngroupCmd");
    item(edit, "EditMI", "EditCmd");
    separator(edit);
    item(edit, "FindMI", "FindCmd");
    item(edit, "ReplaceMI", "ReplaceCmd");
    item(edit, "FindNextMI", "FindNextCmd");
    separator(edit);
    item(edit, "BringtoFrontMI", "BringToFrontCmd");
    item(edit, "SendtoBackMI", "SendToBackCmd");
    bar->addMenu(edit);

    QMenu* reportMenu = subMenu(this, "ReportMenu");
    reportMenu->setTitle(QStringLiteral("Report"));
    item(reportMenu, "ReportDataMI", "ReportDataCmd");
    item(reportMenu, "VariablesMI", "VariablesCmd");
    item(reportMenu, "ReportStylesMI", "ReportStylesCmd");
    item(reportMenu, "ReportSettingsMI", "ReportOptionsCmd");
    bar->addMenu(reportMenu);

    QMenu* view = subMenu(this, "ViewMenu");
    view->setTitle(QStringLiteral("View"));
    QMenu* toolbars = subMenu(view, "ToolbarsMI");
    toolbars->setTitle(QStringLiteral("Toolbars"));
    // The menu and the action that opens it carry the same name, so a search for either type finds
    // it. ApplyTexts looks for the menu.
    toolbars->menuAction()->setObjectName(QStringLiteral("ToolbarsMI"));
    view->addMenu(toolbars);
    for (const char* name :
         {"StandardTB", "TextTB", "FrameTB", "AlignTB", "ExtraTB", "InspectorTB", "DataTreeTB", "ReportTreeTB"}) {
        // The item and its command are named after the bar: "StandardTB" gives the item
        // "StandardTBMI", which runs "StandardTBCmd".
        const QByteArray n(name);
        item(toolbars, (n + "MI").constData(), (n + "Cmd").constData());
    }
    connect(toolbars, &QMenu::aboutToShow, this, [this] { RunAction(QStringLiteral("ToolbarsCmd")); });
    separator(view);
    item(view, "ShowRulersMI", "ShowRulersCmd");
    item(view, "ShowGuidesMI", "ShowGuidesCmd");
    item(view, "DeleteGuidesMI", "DeleteGuidesCmd");
    separator(view);
    item(view, "OptionsMI", "OptionsCmd");
    auto* connections = view->addAction(QStringLiteral("Connections..."));
    connections->setObjectName(QStringLiteral("ConnectionsMI"));
    // Stays hidden unless FormShow finds a designer component whose Standalone is set.
    connections->setVisible(false);
    bar->addMenu(view);

    QMenu* help = subMenu(this, "HelpMenu");
    help->setTitle(QStringLiteral("Help"));
    item(help, "HelpContentsMI", "HelpContentsCmd");
    separator(help);
    item(help, "AboutMI", "AboutCmd");
    bar->addMenu(help);

    // Belongs to no menu bar. WireEvents hands this one popup to both the workspace and the report
    // tree, so a change to it shows in both places.
    pagePopup_ = subMenu(this, "PagePopup");
    item(pagePopup_, "EditMI1", "EditCmd");
    auto* addChild = pagePopup_->addAction(QStringLiteral("Add child band"));
    addChild->setObjectName(QStringLiteral("AddChildMI"));
    // palette_ is still empty while the menus are built. The handler captures the designer and
    // reads the member at the click, so this order is no problem.
    connect(addChild, &QAction::triggered, this, [this] { palette_->AddChildBand(); });
    separator(pagePopup_, "SepMI12");
    separator(pagePopup_, "SepMI8");
    item(pagePopup_, "CutMI1", "CutCmd");
    item(pagePopup_, "CopyMI1", "CopyCmd");
    item(pagePopup_, "PasteMI1", "PasteCmd");
    item(pagePopup_, "DeleteMI1", "DeleteCmd");
    item(pagePopup_, "SelectAllMI1", "SelectAllCmd");
    item(pagePopup_, "SelectAllOfTypeMI", "SelectAllOfTypeCmd");
    separator(pagePopup_);
    item(pagePopup_, "BringtoFrontMI1", "BringToFrontCmd");
    item(pagePopup_, "SendtoBackMI1", "SendToBackCmd");
    // Runs each time the menu is about to open, so the items can be matched to what is selected at
    // that moment.
    connect(pagePopup_, &QMenu::aboutToShow, this, [this] { commands_->PreparePagePopup(*pagePopup_); });

    tabPopup_ = subMenu(this, "TabPopup");
    item(tabPopup_, "NewPageMI1", "NewPageCmd");
    item(tabPopup_, "NewDialogMI1", "NewDialogCmd");
    item(tabPopup_, "DeletePageMI1", "DeletePageCmd");
    item(tabPopup_, "PageSettingsMI1", "PageSettingsCmd");

    // The bands menu: the tag is the band kind, plus 100 for vertical bands.
    bandsPopup_ = subMenu(this, "BandsPopup");
    static const struct {
        const char* name;
        int caption; // the text's key
        int tag;
    } kBands[] = {
        {"ReportTitleMI", 2429, 0},
        {"ReportSummaryMI", 2430, 1},
        {"PageHeaderMI", 2431, 2},
        {"PageFooterMI", 2432, 3},
        {"HeaderMI", 2433, 4},
        {"FooterMI", 2434, 5},
        {"MasterDataMI", 2435, 6},
        {"DetailDataMI", 2436, 7},
        {"SubdetailDataMI", 2437, 8},
        {"Data4levelMI", 2438, 9},
        {"Data5levelMI", 2439, 10},
        {"Data6levelMI", 2440, 11},
        {"GroupHeaderMI", 2441, 12},
        {"GroupFooterMI", 2442, 13},
        {"ChildMI", 2443, 14},
        {"ColumnHeaderMI", 2444, 15},
        {"ColumnFooterMI", 2445, 16},
        {"OverlayMI", 2446, 17},
    };
    // The tag is copied into the handler and passed on as the band kind: the header item inserts
    // with 4 and the child item with 14. The caption is a numeric text key that is looked up as a
    // string.
    for (const auto& b : kBands) {
        QAction* a = bandsPopup_->addAction(Res(QString::number(b.caption)));
        a->setObjectName(QString::fromLatin1(b.name));
        const int tag = b.tag;
        connect(a, &QAction::triggered, this, [this, tag] { palette_->InsertBand(tag); });
    }
    // Eight band kinds have a vertical form. Their tags are those of the list above plus 100, so
    // the vertical header's 104 stands beside the plain header's 4.
    QMenu* vertical = subMenu(bandsPopup_, "VerticalbandsMI");
    vertical->setTitle(Res(QStringLiteral("2447")));
    vertical->menuAction()->setObjectName(QStringLiteral("VerticalbandsMI"));
    bandsPopup_->addMenu(vertical);
    static const struct {
        const char* name;
        int caption; // the text's key
        int tag;
    } kVertical[] = {
        {"HeaderMI1", 2448, 104},
        {"FooterMI1", 2449, 105},
        {"MasterDataMI1", 2450, 106},
        {"DetailDataMI1", 2451, 107},
        {"SubdetailDataMI1", 2452, 108},
        {"GroupHeaderMI1", 2453, 112},
        {"GroupFooterMI1", 2454, 113},
        {"ChildMI1", 2455, 114},
    };
    for (const auto& b : kVertical) {
        QAction* a = vertical->addAction(Res(QString::number(b.caption)));
        a->setObjectName(QString::fromLatin1(b.name));
        const int tag = b.tag;
        connect(a, &QAction::triggered, this, [this, tag] { palette_->InsertBand(tag); });
    }
    connect(bandsPopup_, &QMenu::aboutToShow, this, [this] { palette_->PrepareBandsPopup(); });
}

void TfrxDesignerForm::BuildToolbars()
{
    const auto bar = [this](const char* name, const char* caption, Qt::ToolBarArea area) {
        auto* tb = new QToolBar(QString::fromLatin1(caption), this);
        tb->setObjectName(QString::fromLatin1(name));
        tb->setIconSize(QSize(16, 16));
        addToolBar(area, tb);
        return tb;
    };
    const auto button = [this](QToolBar* tb, const char* name, const char* actionName) {
        auto* b = new QToolButton(tb);
        b->setObjectName(QString::fromLatin1(name));
        // With a default action the button takes icon, text, enabled and checked state from the
        // command and triggers it when clicked. Unlike the menu items it needs no code to follow
        // the command.
        b->setDefaultAction(actions_.value(QString::fromLatin1(actionName)));
        b->setAutoRaise(true);
        tb->addWidget(b);
        return b;
    };
    QToolBar* standard = bar("StandardTB", "Standard", Qt::TopToolBarArea);
    for (const auto& [name, action] :
         std::initializer_list<std::pair<const char*, const char*>>{{"NewB", "NewReportCmd"},
                                                                    {"OpenB", "OpenCmd"},
                                                                    {"SaveB", "SaveCmd"},
                                                                    {"PreviewB", "PreviewCmd"},
                                                                    {"NewPageB", "NewPageCmd"},
                                                                    {"NewDialogB", "NewDialogCmd"},
                                                                    {"DeletePageB", "DeletePageCmd"},
                                                                    {"PageSettingsB", "PageSettingsCmd"},
                                                                    {"CutB", "CutCmd"},
                                                                    {"CopyB", "CopyCmd"},
                                                                    {"PasteB", "PasteCmd"},
                                                                    {"UndoB", "UndoCmd"},
                                                                    {"RedoB", "RedoCmd"},
                                                                    {"GroupB", "GroupCmd"},
                                                                    {"UngroupB", "UngroupCmd"}})
        button(standard, name, action);
    scaleCB_ = new QComboBox(standard);
    scaleCB_->setObjectName(QStringLiteral("ScaleCB"));
    scaleCB_->setEditable(true);
    scaleCB_->setMinimumWidth(70);
    standard->addWidget(scaleCB_);
    // The activated signal comes from the user's choice, not from changes by the program. The
    // index goes along because the entries for page width and whole page are recognised by
    // position, not by text.
    connect(scaleCB_, &QComboBox::activated, this,
            [this](int index) { ApplyScaleText(index, scaleCB_->itemText(index)); });
    // Typed text is passed with index -1, so it is read as a number and cannot be taken for one of
    // the two fitting entries.
    connect(scaleCB_->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { ApplyScaleText(-1, scaleCB_->lineEdit()->text()); });

    QToolBar* text = bar("TextTB", "Text", Qt::TopToolBarArea);
    QToolBar* frame = bar("FrameTB", "Frame", Qt::TopToolBarArea);
    QToolBar* align = bar("AlignTB", "Alignment Palette", Qt::TopToolBarArea);
    QToolBar* extra = bar("ExtraToolsTB", "Extra Tools", Qt::TopToolBarArea);
    extra->hide();
    // Starts a new toolbar row at the text bar. The frame and alignment bars were added after it
    // and follow it there, while the standard bar keeps the first row.
    insertToolBarBreak(text);
    Q_UNUSED(frame);
    Q_UNUSED(align);
    objectsTB_ = bar("ObjectsTB1", "Objects", Qt::LeftToolBarArea);
    objectsTB_->setWindowTitle(Res(QStringLiteral("dsObjectsToolBar")));
    // This bar stays where it is, and RestoreState and StoreLayoutState leave it out of the
    // toolbars whose layout they handle.
    objectsTB_->setMovable(false);
}

void TfrxDesignerForm::BuildWorkArea()
{
    // A QMainWindow has one dock area on each side. Two separate sites on the left therefore need
    // two main windows, one inside the other: the designer holds LeftDockSite1 and its central
    // back panel holds LeftDockSite2 and the right site. The script panel is a third main window
    // with a dock site below the editor.
    leftDockSite1_ = new TfrxDockSite(this, Qt::LeftDockWidgetArea, QStringLiteral("LeftDockSite1"));
    // Main windows start as windows of their own; these two are panels.
    backPanel_ = new QMainWindow(this);
    backPanel_->setWindowFlags(Qt::Widget);
    backPanel_->setObjectName(QStringLiteral("BackPanel"));
    leftDockSite2_ = new TfrxDockSite(backPanel_, Qt::LeftDockWidgetArea, QStringLiteral("LeftDockSite2"));
    rightDockSite_ = new TfrxDockSite(backPanel_, Qt::RightDockWidgetArea, QStringLiteral("RightDockSite"));

    auto* center = new QWidget(backPanel_);
    auto* layout = new QVBoxLayout(center);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* tabPanel = new QWidget(center);
    tabPanel->setObjectName(QStringLiteral("TabPanel"));
    auto* tabLayout = new QVBoxLayout(tabPanel);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabBar(tabPanel);
    tabs_->setObjectName(QStringLiteral("Tabs"));
    tabs_->setDrawBase(false);
    tabs_->setExpanding(false);
    // Lets eventFilter open the tab menu on a right click.
    tabs_->installEventFilter(this);
    tabLayout->addWidget(tabs_);
    layout->addWidget(tabPanel);
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { TabChanged(index); });

    // This panel and codePanel_ take the same place under the tabs. SetPage shows one and hides
    // the other, according to whether a page or the script is being edited.
    scrollBoxPanel_ = new QWidget(center);
    scrollBoxPanel_->setObjectName(QStringLiteral("ScrollBoxPanel"));
    // The rulers share their column and row with the scroll box, which has neither frame nor
    // spacing. AlignRulers relies on this: a position in the viewport is also the position along
    // the ruler.
    auto* grid = new QGridLayout(scrollBoxPanel_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    topRuler_ = new TfrxRuler(Qt::AlignTop, scrollBoxPanel_);
    topRuler_->setObjectName(QStringLiteral("TopRuler"));
    topRuler_->setFixedHeight(24);
    leftRuler_ = new TfrxRuler(Qt::AlignLeft, scrollBoxPanel_);
    leftRuler_->setObjectName(QStringLiteral("LeftRuler"));
    leftRuler_->setFixedWidth(24);
    scrollBox_ = new TfrxScrollBox(scrollBoxPanel_);
    scrollBox_->setObjectName(QStringLiteral("ScrollBox"));
    scrollBox_->setFrameShape(QFrame::NoFrame);
    scrollBox_->setBackgroundRole(QPalette::Dark);
    // Wheel events of a scroll area arrive at its viewport, so the filter sits there and not on
    // the scroll box.
    scrollBox_->viewport()->installEventFilter(this);
    // Made without a parent, because setWidget takes ownership. The 100 x 100 size holds until
    // FitScrollContent fits it to the page.
    scrollContent_ = new QWidget;
    scrollContent_->setObjectName(QStringLiteral("ScrollContent"));
    scrollContent_->resize(100, 100);
    scrollBox_->setWidget(scrollContent_);
    grid->addWidget(topRuler_, 0, 1);
    grid->addWidget(leftRuler_, 1, 0);
    grid->addWidget(scrollBox_, 1, 1);
    layout->addWidget(scrollBoxPanel_, 1);
    workspace_ = new TDesignerWorkspace(this, scrollContent_);
    // The workspace gets the addresses of the base class's two lists. Whatever is put into or
    // taken out of them is seen by the workspace at once, so code that empties them for a page
    // change must also tell it which page comes next.
    workspace_->SetObjects(&Objects());
    workspace_->SetSelectedObjects(&SelectedObjects());

    codePanel_ = new QMainWindow(center);
    codePanel_->setWindowFlags(Qt::Widget);
    codePanel_->setObjectName(QStringLiteral("CodePanel"));
    auto* codeTB = new QToolBar(codePanel_);
    codeTB->setObjectName(QStringLiteral("CodeTB"));
    codeTB->setMovable(false);
    auto* langL = new QLabel(QStringLiteral("Language"), codeTB);
    langL->setObjectName(QStringLiteral("LangL"));
    codeTB->addWidget(langL);
    langCB_ = new QComboBox(codeTB);
    langCB_->setObjectName(QStringLiteral("LangCB"));
    codeTB->addWidget(langCB_);
    // These buttons have no actions. WireEvents finds them by name and connects them, and
    // ApplyTexts finds them for their hints.
    for (const char* name : {"OpenScriptB", "SaveScriptB", "RunScriptB", "RunToCursorB", "StepScriptB", "StopScriptB",
                             "EvaluateB", "BreakPointB"}) {
        auto* b = new QToolButton(codeTB);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoRaise(true);
        codeTB->addWidget(b);
    }
    codePanel_->addToolBar(Qt::TopToolBarArea, codeTB);
    codeWindow_ = new TfrxSyntaxMemo(codePanel_);
    codeWindow_->setObjectName(QStringLiteral("CodeWindow"));
    codePanel_->setCentralWidget(codeWindow_);
    codeDockSite_ = new TfrxDockSite(codePanel_, Qt::BottomDockWidgetArea, QStringLiteral("CodeDockSite"));
    layout->addWidget(codePanel_, 1);
    codePanel_->hide();
    backPanel_->setCentralWidget(center);
    setCentralWidget(backPanel_);
    backPanel_->show();
}

void TfrxDesignerForm::BuildToolWindows()
{
    for (const char* name : kToolWindowNames) {
        auto* dock = new QDockWidget(this);
        const QString n = QString::fromLatin1(name);
        dock->setObjectName(n);
        // DockWidgetClosable is left out, so the title bar has no close button: the user can move
        // a tool window or let it float, but not close it there.
        dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
        toolWindows_.insert(n, dock);
    }
    watchList_ = new TfrxWatchForm(toolWindows_.value(QStringLiteral("frxWatchForm")));
    watchList_->setObjectName(QStringLiteral("WatchList"));
    // The watch list evaluates against the report's own script object, whose address it gets here.
    watchList_->SetScript(&report_->Script());
    toolWindows_.value(QStringLiteral("frxWatchForm"))->setWidget(watchList_);
    QDockWidget* inspectorDock = toolWindows_.value(QStringLiteral("frxObjectInspector"));
    // This object is a QMainWindow and a designer at once. The cast picks the designer side; the
    // dock becomes the parent widget.
    inspector_ = new TfrxObjectInspector(static_cast<TfrxCustomDesigner*>(this), inspectorDock);
    inspector_->setObjectName(QStringLiteral("ObjectInspector"));
    inspectorDock->setWidget(inspector_);
    QDockWidget* dataTreeDock = toolWindows_.value(QStringLiteral("frxDataTreeForm"));
    dataTree_ = new TfrxDataTreeForm(dataTreeDock);
    dataTree_->setObjectName(QStringLiteral("DataTree"));
    dataTree_->SetReport(report_);
    dataTree_->SetDesigner(this);
    dataTree_->SetMultiSelectAllowed(true);
    dataTree_->SetRemembersCollapsed(true);
    // The trees start as tool windows of their own; in a dock they are its content.
    dataTree_->setWindowFlags(Qt::Widget);
    dataTreeDock->setWidget(dataTree_);
    QDockWidget* reportTreeDock = toolWindows_.value(QStringLiteral("frxReportTreeForm"));
    reportTree_ = new TfrxReportTreeForm(this, reportTreeDock);
    reportTree_->setObjectName(QStringLiteral("ReportTree"));
    reportTree_->setWindowFlags(Qt::Widget);
    reportTreeDock->setWidget(reportTree_);
    toolWindows_.value(QStringLiteral("frxObjectInspector"))->setWindowTitle(Res(QStringLiteral("2000")));
    toolWindows_.value(QStringLiteral("frxDataTreeForm"))->setWindowTitle(Res(QStringLiteral("2100")));
    toolWindows_.value(QStringLiteral("frxReportTreeForm"))->setWindowTitle(Res(QStringLiteral("2200")));
    toolWindows_.value(QStringLiteral("frxWatchForm"))->setWindowTitle(Res(QStringLiteral("5900")));
    // The first start's places; RestoreState moves them where the user left them.
    leftDockSite2_->Dock(toolWindows_.value(QStringLiteral("frxReportTreeForm")));
    leftDockSite2_->Dock(toolWindows_.value(QStringLiteral("frxObjectInspector")));
    rightDockSite_->Dock(toolWindows_.value(QStringLiteral("frxDataTreeForm")));
    codeDockSite_->Dock(toolWindows_.value(QStringLiteral("frxWatchForm")));
}

// Returns nullptr for a name that is not one of the four tool windows.
QDockWidget* TfrxDesignerForm::ToolWindow(const QString& name) const
{
    return toolWindows_.value(name);
}

void TfrxDesignerForm::SetToolWindowContent(const QString& name, QWidget* content)
{
    if (QDockWidget* dock = toolWindows_.value(name))
        dock->setWidget(content);
}

void TfrxDesignerForm::WireEvents()
{
    workspace_->PopupMenu = pagePopup_;
    // The inspector works on the same selection list as the workspace, by address, so a selection
    // made in one is in the other without copying.
    inspector_->SetSelectedObjects(&SelectedObjects());
    // Each panel passes itself as the sender. ObjectModified keeps it in ModifiedBy and
    // SelectionChanged compares it, and both leave out work that the sending panel has already
    // done.
    inspector_->OnModify = [this](TfrxObjectInspector* sender) { ObjectModified(sender); };
    inspector_->OnSelectionChanged = [this](TfrxObjectInspector* sender) { SelectionChanged(sender); };
    reportTree_->SetPopupMenu(pagePopup_);
    reportTree_->SetWorkspace(workspace_);
    reportTree_->OnSelectionChanged = [this] { SelectionChanged(reportTree_); };
    // A double click depends on what is being edited. With the script open, the field's name
    // replaces the selection in the editor. On a page it opens the report data dialog, but only
    // from the tree's first tab and while the report has no data sets.
    dataTree_->OnDblClick = [this] {
        if (Page() == nullptr) {
            const QString field = dataTree_->GetFieldName();
            if (!field.isEmpty()) {
                codeWindow_->SetSelText(field);
                codeWindow_->setFocus();
            }
        } else if (dataTree_->GetActivePage() == 0 && report_->DataSets().Count() == 0) {
            RunAction(QStringLiteral("ReportDataCmd"));
        }
    };
    workspace_->OnModify = [this](TfrxDesignerWorkspace* ws) { ObjectModified(ws); };
    workspace_->OnSelectionChanged = [this](TfrxDesignerWorkspace* ws) { SelectionChanged(ws); };
    workspace_->OnInsert = [this](TfrxDesignerWorkspace*) { palette_->InsertObject(); };
    workspace_->OnEdit = [this](TfrxDesignerWorkspace*) { EditSelectedObject(); };
    workspace_->OnNotifyPosition = [this](const TfrxRect& r) { NotifyPosition(r); };
    workspace_->OnTopLeftChanged = [this](TfrxDesignerWorkspace*) { AlignRulers(); };
    connect(scrollBox_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { AlignRulers(); });
    connect(scrollBox_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { AlignRulers(); });
    topRuler_->SetDropTarget(workspace_);
    leftRuler_->SetDropTarget(workspace_);
    // Typing does not go through the full SetModified, which would record undo and refresh the
    // panels at each key. Just the base class's flag is set, and codeChanged_ remembers the debt;
    // TabChanged pays it when the user leaves the script. While a page is shown, changes of the
    // text come from the program and are ignored.
    codeWindow_->OnChangeText = [this](TfrxSyntaxMemo*) {
        if (Page() != nullptr)
            return;
        TfrxCustomDesigner::SetModified(true);
        codeChanged_ = true;
        actions_.value(QStringLiteral("SaveCmd"))->setEnabled(CheckOp(drDontSaveReport));
        actions_.value(QStringLiteral("UndoCmd"))->setEnabled(true);
    };
    codeWindow_->OnChangePos = [this](TfrxSyntaxMemo* memo) {
        if (Page() == nullptr) {
            // The line comes first: a caret at x 5, y 12 shows as "12; 5". The slots for size and
            // scaling are cleared, since they have no meaning in the script.
            coords_[0] = QStringLiteral("%1; %2").arg(memo->GetPos().y()).arg(memo->GetPos().x());
            coords_[1].clear();
            coords_[2].clear();
            RefreshStatus();
        }
    };
    // Names dragged out of the data tree are dropped into the script.
    codeWindow_->viewport()->setAcceptDrops(true);
    // Drags are delivered to the editor's viewport; eventFilter decides which of them are
    // accepted.
    codeWindow_->viewport()->installEventFilter(this);
    codeWindow_->OnCodeCompletion = [this](const QString& name, std::vector<TfrxCompletionItem>& list) {
        frxFillCodeCompletion(*report_, name, list);
    };
    connect(langCB_, &QComboBox::activated, this, [this](int index) {
        const QString language = langCB_->itemText(index);
        // Choosing the current language again must not ask anything or clear the script.
        if (language == report_->ScriptLanguage())
            return;
        if (platform::MessageDlg(Res(QStringLiteral("dsClearScript")), platform::mtConfirmation,
                                 platform::MsgDlgSet({platform::mbYes, platform::mbNo}))
            != platform::mrYes) {
            // The box already shows the refused choice, so it is set back to the report's
            // language.
            langCB_->setCurrentText(report_->ScriptLanguage());
            return;
        }
        // The language is set before the new program is put in place. SetModified then copies the
        // editor's text into the report and records undo, so the editor must hold the empty
        // program by that time.
        report_->SetScriptLanguage(language);
        platform::TStringList program;
        frxMakeEmptyProgram(program, language);
        codeWindow_->SetLines(program);
        codeWindow_->SetSyntax(language);
        SetModified(true);
        codeWindow_->setFocus();
    });
    // Connects a script button by object name and does nothing if there is no such button.
    const auto codeButton = [this](const char* name, const std::function<void()>& run) {
        if (auto* b = findChild<QToolButton*>(QString::fromLatin1(name)))
            connect(b, &QToolButton::clicked, this, run);
    };
    codeButton("RunScriptB", [this] { RunScript(false, false); });
    codeButton("StepScriptB", [this] { RunScript(true, false); });
    codeButton("RunToCursorB", [this] { RunScript(false, true); });
    codeButton("StopScriptB", [this] { StopScript(); });
    codeButton("BreakPointB", [this] { codeWindow_->ToggleBreakPoint(codeWindow_->GetPos().y(), QString()); });
    codeButton("OpenScriptB", [this] { ScriptFile(false); });
    codeButton("SaveScriptB", [this] { ScriptFile(true); });
    codeButton("EvaluateB", [this] {
        TfrxEvaluateForm form(this);
        form.SetScript(&report_->Script());
        // Text selected in the script becomes the expression to evaluate; without a selection the
        // field keeps what the form gives it.
        if (!codeWindow_->SelText().isEmpty())
            form.ExpressionE()->setText(codeWindow_->SelText());
        form.exec();
    });
}

// --- showing -------------------------------------------------------------

void TfrxDesignerForm::showEvent(QShowEvent* event)
{
    // Qt sends a show event each time the window appears, while FormShow must run once. The flag
    // is set before the call, so a show event raised during FormShow does not start it again.
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrxDesignerForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // While a maximized window still waits for its size, each resize is another chance: the first
    // one that brings it close to the screen's size applies the stored dock layout.
    if (dockLayoutPending_ && shown_ && !WaitsForMaximizedSize(this))
        ApplyPendingDockLayout();
}

void TfrxDesignerForm::FormShow()
{
    // A designer opened from the preview works under its own component: the restrictions in force
    // so far plus seven more, for pages, reports, variables and options. This has to come before
    // EnableByRestrictions, which asks for the permitted commands. The destructor brings the
    // earlier component back.
    if (IsPreviewDesigner()) {
        oldDesignerComp_ = frxDesignerComp();
        const TfrxDesignerRestrictions previous =
            oldDesignerComp_ != nullptr ? oldDesignerComp_->Restrictions : TfrxDesignerRestrictions{};
        previewDesignerComp_ = std::make_unique<TfrxDesigner>(nullptr);
        previewDesignerComp_->Restrictions = previous;
        for (TfrxDesignerRestriction r : {drDontDeletePage, drDontCreatePage, drDontCreateReport, drDontLoadReport,
                                          drDontPreviewReport, drDontEditVariables, drDontChangeReportOptions})
            previewDesignerComp_->Restrictions.Include(r);
        if (QToolButton* bands = palette_->Button(QStringLiteral("ObjectBandB")))
            bands->setEnabled(false);
    }
    codeWindow_->SetLines(*report_->ScriptText());
    // The box is filled before ReloadReport, whose UpdateLanguageBox picks the report's language
    // out of it.
    QStringList languages;
    fsListLanguageNames(languages);
    langCB_->clear();
    langCB_->addItems(languages);
    frxRegisterScriptTemplates();
    // Paste is checked once a second. It is enabled while the designer's clipboard has something
    // to paste, and in the script editor in any case.
    QTimer* pasteTimer = new QTimer(this);
    pasteTimer->setObjectName(QStringLiteral("Timer"));
    pasteTimer->setInterval(1000);
    connect(pasteTimer, &QTimer::timeout, this, [this] {
        actions_.value(QStringLiteral("PasteCmd"))->setEnabled(clipboard_->PasteAvailable() || Page() == nullptr);
    });
    pasteTimer->start();
    EnableByRestrictions();
    if (const TfrxDesigner* c = frxDesignerComp(); c != nullptr && c->Gradient) {
        const QString from = platform::ColorToQColor(c->GradientStart).name();
        const QString to = platform::ColorToQColor(c->GradientEnd).name();
        for (const char* name : {"StandardTB", "TextTB", "FrameTB", "AlignTB", "ExtraToolsTB", "ObjectsTB1"}) {
            auto* tb = findChild<QToolBar*>(QString::fromLatin1(name));
            if (tb == nullptr)
                continue;
            // The gradient runs across the bar's short side. A vertical bar gets x2 = 1 and y2 =
            // 0, from left to right; a horizontal one gets x2 = 0 and y2 = 1, from top to bottom.
            const bool across = tb->orientation() == Qt::Vertical;
            tb->setStyleSheet(QStringLiteral("QToolBar { background: qlineargradient(x1:0, y1:0, x2:%1, y2:%2, "
                                             "stop:0 %3, stop:1 %4); border: none; }")
                                  .arg(across ? 1 : 0)
                                  .arg(across ? 0 : 1)
                                  .arg(from, to));
        }
    }
    ApplyTexts();
    BuildLanguageMenu();
    scaleCB_->clear();
    // ApplyScaleText knows page width as item 6 and whole page as item 7. Entries added or moved
    // before them must be matched there.
    scaleCB_->addItems({QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                        QStringLiteral("150%"), QStringLiteral("200%"), Res(QStringLiteral("zmPageWidth")),
                        Res(QStringLiteral("zmWholePage"))});
    // A dock site's layout squeezed into the window's first, smaller frame
    // would be kept and saved squeezed: it waits for the final size.
    dockLayoutPending_ = true;
    // The settings come before ReloadReport, because showing its first page uses the scale, the
    // units and the grid read here. The second call, after the report is loaded, restores only the
    // main window's own place.
    RestoreState(false, false);
    palette_->BuildExtraTools(findChild<QToolBar*>(QStringLiteral("ExtraToolsTB")));
    ReloadReport();
    RestoreState(false, true);
    // The size may be final already, and then no resize would follow to apply the layout.
    // Otherwise resizeEvent or the timer does it, whichever is first; the later one finds nothing
    // pending.
    if (!WaitsForMaximizedSize(this))
        ApplyPendingDockLayout();
    else // a window manager that never maximizes leaves the size as it is
        QTimer::singleShot(1000, this, [this] { ApplyPendingDockLayout(); });
    TfrxDesigner* comp = frxDesignerComp();
    if (QAction* connections = findChild<QAction*>(QStringLiteral("ConnectionsMI")))
        connections->setVisible(comp != nullptr && comp->Standalone);
    // The component's folder is set before OnShow runs, so the handler can read or change it.
    TemplatePath = comp != nullptr ? comp->TemplateDir : QString();
    if (comp != nullptr && comp->OnShow)
        comp->OnShow(this);
    // Tested after OnShow, so a path set by the handler is kept, and a path still empty falls back
    // to the application's folder.
    if (TemplatePath.isEmpty())
        TemplatePath = TfrxReport::GetApplicationFolder();
    // The start-up screen comes once the window is on the screen.
    QTimer::singleShot(0, this, [this] {
        // The component is asked for again when the timer fires, because the one in force may have
        // changed since FormShow.
        TfrxDesigner* c = frxDesignerComp();
        if (ShowStartup && c != nullptr && c->OnShowStartupScreen)
            c->OnShowStartupScreen(this);
    });
}

// Turns commands on or off by what the designer component permits. SaveCmd is not among them: it
// depends on whether there are changes, and SetModified handles it.
void TfrxDesignerForm::EnableByRestrictions()
{
    const auto enable = [this](const char* name, bool value) {
        actions_.value(QString::fromLatin1(name))->setEnabled(value);
    };
    enable("NewReportCmd", CheckOp(drDontCreateReport));
    enable("NewItemCmd", CheckOp(drDontCreateReport));
    enable("NewPageCmd", CheckOp(drDontCreatePage));
    enable("NewDialogCmd", CheckOp(drDontCreatePage));
    enable("SaveAsCmd", CheckOp(drDontSaveReport));
    enable("OpenCmd", CheckOp(drDontLoadReport));
    enable("ReportOptionsCmd", CheckOp(drDontChangeReportOptions));
    enable("ReportStylesCmd", CheckOp(drDontChangeReportOptions));
    enable("ReportDataCmd", CheckOp(drDontEditReportData));
    enable("VariablesCmd", CheckOp(drDontEditVariables));
    enable("PreviewCmd", CheckOp(drDontPreviewReport));
}

void TfrxDesignerForm::ApplyTexts()
{
    for (const TfrxDesignerActionDef& def : frxDesignerActionDefs()) {
        // An action without a text key keeps the caption from the table. A new text makes the
        // action emit changed, so the menu items that follow it get the text as well.
        if (def.TextKey[0] != '\0')
            actions_.value(QString::fromLatin1(def.Name))->setText(Res(QString::fromLatin1(def.TextKey)));
    }
    // The three helpers search by object name and pass over what they do not find, so a name
    // missing from the window costs only its text.
    const auto title = [this](const char* name, const char* key) {
        if (auto* m = findChild<QMenu*>(QString::fromLatin1(name)))
            m->setTitle(Res(QString::fromLatin1(key)));
    };
    title("FileMenu", "2378");
    title("EditMenu", "2379");
    title("ReportMenu", "2383");
    title("ViewMenu", "2387");
    title("ToolbarsMI", "2388");
    title("HelpMenu", "2401");
    const auto caption = [this](const char* name, const char* key) {
        if (auto* w = findChild<QWidget*>(QString::fromLatin1(name)))
            w->setWindowTitle(Res(QString::fromLatin1(key)));
    };
    caption("StandardTB", "2349");
    caption("TextTB", "2320");
    caption("FrameTB", "2337");
    caption("AlignTB", "2307");
    caption("ExtraToolsTB", "2371");
    if (auto* l = findChild<QLabel*>(QStringLiteral("LangL")))
        l->setText(Res(QStringLiteral("2306")));
    const auto hint = [this](const char* name, const char* key) {
        if (auto* w = findChild<QWidget*>(QString::fromLatin1(name)))
            w->setToolTip(Res(QString::fromLatin1(key)));
    };
    static const std::pair<const char*, const char*> kHints[] = {
        {"OpenScriptB", "2300"},   {"SaveScriptB", "2301"}, {"RunScriptB", "2302"},  {"StepScriptB", "2303"},
        {"StopScriptB", "2304"},   {"EvaluateB", "2305"},   {"BreakPointB", "2476"}, {"RunToCursorB", "2477"},
        {"NewB", "2350"},          {"OpenB", "2351"},       {"SaveB", "2352"},       {"PreviewB", "2353"},
        {"NewPageB", "2354"},      {"NewDialogB", "2355"},  {"DeletePageB", "2356"}, {"PageSettingsB", "2357"},
        {"CutB", "2359"},          {"CopyB", "2360"},       {"PasteB", "2361"},      {"UndoB", "2363"},
        {"RedoB", "2364"},         {"GroupB", "2365"},      {"UngroupB", "2366"},    {"ScaleCB", "2370"},
        {"ObjectSelectB", "2372"}, {"HandToolB", "2373"},   {"ZoomToolB", "2374"},   {"TextToolB", "2375"},
        {"FormatToolB", "2376"},   {"ObjectBandB", "2377"},
    };
    for (const auto& [name, key] : kHints)
        hint(name, key);
    palette_->ApplyTexts();
    if (auto* tabOrder = findChild<QAction*>(QStringLiteral("AddChildMI")))
        tabOrder->setText(Res(QStringLiteral("2478")));
    if (auto* c = findChild<QAction*>(QStringLiteral("ConnectionsMI")))
        c->setText(Res(QStringLiteral("2474")));
    // FormShow calls this before it builds the language menu, so on that call the menu may not
    // exist yet.
    if (languageMenu_ != nullptr)
        languageMenu_->setTitle(Res(QStringLiteral("2475")));
    unitsPanel_->setText(StatusUnitsText());
    UpdateCaption();
}

// --- the designer interface ----------------------------------------------

void TfrxDesignerForm::SetModified(bool value)
{
    // The steps have an order: the report must hold the current script before undo takes its copy,
    // and the panels are refreshed after that. ModifiedBy names the panel that made the change and
    // is valid for this one call.
    TfrxCustomDesigner::SetModified(value);
    // Only a true value is passed on to the report; false clears the designer's mark alone.
    if (value)
        report_->SetModified(true);
    report_->SetScriptText(&codeWindow_->Text());
    // The preview designer edits one page and records just that page; otherwise, and while its
    // script is open, the record covers the whole report. A record is made for a false value too,
    // and so ReloadReport gets the loaded state as the first one after it has emptied the buffer.
    if (IsPreviewDesigner() && Page() != nullptr)
        undoBuffer_->AddUndo(Page());
    else
        undoBuffer_->AddUndo(report_);
    undoBuffer_->ClearRedo();
    actions_.value(QStringLiteral("SaveCmd"))->setEnabled(value);
    // With the designer itself as the sender, as in ReloadReport, the command states are left as
    // they are.
    if (ModifiedBy != this)
        commands_->RefreshCommandStates();
    // A page renamed in the inspector gets its new tab text at once.
    if (ModifiedBy == inspector_ && !SelectedObjects().empty() && SelectedObjects().front() == Page()
        && Page() != nullptr) {
        // ReloadPages shows the page anew and thereby reports a new selection. The lock makes
        // SelectionChanged return at once, so the inspector in which the name was typed is not
        // filled again in the middle of its edit.
        lockSelectionChanged_ = true;
        ReloadPages(IndexOfPage(Page()));
        lockSelectionChanged_ = false;
    }
    if (ModifiedBy != workspace_) {
        workspace_->UpdateView();
        workspace_->AdjustBands();
    }
    if (ModifiedBy != inspector_)
        UpdateInspector();
    reportTree_->UpdateItems();
    // Without this the next direct call of SetModified would be taken for a change by the same
    // panel, and that panel would miss its refresh.
    ModifiedBy = nullptr;
}

void TfrxDesignerForm::ObjectModified(void* sender)
{
    ModifiedBy = sender;
    SetModified(true);
}

// Hands out the editor's own lines, so what the caller changes in them appears in the script
// window.
platform::TStrings* TfrxDesignerForm::GetCode()
{
    return codeWindow_->Lines();
}

QString TfrxDesignerForm::InsertExpression(const QString& expr)
{
    return frxEditExpression(this, dynamic_cast<TfrxReport*>(Report()), expr);
}

void TfrxDesignerForm::Lock()
{
    // Lets go of everything that may point to objects about to be freed and stops workspace and
    // inspector from updating. AttachObjectsOfPage is the counterpart: it fills the lists again
    // and enables all three updates.
    Objects().clear();
    SelectedObjects().clear();
    // What follows may free the page the workspace shows.
    workspace_->SetPage(nullptr);
    workspace_->DisableUpdate();
    DisableInspectorUpdate();
    inspector_->DisableUpdate();
}

void TfrxDesignerForm::UpdateDataTree()
{
    dataTree_->UpdateItems();
    dataTree_->UpdateSelection();
}

void TfrxDesignerForm::UpdatePage()
{
    workspace_->update();
}

void TfrxDesignerForm::UpdateInspector()
{
    // While the inspector is locked, between DisableInspectorUpdate and EnableInspectorUpdate,
    // requests are dropped, not kept for later; whoever unlocks it must see to the refresh.
    if (!InspectorLock())
        inspector_->UpdateProperties();
}

void TfrxDesignerForm::DisableInspectorUpdate()
{
    SetInspectorLock(true);
}

void TfrxDesignerForm::EnableInspectorUpdate()
{
    SetInspectorLock(false);
}

void TfrxDesignerForm::ShowDesigner(bool modal)
{
    // Without modal the call returns as soon as the window is shown. With it, the window blocks
    // the application's others and the call waits in a local event loop.
    if (!modal) {
        show();
        return;
    }
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    closedLoop_ = &loop;
    show();
    // Showing the window runs FormShow and the OnShow handler, which may hide it again. In that
    // case waiting would have no visible window to end it, so the loop is not entered.
    if (isVisible())
        loop.exec();
    closedLoop_ = nullptr;
}

void TfrxDesignerForm::ShowInPanel(QWidget* panel)
{
    // Marks the designer as part of someone else's panel. The panel can then take it along when it
    // goes, and the destructor reports this to the report.
    embedded_ = true;
    setWindowFlags(Qt::Widget);
    setParent(panel);
    // A panel without a layout gets one with no margins, so that the designer fills it. An
    // existing layout is used as it is, and the designer joins what is already in it.
    if (panel->layout() == nullptr) {
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    panel->layout()->addWidget(this);
    show();
}

void TfrxDesignerForm::ReloadReport()
{
    // An empty report gets the least it needs to be edited: a data page and one page to design. A
    // dot-matrix report gets its own page kind; any other gets a report page with default
    // settings.
    if (report_->PagesCount() == 0) {
        auto* data = new TfrxDataPage(report_);
        data->SetName(QStringLiteral("Data"));
        if (report_->DotMatrixReport()) {
            auto* page = new TfrxDMPPage(report_);
            page->SetName(QStringLiteral("Page1"));
        } else {
            auto* page = new TfrxReportPage(report_);
            page->SetName(QStringLiteral("Page1"));
            page->SetDefaults();
        }
    }
    if (!IsPreviewDesigner())
        report_->CheckDataPage();
    UpdateLanguageBox();
    codeWindow_->SetLines(*report_->ScriptText());
    codeWindow_->SetSyntax(report_->ScriptLanguage());
    codeChanged_ = false;
    // The -2 asks for the first page that is not a data page, so the user starts on a page and not
    // on the script.
    ReloadPages(-2);
    AddRecentFile(report_->FileName());
    UpdateCaption();
    palette_->FillStyles();
    // The cache is rebuilt from the pictures in the new report, so nothing of the previous one
    // stays in it.
    pictureCache_->Clear();
    for (TfrxComponent* c : report_->AllObjects())
        if (auto* picture = dynamic_cast<TfrxPictureView*>(c))
            pictureCache_->AddPicture(picture);
    // Both buffers are emptied before SetModified adds its record, which leaves the loaded report
    // as the first undo state. The false value turns SaveCmd off, and naming the designer as the
    // sender skips the refresh of the command states.
    undoBuffer_->ClearUndo();
    undoBuffer_->ClearRedo();
    ModifiedBy = this;
    SetModified(false);
}

void TfrxDesignerForm::UpdateLanguageBox()
{
    // MatchFixedString compares whole names without regard to case. An unknown language leaves the
    // box as it is. Setting the index does not emit activated, so the question about clearing the
    // script does not come up.
    const int index = langCB_->findText(report_->ScriptLanguage(), Qt::MatchFixedString);
    if (index >= 0)
        langCB_->setCurrentIndex(index);
}

QString TfrxDesignerForm::ReportName() const
{
    const QString file = report_->FileName();
    // A report that has not been saved shows as "Untitled." plus the template extension; otherwise
    // the file's name is shown without its folder.
    return file.isEmpty() ? QStringLiteral("Untitled.") + templateExt_ : QFileInfo(file).fileName();
}

void TfrxDesignerForm::UpdateCaption()
{
    setWindowTitle(QStringLiteral("VizaDivive - ") + ReportName());
}

void TfrxDesignerForm::ReloadPages(int index)
{
    // The index is a page number or one of two codes: -1 opens the script and -2 the first page
    // that is not a data page. A number out of range shows page 0, so 5 in a report of two pages
    // gives the first. Tab 0 is the script, so page i sits at tab i + 1.
    DetachDialogForm();
    // The tab bar emits currentChanged while tabs are removed and added. With the flag set
    // TabChanged ignores that, and no page is shown halfway through.
    updatingTabs_ = true;
    while (tabs_->count() > 0)
        tabs_->removeTab(0);
    tabs_->addTab(Res(QStringLiteral("dsCode")));
    for (int i = 0; i < report_->PagesCount(); ++i) {
        TfrxComponent* page = report_->Pages(i);
        page->SetIsDesigning(true);
        QString text;
        TfrxSubreport* subreport = nullptr;
        // A page that belongs to a subreport is labelled with the subreport's name, which means a
        // search through all objects for each report page. Otherwise the tab shows the data page's
        // fixed text, the page's name, or "page" with its number counted from 1.
        if (dynamic_cast<TfrxReportPage*>(page) != nullptr)
            for (TfrxComponent* c : report_->AllObjects())
                if (auto* s = dynamic_cast<TfrxSubreport*>(c); s != nullptr && s->SubPage() == page)
                    subreport = s;
        if (subreport != nullptr)
            text = subreport->Name();
        else if (dynamic_cast<TfrxDataPage*>(page) != nullptr)
            text = Res(QStringLiteral("dsData"));
        else if (!page->Name().isEmpty())
            text = page->Name();
        else
            text = Res(QStringLiteral("dsPage")) + QString::number(i + 1);
        tabs_->addTab(text);
    }
    updatingTabs_ = false;
    if (index == -1) {
        SetPage(nullptr);
        return;
    }
    if (index == -2) {
        for (int i = 0; i < report_->PagesCount(); ++i)
            if (dynamic_cast<TfrxDataPage*>(report_->Pages(i)) == nullptr) {
                SetPage(report_->Pages(i));
                return;
            }
        // Reached when every page is a data page, or there is none: the first page is shown, or
        // the script.
        SetPage(report_->PagesCount() > 0 ? report_->Pages(0) : nullptr);
        return;
    }
    if (index >= 0 && index < report_->PagesCount())
        SetPage(report_->Pages(index));
    else if (report_->PagesCount() > 0)
        SetPage(report_->Pages(0));
}

int TfrxDesignerForm::CurrentTab() const
{
    return tabs_->currentIndex();
}

bool TfrxDesignerForm::TabChangeAllowed() const
{
    return !IsPreviewDesigner() && !scriptRunning_;
}

void TfrxDesignerForm::TabChanged(int index)
{
    if (updatingTabs_ || index < 0)
        return;
    // The tab bar has moved already, but Page() still tells what is shown, so the tab being left
    // is worked out from it: 0 for the script, otherwise the page number plus one.
    const int current = Page() == nullptr ? 0 : IndexOfPage(Page()) + 1;
    if (index == current)
        return;
    if (!TabChangeAllowed()) {
        // Puts the bar back on the old tab; the blocker keeps this from calling TabChanged again.
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(current);
        return;
    }
    StorePagePosition();
    // Typing in the script only set codeChanged_. On leaving it, the full SetModified copies the
    // text into the report, records one undo step for the whole stay and refreshes the panels.
    if (current == 0 && codeChanged_) {
        codeChanged_ = false;
        SetModified(true);
    }
    // Tabs the user may not open are passed over. Without the right to edit the script, tab 0
    // becomes 1; without the right to edit internal data sets, 1 becomes 2 if there is more than
    // one page. With neither right, a click on the script tab ends at tab 2. SetPage then moves
    // the bar to match.
    if (index == 0 && !CheckOp(drDontEditReportScript))
        index = 1;
    if (index == 1 && !CheckOp(drDontEditInternalDatasets) && report_->PagesCount() > 1)
        index = 2;
    if (index == 0)
        SetPage(nullptr);
    else if (index - 1 < report_->PagesCount())
        SetPage(report_->Pages(index - 1));
}

void TfrxDesignerForm::SetPage(TfrxComponent* value)
{
    TfrxCustomDesigner::SetPage(value);
    {
        // The tab follows the page. The signal is blocked, because it would otherwise ask
        // TabChanged to show the page that is being shown right now.
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(value == nullptr ? 0 : IndexOfPage(value) + 1);
    }
    DetachDialogForm();
    scrollBoxPanel_->setVisible(value != nullptr);
    codePanel_->setVisible(value == nullptr);
    TfrxPageKind kind = TfrxPageKind::pkCode;
    // The dot-matrix page is tested before the report page, since it would pass that test too and
    // be given the wrong kind.
    if (dynamic_cast<TfrxDMPPage*>(value) != nullptr)
        kind = TfrxPageKind::pkDMP;
    else if (dynamic_cast<TfrxReportPage*>(value) != nullptr)
        kind = TfrxPageKind::pkReport;
    else if (dynamic_cast<TfrxDialogPage*>(value) != nullptr)
        kind = TfrxPageKind::pkDialog;
    else if (dynamic_cast<TfrxDataPage*>(value) != nullptr)
        kind = TfrxPageKind::pkData;
    palette_->UpdateVisibility(kind);
    // The grid settings below lay out the bands of the workspace's objects:
    // not those of the page being left.
    Objects().clear();
    SelectedObjects().clear();
    if (value == nullptr) {
        // For the script the workspace lets go of its page, and the lists stay empty. The editor
        // takes the focus only in a visible window.
        workspace_->SetPage(nullptr);
        commands_->RefreshCommandStates();
        if (isVisible())
            codeWindow_->setFocus();
        return;
    }
    switch (kind) {
    case TfrxPageKind::pkReport:
    case TfrxPageKind::pkDMP:
        workspace_->SetColor(workspaceColor_);
        workspace_->SetScale(scale_);
        // A dot-matrix page is measured in characters whatever the user prefers; a report page
        // returns to the user's unit kept in oldUnits_.
        SetUnits(kind == TfrxPageKind::pkDMP ? TfrxDesignerUnits::duChars : oldUnits_);
        break;
    case TfrxPageKind::pkDialog:
    case TfrxPageKind::pkData: {
        // Dialog pages are edited on the page surface at their pixel size:
        // their forms run in the engine and are not hosted here.
        const TfrxDesignerUnits user = oldUnits_;
        SetUnits(TfrxDesignerUnits::duPixels);
        oldUnits_ = user;
        workspace_->SetColor(kind == TfrxPageKind::pkDialog ? static_cast<TfrxDialogPage*>(value)->Color()
                                                            : workspaceColor_);
        workspace_->SetScale(1);
        // Dialog pages show the grid if the user wants one; data pages have none. Both use the
        // fourth grid size, in pixels, and stay at scale 1.
        workspace_->SetShowGrid(kind == TfrxPageKind::pkDialog && showGrid_);
        workspace_->SetGridType(TfrxGridType::gtDialog);
        workspace_->SetGridX(gridSize_[3]);
        workspace_->SetGridY(gridSize_[3]);
        break;
    }
    default: report_->Errors().append(QStringLiteral("Page object is not page")); return;
    }
    workspace_->SetPage(value);
    // The page needs its size before the objects are attached, and the stored scroll position
    // comes last: UpdatePageDimensions sets both scroll bars to 0 and gives the content the size
    // their ranges depend on.
    UpdatePageDimensions();
    if (kind == TfrxPageKind::pkReport || kind == TfrxPageKind::pkDMP)
        workspace_->SetShowGrid(showGrid_);
    AttachObjectsOfPage();
    RestorePagePosition();
    if (isVisible())
        scrollBox_->setFocus();
}

void TfrxDesignerForm::DetachDialogForm() {}

void TfrxDesignerForm::UpdatePageDimensions()
{
    TfrxComponent* page = Page();
    if (page == nullptr)
        return;
    if (auto* rp = dynamic_cast<TfrxReportPage*>(page)) {
        // The view returns to the page's corner. SetPage brings the stored position back
        // afterwards.
        scrollBox_->horizontalScrollBar()->setValue(0);
        scrollBox_->verticalScrollBar()->setValue(0);
        // Millimetres become pixels at 96 to the inch: 210 mm gives 793.7, rounded to 794. A page
        // with LargeDesignHeight is drawn eight times as high as its paper, to give room for many
        // bands.
        const auto px = [](double mm) { return frxRound(mm * 96 / 25.4); };
        const double height = rp->LargeDesignHeight() ? rp->PaperHeight() * 8 : rp->PaperHeight();
        workspace_->SetOrigin(QPoint(10, 10));
        workspace_->SetPageDimensions(px(rp->PaperWidth()), px(height),
                                      platform::Rect(px(rp->LeftMargin()), px(rp->TopMargin()), px(rp->RightMargin()),
                                                     px(rp->BottomMargin())));
    } else {
        // Other pages carry their size in pixels and have no paper margins, so they begin in the
        // corner without a border.
        workspace_->SetOrigin(QPoint(0, 0));
        workspace_->SetPageDimensions(frxRound(page->Width()), frxRound(page->Height()), platform::Rect(0, 0, 0, 0));
    }
    FitScrollContent();
}

void TfrxDesignerForm::FitScrollContent()
{
    if (TMarginsPanel* panel = workspace_->MarginsPanel()) {
        // QRect::right() is the last pixel inside, so adding 11 leaves 10 pixels free beyond the
        // page. A panel at x 10 with width 794 ends at 803, and the content becomes 814 wide, with
        // 10 on either side.
        const QRect r = panel->geometry();
        scrollContent_->resize(r.right() + 11, r.bottom() + 11);
    }
    AlignRulers();
}

void TfrxDesignerForm::AttachObjectsOfPage()
{
    TfrxComponent* page = Page();
    // The list holds all objects of the page, then the report and the page itself, so that these
    // two can be chosen in the inspector as well. The page alone is selected at first.
    Objects() = page->AllObjects();
    Objects().push_back(report_);
    Objects().push_back(page);
    SelectedObjects().assign(1, page);
    workspace_->SetPage(page);
    // From here on updates work again, which Lock may have turned off. This comes after the lists
    // are filled, because laying out the bands reads them; the final SelectionChanged then shows
    // the page in the inspector and the status bar.
    workspace_->EnableUpdate();
    workspace_->AdjustBands();
    EnableInspectorUpdate();
    inspector_->EnableUpdate();
    UpdateDataTree();
    reportTree_->UpdateItems();
    SelectionChanged(this);
}

void TfrxDesignerForm::SelectionChanged(void* sender)
{
    if (lockSelectionChanged_)
        return;
    TfrxComponent* first = SelectedObjects().empty() ? nullptr : SelectedObjects().front();
    // The report tree shows all pages, so an object chosen there may lie on another one. That page
    // is shown first. SetPage selects the page itself, hence the object is put back as the
    // selection afterwards, and the lock keeps the inner SelectionChanged from acting on the state
    // in between.
    if (sender == reportTree_ && first != nullptr && first != report_ && Page() != nullptr && first != Page()
        && first->Page() != nullptr && first->Page() != Page()) {
        const QSignalBlocker block(reportTree_);
        lockSelectionChanged_ = true;
        SetPage(first->Page());
        lockSelectionChanged_ = false;
        SelectedObjects().assign(1, first);
    }
    reportTree_->UpdateSelection();
    // A selection the workspace made without the mouse (a field dropped from
    // the data tree, a deletion) shows its own place in the status bar, not
    // the last one the mouse reported; under the mouse the gesture reports.
    if (sender != workspace_ || !workspace_->IsMouseDown())
        workspace_->UpdateView();
    // Showing the selection fills the inspector: filling it again would
    // cost as much, thousands of objects' properties after a paste.
    if (sender != inspector_) {
        inspector_->EnableUpdate();
        inspector_->SetObjects(Objects());
        inspector_->SetSelectedObjects(&SelectedObjects());
    }
    dataTree_->UpdateSelection();
    commands_->RefreshCommandStates();
    descriptionPanel_->setText(StatusDescription());
}

void TfrxDesignerForm::EditSelectedObject()
{
    if (SelectedObjects().empty())
        return;
    TfrxComponent* c = SelectedObjects().front();
    if ((c->Restrictions() & rfDontEdit) != 0)
        return;
    // The first selected object is edited, however many are selected. An object may have no
    // editor, or one that cannot be opened, and then nothing happens. A true result from Edit
    // means a change, and it is recorded; a changed page may also have a new paper size.
    const std::unique_ptr<TfrxComponentEditor> editor = frxComponentEditors().GetComponentEditor(c, this, nullptr);
    if (editor && editor->HasEditor() && editor->Edit()) {
        SetModified(true);
        if (c == Page())
            UpdatePageDimensions();
    }
}

// --- units, scale, status --------------------------------------------------

bool TfrxDesignerForm::CheckOp(TfrxDesignerRestriction operation) const
{
    return frxDesignerAllows(operation);
}

void TfrxDesignerForm::SwitchToCodeWindow()
{
    // The -1 stands for the script. The tabs are rebuilt on the way.
    ReloadPages(-1);
}

QPointF TfrxDesignerForm::GetDefaultObjectSize() const
{
    // The size is returned in pixels, but chosen to be round in the current unit: one inch by a
    // fifth of an inch for inches, 80 by 16 for pixels, ten characters by one line for characters.
    switch (units_) {
    case TfrxDesignerUnits::duCM: return {2.5 * fr1cm, 0.5 * fr1cm};
    case TfrxDesignerUnits::duInches: return {fr1in, 0.2 * fr1in};
    case TfrxDesignerUnits::duPixels: return {80, 16};
    case TfrxDesignerUnits::duChars: return {10 * fr1CharX, fr1CharY};
    }
    return {};
}

double TfrxDesignerForm::mmToUnits(double mm, bool x) const
{
    // 254 mm are 25.4 cm, 10 inches or 960 pixels. For characters the result is rounded to whole
    // cells, with x choosing between a cell's width and its height; 3.77953 is the number of
    // pixels in a millimetre at 96 to the inch.
    switch (units_) {
    case TfrxDesignerUnits::duCM: return mm / 10;
    case TfrxDesignerUnits::duInches: return mm / 25.4;
    case TfrxDesignerUnits::duPixels: return mm * 96 / 25.4;
    case TfrxDesignerUnits::duChars: return frxRound(mm * 3.77953 / (x ? fr1CharX : fr1CharY));
    }
    return mm;
}

double TfrxDesignerForm::UnitsTomm(double value, bool x) const
{
    // The reverse of mmToUnits. Characters are rounded before they are converted, so a length that
    // goes there and back comes out as a whole number of cells and not as the original value.
    switch (units_) {
    case TfrxDesignerUnits::duCM: return value * 10;
    case TfrxDesignerUnits::duInches: return value * 25.4;
    case TfrxDesignerUnits::duPixels: return value / 96 * 25.4;
    case TfrxDesignerUnits::duChars: return frxRound(value) * (x ? fr1CharX : fr1CharY) / 3.77953;
    }
    return value;
}

QString TfrxDesignerForm::StatusUnitsText() const
{
    // Indexed by the unit's number, so the keys must stay in the order of TfrxDesignerUnits.
    static const char* const keys[] = {"dsCm", "dsInch", "dsPix", "dsChars"};
    return Res(QString::fromLatin1(keys[int(units_)]));
}

void TfrxDesignerForm::SetUnits(TfrxDesignerUnits value)
{
    units_ = value;
    unitsPanel_->setText(StatusUnitsText());
    // The rulers have an enumeration of their own, converted by number; the two must keep the same
    // order.
    const TfrxRulerUnits rulerUnits = static_cast<TfrxRulerUnits>(int(value));
    topRuler_->SetUnits(rulerUnits);
    leftRuler_->SetUnits(rulerUnits);
    // The workspace takes its grid in pixels, so steps in centimetres or inches are multiplied by
    // their length in pixels. The character grid has no setting: its step is one cell.
    switch (value) {
    case TfrxDesignerUnits::duCM:
        workspace_->SetGridType(TfrxGridType::gt1cm);
        workspace_->SetGridX(gridSize_[0] * fr1cm);
        workspace_->SetGridY(gridSize_[0] * fr1cm);
        break;
    case TfrxDesignerUnits::duInches:
        workspace_->SetGridType(TfrxGridType::gt1in);
        workspace_->SetGridX(fr1in * gridSize_[1]);
        workspace_->SetGridY(fr1in * gridSize_[1]);
        break;
    case TfrxDesignerUnits::duPixels:
        workspace_->SetGridType(TfrxGridType::gt1pt);
        workspace_->SetGridX(gridSize_[2]);
        workspace_->SetGridY(gridSize_[2]);
        break;
    case TfrxDesignerUnits::duChars:
        workspace_->SetGridType(TfrxGridType::gtChar);
        workspace_->SetGridX(fr1CharX);
        workspace_->SetGridY(fr1CharY);
        break;
    }
    // Keeps the user's unit apart from one a page forces. Centimetres and inches are remembered in
    // any case. Pixels and characters are remembered only on a report page or in the script, and
    // not on a dot-matrix page, where characters come from the page.
    if (value != TfrxDesignerUnits::duChars && value != TfrxDesignerUnits::duPixels)
        oldUnits_ = value;
    else if (Page() == nullptr || dynamic_cast<TfrxReportPage*>(Page()) != nullptr)
        if (dynamic_cast<TfrxDMPPage*>(Page()) == nullptr)
            oldUnits_ = value;
    // The bands are laid out on the new grid, which needs a page to work on.
    if (workspace_->Page() != nullptr)
        workspace_->AdjustBands();
    if (!SelectedObjects().empty())
        workspace_->UpdateView();
}

void TfrxDesignerForm::SetUserUnits(TfrxDesignerUnits value)
{
    // A unit picked by the user is remembered whatever page is shown, which SetUnits alone does
    // not do for pixels and characters.
    SetUnits(value);
    oldUnits_ = value;
}

void TfrxDesignerForm::SetScale(double value)
{
    // The scale is a factor, 1 being 100%. Zero is taken as 1, and anything above 20 is cut to
    // 2000%.
    if (value == 0)
        value = 1;
    if (value > 20)
        value = 20;
    scale_ = value;
    topRuler_->SetScale(value);
    leftRuler_->SetScale(value);
    // Dialog and data pages stay at scale 1. The new value is kept in scale_ and applied when a
    // report page is shown again.
    if (dynamic_cast<TfrxReportPage*>(Page()) != nullptr || Page() == nullptr)
        workspace_->SetScale(value);
    {
        const QSignalBlocker block(scaleCB_);
        scaleCB_->setEditText(QString::number(frxRound(value * 100)) + QLatin1Char('%'));
    }
    if (dynamic_cast<TfrxReportPage*>(Page()) != nullptr)
        UpdatePageDimensions();
}

void TfrxDesignerForm::ApplyScaleText(int itemIndex, const QString& text)
{
    QString s = text;
    auto* rp = dynamic_cast<TfrxReportPage*>(Page());
    // Page width: a 210 mm page is 793.7 pixels wide, so a scroll box 840 wide gives (840 - 40) /
    // 793.7, which is 101%. The 40 pixels leave room beside the page.
    if (rp != nullptr && itemIndex == 6)
        s = QString::number(frxRound((scrollBox_->width() - 40) / (rp->PaperWidth() * 96 / 25.4) * 100));
    else if (rp != nullptr && itemIndex == 7) {
        const int w = frxRound(rp->PaperWidth() * 96 / 25.4);
        const int h = frxRound(rp->PaperHeight() * 96 / 25.4);
        // The whole page must fit both ways, so the smaller of the two ratios decides.
        s = QString::number(
            frxRound(std::min(double(scrollBox_->height() - 20) / h, double(scrollBox_->width() - 20) / w) * 100));
    }
    // Strips the percent sign and blanks and reads a comma as a decimal point: "112,5 %" becomes
    // 112.5 and the scale 1.125. Empty or unreadable text leaves the scale as it was.
    const int percent = s.indexOf(QLatin1Char('%'));
    if (percent >= 0)
        s[percent] = QLatin1Char(' ');
    s.remove(QLatin1Char(' '));
    if (s.isEmpty())
        return;
    double number = 0;
    if (!platform::TryStrToFloat(s.replace(QLatin1Char(','), QLatin1Char('.')), number))
        return;
    SetScale(number / 100);
    scrollBox_->setFocus();
}

void TfrxDesignerForm::SetShowGrid(bool value)
{
    showGrid_ = value;
    // The button is looked up at each call and may be missing; the setting is stored and applied
    // all the same.
    if (auto* button = findChild<QToolButton*>(QStringLiteral("ShowGridB")))
        button->setChecked(value);
    workspace_->SetShowGrid(value);
}

void TfrxDesignerForm::SetGridAlign(bool value)
{
    gridAlign_ = value;
    if (auto* button = findChild<QToolButton*>(QStringLiteral("AlignToGridB")))
        button->setChecked(value);
    workspace_->SetGridAlign(value);
}

void TfrxDesignerForm::SetShowRulers(bool value)
{
    showRulers_ = value;
    topRuler_->setVisible(value);
    leftRuler_->setVisible(value);
    // setChecked does not emit triggered, so marking the command here does not run it again.
    actions_.value(QStringLiteral("ShowRulersCmd"))->setChecked(value);
}

void TfrxDesignerForm::SetShowGuides(bool value)
{
    showGuides_ = value;
    workspace_->SetShowGuides(value);
    actions_.value(QStringLiteral("ShowGuidesCmd"))->setChecked(value);
}

void TfrxDesignerForm::SetWorkspaceColor(platform::TColor value)
{
    workspaceColor_ = value;
    // A dialog page is painted in its own colour, which the general setting must not cover.
    if (dynamic_cast<TfrxDialogPage*>(Page()) == nullptr)
        workspace_->SetColor(value);
}

void TfrxDesignerForm::SetToolsColor(platform::TColor value)
{
    toolsColor_ = value;
    inspector_->SetColor(value);
    dataTree_->SetColor_(value);
    reportTree_->SetColor_(value);
}

void TfrxDesignerForm::SetGridSize(int index, double value)
{
    // The index counts from 1: centimetres, inches, pixels, dialog pages. Zero or a negative value
    // is ignored and the earlier size stays, so the grid keeps a positive step.
    if (value > 0)
        gridSize_[index - 1] = value;
}

void TfrxDesignerForm::NotifyPosition(const TfrxRect& r)
{
    double fx = 1, fy = 1;
    // The factors turn pixels into the current unit: at 96 pixels to the inch, 96 pixels show as
    // 2.54 cm or 1 inch.
    switch (units_) {
    case TfrxDesignerUnits::duCM: fx = fy = 2.54 / 96; break;
    case TfrxDesignerUnits::duInches: fx = fy = 1.0 / 96; break;
    case TfrxDesignerUnits::duPixels: break;
    case TfrxDesignerUnits::duChars:
        fx = 1 / fr1CharX;
        fy = 1.0 / fr1CharY;
        break;
    }
    // In scaling mode Right and Bottom hold factors and not lengths, so they are not converted. A
    // factor of 1.5 is shown as %150.00.
    const bool scaling = workspace_->Mode() == TfrxDesignMode1::dmScale;
    double left = r.Left * fx, top = r.Top * fy;
    double width = scaling ? r.Right : r.Right * fx;
    double height = scaling ? r.Bottom : r.Bottom * fy;
    if (units_ == TfrxDesignerUnits::duChars) {
        left = std::trunc(left);
        top = std::trunc(top);
        width = std::trunc(width);
        height = std::trunc(height);
    }
    const auto f = [](double v) { return QString::number(v, 'f', 2); };
    for (QString& c : coords_)
        c.clear();
    const TfrxDesignMode1 mode = workspace_->Mode();
    // During a gesture the panel shows what the gesture changes: position and factors when
    // scaling, position and size when moving, sizing or inserting. In other modes it stays empty.
    if (workspace_->IsMouseDown() || workspace_->DesignMode() == TfrxDesignMode::dmInsert) {
        if (mode == TfrxDesignMode1::dmScale) {
            coords_[0] = f(left) + QStringLiteral("; ") + f(top);
            coords_[2] = QStringLiteral("%") + f(width * 100) + QStringLiteral("; %") + f(height * 100);
        } else if (mode == TfrxDesignMode1::dmMove || mode == TfrxDesignMode1::dmSize
                   || mode == TfrxDesignMode1::dmSizeBand || mode == TfrxDesignMode1::dmInsertObject
                   || mode == TfrxDesignMode1::dmInsertLine) {
            coords_[0] = f(left) + QStringLiteral("; ") + f(top);
            coords_[1] = f(width) + QStringLiteral("; ") + f(height);
        }
    } else {
        // With no button pressed the position is shown, and a size unless the page itself is the
        // first object selected.
        coords_[0] = f(left) + QStringLiteral("; ") + f(top);
        if (SelectedObjects().empty() || SelectedObjects().front() != Page())
            coords_[1] = f(width) + QStringLiteral("; ") + f(height);
    }
    // The rulers take the position in pixels and do their own conversion.
    leftRuler_->SetPosition(r.Top);
    topRuler_->SetPosition(r.Left);
    RefreshStatus();
}

void TfrxDesignerForm::RefreshStatus()
{
    // The panel reads coords_ when it paints, so asking for a repaint is enough.
    coordPanel_->update();
    descriptionPanel_->setText(StatusDescription());
}

QString TfrxDesignerForm::StatusDescription()
{
    // Describes exactly one object; none or several give an empty text.
    if (SelectedObjects().size() != 1)
        return {};
    TfrxComponent* c = SelectedObjects().front();
    if (c == nullptr)
        return {};
    QString text = c->Name();
    // Data fields are tested first, so a text object bound to a field shows the field and not its
    // text. The result looks like Memo1: Customers."Name".
    if (auto* view = dynamic_cast<TfrxView*>(c); view != nullptr && view->IsDataField()) {
        text += QStringLiteral(": ") + report_->GetAlias(view->DataSet()) + QLatin1Char('.') + QLatin1Char('"')
            + view->DataField() + QLatin1Char('"');
    } else if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(c)) {
        // The panel holds one line: the text's line breaks show as blanks.
        QString lines = memo->Text().left(128);
        while (lines.endsWith(QLatin1Char('\n')) || lines.endsWith(QLatin1Char('\r')))
            lines.chop(1);
        text += QStringLiteral(": ")
            + lines.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    } else if (auto* band = dynamic_cast<TfrxDataBand*>(c); band != nullptr && band->DataSet() != nullptr) {
        text += QStringLiteral(": ") + report_->GetAlias(band->DataSet());
    } else if (auto* group = dynamic_cast<TfrxGroupHeader*>(c)) {
        text += QStringLiteral(": ") + group->Condition();
    }
    return text;
}

void TfrxDesignerForm::AlignRulers()
{
    // The top ruler spans the scroll box's columns and the left ruler its
    // rows, and the scroll box has no frame: a ruler's 0 lies where the
    // workspace (the page's printable area) begins in the box's viewport.
    const QPoint pos = workspace_->mapTo(scrollBox_->viewport(), QPoint(0, 0));
    // One of the two values is 0. Unscrolled with the workspace at x 10, the offset is 10 and the
    // start 0; scrolled 50 pixels further x is -40, so the offset is 0 and the ruler starts at 40.
    topRuler_->SetOffset(std::max(pos.x(), 0));
    topRuler_->SetStart(std::max(-pos.x(), 0));
    leftRuler_->SetOffset(std::max(pos.y(), 0));
    leftRuler_->SetStart(std::max(-pos.y(), 0));
}

void TfrxDesignerForm::StorePagePosition()
{
    const int tab = CurrentTab();
    // Written as horizontal and vertical value with a colon between, such as "0:120". Tab 0 is the
    // script and has no position here, and tabs above 254 are not remembered.
    if (tab >= 1 && tab <= 254)
        pagePositions_[tab] = QString::number(scrollBox_->horizontalScrollBar()->value()) + QLatin1Char(':')
            + QString::number(scrollBox_->verticalScrollBar()->value());
}

void TfrxDesignerForm::RestorePagePosition()
{
    const int tab = CurrentTab();
    if (tab < 1 || tab > 254)
        return;
    const QStringList parts = pagePositions_[tab].split(QLatin1Char(':'));
    // An empty slot splits into one part, so a tab without a stored position stays where
    // UpdatePageDimensions left it. The scroll bars limit a value that has become too large.
    if (parts.size() != 2)
        return;
    scrollBox_->horizontalScrollBar()->setValue(parts[0].toInt());
    scrollBox_->verticalScrollBar()->setValue(parts[1].toInt());
}

bool TfrxDesignerForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == unitsPanel_ && event->type() == QEvent::MouseButtonDblClick) {
        // The table is indexed by the current unit and gives the next: centimetres, inches, pixels
        // and back to centimetres. Dialog and character grids belong to their pages and are not
        // changed. The double click is consumed either way.
        const TfrxGridType grid = workspace_->GridType();
        if (grid != TfrxGridType::gtDialog && grid != TfrxGridType::gtChar) {
            static const TfrxDesignerUnits next[] = {TfrxDesignerUnits::duInches, TfrxDesignerUnits::duPixels,
                                                     TfrxDesignerUnits::duCM, TfrxDesignerUnits::duCM};
            SetUnits(next[int(units_)]);
            oldUnits_ = units_;
        }
        return true;
    }
    if (watched == scrollBox_->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Ctrl with the wheel changes the scale in steps of 5 points, down to 30%; SetScale sets
        // the upper limit. It works on report pages only, and with no other modifier held.
        if (wheel->modifiers() == Qt::ControlModifier && dynamic_cast<TfrxReportPage*>(Page()) != nullptr) {
            const double step = wheel->angleDelta().y() > 0 ? 0.05 : -0.05;
            SetScale(std::max(0.3, scale_ + step));
            scrollBox_->setFocus();
            return true;
        }
        // The wheel moves the page by a fixed step per turn.
        if (wheel->modifiers() == Qt::NoModifier && wheel->angleDelta().y() != 0) {
            QScrollBar* bar = scrollBox_->verticalScrollBar();
            // Turning away from the user scrolls up by 16 pixels, turning back scrolls down. The
            // event is consumed, so the scroll area does not add its own step.
            bar->setValue(bar->value() + (wheel->angleDelta().y() > 0 ? -16 : 16));
            return true;
        }
    }
    if (codeWindow_ != nullptr && watched == codeWindow_->viewport()
        && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop)) {
        // Drag enter and drag move events derive from QDropEvent, so the cast holds for all three
        // types. Drags that carry no name from the data tree are refused and consumed, which also
        // keeps the editor's own handling of dropped text from seeing them.
        auto* drop = static_cast<QDropEvent*>(event);
        const QMimeData* data = drop->mimeData();
        const QString name = data != nullptr && data->hasFormat(frxDataTreeMimeType())
            ? QString::fromUtf8(data->data(frxDataTreeMimeType()))
            : QString();
        if (name.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        if (event->type() == QEvent::Drop) {
            // The name goes in where the editor's selection is and replaces it.
            codeWindow_->SetSelText(name);
            codeWindow_->setFocus();
        }
        return true;
    }
    if (watched == tabs_ && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            tabPopup_->popup(mouse->globalPosition().toPoint());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- settings and layout ----------------------------------------------------

void TfrxDesignerForm::RestoreState(bool restoreDefault, bool restoreMainForm)
{
    // Works in two parts: with restoreMainForm it places the main window and returns, without it
    // it applies everything else. The built-in first-start layout is used if asked for, or if the
    // store's contents cannot be used.
    std::unique_ptr<platform::TCustomIniFile> store = report_->GetIniFile();
    std::unique_ptr<platform::TMemIniFile> defaults;
    const platform::TCustomIniFile* ini = store.get();
    if (restoreDefault || frxDesignerStateUnusable(*store)) {
        defaults = FirstStartLayout();
        ini = defaults.get();
    }
    // A store can look usable and still hold a value that fails to read. The first failure repeats
    // the whole work with the built-in layout, overwriting what was applied halfway; a failure of
    // that layout itself is passed on to the caller.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (restoreMainForm) {
                frxRestoreFormPosition(*ini, this, QStringLiteral("TfrxDesignerForm"), this);
                return;
            }
            const int inspectorWidth = toolWindows_.value(QStringLiteral("frxObjectInspector"))->width();
            inspector_->SetSplitterPos(frxReadInspectorSplitPos(*ini, inspectorWidth));
            inspector_->SetSplitter1Pos(frxReadInspectorSplit1Pos(*ini));
            const TfrxDesignerSettings s = TfrxDesignerSettings::Read(*ini);
            SetScale(s.Scale);
            SetShowGrid(s.ShowGrid);
            SetGridAlign(s.GridAlign);
            SetShowRulers(s.ShowRulers);
            SetShowGuides(s.ShowGuides);
            // The grid sizes come before SetUnits, which turns the one for the chosen unit into
            // the workspace's grid step.
            SetGridSize(1, s.GridSize1);
            SetGridSize(2, s.GridSize2);
            SetGridSize(3, s.GridSize3);
            SetGridSize(4, s.GridSize4);
            // The number is converted to the enumeration and used as an index into tables, so a
            // stored value outside 0 to 3 is brought to the nearest end.
            const int units = std::clamp(s.Units, 0, 3);
            SetUnits(static_cast<TfrxDesignerUnits>(units));
            // SetUnits does not remember pixels or characters on each kind of page; a stored unit
            // is the user's and has to be.
            oldUnits_ = units_;
            codeWindow_->SetFontNameSize(s.ScriptFontName, s.ScriptFontSize);
            SetMemoFontName(s.MemoFontName);
            SetMemoFontSize(s.MemoFontSize);
            SetUseObjectFont(s.UseObjectFont);
            SetWorkspaceColor(s.WorkspaceColor);
            SetToolsColor(s.ToolsColor);
            workspace_->SetGridLCD(s.GridLCD);
            EditAfterInsert = s.EditAfterInsert;
            recentFiles_ = s.RecentFiles;
            UpdateRecentMenu();
            workspace_->SetFreeBandsPlacement(s.FreeBands);
            workspace_->SetGapBetweenBands(s.BandsGap);
            workspace_->SetShowBandCaptions(s.ShowBandCaptions);
            DropFields = s.DropFields;
            ShowStartup = s.ShowStartup;
            watchList_->Watches()->SetText(s.WatchList.join(QLatin1Char('\n')));
            watchList_->UpdateWatches();
            frxRestoreFormPosition(*ini, toolWindows_.value(QStringLiteral("frxObjectInspector")),
                                   QStringLiteral("TfrxObjectInspector"), this);
            // The preview designer takes over the inspector's place only; RestoreDockSites gives
            // its other windows their first-start places.
            if (!IsPreviewDesigner()) {
                frxRestoreFormPosition(*ini, toolWindows_.value(QStringLiteral("frxDataTreeForm")),
                                       QStringLiteral("TfrxDataTreeForm"), this);
                frxRestoreFormPosition(*ini, toolWindows_.value(QStringLiteral("frxReportTreeForm")),
                                       QStringLiteral("TfrxReportTreeForm"), this);
                frxRestoreFormPosition(*ini, toolWindows_.value(QStringLiteral("frxWatchForm")),
                                       QStringLiteral("TfrxWatchForm"), this);
            }
            for (const char* name : {"StandardTB", "TextTB", "FrameTB", "AlignTB", "ExtraToolsTB"})
                if (auto* tb = findChild<QToolBar*>(QString::fromLatin1(name))) {
                    frxRestoreToolbarLayout(*ini, tb);
                    tb->setIconSize(QSize(16, 16));
                }
            // During FormShow the window may not have its final size, so the dock sites are left
            // to ApplyPendingDockLayout. Later calls restore them at once. The name column is
            // fitted for the built-in layout only, so that a splitter the user has set stays where
            // it is.
            if (!dockLayoutPending_) {
                RestoreDockSites(*ini);
                if (ini == defaults.get())
                    FitInspectorNames();
            }
            break;
        } catch (const std::exception&) {
            if (attempt == 1 || ini == defaults.get())
                throw;
            defaults = FirstStartLayout();
            ini = defaults.get();
        }
    }
    // Whatever was stored, the watch window ends up visible in the site below the script.
    QDockWidget* watch = toolWindows_.value(QStringLiteral("frxWatchForm"));
    watch->setVisible(true);
    if (watch->isFloating() || !codeDockSite_->Hosts(watch))
        codeDockSite_->Dock(watch);
}

void TfrxDesignerForm::RestoreDockSites(const platform::TCustomIniFile& stored)
{
    // The designer opened from the preview leaves the user's layout alone and
    // lays its windows out as a first start does; without any layout its
    // docks shrank to a sliver.
    std::unique_ptr<platform::TMemIniFile> firstStart;
    if (IsPreviewDesigner())
        firstStart = FirstStartLayout();
    const platform::TCustomIniFile& ini = firstStart != nullptr ? *firstStart : stored;
    // Each site reads its sizes from the laid-out docks: every host is laid
    // out before a site is restored, and once more after the last.
    const auto layOut = [this] {
        // activate() carries out a pending layout now instead of at the next event, so the docks
        // have real sizes when a site is read. The outer window comes first, because the inner
        // ones get their room from it.
        for (QMainWindow* host : {static_cast<QMainWindow*>(this), backPanel_, codePanel_})
            host->layout()->activate();
    };
    for (TfrxDockSite* site : {leftDockSite1_, leftDockSite2_, rightDockSite_, codeDockSite_}) {
        layOut();
        frxRestoreDockSiteLayout(ini, site);
    }
    layOut();
    // A restored site may have moved the watch window, so its place is checked once more.
    QDockWidget* watch = toolWindows_.value(QStringLiteral("frxWatchForm"));
    if (watch->isFloating() || !codeDockSite_->Hosts(watch))
        codeDockSite_->Dock(watch);
}

void TfrxDesignerForm::ApplyPendingDockLayout()
{
    if (!dockLayoutPending_)
        return;
    // Cleared before the work starts: the docks change size in the course of it, and both
    // resizeEvent and the timer may call again. Only the first call does anything.
    dockLayoutPending_ = false;
    std::unique_ptr<platform::TCustomIniFile> store = report_->GetIniFile();
    if (!frxDesignerStateUnusable(*store)) {
        try {
            RestoreDockSites(*store);
            return;
        } catch (const std::exception&) {
            // Docking data that does not read gives the first start's layout.
        }
    }
    // Reached if the store is unusable or reading it failed. The built-in layout is applied to
    // every site, which also replaces what a failed attempt had already set.
    RestoreDockSites(*FirstStartLayout());
    FitInspectorNames();
}

std::unique_ptr<platform::TMemIniFile> TfrxDesignerForm::FirstStartLayout() const
{
    return frxDefaultDesignerLayout(FirstStartInspectorWidth());
}

int TfrxDesignerForm::FirstStartInspectorWidth() const
{
    // Room for the names and as much again for the values, as far as a
    // fifth of the screen allows; never less than the standard width.
    const int screenShare = screen() != nullptr ? screen()->availableGeometry().width() / 5 : 0;
    // With names 120 pixels wide on a 1920 pixel screen, 240 is below the share of 384 and is
    // taken; with names of 250 the 500 is cut to 384. The standard width applies if it is larger,
    // and also when there is no screen, since the share is then 0.
    return std::max(kFirstStartInspectorWidth, std::min(2 * inspector_->NameColumnWidth(), screenShare));
}

void TfrxDesignerForm::FitInspectorNames()
{
    // The values keep at least three eighths of the inspector.
    const int current = inspector_->SplitterPos();
    // In an inspector 400 wide the limit is 250: names of 180 get 180, names of 300 get 250. The
    // splitter is not moved to the left. Taking the larger value here keeps the upper bound at or
    // above the lower one, which std::clamp requires.
    const int most = std::max(current, inspector_->width() * 5 / 8);
    inspector_->SetSplitterPos(std::clamp(inspector_->NameColumnWidth(), current, most));
}

void TfrxDesignerForm::StoreLayoutState()
{
    // The preview designer runs with a borrowed layout, and storing it would overwrite the user's
    // own.
    if (IsPreviewDesigner() || workspaceColor_ == 0)
        return;
    std::unique_ptr<platform::TCustomIniFile> ini = report_->GetIniFile();
    if (!frxSettingsStoreWritable(*ini))
        return;
    frxWriteInspectorSplits(*ini, inspector_->SplitterPos(), inspector_->Splitter1Pos());
    TfrxDesignerSettings s;
    // A dialog or dot-matrix page may have forced its own unit. The user's unit is the one to be
    // stored, and units_ is set to match it.
    units_ = oldUnits_;
    s.Scale = scale_;
    s.ShowGrid = showGrid_;
    s.GridAlign = gridAlign_;
    s.ShowRulers = showRulers_;
    s.ShowGuides = showGuides_;
    s.GridSize1 = gridSize_[0];
    s.GridSize2 = gridSize_[1];
    s.GridSize3 = gridSize_[2];
    s.GridSize4 = gridSize_[3];
    s.Units = int(oldUnits_);
    s.ScriptFontName = codeWindow_->TextAttr().Name();
    s.ScriptFontSize = codeWindow_->TextAttr().Size();
    s.MemoFontName = MemoFontName();
    s.MemoFontSize = MemoFontSize();
    s.UseObjectFont = UseObjectFont();
    s.WorkspaceColor = workspaceColor_;
    s.ToolsColor = toolsColor_;
    s.GridLCD = workspace_->GridLCD();
    s.EditAfterInsert = EditAfterInsert;
    s.LocalizedOI = localizedOI_;
    s.RecentFiles = recentFiles_;
    s.FreeBands = workspace_->FreeBandsPlacement();
    s.BandsGap = workspace_->GapBetweenBands();
    s.ShowBandCaptions = workspace_->ShowBandCaptions();
    s.DropFields = DropFields;
    s.ShowStartup = ShowStartup;
    // The watches are stored one by one; RestoreState joins them with line breaks again.
    for (int i = 0; i < watchList_->Watches()->Count(); ++i)
        s.WatchList << watchList_->Watches()->Strings(i);
    s.Write(*ini);
    frxSaveFormPosition(*ini, this, QStringLiteral("TfrxDesignerForm"), this);
    frxSaveFormPosition(*ini, toolWindows_.value(QStringLiteral("frxObjectInspector")),
                        QStringLiteral("TfrxObjectInspector"), this);
    frxSaveFormPosition(*ini, toolWindows_.value(QStringLiteral("frxDataTreeForm")), QStringLiteral("TfrxDataTreeForm"),
                        this);
    frxSaveFormPosition(*ini, toolWindows_.value(QStringLiteral("frxReportTreeForm")),
                        QStringLiteral("TfrxReportTreeForm"), this);
    frxSaveFormPosition(*ini, toolWindows_.value(QStringLiteral("frxWatchForm")), QStringLiteral("TfrxWatchForm"),
                        this);
    for (const char* name : {"StandardTB", "TextTB", "FrameTB", "AlignTB", "ExtraToolsTB"})
        if (auto* tb = findChild<QToolBar*>(QString::fromLatin1(name)))
            frxSaveToolbarLayout(*ini, tb);
    // The layout state of a main window refers to docks by object name. If one has been renamed,
    // its entry would not be found on restoring, so the sites keep what is stored already.
    bool namesKept = true;
    for (const char* name : kToolWindowNames)
        namesKept = namesKept && toolWindows_.value(QString::fromLatin1(name))->objectName() == QLatin1String(name);
    // Until the window's final size the sites still show their stored layout.
    if (namesKept && !dockLayoutPending_)
        for (TfrxDockSite* site : {leftDockSite1_, leftDockSite2_, rightDockSite_, codeDockSite_})
            frxSaveDockSiteLayout(*ini, site);
    // Everything above is written to the store object first and brought to its file here, in one
    // go.
    ini->UpdateFile();
}

// --- starting up ------------------------------------------------------------

void frxDesignerFormStartup()
{
    // Installs the function that makes a designer, so code that opens one does not have to know
    // this class. The report comes as a plain component and is cast without a check: the caller
    // must pass a TfrxReport.
    frxRegisteredDesignerClass() = [](platform::TComponent*, TfrxComponent* report,
                                      bool previewDesigner) -> TfrxCustomDesigner* {
        return new TfrxDesignerForm(static_cast<TfrxReport*>(report), previewDesigner);
    };
    platform::RegisterClass(TfrxDesigner::StaticClassInfo());

    // What the component and property editors ask of the window they work in.
    TfrxEditorEntries& entries = frxEditorEntries();
    // The editors know only the general designer type. Each entry tests whether it is this window
    // and otherwise does nothing, so the hooks can be called with another kind of designer.
    entries.SwitchToCodeWindow = [](TfrxCustomDesigner* designer) {
        if (auto* form = dynamic_cast<TfrxDesignerForm*>(designer))
            form->SwitchToCodeWindow();
    };
    entries.SetPos = [](TfrxCustomDesigner* designer, int x, int y) {
        if (auto* form = dynamic_cast<TfrxDesignerForm*>(designer); form != nullptr && form->CodeWindow() != nullptr)
            form->CodeWindow()->SetPos(x, y);
    };
    entries.Units = [](TfrxCustomDesigner* designer) {
        auto* form = dynamic_cast<TfrxDesignerForm*>(designer);
        // For any other designer the answer is centimetres, so the caller gets a valid unit in
        // each case.
        return form != nullptr ? int(form->Units()) : int(TfrxDesignerUnits::duCM);
    };
    entries.AddToPictureCache = [](TfrxCustomDesigner* designer, TfrxPictureView* view) {
        if (auto* form = dynamic_cast<TfrxDesignerForm*>(designer); form != nullptr && form->PictureCache() != nullptr)
            form->PictureCache()->AddPicture(view);
    };
}

} // namespace vizadivive
