/*
 * Takes cross-tabs through the whole program, once from a template text and once from the
 * designer's palette. The first test writes a report as XML, loads it, links a SQLite dataset and
 * prepares it; it then compares the printed matrix with figures that SQL computes from the same
 * table, and looks for those figures in the exported PDF. The second drives the designer with
 * mouse and keyboard events, with timers acting inside the modal dialog and preview, which block
 * the calls that open them. The helpers build the template, run command line tools and turn
 * printed pages back into rows.
 */
#include "platform/data/sqlite_query.h"

#include "child_peak.h"
#include "platform/runtime/streams.h"
#include "shell/program_startup.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/designer/workspace/designer_workspace.h"
#include "vizadivive/designer/inspector/inspector.h"
#include "vizadivive/designer/inspector/property_editors.h"
#include "vizadivive/exports/pdf_export.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/objects/cross_view.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMap>
#include <QMouseEvent>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QRegularExpression>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

// A cross-tab template in the running program: a dataset cross-tab of
// orders, city by year, checked cell by cell against SQLite's own grouping
// and in its PDF.
namespace {

using namespace vizadivive;
using platform::Variant;

// Holds no state beyond the program's startup and shutdown; each test builds its own report,
// directory and form.
class CrossTabProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shell::ProgramStartup(); }
    static void TearDownTestSuite() { shell::ProgramShutdown(); }
};

// The "PropData" attribute that carries a "Memos" payload.
QString MemosPropData(const QByteArray& xml)
{
    // The payload is the name's length and the name, one byte 0x0A, the size of the XML in four
    // bytes and the XML itself, all written as upper-case hex. For 300 bytes of XML it starts 05
    // 4D656D6F73 0A 2C010000.
    QByteArray bytes;
    bytes.append(char(5)).append("Memos").append(char(0x0A));
    // Low byte first: 300 is 0x012C, so the bytes are 2C, 01, 00, 00.
    for (int i = 0; i < 4; ++i)
        bytes.append(char((quint32(xml.size()) >> (8 * i)) & 0xFF));
    bytes.append(xml);
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// Five cell levels of one amount, side by side under each year: sum,
// count, min, max and average, each shown with two decimals.
QByteArray OrdersTemplate()
{
    QByteArray cells;
    QByteArray captions;
    // One pass adds a cell memo and its caption together, so both lists have five entries in the
    // same order as the levels.
    for (const char* caption : {"sum", "count", "min", "max", "avg"}) {
        cells += R"(<TfrxMemoView HAlign="haRight" DisplayFormat.FormatStr="%2.2f" DisplayFormat.Kind="fkNumeric"/>)";
        captions += QByteArray(R"(<TfrxMemoView Text=")") + caption + R"("/>)";
    }
    // The function items pair with the captions by position: 1 goes with sum, 5 with count, 2 with
    // min, 3 with max and 4 with avg. Reordering one list without the other would put figures
    // under the wrong caption.
    const QByteArray memos = R"(<?xml version="1.0" encoding="utf-8"?>
<cross><cellmemos>)" + cells + R"(</cellmemos><cellheadermemos>)"
        + captions + R"(</cellheadermemos><columnmemos/><columntotalmemos/><cornermemos/><rowmemos/><rowtotalmemos/>
<cellfunctions><item 1/><item 5/><item 2/><item 3/><item 4/></cellfunctions><columnsort/><rowsort/></cross>)";
    // The amount field is named five times, once per level. EndlessWidth matters to PrintedRows,
    // which accepts a row only if its 21 texts stand on one line of one page. The memos go in as
    // hex, so the %2.2f inside them is not there for arg() to take as a place marker.
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="5.6.1" ScriptLanguage="PascalScript">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10" EndlessWidth="True">
    <TfrxReportTitle Name="ReportTitle1" Height="20" Width="718">
      <TfrxDBCrossView Name="Cross1" Width="20" Height="20" CellLevels="5" PlainCells="True" RowFields.Text="city" ColumnFields.Text="year" CellFields.Text="amount&#13;&#10;amount&#13;&#10;amount&#13;&#10;amount&#13;&#10;amount" PropData="%1"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>
)")
        .arg(MemosPropData(memos))
        .toUtf8();
}

