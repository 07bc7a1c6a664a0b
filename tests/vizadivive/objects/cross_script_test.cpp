/*
 * Runs whole reports whose scripts fill a cross-tab, then compares the prepared page, flattened to
 * one string, with the expected matrix. The fixture builds a page with a four-row master band and
 * a summary holding the cross-tab. The band's event or the script's main block adds the values,
 * and the matrix prints when the summary is reached. Run sets the script, prepares the report and
 * reads the memos back from the preview page, so a test has to change the cross-tab before calling
 * it. The start-up test does without the fixture and works on the global object collection and
 * resources.
 */
#include "cross_test_support.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/interfaces/object_registry.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/interfaces/shared_objects.h"
#include "vizadivive/model/data/variables.h"

#include <algorithm>

// The cross-tab from report scripts in the four languages: a data band's
// event adds values, the main block begins the matrix and sets a cell
// function, and the cell event colours the total row and asks for the
// column count.
namespace {

using namespace crosstest;

class CrossScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Page, bands and cross-tab are each created with a parent and are not deleted here; the
        // test keeps only the pointer to the cross-tab.
        auto* page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        // Dividing by fr01cm makes the page 200 by 200 in the units SetBounds takes. The widest
        // matrix here has a row caption and three columns, 4 * 40 = 160, or 175 with one column
        // widened to 55, so it stays within the 200 of its band.
        page->SetPaperWidth(200 / fr01cm);
        page->SetPaperHeight(200 / fr01cm);
        auto* rows = new TfrxMasterData(page);
        rows->SetName(QStringLiteral("Rows"));
        // The band has no height, so it fires its event for each row without taking space, and the
        // matrix starts at the top of the page. Run relies on this when it skips the first 20
        // units.
        rows->SetBounds(0, 0, 200, 0);
        // There is no dataset behind the band; the fixed count makes RowsBefore run four times.
        rows->SetRowCount(4);
        rows->OnBeforePrint = QStringLiteral("RowsBefore");
        auto* summary = new TfrxReportSummary(page);
        summary->SetName(QStringLiteral("Summary"));
        summary->SetBounds(0, 40, 200, 20);
        cross = new TfrxCrossView(summary);
        cross->SetName(QStringLiteral("Cross1"));
        cross->SetBounds(0, 0, 20, 20);
        // With automatic sizing off, the templates keep the 40 by 20 set below, and every printed
        // line is exactly 20 high.
        cross->SetAutoSize(false);
        cross->SetShowTitle(false);
        cross->SetOnPrintCell(QStringLiteral("CrossCell"));
        for (const auto* list : {&cross->CellMemos(), &cross->ColumnMemos(), &cross->ColumnTotalMemos(),
                                 &cross->CornerMemos(), &cross->RowMemos(), &cross->RowTotalMemos()})
            for (TfrxCustomMemoView* m : *list)
                m->SetBounds(0, 0, 40, 20);
    }

    // The printed cells and row captions in reading order, a red one with "!".
    QString Run(const char* language, const char* source)
    {
        report.SetScriptLanguage(QString::fromLatin1(language));
        report.ScriptText()->SetText(QString::fromUtf8(source));
        // A failed run comes back as text rather than as a test failure, so a test can look for
        // the script's error message, and an unexpected failure shows up in the comparison.
        if (!report.PrepareReport())
            return QStringLiteral("failed: ") + report.Errors().join(u'\n');
        // A memo's position on the page, which is its band's offset plus its own; memos of
        // different bands can only be ordered after this sum.
        struct Placed {
            double y, x;
            QString text;
        };
        std::vector<Placed> placed;
        // Bands above 20 hold the column headers and are left out. The matrix starts at 0 and its
        // header line is 20 high, so the first data line is at 20. Line breaks inside a text are
        // removed to keep the result on one line.
        for (TfrxComponent* band : report.PreviewPages()->GetPage(0)->Objects())
            for (TfrxComponent* c : band->Objects())
                if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(c); memo != nullptr && band->Top() >= 20)
                    placed.push_back({band->Top() + c->Top(), band->Left() + c->Left(),
                                      memo->Text().trimmed().remove(QStringLiteral("\r\n"))
                                          + (memo->Color() == platform::clRed ? QStringLiteral("!") : QString())});
        // Lines are told apart by exact comparison of the y sums, so the memos of one printed line
        // must share the same top to be read from left to right.
        std::stable_sort(placed.begin(), placed.end(),
                         [](const Placed& a, const Placed& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        QStringList texts;
        for (const Placed& p : placed)
            texts << p.text;
        // An empty cell still adds its separator, so it shows as two spaces in a row.
        return texts.join(u' ');
    }

    TfrxReport report{nullptr};
    TfrxCrossView* cross = nullptr;
};

