/*
 * Exercises the formatting toolbars of a shown designer window with real clicks on buttons,
 * pop-ups and menus. Each test prepares its report first, then opens the window, selects objects
 * and presses a button, and checks the objects, the window's modified mark and often the file
 * written by the save button. The fixture replaces the global prompt service for the length of a
 * test, so font dialogs and message boxes are answered in code. Other modal dialogs get their
 * steps queued before the click that opens them.
 */
#include "designer_window_fixture.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "test_support.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/designer/window/designer_texts.h"
#include "vizadivive/designer/workspace/designer_workspace.h"
#include "vizadivive/designer/trees/pickers.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/interfaces/design_registries.h"
#include "vizadivive/model/components/dot_matrix.h"
#include "vizadivive/model/components/fills.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/texts/styles.h"
#include "vizadivive/model/interfaces/wizard_base.h"
#include "vizadivive/script/binding_modules.h"
#include "vizadivive/script/script_languages.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyleOptionToolButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;

// The font dialog answers with a font of its own and keeps what it was shown.
class FontAnswer : public platform::TPromptService {
public:
    bool ExecuteFontDialog(platform::TFontDialog& dialog) override
    {
        // Kept even when the dialog is about to be refused, so it holds the font name of the
        // latest dialog opened.
        shownName = dialog.Font()->Name();
        if (!accept)
            return false;
        // The answer is written into the dialog's own font, where the caller picks it up after a
        // true result.
        dialog.Font()->SetName(QStringLiteral("Courier New"));
        dialog.Font()->SetSize(15);
        return true;
    }
    // Answers No at once, so no message box opens and holds up a test.
    int MessageDlg(const QString&, platform::TMsgDlgType, platform::TMsgDlgButtons, int) override
    {
        return int(platform::mrNo);
    }
    QString shownName;
    bool accept = true;
};

// A wizard offered on the extra-tools bar; it reports what it was run with.
class TToolbarTestWizard : public TfrxCustomWizard {
public:
    // The class information declared for this class is defined below, outside the class body.
    KELVORA_CLASS(TToolbarTestWizard)
    explicit TToolbarTestWizard(platform::TComponent* owner)
        : TfrxCustomWizard(dynamic_cast<TfrxCustomDesigner*>(owner))
    {
    }
    QString GetDescription() const override { return QStringLiteral("Toolbar test wizard"); }
    // The result decides whether the window counts as modified afterwards, which the wizard test
    // checks with both answers.
    bool Execute() override
    {
        ++runs;
        ranFor = Designer();
        return answer;
    }
    // Static because the window creates the wizard from its class information and the test never
    // holds the instance. The values outlive a test, so a test sets them before it relies on them.
    static inline int runs = 0;
    static inline bool answer = true;
    static inline TfrxCustomDesigner* ranFor = nullptr;
};

const platform::TClassInfo& TToolbarTestWizard::StaticClassInfo()
{
    // Built on the first call and shared from then on, so registering and unregistering refer to
    // the same object.
    static const platform::TClassInfo info =
        platform::TClassInfo::Component<TToolbarTestWizard>(QStringLiteral("TToolbarTestWizard"),
                                                            TfrxCustomWizard::StaticClassInfo(), {});
    return info;
}

// Runs steps on the next modal dialog once it is open.
void OnModal(std::function<void(QWidget&)> steps)
{
    // `steps` is copied into the timer's lambda, because the parameter is gone by the time the
    // timer fires. Call this before the click that opens the dialog: that click returns only after
    // the dialog has closed.
    QTimer::singleShot(0, [steps] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        steps(*modal);
    });
}

void ClickOk(QWidget& dialog)
{
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("OKB"));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
}

// The picker a button dropped down, while its pop-up is on the screen.
template <typename T>
T* OpenPicker()
{
    // A pop-up is a top-level window of its own, so all visible ones are searched and not just the
    // designer's children. Casting each child dynamically also finds picker classes that carry no
    // Qt meta-object, which findChildren could not tell apart. The first match wins.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            for (QWidget* child : w->findChildren<QWidget*>())
                if (auto* picker = dynamic_cast<T*>(child))
                    return picker;
    return nullptr;
}

