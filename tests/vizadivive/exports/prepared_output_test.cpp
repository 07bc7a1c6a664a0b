#include "vizadivive/exports/csv_export.h"
#include "vizadivive/exports/pdf_export.h"
#include "vizadivive/exports/text_export.h"

#include "export_harness.h"
#include "platform/data/sqlite_query.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/zlib_streams.h"
#include "test_support.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

// What every consumer of prepared pages makes of them: a grouped orders list
// prepared in several ways, exported to PDF, CSV and text and saved as a
// prepared report, each output compared byte for byte with the one kept
// under tests/data (the PDF's streams by their digest; KELVORA_WRITE_GOLDEN=1
// writes them afresh). Rebuilding
// pages from the store lies under all four, so a change in how the store
// keeps or rebuilds pages shows here as a changed byte.
namespace vizadivive {
namespace {

using testsupport::DataPath;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// Public: the table's steps reach the report through the fixture.
class PreparedOutput : public testing::EngineSuite<> {
public:
    // The report over a fresh database of 40 orders in three cities.
    void Load()
    {
        Unload();
        connection = std::make_unique<platform::TSQLiteConnection>();
        connection->SetDatabase(dir.filePath(QStringLiteral("orders%1.sdb").arg(++databases)));
        connection->ExecSQL(QStringLiteral("create table A (id integer, customer text, city text, amount real)"));
        const char* const cities[] = {"Berlin", "上海", "Zürich & Co"};
        for (int i = 1; i <= 40; ++i)
            connection->ExecSQL(QStringLiteral("insert into A values (?, ?, ?, ?)"),
                               {qint64(i), QStringLiteral("客户 \"%1\" <%2>").arg(i).arg(i % 7),
                                QString::fromUtf8(cities[(i * 7) % 3]), double(i * 37 % 1000) / 8.0});
        query = std::make_unique<platform::TSQLiteQuery>(*connection);
        query->SetSQL(QStringLiteral("select id, customer, city, amount from A order by city, id"));
        report = std::make_unique<TfrxReport>(&owner);
        report->EngineOptions()->SetNewSilentMode(simSilent);
        dataset = new TfrxDBDataset(&owner);
        dataset->SetUserName(QStringLiteral("A"));
        dataset->SetDataSet(query.get());
        ASSERT_TRUE(report->LoadFromFile(DataPath(QStringLiteral("vizadivive/exports/prepared/orders_groups.fr3"))));
        report->DataSets().Add(dataset);
        static_cast<TfrxDataBand*>(report->FindObject(QStringLiteral("MasterData1")))->SetDataSet(dataset);
    }

    void Unload()
    {
        report.reset();
        delete dataset;
        dataset = nullptr;
        query.reset();
        connection.reset();
    }

    void TearDown() override { Unload(); }

    void WithoutGroups()
    {
        delete report->FindObject(QStringLiteral("GroupHeader1"));
        delete report->FindObject(QStringLiteral("GroupFooter1"));
    }

    // The file an export wrote.
    QByteArray Exported(TfrxCustomExportFilter& filter, const char* name)
    {
        filter.ShowDialog = false;
        filter.ShowProgress = false;
        filter.FileName = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(report->PreviewPages()->Export(&filter)) << name;
        return ReadFileBytes(filter.FileName);
    }

    // The SHA-256 of the streams of a PDF (page contents, fonts, pictures),
    // unpacked, without the document's metadata, which holds the time of the
    // export, and with the random subset tags of the character maps blanked.
    static QByteArray StreamsDigest(const QByteArray& pdf)
    {
        QByteArray out;
        for (qsizetype at = pdf.indexOf("stream"); at >= 0; at = pdf.indexOf("stream", at + 6)) {
            if (at >= 3 && pdf.mid(at - 3, 3) == "end")
                continue;
            const qsizetype end = pdf.indexOf("endstream", at);
            if (end < 0)
                break;
            const qsizetype start = pdf.indexOf('\n', at) + 1;
            const QByteArray packed = pdf.mid(start, end - start);
            QByteArray stream = platform::ZlibInflate(packed);
            if (stream.isEmpty())
                stream = packed;
            if (stream.contains("xmpmeta"))
                continue;
            static const QRegularExpression tag(QStringLiteral("/[A-Z]{6}\\+"));
            if (stream.contains("begincmap"))
                stream = QString::fromLatin1(stream).replace(tag, QStringLiteral("/TAG+")).toLatin1();
            out += stream + "\n";
            at = end;
        }
        return QCryptographicHash::hash(out, QCryptographicHash::Sha256).toHex() + "\n";
    }

