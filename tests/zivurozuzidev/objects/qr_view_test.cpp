/*
 * Tests the QR Code report object from its settings to the printed page. One group prepares a
 * whole report over a small SQLite table and scans the pictures taken from its finished pages; the
 * others build or draw a single object directly and inspect its bitmap, its recorded text or its
 * saved bytes. Versions and levels are set as ordinals counted from zero, so TVersion(9) is
 * version 10.
 */
#include "barcode_reader.h"
#include "pixel_counts.h"
#include "platform/data/sqlite_query.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/text_helpers.h"
#include "zivurozuzidev/objects/objects_startup.h"
#include "zivurozuzidev/objects/qrcode/qr_view.h"

#include <QTemporaryDir>
#include <QTransform>
#include <gtest/gtest.h>

// The QR Code object: what a scanner reads from the printed symbol, the
// symbol's size and level per setting, the message of a text too long for
// its version, the square it keeps and its record.
namespace {

using namespace zivurozuzidev;
using pixelcounts::DarkPixels;
using pixelcounts::RedPixels;

// The object's symbol bitmap, four pixels a module, as a scanner gets it.
QImage Scaled(const TRMBarcode2DView& view)
{
    const QImage image = view.Bitmap().ToImage();
    // The bitmap has one pixel a module, too fine to scan; the default fast scaling repeats each
    // pixel as a sharp 4 x 4 square.
    return image.scaled(image.size() * 4);
}

// The marker stands for no symbol as well as for more than one, and keeps both apart from a symbol
// that was read but holds no bytes.
QByteArray Scan(const QImage& image)
{
    const auto found = testsupport::ReadBarcodes(image, QStringLiteral("QRCode"));
    return found.size() == 1 ? found[0].bytes : QByteArray("<none>");
}


// Builds a report with one master data band over the table, whose QR object takes its text from
// the row's field, so each row prints one symbol. The members are initialised before the
// constructor body runs, which is why the body can already use rows, window and report.
class QRObjectReport : public ::testing::Test {
protected:
    QRObjectReport()
    {
        RMObjectsStartup();
        connection.SetDatabase(folder.filePath(QStringLiteral("rows.db")));
        connection.ExecSQL(QStringLiteral("create table A(id integer, code text)"));
        // The ids follow the order of rows and the query sorts by them, so the printed symbol i
        // belongs to rows[i].
        for (int i = 0; i < int(rows.size()); ++i)
            connection.ExecSQL(QStringLiteral("insert into A values (?, ?)"), {i, rows[size_t(i)]});
        query = std::make_unique<platform::TSQLiteQuery>(connection);
        query->SetSQL(QStringLiteral("select code from A order by id"));
        auto* letter = new TRMDBDataSet(window.get());
        letter->SetName(QStringLiteral("ARMDBDataSet"));
        // The band and the field in the memo refer to the data by this alias, not by the
        // component's name.
        letter->SetAliasName(QStringLiteral("A"));
        letter->SetDataSet(query.get());
        report->SetShowProgress(false);
        report->SetShowErrorMsg(false);
        auto* page = static_cast<TRMReportPage*>(report->Pages().Add(
            std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
        auto* band = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtMasterData)));
        band->SetName(QStringLiteral("Data"));
        band->SetspBounds(0, 40, 600, 160);
        band->SetDataSetName(QStringLiteral("A"));
        qr = static_cast<TRMBarcode2DView*>(page->AddObject(std::make_unique<TRMBarcode2DView>()));
        qr->SetName(QStringLiteral("Bar1"));
        qr->SetspBounds(20, 45, 130, 130);
        qr->Memo()->SetText(QStringLiteral("[A.\"code\"]"));
        qr->SetQR_Version(TVersion(9));
        qr->SetQR_EccLevel(el_15_M);
    }
    ~QRObjectReport() override { RMObjectsShutdown(); }

