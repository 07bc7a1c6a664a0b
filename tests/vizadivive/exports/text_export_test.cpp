/*
 * Builds small report pages in memory, runs the plain text export on them and checks the bytes it
 * writes. Most layouts are rows of a table: an optional function sets the export's options,
 * another fills the page, and one parameterized test compares the result. Two separate tests cover
 * the smallest row height and framed Chinese text, the latter through a file that iconv reads.
 * Positions and sizes are in pixels, and the export turns them into character columns and rows.
 */
#include "vizadivive/exports/text_export.h"

#include "child_peak.h"
#include "export_harness.h"
#include "platform/runtime/streams.h"
#include "vizadivive/model/components/views.h"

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

QByteArray Export(TfrxSimpleTextExport& text, TestPages& pages)
{
    // The export only borrows this local stream, so the pointer is cleared before the function
    // returns. A failed run is reported with the report's errors, and the bytes written so far are
    // still returned.
    platform::TMemoryStream out;
    text.Stream = &out;
    text.ShowDialog = false;
    EXPECT_TRUE(RunExport(text, pages)) << pages.report->Errors().join(QLatin1Char('\n')).toStdString();
    text.Stream = nullptr;
    return out.Bytes();
}

void Line(TfrxReportPage* page, double l, double t, double w)
{
    auto* line = new TfrxLineView(TestPages::Band(page));
    line->SetBounds(l, t, w, 0);
}

struct TextCase {
    const char* name;
    // May be null, which leaves the export's options as they are. The page function below is
    // called without such a check and must be set.
    std::function<void(TfrxSimpleTextExport&)> options;
    std::function<void(TfrxReportPage*)> page;
    QByteArray expected;
};

// Memos use the default font, 10 points, so a 100-pixel object with ten
// characters makes a 6-pixel column and a 20-pixel single line a 10-pixel row.
const TextCase kTextCases[] = {
    {"column width from the widest text", nullptr,
     [](TfrxReportPage* p) { TestPages::Memo(p, 0, 0, 100, 20, QStringLiteral("abcdefghij")); }, "abcdefghij\r\n\f"},
    {"an object without text makes one column per pixel and gaps shrink to two", nullptr,
     [](TfrxReportPage* p) {
         // At one column per pixel, cd would start at column 300, after 298 blanks; the export
         // leaves two of them.
         TestPages::Memo(p, 0, 0, 100, 20, QStringLiteral("ab"));
         TestPages::Memo(p, 300, 0, 100, 20, QStringLiteral("cd"));
         Line(p, 0, 100, 200);
     },
     "ab  cd\r\n\f"},
    {"right and centre alignment pad in front", nullptr,
     [](TfrxReportPage* p) {
         // The 60-pixel memos cover ten columns of 6 pixels, and the padding fits a width of nine:
         // 9 - 2 = 7 blanks for right alignment, and half of that, rounded down, is 3 for
         // centring.
         TestPages::Memo(p, 0, 0, 100, 20, QStringLiteral("abcdefghij"));
         TestPages::Memo(p, 0, 20, 60, 20, QStringLiteral("ab"))->SetHAlign(TfrxHAlign::haRight);
         TestPages::Memo(p, 0, 40, 60, 20, QStringLiteral("ab"))->SetHAlign(TfrxHAlign::haCenter);
     },
     "abcdefghij\r\n       ab\r\n   ab\r\n\f"},
    {"a page without text lines has no rows", nullptr, [](TfrxReportPage* p) { Line(p, 0, 10, 100); }, "\f"},
    {"an empty page still ends with a form feed", nullptr, [](TfrxReportPage*) {}, "\f"},
    {"no form feed without page breaks", [](TfrxSimpleTextExport& f) { f.PageBreaks = false; },
     [](TfrxReportPage* p) { TestPages::Memo(p, 0, 0, 100, 20, QStringLiteral("abcdefghij")); }, "abcdefghij\r\n"},
    {"frames replace the last padded character and frame the text", [](TfrxSimpleTextExport& f) { f.Frames = true; },
     [](TfrxReportPage* p) {
         TestPages::Memo(p, 60, 20, 60, 40, QStringLiteral("abc"), ftLeft | ftRight | ftTop | ftBottom);
     },
     "  -----\r\n  |abc|\r\n  -----\r\n\f"},
    {"empty lines are written when asked", [](TfrxSimpleTextExport& f) { f.EmptyLines = true; },
     [](TfrxReportPage* p) {
         // A height of 40 makes four rows of 10 pixels. The memo at 20 fills the third, with two
         // empty rows before it and one after.
         p->SetHeight(40);
         TestPages::Memo(p, 0, 20, 100, 20, QStringLiteral("abcdefghij"));
     },
     "\r\n\r\nabcdefghij\r\n\r\n\f"},
    {"objects far wider than the page keep what lies on the page", nullptr,
     [](TfrxReportPage* p) {
         // The texts "tall" and "right" are missing from the expected bytes: centring or right
         // alignment in a box 2e9 pixels wide puts them far beyond the 600-pixel page. Their rows
         // are then empty and aren't written.
         TestPages::Memo(p, 0, 0, 100, 20, QStringLiteral("abcdefghij"));
         TestPages::Memo(p, 0, 20, 2e9, 20, QStringLiteral("wide"));
         TestPages::Memo(p, 0, 40, 2e9, 2e9, QStringLiteral("tall"))->SetHAlign(TfrxHAlign::haCenter);
         // The export grid moves objects left of the page to its edge.
         TestPages::Memo(p, -1e308, 60, 1e308, 20, QStringLiteral("left of the page"));
         TestPages::Memo(p, 12, 80, 2e9, 20, QStringLiteral("right"))->SetHAlign(TfrxHAlign::haRight);
     },
     "abcdefghij\r\nwide\r\nleft of the page\r\n\f"},
    {"frames of an object far wider than the page stop at its edge", [](TfrxSimpleTextExport& f) { f.Frames = true; },
     [](TfrxReportPage* p) {
         // The page is 120 / 6 = 20 columns wide, which the 9 blanks and 11 dashes fill exactly.
         // The text rows have no closing bar, because the right edge lies off the page. The frame
         // is 40 pixels high with 10-pixel rows, hence five lines.
         p->SetWidth(120);
         TestPages::Memo(p, 0, 0, 100, 20, QStringLiteral("abcdefghij"));
         TestPages::Memo(p, 60, 20, 2e9, 40, QStringLiteral("abc"), ftLeft | ftRight | ftTop | ftBottom);
     },
     "abcdefghij\r\n         -----------\r\n         |abc\r\n         |\r\n         |\r\n         -----------\r\n\f"},
    {"a byte over half of a double-byte character blanks the other half", nullptr,
     [](TfrxReportPage* p) {
         // The two characters take four bytes, D6 D0 CE C4, in columns 0 to 3. The X at pixel 3
         // replaces C4, and CE, left without its second byte, becomes a blank.
         p->SetWidth(50);
         TestPages::Memo(p, 0, 0, 3, 20, QStringLiteral("中文"))->SetWordWrap(false);
         TestPages::Memo(p, 3, 0, 1, 20, QStringLiteral("X"));
     },
     "\xD6\xD0 X\r\n\f"},
};

