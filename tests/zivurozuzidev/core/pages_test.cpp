/*
 * Checks report, dialog and data pages from the outside: default values, binary records of several
 * layout versions, page naming, script properties in pixels, margin edits, and the report's index
 * of object names. Each test builds its own TRMReport, which must outlive the pages made for it.
 * Stream tests go the same way throughout: write or save a record, rewind to 0, load it into
 * another page, then compare. Index tests add named pictures, remove or rename them, and compare
 * both the object found and the count of its name.
 */
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/named_items.h"
#include "zivurozuzidev/core/model/object_factory.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/stream_primitives.h"

#include <gtest/gtest.h>

using namespace zivurozuzidev;

namespace {

// The page list takes ownership and hands back a plain pointer, which holds good only while the
// page stays in the report. The static_cast relies on the class name passed here yielding a
// TRMReportPage.
TRMReportPage* AddReportPage(TRMReport& report)
{
    return static_cast<TRMReportPage*>(
        report.Pages().Add(RMCreatePageByClassName(&report, QStringLiteral("TRMReportPage"))));
}

// A report-page record of the given layout version, as older writers made
// it: A4 portrait, margins 10/11/12/13 mm, duplex byte 2, then only the
// fields that version has.
QByteArray ReportPageRecord(quint16 version, qint32 columns, qint32 bin)
{
    platform::TMemoryStream stream;
    RMWriteWord(stream, version);
    RMWriteString(stream, QStringLiteral("Page1"));
    RMWriteBoolean(stream, true);
    // Paper code and size come first, then margins in thousandths of a millimetre, left first and
    // bottom last: 10000 is 10 mm. The size is in tenths, so 2100 by 2970 is 210 by 297 mm.
    for (qint32 value : {9, 2100, 2970, 10000, 11000, 12000, 13000})
        RMWriteInt32(stream, value);
    RMWriteByte(stream, 0);
    RMWriteBoolean(stream, false);
    // Written as a full 32-bit value, so a test can pass bins such as 0x1FFFF that do not fit in
    // 16 bits.
    RMWriteInt32(stream, bin);
    RMWriteBoolean(stream, true);
    RMWriteBoolean(stream, false);
    // An empty picture still takes its place in the record. Fields are read by position, so
    // leaving it out would shift those after it.
    platform::TPicture empty;
    RMSavePictureToStream(stream, empty);
    for (qint32 value : {0, 0, -1, -1})
        RMWriteInt32(stream, value);
    // The duplex byte is present in every version, though only version 5 keeps it on loading;
    // there 2 reads as rmdpHorizontal.
    RMWriteByte(stream, 2);
    // The version tests add up: a version 4 record holds the fields of 1, 2, 3 and 4 in that
    // order. Version 5 adds no field here and differs only in how the duplex byte is treated.
    if (version >= 1) {
        RMWriteBoolean(stream, true);
        RMWriteBoolean(stream, false);
        RMWriteWord(stream, 0x1234);
    }
    if (version >= 2) {
        RMWriteInt32(stream, columns);
        RMWriteInt32(stream, 5000);
    }
    if (version >= 3)
        RMWriteWord(stream, 0);
    if (version >= 4)
        RMWriteString(stream, QStringLiteral("大纲"));
    return stream.Bytes();
}

} // namespace

// These defaults are also what a page keeps when an old record lacks a field: a version 0 record
// leaves 1 column and a gap of 0.
TEST(ReportPages, ANewReportPage)
{
    TRMReport report(nullptr);
    TRMReportPage* page = AddReportPage(report);
    EXPECT_EQ(page->mmMarginLeft(), 15000);
    EXPECT_EQ(page->mmMarginTop(), 15000);
    EXPECT_EQ(page->mmMarginRight(), 15000);
    EXPECT_EQ(page->mmMarginBottom(), 15000);
    EXPECT_EQ(page->ColumnCount(), 1);
    EXPECT_EQ(page->mmColumnGap(), 0);
    EXPECT_EQ(page->bkPictureWidth, -1);
    EXPECT_EQ(page->bkPictureHeight, -1);
    EXPECT_EQ(page->Duplex(), rmdpDefault);
    EXPECT_EQ(page->PageBin(), RMDefaultBin);
    EXPECT_GT(page->ScreenPageWidth(), 0);
}

