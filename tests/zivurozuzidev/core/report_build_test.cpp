/*
 * Runs whole report builds through PrepareReport on small reports made in memory and checks what
 * they leave behind. The ReportBuild tests watch a build from inside, through handlers, a
 * recording preview and recorded message boxes, and then look at the report's state. The
 * BuiltPages tests read the prepared pages back as text to check their order and content.
 * Handlers, pages and options have to be in place before PrepareReport, which runs the build
 * before it returns. One memory test runs its build in a child process, so that the peak it
 * measures belongs to that build alone.
 */
#include "child_peak.h"
#include "prepared_dump.h"
#include "zz_report_fixture.h"

#include "platform/graphics/bitmap.h"
#include "platform/widgets/dialogs.h"
#include "platform/runtime/down_cast.h"
#include "platform/runtime/object.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/limits.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/std_controls.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/model/dialog_components.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/engine/preview_services.h"
#include "zivurozuzidev/core/engine/progress_form.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/core/model/units.h"
#include "zivurozuzidev/script/interpreter_program.h"
#include "zivurozuzidev/script/library_adapters.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>
#include <iostream>

// Building a report as a whole: one or two passes over a kept copy of the
// definition, what the preview and the progress window are told, the
// compression a build uses, errors, Cancel and a report per record.
namespace {

using namespace zivurozuzidev;
using platform::Variant;

// Records what a build tells the preview, one line per call.
class TRecordingPreview : public TRMCustomPreview {
public:
    // The flag is formatted as a number, so page 1 without thread preparation gives "progress 1 0"
    // and with it "progress 1 1". The expected lists below depend on this exact form.
    void BuildProgress(TRMReport*, int pageNo, bool threadPrepare) override
    {
        calls << QStringLiteral("progress %1 %2").arg(pageNo).arg(threadPrepare);
    }
    void BuildBegin(TRMReport*, bool threadPrepare) override { calls << QStringLiteral("begin %1").arg(threadPrepare); }
    void BuildEnd(TRMReport*, bool threadPrepare) override { calls << QStringLiteral("end %1").arg(threadPrepare); }
    // The dialog test looks for this line to tell a cancelled build from a confirmed one.
    void AfterReportClose() override { calls << QStringLiteral("closed"); }
    // This and the next four overrides add no line, so a test that compares the whole list sees
    // only the hooks above.
    void ShowReport(TRMReport*) override {}
    void Connect(TRMReport*) override {}
    void Print() override {}
    void DisconnectReport() override {}
    void AssignReport(TRMReport*) override {}
    // Lines stand in the order of the calls and nothing is merged, so a repeated, lost or swapped
    // call makes a list comparison fail.
    QStringList calls;
};

// A report of one page with a title band holding Memo1; the page can be
// hidden so a build runs its driver steps without printing anything.
class ReportBuild : public ::testing::Test {
protected:
    // The member initializers below have already run here, so report exists. The progress window
    // is off by default; a test that needs it turns it on again.
    ReportBuild()
    {
        report->SetShowProgress(false);
        AddPage(QStringLiteral("Memo1"), QStringLiteral("原文"));
    }