// Reads the colour stripe from the button's icon: in a 16 by 16 picture, column 8 is the middle
// and row 14 lies just above the bottom edge.
QColor StripeOf(QToolButton* button)
{
    return button->icon().pixmap(16, 16).toImage().pixelColor(8, 14);
}

// Gives each test its own writable copy of the page and its own prompt service. SetUp opens no
// window, so a test can add styles, datasets or wizards to what the window will find when it
// opens.
class FormattingToolbars : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        designertest::StartDesignerWindowModules();
    }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        auto owned = std::make_unique<FontAnswer>();
        // The service takes ownership, so this pointer is valid until TearDown puts the previous
        // service back.
        prompts = owned.get();
        previousPrompts = platform::SetPromptService(std::move(owned));
        path = dir.filePath(QStringLiteral("page.fr3"));
        report = designertest::LoadPageCopy(path, dir);
        ASSERT_TRUE(report);
    }
    void TearDown() override
    {
        // The window works on the report and has to go first. The prompt service is put back last,
        // so anything the window asks while closing is still answered in code.
        form.reset();
        report.reset();
        platform::SetPromptService(std::move(previousPrompts));
    }

    // Shows a window on the report as it is now. A test that opens a second one releases the first
    // beforehand, because the assignment would destroy the old window only after the new one is
    // built.
    TfrxDesignerForm& Open()
    {
        form = designertest::ShowDesignerForm(report.get());
        // Setting the focus on a widget takes effect only in the active window, which the style
        // box test needs.
        QApplication::setActiveWindow(form.get());
        return *form;
    }
    // Null when the name is unknown or belongs to something other than a text object.
    TfrxMemoView* Memo(const char* name) const
    {
        return dynamic_cast<TfrxMemoView*>(report->FindObject(QString::fromLatin1(name)));
    }
    void Select(std::vector<TfrxComponent*> objects)
    {
        // Changing the list tells the window nothing by itself, so the notification has to follow
        // for the toolbars to reflect the new selection.
        form->SelectedObjects() = std::move(objects);
        form->SelectionChanged(nullptr);
    }
    template <typename T = QToolButton>
    T* Control(const char* name) const
    {
        // A wrong name is recorded as a failure and returns null. Tool buttons are the default
        // type, and other widgets name theirs.
        T* control = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    void Click(const char* name)
    {
        QToolButton* b = Control(name);
        // Qt drops clicks on a disabled button, so without this check a test would fail later with
        // no hint of the cause.
        ASSERT_TRUE(b->isEnabled()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // A press on the arrow part of a drop-down button.
    void ClickArrow(const char* name)
    {
        QToolButton* b = Control(name);
        // The style works out the arrow's rectangle from this option alone. Without the menu
        // feature it would not set aside an arrow part, and the click could land on the main part.
        QStyleOptionToolButton option;
        option.initFrom(b);
        option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
        option.features = QStyleOptionToolButton::MenuButtonPopup;
        const QRect arrow = b->style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, b);
        ASSERT_FALSE(arrow.isEmpty()) << name;
        // The press that closed the last picker does not open the next one.
        QTest::qWait(60);
        QTest::mouseClick(b, Qt::LeftButton, {}, arrow.center());
    }
    // The item of a menu that is on the screen, clicked where it is drawn.
    void ChooseItem(const char* menuName, const char* itemName)
    {
        auto* menu = Control<QMenu>(menuName);
        ASSERT_TRUE(menu->isVisible()) << menuName;
        auto* item = menu->findChild<QAction*>(QString::fromLatin1(itemName));
        ASSERT_NE(item, nullptr) << itemName;
        // A menu entry has no widget of its own, so the click is aimed at the menu, at the place
        // where it draws the entry.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    }
    // Saves through the toolbar over the copied template and loads the file into a new report.
    // Checks on the result therefore see what was written and not what the window still holds in
    // memory.
    std::unique_ptr<TfrxReport> Saved()
    {
        QTest::mouseClick(Control("SaveB"), Qt::LeftButton);
        EXPECT_FALSE(form->Modified());
        auto saved = std::make_unique<TfrxReport>(nullptr);
        EXPECT_TRUE(saved->LoadFromFile(path));
        return saved;
    }

    platform::TScopedClassRegistration registration{frxStreamedClasses()};
    QTemporaryDir dir;
    QString path;
    FontAnswer* prompts = nullptr;
    std::unique_ptr<platform::TPromptService> previousPrompts;
    std::unique_ptr<TfrxReport> report;
    std::unique_ptr<TfrxDesignerForm> form;
};

TEST_F(FormattingToolbars, ColourPickersColourTheSelectionAndTheButtonsStripes)
{
    Open();
    TfrxMemoView* memo1 = Memo("Memo1");
    TfrxMemoView* memo2 = Memo("Memo2");
    TfrxMemoView* memo4 = Memo("Memo4");
    // Each kind of colour starts out different, so a picker that opened on another button's
    // property would show the wrong one.
    memo1->Font()->SetColor(0x0000FF);
    memo1->Frame()->SetColor(0x00FF00);
    memo1->SetFillType(TfrxFillType::ftBrush);
    // The cast relies on the line before it, which made the fill a brush fill.
    static_cast<TfrxBrushFill*>(memo1->Fill())->SetBackColor(0xFF0000);
    const struct {
        const char* button;
        int row, column;
        platform::TColor shownFirst;
        std::function<platform::TColor(TfrxMemoView*)> colour;
    } cases[] = {
        {"FontColorB", 1, 2, 0x0000FF, [](TfrxMemoView* m) { return platform::TColor(m->Font()->Color()); }},
        {"FillColorB", 2, 3, 0xFF0000,
         [](TfrxMemoView* m) {
             // A fill of another class gives clNone, so the comparison fails cleanly instead of
             // reading a wrong type.
             auto* brush = dynamic_cast<TfrxBrushFill*>(m->Fill());
             return brush != nullptr ? brush->BackColor() : platform::clNone;
         }},
        {"FrameColorB", 3, 4, 0x00FF00, [](TfrxMemoView* m) { return m->Frame()->Color(); }},
    };
    for (const auto& c : cases) {
        // Both objects are selected, but only the first has known colours; the picker must start
        // from it and still colour both.
        Select({memo1, memo2});
        ClickArrow(c.button);
        TfrxColorSelector* picker = OpenPicker<TfrxColorSelector>();
        ASSERT_NE(picker, nullptr) << c.button;
        EXPECT_EQ(picker->Color(), c.shownFirst) << c.button << ": the picker starts at the first object's colour";
        EXPECT_EQ(picker->BtnCaption(), QStringLiteral("Other...")) << c.button;
        // The palette is stored by rows of eight, so row 1, column 2 is entry 10, row 2, column 3
        // is 19, and row 3, column 4 is 28. On the screen the cells are 18 pixels apart, which
        // puts entry 10 at x = 2 * 18 + 14 = 50 and y = 1 * 18 + 14 = 32.
        const platform::TColor chosen = SelectorColors()[size_t(c.row * 8 + c.column)];
        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(c.column * 18 + 14, c.row * 18 + 14));
        EXPECT_EQ(c.colour(memo1), chosen) << c.button;
        EXPECT_EQ(c.colour(memo2), chosen) << c.button;
        EXPECT_EQ(StripeOf(Control(c.button)), platform::ColorToQColor(chosen)) << c.button;
        EXPECT_TRUE(form->Modified()) << c.button;
        // The main part gives another object the colour last chosen.
        Select({memo4});
        Click(c.button);
        EXPECT_EQ(c.colour(memo4), chosen) << c.button;
    }
    // Each stripe kept its own kind's colour.
    EXPECT_EQ(StripeOf(Control("FontColorB")), platform::ColorToQColor(SelectorColors()[10]));
    EXPECT_EQ(StripeOf(Control("FillColorB")), platform::ColorToQColor(SelectorColors()[19]));

    // Memo4 was coloured only through the main parts of the buttons, so these checks show that
    // such a colour reaches the file as well.
    const std::unique_ptr<TfrxReport> saved = Saved();
    auto* savedMemo = dynamic_cast<TfrxMemoView*>(saved->FindObject(QStringLiteral("Memo4")));
    EXPECT_EQ(platform::TColor(savedMemo->Font()->Color()), SelectorColors()[10]);
    EXPECT_EQ(savedMemo->Frame()->Color(), SelectorColors()[28]);
    EXPECT_EQ(savedMemo->FillType(), TfrxFillType::ftBrush);

    // A picker still open when its window closes changes nothing.
    Select({memo1});
    ClickArrow("FontColorB");
    TfrxColorSelector* picker = OpenPicker<TfrxColorSelector>();
    ASSERT_NE(picker, nullptr);
    // The object belongs to the report, which outlives the window, so its colour can still be read
    // after the window is gone.
    const qint32 before = memo1->Font()->Color();
    form.reset();
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(14, 4 * 18 + 14));
    EXPECT_EQ(memo1->Font()->Color(), before);
}