// One script and the language name it is run under; the name also labels the test.
struct ScriptCase {
    const char* language;
    const char* source;
};

// The same program four times, so that one expected string serves all. The counter i and the value
// f are globals shared by the main block and the events: the block sets f before the first band
// prints, and the cell event prints it later. The block must also call BeginMatrix before
// RowsBefore adds the first value.
const ScriptCase kScripts[] = {
    {"PascalScript",
     "var i, f: Integer;\n"
     "procedure RowsBefore(Sender: TfrxComponent);\nbegin\n  i := i + 1;\n"
     "  Cross1.AddValue(['r' + IntToStr(i mod 2)], ['c'], [i]);\nend;\n"
     "procedure CrossCell(Memo: TfrxMemoView; RowIndex, ColumnIndex, CellIndex: Integer; RowValues, ColumnValues, "
     "Value: Variant);\nbegin\n  if Cross1.IsTotalRow(RowIndex) then\n  begin\n    Memo.Color := clRed;\n"
     "    Memo.Text := Memo.Text + '/' + IntToStr(Cross1.ColCount) + '/' + IntToStr(f);\n  end;\nend;\n"
     "begin\n  i := 0;\n  Cross1.ClearBeforePrint := False;\n  Cross1.BeginMatrix;\n"
     "  Cross1.CellFunctions[0] := cfMax;\n  f := Cross1.CellFunctions[0];\nend."},
    {"C++Script",
     "int i, f;\n"
     "void RowsBefore(TfrxComponent Sender)\n{\n  i = i + 1;\n"
     "  Cross1.AddValue([\"r\" + IntToStr(i % 2)], [\"c\"], [i]);\n}\n"
     "void CrossCell(TfrxMemoView Memo, int RowIndex, int ColumnIndex, int CellIndex, variant RowValues, "
     "variant ColumnValues, variant Value)\n{\n  if (Cross1.IsTotalRow(RowIndex))\n  {\n    Memo.Color = clRed;\n"
     "    Memo.Text = Memo.Text + \"/\" + IntToStr(Cross1.ColCount) + \"/\" + IntToStr(f);\n  }\n}\n"
     "{\n  i = 0;\n  Cross1.ClearBeforePrint = false;\n  Cross1.BeginMatrix;\n"
     "  Cross1.CellFunctions[0] = cfMax;\n  f = Cross1.CellFunctions[0];\n}"},
    {"BasicScript",
     "dim i, f\n"
     "sub RowsBefore(Sender)\n  i = i + 1\n  Cross1.AddValue([\"r\" + IntToStr(i mod 2)], [\"c\"], [i])\nend sub\n"
     "sub CrossCell(Memo, RowIndex, ColumnIndex, CellIndex, RowValues, ColumnValues, Value)\n"
     "  if Cross1.IsTotalRow(RowIndex) then\n    Memo.Color = clRed\n"
     "    Memo.Text = Memo.Text + \"/\" + IntToStr(Cross1.ColCount) + \"/\" + IntToStr(f)\n  end if\nend sub\n"
     "i = 0\nCross1.ClearBeforePrint = false\nCross1.BeginMatrix\nCross1.CellFunctions[0] = cfMax\n"
     "f = Cross1.CellFunctions[0]\n"},
    {"JScript",
     "var i = 0;\nvar f;\n"
     "function RowsBefore(Sender) {\n  i = i + 1;\n  Cross1.AddValue([\"r\" + IntToStr(i % 2)], [\"c\"], [i]);\n}\n"
     "function CrossCell(Memo, RowIndex, ColumnIndex, CellIndex, RowValues, ColumnValues, Value) {\n"
     "  if (Cross1.IsTotalRow(RowIndex)) {\n    Memo.Color = clRed;\n"
     "    Memo.Text = Memo.Text + \"/\" + IntToStr(Cross1.ColCount) + \"/\" + IntToStr(f);\n  }\n}\n"
     "Cross1.ClearBeforePrint = false;\nCross1.BeginMatrix();\nCross1.CellFunctions[0] = cfMax;\n"
     "f = Cross1.CellFunctions[0];\n"},
};

