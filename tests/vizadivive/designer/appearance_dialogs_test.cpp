/*
 * Drives the frame, fill, format and highlight dialogs with simulated clicks and keys, then looks
 * at what ended up in a memo view. A typical test serialises the memo, runs the same steps once
 * with Cancel and once with OK, and compares: Cancel must leave the bytes equal, OK must bring the
 * edit across. Widgets are found by object name, so the names used here have to match those in the
 * dialogs. Error messages go to a recording object installed in SetUp and removed in TearDown, and
 * tables of cases call SetUp again to start from a fresh frame and fill.
 */
#include "platform/widgets/dialogs.h"
#include "platform/runtime/streams.h"
#include "vizadivive/designer/dialogs/appearance_dialogs.h"
#include "vizadivive/designer/window/designer_prompts.h"
#include "vizadivive/designer/window/designer_texts.h"
#include "vizadivive/designer/trees/pickers.h"
#include "vizadivive/model/components/memo_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;

// Records the error messages instead of showing them.
class RecordingPrompts : public TfrxDesignerPrompts {
public:
    void ErrorMessage(const QString& text) override { errors << text; }
    QStringList errors;
};

// Comparing the saved form saves going through the properties one by one: two equal results mean
// that nothing which is stored has changed.
QByteArray Attributes(TfrxComponent& object)
{
    platform::TMemoryStream stream;
    object.SaveToStream(stream);
    return stream.Bytes();
}

// A missing widget is reported as a failure with its name, but null is still returned, because
// gtest's ASSERT macros can't be used in a function that returns a value. Click and Type check for
// that null.
template <typename T>
T* Child(QWidget& dialog, const char* name)
{
    T* child = dialog.findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// The target is looked up as a plain QWidget, so one helper serves tool buttons, push buttons and
// check boxes. A name that isn't found has already failed in Child and is skipped here.
void Click(QWidget& dialog, const char* name)
{
    QWidget* button = Child<QWidget>(dialog, name);
    if (button == nullptr)
        return;
    // A check box takes clicks on its box and caption only.
    const bool checkBox = qobject_cast<QCheckBox*>(button) != nullptr;
    // x = 8 lands on the box at the left edge. The centre of a check box stretched by its layout
    // could fall to the right of the caption, where the click would be ignored.
    QTest::mouseClick(button, Qt::LeftButton, {}, checkBox ? QPoint(8, button->height() / 2) : button->rect().center());
}

// Replaces the text of an editable combo box by typing.
void Type(QWidget& dialog, const char* name, const QString& text)
{
    auto* box = Child<QComboBox>(dialog, name);
    if (box == nullptr)
        return;
    box->lineEdit()->selectAll();
    // The separate Backspace is what makes an empty text work: keyClicks with an empty string
    // sends no key, so selecting alone would leave the old text. The rest arrives key by key and
    // the dialog sees each step, so "1x" is "1" first.
    QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(box->lineEdit(), text);
}

class AppearanceDialogs : public ::testing::Test {
protected:
    // Table loops also call this directly, since gtest runs it only once per test. It restores
    // frame, fill and bounds but not text, formats or highlights; tests that need those set them
    // afterwards with SetFormats or SetConditions.
    void SetUp() override
    {
        frxDesignerTextsStartup();
        frxSetDesignerPrompts(&prompts);
        prompts.errors.clear();
        const TfrxFrame fresh;
        // Assigning a default frame wipes the sides and line settings of an earlier case, which
        // would otherwise be the starting point of the next one.
        memo.Frame()->Assign(&fresh);
        const TfrxBrushFill freshFill;
        memo.SetFill(&freshFill);
        memo.SetLeft(10);
        memo.SetTop(10);
        memo.SetWidth(100);
        memo.SetHeight(20);
        // One red dashed left side differs from the dialog's initial black solid line in both
        // colour and style, so a restyled line can be told from an untouched one.
        memo.Frame()->SetTyp(ftLeft);
        memo.Frame()->LeftLine()->SetColor(platform::clRed);
        memo.Frame()->LeftLine()->SetStyle(TfrxFrameStyle::fsDash);
    }
    // The installed pointer refers to a member of the fixture, so it has to be withdrawn before
    // that member is destroyed.
    void TearDown() override { frxSetDesignerPrompts(nullptr); }

    // Opens the frame dialog on the memo's frame as the frame property does,
    // runs the user's steps, and copies the frame back only on OK.
    void EditFrame(const std::function<void(TfrxFrameEditorForm&)>& steps, const char* closeWith)
    {
        TfrxFrameEditorForm dialog;
        dialog.SetFrame(memo.Frame());
        dialog.show();
        steps(dialog);
        Click(dialog, closeWith);
        // Both conditions count: a dialog that refused to close on bad input is still visible, and
        // a cancelled one is hidden with the result Rejected. In either case the memo keeps its
        // frame.
        if (dialog.isHidden() && dialog.result() == QDialog::Accepted)
            memo.Frame()->Assign(dialog.Frame());
        stillOpen = dialog.isVisible();
    }

    // Opens the fill dialog on the memo's fill as the fill property does and
    // writes the fill of the active tab back only on OK.
    void EditFill(const std::function<void(TfrxFillEditorForm&)>& steps, const char* closeWith)
    {
        TfrxFillEditorForm dialog;
        dialog.SetFill(memo.Fill());
        dialog.show();
        steps(dialog);
        Click(dialog, closeWith);
        // Fill() follows the active tab, so this can replace the memo's fill by one of another
        // class, for instance a gradient by a brush.
        if (dialog.isHidden() && dialog.result() == QDialog::Accepted)
            memo.SetFill(dialog.Fill());
    }

    RecordingPrompts prompts;
    // A small fixture object; SetUp puts its frame back for every case of a table.
    TfrxMemoView memo{nullptr};
    bool stillOpen = false;
};

} // namespace

