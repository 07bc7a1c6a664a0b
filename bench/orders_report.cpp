/*
 * Builds one orders list in two report engines and measures building and printing it against a
 * floor, the bare database, compression or PDF work the job cannot avoid. The rows come from a
 * generator script that fills a temporary folder once, and later steps find its files there by row
 * count. Measured builds and prints run in child processes, which hand their figures back as one
 * line of blank-separated fields in a result file. The parent deletes that file before each child
 * starts, reads it afterwards, and turns the fields into benchmark counters. Output that fails its
 * check is reported as an error in place of figures.
 */
#include "orders_report.h"

#include "child_process.h"
#include "vd_orders_report.h"

#include "platform/data/sqlite_query.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/exports/export_texts.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/objects/objects_startup.h"
#include "vizadivive/script/binding_modules.h"
#include "vizadivive/script/script_languages.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/dot_matrix.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <zlib.h>

namespace bench {

using namespace vizadivive;

// The work hangs on the initialiser of a local static, so the first call runs it and later calls
// return at once. C++ also makes concurrent first callers wait until it has finished.
void StartReportModules()
{
    static const bool started = [] {
        fsInitializeScriptLanguages();
        fsInitializeBindingModules();
        frxModelStartup();
        frxEngineStartup();
        frxObjectsStartup();
        frxExportsStartup();
        return true;
    }();
    (void)started;
}

QString OrdersSourceFolder()
{
    QStringList candidates;
    // The environment variable goes in first and so wins over the built-in places, but a folder
    // without the generator is passed over like any other.
    if (const char* dir = std::getenv("KELVORA_ORDERS_DIR"))
        candidates << QString::fromLocal8Bit(dir);
    // The shared folder beside the project first; the copy in the project
    // serves where it is missing (a fresh clone on the CI machine).
    candidates << QStringLiteral(KELVORA_SOURCE_DIR "/../shared/bench/orders")
               << QStringLiteral(KELVORA_SOURCE_DIR "/../../shared/bench/orders")
               << QStringLiteral(KELVORA_SOURCE_DIR "/bench/orders");
    // The presence of gen_data.py decides whether a folder counts. VerifyOrdersPdf later takes
    // verify_pdf.py from the folder chosen here.
    for (const QString& dir : candidates) {
        if (QFileInfo::exists(QDir(dir).filePath(QStringLiteral("gen_data.py"))))
            return dir;
    }
    return {};
}

// For 10000 rows and the suffix "db" this gives orders_10000.db inside folder.
QString OrdersFile(const QString& folder, int rows, const char* suffix)
{
    return QDir(folder).filePath(QStringLiteral("orders_%1.%2").arg(rows).arg(QLatin1String(suffix)));
}

QString OrdersDataFolder(int rows)
{
    const QString folder = QDir::temp().filePath(QStringLiteral("kelvora-orders"));
    // The .db file stands for the whole set of generated files. While it exists the generator is
    // not run again, so delete it after changing the generator.
    if (QFileInfo::exists(OrdersFile(folder, rows, "db")))
        return folder;
    const QString source = OrdersSourceFolder();
    if (source.isEmpty())
        return {};
    QDir().mkpath(folder);
    QProcess generator;
    generator.setStandardOutputFile(QProcess::nullDevice());
    generator.start(QStringLiteral("python3"),
                    {QDir(source).filePath(QStringLiteral("gen_data.py")), folder, QString::number(rows)});
    // Minus one waits without a time limit; the default of 30 seconds could cut off a large row
    // count.
    generator.waitForFinished(-1);
    // The file test also catches a generator that never started or that ended normally without
    // writing the database.
    const bool made = generator.exitStatus() == QProcess::NormalExit && generator.exitCode() == 0
        && QFileInfo::exists(OrdersFile(folder, rows, "db"));
    return made ? folder : QString();
}

// A file that cannot be opened reads the same as an empty one. Callers that parse a result file
// notice either case by its having too few fields.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void BuildOrdersTemplate(TfrxReport& report, TfrxDataSet* orders)
{
    vdtest::BuildOrdersTemplate(report, orders);
}

namespace {

// A text object at a character cell, columns wide and one row high.
TfrxDMPMemoView* DmpText(TfrxBand* band, const QString& text, int column, int columns, int row = 0)
{
    // Positions are given in character cells: column 8, 22 columns wide, in row 2 becomes a left
    // of 8 character widths, a top of 2 character heights and a width of 22 character widths. The
    // pointer is returned for further settings, not for the caller to delete.
    auto* memo = new TfrxDMPMemoView(band);
    memo->CreateUniqueName();
    memo->SetBounds(column * frxCharWidth, row * frxCharHeight, columns * frxCharWidth, frxCharHeight);
    memo->SetWordWrap(false);
    memo->SetText(text);
    return memo;
}

} // namespace

void BuildDotMatrixOrdersTemplate(TfrxReport& report, TfrxDataSet* orders)
{
    report.SetDotMatrixReport(true);
    auto* page = new TfrxDMPPage(&report);
    page->SetName(QStringLiteral("Page1"));
    page->SetDefaults();
    // Character columns of the five fields, the last one's right edge at 78.
    const int columns[] = {0, 8, 30, 46, 58, 78};
    // Has to agree with the last entry of columns, since all four bands take this width.
    const double width = 78 * frxCharWidth;

    auto* header = new TfrxPageHeader(page);
    header->SetName(QStringLiteral("PageHeader1"));
    // Three character rows: the title in row 0, an empty row 1 and the captions in row 2.
    header->SetBounds(0, 0, width, 3 * frxCharHeight);
    DmpText(header, QStringLiteral("Orders list"), 0, 78)->SetFontStyle(fsxBold);
    const QStringList captions = {QStringLiteral("Id"), QStringLiteral("Customer"), QStringLiteral("City"),
                                  QStringLiteral("Amount"), QStringLiteral("Created")};
    // Each width is the distance to the next edge, which is why five fields need six entries:
    // Customer runs from 8 to 30 and is 22 columns wide.
    for (int i = 0; i < 5; ++i)
        DmpText(header, captions[i], columns[i], columns[i + 1] - columns[i], 2);

    auto* data = new TfrxMasterData(page);
    data->SetName(QStringLiteral("MasterData1"));
    // The bands are laid out in rows without overlapping: header 0 to 3, data 5 to 6, summary 8 to
    // 9 and footer 10 to 11.
    data->SetBounds(0, 5 * frxCharHeight, width, frxCharHeight);
    data->SetDataSet(orders);
    const QStringList fields = {QStringLiteral("id"), QStringLiteral("customer"), QStringLiteral("city"),
                                QStringLiteral("amount"), QStringLiteral("created")};
    for (int i = 0; i < 5; ++i) {
        // For i = 1 the text becomes [orders."customer"], so the word before the dot must stay the
        // name of the report's dataset.
        TfrxDMPMemoView* field = DmpText(data, QStringLiteral("[orders.\"%1\"]").arg(fields[i]), columns[i],
                                         columns[i + 1] - columns[i]);
        // Index 3 is the amount. Two decimals and right alignment line up the decimal points, with
        // 1234.5 shown as 1234.50.
        if (i == 3) {
            field->DisplayFormat()->SetKind(TfrxFormatKind::fkNumeric);
            field->DisplayFormat()->SetFormatStr(QStringLiteral("%2.2f"));
            field->SetHAlign(TfrxHAlign::haRight);
        }
    }

    auto* footer = new TfrxPageFooter(page);
    footer->SetName(QStringLiteral("PageFooter1"));
    footer->SetBounds(0, 10 * frxCharHeight, width, frxCharHeight);
    DmpText(footer, QStringLiteral("Page [Page#]"), 0, 78)->SetHAlign(TfrxHAlign::haRight);

    auto* summary = new TfrxReportSummary(page);
    summary->SetName(QStringLiteral("ReportSummary1"));
    summary->SetBounds(0, 8 * frxCharHeight, width, frxCharHeight);
    // The sum names the data band it runs over, so renaming MasterData1 above means changing this
    // text too.
    DmpText(summary, QStringLiteral("Total amount: [SUM(<orders.\"amount\">,MasterData1)]"), 0, 78);
}

OrdersReport::OrdersReport(const QString& database, bool dotMatrix)
    : connection_(std::make_unique<platform::TSQLiteConnection>())
{
    connection_->SetDatabase(database);
    // Fills query_, orders_ and report_, which are still empty pointers here, so it has to come
    // before either template is built on them.
    vdtest::OpenOrdersReport(*connection_, query_, orders_, report_);
    if (dotMatrix)
        BuildDotMatrixOrdersTemplate(*report_, orders_.get());
    else
        BuildOrdersTemplate(*report_, orders_.get());
}

// Defaulted here and not in the header because the header only declares the types held by the
// unique_ptr members, and deleting them needs their full definitions. Members go in reverse order
// of declaration: the report first, then its dataset, the query and the connection.
OrdersReport::~OrdersReport() = default;

QString ZzOrdersDatabase(int rows)
{
    const QString folder = OrdersDataFolder(rows);
    if (folder.isEmpty())
        return {};
    const QString file = QDir(folder).filePath(QStringLiteral("zz_orders_%1.db").arg(rows));
    if (QFileInfo::exists(file))
        return file;
    // The copy is made under a temporary name and renamed when complete, so an interrupted run
    // does not leave a half-filled file that the test above would accept. A leftover .part is
    // removed first, as its existing table would make the create statement fail.
    const QString building = file + QStringLiteral(".part");
    QFile::remove(building);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(building).constData(), &db);
    // Attaching the generator's file as "source" lets a single insert statement copy the rows
    // between the two databases inside SQLite.
    const QByteArray attach = "attach database '" + QFile::encodeName(OrdersFile(folder, rows, "db")) + "' as source";
    sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "create table orders(id INTEGER, customer NVARCHAR(40), city NVARCHAR(40), amount FLOAT, "
                 "created DATETIME)",
                 nullptr, nullptr, nullptr);
    // The time is appended to fit the DATETIME column: 2024-01-05 becomes 2024-01-05 00:00:00.
    const int rc = sqlite3_exec(db,
                                "insert into orders select id, customer, city, amount, created || ' 00:00:00' "
                                "from source.orders",
                                nullptr, nullptr, nullptr);
    // Closed before the rename, since some platforms refuse to rename an open file.
    sqlite3_close(db);
    if (rc != SQLITE_OK || !QFile::rename(building, file))
        return {};
    return file;
}

