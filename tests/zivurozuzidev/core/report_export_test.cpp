/*
 * Runs whole exports against files in a temporary directory, then checks the order of the filter's
 * callbacks, the bytes on disk and what the report and filter still hold. The filter is both log
 * and trigger: its string fields name a page by its text, and reaching that page throws, stops the
 * report or presses Cancel. The fixture first puts down an out.txt holding "old", so a test can
 * tell a replaced target from an untouched one. The after-export handlers write to one list, which
 * stays empty unless an export completes.
 */
#include "platform/runtime/exceptions.h"
#include "zivurozuzidev/core/engine/export_filter.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/engine/progress_form.h"
#include "zivurozuzidev/core/model/report.h"

#include "zz_output_fixture.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Exporting prepared pages through a filter that records what the report
// asks of it and writes one line per page into the file the report makes.
namespace {

using namespace zivurozuzidev;

// failOn, stopAt and cancelAt are compared with a page's first text, which is P1 to P3 for the
// fixture's pages; left empty, they match none of these. The settings persist from one export to
// the next, so a test that exports twice has to reset them itself.
class TRecordingFilter : public TRMExportFilter {
public:
    TRecordingFilter() : TRMExportFilter(nullptr) { CreateFile = true; }

    int ShowModal() override
    {
        calls << QStringLiteral("ShowModal");
        // Stands in for a user typing a page list into the dialog. It is applied again at every
        // export while pageText is set, since the report drops the list afterwards.
        if (!pageText.isEmpty())
            SetExportPageRange(3, pageText);
        // 1 lets the export go on; 2 ends it before BeginDoc.
        return modalResult;
    }
    void OnBeginDoc() override { calls << QStringLiteral("BeginDoc"); }
    void OnBeginPage() override { calls << QStringLiteral("BeginPage"); }
    void OnExportPage(TRMEndPage* page) override
    {
        // value(0) gives an empty label for a page without texts instead of asserting.
        const QStringList texts = zztest::TOutputFixture::Texts(page, ParentReport());
        const QString label = texts.value(0);
        calls << label;
        // No window means no entry, so progress stays empty in the tests that leave the window
        // off.
        if (TRMProgressForm* form = RMActiveProgressForm()) {
            SetProgress(10, QStringLiteral("图片"));
            AddProgress();
            // One entry joins the caption, both labels and the bar position, as in "正在准备报表 -
            // 销售|正在处理页:  2 从 3|图片|1". The final 1 is the single AddProgress after SetProgress.
            progress << form->Caption() + QLatin1Char('|') + form->Label1->Caption() + QLatin1Char('|') +
                            form->Label2->Caption() + QLatin1Char('|') +
                            QString::number(form->ProgressBar1->Position());
        }
        // The current filter is reset when the export ends, so it can only be checked from inside
        // a callback. The extra entry makes the exact comparison of calls fail.
        if (ParentReport()->CurrentFilter() != this)
            calls << QStringLiteral("not the current filter");
        // The label is already logged but its line not yet written, so a failing page shows up in
        // calls and adds nothing to the stream.
        if (label == failOn)
            throw platform::EWriteError(QStringLiteral("Stream write error"));
        // This only raises a flag: the callback goes on to write its line, EndPage still follows,
        // and the report stops before the next page.
        if (label == stopAt)
            ParentReport()->SetTerminated(true);
        // Clicks the real button, so the window's own path from Cancel to the report is what gets
        // tested. The cast is unchecked and relies on the control's widget being a QPushButton.
        if (label == cancelAt)
            if (TRMProgressForm* form = RMActiveProgressForm())
                QTest::mouseClick(static_cast<QPushButton*>(form->btnCancel->Widget()), Qt::LeftButton);
        // The stream is null when CreateFile is false.
        if (ExportStream != nullptr)
            ExportStream->WriteBuffer((label + QLatin1Char('\n')).toUtf8());
    }
    void OnEndPage() override { calls << QStringLiteral("EndPage"); }
    void OnEndDoc() override
    {
        calls << QStringLiteral("EndDoc");
        // Unlike the other callbacks here, this one also runs the base version, after logging.
        TRMExportFilter::OnEndDoc();
    }

