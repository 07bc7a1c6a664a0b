/*
 * Drives the designer window through its menus, buttons and methods and checks the report, the
 * page shown and the Modified flag afterwards. A test adds pages to the fixture's report, shows
 * the window and then gives commands. Dialogs run inside the command that opens them, so their
 * answers, file names or scripts are queued beforehand and the message boxes are counted later.
 * Page 0 is the "Data" page, so the added pages start at index 1. Where a fake printer system is
 * installed, it stays until the window is gone and is then taken back.
 */
#include "../preview/dialog_harness.h"
#include "designer_fixture.h"
#include "dialog_user.h"
#include "printer_system_fake.h"
#include "zivurozuzidev/core/engine/printers.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/designer/window/designer_component.h"
#include "zivurozuzidev/designer/window/designer_entries.h"
#include "zivurozuzidev/designer/window/standard_toolbar.h"
#include "zivurozuzidev/designer/wizards/report_data_form.h"
#include "zivurozuzidev/preview/controls/edit_controls.h"
#include "zivurozuzidev/preview/controls/menu_items.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {

using namespace zivurozuzidev;
using zzdesigner::TDesignerFixture;
using zzdesigner::TPromptScope;

// Boils the window's state down to a list of names that can be compared in one go. Where a command
// has both a button and a menu item, the name appears only if both are on, so a pair that
// disagrees goes missing from the list. HeaderFooter is joined with "or" instead, because no case
// expects it: either half being on is enough to show up as a difference.
QStringList EnabledOf(TRMDesignerForm& w)
{
    TRMToolbarStandard& t = *w.ToolbarStandard;
    // The order matters, since string lists compare position by position and the expected lists
    // follow this one.
    const std::pair<const char*, bool> states[] = {
        {"btnDeletePage", t.btnDeletePage->Enabled()},   {"New", t.BtnFileNew->Enabled() && w.padFileNew->isEnabled()},
        {"Open", t.btnFileOpen->Enabled() && w.padFileOpen->isEnabled()},
        {"Preview", t.btnPreview->Enabled() && w.padPreview->isEnabled()},
        {"Print", t.btnPrint->Enabled() && w.padPrint->isEnabled()},
        {"Save", t.btnFileSave->Enabled() && w.padFileSave->isEnabled()},
        {"SaveAs", w.padFileSaveAs->isEnabled()},
        {"Dictionary", w.padVarList->isEnabled() && w.LoadDictionary1->isEnabled() &&
                           w.MergeDictionary1->isEnabled() && w.SaveAsDictionary1->isEnabled()},
        {"PageSetup", t.btnPageSetup->Enabled() && w.padPageSetup->isEnabled()},
        {"AddPage", t.FAryButton.at(0)->Enabled() && t.FAryButton.at(1)->Enabled()},
        {"HeaderFooter", t.btnPreview1->Enabled() || w.FMenuFileHeaderFooter->isEnabled()},
    };
    QStringList enabled;
    for (const auto& [name, on] : states)
        if (on)
            enabled << QString::fromLatin1(name);
    return enabled;
}