QString RunTool(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    testsupport::WaitForExit(p, 60);
    // A tool that crashed reports -1, so its exit code cannot pass for the 0 of a success. Only
    // standard output is returned, read once the process has been waited for.
    if (exitCode != nullptr)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString Figure(const Variant& value)
{
    // Null becomes an empty text and not 0.00, as a city without orders in a year prints an empty
    // cell. Other values get two decimals like the template's format, counts too: 2 gives 2.00.
    return value.IsNull() ? QString() : QString::number(value.AsDouble(), 'f', 2);
}

// Per row of the matrix (a city or "Grand Total"), the twenty printed
// figures: for each year and the grand total, sum, count, min, max, avg.
QMap<QString, QStringList> PrintedRows(TfrxCustomPreviewPages& pages, const QStringList& rowNames)
{
    // One printed text with its position from the page's corner; y also carries the page number.
    struct Placed {
        double y, x;
        QString text;
    };
    std::vector<Placed> placed;
    for (int i = 0; i < pages.Count(); ++i) {
        // A std::function, because the lambda calls itself for nested bands. Each band adds its
        // own position, so memos in different bands can be compared directly.
        const std::function<void(TfrxComponent*, double, double)> walk = [&](TfrxComponent* parent, double x,
                                                                              double y) {
            for (TfrxComponent* c : parent->Objects()) {
                // Each page is moved down by 100000, far beyond a page's height, which keeps lines
                // of different pages apart: 120 on the second page becomes 100120.
                if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(c))
                    placed.push_back({y + c->Top() + i * 100000, x + c->Left(), memo->Text().trimmed()});
                else if (dynamic_cast<TfrxBand*>(c) != nullptr)
                    walk(c, x + c->Left(), y + c->Top());
            }
        };
        walk(pages.GetPage(i), 0, 0);
    }
    // Top to bottom, then left to right, which turns the loose memos into lines that can be read
    // in order.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    QMap<QString, QStringList> rows;
    for (size_t i = 0; i < placed.size();) {
        // Collects the texts with exactly the same y. Empty ones count as well, so a blank cell
        // keeps its place in the line.
        size_t end = i;
        QStringList line;
        while (end < placed.size() && placed[end].y == placed[i].y)
            line << placed[end++].text;
        // A matrix row is its name plus four blocks of five figures, 21 texts. Header lines and
        // other texts fail one of the two conditions and are skipped.
        if (line.size() == 21 && rowNames.contains(line.front()))
            rows.insert(line.front(), line.mid(1));
        // The line holds at least the memo at i, so end has moved on and the loop finishes.
        i = end;
    }
    return rows;
}

} // namespace