    TRMReportPage* AddPage(const QString& memoName, const QString& text)
    {
        // Page sizes are in tenths of a millimetre, so 2100 by 2970 is 210 by 297 mm. The page
        // moves into the report's list, and the pointer that Add returns is used from then on.
        auto* page = static_cast<TRMReportPage*>(report->Pages().Add(
            std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
        // The page needs its name first, because the title band's name is made from it. That keeps
        // the bands of several pages apart, while the memo's name is left to the caller.
        page->CreateName();
        auto band = RMNewBand(TRMBandType::rmbtReportTitle);
        band->NeedCreateName = false;
        // Taken before the move, since band is null afterwards. The memo below is handled the same
        // way.
        TRMBand* title = band.get();
        page->AddObject(std::move(band));
        title->SetName(page->Name() + QStringLiteral("Title"));
        title->SetspBounds(0, 20, 600, 40);
        auto memo = std::make_unique<TRMMemoView>();
        memo->NeedCreateName = false;
        TRMMemoView* placed = memo.get();
        page->AddObject(std::move(memo));
        placed->SetName(memoName);
        // The memo spans 25 to 45 from the top and so lies inside the title band, which spans 20
        // to 60.
        placed->SetspBounds(10, 25, 200, 20);
        placed->Memo()->SetText(text);
        return page;
    }

    // The cast is unchecked, so the index must be that of a report page and not of a dialog or
    // data page.
    TRMReportPage* Page(int index) const { return static_cast<TRMReportPage*>(report->Pages().Pages(index)); }
    // Reads the definition and not the prepared page, which is how tests see that a build has put
    // the definition back. The object must exist. Trimming keeps a line break at the end of the
    // text out of the comparison.
    QString MemoText(const QString& name) const { return report->FindObject(name)->Memo()->Text().trimmed(); }

    // Hidden pages build nothing, but the driver still runs them (OnActivate
    // runs once per record for a hidden page).
    void HideAllPages()
    {
        // Reaches just the pages present at the time of the call; a page added later stays visible
        // until this runs again.
        for (int i = 0; i < report->Pages().Count(); ++i)
            report->Pages().Pages(i)->SetVisible(false);
    }

    // Declared first, so it is in place before the report is made and goes only after window has
    // been destroyed.
    zztest::TScopedPrompts prompts;
    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    // Handed window as its owner and not deleted by the fixture. window must stay declared above
    // it, because members are initialized in the order of their declaration.
    TRMReport* report = new TRMReport(window.get());
};

TEST_F(ReportBuild, ABuildStartedWhileOneRunsIsRefused)
{
    HideAllPages();
    std::vector<bool> nested;
    // Tries to start a second build from inside the first, at a moment when the report is
    // certainly busy.
    report->OnProgress = [&](int) { nested.push_back(report->PrepareReport()); };
    EXPECT_TRUE(report->PrepareReport());
    // One page gives one progress call and so one refused attempt. The list is compared before the
    // second build below, whose handler adds another entry.
    EXPECT_EQ(nested, std::vector<bool>{false});
    EXPECT_FALSE(report->Busy());
    EXPECT_TRUE(report->PrepareReport()) << "a finished build leaves the report free again";
}

TEST_F(ReportBuild, WhatABuildChangesIsUndoneAndItsErrorStays)
{
    struct TRow {
        const char* what;
        bool fail;
        bool showErrorMsg;
    };
    const TRow rows[] = {
        {"changes only", false, true},
        {"a failure inside the pass, shown", true, true},
        {"a failure inside the pass, not shown", true, false},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        // The recorder keeps its boxes from row to row, and the whole list is compared below.
        prompts.recorder->boxes.clear();
        report->SetShowErrorMsg(row.showErrorMsg);
        // Changes the text of an object and a field of the report itself once the build has begun,
        // so the checks below cover the undoing of both.
        report->OnBeginDoc = [this](TRMReport*) {
            static_cast<TRMView*>(report->FindObject(QStringLiteral("Memo1")))->Memo()->SetText(QStringLiteral("脚本改过"));
            report->Title = QStringLiteral("改过的标题");
        };
        // Fetched anew for each row: a build reads the definition back when it ends, so a page
        // pointer from an earlier row may no longer be the page in use.
        TRMCustomPage* page = Page(0);
        page->SetVisible(false);
        if (row.fail)
            page->OnActivate = platform::TMethod([](std::vector<Variant>&) -> Variant {
                // A hidden page still runs OnActivate, which makes this a failure in the middle of
                // a pass, after OnBeginDoc has made its changes.
                throw platform::Exception(QStringLiteral("页面激活失败"));
            });
        else
            page->OnActivate = platform::TMethod();

        EXPECT_EQ(report->PrepareReport(), !row.fail);
        EXPECT_EQ(MemoText(QStringLiteral("Memo1")), QStringLiteral("原文"));
        EXPECT_TRUE(report->Title.isEmpty());
        // The flag and the message stay readable after the build whether or not a box was shown;
        // ShowErrorMsg decides only about the box.
        EXPECT_EQ(report->ErrorFlag(), row.fail);
        EXPECT_EQ(report->ErrorMsg(), row.fail ? QStringLiteral("页面激活失败") : QString());
        // A box is recorded as caption, text and flags joined by "|". Just the row that fails and
        // shows its errors expects one.
        const QStringList boxes = row.fail && row.showErrorMsg
                                      ? QStringList{QStringLiteral("错误|页面激活失败|%1").arg(
                                            platform::MB_OK | platform::MB_ICONERROR)}
                                      : QStringList{};
        EXPECT_EQ(prompts.recorder->boxes, boxes);
        EXPECT_FALSE(report->Busy());
    }
}

TEST_F(ReportBuild, CrossBandsAndChildSubReportsBuildUncompressed)
{
    struct TRow {
        const char* object;
        TRMCompressionLevel level;
        bool compressed;
    };
    // Each row gives the level set before the build and whether the build's pages are then
    // compressed. A cross band or a child sub-report turns compression off whatever the level,
    // while a fixed sub-report leaves it alone.
    const TRow rows[] = {
        {"none", TRMCompressionLevel::rmzcFastest, true},
        {"none", TRMCompressionLevel::rmzcNone, false},
        {"cross band", TRMCompressionLevel::rmzcMax, false},
        {"child sub-report", TRMCompressionLevel::rmzcDefault, false},
        {"fixed sub-report", TRMCompressionLevel::rmzcDefault, true},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.object);
        report->Pages().Clear();
        TRMReportPage* page = AddPage(QStringLiteral("Memo1"), QStringLiteral("x"));
        const QString object = QString::fromLatin1(row.object);
        if (object == "cross band") {
            auto band = RMNewBand(TRMBandType::rmbtCrossMasterData);
            band->NeedCreateName = false;
            page->AddObject(std::move(band))->SetName(QStringLiteral("Cross1"));
        } else if (object.endsWith("sub-report")) {
            auto sub = std::make_unique<TRMSubReportView>();
            sub->NeedCreateName = false;
            // Both sub-report rows come here, and the first word of the row's name picks the type.
            sub->SetSubReportType(object.startsWith("child") ? TRMSubReportType::rmstChild
                                                             : TRMSubReportType::rmstFixed);
            // AddObject returns the placed object, so it can be named after its pointer has been
            // moved away.
            page->AddObject(std::move(sub))->SetName(QStringLiteral("SubReport1"));
        }
        page->SetVisible(false);
        report->SetCompressLevel(row.level);
        // Starts as the opposite of what the row expects, so the check fails if the handler never
        // runs.
        bool compressedDuringBuild = !row.compressed;
        TRMCompressionLevel levelDuringBuild = row.level;
        report->OnBeginDoc = [&](TRMReport* sender) {
            compressedDuringBuild = sender->EndPages()->StreamCompressed();
            levelDuringBuild = sender->CompressLevel();
        };
        EXPECT_TRUE(report->PrepareReport());
        EXPECT_EQ(compressedDuringBuild, row.compressed);
        // Compares just whether the level is rmzcNone. The cross band row sets rmzcMax and has to
        // see rmzcNone during the build, so both sides are true; for rmzcFastest both are false.
        EXPECT_EQ(levelDuringBuild == TRMCompressionLevel::rmzcNone, !row.compressed);
        EXPECT_EQ(report->CompressLevel(), row.level) << "the level comes back";
    }
}

TEST_F(ReportBuild, ThePreviewHearsBeginProgressAndEnd)
{
    struct TRow {
        const char* setting;
        bool attached;
        bool current;
        bool threadPrepare;
        bool doublePass;
        QStringList attachedCalls;
        QStringList currentCalls;
    };
    // An attached control hears 0 for thread preparation even where the setting is on; a window
    // hears the setting itself. With two passes begin and progress come once for each pass, but
    // end comes once for the build. When both are set, the calls go to the attached control alone.
    const TRow rows[] = {
        {"attached control", true, false, true, false, {"begin 0", "progress 1 0", "end 0"}, {}},
        {"attached control, two passes",
         true,
         false,
         true,
         true,
         {"begin 0", "progress 1 0", "begin 0", "progress 1 0", "end 0"},
         {}},
        {"window showing the build", false, true, true, false, {}, {"begin 1", "progress 1 1", "end 1"}},
        {"window without thread preparation", false, true, false, false, {}, {"begin 0", "progress 1 0", "end 0"}},
        {"both: the window is forgotten", true, true, true, false, {"begin 0", "progress 1 0", "end 0"}, {}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.setting);
        HideAllPages();
        TRecordingPreview attached;
        TRecordingPreview current;
        report->SetPreview(row.attached ? &attached : nullptr);
        report->CurPreview = row.current ? &current : nullptr;
        report->SetThreadPrepareReport(row.threadPrepare);
        report->SetDoublePass(row.doublePass);
        EXPECT_TRUE(report->PrepareReport());
        EXPECT_EQ(attached.calls, row.attachedCalls);
        EXPECT_EQ(current.calls, row.currentCalls);
        // Both recorders are locals of this round, so the report has to let go of them before they
        // are destroyed.
        report->SetPreview(nullptr);
        report->CurPreview = nullptr;
    }
}

TEST_F(ReportBuild, EachPassKnowsWhetherItIsTheFinalOne)
{
    for (const bool doublePass : {false, true}) {
        HideAllPages();
        report->SetDoublePass(doublePass);
        std::vector<bool> finalPasses;
        // Assigned inside the loop because the build drops the handler when it ends, as the last
        // check of the round confirms. Without that the second round would record nothing.
        report->OnScriptBeginReport = platform::TMethod([&](std::vector<Variant>& args) {
            // A script handler gets its sender as an object handle in the first argument, which
            // has to be turned back into the report. A failed cast is recorded as false, so it
            // cannot pass for a final pass.
            auto* sender = platform::DownCast<TRMReport>(platform::ObjectFromHandle(args.at(0).AsObjectHandle()));
            finalPasses.push_back(sender != nullptr && sender->FinalPass());
            return Variant();
        });
        EXPECT_TRUE(report->PrepareReport());
        // A single pass is itself the final one; with two, only the second is.
        EXPECT_EQ(finalPasses, (doublePass ? std::vector<bool>{false, true} : std::vector<bool>{true}));
        EXPECT_FALSE(report->OnScriptBeginReport.Assigned()) << "a script's handlers end with the build";
    }
}

TEST_F(ReportBuild, TheProgressWindowNamesThePassAndThePage)
{
    struct TRow {
        const char* title;
        bool doublePass;
        QStringList seen; // caption | label, at the end of each pass
    };
    // A title is added to the caption after " - ", and an empty one leaves no dash behind. In a
    // double pass the first label has a wording of its own, and only the second carries the part
    // after the page number.
    const TRow rows[] = {
        {"", false, {"正在准备报表|正在处理页:  1"}},
        {"月报", false, {"正在准备报表 - 月报|正在处理页:  1"}},
        {"", true, {"正在准备报表|第一次处理:  1", "正在准备报表|正在处理页:  1 从 0"}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.title);
        HideAllPages();
        report->SetShowProgress(true);
        report->Title = QString::fromUtf8(row.title);
        report->SetDoublePass(row.doublePass);
        QStringList seen;
        bool shown = false;
        // Runs at the end of each pass while the window still exists, so a double pass leaves two
        // entries. After the build there would be no form left to read.
        report->OnScriptEndReport = platform::TMethod([&](std::vector<Variant>&) {
            TRMProgressForm* form = RMActiveProgressForm();
            if (form != nullptr) {
                seen << form->Caption() + QLatin1Char('|') + form->Label1->Caption();
                shown = form->Visible();
            }
            return Variant();
        });
        EXPECT_TRUE(report->PrepareReport());
        EXPECT_EQ(seen, row.seen);
        EXPECT_TRUE(shown);
        EXPECT_EQ(RMActiveProgressForm(), nullptr) << "the window goes with the build";
    }
}

TEST_F(ReportBuild, AnOnProgressHandlerTakesThePlaceOfTheWindow)
{
    HideAllPages();
    // The window is asked for on purpose: it has to stay away because of the handler and not
    // because the setting is off.
    report->SetShowProgress(true);
    std::vector<int> pages;
    bool windowMade = false;
    report->OnProgress = [&](int pageNo) {
        pages.push_back(pageNo);
        // Keeps a true once it is set, so a window seen during one call is not forgotten by a
        // later one.
        windowMade = windowMade || RMActiveProgressForm() != nullptr;
    };
    EXPECT_TRUE(report->PrepareReport());
    EXPECT_EQ(pages, std::vector<int>{1});
    EXPECT_FALSE(windowMade);
}

TEST_F(ReportBuild, CancelInTheProgressWindowStopsTheRecordsQuietly)
{
    // Fifty records leave plenty to do after the cancel, so a count of 2 shows that the walk
    // stopped and did not simply run out.
    auto* dataset = zztest::MakeRowsDataset(window.get(), QStringLiteral("Rows"), QStringLiteral("Rows"),
                                            std::vector<QHash<QString, Variant>>(50, {{"N", Variant(1)}}), {"N"});
    report->SetDataset(dataset);
    report->SetReportType(TRMReportType::rmrtMultiple);
    report->SetShowProgress(true);
    HideAllPages();
    int activations = 0;
    Page(0)->OnActivate = platform::TMethod([&](std::vector<Variant>&) {
        // The click falls inside the second activation. A build that took notice one record late
        // would reach 3.
        if (++activations == 2) {
            TRMProgressForm* form = RMActiveProgressForm();
            EXPECT_TRUE(form != nullptr && form->Visible());
            // The click is delivered before mouseClick returns, so the cancel is known by the time
            // this activation ends. The null test is needed because a failed EXPECT does not leave
            // the handler.
            if (form != nullptr)
                QTest::mouseClick(static_cast<QPushButton*>(form->btnCancel->Widget()), Qt::LeftButton);
        }
        return Variant();
    });
    // A cancelled build still returns true; Terminated is what tells it from a complete one.
    EXPECT_TRUE(report->PrepareReport()) << "a cancel is no error";
    EXPECT_EQ(activations, 2);
    EXPECT_TRUE(report->Terminated());
    EXPECT_TRUE(prompts.recorder->boxes.isEmpty());
}

TEST_F(ReportBuild, AReportPerRecordRunsItsPagesOncePerRecord)
{
    auto* dataset = zztest::MakeRowsDataset(window.get(), QStringLiteral("Rows"), QStringLiteral("Rows"),
                                            std::vector<QHash<QString, Variant>>(3, {{"N", Variant(1)}}), {"N"});
    report->SetDataset(dataset);
    for (const TRMReportType type : {TRMReportType::rmrtSimple, TRMReportType::rmrtMultiple}) {
        HideAllPages();
        report->SetReportType(type);
        std::vector<int> records;
        // Set again in each round before the build, since it refers to that round's own records
        // list.
        Page(0)->OnActivate = platform::TMethod([&](std::vector<Variant>&) {
            // Records are numbered from 0, so three records give 0, 1 and 2.
            records.push_back(dataset->RecordNo());
            return Variant();
        });
        EXPECT_TRUE(report->PrepareReport());
        if (type == TRMReportType::rmrtMultiple)
            EXPECT_EQ(records, (std::vector<int>{0, 1, 2}));
        else
            EXPECT_EQ(records.size(), 1u) << "the dataset is not walked";
    }
}

TEST_F(ReportBuild, TheScriptRunsForTheBuildAndItsFailuresStopIt)
{
    struct TRow {
        const char* what;
        const char* script;
        bool built;
        const char* printed; // Memo1 on the prepared page
        const char* error;
    };
    // The positions count from 0 and take each line break as two characters. In the syntax error
    // the lone ";" has 54 characters before it in the literal, three of them line breaks, so 54 +
    // 3 = 57; Nothing has 37 before it, which gives 40. Changing a script above the faulty spot
    // moves these numbers.
    const TRow rows[] = {
        {"Main changes an object for the build", "unit Report;\nprocedure Main;\nbegin\n  SetPropValue('Memo1', 'Memo', 'script');\nend;\nend.",
         true, "script", ""},
        {"a bare main block runs", "begin\n  SetPropValue('Memo1', 'Memo', 'script');\nend.", true, "script", ""},
        {"a one-line script is not run", "SetPropValue('Memo1', 'Memo', 'script')", true, "原文", ""},
        {"a syntax error", "unit Report;\nprocedure Main;\nbegin\n  Memo1.Visible := ;\nend;\nend.", false, "",
         "Script Error:\r\n103: Error in unit 'Report' on line 4 : Expression expected but ';' found\r\nat Postion:57"},
        {"an error while Main runs", "unit Report;\nprocedure Main;\nbegin\n  Nothing := 1;\nend;\nend.", false, "",
         "Script Error:\r\n104: Error in unit 'Report' on line 4 : Undeclared Identifier 'Nothing'\r\nat Postion:40"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        prompts.recorder->boxes.clear();
        report->SetShowErrorMsg(false);
        report->Script()->SetText(QString::fromUtf8(row.script));
        EXPECT_EQ(report->PrepareReport(), row.built);
        EXPECT_EQ(report->ErrorMsg(), QString::fromUtf8(row.error));
        // The page stays visible in this test because the result is read from the prepared page.
        const QString dump = zztest::DumpPreparedPages(report);
        if (row.built) {
            // The spaces around the name keep a longer name from matching, and the end of the dump
            // is where Memo1's text stands. Failing rows have no printed text to compare.
            EXPECT_TRUE(dump.contains(QStringLiteral(" Memo1 ")) && dump.trimmed().endsWith(QString::fromUtf8(row.printed)))
                << dump.toStdString();
        }
        EXPECT_EQ(MemoText(QStringLiteral("Memo1")), QStringLiteral("原文")) << "the definition is as before";
        EXPECT_TRUE(prompts.recorder->boxes.isEmpty()) << "no box without ShowErrorMsg";
    }
}

// A script that doubles a text until it has at least KELVORA_LONG_TEXT_CHARS
// characters and gives it to Memo1, which wraps and stretches, as a report
// may do by mistake; the pages built are drawn. Run by
// ATextPastTheLimitEndsTheBuildInBoundedMemory only: the build's error goes
// to the file "error" of its folder, and its peak beside it.
TEST_F(ReportBuild, DISABLED_LongTextChild)
{
    const QDir dir(qEnvironmentVariable("KELVORA_CHILD_DIR"));
    zsLibraryAdaptersStartup();
    RMCoreStartup();
    // Runs on every way out of the test, including the early return of the ASSERT below.
    const platform::TScopeExit shutdown([] { zsLibraryAdaptersShutdown(); });
    auto* memo = static_cast<TRMMemoView*>(report->FindObject(QStringLiteral("Memo1")));
    memo->SetWordWrap(true);
    memo->SetStretched(true);
    report->SetShowErrorMsg(false);
    // Doubling reaches the wanted length exactly only for a power of two. For 1 the loop is not
    // entered and the text stays "x"; for 16777216 it doubles 24 times; for 5 it would stop at 8.
    report->Script()->SetText(QStringLiteral("unit Report;\nvar s: String;\nprocedure Main;\nbegin\n  s := 'x';\n"
                                             "  while Length(s) < %1 do s := s + s;\n"
                                             "  SetPropValue('Memo1', 'Memo', s);\nend;\nend.")
                                  .arg(qEnvironmentVariable("KELVORA_LONG_TEXT_CHARS")));
    // The result is not checked here, because the same test serves a short text that builds and a
    // long one that fails. The parent test judges by the error file.
    report->PrepareReport();
    // The pages built are drawn as the preview shows them.
    for (int i = 0; i < report->EndPages()->Count(); ++i) {
        platform::TBitmap bitmap;
        // Each page gets a bitmap of its own, in nearly the page's proportions: 800 / 1130 is
        // 0.708 and 2100 / 2970 is 0.707.
        bitmap.SetSize(800, 1130);
        report->EndPages()->Pages(i)->Draw(report, bitmap.Canvas(), platform::TRect{0, 0, 800, 1130});
    }
    QFile error(dir.filePath(QStringLiteral("error")));
    // The file is made even when the message is empty, as it is for the short text, so the parent
    // has something to read in both cases.
    ASSERT_TRUE(error.open(QIODevice::WriteOnly));
    error.write(report->ErrorMsg().toUtf8());
    // Comes last so that the peak covers both the build and the drawing.
    testsupport::WritePeakMemory(dir);
}

TEST(ReportBuildLongText, ATextPastTheLimitEndsTheBuildInBoundedMemory)
{
    // Runs the disabled test in a child with the given text length, puts the build's error into
    // error and returns the peak memory. A child that did not finish is reported with the last
    // 3000 characters of its output, and the caller still goes on.
    const auto run = [](qint64 chars, QString* error) {
        QProcessEnvironment env;
        env.insert(QStringLiteral("KELVORA_LONG_TEXT_CHARS"), QString::number(chars));
        const testsupport::ChildRun child = testsupport::RunTestInChild(
            QStringLiteral("ReportBuild.DISABLED_LongTextChild"), env, QStringLiteral("error"));
        EXPECT_TRUE(child.finished) << child.output.right(3000).toStdString();
        *error = child.text;
        return child.peakMiB;
    };
    QString error;
    // The one-character run measures what a child needs apart from the text, so the bound below is
    // set on the difference.
    const double ordinary = run(1, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // The script's own text and the few copies the object's text takes on
    // its way to the layout, 32 MiB each; laying the text out and drawing
    // it took about 350 MiB more.
    constexpr qint64 kChars = qint64(1) << 24;
    const double peak = run(kChars, &error);
    std::cout << "[ peak     ] a text of " << kChars << " characters: " << peak << " MiB, a short one's " << ordinary
              << " MiB\n";
    // 16777216 characters of two bytes are 32 MiB, so 4 * 32 stands for four whole copies of the
    // text. That is well below the 350 MiB more that layout and drawing took, so a build that went
    // on to either would show up here.
    EXPECT_LT(peak, ordinary + testsupport::ChildBoundMiB(4 * 32, 24));
    // The message must give the exact length, which works because kChars is a power of two and the
    // script's doubling ends right on it. kChars must also stay above MaxTextObjectChars, or no
    // error is raised.
    EXPECT_TRUE(error.contains(QStringLiteral("文本对象 Memo1 的文本有 %1 个字符，超过了 %2 个字符的上限")
                                   .arg(kChars)
                                   .arg(platform::MaxTextObjectChars)))
        << error.left(200).toStdString();
    EXPECT_LT(error.size(), 1024) << "a text past the limit is not quoted";
}

TEST_F(ReportBuild, ObjectEventsReachTheScriptWhicheverWayTheyAreBound)
{
    // The event types a script procedure binds to come with the library's
    // script units.
    zsLibraryAdaptersStartup();
    RMCoreStartup();
    const platform::TScopeExit shutdown([] { zsLibraryAdaptersShutdown(); });
    struct TRow {
        const char* what;
        bool laterBuildEvents;
        const char* comment;
    };
    // In the last row the event's name stands inside a Pascal comment, so the script mentions it
    // without handling it.
    const TRow rows[] = {
        {"bound as each page is prepared", true, ""},
        {"bound before the script runs", false, ""},
        {"bound after a script that names the creation events", true, "{ Report.OnBeforeCreateObjects }\n"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        report->SetLaterBuildEvents(row.laterBuildEvents);
        // Main is empty, so the text "event" on the prepared page can come only from
        // Memo1BeforePrint.
        report->Script()->SetText(QStringLiteral("unit Report;\n") + QString::fromLatin1(row.comment) +
                                  QStringLiteral("procedure Memo1BeforePrint(Sender: TObject);\nbegin\n"
                                                 "  SetPropValue('Memo1', 'Memo', 'event');\nend;\n"
                                                 "procedure Main;\nbegin\nend;\nend."));
        // The event is bound by the procedure's name, kept as text with the memo, and has to match
        // the name in the script above. The memo is looked up again in each round, as the build
        // before may have replaced it.
        static_cast<TRMView*>(report->FindObject(QStringLiteral("Memo1")))
            ->EventPropVars()
            ->SetVariable(QStringLiteral("OnBeforePrint"), Variant(QStringLiteral("Memo1BeforePrint")));
        ASSERT_TRUE(report->PrepareReport()) << report->ErrorMsg().toStdString();
        const QString dump = zztest::DumpPreparedPages(report);
        EXPECT_TRUE(dump.contains(QStringLiteral(" Memo1 ")) && dump.trimmed().endsWith(QStringLiteral("event")))
            << dump.toStdString();
    }
}

TEST_F(ReportBuild, CancelStopsAScriptThatNeverEnds)
{
    // Main returns at once, so the script gets through its normal run; Forever loops only when it
    // is called by name later.
    report->Script()->SetText(
        QStringLiteral("unit Report;\nprocedure Main;\nbegin\nend;\nprocedure Forever;\nbegin\n  while True do\n  begin\n  end;\nend;\nend."));
    report->SetShowProgress(true);
    // The script's end-of-report handler calls the endless procedure, while
    // the progress window shows.
    report->OnScriptEndReport = platform::TMethod([this](std::vector<Variant>&) {
        // Set before the endless call, because nothing after that call would run in time. The
        // click arrives only if the running script lets pending events through; without that this
        // test would never end.
        QTimer::singleShot(30, [] {
            if (TRMProgressForm* form = RMActiveProgressForm())
                QTest::mouseClick(static_cast<QPushButton*>(form->btnCancel->Widget()), Qt::LeftButton);
        });
        report->ScriptEngine()->CallFunction(QStringLiteral("Forever"));
        return Variant();
    });
    EXPECT_TRUE(report->PrepareReport()) << "a cancel is no error: " << report->ErrorMsg().toStdString();
    EXPECT_TRUE(report->Terminated());
    EXPECT_TRUE(prompts.recorder->boxes.isEmpty());
}

// A button a dialog page can hold, known to the object factory so the
// definition reads back after a build.
class TBuildTestButton : public TRMDialogControl {
public:
    KELVORA_CLASS(TBuildTestButton)
    TBuildTestButton()
    {
        // Made without an owner, so button_ alone is responsible for deleting it.
        button_ = std::make_unique<platform::TButton>(nullptr);
        SetComponent(button_.get());
    }
    // The destructor body runs before button_ is destroyed and the base class destructor after it.
    // Letting go here keeps the base from holding a pointer to a deleted button.
    ~TBuildTestButton() override { SetComponent(nullptr); }
    // Passes the name on to the real button, which the dialog test later finds by that name.
    void AfterNameChange() override { button_->SetName(Name()); }
    platform::TButton* Button() const { return button_.get(); }

private:
    std::unique_ptr<platform::TButton> button_;
};

// Dialog and data pages build no page: a report left without a report page
// says so, in a box when it shows its errors, instead of an empty preview
// and exports that write nothing.
TEST_F(ReportBuild, AReportWithoutAReportPageSaysItBuildsNoPage)
{
    const QString told = QStringLiteral("报表没有报表页，生成不出任何页。");
    // Functions and not ready pages, because each form has to be put together after the loop has
    // cleared the report. The first adds nothing and so covers a report with no pages at all.
    const std::vector<std::function<void()>> forms = {
        [] {},
        [this] { report->Pages().Add(std::make_unique<TRMDialogPage>(report)); },
        [this] {
            report->Pages().Add(std::make_unique<TRMDataPage>(report));
            report->Pages().Add(std::make_unique<TRMDialogPage>(report));
        },
    };
    for (size_t i = 0; i < forms.size(); ++i) {
        SCOPED_TRACE(i);
        report->Pages().Clear();
        forms[i]();
        prompts.recorder->boxes.clear();
        report->SetShowErrorMsg(true);
        EXPECT_FALSE(report->PrepareReport());
        EXPECT_EQ(report->ErrorMsg(), told);
        EXPECT_EQ(report->EndPages()->Count(), 0);
        // Comparing the whole list also shows that the message comes up just once.
        EXPECT_EQ(prompts.recorder->boxes,
                  QStringList{QStringLiteral("错误|%1|%2").arg(told).arg(platform::MB_OK | platform::MB_ICONERROR)});
    }
    // A report page beside them builds as ever.
    AddPage(QStringLiteral("Memo1"), QStringLiteral("原文"));
    // The data page and the dialog page of the last round are still in the report, so a count of 1
    // shows that neither adds a prepared page.
    EXPECT_TRUE(report->PrepareReport()) << report->ErrorMsg().toStdString();
    EXPECT_EQ(report->EndPages()->Count(), 1);
}

TEST_F(ReportBuild, ADialogPageAnsweredWithCancelBuildsNoPages)
{
    // The definition is read back after the build, and the factory can make the button again only
    // if its class is known by then. The guard below takes it out again however the test ends.
    RMRegisterControl(RMViewClass<TBuildTestButton>(), QString(), 0);
    const platform::TScopeExit unregister([] { RMUnregisterClass(QStringLiteral("TBuildTestButton")); });
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
        report->Pages().Clear();
        auto* dialog = static_cast<TRMDialogPage*>(report->Pages().Add(std::make_unique<TRMDialogPage>(report)));
        dialog->SetName(QStringLiteral("DialogPage1"));
        for (const auto& [name, result] : {std::pair{"OkButton", platform::mrOk}, {"CancelButton", platform::mrCancel}}) {
            auto* button = static_cast<TBuildTestButton*>(dialog->AddObject(std::make_unique<TBuildTestButton>()));
            button->SetName(QString::fromLatin1(name));
            // The buttons stand side by side without overlapping: OK spans 20 to 95 and Cancel 110
            // to 185.
            button->SetspBounds(result == platform::mrOk ? 20 : 110, 150, 75, 25);
            button->Button()->SetModalResult(result);
        }
        AddPage(QStringLiteral("Memo1"), QStringLiteral("原文"));
        TRecordingPreview preview;
        // preview lives for one round only, so CurPreview is set back to null at the end of it.
        report->CurPreview = &preview;
        report->SetThreadPrepareReport(true);
        // The build serves pending messages before the dialog shows: the
        // answer waits for the dialog.
        QTimer answer;
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [&answer, confirm] {
            // Null until the dialog is up, in which case the timer simply tries again 5 ms later.
            QWidget* form = QApplication::activeModalWidget();
            if (form == nullptr)
                return;
            // Stopped before the click, so that the dialog is answered once.
            answer.stop();
            auto* button =
                form->findChild<QPushButton*>(confirm ? QStringLiteral("OkButton") : QStringLiteral("CancelButton"));
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
        });
        // Has to start before PrepareReport, which does not return until the dialog has been
        // answered.
        answer.start();
        EXPECT_TRUE(report->PrepareReport()) << "a cancelled dialog is no error";
        EXPECT_EQ(report->EndPages()->Count(), confirm ? 1 : 0);
        // The preview is told to close exactly when the dialog was cancelled; a confirmed build
        // leaves it open to show its one page.
        EXPECT_EQ(preview.calls.contains(QStringLiteral("closed")), !confirm)
            << "the preview showing the build hears that it closes";
        EXPECT_TRUE(prompts.recorder->boxes.isEmpty()) << prompts.recorder->boxes.join('\n').toStdString();
        report->CurPreview = nullptr;
    }
}

} // namespace

const platform::TClassInfo& TBuildTestButton::StaticClassInfo()
{
    // Made on the first call and kept from then on. The name must stay the same as the one the
    // dialog test passes to RMUnregisterClass.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TBuildTestButton"), TRMDialogControl::StaticClassInfo(), {});
    return info;
}

namespace {

using namespace zivurozuzidev;
using platform::Variant;

// Definition pages whose prepared pages are told apart by their memos: a
// page's manual build prints its child bands one per prepared page.
class BuiltPages : public ::testing::Test {
protected:
    // Adds no page, unlike the other fixture: each test here sets up its own.
    BuiltPages() { report->SetShowProgress(false); }

