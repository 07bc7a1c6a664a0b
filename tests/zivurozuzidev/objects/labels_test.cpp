/*
 * Draws views into recording metafiles and reads the text records back, so marks and text origins
 * are checked as data rather than as pixels. The check box fixture feeds a user dataset through
 * PrepareReport and reads the printed boxes back out of the prepared pages. Stream tests save a
 * view, load the bytes into a fresh one and compare a second save with the first. Class
 * registration and the loaded language module are state of the whole process, so the tests that
 * set them up also undo them.
 */
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/text_helpers.h"
#include "zivurozuzidev/objects/cells/money_view.h"
#include "zivurozuzidev/objects/labels/angled_label_view.h"
#include "zivurozuzidev/objects/labels/check_box_view.h"
#include "zivurozuzidev/objects/objects_startup.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>

// The check box through a report build (the value each row leaves in the
// prepared page, the mark the preview draws) and the angled label's text
// origin for each quadrant and anchor.
namespace {

using namespace zivurozuzidev;
using platform::Variant;

// The texts a view draws, in drawing order.
QStringList DrawnTexts(TRMView& view)
{
    // The inner scope destroys the canvas before the picture is read, so the recording is finished
    // by then.
    platform::TMetafile picture;
    {
        platform::TMetafileCanvas recording(&picture, 0);
        view.Draw(&recording);
    }
    QStringList texts;
    for (const platform::TTextRun& run : picture.TextRuns())
        texts << run.text;
    return texts;
}

// A one-page report with a master data band over the dataset "Rows" and one check box bound to its
// field "v". Each entry of values is one record, so a test changes the values or the box first and
// calls PrepareReport afterwards.
class CheckBoxReport : public ::testing::Test {
protected:
    CheckBoxReport()
    {
        RMObjectsStartup();
        report->SetShowProgress(false);
        report->SetShowErrorMsg(false);
        // Paper sizes are in tenths of a millimetre: 2100 × 2970 is 210 × 297 mm.
        auto* page = static_cast<TRMReportPage*>(report->Pages().Add(
            std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
        auto* band = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtMasterData)));
        band->SetName(QStringLiteral("Data"));
        band->SetspBounds(0, 40, 600, 30);
        // The band names its dataset by text, so the dataset can be created further down, as long
        // as it exists before the build.
        band->SetDataSetName(QStringLiteral("Rows"));
        box = static_cast<TRMCheckBoxView*>(page->AddObject(std::make_unique<TRMCheckBoxView>()));
        box->SetName(QStringLiteral("Check1"));
        // The box is added to the page, not to the band; its vertical span, 45 to 65, lies inside
        // the band's 40 to 70.
        box->SetspBounds(20, 45, 20, 20);
        box->Memo()->SetText(QStringLiteral("Rows.\"v\""));

        auto* rows = new TRMUserDataset(window.get());
        rows->SetName(QStringLiteral("Rows"));
        rows->SetAliasName(QStringLiteral("Rows"));
        rows->FieldList().Add(QStringLiteral("v"));
        // RecordNo counts from 0, so seven values give records 0 to 6 and the end at 7. The size
        // is read at each call, which lets a test append a value after the fixture is built.
        rows->OnCheckEOF = [this](TRMDataset& sender, bool& eof) { eof = sender.RecordNo() >= int(values.size()); };
        rows->OnGetFieldValue = [this](TRMDataset& sender, const QString&, Variant& value) {
            value = values[size_t(sender.RecordNo())];
        };
    }
    ~CheckBoxReport() override
    {
        // Takes back the language module a test may have loaded, even when an assertion ended that
        // test early; otherwise later tests would see its default font.
        RMResourceManager().UnloadResourceModule();
        RMObjectsShutdown();
    }