double OrdersFloorSeconds(const QString& folder, int rows)
{
    QElapsedTimer timer;
    // Started before the database is opened, so that opening counts towards the floor as well.
    timer.start();
    sqlite3* db = nullptr;
    const QByteArray path = QFile::encodeName(OrdersFile(folder, rows, "db"));
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 0;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, kOrdersQuery, -1, &stmt, nullptr);
    qint64 bytes = 0;
    // Asking for the byte count makes SQLite convert numeric columns to text, so the floor
    // includes that conversion and not just the stepping over rows.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < 5; ++c)
            bytes += sqlite3_column_bytes(stmt, c);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    // Uses the total, so the compiler cannot treat the reading as work without a result.
    benchmark::DoNotOptimize(bytes);
    const QByteArray text = ReadAll(OrdersFile(folder, rows, "txt"));
    // compressBound gives the worst-case size, so the buffer is large enough even for text that
    // does not shrink. compress2 takes packedSize as the capacity and overwrites it with the
    // compressed length.
    uLongf packedSize = compressBound(uLong(text.size()));
    std::vector<Bytef> packed(packedSize);
    compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(text.constData()), uLong(text.size()), 6);
    benchmark::DoNotOptimize(packed.data());
    return double(timer.nsecsElapsed()) / 1e9;
}