    // Each printed QR object as an export filter takes it.
    std::vector<QImage> Printed()
    {
        // Walks the finished pages in order. A page's objects exist only after StreamToObjects has
        // rebuilt them, so the pictures are taken between that call and RemoveCachePage.
        std::vector<QImage> printed;
        for (int p = 0; p < report->EndPages()->Count(); ++p) {
            TRMEndPage* page = report->EndPages()->Pages(p);
            page->StreamToObjects(report, true);
            // The page pointer is tested on every pass, so a page that could not be rebuilt adds
            // no pictures.
            for (int i = 0; page->Page() != nullptr && i < page->Page()->Count(); ++i)
                if (auto* view = dynamic_cast<TRMBarcode2DView*>(page->Page()->Objects(i)))
                    printed.push_back(view->GetExportGraphic(false));
            page->RemoveCachePage();
        }
        return printed;
    }

    // Version 10-M holds 213 bytes.
    const std::vector<QString> rows = {
        QStringLiteral("https://kelvora.example/orders?id=42&lang=zh"),
        QStringLiteral("订单 42：二维码测试"),
        QString(200, QLatin1Char('K')).replace(7, 1, QStringLiteral("~")),
        QString(300, QLatin1Char('x')),
    };
    // Members are destroyed in reverse order: window goes before query, connection and folder, so
    // the data set it owns never outlives the query it points to.
    QTemporaryDir folder;
    platform::TSQLiteConnection connection;
    std::unique_ptr<platform::TSQLiteQuery> query;
    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    TRMReport* report = new TRMReport(window.get());
    TRMBarcode2DView* qr = nullptr;
};

TEST_F(QRObjectReport, EachPrintedSymbolReadsAsItsFieldsUtf8BytesAndAnOverlongFieldShowsItsMessage)
{
    ASSERT_TRUE(report->PrepareReport()) << report->ErrorMsg().toStdString();
    const std::vector<QImage> printed = Printed();
    // The loops below index printed and found by row, so a differing count has to end the test
    // here.
    ASSERT_EQ(printed.size(), rows.size());
    const auto found = testsupport::ReadBarcodesOfImages(printed, QStringLiteral("QRCode"));
    // Leaves out the last row: its 300 bytes exceed the 213 the version holds. The third row has
    // 200 bytes and a lone tilde, which has no partner to form an escape and must be read as it
    // is.
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(found[i].size(), 1u);
        // The field's bytes, no line break added after them.
        EXPECT_EQ(found[i][0].bytes, rows[i].toUtf8());
        // The symbol carries the UTF-8 bytes without a marker that names their encoding.
        EXPECT_FALSE(found[i][0].hasEci);
    }
    // The overlong row must not yield a symbol, not even one with a shortened text.
    EXPECT_TRUE(found.back().empty());
    EXPECT_GT(RedPixels(printed.back()), 50) << "the overlong field prints its message in red";
}

