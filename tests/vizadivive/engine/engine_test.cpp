#include "vizadivive/engine/engine.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/script/binding_modules.h"
#include "vizadivive/script/script_languages.h"

#include <QRegularExpression>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;
using platform::Variant;

QString Num(double v)
{
    return QString::number(std::round(v * 100) / 100);
}

// Per rebuilt page of the store: its bands with top and height (and left
// when not 0), and the texts of their text objects with their place in the
// band when not 0.
QString Dump(TfrxCustomPreviewPages& store)
{
    QString out;
    for (int i = 0; i < store.Count(); ++i) {
        out += QStringLiteral("page %1\n").arg(i + 1);
        TfrxComponent* built = store.GetPage(i);
        if (built == nullptr)
            continue;
        for (TfrxComponent* band : built->Objects()) {
            out += QStringLiteral("  ") + band->Name();
            if (band->Left() != 0)
                out += u'@' + Num(band->Left());
            out += QStringLiteral(" %1 %2").arg(Num(band->Top()), Num(band->Height()));
            QStringList texts;
            for (TfrxComponent* child : band->Objects()) {
                auto* memo = dynamic_cast<TfrxCustomMemoView*>(child);
                if (memo == nullptr)
                    continue;
                QString text = memo->Text().trimmed().replace(u'\n', u'/').replace(u'\r', QString());
                if (memo->Left() != 0 || memo->Top() != 0)
                    text += QStringLiteral("@%1,%2").arg(Num(memo->Left()), Num(memo->Top()));
                texts << text;
            }
            if (!texts.isEmpty())
                out += QStringLiteral(": ") + texts.join(QStringLiteral(" | "));
            out += u'\n';
        }
    }
    return out;
}

// A report with one page of 100 pixels printable height (no margins), built
// band by band in the tests, with datasets whose rows are given as tables.
class Engine : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        fsInitializeScriptLanguages();
        fsInitializeBindingModules();
        frxModelStartup();
        frxEngineStartup();
    }
    static void TearDownTestSuite()
    {
        frxEngineShutdown();
        frxModelShutdown();
    }

    void SetUp() override
    {
        report = std::make_unique<TfrxReport>(nullptr);
        store = report->PreviewPages();
        page = NewPage(QStringLiteral("Page1"));
    }

    void TearDown() override
    {
        report.reset();
        datasets.clear();
    }

    TfrxReportPage* NewPage(const QString& name, double height = 100 / fr01cm)
    {
        auto* p = new TfrxReportPage(report.get());
        p->SetName(name);
        p->SetPaperWidth(200 / fr01cm);
        p->SetPaperHeight(height);
        return p;
    }

    // Rows are lists of field values in the order of fields.
    TfrxUserDataSet* Data(const QString& name, const QStringList& fields, std::vector<std::vector<Variant>> rows)
    {
        auto ds = std::make_unique<TfrxUserDataSet>(nullptr);
        TfrxUserDataSet* raw = ds.get();
        raw->SetUserName(name);
        raw->SetRangeEnd(reCount);
        raw->SetRangeEndCount(int(rows.size()));
        for (const QString& f : fields)
            raw->Fields()->Add(f);
        raw->OnGetValue = [raw, fields, rows](const QString& field, Variant& value) {
            const int column = int(fields.indexOf(field));
            if (column >= 0 && raw->RecNo >= 0 && raw->RecNo < int(rows.size()))
                value = rows[size_t(raw->RecNo)][size_t(column)];
        };
        report->DataSets().Add(raw);
        datasets.push_back(std::move(ds));
        return raw;
    }

    template <class B>
    B* Band(const QString& name, double top, double height, TfrxReportPage* on = nullptr)
    {
        auto* band = new B(on != nullptr ? on : page);
        band->SetName(name);
        band->SetBounds(0, top, 200, height);
        return band;
    }

    TfrxMemoView* Memo(TfrxBand* band, const QString& text, double left = 0, double top = 0, double width = 50,
                       double height = 0)
    {
        auto* memo = new TfrxMemoView(band);
        memo->SetName(QStringLiteral("Memo%1").arg(++memos_));
        memo->SetBounds(left, top, width, height > 0 ? height : band->Height());
        memo->SetText(text);
        return memo;
    }

    bool Run()
    {
        if (!report->PrepareScript())
            return false;
        return report->Engine().Run(true, false, nullptr);
    }

    QString Built()
    {
        EXPECT_TRUE(Run()) << report->Errors().join(u'\n').toStdString();
        return Dump(*store);
    }

    std::vector<std::unique_ptr<TfrxUserDataSet>> datasets;
    std::unique_ptr<TfrxReport> report;
    TfrxCustomPreviewPages* store = nullptr;
    TfrxReportPage* page = nullptr;

private:
    int memos_ = 0;
};

std::vector<std::vector<Variant>> Numbers(int count)
{
    std::vector<std::vector<Variant>> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({i});
    return rows;
}

} // namespace

// Title, page header, rows, page footer and summary: the rows fill each page
// down to the footer, the title prints once, the summary after the last row.
TEST_F(Engine, PageFlowWithTitleHeadersFootersAndSummary)
{
    TfrxUserDataSet* a = Data(QStringLiteral("A"), {QStringLiteral("n")}, Numbers(7));
    Memo(Band<TfrxReportTitle>(QStringLiteral("Title"), 0, 20), QStringLiteral("T"));
    Memo(Band<TfrxPageHeader>(QStringLiteral("Head"), 30, 10), QStringLiteral("H"));
    auto* master = Band<TfrxMasterData>(QStringLiteral("Rows"), 50, 15);
    master->SetDataSet(a);
    Memo(master, QStringLiteral("[A.\"n\"]"));
    Memo(Band<TfrxPageFooter>(QStringLiteral("Foot"), 80, 10), QStringLiteral("F"));
    Memo(Band<TfrxReportSummary>(QStringLiteral("Sum"), 70, 10), QStringLiteral("S"));
    EXPECT_EQ(Built(), QStringLiteral("page 1\n"
                                      "  Title 0 20: T\n"
                                      "  Head 20 10: H\n"
                                      "  Rows 30 15: 1\n"
                                      "  Rows 45 15: 2\n"
                                      "  Rows 60 15: 3\n"
                                      "  Rows 75 15: 4\n"
                                      "  Foot 90 10: F\n"
                                      "page 2\n"
                                      "  Head 0 10: H\n"
                                      "  Rows 10 15: 5\n"
                                      "  Rows 25 15: 6\n"
                                      "  Rows 40 15: 7\n"
                                      "  Sum 55 10: S\n"
                                      "  Foot 90 10: F\n"));
}