// --- builds in a child process ------------------------------------------------------

OrdersBuildResult RunOrdersBuildChild(const char* variable, const QStringList& arguments, const char* childBenchmark,
                                      const QString& resultFile)
{
    OrdersBuildResult r;
    // An old result must go first, or a child that dies before writing would appear to have
    // succeeded with the previous run's figures.
    QFile::remove(resultFile);
    const ChildRun run = RunChildBenchmark(variable, arguments, childBenchmark);
    if (!run.Exited)
        return r;
    const QStringList fields = QString::fromUtf8(ReadAll(resultFile)).split(u' ');
    // A missing or empty file splits into a single empty field and is caught here, leaving ok
    // false.
    if (fields.size() < 4)
        return r;
    r.ok = true;
    r.seconds = fields[0].toDouble();
    r.pages = fields[1].toInt();
    r.checked = fields[2] == QLatin1String("1");
    r.summary = fields[3];
    // The peak comes from the parent's record of the child process and is not part of the result
    // line.
    r.peakMiB = run.PeakMiB;
    return r;
}

// RunOrdersBuildChild splits this line at blanks, hence the underscores: 1.5 seconds, 200 pages,
// checked and "Total amount: 12.50" give "1.500000 200 1 Total_amount:_12.50". The summary is
// filled in last, so a percent sign in it cannot be taken for a place marker.
QString OrdersBuildResultLine(double seconds, int pages, bool checked, const QString& summary)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(seconds, 0, 'f', 6)
        .arg(pages)
        .arg(checked ? 1 : 0)
        .arg(QString(summary).replace(u' ', u'_'));
}

