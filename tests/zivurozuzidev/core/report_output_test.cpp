/*
 * Checks how built pages leave a report and come back: saved to a file or blob field, loaded whole
 * or in part, opened in a designer, or shown in a preview. The tests watch from outside, through
 * page labels, file bytes, recorded message boxes and logs kept by a recording designer and
 * preview. Those two are reached through process-wide hooks (designer class, current designer,
 * preview form factory), so whoever sets a hook also resets it. Threaded builds and boxes raised
 * while drawing arrive through the event loop, so such tests must process events before they
 * check.
 */
#include "platform/data/dataset.h"
#include "platform/graphics/bitmap.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/file_utils.h"
#include "zivurozuzidev/core/engine/composite_report.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"

#include "zz_output_fixture.h"
#include "test_support.h"
#include "view_fixture.h"
#include "zz_null_designer.h"

#include "zivurozuzidev/core/engine/preview_services.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include <gtest/gtest.h>

// A report's prepared-report files, appending another definition, and the
// designer opened on a prepared page.
namespace {

using namespace zivurozuzidev;
using zztest::TOutputFixture;

// gtest makes a new fixture object for each test, and QTemporaryDir removes its folder when
// destroyed, so names such as r.rmp can be used again in another test without meeting old files.
class ReportOutput : public ::testing::Test, public TOutputFixture {
protected:
    QTemporaryDir dir;
    // Joins the name to the folder without creating anything, so "no/such/folder/r.rmp" stays a
    // path into a folder that does not exist. Names are read as Latin-1.
    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }
};

TEST_F(ReportOutput, PreparedReportFilesReplaceLoadAndAppend)
{
    AddPages(3);
    // The target already exists with other bytes, so the save has to replace it. The listing
    // afterwards includes hidden files, so a temporary file left beside r.rmp would show up.
    ASSERT_TRUE(testsupport::WriteFileBytes(Path("r.rmp"), "old"));
    report->SavePreparedReport(Path("r.rmp"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"r.rmp"});

    // Starts with no prepared pages and rebuildable; both must still hold after a missing file and
    // after a file of the wrong kind, neither of which may throw.
    TRMReport other(window.get());
    other.LoadPreparedReport(Path("missing.rmp"));
    EXPECT_EQ(other.EndPages()->Count(), 0);
    EXPECT_TRUE(other.CanRebuild);
    // A file refused whole leaves a built report as it was, rebuildable.
    ASSERT_TRUE(testsupport::WriteFileBytes(Path("bad.rmp"), "not prepared pages"));
    other.LoadPreparedReport(Path("bad.rmp"));
    EXPECT_EQ(other.EndPages()->Count(), 0);
    EXPECT_TRUE(other.CanRebuild);
    // Only a load that succeeds turns CanRebuild off, as the pages now come from a file and not
    // from this report's own definition.
    other.LoadPreparedReport(Path("r.rmp"));
    EXPECT_EQ(Labels(&other), QStringList({"P1", "P2", "P3"}));
    EXPECT_FALSE(other.CanRebuild);
    // Added pages go after the loaded ones in file order: 3 loaded and 3 added give 6 labels. The
    // missing file must neither add pages nor clear those present.
    other.AddPreparedReport(Path("r.rmp"));
    other.AddPreparedReport(Path("missing.rmp"));
    EXPECT_EQ(Labels(&other), QStringList({"P1", "P2", "P3", "P1", "P2", "P3"}));

    // A file that cannot be written is refused and nothing is left behind.
    EXPECT_THROW(report->SavePreparedReport(Path("no/such/folder/r.rmp")), platform::EFCreateError);
    // The refused save went to another path, so the file saved earlier must still begin with the
    // same six bytes.
    EXPECT_EQ(testsupport::ReadFileBytes(Path("r.rmp")).left(6), QByteArray::fromHex("2500FFFF5A00"));
}

