/*
 * Checks that a cross-tab survives saving to and loading from template bytes, and that odd input
 * is handled. Reports come by two routes: NewCross builds one in memory for Save and Load, while
 * Template writes the XML by hand and PropData packs a payload into an attribute of it. After a
 * load, CrossOf finds the object again by the name "Cross1", so builder, template text and lookup
 * must agree on that name. Problems met by a load are collected in the report's Errors(), which
 * the tests inspect next to the object itself.
 */
#include "cross_test_support.h"
#include "expect_raises.h"
#include "platform/runtime/streams.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"

// A cross-tab in a template: its settings as attributes, its templates,
// cell functions and sorts in the "Memos" payload, which is written with
// every save and read back whole.
namespace {

using namespace crosstest;
using testsupport::ExpectRaises;

// A report page with a band holding one cross-tab of the given class.
template <class T>
T* NewCross(TfrxReport& report)
{
    // Each object is tied to its parent through the constructor argument, report to page to band
    // to cross-tab; no caller deletes the returned pointer.
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    auto* band = new TfrxMasterData(page);
    band->SetName(QStringLiteral("MasterData1"));
    auto* cross = new T(band);
    cross->SetName(QStringLiteral("Cross1"));
    return cross;
}

// The "PropData" attribute of a cross-tab whose "Memos" hold xml.
QString PropData(const QByteArray& xml)
{
    // The bytes are a length byte, the five letters of the name, the byte 0x0A, a four-byte size
    // and then the XML. The length byte has to match the name.
    QByteArray bytes;
    bytes.append(char(5));
    bytes.append("Memos");
    bytes.append(char(0x0A));
    // The size goes out lowest byte first: 300 bytes of XML (0x012C) give 2C 01 00 00.
    const quint32 size = quint32(xml.size());
    for (int i = 0; i < 4; ++i)
        bytes.append(char((size >> (8 * i)) & 0xFF));
    bytes.append(xml);
    // Hex digits keep the quotes and angle brackets of the payload from ending the attribute that
    // carries it.
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// The argument lands in the XML as it stands, so it must already be well-formed attribute text. It
// replaces the only %1 of the template.
QByteArray Template(const QString& crossAttributes)
{
    return (QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="5.6.1" ScriptLanguage="PascalScript">
  <TfrxReportPage Name="Page1">
    <TfrxMasterData Name="MasterData1" Height="40" Width="700" RowCount="1">
      <TfrxCrossView Name="Cross1" %1/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)")
                .arg(crossAttributes))
        .toUtf8();
}

// Gives null both when the name is not found and when the object is no cross-tab, so callers check
// before they dereference. The pointer is good only while the report lives.
TfrxCustomCrossView* CrossOf(TfrxReport& report)
{
    return dynamic_cast<TfrxCustomCrossView*>(report.FindObject(QStringLiteral("Cross1")));
}

// Load, save, load and save again gives the same bytes, and what was set
// on the templates, functions and sorts is there after the load.
TEST(CrossTemplate, RoundTripKeepsTemplatesFunctionsAndSortsByteForByte)
{
    TfrxReport report(nullptr);
    auto* cross = NewCross<TfrxDBCrossView>(report);
    // The level counts come first: the steps below use index 1 of the cell functions, cell
    // templates and row sorts, which exists only with a second level.
    cross->SetRowLevels(2);
    cross->SetCellLevels(2);
    cross->SetAutoSize(false);
    cross->SetShowColumnTotal(false);
    cross->RowFields()->SetText(QStringLiteral("region\r\ncity"));
    cross->ColumnFields()->Add(QStringLiteral("year"));
    // The second field holds quotes, so the save has to escape them and the load has to restore
    // them.
    cross->CellFields()->SetText(QStringLiteral("amount\r\n[A.\"n\"] * 2"));
    // The two levels get different functions, so a load that mixed up the order would show.
    cross->SetCellFunctions(0, cfAvg);
    cross->SetCellFunctions(1, cfMax);
    cross->SetRowSort(1, soGrouping);
    cross->SetColumnSort(0, soDescending);
    TfrxCustomMemoView* cell = cross->CellMemos()[1];
    cell->SetText(QStringLiteral("cell text"));
    cell->DisplayFormat()->SetKind(TfrxFormatKind::fkNumeric);
    cell->DisplayFormat()->SetFormatStr(QStringLiteral("%2.2f"));
    cell->Highlight()->SetCondition(QStringLiteral("Value > 100"));
    cell->Highlight()->SetColor(platform::clRed);
    cell->Font()->SetName(QStringLiteral("Courier New"));
    cell->Font()->SetSize(14);
    cell->SetColor(platform::clYellow);
    cell->SetHideZeros(true);
    cell->SetBounds(0, 0, 70, 30);
    cell->Frame()->SetWidth(2);
    cross->ColumnMemos()[0]->Frame()->SetTyp(0);
    cross->RowTotalMemos()[1]->SetVisible(false);
    cross->CornerMemos()[4]->SetText(QStringLiteral("城市"));
    // This memo's parent is a cell template, not the cross-tab, so the payload must carry nested
    // objects too.
    auto* inside = new TfrxMemoView(cross->CellMemos()[0]);
    inside->SetTag(1);
    inside->SetBounds(2, 2, 10, 10);
    inside->SetText(QStringLiteral("in"));

    std::unique_ptr<TfrxReport> loaded = Load(Save(report));
    EXPECT_TRUE(loaded->Errors().isEmpty()) << loaded->Errors().join(u'\n').toStdString();
    const QByteArray saved = Save(*loaded);
    // The pair compared is the save of the loaded report and the save after one more load; the
    // first save only feeds the first load.
    EXPECT_TRUE(Save(*Load(saved)) == saved);

    auto* back = dynamic_cast<TfrxDBCrossView*>(CrossOf(*loaded));
    ASSERT_NE(back, nullptr);
    // The templates belong to lists of their own and must not turn up among the cross-tab's child
    // objects.
    EXPECT_TRUE(back->Objects().empty());
    EXPECT_EQ(back->RowFields()->Strings(1), QStringLiteral("city"));
    EXPECT_EQ(back->CellFields()->Strings(1), QStringLiteral("[A.\"n\"] * 2"));
    EXPECT_EQ(back->GetCellFunctions(0), cfAvg);
    EXPECT_EQ(back->GetCellFunctions(1), cfMax);
    EXPECT_EQ(back->GetRowSort(1), soGrouping);
    EXPECT_EQ(back->GetColumnSort(0), soDescending);
    const TfrxCustomMemoView* c = back->CellMemos()[1];
    // Text is kept as lines, so a text set without a closing line break reads back with one.
    EXPECT_EQ(c->Text(), QStringLiteral("cell text\r\n"));
    EXPECT_EQ(c->DisplayFormat()->FormatStr(), QStringLiteral("%2.2f"));
    EXPECT_EQ(c->Highlight()->Condition(), QStringLiteral("Value > 100"));
    EXPECT_EQ(c->Highlight()->Color(), platform::clRed);
    EXPECT_EQ(c->Font()->Name(), QStringLiteral("Courier New"));
    EXPECT_EQ(c->Font()->Size(), 14);
    EXPECT_EQ(c->Color(), platform::clYellow);
    EXPECT_TRUE(c->HideZeros());
    EXPECT_EQ(c->Width(), 70);
    EXPECT_EQ(c->Frame()->Width(), 2);
    // Nothing above set this frame's sides: the default of all four must survive beside the
    // changed width. The bold column total below is such a default too.
    EXPECT_EQ(c->Frame()->Typ(), ftLeft | ftRight | ftTop | ftBottom);
    EXPECT_EQ(back->ColumnMemos()[0]->Frame()->Typ(), 0);
    EXPECT_FALSE(back->RowTotalMemos()[1]->Visible());
    EXPECT_EQ(back->ColumnTotalMemos()[0]->Font()->Style(), platform::fsBold);
    EXPECT_EQ(back->CornerMemos()[4]->Text(), QStringLiteral("城市\r\n"));
    ASSERT_EQ(back->CellMemos()[0]->Objects().size(), size_t(1));
    EXPECT_EQ(static_cast<TfrxCustomMemoView*>(back->CellMemos()[0]->Objects()[0])->Text(), QStringLiteral("in\r\n"));
}

// A payload with fewer entries than the lists leaves the other templates as
// they are, missing functions cfNone and missing sorts ascending.
TEST(CrossTemplate, MissingPayloadEntriesTakeTheirDefaults)
{
    // One entry stands against two levels. Items are bare numbers, and the checks below fix their
    // meaning: 3 is cfMax for a function, 1 is soDescending for a sort.
    const QByteArray memos = R"(<?xml version="1.0" encoding="utf-8"?>
<cross><cellmemos><TfrxMemoView Text="only"/></cellmemos><cellheadermemos/><columnmemos/><columntotalmemos/>
<cornermemos/><rowmemos/><rowtotalmemos/><cellfunctions><item 3/></cellfunctions><columnsort/><rowsort><item 1/></rowsort></cross>)";
    std::unique_ptr<TfrxReport> report =
        Load(Template(QStringLiteral(R"(CellLevels="2" RowLevels="2" PropData="%1")").arg(PropData(memos))));
    EXPECT_TRUE(report->Errors().isEmpty()) << report->Errors().join(u'\n').toStdString();
    TfrxCustomCrossView* cross = CrossOf(*report);
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(cross->GetCellFunctions(0), cfMax);
    EXPECT_EQ(cross->GetCellFunctions(1), cfNone);
    EXPECT_EQ(cross->GetRowSort(0), soDescending);
    EXPECT_EQ(cross->GetRowSort(1), soAscending);
    EXPECT_EQ(cross->GetColumnSort(0), soAscending);
    EXPECT_EQ(cross->CellMemos()[0]->Text(), QStringLiteral("only\r\n"));
    // A template read from the payload without frame attributes has no frame sides, while the one
    // the payload does not reach keeps its four.
    EXPECT_EQ(cross->CellMemos()[0]->Frame()->Typ(), 0);
    EXPECT_EQ(cross->CellMemos()[1]->Frame()->Typ(), ftLeft | ftRight | ftTop | ftBottom);
    EXPECT_EQ(cross->ColumnTotalMemos()[0]->Text(), QStringLiteral("Grand Total\r\n"));
}

