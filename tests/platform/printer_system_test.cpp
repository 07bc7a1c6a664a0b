/*
 * Runs print jobs that write to a file, so no printer is needed, and reads the result back with
 * the external tools qpdf, pdfinfo and pdftotext. A job goes from StartJob through BeginPage and
 * EndPage around each page's drawing to Finish, which reports success, or to Abort, which drops
 * the output. The last test points the spooler address at a socket that does not exist and expects
 * empty or failed answers.
 */
#include "platform/print/paper_table.h"

#include "child_peak.h"
#include "platform/print/printer_system.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdlib>

namespace platform {
namespace {

// Only standard output comes back, so what a tool writes to standard error does not reach the
// caller. The exit code is stored only when a pointer is passed.
QString RunTool(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    testsupport::WaitForExit(process, 60);
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(PrinterSystem, PrintToFileKeepsEachPagesSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PrintJobSettings settings;
    settings.title = QStringLiteral("Orders");
    settings.fileName = dir.filePath(QStringLiteral("orders.prn"));
    std::unique_ptr<PrintJob> job = SystemPrinters().StartJob(QString(), 600, settings);
    // Two equal pages and then a smaller one on its side: a job that used the first layout for the
    // whole file would give the wrong third size.
    const QPageLayout pages[] = {
        QPageLayout(PaperPageSize(9), QPageLayout::Portrait, QMarginsF()),
        QPageLayout(PaperPageSize(9), QPageLayout::Portrait, QMarginsF()),
        QPageLayout(PaperPageSize(11), QPageLayout::Landscape, QMarginsF()),
    };
    int n = 0;
    for (const QPageLayout& layout : pages) {
        QPainter* painter = job->BeginPage(layout);
        ASSERT_NE(painter, nullptr) << job->ErrorText().toStdString();
        painter->drawText(600, 600, QStringLiteral("Page %1").arg(++n));
        painter->drawRect(100, 100, 2000, 1000);
        job->EndPage();
    }
    ASSERT_TRUE(job->Finish()) << job->ErrorText().toStdString();

    int exitCode = -1;
    RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), settings.fileName}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    // With a page range pdfinfo prints one numbered size line per page, which the pattern below
    // matches; without it there is a single size line.
    const QString info = RunTool(QStringLiteral("pdfinfo"),
                                 {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("3"),
                                  settings.fileName});
    QStringList sizes;
    const QRegularExpression pageSize(QStringLiteral("Page +\\d+ size: +([\\d.]+) x ([\\d.]+) pts"));
    for (auto it = pageSize.globalMatch(info); it.hasNext();) {
        const auto match = it.next();
        sizes << QStringLiteral("%1x%2")
                     .arg(qRound(match.captured(1).toDouble()))
                     .arg(qRound(match.captured(2).toDouble()));
    }
    EXPECT_EQ(sizes, (QStringList{"595x842", "595x842", "595x420"})) << info.toStdString();
    EXPECT_TRUE(RunTool(QStringLiteral("pdftotext"), {settings.fileName, QStringLiteral("-")})
                    .contains(QStringLiteral("Page 3")));
}

TEST(PrinterSystem, AJobWithoutPagesOrWithAnUnwritableFileFails)
{
    PrintJobSettings settings;
    settings.fileName = QStringLiteral("/nonexistent-folder/out.prn");
    std::unique_ptr<PrintJob> job = SystemPrinters().StartJob(QString(), 300, settings);
    // StartJob still returns a job for a path it cannot open; the failure shows as a null painter
    // at the first page, and Finish must then fail too.
    EXPECT_EQ(job->BeginPage(QPageLayout(PaperPageSize(9), QPageLayout::Portrait, QMarginsF())), nullptr);
    EXPECT_FALSE(job->Finish());
    EXPECT_FALSE(job->ErrorText().isEmpty());

    QTemporaryDir dir;
    settings.fileName = dir.filePath(QStringLiteral("empty.prn"));
    job = SystemPrinters().StartJob(QString(), 300, settings);
    // This folder is writable, so the lack of pages alone makes Finish fail.
    EXPECT_FALSE(job->Finish());
}

TEST(PrinterSystem, AnAbortedFileJobLeavesNoPartFileAndKeepsAnUntouchedOne)
{
    QTemporaryDir dir;
    PrintJobSettings settings;
    settings.fileName = dir.filePath(QStringLiteral("aborted.prn"));
    std::unique_ptr<PrintJob> job = SystemPrinters().StartJob(QString(), 300, settings);
    ASSERT_NE(job->BeginPage(QPageLayout(PaperPageSize(9), QPageLayout::Portrait, QMarginsF())), nullptr);
    job->Abort();
    EXPECT_FALSE(QFile::exists(settings.fileName));

    // The second job is aborted before its first page, so a file already at its path must still
    // exist.
    QFile earlier(settings.fileName);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("kept");
    earlier.close();
    job = SystemPrinters().StartJob(QString(), 300, settings);
    job->Abort();
    EXPECT_TRUE(QFile::exists(settings.fileName));
}

TEST(PrinterSystem, WithTheSpoolerUnreachableThereAreNoDestinations)
{
    QTemporaryDir dir;
    // The CUPS client library takes its server address from this variable, so it is set before the
    // first query.
    qputenv("CUPS_SERVER", dir.filePath(QStringLiteral("no-such-socket")).toUtf8());
    EXPECT_TRUE(SystemPrinters().Destinations().isEmpty());
    EXPECT_EQ(SystemPrinters().Capabilities(QStringLiteral("nothing")).dpiX, 0);
    QString error;
    EXPECT_FALSE(SystemPrinters().SubmitRawJob(QStringLiteral("nothing"), QStringLiteral("raw"),
                                               QByteArray("\x1b@text"), error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace platform