TEST(QRObject, VersionLevelAngleAndColourShapeTheSymbol)
{
    // Format bits 14 and 13 (row 8, columns 0 and 1) after the mask: the
    // level's two bits with the first one flipped.
    struct Case {
        int version;
        TEccLevel level;
        TAngleType angle;
        // Modules a side plus a border of four on each side: 4 * version + 17 + 8, which gives 29
        // for version 1, 45 for 5 and 185 for 40.
        int side;
        // Level L is coded 01, and with its first bit flipped it shows as 11; H is 10 and shows as
        // 00.
        bool bit14, bit13;
    } const cases[] = {
        {1, el_07_L, atNone, 29, true, true},     {1, el_30_H, atNone, 29, false, false},
        {5, el_15_M, atNone, 45, true, false},    {5, el_25_Q, atNone, 45, false, true},
        {40, el_07_L, atNone, 185, true, true},   {40, el_30_H, atNone, 185, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version * 10 + c.level);
        TRMBarcode2DView view;
        // The table holds real version numbers while the type counts from zero, hence the
        // subtraction.
        view.SetQR_Version(TVersion(c.version - 1));
        view.SetQR_EccLevel(c.level);
        view.SetQR_Angle(c.angle);
        ASSERT_TRUE(view.BuildBitmap("KELVORA"));
        const QImage image = view.Bitmap().ToImage();
        ASSERT_EQ(image.size(), QSize(c.side, c.side));
        // Row and column are relative to the symbol; adding 4 skips the border, so (-1, -1) still
        // lies inside the image. The mask drops the alpha byte before the comparison with black.
        const auto dark = [&](int row, int column) { return (image.pixel(4 + column, 4 + row) & 0xFFFFFF) == 0; };
        EXPECT_EQ(dark(8, 0), c.bit14);
        EXPECT_EQ(dark(8, 1), c.bit13);
        EXPECT_FALSE(dark(-1, -1)) << "a light border";
        EXPECT_EQ(Scan(Scaled(view)), QByteArray("KELVORA"));
    }

    // Turned clockwise, in the chosen colour.
    TRMBarcode2DView plain;
    plain.SetQR_Version(TVersion(2));
    ASSERT_TRUE(plain.BuildBitmap("turn"));
    const QImage upright = plain.Bitmap().ToImage();
    // The expected picture is the upright one turned by Qt, whose positive angles are clockwise in
    // an image. Quarter turns move whole pixels, so the two pictures can be compared exactly.
    for (const auto& [angle, degrees] : {std::pair{at90, 90}, {at180, 180}, {at270, 270}}) {
        SCOPED_TRACE(degrees);
        TRMBarcode2DView turned;
        turned.SetQR_Version(TVersion(2));
        turned.SetQR_Angle(angle);
        // Object colours keep red in the lowest byte, whereas image pixels keep it in the third;
        // the same red is therefore 0xFF0000 in the expected picture below.
        turned.SetQR_Color(0x0000FF); // red
        ASSERT_TRUE(turned.BuildBitmap("turn"));
        QImage expected = upright.transformed(QTransform().rotate(degrees)).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                if ((expected.pixel(x, y) & 0xFFFFFF) == 0)
                    expected.setPixel(x, y, 0xFF0000);
        // Compares size, border and every module at once, so a turned symbol in the wrong colour
        // fails as well.
        EXPECT_EQ(turned.Bitmap().ToImage().convertToFormat(QImage::Format_RGB32), expected);
    }
}

TEST(QRObject, TheTextIsTheMemoWithTildeEscapesAndNoTrailingLineBreak)
{
    // Two hex digits between tildes stand for one character, 42 being B. A tilde without a partner
    // stays, a doubled one becomes a single tilde, and a line break inside the text is encoded as
    // CR LF.
    struct Case {
        const char* memo;
        QByteArray scanned;
    } const cases[] = {
        {"ABC", "ABC"},
        {"A~42~C", "ABC"},
        {"A~B", "A~B"},
        {"a~~b", "a~b"},
        {"line 1\nline 2", "line 1\r\nline 2"},
        {"二维码", QByteArray("\xE4\xBA\x8C\xE7\xBB\xB4\xE7\xA0\x81")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.memo);
        TRMBarcode2DView view;
        view.SetQR_Version(TVersion(3));
        view.Memo()->SetText(QString::fromUtf8(c.memo));
        // SymbolText is called directly here, with no drawing or printing before it, so the test
        // copies Memo into Memo1 itself.
        view.Memo1()->Assign(view.Memo());
        ASSERT_TRUE(view.BuildBitmap(view.SymbolText()));
        EXPECT_EQ(Scan(Scaled(view)), c.scanned);
    }
    TRMBarcode2DView empty;
    EXPECT_TRUE(empty.SymbolText().isEmpty());
    EXPECT_TRUE(empty.BuildBitmap(empty.SymbolText())) << "an empty memo draws a symbol holding nothing";
}

