/*
 * Tests what a script may do to a report while that report is being built. The shared fixture
 * makes a one-page report over a three-row data set, with a master band whose before-print event
 * is just a procedure name. A test supplies the script text, calls PrepareReport, and then reads
 * the outline, anchors, error lines or printed objects that the build left behind. The same report
 * object can be built several times within a test, so a change to its template carries over to the
 * next build.
 */
#include "platform/runtime/variant.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/report_module.h"
#include "vizadivive/model/texts/styles.h"
#include "vizadivive/script/classes_module.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_languages.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;

// A band's script event, run by the engine while it builds, writes the
// outline and the anchors of the real prepared pages through "Outline" and
// "Engine".
class ReportScript : public ::testing::Test {
public:
    // Runs once for the whole suite, because the script languages and the engine are set up for
    // the process and not for one report. TearDownTestSuite shuts the engine down after the last
    // test.
    static void SetUpTestSuite()
    {
        fsInitializeScriptLanguages();
        frxEngineStartup();
    }
    static void TearDownTestSuite() { frxEngineShutdown(); }

    void SetUp() override
    {
        // The two modules are added between the SetAddedBy calls, so they are marked with
        // TfsModuleMarker. The second call puts the mark back to TfsNoOwner, so that what is added
        // later does not carry it.
        TfsScript& s = report.Script();
        s.SetAddedBy(TfsModuleMarker);
        s.Add(QString(), std::make_unique<TfsClassesModule>(&s));
        s.Add(QString(), std::make_unique<TfrxReportModelModule>(&s));
        s.SetAddedBy(TfsNoOwner);

        // The data set stores nothing: the range ends after three records, and the handler
        // computes the value from RecNo. RecNo starts at 0, so the rows give 1, 2 and 3. The field
        // name is ignored because "n" is the one field. Scripts find the set by its user name "A".
        rows.SetUserName(QStringLiteral("A"));
        rows.Fields()->Add(QStringLiteral("n"));
        rows.SetRangeEnd(reCount);
        rows.SetRangeEndCount(3);
        rows.OnGetValue = [this](const QString&, platform::Variant& value) { value = rows.RecNo + 1; };
        report.DataSets().Add(&rows);
        // The fixture keeps no pointer to the page or the band. Tests and scripts reach them by
        // the names given here, so renaming one breaks the scripts as well as the FindObject
        // calls.
        auto* page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        page->SetDefaults();
        auto* band = new TfrxMasterData(page);
        band->SetName(QStringLiteral("Rows"));
        // The height of 30 is what puts the three rows at 0, 30 and 60 on the prepared page. The
        // top of 20 set here does not show in those positions.
        band->SetBounds(0, 20, 700, 30);
        band->SetDataSet(&rows);
        // This is the name of a script procedure, looked up in whatever script the test sets. A
        // script without such a procedure still builds, as the last build in
        // FreeAndParentChangesThatWouldBreakTheBuildAreRefused shows.
        band->OnBeforePrint = QStringLiteral("RowsBefore");
    }

    // Builds the report with the script; the outline's items as "text pPage yTop".
    QStringList Outline(const char* language, const char* source)
    {
        report.SetScriptLanguage(QString::fromLatin1(language));
        report.ScriptText()->SetText(QString::fromLatin1(source));
        EXPECT_TRUE(report.PrepareReport()) << report.Errors().join(u'\n').toStdString();
        TfrxCustomOutline* outline = report.PreviewPages()->Outline();
        // Goes back to the root first, so that the loop reads the top-level items whatever level
        // the script left the outline at.
        outline->LevelRoot();
        QStringList items;
        for (int i = 0; i < outline->Count(); ++i) {
            QString text;
            // Page and top start at -1, so a value that GetItem left unset would show in the text
            // as p-1 or y-1 and fail the comparison.
            int page = -1;
            int top = -1;
            outline->GetItem(i, text, page, top);
            items << QStringLiteral("%1 p%2 y%3").arg(text).arg(page).arg(top);
        }
        return items;
    }