// Adds the parameter that TEST_P needs in a class of its own, so the tests with a single script
// can use the plain fixture with TEST_F.
class CrossScriptLanguages : public CrossScript, public ::testing::WithParamInterface<ScriptCase> {};

// r0 gets 2 and 4, r1 gets 1 and 3; the totals take the maximum, and the
// total row shows the column count and the function the script read back.
TEST_P(CrossScriptLanguages, ScriptsFillAndPrintTheMatrix)
{
    const ScriptCase& c = GetParam();
    // Each line is a caption, the cell of column c and the row total. Cells still add up: i runs
    // from 1 to 4, so r0 holds 2 + 4 = 6 and r1 holds 1 + 3 = 4. The total is max(6, 4) = 6, where
    // a sum would give 10. The 2 counts column c and the total column, and 3 is cfMax read back as
    // a number. The caption has no mark because the event colours cells only.
    EXPECT_EQ(Run(c.language, c.source), QStringLiteral("r0 6 6 r1 4 4 Grand Total 6/2/3! 6/2/3!"));
}

// Test names may hold only letters, digits and underscores, so the plus signs go: C++Script
// becomes CScript.
INSTANTIATE_TEST_SUITE_P(Languages, CrossScriptLanguages, ::testing::ValuesIn(kScripts),
                         [](const ::testing::TestParamInfo<ScriptCase>& info) {
                             return QString::fromLatin1(info.param.language).remove(u'+').toStdString();
                         });

// A script passing one key to a cross-tab of two row levels is told the
// cross-tab is not valid.
TEST_F(CrossScript, AShortArrayIsRefused)
{
    // The second row level has to be there before the run, as the single key 'a' is only too short
    // when two are expected.
    cross->SetRowLevels(2);
    const QString result = Run("PascalScript",
                               "procedure RowsBefore(Sender: TfrxComponent);\nbegin\n"
                               "  Cross1.AddValue(['a'], ['c'], [1]);\nend;\n"
                               "begin\n  Cross1.ClearBeforePrint := False;\n  Cross1.BeginMatrix;\nend.");
    // Only a part is compared, since Run puts its own prefix before the joined errors.
    EXPECT_TRUE(result.contains(QStringLiteral("Cross-tab is not valid"))) << result.toStdString();
}

// The cell event sees the cell's row and column, and so do expressions
// through RowIndex and ColumnIndex.
TEST_F(CrossScript, CellEventsSeeTheCellsPlace)
{
    // The values come from the main block here. RowsBefore stays as an empty procedure because the
    // fixture names it on the band.
    const QString result =
        Run("PascalScript",
            "procedure RowsBefore(Sender: TfrxComponent);\nbegin\nend;\n"
            "procedure CrossCell(Memo: TfrxMemoView; RowIndex, ColumnIndex, CellIndex: Integer; RowValues, "
            "ColumnValues, Value: Variant);\nbegin\n"
            "  Memo.Text := VarToStr(RowValues[0]) + ':' + IntToStr(RowIndex) + '/' + IntToStr(ColumnIndex) + "
            "'=' + VarToStr(Value);\nend;\n"
            "begin\n  Cross1.ClearBeforePrint := False;\n  Cross1.BeginMatrix;\n"
            "  Cross1.AddValue(['a'], ['x'], [1]);\n  Cross1.AddValue(['b'], ['y'], [2]);\nend.");
    // Two keys and the total give the indexes 0 to 2 both ways. A pair without a value, such as a
    // with y, reaches the event with an empty Value and prints "a:0/1=". In the total row
    // RowValues[0] is "@@@", although the caption reads Grand Total; a script must not expect the
    // caption there.
    EXPECT_EQ(result, QStringLiteral("a a:0/0=1 a:0/1= a:0/2=1 b b:1/0= b:1/1=2 b:1/2=2 "
                                     "Grand Total @@@:2/0=1 @@@:2/1=2 @@@:2/2=3"));
    // The shared variables keep the place of the last cell printed, the bottom right total at 2/2,
    // after the run has ended.
    EXPECT_EQ(frxSharedVariables().GetVariable(QStringLiteral("RowIndex")).AsInteger(), 2);
    EXPECT_EQ(frxSharedVariables().GetVariable(QStringLiteral("ColumnIndex")).AsInteger(), 2);
}

} // namespace

