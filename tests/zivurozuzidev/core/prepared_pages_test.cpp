/*
 * Builds small reports in memory, writes objects into their pages' streams, and checks what comes
 * back after saving, loading, sharing or drawing. A shared fixture supplies a report with one page
 * definition, a helper that fills a page with memos and another that reads their texts back. Most
 * tests pass bytes from one report to a second one, so that a result can come solely from the
 * file. The damage tests change bytes at offsets that follow from the file's layout, so a change
 * to that layout means changing those offsets too. The last tests free reports in different orders
 * to check that shared pages and pictures stay readable.
 */
#include "platform/graphics/bitmap.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/zlib_streams.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/stream_primitives.h"

#include "zz_report_fixture.h"
#include "view_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Prepared pages: their object streams, compression on a worker, the
// prepared-report file and its refusals, and drawing a page into a
// rectangle.
namespace {

using namespace zivurozuzidev;
using platform::TMemoryStream;

// Members are built in declaration order, so window exists before report, which takes it as owner
// and is not deleted here. The constructor body runs last and fills definition, a plain pointer to
// a page that the report's page list has taken over.
class PreparedPages : public ::testing::Test {
protected:
    PreparedPages()
    {
        definition = static_cast<TRMReportPage*>(report->Pages().Add(
            std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
    }

    // Builds a report printing a picture file of the kind for every record.
    void PictureFileOfEveryRecord(const char* kind);

    // A prepared page holding memos with the given texts, one under the
    // other, written as a build writes them.
    TRMEndPage* AddPage(const QStringList& texts)
    {
        // The new page takes its paper from definition: a width of 2100 here is the PageWidth that
        // the round-trip test finds again after loading.
        TRMEndPage* page = report->EndPages()->Add(definition);
        for (int i = 0; i < texts.size(); ++i) {
            TRMMemoView memo;
            memo.NeedCreateName = false;
            // Each memo is 20 high and starts 30 below the one before: the first covers y 10 to
            // 30, the second 40 to 60. The clip test in PreparedPageDrawing counts on these
            // numbers.
            memo.SetspBounds(10, 10 + 30 * i, 100, 20);
            memo.Memo()->SetText(texts[i]);
            memo.SetMemo1(memo.Memo());
            memo.StreamMode = TRMStreamMode::rmsmPrinting;
            // The type byte has to come ahead of the object's own bytes, because the reader
            // chooses the class by it. AnUnknownObjectEndsThePageButKeepsWhatCameBefore appends a
            // byte that stands for no class to show what happens otherwise.
            RMWriteByte(page->EndPageStream(), memo.Typ);
            memo.SaveToStream(page->EndPageStream());
        }
        return page;
    }

    // Reads the page's stream into objects on behalf of owner, collects the memo texts and drops
    // the objects again, so a second call, perhaps with another owner, reads the stream afresh.
    // The cast to TRMView is unchecked, so the page may hold nothing but views. A page that yields
    // no objects gives an empty list, and each text comes back with a line break at its end: "one"
    // is read as "one\r\n".
    static QStringList Texts(TRMEndPage* page, TRMReport* owner)
    {
        page->StreamToObjects(owner, false);
        QStringList texts;
        for (int i = 0; page->Page() != nullptr && i < page->Page()->Count(); ++i)
            texts << static_cast<TRMView*>(page->Page()->Objects(i))->Memo()->Text();
        page->RemoveCachePage();
        return texts;
    }

    // Returns the whole page list as file bytes, which tests can patch or hand to another report.
    // The report itself keeps its pages.
    QByteArray Saved()
    {
        TMemoryStream stream;
        report->EndPages()->SaveToStream(&stream);
        return stream.Bytes();
    }

    // Stands in for message boxes and records them in recorder->boxes, so a refused file can be
    // checked without a dialog waiting for an answer. Being declared first, it outlives the window
    // and the report.
    zztest::TScopedPrompts prompts;
    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    TRMReport* report = new TRMReport(window.get());
    TRMReportPage* definition = nullptr;
};

// The signature's text starts after a 4-byte prefix and takes 70 bytes, 35 UTF-16 units, so the
// version byte lies at 4 + 70 = 74. The last two of the six bytes compared first, 5A 00, already
// belong to the text. Other tests reuse offset 74, and the size check comes first so that the
// indexing stays within the array.
TEST_F(PreparedPages, TheFileStartsWithItsSignatureAndVersion)
{
    AddPage({QStringLiteral("a")});
    const QByteArray bytes = Saved();
    ASSERT_GT(bytes.size(), 80);
    EXPECT_EQ(bytes.left(6), QByteArray::fromHex("2500FFFF5A00"));
    EXPECT_EQ(quint8(bytes[74]), 70);
    EXPECT_EQ(bytes.mid(4, 70), QByteArray(reinterpret_cast<const char*>(TRMEndPages::Signature().utf16()), 70));
}

TEST_F(PreparedPages, SavedPagesLoadBackWithTheirObjectsAndPaper)
{
    struct Case {
        const char* name;
        TRMCompressionLevel savedWith;
        TRMCompressionLevel loadedWith;
        bool threaded;
    };
    const Case cases[] = {
        {"plain to plain", TRMCompressionLevel::rmzcNone, TRMCompressionLevel::rmzcNone, false},
        {"compressed on a worker, inflated on load", TRMCompressionLevel::rmzcMax, TRMCompressionLevel::rmzcNone,
         true},
        {"plain, deflated on load", TRMCompressionLevel::rmzcNone, TRMCompressionLevel::rmzcFastest, false},
        {"compressed to compressed", TRMCompressionLevel::rmzcDefault, TRMCompressionLevel::rmzcFastest, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share the fixture's report, so the pages of the previous case have to go
        // before the new settings and pages come in.
        report->EndPages()->Clear();
        report->SetCompressLevel(c.savedWith);
        report->SetCompressThread(c.threaded);
        report->EndPages()->SetStreamCompressed(c.savedWith != TRMCompressionLevel::rmzcNone);
        AddPage({QStringLiteral("one"), QStringLiteral("two")});
        // A page without objects has to survive as well. Its changed margin shows that page fields
        // travel separately from the object stream.
        TRMEndPage* second = AddPage({});
        second->mmMarginLeft = 12345;
        AddPage({QStringLiteral("三")});
        // Just the third page is compressed explicitly; the first is left as AddPage wrote it, so
        // saving has to cope with whatever form each page is in.
        report->EndPages()->Pages(2)->CompressStream();
        const QByteArray bytes = Saved();

        TRMReport other(window.get());
        other.SetCompressLevel(c.loadedWith);
        TMemoryStream stream(bytes);
        other.EndPages()->LoadFromStream(&stream);
        ASSERT_EQ(other.EndPages()->Count(), 3);
        EXPECT_TRUE(other.LoadErrors().isEmpty()) << other.LoadErrors().join('\n').toStdString();
        EXPECT_FALSE(other.CanRebuild);
        // The form in memory follows the level of the report that loads, not the one that saved: a
        // file saved with rmzcMax and loaded with rmzcNone ends up uncompressed. The page without
        // objects, index 1, is left out of this check.
        for (int i : {0, 2})
            EXPECT_EQ(other.EndPages()->Pages(i)->StreamCompressed(), c.loadedWith != TRMCompressionLevel::rmzcNone);
        EXPECT_EQ(Texts(other.EndPages()->Pages(0), &other), QStringList({"one\r\n", "two\r\n"}));
        EXPECT_EQ(Texts(other.EndPages()->Pages(1), &other), QStringList());
        EXPECT_EQ(Texts(other.EndPages()->Pages(2), &other), QStringList({"三\r\n"}));
        EXPECT_EQ(other.EndPages()->Pages(1)->mmMarginLeft, 12345);
        EXPECT_EQ(other.EndPages()->Pages(0)->PageWidth, 2100);
    }
}

TEST_F(PreparedPages, AWrongFileKeepsThePagesThereAre)
{
    AddPage({QStringLiteral("kept")});
    const QByteArray good = Saved();
    QByteArray later = good;
    // One above the version 70 that is written today, which makes an otherwise good file too new
    // to read.
    later[74] = char(71);
    for (const QByteArray& bytes : {QByteArray("not a prepared report at all"), later, QByteArray()}) {
        // The recorder keeps adding to its list, so it is emptied for each file; the size check
        // below then counts the boxes of this load alone.
        prompts.recorder->boxes.clear();
        TMemoryStream stream(bytes);
        report->EndPages()->LoadFromStream(&stream);
        EXPECT_EQ(report->EndPages()->Count(), 1);
        ASSERT_EQ(prompts.recorder->boxes.size(), 1);
        // A recorded box is its caption, text and flags joined by "|". The three kinds of bad
        // input, foreign text, a newer version and no bytes, all end in the same message, and the
        // page added earlier stays in the list.
        EXPECT_EQ(prompts.recorder->boxes[0],
                  QStringLiteral("错误|不是ZivuroZuzidev报表文件!|%1").arg(platform::MB_ICONERROR));
    }
}

// A file that has the right signature and version but is broken further on is handled differently
// from a foreign one: loading keeps the pages read before the damage and adds one entry to
// LoadErrors. Damage in the header or the first page leaves 0 pages, while cutting the last 3
// bytes touches just the second page and leaves 1.
TEST_F(PreparedPages, DamagedFilesEndInALoadErrorNotACrash)
{
    AddPage({QStringLiteral("first")});
    AddPage({QStringLiteral("second")});
    const QByteArray good = Saved();
    // The page count sits after the 4-byte reserved word and two empty lists.
    const qsizetype countAt = good.indexOf(QByteArray::fromHex("02000000"), 75);
    ASSERT_GT(countAt, 0);
    // Each page starts with the offset at which it ends, and the first page follows directly on
    // the 4-byte count.
    const qsizetype firstEndAt = countAt + 4;
    // Overwrites bytes in a copy of the good file. The length stays the same, so everything behind
    // the patch keeps its place and the offsets stored there still hold.
    const auto patched = [&good](qsizetype at, QByteArray with) {
        QByteArray bytes = good;
        bytes.replace(at, with.size(), with);
        return bytes;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        int pages;
    };
    // Numbers are stored low byte first: FFFFFF7F is 2147483647, the largest 32-bit count,
    // FFFFFFFF is -1, and FFFFFF00 is 16777215, far beyond the end of this file. Offset 77 follows
    // the version byte at 74 and two one-byte fields, the same order that the version-54 test
    // writes by hand.
    const Case cases[] = {
        {"a huge page count", patched(countAt, QByteArray::fromHex("FFFFFF7F")), 0},
        {"a negative page count", patched(countAt, QByteArray::fromHex("FFFFFFFF")), 0},
        {"an end offset past the file", patched(firstEndAt, QByteArray::fromHex("FFFFFF00")), 0},
        {"an end offset inside the page's fields", patched(firstEndAt, QByteArray::fromHex("10000000")), 0},
        {"a cut second page", good.left(good.size() - 3), 1},
        {"a huge picture count", patched(77, QByteArray::fromHex("FFFFFF7F")), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRMReport other(window.get());
        TMemoryStream stream(c.bytes);
        other.EndPages()->LoadFromStream(&stream);
        EXPECT_EQ(other.EndPages()->Count(), c.pages);
        EXPECT_EQ(other.LoadErrors().size(), 1);
    }
}

// A page whose deflated bytes are damaged opens with the others, read as it
// is or inflated while loading: it says so, once and in Chinese, when it is
// read, and the page after it keeps its objects.
TEST_F(PreparedPages, ACompressedPageThatDoesNotInflateSaysSoWhenReadAndThePagesAfterItOpen)
{
    report->SetCompressLevel(TRMCompressionLevel::rmzcMax);
    report->EndPages()->SetStreamCompressed(true);
    AddPage({QStringLiteral("first")})->CompressStream();
    TRMEndPage* page = AddPage({QStringLiteral("second")});
    page->CompressStream();
    QByteArray damaged = page->EndPageStream().Bytes();
    // The XOR always alters the byte, whatever it was. Cutting four bytes as well means the stream
    // cannot end properly even if the altered byte still happens to decode.
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
    damaged.chop(4);
    page->EndPageStream().SetBytes(damaged);
    AddPage({QStringLiteral("third")})->CompressStream();
    const QByteArray bytes = Saved();

    const struct {
        const char* form;
        TRMCompressionLevel level;
    } cases[] = {
        {"read as it is", TRMCompressionLevel::rmzcMax},
        {"inflated while loading", TRMCompressionLevel::rmzcNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        TRMReport other(window.get());
        other.SetCompressLevel(c.level);
        TMemoryStream stream(bytes);
        other.EndPages()->LoadFromStream(&stream);
        ASSERT_EQ(other.EndPages()->Count(), 3);
        EXPECT_EQ(other.LoadErrors(), QStringList()) << "opening reads no page's objects";
        // The page behind the damaged one is read first, which shows that it does not depend on
        // its neighbour. The damaged page is then read twice, yet the list below holds one error.
        // Its index is 1 and the message counts from 1, hence page 2.
        EXPECT_EQ(Texts(other.EndPages()->Pages(2), &other), QStringList({"third\r\n"}));
        EXPECT_EQ(Texts(other.EndPages()->Pages(1), &other), QStringList());
        EXPECT_EQ(Texts(other.EndPages()->Pages(1), &other), QStringList());
        EXPECT_EQ(other.LoadErrors(),
                  QStringList{QStringLiteral("预览页，第 2 页：页的压缩数据已损坏，页上的对象都未能读出")});
    }
}

TEST_F(PreparedPages, AnUnknownObjectEndsThePageButKeepsWhatCameBefore)
{
    TRMEndPage* page = AddPage({QStringLiteral("before")});
    // These bytes land behind the memo that AddPage wrote, so the reader has one good object
    // before it meets type 42. It cannot tell how long an unknown object is, so there is no place
    // to resume from and the rest of the page is given up.
    RMWriteByte(page->EndPageStream(), 42);
    RMWriteByte(page->EndPageStream(), 0);
    page->StreamToObjects(report, true);
    ASSERT_NE(page->Page(), nullptr);
    EXPECT_EQ(page->Page()->Count(), 1);
    ASSERT_EQ(report->LoadErrors().size(), 1);
    EXPECT_TRUE(report->LoadErrors()[0].contains(QStringLiteral("42")));

    TRMEndPage* addIn = AddPage({});
    // Type 100 is followed by a class name instead of standing for a class by itself. An
    // unregistered name is reported by that name, and the error joins the first one, because
    // LoadErrors collects across pages.
    RMWriteByte(addIn->EndPageStream(), 100);
    RMWriteString(addIn->EndPageStream(), QStringLiteral("TNoSuchObject"));
    addIn->StreamToObjects(report, true);
    EXPECT_EQ(report->LoadErrors().size(), 2);
    EXPECT_TRUE(report->LoadErrors()[1].contains(QStringLiteral("TNoSuchObject")));
}

TEST_F(PreparedPages, OlderVersionsAndTheEdgesOfTheList)
{
    // A version-54 file: no print-job flag, picture index or script section.
    TMemoryStream old;
    // Written field by field, in exactly the order the reader expects for that version; an added
    // or missing field would shift everything after it. The last number before the loop, 2, is the
    // page count.
    RMWriteString(old, TRMEndPages::Signature());
    RMWriteByte(old, 54);
    RMWriteBoolean(old, false);
    RMWriteByte(old, 1);
    RMWriteInt32(old, 0);
    RMWriteString(old, QString());
    RMWriteInt32(old, 2);
    for (int i = 0; i < 2; ++i) {
        // Reserves room for the page's end offset, which RMEndEndOffset fills in once the fields
        // are written. Nothing is written between the last field and that end, so the loaded pages
        // have object streams of size 0.
        const qint64 placeholder = RMBeginEndOffset(old);
        RMWriteWord(old, 9);
        RMWriteInt32(old, 2100);
        RMWriteInt32(old, 2970);
        RMWriteByte(old, rmpoLandscape);
        RMWriteInt32(old, RMDefaultBin);
        for (int m = 0; m < 4; ++m)
            RMWriteInt32(old, 5000);
        RMWriteByte(old, rmdpNone);
        RMEndEndOffset(old, placeholder);
    }
    // Writing leaves the position at the end, and loading reads from the current position.
    old.SetPosition(0);
    TRMEndPages& pages = *report->EndPages();
    pages.LoadFromStream(&old);
    ASSERT_EQ(pages.Count(), 2);
    EXPECT_TRUE(report->LoadErrors().isEmpty()) << report->LoadErrors().join('\n').toStdString();
    for (int i = 0; i < 2; ++i) {
        // Fields that version 54 lacks get fixed values: no new print job, and background index 0.
        EXPECT_FALSE(pages.Pages(i)->NewPrintJob);
        EXPECT_EQ(pages.Pages(i)->bkPictureIndex, 0);
        EXPECT_EQ(pages.Pages(i)->PageOrientation, rmpoLandscape);
        EXPECT_EQ(pages.Pages(i)->EndPageStream().Size(), 0);
    }

    // A blank page past the end takes the source's paper and margins.
    TRMEndPage* blank = pages.InsertFromEndPage(99, pages.Pages(0));
    EXPECT_EQ(pages.Pages(2), blank);
    EXPECT_EQ(blank->mmMarginTop, 5000);
    EXPECT_EQ(blank->PageOrientation, rmpoLandscape);
    EXPECT_EQ(blank->EndPageStream().Size(), 0);
    EXPECT_EQ(pages.Pages(3), nullptr);
    EXPECT_EQ(pages.Pages(-1), nullptr);

    // An assigned clear handler replaces clearing.
    int cleared = 0;
    pages.OnClearEvent = [&cleared](TRMEndPages*) { ++cleared; };
    pages.Clear();
    EXPECT_EQ(cleared, 1);
    // The handler merely counts, so the two loaded pages and the blank one are still there: Clear
    // removes nothing itself once a handler is assigned.
    EXPECT_EQ(pages.Count(), 3);
}

TEST_F(PreparedPages, AppendedPagesKeepTheirOwnBackgrounds)
{
    platform::TPicture picture;
    report->EndPages()->AddbkPicture(0, 0, 10, 10, &picture);
    AddPage({QStringLiteral("x")})->bkPictureIndex = 0;
    const QByteArray bytes = Saved();
    // The report appends its own saved form, so the list already holds one picture when the file
    // brings another. The loaded page's index is moved up by the pictures already there, 0 + 1 =
    // 1; without that it would show the first page's background.
    TMemoryStream stream(bytes);
    report->EndPages()->AppendFromStream(&stream);
    ASSERT_EQ(report->EndPages()->Count(), 2);
    EXPECT_EQ(report->EndPages()->bkPictureCount(), 2);
    EXPECT_EQ(report->EndPages()->Pages(1)->bkPictureIndex, 1);
}

// Adds one page with two memos, a screen size of 400 by 600 and margins of 20 and 30 pixels,
// numbers from which the drawing tests work out scale and offsets by hand.
class PreparedPageDrawing : public PreparedPages {
protected:
    PreparedPageDrawing()
    {
        page = AddPage({QStringLiteral("a"), QStringLiteral("b")});
        page->PrinterInfo.ScreenPageWidth = 400;
        page->PrinterInfo.ScreenPageHeight = 600;
        page->mmMarginLeft = RMConvertToMMThousandths(TRMUnitType::rmutScreenPixels, 20);
        page->mmMarginTop = RMConvertToMMThousandths(TRMUnitType::rmutScreenPixels, 30);
        page->CompressStream();
    }
    // Valid only while the page has its objects loaded, that is after Draw or GetCachePage, since
    // page->Page() is dereferenced without a check.
    TRMView* Object(int index) const { return static_cast<TRMView*>(page->Page()->Objects(index)); }
    TRMEndPage* page = nullptr;
};

TEST_F(PreparedPageDrawing, ARectangleTwiceThePageSizeScalesEveryObjectByTwo)
{
    platform::TBitmap bitmap;
    bitmap.SetSize(810, 1210);
    // Set to another mode on purpose, so that the last check can tell that Draw itself switches
    // the report to previewing.
    report->SetDocMode(TRMDocMode::rmdmDesigning);
    // The rectangle is 805 - 5 = 800 wide and 1207 - 7 = 1200 high, twice 400 by 600. The margins
    // are scaled too: 5 + 2 * 20 = 45 from the left and 7 + 2 * 30 = 67 from the top.
    page->Draw(report, bitmap.Canvas(), platform::TRect{5, 7, 805, 1207});
    ASSERT_NE(page->Page(), nullptr);
    for (int i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(Object(i)->FactorX, 2.0);
        EXPECT_DOUBLE_EQ(Object(i)->FactorY, 2.0);
        EXPECT_EQ(Object(i)->OffsetLeft, 5 + 40);
        EXPECT_EQ(Object(i)->OffsetTop, 7 + 60);
        EXPECT_FALSE(Object(i)->IsPrinting);
    }
    EXPECT_EQ(report->DocMode(), TRMDocMode::rmdmPreviewing);
}

// A page given back with objects that know no report (as after editing
// it elsewhere) is still drawn where the page lies, not at its corner in the
// designer's geometry.
TEST_F(PreparedPageDrawing, ObjectsThatKnowNoReportAreDrawnOnThePage)
{
    page->GetCachePage(report);
    // Lending hands over ownership of the loaded page, so it must be given back with TakePageBack
    // before Draw can use these changed objects.
    std::unique_ptr<TRMReportPage> lent = page->LendPage();
    ASSERT_NE(lent, nullptr);
    for (int i = 0; i < lent->Count(); ++i)
        static_cast<TRMView*>(lent->Objects(i))->SetParentReport(nullptr);
    page->TakePageBack(std::move(lent));
    platform::TBitmap bitmap;
    bitmap.SetSize(810, 1210);
    page->Draw(report, bitmap.Canvas(), platform::TRect{5, 7, 805, 1207});
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // For the first memo, placed at 10, 10, the limits are 45 + 20 = 65 and 67 + 20 = 87. An
        // object drawn without the page's offset and scale would fall short of them.
        EXPECT_GE(Object(i)->RealRect.Left, 5 + 40 + 2 * Object(i)->spLeft());
        EXPECT_GE(Object(i)->RealRect.Top, 7 + 60 + 2 * Object(i)->spTop());
    }
}

TEST_F(PreparedPageDrawing, TheClipKeepsOffScreenObjectsUndrawnAndTheEventGetsThePrintableArea)
{
    platform::TRect received;
    double scaleX = 0;
    report->OnBeginPrintPage = [&](platform::TCanvas*, const platform::TRect& rect, double kx, double) {
        received = rect;
        scaleX = kx;
    };
    platform::TBitmap bitmap;
    bitmap.SetSize(600, 700);
    platform::TCanvas& canvas = *bitmap.Canvas();
    // With the 10-pixel allowance the first memo (y 10 to 30, drawn from
    // 50 + 30 + 10) meets the clip and the second (y 40 to 60) does not.
    canvas.SetClipRect(platform::TRect{0, 0, 400, 95});
    // The rectangle is 400 by 600, so the scale is 1. The second memo starts at 50 + 30 + 40 =
    // 120, and even 10 pixels higher, at 110, it lies below the clip's lower edge at 95.
    page->Draw(report, &canvas, platform::TRect{100, 50, 500, 650});
    EXPECT_DOUBLE_EQ(scaleX, 1.0);
    EXPECT_EQ(received.Left, 20 + 100);
    EXPECT_EQ(received.Top, 30 + 50);
    EXPECT_EQ(Object(0)->OffsetLeft, 100 + 20) << "the first memo was drawn";
    // Drawing is what sets the offsets, so a value still at 0 marks an object that was skipped.
    EXPECT_EQ(Object(1)->OffsetLeft, 0) << "the second memo was not drawn";
}

// Locks nest: each one remembers the font and character spacing it finds, and its unlock puts them
// back. The inner pair changes 10 and 3 to 30 and 0, and the outer caller gets 10 and 3 again. The
// canvas counts as locked until the outermost unlock.
TEST(DrawCanvas, ANestedLockGivesTheOuterCallerItsFontBack)
{
    TRMDrawCanvas drawCanvas;
    drawCanvas.LockCanvas();
    drawCanvas.Canvas()->Font()->SetSize(10);
    drawCanvas.Canvas()->SetTextCharacterExtra(3);
    drawCanvas.LockCanvas();
    drawCanvas.Canvas()->Font()->SetSize(30);
    drawCanvas.Canvas()->SetTextCharacterExtra(0);
    drawCanvas.UnLockCanvas();
    EXPECT_EQ(drawCanvas.Canvas()->Font()->Size(), 10);
    EXPECT_EQ(drawCanvas.Canvas()->TextCharacterExtra(), 3);
    EXPECT_TRUE(drawCanvas.Locked());
    drawCanvas.UnLockCanvas();
    EXPECT_FALSE(drawCanvas.Locked());
}

} // namespace

namespace {

// A second list showing the first one's pages, as a composite report does:
// either list and either report can go first, the pages stay readable and
// save as the showing list stores them.
TEST_F(PreparedPages, SharedPagesOutliveEitherListAndSaveInTheShowingListsForm)
{
    for (const bool ownerFirst : {true, false}) {
        SCOPED_TRACE(ownerFirst ? "owner freed first" : "showing list freed first");
        auto owner = std::make_unique<TRMReport>(window.get());
        auto* ownerPage = static_cast<TRMReportPage*>(owner->Pages().Add(
            std::make_unique<TRMReportPage>(owner.get(), 9, 2100, 2970, RMDefaultBin, rmpoLandscape)));
        const platform::TPicture picture;
        owner->SetCompressLevel(TRMCompressionLevel::rmzcMax);
        owner->SetCompressThread(false);
        owner->EndPages()->SetStreamCompressed(true);
        owner->EndPages()->AddbkPicture(0, 0, 4, 3, &picture);
        for (const QString& text : {QStringLiteral("A1"), QStringLiteral("A2")}) {
            TRMEndPage* page = owner->EndPages()->Add(ownerPage);
            TRMMemoView memo;
            memo.NeedCreateName = false;
            memo.Memo()->SetText(text);
            memo.SetMemo1(memo.Memo());
            memo.StreamMode = TRMStreamMode::rmsmPrinting;
            RMWriteByte(page->EndPageStream(), memo.Typ);
            memo.SaveToStream(page->EndPageStream());
            page->CompressStream();
        }
        auto showing = std::make_unique<TRMReport>(window.get());
        showing->SetCompressLevel(TRMCompressionLevel::rmzcNone);
        showing->EndPages()->SetStreamCompressed(false);
        // Added in reverse order, so the showing list has A2 at 0 and A1 at 1. A mix-up between an
        // index in the owner's list and one in the showing list would therefore show up in the
        // texts.
        showing->EndPages()->AddShared(*owner->EndPages(), 1);
        showing->EndPages()->AddShared(*owner->EndPages(), 0);
        ASSERT_EQ(showing->EndPages()->Count(), 2);
        EXPECT_EQ(Texts(showing->EndPages()->Pages(0), showing.get()), QStringList{QStringLiteral("A2\r\n")});
        // Loaded through the showing report, then its owner goes (or the
        // other way round): the loaded objects go with the report they
        // belong to.
        showing->EndPages()->Pages(1)->StreamToObjects(showing.get(), false);
        // This is A1, the very page that the showing list has at index 1, so one shared page has
        // now been loaded through both reports before either goes.
        owner->EndPages()->Pages(0)->StreamToObjects(owner.get(), false);

        if (ownerFirst) {
            owner.reset();
            ASSERT_EQ(showing->EndPages()->Count(), 2);
            EXPECT_EQ(Texts(showing->EndPages()->Pages(1), showing.get()), QStringList{QStringLiteral("A1\r\n")});
            TMemoryStream saved;
            // The owner is gone by now, so both the objects and the backgrounds have to come from
            // what the showing list itself keeps alive.
            showing->EndPages()->SaveToStream(&saved);
            TRMReport reader(window.get());
            reader.SetCompressLevel(TRMCompressionLevel::rmzcNone);
            saved.SetPosition(0);
            reader.EndPages()->LoadFromStream(&saved);
            ASSERT_EQ(reader.EndPages()->Count(), 2);
            EXPECT_EQ(Texts(reader.EndPages()->Pages(0), &reader), QStringList{QStringLiteral("A2\r\n")});
            EXPECT_EQ(reader.EndPages()->Pages(0)->PageOrientation, rmpoLandscape);
            // The owner holds a single picture, but each AddShared call brings its own copy of the
            // entry. Two calls make 2 pictures, and the second page points to index 1.
            EXPECT_EQ(reader.EndPages()->bkPictureCount(), 2) << "each shared page brings its background";
            EXPECT_EQ(reader.EndPages()->Pages(1)->bkPictureIndex, 1);
            showing->EndPages()->Clear();
        } else {
            showing.reset();
            ASSERT_EQ(owner->EndPages()->Count(), 2);
            EXPECT_EQ(Texts(owner->EndPages()->Pages(1), owner.get()), QStringList{QStringLiteral("A2\r\n")});
            // The owner can still remove a page that the other list used to share.
            owner->EndPages()->Delete(0);
            EXPECT_EQ(owner->EndPages()->Count(), 1);
        }
    }
}

// A band prints a picture file for every record, compressed or a bitmap: the
// prepared pages hold the file once, a list that shows them reads the
// pictures after the building report has gone, and a saved file holds every
// copy whole.
TEST_F(PreparedPages, APictureFileOfEveryRecordIsHeldOnceAndSavedWhole)
{
    for (const char* kind : {"PNG", "BMP"}) {
        SCOPED_TRACE(kind);
        PictureFileOfEveryRecord(kind);
    }
}

// Prints one noise picture 40 times and follows it through building, sharing, saving and loading.
// A failed ASSERT leaves just this helper, so the calling test still goes on to the next kind.
void PreparedPages::PictureFileOfEveryRecord(const char* kind)
{
    constexpr int kRecords = 40;
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("noise.") + QString::fromLatin1(kind).toLower());
    QImage noise(128, 128, QImage::Format_RGB888);
    // A fixed seed gives the same picture on each run. The unsigned arithmetic wraps around, and
    // the top byte of each step becomes a colour value. Noise hardly compresses, so the PNG stays
    // about as large as its 128 * 128 * 3 = 49152 bytes of pixels.
    quint32 seed = 7;
    for (int y = 0; y < noise.height(); ++y)
        for (qsizetype x = 0; x < noise.bytesPerLine(); ++x) {
            seed = seed * 1103515245u + 12345u;
            noise.scanLine(y)[x] = uchar(seed >> 24);
        }
    ASSERT_TRUE(noise.save(file, kind, 0));
    const qint64 fileBytes = QFileInfo(file).size();
    // Deflate finds repeats no further back than 32768 bytes. With a smaller file, compression
    // alone could shrink the repeated copies, and the size check on the built pages would pass
    // even if each record held its own.
    ASSERT_GT(fileBytes, 40'000) << "past the window of the page streams' compression";

    auto builder = std::make_unique<TRMReport>(window.get());
    builder->SetShowProgress(false);
    builder->SetCompressLevel(TRMCompressionLevel::rmzcFastest);
    builder->SetCompressThread(false);
    auto* dataset = new TRMUserDataset(window.get());
    // Gone with this case, so that the next case's may take its name.
    const std::unique_ptr<TRMUserDataset> datasetGone(dataset);
    dataset->SetName(QStringLiteral("Records"));
    dataset->SetAliasName(QStringLiteral("records"));
    // Ends the data after kRecords records, which gives the 40 pictures that the width lists below
    // expect.
    dataset->OnCheckEOF = [](TRMDataset& sender, bool& eof) { eof = sender.RecordNo() >= kRecords; };
    auto* page = static_cast<TRMReportPage*>(builder->Pages().Add(
        std::make_unique<TRMReportPage>(builder.get(), 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
    page->SetName(QStringLiteral("Page1"));
    auto* band = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtMasterData)));
    band->SetName(QStringLiteral("MasterData1"));
    band->SetnmTop(10000);
    band->SetnmHeight(30000);
    band->SetDataSetName(QStringLiteral("records"));
    auto* view = static_cast<TRMPictureView*>(page->AddObject(std::make_unique<TRMPictureView>()));
    view->SetName(QStringLiteral("Picture1"));
    view->SetnmLeft(10000);
    view->SetnmTop(11000);
    view->SetnmWidth(30000);
    view->SetnmHeight(25000);
    view->SetPictureSource(TRMPictureSource::rmpsFileName);
    // With rmpsFileName as the source, the memo holds the path of the file to print, so the
    // temporary directory has to exist while the report is prepared.
    view->Memo()->SetText(file);
    ASSERT_TRUE(builder->PrepareReport()) << builder->ErrorMsg().toStdString();

    // The width of every picture on the list's pages.
    const auto widths = [](TRMEndPages& pages, TRMReport* owner) {
        QList<int> found;
        for (int i = 0; i < pages.Count(); ++i) {
            pages.Pages(i)->StreamToObjects(owner, false);
            for (int j = 0; pages.Pages(i)->Page() != nullptr && j < pages.Pages(i)->Page()->Count(); ++j)
                if (auto* picture = dynamic_cast<TRMPictureView*>(pages.Pages(i)->Page()->Objects(j)))
                    found << (picture->Picture()->Graphic() != nullptr ? picture->Picture()->Width() : 0);
            pages.Pages(i)->RemoveCachePage();
        }
        return found;
    };
    TRMEndPages& built = *builder->EndPages();
    qint64 held = 0;
    for (int i = 0; i < built.Count(); ++i)
        held += built.Pages(i)->EndPageStream().Size();
    // This adds up the streams of all pages, yet stays below the size of one file: the picture's
    // bytes are kept outside the page streams.
    EXPECT_LT(held, fileBytes) << "the pages hold the file once, not in every record";
    EXPECT_EQ(widths(built, builder.get()), QList<int>(kRecords, 128));

    TRMReport showing(window.get());
    for (int i = 0; i < built.Count(); ++i)
        showing.EndPages()->AddShared(built, i);
    // The reference built points into the builder's list and must not be used from here on. The
    // showing list has to reach the pictures without the report that loaded them.
    builder.reset();
    EXPECT_EQ(widths(*showing.EndPages(), &showing), QList<int>(kRecords, 128));

    TMemoryStream saved;
    showing.EndPages()->SaveToStream(&saved);
    // In a file there is nothing to share with, so each record carries its full picture: for the
    // bitmap, 40 times more than 49152 bytes, close to 2 MB.
    EXPECT_GT(saved.Size(), kRecords * fileBytes) << "each copy is saved whole";
    TRMReport reader(window.get());
    saved.SetPosition(0);
    // The reader has no link to the other reports, so finding 40 widths of 128 shows that the file
    // is complete by itself.
    reader.EndPages()->LoadFromStream(&saved);
    EXPECT_TRUE(reader.LoadErrors().isEmpty()) << reader.LoadErrors().join('\n').toStdString();
    EXPECT_EQ(widths(*reader.EndPages(), &reader), QList<int>(kRecords, 128));
}

} // namespace