    // The order of these members matters: they are destroyed in reverse, so the report goes first,
    // then the data set it points to, and the class registration last.
    platform::TScopedClassRegistration registration{frxStreamedClasses()};
    TfrxUserDataSet rows{nullptr};
    TfrxReport report{nullptr};
};

} // namespace

// Each row's heading sits where its band begins.
const QStringList kRowHeadings = {QStringLiteral("row 1 p0 y0"), QStringLiteral("row 2 p0 y30"),
                                  QStringLiteral("row 3 p0 y60")};

TEST_F(ReportScript, PascalScriptBandEventsWriteTheOutlineAndAnchors)
{
    // LevelUp steps out of the item just added, which keeps the three headings side by side at the
    // root instead of nesting each one in the heading before it.
    EXPECT_EQ(Outline("PascalScript",
                      "procedure RowsBefore(Sender: TfrxComponent);\nbegin\n"
                      "  Outline.AddItem('row ' + VarToStr(Report.GetDataset('A').Value['n']));\n"
                      "  Outline.LevelUp;\n  Engine.AddAnchor('row');\nend;\n\nbegin\nend."),
              kRowHeadings);
    // The script adds the anchor as 'row' and the lookup asks for "ROW", so letter case must not
    // matter. The page comes back counted from 1, while the outline counts the same page as 0. The
    // three rows add the same name, but they share one page, so the answer is the same whichever
    // of them counts.
    EXPECT_EQ(report.PreviewPages()->GetAnchorPage(QStringLiteral("ROW")), 1);
}

TEST_F(ReportScript, JScriptBandEventsWriteTheOutlineAndAnchors)
{
    // The same steps must give the same headings in the second language. This script is the
    // function alone, without a main block.
    EXPECT_EQ(Outline("JScript",
                      "function RowsBefore(Sender) {\n"
                      "  Outline.AddItem(\"row \" + VarToStr(Report.GetDataset(\"A\").Value[\"n\"]));\n"
                      "  Outline.LevelUp();\n  Engine.AddAnchor(\"row\");\n}"),
              kRowHeadings);
    EXPECT_EQ(report.PreviewPages()->GetAnchorPage(QStringLiteral("ROW")), 1);
}

// Freeing what the engine walks is refused while it builds: the event fails
// with an error line and the template stays whole.
TEST_F(ReportScript, ClearingAPageDuringTheBuildIsRefused)
{
    // No language is set here, so the Pascal text relies on the report's default language. The
    // same holds for the tests below.
    report.ScriptText()->SetText(
        QStringLiteral("procedure RowsBefore(Sender: TfrxComponent);\nbegin\n  Page1.Clear;\nend;\n\nbegin\nend."));
    report.EngineOptions()->SetDestroyForms(false);
    report.EngineOptions()->SetNewSilentMode(simSilent);
    EXPECT_FALSE(report.PrepareReport());
    ASSERT_FALSE(report.Errors().isEmpty());
    EXPECT_TRUE(report.Errors().join(u'\n').contains(
        QStringLiteral("Clear of Page1 is not allowed while the report is being built")))
        << report.Errors().join(u'\n').toStdString();
    // Rows is a child of Page1, so finding it after the build shows that Clear stopped before it
    // freed the page's contents.
    EXPECT_NE(report.FindObject(QStringLiteral("Rows")), nullptr);
}

