/*
 * Drives the designer's options dialog, and at the end its about window, with simulated mouse and
 * key input and checks what reaches the settings. Most option tests pass starting settings, a grid
 * type and a function of user steps to the fixture's Edit, which loads the dialog, runs the steps,
 * clicks a closing button and applies the result only after OK. Edit returns settings that were
 * written to ini text and read again, so comparisons see the stored form. Error messages and
 * colour dialogs go to recording classes, which have to be installed before a dialog needs them.
 */
#include "platform/widgets/dialogs.h"
#include "platform/runtime/ini_files.h"
#include "vizadivive/designer/dialogs/about_window.h"
#include "vizadivive/designer/dialogs/appearance_dialogs.h"
#include "vizadivive/designer/window/designer_prompts.h"
#include "vizadivive/designer/window/designer_texts.h"
#include "vizadivive/designer/dialogs/options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;

// Collects error texts in order, so a test can check both the wording and the number of messages.
// SetUp installs it for the length of one test.
class RecordingPrompts : public TfrxDesignerPrompts {
public:
    void ErrorMessage(const QString& text) override { errors << text; }
    QStringList errors;
};

// Answers the colour dialog with a fixed colour and keeps what it was shown.
class ColorAnswer : public platform::TPromptService {
public:
    explicit ColorAnswer(platform::TColor answer) : answer_(answer) {}
    bool ExecuteColorDialog(platform::TColorDialog& dialog) override
    {
        // The three values are copied before SetColor, which replaces the colour the dialog was
        // opened with.
        customColors = dialog.CustomColors()->Text();
        startColor = dialog.Color();
        // cdFullOpen is a bit position within the option set, so it is shifted into a mask before
        // testing.
        fullOpen = dialog.Options() & (1u << platform::cdFullOpen);
        dialog.SetColor(answer_);
        return true;
    }
    QString customColors;
    platform::TColor startColor = 0;
    bool fullOpen = false;

private:
    platform::TColor answer_;
};

// findChild needs both the object name and the type to match. EXPECT_NE is used because the
// ASSERT_ macros return without a value and so do not compile here; after a mismatch the caller
// receives null.
template <typename T>
T* Child(QWidget& dialog, const char* name)
{
    T* child = dialog.findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

void Click(QWidget& dialog, const char* name)
{
    QWidget* w = Child<QWidget>(dialog, name);
    if (w == nullptr)
        return;
    // Check boxes and radio buttons react only on the indicator and its label, and the centre of a
    // wide one may lie past the text. The click therefore goes 8 pixels from the left edge; other
    // widgets are clicked in the middle.
    const bool box = qobject_cast<QCheckBox*>(w) != nullptr || qobject_cast<QRadioButton*>(w) != nullptr;
    QTest::mouseClick(w, Qt::LeftButton, {}, box ? QPoint(8, w->height() / 2) : w->rect().center());
}

// Replaces an edit's or an editable box's text by typing.
void Type(QWidget& dialog, const char* name, const QString& text)
{
    QWidget* w = Child<QWidget>(dialog, name);
    if (w == nullptr)
        return;
    QLineEdit* edit = qobject_cast<QLineEdit*>(w);
    // A widget that is not a line edit has to be an editable combo box, since lineEdit() returns
    // null for a combo box that cannot be edited.
    if (edit == nullptr)
        edit = qobject_cast<QComboBox*>(w)->lineEdit();
    // Selecting everything and pressing Backspace empties the field even when text is empty, where
    // keyClicks would send no key at all. The blank CodeWindowSizeCB case depends on this.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// The settings as the designer keeps them, written and read back.
TfrxDesignerSettings ThroughStore(const TfrxDesignerSettings& settings)
{
    // Only the text passes from the first ini object to the second, so a setting that Write or
    // Read leaves out cannot survive through shared memory.
    platform::TMemIniFile ini{QString()};
    settings.Write(ini);
    platform::TMemIniFile reread{QString()};
    reread.SetText(ini.Text());
    return TfrxDesignerSettings::Read(reread);
}

class OptionsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        frxDesignerTextsStartup();
        // The global keeps a plain pointer to a fixture member, so TearDown has to clear it before
        // the fixture is destroyed.
        frxSetDesignerPrompts(&prompts);
    }
    void TearDown() override { frxSetDesignerPrompts(nullptr); }

    // Shows the dialog on settings as the options command does, runs the
    // user's steps, closes with the named button and, after OK, takes the
    // options back into the stored settings.
    TfrxDesignerSettings Edit(TfrxDesignerSettings settings, TfrxGridType grid,
                              const std::function<void(TfrxOptionsEditor&)>& steps, const char* closeWith = "OKB")
    {
        TfrxOptionsEditor dialog;
        // Resets the local settings that Edit later applies to and returns. If the dialog then
        // closes with OK, Apply writes the dialog's values over these defaults.
        dialog.OnRestoreDefaults = [&] {
            ++restored;
            settings = TfrxDesignerSettings();
        };
        dialog.Load(settings, grid, true);
        dialog.show();
        steps(dialog);
        Click(dialog, closeWith);
        // Visibility is kept in the fixture because the dialog is destroyed when Edit returns.
        stillOpen = dialog.isVisible();
        // After Cancel, or when OK was refused, Apply is skipped and the settings come back as
        // they went in, apart from a reset through OnRestoreDefaults.
        if (!stillOpen && dialog.result() == QDialog::Accepted)
            dialog.Apply(settings);
        return ThroughStore(settings);
    }

    RecordingPrompts prompts;
    // State of the latest Edit call: true when the closing button did not close the dialog.
    bool stillOpen = false;
    // Counts how often the dialog asked for defaults during the test.
    int restored = 0;
};