TEST_F(AppearanceDialogs, FrameDialogWritesOnOkOnly)
{
    struct Case {
        const char* what;
        // Run twice per case, once before Cancel and once before OK, each time on a new dialog, so
        // the steps can't rely on anything from the first run.
        std::function<void(TfrxFrameEditorForm&)> steps;
        std::function<void(const TfrxFrame&)> expect;
    };
    const Case cases[] = {
        {"the top button adds the top side in the current line settings",
         [](TfrxFrameEditorForm& d) { Click(d, "FrameTopB"); },
         [](const TfrxFrame& f) {
             EXPECT_EQ(f.Typ(), ftLeft | ftTop);
             EXPECT_EQ(f.TopLine()->Style(), TfrxFrameStyle::fsSolid);
             // Adding the top side must not restyle the left one, which keeps its red.
             EXPECT_EQ(f.LeftLine()->Color(), platform::clRed);
         }},
        {"a typed width applies to the side clicked next",
         [](TfrxFrameEditorForm& d) {
             // The decimal sign typed is a comma, so "2,5" has to arrive as 2.5.
             Type(d, "LineWidthCB", QStringLiteral("2,5"));
             Click(d, "FrameBottomB");
         },
         [](const TfrxFrame& f) {
             EXPECT_EQ(f.Typ(), ftLeft | ftBottom);
             EXPECT_EQ(f.BottomLine()->Width(), 2.5);
         }},
        {"shadow on with a typed width",
         [](TfrxFrameEditorForm& d) {
             Click(d, "ShadowCB");
             Type(d, "ShadowWidthCB", QStringLiteral("7"));
         },
         [](const TfrxFrame& f) {
             EXPECT_TRUE(f.DropShadow());
             EXPECT_EQ(f.ShadowWidth(), 7);
         }},
    };
    for (const Case& c : cases) {
        SetUp();
        const QByteArray before = Attributes(memo);
        EditFrame(c.steps, "CancelB");
        EXPECT_EQ(Attributes(memo), before) << c.what << ": Cancel leaves the object as it was";
        // The same memo can be used again because the check above has just shown that Cancel left
        // it alone.
        EditFrame(c.steps, "OKB");
        SCOPED_TRACE(c.what);
        c.expect(*memo.Frame());
        // Guards against steps that have no effect: the Cancel check would then pass without
        // proving anything.
        EXPECT_NE(Attributes(memo), before) << c.what;
    }
}

TEST_F(AppearanceDialogs, FrameSideClickRestylesADifferentLineThenRemovesIt)
{
    EditFrame(
        [](TfrxFrameEditorForm& d) {
            auto* left = Child<QToolButton>(d, "FrameLeftB");
            ASSERT_TRUE(left->isChecked());
            // The button weighs the existing line against the current settings. The red dashed
            // line differs, so the first click rewrites it as black and solid and the button stays
            // down; the second click finds it equal and takes the side away.
            Click(d, "FrameLeftB");
            EXPECT_TRUE(left->isChecked()) << "a red dashed line is restyled, not removed";
            EXPECT_EQ(d.Frame()->LeftLine()->Color(), platform::clBlack);
            EXPECT_EQ(d.Frame()->LeftLine()->Style(), TfrxFrameStyle::fsSolid);
            Click(d, "FrameLeftB");
            EXPECT_FALSE(left->isChecked()) << "a line in the current settings is removed";
        },
        "OKB");
    EXPECT_EQ(memo.Frame()->Typ(), 0);
}

TEST_F(AppearanceDialogs, FrameSampleSidesToggleLikeTheButtons)
{
    EditFrame(
        [](TfrxFrameEditorForm& d) {
            auto* sample = Child<TfrxFrameSampleControl>(d, "FrameSample");
            // Half the width and 10 pixels down hits the top edge of the sample. The line just
            // added already has the current settings, so the second click there removes it and
            // only the left side remains.
            QTest::mouseClick(sample, Qt::LeftButton, {}, {sample->width() / 2, 10});
            EXPECT_EQ(d.Frame()->Typ(), ftLeft | ftTop);
            QTest::mouseClick(sample, Qt::LeftButton, {}, {sample->width() / 2, 10});
            EXPECT_EQ(d.Frame()->Typ(), ftLeft);
        },
        "OKB");
    EXPECT_EQ(memo.Frame()->Typ(), ftLeft);
}