TEST_F(FormattingToolbars, LineStyleRotationAndStyleBoxChangeTextObjects)
{
    TfrxStyleItem* title = report->Styles().Add();
    title->SetName(QStringLiteral("Title"));
    title->Font()->SetSize(20);
    // The style carries only its font, so choosing it later leaves alone the dashed frame set by
    // the first row.
    title->SetApplyFill(false);
    title->SetApplyFrame(false);
    Open();
    auto* box = Control<QComboBox>("StyleCB");
    // One entry for no style plus the one added above. The style has to be in the report before
    // the window opens for this count to hold.
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(0), QStringLiteral("无样式"));
    EXPECT_EQ(box->itemText(1), QStringLiteral("Title"));
    TfrxMemoView* memo2 = Memo("Memo2");
    TfrxMemoView* memo3 = Memo("Memo3");
    // Selected together with Memo2 in each row, to show that a protected object is passed over
    // while the other one changes.
    memo3->SetRestrictions(rfDontModify);
    // The rows run in order and build on each other: the style row expects the box at its first
    // entry, and the bold row needs the style that the row before it set.
    const struct {
        std::function<void()> user;
        std::function<bool()> holds;
        const char* what;
    } rows[] = {
        {[&] {
             Click("FrameStyleB");
             auto* picker = OpenPicker<TfrxLineSelector>();
             ASSERT_NE(picker, nullptr);
             QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(40, 1 * 16 + 12));
         },
         [&] { return memo2->Frame()->Style() == TfrxFrameStyle::fsDash; }, "dashed frame"},
        {[&] {
             Click("RotateB");
             ChooseItem("RotationPopup", "R90MI");
         },
         [&] { return memo2->Rotation() == 90; }, "rotated 90"},
        {[&] {
             box->setFocus();
             // From the entry for no style, one step down reaches "Title".
             QTest::keyClick(box, Qt::Key_Down);
         },
         [&] { return memo2->Style() == "Title" && memo2->Font()->Size() == 20; }, "style with its font"},
        {[&] { Click("BoldB"); },
         [&] { return memo2->Style().isEmpty() && box->currentIndex() == 0 && memo2->Font()->Size() == 20; },
         "a font change drops the style and keeps the look"},
    };
    for (const auto& row : rows) {
        Select({memo2, memo3});
        // Cleared after selecting, so the mark checked below comes from the user's action alone.
        form->SetModified(false);
        row.user();
        EXPECT_TRUE(row.holds()) << row.what;
        EXPECT_TRUE(form->Modified()) << row.what;
        EXPECT_EQ(memo3->Rotation(), 0) << row.what << ": an object that may not be modified keeps its look";
        EXPECT_TRUE(memo3->Style().isEmpty()) << row.what;
        EXPECT_EQ(memo3->Frame()->Style(), TfrxFrameStyle::fsSolid) << row.what;
    }
    // The last formatted text object became the sample new ones copy.
    EXPECT_NE(form->SampleFormat()->Memo()->Font()->Style() & platform::fsBold, 0);
    EXPECT_EQ(form->SampleFormat()->Memo()->Frame()->Style(), TfrxFrameStyle::fsDash);

    // Memo2 keeps the sum of all rows: turned by 90, size 20 from the style since dropped, and the
    // dashed frame.
    const std::unique_ptr<TfrxReport> saved = Saved();
    auto* savedMemo = dynamic_cast<TfrxMemoView*>(saved->FindObject(QStringLiteral("Memo2")));
    EXPECT_EQ(savedMemo->Rotation(), 90);
    EXPECT_EQ(savedMemo->Font()->Size(), 20);
    EXPECT_EQ(savedMemo->Frame()->Style(), TfrxFrameStyle::fsDash);
}