// Freeing an object or making a loop of parents from a script event while
// the engine builds ends with one error line instead of taking the program
// down; the main block runs before the build and may still free.
TEST_F(ReportScript, FreeAndParentChangesThatWouldBreakTheBuildAreRefused)
{
    // The memo is made a child of Rows on purpose: it serves as an object that frees itself from
    // its own event, and as a descendant that Rows must not accept as its parent.
    auto* memo = new TfrxMemoView(report.FindObject(QStringLiteral("Rows")));
    memo->SetName(QStringLiteral("MemoD"));
    memo->SetBounds(0, 0, 100, 20);
    memo->SetText(QStringLiteral("d"));
    memo->OnBeforePrint = QStringLiteral("MemoDBefore");
    report.EngineOptions()->SetDestroyForms(false);
    report.EngineOptions()->SetNewSilentMode(simSilent);
    // The first two fields are statements pasted into the two event procedures, and an empty one
    // leaves a lone semicolon, which is valid Pascal. The third is text that one error line must
    // contain.
    struct Case {
        const char* rowsEvent;
        const char* memoEvent;
        const char* error;
    };
    // The Free cases cover the page above the running band, the band itself, and the memo whose
    // own event is running. The Parent cases cover the direct loop, an object inside itself, and
    // the indirect one, a band inside its own child.
    const Case cases[] = {
        {"Page1.Free", "", "Free of Page1 is not allowed while the report is being built"},
        {"Rows.Free", "", "Free of Rows is not allowed while the report is being built"},
        {"", "MemoD.Free", "Free of MemoD is not allowed while the report is being built"},
        {"Page1.Parent := Page1", "", "Page1 不能作为 Page1 的父对象"},
        {"Rows.Parent := MemoD", "", "MemoD 不能作为 Rows 的父对象"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // The two-argument arg fills %1 and %2 in a single pass. For the first case RowsBefore
        // gets "Page1.Free;" and MemoDBefore gets just ";".
        report.ScriptText()->SetText(QStringLiteral("procedure RowsBefore(Sender: TfrxComponent);\nbegin\n  %1;\nend;\n\n"
                                                    "procedure MemoDBefore(Sender: TfrxComponent);\nbegin\n  %2;\nend;"
                                                    "\n\nbegin\nend.")
                                         .arg(QLatin1String(c.rowsEvent), QLatin1String(c.memoEvent)));
        EXPECT_FALSE(report.PrepareReport());
        // Exactly one matching line is expected although the data has three rows, so the failure
        // must not be reported again for each row. The text is decoded as UTF-8 because some
        // messages are not Latin-1.
        const QStringList errors = report.Errors().filter(QString::fromUtf8(c.error));
        EXPECT_EQ(errors.size(), 1) << report.Errors().join(u'\n').toStdString();
        // The next case builds the same template again, so both parent links must be as they were.
        // A change that slipped through would also spoil the cases after it.
        EXPECT_EQ(report.FindObject(QStringLiteral("MemoD"))->Parent(), report.FindObject(QStringLiteral("Rows")));
        EXPECT_EQ(report.FindObject(QStringLiteral("Rows"))->Parent(), report.FindObject(QStringLiteral("Page1")));
    }

    // This build comes last because it really removes MemoD, which the cases above need. The
    // template loses the memo, and the prepared page must not contain it either.
    report.ScriptText()->SetText(QStringLiteral("begin\n  MemoD.Free;\nend."));
    ASSERT_TRUE(report.PrepareReport()) << report.Errors().join(u'\n').toStdString();
    EXPECT_EQ(report.FindObject(QStringLiteral("MemoD")), nullptr);
    TfrxComponent* built = report.PreviewPages()->GetPage(0);
    ASSERT_NE(built, nullptr);
    for (TfrxComponent* object : built->AllObjects())
        EXPECT_NE(object->Name(), QStringLiteral("MemoD"));
}

// A script that never ends can be stopped as a user stops a build: the
// window takes input while the script runs, the stop reaches the script, and
// the build ends with a message instead of hanging.
TEST_F(ReportScript, AnEndlessScriptStopsWhenTheUserStopsTheBuild)
{
    const struct {
        const char* name;
        const char* script;
        std::function<void(TfrxReport&)> stop;
    } cases[] = {
        {"the preview's Cancel during the main block", "begin\n  while True do ;\nend.",
         [](TfrxReport& r) { r.SetTerminated(true); }},
        {"the progress window's Cancel during a band's event",
         "procedure RowsBefore(Sender: TfrxComponent);\nbegin\n  repeat until False;\nend;\n\nbegin\nend.",
         [](TfrxReport&) {
             // Acts as the user would, by clicking the button called "CancelB" in a top-level
             // window. The visibility check passes over windows that exist but are hidden.
             for (QWidget* window : QApplication::topLevelWidgets())
                 if (auto* cancel = window->findChild<QPushButton*>(QStringLiteral("CancelB"));
                     cancel != nullptr && cancel->isVisible())
                     QTest::mouseClick(cancel, Qt::LeftButton);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        report.ScriptText()->SetText(QString::fromLatin1(c.script));
        report.EngineOptions()->SetNewSilentMode(simSilent);
        // The second case needs the progress window on screen, because its stop is a click on that
        // window's button.
        report.SetShowProgress(true);
        report.SetOldStyleProgress(true);
        // PrepareReport blocks this thread, and the timer lives on the same thread. It can fire
        // only if the running script lets events through, so a script loop that did not would hang
        // here and never reach the checks.
        QTimer stop;
        stop.setInterval(100);
        // The stop comes while the script runs, however slowly the build
        // gets there.
        QObject::connect(&stop, &QTimer::timeout, [&] {
            // The timer repeats, so a tick that comes before the script has started does nothing
            // and a later one tries again.
            if (report.Script().IsRunning())
                c.stop(report);
        });
        stop.start();
        EXPECT_FALSE(report.PrepareReport());
        EXPECT_TRUE(report.Terminated());
        EXPECT_TRUE(report.Errors().join(u'\n').contains(QStringLiteral("报表脚本运行时被停止")))
            << report.Errors().join(u'\n').toStdString();
    }
}

// A style named by a script while the report builds shows in what is
// printed, as one set before the build does.
TEST_F(ReportScript, StylesSetBeforeOrDuringTheBuildArePrinted)
{
    // The style sets nothing but its name and a font size of 16, so that size on a printed memo is
    // the sign that the style was applied.
    TfrxStyleItem* big = report.Styles().Add();
    big->SetName(QStringLiteral("Big"));
    big->Font()->SetSize(16);
    TfrxComponent* rowsBand = report.FindObject(QStringLiteral("Rows"));
    auto* before = new TfrxMemoView(rowsBand);
    before->SetName(QStringLiteral("Before"));
    before->SetBounds(0, 0, 100, 20);
    before->SetStyle(QStringLiteral("Big"));
    // This memo has no style in the template. It gets one only from the script, in the event that
    // runs before its band is printed.
    auto* during = new TfrxMemoView(rowsBand);
    during->SetName(QStringLiteral("During"));
    during->SetBounds(200, 0, 100, 20);
    report.ScriptText()->SetText(QStringLiteral(
        "procedure RowsBefore(Sender: TfrxComponent);\nbegin\n  During.Style := 'Big';\nend;\n\nbegin\nend."));
    ASSERT_TRUE(report.PrepareReport()) << report.Errors().join(u'\n').toStdString();
    QStringList sizes;
    for (TfrxComponent* object : report.PreviewPages()->GetPage(0)->AllObjects()) {
        // The page's objects include others besides memos, and the cast leaves those out.
        if (auto* memo = dynamic_cast<TfrxMemoView*>(object))
            sizes << QStringLiteral("%1 %2").arg(memo->Name()).arg(memo->Font()->Size());
    }
    // Three rows print each memo three times. A count of 3 for "During" means that the first row
    // already shows the style, not just the rows after it.
    EXPECT_EQ(sizes.count(QStringLiteral("Before 16")), 3) << sizes.join(u',').toStdString();
    EXPECT_EQ(sizes.count(QStringLiteral("During 16")), 3) << sizes.join(u',').toStdString();
}
