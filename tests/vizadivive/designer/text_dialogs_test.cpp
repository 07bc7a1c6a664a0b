/*
 * Drives the text, system text, hyperlink, picture and lines dialogs through their widgets and
 * checks what reaches the report. The Edit helpers play the calling code: they load a dialog, run
 * the steps handed in, press a closing button and copy the result back on acceptance. The
 * hyperlink dialog is the exception, as it writes to its view itself. Tables of cases often share
 * one report, so a row starts from what the previous row left unless the loop resets it. Answers
 * to questions and file prompts are planted before the click that needs them.
 */
#include "editor_dialog_fixture.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphic.h"
#include "vizadivive/designer/dialogs/text_dialogs.h"
#include "vizadivive/engine/shared_controls.h"
#include "vizadivive/model/components/views.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

using namespace editortest;

// Each Edit helper builds a fresh dialog per call, so anything a later call still sees was kept
// outside the dialog: in the object, the report or the designer.
class TextDialogs : public ReportFixture {
protected:
    TextDialogs()
    {
        picture = new TfrxPictureView(master);
        picture->SetName(QStringLiteral("Picture1"));
        picture->SetBounds(300, 2, 40, 20);
        // Read from the page after the picture has been created, so that the designer's list can
        // include it.
        designer.Objects() = page->AllObjects();
    }

    // The text editor as the text object's component editor runs it.
    void EditText(const std::function<void(TfrxMemoEditorForm&)>& steps, const char* close)
    {
        // A null close means the steps have to close the dialog themselves, which is how the
        // keyboard shortcuts are tested.
        TfrxMemoEditorForm dialog;
        dialog.SetDesigner(&designer);
        dialog.SetMemoView(memo);
        dialog.show();
        steps(dialog);
        if (close != nullptr)
            Click(dialog, close);
        // A QDialog's result starts as Rejected, so a dialog that is still open at this point
        // writes nothing back.
        if (dialog.result() == QDialog::Accepted) {
            memo->SetText(dialog.Text());
            // Accepting drops the field binding along with the old text, even if the text came
            // back unchanged.
            memo->SetDataField(QString());
        }
        // Taken before the dialog goes out of scope, as its visibility cannot be asked for
        // afterwards.
        stillOpen = dialog.isVisible();
    }

    void EditSysText(const std::function<void(TfrxSysMemoEditorForm&)>& steps, const char* close)
    {
        TfrxSysMemoEditorForm dialog;
        dialog.SetDesigner(&designer);
        // This dialog receives a bare text instead of the object, so the memo changes only through
        // the copy below.
        dialog.SetText(memo->Text());
        dialog.show();
        steps(dialog);
        Click(dialog, close);
        if (dialog.result() == QDialog::Accepted)
            memo->SetText(dialog.Text());
    }

    void EditHyperlink(const std::function<void(TfrxHyperlinkEditorForm&)>& steps, const char* close)
    {
        TfrxHyperlinkEditorForm dialog;
        dialog.SetDesigner(&designer);
        // The dialog edits the object it is given: nothing is copied back here, so both writing on
        // OK and leaving things alone on Cancel are the dialog's own work.
        dialog.View = memo;
        dialog.show();
        steps(dialog);
        Click(dialog, close);
    }

    void EditPicture(const std::function<void(TfrxPictureEditorForm&)>& steps, const char* close)
    {
        TfrxPictureEditorForm dialog;
        // The same hand-over as for the texts: picture in, steps, and picture out only if the
        // dialog was accepted.
        dialog.SetPicture(picture->Picture());
        dialog.show();
        steps(dialog);
        Click(dialog, close);
        if (dialog.result() == QDialog::Accepted)
            picture->SetPicture(dialog.Picture());
    }

    void EditLines(const std::function<void(TfrxStringsEditorForm&)>& steps, const char* close)
    {
        // Bound by reference to the report's own description, so the rewrite below lands in the
        // report without a further assignment.
        platform::TStrings& lines = *report.ReportOptions()->Description();
        TfrxStringsEditorForm dialog;
        QStringList in;
        for (int i = 0; i < lines.Count(); ++i)
            in << lines.Strings(i);
        dialog.SetLines(in);
        dialog.show();
        steps(dialog);
        if (close != nullptr)
            Click(dialog, close);
        if (dialog.result() == QDialog::Accepted) {
            // Add appends, so without clearing first the accepted lines would follow the old ones
            // instead of replacing them.
            lines.Clear();
            for (const QString& line : dialog.Lines())
                lines.Add(line);
        }
    }