// Problems of the band layout are error lines of the report: the text of the
// resource key, a blank and the band's name; nothing is built.
TEST_F(Engine, BandLayoutProblemsStopTheRun)
{
    struct Case {
        const char* key;
        std::function<QString(Engine&)> build;
    };
    const Case cases[] = {
        {"enUnconnHeader",
         [](Engine& t) {
             t.Band<TfrxMasterData>(QStringLiteral("M"), 10, 10)->SetRowCount(1);
             return t.Band<TfrxHeader>(QStringLiteral("Hdr"), 40, 10)->Name();
         }},
        {"enUnconnGroup",
         [](Engine& t) {
             t.Band<TfrxMasterData>(QStringLiteral("M"), 10, 10)->SetRowCount(1);
             return t.Band<TfrxGroupHeader>(QStringLiteral("G"), 40, 10)->Name();
         }},
        {"enUnconnGFooter",
         [](Engine& t) {
             t.Band<TfrxMasterData>(QStringLiteral("M"), 10, 10)->SetRowCount(1);
             return t.Band<TfrxGroupFooter>(QStringLiteral("GF"), 40, 10)->Name();
         }},
        {"enBandPos",
         [](Engine& t) {
             t.Band<TfrxMasterData>(QStringLiteral("M"), 40, 10)->SetRowCount(1);
             return t.Band<TfrxDetailData>(QStringLiteral("D"), 10, 10)->Name();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TearDown();
        SetUp();
        const QString name = c.build(*this);
        EXPECT_FALSE(Run());
        EXPECT_EQ(report->Errors(), QStringList{frxResources().Get(QString::fromLatin1(c.key)) + u' ' + name});
        EXPECT_EQ(store->Count(), 0);
    }
}

// Two data bands at one top both print, the later in object order after the
// earlier; a master band with neither dataset nor RowCount prints nothing,
// and neither do its details.
TEST_F(Engine, BandsAtOneTopAndBandsWithoutData)
{
    auto* first = Band<TfrxMasterData>(QStringLiteral("First"), 10, 10);
    first->SetRowCount(1);
    Memo(first, QStringLiteral("one"));
    auto* second = Band<TfrxMasterData>(QStringLiteral("Second"), 10, 10);
    second->SetRowCount(1);
    Memo(second, QStringLiteral("two"));
    Band<TfrxMasterData>(QStringLiteral("Idle"), 30, 10);
    Band<TfrxDetailData>(QStringLiteral("IdleDetail"), 45, 10)->SetRowCount(2);
    EXPECT_EQ(Built(), QStringLiteral("page 1\n"
                                      "  First 0 10: one\n"
                                      "  Second 10 10: two\n"));
}

// The report's program events hear every printed band and object, before
// and after, in the order the engine prints them; pages have script events only.
TEST_F(Engine, ReportProgramEventsHearBandsAndObjects)
{
    auto* rows = Band<TfrxMasterData>(QStringLiteral("Rows"), 10, 10);
    rows->SetRowCount(2);
    Memo(rows, QStringLiteral("r[Line]"))->SetName(QStringLiteral("Cell"));
    QStringList heard;
    report->OnBeforePrint = [&heard](TfrxReportComponent* c) { heard << u'+' + c->Name(); };
    report->OnAfterPrint = [&heard](TfrxReportComponent* c) { heard << u'-' + c->Name(); };
    EXPECT_EQ(Built(), QStringLiteral("page 1\n"
                                      "  Rows 0 10: r1\n"
                                      "  Rows 10 10: r2\n"));
    EXPECT_EQ(heard, QStringList({"+Rows", "+Cell", "-Cell", "-Rows", "+Rows", "+Cell", "-Cell", "-Rows"}));
}

// RowCount caps the records of a dataset, and without a dataset the band
// prints that many times.
TEST_F(Engine, RowCountWithAndWithoutDataset)
{
    auto* capped = Band<TfrxMasterData>(QStringLiteral("Capped"), 10, 5);
    capped->SetDataSet(Data(QStringLiteral("A"), {QStringLiteral("n")}, Numbers(20)));
    capped->SetRowCount(5);
    Memo(capped, QStringLiteral("[A.\"n\"]"));
    auto* bare = Band<TfrxMasterData>(QStringLiteral("Bare"), 30, 5);
    bare->SetRowCount(3);
    Memo(bare, QStringLiteral("[Line]"));
    EXPECT_EQ(Built(), QStringLiteral("page 1\n"
                                      "  Capped 0 5: 1\n"
                                      "  Capped 5 5: 2\n"
                                      "  Capped 10 5: 3\n"
                                      "  Capped 15 5: 4\n"
                                      "  Capped 20 5: 5\n"
                                      "  Bare 25 5: 1\n"
                                      "  Bare 30 5: 2\n"
                                      "  Bare 35 5: 3\n"));
}

// A master record whose detail band has no record prints only with
// PrintIfDetailEmpty.
TEST_F(Engine, MasterWithoutDetails)
{
    for (const bool printIfEmpty : {false, true}) {
        SCOPED_TRACE(printIfEmpty);
        TearDown();
        SetUp();
        TfrxUserDataSet* m = Data(QStringLiteral("M"), {QStringLiteral("n")}, Numbers(3));
        TfrxUserDataSet* d = Data(QStringLiteral("D"), {QStringLiteral("n")}, Numbers(2));
        d->OnFirst = [m, d](platform::TObject*) { d->SetRangeEndCount(std::vector<int>{2, 0, 1}.at(size_t(m->RecNo))); };
        auto* master = Band<TfrxMasterData>(QStringLiteral("Master"), 10, 10);
        master->SetDataSet(m);
        master->SetPrintIfDetailEmpty(printIfEmpty);
        Memo(master, QStringLiteral("m[M.\"n\"]"));
        auto* detail = Band<TfrxDetailData>(QStringLiteral("Detail"), 30, 10);
        detail->SetDataSet(d);
        Memo(detail, QStringLiteral("d[D.\"n\"]"));
        EXPECT_EQ(Built(), printIfEmpty ? QStringLiteral("page 1\n"
                                                         "  Master 0 10: m1\n"
                                                         "  Detail 10 10: d1\n"
                                                         "  Detail 20 10: d2\n"
                                                         "  Master 30 10: m2\n"
                                                         "  Master 40 10: m3\n"
                                                         "  Detail 50 10: d1\n")
                                        : QStringLiteral("page 1\n"
                                                         "  Master 0 10: m1\n"
                                                         "  Detail 10 10: d1\n"
                                                         "  Detail 20 10: d2\n"
                                                         "  Master 30 10: m3\n"
                                                         "  Detail 40 10: d1\n"));
    }
}

namespace {

// Rows of two nested groups: g outer, s inner, n the record.
std::vector<std::vector<Variant>> GroupRows()
{
    return {{QStringLiteral("x"), QStringLiteral("p"), 1},
            {QStringLiteral("x"), QStringLiteral("p"), 2},
            {QStringLiteral("x"), QStringLiteral("q"), 3},
            {QStringLiteral("y"), QStringLiteral("q"), 4}};
}

} // namespace

// Nested groups: an outer change closes the inner and outer footers (inner
// first) with the last record of the group, opens both headers (outer
// first) and restarts the inner group number; HideIfSingleDataRecord leaves
// out footers of one-record groups.
TEST_F(Engine, NestedGroups)
{
    for (const bool hideSingle : {false, true}) {
        SCOPED_TRACE(hideSingle);
        TearDown();
        SetUp();
        TfrxUserDataSet* a =
            Data(QStringLiteral("A"), {QStringLiteral("g"), QStringLiteral("s"), QStringLiteral("n")}, GroupRows());
        auto* outer = Band<TfrxGroupHeader>(QStringLiteral("G"), 10, 5);
        outer->SetCondition(QStringLiteral("A.\"g\""));
        Memo(outer, QStringLiteral("[A.\"g\"][Line]"));
        auto* inner = Band<TfrxGroupHeader>(QStringLiteral("S"), 20, 5);
        inner->SetCondition(QStringLiteral("A.\"s\""));
        Memo(inner, QStringLiteral("[A.\"s\"][Line]"));
        auto* rows = Band<TfrxMasterData>(QStringLiteral("Rows"), 30, 5);
        rows->SetDataSet(a);
        Memo(rows, QStringLiteral("[A.\"n\"]"));
        auto* innerFooter = Band<TfrxGroupFooter>(QStringLiteral("SF"), 40, 5);
        innerFooter->SetHideIfSingleDataRecord(hideSingle);
        Memo(innerFooter, QStringLiteral("sf[A.\"n\"]"));
        Memo(Band<TfrxGroupFooter>(QStringLiteral("GF"), 50, 5), QStringLiteral("gf[A.\"n\"]"));
        EXPECT_EQ(Built(), hideSingle ? QStringLiteral("page 1\n"
                                                       "  G 0 5: x1\n"
                                                       "  S 5 5: p1\n"
                                                       "  Rows 10 5: 1\n"
                                                       "  Rows 15 5: 2\n"
                                                       "  SF 20 5: sf2\n"
                                                       "  S 25 5: q2\n"
                                                       "  Rows 30 5: 3\n"
                                                       "  GF 35 5: gf3\n"
                                                       "  G 40 5: y2\n"
                                                       "  S 45 5: q1\n"
                                                       "  Rows 50 5: 4\n"
                                                       "  GF 55 5: gf4\n")
                                      : QStringLiteral("page 1\n"
                                                       "  G 0 5: x1\n"
                                                       "  S 5 5: p1\n"
                                                       "  Rows 10 5: 1\n"
                                                       "  Rows 15 5: 2\n"
                                                       "  SF 20 5: sf2\n"
                                                       "  S 25 5: q2\n"
                                                       "  Rows 30 5: 3\n"
                                                       "  SF 35 5: sf3\n"
                                                       "  GF 40 5: gf3\n"
                                                       "  G 45 5: y2\n"
                                                       "  S 50 5: q1\n"
                                                       "  Rows 55 5: 4\n"
                                                       "  SF 60 5: sf4\n"
                                                       "  GF 65 5: gf4\n"));
    }
}

// A collapsed drill-down group shows its header only; a group named in the
// report's drill state opens on the next build.
TEST_F(Engine, DrillDownGroups)
{
    for (const bool expandFirst : {false, true}) {
        SCOPED_TRACE(expandFirst);
        TearDown();
        SetUp();
        TfrxUserDataSet* a =
            Data(QStringLiteral("A"), {QStringLiteral("g"), QStringLiteral("s"), QStringLiteral("n")}, GroupRows());
        auto* group = Band<TfrxGroupHeader>(QStringLiteral("G"), 10, 5);
        group->SetCondition(QStringLiteral("A.\"g\""));
        group->SetDrillDown(true);
        Memo(group, QStringLiteral("[A.\"g\"]"));
        auto* rows = Band<TfrxMasterData>(QStringLiteral("Rows"), 30, 5);
        rows->SetDataSet(a);
        Memo(rows, QStringLiteral("[A.\"n\"]"));
        Memo(Band<TfrxGroupFooter>(QStringLiteral("GF"), 50, 5), QStringLiteral("gf"));
        if (expandFirst)
            report->DrillState.append(QStringLiteral("G.1"));
        EXPECT_EQ(Built(), expandFirst ? QStringLiteral("page 1\n"
                                                        "  G 0 5: x\n"
                                                        "  Rows 5 5: 1\n"
                                                        "  Rows 10 5: 2\n"
                                                        "  Rows 15 5: 3\n"
                                                        "  GF 20 5: gf\n"
                                                        "  G 25 5: y\n")
                                       : QStringLiteral("page 1\n"
                                                        "  G 0 5: x\n"
                                                        "  G 5 5: y\n"));
    }
}

// Three columns: records side by side, the next row below the lowest; a
// row that ends below the page moves whole to the next page.
TEST_F(Engine, MultiColumnDataBand)
{
    auto* rows = Band<TfrxMasterData>(QStringLiteral("Rows"), 10, 30);
    rows->SetDataSet(Data(QStringLiteral("A"), {QStringLiteral("n")}, Numbers(13)));
    rows->SetColumns(3);
    rows->SetColumnWidth(60);
    Memo(rows, QStringLiteral("[A.\"n\"]"));
    EXPECT_EQ(Built(), QStringLiteral("page 1\n"
                                      "  Rows 0 30: 1\n"
                                      "  Rows@60 0 30: 2\n"
                                      "  Rows@120 0 30: 3\n"
                                      "  Rows 30 30: 4\n"
                                      "  Rows@60 30 30: 5\n"
                                      "  Rows@120 30 30: 6\n"
                                      "  Rows 60 30: 7\n"
                                      "  Rows@60 60 30: 8\n"
                                      "  Rows@120 60 30: 9\n"
                                      "page 2\n"
                                      "  Rows 0 30: 10\n"
                                      "  Rows@60 0 30: 11\n"
                                      "  Rows@120 0 30: 12\n"
                                      "  Rows 30 30: 13\n"));
}

// A data header with KeepHeader never stays alone at the bottom of a page:
// it moves with the first record.
TEST_F(Engine, KeepHeaderMovesWithTheFirstRecord)
{
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        TearDown();
        SetUp();
        Memo(Band<TfrxReportTitle>(QStringLiteral("Title"), 0, 70), QStringLiteral("T"));
        Memo(Band<TfrxHeader>(QStringLiteral("Hdr"), 80, 20), QStringLiteral("H"));
        auto* rows = Band<TfrxMasterData>(QStringLiteral("Rows"), 110, 20);
        rows->SetRowCount(2);
        rows->SetKeepHeader(keep);
        Memo(rows, QStringLiteral("[Line]"));
        EXPECT_EQ(Built(), keep ? QStringLiteral("page 1\n"
                                                 "  Title 0 70: T\n"
                                                 "page 2\n"
                                                 "  Hdr 0 20: H\n"
                                                 "  Rows 20 20: 1\n"
                                                 "  Rows 40 20: 2\n")
                                : QStringLiteral("page 1\n"
                                                 "  Title 0 70: T\n"
                                                 "  Hdr 70 20: H\n"
                                                 "page 2\n"
                                                 "  Rows 0 20: 1\n"
                                                 "  Rows 20 20: 2\n"));
    }
}

// FooterAfterEach prints the footer after every record and not again after
// the loop; StartNewPage puts every record after the first on a new page.
TEST_F(Engine, FooterAfterEachAndStartNewPage)
{
    auto* rows = Band<TfrxMasterData>(QStringLiteral("Rows"), 10, 10);
    rows->SetRowCount(2);
    rows->SetFooterAfterEach(true);
    Memo(rows, QStringLiteral("[Line]"));
    Memo(Band<TfrxFooter>(QStringLiteral("Ftr"), 30, 10), QStringLiteral("f[Line]"));
    auto* paged = Band<TfrxMasterData>(QStringLiteral("Paged"), 50, 10);
    paged->SetRowCount(2);
    paged->SetStartNewPage(true);
    Memo(paged, QStringLiteral("p[Line]"));
    EXPECT_EQ(Built(), QStringLiteral("page 1\n"
                                      "  Rows 0 10: 1\n"
                                      "  Ftr 10 10: f1\n"
                                      "  Rows 20 10: 2\n"
                                      "  Ftr 30 10: f2\n"
                                      "  Paged 40 10: p1\n"
                                      "page 2\n"
                                      "  Paged 0 10: p2\n"));
}

// With DoublePass, the total page count of the first pass is known to the
// second, and the first pass's pages do not remain.
TEST_F(Engine, DoublePassKnowsTheTotalPages)
{
    report->EngineOptions()->SetDoublePass(true);
    TfrxUserDataSet* pages = Data(QStringLiteral("P"), {QStringLiteral("total")}, Numbers(3));
    pages->OnGetValue = [this](const QString&, Variant& value) { value = report->Engine().TotalPages(); };
    auto* rows = Band<TfrxMasterData>(QStringLiteral("Rows"), 10, 40);
    rows->SetDataSet(pages);
    Memo(rows, QStringLiteral("[Line] of [P.\"total\"]"));
    EXPECT_EQ(Built(), QStringLiteral("page 1\n"
                                      "  Rows 0 40: 1 of 2\n"
                                      "  Rows 40 40: 2 of 2\n"
                                      "page 2\n"
                                      "  Rows 0 40: 3 of 2\n"));
}

// The page footers of a two-pass report number the pages of each logical
// group, the last group too: rows of 40 pixels, two to a page above the
// footer, and groups that start a new page and restart the numbers.
TEST_F(Engine, DoublePassPageFootersCountEveryGroupToItsEnd)
{
    struct Case {
        const char* name;
        QStringList groups; // the group value of each row
        bool grouped;
        QStringList footers;
    };
    const QString x = QStringLiteral("x"), y = QStringLiteral("y");
    const Case cases[] = {
        {"one group of two pages", {x, x, x}, false, {"1/2", "2/2"}},
        {"groups of two pages and one", {x, x, x, y}, true, {"1/2", "2/2", "1/1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        report->EngineOptions()->SetDoublePass(true);
        std::vector<std::vector<Variant>> rows;
        for (const QString& g : c.groups)
            rows.push_back({g});
        TfrxUserDataSet* a = Data(QStringLiteral("A"), {QStringLiteral("g")}, rows);
        Memo(Band<TfrxPageFooter>(QStringLiteral("Foot"), 90, 10), QStringLiteral("[Page]/[TotalPages]"));
        if (c.grouped) {
            auto* group = Band<TfrxGroupHeader>(QStringLiteral("G"), 0, 10);
            group->SetCondition(QStringLiteral("A.\"g\""));
            group->SetStartNewPage(true);
            group->SetResetPageNumbers(true);
        }
        Band<TfrxMasterData>(QStringLiteral("Rows"), 20, 40)->SetDataSet(a);
        ASSERT_TRUE(Run()) << report->Errors().join(u'\n').toStdString();
        QStringList footers;
        for (const QString& line : Dump(*store).split(u'\n')) {
            if (line.startsWith(QStringLiteral("  Foot ")))
                footers << line.section(QStringLiteral(": "), 1);
        }
        EXPECT_EQ(footers, c.footers);
    }
}

// A following report page with PrintOnPreviousPage continues below the last
// band of the previous page, without a new page or page header.
TEST_F(Engine, PrintOnPreviousPage)
{
    auto* rows = Band<TfrxMasterData>(QStringLiteral("Rows"), 10, 10);
    rows->SetRowCount(2);
    Memo(rows, QStringLiteral("a[Line]"));
    TfrxReportPage* second = NewPage(QStringLiteral("Page2"));
    second->SetPrintOnPreviousPage(true);
    Memo(Band<TfrxPageHeader>(QStringLiteral("Head2"), 0, 10, second), QStringLiteral("H2"));
    auto* more = Band<TfrxMasterData>(QStringLiteral("More"), 20, 10, second);
    more->SetRowCount(2);
    Memo(more, QStringLiteral("b[Line]"));
    EXPECT_EQ(Built(), QStringLiteral("page 1\n"
                                      "  Rows 0 10: a1\n"
                                      "  Rows 10 10: a2\n"
                                      "  More 20 10: b1\n"
                                      "  More 30 10: b2\n"));
}

namespace {

// A text object that needs 30 pixels more than it has.
class GrowingMemo : public TfrxMemoView {
public:
    using TfrxMemoView::TfrxMemoView;
    double CalcHeight() override { return Height() + 30; }
};

} // namespace

// A text object that grows by 30 pixels moves what lies below it by its
// ShiftMode: smAlways by 30; smWhenOverlapped only when the grown object now
// reaches it, and then to its new bottom; smDontShift not at all, while its
// own shift children still move by the 30. A stretched band ends at its
// lowest object.
TEST_F(Engine, ShiftModes)
{
    struct Case {
        TfrxShiftMode mode;
        double top;
        const char* dump;
    };
    const Case cases[] = {
        {TfrxShiftMode::smAlways, 20, "page 1\n  Rows 0 75: g | m@0,50 | c@0,65\n"},
        {TfrxShiftMode::smWhenOverlapped, 20, "page 1\n  Rows 0 65: g | m@0,40 | c@0,55\n"},
        {TfrxShiftMode::smWhenOverlapped, 45, "page 1\n  Rows 0 70: g | m@0,45 | c@0,60\n"},
        {TfrxShiftMode::smDontShift, 20, "page 1\n  Rows 0 75: g | m@0,20 | c@0,65\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dump);
        TearDown();
        SetUp();
        auto* rows = Band<TfrxMasterData>(QStringLiteral("Rows"), 10, 50);
        rows->SetRowCount(1);
        rows->SetStretched(true);
        auto* grower = new GrowingMemo(rows);
        grower->SetName(QStringLiteral("Grower"));
        grower->SetBounds(0, 0, 100, 10);
        grower->SetText(QStringLiteral("g"));
        grower->SetStretchMode(TfrxStretchMode::smActualHeight);
        TfrxMemoView* moved = Memo(rows, QStringLiteral("m"), 0, c.top, 100, 10);
        moved->SetShiftMode(c.mode);
        Memo(rows, QStringLiteral("c"), 0, c.top + 15, 100, 10);
        EXPECT_EQ(Built(), QString::fromLatin1(c.dump));
    }
}

// A band that does not fit moves to the next page; with AllowSplit its text
// continues on the next page with the lines that did not fit.
TEST_F(Engine, SplitAcrossPages)
{
    for (const bool allowSplit : {false, true}) {
        SCOPED_TRACE(allowSplit);
        TearDown();
        SetUp();
        Memo(Band<TfrxReportTitle>(QStringLiteral("Title"), 0, 60), QStringLiteral("T"));
        auto* rows = Band<TfrxMasterData>(QStringLiteral("Rows"), 70, 10);
        rows->SetRowCount(1);
        rows->SetAllowSplit(allowSplit);
        rows->SetStretched(true);
        TfrxMemoView* memo = Memo(rows, QStringLiteral("1\n2\n3\n4\n5"), 0, 0, 100, 10);
        memo->SetStretchMode(TfrxStretchMode::smActualHeight);
        // The height of the last part is the text object's measure; the
        // lines and where they go are the engine's.
        const QString built = Built().replace(QRegularExpression(QStringLiteral("(\\n  Rows 0) \\S+:")), "\\1:");
        EXPECT_EQ(built, allowSplit ? QStringLiteral("page 1\n"
                                                     "  Title 0 60: T\n"
                                                     "  Rows 60 40: 1/2\n"
                                                     "page 2\n"
                                                     "  Rows 0: 3/4/5\n")
                                    : QStringLiteral("page 1\n"
                                                     "  Title 0 60: T\n"
                                                     "page 2\n"
                                                     "  Rows 0: 1/2/3/4/5\n"));
    }
}

// A column one character wide on pages one line high: each page prints the
// next character, every character once, where a split inside a word used to
// hold the text back.
TEST_F(Engine, SplitInsideAWordMovesOnByWholeCharacters)
{
    page->SetPaperHeight(20 / fr01cm);
    auto* rows = Band<TfrxMasterData>(QStringLiteral("Rows"), 0, 10);
    rows->SetRowCount(1);
    rows->SetAllowSplit(true);
    rows->SetStretched(true);
    TfrxMemoView* memo = Memo(rows, QStringLiteral("一二三四"), 0, 0, 16, 10);
    memo->SetStretchMode(TfrxStretchMode::smActualHeight);
    const QString built = Built().replace(QRegularExpression(QStringLiteral("(\\n  Rows) \\S+ \\S+:")), "\\1:");
    EXPECT_EQ(built, QStringLiteral("page 1\n  Rows: 一\npage 2\n  Rows: 二\npage 3\n  Rows: 三\npage 4\n  Rows: 四\n"));
}

// A subreport beside a band runs its page at its place in the band; the
// band's loop goes on below the subreport's end. Merged into the band
// (PrintOnParent), its output becomes objects of the band, which grows.
TEST_F(Engine, Subreports)
{
    for (const bool merged : {false, true}) {
        SCOPED_TRACE(merged);
        TearDown();
        SetUp();
        auto* rows = Band<TfrxMasterData>(QStringLiteral("Rows"), 10, 10);
        rows->SetRowCount(2);
        rows->SetStretched(true);
        Memo(rows, QStringLiteral("r[Line]"), 0, 0, 50, 10);
        TfrxReportPage* subPage = NewPage(QStringLiteral("SubPage"));
        auto* subRows = Band<TfrxMasterData>(QStringLiteral("SubRows"), 10, 10, subPage);
        subRows->SetRowCount(2);
        Memo(subRows, QStringLiteral("s[Line]"), 0, 0, 40, 10);
        auto* subreport = new TfrxSubreport(rows);
        subreport->SetName(QStringLiteral("Sub"));
        subreport->SetBounds(100, 0, 50, 10);
        subreport->SetSubPage(subPage);
        subreport->SetPrintOnParent(merged);
        EXPECT_EQ(Built(), merged ? QStringLiteral("page 1\n"
                                                   "  Rows 0 20: r1 | s1@100,0 | s2@100,10\n"
                                                   "  Rows 20 20: r2 | s1@100,0 | s2@100,10\n")
                                  : QStringLiteral("page 1\n"
                                                   "  Rows 0 10: r1\n"
                                                   "  SubRows@100 0 10: s1\n"
                                                   "  SubRows@100 10 10: s2\n"
                                                   "  Rows 20 10: r2\n"
                                                   "  SubRows@100 20 10: s1\n"
                                                   "  SubRows@100 30 10: s2\n"));
    }
}

// A subreport that prints the page holding it is an error line, not an
// endless recursion.
TEST_F(Engine, SubreportOfItsOwnPage)
{
    TfrxReportPage* subPage = NewPage(QStringLiteral("SubPage"));
    auto* subRows = Band<TfrxMasterData>(QStringLiteral("SubRows"), 10, 10, subPage);
    subRows->SetRowCount(1);
    auto* inner = new TfrxSubreport(subRows);
    inner->SetName(QStringLiteral("Inner"));
    inner->SetSubPage(subPage);
    auto* rows = Band<TfrxMasterData>(QStringLiteral("Rows"), 10, 10);
    rows->SetRowCount(1);
    auto* outer = new TfrxSubreport(rows);
    outer->SetName(QStringLiteral("Outer"));
    outer->SetSubPage(subPage);
    Run();
    EXPECT_EQ(report->Errors(), QStringList{QStringLiteral("SubPage: a subreport cannot print the page that holds it")});
}

// Cells of a vertical band print once per vertical record across the
// horizontal band, after the cells of the vertical header; a column past the
// page's width continues on the next page, at the same height, after the
// header's cells again.
TEST_F(Engine, VerticalCellsOverTwoPages)
{
    auto* rows = Band<TfrxMasterData>(QStringLiteral("Rows"), 10, 10);
    rows->SetRowCount(2);
    Memo(rows, QStringLiteral("r[Line]"), 0, 0, 30, 10);
    Memo(rows, QStringLiteral("h"), 42, 0, 15, 10);
    Memo(rows, QStringLiteral("c[Line]"), 65, 0, 50, 10);
    auto* header = Band<TfrxHeader>(QStringLiteral("VH"), 0, 0);
    header->SetVertical(true);
    header->SetReprintOnNewPage(true);
    header->SetBounds(40, 0, 20, 100);
    auto* columns = Band<TfrxMasterData>(QStringLiteral("Cols"), 0, 0);
    columns->SetVertical(true);
    columns->SetBounds(60, 0, 60, 100);
    columns->SetRowCount(4);
    EXPECT_EQ(Built(), QStringLiteral("page 1\n"
                                      "  Rows 0 10: r1 | h@2,0 | c1@25,0 | c2@85,0 | c3@145,0\n"
                                      "  Rows 10 10: r2 | h@2,0 | c1@25,0 | c2@85,0 | c3@145,0\n"
                                      "page 2\n"
                                      "  Rows 0 10: h@2,0 | c4@25,0\n"
                                      "  Rows 10 10: h@2,0 | c4@25,0\n"));
}

// Page footers and overlays: a footer without PrintOnFirstPage misses the
// first page, one without PrintOnLastPage the last; an overlay without
// PrintOnTop is written first on every page, one with it last.
TEST_F(Engine, PageFootersAndOverlays)
{
    auto* rows = Band<TfrxMasterData>(QStringLiteral("Rows"), 10, 40);
    rows->SetRowCount(5);
    Memo(rows, QStringLiteral("[Line]"));
    auto* footer = Band<TfrxPageFooter>(QStringLiteral("Foot"), 60, 10);
    footer->SetPrintOnFirstPage(false);
    footer->SetPrintOnLastPage(false);
    Memo(footer, QStringLiteral("F"));
    Memo(Band<TfrxOverlay>(QStringLiteral("Under"), 80, 10), QStringLiteral("U"));
    EXPECT_EQ(Built(), QStringLiteral("page 1\n"
                                      "  Under 0 10: U\n"
                                      "  Rows 0 40: 1\n"
                                      "  Rows 40 40: 2\n"
                                      "page 2\n"
                                      "  Under 0 10: U\n"
                                      "  Rows 0 40: 3\n"
                                      "  Rows 40 40: 4\n"
                                      "  Foot 90 10: F\n"
                                      "page 3\n"
                                      "  Under 0 10: U\n"
                                      "  Rows 0 40: 5\n"));
}

// Two page columns: rows run down the first column, then the second, each
// opened by the column header and closed by the column footer; a new page
// follows the last column.
TEST_F(Engine, PageColumns)
{
    page->SetColumns(2);
    Memo(Band<TfrxColumnHeader>(QStringLiteral("CH"), 0, 10), QStringLiteral("ch"));
    auto* rows = Band<TfrxMasterData>(QStringLiteral("Rows"), 20, 30);
    rows->SetRowCount(5);
    Memo(rows, QStringLiteral("[Line]"));
    Memo(Band<TfrxColumnFooter>(QStringLiteral("CF"), 60, 10), QStringLiteral("cf"));
    EXPECT_EQ(Built(), QStringLiteral("page 1\n"
                                      "  CH 0 10: ch\n"
                                      "  Rows 10 30: 1\n"
                                      "  Rows 40 30: 2\n"
                                      "  CF 70 10: cf\n"
                                      "  CH@100 0 10: ch\n"
                                      "  Rows@100 10 30: 3\n"
                                      "  Rows@100 40 30: 4\n"
                                      "  CF@100 70 10: cf\n"
                                      "page 2\n"
                                      "  CH 0 10: ch\n"
                                      "  Rows 10 30: 5\n"
                                      "  CF 40 10: cf\n"));
}

// KeepTogether keeps a record with its detail records: the second master
// record moves to the next page when its details do not fit below it.
TEST_F(Engine, KeepTogether)
{
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        TearDown();
        SetUp();
        Memo(Band<TfrxReportTitle>(QStringLiteral("Title"), 0, 40), QStringLiteral("T"));
        auto* master = Band<TfrxMasterData>(QStringLiteral("M"), 50, 10);
        master->SetRowCount(2);
        master->SetKeepTogether(keep);
        Memo(master, QStringLiteral("m[Line]"));
        auto* detail = Band<TfrxDetailData>(QStringLiteral("D"), 70, 15);
        detail->SetRowCount(2);
        Memo(detail, QStringLiteral("d[Line]"));
        EXPECT_EQ(Built(), keep ? QStringLiteral("page 1\n  Title 0 40: T\n  M 40 10: m1\n  D 50 15: d1\n  D 65 15: d2\n"
                                                 "page 2\n  M 0 10: m2\n  D 10 15: d1\n  D 25 15: d2\n")
                                : QStringLiteral("page 1\n  Title 0 40: T\n  M 40 10: m1\n  D 50 15: d1\n  D 65 15: d2\n"
                                                 "  M 80 10: m2\npage 2\n  D 0 15: d1\n  D 15 15: d2\n"));
    }
}

// An endless page never breaks for lack of space; its paper grows to the
// content and its margins, and becomes a custom size.
TEST_F(Engine, EndlessHeight)
{
    page->SetEndlessHeight(true);
    page->SetTopMargin(10);
    page->SetBottomMargin(5);
    auto* rows = Band<TfrxMasterData>(QStringLiteral("Rows"), 10, 30);
    rows->SetRowCount(6);
    Memo(rows, QStringLiteral("[Line]"));
    EXPECT_EQ(Built(), QStringLiteral("page 1\n"
                                      "  Rows 0 30: 1\n"
                                      "  Rows 30 30: 2\n"
                                      "  Rows 60 30: 3\n"
                                      "  Rows 90 30: 4\n"
                                      "  Rows 120 30: 5\n"
                                      "  Rows 150 30: 6\n"));
    auto* built = dynamic_cast<TfrxReportPage*>(store->GetPage(0));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->PaperSize(), 256);
    EXPECT_NEAR(built->PaperHeight(), 180 / fr01cm + 15, 0.001);
}

// What ends a run early: cancelled dialogs build nothing and answer false;
// a termination keeps the pages built so far and answers false; a dataset
// used twice is an error line.
TEST_F(Engine, RunsThatDoNotFinish)
{
    {
        SCOPED_TRACE("OnRunDialogs gives false");
        report->ScriptText()->SetText(
            QStringLiteral("procedure Dialogs(var Go: Boolean);\r\nbegin\r\n  Go := False;\r\nend;\r\n\r\nbegin\r\nend."));
        report->OnRunDialogs = QStringLiteral("Dialogs");
        Band<TfrxMasterData>(QStringLiteral("Rows"), 10, 10)->SetRowCount(2);
        EXPECT_FALSE(Run());
        EXPECT_EQ(store->Count(), 0);
        EXPECT_TRUE(report->Errors().isEmpty());
    }
    {
        SCOPED_TRACE("terminated on the third record");
        TearDown();
        SetUp();
        TfrxUserDataSet* a = Data(QStringLiteral("A"), {QStringLiteral("n")}, Numbers(20));
        a->OnNext = [this, a](platform::TObject*) {
            if (a->RecNo == 12)
                report->SetTerminated(true);
        };
        auto* rows = Band<TfrxMasterData>(QStringLiteral("Rows"), 10, 10);
        rows->SetDataSet(a);
        EXPECT_FALSE(Run());
        EXPECT_EQ(store->Count(), 2);
    }
    {
        SCOPED_TRACE("one dataset for the page and its band");
        TearDown();
        SetUp();
        TfrxUserDataSet* a = Data(QStringLiteral("A"), {QStringLiteral("n")}, Numbers(2));
        page->SetDataSet(a);
        Band<TfrxMasterData>(QStringLiteral("Rows"), 10, 10)->SetDataSet(a);
        EXPECT_FALSE(Run());
        EXPECT_EQ(report->Errors(), QStringList{QStringLiteral("Cannot use the same dataset for Page.DataSet and Band.DataSet")});
    }
}

// A page with PrintIfEmpty off and no records produces no output page; a
// page with a dataset is produced once per record.
TEST_F(Engine, EmptyPagesAndPagesPerRecord)
{
    page->SetPrintIfEmpty(false);
    Band<TfrxMasterData>(QStringLiteral("Rows"), 10, 10)->SetDataSet(Data(QStringLiteral("E"), {QStringLiteral("n")}, {}));
    TfrxReportPage* perRecord = NewPage(QStringLiteral("PerRecord"));
    perRecord->SetDataSet(Data(QStringLiteral("P"), {QStringLiteral("n")}, Numbers(2)));
    Memo(Band<TfrxReportTitle>(QStringLiteral("Title"), 0, 10, perRecord), QStringLiteral("t[P.\"n\"]"));
    EXPECT_EQ(Built(), QStringLiteral("page 1\n"
                                      "  Title 0 10: t1\n"
                                      "page 2\n"
                                      "  Title 0 10: t2\n"));
}

// PrepareReport builds afresh every time, and the objects' script events run
// while the engine builds.
TEST_F(Engine, PrepareReportRunsScriptEventsAndBuildsAfresh)
{
    report->ScriptText()->SetText(QStringLiteral("var n: Integer;\r\n\r\n"
                                                 "procedure RowsBeforePrint(Sender: TfrxComponent);\r\n"
                                                 "begin\r\n"
                                                 "  n := n + 1;\r\n"
                                                 "  Memo1.Text := 'row ' + IntToStr(n);\r\n"
                                                 "end;\r\n\r\nbegin\r\n  n := 0;\r\nend."));
    auto* rows = Band<TfrxMasterData>(QStringLiteral("Rows"), 10, 10);
    rows->SetRowCount(2);
    rows->OnBeforePrint = QStringLiteral("RowsBeforePrint");
    Memo(rows, QStringLiteral("unchanged"));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_TRUE(report->PrepareReport()) << report->Errors().join(u'\n').toStdString();
        EXPECT_EQ(Dump(*store), QStringLiteral("page 1\n"
                                               "  Rows 0 10: row 1\n"
                                               "  Rows 10 10: row 2\n"));
    }
}

// Headers with ReprintOnNewPage print again at the top of the next page, in
// the order they opened; a suppressed repeated value prints again on the
// first row after the break.
TEST_F(Engine, ReprintedHeadersAndSuppressedValues)
{
    TfrxUserDataSet* a = Data(QStringLiteral("A"), {QStringLiteral("g"), QStringLiteral("n")},
                              {{QStringLiteral("x"), 1}, {QStringLiteral("x"), 2}, {QStringLiteral("x"), 3},
                               {QStringLiteral("x"), 4}, {QStringLiteral("x"), 5}});
    auto* header = Band<TfrxHeader>(QStringLiteral("Hdr"), 0, 10);
    header->SetReprintOnNewPage(true);
    Memo(header, QStringLiteral("h"));
    auto* group = Band<TfrxGroupHeader>(QStringLiteral("G"), 12, 10);
    group->SetCondition(QStringLiteral("A.\"g\""));
    group->SetReprintOnNewPage(true);
    Memo(group, QStringLiteral("g[A.\"g\"]"));
    auto* rows = Band<TfrxMasterData>(QStringLiteral("Rows"), 30, 20);
    rows->SetDataSet(a);
    Memo(rows, QStringLiteral("[A.\"n\"]"));
    Memo(rows, QStringLiteral("[A.\"g\"]"), 60)->SetSuppressRepeated(true);
    EXPECT_EQ(Built(), QStringLiteral("page 1\n"
                                      "  Hdr 0 10: h\n"
                                      "  G 10 10: gx\n"
                                      "  Rows 20 20: 1 | x@60,0\n"
                                      "  Rows 40 20: 2 | @60,0\n"
                                      "  Rows 60 20: 3 | @60,0\n"
                                      "  Rows 80 20: 4 | @60,0\n"
                                      "page 2\n"
                                      "  Hdr 0 10: h\n"
                                      "  G 10 10: gx\n"
                                      "  Rows 20 20: 5 | x@60,0\n"));
}

// A band that cannot fit in what is left of the page goes on to the next
// page before its objects take their data: "[Page#]" reads the page it
// prints on. A band its own event hides takes no page.
TEST_F(Engine, ABandThatMovesOnIsComputedOnItsNewPage)
{
    struct Case {
        const char* name;
        double summaryHeight;
        bool hidden;
        QString pages;
    };
    const Case cases[] = {
        {"fits", 30, false,
         "page 1\n  Rows 0 15: 1\n  Rows 15 15: 2\n  Rows 30 15: 3\n  Rows 45 15: 4\n  Sum 60 30: p1\n"},
        {"moves", 50, false,
         "page 1\n  Rows 0 15: 1\n  Rows 15 15: 2\n  Rows 30 15: 3\n  Rows 45 15: 4\n"
         "page 2\n  Sum 0 50: p2\n"},
        {"hidden by its event", 50, true,
         "page 1\n  Rows 0 15: 1\n  Rows 15 15: 2\n  Rows 30 15: 3\n  Rows 45 15: 4\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto* rows = Band<TfrxMasterData>(QStringLiteral("Rows"), 10, 15);
        rows->SetDataSet(Data(QStringLiteral("A"), {QStringLiteral("n")}, Numbers(4)));
        Memo(rows, QStringLiteral("[A.\"n\"]"));
        auto* sum = Band<TfrxReportSummary>(QStringLiteral("Sum"), 40, c.summaryHeight);
        Memo(sum, QStringLiteral("p[Page#]"));
        report->OnBeforePrint = [&c](TfrxReportComponent* component) {
            if (c.hidden && component->Name() == QLatin1String("Sum"))
                component->SetVisible(false);
        };
        EXPECT_EQ(Built(), c.pages);
        TearDown();
    }
}

// Bands with OutlineText add outline entries at their top on their page.
TEST_F(Engine, OutlineEntries)
{
    auto* rows = Band<TfrxMasterData>(QStringLiteral("Rows"), 10, 40);
    rows->SetRowCount(3);
    rows->SetOutlineText(QStringLiteral("'Row ' + IntToStr(<Line>)"));
    Built();
    TfrxCustomOutline* outline = store->Outline();
    ASSERT_NE(outline, nullptr);
    outline->LevelRoot();
    QStringList entries;
    for (int i = 0; i < outline->Count(); ++i) {
        QString text;
        int pageIndex = 0;
        int top = 0;
        outline->GetItem(i, text, pageIndex, top);
        entries << QStringLiteral("%1 p%2 %3").arg(text).arg(pageIndex + 1).arg(top);
    }
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Row 1 p1 0"), QStringLiteral("Row 2 p1 40"),
                                    QStringLiteral("Row 3 p2 0")}));
}