    // A page named name with `count` child bands name1…, each holding one
    // memo of that text.
    TRMReportPage* AddPage(const QString& name, int count)
    {
        auto* page = static_cast<TRMReportPage*>(report->Pages().Add(
            std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
        page->SetName(name);
        page->SetScreenPageSize(400, 400);
        page->SetMargins(0, 0, 0, 0);
        for (int i = 1; i <= count; ++i) {
            auto* band = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtChild)));
            band->SetName(name + QString::number(i) + QStringLiteral("Band"));
            // Lengths are in thousandths of a millimetre. Band 1 spans 20 to 30 mm and band 2 40
            // to 50 mm, so bands never overlap. Each memo starts at its band's top and is 5 mm
            // high, which puts it inside that band and no other.
            band->SetnmTop(i * 20000);
            band->SetnmHeight(10000);
            auto* memo = static_cast<TRMMemoView*>(page->AddObject(std::make_unique<TRMMemoView>()));
            memo->SetName(name + QString::number(i));
            memo->SetnmLeft(0);
            memo->SetnmTop(i * 20000);
            memo->SetnmWidth(30000);
            memo->SetnmHeight(5000);
            // The text equals the memo's name, such as A2, and has no spaces, which PageTexts
            // relies on.
            memo->Memo()->SetText(name + QString::number(i));
        }
        return page;
    }