    TfrxPictureView* picture = nullptr;
    bool stillOpen = false;
};

void PutImageOnClipboard(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage holds undefined pixels; filling it gives the clipboard a definite picture.
    image.fill(Qt::red);
    QApplication::clipboard()->setImage(image);
}

void TypeInto(QPlainTextEdit* edit, const QString& text)
{
    // Keys go in at the cursor and nothing is selected first, so existing text stays: typing ">"
    // into "Hello" in a freshly opened editor gives ">Hello".
    edit->setFocus();
    QTest::keyClicks(edit, text);
}

} // namespace

// Runs each dialog twice with the same steps, first cancelled and then accepted. Comparing the
// saved bytes catches a change to anything the report stores, not just to the property being
// edited.
TEST_F(TextDialogs, OkWritesTheObjectAndCancelLeavesTheReportByteIdentical)
{
    struct Case {
        const char* what;
        // Runs the dialog the way its caller does, closing it with the button named.
        std::function<void(const char*)> run;
        std::function<void()> expect;
        // Object name of the accepting button. The picture and lines dialogs spell it OkB, so
        // their rows override the default.
        const char* ok = "OKB";
    };
    const Case cases[] = {
        {"text editor",
         [this](const char* close) {
             EditText([](TfrxMemoEditorForm& d) { TypeInto(Child<QPlainTextEdit>(d, "Memo"), QStringLiteral(">")); },
                      close);
         },
         [this] { EXPECT_EQ(memo->Text(), QStringLiteral(">Hello [A.\"Name\"]\r\n")); }},
        {"system text: a plain text",
         [this](const char* close) {
             EditSysText(
                 [](TfrxSysMemoEditorForm& d) {
                     // The mode is chosen before typing, because the text in TextE counts only
                     // while the plain text mode is on. The memo stores lines, so the accepted
                     // "Total:" reads back with a line end.
                     Click(d, "TextRB");
                     Type(d, "TextE", QStringLiteral("Total:"));
                 },
                 close);
         },
         [this] { EXPECT_EQ(memo->Text(), QStringLiteral("Total:\r\n")); }},
        {"hyperlink: an anchor",
         [this](const char* close) {
             EditHyperlink(
                 [](TfrxHyperlinkEditorForm& d) {
                     // The anchor kind has to be picked first: without it the dialog would stay on
                     // the kind it opened with.
                     Click(d, "AnchorRB");
                     Type(d, "AnchorE", QStringLiteral("Top"));
                 },
                 close);
         },
         [this] {
             EXPECT_EQ(memo->Hyperlink()->Kind(), TfrxHyperlinkKind::hkAnchor);
             EXPECT_EQ(memo->Hyperlink()->Value(), QStringLiteral("Top"));
         }},
        {"picture: pasted",
         [this](const char* close) {
             // Filled inside the run, so the cancelled and the accepted pass both paste the same 6
             // by 4 image.
             PutImageOnClipboard(6, 4);
             EditPicture([](TfrxPictureEditorForm& d) { Click(d, "PasteB"); }, close);
         },
         [this] { EXPECT_EQ(picture->Picture()->Width(), 6); }, "OkB"},
        {"lines",
         [this](const char* close) {
             EditLines(
                 [](TfrxStringsEditorForm& d) {
                     TypeInto(d.Memo(), QStringLiteral("first"));
                     // A real Return key splits the text, which gives two entries in the list and
                     // so two line ends in the expected text.
                     QTest::keyClick(d.Memo(), Qt::Key_Return);
                     QTest::keyClicks(d.Memo(), QStringLiteral("second"));
                 },
                 close);
         },
         [this] { EXPECT_EQ(report.ReportOptions()->Description()->Text(), QStringLiteral("first\r\nsecond\r\n")); },
         "OkB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each row, since accepting the rows before has already changed the report.
        const QByteArray before = Saved(report);
        c.run("CancelB");
        EXPECT_EQ(Saved(report), before) << "Cancel leaves the report as it was";
        c.run(c.ok);
        c.expect();
        // Keeps the Cancel check honest: the same steps must change the bytes once accepted, or an
        // unchanged report after Cancel would prove nothing.
        EXPECT_NE(Saved(report), before);
    }
}

// The keys are sent to the memo, where a plain Return would only break the line. The dialog has to
// react to them although the memo has the focus.
TEST_F(TextDialogs, CtrlEnterAcceptsAndEscapeCancelsInsideTheMemos)
{
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool accepted;
    };
    const Case cases[] = {
        {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, true},
        {"Escape", Qt::Key_Escape, {}, false},
    };
    for (const Case& c : cases) {
        // Read per row: the first row is accepted and leaves its "x" in the memo, so the second
        // has to compare with that text and not with the initial one.
        const QString text = memo->Text();
        EditText(
            [&c](TfrxMemoEditorForm& d) {
                QTest::keyClicks(d.Memo(), QStringLiteral("x"));
                QTest::keyClick(d.Memo(), c.key, c.mods);
                // No button is pressed afterwards, so the key alone must have closed the dialog.
                EXPECT_FALSE(d.isVisible()) << c.what;
            },
            nullptr);
        // Compares two truths: the text differs from before exactly when the key was meant to
        // accept.
        EXPECT_EQ(memo->Text() != text, c.accepted) << c.what;

        const QString description = report.ReportOptions()->Description()->Text();
        EditLines(
            [&c](TfrxStringsEditorForm& d) {
                QTest::keyClicks(d.Memo(), QStringLiteral("line"));
                QTest::keyClick(d.Memo(), c.key, c.mods);
                EXPECT_FALSE(d.isVisible()) << c.what;
            },
            nullptr);
        EXPECT_EQ(report.ReportOptions()->Description()->Text() != description, c.accepted) << c.what;
    }
}

