#include "export_harness.h"
#include "platform/runtime/scope_guards.h"
#include "printer_system_fake.h"
#include "test_support.h"
#include "vd_orders_report.h"
#include "vizadivive/engine/printers.h"
#include "vizadivive/exports/csv_export.h"
#include "vizadivive/exports/html_export.h"
#include "vizadivive/exports/image_export.h"
#include "vizadivive/exports/pdf_export.h"
#include "vizadivive/exports/rtf_export.h"
#include "vizadivive/exports/text_export.h"
#include "vizadivive/exports/xls_export.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/bands.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

// Every export of the orders list report at 1,000 rows (21 pages), and its
// print, against digests taken from the outputs as they were accepted: a
// change to the way prepared pages are kept, walked or drawn must leave every
// byte of every output as it was. What differs by nature between runs (the
// PDF's dates and its font programs, named after the file's random identity;
// the RTF's creation time) is left out before hashing. KELVORA_ACCEPT_GOLDEN=1 writes the digests instead.
//
// The digests live in tests/data/golden/orders/<case>.sha256, one line
// "<file> <sha-256>" per output file (or printed page). On a mismatch the
// outputs are kept in <build>/golden-output/orders/<case>/ for a look.
namespace vizadivive {
namespace {

const int kRows = 1000;

// The report, prepared.
std::unique_ptr<vdtest::TOrdersReport> PreparedOrders()
{
    auto orders = std::make_unique<vdtest::TOrdersReport>(kRows);
    orders->report->PrepareReport();
    return orders;
}

// A PDF without what differs between runs: the font programs and their
// character maps, whose subset names come from the file's identity, the cross-reference table and trailer
// that follow their lengths, the dates and the subset tags. What is drawn,
// the page content streams, stays.
QByteArray SteadyPdf(const QByteArray& bytes)
{
    QString text = QString::fromLatin1(bytes);
    static const QRegularExpression fontFile("/(?:FontFile[23]?|ToUnicode) (\\d+) 0 R");
    QStringList programs;
    for (auto it = fontFile.globalMatch(text); it.hasNext();)
        programs << it.next().captured(1);
    for (const QString& number : programs) {
        const qsizetype start = text.indexOf(QLatin1Char('\n') + number + QStringLiteral(" 0 obj"));
        const qsizetype end = start < 0 ? -1 : text.indexOf(QStringLiteral("endobj"), start);
        if (end > start)
            text.remove(start + 1, end - start - 1);
    }
    const qsizetype table = text.lastIndexOf(QStringLiteral("\nxref"));
    if (table >= 0)
        text.truncate(table);
    static const QRegularExpression dates("/(CreationDate|ModDate) \\(D:[^)]*\\)");
    static const QRegularExpression subsetTag("/[A-Z]{6}\\+");
    text.replace(dates, QStringLiteral("/\\1 ()")).replace(subsetTag, QStringLiteral("/TAG+"));
    return text.toLatin1();
}

// The bytes of an output with what differs between runs left out.
QByteArray Steady(const QString& file, const QByteArray& bytes)
{
    if (file.endsWith(QLatin1String(".pdf")))
        return SteadyPdf(bytes);
    if (file.endsWith(QLatin1String(".rtf"))) {
        static const QRegularExpression created("\\\\creatim[^}]*\\}");
        return QString::fromLatin1(bytes).replace(created, QStringLiteral("\\creatim}")).toLatin1();
    }
    return bytes;
}

QString Digest(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Compares "<name> <digest>" lines with the golden of that case, or writes
// them when asked to accept.
::testing::AssertionResult MatchesDigests(const QString& name, const QStringList& lines)
{
    const QString golden = testsupport::DataPath(QStringLiteral("golden/orders/%1.sha256").arg(name));
    const QByteArray joined = lines.join(QLatin1Char('\n')).toLatin1() + '\n';
    if (qEnvironmentVariableIntValue("KELVORA_ACCEPT_GOLDEN") == 1) {
        QDir().mkpath(QFileInfo(golden).path());
        testsupport::WriteFileBytes(golden, joined);
        return ::testing::AssertionSuccess();
    }
    const QByteArray expected = testsupport::ReadFileBytes(golden);
    if (expected == joined)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "outputs differ from " << golden.toStdString() << "\nexpected:\n"
                                         << expected.toStdString() << "actual:\n"
                                         << joined.toStdString();
}

struct ExportCase {
    const char* name;
    const char* fileName;
    std::function<std::unique_ptr<TfrxCustomExportFilter>()> make;
};

template <class Filter>
std::function<std::unique_ptr<TfrxCustomExportFilter>()> Plain()
{
    return [] { return std::unique_ptr<TfrxCustomExportFilter>(Filter::CreateNoRegister()); };
}

std::function<std::unique_ptr<TfrxCustomExportFilter>()> Spreadsheet(bool fast)
{
    return [fast] {
        auto filter = TfrxXLSExport::CreateNoRegister();
        filter->FastExport = fast;
        return std::unique_ptr<TfrxCustomExportFilter>(std::move(filter));
    };
}

const ExportCase kExports[] = {
    {"csv", "orders.csv", Plain<TfrxCSVExport>()},
    {"text", "orders.txt", Plain<TfrxSimpleTextExport>()},
    {"pdf", "orders.pdf", Plain<TfrxPDFExport>()},
    {"xls_fast", "orders.xls", Spreadsheet(true)},
    {"xls_standard", "orders.xls", Spreadsheet(false)},
    {"html", "orders.html", Plain<TfrxHTMLExport>()},
    {"rtf", "orders.rtf", Plain<TfrxRTFExport>()},
    {"jpeg", "orders.jpg", Plain<TfrxJPEGExport>()},
};

class OrdersGoldenTest : public testing::EngineSuite<::testing::TestWithParam<ExportCase>> {};

// The first walk rebuilds the pages from their elements and puts them away;
// the second rebuilds them from what was put away.
TEST_P(OrdersGoldenTest, ExportIsByteEqualToItsGoldenOnEveryWalk)
{
    const ExportCase& c = GetParam();
    const auto orders = PreparedOrders();
    TfrxReport& report = *orders->report;
    ASSERT_EQ(report.PreviewPages()->Count(), 21);
    for (const char* walk : {"first", "second"}) {
        SCOPED_TRACE(walk);
        QTemporaryDir folder;
        auto filter = c.make();
        filter->ShowDialog = false;
        filter->ShowProgress = false;
        filter->FileName = folder.filePath(QString::fromLatin1(c.fileName));
        ASSERT_TRUE(report.PreviewPages()->Export(filter.get())) << report.Errors().join('\n').toStdString();

        QStringList lines;
        QDirIterator files(folder.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString relative = QDir(folder.path()).relativeFilePath(path);
            lines << relative + QLatin1Char(' ') + Digest(Steady(relative, testsupport::ReadFileBytes(path)));
        }
        lines.sort();
        ASSERT_FALSE(lines.isEmpty());
        const ::testing::AssertionResult same = MatchesDigests(QString::fromLatin1(c.name), lines);
        EXPECT_TRUE(same);
        if (!same) {
            const QString kept =
                QStringLiteral(KELVORA_GOLDEN_OUTPUT "/orders/%1_%2").arg(QString::fromLatin1(c.name), walk);
            QDir(kept).removeRecursively();
            QDir().mkpath(QFileInfo(kept).path());
            folder.setAutoRemove(false);
            QDir().rename(folder.path(), kept);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, OrdersGoldenTest, ::testing::ValuesIn(kExports),
                         [](const auto& info) { return std::string(info.param.name); });

// A printer that draws each page into a white picture at its resolution and
// keeps the digest of the picture's pixels.
class PicturePrinterSystem : public testsupport::FakePrinterSystem {
public:
    QStringList pageDigests;

    std::unique_ptr<platform::PrintJob> StartJob(const QString& destination, int dpi,
                                                 const platform::PrintJobSettings& settings) override
    {
        jobs.append({destination, dpi, settings, {}, false, false, {}});
        return std::make_unique<Job>(*this, dpi);
    }

private:
    class Job : public platform::PrintJob {
    public:
        Job(PicturePrinterSystem& owner, int dpi) : owner_(owner), dpi_(dpi) {}
        QPainter* BeginPage(const QPageLayout& layout) override
        {
            image_ = QImage(layout.fullRectPixels(dpi_).size(), QImage::Format_ARGB32);
            image_.fill(Qt::white);
            painter_.begin(&image_);
            return &painter_;
        }
        void EndPage() override
        {
            painter_.end();
            owner_.pageDigests << Digest(QByteArray(reinterpret_cast<const char*>(image_.constBits()),
                                                    image_.sizeInBytes()));
        }
        bool Finish() override { return true; }
        void Abort() override
        {
            if (painter_.isActive())
                painter_.end();
        }
        QString ErrorText() const override { return {}; }

    private:
        PicturePrinterSystem& owner_;
        int dpi_;
        QImage image_;
        QPainter painter_;
    };
};

class OrdersPrintGoldenTest : public testing::EngineSuite<> {};

TEST_F(OrdersPrintGoldenTest, PrintedPagesArePixelEqualToTheirGoldenOnEveryWalk)
{
    PicturePrinterSystem system;
    system.AddA4Printer(QStringLiteral("Golden"), 150);
    frxSetPrinterSystem(&system);
    const platform::TScopeExit unset([] { frxSetPrinterSystem(nullptr); });
    const auto orders = PreparedOrders();
    TfrxReport& report = *orders->report;
    report.PrintOptions()->ShowDialog = false;
    for (const char* walk : {"first", "second"}) {
        SCOPED_TRACE(walk);
        system.pageDigests.clear();
        ASSERT_TRUE(report.PreviewPages()->Print()) << report.Errors().join('\n').toStdString();
        ASSERT_EQ(system.pageDigests.size(), 21);
        QStringList lines;
        for (int i = 0; i < system.pageDigests.size(); ++i)
            lines << QStringLiteral("page%1 %2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(system.pageDigests[i]);
        EXPECT_TRUE(MatchesDigests(QStringLiteral("print"), lines));
    }
}

class OrdersEditTest : public testing::EngineSuite<> {};

// A page edited in the preview after a walk put the pages away is exported
// as edited.
TEST_F(OrdersEditTest, AnEditedPageIsExportedAsEdited)
{
    const auto orders = PreparedOrders();
    TfrxReport& report = *orders->report;
    TfrxCustomPreviewPages& pages = *report.PreviewPages();
    QTemporaryDir folder;
    const QString csv = folder.filePath(QStringLiteral("orders.csv"));
    const auto exportCsv = [&] {
        auto filter = TfrxCSVExport::CreateNoRegister();
        filter->ShowDialog = false;
        filter->ShowProgress = false;
        filter->FileName = csv;
        EXPECT_TRUE(pages.Export(filter.get()));
        return QString::fromUtf8(testsupport::ReadFileBytes(csv));
    };
    const QString before = exportCsv();
    auto* page = dynamic_cast<TfrxReportPage*>(pages.GetPage(4));
    ASSERT_NE(page, nullptr);
    TfrxMemoView* edited = nullptr;
    for (TfrxComponent* band : page->Objects())
        if (dynamic_cast<TfrxMasterData*>(band) != nullptr && edited == nullptr)
            edited = dynamic_cast<TfrxMemoView*>(band->Objects().front());
    ASSERT_NE(edited, nullptr);
    const QString old = edited->Text().trimmed();
    edited->SetText(QStringLiteral("EDITED"));
    pages.ModifyPage(4, page);

    const QString after = exportCsv();
    EXPECT_TRUE(after.contains(QStringLiteral("\nEDITED,")));
    EXPECT_EQ(before.count(old + QLatin1Char(',')), after.count(old + QLatin1Char(',')) + 1) << old.toStdString();
    EXPECT_EQ(exportCsv(), after) << "the edit stays through later walks";
}

} // namespace
} // namespace vizadivive
