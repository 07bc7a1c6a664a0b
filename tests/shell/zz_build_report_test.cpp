#include "platform/widgets/dialogs.h"
#include "platform/runtime/scope_guards.h"
#include "shell/main_window.h"
#include "shell/program_startup.h"
#include "prepared_dump.h"
#include "printer_system_fake.h"
#include "quiet_shell_prompts.h"
#include "spreadsheet_reader.h"
#include "test_support.h"
#include "zivurozuzidev/core/engine/printers.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/gridreport/model/grid_report_page.h"
#include "zivurozuzidev/objects/cells/diagonal_view.h"
#include "zivurozuzidev/objects/cross/cross_tab.h"
#include "zivurozuzidev/preview/exports/pdf_export.h"
#include "zivurozuzidev/preview/exports/xls_export.h"
#include "zz_null_designer.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

// The seed template, opened as the main window opens it (the letter
// datasets bound to the sample rows after loading), builds pages that hold
// the sample rows: its band page, and its grid page turned into bands.
namespace {

using namespace shell;
using namespace zivurozuzidev;

class SilentBoxes : public platform::TPromptService {
public:
    int MessageBox(const QString& text, const QString&, quint32) override
    {
        boxes << text;
        return platform::IDOK;
    }
    QStringList boxes;
};

struct TBuilt {
    bool prepared = false;
    // Where the built pages go as PDF files: printed (text kept) and
    // exported (pages as pictures); none when empty.
    QString printedPdf;
    QString exportedPdf;
    // Where the built pages go as a spreadsheet; none when empty.
    QString exportedXls;
    QString error;
    // A line per prepared page: its objects' texts.
    QStringList pages;
    // Run on the report before it builds, when set.
    std::function<void(TRMReport&)> change;
    // The prepared pages, object by object (prepared_dump.h).
    QString dump;
};

// Builds the report it is given, as the designer's preview does.
class TBuildingDesigner : public testsupport::ZzNullDesigner {
public:
    TBuildingDesigner(TRMReport& report, TBuilt& built) : report_(report), built_(built) {}
    int ShowModal() override
    {
        report_.SetShowProgress(false);
        if (built_.change)
            built_.change(report_);
        built_.prepared = report_.PrepareReport();
        built_.error = report_.ErrorMsg();
        built_.dump = zztest::DumpPreparedPages(&report_);
        TRMEndPages* pages = report_.EndPages();
        for (int p = 0; p < pages->Count(); ++p) {
            TRMEndPage* page = pages->Pages(p);
            page->StreamToObjects(&report_, false);
            QStringList texts;
            for (int i = 0; page->Page() != nullptr && i < page->Page()->Count(); ++i)
                if (const platform::TStrings* memo = page->Page()->Objects(i)->Memo())
                    texts << memo->Text().trimmed();
            page->RemoveCachePage();
            built_.pages << texts.join(QLatin1Char(' '));
        }
        if (built_.prepared && !built_.printedPdf.isEmpty()) {
            report_.ReportPrinter()->SetFileName(built_.printedPdf);
            report_.PrintPreparedReport(QString(), 1, rmppAll, true);
            report_.ReportPrinter()->SetFileName(QString());
        }
        if (built_.prepared && !built_.exportedPdf.isEmpty()) {
            TRMllPDFExport pdf(nullptr);
            report_.ExportTo(&pdf, built_.exportedPdf);
        }
        if (built_.prepared && !built_.exportedXls.isEmpty()) {
            TRMXLSExport xls(nullptr);
            xls.SetShowDialog(false);
            xls.SetShowAfterExport(false);
            report_.ExportTo(&xls, built_.exportedXls);
        }
        return platform::mrOk;
    }

private:
    TRMReport& report_;
    TBuilt& built_;
};

// Lays out a program folder exe holding the seed template and its sample
// rows at path, as the program keeps them.
bool CopySeed(const QString& exe, const QString& path)
{
    QDir().mkpath(exe + "report/zivurozuzidev");
    testsupport::WriteFileBytes(exe + "config.ini", "[config]\n");
    const QString seed = QStringLiteral(KELVORA_SOURCE_DIR "/src/app/seed/");
    return QFile::copy(seed + "test.rls", path) && QFile::copy(seed + "test.rls.data", path + ".data");
}

// Starts the program on the template at path from its command line, as
// main does; its designer builds the report into built.
void BuildFromCommandLine(const QString& exe, const QString& path, TBuilt& built)
{
    const TRMDesignerClass previousClass = RMDesignerClass();
    RMSetDesignerClass([&built](TRMReport& report) { return std::make_unique<TBuildingDesigner>(report, built); });
    const platform::TScopeExit restoreDesigner([&previousClass] { RMSetDesignerClass(previousClass); });
    ShellServices services;
    services.prompts = std::make_unique<shelltest::QuietShellPrompts>();
    services.exitProcess = [](int) {};
    TfrmMain main(ShellEnvironment{exe, {QStringLiteral("zivurozuzidev"), path}}, std::move(services));
    main.show();
    main.Timer_showreportTimer();
}

} // namespace

