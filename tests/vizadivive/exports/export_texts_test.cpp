/*
 * Checks the table of texts that the exports add to the shared resources at start-up. The first
 * test compares quoted texts with what a lookup returns. The second reads the embedded XML itself,
 * since count, order and repeated keys cannot be seen through lookups. The third gathers keys from
 * the exports' sources by pattern and looks each one up. The lookups share one resource table, so
 * each test calls the start-up function first and can run alone or after the others.
 */
#include "vizadivive/exports/export_texts.h"

#include "vizadivive/model/texts/resources.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace vizadivive {
namespace {

struct TextRow {
    const char* key;
    const char* text;
};

// Texts the dialogs and filters show, as they are worded for the user.
const TextRow kQuoted[] = {
    {"8850", "导出为CSV"},
    {"8851", "CSV file (*.csv)|*.csv"},
    {"8852", ".csv"},
    {"8853", "切分"},
    {"CSVExport", "CSV 文件"},
    {"8800", "导出到文本"},
    {"8801", "Text file (*.txt)|*.txt"},
    {"8802", ".txt"},
    {"SimpleTextExport", "文本文件"},
    {"8302", " 导出属性  "},
    {"8304", "OEM 页码"},
    {"8305", "空白行"},
    {"8312", " 外框 "},
    {"8706", "在导出后打开"},
    {"8000", "导出到 Excel"},
    {"8009", "Excel 文件 (*.xls)|*.xls"},
    {"8707", "Adobe PDF 文件 (*.pdf)|*.pdf"},
    {"8708", ".pdf"},
    {"8504", "RTF 文件 (*.rtf)|*.rtf"},
    {"8210", "HTML 文件 (*.html)|*.html"},
    {"8200", "导出到 HTML table"},
    {"8201", "在导出后打开"},
    {"8204", "全部在一数据夹"},
    {"8206", "页面导览"},
    {"8313", "无"},
    {"8601", " 图像设置 "},
    {"8602", "JPEG 品质"},
    {"8604", "分割文件"},
    {"8605", "剪去页面空白部份"},
    {"8606", "黑白"},
    {"HTMLNavTotal", "总页数"},
    {"8950", "继续"},
    {"9155", "Grid Lines"},
    {"8988", "Print scaling"},
    {"JPEGexportFilter", "Jpeg 图 (*.jpg)|*.jpg"},
    {"PDFexport", "PDF 文件"},
    {"ProgressWait", "请稍候"},
    {"ProgressRows", "正在建立列"},
    {"ProgressColumns", "正在建立栏"},
    {"ProgressStyles", "正在建立样式"},
    {"ProgressObjects", "正在导出对象中"},
    // The shared dialog keys of the model's table.
    {"6", "分页"},
    {"7", "页数范围"},
};

TEST(ExportTexts, StartUpAddsTheTextsTheDialogsQuote)
{
    frxExportsStartup();
    for (const TextRow& row : kQuoted)
        EXPECT_EQ(frxResources().Get(QString::fromUtf8(row.key)), QString::fromUtf8(row.text)) << row.key;
    // A key without a text comes back as itself. The last test relies on this to tell a missing
    // text from a present one.
    EXPECT_EQ(frxResources().Get(QStringLiteral("9202")), QStringLiteral("9202")) << "9202 has no text";
}

TEST(ExportTexts, TheTableHoldsItsKeysInOrder)
{
    frxExportsStartup();
    QFile file(QStringLiteral(":/vizadivive/exports/resources/export_texts.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(file.readAll());
    QStringList keys;
    // Matches are gathered in file order and repeats are kept, so the size below counts entries,
    // not distinct keys.
    for (const auto& m : QRegularExpression(QStringLiteral("Name=\"([^\"]+)\"")).globalMatch(xml))
        keys << m.captured(1);
    EXPECT_EQ(keys.size(), 274);
    EXPECT_EQ(keys.front(), QStringLiteral("8000"));
    EXPECT_EQ(keys.back(), QStringLiteral("SVGDescription"));
    // This key stands in the table twice, and both entries count towards the 274.
    EXPECT_EQ(keys.count(QStringLiteral("expMailAddr")), 2);
    EXPECT_LT(keys.indexOf(QStringLiteral("8709")), keys.indexOf(QStringLiteral("RTFexport")));
    EXPECT_LT(keys.indexOf(QStringLiteral("9203")), keys.indexOf(QStringLiteral("9300")));
}

// Every key the exports look up has its text once the table is added.
TEST(ExportTexts, EveryKeyTheExportsUseHasItsText)
{
    frxExportsStartup();
    // Lookups, check boxes by key, and the dialogs' caption, filter and extension keys.
    const QRegularExpression lookups(
        QStringLiteral(R"re(Get\(QStringLiteral\("([^"]+)"\)\)|Text\("([^"]+)"\)|AddCheckBox\("\w+", "([^"]+)"|)re"
                       R"re("(\d+)", \d+, \d+, "(\d+)", "(\d+)")re"));
    // Keys are gathered with repeats, so a key used in several sources is simply looked up again.
    QStringList keys;
    QDirIterator files(QStringLiteral(KELVORA_SOURCE_DIR "/src/vizadivive/exports"), {QStringLiteral("*.cpp")},
                       QDir::Files);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QString source = QString::fromUtf8(file.readAll());
        // One match fills only the groups of its own alternative: a plain lookup fills group 1,
        // while a dialog's row of numbers fills groups 4, 5 and 6 together.
        for (auto m = lookups.globalMatch(source); m.hasNext();) {
            const auto match = m.next();
            for (int i = 1; i <= 6; ++i)
                if (match.hasCaptured(i))
                    keys << match.captured(i);
        }
    }
    // These two keys prove that the pattern still finds something; with an empty list the loop
    // below would pass without checking a single text.
    EXPECT_TRUE(keys.contains(QStringLiteral("8851")));
    EXPECT_TRUE(keys.contains(QStringLiteral("8312")));
    for (const QString& key : keys)
        EXPECT_NE(frxResources().Get(key), key) << key.toStdString();
}

} // namespace
} // namespace vizadivive
