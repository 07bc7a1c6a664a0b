/*
 * Places memos at pixel positions, exports them with TRMTextExport or TRMCSVExport, and compares
 * the result both with exact bytes and with what an independent decoder makes of them. The
 * TextExport fixture supplies a fresh folder and report for each test, and tables of cases empty
 * the report's pages before adding their own. Dialog tests queue the user's actions before the
 * modal call, because that call returns only once the dialog has closed. The final test runs a
 * thousand orders through the CSV export and lets a Python script check identities and sums. It
 * needs python3 and iconv to be runnable.
 */
#include "platform/runtime/code_pages.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/expressions/function_library.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/preview/exports/text_export.h"
#include "zivurozuzidev/preview/exports/text_export_forms.h"

#include "export_pages.h"
#include "zz_orders_report.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// The text and CSV exports: the characters and bytes they write for pages
// built in code, read back by iconv and Python's csv module, their options
// dialogs driven as a user does, the refusals that keep an old file, and
// the orders report exported whole.
namespace {

using namespace zivurozuzidev;
using zztest::MakeMemo;

using TMemos = std::vector<std::unique_ptr<TRMMemoView>>;

// Builds the expected file: the byte-order mark, then each UTF-16 unit with its low byte first.
// "A" becomes 41 00 and "│", U+2502, becomes 02 25. Characters outside the basic plane work too,
// as their two surrogates are written in turn.
QByteArray Utf16File(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

// Googletest constructs this class anew for each test, so neither pages, recorded message boxes
// nor files pass from one test to the next.
class TextExport : public ::testing::Test {
protected:
    QString Target(const QString& name) const { return folder.filePath(name); }

    // Exports every prepared page, without a dialog, into name.
    QByteArray Export(TRMTextExport& filter, const QString& name = QStringLiteral("out.txt"))
    {
        // Without this the export could wait for a user who is not there.
        filter.SetShowDialog(false);
        fixture.report->ExportTo(&filter, Target(name));
        return zztest::ReadAll(Target(name));
    }

    // Python's csv module over the file: its records as JSON arrays.
    QJsonArray ReadCsv(const QString& name, const char* encoding, QChar delimiter)
    {
        // Strict mode makes the reader raise an error on malformed quoting, and newline='' leaves
        // line ends to the csv module. The records travel as JSON, whose default output is pure
        // ASCII, so the tool's own output encoding cannot damage the Chinese texts.
        int exitCode = -1;
        const QString out = testsupport::RunTool(
            QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import csv, json, sys\n"
                            "with open(sys.argv[1], encoding=sys.argv[2], newline='') as f:\n"
                            "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[3], strict=True))))\n"),
             Target(name), QString::fromLatin1(encoding), QString(delimiter)},
            &exitCode);
        // EXPECT and not ASSERT, because the fatal form cannot be used in a function that returns
        // a value. After a failure the parse yields an empty array, and the caller's comparison
        // fails as well.
        EXPECT_EQ(exitCode, 0) << out.toStdString();
        return QJsonDocument::fromJson(out.toUtf8()).array();
    }

    // Decodes the file by other code than the export's own. Bytes that are invalid in the named
    // encoding make iconv exit with an error, which is reported here.
    QString Iconv(const QString& name, const char* from)
    {
        int exitCode = -1;
        const QString out = testsupport::RunTool(
            QStringLiteral("iconv"), {QStringLiteral("-f"), QString::fromLatin1(from), QStringLiteral("-t"),
                                      QStringLiteral("UTF-8"), Target(name)},
            &exitCode);
        EXPECT_EQ(exitCode, 0) << out.toStdString();
        return out;
    }

    QTemporaryDir folder;
    zztest::TOutputFixture fixture;
};