TEST(ZzBuildReport, TheSeedTemplateBuildsPagesHoldingTheSampleRows)
{
    ProgramStartup();
    const platform::TScopeExit shutdown([] { ProgramShutdown(); });
    auto boxes = std::make_unique<SilentBoxes>();
    SilentBoxes* recorded = boxes.get();
    auto previous = platform::SetPromptService(std::move(boxes));
    const platform::TScopeExit restorePrompts([&] { platform::SetPromptService(std::move(previous)); });

    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("bin/"));
    const QString path = exe + "report/zivurozuzidev/test.rls";
    ASSERT_TRUE(CopySeed(exe, path));

    TBuilt built;
    const TRMDesignerClass previousClass = RMDesignerClass();
    RMSetDesignerClass([&built](TRMReport& report) { return std::make_unique<TBuildingDesigner>(report, built); });
    const platform::TScopeExit restoreDesigner([&previousClass] { RMSetDesignerClass(previousClass); });
    ShellServices services;
    auto prompts = std::make_unique<shelltest::QuietShellPrompts>();
    shelltest::QuietShellPrompts* shown = prompts.get();
    services.prompts = std::move(prompts);
    QList<int> exitCodes;
    services.exitProcess = [&exitCodes](int code) { exitCodes << code; };
    {
        TfrmMain main(ShellEnvironment{exe, {QStringLiteral("zivurozuzidev"), path}}, std::move(services));
        main.show();
        main.Timer_showreportTimer();
        // The window owns the prompts: read them while it lives.
        EXPECT_TRUE(shown->messages.isEmpty()) << shown->messages.join('\n').toStdString();
    }

    EXPECT_TRUE(built.prepared) << built.error.toStdString();
    ASSERT_EQ(built.pages.size(), 2);
    // Name, quantity and price of each sample row (the second has no price),
    // then the page footer with the page's number.
    EXPECT_TRUE(built.pages[0].startsWith(QStringLiteral("示例 2 1.5 sample 3  "))) << built.pages[0].toStdString();
    EXPECT_EQ(built.pages[0].simplified(), QStringLiteral("示例 2 1.5 sample 3 1"));
    // The grid page: its caption, its heading row and a row per record.
    EXPECT_EQ(built.pages[1].simplified(), QStringLiteral("网格报表示例 名称 数量 单价 示例 2 1.5 sample 3"));
    EXPECT_TRUE(recorded->boxes.isEmpty()) << recorded->boxes.join('\n').toStdString();
    EXPECT_EQ(exitCodes, QList<int>{0});
}