TEST_F(FormattingToolbars, DialogButtonsEditTheFirstObjectAndApplyToAll)
{
    Open();
    TfrxMemoView* memo1 = Memo("Memo1");
    TfrxMemoView* memo2 = Memo("Memo2");
    // Only the first object gets this name, so the font dialog's starting font tells which object
    // it was taken from.
    memo1->Font()->SetName(QStringLiteral("Tahoma"));
    // The condition exists on Memo1 alone. After OK both objects must have exactly one, which
    // shows that the list is handed to Memo2 and is not added a second time to Memo1.
    TfrxHighlight* condition = memo1->Highlights()->Add();
    condition->SetCondition(QStringLiteral("Value > 10"));
    const struct {
        const char* button;
        std::function<void(QWidget&)> dialog;
        std::function<bool(TfrxMemoView*)> holds;
    } cases[] = {
        {"FontB", nullptr,
         [](TfrxMemoView* m) { return m->Font()->Name() == "Courier New" && m->Font()->Size() == 15; }},
        {"FrameEditB",
         [](QWidget& d) {
             // Turns on all four sides, which the check below reads as a frame type of 15.
             QTest::mouseClick(d.findChild<QToolButton*>(QStringLiteral("FrameAllB")), Qt::LeftButton);
             ClickOk(d);
         },
         [](TfrxMemoView* m) { return m->Frame()->Typ() == 15; }},
        {"FillEditB",
         [](QWidget& d) {
             // The second tab is the gradient fill, and choosing it is enough to change the fill
             // type when OK is pressed.
             d.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
             ClickOk(d);
         },
         [](TfrxMemoView* m) { return m->FillType() == TfrxFillType::ftGradient; }},
        {"HighlightB", [](QWidget& d) { ClickOk(d); },
         [](TfrxMemoView* m) {
             return m->Highlights()->Count() == 1 && m->Highlights()->Items(0)->Condition() == "Value > 10";
         }},
    };
    for (const auto& c : cases) {
        Select({memo1, memo2});
        form->SetModified(false);
        // The font case has no steps, because the prompt service answers that dialog without
        // showing it. Steps queued for it would find no modal widget and fail.
        if (c.dialog)
            OnModal(c.dialog);
        Click(c.button);
        EXPECT_TRUE(c.holds(memo1)) << c.button;
        EXPECT_TRUE(c.holds(memo2)) << c.button;
        EXPECT_TRUE(form->Modified()) << c.button;
    }
    // Has to be read before the font button is pressed again below, since each font dialog
    // overwrites the name.
    EXPECT_EQ(prompts->shownName, QStringLiteral("Tahoma")) << "the font dialog starts at the first object's font";

    // Cancelled dialogs change nothing.
    prompts->accept = false;
    // Both objects were given Courier New above, so a different name is needed for a wrongly
    // applied font to show up.
    memo2->Font()->SetName(QStringLiteral("Arial"));
    Select({memo1, memo2});
    form->SetModified(false);
    Click("FontB");
    // Rejecting ends the dialog's event loop without applying anything, so the frame type stays at
    // the 15 set earlier.
    OnModal([](QWidget& d) { static_cast<QDialog&>(d).reject(); });
    Click("FrameEditB");
    EXPECT_EQ(memo2->Font()->Name(), QStringLiteral("Arial"));
    EXPECT_EQ(memo2->Frame()->Typ(), 15);
    EXPECT_FALSE(form->Modified());
}