    // Each page prints its bands name1, name2, … one per prepared page.
    void PrintOneBandPerPage()
    {
        // Captures nothing and finds the bands by name in the page it is given, so it holds no
        // pointer that a later build could make stale. Numbers are tried from 1 up and the first
        // one missing ends the page, so the names must have no gaps.
        report->OnManualBuild = [](TRMReportPage* page) {
            for (int i = 1;; ++i) {
                TRMBand* band = nullptr;
                const QString name = page->Name() + QString::number(i) + QStringLiteral("Band");
                for (int k = 0; k < page->Count() && band == nullptr; ++k)
                    if (page->Objects(k)->Name() == name)
                        band = static_cast<TRMBand*>(page->Objects(k));
                if (band == nullptr)
                    return;
                // No new page before the first band: the build decides where a definition page
                // starts, which lets B1 land on A's last page when B prints to the previous page.
                if (i > 1)
                    page->NewPage();
                page->ShowBand(band);
            }
        };
    }

    // The memo texts of each prepared page, pages joined by " / ".
    QString PageTexts()
    {
        const QString dump = zztest::DumpPreparedPages(report);
        // Each call also checks that the prepared pages give the same dump after being written to
        // a file and read back.
        EXPECT_EQ(zztest::DumpAfterFileRoundTrip(report), dump);
        QStringList pages;
        for (const QString& line : dump.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // A line starting with "page " opens a new entry, and each later line adds its last
            // word to it. A page holding A2 and B1 becomes "A2 B1"; lines before the first page
            // are skipped.
            if (line.startsWith(QLatin1String("page ")))
                pages << QString();
            else if (!pages.isEmpty())
                pages.last() += (pages.last().isEmpty() ? QString() : QStringLiteral(" ")) + line.section(' ', -1);
        }
        return pages.join(QStringLiteral(" / "));
    }