// Within a cell the amounts add up whatever the level's function; the
// subtotals and grand totals take the function over the cells. SQLite
// groups the same orders by city and year, then groups those cells again.
TEST_F(CrossTabProgram, TheOrdersCrossTabsTotalsEqualSQLitesGroupingAndItsPdfShowsThem)
{
    QTemporaryDir dir;
    platform::TSQLiteConnection connection;
    connection.SetDatabase(dir.filePath(QStringLiteral("orders.db")));
    connection.ExecSQL(QStringLiteral("create table orders (city text, year integer, amount real)"));
    // The gaps are part of the test: Oslo has no order in 2022 and Wien none in 2021, so those
    // cells must print empty. Berlin's three orders in 2023 give a cell with a sum of 24 and a
    // count of 3.
    const struct {
        const char* city;
        int year;
        double amount;
    } orders[] = {{"Berlin", 2021, 10}, {"Berlin", 2021, 20}, {"Berlin", 2022, 5}, {"Berlin", 2023, 7},
                  {"Berlin", 2023, 8},  {"Berlin", 2023, 9},  {"Oslo", 2021, 40},  {"Oslo", 2023, 1},
                  {"Oslo", 2023, 2},    {"Wien", 2022, 11},   {"Wien", 2023, 6}};
    for (const auto& o : orders)
        connection.ExecSQL(QStringLiteral("insert into orders values (?, ?, ?)"),
                           {QString::fromLatin1(o.city), qint64(o.year), o.amount});
    platform::TSQLiteQuery query(connection);
    query.SetSQL(QStringLiteral("select city, year, amount from orders"));
    TfrxDBDataset dataset(nullptr);
    dataset.SetUserName(QStringLiteral("orders"));
    dataset.SetDataSet(&query);

    // Declared after the connection, query and dataset it uses, so it is destroyed before them.
    TfrxReport report(nullptr);
    report.EngineOptions()->SetSilentMode(true);
    platform::TMemoryStream fr3;
    const QByteArray text = OrdersTemplate();
    fr3.WriteBuffer(text.constData(), text.size());
    fr3.SetPosition(0);
    report.LoadFromStream(fr3);
    ASSERT_TRUE(report.Errors().isEmpty()) << report.Errors().join(u'\n').toStdString();
    // The template names no dataset, so the link is made by hand after loading and before the
    // report is prepared.
    report.DataSets().Add(&dataset);
    auto* cross = dynamic_cast<TfrxDBCrossView*>(report.FindObject(QStringLiteral("Cross1")));
    ASSERT_NE(cross, nullptr);
    cross->SetDataSet(&dataset);
    ASSERT_TRUE(report.PrepareReport()) << report.Errors().join(u'\n').toStdString();

    // SQLite's figures: the cells, the row totals, the column totals, the grand total.
    const QString cells =
        QStringLiteral("(select city, year, sum(amount) s, count(amount) n from orders group by city, year)");
    // These run over the cells, not the orders. Berlin's cells are 30, 5 and 24: sum 59, count 2 +
    // 1 + 3 = 6, min 5, max 30 and average 59 / 3 = 19.67, where averaging its six orders would
    // give 9.83.
    const QString functions = QStringLiteral("sum(s), sum(n), min(s), max(s), avg(s)");
    // Copies the whole result into plain values, so the rows remain usable after the local query
    // is gone.
    const auto select = [&](const QString& sql) {
        platform::TSQLiteQuery q(connection);
        q.SetSQL(sql);
        q.Open();
        std::vector<std::vector<Variant>> rows;
        for (q.First(); !q.Eof(); q.Next()) {
            std::vector<Variant> row;
            for (int i = 0; i < q.FieldCount(); ++i)
                row.push_back(q.Fields(i).AsVariant());
            rows.push_back(row);
        }
        return rows;
    };
    const QStringList years = {QStringLiteral("2021"), QStringLiteral("2022"), QStringLiteral("2023")};
    const QStringList rowNames = {QStringLiteral("Berlin"), QStringLiteral("Oslo"), QStringLiteral("Wien"),
                                  QStringLiteral("Grand Total")};
    QMap<QString, QStringList> expected;
    // Twenty empty texts per row; what the queries below do not fill must be empty in print too.
    // For Oslo these are entries 5 to 9, the block of 2022.
    for (const QString& row : rowNames)
        expected[row] = QStringList(20, QString());
    // Blocks 0 to 2 are the years and 3 is the grand total, so block 3 at level 4 is entry 19.
    // from skips the key columns that precede the figures.
    const auto put = [&](const QString& row, int block, const std::vector<Variant>& values, size_t from) {
        for (int level = 0; level < 5; ++level)
            expected[row][block * 5 + level] = Figure(values[from + size_t(level)]);
    };
    // The sum stands in for min, max and average, since amounts within a cell are added up under
    // those too: Berlin in 2021 reads 30.00, 2.00, 30.00, 30.00, 30.00.
    for (const auto& r : select(QStringLiteral("select city, year, s, n, s, s, s from %1").arg(cells)))
        put(r[0].AsString(), int(years.indexOf(r[1].AsString())), r, 2);
    for (const auto& r : select(QStringLiteral("select city, %1 from %2 group by city").arg(functions, cells)))
        put(r[0].AsString(), 3, r, 1);
    // Column totals take the cells of one year across the cities. For 2021 these are 30 and 40:
    // sum 70, count 3, min 30, max 40, average 35.
    for (const auto& r : select(QStringLiteral("select year, %1 from %2 group by year").arg(functions, cells)))
        put(QStringLiteral("Grand Total"), int(years.indexOf(r[0].AsString())), r, 1);
    // Without grouping there is a single result row and no key column, hence front() and 0. The
    // seven cells give sum 119, count 11, min 3, max 40 and average 17.
    put(QStringLiteral("Grand Total"), 3, select(QStringLiteral("select %1 from %2").arg(functions, cells)).front(), 0);

    const QMap<QString, QStringList> printed = PrintedRows(*report.PreviewPages(), rowNames);
    // Joined, so that a failure shows the complete row. A row missing from the print gives an
    // empty text and fails as well.
    for (const QString& row : rowNames)
        EXPECT_EQ(printed.value(row).join(u'|'), expected[row].join(u'|')) << row.toStdString();

    std::unique_ptr<TfrxPDFExport> pdf = TfrxPDFExport::CreateNoRegister();
    // A dialog would wait for an answer that this test has nobody to give.
    pdf->ShowDialog = false;
    pdf->FileName = dir.filePath(QStringLiteral("orders.pdf"));
    ASSERT_TRUE(report.PreviewPages()->Export(pdf.get())) << report.Errors().join(u'\n').toStdString();
    // Starts as a failure, so the check below cannot pass unless the tool's own result replaces
    // it.
    int exitCode = -1;
    RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf->FileName}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    // Splitting at white space gives single words, so figures are found wherever the layout puts
    // them. This proves presence only; positions were compared on the prepared pages above.
    const QStringList words =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf->FileName, QStringLiteral("-")})
            .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString& row : rowNames) {
        for (const QString& figure : expected[row]) {
            // The word list has no empty entries, so a blank cell cannot be looked for.
            if (figure.isEmpty())
                continue;
            EXPECT_TRUE(words.contains(figure)) << row.toStdString() << ": " << figure.toStdString();
        }
    }
    EXPECT_TRUE(words.contains(QStringLiteral("Oslo")));
    EXPECT_TRUE(words.contains(QStringLiteral("2023")));
}