TEST(ReportPages, RecordsOfEveryLayoutVersion)
{
    // Version and columns go into the record; the other members are what the page must hold
    // afterwards. For {4, -2, 1, 5000, ...} the record says -2 columns, the page keeps its 1, and
    // the gap of 5000 is still taken. Version 0 never writes its 3 columns, so it reads 1 as well.
    struct TRow {
        quint16 version;
        qint32 columns;
        int columnsRead;
        qint32 gapRead;
        bool vCenter;
        quint16 flags;
        const char* outline;
        TRMDuplex duplex;
    };
    // Before version 5 the duplex byte is read and dropped; a column count
    // below 1 keeps the one the page had.
    const TRow rows[] = {
        {0, 3, 1, 0, false, 0, "", rmdpDefault},
        {1, 3, 1, 0, true, 0x1234, "", rmdpDefault},
        {2, 3, 3, 5000, true, 0x1234, "", rmdpDefault},
        {2, 0, 1, 5000, true, 0x1234, "", rmdpDefault},
        {4, -2, 1, 5000, true, 0x1234, "大纲", rmdpDefault},
        {5, 2, 2, 5000, true, 0x1234, "大纲", rmdpHorizontal},
    };
    for (const TRow& row : rows) {
        // A fresh report for each row, so that values loaded from the previous record cannot pass
        // for defaults.
        TRMReport report(nullptr);
        TRMReportPage* page = AddReportPage(report);
        platform::TMemoryStream stream;
        const QByteArray bytes = ReportPageRecord(row.version, row.columns, 7);
        stream.WriteBuffer(bytes.constData(), bytes.size());
        // Writing leaves the position at the end of the data, so loading must start from a rewind.
        stream.SetPosition(0);
        page->LoadFromStream(stream);
        // The loader must consume exactly the record. One field too many or too few would misplace
        // whatever follows in a larger stream, even if the values checked below looked right.
        EXPECT_EQ(stream.Position(), bytes.size()) << row.version;
        EXPECT_EQ(page->ColumnCount(), row.columnsRead) << row.version;
        EXPECT_EQ(page->mmColumnGap(), row.gapRead) << row.version;
        EXPECT_EQ(page->AutoVCenter(), row.vCenter) << row.version;
        EXPECT_EQ(page->Flags(), row.flags) << row.version;
        EXPECT_EQ(page->OutlineText(), QString::fromUtf8(row.outline)) << row.version;
        EXPECT_EQ(page->Duplex(), row.duplex) << row.version;
        // Margins and the page number reset are in the part common to all versions, so these
        // expectations are the same for each row.
        EXPECT_EQ(page->mmMarginLeft(), 10000);
        EXPECT_EQ(page->mmMarginBottom(), 13000);
        EXPECT_TRUE(page->ResetPageNo());
    }
}

TEST(ReportPages, BinsAndWrittenRecordsReadBack)
{
    // As 32 bits, -1 is 0xFFFFFFFF and so ends in 0xFFFF just as 0x1FFFF does; 7 does not, and
    // must stay distinct from the default.
    struct TRow {
        qint32 bin;
        bool defaultBin;
    };
    // Any bin whose low 16 bits are 0xFFFF is the printer's default.
    const TRow rows[] = {{-1, true}, {0xFFFF, true}, {0x1FFFF, true}, {7, false}};
    for (const TRow& row : rows) {
        TRMReport report(nullptr);
        TRMReportPage* page = AddReportPage(report);
        platform::TMemoryStream stream;
        const QByteArray bytes = ReportPageRecord(5, 1, row.bin);
        stream.WriteBuffer(bytes.constData(), bytes.size());
        stream.SetPosition(0);
        page->LoadFromStream(stream);
        if (row.defaultBin)
            EXPECT_EQ(page->PageBin(), RMDefaultBin) << row.bin;
        else
            EXPECT_NE(page->PageBin(), RMDefaultBin) << row.bin;

        // Saves the loaded page, loads that into a second page and saves again. Comparing the two
        // saved forms, rather than the first with the handmade record, checks that nothing is lost
        // or altered between writing and reading without tying the test to the writer's exact
        // bytes.
        platform::TMemoryStream again;
        page->SaveToStream(again);
        again.SetPosition(0);
        TRMReportPage* copy = AddReportPage(report);
        copy->LoadFromStream(again);
        platform::TMemoryStream third;
        copy->SaveToStream(third);
        EXPECT_EQ(third.Bytes(), again.Bytes()) << row.bin;
    }
}