    // The check boxes of the prepared pages, loaded as the preview shows them.
    std::vector<std::unique_ptr<TRMCheckBoxView>> Printed()
    {
        // The mode matters to what is drawn: while designing, a box shows its mark whatever its
        // value.
        report->SetDocMode(TRMDocMode::rmdmPreviewing);
        std::vector<std::unique_ptr<TRMCheckBoxView>> printed;
        for (int p = 0; p < report->EndPages()->Count(); ++p) {
            TRMEndPage* page = report->EndPages()->Pages(p);
            page->StreamToObjects(report, true);
            // A prepared page that yields no object page adds nothing to the result.
            for (int i = 0; page->Page() != nullptr && i < page->Page()->Count(); ++i)
                if (auto* b = dynamic_cast<TRMCheckBoxView*>(page->Page()->Objects(i))) {
                    // A copy through the printing record, so it outlives the page cache.
                    auto copy = std::make_unique<TRMCheckBoxView>();
                    platform::TMemoryStream stream;
                    b->SaveToStream(stream);
                    // Saving leaves the position at the end of the stream, so it goes back to 0
                    // before the load.
                    stream.SetPosition(0);
                    copy->LoadFromStream(stream);
                    // Bounds and report are set after the load, so nothing read from the record
                    // can replace them.
                    copy->SetspBounds(b->spLeft(), b->spTop(), b->spWidth(), b->spHeight());
                    copy->SetParentReport(report);
                    printed.push_back(std::move(copy));
                }
            // Comes after the copies are made, because b points into the page this call drops.
            page->RemoveCachePage();
        }
        return printed;
    }

    // The order matches the expected lines of the first test. The fractions tell cutting off from
    // rounding: 2.7 would round to 3 and 0.9 to 1, and rounding down would make -0.4 into -1.
    std::vector<Variant> values = {Variant(true), Variant(false), Variant::Null(), Variant(2.7), Variant(0.9),
                                   Variant(-0.4), Variant(QStringLiteral("12"))};
    // Declared before report, since members are initialised in order of declaration and the report
    // takes this component as its owner.
    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    TRMReport* report = new TRMReport(window.get());
    TRMCheckBoxView* box = nullptr;
};

TEST_F(CheckBoxReport, EachRowLeavesItsWholeNumberAndTheMarkShowsForAllButZero)
{
    ASSERT_TRUE(report->PrepareReport()) << report->ErrorMsg().toStdString();
    const auto printed = Printed();
    // True is written as -1; fractions are cut towards zero, so 2.7 leaves 2 while 0.9 and -0.4
    // leave 0; the text "12" is read as a number.
    const char* const lines[] = {"-1", "0", "0", "2", "0", "0", "12"}; // a Null field prints an empty box
    ASSERT_EQ(printed.size(), std::size(lines));
    for (size_t i = 0; i < printed.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_GT(printed[i]->Memo()->Count(), 0);
        EXPECT_EQ(printed[i]->Memo()->Strings(0), QString::fromLatin1(lines[i]));
        // The first character is enough here: a line is either exactly "0" or starts with another
        // digit or a minus sign, so "-1" counts as marked.
        const bool marked = lines[i][0] != '0';
        EXPECT_EQ(DrawnTexts(*printed[i]), marked ? QStringList{QStringLiteral("×")} : QStringList{});
    }
}

TEST_F(CheckBoxReport, AValueThatIsNoNumberStopsTheBuildNamingTheObject)
{
    // An eighth record after seven good ones, so the build fails partway through the data.
    values.push_back(Variant(QStringLiteral("abc")));
    EXPECT_FALSE(report->PrepareReport());
    EXPECT_TRUE(report->ErrorMsg().contains(QStringLiteral("Check1"))) << report->ErrorMsg().toStdString();
}

TEST_F(CheckBoxReport, AnInvisibleBoxWritesNothing)
{
    box->SetVisible(false);
    ASSERT_TRUE(report->PrepareReport()) << report->ErrorMsg().toStdString();
    EXPECT_TRUE(Printed().empty());
}