// In the designer: the palette places a cross-tab, the workspace draws its
// sample matrix, the inspector lists its properties, copy and paste keep its
// templates, a double-click opens its dialog, and the preview shows it.
TEST_F(CrossTabProgram, ACrossTabFromThePaletteIsDrawnInspectedCopiedAndPreviewed)
{
    QTemporaryDir dir;
    TfrxReport report(nullptr);
    report.EngineOptions()->SetSilentMode(true);
    report.SetIniFile(dir.filePath(QStringLiteral("designer.ini")));
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    page->SetDefaults();
    auto* band = new TfrxReportTitle(page);
    band->SetName(QStringLiteral("ReportTitle1"));
    band->SetBounds(0, 20, 700, 300);
    // The script fills the matrix itself, so clearing before printing is switched off to keep the
    // value. It addresses Cross1, an object that exists only once the palette click below has
    // placed it, which makes the name check there essential.
    report.ScriptText()->SetText(QStringLiteral("begin\n  Cross1.ClearBeforePrint := False;\n  Cross1.BeginMatrix;\n"
                                                "  Cross1.AddValue(['Oslo'], ['2023'], [42]);\nend."));

    auto form = std::make_unique<TfrxDesignerForm>(&report, false);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // The dialog a new cross-tab opens in is another test's.
    form->EditAfterInsert = false;
    TDesignerWorkspace* ws = form->Workspace();
    // Taken before the insertion, as the reference for the pixel count further down.
    const QImage before = ws->grab().toImage();

    auto* button = form->findChild<QToolButton*>(QStringLiteral("TfrxCrossView"));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(form->findChild<QToolButton*>(QStringLiteral("TfrxDBCrossView")), nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    const double s = ws->Scale();
    // Ten units below the band's top, so the click lands in the title band and that band becomes
    // the parent.
    const QPoint p(qRound(100 * s), qRound((band->Top() + 10) * s));
    QMouseEvent hover(QEvent::MouseMove, QPointF(p), ws->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(ws, &hover);
    QTest::mouseClick(ws, Qt::LeftButton, {}, p);
    ASSERT_EQ(form->SelectedObjects().size(), 1u);
    auto* cross = dynamic_cast<TfrxCrossView*>(form->SelectedObjects().front());
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(cross->Parent(), band);
    EXPECT_EQ(cross->Name(), QStringLiteral("Cross1"));

    // Drawing lays the sample out: the object takes its size and the
    // workspace shows it.
    const QImage after = ws->grab().toImage();
    EXPECT_GT(cross->Width(), 100);
    EXPECT_FALSE(cross->LaidOutObjects().empty());
    // Counts differing pixels in the area both images share. More than 1000 are asked for, so a
    // few stray ones are not enough to pass.
    int changed = 0;
    for (int y = 0; y < std::min(before.height(), after.height()); ++y)
        for (int x = 0; x < std::min(before.width(), after.width()); ++x)
            changed += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
    EXPECT_GT(changed, 1000);

    // Called directly so the inspector lists the new cross-tab before its rows are read.
    form->SelectionChanged(form.get());
    TfrxObjectInspector* inspector = form->Inspector();
    // Reads the rows anew on each call, since switching the tab replaces them.
    const auto rowNames = [inspector] {
        QStringList rows;
        for (int r = 0; r < inspector->RowCount(); ++r)
            rows << inspector->RowEditor(r)->GetName();
        return rows;
    };
    for (const char* name : {"CellLevels", "RowLevels", "ColumnLevels", "DownThenAcross", "ShowColumnTotal", "MaxWidth"})
        EXPECT_TRUE(rowNames().contains(QLatin1String(name))) << name;
    auto* tabs = inspector->findChild<QTabBar*>(QStringLiteral("TabSet"));
    ASSERT_NE(tabs, nullptr);
    // The second tab lists the events, the first the properties; the first is chosen again after
    // the check.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    for (const char* name : {"OnCalcHeight", "OnCalcWidth", "OnPrintCell", "OnPrintColumnHeader", "OnPrintRowHeader"})
        EXPECT_TRUE(rowNames().contains(QLatin1String(name))) << name;
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());

    // A changed corner text and function show that the paste carries the templates' content over;
    // a freshly made cross-tab would not have this text.
    cross->CornerMemos()[1]->SetText(QStringLiteral("title"));
    cross->SetCellFunctions(0, cfMax);
    form->Action(QStringLiteral("CopyCmd"))->trigger();
    form->Action(QStringLiteral("PasteCmd"))->trigger();
    ASSERT_EQ(form->SelectedObjects().size(), 1u);
    auto* pasted = dynamic_cast<TfrxCrossView*>(form->SelectedObjects().front());
    ASSERT_NE(pasted, nullptr);
    EXPECT_NE(pasted, cross);
    // A memo's text ends each line with a line break, so the word comes back with \r\n after it;
    // elsewhere the tests trim it.
    EXPECT_EQ(pasted->CornerMemos()[1]->Text(), QStringLiteral("title\r\n"));
    EXPECT_EQ(pasted->GetCellFunctions(0), cfMax);
    // The pasted copy follows the mouse until a click places it.
    const QPoint below(qRound(400 * s), qRound((band->Top() + 250) * s));
    QMouseEvent follow(QEvent::MouseMove, QPointF(below), ws->mapToGlobal(QPointF(below)), Qt::NoButton,
                       Qt::NoButton, {});
    // Sent before the click, so the copy has moved to the free area lower in the band when it is
    // placed.
    QCoreApplication::sendEvent(ws, &follow);
    QTest::mouseClick(ws, Qt::LeftButton, {}, below);
    EXPECT_EQ(pasted->Name(), QStringLiteral("Cross2"));

    // A double-click on the cross-tab opens its dialog; closing it changes nothing.
    QStringList opened;
    QTimer closer;
    closer.setInterval(50);
    // Fires every 50 ms, also inside the dialog's modal loop, and closes whatever modal window is
    // active. The wait of 150 ms after the double-click spans several ticks, so a second dialog
    // would add another name and fail the comparison.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened << modal->objectName();
            modal->close();
        }
    });
    closer.start();
    const QPoint inside(qRound((cross->AbsLeft() + 10) * s), qRound((cross->AbsTop() + 10) * s));
    QTest::mouseDClick(ws, Qt::LeftButton, {}, inside);
    QTest::qWait(150);
    closer.stop();
    EXPECT_EQ(opened, QStringList({"CrossEditorForm"}));
    EXPECT_EQ(cross->CornerMemos()[1]->Text().trimmed(), QStringLiteral("title"));

    QStringList previewed;
    QTimer poll;
    poll.setInterval(20);
    // Ticks do nothing until the preview is visible, the engine has stopped and there is a page,
    // so a half-built report is not read. Closing the preview then ends the wait inside keyClick
    // below.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TfrxReport* shown = form->FReport();
        QWidget* preview = shown->PreviewForm();
        if (preview == nullptr || !preview->isVisible() || shown->Engine().Running()
            || shown->PreviewPages()->Count() == 0)
            return;
        for (TfrxComponent* b : shown->PreviewPages()->GetPage(0)->Objects())
            for (TfrxComponent* c : b->Objects())
                if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(c))
                    previewed << memo->Text().trimmed();
        preview->close();
    });
    poll.start();
    // The dialog had the focus: the designer takes it back first.
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Returns only when the preview has been closed by the timer, which is why the texts can be
    // checked right after it.
    QTest::keyClick(form.get(), Qt::Key_P, Qt::ControlModifier);
    poll.stop();
    EXPECT_TRUE(previewed.contains(QStringLiteral("Oslo"))) << previewed.join(u' ').toStdString();
    EXPECT_TRUE(previewed.contains(QStringLiteral("2023")));
    EXPECT_TRUE(previewed.contains(QStringLiteral("42")));
    // Clears the modified flag so that closing has no changes to ask about.
    form->SetModified(false);
    form->close();
}