TEST_F(FormattingToolbars, TheFontButtonOfADotMatrixReportTogglesPrinterStyles)
{
    // Drops the template's page, so the report holds only the dot-matrix page and text object made
    // here when the window opens.
    report->Clear();
    report->SetDotMatrixReport(true);
    auto* page = new TfrxDMPPage(report.get());
    page->SetName(QStringLiteral("Page1"));
    auto* memo = new TfrxDMPMemoView(page);
    memo->SetName(QStringLiteral("DMPMemo1"));
    memo->SetFontStyle(fsxItalic);
    Open();
    // Each item toggles one style and the steps carry on from each other: italic becomes bold and
    // italic, then the italic item leaves bold, then 15 cpi is added to bold.
    const struct {
        const char* item;
        quint16 style;
    } steps[] = {{"BoldMI", fsxBold | fsxItalic}, {"ItalicMI", fsxBold}, {"N15cpiMI", fsxBold | fsx15cpi}};
    for (const auto& step : steps) {
        Select({memo});
        Click("FontB");
        auto* popup = Control<QMenu>("DMPPopup");
        ASSERT_TRUE(popup->isVisible()) << step.item;
        const QList<QAction*> items = popup->actions();
        // The first nine menu items stand in the order of the style bits. With only bold and
        // italic set, exactly those two may be checked, and this is read before the click changes
        // the style.
        for (int bit = 0; bit < 9; ++bit)
            EXPECT_EQ(items[bit]->isChecked(), (memo->FontStyle() & (1u << bit)) != 0) << step.item << " bit " << bit;
        ChooseItem("DMPPopup", step.item);
        EXPECT_EQ(memo->FontStyle(), step.style) << step.item;
    }
    EXPECT_TRUE(form->Modified());
}

