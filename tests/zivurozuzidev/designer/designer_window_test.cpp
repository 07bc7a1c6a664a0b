#include "designer_fixture.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/designer/window/page_tabs.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <QWidgetAction>
#include <gtest/gtest.h>

namespace {

using namespace zivurozuzidev;
using zzdesigner::TDesignerFixture;
using zzdesigner::TPromptScope;

// A window shown on screen over the data page and four report pages, each
// report page's sub-report objects pointing at pages by index.
struct TShownWindow : TDesignerFixture {
    TShownWindow()
    {
        AddPages({"P1", "P2", "P3", "P4"});
        Show();
        window->resize(800, 500);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Presses on the selected tab and drags it onto tab target.
    void DragSelectedTab(int target)
    {
        TRMPageTabs* tabs = window->FTab1;
        const QPoint from = tabs->tabRect(tabs->currentIndex()).center();
        const QPoint to = tabs->tabRect(target).center();
        QTest::mousePress(tabs, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), tabs->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tabs, &move);
        QTest::mouseRelease(tabs, Qt::LeftButton, {}, to);
    }
};

TEST(DesignerTabs, TheScriptTheDataPageAndOneTabPerPage)
{
    const struct {
        QStringList pages;
        QStringList tabs;
    } cases[] = {
        {{"P1", "P2"}, {"脚本", "数据源", "P1", "P2"}},
        // A report of the data page alone gets its first report page.
        {{}, {"脚本", "数据源", "Page1"}},
    };
    for (const auto& c : cases) {
        TDesignerFixture f;
        f.AddPages(c.pages);
        TRMDesignerForm& window = f.Show();
        EXPECT_EQ(f.TabTexts(), c.tabs);
        EXPECT_EQ(window.FTab1->currentIndex(), 2);
        EXPECT_EQ(window.FCurPage, 1);
        EXPECT_EQ(window.Page, f.report->Pages().Pages(1));
        EXPECT_FALSE(window.Modified());
    }
}

TEST(DesignerTabs, ClickingATabShowsItsPage)
{
    TShownWindow w;
    QTest::mouseClick(w.window->FTab1, Qt::LeftButton, {}, w.window->FTab1->tabRect(4).center());
    EXPECT_EQ(w.window->FCurPage, 3);
    EXPECT_EQ(w.window->Page->Name(), "P3");
    EXPECT_EQ(w.window->FTab1->currentIndex(), 4);
}

// Only a page tab left of the dragged one, and right of the data page's,
// takes a drop.
TEST(DesignerTabs, DropTargetsOfTheSelectedTab)
{
    TShownWindow w;
    w.window->SetCurPage(3);
    const bool accepted[] = {false, false, true, true, false, false};
    for (int tab = 0; tab < 6; ++tab)
        EXPECT_EQ(w.window->FTab1->AcceptsDrop(tab), accepted[tab]) << "tab " << tab;
}

// Dragging tab 4 onto tab 2 moves page 3 to index 1; the references keep
// their pages, the old undo steps follow their page, and undo puts the
// order back.
TEST(DesignerTabs, DraggingATabMovesItsPageAndUndoMovesItBack)
{
    TShownWindow w;
    TRMSubReportView* toThree = w.AddSubReport(4, 3, "ToP3");
    TRMSubReportView* toOne = w.AddSubReport(4, 1, "ToP1");
    TRMSubReportView* toTwo = w.AddSubReport(4, 2, "ToP2");
    TRMSubReportView* toFour = w.AddSubReport(1, 4, "ToP4");
    w.window->SetCurPage(3);
    TRMUndoRec older;
    older.Action = rmacEdit;
    older.Page = 3;
    w.window->UndoBuffer.Add(std::move(older));

    w.DragSelectedTab(2);
    EXPECT_EQ(w.PageNames(), (QStringList{"Data", "P3", "P1", "P2", "P4"}));
    EXPECT_EQ(toThree->SubPage, 1);
    EXPECT_EQ(toOne->SubPage, 2);
    EXPECT_EQ(toTwo->SubPage, 3);
    EXPECT_EQ(toFour->SubPage, 4);
    EXPECT_EQ(w.window->FTab1->currentIndex(), 2);
    EXPECT_EQ(w.window->Page->Name(), "P3");
    EXPECT_EQ(w.TabTexts(), (QStringList{"脚本", "数据源", "P3", "P1", "P2", "P4"}));
    EXPECT_TRUE(w.window->Modified());
    ASSERT_EQ(w.window->UndoBuffer.Length(), 2);
    EXPECT_EQ(w.window->UndoBuffer[0].Page, 1);

    w.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
    QTest::keyClick(w.window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.PageNames(), (QStringList{"Data", "P1", "P2", "P3", "P4"}));
    EXPECT_EQ(toThree->SubPage, 3);
    EXPECT_EQ(toOne->SubPage, 1);
    EXPECT_EQ(toTwo->SubPage, 2);
    EXPECT_EQ(w.window->UndoBuffer.Length(), 1);
    EXPECT_EQ(w.window->UndoBuffer[0].Page, 3);
    EXPECT_EQ(w.window->RedoBuffer.Length(), 1);
    EXPECT_EQ(w.window->Page->Name(), "P3");
}

// A drop on the data tab, on the tab itself or to the right moves nothing,
// and a press that switches tabs starts no drag.
TEST(DesignerTabs, RefusedDropsChangeNothing)
{
    for (const int target : {1, 4, 5}) {
        TShownWindow w;
        w.window->SetCurPage(3);
        w.DragSelectedTab(target);
        EXPECT_EQ(w.PageNames(), (QStringList{"Data", "P1", "P2", "P3", "P4"})) << "tab " << target;
        EXPECT_FALSE(w.window->Modified());
        EXPECT_EQ(w.window->UndoBuffer.Length(), 0);
    }
    TShownWindow w;
    w.window->SetCurPage(0);
    TRMPageTabs* tabs = w.window->FTab1;
    QTest::mousePress(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
    QMouseEvent move(QEvent::MouseMove, QPointF(tabs->tabRect(2).center()),
                     tabs->mapToGlobal(QPointF(tabs->tabRect(2).center())), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(tabs, &move);
    EXPECT_FALSE(tabs->Dragging());
    QTest::mouseRelease(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    EXPECT_EQ(w.PageNames(), (QStringList{"Data", "P1", "P2", "P3", "P4"}));
    EXPECT_EQ(w.window->FCurPage, 2);
}

// The data page read last comes first; the references move with their
// pages. Only a report of the data page alone gets a page.
TEST(DesignerPageCheck, TheDataPageComesFirst)
{
    TDesignerFixture f;
    f.AddPage("P1");
    f.AddPage("P2");
    f.AddPage("Data");
    TRMSubReportView* toTwo = f.AddSubReport(0, 1, "ToP2");
    TRMSubReportView* toOne = f.AddSubReport(1, 0, "ToP1");
    TRMDesignerForm& window = f.Show();
    EXPECT_EQ(f.PageNames(), (QStringList{"Data", "P1", "P2"}));
    EXPECT_EQ(toTwo->SubPage, 2);
    EXPECT_EQ(toOne->SubPage, 1);
    EXPECT_EQ(window.Page->Name(), "P1");

    TDesignerFixture lone;
    lone.AddPages({"P1"});
    lone.Show();
    EXPECT_EQ(lone.PageNames(), (QStringList{"Data", "P1"}));
}

// The close question and what closing answers.
TEST(DesignerClose, TheQuestionDecidesWhetherAndHowTheWindowCloses)
{
    QTemporaryDir dir;
    const QString saved = dir.filePath("saved.rls");
    const QString missingFolder = dir.filePath("no/such/folder/x.rls");
    const QString untitled = RMLoadStr(47209);
    const struct {
        const char* name;
        bool modified;
        bool exitCommand;
        QString document;
        std::vector<int> answers;
        bool closes;
        int result;
        bool modifiedAfter;
    } cases[] = {
        {"unchanged", false, false, saved, {}, true, platform::mrCancel, false},
        {"exit unchanged", false, true, saved, {}, true, platform::mrOk, false},
        {"yes and saved", true, false, saved, {platform::IDYES}, true, platform::mrOk, true},
        {"yes, save fails", true, false, missingFolder, {platform::IDYES, platform::IDOK}, false, platform::mrCancel, true},
        {"yes, save as cancelled", true, false, untitled, {platform::IDYES}, false, platform::mrCancel, true},
        {"no", true, true, saved, {platform::IDNO}, true, platform::mrCancel, true},
        {"cancel", true, false, saved, {platform::IDCANCEL}, false, platform::mrCancel, true},
    };
    for (const auto& c : cases) {
        TPromptScope prompts;
        prompts->answers = c.answers;
        TDesignerFixture f;
        f.AddPages({"P1"});
        TRMDesignerForm& window = f.Show();
        window.SetCurDocName(c.document);
        window.show();
        window.SetModified(c.modified);
        if (c.exitCommand)
            window.Exit();
        else
            window.close();
        EXPECT_EQ(!window.isVisible(), c.closes) << c.name;
        EXPECT_EQ(window.ModalResult(), c.result) << c.name;
        EXPECT_EQ(window.Modified(), c.modifiedAfter) << c.name;
        if (c.modified)
            ASSERT_FALSE(prompts->boxes.isEmpty()) << c.name;
        else
            EXPECT_TRUE(prompts->boxes.isEmpty()) << c.name;
    }
    EXPECT_TRUE(QFileInfo::exists(saved));
}

TEST(DesignerClose, TheQuestionNamesTheFile)
{
    TPromptScope prompts;
    prompts->answers = {platform::IDCANCEL};
    TDesignerFixture f;
    f.AddPages({"P1"});
    TRMDesignerForm& window = f.Show();
    window.SetCurDocName("/tmp/somewhere/orders.rls");
    window.SetModified(true);
    window.close();
    EXPECT_EQ(prompts->boxes, QStringList{"确认|保存变动 到 orders.rls?"});
    EXPECT_EQ(window.windowTitle(), "设计器 - orders.rls");
}

// Save as names the file ".rls" before asking whether to replace it.
TEST(DesignerClose, SaveAsAsksAboutTheFileItWrites)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath("old.rls");
    QFile(existing).open(QIODevice::WriteOnly);
    TPromptScope prompts;
    prompts->files = {dir.filePath("old.txt")};
    prompts->answers = {platform::IDNO};
    TDesignerFixture f;
    f.AddPages({"P1"});
    TRMDesignerForm& window = f.Show();
    window.SetModified(true);
    EXPECT_FALSE(window.SaveReport());
    ASSERT_EQ(prompts->boxes.size(), 1);
    EXPECT_TRUE(prompts->boxes[0].contains(existing)) << prompts->boxes[0].toStdString();
    EXPECT_TRUE(window.Modified());
    EXPECT_EQ(QFileInfo(existing).size(), 0);

    prompts->files = {dir.filePath("new")};
    EXPECT_TRUE(window.SaveReport());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("new.rls")));
    EXPECT_FALSE(window.Modified());
    EXPECT_EQ(window.FCurDocName, dir.filePath("new.rls"));
    EXPECT_EQ(window.FOpenFiles.first(), dir.filePath("new.rls"));
}

} // namespace