    QStringList calls;
    QStringList progress;
    int modalResult = 1;
    QString pageText;
    QString failOn;
    QString stopAt;
    QString cancelAt;
};

class ReportExport : public ::testing::Test, public zztest::TOutputFixture {
protected:
    ReportExport()
    {
        report->SetShowProgress(false);
        AddPages(3);
        // Present before every test, so "old" in it later means the export never replaced it.
        testsupport::WriteFileBytes(Path("out.txt"), "old");
        // The prefixes let one list show both which handler ran and in what order: the filter's
        // comes first.
        filter.OnAfterExport = [this](const QString& name) { after << QStringLiteral("filter ") + name; };
        report->OnAfterExportReport = [this](const QString& name) { after << QStringLiteral("report ") + name; };
    }

    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    // Hidden files are listed too, so a leftover temporary file with a dot name would be noticed.
    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir;
    TRecordingFilter filter;
    QStringList after;
};

TEST_F(ReportExport, EveryPageGoesThroughTheFilterIntoANewFile)
{
    report->ExportTo(&filter, Path("out.txt"));
    EXPECT_EQ(filter.calls, QStringList({"ShowModal", "BeginDoc", "BeginPage", "P1", "EndPage", "BeginPage", "P2",
                                         "EndPage", "BeginPage", "P3", "EndPage", "EndDoc"}));
    // Exact equality also shows that "old" was replaced, not appended to.
    EXPECT_EQ(testsupport::ReadFileBytes(Path("out.txt")), "P1\nP2\nP3\n");
    EXPECT_EQ(filter.Pagecount(), 3);
    EXPECT_EQ(filter.ParentReport(), report);
    // The stream and the current filter last only as long as the export, while the page count and
    // parent report can still be read afterwards.
    EXPECT_EQ(filter.ExportStream, nullptr);
    EXPECT_EQ(report->CurrentFilter(), nullptr);
    EXPECT_EQ(after, QStringList({"filter " + Path("out.txt"), "report " + Path("out.txt")}));
    EXPECT_EQ(Files(), QStringList{"out.txt"});
}

TEST_F(ReportExport, WhatStopsAnExportBeforeItStartsCreatesNoFile)
{
    struct Case {
        const char* name;
        int modalResult;
        bool cancelBefore;
        bool noPages;
        bool canExport;
        QStringList calls;
    };
    const Case cases[] = {
        {"options dialog answers 2", 2, false, false, true, {"ShowModal"}},
        {"before-export handler cancels", 1, true, false, true, {}},
        {"no prepared pages", 1, false, true, true, {}},
        {"the report may not export", 1, false, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        filter.calls.clear();
        filter.modalResult = c.modalResult;
        // Setting the flag to false cancels. That case expects no calls at all, not even
        // ShowModal, so the handler has to run before the options dialog.
        filter.OnBeforeExport = [&c](QString&, bool& go) { go = !c.cancelBefore; };
        report->SetCanExport(c.canExport);
        if (c.noPages)
            report->EndPages()->Clear();
        report->ExportTo(&filter, Path("new.txt"));
        EXPECT_EQ(filter.calls, c.calls);
        // Only the fixture's own file may be there: neither new.txt nor a temporary file.
        EXPECT_EQ(Files(), QStringList{"out.txt"});
        EXPECT_TRUE(after.isEmpty());
        EXPECT_EQ(report->CurrentFilter(), nullptr);
    }
}

TEST_F(ReportExport, APageListOrARenamedTargetIsHonoured)
{
    filter.pageText = QStringLiteral("2");
    // The name is passed by reference, and what the handler leaves in it becomes the target.
    filter.OnBeforeExport = [this](QString& name, bool&) { name = Path("renamed.txt"); };
    report->ExportTo(&filter, Path("out.txt"));
    EXPECT_EQ(filter.calls, QStringList({"ShowModal", "BeginDoc", "BeginPage", "P2", "EndPage", "EndDoc"}));
    EXPECT_EQ(testsupport::ReadFileBytes(Path("renamed.txt")), "P2\n");
    EXPECT_EQ(testsupport::ReadFileBytes(Path("out.txt")), "old");
    EXPECT_TRUE(filter.ExportPageList().IsEmpty()) << "the page list is for one export";

    // A filter that writes its own files gets no stream and no file is made.
    filter.calls.clear();
    filter.CreateFile = false;
    // Without this the handler would redirect the export to renamed.txt, and the check for own.txt
    // would prove nothing.
    filter.OnBeforeExport = nullptr;
    filter.pageText.clear();
    report->ExportTo(&filter, Path("own.txt"));
    // All three pages again: ShowModal and BeginDoc, three calls for each page, and EndDoc make 2
    // + 9 + 1 = 12.
    EXPECT_EQ(filter.calls.size(), 12);
    EXPECT_FALSE(QFile::exists(Path("own.txt")));
}

TEST_F(ReportExport, AFailedOrStoppedExportEndsItsDocumentAndLeavesTheOldFile)
{
    filter.failOn = QStringLiteral("P2");
    EXPECT_THROW(report->ExportTo(&filter, Path("out.txt")), platform::EWriteError);
    // P2 has no EndPage because the exception leaves its callback, yet EndDoc still runs before
    // the exception reaches the caller.
    EXPECT_EQ(filter.calls, QStringList({"ShowModal", "BeginDoc", "BeginPage", "P1", "EndPage", "BeginPage", "P2",
                                         "EndDoc"}));
    EXPECT_EQ(testsupport::ReadFileBytes(Path("out.txt")), "old");
    EXPECT_EQ(Files(), QStringList{"out.txt"}) << "no unfinished file is left beside it";
    EXPECT_EQ(report->CurrentFilter(), nullptr);
    EXPECT_TRUE(after.isEmpty());

    filter.calls.clear();
    filter.failOn.clear();
    filter.stopAt = QStringLiteral("P2");
    // A stop is no error: nothing is thrown, P2 gets its EndPage, and the lines already written
    // for P1 and P2 are dropped.
    report->ExportTo(&filter, Path("out.txt"));
    EXPECT_EQ(filter.calls, QStringList({"ShowModal", "BeginDoc", "BeginPage", "P1", "EndPage", "BeginPage", "P2",
                                         "EndPage", "EndDoc"}));
    EXPECT_EQ(testsupport::ReadFileBytes(Path("out.txt")), "old");
    EXPECT_EQ(Files(), QStringList{"out.txt"});
    EXPECT_TRUE(after.isEmpty());
}

TEST_F(ReportExport, ATargetThatCannotBeCreatedIsRefusedBeforeTheFilterStarts)
{
    EXPECT_THROW(report->ExportTo(&filter, Path("no/such/folder/out.txt")), platform::EFCreateError);
    // The target is opened between the dialog and BeginDoc, so the filter has no document to end.
    EXPECT_EQ(filter.calls, QStringList{"ShowModal"});
    EXPECT_EQ(filter.ExportStream, nullptr);
    EXPECT_EQ(report->CurrentFilter(), nullptr);
    EXPECT_TRUE(after.isEmpty());
}

TEST_F(ReportExport, TheProgressWindowCountsThePagesAndItsCancelStopsTheExport)
{
    report->SetShowProgress(true);
    report->Title = QStringLiteral("销售");
    filter.pageText = QStringLiteral("2-3");
    report->ExportTo(&filter, Path("out.txt"));
    // The window shows the page's own number, not its place in the chosen range: with "2-3" the
    // first page exported reads 2 of 3.
    EXPECT_EQ(filter.progress, QStringList({"正在准备报表 - 销售|正在处理页:  2 从 3|图片|1",
                                            "正在准备报表 - 销售|正在处理页:  3 从 3|图片|1"}));
    EXPECT_EQ(RMActiveProgressForm(), nullptr) << "the window goes with the export";
    EXPECT_EQ(testsupport::ReadFileBytes(Path("out.txt")), "P2\nP3\n");

    // Cancel while the second page is exported: the file stays as it was.
    filter.calls.clear();
    filter.pageText.clear();
    filter.cancelAt = QStringLiteral("P2");
    // The first half replaced this file, so the old content has to be put back before the check
    // below.
    testsupport::WriteFileBytes(Path("out.txt"), "old");
    report->ExportTo(&filter, Path("out.txt"));
    // The same calls as when the report is terminated from code.
    EXPECT_EQ(filter.calls, QStringList({"ShowModal", "BeginDoc", "BeginPage", "P1", "EndPage", "BeginPage", "P2",
                                         "EndPage", "EndDoc"}));
    EXPECT_EQ(testsupport::ReadFileBytes(Path("out.txt")), "old");
}

} // namespace