// Level values a hostile template gives: out of range ignored, too many
// templates refused with an error line; the rest of the object loads.
TEST(CrossTemplate, HostileLevelValuesAreIgnoredOrRefused)
{
    struct Case {
        const char* attributes;
        int cells, columns, rows;
        bool error;
    };
    // In the first case -3 and 65 leave the level at 1 without an error, and 2 is taken. In the
    // second each 64 is within range by itself, but the row levels, written last, are refused and
    // stay at 1.
    const Case cases[] = {
        {R"(CellLevels="-3" RowLevels="65" ColumnLevels="2")", 1, 2, 1, false},
        {R"(CellLevels="64" ColumnLevels="64" RowLevels="64" MaxWidth="90")", 64, 64, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        std::unique_ptr<TfrxReport> report = Load(Template(QString::fromUtf8(c.attributes)));
        TfrxCustomCrossView* cross = CrossOf(*report);
        ASSERT_NE(cross, nullptr);
        EXPECT_EQ(cross->CellLevels(), c.cells);
        EXPECT_EQ(cross->ColumnLevels(), c.columns);
        EXPECT_EQ(cross->RowLevels(), c.rows);
        EXPECT_EQ(report->Errors().size(), c.error ? 1 : 0) << report->Errors().join(u'\n').toStdString();
        if (c.error) {
            EXPECT_TRUE(report->Errors()[0].contains(QStringLiteral("65536"))) << report->Errors()[0].toStdString();
            // MaxWidth stands after the refused attribute, so reading went on past the error.
            EXPECT_EQ(cross->MaxWidth(), 90);
        }
    }
}

// A damaged payload is an error line of the load, not a crash.
TEST(CrossTemplate, ADamagedPayloadIsAnErrorLine)
{
    struct Case {
        QByteArray memos;
        const char* message;
    };
    // The damage is in the XML alone, since PropData writes a correct size around it: a document
    // cut short, an item that is no number, and a number outside the enumeration.
    const Case cases[] = {
        {"<?xml version=\"1.0\"?><cross><cellmemos", "Invalid file format"},
        {"<?xml version=\"1.0\"?><cross><cellfunctions><item x/></cellfunctions></cross>",
         "'x' is not a valid integer value"},
        {"<?xml version=\"1.0\"?><cross><rowsort><item 9/></rowsort></cross>",
         "'9' is not a valid TfrxCrossSortOrder value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::unique_ptr<TfrxReport> report =
            Load(Template(QStringLiteral(R"(PropData="%1")").arg(PropData(c.memos))));
        ASSERT_EQ(report->Errors().size(), 1);
        // Only the end of the line is compared, which leaves the text in front of the message
        // free.
        EXPECT_TRUE(report->Errors()[0].endsWith(QLatin1String(c.message))) << report->Errors()[0].toStdString();
        EXPECT_NE(CrossOf(*report), nullptr);
    }
}

} // namespace
