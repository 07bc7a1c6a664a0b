/*
 * Builds the inspector window and decides when a new object list may reach the property grid. The
 * constructor lays out the combo, tabs, grid and description panel and ties their callbacks to the
 * form. A list handed in while the grid reports its objects as locked is parked as handles; the
 * grid's lock-released callback later shows it by the same path as a direct assignment. Row and
 * tab changes, EndUpdate and AssignObjects end in ShowDescription, which rewrites the panel under
 * the grid. The combo gets its items through FOnGetObjects, and a pick in it goes out through
 * FOnSelectionChanged.
 */
#include "zivurozuzidev/designer/inspector/insp_form.h"

#include "zivurozuzidev/core/model/object_streaming.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/scripting/script_model_bindings.h"
#include "zivurozuzidev/designer/inspector/property_inspector.h"
#include "zivurozuzidev/designer/inspector/report_prop_editors.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QTabBar>
#include <QVBoxLayout>

namespace zivurozuzidev {

namespace {

// A combo item begins with the object's name, and whatever follows the first blank is dropped:
// "Memo1 TRMMemoView" gives "Memo1", an item without a blank comes back whole. This works because
// TRMComponentNamePropEditor::SetValue refuses names with blanks.
QString NameOfItem(const QString& item)
{
    const qsizetype blank = item.indexOf(QLatin1Char(' '));
    return blank < 0 ? item : item.left(blank);
}

// The object combo: its list is filled afresh each time it drops down.
class TObjectCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;
    void showPopup() override
    {
        // The refill has to come before the base call, which opens the list with the items held at
        // that moment.
        if (OnDropDown)
            OnDropDown();
        QComboBox::showPopup();
    }
};

} // namespace

const platform::TClassInfo& TRMInspForm::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMInspForm"), platform::TForm::StaticClassInfo(), {});
    return info;
}