// Which commands the window offers, by tab, restriction, prepared-page
// design, Modified and the installed printers.
TEST(DesignerCommands, EnableControlsFollowsTabRestrictionsAndPrinters)
{
    const QStringList all = {"btnDeletePage", "New", "Open", "Preview", "Print", "Save", "SaveAs", "Dictionary",
                             "PageSetup", "AddPage"};
    // Works on a copy and keeps the order of the rest, so a case names just what its condition
    // switches off.
    const auto without = [&all](const QStringList& gone) {
        QStringList rest = all;
        for (const QString& name : gone)
            rest.removeAll(name);
        return rest;
    };
    const struct Case {
        const char* name;
        int tab;
        // Counts only when restricted is true; in the other rows the value is a filler that is not
        // applied.
        TRMDesignerRestriction restriction;
        bool restricted;
        // With a prepared page the tab number is not used, as the loop leaves the tabs alone then.
        bool prepared;
        bool modified;
        int printers;
        QStringList enabled;
    } cases[] = {
        {"page, modified", 2, rmdrDontEditObj, false, false, true, 1, all},
        {"page, unchanged", 2, rmdrDontEditObj, false, false, false, 1, without({"Save"})},
        {"script tab", 0, rmdrDontEditObj, false, false, true, 1, without({"btnDeletePage", "PageSetup", "AddPage"})},
        {"no printer", 2, rmdrDontEditObj, false, false, true, 0, without({"Print"})},
        {"no delete", 2, rmdrDontDeletePage, true, false, true, 1, without({"btnDeletePage"})},
        {"no preview", 2, rmdrDontPreviewReport, true, false, true, 1, without({"Preview", "Print"})},
        {"no save", 2, rmdrDontSaveReport, true, false, true, 1, without({"Save", "SaveAs"})},
        {"no variables", 2, rmdrDontEditVariables, true, false, true, 1, without({"Dictionary"})},
        {"no options", 2, rmdrDontChangeReportOptions, true, false, true, 1, without({"PageSetup"})},
        {"no new pages", 2, rmdrDontCreatePage, true, false, true, 1, without({"AddPage"})},
        {"prepared page", 0, rmdrDontEditObj, false, true, true, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case. With printers at 0 the destination list stays empty, which is
        // the "no printer" state.
        testsupport::FakePrinterSystem spooler;
        if (c.printers > 0)
            spooler.destinations = {QStringLiteral("Office")};
        RMSetPrinterSystem(&spooler);
        TRMDesigner component(nullptr);
        if (c.restricted)
            component.SetDesignerRestrictions(RMDesignerRestrictionBit(c.restriction));
        TDesignerFixture f;
        f.AddPages({"P1", "P2"});
        f.report->Designer = nullptr;
        TRMDesignerForm& window = f.Show();
        window.IsPreviewDesign = c.prepared;
        if (!c.prepared)
            window.FTab1->setCurrentIndex(c.tab);
        window.SetModified(c.modified);
        // Tab, prepared flag and Modified are set by now, so the states read next belong to this
        // case's full combination.
        window.EnableControls();
        EXPECT_EQ(EnabledOf(window), c.enabled);
        // The window goes while the fake printers are still installed. The global pointer is then
        // reset before the spooler, a local of this round, is destroyed; otherwise it would point
        // at a dead object.
        f.window.reset();
        RMSetPrinterSystem(nullptr);
    }
}

// The zoom box sets the factor from "150" and "150%", keeps it on a text
// that is no number (telling the user), brings typed zooms into range and
// is off on a dialog page.
TEST(DesignerCommands, TheZoomBoxSetsTheFactor)
{
    TPromptScope prompts;
    TDesignerFixture f;
    f.AddPages({"P1"});
    TRMDesignerForm& window = f.Show();
    window.show();
    TRMComboBox97* box = window.ToolbarStandard->cmbScale;
    // The rows share one window and depend on their order: "abc" expects 150 because " 150% " left
    // it there. Out of range values are pulled to the nearest limit, 5000 to 1000 and 0 to 10, and
    // add no message, so the count stays at 1.
    const struct {
        const char* typed;
        int factor;
        int boxes;
    } cases[] = {{"150", 150, 0}, {"75%", 75, 0}, {" 150% ", 150, 0}, {"abc", 150, 1}, {"5000", 1000, 1}, {"0", 10, 1}};
    // The boxes count up: only the text that is no number is told.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Selecting the old text lets the typing replace it; without this "75%" would be added to
        // what the box already shows.
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), QString::fromLatin1(c.typed));
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(window.Factor(), c.factor);
        EXPECT_EQ(prompts->boxes.size(), c.boxes);
    }
    // The typed zooms show whole.
    box->setCurrentText(QStringLiteral("1000%"));
    // The text of the upper limit is measured in the box's own font, so the check holds whatever
    // font the test machine has.
    EXPECT_GE(box->lineEdit()->width(), box->lineEdit()->fontMetrics().horizontalAdvance(box->currentText()));
    // The new dialog page becomes the current one, which is what turns the box off.
    window.AddDialogPage();
    EXPECT_FALSE(box->isEnabled());
}