TEST_F(AppearanceDialogs, AllSidesThenNoneKeepsTheLinesOfTheAllClick)
{
    EditFrame(
        [](TfrxFrameEditorForm& d) {
            Type(d, "LineWidthCB", QStringLiteral("3"));
            Click(d, "FrameAllB");
            // Clears the set of sides only. The four line objects keep width 3, black and solid
            // from the All click, including the left one that started red and dashed.
            Click(d, "FrameNoB");
        },
        "OKB");
    const TfrxFrame& f = *memo.Frame();
    EXPECT_EQ(f.Typ(), 0);
    for (const TfrxFrameLine* line : {f.LeftLine(), f.TopLine(), f.RightLine(), f.BottomLine()}) {
        EXPECT_EQ(line->Width(), 3);
        EXPECT_EQ(line->Color(), platform::clBlack);
        EXPECT_EQ(line->Style(), TfrxFrameStyle::fsSolid);
    }
}

TEST_F(AppearanceDialogs, FrameBadNumberKeepsTheDialogOpenAndTheObject)
{
    struct Case {
        const char* what;
        std::function<void(TfrxFrameEditorForm&)> steps;
        // Name of the combo box that must hold the focus after OK has been refused.
        const char* field;
    };
    const Case cases[] = {
        {"line width", [](TfrxFrameEditorForm& d) { Type(d, "LineWidthCB", QStringLiteral("wide")); }, "LineWidthCB"},
        {"a side click with a bad line width changes nothing",
         [](TfrxFrameEditorForm& d) {
             Type(d, "LineWidthCB", QStringLiteral("x"));
             Click(d, "FrameTopB");
             EXPECT_EQ(d.Frame()->Typ(), ftLeft);
             // Qt flips a checkable button by itself on a click, so the dialog has to put the
             // checked state back when it refuses the width.
             EXPECT_FALSE(Child<QToolButton>(d, "FrameTopB")->isChecked());
         },
         "LineWidthCB"},
        {"shadow width",
         [this](TfrxFrameEditorForm& d) {
             Click(d, "ShadowCB");
             // Typing nothing empties the field, which counts as unfinished rather than wrong
             // while the user is still editing. The "1x" below then sets width 1 with its first
             // key, and the failing second key leaves that value in place.
             Type(d, "ShadowWidthCB", QStringLiteral(""));
             EXPECT_TRUE(prompts.errors.isEmpty()) << "no message for an empty width while typing";
             Type(d, "ShadowWidthCB", QStringLiteral("1x"));
             EXPECT_EQ(d.Frame()->ShadowWidth(), 1) << "\"1x\" keeps the width of \"1\"";
         },
         "ShadowWidthCB"},
    };
    for (const Case& c : cases) {
        SetUp();
        prompts.errors.clear();
        const QByteArray before = Attributes(memo);
        // EditFrame doesn't fit here, because the dialog has to be inspected after OK while it is
        // still open.
        TfrxFrameEditorForm dialog;
        dialog.SetFrame(memo.Frame());
        dialog.show();
        c.steps(dialog);
        Click(dialog, "OKB");
        EXPECT_TRUE(dialog.isVisible()) << c.what;
        EXPECT_FALSE(prompts.errors.isEmpty()) << c.what << ": the conversion message is shown";
        auto* field = Child<QComboBox>(dialog, c.field);
        // An editable combo box can pass the focus on to its line edit, so either widget is
        // accepted. Focus together with selected text lets the user type a new number straight
        // away.
        EXPECT_TRUE(dialog.focusWidget() == field || dialog.focusWidget() == field->lineEdit()) << c.what;
        EXPECT_TRUE(field->lineEdit()->hasSelectedText()) << c.what;
        // The memo's own frame went into SetFrame, yet nothing typed may have reached it: the
        // dialog works on a copy.
        EXPECT_EQ(Attributes(memo), before) << c.what;
    }
}

TEST_F(AppearanceDialogs, FillDialogWritesOnOkOnly)
{
    struct Case {
        const char* what;
        std::function<void(TfrxFillEditorForm&)> steps;
        std::function<void(const TfrxView&)> expect;
    };
    const Case cases[] = {
        {"a brush style chosen from the list",
         [](TfrxFillEditorForm& d) {
             auto* styles = Child<QComboBox>(d, "BrushStyleCB");
             // An arrow key on a focused combo box changes its selection without opening the list,
             // so one Down goes from the fresh fill's style to the entry after it, bsClear.
             styles->setFocus();
             QTest::keyClick(styles, Qt::Key_Down);
         },
         [](const TfrxView& v) {
             auto* brush = dynamic_cast<const TfrxBrushFill*>(v.Fill());
             ASSERT_NE(brush, nullptr);
             EXPECT_EQ(brush->Style(), platform::TBrushStyle::bsClear);
         }},
        {"the glass tab with a typed blend and the hatch",
         [](TfrxFillEditorForm& d) {
             auto* tabs = Child<QTabWidget>(d, "PageControl1");
             // Tabs have no widget of their own to look up by name, so the click goes to the tab's
             // rectangle in the tab bar. Index 0 is the brush, 1 the gradient and 2 the glass tab.
             QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
             auto* blend = Child<QLineEdit>(d, "GlassBlendE");
             blend->selectAll();
             QTest::keyClicks(blend, QStringLiteral("0,25"));
             Click(d, "GlassHatchCB");
         },
         [](const TfrxView& v) {
             auto* glass = dynamic_cast<const TfrxGlassFill*>(v.Fill());
             // The class of the fill tells which tab was active when OK was clicked. ASSERT_NE
             // leaves the lambda before a null pointer could be used.
             ASSERT_NE(glass, nullptr);
             EXPECT_EQ(glass->Blend(), 0.25);
             EXPECT_TRUE(glass->Hatch());
         }},
    };
    for (const Case& c : cases) {
        SetUp();
        const QByteArray before = Attributes(memo);
        EditFill(c.steps, "CancelB");
        EXPECT_EQ(Attributes(memo), before) << c.what << ": Cancel leaves the object as it was";
        EditFill(c.steps, "OKB");
        SCOPED_TRACE(c.what);
        c.expect(memo);
        EXPECT_NE(Attributes(memo), before) << c.what;
    }
}