namespace {

// Every text the window shows of its own (commands, fixed tabs, status
// panels, the notice of a page kind without editor) is Chinese, or a text
// the designer quotes as it stands; none is empty or a bare text number.
TEST(DesignerTexts, EveryOwnTextIsChineseOrQuoted)
{
    TDesignerFixture f;
    f.AddPages({"P1"});
    TRMDesignerForm& window = f.Show();
    QStringList texts;
    for (const QAction* action : window.findChildren<QAction*>())
        // A widget on a toolbar sits there through an action of no text;
        // the hidden recent-file items get theirs with a file.
        if (!action->isSeparator() && action->isVisible() && !action->objectName().startsWith("qt_") &&
            qobject_cast<const QWidgetAction*>(action) == nullptr)
            texts << action->text() << action->toolTip();
    texts << window.FTab1->tabText(0) << window.FTab1->tabText(1) << window.windowTitle().section(" - ", 0, 0);
    const auto chinese = [](const QString& text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
    };
    for (const QString& text : texts) {
        EXPECT_FALSE(text.trimmed().isEmpty());
        bool number = false;
        text.toInt(&number);
        EXPECT_FALSE(number) << text.toStdString();
        EXPECT_TRUE(chinese(text)) << text.toStdString();
    }
    EXPECT_EQ(RMNeedDesignerNotice("TRMGridReportPage"), "Need [TRMGridReportPage] Designer!!!");
}

} // namespace