TEST_F(FormattingToolbars, ExtraToolsBarRunsToolbarWizards)
{
    Open();
    EXPECT_FALSE(Control<QToolBar>("ExtraToolsTB")->isVisible()) << "no toolbar wizard, no bar";
    form.reset();

    // Registered between two windows, because the bar was seen hidden in the first one and has to
    // be filled when the second one opens.
    frxWizardCollection().Register(TToolbarTestWizard::StaticClassInfo(), nullptr, true);
    // The collection is shared by the whole program, so the entry is removed on each way out of
    // the test, including an early return from a failed check.
    const auto unregister =
        qScopeGuard([] { frxWizardCollection().Unregister(TToolbarTestWizard::StaticClassInfo()); });
    Open();
    EXPECT_TRUE(Control<QToolBar>("ExtraToolsTB")->isVisible());
    // The button's object name is the wizard's class name.
    QToolButton* tool = Control("TToolbarTestWizard");
    EXPECT_EQ(tool->toolTip(), QStringLiteral("Toolbar test wizard"));
    // A wizard that answers false must leave the window unmodified, and one that answers true must
    // mark it.
    const struct {
        bool answer;
        bool modified;
    } runs[] = {{false, false}, {true, true}};
    // Static counters keep their value between tests or repeated runs, so counting starts afresh
    // here.
    TToolbarTestWizard::runs = 0;
    for (const auto& run : runs) {
        TToolbarTestWizard::answer = run.answer;
        TToolbarTestWizard::ranFor = nullptr;
        form->SetModified(false);
        QTest::mouseClick(tool, Qt::LeftButton);
        // The wizard stores a pointer to the base class, so the window is converted to it before
        // the two are compared.
        EXPECT_EQ(TToolbarTestWizard::ranFor, static_cast<TfrxCustomDesigner*>(form.get()));
        EXPECT_EQ(form->Modified(), run.modified) << run.answer;
    }
    EXPECT_EQ(TToolbarTestWizard::runs, 2);
}

