#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/objects/cells/money_view.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

// The money cell read back as a reader of the form would: which character
// stands in which cell (from the recorded text outputs), and the colour of
// each separator (from the pixels).
namespace {

using namespace zivurozuzidev;

// Twelve cells of 20 pixels with one-pixel separators fill 251 pixels
// exactly, so cell k starts at Left + 21 k.
constexpr int Left = 10, Top = 10, Width = 251, Height = 40, Pitch = 21;

class MoneyCell : public ::testing::Test {
protected:
    MoneyCell()
    {
        page = report->Pages().Add(
            std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait));
        money = static_cast<TRMMoneyView*>(page->AddObject(std::make_unique<TRMMoneyView>()));
        money->SetName(QStringLiteral("Money1"));
        money->SetspBounds(Left, Top, Width, Height);
    }

    // One character per cell of the row whose top is rowTop, space for an
    // empty cell; read from the recorded text outputs, each character at its
    // origin plus the advances before it.
    QString Row(int rowTop, int rowHeight)
    {
        platform::TMetafile picture;
        {
            platform::TMetafileCanvas recording(&picture, 0);
            money->Draw(&recording);
        }
        QString cells(money->DigitalNumber(), QLatin1Char(' '));
        for (const platform::TDrawRecord& r : picture.Drawing().records) {
            if (r.kind != platform::TRecordKind::Text || r.origin.y() < rowTop || r.origin.y() >= rowTop + rowHeight)
                continue;
            int x = r.origin.x();
            for (qsizetype j = 0; j < r.text.size(); ++j) {
                const int k = (x - Left) / Pitch;
                EXPECT_TRUE(k >= 0 && k < cells.size() && cells[k] == QLatin1Char(' '))
                    << r.text.toStdString() << " at " << x;
                if (k >= 0 && k < cells.size() && r.text[j] != QLatin1Char(' '))
                    cells[k] = r.text[j];
                x += j < qsizetype(r.dx.size()) ? r.dx[size_t(j)] : Pitch;
            }
        }
        return cells;
    }
    QString Digits() { return Row(Top + Height / 2, Height / 2); }
    QString Title() { return Row(Top, Height / 2); }

    // The colour of the separator before cell i, as RGB.
    static QRgb Separator(const QImage& image, int i) { return image.pixel(Left + i * Pitch - 1, Top + 5) & 0xFFFFFF; }

    QImage Drawn()
    {
        platform::TBitmap bitmap;
        bitmap.SetSize(Left + Width + 10, Top + Height + 10);
        bitmap.Canvas()->Brush()->SetColor(platform::clWhite);
        bitmap.Canvas()->FillRect({0, 0, bitmap.Width(), bitmap.Height()});
        money->Draw(bitmap.Canvas());
        return bitmap.ToImage();
    }

    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    TRMReport* report = new TRMReport(window.get());
    TRMCustomPage* page = nullptr;
    TRMMoneyView* money = nullptr;
};

struct TAmountCase {
    const char* text;
    int decimals;
    const char16_t* digits; // the twelve cells of the digit row
};

// Rows marked "rounded" are amounts cut by the old rule (12.34, 17).
constexpr TAmountCase kAmounts[] = {
    {"1234.5", 2, u"     ￥123450"},
    {"12.349", 2, u"       ￥1235"}, // rounded
    {"17.9", 0, u"         ￥18"}, // rounded
    {"1.995", 2, u"        ￥200"}, // rounded, the carry through the decimals
    {"9.995", 2, u"       ￥1000"}, // rounded, the carry into a new place
    {"2.5", 0, u"          ￥3"}, // rounded, a half away from zero
    {"-2.345", 2, u"       ￥-235"}, // rounded, a half away from zero below it too
    {"-5", 2, u"       ￥-500"},
    {"-0.001", 2, u"        ￥000"}, // rounds to nothing: no sign
    {"12345678901.5", 2, u"************"},
    {"1234567890.12", 2, u"123456789012"},
    {"1,234.50", 2, u"    ￥1,23450"}, // a format's thousands separator takes a cell
    {"abc", 2, u"      ￥abc00"}, // no number: placed as it is
    {"ab.cde", 0, u"         ￥ab"}, // no number, no decimals: cut at the point
};

