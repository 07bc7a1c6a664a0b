// The font resolver and measurer: the substitution table, the fixed fallback
// chain, heights, and extents that do not depend on the device.
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/font.h"
#include "platform/graphics/font_resolver.h"

#include <gtest/gtest.h>
#include <limits>

#include <QFile>
#include <QFileInfo>
#include <QRawFont>
#include <QtEndian>

using namespace platform;

namespace {

struct TSubstitutionCase {
    const char16_t* Name;
    quint8 Style;
    const char* Family;
    const char* FileName;
};

const TSubstitutionCase kSubstitutions[] = {
    {u"Arial", 0, "Liberation Sans", "LiberationSans-Regular.ttf"},
    {u"arial", fsBold, "Liberation Sans", "LiberationSans-Bold.ttf"},
    {u"Arial", fsBold | fsItalic, "Liberation Sans", "LiberationSans-BoldItalic.ttf"},
    {u"Times New Roman", 0, "Liberation Serif", "LiberationSerif-Regular.ttf"},
    {u"Courier New", fsItalic, "Liberation Mono", "LiberationMono-Italic.ttf"},
    {u"宋体", 0, "AR PL UMing CN", "uming.ttc"},
    {u"SimSun", 0, "AR PL UMing CN", "uming.ttc"},
    {u"新宋体", 0, "AR PL UMing CN", "uming.ttc"},
    {u"黑体", 0, "WenQuanYi Zen Hei", "wqy-zenhei.ttc"},
    {u"SimHei", 0, "WenQuanYi Zen Hei", "wqy-zenhei.ttc"},
    {u"微软雅黑", 0, "WenQuanYi Zen Hei", "wqy-zenhei.ttc"},
    {u"Tahoma", 0, "DejaVu Sans", "DejaVuSans.ttf"},
    {u"MS Sans Serif", 0, "DejaVu Sans", "DejaVuSans.ttf"},
    {u"Wingdings", 0, "DejaVu Sans", "DejaVuSans.ttf"},
    // Not in the table: the family itself when installed, else Liberation Sans.
    {u"DejaVu Serif", 0, "DejaVu Serif", "DejaVuSerif.ttf"},
    {u"No Such Face", 0, "Liberation Sans", "LiberationSans-Regular.ttf"},
};

TEST(FontResolver, SubstitutionTableGivesFaceFileAndIndex)
{
    for (const TSubstitutionCase& c : kSubstitutions) {
        const QString name = QString::fromUtf16(c.Name);
        const auto sized = SizedFont(name, c.Style, 100);
        EXPECT_EQ(sized->Face().Family, QString::fromLatin1(c.Family)) << name.toStdString();
        EXPECT_EQ(QFileInfo(sized->Face().File).fileName(), QString::fromLatin1(c.FileName)) << name.toStdString();
        EXPECT_EQ(sized->Face().FaceIndex, 0) << name.toStdString();
        EXPECT_FALSE(sized->Face().Data.isEmpty());
    }
}

TEST(FontResolver, TheTemplateKeepsItsFontName)
{
    TFont font;
    font.SetName(QStringLiteral("宋体"));
    TBitmap bitmap;
    bitmap.SetSize(10, 10);
    bitmap.Canvas()->SetFont(&font);
    bitmap.Canvas()->TextWidth(QStringLiteral("abc"));
    EXPECT_EQ(bitmap.Canvas()->Font()->Name(), QStringLiteral("宋体"));
}

TEST(FontResolver, MissingCharactersFallBackAlongTheFixedChain)
{
    const auto arial = SizedFont(QStringLiteral("Arial"), 0, 83);
    const auto uming = SizedFont(QStringLiteral("AR PL UMing CN"), 0, 83);
    const auto dejavu = SizedFont(QStringLiteral("DejaVu Sans"), 0, 83);
    // A CJK character in an Arial text measures with UMing.
    const char32_t han = U'中';
    const int hanFace = arial->FaceIndexFor(han);
    ASSERT_NE(hanFace, 0);
    EXPECT_EQ(arial->FallbackFace(hanFace).Family, QStringLiteral("AR PL UMing CN"));
    EXPECT_EQ(arial->Advance(han), uming->Advance(han));
    // A character neither Liberation Sans nor UMing has comes from DejaVu Sans.
    const char32_t sign = U'\u2A0D'; // finite-part integral
    ASSERT_NE(uming->FaceIndexFor(sign), 0);
    const int signFace = arial->FaceIndexFor(sign);
    EXPECT_EQ(arial->FallbackFace(signFace).Family, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(arial->Advance(sign), dejavu->Advance(sign));
    // Latin letters stay with the face itself.
    EXPECT_EQ(arial->FaceIndexFor(U'A'), 0);
}

// Faces are read from the mapped font file, shared by every user; a face of a
// collection reads as a font of its own, tables and all, and can still be
// cut out as one whole file.
TEST(FontResolver, FacesAreTheMappedFileSharedByTheirUsers)
{
    const struct {
        const char* family;
        bool collection;
    } cases[] = {{"Liberation Sans", false}, {"AR PL UMing CN", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        const auto face = FindFontFace(QString::fromLatin1(c.family), false, false);
        ASSERT_TRUE(face != nullptr && !face->Data.isEmpty());
        EXPECT_EQ(IsCollectionFaceData(face->Data), c.collection);
        QFile file(face->File);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        const QByteArray own = FontFaceFile(face->Data);
        if (!c.collection) {
            EXPECT_EQ(own, whole);
            EXPECT_EQ(face->Data, whole);
            continue;
        }
        // Another style of a family without one comes from the same face.
        const auto bold = FindFontFace(QString::fromLatin1(c.family), true, false);
        ASSERT_EQ(bold->File, face->File);
        EXPECT_EQ(bold->Data.constData(), face->Data.constData());
        EXPECT_LT(own.size(), whole.size());
        QRawFont inPlace(face->Data, 12);
        QRawFont cutOut(own, 12);
        ASSERT_TRUE(inPlace.isValid() && cutOut.isValid());
        EXPECT_EQ(inPlace.familyName(), QString::fromLatin1(c.family));
        EXPECT_EQ(cutOut.familyName(), QString::fromLatin1(c.family));
        const int tables = qFromBigEndian<quint16>(own.constData() + 4);
        ASSERT_GT(tables, 5);
        for (int t = 0; t < tables; ++t) {
            const char* tag = own.constData() + 12 + 16 * t;
            const QByteArray table = inPlace.fontTable(QByteArray(tag, 4).constData());
            EXPECT_FALSE(table.isEmpty()) << std::string(tag, 4);
            EXPECT_EQ(table, cutOut.fontTable(QByteArray(tag, 4).constData())) << std::string(tag, 4);
        }
    }
}

TEST(FontResolver, SymbolFontCodesShowTheSignsTheyStandFor)
{
    const auto wingdings = SizedFont(QStringLiteral("Wingdings"), 0, 40);
    const auto dejavu = SizedFont(QStringLiteral("DejaVu Sans"), 0, 40);
    const struct {
        char32_t code;
        char32_t sign;
    } cases[] = {{0xFB, U'\u2717'}, {0xFC, U'\u2713'}};
    for (const auto& c : cases) {
        const int face = wingdings->FaceIndexFor(c.code);
        EXPECT_EQ(wingdings->GlyphIndex(face, c.code), dejavu->GlyphIndex(dejavu->FaceIndexFor(c.sign), c.sign));
        EXPECT_EQ(wingdings->Advance(c.code), dejavu->Advance(c.sign));
        // The face that stands in keeps its own characters under other names.
        EXPECT_NE(dejavu->GlyphIndex(0, c.code), dejavu->GlyphIndex(dejavu->FaceIndexFor(c.sign), c.sign));
    }
    EXPECT_EQ(wingdings->GlyphIndex(0, U'A'), dejavu->GlyphIndex(0, U'A'));
}

TEST(FontMeasure, HeightsNameTheEmOrTheCell)
{
    TFont font;
    font.SetName(QStringLiteral("Arial"));
    font.SetHeight(-100);
    EXPECT_EQ(SizedFont(font)->Em(), 100);
    font.SetHeight(100);
    const auto cell = SizedFont(font);
    EXPECT_LT(cell->Em(), 100);
    EXPECT_NEAR(cell->Height(), 100, 1);
    // Heights come from templates: the extremes of the stored integer give
    // the largest em there is, never an overflow.
    for (const int height : {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        font.SetHeight(height);
        EXPECT_EQ(SizedFont(font)->Em(), 20000) << height;
    }
}

TEST(FontMeasure, AdvancesAreWholePixelsSummedAsIntegers)
{
    const auto sized = SizedFont(QStringLiteral("Arial"), 0, 83);
    const int i = sized->Advance(U'i');
    const int w = sized->Advance(U'W');
    EXPECT_GT(i, 0);
    EXPECT_GT(w, i);
    std::vector<int> adv(5);
    EXPECT_EQ(sized->Advances(u"iWiWi", 0, adv.data()), 3 * i + 2 * w);
    EXPECT_EQ(adv, (std::vector<int>{i, w, i, w, i}));
    // No kerning: "AV" is the sum of its letters.
    EXPECT_EQ(sized->TextWidth(u"AV"), sized->Advance(U'A') + sized->Advance(U'V'));
    // Extra spacing per character, a surrogate pair counted once on its first unit.
    const QString text = QStringLiteral("a") + QString::fromUcs4(U"\U00020000") + QStringLiteral("b");
    std::vector<int> withExtra(size_t(text.size()));
    sized->Advances(text, 3, withExtra.data());
    EXPECT_EQ(withExtra[0], sized->Advance(U'a') + 3);
    EXPECT_EQ(withExtra[1], sized->Advance(U'\U00020000') + 3);
    EXPECT_EQ(withExtra[2], 0);
    EXPECT_EQ(withExtra[3], sized->Advance(U'b') + 3);
}

TEST(FontMeasure, WidthScalesTheFaceHorizontally)
{
    const auto natural = SizedFont(QStringLiteral("Arial"), 0, 600);
    const auto wide = SizedFont(QStringLiteral("Arial"), 0, 600, natural->AverageCharWidth() * 2);
    EXPECT_NEAR(wide->Advance(U'M'), 2 * natural->Advance(U'M'), 1);
    EXPECT_EQ(wide->Height(), natural->Height());
}

TEST(FontMeasure, SixHundredDpiExtentsAreTheSameForEveryDevice)
{
    const QString text = QStringLiteral("Kelvora 报表 1234.56 Wxyz");
    std::vector<int> reference;
    {
        TFont font(96);
        font.SetName(QStringLiteral("Arial"));
        font.SetSize(10);
        MeasureExtents600(font, text, 0, reference);
    }
    ASSERT_EQ(reference.size(), size_t(text.size()));
    for (int dpi : {72, 96, 300, 600}) {
        TBitmap bitmap;
        bitmap.SetSize(4, 4);
        TCanvas& canvas = *bitmap.Canvas();
        canvas.SetDpi(dpi, dpi);
        canvas.Font()->SetName(QStringLiteral("Arial"));
        canvas.Font()->SetSize(10);
        std::vector<int> extents;
        MeasureExtents600(*canvas.Font(), text, 0, extents);
        EXPECT_EQ(extents, reference) << dpi;
    }
    // A 600-dpi canvas measures the same with its own font.
    TBitmap bitmap;
    bitmap.SetSize(4, 4);
    TCanvas& canvas = *bitmap.Canvas();
    canvas.SetDpi(600, 600);
    canvas.Font()->SetName(QStringLiteral("Arial"));
    canvas.Font()->SetHeight(-83);
    std::vector<int> extents;
    canvas.GetTextExtentExPoint(text, extents);
    EXPECT_EQ(extents, reference);
}

} // namespace