// The header events rename headers from their indexes and values, the
// height event hides a row and the width event widens a column.
TEST_F(CrossScript, HeaderAndSizeEventsReachTheScript)
{
    // Equal limits pin the automatic width to 40, so a width of 55 can only come from the script,
    // and it shows that the event's answer is not cut back to MaxWidth.
    cross->SetAutoSize(true);
    cross->SetMaxWidth(40);
    cross->SetMinWidth(40);
    cross->SetOnPrintColumnHeader(QStringLiteral("ColumnHeader"));
    cross->SetOnPrintRowHeader(QStringLiteral("RowHeader"));
    cross->SetOnCalcHeight(QStringLiteral("CalcHeight"));
    cross->SetOnCalcWidth(QStringLiteral("CalcWidth"));
    // The script below has no CrossCell, so the name set by the fixture is cleared.
    cross->SetOnPrintCell(QString());
    // The program's event comes after the script's and sees what it did.
    double widened = 0;
    QStringList columnHeaders;
    // The handler writes to locals of this test by reference, so the run has to take place within
    // the test body.
    cross->OnBeforePrintColumnHeader = [&](TfrxCustomMemoView* memo, const Variant&, const Variant&,
                                           const Variant&) {
        columnHeaders << memo->Text().trimmed();
        if (memo->Text().startsWith(QLatin1String("Cx")))
            widened = memo->Width();
    };
    const QString result =
        Run("PascalScript",
            "procedure RowsBefore(Sender: TfrxComponent);\nbegin\nend;\n"
            "procedure ColumnHeader(Memo: TfrxMemoView; HeaderIndexes, HeaderValues, Value: Variant);\nbegin\n"
            "  Memo.Text := 'C' + VarToStr(Value) + '@' + VarToStr(HeaderIndexes[0]);\nend;\n"
            "procedure RowHeader(Memo: TfrxMemoView; HeaderIndexes, HeaderValues, Value: Variant);\nbegin\n"
            "  Memo.Text := 'R' + VarToStr(HeaderValues[0]);\nend;\n"
            "procedure CalcHeight(RowIndex: Integer; RowValues: Variant; var Height: Extended);\nbegin\n"
            "  if RowIndex = 1 then Height := 0;\nend;\n"
            "procedure CalcWidth(ColumnIndex: Integer; ColumnValues: Variant; var Width: Extended);\nbegin\n"
            "  if ColumnIndex = 0 then Width := 55;\nend;\n"
            "begin\n  Cross1.ClearBeforePrint := False;\n  Cross1.BeginMatrix;\n"
            "  Cross1.AddValue(['a'], ['x'], [1]);\n  Cross1.AddValue(['b'], ['y'], [2]);\n"
            "  Cross1.AddValue(['c'], ['x'], [3]);\nend.");
    // The total column passes through the same event, with index 2 and its caption as the value.
    EXPECT_EQ(columnHeaders.join(u' '), QStringLiteral("Cx@0 Cy@1 CGrand Total@2"));
    // Row b is hidden but still counted: column y totals 2, which comes from b alone, and the
    // grand total is 1 + 2 + 3 = 6. The double spaces are the empty y cells of a and c.
    EXPECT_TRUE(result.contains(QStringLiteral("Ra 1  1 Rc 3  3 RGrand Total 4 2 6"))) << result.toStdString();
    EXPECT_FALSE(result.contains(QStringLiteral("Rb"))) << result.toStdString();
    EXPECT_EQ(widened, 55);
}