TEST_F(MoneyCell, EachAmountStandsOneCharacterPerCellRightAligned)
{
    for (const TAmountCase& c : kAmounts) {
        SCOPED_TRACE(c.text);
        money->SetDecimalNumber(c.decimals);
        money->Memo()->SetText(QString::fromUtf8(c.text));
        EXPECT_EQ(Digits(), QString::fromUtf16(c.digits));
    }
}

TEST_F(MoneyCell, SeparatorsAreRedBeforeTheDecimalsBlackEveryThirdPlaceAndSilverElsewhere)
{
    money->Memo()->SetText(QStringLiteral("1234.5"));
    const QImage image = Drawn();
    for (int i = 1; i < 12; ++i) {
        SCOPED_TRACE(i);
        const QRgb expected = i == 10 ? 0xFF0000 : (i == 1 || i == 4 || i == 7) ? 0x000000 : 0xC0C0C0;
        EXPECT_EQ(Separator(image, i), expected);
    }
    // The middle line between title and digits, in the thousands colour.
    EXPECT_EQ(image.pixel(Left + 1, Top + Height / 2) & 0xFFFFFF, 0x000000u);
}

TEST_F(MoneyCell, TheTitleRowNamesThePlacesAndStaysEmptyWherePlacesHaveNoName)
{
    money->Memo()->SetText(QStringLiteral("1"));
    EXPECT_EQ(Title(), QStringLiteral("十亿千百十万千百十元角分"));

    money->SetIsTitle(true);
    EXPECT_EQ(Row(Top, Height), QStringLiteral("十亿千百十万千百十元角分")) << "names over the whole height";
    EXPECT_EQ(Drawn().pixel(Left + 1, Top + Height / 2) & 0xFFFFFF, 0xFFFFFFu) << "no middle line";

    money->SetIsTitle(false);
    money->SetHaveTitle(false);
    EXPECT_EQ(Row(Top, Height), QStringLiteral("        ￥100")) << "digits over the whole height, no names";

    // Nineteen cells: seventeen integer places, two more than there are
    // names; the widest title drawn.
    money->SetHaveTitle(true);
    money->SetDigitalNumber(19);
    money->SetspWidth(19 * Pitch - 1);
    EXPECT_EQ(Title(), QStringLiteral("  十兆万千百十亿千百十万千百十元角分"));
    money->SetDigitalNumber(20);
    money->SetspWidth(20 * Pitch - 1);
    EXPECT_EQ(Title(), QString(20, QLatin1Char(' '))) << "more than nineteen cells have no title";
}

TEST_F(MoneyCell, PlaceNamesAreTakenWhenTheObjectIsMadeAndKeptThroughALanguageChange)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("letters.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xEF\xBB\xBF[ZivuroZuzidev texts]\r\n45960=ABCDEFGHIJKLMNOPQRST\r\n");
    file.close();
    RMResourceManager().LoadResourceModule(file.fileName());
    TRMMoneyView made;
    RMResourceManager().UnloadResourceModule();
    EXPECT_EQ(made.DigitalSymbols().join(QString()), QStringLiteral("ABCDEFGHIJKLMNO"));
    EXPECT_EQ(made.DecimalSymbols().join(QString()), QStringLiteral("PQRST"));
    EXPECT_EQ(money->DigitalSymbols().join(QString()), QStringLiteral("元十百千万十百千亿十百千万兆十"));
    EXPECT_EQ(money->DecimalSymbols().join(QString()), QStringLiteral("角分厘毫微"));
}

TEST_F(MoneyCell, OnAPrePrintedFormTheSeparatorsPrintOnlyWhenAskedFor)
{
    money->Memo()->SetText(QStringLiteral("1"));
    report->SetDocMode(TRMDocMode::rmdmPrinting);
    report->Flag_PrintBackGroundPicture = false;
    EXPECT_EQ(Separator(Drawn(), 10), 0xFFFFFFu);
    money->SetPrintGridLine(true);
    EXPECT_EQ(Separator(Drawn(), 10), 0xFF0000u);
    money->SetPrintGridLine(false);
    report->Flag_PrintBackGroundPicture = true;
    EXPECT_EQ(Separator(Drawn(), 10), 0xFF0000u) << "printed with the form's background";
}