    QTemporaryDir dir;
    platform::TComponent owner{nullptr};
    int databases = 0;
    std::unique_ptr<platform::TSQLiteConnection> connection;
    std::unique_ptr<platform::TSQLiteQuery> query;
    std::unique_ptr<TfrxReport> report;
    TfrxDBDataset* dataset = nullptr;
};

TEST_F(PreparedOutput, EveryConsumerWritesTheKeptBytes)
{
    const struct {
        const char* name;
        std::function<void(PreparedOutput&)> before;
        std::function<void(PreparedOutput&)> after;
    } cases[] = {
        {"plain", [](PreparedOutput& t) { t.WithoutGroups(); }, nullptr},
        {"double_pass",
         [](PreparedOutput& t) {
             t.WithoutGroups();
             t.report->EngineOptions()->SetDoublePass(true);
         },
         nullptr},
        {"groups", nullptr, nullptr},
        // A page changed after the build is stored whole and rebuilt from that.
        {"edited_page", nullptr,
         [](PreparedOutput& t) {
             TfrxCustomPreviewPages* pages = t.report->PreviewPages();
             TfrxComponent* page = pages->GetPage(1);
             ASSERT_NE(page, nullptr);
             auto* memo = dynamic_cast<TfrxMemoView*>(page->FindObject(QStringLiteral("Customer")));
             ASSERT_NE(memo, nullptr);
             memo->SetText(QStringLiteral("改过的 & edited"));
             memo->SetLeft(memo->Left() + 10);
             pages->ModifyPage(1, page);
         }},
        // Every finished page goes to the temporary file at once.
        {"file_cache",
         [](PreparedOutput& t) {
             t.report->EngineOptions()->SetUseFileCache(true);
             t.report->EngineOptions()->SetMaxMemSize(0);
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load();
        if (c.before)
            c.before(*this);
        ASSERT_TRUE(report->PrepareReport()) << report->Errors().join(QLatin1Char('\n')).toStdString();
        ASSERT_GT(report->PreviewPages()->Count(), 2);
        if (c.after)
            c.after(*this);

        std::unique_ptr<TfrxPDFExport> pdf = TfrxPDFExport::CreateNoRegister();
        std::unique_ptr<TfrxCSVExport> csv = TfrxCSVExport::CreateNoRegister();
        std::unique_ptr<TfrxSimpleTextExport> text = TfrxSimpleTextExport::CreateNoRegister();
        platform::TMemoryStream saved;
        report->PreviewPages()->SaveToStream(saved);
        const struct {
            const char* suffix;
            QByteArray bytes;
        } outputs[] = {
            {"pdf.sha256", StreamsDigest(Exported(*pdf, "out.pdf"))},
            {"csv", Exported(*csv, "out.csv")},
            {"txt", Exported(*text, "out.txt")},
            {"fp3", saved.Bytes()},
        };
        for (const auto& output : outputs) {
            SCOPED_TRACE(output.suffix);
            const QString golden = DataPath(QStringLiteral("vizadivive/exports/prepared/%1.%2")
                                                .arg(QLatin1String(c.name), QLatin1String(output.suffix)));
            EXPECT_FALSE(output.bytes.isEmpty());
            if (qEnvironmentVariableIsSet("KELVORA_WRITE_GOLDEN"))
                WriteFileBytes(golden, output.bytes);
            EXPECT_TRUE(output.bytes == ReadFileBytes(golden));
        }
        EXPECT_EQ(report->Errors(), QStringList());
    }
}

} // namespace
} // namespace vizadivive