// A sub-report moved into the seed's master band, as the palette makes it
// (a new grid page, its first cell a text and its second the record's
// name), runs at every record where it stands in the band: each record's
// name lies in its own row, the cells keep their places beside one another
// from the object's left, and the next record starts below the sub-report.
// The page footer prints once, where it stands, also in the printed PDF
// and the spreadsheet as their readers see them.
TEST(ZzBuildReport, ASubReportInTheMasterBandPrintsAtEachRecordWhereItStands)
{
    ProgramStartup();
    const platform::TScopeExit shutdown([] { ProgramShutdown(); });
    auto previous = platform::SetPromptService(std::make_unique<SilentBoxes>());
    const platform::TScopeExit restorePrompts([&] { platform::SetPromptService(std::move(previous)); });
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("bin/"));
    const QString path = exe + "report/zivurozuzidev/test.rls";
    ASSERT_TRUE(CopySeed(exe, path));

    testsupport::FileWritingPrinterSystem system;
    system.AddA4Printer(QStringLiteral("Office"), 300);
    RMSetPrinterSystem(&system);
    const platform::TScopeExit restorePrinters([] { RMSetPrinterSystem(nullptr); });
    TBuilt built;
    built.printedPdf = dir.filePath(QStringLiteral("printed.pdf"));
    built.exportedXls = dir.filePath(QStringLiteral("exported.xls"));
    qint32 bandTop = 0, bandHeight = 0, subLeft = 0, subTop = 0, nameTop = 0;
    // The objects of the page footer with their designed left.
    QMap<QString, qint32> footer;
    built.change = [&](TRMReport& report) {
        auto* page = dynamic_cast<TRMReportPage*>(report.Pages().FindPage(QStringLiteral("Page1")));
        ASSERT_NE(page, nullptr);
        for (int i = 0; i < page->Count(); ++i) {
            const auto* band = dynamic_cast<const TRMBand*>(page->Objects(i));
            if (band == nullptr || band->BandType() != TRMBandType::rmbtPageFooter)
                continue;
            for (int k = 0; k < page->Count(); ++k)
                if (const auto* view = dynamic_cast<const TRMView*>(page->Objects(k));
                    view != nullptr && !view->IsBand() && view->nmTop() >= band->nmTop() &&
                    view->nmTop() + view->nmHeight() <= band->nmTop() + band->nmHeight())
                    footer.insert(view->Name(), view->nmLeft());
        }
        ASSERT_FALSE(footer.isEmpty());
        auto* band = dynamic_cast<TRMView*>(page->FindObject(QStringLiteral("MasterData1")));
        ASSERT_NE(band, nullptr);
        bandTop = band->nmTop();
        bandHeight = band->nmHeight();
        auto* name = dynamic_cast<TRMView*>(page->FindObject(QStringLiteral("Memo_name")));
        ASSERT_NE(name, nullptr);
        nameTop = name->nmTop() - bandTop;
        auto* sub = static_cast<TRMSubReportView*>(page->AddObject(std::make_unique<TRMSubReportView>()));
        sub->CreateName(&report);
        auto* grid = dynamic_cast<TRMGridReportPage*>(report.AddReportPage());
        ASSERT_NE(grid, nullptr);
        grid->ChangePaper(page->PageSize(), page->PageWidth(), page->PageHeight(), page->PageBin(),
                          page->PageOrientation());
        for (const TRMPageMarginIndex side : {pmLeft, pmTop, pmRight, pmBottom})
            grid->SetspMargin(side, page->spMargin(side));
        grid->CreateName(true);
        sub->SubPage = report.Pages().Count() - 1;
        sub->SetspBounds(500, band->spTop() + 2, 36, band->spHeight() - 4);
        subLeft = sub->nmLeft();
        subTop = sub->nmTop() - bandTop;
        grid->Grid()->Cells(1, 1)->SetText(QStringLiteral("品名"));
        grid->Grid()->Cells(2, 1)->SetText(QStringLiteral("[A.\"name\"]"));
    };
    BuildFromCommandLine(exe, path, built);
    ASSERT_TRUE(built.prepared) << built.error.toStdString();
    // The records' tops: each record's band, where its name memo stands.
    struct TObject {
        QString name;
        qint32 left, top, width, height;
        QString text;
    };
    std::vector<TObject> objects;
    int page = 0;
    for (const QString& line : built.dump.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char(' '));
        if (f[0] == QLatin1String("page")) {
            page = f[1].toInt();
            continue;
        }
        if (page == 1 && f.size() >= 7)
            objects.push_back({f[1], f[2].toInt(), f[3].toInt(), f[4].toInt(), f[5].toInt(), f.mid(6).join(' ')});
    }
    std::vector<qint32> rows;
    for (const TObject& o : objects)
        if (o.name == QLatin1String("Memo_name"))
            rows.push_back(o.top);
    ASSERT_EQ(rows.size(), 2u) << built.dump.toStdString();
    const QString names[] = {QStringLiteral("示例"), QStringLiteral("sample")};
    qint32 lowest = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(r);
        const qint32 start = rows[r] - nameTop + subTop;
        std::vector<const TObject*> cells;
        for (const TObject& o : objects)
            if (o.left >= subLeft && o.top >= start && (r + 1 == rows.size() || o.top < rows[r + 1]))
                cells.push_back(&o);
        // The grid's five rows of nine cells; the first two hold text.
        ASSERT_GE(cells.size(), 45u) << built.dump.toStdString();
        const auto at = [&](const QString& text) -> const TObject* {
            for (const TObject* o : cells)
                if (o->text == text)
                    return o;
            return nullptr;
        };
        const TObject* label = at(QStringLiteral("品名"));
        const TObject* name = at(names[r]);
        ASSERT_NE(label, nullptr) << built.dump.toStdString();
        ASSERT_NE(name, nullptr) << built.dump.toStdString();
        EXPECT_EQ(label->top, start);
        EXPECT_EQ(name->top, start);
        EXPECT_EQ(label->left, subLeft);
        EXPECT_EQ(name->left, label->left + label->width);
        for (const TObject* o : cells)
            lowest = std::max(lowest, o->top + o->height);
        // The next record starts below the sub-report's grid.
        if (r + 1 < rows.size()) {
            EXPECT_GE(rows[r + 1], lowest);
        }
    }
    EXPECT_GT(lowest - (rows.back() - nameTop), bandHeight);

    QStringList footerPrints;
    for (const TObject& o : objects)
        if (footer.contains(o.name))
            footerPrints << QStringLiteral("%1 %2").arg(o.name).arg(o.left);
    QStringList designed;
    for (auto it = footer.cbegin(); it != footer.cend(); ++it)
        designed << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    footerPrints.sort();
    EXPECT_EQ(footerPrints, designed) << built.dump.toStdString();

    // The footer's page number is the last line of the printed page, alone.
    int exitCode = -1;
    const QString text = testsupport::RunTool(QStringLiteral("pdftotext"),
                                              {QStringLiteral("-layout"), QStringLiteral("-f"), QStringLiteral("1"),
                                               QStringLiteral("-l"), QStringLiteral("1"), built.printedPdf,
                                               QStringLiteral("-")},
                                              &exitCode);
    ASSERT_EQ(exitCode, 0);
    QStringList printed;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (const QString words = QString(line).remove(QLatin1Char('\f')).simplified(); !words.isEmpty())
            printed << words;
    ASSERT_FALSE(printed.isEmpty());
    EXPECT_EQ(printed.last(), QStringLiteral("1")) << text.toStdString();
    // And the spreadsheet's last row.
    if (testsupport::SsconvertAvailable()) {
        const testsupport::SsconvertRun csv = testsupport::SsconvertSheetsToCsv(built.exportedXls);
        ASSERT_TRUE(csv.ok) << csv.messages.toStdString();
        ASSERT_FALSE(csv.outputs.isEmpty());
        // The cells of the sheet's last row that holds any.
        QStringList cells;
        for (const QString& row : csv.outputs.first().split(QLatin1Char('\n'))) {
            QStringList filled;
            for (const QString& cell : row.split(QLatin1Char(',')))
                if (const QString value = QString(cell).remove(QLatin1Char('"')).trimmed(); !value.isEmpty())
                    filled << value;
            if (!filled.isEmpty())
                cells = filled;
        }
        EXPECT_EQ(cells, QStringList{QStringLiteral("1")}) << csv.outputs.first().toStdString();
    }
}