TEST_F(TextDialogs, InsertedExpressionsGetTheObjectsDelimiters)
{
    // The answer is wrapped in the memo's own delimiters. A lone field sheds its angle brackets,
    // but in "<A.\"Name\"> + <B.\"Name\">" the first and last bracket belong to different fields,
    // so stripping them would break both.
    struct Case {
        const char* what;
        QString delimiters;
        QString answer;
        QString inserted;
    };
    const Case cases[] = {
        {"one field loses its angle brackets", QStringLiteral("[,]"), QStringLiteral("<A.\"Name\">"),
         QStringLiteral("[A.\"Name\"]")},
        {"two fields keep theirs", QStringLiteral("[,]"), QStringLiteral("<A.\"Name\"> + <B.\"Name\">"),
         QStringLiteral("[<A.\"Name\"> + <B.\"Name\">]")},
        {"other delimiters", QStringLiteral("<%,%>"), QStringLiteral("1 + 2"), QStringLiteral("<%1 + 2%>")},
        {"a cancelled question inserts nothing", QStringLiteral("[,]"), QString(), QString()},
    };
    for (const Case& c : cases) {
        memo->SetText(QStringLiteral("ab"));
        // Set before the dialog opens, as the pair to wrap with belongs to the object and not to
        // the dialog. The text before the comma opens an expression and the text after it closes
        // one.
        memo->SetExpressionDelimiters(c.delimiters);
        // A null answer stands for a cancelled question.
        designer.answers = {c.answer};
        designer.asked.clear();
        EditText(
            [](TfrxMemoEditorForm& d) {
                // Moves the cursor between the two letters, so "ab" becomes "a[A.\"Name\"]b" and
                // an insertion at the start or end of the text would show.
                QTest::keyClick(d.Memo(), Qt::Key_Right);
                Click(d, "ExprB");
            },
            "OKB");
        // One entry, itself empty: the question was put once and had no starting expression.
        EXPECT_EQ(designer.asked, QStringList{QString()}) << c.what << ": asked from an empty text";
        EXPECT_EQ(memo->Text(), QStringLiteral("a") + c.inserted + QStringLiteral("b\r\n")) << c.what;
    }
}