TEST_F(AppearanceDialogs, FillDialogOpensOnTheTabOfTheFillAndReturnsTheActiveOne)
{
    TfrxGradientFill gradient;
    gradient.SetStartColor(platform::clRed);
    memo.SetFill(&gradient);
    EditFill(
        [](TfrxFillEditorForm& d) {
            auto* tabs = Child<QTabWidget>(d, "PageControl1");
            // A gradient opens on its own tab. Clicking the brush tab, without editing anything
            // there, is enough to change the class of the fill that OK returns.
            EXPECT_EQ(tabs->currentIndex(), 1);
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
        },
        "OKB");
    auto* brush = dynamic_cast<const TfrxBrushFill*>(memo.Fill());
    ASSERT_NE(brush, nullptr) << "switching to the brush tab returns a brush fill";
    const TfrxBrushFill defaults;
    // An empty Diff means that no property differs from a new brush fill, so the red of the
    // gradient has not been carried over.
    EXPECT_EQ(brush->Diff(&defaults, QStringLiteral("Fill")), QString()) << "with the defaults";
}

TEST_F(AppearanceDialogs, SimpleFillOffersTheBrushTabOnly)
{
    TfrxFillEditorForm dialog;
    dialog.SetIsSimpleFill(true);
    auto* tabs = Child<QTabWidget>(dialog, "PageControl1");
    // isTabVisible reports the tab's own setting, so the dialog needn't be shown first. The other
    // tabs are hidden and not removed, which keeps the indexes 0 to 2 as they are.
    EXPECT_TRUE(tabs->isTabVisible(0));
    EXPECT_FALSE(tabs->isTabVisible(1));
    EXPECT_FALSE(tabs->isTabVisible(2));
}

TEST_F(AppearanceDialogs, FillBadBlendKeepsTheDialogOpenAndTheObject)
{
    TfrxGlassFill glass;
    memo.SetFill(&glass);
    const QByteArray before = Attributes(memo);
    TfrxFillEditorForm dialog;
    dialog.SetFill(memo.Fill());
    dialog.show();
    auto* blend = Child<QLineEdit>(dialog, "GlassBlendE");
    blend->setFocus();
    blend->selectAll();
    QTest::keyClicks(blend, QStringLiteral("half"));
    Click(dialog, "OKB");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(prompts.errors.size(), 1) << "the conversion message is shown";
    EXPECT_EQ(dialog.focusWidget(), blend);
    EXPECT_TRUE(blend->hasSelectedText());
    // The cast relies on the glass tab being active, which follows from opening the dialog on a
    // glass fill. 0.5 is the blend the fill had before anything was typed.
    EXPECT_EQ(static_cast<const TfrxGlassFill*>(dialog.Fill())->Blend(), 0.5) << "the previous blend stays";
    EXPECT_EQ(Attributes(memo), before);
}