namespace {

// The start-up puts both kinds on the palette for report and dot-matrix
// pages and gives the event types their parameter lists; the shut-down
// takes the palette entries back.
TEST(CrossStartup, PaletteEntriesAndEventTextsComeAndGo)
{
    // No start-up call comes first: these checks read the state the program already has when the
    // test begins.
    const struct {
        const platform::TClassInfo& cls;
        int image;
    } kinds[] = {{TfrxCrossView::StaticClassInfo(), 42}, {TfrxDBCrossView::StaticClassInfo(), 49}};
    for (const auto& kind : kinds) {
        const TfrxObjectItem* item = frxObjectCollection().FindClassItem(kind.cls);
        ASSERT_NE(item, nullptr) << kind.cls.ClassName().toStdString();
        EXPECT_EQ(item->ButtonImageIndex, kind.image);
        EXPECT_EQ(item->Category, ctReport | ctDMP);
        EXPECT_TRUE(item->CategoryName.isEmpty());
        EXPECT_EQ(platform::GetClass(kind.cls.ClassName()), &kind.cls);
    }
    // One string holds a parameter list for each language. Width is passed by reference in all
    // four, as the event hands its answer back through it.
    EXPECT_EQ(frxResources().Get(QStringLiteral("TfrxCalcWidthEvent")),
              QStringLiteral("PascalScript=(ColumnIndex: Integer; ColumnValues: Variant; var Width: Extended);\r\n"
                             "C++Script=(int ColumnIndex, variant ColumnValues, float &Width)\r\n"
                             "BasicScript=(ColumnIndex, ColumnValues, byref Width)\r\n"
                             "JScript=(ColumnIndex, ColumnValues, &Width)"));
    for (const char* type : {"TfrxPrintCellEvent", "TfrxPrintHeaderEvent", "TfrxCalcHeightEvent"})
        EXPECT_TRUE(frxResources().Get(QLatin1String(type)).startsWith(QLatin1String("PascalScript=(")));
    frxCrossShutdown();
    EXPECT_EQ(frxObjectCollection().FindClassItem(TfrxCrossView::StaticClassInfo()), nullptr);
    EXPECT_EQ(frxObjectCollection().FindClassItem(TfrxDBCrossView::StaticClassInfo()), nullptr);
    // The collection is shared by the whole process, so the entries are put back for the tests
    // that run after this one.
    frxCrossStartup();
    EXPECT_NE(frxObjectCollection().FindClassItem(TfrxCrossView::StaticClassInfo()), nullptr);
}

} // namespace

namespace {

// The dialog's backup: a cross-tab copied out and back, after its lists had
// grown, prints as before and keeps its templates' looks.
TEST_F(CrossScript, ACrossTabCopiedOutAndBackPrintsTheSame)
{
    const ScriptCase& pascal = kScripts[0];
    cross->ColumnMemos()[0]->SetColor(platform::clYellow);
    // The backup is of the other cross-tab class and has no parent, so Assign has to work between
    // the two classes in both directions.
    TfrxDBCrossView backup(nullptr);
    backup.Assign(cross);
    // More levels mean more templates, so copying back must shrink the lists as well as restore
    // the colour.
    cross->SetCellLevels(3);
    cross->SetRowLevels(2);
    cross->ColumnMemos()[0]->SetColor(platform::clBlue);
    cross->Assign(&backup);
    EXPECT_EQ(cross->CellLevels(), 1);
    EXPECT_EQ(cross->CellMemos().size(), 4u);
    EXPECT_EQ(cross->ColumnMemos()[0]->Color(), platform::clYellow);
    // The run also shows that the script still finds Cross1 by name and that the cell event and
    // template sizes survived both copies.
    EXPECT_EQ(Run(pascal.language, pascal.source), QStringLiteral("r0 6 6 r1 4 4 Grand Total 6/2/3! 6/2/3!"));
}

} // namespace