// Formats and highlights are edited on further tabs of the same dialog and must share its fate:
// kept on OK, dropped on Cancel.
TEST_F(TextDialogs, TextEditorHostsFormatsAndHighlightsThatWriteOnOkOnly)
{
    memo->SetText(QStringLiteral("[A]"));
    // Taken once, which works because the loop cancels first; after the OK pass the report differs
    // for good.
    const QByteArray before = Saved(report);
    for (const char* close : {"CancelB", "OKB"}) {
        EditText(
            [](TfrxMemoEditorForm& d) {
                // Typed in front of the stored text, giving "[B] [A]" with two expressions. The
                // format tab has to count those of the edited text, as the memo object itself
                // still holds only one.
                QTest::keyClicks(d.Memo(), QStringLiteral("[B] "));
                auto* pages = Child<QTabWidget>(d, "PageControl1");
                // The tab is clicked open first, since controls on a hidden page have no place on
                // screen to be hit.
                QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(1).center());
                auto* expressions = Child<QComboBox>(d, "ComboBox1");
                // A failed ASSERT inside a lambda leaves only the lambda; the helper still presses
                // the closing button.
                ASSERT_NE(expressions, nullptr) << "the format controls sit in the Format tab";
                EXPECT_EQ(expressions->count(), 2) << "the expressions of the edited text";
                auto* categories = Child<QListWidget>(d, "CategoryLB");
                // Item rectangles are in the coordinates of the viewport, so the click goes there
                // and not to the list itself.
                QTest::mouseClick(categories->viewport(), Qt::LeftButton, {},
                                  categories->visualItemRect(categories->item(3)).center());
                QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(2).center());
                Click(d, "VisibleCB");
                // Ticking the box while the list has no highlight must not create one.
                EXPECT_EQ(Child<QListWidget>(d, "HighlightsLB")->count(), 0);
            },
            close);
        if (QLatin1String(close) == QLatin1String("CancelB")) {
            EXPECT_EQ(Saved(report), before);
        }
    }
    // Fatal on purpose, as the next line reads item 0. The two formats match the two expressions,
    // and the category clicked went to the first.
    ASSERT_EQ(memo->Formats()->Count(), 2);
    EXPECT_EQ(memo->Formats()->Items(0)->Kind(), TfrxFormatKind::fkBoolean);
}

TEST_F(TextDialogs, AggregateButtonInsertsTheBuiltCall)
{
    memo->SetText(QString());
    EditText(
        [](TfrxMemoEditorForm& d) {
            // The aggregate dialog is modal: answer it once it is up.
            QTimer::singleShot(0, [] {
                // Runs inside the event loop of the nested dialog. The timer has to be started
                // before the click below, which does not return until that dialog has closed.
                auto* agg = dynamic_cast<TfrxSysMemoEditorForm*>(QApplication::activeModalWidget());
                ASSERT_NE(agg, nullptr);
                // Asks whether the button is hidden in relation to its dialog: opened from the
                // text editor, the dialog offers no plain text mode.
                EXPECT_FALSE(Child<QRadioButton>(*agg, "TextRB")->isVisibleTo(agg));
                Choose(*agg, "FunctionCB", QStringLiteral("COUNT"));
                Choose(*agg, "DataBandCB", QStringLiteral("MasterData1"));
                Click(*agg, "OKB");
            });
            Click(d, "AggregateB");
        },
        "OKB");
    // COUNT takes no expression, so the band is its only argument. The call arrives already
    // wrapped in the memo's delimiters.
    EXPECT_EQ(memo->Text(), QStringLiteral("[COUNT(MasterData1)]\r\n"));
}

// The mode follows from the text: a known variable selects the variable list, other text the plain
// field, and an empty text the variable mode with nothing chosen. The trailing line end is not
// shown.
TEST_F(TextDialogs, SystemTextOpensInTheModeOfItsText)
{
    struct Case {
        QString text;
        const char* radio;
        QString shown; // in SysVariableCB or TextE
    };
    const Case cases[] = {
        {QStringLiteral("[PAGE#]\r\n"), "SysVariableRB", QStringLiteral("[PAGE#]")},
        {QStringLiteral("Total:\r\n"), "TextRB", QStringLiteral("Total:")},
        {QString(), "SysVariableRB", QString()},
    };
    for (const Case& c : cases) {
        TfrxSysMemoEditorForm dialog;
        dialog.SetDesigner(&designer);
        // Given before show, in the same order as the helper above does it.
        dialog.SetText(c.text);
        dialog.show();
        EXPECT_TRUE(Child<QRadioButton>(dialog, c.radio)->isChecked()) << c.text.toStdString();
        // Only the control that belongs to the expected mode is read, as the other one says
        // nothing about the text.
        const QString shown = QLatin1String(c.radio) == QLatin1String("TextRB")
            ? Child<QLineEdit>(dialog, "TextE")->text()
            : Child<QComboBox>(dialog, "SysVariableCB")->currentText();
        EXPECT_EQ(shown, c.shown);
    }
}