void RunOrdersBuildBenchmark(benchmark::State& state, int rows, const QString& folder,
                             const std::function<OrdersBuildResult()>& build)
{
    OrdersBuildResult r;
    double floor = 0;
    for (auto _ : state) {
        r = build();
        if (!r.ok) {
            state.SkipWithError("the child build failed");
            return;
        }
        // Reports the child's own time, so starting the process and measuring the floor stay out
        // of the result. This takes effect when the benchmark is registered with UseManualTime.
        state.SetIterationTime(r.seconds);
        floor = OrdersFloorSeconds(folder, rows);
    }
    // r keeps the last iteration's build, so the check and the counters below describe that one.
    if (!r.checked) {
        const QByteArray message = QStringLiteral("wrong output: %1 pages, %2").arg(r.pages).arg(r.summary).toUtf8();
        state.SkipWithError(message.constData());
        return;
    }
    state.counters["rows_per_s"] = rows / r.seconds;
    state.counters["peak_MiB"] = r.peakMiB;
    state.counters["pages"] = r.pages;
    state.counters["floor_ms"] = floor * 1000;
    // OrdersFloorSeconds answers 0 when it cannot open the database, and the ratio is then shown
    // as 0 instead of dividing by it. A build of 3 seconds over a floor of 0.5 gives 6.
    state.counters["x_floor"] = floor > 0 ? r.seconds / floor : 0;
}

// --- the second engine's orders report --------------------------------------------

ZzOrdersReport::ZzOrdersReport(const QString& database)
    : window_(std::make_unique<platform::TComponent>(nullptr)),
      connection_(std::make_unique<platform::TSQLiteConnection>())
{
    using namespace zivurozuzidev;
    connection_->SetDatabase(database);
    query_ = std::make_unique<platform::TSQLiteQuery>(*connection_);
    query_->SetSQL(QString::fromLatin1(kOrdersQuery));
    auto* orders = new TRMDBDataSet(window_.get());
    orders->SetName(QStringLiteral("OrdersData"));
    // The field expressions and the data band's SetDataSetName below refer to the dataset by this
    // alias, so all of them must change together.
    orders->SetAliasName(QStringLiteral("orders"));
    orders->SetDataSet(query_.get());
    // report_ is a plain pointer to an object created with window_, and this class does not delete
    // it itself.
    report_ = new TRMReport(window_.get());
    report_->SetShowProgress(false);
    report_->SetShowErrorMsg(false);
    report_->SetThreadPrepareReport(false);
    report_->Title = QStringLiteral("Orders list");
    auto* page = static_cast<TRMReportPage*>(
        report_->Pages().Add(std::make_unique<TRMReportPage>(report_, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
    page->SetName(QStringLiteral("Page1"));
    page->SetMargins(10000, 10000, 10000, 10000);
    // The top and height are in thousandths of a millimetre, so 18000 is 18 mm; memo below takes
    // millimetres and multiplies by 1000.
    const auto band = [page](TRMBandType kind, const char* name, qint32 top, qint32 height) {
        auto* added = static_cast<TRMBand*>(page->AddObject(RMNewBand(kind)));
        added->SetName(QString::fromLatin1(name));
        added->SetnmTop(top);
        added->SetnmHeight(height);
        return added;
    };
    // Text objects are added to the page, not to a band, and their tops are measured from the same
    // origin as the bands'. A field at 20 mm thus lies in the data band, which spans 20 to 25 mm,
    // and a caption at 12 mm lies in the 18-mm header. Moving a band means moving its texts too.
    const auto memo = [page](const QString& name, double leftMm, double topMm, double widthMm, double heightMm,
                             const QString& text, int size = 8) {
        auto* added = static_cast<TRMMemoView*>(page->AddObject(std::make_unique<TRMMemoView>()));
        added->SetName(name);
        added->SetnmLeft(qint32(leftMm * 1000));
        added->SetnmTop(qint32(topMm * 1000));
        added->SetnmWidth(qint32(widthMm * 1000));
        added->SetnmHeight(qint32(heightMm * 1000));
        added->Font()->SetName(QStringLiteral("Arial"));
        added->Font()->SetSize(size);
        added->Memo()->SetText(text);
    };
    band(TRMBandType::rmbtPageHeader, "PageHeader1", 0, 18000);
    memo(QStringLiteral("Title"), 0, 0, 190, 8, QStringLiteral("Orders list"), 14);
    const char* captions[] = {"Id", "Customer", "City", "Amount", "Created"};
    const QString fields[] = {QStringLiteral("[orders.\"id\"]"), QStringLiteral("[orders.\"customer\"]"),
                              QStringLiteral("[orders.\"city\"]"), QStringLiteral("[orders.\"amount\" #N0.00]"),
                              QStringLiteral("[orders.\"created\" #Dyyyy-mm-dd]")};
    band(TRMBandType::rmbtMasterData, "MasterData1", 20000, 5000)->SetDataSetName(QStringLiteral("orders"));
    // Reads entry i + 1 for the right edge, so kOrdersColumnsMm needs six values for the five
    // columns.
    for (int i = 0; i < 5; ++i) {
        const double left = kOrdersColumnsMm[i];
        const double width = kOrdersColumnsMm[i + 1] - left;
        memo(QStringLiteral("Caption%1").arg(i), left, 12, width, 5, QString::fromLatin1(captions[i]));
        memo(QStringLiteral("Field%1").arg(i), left, 20, width, 5, fields[i]);
    }
    band(TRMBandType::rmbtReportSummary, "ReportSummary1", 30000, 8000);
    memo(QStringLiteral("Total"), 0, 30, 190, 6,
         QStringLiteral("Total amount: [SUM([orders.\"amount\"], MasterData1) #N0.00]"));
    band(TRMBandType::rmbtPageFooter, "PageFooter1", 260000, 8000);
    memo(QStringLiteral("PageNo"), 145, 260, 45, 6, QStringLiteral("Page [_RM_Page]"));
}

ZzOrdersReport::~ZzOrdersReport() = default;

// --- printing to files -------------------------------------------------------------

QList<QString> PdfFilePrinterSystem::Destinations() const
{
    return {QStringLiteral("PDF")};
}

QString PdfFilePrinterSystem::DefaultDestination() const
{
    return QStringLiteral("PDF");
}

platform::PrinterCapabilities PdfFilePrinterSystem::Capabilities(const QString&) const
{
    platform::PrinterCapabilities caps;
    caps.papers = {{QStringLiteral("A4"), QPageSize(QPageSize::A4)}};
    // The same resolution as the writer in PdfWriterFloorSeconds, so a print and its floor draw at
    // equal scale.
    caps.dpiX = caps.dpiY = 600;
    caps.defaultPaper = QPageSize(QPageSize::A4);
    return caps;
}

QMarginsF PdfFilePrinterSystem::PrintableMargins(const QString&, const QPageSize&, QPageLayout::Orientation) const
{
    return {};
}

// Just the description of the printer is made up in this class; the job itself is started by the
// system's printing with the arguments unchanged.
std::unique_ptr<platform::PrintJob> PdfFilePrinterSystem::StartJob(const QString& destination, int dpi,
                                                                    const platform::PrintJobSettings& settings)
{
    return platform::SystemPrinters().StartJob(destination, dpi, settings);
}

// Raw jobs are refused, and the caller's error text is left as it was.
bool PdfFilePrinterSystem::SubmitRawJob(const QString&, const QString&, const QByteArray&, QString&)
{
    return false;
}

double PdfWriterFloorSeconds(const QString& folder, int rows, const QString& pdf)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = nullptr;
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QStringLiteral("orders_%1.db").arg(rows)));
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 0;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, kOrdersQuery, -1, &stmt, nullptr);
    QPdfWriter writer(pdf);
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // With no margins the coordinates start at the edge of the sheet, and the 10 mm offset in left
    // is added by hand, across and down.
    writer.setPageMargins(QMarginsF());
    QPainter painter(&writer);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8);
    QFont title = font;
    title.setPointSizeF(14);
    title.setBold(true);
    // Scales units of 96 to the inch to the writer's 600 dots to the inch, so one unit is 6.25
    // dots.
    const double px = 600.0 / 96;
    const double left = 10 * fr01cm;
    const auto x = [&](int column) { return int((left + kOrdersColumnsMm[column] * fr01cm) * px); };
    int page = 0;
    // Starts as a full page, so the first record opens page 1 through the same test that opens the
    // later ones.
    int row = 50;
    // Labels the page being left before moving on, as a finished PDF page cannot be drawn on
    // again. The first call skips this, because the writer already begins with a blank page.
    const auto startPage = [&] {
        if (page > 0) {
            painter.setFont(font);
            painter.drawText(x(4), int((left + 40 * fr01cm + 5 * fr01cm) * px), QStringLiteral("Page %1").arg(page));
            writer.newPage();
        }
        ++page;
        row = 0;
        painter.setFont(title);
        painter.drawText(x(0), int((left + 6 * fr01cm) * px), QStringLiteral("Orders list"));
        painter.setFont(font);
        const char* captions[] = {"Id", "Customer", "City", "Amount", "Created"};
        for (int c = 0; c < 5; ++c)
            painter.drawText(x(c), int((left + 14 * fr01cm) * px), QString::fromLatin1(captions[c]));
    };
    painter.setFont(font);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        if (row == 50)
            startPage();
        // Text is placed by its baseline, 4 mm into a 5-mm row: row 0 lies 24 mm below the top
        // margin and row 49 lies 269 mm below it.
        const int y = int((left + 20 * fr01cm + row * 5 * fr01cm + 4 * fr01cm) * px);
        for (int c = 0; c < 5; ++c) {
            // The amount is formatted to two decimals as in the reports. SQLite's text pointer is
            // good only until the next step, and fromUtf8 copies it before then.
            const QString text = c == 3 ? QString::number(sqlite3_column_double(stmt, c), 'f', 2)
                                        : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
            painter.drawText(x(c), y, text);
        }
        ++row;
    }
    // One more call after the last record, since a page gets its label when the next one is
    // opened.
    startPage();
    painter.drawText(x(0), int((left + 6 * fr01cm) * px), QStringLiteral("Total amount"));
    // Ending the painter finishes the PDF, so it has to come before the clock is read for that
    // work to count.
    painter.end();
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return double(timer.nsecsElapsed()) / 1e9;
}

