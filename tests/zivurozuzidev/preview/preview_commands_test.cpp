/*
 * Drives a page view through its public commands and checks the outcome in the pages, the files,
 * the spooler's jobs and the recorded message boxes. Most tests add pages to the fixture's report,
 * call Show to connect and size the view, then run commands. A dialog's answer is queued with
 * WhenShown before the command that opens it, and a message box takes its answer from prompts.
 * Pages are compared by their memo texts, which are read back from each page's stream.
 */
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/engine/export_filter.h"
#include "zivurozuzidev/core/engine/printers.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/preview/controls/spin_controls.h"
#include "zivurozuzidev/preview/preview_startup.h"

#include "dialog_harness.h"
#include "preview_fixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The page view's commands on prepared pages made by hand: finding text
// through the search dialog, printing over a spooler in memory, saving and
// loading prepared-report files, the page setup of a prepared page and
// adding, inserting and deleting pages.
namespace {

using namespace zivurozuzidev;
using zztest::Click;
using zztest::Find;
using zztest::WhenShown;

// With whole words on, a place counts when the text ends after it or the next character does not
// continue the word; the character before it is not looked at. So CONCAT matches CAT while CATS
// does not.
TEST(TextMatches, WholeWordsLookOnlyAtTheCharacterAfterThePlace)
{
    // One good place is enough: CATSCAT passes by its second CAT, which ends the text, while both
    // places in CATS CATS are followed by an S. A Chinese character or a full-width comma after
    // the place ends the word as a hyphen does.
    const struct {
        const char* text;
        bool anywhere, whole;
    } cases[] = {
        {"CAT", true, true},        {"CONCAT", true, true},       {"CATS", true, false},
        {"CAT-FOOD", true, true},   {"CONCAT DOG", true, true},   {"A CAT\r", true, true},
        {"CATSCAT", true, true},    {"CATS CATS", true, false},   {"DOG", false, false},
        {"CAT猫", true, true},       {"CAT，", true, true},        {"CATA", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RMTextMatches(QString::fromUtf8(c.text), QStringLiteral("CAT"), false), c.anywhere);
        EXPECT_EQ(RMTextMatches(QString::fromUtf8(c.text), QStringLiteral("CAT"), true), c.whole);
    }
    // An empty search text matches nothing, rather than every place.
    EXPECT_FALSE(RMTextMatches(QStringLiteral("CAT"), QString(), false));
}

class PreviewCommands : public ::testing::Test, protected zzpreview::TPreviewFixture {
protected:
    // The members are built before this body runs, so the scoped printers are already in place
    // when the third printer is chosen. The printing test later expects that one as the job's
    // destination, "Office".
    PreviewCommands()
    {
        RMPreviewStartup();
        RMPrinter().SetPrinterIndex(2);
        report->SetShowProgress(false);
    }
    ~PreviewCommands() override { RMPreviewShutdown(); }

    // Call it after the pages are added. A test that adds more pages afterwards connects the
    // report again.
    void Show()
    {
        preview->Connect(report);
        ShowSized(600, 500);
    }

    // The texts of a prepared page's memos, "-" for a page without objects.
    QString PageTexts(int index) const
    {
        TRMEndPage* page = report->EndPages()->Pages(index);
        page->StreamToObjects(report, false);
        QStringList texts;
        for (int k = 0; page->Page() != nullptr && k < page->Page()->Count(); ++k)
            texts << static_cast<const TRMView*>(page->Page()->Objects(k))->Memo()->Text().trimmed();
        page->RemoveCachePage();
        return texts.isEmpty() ? QStringLiteral("-") : texts.join(QLatin1Char(' '));
    }

    QStringList AllTexts() const
    {
        QStringList texts;
        for (int i = 0; i < report->EndPages()->Count(); ++i)
            texts << PageTexts(i);
        return texts;
    }

    // Answers the search dialog by its controls.
    void Search(const QString& text, bool caseSensitive, bool wholeWords, bool fromFirst = true)
    {
        // The answer has to be queued before Find is called below. The lambda holds the arguments
        // by reference, so it must run before this method returns.
        WhenShown([&](QDialog& d) {
            EXPECT_EQ(d.objectName(), "RMPreviewSearchForm");
            Find<QLineEdit>(d, "edtSearchTxt")->setText(text);
            Find<QCheckBox>(d, "chkCaseSensitive")->setChecked(caseSensitive);
            Find<QCheckBox>(d, "chkWholewords")->setChecked(wholeWords);
            Find<QRadioButton>(d, fromFirst ? "rdbFromFirst" : "rdbFromCursor")->setChecked(true);
            Click(d, "btnOK");
        });
        preview->Find();
    }