TEST(ReportPages, NamesOfNewPages)
{
    TRMReport report(nullptr);
    // Must come before the renames: the refusal of duplicate names checked at the end applies
    // while designing.
    report.SetDesigning(true);
    TRMReportPage* first = AddReportPage(report);
    first->SetName("Page1");
    AddReportPage(report)->SetName("Page3");
    struct TRow {
        const char* className;
        bool subReport;
        const char* name;
    };
    // Order matters, since each page stays in the report and its name counts as taken for the next
    // row. With Page1 and Page3 present the first free name is Page2, then Page4. The first data
    // page gets no number and the second gets 2. The sub-report flag alone changes the prefix for
    // the same class.
    const TRow rows[] = {
        {"TRMReportPage", false, "Page2"},  {"TRMReportPage", false, "Page4"},
        {"TRMDataPage", false, "Data"},     {"TRMDataPage", false, "Data2"},
        {"TRMDialogPage", false, "DialogPage1"}, {"TRMReportPage", true, "SubReportPage1"},
    };
    for (const TRow& row : rows) {
        TRMCustomPage* page = report.Pages().Add(RMCreatePageByClassName(&report, row.className));
        page->CreateName(row.subReport);
        EXPECT_EQ(page->Name(), QString::fromLatin1(row.name));
    }
    // Another page's name, in any case, is refused while designing.
    first->SetName("PAGE3");
    // The refusal is silent: SetName returns normally and the old name stays, so a caller has to
    // read the name back to learn the outcome.
    EXPECT_EQ(first->Name(), "Page1");
    first->SetName("Cover");
    EXPECT_EQ(first->Name(), "Cover");
}

TEST(ReportPages, DialogAndDataPageRecords)
{
    TRMReport report(nullptr);
    auto* dialog = static_cast<TRMDialogPage*>(report.Pages().Add(std::make_unique<TRMDialogPage>(&report)));
    EXPECT_EQ(dialog->Caption, "Form");
    EXPECT_EQ(dialog->Left, 220);
    EXPECT_EQ(dialog->Width, 380);
    dialog->SetName("参数");
    dialog->Caption = "请输入";
    dialog->Left = 10;
    dialog->Height = 200;
    dialog->EventPropVars()->SetVariable("OnActivate", platform::Variant(QStringLiteral("Go")));
    platform::TMemoryStream stream;
    dialog->SaveToStream(stream);
    stream.SetPosition(0);
    // This copy is a local that never joins the page list, so the report does not own it. Being
    // declared after the report, it is destroyed first.
    TRMDialogPage copy(&report);
    copy.LoadFromStream(stream);
    EXPECT_EQ(copy.Name(), "参数");
    EXPECT_EQ(copy.Caption, "请输入");
    EXPECT_EQ(copy.Left, 10);
    EXPECT_EQ(copy.Height, 200);
    // Only the event set above may come back; the count shows that the record neither drops it nor
    // adds others.
    EXPECT_EQ(copy.EventPropVars()->Count(), 1);

    TRMDataPage data(&report);
    data.Width = 640;
    platform::TMemoryStream dataStream;
    data.SaveToStream(dataStream);
    dataStream.SetPosition(0);
    TRMDataPage dataCopy(&report);
    dataCopy.LoadFromStream(dataStream);
    EXPECT_EQ(dataCopy.Width, 640);
    // The height was never set here, so this is the default of a new data page, still in place
    // after the round trip.
    EXPECT_EQ(dataCopy.Height, 1000);
}

TEST(ReportPages, ScriptValuesInScreenPixels)
{
    TRMReport report(nullptr);
    TRMReportPage* page = AddReportPage(report);
    // At 96 pixels to the inch, 96 pixels are 25.4 mm, stored as 25400 thousandths. Reading the
    // property converts back to 96.
    page->SetPropValue(page, "spMarginLeft", platform::Variant(96));
    EXPECT_EQ(page->mmMarginLeft(), 25400);
    platform::Variant value;
    // Asked for in capitals on purpose: property names are matched without regard to case.
    ASSERT_TRUE(page->GetPropValue(page, "SPMARGINLEFT", {}, value));
    EXPECT_EQ(value.AsInteger(), 96);
    ASSERT_TRUE(page->GetPropValue(page, "PageWidth", {}, value));
    EXPECT_EQ(value.AsInteger(), page->PageWidth());
}