// Checks how the call is put together: function, then expression, band and option number. Parts
// that were not chosen are left out together with their comma.
TEST_F(TextDialogs, AggregateTextsFollowTheControls)
{
    struct Case {
        const char* what;
        std::function<void(TfrxSysMemoEditorForm&)> steps;
        QString text;
    };
    const Case cases[] = {
        {"a running sum over a band",
         [](TfrxSysMemoEditorForm& d) {
             // Choosing the band also brings its dataset: no dataset is picked in this row, yet
             // the field comes out as <A."Amount">.
             Choose(d, "DataBandCB", QStringLiteral("MasterData1"));
             Choose(d, "DataFieldCB", QStringLiteral("Amount"));
             // A running total adds 2 as the last argument, where counting invisible bands in the
             // next row adds 1.
             Click(d, "RunningTotalCB");
         },
         QStringLiteral("SUM(<A.\"Amount\">,MasterData1,2)")},
        {"a count with invisible bands",
         [](TfrxSysMemoEditorForm& d) {
             Choose(d, "FunctionCB", QStringLiteral("COUNT"));
             Choose(d, "DataBandCB", QStringLiteral("MasterData1"));
             Click(d, "CountInvisibleCB");
         },
         QStringLiteral("COUNT(MasterData1,1)")},
        {"a typed expression wins over dataset and field",
         [](TfrxSysMemoEditorForm& d) {
             Choose(d, "DataBandCB", QStringLiteral("MasterData1"));
             Choose(d, "DataFieldCB", QStringLiteral("Amount"));
             // Typed after a field was chosen and takes its place completely; the band stays as
             // the second argument.
             Type(d, "ExpressionE", QStringLiteral("<A.\"Amount\"> * 2"));
         },
         QStringLiteral("SUM(<A.\"Amount\"> * 2,MasterData1)")},
        {"choosing a field empties the typed expression",
         [](TfrxSysMemoEditorForm& d) {
             Choose(d, "FunctionCB", QStringLiteral("MAX"));
             Choose(d, "DataSetCB", QStringLiteral("A"));
             Type(d, "ExpressionE", QStringLiteral("1"));
             // The reverse order of the row above: the field is chosen last, so the typed "1" has
             // to go. Without a band the call ends after the expression.
             Choose(d, "DataFieldCB", QStringLiteral("Name"));
         },
         QStringLiteral("MAX(<A.\"Name\">)")},
        {"the expression button asks the designer",
         [this](TfrxSysMemoEditorForm& d) {
             // Planted within the steps, because the loop clears the answers before they run.
             designer.answers = {QStringLiteral("<A.\"Amount\">")};
             QTest::mouseClick(Child<TfrxComboEdit>(d, "ExpressionE")->Button(), Qt::LeftButton);
         },
         QStringLiteral("SUM(<A.\"Amount\">)")},
        {"a band over a user dataset leaves the dataset choice",
         [](TfrxSysMemoEditorForm& d) {
             Choose(d, "DataSetCB", QStringLiteral("A"));
             Choose(d, "DataFieldCB", QStringLiteral("Name"));
             // Chosen last, as the point is what it leaves alone: dataset A and its field survive,
             // unlike with MasterData1, which sets the dataset itself.
             Choose(d, "DataBandCB", QStringLiteral("MasterData2"));
         },
         QStringLiteral("SUM(<A.\"Name\">,MasterData2)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Prevents an answer left by one row from feeding a question in the next.
        designer.answers.clear();
        TfrxSysMemoEditorForm dialog;
        dialog.SetDesigner(&designer);
        dialog.show();
        Click(dialog, "AggregateRB");
        c.steps(dialog);
        // The sample follows the controls before OK is pressed and shows the bare call; the
        // brackets are added only in the dialog's text.
        EXPECT_EQ(Child<QLabel>(dialog, "SampleL")->text(), c.text);
        Click(dialog, "OKB");
        EXPECT_EQ(dialog.Text(), u'[' + c.text + u']');
    }
}

TEST_F(TextDialogs, HyperlinkKindsWriteOnlyTheirOwnFields)
{
    auto* detail = new TfrxReportPage(&report);
    detail->SetName(QStringLiteral("Detail"));
    // The leading blank marks a category, which the variable list of the dialog must skip.
    report.Variables().Add()->SetName(QStringLiteral(" Cat"));
    report.Variables().Add()->SetName(QStringLiteral("Region"));
    // The detail page and variable are filled with old values before each run. A kind that does
    // not use them must hand them back untouched, so most rows expect "Old" and "OldVar".
    struct Case {
        const char* what;
        std::function<void(TfrxHyperlinkEditorForm&)> steps;
        TfrxHyperlinkKind kind;
        QString value;
        QString expression;
        QString detailPage;
        QString variable;
    };
    const Case cases[] = {
        {"URL with an expression",
         [](TfrxHyperlinkEditorForm& d) {
             // No kind is clicked here, because a fresh hyperlink opens as a URL.
             Type(d, "UrlE", QStringLiteral("http://x"));
             Type(d, "UrlExprE", QStringLiteral("<A.\"Name\">"));
         },
         TfrxHyperlinkKind::hkURL, QStringLiteral("http://x"), QStringLiteral("<A.\"Name\">"), QStringLiteral("Old"),
         QStringLiteral("OldVar")},
        {"page number",
         [](TfrxHyperlinkEditorForm& d) {
             Click(d, "PageNumberRB");
             Type(d, "PageNumberE", QStringLiteral("3"));
         },
         TfrxHyperlinkKind::hkPageNumber, QStringLiteral("3"), QString(), QStringLiteral("Old"),
         QStringLiteral("OldVar")},
        {"custom",
         [](TfrxHyperlinkEditorForm& d) {
             Click(d, "CustomRB");
             Type(d, "CustomE", QStringLiteral("c"));
         },
         TfrxHyperlinkKind::hkCustom, QStringLiteral("c"), QString(), QStringLiteral("Old"), QStringLiteral("OldVar")},
        {"detail page with a variable",
         [](TfrxHyperlinkEditorForm& d) {
             Click(d, "ReportPageRB");
             auto* pages = Child<QComboBox>(d, "ReportPageCB");
             EXPECT_EQ(pages->count(), 1) << "the edited page is not offered";
             auto* vars = Child<QComboBox>(d, "ReportPageParamCB");
             EXPECT_EQ(vars->count(), 1) << "categories are left out";
             Choose(d, "ReportPageCB", QStringLiteral("Detail"));
             Choose(d, "ReportPageParamCB", QStringLiteral("Region"));
             Type(d, "ReportPageValueE", QStringLiteral("v"));
         },
         TfrxHyperlinkKind::hkDetailPage, QStringLiteral("v"), QString(), QStringLiteral("Detail"),
         QStringLiteral("Region")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The detail page row hides the page on OK, so it is shown again before each run to make
        // that effect visible.
        detail->SetVisible(true);
        const TfrxHyperlink fresh;
        // Resets kind, value and expression to their defaults; the markers are set afterwards, as
        // assigning would overwrite them.
        memo->Hyperlink()->Assign(&fresh);
        memo->Hyperlink()->SetDetailPage(QStringLiteral("Old"));
        memo->Hyperlink()->SetReportVariable(QStringLiteral("OldVar"));
        EditHyperlink(c.steps, "OKB");
        const TfrxHyperlink& link = *memo->Hyperlink();
        EXPECT_EQ(link.Kind(), c.kind);
        EXPECT_EQ(link.Value(), c.value);
        EXPECT_EQ(link.Expression(), c.expression);
        EXPECT_EQ(link.DetailPage(), c.detailPage);
        EXPECT_EQ(link.ReportVariable(), c.variable);
        // True for the first three kinds and false for the last: linking to a page takes it out of
        // the normal run of the report.
        EXPECT_EQ(detail->Visible(), c.kind != TfrxHyperlinkKind::hkDetailPage) << "a detail page is hidden";
    }
    // Another kind later does not show the page again.
    EditHyperlink([](TfrxHyperlinkEditorForm& d) { Click(d, "UrlRB"); }, "OKB");
    EXPECT_FALSE(detail->Visible());
}

TEST_F(TextDialogs, HyperlinkDialogShowsTheStoredKindAndAppearanceSwitch)
{
    TfrxHyperlinkEditorForm fresh;
    // The view has to be set before show, when the dialog fills its controls from the hyperlink.
    fresh.View = memo;
    fresh.show();
    EXPECT_TRUE(Child<QRadioButton>(fresh, "UrlRB")->isChecked()) << "no hyperlink shows the URL kind";
    EXPECT_TRUE(Child<QWidget>(fresh, "UrlP")->isVisible());
    EXPECT_FALSE(Child<QWidget>(fresh, "AnchorP")->isVisible());
    EXPECT_EQ(Child<QLineEdit>(fresh, "UrlE")->text(), QString());
    // Closes this dialog without writing, so the anchor stored next is seen only by the second
    // one.
    fresh.reject();

    memo->Hyperlink()->SetKind(TfrxHyperlinkKind::hkAnchor);
    memo->Hyperlink()->SetValue(QStringLiteral("Here"));
    EditHyperlink(
        [](TfrxHyperlinkEditorForm& d) {
            EXPECT_TRUE(Child<QRadioButton>(d, "AnchorRB")->isChecked());
            EXPECT_EQ(Child<QLineEdit>(d, "AnchorE")->text(), QStringLiteral("Here"));
            Click(d, "ModifyAppearanceCB");
        },
        "OKB");
    // The switch changes the object itself and not its hyperlink: cursor, font colour and
    // underline. The style is tested as a bit, so other font styles do not matter.
    EXPECT_EQ(memo->Cursor(), -21);
    EXPECT_EQ(memo->Font()->Color(), 0x800000);
    EXPECT_TRUE(memo->Font()->Style() & platform::fsUnderline);
}

TEST_F(TextDialogs, DetailReportVariablesComeFromTheFileWithoutRunningIt)
{
    TfrxReport other(nullptr);
    other.Variables().Add()->SetName(QStringLiteral(" Group"));
    other.Variables().Add()->SetName(QStringLiteral("Customer"));
    // Would show a message if the report were run; listing its variables takes no more than
    // loading the file.
    other.ScriptText()->SetText(QStringLiteral("begin ShowMessage('ran') end."));
    const QString good = settings.filePath(QStringLiteral("detail.fr3"));
    other.SaveToFile(good);
    const QString bad = settings.filePath(QStringLiteral("bad.fr3"));
    {
        // The inner block closes the file, so its content is on disk before a dialog tries to read
        // it.
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<not a report");
    }
    struct Case {
        QString file;
        QStringList listed;
    };
    // A damaged or missing file simply gives an empty list. No error appears, as the user has only
    // opened the dialog and not picked a file.
    const Case cases[] = {
        {good, {QStringLiteral("Customer")}},
        {bad, {}},
        {settings.filePath(QStringLiteral("missing.fr3")), {}},
    };
    for (const Case& c : cases) {
        // Stored before the dialog is built, since it reads the variables while showing the link.
        memo->Hyperlink()->SetKind(TfrxHyperlinkKind::hkDetailReport);
        memo->Hyperlink()->SetDetailReport(c.file);
        TfrxHyperlinkEditorForm dialog;
        dialog.View = memo;
        dialog.show();
        auto* vars = Child<QComboBox>(dialog, "ReportParamCB");
        QStringList listed;
        for (int i = 0; i < vars->count(); ++i)
            listed << vars->itemText(i);
        EXPECT_EQ(listed, c.listed) << c.file.toStdString();
        EXPECT_TRUE(prompts.errors.isEmpty());
    }
}

// Plays one long session in a single dialog, where each step builds on the picture the step before
// left.
TEST_F(TextDialogs, PictureStatusPasteAndClear)
{
    EditPicture(
        [this](TfrxPictureEditorForm& d) {
            auto* status = Child<QStatusBar>(d, "StatusBar");
            EXPECT_EQ(status->currentMessage(), QStringLiteral("空"));
            QApplication::clipboard()->setText(QStringLiteral("no picture"));
            Click(d, "PasteB");
            EXPECT_EQ(prompts.errors, QStringList{QStringLiteral("Invalid image format")});
            PutImageOnClipboard(30, 20);
            Click(d, "PasteB");
            EXPECT_EQ(status->currentMessage(), QStringLiteral("30 x 20"));
            // Emptied so that an image found after the copy can only have come from the dialog.
            QApplication::clipboard()->clear();
            Click(d, "CopyB");
            EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(30, 20)) << "copy puts it back";
            prompts.errors.clear();
            QApplication::clipboard()->setText(QStringLiteral("still no picture"));
            Click(d, "PasteB");
            EXPECT_EQ(status->currentMessage(), QStringLiteral("30 x 20")) << "a failed paste keeps the picture";
            Click(d, "ClearB");
            EXPECT_EQ(status->currentMessage(), QStringLiteral("空"));
        },
        "OkB");
    // An accepted empty picture leaves no graphic at all, rather than one of zero size.
    EXPECT_EQ(picture->Picture()->Graphic(), nullptr);
}

TEST_F(TextDialogs, PictureLoadsFilesAndKeepsItsPictureOnABadOne)
{
    ScopedFilePrompts files;
    const QString good = settings.filePath(QStringLiteral("dot.png"));
    QImage image(12, 7, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(good));
    const QString bad = settings.filePath(QStringLiteral("bad.png"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    // The rows run in one open dialog and in this order: the first loads the picture that the
    // failed and the cancelled load must keep, hence the same 12 x 7 three times.
    struct Case {
        QString file; // empty: the open dialog is cancelled
        QString status;
        int errors;
    };
    const Case cases[] = {
        {good, QStringLiteral("12 x 7"), 0},
        {bad, QStringLiteral("12 x 7"), 1},
        {QString(), QStringLiteral("12 x 7"), 0},
    };
    EditPicture(
        [&](TfrxPictureEditorForm& d) {
            for (const Case& c : cases) {
                prompts.errors.clear();
                // An empty list is how the prompt reports that no file was chosen.
                files.prompts->files = c.file.isEmpty() ? QStringList() : QStringList{c.file};
                Click(d, "LoadB");
                EXPECT_EQ(Child<QStatusBar>(d, "StatusBar")->currentMessage(), c.status) << c.file.toStdString();
                EXPECT_EQ(prompts.errors.size(), c.errors) << c.file.toStdString();
            }
        },
        "OkB");
    // The filter is made of pairs of caption and pattern divided by bars. The patterns must match
    // the formats that can be loaded.
    EXPECT_EQ(files.prompts->filters.first(),
              QStringLiteral("图片 (*.bmp;*.jpg;*.png;*.ico;*.wmf;*.emf)|*.bmp;*.jpg;*.png;*.ico;*.wmf;*.emf|"
                             "所有文件|*.*"));
    EXPECT_EQ(picture->Picture()->Width(), 12);
}

TEST_F(TextDialogs, TextEditorKeepsWordWrapAndTakesTheDesignersFont)
{
    struct Case {
        const char* what;
        bool useObjectFont;
        QString family;
    };
    // Two different names, so the font family alone tells which source the editor used.
    memo->Font()->SetName(QStringLiteral("Object Font"));
    designer.SetMemoFontName(QStringLiteral("Designer Font"));
    designer.SetMemoFontSize(11);
    const Case cases[] = {
        {"the designer's memo font", false, QStringLiteral("Designer Font")},
        {"the object's font", true, QStringLiteral("Object Font")},
    };
    for (const Case& c : cases) {
        designer.SetUseObjectFont(c.useObjectFont);
        EditText([&c](TfrxMemoEditorForm& d) { EXPECT_EQ(d.Memo()->font().family(), c.family) << c.what; }, "CancelB");
    }
    // Wrapping is toggled and the dialog cancelled, yet the next one opens wrapped: this is a
    // setting of the editor and not part of the text that Cancel discards.
    EditText(
        [](TfrxMemoEditorForm& d) {
            EXPECT_EQ(d.Memo()->lineWrapMode(), QPlainTextEdit::NoWrap);
            Click(d, "WordWrapB");
        },
        "CancelB");
    EditText([](TfrxMemoEditorForm& d) { EXPECT_EQ(d.Memo()->lineWrapMode(), QPlainTextEdit::WidgetWidth); },
             "CancelB");
}

TEST_F(TextDialogs, ChoosingADetailReportFileListsItsVariables)
{
    ScopedFilePrompts files;
    TfrxReport other(nullptr);
    other.Variables().Add()->SetName(QStringLiteral("Customer"));
    const QString file = settings.filePath(QStringLiteral("orders.fr3"));
    other.SaveToFile(file);
    memo->Hyperlink()->SetKind(TfrxHyperlinkKind::hkDetailReport);
    // A name no file has offered yet. The dialog must still show it, or opening and accepting
    // would lose the stored variable.
    memo->Hyperlink()->SetReportVariable(QStringLiteral("Old"));
    files.prompts->files = {file};
    EditHyperlink(
        [](TfrxHyperlinkEditorForm& d) {
            EXPECT_EQ(Child<QComboBox>(d, "ReportParamCB")->currentText(), QStringLiteral("Old"));
            QTest::mouseClick(Child<TfrxComboEdit>(d, "ReportNameE")->Button(), Qt::LeftButton);
            auto* vars = Child<QComboBox>(d, "ReportParamCB");
            // Picking the file replaces the list with the variables found in it, so the old name
            // is no longer among the items.
            EXPECT_EQ(vars->count(), 1);
            EXPECT_EQ(vars->itemText(0), QStringLiteral("Customer"));
            Choose(d, "ReportParamCB", QStringLiteral("Customer"));
        },
        "OKB");
    EXPECT_EQ(files.prompts->filters, QStringList{QStringLiteral("Report (*.fr3)|*.fr3")});
    EXPECT_EQ(memo->Hyperlink()->DetailReport(), file);
    EXPECT_EQ(memo->Hyperlink()->ReportVariable(), QStringLiteral("Customer"));
}