    // What the search found: "page:text", or "none".
    QString Found() const
    {
        if (!preview->StrFound)
            return QStringLiteral("none");
        // Splitting at blanks gives one entry per memo only while each memo holds a single word,
        // so texts for the search tests must have no blanks.
        const QStringList texts = PageTexts(preview->LastFoundPage).split(QLatin1Char(' '));
        // The memos are 30 pixels apart from 10 down.
        const int memo = (preview->StrBounds.top() - 10 + 15) / 30;
        return QStringLiteral("%1:%2").arg(preview->LastFoundPage + 1).arg(texts.value(memo));
    }

    zztest::ScopedPrinters printers;
    zztest::ScopedPrompts prompts;
    QTemporaryDir dir;
};

TEST_F(PreviewCommands, FindGoesThroughThePagesPlaceByPlace)
{
    AddPage(794, 1123, {QStringLiteral("dog"), QStringLiteral("cat-food")});
    AddPage(794, 1123, {QStringLiteral("concat"), QStringLiteral("cats"), QStringLiteral("é")});
    AddPage(794, 1123, {QStringLiteral("Cat")});
    Show();

    // Without case: every place in turn, then nothing more.
    Search(QStringLiteral("cat"), false, false);
    // The first search and four more steps give five results: four places and the end.
    QStringList found{Found()};
    for (int i = 0; i < 4; ++i) {
        preview->FindNext();
        found << Found();
    }
    EXPECT_EQ(found, QStringList({"1:cat-food", "2:concat", "2:cats", "3:Cat", "none"}));
    // Once the end is reached the search stays there and does not wrap round to page 1.
    preview->FindNext();
    EXPECT_EQ(Found(), "none");

    const struct {
        const char* text;
        bool caseSensitive, wholeWords;
        const char* first;
        const char* second;
    } cases[] = {
        {"Cat", true, false, "3:Cat", "none"},
        {"CAT", false, true, "1:cat-food", "2:concat"},
        {"cats", false, true, "2:cats", "none"},
        {"É", false, false, "2:é", "none"},
        {"bird", false, false, "none", "none"},
    };
    // The whole-word CAT stops at cat-food and then at concat, as the matching rule ignores what
    // comes before. É finds é, so ignoring case reaches beyond the plain Latin letters.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Search(QString::fromUtf8(c.text), c.caseSensitive, c.wholeWords);
        EXPECT_EQ(Found(), c.first);
        if (preview->StrFound) {
            // The view moves to the page of the find; CurPage counts from 1 and LastFoundPage from
            // 0.
            EXPECT_EQ(preview->CurPage(), preview->LastFoundPage + 1);
        }
        preview->FindNext();
        EXPECT_EQ(Found(), c.second);
    }

    // From the current page: the search starts there.
    preview->SetCurPage(3);
    // Starting from page 1 would give 1:cat-food, so 3:Cat shows that the start was the current
    // page.
    Search(QStringLiteral("cat"), false, false, false);
    EXPECT_EQ(Found(), "3:Cat");
    // The dialog opens on the last search.
    WhenShown([](QDialog& d) {
        EXPECT_EQ(Find<QLineEdit>(d, "edtSearchTxt")->text(), "cat");
        Click(d, "btnCancel");
    });
    preview->Find();
}

TEST_F(PreviewCommands, PrintingGoesToTheSpoolerOrTellsThereIsNoPrinter)
{
    AddA4Pages(3);
    Show();
    // Without the dialog: every page, the report's copies.
    report->SetShowPrintDialog(false);
    report->SetDefaultCopies(2);
    preview->Print();
    ASSERT_EQ(printers.spooler.jobs.size(), 1);
    // Three pages in two copies make six pages, all in one job.
    EXPECT_EQ(printers.spooler.jobs[0].pages.size(), 6);
    EXPECT_EQ(printers.spooler.jobs[0].destination, "Office");

    // Through the dialog: the current page alone.
    printers.spooler.jobs.clear();
    report->SetShowPrintDialog(true);
    preview->SetCurPage(2);
    WhenShown([](QDialog& d) {
        Find<QRadioButton>(d, "rbdPrintCurPage")->setChecked(true);
        Click(d, "btnOK");
    });
    preview->Print();
    ASSERT_EQ(printers.spooler.jobs.size(), 1);
    // The dialog starts from the report's two copies, so one page prints twice.
    EXPECT_EQ(printers.spooler.jobs[0].pages.size(), 2);

    printers.spooler.jobs.clear();
    // This command opens no dialog, though the report still asks for one, and prints a single copy
    // despite the default of two.
    preview->PrintCurrentPage();
    ASSERT_EQ(printers.spooler.jobs.size(), 1);
    EXPECT_EQ(printers.spooler.jobs[0].pages.size(), 1);
    EXPECT_TRUE(prompts->boxes.isEmpty());

    // A spooler without printers: the user is told, nothing prints.
    testsupport::FakePrinterSystem none;
    RMSetPrinterSystem(&none);
    preview->Print();
    preview->PrintCurrentPage();
    ASSERT_EQ(prompts->boxes.size(), 2);
    EXPECT_EQ(prompts->boxes[0].text, "没有安装打印机，无法打印。");
    EXPECT_TRUE(none.jobs.isEmpty());
    // The fake is a local handed over by address, so the shared spooler goes back before the fake
    // is destroyed.
    RMSetPrinterSystem(&printers.spooler);
}