// A prepared report read in part opens the pages it holds. What its page
// list lost is said once at opening; its pages' objects are read only as
// they are drawn, and what one of them lost is said once, in a box of its
// own, when it is first drawn (the box waits for the event loop: the
// preview draws while painting), or else in the question a save asks, the
// save reading the pages not yet drawn. Every save of the pages asks, under
// any name, while they lack what the file held; an answer other than Yes
// leaves the file as it was and writes no other. None of it joins the
// template's own load errors, however often the pages are drawn.
TEST_F(ReportOutput, APreparedReportReadInPartSaysSoOnceAndAsksBeforeItIsSaved)
{
    // Each row is one file and one amount of drawing, which together decide where the loss is
    // first told. In the last two rows page 5 is damaged: drawing 8 pages reaches it and brings a
    // box, while drawing 4 does not, so the save question is the first to mention it.
    const struct {
        const char* file;
        int pages;
        const char* line; // of the box (at opening or at drawing) and of the question
        bool atOpening;
        int damaged; // the page whose objects cannot be read, 0 for none
        int drawn;   // pages drawn before the save
    } cases[] = {
        {"test_cut8of16.rmp", 4, "预览页，第 5 页：", true, 0, 4},
        {"rmp_objects_fail_when_drawn.rmp", 1, "预览页，第 1 页：位置 ", false, 1, 1},
        {"rmp_objects_fail_when_drawn.rmp", 1, "预览页，第 1 页：位置 ", false, 1, 0},
        {"prepared_page5_damaged.rmp", 8, "预览页，第 5 页：页的压缩数据已损坏", false, 5, 8},
        {"prepared_page5_damaged.rmp", 8, "预览页，第 5 页：页的压缩数据已损坏", false, 5, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ", pages drawn: " + std::to_string(c.drawn));
        const QByteArray read = testsupport::ReadFileBytes(
            testsupport::DataPath(QStringLiteral("zivurozuzidev/hostile/") + QLatin1String(c.file)));
        ASSERT_FALSE(read.isEmpty());
        // Works on a copy in the temporary folder and keeps the bytes in read, so later
        // comparisons show whether a save touched the file.
        ASSERT_TRUE(testsupport::WriteFileBytes(Path("read.rmp"), read));
        // The folder is shared by all rows, and the row before wrote other.rmp. Left in place, it
        // would break the check that a declined save writes no file.
        QFile::remove(Path("other.rmp"));
        zztest::TScopedPrompts prompts;
        // A reference, not a copy, so its size follows the boxes as they are shown. It is valid
        // only while prompts lives.
        const QStringList& boxes = prompts.recorder->boxes;
        // Counts how often the row's line occurs in the boxes from index from onwards. It counts
        // occurrences and not boxes, so one box that said the same thing twice would give 2 and
        // fail.
        const auto naming = [&boxes, &c](qsizetype from) {
            qsizetype count = 0;
            for (qsizetype i = from; i < boxes.size(); ++i)
                count += boxes[i].count(QString::fromUtf8(c.line));
            return count;
        };
        TRMReport other(window.get());
        other.LoadPreparedReport(Path("read.rmp"));
        EXPECT_EQ(other.EndPages()->Count(), c.pages);
        ASSERT_EQ(boxes.size(), c.atOpening ? 1 : 0);
        // The preview draws a page at every repaint.
        for (int repaint = 0; repaint < 2; ++repaint)
            for (int i = 0; i < c.drawn; ++i) {
                platform::TBitmap screen;
                screen.SetSize(210, 297);
                other.EndPages()->Pages(i)->Draw(&other, screen.Canvas(), platform::TRect{0, 0, 210, 297});
            }
        // The loop draws indexes 0 to drawn - 1, which are pages 1 to drawn, while damaged counts
        // from 1. With damaged 1, drawing one page reaches it and drawing none does not; damaged 0
        // must be ruled out first, since any drawn is >= 0.
        const bool saidWhenDrawn = c.damaged > 0 && c.drawn >= c.damaged;
        if (saidWhenDrawn) {
            // The box is not there yet when Draw returns; qWaitFor runs the event loop until it
            // appears or the wait times out.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.isEmpty(); }));
        }
        // One more round of events gives an unwanted second box, say from the second repaint, the
        // chance to appear before the boxes are counted.
        QCoreApplication::processEvents();
        ASSERT_EQ(boxes.size(), c.atOpening || saidWhenDrawn ? 1 : 0);
        EXPECT_EQ(naming(0), c.atOpening || saidWhenDrawn ? 1 : 0);
        // Three Latin letters in a row are taken as a sign of text that is not in Chinese. This
        // has to run before the saves, because their question contains the file path, whose
        // letters would match.
        for (const QString& box : boxes)
            EXPECT_FALSE(box.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3}")))) << box.toStdString();
        EXPECT_TRUE(other.LoadErrors().isEmpty()) << "the template's load errors are its own";

        // The answer has not been set to Yes yet, so both saves are declined: the one over the
        // file that was read and the one under a new name.
        for (const char* target : {"read.rmp", "other.rmp"}) {
            SCOPED_TRACE(target);
            // The size before the save is the index at which the question will land. The ASSERT on
            // the new size must come before boxes[question] is used.
            const qsizetype question = boxes.size();
            other.SavePreparedReport(Path(target));
            QCoreApplication::processEvents();
            ASSERT_EQ(boxes.size(), question + 1);
            EXPECT_TRUE(boxes[question].contains(QStringLiteral("保存将丢失这些内容"))) << boxes[question].toStdString();
            EXPECT_TRUE(boxes[question].contains(Path(target))) << boxes[question].toStdString();
            EXPECT_EQ(naming(question), 1) << boxes[question].toStdString();
            EXPECT_EQ(testsupport::ReadFileBytes(Path("read.rmp")), read);
            EXPECT_FALSE(QFile::exists(Path("other.rmp")));
            EXPECT_TRUE(other.LoadErrors().isEmpty()) << "the template's load errors are its own";
        }

        // Yes to another file: written as read, and still asked about.
        prompts.recorder->answer = platform::IDYES;
        other.SavePreparedReport(Path("other.rmp"));
        // Back to an answer other than Yes, so the next save is asked about and declined, and
        // read.rmp must keep its bytes.
        prompts.recorder->answer = platform::IDOK;
        ASSERT_TRUE(QFile::exists(Path("other.rmp")));
        const qsizetype again = boxes.size();
        other.SavePreparedReport(Path("read.rmp"));
        EXPECT_EQ(boxes.size(), again + 1) << "the file read in part is still asked about";
        EXPECT_EQ(testsupport::ReadFileBytes(Path("read.rmp")), read);

        // What was saved reads whole: it opens, draws and saves without a word.
        const qsizetype reread = boxes.size();
        // Loads into the same report object, so the losses noted for read.rmp have to go together
        // with its pages; otherwise the save below would ask again.
        other.LoadPreparedReport(Path("other.rmp"));
        EXPECT_EQ(other.EndPages()->Count(), c.pages);
        for (int i = 0; i < c.pages; ++i) {
            platform::TBitmap screen;
            screen.SetSize(210, 297);
            other.EndPages()->Pages(i)->Draw(&other, screen.Canvas(), platform::TRect{0, 0, 210, 297});
        }
        other.SavePreparedReport(Path("other.rmp"));
        QCoreApplication::processEvents();
        EXPECT_EQ(boxes.size(), reread);
    }
}