TRMInspForm::TRMInspForm(platform::TComponent* owner) : platform::TForm(owner)
{
    SetName(QStringLiteral("RMInspForm"));
    SetBounds(438, 179, 184, 308);
    QWidget* root = Widget();
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    FPanelTop = new QWidget(root);
    FPanelTop->setObjectName(QStringLiteral("FPanelTop"));
    FPanelTop->setFixedHeight(26);
    auto* combo = new TObjectCombo(FPanelTop);
    // The selected name is read before FillCombo clears the items, so the same object is selected
    // again after the refill. With nothing selected an empty name goes in, which matches no named
    // item.
    combo->OnDropDown = [this] {
        FillCombo(FCmbObjects->currentIndex() >= 0 ? NameOfItem(FCmbObjects->currentText()) : QString());
    };
    FCmbObjects = combo;
    FCmbObjects->setObjectName(QStringLiteral("FCmbObjects"));
    FCmbObjects->setEditable(false);
    FCmbObjects->setMaxVisibleItems(12);
    FCmbObjects->move(0, 2);
    column->addWidget(FPanelTop);

    FSplitter1 = new QSplitter(Qt::Vertical, root);
    FSplitter1->setObjectName(QStringLiteral("FSplitter1"));
    auto* tabArea = new QWidget(FSplitter1);
    auto* tabColumn = new QVBoxLayout(tabArea);
    tabColumn->setContentsMargins(0, 0, 0, 0);
    tabColumn->setSpacing(0);
    FTab = new QTabBar(tabArea);
    FTab->setObjectName(QStringLiteral("FTab"));
    // The tabs get their texts in Localize. Their order matters: TabChanged takes index 1 for
    // events and any other index for properties.
    FTab->addTab(QString());
    FTab->addTab(QString());
    tabColumn->addWidget(FTab);
    FInsp = new TRMPropertyInspector(tabArea);
    FInsp->setObjectName(QStringLiteral("FInsp"));
    tabColumn->addWidget(FInsp, 1);

    FPanelBottom = new QWidget(FSplitter1);
    FPanelBottom->setObjectName(QStringLiteral("FPanelBottom"));
    auto* bottomColumn = new QVBoxLayout(FPanelBottom);
    bottomColumn->setContentsMargins(2, 2, 2, 2);
    FPanel2 = new QWidget(FPanelBottom);
    FPanel2->setObjectName(QStringLiteral("FPanel2"));
    bottomColumn->addWidget(FPanel2);
    auto* labels = new QVBoxLayout(FPanel2);
    labels->setContentsMargins(6, 1, 2, 2);
    FLabelTitle = new QLabel(FPanel2);
    FLabelTitle->setObjectName(QStringLiteral("FLabelTitle"));
    FLabelCommon = new QLabel(FPanel2);
    FLabelCommon->setObjectName(QStringLiteral("FLabelCommon"));
    FLabelCommon->setWordWrap(true);
    FLabelCommon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    labels->addWidget(FLabelTitle);
    labels->addWidget(FLabelCommon, 1);
    // These two calls fix the order in the splitter: index 0 is the area with tabs and grid, index
    // 1 the description. The stretch factor, the start sizes and SetSplitterPos1 count on it.
    FSplitter1->addWidget(tabArea);
    FSplitter1->addWidget(FPanelBottom);
    FSplitter1->setStretchFactor(0, 1);
    FSplitter1->setSizes({240, 54});
    column->addWidget(FSplitter1, 1);

    // Shortcuts of the value editor only: they edit its text, never the page.
    PopupMenu1 = new QMenu(root);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->setTitle(QStringLiteral("编辑属性值"));
    QLineEdit* edit = FInsp->InplaceEditor()->Edit();
    // Each action goes into the menu and onto the edit as well: a widget shortcut fires while a
    // widget holding the action has the focus, so without the second step the keys would not work
    // while typing. With the edit as the connection's context, the connection goes when the edit
    // does.
    const auto item = [&](const char* name, const QString& text, const QKeySequence& keys, auto action) {
        auto* a = new QAction(text, PopupMenu1);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WidgetShortcut);
        QObject::connect(a, &QAction::triggered, edit, action);
        PopupMenu1->addAction(a);
        edit->addAction(a);
        return a;
    };
    N11 = item("N11", QStringLiteral("剪切"), QKeySequence(Qt::CTRL | Qt::Key_X), [edit] { edit->cut(); });
    N21 = item("N21", QStringLiteral("粘贴"), QKeySequence(Qt::CTRL | Qt::Key_V), [edit] { edit->paste(); });
    N31 = item("N31", QStringLiteral("复制"), QKeySequence(Qt::CTRL | Qt::Key_C), [edit] { edit->copy(); });
    N41 = item("N41", QStringLiteral("全选"), QKeySequence(Qt::CTRL | Qt::Key_A), [edit] { edit->selectAll(); });

    RMRegisterReportPropEditors(*FInsp);
    // Events are the properties of kind tkMethod, and only those are given the method editor here;
    // other kinds get nullptr.
    FInsp->OnGetEditorClass = [](platform::TObject*, const platform::TPropInfo* propInfo) -> const TRMPropEditorClass* {
        return propInfo->Kind() == platform::TTypeKind::tkMethod ? RMEditorClass<TMethodEditor>() : nullptr;
    };
    FInsp->OnRowChanged = [this] { ShowDescription(); };
    FInsp->OnLockReleased = [this] { ApplyPending(); };

    // Connected after the tabs were added, since adding the first tab already emits
    // currentChanged.
    QObject::connect(FTab, &QTabBar::currentChanged, FTab, [this](int index) { TabChanged(index); });
    // The activated signal comes from a user's pick and not from setCurrentIndex, so selecting an
    // item in FillCombo does not call back into the designer.
    QObject::connect(FCmbObjects, &QComboBox::activated, FCmbObjects, [this](int index) {
        if (FOnSelectionChanged && index >= 0)
            FOnSelectionChanged(NameOfItem(FCmbObjects->itemText(index)));
    });
    Localize();
}

TRMInspForm::~TRMInspForm()
{
    // An edit still open would be applied as its editor loses the focus
    // while the form's children go, and its designer told of it, when this
    // form is half gone: it is dropped, and the form hears nothing.
    FInsp->DetachEditor();
    FInsp->OnRowChanged = nullptr;
    FInsp->OnLockReleased = nullptr;
}

void TRMInspForm::SetCurReport(TRMReport* report)
{
    RMSetInspCurReport(report);
}