// Starting values for the tests. The four grid steps all differ, so a field wired to the wrong
// step shows up in the comparison.
TfrxDesignerSettings Custom()
{
    TfrxDesignerSettings s;
    s.Units = 1;
    s.GridSize1 = 0.25;
    s.GridSize2 = 0.2;
    s.GridSize3 = 8;
    s.GridSize4 = 5;
    s.BandsGap = 6;
    s.MemoFontSize = 12;
    s.WorkspaceColor = platform::clYellow;
    return s;
}

// Applies each case's steps to Custom() and compares the complete ini text with the expected one.
// This also catches an option that changed although the steps did not touch it.
TEST_F(OptionsDialog, EditedOptionsReachTheStoredSettings)
{
    struct Case {
        const char* what;
        TfrxGridType grid;
        std::function<void(TfrxOptionsEditor&)> steps;
        // Changes the expected settings, which start as Custom(); it asserts nothing itself.
        std::function<void(TfrxDesignerSettings&)> expect;
    };
    const Case cases[] = {
        {"units and every grid step on a report page", TfrxGridType::gt1cm,
         [](TfrxOptionsEditor& d) {
             Click(d, "PixelsRB");
             // Both decimal signs have to be read: "0,5" with a comma becomes 0.5 here, and
             // "0.125" with a point becomes 0.125 in the next field.
             Type(d, "CME", QStringLiteral("0,5"));
             Type(d, "InchesE", QStringLiteral("0.125"));
             Type(d, "PixelsE", QStringLiteral("10"));
             Type(d, "DialogFormE", QStringLiteral("6"));
         },
         [](TfrxDesignerSettings& s) {
             s.Units = 2;
             s.GridSize1 = 0.5;
             s.GridSize2 = 0.125;
             s.GridSize3 = 10;
             s.GridSize4 = 6;
         }},
        {"on a dialog page only the dialog step changes", TfrxGridType::gtDialog,
         [](TfrxOptionsEditor& d) {
             // On a dialog page the units and the other steps are disabled, so the expected result
             // keeps Custom()'s values for them and changes only GridSize4.
             EXPECT_FALSE(Child<QWidget>(d, "CMRB")->isEnabled());
             EXPECT_FALSE(Child<QWidget>(d, "PixelsE")->isEnabled());
             Type(d, "DialogFormE", QStringLiteral("8"));
         },
         [](TfrxDesignerSettings& s) { s.GridSize4 = 8; }},
        {"a character page offers no units either", TfrxGridType::gtChar,
         [](TfrxOptionsEditor& d) { EXPECT_FALSE(Child<QWidget>(d, "InchesRB")->isEnabled()); },
         [](TfrxDesignerSettings&) {}},
        {"check boxes", TfrxGridType::gt1cm,
         [](TfrxOptionsEditor& d) {
             // One click flips each box, so the expected values are the opposites of those in
             // Custom(). EditAfterInsert, for example, goes from false to true.
             for (const char* box : {"ShowGridCB", "AlignGridCB", "EditAfterInsCB", "BandsCaptionsCB", "DropFieldsCB",
                                     "StartupCB", "FreeBandsCB", "ObjectFontCB", "LCDCB"})
                 Click(d, box);
         },
         [](TfrxDesignerSettings& s) {
             s.ShowGrid = false;
             s.GridAlign = false;
             s.EditAfterInsert = true;
             s.ShowBandCaptions = false;
             s.DropFields = false;
             s.ShowStartup = false;
             s.FreeBands = true;
             s.UseObjectFont = false;
             s.GridLCD = true;
         }},
        {"fonts, sizes and the band gap", TfrxGridType::gt1cm,
         [](TfrxOptionsEditor& d) {
             Type(d, "CodeWindowFontCB", QStringLiteral("Liberation Mono"));
             Type(d, "CodeWindowSizeCB", QStringLiteral("14"));
             Type(d, "MemoEditorFontCB", QStringLiteral("DejaVu Sans"));
             Type(d, "MemoEditorSizeCB", QStringLiteral("9"));
             Type(d, "GapE", QStringLiteral("12"));
         },
         [](TfrxDesignerSettings& s) {
             s.ScriptFontName = QStringLiteral("Liberation Mono");
             s.ScriptFontSize = 14;
             s.MemoFontName = QStringLiteral("DejaVu Sans");
             s.MemoFontSize = 9;
             s.BandsGap = 12;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfrxDesignerSettings expected = Custom();
        c.expect(expected);
        const TfrxDesignerSettings got = Edit(Custom(), c.grid, c.steps);
        // A refused value would leave the dialog open with nothing applied. Stopping here reports
        // that cause instead of a puzzling difference in the ini text.
        ASSERT_FALSE(stillOpen);
        platform::TMemIniFile a{QString()}, b{QString()};
        // The expected settings take the same trip through the store as the result of Edit, so any
        // rounding or formatting done there affects both sides equally.
        ThroughStore(expected).Write(a);
        got.Write(b);
        EXPECT_EQ(b.Text(), a.Text());
    }
}

// Makes valid changes and closes with CancelB; the ini text has to match that of the untouched
// starting settings.
TEST_F(OptionsDialog, CancelKeepsTheSettings)
{
    platform::TMemIniFile a{QString()}, b{QString()};
    ThroughStore(Custom()).Write(a);
    Edit(
        Custom(), TfrxGridType::gt1cm,
        [](TfrxOptionsEditor& d) {
            Click(d, "CMRB");
            Type(d, "GapE", QStringLiteral("30"));
        },
        "CancelB")
        .Write(b);
    EXPECT_EQ(b.Text(), a.Text());
}

TEST_F(OptionsDialog, ABadNumberKeepsTheDialogOpenAndWritesNothing)
{
    // A message pattern with two places, filled by arg with the lower and the upper bound. It can
    // be looked up here because SetUp has already loaded the designer texts.
    const QString outside = frxDesignerText(QStringLiteral("dsGridOutOfRange"), QString());
    // The first five entries fail conversion: a fraction such as 4.5 is refused in the
    // whole-number field GapE, and so is an empty size. The others are readable numbers just
    // outside their range, such as 201 where 200 is the upper bound.
    const struct {
        const char* field;
        const char* text;
        QString message;
    } cases[] = {
        {"DialogFormE", "abc", QStringLiteral("'abc' is not a valid floating point value")},
        {"CME", "1x", QStringLiteral("'1x' is not a valid floating point value")},
        {"GapE", "4.5", QStringLiteral("'4.5' is not a valid integer value")},
        {"CodeWindowSizeCB", "", QStringLiteral("'' is not a valid integer value")},
        {"MemoEditorSizeCB", "big", QStringLiteral("'big' is not a valid integer value")},
        // Grid steps past their bounds.
        {"CME", "0.001", outside.arg(QStringLiteral("0.01"), QStringLiteral("5"))},
        {"InchesE", "2.5", outside.arg(QStringLiteral("0.01"), QStringLiteral("2"))},
        {"PixelsE", "201", outside.arg(QStringLiteral("1"), QStringLiteral("200"))},
        {"DialogFormE", "0.5", outside.arg(QStringLiteral("1"), QStringLiteral("200"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        prompts.errors.clear();
        QWidget* focused = nullptr;
        TfrxDesignerSettings settings = Custom();
        {
            // The dialog is opened here rather than through Edit because the focus has to be
            // examined while it is still alive.
            TfrxOptionsEditor dialog;
            dialog.Load(settings, TfrxGridType::gt1cm, true);
            dialog.show();
            // QApplication::focusWidget() returns null unless one of the application's windows is
            // active.
            QApplication::setActiveWindow(&dialog);
            Click(dialog, "InchesRB");
            // A valid edit made before the bad one. In the PixelsE case the next call replaces 16
            // with 201, so the bad value is still the one that OK meets.
            Type(dialog, "PixelsE", QStringLiteral("16"));
            Type(dialog, c.field, QString::fromLatin1(c.text));
            Click(dialog, "OKB");
            EXPECT_TRUE(dialog.isVisible());
            focused = QApplication::focusWidget();
            QWidget* field = Child<QWidget>(dialog, c.field);
            // In an editable combo box the focus may sit on the inner line edit, whose parent is
            // the named field, so either widget is accepted.
            EXPECT_TRUE(focused == field || focused->parentWidget() == field);
        }
        // Comparing the whole list also proves that one click on OK gave exactly one message.
        EXPECT_EQ(prompts.errors, QStringList{c.message});
    }
}

TEST_F(OptionsDialog, ColourButtonsStartAtTheHeldColourWithTheButtonFaceAsCustomColour)
{
    auto answer = std::make_unique<ColorAnswer>(platform::clNavy);
    // Ownership moves to the prompt service on the next line, so this plain pointer may be read
    // only until the previous service is put back.
    ColorAnswer* seen = answer.get();
    auto previous = platform::SetPromptService(std::move(answer));
    const TfrxDesignerSettings got =
        Edit(Custom(), TfrxGridType::gt1cm, [](TfrxOptionsEditor& d) { Click(d, "WorkspaceB"); });
    EXPECT_EQ(seen->customColors, QStringLiteral("ColorA=F0F0F0\r\n"));
    EXPECT_EQ(seen->startColor, platform::clYellow);
    EXPECT_TRUE(seen->fullOpen);
    platform::SetPromptService(std::move(previous));
    EXPECT_EQ(got.WorkspaceColor, platform::clNavy);
    // Only WorkspaceB was clicked, so the tools colour has to stay at the value Custom() left
    // unset.
    EXPECT_EQ(got.ToolsColor, platform::clWindow);
}

// RestoreDefaultsB resets the settings held by Edit, yet the dialog keeps its contents, and the OK
// that follows applies those. Units therefore ends as 1, and EditAfterInsert as true although its
// default is false.
TEST_F(OptionsDialog, RestoreDefaultsKeepsWhatTheDialogShows)
{
    auto previous = platform::SetPromptService(std::make_unique<ColorAnswer>(platform::clTeal));
    TfrxDesignerSettings start = Custom();
    start.EditAfterInsert = true;
    const TfrxDesignerSettings got = Edit(start, TfrxGridType::gt1cm, [](TfrxOptionsEditor& d) {
        Click(d, "ToolB");
        Click(d, "RestoreDefaultsB");
    });
    platform::SetPromptService(std::move(previous));
    EXPECT_EQ(restored, 1);
    EXPECT_FALSE(stillOpen);
    EXPECT_EQ(got.ToolsColor, platform::clTeal);
    EXPECT_EQ(got.Units, 1);
    EXPECT_TRUE(got.EditAfterInsert);
}

// The last argument of Load alone decides whether StartupCB appears. The dialog is shown first
// because a child of a hidden window always reports itself as not visible.
TEST_F(OptionsDialog, StartupScreenOptionOnlyWhereOffered)
{
    for (bool offered : {true, false}) {
        TfrxOptionsEditor dialog;
        dialog.Load(TfrxDesignerSettings(), TfrxGridType::gt1cm, offered);
        dialog.show();
        EXPECT_EQ(Child<QWidget>(dialog, "StartupCB")->isVisible(), offered);
    }
}

// Checks both ways out of the about window: OK gives Accepted and Escape gives Rejected. The
// expected name and year are worked out at run time, with a fixed name when the application has
// none.
TEST(AboutWindow, ShowsTheProgramAndClosesWithOkOrEscape)
{
    frxDesignerTextsStartup();
    const struct {
        std::function<void(TfrxAboutForm&)> close;
        int result;
    } cases[] = {
        {[](TfrxAboutForm& f) { QTest::mouseClick(Child<QPushButton>(f, "OKB"), Qt::LeftButton); }, QDialog::Accepted},
        {[](TfrxAboutForm& f) { QTest::keyClick(&f, Qt::Key_Escape); }, QDialog::Rejected},
    };
    for (const auto& c : cases) {
        TfrxAboutForm form;
        form.show();
        EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(Child<QLabel>(form, "NameL")->text(),
                  QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Kelvora")
                                                                : QCoreApplication::applicationName());
        EXPECT_TRUE(Child<QLabel>(form, "CreditsL")->text().contains(QString::number(QDate::currentDate().year())));
        c.close(form);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), c.result);
    }
}

} // namespace