    zztest::TScopedPrompts prompts;
    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    TRMReport* report = new TRMReport(window.get());
};

TEST_F(BuiltPages, PagePerPageInterleavesTheDefinitionPagesStably)
{
    struct TRow {
        const char* what;
        int aPages;
        int bPages;
        TRMCompositeMode mode;
        const char* expected;
    };
    // Page by page, each round takes one page from A and then one from B. With three and one, B
    // has nothing left after B1, so A2 and A3 follow directly.
    const TRow rows[] = {
        {"one after the other", 3, 3, TRMCompositeMode::rmReportPerReport, "A1 / A2 / A3 / B1 / B2 / B3"},
        {"three pages each", 3, 3, TRMCompositeMode::rmPagePerPage, "A1 / B1 / A2 / B2 / A3 / B3"},
        {"the shorter drops out", 3, 1, TRMCompositeMode::rmPagePerPage, "A1 / B1 / A2 / A3"},
        {"the first is shorter", 1, 2, TRMCompositeMode::rmPagePerPage, "A1 / B1 / B2"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        report->Pages().Clear();
        AddPage(QStringLiteral("A"), row.aPages);
        AddPage(QStringLiteral("B"), row.bPages);
        report->SetPageCompositeMode(row.mode);
        PrintOneBandPerPage();
        ASSERT_TRUE(report->PrepareReport());
        EXPECT_EQ(PageTexts(), QString::fromLatin1(row.expected));
    }
}

TEST_F(BuiltPages, TheBuildFillsTheCountersPagesAndDates)
{
    struct TRow {
        const char* what;
        bool printToPrevPage;
        bool resetPageNo;
        const char* expected;
        int startPageNo;
    };
    // StartPageNo is the number of pages already made when the numbering restarts: A1 and A2 come
    // before B1, hence 2. Without a restart it stays 0, even where B begins on A's last page.
    const TRow rows[] = {
        {"pages in turn", false, false, "A1 / A2 / B1", 0},
        {"the second continues the first's last page", true, false, "A1 / A2 B1", 0},
        {"the second restarts the numbering", false, true, "A1 / A2 / B1", 2},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        report->Pages().Clear();
        AddPage(QStringLiteral("A"), 2);
        TRMReportPage* second = AddPage(QStringLiteral("B"), 1);
        second->SetPrintToPrevPage(row.printToPrevPage);
        second->SetResetPageNo(row.resetPageNo);
        PrintOneBandPerPage();
        // The build's own time is not known beforehand, so it is checked against the clock read
        // just before and just after.
        const double before = platform::Now();
        ASSERT_TRUE(report->PrepareReport());
        const double after = platform::Now();
        EXPECT_EQ(PageTexts(), QString::fromLatin1(row.expected));
        EXPECT_EQ(report->TotalPages, report->EndPages()->Count());
        EXPECT_EQ(report->StartPageNo, row.startPageNo);
        EXPECT_GE(report->CurrentDateTime, before);
        EXPECT_LE(report->CurrentDateTime, after);
        // The date is a whole number and the time the fraction of a day beside it, so together
        // they give the full value.
        EXPECT_DOUBLE_EQ(report->CurrentDate + report->CurrentTime, report->CurrentDateTime);
        EXPECT_EQ(report->CurrentDate, std::floor(report->CurrentDate));
    }
}

TEST_F(BuiltPages, AReportPerRecordMakesItsPagesForEachRecord)
{
    auto* dataset = zztest::MakeRowsDataset(window.get(), QStringLiteral("Rows"), QStringLiteral("Rows"),
                                            std::vector<QHash<QString, Variant>>(3, {{"N", Variant(1)}}), {"N"});
    AddPage(QStringLiteral("A"), 2);
    PrintOneBandPerPage();
    report->SetDataset(dataset);
    report->SetReportType(TRMReportType::rmrtMultiple);
    ASSERT_TRUE(report->PrepareReport());
    // Three records with two bands each give six pages, and the second record starts again at A1.
    EXPECT_EQ(PageTexts(), QStringLiteral("A1 / A2 / A1 / A2 / A1 / A2"));
}

TEST_F(BuiltPages, APageWhoseLengthFollowsItsContentEndsBelowItsLastObject)
{
    // 0 checks the bare length and 30 shows that IncPageLength is added to it in screen pixels.
    for (const int increment : {0, 30}) {
        report->Pages().Clear();
        AddPage(QStringLiteral("A"), 2);
        report->SetAutoSetPageLength(true);
        report->IncPageLength = increment;
        PrintOneBandPerPage();
        ASSERT_TRUE(report->PrepareReport());
        // Stops the test if the count is wrong, since both pages are taken by index next.
        ASSERT_EQ(report->EndPages()->Count(), 2);
        TRMEndPage* first = report->EndPages()->Pages(0);
        TRMEndPage* last = report->EndPages()->Pages(1);
        EXPECT_EQ(first->PageHeight, 2970) << "only the last page is cut";
        EXPECT_EQ(last->PageSize, 256);
        EXPECT_EQ(last->mmMarginBottom, 0);
        // The band prints at the top: its memo ends 5 mm down.
        const int screenBottom = RMConvertToScreenPixels(TRMUnitType::rmutMMThousandths, 5000);
        // The new height is the memo's bottom edge plus the increment plus 2 pixels, so with an
        // increment of 30 the page ends 32 pixels below the memo.
        const int screenHeight = screenBottom + increment + 2;
        EXPECT_EQ(last->PrinterInfo.ScreenPageHeight, screenHeight);
        // PageHeight is in tenths of a millimetre, so thousandths are divided by 100. The expected
        // value starts from the rounded pixel height and not from the 5 mm, because going through
        // pixels can shift it slightly.
        EXPECT_EQ(last->PageHeight, RMConvertToMMThousandths(TRMUnitType::rmutScreenPixels, screenHeight) / 100);
        EXPECT_EQ(last->Page(), nullptr) << "the objects are released again";
    }
}

} // namespace