// After a run the report has reloaded its template: the engine's page and
// band calls that scripts reach change nothing then.
TEST_F(Engine, CallsAfterARunChangeNothing)
{
    Band<TfrxMasterData>(QStringLiteral("Rows"), 10, 10)->SetRowCount(2);
    ASSERT_TRUE(report->PrepareReport());
    const QString built = Dump(*store);
    TfrxCustomEngine& engine = report->Engine();
    engine.NewPage();
    engine.NewColumn();
    engine.EndPage();
    engine.ShowBandByName(QStringLiteral("Rows"));
    engine.ShowBand(&TfrxMasterData::StaticClassInfo());
    EXPECT_EQ(Dump(*store), built);
}

// KeepFooter keeps the last record with the footer: when the footer does not
// fit, the record moves with it to the next page.
TEST_F(Engine, KeepFooterMovesTheLastRecord)
{
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        TearDown();
        SetUp();
        auto* rows = Band<TfrxMasterData>(QStringLiteral("Rows"), 10, 20);
        rows->SetRowCount(4);
        rows->SetKeepFooter(keep);
        Memo(rows, QStringLiteral("[Line]"));
        Memo(Band<TfrxFooter>(QStringLiteral("Ftr"), 40, 30), QStringLiteral("f"));
        EXPECT_EQ(Built(), keep ? QStringLiteral("page 1\n  Rows 0 20: 1\n  Rows 20 20: 2\n  Rows 40 20: 3\n"
                                                 "page 2\n  Rows 0 20: 4\n  Ftr 20 30: f\n")
                                : QStringLiteral("page 1\n  Rows 0 20: 1\n  Rows 20 20: 2\n  Rows 40 20: 3\n"
                                                 "  Rows 60 20: 4\npage 2\n  Ftr 0 30: f\n"));
    }
}

