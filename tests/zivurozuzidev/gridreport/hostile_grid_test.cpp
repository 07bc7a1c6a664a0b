#include "child_peak.h"
#include "test_support.h"

#include "platform/runtime/components.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/gridreport/model/grid.h"
#include "zivurozuzidev/gridreport/model/grid_report_page.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// Grid templates that reviews found hostile, each built in a child process
// of the test program as the objects' hostile table builds its files: the
// child must end by itself, near an ordinary grid's peak memory, and tell
// the user a few lines.
namespace {

using namespace zivurozuzidev;

const char* const kCaseVariable = "KELVORA_GRID_HOSTILE_CASE";

// Run by Build only: the file named by the variable (or an ordinary grid
// of three rows) built over three records of a dataset "A"; the build's
// error goes into the child's folder.
TEST(ZzHostileGridChild, DISABLED_Build)
{
    platform::TComponent owner(nullptr);
    auto* rows = new TRMUserDataset(&owner);
    rows->SetName(QStringLiteral("DatasetA"));
    rows->SetAliasName(QStringLiteral("A"));
    rows->FieldList().Add(QStringLiteral("name"));
    rows->OnCheckEOF = [](TRMDataset& sender, bool& eof) { eof = sender.RecordNo() >= 3; };
    rows->OnGetFieldValue = [](TRMDataset& sender, const QString&, platform::Variant& value) {
        value = QStringLiteral("r%1").arg(sender.RecordNo());
    };
    auto* report = new TRMGridReport(&owner);
    report->SetShowProgress(false);
    report->SetShowErrorMsg(false);
    const QString file = qEnvironmentVariable(kCaseVariable);
    if (file.isEmpty()) {
        TRMGridReportPage* page = report->AddGridReportPage();
        page->CreateName();
        TRMGridEx& grid = *page->Grid();
        grid.SetColCount(3);
        grid.SetRowCount(4);
        for (int col = 1; col < 3; ++col)
            grid.Cells(col, 2)->SetText(QStringLiteral("[A.\"name\"]"));
    } else {
        ASSERT_TRUE(report->LoadFromFile(testsupport::DataPath(QStringLiteral("zivurozuzidev/hostile/") + file)));
    }
    report->PrepareReport();
    const QDir dir(qEnvironmentVariable("KELVORA_CHILD_DIR"));
    QFile told(dir.filePath(QStringLiteral("told")));
    ASSERT_TRUE(told.open(QIODevice::WriteOnly));
    told.write(report->ErrorMsg().toUtf8());
    told.close();
    testsupport::WritePeakMemory(dir);
}

testsupport::ChildRun Build(const char* file)
{
    QProcessEnvironment env;
    env.insert(QLatin1String(kCaseVariable), QLatin1String(file));
    return testsupport::RunTestInChild(QStringLiteral("ZzHostileGridChild.DISABLED_Build"), env,
                                       QStringLiteral("told"), 60);
}

// Ten thousand nested brackets in a cell: refused within seconds, in an
// ordinary grid's memory, and the text is not quoted back.
TEST(ZzHostileGrid, ACellOfTenThousandNestedBracketsIsRefusedInAFewLines)
{
    const testsupport::ChildRun ordinary = Build("");
    ASSERT_TRUE(ordinary.finished) << ordinary.output.right(3000).toStdString();
    EXPECT_TRUE(ordinary.text.isEmpty()) << ordinary.text.toStdString();

    const testsupport::ChildRun nested = Build("grid_field_nested_10k.rls");
    ASSERT_TRUE(nested.finished) << nested.output.right(3000).toStdString();
    EXPECT_LT(nested.peakMiB, ordinary.peakMiB + testsupport::ChildBoundMiB(0, 24))
        << "an ordinary grid's peak is " << ordinary.peakMiB << " MiB";
    EXPECT_TRUE(nested.text.contains(QStringLiteral("有误：嵌套过深"))) << nested.text.toStdString();
    EXPECT_FALSE(nested.text.contains(QString(65, u'['))) << nested.text.toStdString();
    EXPECT_LT(nested.text.size(), 160) << nested.text.toStdString();
}

} // namespace