TEST(ReportPages, WritingTheMarginsMovesTheObjectsWithThem)
{
    // An object moves by new margin minus old. Left 30 - 20 shifts 100 to 110, and top 25 - 30
    // shifts 200 to 195. On the sub-report page the left change of 10 is ignored, while top 40 -
    // 30 gives 210.
    struct Row {
        const char* what;
        bool subReportPage;
        platform::TRect margins;
        int left, top;
    };
    // The page starts with margins 20, 30, 40, 50 and a picture at 100, 200.
    const Row rows[] = {
        {"a left margin 10 pixels larger", false, {30, 30, 40, 50}, 110, 200},
        {"a top margin 5 pixels smaller", false, {20, 25, 40, 50}, 100, 195},
        {"right and bottom move nothing", false, {20, 30, 60, 70}, 100, 200},
        {"a sub-report page follows the top only", true, {30, 40, 40, 50}, 100, 210},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TRMReport report(nullptr);
        TRMReportPage* page = AddReportPage(report);
        // The starting margins are set before the picture exists, so this first change cannot
        // shift it from 100, 200.
        page->SetPageMargins({20, 30, 40, 50});
        auto* picture = static_cast<TRMView*>(page->AddObject(std::make_unique<TRMPictureView>()));
        picture->SetspBounds(100, 200, 50, 20);
        page->IsSubReportPage = row.subReportPage;

        page->SetPageMargins(row.margins);
        EXPECT_EQ(page->PageMargins(), row.margins);
        EXPECT_EQ(page->spMargin(pmLeft), row.margins.Left);
        EXPECT_EQ(picture->spLeft(), row.left);
        EXPECT_EQ(picture->spTop(), row.top);
        // The width must not change: objects are moved, not stretched to the new print area.
        EXPECT_EQ(picture->spWidth(), 50);
    }
}

TEST(ReportPages, DeleteObjFreesOnlyAnObjectOfThePage)
{
    TRMReport report(nullptr);
    TRMReportPage* page = AddReportPage(report);
    TRMReportPage* other = AddReportPage(report);
    TRMCustomView* first = page->AddObject(std::make_unique<TRMPictureView>());
    first->SetName(QStringLiteral("Picture1"));
    page->AddObject(std::make_unique<TRMPictureView>())->SetName(QStringLiteral("Picture2"));
    TRMCustomView* elsewhere = other->AddObject(std::make_unique<TRMPictureView>());

    // An object of another page is left alone: neither page loses anything and no error is raised.
    page->DeleteObj(elsewhere);
    EXPECT_EQ(page->Count(), 2);
    EXPECT_EQ(other->Count(), 1);
    // From here on first points to a freed object and must not be used; the checks below go by
    // name and count.
    page->DeleteObj(first);
    ASSERT_EQ(page->Count(), 1);
    EXPECT_EQ(page->Objects(0)->Name(), QStringLiteral("Picture2"));
    EXPECT_EQ(report.FindObject(QStringLiteral("Picture1")), nullptr);
}

// Objects may share a name (prepared pages and a cross-tab's printed cells
// repeat their template's): the index counts each name's objects whatever
// order they leave in and follows a rename; the report finds the first by
// page order.
TEST(ReportPages, RepeatedNamesInTheObjectIndex)
{
    TRMReport report(nullptr);
    TRMReportPage* page = AddReportPage(report);
    // The object joins the page before it is named, so each call also exercises the index
    // following a name change.
    const auto add = [page](const char* name) {
        TRMCustomView* view = page->AddObject(std::make_unique<TRMPictureView>());
        view->SetName(QString::fromLatin1(name));
        return view;
    };
    TRMCustomView* a = add("Memo1");
    TRMCustomView* b = add("memo1");
    TRMCustomView* c = add("Memo2");
    TRMCustomView* d = add("MEMO1");
    std::vector<TRMCustomView*> cells;
    for (int i = 0; i < 3000; ++i)
        cells.push_back(add("Cell"));
    // Asks by two routes, the report for the object and the index for the count, so a pair matches
    // only if both are up to date.
    const auto found = [&report](const char* name) {
        int count = 0;
        report.ObjectIndex().Find(QString::fromLatin1(name), count);
        return std::pair{report.FindObject(QString::fromLatin1(name)), count};
    };
    EXPECT_EQ(found("MEMO1"), std::pair(a, 3));
    EXPECT_EQ(found("cell"), std::pair(cells.front(), 3000));
    // Count is of objects, not of distinct names: 4 memos and 3000 cells.
    EXPECT_EQ(report.ObjectIndex().Count(), size_t(3004));

    // Deletes from the last cell down and stops at index 1, so the first remains and the unsigned
    // counter never goes below zero.
    for (size_t i = cells.size() - 1; i > 0; --i)
        page->DeleteObj(cells[i]);
    EXPECT_EQ(found("Cell"), std::pair(cells.front(), 1));
    page->DeleteObj(a);
    EXPECT_EQ(found("Memo1"), std::pair(b, 2));
    EXPECT_EQ(report.FindObject(QStringLiteral("memo1")), b);
    b->SetName(QStringLiteral("Memo3"));
    EXPECT_EQ(found("Memo1"), std::pair(d, 1));
    EXPECT_EQ(found("memo3"), std::pair(b, 1));
    page->DeleteObj(d);
    // The cast gives the expected pair the same type as the one found returns; a bare nullptr
    // would make a different pair type.
    EXPECT_EQ(found("Memo1"), std::pair(static_cast<TRMCustomView*>(nullptr), 0));
    EXPECT_EQ(report.FindObject(QStringLiteral("MEMO2")), c);
    // Left are b as Memo3, c as Memo2 and the first cell.
    EXPECT_EQ(report.ObjectIndex().Count(), size_t(3));
}