// The constructor calls this last because it needs the tabs, the grid and the label. It may run
// again, since it sets fonts, texts and colours and adds nothing.
void TRMInspForm::Localize()
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    Widget()->setFont(font);
    if (RMLocalizedPropertyNames())
        FInsp->SetGridFont(QStringLiteral("宋体"), 9, 134);
    else
        FInsp->SetGridFont(QStringLiteral("Tahoma"), 8, 1);
    SetCaption(QStringLiteral("对象查看器"));
    FTab->setTabText(0, QStringLiteral("属性"));
    FTab->setTabText(1, QStringLiteral("事件"));
    QPalette palette = FLabelCommon->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    FLabelCommon->setPalette(palette);
}

void TRMInspForm::BeginUpdate()
{
    FInsp->BeginUpdate();
}

void TRMInspForm::EndUpdate()
{
    FInsp->EndUpdate();
    ShowDescription();
}

// Shows the parked list once the grid has let go; while the lock is still held, the list goes on
// waiting for the next release.
void TRMInspForm::ApplyPending()
{
    if (!FPending || FInsp->ObjectsLocked())
        return;
    FPending = false;
    // Objects freed while the write went on are no longer shown.
    std::vector<platform::TObject*> objects;
    for (const quint64 handle : FPendingObjects)
        if (platform::TObject* object = platform::ObjectFromHandle(handle))
            objects.push_back(object);
    FPendingObjects.clear();
    AssignObjects(objects, FPendingReadOnly);
}

void TRMInspForm::AddObject(platform::TObject* object)
{
    AddObjects({object});
}

void TRMInspForm::AddObjects(const std::vector<platform::TObject*>& objects)
{
    // While a list is parked, additions join it instead of the grid, even if the lock is gone by
    // then. The first addition starts from what is shown: with A in the grid, adding B and then C
    // during a write parks A, B, C.
    if (FInsp->ObjectsLocked() || FPending) {
        if (!FPending)
            StartPending(FInsp->LiveObjects(), FInsp->ReadOnly());
        for (const platform::TObject* object : objects)
            FPendingObjects.push_back(platform::HandleOf(object));
        return;
    }
    FInsp->AddObjects(objects);
}

void TRMInspForm::ClearObjects()
{
    // An empty list is parked, so the grid is emptied when the write ends. A mode that is already
    // waiting is kept in preference to the grid's present one.
    if (FInsp->ObjectsLocked() || FPending) {
        StartPending({}, FPending ? FPendingReadOnly : FInsp->ReadOnly());
        return;
    }
    FInsp->Clear();
}

void TRMInspForm::AssignObjects(const std::vector<platform::TObject*>& objects)
{
    // Without a mode of its own, the list takes the one that will be in force: the parked mode if
    // one waits, else the grid's.
    AssignObjects(objects, FPending ? FPendingReadOnly : FInsp->ReadOnly());
}

void TRMInspForm::AssignObjects(const std::vector<platform::TObject*>& objects, bool readOnly)
{
    if (FInsp->ObjectsLocked()) {
        StartPending(objects, readOnly);
        return;
    }
    // A direct assignment overrides a parked list; were the flag left set, a later release of the
    // lock would bring the older list back. An unchanged list and mode only has its rows
    // refreshed.
    FPending = false;
    // The same addresses may be new objects made where freed ones were.
    if (objects != FInsp->ObjectList() || readOnly != FInsp->ReadOnly() || FInsp->HoldsFreedObjects())
        FInsp->AssignObjects(objects, readOnly);
    else
        FInsp->UpdateItems();
    ShowDescription();
}

void TRMInspForm::StartPending(const std::vector<platform::TObject*>& objects, bool readOnly)
{
    FPending = true;
    FPendingObjects.clear();
    for (const platform::TObject* object : objects)
        FPendingObjects.push_back(platform::HandleOf(object));
    FPendingReadOnly = readOnly;
}

void TRMInspForm::FillCombo(const QString& name)
{
    QStringList source;
    if (FOnGetObjects)
        FOnGetObjects(source);
    // Clearing and refilling moves the current index, and the blocker keeps listeners from hearing
    // of these steps.
    const QSignalBlocker block(FCmbObjects);
    // The comparison uses the list as it was given, before sorting, so an unchanged answer costs
    // neither a sort nor a refill.
    if (source != FComboSource || FCmbObjects->count() != FComboItems.size()) {
        FComboItems = source;
        FComboItems.sort(Qt::CaseInsensitive);
        FComboSource = std::move(source);
        FCmbObjects->clear();
        FCmbObjects->addItems(FComboItems);
    }
    // Starting from no selection leaves the combo blank when the name is gone. Of several items
    // with one name, the first is taken.
    FCmbObjects->setCurrentIndex(-1);
    for (qsizetype i = 0; i < FComboItems.size(); ++i)
        if (NameOfItem(FComboItems.at(i)) == name) {
            FCmbObjects->setCurrentIndex(int(i));
            break;
        }
}

