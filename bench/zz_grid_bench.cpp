// Grid pages of the second engine: load and save of a report whose grid
// page holds 200 by 50 cells with merged ranges, beside the load of a band
// page holding as many memos (the peer, as bench/zz_rls_bench.cpp loads
// band pages); and a grid page of a title row and a data row built on
// 10,000 records, beside the band page its conversion gives, built by hand
// with the same bands and memos (the floor the conversion is held to).
// The grid on screen: a full paint of a 1,600 by 1,000 client area over a
// grid of 1,000 rows and 50 columns with merged ranges, with its cells as
// text and drawn by their objects, and 100 scroll steps of one row, beside
// a floor that paints the same lines and texts with a bare QPainter (the
// designer's BM_CrossWorkspacePaint is the peer in the same run).
// The cell property dialog opened over and applied to a 200 by 50
// selection, beside the floor that sets the same properties on the same
// cells in a loop.
// The designer's grid page editor: switching from the data page to the
// 200 by 50 grid page until the grid's first paint, and one formatting
// command over all its cells, and over as many cells as the first engine's
// snapshot saves objects, with its undo step, then undo and redo, beside the
// first engine's undo snapshot in the same run
// (--benchmark_filter='BM_ZzGridEditor|BM_DesignerFormModified').
#include "timing.h"
#include "platform/runtime/streams.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/object_factory.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/scripting/script_model_bindings.h"
#include "zivurozuzidev/designer/designer_startup.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/gridreport/dialogs/cell_prop_form.h"
#include "zivurozuzidev/gridreport/editor/grid_editor_parts.h"
#include "zivurozuzidev/gridreport/editor/grid_page_bars.h"
#include "zivurozuzidev/gridreport/editor/grid_page_editor.h"
#include "zivurozuzidev/gridreport/gridreport_startup.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"
#include "zivurozuzidev/preview/preview_startup.h"
#include "zivurozuzidev/script/library_adapters.h"
#include "zivurozuzidev/gridreport/grid_control.h"
#include "zivurozuzidev/gridreport/model/grid_report_page.h"
#include "zivurozuzidev/gridreport/model/report_master.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include <benchmark/benchmark.h>