TEST(QRObject, ATextPastTheCapacityDrawsTheFrameAndItsMessageInsteadOfASymbol)
{
    // Version 1-H holds 7 bytes.
    for (const auto& [memo, fits] : {std::pair{"ABCDEFG", true}, {"ABCDEFGH", false}}) {
        SCOPED_TRACE(memo);
        TRMBarcode2DView view;
        // The version is left at its default, the first one, which the message below names as 1-H.
        view.SetQR_EccLevel(el_30_H);
        view.SetspBounds(0, 0, 120, 120);
        view.Memo()->SetText(QString::fromLatin1(memo));
        platform::TMetafile picture;
        {
            // The inner block ends the recording canvas before the text runs of the picture are
            // read.
            platform::TMetafileCanvas recording(&picture, 0);
            view.Draw(&recording);
        }
        QStringList texts;
        for (const platform::TTextRun& run : picture.TextRuns())
            texts << run.text;
        // A text that fits draws no text at all, so any recorded run would be wrong in that case.
        EXPECT_EQ(texts, fits ? QStringList{} : QStringList{QStringLiteral("数据超出 QR 码 1-H 版本的容量")});
        const QImage image = view.GetExportGraphic(true);
        // Red separates the two outcomes: the symbol is drawn in the default colour, the message
        // in red.
        EXPECT_EQ(RedPixels(image) > 20, !fits);
        EXPECT_EQ(Scan(image), fits ? QByteArray(memo) : QByteArray("<none>"));
    }
}

TEST(QRObject, ARectangleBecomesASquareOfItsWidthWhenDrawn)
{
    TRMBarcode2DView view;
    view.SetspBounds(10, 10, 100, 60);
    platform::TBitmap target;
    target.SetSize(200, 200);
    // Drawing changes the bounds of the object itself: the width of 100 stays and the height grows
    // from 60 to 100.
    view.Draw(target.Canvas());
    EXPECT_EQ(view.spWidth(), 100);
    EXPECT_EQ(view.spHeight(), 100);
}

TEST(QRObject, TheRecordKeepsColourAngleLevelAndVersionAndRefusesOrdinalsPastTheirTypes)
{
    TRMBarcode2DView view;
    view.SetQR_Color(0x0000FF);
    view.SetQR_Angle(at180);
    view.SetQR_EccLevel(el_25_Q);
    view.SetQR_Version(TVersion(4));
    platform::TMemoryStream stream;
    view.SaveToStream(stream);
    const QByteArray bytes = stream.Bytes();
    // Guards the look at the end of the record against a stream that is too short.
    ASSERT_GE(bytes.size(), 9);
    // The record ends with the colour as four bytes, lowest first (FF 00 00 00), then one byte
    // each for angle 2, level 2 and version ordinal 4. The two zero bytes before them belong to
    // what is saved earlier.
    EXPECT_EQ(bytes.right(9), QByteArray("\x00\x00\xFF\x00\x00\x00\x02\x02\x04", 9));

    // Saving leaves the position at the end, so the stream is rewound before it is read back.
    stream.SetPosition(0);
    TRMBarcode2DView back;
    back.LoadFromStream(stream);
    EXPECT_EQ(back.QR_Color(), 0x0000FF);
    EXPECT_EQ(back.QR_Angle(), at180);
    EXPECT_EQ(back.QR_EccLevel(), el_25_Q);
    EXPECT_EQ(back.QR_Version(), TVersion(4));

    // Version 41 and level 4 are no members: defaults, with a line each.
    std::unique_ptr<platform::TComponent> owner = std::make_unique<platform::TComponent>(nullptr);
    auto* report = new TRMReport(owner.get());
    QByteArray patched = bytes;
    // The level is the last byte but one, and the version the last. Levels run from 0 to 3 and
    // versions from 0 to 39, so 4 and 40 are the first values past each type.
    patched[patched.size() - 2] = 4;
    patched[patched.size() - 1] = 40;
    platform::TMemoryStream bad(patched);
    TRMBarcode2DView read;
    // The report is attached before loading because the lines about refused values are collected
    // in its LoadErrors.
    read.SetParentReport(report);
    read.LoadFromStream(bad);
    EXPECT_EQ(read.QR_EccLevel(), el_07_L);
    EXPECT_EQ(read.QR_Version(), v01);
    EXPECT_EQ(report->LoadErrors().size(), 2) << report->LoadErrors().join('\n').toStdString();
}

