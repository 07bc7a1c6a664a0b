/*
 * Runs a CSV export over a small report and checks where its output ends up: a named file, the
 * default or private folder, or a stream of the caller. Failed and cancelled runs must leave an
 * existing file as it was. The fixture replaces the global file opener with one that records
 * names, so opening can be checked without starting a program. The last two tests cover the global
 * list of export filters.
 */
#include "vizadivive/exports/export_target.h"

#include "export_harness.h"
#include "platform/runtime/streams.h"
#include "vizadivive/exports/csv_export.h"
#include "vizadivive/model/interfaces/design_registries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vizadivive {
namespace {

using testing::RunExport;
using testing::TestPages;

// The marker text keeps a file that cannot be opened apart from one that is empty.
QByteArray ReadFile(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// A failed ASSERT leaves only this helper; the calling test goes on.
void WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class ExportTarget : public ::testing::Test {
protected:
    ExportTarget()
    {
        TestPages::Memo(pages.AddPage(), 0, 0, 100, 20, QStringLiteral("new"));
        csv->ShowDialog = false;
        frxSetExportFileOpener([this](const QString& name) { opened << name; });
    }
    // The opener is global and holds a pointer to this fixture, so it must be taken back before
    // the fixture is gone.
    ~ExportTarget() override { frxSetExportFileOpener(nullptr); }

    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    TestPages pages;
    std::unique_ptr<TfrxCSVExport> csv = TfrxCSVExport::CreateNoRegister();
    QTemporaryDir dir;
    QStringList opened;
};

TEST_F(ExportTarget, FinishedFileReplacesTheOldOneAndOpensWhenAsked)
{
    WriteFile(Path("out.csv"), "old");
    csv->FileName = Path("out.csv");
    csv->OpenAfterExport = true;
    ASSERT_TRUE(RunExport(*csv, pages));
    EXPECT_EQ(ReadFile(Path("out.csv")), "new\r\n");
    EXPECT_EQ(opened, QStringList{Path("out.csv")});
    // The target is the only file in the folder, so no working file was left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.csv")});
}

TEST_F(ExportTarget, AFileThatCannotBeCreatedIsReportedAndNothingIsOpened)
{
    // The folder "missing" does not exist, so creating the file in it fails.
    csv->FileName = Path("missing/out.csv");
    csv->OpenAfterExport = true;
    EXPECT_FALSE(RunExport(*csv, pages));
    ASSERT_EQ(pages.report->Errors().size(), 1);
    EXPECT_TRUE(pages.report->Errors().front().startsWith(QStringLiteral("无法创建文件")))
        << pages.report->Errors().front().toStdString();
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ExportTarget, AFailedPageLeavesTheOldFileWhole)
{
    WriteFile(Path("out.csv"), "old");
    csv->FileName = Path("out.csv");
    csv->OpenAfterExport = true;
    TfrxReportPage* fine = pages.AddPage();
    // The same diagonal that export_matrix_test.cpp expects a matrix to refuse as too large. It
    // sits on the second page, so the failure comes after a page that could be exported.
    for (int i = 0; i < 4200; ++i)
        TestPages::Memo(fine, i * 2, i * 2, 1, 1);
    EXPECT_FALSE(RunExport(*csv, pages));
    EXPECT_EQ(ReadFile(Path("out.csv")), "old");
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.csv")});
}

TEST_F(ExportTarget, ACancelledExportLeavesTheOldFileWhole)
{
    WriteFile(Path("out.csv"), "old");
    csv->FileName = Path("out.csv");
    csv->OpenAfterExport = true;
    csv->Report = pages.report.get();
    // The steps are called by hand because the cancel has to fall between the last page and
    // Finish().
    ASSERT_TRUE(csv->Start());
    TfrxReportPage* page = pages.pages.front();
    csv->StartPage(page, 0);
    for (TfrxComponent* obj : TestPages::Band(page)->Objects())
        csv->ExportObject(obj);
    csv->FinishPage(page, 0);
    pages.report->SetTerminated(true);
    csv->Finish();
    EXPECT_EQ(ReadFile(Path("out.csv")), "old");
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ExportTarget, NoFileNameAndNoStreamEndsTheExportAtStart)
{
    csv->Report = pages.report.get();
    EXPECT_FALSE(csv->Start());
}

TEST_F(ExportTarget, ABareFileNameGoesToTheDefaultPath)
{
    csv->FileName = QStringLiteral("bare.csv");
    csv->DefaultPath = dir.path();
    ASSERT_TRUE(RunExport(*csv, pages));
    // The export writes the full path back into FileName.
    EXPECT_EQ(csv->FileName, dir.path() + QStringLiteral("/bare.csv"));
    EXPECT_EQ(ReadFile(Path("bare.csv")), "new\r\n");
}

TEST_F(ExportTarget, SlaveExportWithoutFileNameWritesIntoAPrivateFolder)
{
    pages.report->SetFileName(Path("orders.fr3"));
    csv->SlaveExport = true;
    ASSERT_TRUE(RunExport(*csv, pages));
    // The name comes from the report file: "orders.fr3" becomes "orders.csv".
    EXPECT_EQ(csv->FileName, frxPrivateExportFolder() + QStringLiteral("orders.csv"));
    EXPECT_EQ(ReadFile(csv->FileName), "new\r\n");
    // Masking with the read and write bits of group and others must leave nothing, so only the
    // owner can list or change the folder.
    EXPECT_EQ(QFileInfo(frxPrivateExportFolder()).permissions()
                  & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
}

TEST_F(ExportTarget, AStreamTargetIsWrittenAndLeftOpen)
{
    platform::TMemoryStream stream;
    // Text already in the stream shows that the export continues at the current position and
    // neither rewinds nor clears it.
    stream.WriteBuffer(QByteArray("head:"));
    csv->Stream = &stream;
    csv->OpenAfterExport = true;
    ASSERT_TRUE(RunExport(*csv, pages));
    EXPECT_EQ(stream.Bytes(), "head:new\r\n");
    EXPECT_TRUE(opened.isEmpty());
}

TEST(ExportFilterRegistry, OwnedFiltersAreListedWhileTheyLiveAndUnregisteredOnesNever)
{
    frxExportsStartup();
    platform::TComponent owner(nullptr);
    auto* listed = new TfrxCSVExport(&owner);
    auto unlisted = TfrxCSVExport::CreateNoRegister();
    auto& filters = frxExportFilters();
    EXPECT_EQ(std::count(filters.begin(), filters.end(), listed), 1);
    // Even an explicit Register() must not list a filter made by CreateNoRegister().
    frxExportFilterCollection().Register(unlisted.get());
    EXPECT_EQ(std::count(filters.begin(), filters.end(), unlisted.get()), 0);
    EXPECT_EQ(listed->GetDescription(), QStringLiteral("CSV 文件"));
}

TEST(ExportFilterRegistry, AFreedFilterLeavesTheList)
{
    TfrxCustomExportFilter* gone = nullptr;
    {
        // The owner deletes the filter at the end of this block. Afterwards the pointer is only
        // compared as an address and must not be dereferenced.
        platform::TComponent owner(nullptr);
        gone = new TfrxCSVExport(&owner);
    }
    const auto& filters = frxExportFilters();
    EXPECT_EQ(std::count(filters.begin(), filters.end(), gone), 0);
}

} // namespace
} // namespace vizadivive
