#include "vizadivive/engine/engine.h"
#include "vizadivive/model/bands.h"
#include "vizadivive/model/datasets.h"
#include "vizadivive/model/memo_view.h"
#include "vizadivive/model/pages.h"
#include "vizadivive/model/preview_pages_base.h"
#include "vizadivive/model/report.h"
#include "vizadivive/model/resources.h"
#include "vizadivive/script/script_languages.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;
using platform::Variant;

// A store that keeps what the engine writes as lines of text: per output
// band its name, top and height and the texts of its text objects. It does
// the position bookkeeping the engine relies on (cut and paste, last Y,
// bands already on a page, writing over following pages).
class RecordingStore : public TfrxCustomPreviewPages {
public:
    explicit RecordingStore(TfrxComponent* report) : TfrxCustomPreviewPages(report, nullptr) {}

    struct Entry {
        QString Name;
        QString Kind;
        double Left, Top, Height;
        QStringList Texts;
    };
    std::vector<std::vector<Entry>> Pages;

    QString Dump() const
    {
        QString out;
        for (size_t p = 0; p < Pages.size(); ++p) {
            out += QStringLiteral("page %1\n").arg(p + 1);
            for (const Entry& e : Pages[p]) {
                out += QStringLiteral("  %1 %2 %3").arg(e.Name, Num(e.Top), Num(e.Height));
                if (!e.Texts.isEmpty())
                    out += QStringLiteral(": ") + e.Texts.join(QStringLiteral(" | "));
                out += u'\n';
            }
        }
        return out;
    }

    int GetCount() override { return int(Pages.size()); }
    TfrxComponent* GetPage(int) override { return nullptr; }
    QPoint GetPageSize(int) override { return {}; }
    void Clear() override { Pages.clear(); }
    void Initialize() override {}
    void AddObject(TfrxComponent* obj) override
    {
        Entry e{obj->Name(), obj->ClassName(), obj->Left(), obj->Top(), obj->Height(), {}};
        for (TfrxComponent* c : obj->AllObjects()) {
            if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(c); memo != nullptr && c != FillMemoOf(obj))
                e.Texts.append(memo->Text().trimmed().replace(u'\n', u'/').replace(u'\r', QString()));
        }
        Pages.at(size_t(CurPage())).push_back(e);
    }
    void AddPage(TfrxComponent*) override
    {
        if (AddPageAction() == apWriteOver && CurPage() < int(Pages.size()) - 1) {
            SetCurPage(CurPage() + 1);
            return;
        }
        Pages.emplace_back();
        SetCurPage(int(Pages.size()) - 1);
    }
    void AddSourcePage(TfrxComponent*) override {}
    void AddToSourcePage(TfrxComponent*) override {}
    void BeginPass() override { firstPassCount_ = int(Pages.size()); }
    void ClearFirstPassPages() override
    {
        Pages.resize(size_t(firstPassCount_));
        SetCurPage(firstPassCount_ - 1);
    }
    void CutObjects(int position) override
    {
        auto& page = Pages.at(size_t(CurPage()));
        cut_.assign(page.begin() + position, page.end());
        page.erase(page.begin() + position, page.end());
    }
    void Finish() override {}
    void IncLogicalPageNumber() override {}
    void ResetLogicalPageNumber() override {}
    void PasteObjects(double x, double y) override
    {
        if (cut_.empty())
            return;
        const double dx = x - cut_.front().Left;
        const double dy = y - cut_.front().Top;
        for (Entry e : cut_) {
            e.Left += dx;
            e.Top += dy;
            Pages.at(size_t(CurPage())).push_back(e);
        }
        cut_.clear();
    }
    void ShiftAnchors(int, int) override {}
    void AddPicture(TfrxComponent*) override {}
    bool BandExists(TfrxComponent* band) override
    {
        for (const Entry& e : Pages.at(size_t(CurPage())))
            if (e.Name == band->Name() && std::abs(e.Left - band->Left()) < 0.01)
                return true;
        return false;
    }
    int GetCurPosition() override { return int(Pages.at(size_t(CurPage())).size()); }
    int GetAnchorCurPosition() override { return 0; }
    double GetLastY(double x) override
    {
        double y = 0;
        for (const Entry& e : Pages.at(size_t(CurPage()))) {
            if (e.Kind == QLatin1String("TfrxPageFooter") || e.Kind == QLatin1String("TfrxOverlay"))
                continue;
            const bool always = e.Kind == QLatin1String("TfrxPageHeader") || e.Kind == QLatin1String("TfrxReportTitle");
            if (always || x == 0 || std::abs(e.Left - x) < 0.01)
                y = std::max(y, e.Top + e.Height);
        }
        return y;
    }
    int GetLogicalPageNo() override { return CurPage() + 1; }
    int GetLogicalTotalPages() override { return int(Pages.size()); }
    void AddEmptyPage(int) override {}
    void DeletePage(int) override {}
    void ModifyPage(int, TfrxComponent*) override {}
    void DrawPage(int, platform::TCanvas*, double, double, double, double) override {}
    void ObjectOver(int, int, int, Qt::MouseButton, quint32, double, double, double, int&,
                    TfrxMouseIntEvents) override
    {
    }
    void AddFrom(TfrxComponent*) override {}
    void LoadFromStream(platform::TStream&, bool) override {}
    void SaveToStream(platform::TStream&) override {}
    bool LoadFromFile(const QString&, bool) override { return false; }
    void SaveToFile(const QString&) override {}
    bool Print() override { return false; }
    bool Export(TfrxCustomExportFilter*) override { return false; }

private:
    static QString Num(double v) { return QString::number(std::round(v * 100) / 100); }
    static const TfrxComponent* FillMemoOf(TfrxComponent* obj)
    {
        auto* band = dynamic_cast<TfrxBand*>(obj);
        return band != nullptr ? band->FillMemo() : nullptr;
    }
    std::vector<Entry> cut_;
    int firstPassCount_ = 0;
};

// A report with one page of 100 pixels printable height (no margins), built
// band by band in the tests, with datasets whose rows are given as tables.
class Engine : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        fsInitializeScriptLanguages();
        frxSetEngineFactory([](TfrxReport* report) { return std::make_unique<TfrxEngine>(report); });
    }

    void SetUp() override
    {
        report = std::make_unique<TfrxReport>(nullptr);
        store = std::make_unique<RecordingStore>(report.get());
        report->Engine().SetPreviewPages(store.get());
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
        return store->Dump();
    }

    std::vector<std::unique_ptr<TfrxUserDataSet>> datasets;
    std::unique_ptr<TfrxReport> report;
    std::unique_ptr<RecordingStore> store;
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
        EXPECT_TRUE(store->Pages.empty());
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