namespace {

using namespace zivurozuzidev;

constexpr int kGridCols = 200;
constexpr int kGridRows = 50;
constexpr int kRecords = 10000;
constexpr int kFields = 6;

void RegisterGridPages()
{
    if (RMFindPageClass(QStringLiteral("TRMGridReportPage")) == nullptr)
        RMRegisterPageClass(RMPageClass<TRMGridReportPage>());
}

template <class T>
T* Put(TRMCustomPage* page, std::unique_ptr<T> view, const QString& name)
{
    view->NeedCreateName = false;
    auto* placed = static_cast<T*>(page->AddObject(std::move(view)));
    placed->SetName(name);
    return placed;
}

// 200 by 50 cells; in every fifth row the cells stand merged in pairs.
QByteArray GridReportBytes(int)
{
    TRMGridReport report(nullptr);
    TRMGridReportPage* page = report.AddGridReportPage();
    page->SetName(QStringLiteral("Page1"));
    TRMGridEx& grid = *page->Grid();
    grid.SetColCount(kGridCols + 1);
    grid.SetRowCount(kGridRows + 1);
    for (int row = 1; row <= kGridRows; ++row)
        for (int col = 1; col <= kGridCols; ++col)
            grid.Cells(col, row)->SetText(QStringLiteral("[A.\"field%1\"]").arg(col % 10));
    for (int row = 5; row <= kGridRows; row += 5)
        for (int col = 1; col < kGridCols; col += 2)
            grid.MergeCell(col, row, col + 1, row);
    grid.CreateViewsName();
    platform::TMemoryStream stream;
    report.SaveToStream(stream);
    return stream.Bytes();
}

int GridObjects()
{
    return kGridCols * kGridRows - (kGridRows / 5) * (kGridCols / 2);
}

// A band page with as many memos as the grid has top-left cells.
QByteArray BandReportBytes(int)
{
    TRMReport report(nullptr);
    TRMCustomPage* page = report.AddReportPage();
    page->SetName(QStringLiteral("Page1"));
    const int objects = GridObjects();
    for (int b = 0; b * 100 < objects; ++b) {
        auto* band = Put(page, RMCreateBand(TRMBandType::rmbtMasterData), QStringLiteral("MasterData%1").arg(b + 1));
        band->SetspBounds(0, b * 25, 718, 24);
        for (int m = 0; m < 100 && b * 100 + m < objects; ++m) {
            auto* memo = Put(page, RMCreateObject(0, QString()), QStringLiteral("Memo%1").arg(b * 100 + m + 1));
            memo->SetspBounds(m * 65, b * 25, 65, 25);
            memo->Memo()->SetText(QStringLiteral("[A.\"field%1\"]").arg(m % 10));
        }
    }
    platform::TMemoryStream stream;
    report.SaveToStream(stream);
    return stream.Bytes();
}

template <class Report>
void Load(const QByteArray& bytes)
{
    Report report(nullptr);
    platform::TMemoryStream stream(bytes);
    report.LoadFromStream(stream);
    benchmark::DoNotOptimize(report.Pages().Count());
}

void BM_ZzGridLoad(benchmark::State& state)
{
    RegisterGridPages();
    const QByteArray& bytes = bench::MadeOnce<GridReportBytes>(0);
    for (auto _ : state)
        Load<TRMGridReport>(bytes);
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["cells_per_s"] =
        benchmark::Counter(double(state.iterations()) * kGridCols * kGridRows, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ZzGridLoad)->Unit(benchmark::kMillisecond);

// The benchmark's grid report, loaded from its saved bytes.
struct TLoadedGridReport {
    TLoadedGridReport()
    {
        RegisterGridPages();
        platform::TMemoryStream in(bench::MadeOnce<GridReportBytes>(0));
        report.LoadFromStream(in);
    }
    TRMGridEx& Grid() { return *static_cast<TRMGridReportPage&>(*report.Pages().Pages(0)).Grid(); }
    TRMGridReport report{nullptr};
};

void BM_ZzGridSave(benchmark::State& state)
{
    TLoadedGridReport loaded;
    TRMGridReport& report = loaded.report;
    for (auto _ : state) {
        platform::TMemoryStream stream;
        report.SaveToStream(stream);
        benchmark::DoNotOptimize(stream.Size());
    }
}
BENCHMARK(BM_ZzGridSave)->Unit(benchmark::kMillisecond);

void BM_ZzGridBandPageLoad(benchmark::State& state)
{
    const QByteArray& bytes = bench::MadeOnce<BandReportBytes>(0);
    for (auto _ : state)
        Load<TRMReport>(bytes);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ZzGridBandPageLoad)->Unit(benchmark::kMillisecond);

// --- building on 10,000 records ----------------------------------------------

TRMUserDataset* Records(platform::TComponent* owner)
{
    auto* dataset = new TRMUserDataset(owner);
    dataset->SetName(QStringLiteral("GridBenchA"));
    dataset->SetAliasName(QStringLiteral("A"));
    for (int f = 0; f < kFields; ++f)
        dataset->FieldList().Add(QStringLiteral("field%1").arg(f));
    dataset->OnCheckEOF = [](TRMDataset& sender, bool& eof) { eof = sender.RecordNo() >= kRecords; };
    dataset->OnGetFieldValue = [](TRMDataset& sender, const QString&, platform::Variant& value) {
        value = platform::Variant(sender.RecordNo());
    };
    dataset->OnGetFieldDisplayText = [](TRMDataset& sender, const QString&, QString& text) {
        text = QString::number(sender.RecordNo());
    };
    return dataset;
}

void Prepare(TRMReport& report)
{
    report.SetShowProgress(false);
    report.SetShowErrorMsg(false);
    if (!report.PrepareReport())
        throw std::runtime_error(report.ErrorMsg().toStdString());
    benchmark::DoNotOptimize(report.EndPages()->Count());
}

// A title row of headings and a data row over A.
void BuildGrid(TRMGridReport& report)
{
    TRMGridReportPage* page = report.AddGridReportPage();
    page->SetName(QStringLiteral("Page1"));
    TRMGridEx& grid = *page->Grid();
    grid.SetColCount(kFields + 1);
    grid.SetRowCount(3);
    for (int f = 0; f < kFields; ++f) {
        grid.Cells(f + 1, 1)->SetText(QStringLiteral("字段%1").arg(f));
        grid.Cells(f + 1, 2)->SetText(QStringLiteral("[A.\"field%1\"]").arg(f));
    }
    grid.CreateViewsName();
    TRMView* title = Put(page, RMCreateBand(TRMBandType::rmbtReportTitle), QStringLiteral("Title1"));
    auto* data = Put(page, RMCreateBand(TRMBandType::rmbtMasterData), QStringLiteral("MasterData1"));
    static_cast<TRMBand*>(data)->SetDataSetName(QStringLiteral("A"));
    page->SetRowBandView(1, title);
    page->SetRowBandView(2, data);
}

// What the grid page's conversion gives, placed by hand.
void BuildBands(TRMReport& report)
{
    TRMCustomPage* page = report.AddReportPage();
    page->SetName(QStringLiteral("Page1"));
    auto* title = Put(page, RMCreateBand(TRMBandType::rmbtReportTitle), QStringLiteral("Title1"));
    title->SetspBounds(0, 0, 0, 25);
    auto* data = Put(page, RMCreateBand(TRMBandType::rmbtMasterData), QStringLiteral("MasterData1"));
    static_cast<TRMBand*>(data)->SetDataSetName(QStringLiteral("A"));
    data->SetspBounds(0, 25, 0, 25);
    for (int f = 0; f < kFields; ++f)
        for (int row = 0; row < 2; ++row) {
            auto* memo = Put(page, RMCreateObject(0, QString()), QStringLiteral("Memo%1").arg(row * kFields + f + 1));
            memo->SetspBounds(f * 65, row * 25, 65, 25);
            memo->Memo()->SetText(row == 0 ? QStringLiteral("字段%1").arg(f) : QStringLiteral("[A.\"field%1\"]").arg(f));
            memo->SetFrameVisible(true);
        }
}

void BM_ZzGridBuild(benchmark::State& state)
{
    RegisterGridPages();
    platform::TComponent owner(nullptr);
    Records(&owner);
    TRMGridReport report(&owner);
    BuildGrid(report);
    for (auto _ : state)
        Prepare(report);
    state.counters["records_per_s"] =
        benchmark::Counter(double(state.iterations()) * kRecords, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ZzGridBuild)->Unit(benchmark::kMillisecond);

void BM_ZzGridHandBandBuild(benchmark::State& state)
{
    platform::TComponent owner(nullptr);
    Records(&owner);
    TRMReport report(&owner);
    BuildBands(report);
    for (auto _ : state)
        Prepare(report);
    state.counters["records_per_s"] =
        benchmark::Counter(double(state.iterations()) * kRecords, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ZzGridHandBandBuild)->Unit(benchmark::kMillisecond);

// --- painting ------------------------------------------------------------------------

constexpr int kPaintCols = 50;
constexpr int kPaintRows = 1000;
constexpr int kClientWidth = 1600;
constexpr int kClientHeight = 1000;

struct PaintedGrid {
    PaintedGrid()
    {
        grid.SetColCount(kPaintCols + 1);
        grid.SetRowCount(kPaintRows + 1);
        for (int row = 1; row <= kPaintRows; ++row)
            for (int col = 1; col <= kPaintCols; ++col)
                grid.Cells(col, row)->SetText(QStringLiteral("单元%1").arg(row * 100 + col));
        for (int row = 5; row <= kPaintRows; row += 5)
            for (int col = 1; col < kPaintCols; col += 2)
                grid.MergeCell(col, row, col + 1, row);
        control.SetGrid(&grid);
        control.setFrameShape(QFrame::NoFrame);
        control.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        control.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        control.resize(kClientWidth, kClientHeight);
        image = QImage(kClientWidth, kClientHeight, QImage::Format_ARGB32_Premultiplied);
    }
    void Paint()
    {
        QPainter painter(&image);
        control.PaintArea(painter, image.rect());
    }
    TRMGridEx grid;
    TRMGridControl control;
    QImage image;
};

void BM_ZzGridPaint(benchmark::State& state)
{
    PaintedGrid painted;
    painted.grid.SetDrawPicture(state.range(0) != 0);
    for (auto _ : state)
        painted.Paint();
}
BENCHMARK(BM_ZzGridPaint)->ArgName("draw_picture")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ZzGridScroll(benchmark::State& state)
{
    PaintedGrid painted;
    double seconds = 0;
    for (auto _ : state) {
        seconds += bench::Seconds([&] {
            for (int step = 0; step < 100; ++step) {
                painted.control.MoveTopLeft(1, 1 + step);
                painted.Paint();
            }
        });
        painted.control.MoveTopLeft(1, 1);
    }
    state.counters["step_ms"] = seconds * 1000 / (double(state.iterations()) * 100);
}
BENCHMARK(BM_ZzGridScroll)->Unit(benchmark::kMillisecond);

// The same lines and texts drawn by a bare painter: what a paint cannot go
// below.
void BM_ZzGridPaintFloor(benchmark::State& state)
{
    QImage image(kClientWidth, kClientHeight, QImage::Format_ARGB32_Premultiplied);
    QFont font(QStringLiteral("AR PL UMing CN"));
    font.setPixelSize(13);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::white);
        painter.setFont(font);
        painter.setPen(Qt::lightGray);
        for (int x = 65; x < kClientWidth; x += 65)
            painter.drawLine(x, 0, x, kClientHeight);
        for (int y = 25; y < kClientHeight; y += 25)
            painter.drawLine(0, y, kClientWidth, y);
        painter.setPen(Qt::black);
        for (int row = 1; row * 25 < kClientHeight; ++row)
            for (int col = 1; col * 65 < kClientWidth; ++col)
                painter.drawText(QRect(col * 65, row * 25, 64, 24), Qt::AlignCenter,
                                 QStringLiteral("单元%1").arg(row * 100 + col));
    }
}
BENCHMARK(BM_ZzGridPaintFloor)->Unit(benchmark::kMillisecond);

// The cell property dialog: opened (the font list filled, the selection
// read) and applied with OK to a 200 by 50 selection, beside the floor that
// sets the same alignment, word wrap, font and four frame lines on the same
// cells in a loop.
void BM_ZzCellDialogOpen(benchmark::State& state)
{
    TLoadedGridReport loaded;
    TRMGridEx& grid = loaded.Grid();
    grid.SetSelection({1, 1, kGridCols, kGridRows});
    for (auto _ : state) {
        TRMCellPropForm form;
        form.ParentGrid = &grid;
        form.show();
        benchmark::DoNotOptimize(form.lstFontName->count());
    }
}
BENCHMARK(BM_ZzCellDialogOpen)->Unit(benchmark::kMillisecond);

void BM_ZzCellDialogApply(benchmark::State& state)
{
    TLoadedGridReport loaded;
    TRMGridEx& grid = loaded.Grid();
    grid.SetSelection({1, 1, kGridCols, kGridRows});
    for (auto _ : state) {
        state.PauseTiming();
        TRMCellPropForm form;
        form.ParentGrid = &grid;
        form.show();
        form.btnBorderAll->click();
        form.lstFontStyle->setCurrentRow(2);
        state.ResumeTiming();
        form.btnOK->click();
        state.PauseTiming();
        benchmark::DoNotOptimize(form.isVisible());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ZzCellDialogApply)->Unit(benchmark::kMillisecond);

void BM_ZzCellApplyFloor(benchmark::State& state)
{
    TLoadedGridReport loaded;
    TRMGridEx& grid = loaded.Grid();
    platform::TFont font;
    font.SetStyle(platform::fsBold);
    for (auto _ : state) {
        for (int row = 1; row <= kGridRows; ++row)
            for (int col = 1; col <= kGridCols; ++col) {
                TRMCellInfo& cell = *grid.Cells(col, row);
                if (cell.StartRow() != row || cell.StartCol() != col)
                    continue;
                cell.SetHAlign(TRMHAlign::rmhLeft);
                cell.SetVAlign(TRMVAlign::rmvTop);
                cell.SetFont(&font);
                TRMView& view = *cell.View();
                for (TRMFrameLine* line : {view.TopFrame(), view.BottomFrame(), view.LeftFrame(), view.RightFrame()}) {
                    line->SetVisible(true);
                    line->SetColor(platform::clBlack);
                    line->SetspWidth(1);
                    line->SetStyle(platform::TPenStyle::psSolid);
                    line->SetDoubleFrame(false);
                }
            }
        grid.InvalidateGrid();
    }
}
BENCHMARK(BM_ZzCellApplyFloor)->Unit(benchmark::kMillisecond);

// The report master's build of a tree of depth 3 with 100 leaves (ten
// groups of two sub-groups of five columns), beside the load of the grid
// page it made, in the same run (--benchmark_filter='BM_ZzReportMaster').
void BuildMasterTree(TRMTree& tree)
{
    for (int g = 0; g < 10; ++g) {
        TRMTreeNode* group = tree.AddChild(nullptr, QString());
        group->ColumnInfo()->SetTitleCaption(QStringLiteral("组%1").arg(g));
        for (int s = 0; s < 2; ++s) {
            TRMTreeNode* sub = tree.AddChild(group, QString());
            sub->ColumnInfo()->SetTitleCaption(QStringLiteral("分%1").arg(s));
            for (int c = 0; c < 5; ++c) {
                TRMColumnInfo& leaf = *tree.AddChild(sub, QString())->ColumnInfo();
                leaf.SetTitleCaption(QStringLiteral("列%1").arg(c));
                leaf.SetDataFieldName(QStringLiteral("field%1").arg(c));
                leaf.SetWidth(60);
            }
        }
    }
}

void BM_ZzReportMasterCreate(benchmark::State& state)
{
    RegisterGridPages();
    TRMGridReportMaster master(nullptr);
    BuildMasterTree(*master.ReportDataTree());
    for (auto _ : state)
        benchmark::DoNotOptimize(master.CreateReport());
}
BENCHMARK(BM_ZzReportMasterCreate)->Unit(benchmark::kMillisecond);

void BM_ZzReportMasterPageLoad(benchmark::State& state)
{
    RegisterGridPages();
    TRMGridReportMaster master(nullptr);
    BuildMasterTree(*master.ReportDataTree());
    master.CreateReport();
    platform::TMemoryStream saved;
    master.Report()->SaveToStream(saved);
    const QByteArray bytes = saved.Bytes();
    for (auto _ : state) {
        TRMGridReport report(nullptr);
        report.SetShowErrorMsg(false);
        platform::TMemoryStream stream(bytes);
        benchmark::DoNotOptimize(report.LoadFromStream(stream));
    }
}
BENCHMARK(BM_ZzReportMasterPageLoad)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// --- the grid page editor ------------------------------------------------------------

void StartEditors()
{
    static const bool started = [] {
        RMClassUnitInit();
        zsLibraryAdaptersStartup();
        RMCoreStartup();
        RMPreviewStartup();
        RMDesignerStartup();
        RMGridReportStartup();
        return true;
    }();
    (void)started;
}

// The designer window over the 200 by 50 grid report, shown on its other
// page.
struct TGridDesignerWindow {
    TGridDesignerWindow()
    {
        StartEditors();
        report = new TRMGridReport(&owner);
        platform::TMemoryStream in(bench::MadeOnce<GridReportBytes>(0));
        report->LoadFromStream(in);
        window = std::make_unique<TRMDesignerForm>(*report);
        report->Designer = window.get();
        RMSetCurrentDesigner(window.get());
        window->FormShow();
        // Showing the window puts the data page first.
        for (int p = 0; p < report->Pages().Count(); ++p)
            if (dynamic_cast<TRMGridReportPage*>(report->Pages().Pages(p)) != nullptr)
                gridPage = p;
        window->resize(1600, 1000);
        window->show();
        otherPage = gridPage == 0 ? 1 : 0;
        window->SetCurPage(otherPage);
        QApplication::processEvents();
    }
    ~TGridDesignerWindow()
    {
        window->SetModified(false);
        window.reset();
        RMSetCurrentDesigner(nullptr);
    }
    TRMGridReportPageEditor* Editor() const { return dynamic_cast<TRMGridReportPageEditor*>(window->PageEditor()); }
    // Shows the grid page and waits for its grid's first paint; false when
    // no grid page editor shows it.
    bool ShowGridPage()
    {
        window->SetCurPage(gridPage);
        TRMGridReportPageEditor* editor = Editor();
        if (editor == nullptr || editor->Grid() == nullptr)
            return false;
        editor->GridControl()->viewport()->repaint();
        return true;
    }

    platform::TComponent owner{nullptr};
    TRMGridReport* report = nullptr;
    int gridPage = -1;
    // The report's other page, shown before the grid page.
    int otherPage = 0;
    std::unique_ptr<TRMDesignerForm> window;
};

void BM_ZzGridEditorSwitch(benchmark::State& state)
{
    TGridDesignerWindow shown;
    for (auto _ : state) {
        if (!shown.ShowGridPage()) {
            QString why = QStringLiteral("no grid page editor: page %1, shown %2, pages")
                              .arg(shown.gridPage)
                              .arg(shown.window->Page != nullptr ? shown.window->Page->ClassName() : QString());
            for (int p = 0; p < shown.report->Pages().Count(); ++p)
                why += QLatin1Char(' ') + shown.report->Pages().Pages(p)->ClassName();
            const std::string text = why.toStdString();
            state.SkipWithError(text.c_str());
            break;
        }
        state.PauseTiming();
        shown.window->SetCurPage(shown.otherPage);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ZzGridEditorSwitch)->Unit(benchmark::kMillisecond)->UseRealTime();

// Bold on and off over the cells of the first state.range(0) columns, each
// one command with its undo step; its undo and redo timed apart. 45 columns
// hold 2,070 cells (counter cells), about as many objects as the first
// engine's snapshot saves (2,000 text objects in 20 bands).
void BM_ZzGridEditorFormat(benchmark::State& state)
{
    const int cols = int(state.range(0));
    TGridDesignerWindow shown;
    if (!shown.ShowGridPage()) {
        state.SkipWithError("no grid page editor");
        return;
    }
    TRMDesignerForm& window = *shown.window;
    TRMGridReportPageEditor& editor = *shown.Editor();
    editor.Grid()->SetSelection({1, 1, cols, kGridRows});
    editor.GridClick();
    TRMToolbarButton* bold = editor.Bars()->ToolbarEdit->btnFontBold;
    double commandMs = 0, undoMs = 0, redoMs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        window.DoClick(bold);
        const double command = double(timer.nsecsElapsed()) / 1e6;
        timer.start();
        window.Undo();
        const double undo = double(timer.nsecsElapsed()) / 1e6;
        timer.start();
        window.Redo();
        const double redo = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(command / 1e3);
        commandMs += command;
        undoMs += undo;
        redoMs += redo;
        state.PauseTiming();
        window.ClearUndoBuffer();
        window.ClearRedoBuffer();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["command_ms"] = commandMs / n;
    state.counters["undo_ms"] = undoMs / n;
    state.counters["redo_ms"] = redoMs / n;
    int selected = 0;
    RMWalkTopLeftCells(*editor.Grid(), [&](TRMCellInfo& cell) {
        if (cell.View() != nullptr && cell.View()->Selected)
            ++selected;
    });
    state.counters["cells"] = selected;
}
BENCHMARK(BM_ZzGridEditorFormat)
    ->Arg(kGridCols)
    ->Arg(45)
    ->ArgName("cols")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace
