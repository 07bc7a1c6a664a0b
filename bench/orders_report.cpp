#include "orders_report.h"

#include "platform/sqlite_query.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/exports/export_texts.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/objects/objects_startup.h"
#include "vizadivive/script/binding_modules.h"
#include "vizadivive/script/script_languages.h"
#include "vizadivive/model/bands.h"
#include "vizadivive/model/datasets.h"
#include "vizadivive/model/dot_matrix.h"
#include "vizadivive/model/memo_view.h"
#include "vizadivive/model/pages.h"
#include "vizadivive/model/report.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <zlib.h>

namespace bench {

using namespace vizadivive;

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
    if (const char* dir = std::getenv("KELVORA_ORDERS_DIR"))
        candidates << QString::fromLocal8Bit(dir);
    // The shared folder beside the project first; the copy in the project
    // serves where it is missing (a fresh clone on the CI machine).
    candidates << QStringLiteral(KELVORA_SOURCE_DIR "/../shared/bench/orders")
               << QStringLiteral(KELVORA_SOURCE_DIR "/../../shared/bench/orders")
               << QStringLiteral(KELVORA_SOURCE_DIR "/bench/orders");
    for (const QString& dir : candidates) {
        if (QFileInfo::exists(QDir(dir).filePath(QStringLiteral("gen_data.py"))))
            return dir;
    }
    return {};
}

QString OrdersFile(const QString& folder, int rows, const char* suffix)
{
    return QDir(folder).filePath(QStringLiteral("orders_%1.%2").arg(rows).arg(QLatin1String(suffix)));
}

QString OrdersDataFolder(int rows)
{
    const QString folder = QDir::temp().filePath(QStringLiteral("kelvora-orders"));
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
    generator.waitForFinished(-1);
    const bool made = generator.exitStatus() == QProcess::NormalExit && generator.exitCode() == 0
        && QFileInfo::exists(OrdersFile(folder, rows, "db"));
    return made ? folder : QString();
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

namespace {

TfrxMemoView* Text(TfrxBand* band, const QString& text, double left, double width, bool twoDecimals = false)
{
    auto* memo = new TfrxMemoView(band);
    memo->CreateUniqueName();
    memo->SetBounds(left, 0, width, band->Height());
    memo->SetText(text);
    memo->Font()->SetName(QStringLiteral("Arial"));
    memo->Font()->SetSize(8);
    if (twoDecimals) {
        memo->DisplayFormat()->SetKind(TfrxFormatKind::fkNumeric);
        memo->DisplayFormat()->SetFormatStr(QStringLiteral("%2.2f"));
    }
    return memo;
}

} // namespace

void BuildOrdersTemplate(TfrxReport& report, TfrxDataSet* orders)
{
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    page->SetLeftMargin(10);
    page->SetRightMargin(10);
    page->SetTopMargin(10);
    page->SetBottomMargin(10);
    const double mm = fr01cm;
    const double width = 190 * mm;

    auto* header = new TfrxPageHeader(page);
    header->SetName(QStringLiteral("PageHeader1"));
    header->SetBounds(0, 0, width, 15 * mm);
    TfrxMemoView* title = Text(header, QStringLiteral("Orders list"), 0, width);
    title->SetHeight(8 * mm);
    title->Font()->SetSize(14);
    title->Font()->SetStyle(platform::fsBold);
    const QStringList captions = {QStringLiteral("Id"), QStringLiteral("Customer"), QStringLiteral("City"),
                                  QStringLiteral("Amount"), QStringLiteral("Created")};
    for (int i = 0; i < 5; ++i) {
        TfrxMemoView* caption = Text(header, captions[i], kOrdersColumnsMm[i] * mm, (kOrdersColumnsMm[i + 1] - kOrdersColumnsMm[i]) * mm);
        caption->SetTop(10 * mm);
        caption->SetHeight(5 * mm);
    }

    auto* data = new TfrxMasterData(page);
    data->SetName(QStringLiteral("MasterData1"));
    data->SetBounds(0, 20 * mm, width, 5 * mm);
    data->SetDataSet(orders);
    const QStringList fields = {QStringLiteral("id"), QStringLiteral("customer"), QStringLiteral("city"),
                                QStringLiteral("amount"), QStringLiteral("created")};
    for (int i = 0; i < 5; ++i) {
        TfrxMemoView* field = Text(data, QStringLiteral("[orders.\"%1\"]").arg(fields[i]), kOrdersColumnsMm[i] * mm,
                                   (kOrdersColumnsMm[i + 1] - kOrdersColumnsMm[i]) * mm, i == 3);
        if (i == 3)
            field->SetHAlign(TfrxHAlign::haRight);
    }

    auto* footer = new TfrxPageFooter(page);
    footer->SetName(QStringLiteral("PageFooter1"));
    footer->SetBounds(0, 40 * mm, width, 10 * mm);
    Text(footer, QStringLiteral("Page [Page#]"), 0, width)->SetHAlign(TfrxHAlign::haRight);

    auto* summary = new TfrxReportSummary(page);
    summary->SetName(QStringLiteral("ReportSummary1"));
    summary->SetBounds(0, 30 * mm, width, 8 * mm);
    Text(summary, QStringLiteral("Total amount: [SUM(<orders.\"amount\">,MasterData1)]"), 0, width, true);
}

namespace {

// A text object at a character cell, columns wide and one row high.
TfrxDMPMemoView* DmpText(TfrxBand* band, const QString& text, int column, int columns, int row = 0)
{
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
    const double width = 78 * frxCharWidth;

    auto* header = new TfrxPageHeader(page);
    header->SetName(QStringLiteral("PageHeader1"));
    header->SetBounds(0, 0, width, 3 * frxCharHeight);
    DmpText(header, QStringLiteral("Orders list"), 0, 78)->SetFontStyle(fsxBold);
    const QStringList captions = {QStringLiteral("Id"), QStringLiteral("Customer"), QStringLiteral("City"),
                                  QStringLiteral("Amount"), QStringLiteral("Created")};
    for (int i = 0; i < 5; ++i)
        DmpText(header, captions[i], columns[i], columns[i + 1] - columns[i], 2);

    auto* data = new TfrxMasterData(page);
    data->SetName(QStringLiteral("MasterData1"));
    data->SetBounds(0, 5 * frxCharHeight, width, frxCharHeight);
    data->SetDataSet(orders);
    const QStringList fields = {QStringLiteral("id"), QStringLiteral("customer"), QStringLiteral("city"),
                                QStringLiteral("amount"), QStringLiteral("created")};
    for (int i = 0; i < 5; ++i) {
        TfrxDMPMemoView* field = DmpText(data, QStringLiteral("[orders.\"%1\"]").arg(fields[i]), columns[i],
                                         columns[i + 1] - columns[i]);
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
    DmpText(summary, QStringLiteral("Total amount: [SUM(<orders.\"amount\">,MasterData1)]"), 0, 78);
}

OrdersReport::OrdersReport(const QString& database, bool dotMatrix)
    : connection_(std::make_unique<platform::TSQLiteConnection>())
{
    connection_->SetDatabase(database);
    query_ = std::make_unique<platform::TSQLiteQuery>(*connection_);
    query_->SetSQL(QString::fromLatin1(kOrdersQuery));
    query_->Open();
    orders_ = std::make_unique<TfrxDBDataset>(nullptr);
    orders_->SetUserName(QStringLiteral("orders"));
    orders_->SetDataSet(query_.get());
    report_ = std::make_unique<TfrxReport>(nullptr);
    report_->EngineOptions()->SetSilentMode(true);
    report_->DataSets().Add(orders_.get());
    if (dotMatrix)
        BuildDotMatrixOrdersTemplate(*report_, orders_.get());
    else
        BuildOrdersTemplate(*report_, orders_.get());
}

OrdersReport::~OrdersReport() = default;

QString ZzOrdersDatabase(int rows)
{
    const QString folder = OrdersDataFolder(rows);
    if (folder.isEmpty())
        return {};
    const QString file = QDir(folder).filePath(QStringLiteral("zz_orders_%1.db").arg(rows));
    if (QFileInfo::exists(file))
        return file;
    const QString building = file + QStringLiteral(".part");
    QFile::remove(building);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(building).constData(), &db);
    const QByteArray attach = "attach database '" + QFile::encodeName(OrdersFile(folder, rows, "db")) + "' as source";
    sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "create table orders(id INTEGER, customer NVARCHAR(40), city NVARCHAR(40), amount FLOAT, "
                 "created DATETIME)",
                 nullptr, nullptr, nullptr);
    const int rc = sqlite3_exec(db,
                                "insert into orders select id, customer, city, amount, created || ' 00:00:00' "
                                "from source.orders",
                                nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (rc != SQLITE_OK || !QFile::rename(building, file))
        return {};
    return file;
}

double OrdersFloorSeconds(const QString& folder, int rows)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = nullptr;
    const QByteArray path = QFile::encodeName(OrdersFile(folder, rows, "db"));
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 0;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, kOrdersQuery, -1, &stmt, nullptr);
    qint64 bytes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < 5; ++c)
            bytes += sqlite3_column_bytes(stmt, c);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    benchmark::DoNotOptimize(bytes);
    const QByteArray text = ReadAll(OrdersFile(folder, rows, "txt"));
    uLongf packedSize = compressBound(uLong(text.size()));
    std::vector<Bytef> packed(packedSize);
    compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(text.constData()), uLong(text.size()), 6);
    benchmark::DoNotOptimize(packed.data());
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace bench