OrdersVerdict VerifyOrdersPdf(const QString& pdf, const QString& folder, int rows)
{
    const QString orders = OrdersSourceFolder();
    if (orders.isEmpty())
        return {};
    // The expected total is passed to the verifier as one argument, so the file's trailing line
    // break is trimmed off.
    const QString sum = QString::fromLatin1(ReadAll(QDir(folder).filePath(QStringLiteral("orders_%1.sum").arg(rows)))).trimmed();
    QProcess verify;
    verify.start(QStringLiteral("python3"),
                 {QDir(orders).filePath(QStringLiteral("verify_pdf.py")), pdf, QString::number(rows), sum});
    verify.waitForFinished(-1);
    // The script's exit code decides acceptance; its output is kept as the line shown when a file
    // is rejected.
    return {verify.exitStatus() == QProcess::NormalExit && verify.exitCode() == 0,
            QString::fromUtf8(verify.readAllStandardOutput()).trimmed()};
}


void TimedPrint(const QString& resultFile, const std::function<int()>& print)
{
    // Without the reset, the peak would still include whatever building the report had used before
    // printing.
    ResetPeakMemory();
    const long before = StatusKiB("VmRSS");
    QElapsedTimer timer;
    timer.start();
    const int pages = print();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const long peak = StatusKiB("VmHWM");
    QFile out(resultFile);
    // Writes no file when print answers 0 pages, and SpawnPrintChild takes the missing file for a
    // failure. The memory figures are in KiB: 51200 before and a peak of 71680 give a growth of
    // 20480.
    if (pages > 0 && out.open(QIODevice::WriteOnly))
        out.write(QStringLiteral("%1 %2 %3 %4").arg(seconds, 0, 'f', 6).arg(pages).arg(peak).arg(peak - before).toUtf8());
}