// The recent list: the file opened moves first, the menu and the Open
// button's drop-down show what the designer component allows.
TEST(DesignerCommands, RecentFilesOpenAndMoveFirst)
{
    QTemporaryDir dir;
    TPromptScope prompts;
    TDesignerFixture f;
    f.AddPages({"P1"});
    QStringList names;
    // The same report is saved five times, with page 1 renamed before each save, so the page name
    // tells later which file was loaded. After the loop the report in memory still says "Page4".
    for (int i = 0; i < 5; ++i) {
        names << dir.filePath(QStringLiteral("r%1.rls").arg(i));
        f.report->Pages().Pages(1)->SetName(QStringLiteral("Page%1").arg(i));
        ASSERT_TRUE(f.report->SaveToFile(names.last()));
    }
    TRMDesigner component(nullptr);
    TRMDesignerForm& window = f.Show();
    // Starts from an empty list, so the counts below do not depend on what the window read at
    // start-up.
    window.FOpenFiles.clear();
    // Each file added goes to the front, which leaves r4, r3, r2, r1, r0.
    for (const QString& name : names)
        window.AddRecentFile(name);
    EXPECT_EQ(window.FOpenFiles.size(), 5);
    const auto shown = [&window] {
        int count = 0;
        for (menus::TRMMenuItem* item : window.itmFileFile)
            count += item->isVisible() ? 1 : 0;
        return count;
    };
    // Five files are remembered but four are offered, in the menu and in the button's drop-down
    // alike.
    EXPECT_EQ(shown(), 4);
    EXPECT_EQ(window.FRecentPopup->actions().size(), 4);
    EXPECT_TRUE(window.N1->isVisible());
    // The ampersand makes the digit the menu item's shortcut key.
    EXPECT_TRUE(window.itmFileFile[0]->text().startsWith("&1 ")) << window.itmFileFile[0]->text().toStdString();

    // Item 3, counted from 0, is r1. Opening it brings back "Page1" where memory held "Page4", so
    // the file was really read.
    window.itmFileFile[3]->trigger();
    EXPECT_EQ(window.FOpenFiles.first(), names[1]);
    EXPECT_EQ(window.FCurDocName, names[1]);
    EXPECT_EQ(f.report->Pages().Pages(1)->Name(), "Page1");
    EXPECT_FALSE(window.Modified());

    // A recent file that went away is not opened and stays listed.
    // The list is r1, r4, r3, r2, r0 now.
    QFile::remove(names[2]);
    // The position counts from 1 here: the fourth entry is r2, the file just removed. Counted from
    // 0 it would be r0, which still exists and would be opened.
    window.OpenRecentFile(4);
    EXPECT_EQ(window.FCurDocName, names[1]);
    EXPECT_TRUE(window.FOpenFiles.contains(names[2]));
    EXPECT_TRUE(prompts->boxes.isEmpty());
}

// Open through the dialog: a name without extension gets ".rls" when that
// file exists; a save question answered Yes whose save fails abandons the
// open.
TEST(DesignerCommands, OpenThroughTheDialog)
{
    QTemporaryDir dir;
    TPromptScope prompts;
    TDesignerFixture f;
    f.AddPages({"Other"});
    ASSERT_TRUE(f.report->SaveToFile(dir.filePath("other.rls")));
    // The file keeps the page name "Other" while memory goes on with "P1", so the name shows
    // whether an open took place.
    f.report->Pages().Pages(1)->SetName("P1");
    TRMDesignerForm& window = f.Show();

    // Neither "missing" nor "missing.rls" exists, so the report has to stay as it is.
    prompts->files = {dir.filePath("missing")};
    window.Open(QString());
    EXPECT_EQ(f.report->Pages().Pages(1)->Name(), "P1");

    // The folder does not exist, which makes the save fail without any special set-up.
    window.SetCurDocName(dir.filePath("no/such/folder/x.rls"));
    window.SetModified(true);
    // IDYES answers the save question and IDOK closes the message about the failed save.
    prompts->answers = {platform::IDYES, platform::IDOK};
    prompts->files = {dir.filePath("other")};
    window.Open(QString());
    EXPECT_EQ(f.report->Pages().Pages(1)->Name(), "P1");
    EXPECT_TRUE(window.Modified());
    // A dialog that ran would have taken the entry from the queue. The one left over is what the
    // next Open uses.
    EXPECT_EQ(prompts->files.size(), 1) << "the dialog must not run after a failed save";

    // With Modified cleared there is no save question, so the dialog comes at once and "other" is
    // completed to "other.rls".
    window.SetModified(false);
    window.Open(QString());
    EXPECT_EQ(f.report->Pages().Pages(1)->Name(), "Other");
    EXPECT_EQ(window.FCurDocName, dir.filePath("other.rls"));
    EXPECT_EQ(window.FCurPage, 1);
}