namespace {

// A text object with the given text and stored formats numbered by their format string.
void SetFormats(TfrxMemoView& memo, const QString& text, int stored)
{
    memo.SetText(text);
    memo.Formats()->Clear();
    for (int i = 0; i < stored; ++i) {
        TfrxFormat* f = memo.Formats()->Add();
        // The numeric kind sets these apart from formats the dialog creates, which are text, and
        // "#0", "#1" and so on show which of the stored ones survived.
        f->SetKind(TfrxFormatKind::fkNumeric);
        f->SetFormatStr(QStringLiteral("#%1").arg(i));
        f->SetDecimalSeparator(QStringLiteral(","));
    }
}

// visualItemRect gives coordinates inside the viewport, so the click is sent there and not to the
// list itself. A failing row check ends only this helper; the calling test goes on.
void ClickItem(QListWidget* list, int row)
{
    ASSERT_LT(row, list->count());
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace

TEST_F(AppearanceDialogs, FormatDialogKeepsOneFormatPerExpression)
{
    struct Case {
        const char* what;
        QString text;
        int stored;
        int entries; // expressions listed
        int formats; // formats kept on OK
    };
    // The number of formats follows the number of expressions in both directions: five stored
    // shrink to three, one grows to three. Without any expression a single format remains, and the
    // expression box is empty and disabled.
    const Case cases[] = {
        {"three expressions, five stored", QStringLiteral("[A] and [B] or [C]"), 5, 3, 3},
        {"three expressions, one stored", QStringLiteral("[A] and [B] or [C]"), 1, 3, 3},
        {"a nested expression counts once", QStringLiteral("[A[1]] [B]"), 0, 2, 2},
        {"no expression: the display format alone", QStringLiteral("plain"), 3, 0, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        SetFormats(memo, c.text, c.stored);
        const QByteArray before = Attributes(memo);
        // Each button gets a new dialog. The listed expressions are checked both times, while the
        // format count is read only after the OK pass.
        for (const char* close : {"CancelB", "OKB"}) {
            TfrxFormatEditorForm dialog;
            dialog.SetMemo(&memo);
            dialog.show();
            auto* expressions = Child<QComboBox>(dialog, "ComboBox1");
            EXPECT_EQ(expressions->count(), c.entries) << c.what;
            EXPECT_EQ(expressions->isEnabled(), c.entries > 0) << c.what;
            Click(dialog, close);
        }
        EXPECT_EQ(memo.Formats()->Count(), c.formats) << c.what;
        if (c.stored > 0) {
            EXPECT_EQ(memo.Formats()->Items(0)->FormatStr(), QStringLiteral("#0")) << c.what << ": the first stays";
        }
        if (c.stored == 1) {
            // Only the row with one stored format and three expressions gets here, so index 2
            // exists and is a format the dialog added.
            EXPECT_EQ(memo.Formats()->Items(2)->Kind(), TfrxFormatKind::fkText) << c.what << ": new ones are defaults";
        }
        if (c.stored == c.formats) {
            EXPECT_EQ(Attributes(memo), before) << c.what;
        }
    }
}

TEST_F(AppearanceDialogs, FormatDialogCancelLeavesTheObject)
{
    SetFormats(memo, QStringLiteral("[A] [B]"), 2);
    const QByteArray before = Attributes(memo);
    TfrxFormatEditorForm dialog;
    dialog.SetMemo(&memo);
    dialog.show();
    // Row 0 is the text category, so with OK this click would turn a numeric format into text. Two
    // expressions match two stored formats, which keeps a change of count out of the comparison.
    ClickItem(Child<QListWidget>(dialog, "CategoryLB"), 0);
    Click(dialog, "CancelB");
    EXPECT_EQ(Attributes(memo), before);
}

TEST_F(AppearanceDialogs, FormatDialogEditsTheFormatOfEachExpression)
{
    SetFormats(memo, QStringLiteral("[A] [B]"), 0);
    TfrxFormatEditorForm dialog;
    dialog.SetMemo(&memo);
    dialog.show();
    auto* categories = Child<QListWidget>(dialog, "CategoryLB");
    auto* formats = Child<QListWidget>(dialog, "FormatLB");
    // Pairs of category row and number of sample formats. Row 0 is text and offers none; numeric,
    // date and time, and boolean follow.
    const std::pair<int, int> sizes[] = {{0, 0}, {1, 4}, {2, 7}, {3, 4}};
    for (const auto& [category, count] : sizes) {
        ClickItem(categories, category);
        EXPECT_EQ(formats->count(), count) << "category " << category;
    }
    // Relies on the loop ending with category 3, the boolean one, still selected.
    EXPECT_EQ(formats->item(1)->text(), QStringLiteral("否,是")) << "entries show their sample";

    ClickItem(categories, 1);
    ClickItem(formats, 1);
    EXPECT_EQ(Child<QLineEdit>(dialog, "FormatE")->text(), QStringLiteral("%2.2f"));
    // Two characters are typed on purpose: the finished format must hold the comma alone.
    QTest::keyClicks(Child<QLineEdit>(dialog, "SeparatorE"), QStringLiteral(",;"));

    // The second expression gets a date format; the first keeps its edit.
    auto* expressions = Child<QComboBox>(dialog, "ComboBox1");
    expressions->setFocus();
    QTest::keyClick(expressions, Qt::Key_Down);
    ClickItem(categories, 2);
    ClickItem(formats, 3);
    // Moving back has to keep the date format for the second expression and load the numeric one
    // of the first again, including the selected row in both lists.
    QTest::keyClick(expressions, Qt::Key_Up);
    EXPECT_EQ(Child<QLineEdit>(dialog, "FormatE")->text(), QStringLiteral("%2.2f")) << "switching back shows it";
    EXPECT_EQ(categories->currentRow(), 1);
    EXPECT_EQ(formats->currentRow(), 1);
    Click(dialog, "OKB");

    // The memo started without stored formats, so both were created through the dialog and stand
    // in the order of the expressions.
    ASSERT_EQ(memo.Formats()->Count(), 2);
    const TfrxFormat& first = *memo.Formats()->Items(0);
    EXPECT_EQ(first.Kind(), TfrxFormatKind::fkNumeric);
    EXPECT_EQ(first.FormatStr(), QStringLiteral("%2.2f"));
    EXPECT_EQ(first.DecimalSeparator(), QStringLiteral(",")) << "one character";
    const TfrxFormat& second = *memo.Formats()->Items(1);
    EXPECT_EQ(second.Kind(), TfrxFormatKind::fkDateTime);
    EXPECT_EQ(second.FormatStr(), QStringLiteral("hh:mm"));
}

TEST_F(AppearanceDialogs, FormatTextCategoryEmptiesFormatAndSeparators)
{
    SetFormats(memo, QStringLiteral("[A]"), 1);
    // SetFormats fills the format string and the decimal separator. With this one all three texts
    // start non-empty, so finding them empty later shows that choosing the text category cleared
    // them.
    memo.Formats()->Items(0)->SetThousandSeparator(QStringLiteral("."));
    TfrxFormatEditorForm dialog;
    dialog.SetMemo(&memo);
    dialog.show();
    ClickItem(Child<QListWidget>(dialog, "CategoryLB"), 0);
    EXPECT_FALSE(Child<QLineEdit>(dialog, "FormatE")->isEnabled());
    Click(dialog, "OKB");
    const TfrxFormat& f = *memo.Formats()->Items(0);
    EXPECT_EQ(f.Kind(), TfrxFormatKind::fkText);
    EXPECT_EQ(f.FormatStr(), QString());
    EXPECT_EQ(f.DecimalSeparator(), QString());
    EXPECT_EQ(f.ThousandSeparator(), QString());
}

TEST_F(AppearanceDialogs, HostedFormatControlsWriteOnlyWhenTheHostSaysOk)
{
    SetFormats(memo, QStringLiteral("[A]"), 1);
    const QByteArray before = Attributes(memo);
    for (int result : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
        QWidget host;
        // The host becomes the layout's parent and deletes it, so no pointer is kept.
        new QVBoxLayout(&host);
        TfrxFormatEditorForm dialog;
        dialog.SetMemo(&memo);
        // Moves the dialog's widgets into another window, which is why lookups go through the host
        // from here on.
        dialog.HostControls(&host);
        host.show();
        auto* categories = host.findChild<QListWidget*>(QStringLiteral("CategoryLB"));
        ASSERT_NE(categories, nullptr) << "the controls live in the host";
        ClickItem(categories, 3);
        // Plays the part of the host's OK or Cancel: only Accepted writes the edit to the memo.
        // The widgets also return to the dialog, which has to happen before the host is destroyed,
        // since a QWidget deletes the children it still has.
        dialog.UnhostControls(result);
        EXPECT_EQ(host.findChild<QListWidget*>(QStringLiteral("CategoryLB")), nullptr) << "and go back";
    }
    EXPECT_NE(Attributes(memo), before);
    EXPECT_EQ(memo.Formats()->Items(0)->Kind(), TfrxFormatKind::fkBoolean);
}

namespace {

// Makes one highlight per condition and leaves its other settings at their defaults. A list with
// one empty string gives a single highlight without a condition.
void SetConditions(TfrxMemoView& memo, const QStringList& conditions)
{
    memo.Highlights()->Clear();
    for (const QString& condition : conditions)
        memo.Highlights()->Add()->SetCondition(condition);
}

// Keeps the stored order, so a move made in the dialog shows up in a plain list comparison.
QStringList Conditions(const TfrxMemoView& memo)
{
    QStringList out;
    for (int i = 0; i < memo.Highlights()->Count(); ++i)
        out << memo.Highlights()->Items(i)->Condition();
    return out;
}

// Reads what the user sees, which can differ from Conditions: a lone empty condition is stored but
// not listed.
QStringList Entries(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

TEST_F(AppearanceDialogs, HighlightDialogEditsTheConditionList)
{
    struct Case {
        const char* what;
        QStringList stored;
        QStringList answers; // what the expression dialog returns, in order
        std::function<void(QDialog&)> steps;
        // Rows shown after the steps, just before the dialog is closed.
        QStringList listed;
        QStringList result; // the object's conditions after OK
    };
    const QStringList abc = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    const Case cases[] = {
        {"add asks from \"Value = 0\"",
         {QString()},
         {QStringLiteral("<Value> > 5")},
         [](QDialog& d) { Click(d, "AddB"); },
         {QStringLiteral("<Value> > 5")},
         {QStringLiteral("<Value> > 5")}},
        {"a cancelled add adds nothing", abc, {QString()}, [](QDialog& d) { Click(d, "AddB"); }, abc, abc},
        {"edit replaces the selected condition",
         abc,
         {QStringLiteral("X")},
         [](QDialog& d) {
             // Row 1 is B, so the answer X takes its place and the neighbours stay.
             ClickItem(Child<QListWidget>(d, "HighlightsLB"), 1);
             Click(d, "EditB");
         },
         {QStringLiteral("A"), QStringLiteral("X"), QStringLiteral("C")},
         {QStringLiteral("A"), QStringLiteral("X"), QStringLiteral("C")}},
        {"the last moved up becomes second to last",
         abc,
         {},
         [](QDialog& d) {
             ClickItem(Child<QListWidget>(d, "HighlightsLB"), 2);
             Click(d, "UpB");
             EXPECT_EQ(Child<QListWidget>(d, "HighlightsLB")->currentRow(), 1) << "the moved entry stays selected";
         },
         {QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("B")},
         {QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("B")}},
        {"the first moved down",
         abc,
         {},
         [](QDialog& d) {
             // Nothing is clicked first: the dialog opens with the first entry selected, which can
             // move down but not up.
             EXPECT_FALSE(Child<QToolButton>(d, "UpB")->isEnabled());
             Click(d, "DownB");
         },
         {QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")},
         {QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")}},
        {"deleting the last selects the one before",
         abc,
         {},
         [](QDialog& d) {
             ClickItem(Child<QListWidget>(d, "HighlightsLB"), 2);
             Click(d, "DeleteB");
             EXPECT_EQ(Child<QListWidget>(d, "HighlightsLB")->currentRow(), 1);
         },
         {QStringLiteral("A"), QStringLiteral("B")},
         {QStringLiteral("A"), QStringLiteral("B")}},
        {"deleting every entry still keeps one empty highlight",
         {QStringLiteral("A")},
         {},
         [](QDialog& d) {
             Click(d, "DeleteB");
             EXPECT_FALSE(Child<QPushButton>(d, "DeleteB")->isEnabled());
             EXPECT_FALSE(Child<QCheckBox>(d, "VisibleCB")->isEnabled());
         },
         {},
         {QString()}},
        {"an only empty condition is not listed and comes back", {QString()}, {}, [](QDialog&) {}, {}, {QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        SetConditions(memo, c.stored);
        const QByteArray before = Attributes(memo);
        for (const char* close : {"CancelB", "OKB"}) {
            // Each pass gets its own copy, because takeFirst uses the answers up and the OK pass
            // needs the same ones as the Cancel pass. It is declared before the dialog, whose
            // callback refers to it, and so outlives it.
            QStringList answers = c.answers;
            TfrxHighlightEditorForm dialog;
            dialog.SetMemoView(&memo);
            // Takes the place of the expression dialog: it receives the starting text and returns
            // the new condition, where an empty string means the user cancelled. Running out of
            // answers counts as cancelling too.
            dialog.InsertExpression = [&answers](const QString& text) {
                EXPECT_FALSE(text.isEmpty()) << "the dialog starts from a text";
                return answers.isEmpty() ? QString() : answers.takeFirst();
            };
            dialog.show();
            c.steps(dialog);
            EXPECT_EQ(Entries(Child<QListWidget>(dialog, "HighlightsLB")), c.listed);
            Click(dialog, close);
            // Both are plain character pointers, so == on them would compare addresses; the
            // wrappers compare the characters.
            if (QLatin1String(close) == QLatin1String("CancelB")) {
                EXPECT_EQ(Attributes(memo), before) << "Cancel leaves the object as it was";
            }
        }
        EXPECT_EQ(Conditions(memo), c.result);
    }
}

TEST_F(AppearanceDialogs, HighlightApplyFlagsEnableTheirButtons)
{
    SetConditions(memo, {QStringLiteral("A")});
    // Expected values come from a default highlight and its negation, so the test holds whichever
    // way the flags start.
    const TfrxHighlight defaults;
    TfrxHighlightEditorForm dialog;
    dialog.SetMemoView(&memo);
    dialog.show();
    auto* fillB = Child<QToolButton>(dialog, "FillB");
    EXPECT_EQ(fillB->isEnabled(), defaults.ApplyFill());
    Click(dialog, "FillCB");
    EXPECT_EQ(fillB->isEnabled(), !defaults.ApplyFill()) << "the flag enables its button";
    Click(dialog, "VisibleCB");
    Click(dialog, "OKB");
    const TfrxHighlight& h = *memo.Highlights()->Items(0);
    EXPECT_EQ(h.ApplyFill(), !defaults.ApplyFill());
    // The frame flag was never clicked and must come through OK as it was.
    EXPECT_EQ(h.ApplyFrame(), defaults.ApplyFrame());
    EXPECT_EQ(h.Visible(), !defaults.Visible());
}

namespace {

// Answers the font dialog with a bold font of the given name, or cancels.
class FontPrompts : public platform::TPromptService {
public:
    // An empty answer acts as Cancel and leaves the dialog's font untouched. Otherwise the choice
    // is written into the dialog object itself, and true tells the caller that it was confirmed.
    bool ExecuteFontDialog(platform::TFontDialog& dialog) override
    {
        ++asked;
        // Options() is a bit set and fdForceFontExist the position of a bit in it, hence the
        // shift.
        forceExist = dialog.Options() & (1u << platform::fdForceFontExist);
        if (answer.isEmpty())
            return false;
        dialog.Font()->SetName(answer);
        dialog.Font()->SetStyle(platform::fsBold);
        return true;
    }
    QString answer;
    int asked = 0;
    bool forceExist = false;
};

// Runs steps on the modal dialog that opens next.
template <typename Dialog>
void OnNextModal(std::function<void(Dialog&)> steps)
{
    // Must be queued before the click that opens the dialog, because that click doesn't return
    // until the modal dialog closes. The zero timer fires inside the dialog's own event loop, when
    // it is the active modal widget. The steps are captured by value, since this function has
    // returned by then, and they have to end by closing the dialog.
    QTimer::singleShot(0, [steps] {
        auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        steps(*dialog);
    });
}

} // namespace

TEST_F(AppearanceDialogs, HighlightStyleButtonsOpenTheirDialogsAndKeepCancelledOnes)
{
    struct Case {
        const char* what;
        const char* apply; // the check box that enables the button
        const char* button;
        std::function<void(bool confirm)> answer; // set up before the click
        std::function<void(const TfrxHighlight&, bool confirmed)> expect;
    };
    auto fontPrompts = std::make_unique<FontPrompts>();
    // Ownership passes to the prompt service on the next line, so this plain pointer is kept for
    // setting answers and reading flags while the object is installed.
    FontPrompts* fonts = fontPrompts.get();
    auto previous = platform::SetPromptService(std::move(fontPrompts));
    const TfrxHighlight defaults;
    const Case cases[] = {
        {"frame", "FrameCB", "FrameB",
         [](bool confirm) {
             OnNextModal<TfrxFrameEditorForm>([confirm](TfrxFrameEditorForm& d) {
                 Click(d, "FrameAllB");
                 Click(d, confirm ? "OKB" : "CancelB");
             });
         },
         [&defaults](const TfrxHighlight& h, bool confirmed) {
             // The All button gives the four sides; after Cancel the sides must equal those of an
             // untouched highlight.
             EXPECT_EQ(h.Frame()->Typ(), confirmed ? ftLeft | ftRight | ftTop | ftBottom : defaults.Frame()->Typ());
         }},
        {"fill", "FillCB", "FillB",
         [](bool confirm) {
             OnNextModal<TfrxFillEditorForm>([confirm](TfrxFillEditorForm& d) {
                 auto* tabs = Child<QTabWidget>(d, "PageControl1");
                 // Tab 1 is the gradient, so a confirmed dialog can be recognised by the class of
                 // the fill alone.
                 QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
                 Click(d, confirm ? "OKB" : "CancelB");
             });
         },
         [](const TfrxHighlight& h, bool confirmed) {
             EXPECT_EQ(dynamic_cast<const TfrxGradientFill*>(h.Fill()) != nullptr, confirmed);
         }},
        {"font", "FontCB", "FontB",
         [fonts](bool confirm) { fonts->answer = confirm ? QStringLiteral("Serif") : QString(); },
         [&defaults](const TfrxHighlight& h, bool confirmed) {
             EXPECT_EQ(h.Font()->Style(), confirmed ? quint8(platform::fsBold) : defaults.Font()->Style());
         }},
    };
    for (const Case& c : cases) {
        for (bool confirm : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (confirm ? " confirmed" : " cancelled"));
            // Building the highlight anew puts frame, fill and font back to their defaults, so a
            // confirmed round has no effect on the next one.
            SetConditions(memo, {QStringLiteral("A")});
            TfrxHighlightEditorForm dialog;
            dialog.SetMemoView(&memo);
            dialog.show();
            auto* button = Child<QToolButton>(dialog, c.button);
            // A flag may already be on by default, and clicking its check box would then disable
            // the button.
            if (!button->isEnabled())
                Click(dialog, c.apply);
            ASSERT_TRUE(button->isEnabled());
            // For frame and fill this queues the steps for the dialog that the next click opens;
            // for the font it sets the reply. Either way it has to come before the click.
            c.answer(confirm);
            Click(dialog, c.button);
            // The outer dialog is confirmed in both rounds, so the only difference is how the
            // inner dialog was closed.
            Click(dialog, "OKB");
            c.expect(*memo.Highlights()->Items(0), confirm);
        }
    }
    // Read before the earlier service is put back, as the pointer is only good while its object is
    // installed.
    EXPECT_TRUE(fonts->forceExist) << "only fonts that exist";
    platform::SetPromptService(std::move(previous));
}

TEST_F(AppearanceDialogs, HostedHighlightControlsWriteOnlyWhenTheHostSaysOk)
{
    SetConditions(memo, {QStringLiteral("A"), QStringLiteral("B")});
    const QByteArray before = Attributes(memo);
    for (int result : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
        QWidget host;
        new QVBoxLayout(&host);
        TfrxHighlightEditorForm dialog;
        dialog.SetMemoView(&memo);
        dialog.HostControls(&host);
        host.show();
        auto* list = host.findChild<QListWidget*>(QStringLiteral("HighlightsLB"));
        ASSERT_NE(list, nullptr) << "the controls live in the host";
        // On the second pass this also shows that the rejected move did not stick.
        EXPECT_EQ(Entries(list), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        // The button now lives in the host, so the lookup starts there. The first entry is
        // selected on opening, so Down turns A, B into B, A.
        Click(host, "DownB");
        dialog.UnhostControls(result);
        if (result == QDialog::Rejected) {
            EXPECT_EQ(Attributes(memo), before);
        }
    }
    EXPECT_EQ(Conditions(memo), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
}