TEST_F(ReportOutput, ALoadedPreparedReportCountsItsPagesAsTheTotal)
{
    const QString text = QStringLiteral("第[_RM_Page]页共[_RM_TotalPages]页");
    DefineBuiltPages({text, text, text});
    // The label prints the total number of pages, which is known only when the last page is built.
    // The second pass lets page 1 show it as well.
    report->SetDoublePass(true);
    report->SetShowProgress(false);
    ASSERT_TRUE(report->PrepareReport());
    report->SavePreparedReport(Path("r.rmp"));
    // A table with a single blob column and one appended row, which is where the prepared report
    // is written.
    platform::TDataSet table(nullptr);
    table.FieldDefs() = {{QStringLiteral("Pages"), platform::ftBlob}};
    table.Open();
    table.Append();
    platform::TField* blob = &table.FieldByName(QStringLiteral("Pages"));
    report->SavePreparedReportToBlobField(blob);

    // Both ways of loading must pass the same checks. The lambdas capture by reference, so they
    // may run only while table and blob are alive, as they are here.
    const struct {
        const char* what;
        std::function<void(TRMReport&)> load;
    } loads[] = {
        {"from the file", [&](TRMReport& r) { r.LoadPreparedReport(Path("r.rmp")); }},
        {"from a blob field", [&](TRMReport& r) { r.LoadPreparedReportFromBlobField(blob); }},
    };
    for (const auto& load : loads) {
        SCOPED_TRACE(load.what);
        TRMReport fresh(window.get());
        auto* page = static_cast<TRMReportPage*>(fresh.Pages().Add(
            std::make_unique<TRMReportPage>(&fresh, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
        // A count left from an earlier build of this report.
        fresh.TotalPages = 7;
        load.load(fresh);
        // The stale 7 differs from the real 3, so a load that left the count alone would be
        // caught.
        EXPECT_EQ(fresh.TotalPages, 3);
        // Index 2 is the third page. value() gives an empty string if fewer pages were loaded, so
        // the check fails without reading past the end.
        EXPECT_EQ(Labels(&fresh).value(2), QStringLiteral("第3页共3页"));
        // The total is also read by two other routes, the built-in variable and the page's
        // property, and both must agree with the field.
        platform::Variant value;
        ASSERT_TRUE(fresh.GetBuiltInValue(QStringLiteral("_RM_TotalPages"), value));
        EXPECT_EQ(value.AsInteger(), 3);
        ASSERT_TRUE(page->GetPropValue(page, QStringLiteral("TOTALPAGES"), {}, value));
        EXPECT_EQ(value.AsInteger(), 3);
    }
}

TEST_F(ReportOutput, AppendingMovesObjectsOntoPagesOfTheSameIndexAndClass)
{
    zztest::Place<TRMMemoView>(definition, "Memo1");
    report->Pages().Add(std::make_unique<TRMDialogPage>(report))->SetName("DialogPage1");

    // The incoming report has three report pages, one for each case. Index 0 meets a report page
    // and hands over its objects; index 1 meets the dialog page, so MemoD is dropped; index 2
    // meets nothing, and no page is added for it.
    TRMReport other(window.get());
    auto* first = static_cast<TRMReportPage*>(other.Pages().Add(
        std::make_unique<TRMReportPage>(&other, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
    for (const char* name : {"MemoA", "MemoB", "MemoC"})
        zztest::Place<TRMMemoView>(first, QString::fromLatin1(name));
    auto* second = static_cast<TRMReportPage*>(other.Pages().Add(
        std::make_unique<TRMReportPage>(&other, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
    zztest::Place<TRMMemoView>(second, "MemoD");
    other.Pages().Add(std::make_unique<TRMReportPage>(&other, 9, 2100, 2970, RMDefaultBin, rmpoPortrait));
    platform::TMemoryStream stream;
    other.SaveToStream(stream);
    // Writing leaves the position at the end of the stream, so it is rewound before the reading
    // starts.
    stream.SetPosition(0);
    report->AppendReport(stream);

    const auto names = [](TRMCustomPage* page) {
        QStringList list;
        for (int i = 0; i < page->Count(); ++i)
            list << page->Objects(i)->Name();
        return list;
    };
    EXPECT_EQ(names(definition), QStringList({"Memo1", "MemoA", "MemoB", "MemoC"}));
    // An object taken over must belong to the receiving report: its parent link and the lookup by
    // name both have to lead there.
    EXPECT_EQ(static_cast<TRMView*>(definition->Objects(3))->ParentReport(), report);
    EXPECT_EQ(report->FindObject("MemoC"), definition->Objects(3));
    EXPECT_EQ(names(report->Pages().Pages(1)), QStringList()) << "a dialog page takes no report page's objects";
    EXPECT_EQ(report->Pages().Count(), 2);
    EXPECT_EQ(report->DocMode(), TRMDocMode::rmdmDesigning);

    // From a file: ".rls" is added to a bare name; a missing file adds nothing.
    TRMReport third(window.get());
    zztest::Place<TRMMemoView>(
        third.Pages().Add(std::make_unique<TRMReportPage>(&third, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)),
        "MemoE");
    {
        // The inner scope destroys the stream, and so closes more.rls, before AppendFromFile opens
        // it.
        platform::TFileStream file(Path("more.rls"), platform::fmCreate);
        third.SaveToStream(file);
    }
    report->AppendFromFile(Path("more"));
    report->AppendFromFile(Path("absent"));
    EXPECT_EQ(names(definition), QStringList({"Memo1", "MemoA", "MemoB", "MemoC", "MemoE"}));
}

// A designer that records what it was shown and closes with the result set.
class TRecordingDesigner : public testsupport::ZzNullDesigner {
public:
    // Apart from autoSave, the defaults differ from what the prepared-page test expects, so that
    // test fails if ShowModal was never run.
    struct TSeen {
        bool previewDesign = false, modifyToolbar = false, previewDesignReport = true, autoSave = false;
        int endPageNo = -1;
        int pages = 0;
        QStringList texts;
        bool current = false;
    };
    // The findings go into the test's own object, because the designer belongs to the code that
    // opens it and may be gone when the test reads them. The result is copied, so it is fixed when
    // the designer is made.
    TRecordingDesigner(TSeen& seen, int result) : seen_(seen), result_(result) {}
    // Takes the snapshot during the call, because the current designer and the report's settings
    // are put back afterwards, and returns at once without waiting for input.
    int ShowModal() override
    {
        seen_.previewDesign = IsPreviewDesign;
        seen_.modifyToolbar = ShowModifyToolbar;
        seen_.previewDesignReport = IsPreviewDesignReport;
        seen_.autoSave = AutoSave;
        seen_.endPageNo = EndPageNo;
        seen_.pages = Report()->Pages().Count();
        seen_.current = RMCurrentDesigner() == this && Report()->Designer == this;
        TRMCustomPage* page = Report()->Pages().PageAt(0);
        for (int i = 0; page != nullptr && i < page->Count(); ++i)
            seen_.texts << static_cast<TRMView*>(page->Objects(i))->Memo()->Text().trimmed();
        // Flips the setting so that its way back can be seen: whatever value came in, the report
        // must afterwards hold the opposite.
        AutoSave = !AutoSave;
        return result_;
    }

private:
    TSeen& seen_;
    int result_;
};

TEST_F(ReportOutput, EditingAPreparedPageLeavesTheDefinitionAsItWas)
{
    zztest::Place<TRMMemoView>(definition, "Memo1")->Memo()->SetText("[A.\"name\"]");
    report->Pages().Add(std::make_unique<TRMDialogPage>(report))->SetName("DialogPage1");
    AddPages(2);
    // The two pages before it have indexes 0 and 1, so this one is index 2, the page edited below,
    // and index 3 is the first that does not exist.
    AddPage({"second", "page"});
    const QByteArray before = Definition(*report);

    EXPECT_FALSE(report->EditPreparedReport(2)) << "no designer class";

    TRecordingDesigner::TSeen seen;
    // Captured by reference in the designer class, so each round of the loop decides what the next
    // designer returns.
    int result = platform::mrOk;
    const TRMDesignerClass previousClass = RMDesignerClass();
    RMSetDesignerClass([&](TRMReport&) { return std::make_unique<TRecordingDesigner>(seen, result); });
    testsupport::ZzNullDesigner open;
    RMSetCurrentDesigner(&open);
    open.Page = definition;
    for (int answer : {platform::mrOk, platform::mrCancel}) {
        SCOPED_TRACE(answer);
        result = answer;
        // Texts are appended to the list, so without this reset the second round would hold the
        // first round's texts as well.
        seen = {};
        const bool autoSave = report->SaveDesignerAutoSave;
        EXPECT_EQ(report->EditPreparedReport(2), answer == platform::mrOk);
        EXPECT_EQ(seen.autoSave, autoSave);
        EXPECT_NE(report->SaveDesignerAutoSave, autoSave) << "the designer's auto-save setting is taken back";
        EXPECT_TRUE(seen.previewDesign);
        EXPECT_TRUE(seen.modifyToolbar);
        EXPECT_FALSE(seen.previewDesignReport);
        EXPECT_TRUE(seen.current);
        EXPECT_EQ(seen.endPageNo, 2);
        EXPECT_EQ(seen.pages, 1);
        EXPECT_EQ(seen.texts, QStringList({"second", "page"}));
        EXPECT_EQ(Definition(*report), before);
        EXPECT_EQ(RMCurrentDesigner(), &open);
        EXPECT_EQ(open.Page, nullptr) << "the open designer lets go of its page";
        EXPECT_FALSE(report->Designing());
        EXPECT_EQ(Texts(report->EndPages()->Pages(2), report), QStringList({"second", "page"}));
        // The edit cleared the page, so it is set again to give the next round the same start.
        open.Page = definition;
    }
    EXPECT_FALSE(report->EditPreparedReport(3)) << "no such prepared page";
    // The open designer is a local object, so the global pointer to it must be cleared before the
    // test returns.
    RMSetCurrentDesigner(nullptr);
    RMSetDesignerClass(previousClass);
}

// A preview control that logs what it hears, with the report's page count.
class TLoggingPreview : public TRMCustomPreview {
public:
    explicit TLoggingPreview(QStringList& log) : log_(log) {}
    // Logs the page number, the thread flag as 0 or 1, and how many prepared pages exist at that
    // moment, which lets a test see the pages grow.
    void BuildProgress(TRMReport* report, int pageNo, bool thread) override
    {
        log_ << QStringLiteral("progress %1 %2 pages %3").arg(pageNo).arg(thread).arg(report->EndPages()->Count());
    }
    void BuildBegin(TRMReport*, bool thread) override { log_ << QStringLiteral("begin %1").arg(thread); }
    // Setting ended is what releases the wait in TLoggingPreviewForm::Execute.
    void BuildEnd(TRMReport*, bool thread) override
    {
        log_ << QStringLiteral("end %1").arg(thread);
        ended = true;
    }
    void ShowReport(TRMReport* report) override
    {
        log_ << QStringLiteral("show pages %1").arg(report->EndPages()->Count());
    }
    void Connect(TRMReport*) override {}
    void Print() override {}
    void DisconnectReport() override {}
    void AssignReport(TRMReport*) override {}
    bool ended = false;

private:
    QStringList& log_;
};

// A preview window over a logging control. Shown modally it serves events,
// as a modal window does, until a build it shows has ended (or at once when
// asked to close right away).
class TLoggingPreviewForm : public TRMPreviewForm {
public:
    // Window and control write to the same log, so their entries form one sequence whose order can
    // be checked. closeAtOnce is copied here, so a test must set it before the window is made.
    TLoggingPreviewForm(QStringList& log, bool closeAtOnce) : log_(log), closeAtOnce_(closeAtOnce)
    {
        control_ = std::make_unique<TLoggingPreview>(log);
    }
    TRMCustomPreview* Preview() override { return control_.get(); }
    void SetCaption(const QString& caption) override { log_ << caption; }
    void Execute(TRMReport* report) override
    {
        // Logged before any waiting, so the page count tells the two orders apart: 3 means the
        // build came first, 0 means the window did.
        log_ << QStringLiteral("execute pages %1 current %2")
                    .arg(report->EndPages()->Count())
                    .arg(report->CurPreview == control_.get());
        if (closeAtOnce_ || !report->ModalPreview())
            return;
        // The limit of five seconds keeps a build that never ends from hanging the test. Without
        // thread preparation no end is awaited and the loop is skipped.
        const QDeadlineTimer deadline(5000);
        while (report->ThreadPrepareReport() && !control_->ended && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

private:
    QStringList& log_;
    bool closeAtOnce_;
    std::unique_ptr<TLoggingPreview> control_;
};

class ReportShow : public ReportOutput {
protected:
    ReportShow()
    {
        report->SetShowProgress(false);
        DefineBuiltPages({"P1", "P2", "P3"});
        // The factory reads log and closeAtOnce through this when a window is made, so it must not
        // outlive the fixture; the destructor puts the previous one back while both members still
        // exist.
        previous = RMSetPreviewFormFactory(
            [this](TRMReport*) { return std::make_unique<TLoggingPreviewForm>(log, closeAtOnce); });
    }
    ~ReportShow() override { RMSetPreviewFormFactory(previous); }

    QStringList log;
    bool closeAtOnce = false;
    TRMPreviewFormFactory previous;
};

TEST_F(ReportShow, WithoutThreadPreparationTheReportBuildsThenShows)
{
    report->SetThreadPrepareReport(false);
    report->ShowReport();
    EXPECT_EQ(log, QStringList({"预览 - 未命名", "execute pages 3 current 1"}));
    EXPECT_EQ(report->CurPreview, nullptr) << "the modal window is gone";

    // An attached control shows the build instead of a window.
    log.clear();
    report->Title = QStringLiteral("销售");
    report->SetThreadPrepareReport(true);
    QStringList attachedLog;
    TLoggingPreview attached(attachedLog);
    report->SetPreview(&attached);
    report->ShowReport();
    EXPECT_TRUE(log.isEmpty());
    // The thread flag is 0 although the option was on: with a control attached, the build runs
    // inside the call. The first progress entry comes before any page exists, the other three with
    // 1, 2 and 3 pages done.
    EXPECT_EQ(attachedLog, QStringList({"begin 0", "progress 1 0 pages 0", "progress 1 0 pages 1",
                                        "progress 2 0 pages 2", "progress 3 0 pages 3", "end 0", "show pages 3"}));
    EXPECT_TRUE(report->ThreadPrepareReport()) << "the option is back";
    // The attached control is local to this test while the report belongs to the fixture, so it is
    // detached before it goes out of scope.
    report->SetPreview(nullptr);
}

TEST_F(ReportShow, WithThreadPreparationTheWindowOpensFirstAndItsPagesGrow)
{
    report->ShowReport();
    ASSERT_GE(log.size(), 4);
    // No pages at this point, and begin logged only afterwards, show that the build starts from
    // the events served inside Execute.
    EXPECT_EQ(log[1], "execute pages 0 current 1");
    EXPECT_EQ(log[2], "begin 1");
    EXPECT_EQ(log.filter("progress").join('|'),
              "progress 1 1 pages 0|progress 1 1 pages 1|progress 2 1 pages 2|progress 3 1 pages 3");
    EXPECT_EQ(log.last(), "end 1");
    EXPECT_EQ(Labels(report), QStringList({"P1", "P2", "P3"}));

    // A modeless window stays open after the call; the build comes into it.
    log.clear();
    report->SetModalPreview(false);
    report->ShowReport();
    // A modeless Execute returns at once, so only these two entries exist when the call is over.
    // The loop below now serves the events that Execute served for the modal window.
    EXPECT_EQ(log, QStringList({"预览 - 未命名", "execute pages 0 current 1"}));
    const QDeadlineTimer built(5000);
    while (log.last() != "end 1" && !built.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(log.last(), "end 1");
    EXPECT_EQ(Labels(report), QStringList({"P1", "P2", "P3"}));
    EXPECT_NE(report->CurPreview, nullptr) << "the window is still there";
    report->SetModalPreview(true);

    // A window closed before the timer came builds nothing.
    log.clear();
    closeAtOnce = true;
    report->ShowReport();
    // Proving that nothing happens takes time: events are served for 200 ms so that a build still
    // waiting to start would show in the log.
    const QDeadlineTimer deadline(200);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(log, QStringList({"预览 - 未命名", "execute pages 0 current 1"}));
    // The show before this one left three pages, so zero means that they were dropped even though
    // no new build followed.
    EXPECT_EQ(report->EndPages()->Count(), 0);
}

TEST_F(ReportShow, ACompositeReportBuildsFirstAndIsNeverDesigned)
{
    auto* composite = new TRMCompositeReport(window.get());
    composite->SetShowProgress(false);
    composite->AddReport(report);
    ASSERT_TRUE(composite->ThreadPrepareReport());
    composite->ShowReport();
    // Three pages at Execute although thread preparation is on: a composite is built before its
    // window opens, where a single report would open with none.
    EXPECT_EQ(log, QStringList({"预览 - 未命名", "execute pages 3 current 1"}));
    EXPECT_TRUE(composite->ThreadPrepareReport());

    // Counts the designers asked for. With a class registered, the refusal cannot come from the
    // lack of one, and zero shows that none was even created.
    int made = 0;
    const TRMDesignerClass previousClass = RMDesignerClass();
    RMSetDesignerClass([&made](TRMReport&) {
        ++made;
        return std::make_unique<testsupport::ZzNullDesigner>();
    });
    EXPECT_FALSE(composite->DesignReport());
    EXPECT_EQ(made, 0);
    RMSetDesignerClass(previousClass);
}

TEST_F(ReportShow, ShowingWhileABuildRunsDoesNothing)
{
    report->SetThreadPrepareReport(false);
    int shown = 0;
    // Only the first progress call shows the report again, so a faulty show that did start a build
    // could not call itself without end.
    report->OnProgress = [&](int) {
        if (shown++ == 0)
            report->ShowReport();
    };
    EXPECT_TRUE(report->PrepareReport());
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(ReportShow, DesigningFromThePreviewBuildsAgainAndReturnsToTheOpenDesigner)
{
    EXPECT_FALSE(report->DesignPreviewedReport()) << "no designer class";
    TRecordingDesigner::TSeen seen;
    const TRMDesignerClass previousClass = RMDesignerClass();
    RMSetDesignerClass([&](TRMReport&) { return std::make_unique<TRecordingDesigner>(seen, platform::mrOk); });
    testsupport::ZzNullDesigner open;
    RMSetCurrentDesigner(&open);
    // A designer class is registered by now, so this refusal comes from the flag alone.
    report->CanPreviewDesign = false;
    EXPECT_FALSE(report->DesignPreviewedReport());
    report->CanPreviewDesign = true;
    EXPECT_TRUE(report->DesignPreviewedReport());
    EXPECT_TRUE(seen.previewDesignReport);
    EXPECT_FALSE(seen.previewDesign);
    EXPECT_FALSE(seen.modifyToolbar);
    EXPECT_TRUE(seen.current);
    // These are the definition's own three pages, where editing a prepared page shows the designer
    // a report with just one.
    EXPECT_EQ(seen.pages, 3);
    EXPECT_EQ(Labels(report), QStringList({"P1", "P2", "P3"})) << "built again";
    EXPECT_EQ(RMCurrentDesigner(), &open);
    EXPECT_EQ(report->Designer, &open);
    // When the preview's designer closes, the one that was open is current again and stands on the
    // first page of the definition, unlike after editing a prepared page, which leaves it without
    // a page.
    EXPECT_EQ(open.Page, report->Pages().Pages(0));
    EXPECT_TRUE(report->Designing());
    RMSetCurrentDesigner(nullptr);
    RMSetDesignerClass(previousClass);
}

} // namespace