// Importing or merging a dictionary is a change of the report; exporting
// names the ".rmd" file in its overwrite question.
TEST(DesignerCommands, DictionaryFiles)
{
    QTemporaryDir dir;
    TPromptScope prompts;
    TDesignerFixture f;
    f.AddPages({"P1"});
    f.report->Dictionary()->Variables()->SetVariable(QStringLiteral("Rate"), QStringLiteral("1.5"));
    TRMDesignerForm& window = f.Show();
    // Creates an empty file for the export to run into. Its size of 0 shows later that the answer
    // No left it alone.
    QFile(dir.filePath("x.rmd")).open(QIODevice::WriteOnly);

    // The name chosen ends in ".txt", but the export goes to "x.rmd". The question must therefore
    // name that file, and no "x.txt" may appear.
    prompts->files = {dir.filePath("x.txt")};
    prompts->answers = {platform::IDNO};
    window.ExportDictionary();
    ASSERT_EQ(prompts->boxes.size(), 1);
    EXPECT_TRUE(prompts->boxes[0].contains(dir.filePath("x.rmd"))) << prompts->boxes[0].toStdString();
    EXPECT_EQ(QFileInfo(dir.filePath("x.rmd")).size(), 0);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.txt")));

    // A name without extension becomes "y.rmd". It does not exist yet, so no answer is queued, and
    // the loop below reads it back in.
    prompts->files = {dir.filePath("y")};
    window.ExportDictionary();
    ASSERT_TRUE(QFileInfo::exists(dir.filePath("y.rmd")));
    EXPECT_FALSE(window.Modified());

    // false imports and true merges, both from the file exported above.
    for (const bool merge : {false, true}) {
        SCOPED_TRACE(merge);
        window.SetModified(false);
        // Brings the Save button in line with the cleared flag, so that finding it enabled
        // afterwards is the command's own doing and not left from the round before.
        window.EnableControls();
        prompts->files = {dir.filePath("y.rmd")};
        merge ? window.MergeDictionary() : window.ImportDictionary();
        EXPECT_TRUE(window.Modified());
        EXPECT_TRUE(window.ToolbarStandard->btnFileSave->Enabled());
    }
}

