#include "platform/runtime/locale_text.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

using namespace platform;

// The fixed profile sorts Chinese by pinyin and ignores only letter case,
// whatever locale the machine runs under.
TEST(LocaleText, ChineseProfileWhateverTheMachine)
{
    const QLocale machine;
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    QStringList cities = {QStringLiteral("上海"), QStringLiteral("北京"), QStringLiteral("广州"),
                          QStringLiteral("Zurich"), QStringLiteral("amsterdam")};
    std::sort(cities.begin(), cities.end(),
              [](const QString& a, const QString& b) { return AnsiCompareText(a, b) < 0; });
    // Han first (the profile's script order), then Latin, each by its reading.
    EXPECT_EQ(cities,
              (QStringList{QStringLiteral("北京"), QStringLiteral("广州"), QStringLiteral("上海"),
                           QStringLiteral("amsterdam"), QStringLiteral("Zurich")}));
    EXPECT_EQ(AnsiCompareText(QStringLiteral("ÉTÉ"), QStringLiteral("été")), 0);
    EXPECT_NE(AnsiCompareText(QStringLiteral("été"), QStringLiteral("ete")), 0);
    EXPECT_EQ(AnsiUpperCase(QStringLiteral("istanbul été")), QStringLiteral("ISTANBUL ÉTÉ"));
    EXPECT_EQ(AnsiLowerCase(QStringLiteral("ISTANBUL ÉTÉ 中")), QStringLiteral("istanbul été 中"));
    QLocale::setDefault(machine);
}