TEST_F(MoneyCell, CellCountsStayInRange)
{
    struct TRow {
        int cells, decimals;
        int expectedCells, expectedDecimals;
    };
    for (const TRow& r : {TRow{0, 0, 1, 0}, TRow{-3, 2, 1, 1}, TRow{1000, 2, MaxMoneyCells, 2}, TRow{4, 9, 4, 4}}) {
        TRMMoneyView view;
        view.SetDigitalNumber(r.cells);
        view.SetDecimalNumber(r.decimals);
        EXPECT_EQ(view.DigitalNumber(), r.expectedCells) << r.cells;
        EXPECT_EQ(view.DecimalNumber(), r.expectedDecimals) << r.cells << " " << r.decimals;
    }
}

// The money record after the memo's, with its fields patched.
QByteArray MoneyRecord(TRMMoneyView& view, quint16 version, qint32 cells, qint32 decimals, qint32 lineWidth)
{
    platform::TMemoryStream stream;
    view.SaveToStream(stream);
    QByteArray bytes = stream.Bytes();
    // From the end: HaveTitle (1), the symbol (2 + 2 + 2), decimals, cells,
    // line width (4 each).
    const qsizetype end = bytes.size() - 1 - 6;
    qToLittleEndian<qint32>(decimals, bytes.data() + end - 4);
    qToLittleEndian<qint32>(cells, bytes.data() + end - 8);
    qToLittleEndian<qint32>(lineWidth, bytes.data() + end - 12);
    const qsizetype versionAt = end - 12 - 1 - 12 - 2;
    qToLittleEndian<quint16>(version, bytes.data() + versionAt);
    if (version == 0)
        bytes.chop(1);
    return bytes;
}

TEST_F(MoneyCell, RecordsRoundTripAndHostileCountsReadAsDefaults)
{
    money->SetDigitalNumber(8);
    money->SetDecimalNumber(3);
    money->SetIsTitle(true);
    money->SetHaveTitle(false);
    money->SetGridLineWidth(2);
    money->SetCurrencySymbol(QStringLiteral("$"));
    money->SetPrintGridLine(true);
    money->SetDecimalSeparatorColor(platform::clBlue);
    platform::TMemoryStream first;
    money->SaveToStream(first);
    first.SetPosition(0);
    TRMMoneyView copy;
    copy.LoadFromStream(first);
    platform::TMemoryStream second;
    copy.SaveToStream(second);
    EXPECT_EQ(second.Bytes(), first.Bytes());
    EXPECT_TRUE(copy.PrintGridLine());

    // The patched records come from an object with a title row.
    money->SetHaveTitle(true);

    struct TRow {
        const char* what;
        quint16 version;
        qint32 cells, decimals, lineWidth;
        int expectedCells, expectedDecimals, expectedLineWidth;
        bool haveTitle, error;
    };
    const TRow rows[] = {
        {"version 0 has no title flag", 0, 8, 3, 2, 8, 3, 2, false, false},
        {"version 1", 1, 8, 3, 2, 8, 3, 2, true, false},
        {"no cells", 1, 0, 0, 1, 12, 2, 1, true, true},
        {"negative cells", 1, -3, 0, 1, 12, 2, 1, true, true},
        {"2^31 - 1 cells", 1, 2147483647, 2, 1, 12, 2, 1, true, true},
        {"more decimals than cells", 1, 4, 5, 1, 12, 2, 1, true, true},
        {"negative line width", 1, 8, 3, -4, 8, 3, 0, true, true},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.what);
        platform::TMemoryStream stream;
        stream.WriteBuffer(MoneyRecord(*money, r.version, r.cells, r.decimals, r.lineWidth));
        stream.SetPosition(0);
        auto* loaded = static_cast<TRMMoneyView*>(page->AddObject(std::make_unique<TRMMoneyView>()));
        report->ClearLoadErrors();
        loaded->LoadFromStream(stream);
        EXPECT_EQ(stream.Position(), stream.Size());
        EXPECT_EQ(loaded->DigitalNumber(), r.expectedCells);
        EXPECT_EQ(loaded->DecimalNumber(), r.expectedDecimals);
        EXPECT_EQ(loaded->GridLineWidth(), r.expectedLineWidth);
        EXPECT_EQ(loaded->HaveTitle(), r.haveTitle);
        EXPECT_EQ(!report->LoadErrors().isEmpty(), r.error) << report->LoadErrors().join('\n').toStdString();
    }
}

} // namespace