// Pages the store moves out of memory while the engine builds come back the
// same.
TEST_F(Engine, FileCacheGivesTheSamePages)
{
    QString dumps[2];
    for (const bool cache : {false, true}) {
        TearDown();
        SetUp();
        report->EngineOptions()->SetUseFileCache(cache);
        report->EngineOptions()->SetMaxMemSize(0);
        Memo(Band<TfrxPageHeader>(QStringLiteral("Head"), 0, 10), QStringLiteral("H"));
        auto* rows = Band<TfrxMasterData>(QStringLiteral("Rows"), 20, 15);
        rows->SetRowCount(40);
        Memo(rows, QStringLiteral("[Line]"));
        Memo(Band<TfrxPageFooter>(QStringLiteral("Foot"), 60, 10), QStringLiteral("F"));
        dumps[cache ? 1 : 0] = Built();
    }
    EXPECT_EQ(dumps[1], dumps[0]);
    EXPECT_EQ(store->Count(), 8);
}

// A page header without PrintOnFirstPage misses the first page, where its
// child prints in its place with PrintChildIfInvisible; with TitleBeforeHeader
// off the title follows the header.
TEST_F(Engine, PageHeaderOnTheFirstPage)
{
    struct Case {
        bool onFirstPage, childIfInvisible, titleFirst;
        const char* firstPage;
    };
    const Case cases[] = {
        {true, false, true, "page 1\n  Title 0 10: T\n  Head 10 10: H\n  Sub 20 10: S\n  Rows 30 60: 1\n"},
        {true, false, false, "page 1\n  Head 0 10: H\n  Sub 10 10: S\n  Title 20 10: T\n  Rows 30 60: 1\n"},
        {false, false, true, "page 1\n  Title 0 10: T\n  Rows 10 60: 1\n"},
        {false, true, true, "page 1\n  Title 0 10: T\n  Sub 10 10: S\n  Rows 20 60: 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstPage);
        TearDown();
        SetUp();
        page->SetTitleBeforeHeader(c.titleFirst);
        Memo(Band<TfrxReportTitle>(QStringLiteral("Title"), 0, 10), QStringLiteral("T"));
        auto* header = Band<TfrxPageHeader>(QStringLiteral("Head"), 20, 10);
        header->SetPrintOnFirstPage(c.onFirstPage);
        header->SetPrintChildIfInvisible(c.childIfInvisible);
        Memo(header, QStringLiteral("H"));
        auto* child = Band<TfrxChild>(QStringLiteral("Sub"), 40, 10);
        Memo(child, QStringLiteral("S"));
        header->SetChild(child);
        auto* rows = Band<TfrxMasterData>(QStringLiteral("Rows"), 60, 60);
        rows->SetRowCount(2);
        Memo(rows, QStringLiteral("[Line]"));
        const QString built = Built();
        EXPECT_EQ(built.left(built.indexOf(QStringLiteral("page 2"))), QString::fromLatin1(c.firstPage));
        EXPECT_TRUE(built.contains(QStringLiteral("page 2\n  Head 0 10: H\n  Sub 10 10: S\n  Rows 20 60: 2\n")));
    }
}

// A group header with StartNewPage puts every group after the first on a new
// page, and with ResetPageNumbers the page numbers start again there.
TEST_F(Engine, GroupsOnNewPagesWithTheirOwnNumbers)
{
    TfrxUserDataSet* a = Data(QStringLiteral("A"), {QStringLiteral("g"), QStringLiteral("s"), QStringLiteral("n")},
                              GroupRows());
    auto* group = Band<TfrxGroupHeader>(QStringLiteral("G"), 10, 10);
    group->SetCondition(QStringLiteral("A.\"g\""));
    group->SetStartNewPage(true);
    group->SetResetPageNumbers(true);
    Memo(group, QStringLiteral("[A.\"g\"]"));
    auto* rows = Band<TfrxMasterData>(QStringLiteral("Rows"), 30, 25);
    rows->SetDataSet(a);
    Memo(rows, QStringLiteral("[A.\"n\"]"));
    Memo(Band<TfrxPageFooter>(QStringLiteral("Foot"), 80, 10), QStringLiteral("[Page]"));
    EXPECT_EQ(Built(), QStringLiteral("page 1\n"
                                      "  G 0 10: x\n"
                                      "  Rows 10 25: 1\n"
                                      "  Rows 35 25: 2\n"
                                      "  Rows 60 25: 3\n"
                                      "  Foot 90 10: 1\n"
                                      "page 2\n"
                                      "  G 0 10: y\n"
                                      "  Rows 10 25: 4\n"
                                      "  Foot 90 10: 1\n"));
}

// A data band in a column after the first prints no child band.
TEST_F(Engine, ChildOfAMultiColumnBand)
{
    auto* rows = Band<TfrxMasterData>(QStringLiteral("Rows"), 10, 10);
    rows->SetRowCount(4);
    rows->SetColumns(3);
    rows->SetColumnWidth(60);
    Memo(rows, QStringLiteral("[Line]"));
    auto* child = Band<TfrxChild>(QStringLiteral("Ch"), 30, 5);
    Memo(child, QStringLiteral("c"));
    rows->SetChild(child);
    EXPECT_EQ(Built(), QStringLiteral("page 1\n"
                                      "  Rows 0 10: 1\n"
                                      "  Ch 10 5: c\n"
                                      "  Rows@60 0 10: 2\n"
                                      "  Rows@120 0 10: 3\n"
                                      "  Rows 15 10: 4\n"
                                      "  Ch 25 5: c\n"));
}

// A group header with KeepTogether moves to the next page with its group
// when the group does not fit below it.
TEST_F(Engine, GroupKeptTogether)
{
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        TearDown();
        SetUp();
        TfrxUserDataSet* a = Data(QStringLiteral("A"), {QStringLiteral("g"), QStringLiteral("s"), QStringLiteral("n")},
                                  GroupRows());
        auto* group = Band<TfrxGroupHeader>(QStringLiteral("G"), 10, 10);
        group->SetCondition(QStringLiteral("A.\"g\""));
        group->SetKeepTogether(keep);
        Memo(group, QStringLiteral("[A.\"g\"]"));
        auto* rows = Band<TfrxMasterData>(QStringLiteral("Rows"), 30, 25);
        rows->SetDataSet(a);
        Memo(rows, QStringLiteral("[A.\"n\"]"));
        const QString first = QStringLiteral("page 1\n  G 0 10: x\n  Rows 10 25: 1\n  Rows 35 25: 2\n  Rows 60 25: 3\n");
        EXPECT_EQ(Built(), keep ? first + QStringLiteral("page 2\n  G 0 10: y\n  Rows 10 25: 4\n")
                                : first + QStringLiteral("  G 85 10: y\npage 2\n  Rows 0 25: 4\n"));
    }
}
// An aggregate call with more parameters than it takes is one error line
// naming its text object, not one from the list and one from the script.
TEST_F(Engine, AnAggregateWithTooManyParametersIsOneErrorLine)
{
    TfrxUserDataSet* a = Data(QStringLiteral("A"), {QStringLiteral("n")}, Numbers(3));
    Band<TfrxMasterData>(QStringLiteral("Rows"), 10, 10)->SetDataSet(a);
    Memo(Band<TfrxFooter>(QStringLiteral("Sum"), 30, 10), QStringLiteral("[SUM(<A.\"n\">, Rows, 0, 4)]"));
    report->EngineOptions()->SetNewSilentMode(simSilent);
    EXPECT_FALSE(report->PrepareReport());
    ASSERT_EQ(report->Errors().size(), 1) << report->Errors().join(u'\n').toStdString();
    EXPECT_TRUE(report->Errors()[0].startsWith(QStringLiteral("Memo1: "))) << report->Errors()[0].toStdString();
}
