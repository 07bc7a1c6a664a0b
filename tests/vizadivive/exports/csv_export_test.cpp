/*
 * Exports small hand-built pages as CSV and compares the exact bytes. A table of cases supplies
 * the options, the page and the expected output, and one parameterized test runs each case through
 * a helper that exports into a memory stream. Separate tests cover several pages in one stream and
 * have Python and iconv read a real file in both encodings. Columns in the output come from the
 * edges of the objects on a page, so the layout of a case decides how many fields its rows have.
 */
#include "vizadivive/exports/csv_export.h"

#include "child_peak.h"
#include "export_harness.h"
#include "platform/runtime/code_pages.h"
#include "platform/runtime/streams.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace vizadivive {
namespace {

using testing::RunExport;
using testing::TestPages;

// Three columns at 0, 100 and 200, rows of 20 pixels.
void ThreeCells(TfrxReportPage* page, int row, const QString& a, const QString& b, const QString& c)
{
    // An empty string places no object at all, which leaves that cell uncovered. Row 2, second
    // column, for example, is an object at left 100 and top 40.
    const QString texts[] = {a, b, c};
    for (int i = 0; i < 3; ++i)
        if (!texts[i].isEmpty())
            TestPages::Memo(page, i * 100, row * 20, 100, 20, texts[i]);
}

// Stream and ShowDialog are set here, after a case's own options, so a case cannot change them.
QByteArray Export(TfrxCSVExport& csv, TestPages& pages)
{
    platform::TMemoryStream out;
    csv.Stream = &out;
    csv.ShowDialog = false;
    EXPECT_TRUE(RunExport(csv, pages)) << pages.report->Errors().join(QLatin1Char('\n')).toStdString();
    // The exporter outlives this function and the stream does not, so the pointer is cleared
    // before returning.
    csv.Stream = nullptr;
    return out.Bytes();
}

// An empty options function means the exporter's defaults; the page function is called for each
// case and must be set.
struct CsvCase {
    const char* name;
    std::function<void(TfrxCSVExport&)> options;
    std::function<void(TfrxReportPage*)> page;
    QByteArray expected;
};

const CsvCase kCsvCases[] = {
    {"span of three columns gives three fields", nullptr,
     [](TfrxReportPage* p) {
         // The wide text covers all three columns, but it is the second row that creates the edges
         // at 100 and 200. The text goes into the first field and the other two stay empty.
         TestPages::Memo(p, 0, 0, 300, 20, QStringLiteral("wide"));
         ThreeCells(p, 1, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
     },
     "wide,,\r\na,b,c\r\n"},
    {"uncovered cells write empty fields so values keep their column", nullptr,
     [](TfrxReportPage* p) {
         // Nothing lies on row 1, yet it still gives a line of two separators, and "z" keeps its
         // third place on row 2.
         ThreeCells(p, 0, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
         ThreeCells(p, 2, QString(), QString(), QStringLiteral("z"));
     },
     "a,b,c\r\n,,\r\n,,z\r\n"},
    {"two lines join with control characters removed", nullptr,
     [](TfrxReportPage* p) { TestPages::Memo(p, 0, 0, 100, 20, QStringLiteral("one\r\ntwo")); }, "onetwo\r\n"},
    {"two lines keep their break in quotes without NoSysSymbols", [](TfrxCSVExport& f) { f.NoSysSymbols = false; },
     [](TfrxReportPage* p) { TestPages::Memo(p, 0, 0, 100, 20, QStringLiteral("one\r\ntwo")); }, "\"one\r\ntwo\"\r\n"},
    {"double quotes are doubled inside quotes", nullptr,
     [](TfrxReportPage* p) {
         // The first value is quoted for its quotes and the second for its comma, while the third
         // needs none.
         ThreeCells(p, 0, QStringLiteral("say \"hi\""), QStringLiteral("x,y"), QStringLiteral("plain"));
     },
     "\"say \"\"hi\"\"\",\"x,y\",plain\r\n"},
    {"forced quotes enclose every non-empty field", [](TfrxCSVExport& f) { f.ForcedQuotes = true; },
     [](TfrxReportPage* p) { ThreeCells(p, 0, QStringLiteral("a"), QString(), QStringLiteral("c")); },
     "\"a\",,\"c\"\r\n"},
    {"empty separator means the list separator, also for spanned cells", [](TfrxCSVExport& f) { f.Separator.clear(); },
     [](TfrxReportPage* p) {
         // "ab" covers two of three columns: one separator belongs to the spanned column and one
         // to the uncovered third.
         TestPages::Memo(p, 0, 0, 200, 20, QStringLiteral("ab"));
         ThreeCells(p, 1, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
     },
     "ab,,\r\na,b,c\r\n"},
    {"only the first character of a longer separator is used",
     [](TfrxCSVExport& f) { f.Separator = QStringLiteral(";|"); },
     [](TfrxReportPage* p) {
         TestPages::Memo(p, 0, 0, 200, 20, QStringLiteral("ab"));
         ThreeCells(p, 1, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
     },
     "ab;;\r\na;b;c\r\n"},
    {"a double-byte separator ends fields and rows whole", [](TfrxCSVExport& f) { f.Separator = QStringLiteral("、"); },
     [](TfrxReportPage* p) { ThreeCells(p, 0, QStringLiteral("a"), QString(), QStringLiteral("c")); },
     "a\xA1\xA2\xA1\xA2"
     "c\r\n"},
    {"text is written in the ANSI code page", nullptr,
     [](TfrxReportPage* p) { TestPages::Memo(p, 0, 0, 100, 20, QStringLiteral("金额")); }, "\xBD\xF0\xB6\xEE\r\n"},
    {"text beyond ASCII is quoted and its quotes doubled as plain text is", nullptr,
     [](TfrxReportPage* p) {
         // The doubled quote sits between two double-byte characters. The last value shows that
         // being outside ASCII is no reason for quotes by itself.
         ThreeCells(p, 0, QStringLiteral("金\"额,x"), QStringLiteral("a\"b"), QStringLiteral("额"));
     },
     "\"\xBD\xF0\"\"\xB6\xEE,x\",\"a\"\"b\",\xB6\xEE\r\n"},
    {"UTF8 writes UTF-8 and OEMCodepage leaves it alone",
     [](TfrxCSVExport& f) {
         // With both options set UTF-8 wins: three bytes a character, and no byte order mark in
         // front.
         f.UTF8 = true;
         f.OEMCodepage = true;
     },
     [](TfrxReportPage* p) { TestPages::Memo(p, 0, 0, 100, 20, QStringLiteral("金额")); },
     "\xE9\x87\x91\xE9\xA2\x9D\r\n"},
};

class CsvBytes : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvBytes, WritesTheExpectedBytes)
{
    const CsvCase& c = GetParam();
    TestPages pages;
    c.page(pages.AddPage());
    auto csv = TfrxCSVExport::CreateNoRegister();
    // Calling an empty std::function throws, so cases with default options skip this.
    if (c.options)
        c.options(*csv);
    EXPECT_EQ(Export(*csv, pages), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, CsvBytes, ::testing::ValuesIn(kCsvCases),
                         [](const ::testing::TestParamInfo<CsvCase>& info) {
                             // GoogleTest allows letters, digits and underscores in a test name
                             // and wants each name once. A run of other characters becomes one
                             // underscore, so "UTF-8" turns into "UTF_8", and two cases may not
                             // differ in punctuation alone.
                             QString name = QString::fromUtf8(info.param.name);
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
                             return name.toStdString();
                         });

TEST(CsvExport, PagesFollowEachOtherAndAStreamIsLeftOpen)
{
    TestPages pages;
    // Fields are counted page by page: the first page has one column and writes "p1" without a
    // separator, though the second has two.
    ThreeCells(pages.AddPage(), 0, QStringLiteral("p1"), QString(), QString());
    ThreeCells(pages.AddPage(), 0, QStringLiteral("p2"), QStringLiteral("x"), QString());
    auto csv = TfrxCSVExport::CreateNoRegister();
    csv->OpenAfterExport = true;
    int opened = 0;
    frxSetExportFileOpener([&opened](const QString&) { ++opened; });
    EXPECT_EQ(Export(*csv, pages), "p1\r\np2,x\r\n");
    // The opener is shared state and its lambda refers to a local counter, so it is removed before
    // the test ends.
    frxSetExportFileOpener(nullptr);
    EXPECT_EQ(opened, 0) << "nothing is opened for a stream";
}

// A page of figures in Chinese and with every character CSV must quote.
void InvoicePage(TfrxReportPage* page, int rows)
{
    // The title spans the three columns. Row r holds "1," followed by 25 times r, so row 2 reads
    // "1,50", and even rows leave the third cell uncovered.
    TestPages::Memo(page, 0, 0, 300, 20, QStringLiteral("发票 \"2026\""));
    for (int r = 1; r <= rows; ++r)
        ThreeCells(page, r, QStringLiteral("货品%1").arg(r), QStringLiteral("1,%1").arg(r * 25),
                   r % 2 ? QStringLiteral("合计") : QString());
}

bool ToolAvailable(const QString& tool)
{
    return !QStandardPaths::findExecutable(tool).isEmpty();
}

// Python's csv module reads every row of a page with one field count and the
// values the cells hold; iconv accepts the bytes as GBK.
TEST(CsvExport, OutsideReadersAcceptTheFile)
{
    if (!ToolAvailable(QStringLiteral("python3")) || !ToolAvailable(QStringLiteral("iconv")))
        GTEST_SKIP() << "python3 and iconv are needed";
    for (const bool utf8 : {false, true}) {
        TestPages pages;
        InvoicePage(pages.AddPage(), 3);
        QTemporaryDir dir;
        auto csv = TfrxCSVExport::CreateNoRegister();
        csv->UTF8 = utf8;
        csv->ShowDialog = false;
        // No stream is set, so the export writes to this file. The folder is deleted at the end of
        // the round, after both programs have exited.
        csv->FileName = dir.filePath(QStringLiteral("invoice.csv"));
        ASSERT_TRUE(RunExport(*csv, pages));
        const QString encoding = utf8 ? QStringLiteral("utf-8") : QStringLiteral("gbk");
        QProcess python;
        // The arguments after the script reach it as sys.argv[1] and sys.argv[2]. The empty
        // newline setting hands line ends to the csv module unchanged.
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import csv,sys\n"
                                     "rows=list(csv.reader(open(sys.argv[1],encoding=sys.argv[2],newline='')))\n"
                                     "print(sorted(set(len(r) for r in rows)))\n"
                                     "print('|'.join(rows[0]+rows[1]+rows[2]))\n"),
                      csv->FileName, encoding});
        ASSERT_TRUE(testsupport::WaitForExit(python, 30));
        // A decoding error would appear here as a traceback.
        EXPECT_EQ(QString::fromUtf8(python.readAllStandardError()), QString());
        // "[3]" says that all four rows have three fields. The next line joins the first three
        // rows, so the title's two empty fields show as "||" before the next separator.
        EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()),
                  QStringLiteral("[3]\n发票 \"2026\"|||货品1|1,25|合计|货品2|1,50|\n"));
        QProcess iconv;
        iconv.start(QStringLiteral("iconv"),
                    {QStringLiteral("-f"), utf8 ? QStringLiteral("UTF-8") : QStringLiteral("GBK"), QStringLiteral("-t"),
                     QStringLiteral("UTF-8"), csv->FileName});
        ASSERT_TRUE(testsupport::WaitForExit(iconv, 30));
        // iconv exits with an error on a byte sequence that is invalid in the source encoding; its
        // converted text is not compared.
        EXPECT_EQ(iconv.exitCode(), 0) << iconv.readAllStandardError().toStdString();
    }
}

} // namespace
} // namespace vizadivive