TEST_F(TextExport, TextsStandAtTheirColumnsAndLines)
{
    struct Memo {
        int left, top;
        const char* text;
        bool right = false;
    };
    // One export: the memos to place, a function that sets options on a new filter, and the whole
    // text expected, line ends and form feed included.
    struct Case {
        const char* name;
        std::vector<Memo> memos;
        std::function<void(TRMTextExport&)> options;
        const char16_t* expected;
    };
    const auto none = [](TRMTextExport&) {};
    // The memos of the first case are given out of order on purpose, B before A. In the overlap
    // case X belongs at column 2, which "Hello world" already covers, so it lands at column 11.
    // The last case shows that the OEM option only replaces characters: the file is still compared
    // as UTF-16.
    const Case cases[] = {
        {"one line in left-to-right order", {{65, 0, "B"}, {0, 0, "A"}}, none, u"A         B\r\n\f"},
        {"a text left of the end of the one before follows it", {{0, 0, "Hello world"}, {13, 0, "X"}}, none,
         u"Hello worldX\r\n\f"},
        {"a right-aligned memo ends at its column", {{130, 0, "R", true}}, none,
         u"                   R\r\n\f"},
        {"empty lines dropped", {{0, 0, "A"}, {0, 42, "B"}}, none, u"A\r\nB\r\n\f"},
        {"empty lines kept", {{0, 0, "A"}, {0, 42, "B"}},
         [](TRMTextExport& f) { f.SetKillEmptyLines(false); }, u"A\r\n\r\n\r\nB\r\n\f"},
        {"no page break", {{0, 0, "A"}}, [](TRMTextExport& f) { f.SetPageBreaks(false); }, u"A\r\n"},
        {"twice the columns", {{0, 0, "A"}, {65, 0, "B"}}, [](TRMTextExport& f) { f.SetScaleX(2); },
         u"A                   B\r\n\f"},
        {"a memo's lines one under another", {{0, 0, "one\r\ntwo\r\nthree"}}, none, u"one\r\ntwo\r\nthree\r\n\f"},
        {"control characters drawn plain", {{0, 0, "\x05\x06\x0C\x03\x09\x0B\x07\x0E\x0F"}}, none,
         u"|++++++++\r\n\f"},
        {"control characters drawn as boxes", {{0, 0, "\x05\x06\x0C\x03\x09\x0B\x07\x0E\x0F"}},
         [](TRMTextExport& f) { f.SetUsePseudographic(true); }, u"│┌┐└┘┴├┬┼\r\n\f"},
        {"characters the OEM code page lacks become ?", {{0, 0, "中文한"}},
         [](TRMTextExport& f) { f.SetConvertToOEM(true); }, u"中文?\r\n\f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pages left from the case before would be exported again in front of this one's.
        fixture.report->EndPages()->Clear();
        TMemos memos;
        for (const Memo& m : c.memos) {
            memos.push_back(MakeMemo(m.left, m.top, 200, 60, QString::fromUtf8(m.text)));
            if (m.right)
                memos.back()->SetHAlign(TRMHAlign::rmhRight);
        }
        zztest::AddMemoPage(fixture, memos);
        TRMTextExport filter(nullptr);
        c.options(filter);
        const QByteArray bytes = Export(filter);
        // The bytes fix the mark and the byte order; the iconv check after it reads the mark to
        // choose the order and returns the text without it.
        EXPECT_EQ(bytes, Utf16File(QString::fromUtf16(c.expected)));
        EXPECT_EQ(Iconv(QStringLiteral("out.txt"), "UTF-16"), QString::fromUtf16(c.expected));
    }
}

// The form feed follows the page's last line end directly, and the next page's text follows the
// form feed with no line end between. The last page gets one too.
TEST_F(TextExport, EveryPageEndsWithAFormFeed)
{
    fixture.AddPages(3);
    TRMTextExport filter(nullptr);
    const QByteArray bytes = Export(filter);
    // The fixture's memos stand at 10, 10: column 2, line 1.
    EXPECT_EQ(bytes, Utf16File(QStringLiteral("  P1\r\n\f  P2\r\n\f  P3\r\n\f")));
}

// Each memo tests one danger: a text with both delimiters, quotes inside a text, a lone quote, a
// line break and a text that looks like a formula.
TEST_F(TextExport, CsvRecordsReadBackAsTheyWere)
{
    struct Case {
        const char* name;
        QChar delimiter;
        bool oem;
    };
    const Case cases[] = {
        {"semicolons in the ANSI code page", QLatin1Char(';'), false},
        {"commas in the OEM code page", QLatin1Char(','), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture.report->EndPages()->Clear();
        TMemos memos;
        // Columns by 64 pixels: 0, 1 and 3, the third one left empty.
        memos.push_back(MakeMemo(0, 0, 60, 20, QStringLiteral("名称")));
        memos.push_back(MakeMemo(64, 0, 60, 20, QStringLiteral("a;b,c")));
        memos.push_back(MakeMemo(192, 0, 60, 20, QStringLiteral("say \"hi\"")));
        // Two lines in one memo become two records, not one quoted field with a line break. The
        // neighbour at 128 pixels, column 2, stands in the first of them, with an empty field for
        // column 1.
        memos.push_back(MakeMemo(0, 28, 60, 40, QStringLiteral("first\r\nsecond")));
        memos.push_back(MakeMemo(128, 28, 60, 20, QStringLiteral("\"")));
        memos.push_back(MakeMemo(0, 84, 60, 20, QStringLiteral("=SUM(A1)")));
        zztest::AddMemoPage(fixture, memos);
        TRMCSVExport filter(nullptr);
        filter.SetDelimiter(c.delimiter);
        filter.SetConvertToOEM(c.oem);
        const QByteArray bytes = Export(filter, QStringLiteral("out.csv"));
        // The first cell needs no quoting, so the file must open with exactly its encoded bytes.
        EXPECT_TRUE(bytes.startsWith(platform::UnicodeToCodePage(QStringLiteral("名称"), platform::CP_ACP)))
            << "no byte-order mark";
        // The formula text is written unchanged, and no form feed follows the last record.
        EXPECT_TRUE(bytes.endsWith("=SUM(A1)\r\n"));
        // Both cases are read as GBK, whichever of the two code pages the filter was told to use.
        const QJsonArray rows = ReadCsv(QStringLiteral("out.csv"), "gbk", c.delimiter);
        // Records end at their last filled column, so their lengths differ. The csv module returns
        // an empty list for a blank line, so this also shows that the gap between tops 28 and 84
        // leaves none in the file.
        const QJsonArray expected = QJsonDocument::fromJson(R"json([
            ["名称", "a;b,c", "", "say \"hi\""],
            ["first", "", "\""],
            ["second"],
            ["=SUM(A1)"]])json").array();
        EXPECT_EQ(rows, expected) << QJsonDocument(rows).toJson().toStdString();
        EXPECT_EQ(Iconv(QStringLiteral("out.csv"), "GBK"), platform::CodePageToUnicode(bytes, platform::CP_ACP));
    }
}

TEST_F(TextExport, TheCodePagesLimitWhatACsvRecordHolds)
{
    TMemos memos;
    memos.push_back(MakeMemo(0, 0, 60, 20, QStringLiteral("中文한")));
    zztest::AddMemoPage(fixture, memos);
    TRMCSVExport filter(nullptr);
    // D6 D0 and CE C4 are the first two characters in GBK. The Korean one has no place there and
    // becomes a question mark, here without the OEM option being set.
    EXPECT_EQ(Export(filter, QStringLiteral("out.csv")), QByteArray("\xD6\xD0\xCE\xC4?\r\n"));
}

// A stream that takes only so many bytes, as a full device does.
class TFullStream : public platform::TMemoryStream {
public:
    // The room is the total number of bytes the stream will ever hold, not a limit for one write.
    explicit TFullStream(qint64 room) : room_(room) {}
    qint64 Write(const void* buffer, qint64 count) override
    {
        // With room for 8 and 6 bytes held, a write of 5 takes 2 and returns 2; the next one
        // returns 0. The caller must notice the short count, as nothing is thrown here.
        const qint64 taken = std::min(count, room_ - Size());
        return taken > 0 ? platform::TMemoryStream::Write(buffer, taken) : 0;
    }

private:
    qint64 room_;
};

// Replaces the stream the export writes to as the document begins. The stream is a member, so it
// lives as long as the filter, and its 8 bytes are too few for the three pages exported below.
class TFullDeviceCsv : public TRMCSVExport {
public:
    TFullDeviceCsv() : TRMCSVExport(nullptr) {}
    void OnBeginDoc() override { ExportStream = &full; }
    TFullStream full{8};
};

// Two ways to fail are kept apart: an impossible scale is refused with one message box and no
// exception, while a failed write raises EWriteError and shows no box.
TEST_F(TextExport, AnExportThatCannotRunOrFailsKeepsTheOldFile)
{
    fixture.AddPages(3);
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TRMTextExport>()> make;
        bool raises;
        bool message;
    };
    const Case cases[] = {
        {"scale 0",
         [] {
             auto f = std::make_unique<TRMCSVExport>(nullptr);
             f->SetScaleX(0);
             return f;
         },
         false, true},
        {"scale below 0",
         [] {
             auto f = std::make_unique<TRMTextExport>(nullptr);
             f->SetScaleY(-1);
             return f;
         },
         false, true},
        {"scale not a number",
         [] {
             auto f = std::make_unique<TRMTextExport>(nullptr);
             // NaN is neither below, equal to nor above 0, so a plain comparison with 0 would not
             // catch it; that is why it has a case of its own.
             f->SetScaleY(std::numeric_limits<double>::quiet_NaN());
             return f;
         },
         false, true},
        {"the device fills up on the second page", [] { return std::make_unique<TFullDeviceCsv>(); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written again for each case, so every export meets an existing file with known content.
        QFile old(Target(QStringLiteral("kept.txt")));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // The recorder gathers boxes over the whole test, and the count below is meant for this
        // case alone.
        fixture.prompts.recorder->boxes.clear();
        std::unique_ptr<TRMTextExport> filter = c.make();
        filter->SetShowDialog(false);
        if (c.raises)
            EXPECT_THROW(fixture.report->ExportTo(filter.get(), Target(QStringLiteral("kept.txt"))),
                         platform::EWriteError);
        else
            fixture.report->ExportTo(filter.get(), Target(QStringLiteral("kept.txt")));
        EXPECT_EQ(zztest::ReadAll(Target(QStringLiteral("kept.txt"))), "old");
        EXPECT_EQ(fixture.prompts.recorder->boxes.size(), c.message ? 1 : 0);
        // The folder belongs to this test only, so a count of 1 means that kept.txt is alone and
        // no partial output remains.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1) << "no file left beside it";
    }
}

// Runs the filter's dialog, letting the user act once it is shown.
int RunDialog(TRMTextExport& filter, const std::function<void(QWidget&)>& user)
{
    // The timer must be set before ShowModal, which blocks. The dialog's own event loop then fires
    // it, when the dialog is already the active modal widget. The user function has to close the
    // dialog, or ShowModal will not return; capturing it by reference is fine because the caller's
    // object outlasts that call.
    QTimer::singleShot(0, [&user] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        user(*dialog);
    });
    return filter.ShowModal();
}

// Looks the widget up by object name and type together, so a name borne by a widget of another
// class counts as missing and is reported.
template <typename T>
T* Find(QWidget& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

void Type(QLineEdit* edit, const QString& text)
{
    // Selecting first makes the keys replace the old text; otherwise typing 2.5 into a field
    // holding 1 would add to it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

TEST_F(TextExport, TheTextOptionsDialogShowsAndTakesTheOptions)
{
    TRMTextExport filter(nullptr);
    // Both flags start at the opposite of what is expected below, so the test fails if the dialog
    // function never runs.
    bool pseudographicAtOpen = true;
    bool pseudographicAfterFrames = false;
    QString caption;
    const int result = RunDialog(filter, [&](QWidget& dialog) {
        caption = dialog.windowTitle();
        pseudographicAtOpen = Find<QCheckBox>(dialog, "CB4")->isEnabled();
        // CB3 has to be clicked before CB4, which is disabled until then and would ignore the
        // mouse. The point near the left edge hits the box itself, where the default, the widget's
        // centre, may lie beyond the label.
        QTest::mouseClick(Find<QCheckBox>(dialog, "CB3"), Qt::LeftButton, {}, QPoint(6, 8));
        pseudographicAfterFrames = Find<QCheckBox>(dialog, "CB4")->isEnabled();
        QTest::mouseClick(Find<QCheckBox>(dialog, "CB4"), Qt::LeftButton, {}, QPoint(6, 8));
        QTest::mouseClick(Find<QCheckBox>(dialog, "CB1"), Qt::LeftButton, {}, QPoint(6, 8));
        EXPECT_EQ(Find<QLineEdit>(dialog, "E1")->text(), "1");
        Type(Find<QLineEdit>(dialog, "E1"), QStringLiteral("2.5"));
        Type(Find<QLineEdit>(dialog, "E2"), QStringLiteral("abc"));
        QTest::mouseClick(Find<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    });
    EXPECT_EQ(caption, "文本导出选项");
    EXPECT_FALSE(pseudographicAtOpen) << "frames are off";
    EXPECT_TRUE(pseudographicAfterFrames);
    EXPECT_TRUE(filter.ExportFrames());
    EXPECT_TRUE(filter.UsePseudographic());
    EXPECT_FALSE(filter.KillEmptyLines());
    // The options reach the filter even though OK is then refused: 2.5 is stored, and "abc" is
    // stored as 0, which causes the single message box.
    EXPECT_EQ(filter.ScaleX(), 2.5);
    EXPECT_EQ(filter.ScaleY(), 0) << "text that is no number";
    EXPECT_EQ(result, 0) << "a scale of 0 is refused";
    EXPECT_EQ(fixture.prompts.recorder->boxes.size(), 1);
}

TEST_F(TextExport, TheCsvOptionsDialogKeepsADelimiterThatCannotServe)
{
    struct Case {
        const char* typed;
        QChar delimiter;
        bool ok;
    };
    // A comma is taken. A quote is accepted by the dialog, but the semicolon stays in force. In
    // the last case the field is emptied and left with Escape, so the filter keeps its semicolon.
    const Case cases[] = {{",", QLatin1Char(','), true}, {"\"", QLatin1Char(';'), true}, {"", QLatin1Char(';'), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TRMCSVExport filter(nullptr);
        QString caption;
        const int result = RunDialog(filter, [&](QWidget& dialog) {
            caption = dialog.windowTitle();
            EXPECT_EQ(Find<QLineEdit>(dialog, "E3")->text(), ";");
            // Cleared explicitly because the last case types nothing, and typing nothing over a
            // selection would leave the old semicolon there.
            Find<QLineEdit>(dialog, "E3")->clear();
            QTest::keyClicks(Find<QLineEdit>(dialog, "E3"), QString::fromLatin1(c.typed));
            if (c.ok)
                QTest::mouseClick(Find<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
            else
                QTest::keyClick(Find<QLineEdit>(dialog, "E3"), Qt::Key_Escape);
        });
        EXPECT_EQ(caption, "CSV 导出选项");
        // 1 stands for a dialog accepted with OK and 2 for one left with Escape; the refused scale
        // in the test above gives 0.
        EXPECT_EQ(result, c.ok ? 1 : 2);
        EXPECT_EQ(filter.Delimiter(), c.delimiter);
    }
}

TEST_F(TextExport, BothFiltersRegisterUnderTheirOwnTexts)
{
    // The count can be negative, which is treated here as an empty list so that the indexes below
    // start at 0.
    const int before = RMExportFilterCount() < 0 ? 0 : RMExportFilterCount();
    {
        TRMTextExport text(nullptr);
        TRMCSVExport csv(nullptr);
        // Constructing a filter registers it at the end of the list, text first and CSV second.
        // The indexes below rely on that, so a wrong count stops the test.
        ASSERT_EQ(RMExportFilterCount(), before + 2);
        EXPECT_EQ(RMExportFilterItem(before)->FilterDesc, "ASCII Text 文件 (*.txt)");
        EXPECT_EQ(RMExportFilterItem(before)->FilterExt, "*.txt");
        EXPECT_EQ(RMExportFilterItem(before + 1)->FilterDesc, "Excel 文件 (*.csv)");
        EXPECT_EQ(RMExportFilterItem(before + 1)->FilterExt, "*.csv");
        EXPECT_EQ(RMExportFilterItem(before + 1)->Filter, &csv);
    }
    // Both filters have been destroyed at the end of the block, and their entries must have gone
    // with them.
    EXPECT_EQ(RMExportFilterCount() < 0 ? 0 : RMExportFilterCount(), before);
}

TEST(OrdersCsv, EveryOrderComesOutOnceAndTheAmountsAddUpToTheTotal)
{
    RMRegisterFunctionLibrary(std::make_unique<TRMStdFunctionLibrary>());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("orders.csv"));
    {
        // The block ends the life of the filter and the report before the function libraries are
        // freed. The script runs inside it because it needs the report's total.
        zztest::TOrdersReport orders(1000);
        ASSERT_TRUE(orders.report->PrepareReport()) << orders.report->ErrorMsg().toStdString();
        TRMCSVExport filter(nullptr);
        filter.SetShowDialog(false);
        orders.report->ExportTo(&filter, file);
        int exitCode = -1;
        // Empty cells are dropped first, so cells[3] is the fourth filled one. Rows whose first
        // cell is a number are orders. The sorted list must equal 1 to 1000, which catches a lost
        // order as well as a repeated one. Amounts are rounded to whole cents before adding, as
        // 0.29 * 100 is slightly below 29 in floating point. A total line never found leaves None
        // and fails its assertion.
        const QString out = testsupport::RunTool(
            QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral(
                 "import csv, sys\n"
                 "ids, cents, total = [], 0, None\n"
                 "with open(sys.argv[1], encoding='gbk', newline='') as f:\n"
                 "    for row in csv.reader(f, delimiter=';', strict=True):\n"
                 "        cells = [c for c in row if c]\n"
                 "        if cells and cells[0].isdigit():\n"
                 "            ids.append(int(cells[0]))\n"
                 "            cents += round(float(cells[3]) * 100)\n"
                 "        elif cells and cells[0].startswith('Total amount: '):\n"
                 "            total = cells[0][len('Total amount: '):]\n"
                 "assert sorted(ids) == list(range(1, int(sys.argv[2]) + 1)), 'ids'\n"
                 "assert total == sys.argv[3], ('total', total)\n"
                 "assert '%.2f' % (cents / 100) == total, ('sum', cents)\n"
                 "print('ok')\n"),
             file, QStringLiteral("1000"), orders.total},
            &exitCode);
        EXPECT_EQ(exitCode, 0) << out.toStdString();
    }
    RMFreeFunctionLibraries();
}

} // namespace