// The seed template opened by the program from its command line, built
// over its sample rows, printed to a PDF file and exported as one: both
// files pass qpdf's check, and the printed one's text holds the grid page's
// caption, headings and rows.
TEST(ZzBuildReport, TheSeedsGridPagePrintsAndExportsToPdf)
{
    ProgramStartup();
    const platform::TScopeExit shutdown([] { ProgramShutdown(); });
    auto previous = platform::SetPromptService(std::make_unique<SilentBoxes>());
    const platform::TScopeExit restorePrompts([&] { platform::SetPromptService(std::move(previous)); });
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("bin/"));
    const QString path = exe + "report/zivurozuzidev/test.rls";
    ASSERT_TRUE(CopySeed(exe, path));

    testsupport::FileWritingPrinterSystem system;
    system.AddA4Printer(QStringLiteral("Office"), 300);
    RMSetPrinterSystem(&system);
    const platform::TScopeExit restorePrinters([] { RMSetPrinterSystem(nullptr); });
    TBuilt built;
    built.printedPdf = dir.filePath(QStringLiteral("printed.pdf"));
    built.exportedPdf = dir.filePath(QStringLiteral("exported.pdf"));
    BuildFromCommandLine(exe, path, built);
    ASSERT_TRUE(built.prepared) << built.error.toStdString();
    for (const QString& pdf : {built.printedPdf, built.exportedPdf}) {
        int exitCode = -1;
        const QString check = testsupport::RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &exitCode);
        EXPECT_EQ(exitCode, 0) << pdf.toStdString() << ": " << check.toStdString();
    }
    int exitCode = -1;
    QString text = testsupport::RunTool(QStringLiteral("pdftotext"),
                                        {QStringLiteral("-layout"), built.printedPdf, QStringLiteral("-")}, &exitCode);
    ASSERT_EQ(exitCode, 0);
    text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    for (const QString& expected : {QStringLiteral("网格报表示例"), QStringLiteral("名称"), QStringLiteral("单价"),
                                    QStringLiteral("示例 2 1.5"), QStringLiteral("sample 3")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " missing from: " << text.toStdString();
}

// The add-in objects' templates of the test data, opened by the program from
// the command line with their sample rows: every object builds, one per row.
TEST(ZzBuildReport, TemplatesWithAddInObjectsBuildOverTheirSampleRows)
{
    ProgramStartup();
    const platform::TScopeExit shutdown([] { ProgramShutdown(); });
    auto boxes = std::make_unique<SilentBoxes>();
    SilentBoxes* recorded = boxes.get();
    auto previous = platform::SetPromptService(std::move(boxes));
    const platform::TScopeExit restorePrompts([&] { platform::SetPromptService(std::move(previous)); });
    struct TRow {
        const char* file;
        // What a page shows, object by object, for each sample row.
        QStringList rows;
    };
    const TRow rows[] = {
        {"barcodes.rls",
         {QStringLiteral("KV-1001 KV-1001 590123412345 590123412345"),
          QStringLiteral("KV-2002 KV-2002 400638133393 400638133393"), QStringLiteral("条码 条码 12A 12A")}},
        {"small_objects.rls",
         {QStringLiteral("项目;月份 1234.5 1 办公用品"), QStringLiteral("项目;月份 12.349 0 差旅费"),
          QStringLiteral("项目;月份 -5 0 未定")}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.file);
        QTemporaryDir dir;
        const QString exe = dir.filePath(QStringLiteral("bin/"));
        QDir().mkpath(exe + "report/zivurozuzidev");
        testsupport::WriteFileBytes(exe + "config.ini", "[config]\n");
        const QString source = QStringLiteral(KELVORA_SOURCE_DIR "/tests/data/zivurozuzidev/objects/") +
                               QString::fromLatin1(row.file);
        const QString path = exe + "report/zivurozuzidev/" + QString::fromLatin1(row.file);
        ASSERT_TRUE(QFile::copy(source, path));
        ASSERT_TRUE(QFile::copy(source + ".data", path + ".data"));

        TBuilt built;
        RMSetDesignerClass(
            [&built](TRMReport& report) { return std::make_unique<TBuildingDesigner>(report, built); });
        const platform::TScopeExit noDesigner([] { RMSetDesignerClass({}); });
        ShellServices services;
        services.prompts = std::make_unique<shelltest::QuietShellPrompts>();
        services.exitProcess = [](int) {};
        {
            TfrmMain main(ShellEnvironment{exe, {QStringLiteral("zivurozuzidev"), path}}, std::move(services));
            EXPECT_EQ(main.RMDiagonalObject1->Name(), QStringLiteral("RMDiagonalObject1"));
            EXPECT_EQ(main.RMCrossObject1->Name(), QStringLiteral("RMCrossObject1"));
            main.show();
            main.Timer_showreportTimer();
        }
        EXPECT_TRUE(built.prepared) << built.error.toStdString();
        ASSERT_EQ(built.pages.size(), 1);
        EXPECT_EQ(built.pages[0].simplified(), row.rows.join(QLatin1Char(' ')));
    }
    EXPECT_TRUE(recorded->boxes.isEmpty()) << recorded->boxes.join('\n').toStdString();
}
