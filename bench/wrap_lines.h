/*
 * Builds the list on the first call and returns the same list by reference afterwards, so callers
 * share one read-only copy and pay for the building once.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <iterator>
#include <random>

// The lines the wrapping benchmarks of both engines break: 100,000 lines of
// mixed Chinese and Latin text, 20–120 characters, about 40 % ideographs,
// some tags, always the same.
namespace bench {

inline const QStringList& MixedWrapLines()
{
    static const QStringList lines = [] {
        static const QString ideographs = QStringLiteral(
            "报表模板设计打印预览导出数据文字换行测量分页中文字体样式颜色宽度高度页面标题合计金额日期客户订单编号");
        static const char* const words[] = {"report", "invoice", "total", "amount", "customer", "page", "the",
                                            "of",     "design",  "print", "order",  "2026",     "No.",  "value"};
        // The fixed seed and plain remainders make the text repeatable, as the standard library's
        // distributions may differ between implementations. An added or removed draw changes the
        // text that follows.
        std::mt19937 rng(19);
        QStringList out;
        out.reserve(100000);
        for (int i = 0; i < 100000; ++i) {
            // The remainder is 0 to 100, giving lengths of 20 to 120.
            const int length = 20 + int(rng() % 101);
            QString line;
            while (line.size() < length) {
                if (rng() % 10 < 4) {
                    const int n = 1 + int(rng() % 6);
                    for (int k = 0; k < n; ++k)
                        line += ideographs.at(qsizetype(rng() % ideographs.size()));
                } else {
                    line += QLatin1String(words[rng() % std::size(words)]);
                    line += QLatin1Char(' ');
                }
                if (rng() % 40 == 0)
                    line += QStringLiteral("<b>粗体</b> ");
            }
            // The last piece may overshoot, so the line is cut to length, possibly inside a word
            // or tag.
            out << line.left(length);
        }
        return out;
    }();
    return lines;
}

} // namespace bench