// Adding a report page asks for its page setup: Cancel takes the page
// away and leaves Modified, OK keeps it and shows it; a dialog page is
// added at once.
TEST(DesignerCommands, AddedPagesAndTheirSetup)
{
    testsupport::FakePrinterSystem spooler;
    spooler.destinations = {QStringLiteral("Office")};
    // Installed outside the inner block, so the fixture and its window are destroyed before the
    // pointer is reset.
    RMSetPrinterSystem(&spooler);
    {
        TPromptScope prompts;
        TDesignerFixture f;
        f.AddPages({"P1"});
        TRMDesignerForm& window = f.Show();
        window.show();
        // Has to be registered before the click, because the click does not return until the page
        // setup dialog is closed.
        zztest::WhenShown([](QDialog& d) { zztest::Click(d, "btnCancel"); });
        QTest::mouseClick(window.ToolbarStandard->FAryButton.at(0)->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(f.PageNames(), QStringList({"Data", "P1"}));
        EXPECT_FALSE(window.Modified());
        EXPECT_EQ(window.FCurPage, 1);

        // The same tool is now called directly. OK leaves three pages, Data, P1 and the new one,
        // and the new one at index 2 is shown.
        zztest::WhenShown([](QDialog& d) { zztest::Click(d, "btnOK"); });
        window.AddPageByTool(0);
        EXPECT_EQ(f.report->Pages().Count(), 3);
        EXPECT_TRUE(window.Modified());
        EXPECT_EQ(window.FCurPage, 2);

        // Nothing is registered to close a dialog here, since a dialog page is added without page
        // setup.
        window.ToolbarStandard->FAryButton.at(1)->Click();
        EXPECT_EQ(f.report->Pages().Count(), 4);
        EXPECT_EQ(window.FCurPage, 3);
        EXPECT_EQ(f.report->Pages().Pages(3)->ClassInfo().ClassName(), "TRMDialogPage");
    }
    RMSetPrinterSystem(nullptr);
}

// Page setup of a holder gives its sub-report's page the holder's paper,
// also one of the user's own size, and its margins; the sub-report page
// itself has no page setup.
TEST(DesignerCommands, SubReportPagesFollowTheirHolder)
{
    testsupport::FakePrinterSystem spooler;
    spooler.destinations = {QStringLiteral("Office")};
    RMSetPrinterSystem(&spooler);
    {
        TPromptScope prompts;
        TDesignerFixture f;
        f.AddPages({"P1", "Sub"});
        // Page 1 becomes the holder and page 2 the page of its sub-report.
        f.AddSubReport(1, 2, "SubReport1");
        TRMDesignerForm& window = f.Show();
        window.SetCurPage(2);
        // The refusal must come without a dialog, as none is expected at this point.
        EXPECT_FALSE(window.PageSetup(true));
        window.SetCurPage(1);
        zztest::WhenShown([](QDialog& d) {
            auto* width = d.findChild<QLineEdit*>("FSpinPaperWidth");
            auto* height = d.findChild<QLineEdit*>("FSpinPaperHeight");
            auto* papers = d.findChild<QComboBox*>("cmbPaperNames");
            ASSERT_NE(papers, nullptr);
            // The last entry stands for the user's own size. It is chosen before the numbers are
            // typed, so that a size filled in by the choice cannot replace them.
            papers->setCurrentIndex(papers->count() - 1);
            if (width != nullptr && height != nullptr) {
                width->setText("12.30");
                height->setText("20.00");
            }
            zztest::Click(d, "btnOK");
        });
        ASSERT_TRUE(window.PageSetup(true));
        auto* holder = static_cast<TRMReportPage*>(f.report->Pages().Pages(1));
        auto* sub = static_cast<TRMReportPage*>(f.report->Pages().Pages(2));
        // The sub-report's page is compared with the holder and not with 12.30 by 20.00, so
        // conversion and rounding of the typed sizes do not matter.
        EXPECT_EQ(sub->PageWidth(), holder->PageWidth());
        EXPECT_EQ(sub->PageHeight(), holder->PageHeight());
        EXPECT_EQ(sub->PageSize(), holder->PageSize());
        EXPECT_EQ(sub->mmMarginLeft(), holder->mmMarginLeft());
        EXPECT_TRUE(window.Modified());
    }
    RMSetPrinterSystem(nullptr);
}

// The Report menu: the data dialog refuses OK with nothing checked and
// writes the checked names; variables and report information go through
// their dialogs' entries, and only OK marks the report changed.
TEST(DesignerCommands, TheReportMenu)
{
    zzdesigner::TDialogUserScope user;
    TDesignerFixture f;
    f.AddPages({"P1"});
    for (const char* name : {"OrdersDS", "AlphaDS"}) {
        auto* dataset = new TRMUserDataset(f.owner.get());
        dataset->SetName(QString::fromLatin1(name));
    }
    TRMDesignerForm& window = f.Show();
    QStringList names;
    {
        // The names are read in the dictionary's own order, so the expectation does not rely on
        // the order in which the datasets were created.
        platform::TStringList list;
        f.report->Dictionary()->GetDataSets(list, true);
        for (int i = 0; i < list.Count(); ++i)
            names << list.Strings(i);
    }
    // Queued before the menu item is triggered, because it runs while the dialog is open. The
    // first OK, with nothing checked, must leave the dialog visible; the second, with only the
    // last entry checked, closes it.
    user->scripts.push_back([](QDialog& d) {
        auto* list = d.findChild<QListWidget*>("lstDatasets");
        for (int i = 0; i < list->count(); ++i)
            EXPECT_EQ(list->item(i)->checkState(), Qt::Checked);
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(Qt::Unchecked);
        zzdesigner::Click(d.findChild<QPushButton*>("btnOK"));
        EXPECT_TRUE(d.isVisible());
        if (list->count() > 0)
            list->item(list->count() - 1)->setCheckState(Qt::Checked);
        zzdesigner::Click(d.findChild<QPushButton*>("btnOK"));
    });
    // Two names are needed, or the last entry could not be told from a choice of the whole list.
    ASSERT_EQ(names.size(), 2);
    window.padReportData->trigger();
    // The single message is the one for the refused OK.
    EXPECT_EQ(user->boxes.size(), 1);
    // Trimmed because the list's text ends its last line with a line break.
    EXPECT_EQ(f.report->Dictionary()->EnabledDatasets()->Text().trimmed(), names.last());
    EXPECT_TRUE(window.Modified());

    window.SetModified(false);
    int asked = 0;
    // The start-up's dialogs come back for the tests after this one.
    const TRMDesignerEntries started = RMDesignerEntries();
    // Also runs when an ASSERT leaves the test early. The saved copy is declared before the guard
    // and so outlives it.
    const auto restore = qScopeGuard([&started] { RMDesignerEntries() = started; });
    // Says OK for the variables page alone. Report style opens the same dialog on another page and
    // so counts as cancelled, while the counter shows that both commands reached it.
    RMDesignerEntries().DictionaryDialog = [&asked](TRMReport&, TRMDictionaryPage page) {
        ++asked;
        return page == TRMDictionaryPage::Variables;
    };
    // The author is written even when the answer is no. An author still empty after the first run
    // therefore proves that the texts are copied back only on OK. The title test shows that the
    // report's own texts were passed in.
    RMDesignerEntries().ReportInfoDialog = [](TRMReportInfoTexts& info) {
        const bool ok = info.Title == "旧标题";
        info.Author = "王";
        return ok;
    };
    window.padReportStyle->trigger();
    EXPECT_FALSE(window.Modified());
    window.padReportVar->trigger();
    EXPECT_TRUE(window.Modified());
    EXPECT_EQ(asked, 2);

    window.SetModified(false);
    window.padReportOptions->trigger();
    EXPECT_FALSE(window.Modified());
    EXPECT_TRUE(f.report->Author.isEmpty());
    // Now the title matches, so the same entry answers OK and its author reaches the report.
    f.report->Title = "旧标题";
    window.padReportOptions->trigger();
    EXPECT_TRUE(window.Modified());
    EXPECT_EQ(f.report->Author, "王");
}

// Help without an installed help file says so; About names the program
// and its licence; the main menu has File, Report and Help in that order,
// with the page editor's Edit and Tools merged in by their groups.
TEST(DesignerCommands, HelpAboutAndTheMenus)
{
    TPromptScope prompts;
    TDesignerFixture f;
    f.AddPages({"P1"});
    TRMDesignerForm& window = f.Show();
    QList<QAction*> own;
    QStringList order;
    // Collects two lists in bar order: the names of all entries, and the window's own three, whose
    // order must hold even with the editor's menus between them.
    for (QAction* action : window.menuBar()->actions()) {
        order << action->objectName();
        if (action == window.FBarFile || action == window.FBarReport || action == window.FBarHelp)
            own << action;
    }
    EXPECT_EQ(own, (QList<QAction*>{window.FBarFile, window.FBarReport, window.FBarHelp}));
    EXPECT_EQ(order, QStringList({"FBarFile", "barEdit", "FBarReport", "barTools", "FBarHelp"}));
    window.padHelp->trigger();
    window.padAbout->trigger();
    // The boxes are kept in the order they were shown, help first and About second.
    ASSERT_EQ(prompts->boxes.size(), 2);
    EXPECT_TRUE(prompts->boxes[0].contains("帮助文件")) << prompts->boxes[0].toStdString();
    EXPECT_TRUE(prompts->boxes[1].contains("GPL-3.0-or-later")) << prompts->boxes[1].toStdString();

    // The tab popup offers the add-page tools, delete page and page setup.
    QStringList popup;
    for (QAction* action : window.ppMenuTab1->actions())
        popup << action->text();
    // The two add-page texts are loaded by their resource numbers, so this check follows the
    // string table for them; the last two are compared literally.
    EXPECT_EQ(popup, QStringList({RMLoadStr(45099), RMLoadStr(45193), "删除页", "页面设置"}));
}

} // namespace