// A page emptied at once (a prepared page's objects dropped after drawing, a
// page deleted) takes out its objects whatever their names: those of its
// names on other pages keep their order, names it alone held are gone, and
// every other name is still found (emptied names free slots other names'
// probes may run through).
TEST(ReportPages, AnEmptiedPageLeavesTheOtherPagesObjectsInTheIndex)
{
    TRMReport report(nullptr);
    TRMReportPage* design = AddReportPage(report);
    TRMReportPage* copy = AddReportPage(report);
    TRMReportPage* last = AddReportPage(report);
    const auto add = [](TRMReportPage* page, const QString& name) {
        TRMCustomView* view = page->AddObject(std::make_unique<TRMPictureView>());
        // With an empty name SetName is skipped. Such objects belong to the page but are not in
        // the index, as the counts below show.
        if (!name.isEmpty())
            view->SetName(name);
        return view;
    };
    TRMCustomView* first = add(design, QStringLiteral("Memo1"));
    TRMCustomView* second = add(design, QStringLiteral("Memo2"));
    add(design, QString());
    for (int i = 0; i < 200; ++i) {
        add(design, QStringLiteral("Kept%1").arg(i));
        add(copy, QStringLiteral("Gone%1").arg(i));
        add(copy, QStringLiteral("memo1"));
    }
    add(copy, QStringLiteral("MEMO2"));
    add(copy, QString());
    TRMCustomView* after = add(last, QStringLiteral("Memo1"));
    const auto found = [&report](const QString& name) {
        int count = 0;
        TRMCustomView* view = report.ObjectIndex().Find(name, count);
        return std::pair{view, count};
    };
    using Found = std::pair<TRMCustomView*, int>;
    // One on design, 200 on copy and one on last make 202, and the first by page order is found.
    ASSERT_EQ(found(QStringLiteral("Memo1")), Found(first, 202));

    copy->Clear();
    EXPECT_EQ(found(QStringLiteral("memo1")), Found(first, 2));
    EXPECT_EQ(found(QStringLiteral("Memo2")), Found(second, 1));
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(found(QStringLiteral("Gone%1").arg(i)), Found(nullptr, 0)) << i;
        ASSERT_EQ(found(QStringLiteral("KEPT%1").arg(i)).second, 1) << i;
    }
    // The 200 Kept objects, Memo1 and Memo2 on design, and Memo1 on last; unnamed objects are not
    // counted.
    EXPECT_EQ(report.ObjectIndex().Count(), size_t(203));

    // Deleting the page frees its objects, so design, first and second dangle from here. The next
    // Memo1 in page order takes over.
    report.Pages().Delete(report.Pages().IndexOf(design));
    EXPECT_EQ(found(QStringLiteral("Memo1")), Found(after, 1));
    EXPECT_EQ(found(QStringLiteral("Kept0")), Found(nullptr, 0));
    TRMCustomView* again = add(copy, QStringLiteral("Gone7"));
    EXPECT_EQ(found(QStringLiteral("gone7")), Found(again, 1));
    EXPECT_EQ(report.ObjectIndex().Count(), size_t(2));

    // The page holding every named object empties the index.
    copy->Clear();
    last->Clear();
    EXPECT_EQ(report.ObjectIndex().Count(), size_t(0));
    EXPECT_EQ(found(QStringLiteral("Memo1")), Found(nullptr, 0));
    // An index emptied completely must still accept and find new names.
    TRMCustomView* fresh = add(copy, QStringLiteral("Memo1"));
    EXPECT_EQ(found(QStringLiteral("memo1")), Found(fresh, 1));
}