TEST_F(PreviewCommands, SavedFilesTakeTheirExtensionAndAskBeforeReplacingAnother)
{
    AddA4Pages(3);
    Show();
    const QString text = dir.filePath(QStringLiteral("a.txt"));
    const QString saved = dir.filePath(QStringLiteral("a.rmp"));
    // Index 1 stands for the prepared-report format, which turns a.txt into a.rmp.
    preview->SaveToFile(text, 1);
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_FALSE(QFile::exists(text));
    EXPECT_TRUE(prompts->boxes.isEmpty());

    // An existing a.rmp is replaced only on Yes; the name given is not asked about.
    const qint64 size = QFileInfo(saved).size();
    // Five pages instead of three make a larger file, so the size tells whether a.rmp was
    // replaced.
    AddA4Pages(2);
    preview->Connect(report);
    prompts->answer = platform::IDNO;
    preview->SaveToFile(text, 1);
    ASSERT_EQ(prompts->boxes.size(), 1);
    EXPECT_EQ(prompts->boxes[0].text, QStringLiteral("“%1”已存在，要替换它吗？").arg(saved));
    EXPECT_EQ(QFileInfo(saved).size(), size);
    prompts->answer = platform::IDYES;
    preview->SaveToFile(text, 1);
    EXPECT_GT(QFileInfo(saved).size(), size);
    preview->SaveToFile(saved, 1);
    EXPECT_EQ(prompts->boxes.size(), 2);

    // Loading: a missing second file is skipped, a file that is no prepared
    // report keeps the pages shown.
    const QString three = dir.filePath(QStringLiteral("three.rmp"));
    QFile::copy(saved, three);
    preview->LoadFromFiles({saved, dir.filePath(QStringLiteral("missing.rmp")), three});
    // Five pages from each of the two readable files; the five shown before are replaced, not
    // added to.
    EXPECT_EQ(preview->TotalPages(), 10);
    // AddA4Pages numbers from P1 on every call, so one file reads P1 P2 P3 P1 P2 and the sixth
    // text opens the second file.
    EXPECT_EQ(AllTexts().mid(0, 6), QStringList({"P1", "P2", "P3", "P1", "P2", "P1"}));
    QFile junk(dir.filePath(QStringLiteral("junk.rmp")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a prepared report");
    junk.close();
    prompts->boxes.clear();
    preview->LoadFromFile(junk.fileName());
    EXPECT_EQ(prompts->boxes.size(), 1);
    EXPECT_EQ(preview->TotalPages(), 10);
    EXPECT_EQ(preview->Report(), report);
}

// Notes the file each export writes to.
class TRecordingFilter : public TRMExportFilter {
public:
    using TRMExportFilter::TRMExportFilter;
    // The name is noted when the export begins, so the list's length also counts the exports that
    // were started.
    void OnBeginDoc() override { files << FileName; }
    QStringList files;
};

TEST_F(PreviewCommands, SavingThroughAnExportFilterTakesTheFiltersExtension)
{
    AddA4Pages(2);
    Show();
    TRecordingFilter filter(nullptr);
    RMRegisterExportFilter(&filter, QStringLiteral("Recording (*.rec)"), QStringLiteral("*.rec"));
    int index = -1;
    for (int i = 0; i < RMExportFilterCount(); ++i)
        if (RMExportFilterItem(i)->Filter == &filter)
            index = i;
    ASSERT_GE(index, 0);
    // Export filters follow the prepared-report format at 1, so the filter at position 0 is chosen
    // with 2.
    preview->SaveToFile(dir.filePath(QStringLiteral("b.txt")), index + 2);
    EXPECT_EQ(filter.files, QStringList{dir.filePath(QStringLiteral("b.rec"))});
    // A report that may not be exported is not.
    report->SetCanExport(false);
    preview->SaveToFile(dir.filePath(QStringLiteral("c.txt")), index + 2);
    EXPECT_EQ(filter.files.size(), 1);
    // The registry was given the address of a local, which must be taken out before the filter is
    // destroyed.
    RMUnregisterExportFilter(&filter);
}

TEST_F(PreviewCommands, PagesAreAddedInsertedAndDeleted)
{
    AddA4Pages(5);
    Show();
    preview->SetCurPage(5);
    preview->InsertPageBefore();
    EXPECT_EQ(AllTexts(), QStringList({"P1", "P2", "P3", "P4", "-", "P5"}));
    EXPECT_TRUE(report->Modified());
    preview->SetCurPage(1);
    preview->InsertPageAfter();
    // AddPage appends at the end wherever the current page is, here after P5.
    preview->AddPage();
    EXPECT_EQ(AllTexts(), QStringList({"P1", "-", "P2", "P3", "P4", "-", "P5", "-"}));
    EXPECT_EQ(preview->TotalPages(), 8);

    prompts->answer = platform::IDNO;
    preview->DeletePage(0);
    EXPECT_EQ(preview->TotalPages(), 8);
    ASSERT_EQ(prompts->boxes.size(), 1);
    EXPECT_EQ(prompts->boxes[0].text, "删除该页吗?");
    EXPECT_EQ(prompts->boxes[0].caption, "确认");
    prompts->answer = platform::IDYES;
    // Eight pages less seven taken from the front leave the blank one that was appended last.
    for (int i = 0; i < 7; ++i)
        preview->DeletePage(0);
    EXPECT_EQ(AllTexts(), QStringList({"-"}));
    // The only page stays, without a question.
    prompts->boxes.clear();
    preview->DeletePage(0);
    EXPECT_EQ(preview->TotalPages(), 1);
    EXPECT_TRUE(prompts->boxes.isEmpty());
}

TEST_F(PreviewCommands, PageSetupSetsThePreparedPageOrEveryDefinitionPage)
{
    AddA4Pages(2);
    report->CanRebuild = false;
    // The printer prints to the paper's edge: no margin is offered a fix.
    printers.spooler.margins = QMarginsF(0, 0, 0, 0);
    Show();
    int afterSetup = 0;
    // The counter is what catches a call after Cancel, because the margin typed there would pass
    // the check inside the handler.
    report->OnAfterPreviewPageSetup = [&](TRMPageSetting* setting) {
        ++afterSetup;
        EXPECT_DOUBLE_EQ(setting->MarginLeft(), 12.3);
    };
    TRMEndPage* page = report->EndPages()->Pages(0);
    // The page gets a margin of its own, so the dialog shows whether it reads the page: 7000
    // thousandths of a millimetre are 7 mm, shown as 0.70 centimetres.
    page->mmMarginLeft = 7000;
    const qint32 definitionMargin = definition->mmMarginLeft();

    // Cancel changes nothing.
    WhenShown([](QDialog& d) {
        Find<TRMSpinEdit>(d, "FSpinMarginLeft")->setText("1.23");
        Click(d, "btnCancel");
    });
    preview->DlgPageSetup();
    EXPECT_EQ(page->mmMarginLeft, 7000);
    EXPECT_EQ(afterSetup, 0);

    // The current page alone, margins in thousandths.
    WhenShown([](QDialog& d) {
        EXPECT_EQ(Find<TRMSpinEdit>(d, "FSpinMarginLeft")->text(), "0.70");
        Find<TRMSpinEdit>(d, "FSpinMarginLeft")->setText("1.23");
        // Whatever its name says, this box decides whether the definition takes the settings too:
        // cleared here, the definition keeps its margin.
        Find<QCheckBox>(d, "chkUnlimitedHeight")->setChecked(false);
        Click(d, "btnOK");
    });
    preview->DlgPageSetup();
    EXPECT_EQ(page->mmMarginLeft, 12300);
    EXPECT_EQ(definition->mmMarginLeft(), definitionMargin);
    EXPECT_EQ(afterSetup, 1);

    // Applied to all: the definition takes the margins and the paper.
    WhenShown([](QDialog& d) {
        // The box opens checked again although it was cleared the last time.
        EXPECT_TRUE(Find<QCheckBox>(d, "chkUnlimitedHeight")->isChecked());
        Find<QRadioButton>(d, "rdbLandscape")->click();
        Click(d, "btnOK");
    });
    preview->DlgPageSetup();
    EXPECT_EQ(afterSetup, 2);
    // No margin was typed in this round; the page's 12300 from the round before is passed on to
    // the definition.
    EXPECT_EQ(definition->mmMarginLeft(), 12300);
    EXPECT_EQ(definition->PageOrientation(), rmpoLandscape);
    EXPECT_EQ(page->PageOrientation, rmpoLandscape);
    EXPECT_TRUE(prompts->boxes.isEmpty());
}

} // namespace