TEST_F(FormattingToolbars, TheFieldDropDownBindsATextObjectOfADataBand)
{
    // The dataset is linked to the band before the window opens. A text object on that band can
    // then offer its two fields.
    auto* customers = new TfrxUserDataSet(report.get());
    customers->SetName(QStringLiteral("Customers"));
    customers->SetUserName(QStringLiteral("Customers"));
    customers->Fields()->Add(QStringLiteral("Name"));
    customers->Fields()->Add(QStringLiteral("City"));
    static_cast<TfrxDataBand*>(report->FindObject(QStringLiteral("MasterData1")))->SetDataSet(customers);
    TfrxMemoView* memo2 = Memo("Memo2");
    // Names the first field, which is why the list is later expected to open at row 0.
    memo2->SetDataField(QStringLiteral("Name"));
    TfrxMemoView* memo3 = Memo("Memo3");
    auto* page = static_cast<TfrxReportPage*>(report->FindObject(QStringLiteral("Page1")));
    // The guide lies 14 units below the top of Memo3, so a mouse 13 units down is next to it,
    // while one 5 units down is well clear.
    page->HGuides()->Add(QString::number(memo3->AbsTop() + 14));
    Open();
    TDesignerWorkspace* ws = form->Workspace();
    // Turns an offset inside an object into a workspace pixel. At a scale of 1.5, an object at 100
    // with an offset of 60 gives (100 + 60) * 1.5 = 240.
    const auto at = [ws](const TfrxComponent* c, double dx, double dy) {
        return QPoint(qRound((c->AbsLeft() + dx) * ws->Scale()), qRound((c->AbsTop() + dy) * ws->Scale()));
    };
    // Where the mouse rests decides which text object shows the button.
    const struct {
        const char* memo;
        double dx, dy;
        // An empty name means that no object may show the button.
        const char* shows;
    } hovers[] = {
        {"Memo2", 60, 9, "Memo2"},
        {"Memo2", 118, 9, ""}, // the last 4 units belong to the object's edge
        {"Memo1", 50, 10, ""}, // a title band has no dataset
        {"Memo3", 100, 5, "Memo3"},
        {"Memo3", 100, 13, ""}, // a guide lies there
    };
    // A move to where the pointer already rests is no move: an earlier test
    // may have left it on the first place, so it starts off the objects.
    QTest::mouseMove(ws, QPoint(1, 1));
    for (const auto& h : hovers) {
        QTest::mouseMove(ws, at(Memo(h.memo), h.dx, h.dy));
        EXPECT_EQ(ws->FieldMemo(), h.shows[0] == '\0' ? nullptr : Memo(h.shows)) << h.memo << " + " << h.dx;
    }

    // A press beside the button selects as usual.
    QTest::mouseMove(ws, at(memo2, 60, 9));
    // The middle of the object is away from the button at its right end, so no list may open.
    QTest::mouseClick(ws, Qt::LeftButton, {}, at(memo2, 60, 12));
    EXPECT_EQ(ws->FieldPopup(), nullptr);
    // The press just made must not count, so the mark is cleared before the field is chosen.
    form->SetModified(false);
    // Eight units in from the right edge and eight down is where the button lies.
    QTest::mouseClick(ws, Qt::LeftButton, {}, at(memo2, memo2->Width() - 8, 8));
    ASSERT_NE(ws->FieldPopup(), nullptr);
    auto* list = ws->FieldPopup()->findChild<QListWidget*>(QStringLiteral("FieldsLB"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("City"));
    EXPECT_EQ(list->currentRow(), 0) << "the list opens at the object's field";
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(memo2->DataField(), QStringLiteral("City"));
    // The object had only a field name before; the pick also ties it to the dataset of its band.
    EXPECT_EQ(memo2->DataSet(), customers);
    EXPECT_TRUE(form->Modified());
    // The list goes away some time after the click, so the check is repeated while events are
    // processed and not made just once.
    QTRY_COMPARE(ws->FieldPopup(), nullptr);

    // Without the drop-fields option the press is an ordinary one.
    form->DropFields = false;
    QTest::mouseMove(ws, at(memo2, 60, 9));
    // The same spot opened the list a moment ago, so only the option can account for the
    // difference.
    QTest::mouseClick(ws, Qt::LeftButton, {}, at(memo2, memo2->Width() - 8, 8));
    EXPECT_EQ(ws->FieldPopup(), nullptr);

    QTest::mouseClick(Control("SaveB"), Qt::LeftButton);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Read as plain text and not loaded into a report, so the names of the written attributes are
    // checked as well as their values.
    const QByteArray xml = saved.readAll();
    EXPECT_TRUE(xml.contains(R"(Name="Memo2")")) << xml.constData();
    EXPECT_TRUE(xml.contains(R"(DataField="City")")) << xml.constData();
    EXPECT_TRUE(xml.contains(R"(DataSetName="Customers")")) << xml.constData();
}

} // namespace