TEST_F(CheckBoxReport, TheDesignerAlwaysMarksAndTheMarkFollowsTheLanguagesFont)
{
    TRMCheckBoxView& view = *box;
    // The value 0 would print an empty box; the mark that shows all the same comes from the design
    // mode.
    view.Memo()->SetText(QStringLiteral("0"));
    report->SetDocMode(TRMDocMode::rmdmDesigning);
    EXPECT_EQ(DrawnTexts(view), QStringList{QStringLiteral("×")});
    view.SetCheckStyle(TRMCheckStyle::rmcsCheck);
    EXPECT_EQ(DrawnTexts(view), QStringList{QStringLiteral("√")});

    // A language whose default font is not 宋体 draws the symbol font's glyphs.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("english.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xEF\xBB\xBF[ZivuroZuzidev texts]\r\n47444=Arial\r\n");
    // Closing writes out the buffered text before the module is loaded from the same path.
    file.close();
    RMResourceManager().LoadResourceModule(file.fileName());
    // Guards the glyph checks below: they mean something only if the module really changed the
    // default font.
    ASSERT_EQ(RMDefaultFontName(), QStringLiteral("Arial"));
    // 0xFC and 0xFB are character codes in the symbol font, not the accented letters they stand
    // for in Unicode.
    EXPECT_EQ(DrawnTexts(view), QStringList{QString(QChar(0xFC))});
    view.SetCheckStyle(TRMCheckStyle::rmcsCross);
    EXPECT_EQ(DrawnTexts(view), QStringList{QString(QChar(0xFB))});
}

// The first half compares whole records byte by byte. The second makes a version-0 record out of a
// current one by cutting the font off its end and setting the version to 0.
TEST(CheckBoxRecord, RoundTripsAndAVersionZeroRecordKeepsTheDefaultFont)
{
    TRMCheckBoxView view;
    view.SetCheckStyle(TRMCheckStyle::rmcsCheck);
    view.SetCheckColor(platform::clRed);
    view.Font()->SetName(QStringLiteral("黑体"));
    platform::TMemoryStream first;
    view.SaveToStream(first);
    first.SetPosition(0);
    TRMCheckBoxView copy;
    copy.LoadFromStream(first);
    platform::TMemoryStream second;
    copy.SaveToStream(second);
    EXPECT_EQ(second.Bytes(), first.Bytes());

    // Version 0 ends after the style byte.
    platform::TMemoryStream fontless;
    {
        TRMCheckBoxView plain;
        plain.SaveToStream(fontless);
    }
    QByteArray bytes = fontless.Bytes();
    platform::TMemoryStream defaultFont;
    // Measures how many bytes a font takes at the end of the record. Both views are untouched, so
    // their fonts have the same length.
    RMWriteFont(defaultFont, *TRMCheckBoxView().Font());
    bytes.chop(defaultFont.Size());
    // Without the font the record ends in a two-byte version, four more bytes and the style byte.
    // With 40 bytes left, the version is at 33 and 34 and the style at 39.
    const qsizetype versionAt = bytes.size() - 1 - 4 - 2;
    bytes[versionAt] = 0;
    bytes[versionAt + 1] = 0;
    bytes[bytes.size() - 1] = 1; // the check style
    platform::TMemoryStream old(bytes);
    TRMCheckBoxView loaded;
    // A font other than the default, set before the load, shows whether loading touches it.
    loaded.Font()->SetName(QStringLiteral("Courier New"));
    loaded.LoadFromStream(old);
    // The loader must stop exactly at the end and not look for a font that is not there.
    EXPECT_EQ(old.Position(), old.Size());
    EXPECT_EQ(loaded.CheckStyle(), TRMCheckStyle::rmcsCheck);
    EXPECT_EQ(loaded.Font()->Name(), QStringLiteral("Courier New")) << "the font is not in a version-0 record";
}

