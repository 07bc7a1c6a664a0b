/*
 * Checks stored object records against fixtures that each hold the bytes to read and the bytes
 * expected after saving. The table kRecords joins a fixture to the kind of object, the stream mode
 * and a function that inspects the loaded object. One parameterised test loads the stored bytes,
 * runs that function, saves, and then repeats load and save on its own output. The other loads
 * each shorter prefix of the same bytes and expects a read error. Two plain tests cover a damaged
 * list count and the fields that depend on the stream mode.
 */
#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/named_items.h"
#include "zivurozuzidev/core/model/report.h"

#include "hex_fixture.h"
#include "view_fixture.h"

#include <functional>
#include <gtest/gtest.h>

// The records of memos and bands in templates and prepared pages, read from
// hand-assembled bytes and written back: current records unchanged, older
// ones in the current form, and every cut or out-of-range byte refused or
// read as its type's default with a load error.
namespace {

using namespace zivurozuzidev;
using platform::TMemoryStream;
using zztest::ReadHexFixture;

// Copies the stream's whole buffer whatever the current position is, so no rewind is needed before
// the call and the result does not depend on the stream's lifetime.
QByteArray Bytes(TMemoryStream& stream)
{
    return QByteArray(static_cast<const char*>(stream.Memory()), qsizetype(stream.Size()));
}

// Band types count up from 0, so -1 can't collide with one of them.
constexpr int MemoKind = -1;

// One row of the table. The mode belongs to the bytes as much as the kind does: a record read in
// the other mode would be taken for a different list of fields.
struct RecordCase {
    const char* fixture;
    int kind; // MemoKind or a TRMBandType
    TRMStreamMode mode;
    // Checks the object read from the stored bytes.
    std::function<void(TRMReportView&, TRMReport&)> check;
};

// Makes an object of the given kind and puts it on the page. Joining a page normally gives an
// unnamed object a generated name, so NeedCreateName has to be cleared before SetParentPage; the
// name should come from the record alone.
TRMReportView* NewObject(int kind, zztest::TTestReportPage* page)
{
    // The cast brings both branches to the common base pointer. RMNewBand returns an owning
    // pointer, and release() hands the bare object on to the page.
    TRMReportView* view = kind == MemoKind ? static_cast<TRMReportView*>(new TRMMemoView)
                                           : RMNewBand(TRMBandType(kind)).release();
    view->NeedCreateName = false;
    view->SetParentPage(page);
    return view;
}

// The cast works on a reference, so a row whose kind doesn't match its check throws std::bad_cast
// instead of reading the wrong class.
TRMCustomMemoView& AsMemo(TRMReportView& view)
{
    return dynamic_cast<TRMCustomMemoView&>(view);
}

TRMBand& AsBand(TRMReportView& view)
{
    return dynamic_cast<TRMBand&>(view);
}

// Returns the handler name bound to an event as text. An event without a binding gives an empty
// string, which the printing row relies on.
QString Binding(TRMReportView& view, const char* event)
{
    return platform::VarToStr(view.EventPropVars()->GetVariable(QLatin1String(event)));
}

// Rows named v0, v3 or v4 hold older layouts, whose missing fields must come out with usable
// values. The rows with bad enums or bad ranges hold readable records with values outside their
// types, which load with defaults instead of failing.
const RecordCase kRecords[] = {
    {"memo_v5_designing.hex", MemoKind, TRMStreamMode::rmsmDesigning,
     [](TRMReportView& view, TRMReport& report) {
         TRMCustomMemoView& memo = AsMemo(view);
         EXPECT_EQ(memo.Name(), "Memo1");
         // The lookup ignores letter case, and it succeeds only if reading the name also entered
         // the object in the report's index.
         EXPECT_EQ(report.FindObject("MEMO1"), &memo);
         // Stored lengths are thousandths of a millimetre: 25400 is one inch, or 96 pixels. The sp
         // getters convert to pixels.
         EXPECT_EQ(memo.nmLeft(), 25400);
         EXPECT_EQ(memo.spWidth(), 200);
         EXPECT_EQ(memo.Memo()->Count(), 3);
         // Text outside ASCII has to survive the record next to plain characters and the quotes of
         // a field expression.
         EXPECT_EQ(memo.Memo()->Strings(2), "订单 [Orders.\"id\"]");
         EXPECT_TRUE(memo.LeftFrame()->DoubleFrame());
         EXPECT_EQ(memo.LeftFrame()->Style(), platform::TPenStyle::psDot);
         EXPECT_EQ(memo.RightFrame()->Color(), 0x008000);
         EXPECT_EQ(memo.LeftRightFrame(), 3);
         EXPECT_EQ(memo.BandAlign(), TRMBandAlign::rmbaRight);
         EXPECT_TRUE(memo.HasRestriction(rmrtDontMove));
         EXPECT_FALSE(memo.ShowAtNewColumn());
         EXPECT_EQ(memo.ShiftWith(), "Memo2");
         EXPECT_EQ(memo.DisplayFormat(), "N0.00");
         EXPECT_EQ(memo.FormatFlag().FormatdelimiterChar, QChar(u','));
         EXPECT_EQ(Binding(memo, "OnBeforePrint"), "Memo1OnBeforePrint");
         EXPECT_FALSE(memo.ParentFont());
         EXPECT_EQ(memo.BrushStyle(), platform::TBrushStyle::bsCross);
         EXPECT_EQ(memo.TagStr(), "[Page]");
         EXPECT_EQ(memo.Url(), "#Top");
         EXPECT_EQ(memo.Cursor(), -21);
         EXPECT_EQ(memo.ExpressionDelimiters(), "<;>");
         EXPECT_EQ(memo.TabOrder(), 3);
         EXPECT_EQ(memo.Font()->Name(), "宋体");
         EXPECT_EQ(memo.HAlign(), TRMHAlign::rmhRight);
         EXPECT_EQ(memo.VAlign(), TRMVAlign::rmvCenter);
         EXPECT_EQ(memo.RotationType(), TRMRotationType::rmrt90);
         EXPECT_EQ(memo.RepeatedOptions()->MasterMemoView(), "Memo3");
         // The three options are deliberately mixed, true, false, true, so that two of them read
         // in swapped order would be noticed where they differ.
         EXPECT_TRUE(memo.RepeatedOptions()->MergeRepeated());
         EXPECT_FALSE(memo.RepeatedOptions()->SuppressRepeated());
         EXPECT_TRUE(memo.RepeatedOptions()->MergeStretchedHeight());
         EXPECT_EQ(memo.Highlight()->Condition(), "[Qty] > 10");
         EXPECT_EQ(memo.Highlight()->Font()->Style(), platform::fsItalic);
         EXPECT_EQ(memo.StyleName(), "Heading");
         EXPECT_EQ(memo.DisplayBeginLine(), 1);
         EXPECT_EQ(memo.DisplayEndLine(), 4);
         EXPECT_TRUE(report.LoadErrors().isEmpty());
     }},
    {"memo_v5_printing.hex", MemoKind, TRMStreamMode::rmsmPrinting,
     [](TRMReportView& view, TRMReport&) {
         TRMCustomMemoView& memo = AsMemo(view);
         EXPECT_EQ(memo.Memo()->Text(), "Total: 12\r\n订单 7\r\n");
         // A prepared record carries finished text, which fills both lists; a memo read from a
         // page has nothing left to expand.
         EXPECT_EQ(memo.Memo1()->Text(), memo.Memo()->Text());
         EXPECT_EQ(Binding(memo, "OnPreviewClick"), "ShowOrder");
         EXPECT_TRUE(Binding(memo, "OnPreviewClickUrl").isEmpty());
         EXPECT_EQ(memo.Url(), "http://example.org/a");
         // The condition and the style name are not part of a printing record, while the display
         // lines checked below are.
         EXPECT_TRUE(memo.Highlight()->Condition().isEmpty());
         EXPECT_TRUE(memo.StyleName().isEmpty());
         EXPECT_EQ(memo.DisplayEndLine(), 4);
     }},
    {"memo_v0_designing.hex", MemoKind, TRMStreamMode::rmsmDesigning,
     [](TRMReportView& view, TRMReport&) {
         TRMCustomMemoView& memo = AsMemo(view);
         // The old layout had one style number per frame line. Its value 7 turns into the double
         // flag plus a solid pen, while the top line keeps its dotted style and no flag.
         EXPECT_TRUE(memo.LeftFrame()->DoubleFrame()) << "style 7 is a double line";
         EXPECT_EQ(memo.LeftFrame()->Style(), platform::TPenStyle::psSolid);
         EXPECT_FALSE(memo.TopFrame()->DoubleFrame());
         EXPECT_EQ(memo.TopFrame()->Style(), platform::TPenStyle::psDot);
         EXPECT_TRUE(memo.StretchedMax());
         EXPECT_EQ(memo.Memo()->Text(), "Old [A]\r\n旧\r\n");
         EXPECT_EQ(memo.FormatFlag().FormatdelimiterChar, QChar(u','));
         // The old record has no display lines, and -1 is what a memo shows when none are set.
         EXPECT_EQ(memo.DisplayBeginLine(), -1);
         EXPECT_EQ(memo.DisplayEndLine(), -1);
         EXPECT_TRUE(memo.ParentFont());
         EXPECT_FALSE(memo.HasEventHandlers());
     }},
    {"memo_v0_printing.hex", MemoKind, TRMStreamMode::rmsmPrinting,
     [](TRMReportView& view, TRMReport&) {
         TRMCustomMemoView& memo = AsMemo(view);
         EXPECT_TRUE(memo.StretchedMax());
         EXPECT_EQ(memo.Memo()->Text(), "Old 12\r\n");
         EXPECT_EQ(memo.DisplayBeginLine(), -1);
         EXPECT_EQ(memo.FontScaleWidth(), 7);
     }},
    {"memo_v4_designing.hex", MemoKind, TRMStreamMode::rmsmDesigning,
     [](TRMReportView& view, TRMReport&) { EXPECT_FALSE(view.StretchedMax()); }},
    {"memo_later_versions.hex", MemoKind, TRMStreamMode::rmsmDesigning,
     [](TRMReportView& view, TRMReport&) { EXPECT_EQ(AsMemo(view).StyleName(), "Heading"); }},
    {"memo_bad_enums.hex", MemoKind, TRMStreamMode::rmsmDesigning,
     [](TRMReportView& view, TRMReport& report) {
         TRMCustomMemoView& memo = AsMemo(view);
         EXPECT_EQ(memo.BandAlign(), TRMBandAlign::rmbaNone);
         EXPECT_EQ(memo.LeftFrame()->Style(), platform::TPenStyle::psSolid);
         EXPECT_EQ(memo.BrushStyle(), platform::TBrushStyle::bsSolid);
         EXPECT_EQ(memo.HAlign(), TRMHAlign::rmhLeft);
         EXPECT_EQ(memo.VAlign(), TRMVAlign::rmvTop);
         EXPECT_EQ(memo.RotationType(), TRMRotationType::rmrtNone);
         EXPECT_EQ(memo.ScaleFontType(), TRMScaleFontType::rmstNone);
         // One error for each of the seven properties checked above: each bad value is reported by
         // itself and reading goes on behind it.
         ASSERT_EQ(report.LoadErrors().size(), 7);
         // The message says that the BandAlign value 9 of object Memo1 is invalid and was read as
         // the default, so it names the object, the property and the stored number.
         EXPECT_EQ(report.LoadErrors().at(0), "对象“Memo1”的 BandAlign 值 9 无效，已按默认值读取");
     }},
    {"band_v6_designing.hex", int(TRMBandType::rmbtMasterData), TRMStreamMode::rmsmDesigning,
     [](TRMReportView& view, TRMReport&) {
         TRMBand& band = AsBand(view);
         EXPECT_EQ(band.DataSetName(), "Orders");
         // Orders is no number, so the name stands for a real dataset and not for a count of rows.
         EXPECT_FALSE(band.IsVirtualDataSet());
         EXPECT_EQ(band.LinesPerPage(), 30);
         EXPECT_EQ(band.NewPageCondition(), "[Line] > 20");
         EXPECT_EQ(band.MasterBandName(), "Master1");
         EXPECT_EQ(band.RangeBegin(), TRMRangeBegin::rmrbFirst);
         EXPECT_EQ(band.RangeEnd(), TRMRangeEnd::rmreCount);
         EXPECT_EQ(band.RangeEndCount(), 12);
         EXPECT_EQ(band.Columns(), 2);
         EXPECT_EQ(band.GroupCondition(), "[Orders.\"city\"]");
         // 1058 thousandths of a millimetre are 4 pixels.
         EXPECT_EQ(band.mmColumnOffset(), 1058);
         EXPECT_EQ(band.ChildBand(), "Child1");
         // These options lie in the band's two flag words; KeepChild, checked next, has to stay
         // off although its neighbours are on.
         EXPECT_TRUE(band.KeepTogether() && band.AdjustColumns() && band.CalcPriority() && band.ShowDBFilter());
         EXPECT_FALSE(band.KeepChild());
         EXPECT_EQ(band.DataBandName(), "Data1");
         EXPECT_EQ(band.OutlineText(), "[Orders.\"id\"]");
         EXPECT_EQ(band.DrillDownTag(), "7");
         EXPECT_TRUE(band.AllowSplit() && band.PrintColumnFirst());
     }},
    {"band_v3_masterdata.hex", int(TRMBandType::rmbtMasterData), TRMStreamMode::rmsmDesigning,
     [](TRMReportView& view, TRMReport&) {
         TRMBand& band = AsBand(view);
         // The same old field means something only for a group header, as the row after this one
         // shows; a data band discards it and still gets its data band name.
         EXPECT_TRUE(band.GroupCondition().isEmpty()) << "a data band's older field is dropped";
         EXPECT_EQ(band.DataBandName(), "Data1");
     }},
    {"band_v3_groupheader.hex", int(TRMBandType::rmbtGroupHeader), TRMStreamMode::rmsmDesigning,
     [](TRMReportView& view, TRMReport&) { EXPECT_EQ(AsBand(view).GroupCondition(), "[Orders.\"city\"]"); }},
    {"band_v0.hex", int(TRMBandType::rmbtMasterData), TRMStreamMode::rmsmDesigning,
     [](TRMReportView& view, TRMReport&) {
         TRMBand& band = AsBand(view);
         // Fields added after version 0 take neutral values: no offset, no child band, and an
         // empty second flag word.
         EXPECT_EQ(band.mmColumnOffset(), 0);
         EXPECT_TRUE(band.ChildBand().isEmpty());
         EXPECT_EQ(band.Flags1(), 0u);
     }},
    {"band_bad_ranges.hex", int(TRMBandType::rmbtMasterData), TRMStreamMode::rmsmDesigning,
     [](TRMReportView& view, TRMReport& report) {
         TRMBand& band = AsBand(view);
         EXPECT_EQ(band.RangeBegin(), TRMRangeBegin::rmrbDefault);
         EXPECT_EQ(band.RangeEnd(), TRMRangeEnd::rmreDefault);
         // One error for each end of the range, both read as the default.
         EXPECT_EQ(report.LoadErrors().size(), 2);
     }},
};

class ObjectRecords : public ::testing::TestWithParam<RecordCase> {};

TEST_P(ObjectRecords, ReadAndWriteBackByteForByte)
{
    const RecordCase& row = GetParam();
    const zztest::HexFixture fixture = ReadHexFixture(QLatin1String(row.fixture));
    // Without stored bytes there would be nothing to load, and the comparisons further down would
    // say nothing about the record.
    ASSERT_FALSE(fixture.stored.isEmpty());

    TRMReport report(nullptr);
    zztest::TTestReportPage* page = zztest::AddPage(report);
    TRMReportView* view = NewObject(row.kind, page);
    // Has to be set before loading and stays in force for the saving below, since both follow the
    // mode.
    view->StreamMode = row.mode;
    TMemoryStream stored;
    stored.WriteBuffer(fixture.stored);
    // Writing leaves the position at the end, so the stream is rewound before it is read.
    stored.SetPosition(0);
    view->LoadFromStream(stored);
    EXPECT_EQ(stored.Position(), stored.Size()) << "the whole record is read";
    row.check(*view, report);

    TMemoryStream written;
    view->SaveToStream(written);
    // The comparison is with the rewritten bytes and not the stored ones, because an old record is
    // saved in the current layout. Spaced hex makes a mismatch readable byte by byte.
    EXPECT_EQ(Bytes(written).toHex(' '), fixture.rewritten.toHex(' '));

    // What was written reads back and writes again unchanged.
    TRMReportView* again = NewObject(row.kind, page);
    again->StreamMode = row.mode;
    written.SetPosition(0);
    again->LoadFromStream(written);
    TMemoryStream rewritten;
    again->SaveToStream(rewritten);
    EXPECT_EQ(Bytes(rewritten).toHex(' '), fixture.rewritten.toHex(' '));
}

// Every cut of a record is refused with the stream's read error.
TEST_P(ObjectRecords, EveryCutIsARefusal)
{
    const RecordCase& row = GetParam();
    const QByteArray bytes = ReadHexFixture(QLatin1String(row.fixture)).stored;
    TRMReport report(nullptr);
    zztest::TTestReportPage* page = zztest::AddPage(report);
    // Starts with an empty stream and stops one byte short of the full record, the length that
    // must load. A record of 100 bytes gives the cuts 0 to 99.
    for (qsizetype length = 0; length < bytes.size(); ++length) {
        // Each cut gets a new object, because a refused load may leave the previous one partly
        // filled.
        TRMReportView* view = NewObject(row.kind, page);
        view->StreamMode = row.mode;
        TMemoryStream cut;
        cut.WriteBuffer(bytes.left(length));
        cut.SetPosition(0);
        EXPECT_THROW(view->LoadFromStream(cut), platform::EReadError) << "cut at " << length;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ObjectRecords, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<RecordCase>& info) {
                             // Test names may not contain a dot, so the four characters of the
                             // extension go: memo_v0_printing.hex becomes memo_v0_printing.
                             QString name = QLatin1String(info.param.fixture);
                             name.chop(4);
                             return name.toStdString();
                         });

// A version-0 prepared memo whose list of skipped numbers claims more than
// the stream holds is refused before anything is skipped.
TEST(ObjectRecordDamage, ASkippedListLongerThanTheStreamIsRefused)
{
    QByteArray bytes = ReadHexFixture(QStringLiteral("memo_v0_printing.hex")).stored;
    // The count of skipped numbers is the 13th byte before the end of
    // the record: count, three numbers.
    const qsizetype count = bytes.size() - 16;
    // Makes sure the offset really hits the count, 3 with its low byte first, before it is
    // overwritten. A changed fixture then fails here and not with a puzzling result below.
    ASSERT_EQ(bytes.mid(count, 4), QByteArray::fromHex("03000000"));
    // Read with the low byte first, the first claim is 2147483647, the largest signed 32-bit
    // number, and the second has all bits set, which is -1 when signed. Both the huge and the
    // negative reading have to end in the read error.
    for (const QByteArray& claim : {QByteArray::fromHex("FFFFFF7F"), QByteArray::fromHex("FFFFFFFF")}) {
        bytes.replace(count, 4, claim);
        TRMMemoView memo;
        memo.StreamMode = TRMStreamMode::rmsmPrinting;
        TMemoryStream stream;
        stream.WriteBuffer(bytes);
        stream.SetPosition(0);
        EXPECT_THROW(memo.LoadFromStream(stream), platform::EReadError);
    }
}

// A memo's highlight, style and display lines survive a template round
// trip; a prepared page carries neither highlight nor style.
TEST(ObjectRecordModes, APreparedPageDropsHighlightAndStyle)
{
    TRMMemoView memo;
    memo.Highlight()->SetCondition(QStringLiteral("[A] > 1"));
    memo.Highlight()->SetColor(0x0000FF);
    memo.SetDisplayBeginLine(2);
    TRMReport report(nullptr);
    // A memo only accepts the name of a style the report knows, so the style has to exist before
    // SetStyleName below.
    report.TextStyles()->Add()->SetStyleName(QStringLiteral("Title"));
    TRMMemoView* placed = zztest::Place<TRMMemoView>(zztest::AddPage(report), QStringLiteral("Memo1"));
    placed->Highlight()->Assign(memo.Highlight());
    // Style names are matched without regard to case, but the memo keeps the spelling it was
    // given.
    placed->SetStyleName(QStringLiteral("title"));
    ASSERT_EQ(placed->StyleName(), "title");
    placed->SetDisplayBeginLine(2);

    for (const TRMStreamMode mode : {TRMStreamMode::rmsmDesigning, TRMStreamMode::rmsmPrinting}) {
        placed->StreamMode = mode;
        TMemoryStream stream;
        // SaveToStream writes the bare record without a type byte, so the copy can load from
        // position 0.
        placed->SaveToStream(stream);
        TRMMemoView copy;
        copy.StreamMode = mode;
        stream.SetPosition(0);
        copy.LoadFromStream(stream);
        const bool designing = mode == TRMStreamMode::rmsmDesigning;
        EXPECT_EQ(copy.Highlight()->Condition(), designing ? "[A] > 1" : "");
        EXPECT_EQ(copy.StyleName(), designing ? "title" : "");
        // The display line is part of both kinds of record, unlike the two fields above.
        EXPECT_EQ(copy.DisplayBeginLine(), 2);
    }
}

} // namespace