void TRMInspForm::SetCurrentObject(const QString& className, const QString& name)
{
    // If the combo already shows this name, the object list is not asked for; a changed list is
    // then picked up at the next drop-down.
    if (FCmbObjects->currentIndex() >= 0 && NameOfItem(FCmbObjects->currentText()) == name)
        return;
    FCurObjectClassName = className;
    FillCombo(name);
}

QStringList TRMInspForm::Objects() const
{
    QStringList items;
    for (int i = 0; i < FCmbObjects->count(); ++i)
        items << FCmbObjects->itemText(i);
    return items;
}

int TRMInspForm::SplitterPos() const
{
    return FInsp->Splitter();
}

void TRMInspForm::SetSplitterPos(int value)
{
    if (value > 10)
        FInsp->RestoreSplitter(value);
}

int TRMInspForm::SplitterPos1() const
{
    return FInsp->height();
}

void TRMInspForm::SetSplitterPos1(int value)
{
    // The total height is kept: with sizes 240 and 54, a value of 200 gives 200 and 94, and a
    // value of 400 asks for 0 for the description instead of a negative size.
    const QList<int> sizes = FSplitter1->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    FSplitter1->setSizes({value, std::max(0, total - value)});
}

void TRMInspForm::RestorePos()
{
    if (Widget()->height() <= 0 && FSaveHeight > 0)
        Widget()->resize(Widget()->width(), FSaveHeight);
}

void TRMInspForm::ToggleRolledUp()
{
    // A height of 10 or less counts as rolled up. The full height must be saved before the resize
    // to 0, as unrolling and RestorePos take it from FSaveHeight.
    if (Widget()->height() <= 10) {
        Widget()->resize(Widget()->width(), FSaveHeight);
        FSplitter1->show();
        FPanelTop->show();
    } else {
        FSaveHeight = Widget()->height();
        FSplitter1->hide();
        FPanelTop->hide();
        Widget()->resize(Widget()->width(), 0);
    }
}

// The value editor's pick list is compared separately, because isAncestorOf does not look past a
// window's edge and so misses a list that is a window of its own. A null widget belongs to
// nothing.
bool TRMInspForm::Owns(const QWidget* widget) const
{
    return widget != nullptr && (widget == Widget() || Widget()->isAncestorOf(widget)
                                 || widget == FInsp->InplaceEditor()->PickList());
}

void TRMInspForm::TabChanged(int index)
{
    FInsp->BeginUpdate();
    FInsp->SetPropKinds(index == 1 ? unsigned(pkEvents) : unsigned(pkProperties));
    FInsp->EndUpdate();
    ShowDescription();
}

void TRMInspForm::ShowDescription()
{
    // The combo is placed in its panel by hand, without a layout, so its width follows the form
    // here.
    FCmbObjects->setFixedWidth(std::max(10, Widget()->width()));
    TRMPropsPageItem* item = FInsp->ActiveItem();
    if (item == nullptr) {
        FLabelTitle->clear();
        FLabelCommon->clear();
        return;
    }
    const QString title = RMLocalizedPropertyNames() ? item->VirtualCaption() : item->Caption();
    FLabelTitle->setText(title);
    QString common = item->PropCommon();
    if (const platform::TObject* first = FInsp->LiveObject(0)) {
        // The lookup uses the plain caption, since class information knows the property by that
        // name and not by the localized title. For an event, the handler's header is shown,
        // followed by the common text if that differs from the title.
        const platform::TPropInfo* prop = first->ClassInfo().FindProperty(item->Caption());
        if (prop != nullptr && prop->Kind() == platform::TTypeKind::tkMethod) {
            QString header = RMMethodHeaderFromTypeInfo(&prop->PropType());
            if (common != title)
                header += QLatin1Char('\n') + common;
            common = header;
        }
    }
    FLabelCommon->setText(common);
}

} // namespace zivurozuzidev