// --- angled label ------------------------------------------------------------------------

constexpr int X = 40, Y = 30, W = 200, H = 120;

class AngledLabel : public ::testing::Test {
protected:
    AngledLabel()
    {
        label.Memo()->SetText(QStringLiteral("Kelvora\r\nsecond line"));
        label.SetspBounds(X, Y, W, H);
        // The unturned size of the first line, as the canvas measures it.
        platform::TMetafile picture;
        platform::TMetafileCanvas canvas(&picture, 0);
        // The label's own font has to be on the canvas before measuring, or tw and th would not
        // match what Draw produces.
        label.AssignCanvasFont(&canvas);
        const platform::TPoint extent = canvas.TextExtent(QStringLiteral("Kelvora"));
        tw = extent.X;
        th = extent.Y;
    }

    // Where the first line starts and what is drawn.
    std::pair<QPoint, QStringList> Drawn()
    {
        platform::TMetafile picture;
        {
            platform::TMetafileCanvas recording(&picture, 0);
            label.Draw(&recording);
        }
        // Stays at (-1, -1) when no text is drawn; with several text records the last one would
        // win, which is why the callers also check the list of texts.
        QPoint origin(-1, -1);
        QStringList texts;
        for (const platform::TDrawRecord& r : picture.Drawing().records)
            if (r.kind == platform::TRecordKind::Text) {
                origin = r.origin;
                texts << r.text;
            }
        return {origin, texts};
    }

    TRMAngledLabelView label;
    int tw = 0, th = 0;
};

TEST_F(AngledLabel, TheTextStartsWhereItsAnchorPutsTheTurnedBox)
{
    // Halves go to the even neighbour in the default rounding mode: 77.5 becomes 78, but 76.5
    // becomes 76.
    const auto r = [](double v) { return int(std::nearbyint(v)); };
    // The 275 degree rows use 5 degrees because 275 is 270 + 5: the turned box is tw·sin 5 +
    // th·cos 5 wide and tw·cos 5 + th·sin 5 high.
    const double s5 = std::sin(5 * M_PI / 180), c5 = std::cos(5 * M_PI / 180), h45 = std::sqrt(0.5);
    struct TRow {
        int angle;
        TRMAnchorStyle anchor;
        QPoint expected;
    };
    // The expected point is the text's own top-left corner after a counter-clockwise turn, and
    // each product is rounded by itself. With tw 45 and th 15, the 45 degree right-anchored row
    // gives x = 240 - 32 - 11 = 197 and y = 30 + 32 = 62; rounding the sum 42.43 instead would
    // give 198. The corner an anchor means turns with the text: rmasTextLeft is bottom left at 0,
    // bottom right at 90 and top left at 275.
    const TRow rows[] = {
        {0, TRMAnchorStyle::rmasNone, {X, Y}},
        {0, TRMAnchorStyle::rmasTextLeft, {X, Y + H - th}},
        {0, TRMAnchorStyle::rmasTextRight, {X + W - tw, Y}},
        {45, TRMAnchorStyle::rmasNone, {X, Y + r(tw * h45)}},
        {45, TRMAnchorStyle::rmasTextRight, {X + W - r(tw * h45) - r(th * h45), Y + r(tw * h45)}},
        // Reads upwards, its box in the bottom-right corner.
        {90, TRMAnchorStyle::rmasTextLeft, {X + W - th, Y + H}},
        // Upside down, centred both ways.
        {180, TRMAnchorStyle::rmasTextCenter, {X + r((W - tw) / 2.0) + tw, Y + r((H - th) / 2.0) + th}},
        {275, TRMAnchorStyle::rmasTextLeft, {X + r(th * c5), Y}},
        {275, TRMAnchorStyle::rmasTextRight, {X + W - r(tw * s5), Y + H - r(tw * c5) - r(th * s5)}},
        // Angles outside 0..359 turn as their remainder.
        {-90, TRMAnchorStyle::rmasNone, {X + th, Y}},
        {450, TRMAnchorStyle::rmasTextLeft, {X + W - th, Y + H}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.angle << " " << int(row.anchor));
        label.SetAngle(row.angle);
        label.SetAnchorStyle(row.anchor);
        const auto [origin, texts] = Drawn();
        EXPECT_EQ(texts, QStringList{QStringLiteral("Kelvora")}) << "only the first line";
        EXPECT_EQ(origin, row.expected);
    }
}