class TextBytes : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextBytes, WritesTheExpectedBytes)
{
    const TextCase& c = GetParam();
    TestPages pages;
    // The page starts at 600 by 200, and a case may resize it while filling it.
    c.page(pages.AddPage(600, 200));
    auto text = TfrxSimpleTextExport::CreateNoRegister();
    // Calling an empty std::function would throw std::bad_function_call.
    if (c.options)
        c.options(*text);
    EXPECT_EQ(Export(*text, pages), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, TextBytes, ::testing::ValuesIn(kTextCases),
                         [](const ::testing::TestParamInfo<TextCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them to be unique. Each run of other characters
                             // becomes one underscore, so two case names must differ in more than
                             // punctuation.
                             QString name = QString::fromUtf8(info.param.name);
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
                             return name.toStdString();
                         });

TEST(TextExport, RowsAreAtLeastOnePixelHigh)
{
    TestPages pages;
    TfrxReportPage* page = pages.AddPage(600, 200);
    QStringList many;
    for (int i = 0; i < 30; ++i)
        many << QStringLiteral("x");
    // Thirty lines in 20 pixels would need rows of about 0.67 pixels. With rows held at one pixel,
    // the 200-pixel page gives 200 rows, and EmptyLines makes the blank ones count too.
    TestPages::Memo(page, 0, 0, 100, 20, many.join(QLatin1String("\r\n")));
    auto text = TfrxSimpleTextExport::CreateNoRegister();
    text->EmptyLines = true;
    const QByteArray out = Export(*text, pages);
    EXPECT_EQ(out.count("\r\n"), 200) << "one row per pixel of the page's height, not more";
}

TEST(TextExport, FramedChineseTextStaysValidGbk)
{
    if (QStandardPaths::findExecutable(QStringLiteral("iconv")).isEmpty())
        GTEST_SKIP() << "iconv is needed";
    TestPages pages;
    TfrxReportPage* page = pages.AddPage(600, 300);
    TestPages::Memo(page, 0, 0, 120, 20, QStringLiteral("客户名称"), ftLeft | ftRight | ftTop | ftBottom);
    TestPages::Memo(page, 120, 0, 60, 20, QStringLiteral("数量"), ftLeft | ftRight | ftTop | ftBottom);
    TestPages::Memo(page, 0, 20, 180, 40, QStringLiteral("上海市浦东新区\r\n世纪大道一百号"),
                    ftLeft | ftRight | ftTop | ftBottom);
    new TfrxLineView(TestPages::Band(page));
    // The directory is deleted with this object, so it has to live until iconv has read the file.
    QTemporaryDir dir;
    auto text = TfrxSimpleTextExport::CreateNoRegister();
    text->Frames = true;
    text->ShowDialog = false;
    text->FileName = dir.filePath(QStringLiteral("framed.txt"));
    ASSERT_TRUE(RunExport(*text, pages));
    QProcess iconv;
    // A frame character written over half of a GBK pair can make the file invalid, and iconv then
    // exits with an error. A dash (0x2D) can't be a second byte in GBK.
    iconv.start(QStringLiteral("iconv"),
                {QStringLiteral("-f"), QStringLiteral("GBK"), QStringLiteral("-t"), QStringLiteral("UTF-8"),
                 text->FileName});
    ASSERT_TRUE(testsupport::WaitForExit(iconv, 30));
    EXPECT_EQ(iconv.exitCode(), 0) << iconv.readAllStandardError().toStdString();
    // The exit code alone isn't enough, since a bar (0x7C) is a possible second byte and would
    // turn a character into another valid one. Finding the first two characters shows that they
    // came through whole.
    EXPECT_TRUE(QString::fromUtf8(iconv.readAllStandardOutput()).contains(QStringLiteral("客户")));
}

} // namespace
} // namespace vizadivive