TEST(QRObject, TheGroupListsTheBarcodeObjectsAndScriptsSetTheQRPropertiesByName)
{
    RMObjectsStartup();
    QStringList group, pictures;
    for (int i = 0; i < RMAddInObjectCount(); ++i) {
        const TRMAddInObjectInfo* item = RMAddInObjectItem(i);
        // Other pages of the registry are passed over, so the lists below hold this group's
        // entries only.
        if (item->Page != QStringLiteral("ReportPage Additional"))
            continue;
        pictures << item->ButtonBmpRes;
        EXPECT_EQ(RMLoadBitmapResource(item->ButtonBmpRes)->ToImage().size(), QSize(16, 16)) << "a picture for each";
        // An entry without a class adds its picture to the list but no class name, hint or editor
        // to check.
        if (item->ClassRef != nullptr) {
            group << item->ClassRef->ClassName;
            EXPECT_EQ(item->ButtonHint, 47338);
            EXPECT_TRUE(item->EditorFormClass.isEmpty());
        }
    }
    EXPECT_TRUE(pictures.contains(QStringLiteral("RM_OtherComponent"))) << pictures.join(u' ').toStdString();
    // The list is compared as a whole, so the order of registration counts as well as the names.
    EXPECT_EQ(group, (QStringList{QStringLiteral("TRMBarCodeView"), QStringLiteral("TRMAsBarCodeView"), QStringLiteral("TRM2DBarCodeView"), QStringLiteral("TRMBarcode2DView"), QStringLiteral("TRMpsBarCodeView")}));

    std::unique_ptr<platform::TComponent> owner = std::make_unique<platform::TComponent>(nullptr);
    auto* report = new TRMReport(owner.get());
    report->SetShowProgress(false);
    report->SetShowErrorMsg(false);
    auto* page = static_cast<TRMReportPage*>(report->Pages().Add(
        std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
    auto* qr = static_cast<TRMBarcode2DView*>(page->AddObject(std::make_unique<TRMBarcode2DView>()));
    qr->SetName(QStringLiteral("Bar1"));
    qr->SetspBounds(20, 20, 100, 100);
    qr->Memo()->SetText(QStringLiteral("script"));
    // The script assigns the properties by the names of their values. v07 has the ordinal 6, which
    // is why TVersion(6) is expected after printing.
    report->Script()->SetText(QStringLiteral("unit Report;\nprocedure Main;\nbegin\n"
                                             "  Bar1.QR_Version := v07;\n"
                                             "  Bar1.QR_EccLevel := el_30_H;\n"
                                             "  Bar1.QR_Angle := at270;\n"
                                             "end;\nend."));
    ASSERT_TRUE(report->PrepareReport()) << report->ErrorMsg().toStdString();
    // The properties are checked on the object rebuilt from the finished page, not on the one in
    // the design, so the script's values must also survive being saved to that page.
    TRMEndPage* end = report->EndPages()->Pages(0);
    end->StreamToObjects(report, true);
    TRMBarcode2DView* printed = nullptr;
    for (int i = 0; end->Page() != nullptr && i < end->Page()->Count(); ++i)
        if (auto* view = dynamic_cast<TRMBarcode2DView*>(end->Page()->Objects(i)))
            printed = view;
    // Ends the test before a missing object would be dereferenced.
    ASSERT_NE(printed, nullptr);
    EXPECT_EQ(printed->QR_Version(), TVersion(6));
    EXPECT_EQ(printed->QR_EccLevel(), el_30_H);
    EXPECT_EQ(printed->QR_Angle(), at270);
    RMObjectsShutdown();
}

} // namespace