TEST_F(AngledLabel, RecordRoundTripsWithAngleAndAnchor)
{
    label.SetAngle(-30);
    label.SetAnchorStyle(TRMAnchorStyle::rmasTextCenter);
    platform::TMemoryStream first;
    label.SaveToStream(first);
    first.SetPosition(0);
    TRMAngledLabelView copy;
    copy.LoadFromStream(first);
    // The angle is stored as it was set, not brought into 0..359; only drawing reduces it.
    EXPECT_EQ(copy.Angle(), -30);
    EXPECT_EQ(copy.AnchorStyle(), TRMAnchorStyle::rmasTextCenter);
    EXPECT_FALSE(copy.WordWrap());
    EXPECT_FALSE(copy.Stretched());
    platform::TMemoryStream second;
    copy.SaveToStream(second);
    // Equal bytes also cover the fields that have no check of their own above.
    EXPECT_EQ(second.Bytes(), first.Bytes());
}

// --- registration ------------------------------------------------------------------------

TEST(SmallObjects, StartUpPutsEachInThePaletteWithItsPicture)
{
    RMObjectsStartup();
    std::vector<QImage> pictures;
    struct TRow {
        const char* className;
        const char* bitmap;
        int hint;
        const char* caption;
    };
    const TRow rows[] = {
        {"TRMAsBarCodeView", "RM_BARCODEOBJECT", 47338, "[BarCode]"},
        {"TRMDiagonalView", "RM_DiagonalObject", 47234, ""},
        {"TRMMoneyView", "RM_ChineseMoneyMemo", 47235, "[MoneyView]"},
        {"TRMCheckBoxView", "RM_CHBOXOBJECT", 47224, "[CheckBox]"},
        {"TRMAngledLabelView", "RM_ANGLEDLABLE", 47481, "[Angled Memo]"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.className);
        const TRMViewClass* found = RMFindAddInClass(QString::fromLatin1(row.className));
        ASSERT_NE(found, nullptr);
        const TRMAddInObjectInfo* entry = nullptr;
        // The first entry: the barcode object is also listed in the barcode group.
        for (int i = 0; i < RMAddInObjectCount() && entry == nullptr; ++i)
            if (RMAddInObjectItem(i)->ClassRef == found)
                entry = RMAddInObjectItem(i);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->ButtonBmpRes, QString::fromLatin1(row.bitmap));
        EXPECT_EQ(entry->ButtonHint, row.hint);
        // The palette entry holds only a resource name; loading it proves that the name leads to a
        // 16 × 16 picture.
        const QImage picture = RMLoadBitmapResource(entry->ButtonBmpRes)->ToImage();
        EXPECT_EQ(picture.size(), QSize(16, 16));
        // Compares with the pictures of earlier rows only, which over the whole loop covers every
        // pair once.
        for (const QImage& other : pictures)
            EXPECT_NE(picture, other) << "each object has a picture of its own";
        pictures.push_back(picture);
        const auto view = found->Create();
        EXPECT_EQ(view->Typ, 100);
        EXPECT_EQ(view->GetDisplayCaption(), QString::fromLatin1(row.caption));
    }
    RMObjectsShutdown();
    // After shutdown the class can no longer be found by name, so the registration does not reach
    // into later tests.
    EXPECT_EQ(RMFindAddInClass(QStringLiteral("TRMMoneyView")), nullptr);
}

} // namespace