PrintedOrders SpawnPrintChild(const char* variable, const char* childBenchmark, int rows, const QString& database,
                              const QString& pdf, const QString& resultFile)
{
    PrintedOrders printed;
    QFile::remove(resultFile);
    if (!RunChildBenchmark(variable, {QString::number(rows), database, pdf, resultFile}, childBenchmark).Exited)
        return printed;
    const QStringList fields = QString::fromUtf8(ReadAll(resultFile)).split(u' ');
    // A page count of zero, or one that is not a number, is refused as well, so accepted figures
    // always have pages to count.
    if (fields.size() < 4 || fields[1].toInt() == 0)
        return printed;
    printed.ok = true;
    printed.seconds = fields[0].toDouble();
    printed.pages = fields[1].toInt();
    // The child writes KiB, so 20480 becomes 20 MiB.
    printed.peakMiB = fields[2].toDouble() / 1024.0;
    printed.growthMiB = fields[3].toDouble() / 1024.0;
    return printed;
}

// Expects figures from a successful print, as it divides by their seconds. With 200 pages in 4
// seconds and a floor of 2 it shows 50 pages per second against 100, and an x_floor of 2.
void SetPrintCounters(benchmark::State& state, const PrintedOrders& printed, double floorSeconds)
{
    state.counters["pages"] = printed.pages;
    state.counters["pages_per_s"] = printed.pages / printed.seconds;
    state.counters["print_peak_MiB"] = printed.peakMiB;
    state.counters["print_growth_MiB"] = printed.growthMiB;
    state.counters["floor_pages_per_s"] = floorSeconds > 0 ? printed.pages / floorSeconds : 0;
    state.counters["x_floor"] = floorSeconds > 0 ? printed.seconds / floorSeconds : 0;
}

// Manual time makes the library use the seconds passed to SetIterationTime. One iteration per
// repetition means each of the three samples behind the statistics is a single print.
void PrintRuns(benchmark::internal::Benchmark* runs)
{
    runs->Arg(10000)
        ->Arg(100000)
        ->ArgName("rows")
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(3)
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->Unit(benchmark::kMillisecond);
}

void PrintOrdersInChild(benchmark::State& state, const char* variable, const char* childBenchmark, int rows,
                        const QString& folder, const QString& database, const QString& prefix)
{
    const QDir dir(folder);
    // With the prefix "zz_" and 10000 rows this is zz_printed_10000.pdf, so benchmarks sharing a
    // folder need different prefixes to keep their files apart. The folder must also hold the
    // generated orders files, which the floor and the verifier read.
    const QString pdf = dir.filePath(prefix + QStringLiteral("printed_%1.pdf").arg(rows));
    const QString floorPdf = dir.filePath(prefix + QStringLiteral("floor_%1.pdf").arg(rows));
    const QString resultFile = dir.filePath(prefix + QStringLiteral("print_result_%1.txt").arg(rows));
    PrintedOrders printed;
    double floor = 0;
    for (auto _ : state) {
        printed = SpawnPrintChild(variable, childBenchmark, rows, database, pdf, resultFile);
        if (!printed.ok) {
            state.SkipWithError("the child's print failed");
            return;
        }
        state.SetIterationTime(printed.seconds);
        floor = PdfWriterFloorSeconds(folder, rows, floorPdf);
    }
    // Checked after the loop, outside the measured time, on the file left by the last print.
    const OrdersVerdict verdict = VerifyOrdersPdf(pdf, folder, rows);
    if (!verdict.accepted) {
        const std::string why = ("the printed PDF does not hold the orders: " + verdict.line).toStdString();
        state.SkipWithError(why.c_str());
        return;
    }
    SetPrintCounters(state, printed, floor);
    // Reached only for an accepted print; a rejected one returns above and leaves both PDFs in the
    // folder to be looked at.
    QFile::remove(pdf);
    QFile::remove(floorPdf);
}

} // namespace bench
