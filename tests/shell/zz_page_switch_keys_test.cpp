#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/report_parts.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "zivurozuzidev/designer/page/toolbar_component.h"
#include "zivurozuzidev/designer/page/work_space.h"
#include "zivurozuzidev/designer/window/script_editor.h"
#include "zivurozuzidev/designer/window/standard_toolbar.h"
#include "zivurozuzidev/gridreport/editor/grid_page_editor.h"
#include "zivurozuzidev/gridreport/grid_control.h"
#include "zivurozuzidev/gridreport/model/grid_report_page.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"
#include "zivurozuzidev/preview/preview_window.h"
#include "zz_program_designer.h"

#include <QMenu>
#include <QShortcut>
#include <QToolButton>
#include <map>

// Every key the designer binds, pressed after a switch from one kind of
// page to another, in the program started on the seed template from its
// command line: what a page editor made for its keys, menus and bars goes
// with it, so a key never reaches an editor that is gone. Also with a
// preview open and after a page was deleted. And the page tabs' menu acts
// on the tab it was opened on.
namespace {

using namespace zivurozuzidev;

class ZzPageSwitchKeys : public shelltest::TZzSeedDesignerOnX {};

// Runs the events until done holds; the limit only keeps a broken program
// from hanging the suite.
bool WaitFor(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, 30000);
}

enum class TPageKind { Band, Grid, Data, Dialog, SubReport, Script };

struct TKindRow {
    TPageKind kind;
    const char* name;
};

const TKindRow kKinds[] = {
    {TPageKind::Band, "band page"},
    {TPageKind::Grid, "grid page"},
    {TPageKind::Data, "data page"},
    {TPageKind::Dialog, "dialog page"},
    {TPageKind::SubReport, "sub-report page"},
    {TPageKind::Script, "script tab"},
};

// The keys the designer binds, as a user presses them; everything is
// selected late, so the page keeps objects for the keys after.
struct TKey {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

const TKey kKeys[] = {
    {Qt::Key_C, Qt::ControlModifier},
    {Qt::Key_X, Qt::ControlModifier},
    {Qt::Key_V, Qt::ControlModifier},
    {Qt::Key_Delete, Qt::NoModifier},
    {Qt::Key_Delete, Qt::ControlModifier},
    {Qt::Key_Z, Qt::ControlModifier},
    {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
    {Qt::Key_A, Qt::ControlModifier},
    {Qt::Key_Left, Qt::NoModifier},
    {Qt::Key_Right, Qt::ControlModifier},
    {Qt::Key_Down, Qt::ControlModifier},
    {Qt::Key_Left, Qt::ControlModifier},
    {Qt::Key_Up, Qt::ControlModifier},
    {Qt::Key_Right, Qt::ShiftModifier},
    {Qt::Key_Down, Qt::ShiftModifier},
    {Qt::Key_Left, Qt::ShiftModifier},
    {Qt::Key_Up, Qt::ShiftModifier},
    {Qt::Key_Return, Qt::ControlModifier},
    {Qt::Key_F2, Qt::NoModifier},
    {Qt::Key_F2, Qt::ControlModifier},
    {Qt::Key_B, Qt::ControlModifier},
    {Qt::Key_I, Qt::ControlModifier},
    {Qt::Key_U, Qt::ControlModifier},
    {Qt::Key_Return, Qt::NoModifier},
    {Qt::Key_Escape, Qt::NoModifier},
};

TRMReportPageEditor* BandEditor(TRMDesignerForm& d)
{
    return dynamic_cast<TRMReportPageEditor*>(d.PageEditor());
}

bool IsKind(TRMDesignerForm& d, int pageIndex, TPageKind kind)
{
    TRMCustomPage* page = d.Report()->Pages().Pages(pageIndex);
    switch (kind) {
    case TPageKind::Grid:
        return dynamic_cast<TRMGridReportPage*>(page) != nullptr && d.IsSubreport(pageIndex) == nullptr;
    case TPageKind::Data: return dynamic_cast<TRMDataPage*>(page) != nullptr;
    case TPageKind::Dialog: return dynamic_cast<TRMDialogPage*>(page) != nullptr;
    case TPageKind::SubReport:
        return dynamic_cast<TRMReportPage*>(page) != nullptr && d.IsSubreport(pageIndex) != nullptr;
    case TPageKind::Band:
        return page->ClassName() == QLatin1String("TRMReportPage") && d.IsSubreport(pageIndex) == nullptr;
    case TPageKind::Script: return false;
    }
    return false;
}

// The tab of a page of the kind, or -1 when the report has none.
int TabOf(TRMDesignerForm& d, TPageKind kind)
{
    if (kind == TPageKind::Script)
        return 0;
    for (int i = 0; i < d.Report()->Pages().Count(); ++i)
        if (IsKind(d, i, kind))
            return i + 1;
    return -1;
}

void ClickTab(TRMDesignerForm& d, int tab)
{
    QTabBar& tabs = *d.FTab1;
    ASSERT_TRUE(tab >= 0 && tab < tabs.count());
    if (tabs.currentIndex() != tab)
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(tab).center());
    ASSERT_TRUE(WaitFor([&] { return tabs.currentIndex() == tab && (tab == 0 || d.FCurPage == tab - 1); }));
}

// The pointer moved over the band page's surface as the window system
// delivers it, and a click there.
void ClickOnSurface(TRMDesignerForm& d, QPoint at)
{
    QWidget& surface = *BandEditor(d)->FWorkSpace;
    QWindow* window = surface.window()->windowHandle();
    QTest::mouseMove(window, surface.mapTo(surface.window(), at + QPoint(1, 0)));
    QTest::mouseMove(window, surface.mapTo(surface.window(), at));
    QTest::mouseClick(&surface, Qt::LeftButton, {}, at);
    QApplication::processEvents();
}

// A dialog page from the window's toolbar; a sub-report from the palette,
// put below the band page's bands, with the page it makes.
void MakePage(TRMDesignerForm& d, TPageKind kind)
{
    const int pages = d.Report()->Pages().Count();
    if (kind == TPageKind::Dialog) {
        for (TRMToolbarButton* tool : d.ToolbarStandard->FAryButton)
            if (!RMPageToolItem(tool->Tag())->IsReportPage) {
                QTest::mouseClick(tool->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
                break;
            }
    } else if (kind == TPageKind::SubReport) {
        ClickTab(d, TabOf(d, TPageKind::Band));
        auto* tool = BandEditor(d)->FToolbarComponent->findChild<QToolButton*>(QStringLiteral("btnSubReport"));
        ASSERT_NE(tool, nullptr);
        QTest::mouseClick(tool, Qt::LeftButton);
        ClickOnSurface(d, QPoint(160, 460));
    }
    ASSERT_TRUE(WaitFor([&] { return d.Report()->Pages().Count() == pages + 1 && TabOf(d, kind) > 0; }));
}

// Shows a page of the kind by a click on its tab, making one first when
// the report has none (the walk's keys may have undone a sub-report).
void Show(TRMDesignerForm& d, TPageKind kind)
{
    if (TabOf(d, kind) < 0)
        MakePage(d, kind);
    ASSERT_GE(TabOf(d, kind), 0);
    ClickTab(d, TabOf(d, kind));
}

// Every key bound in the window, with what it is bound to.
QStringList KeyBindings(TRMDesignerForm& d)
{
    QStringList bound;
    for (QAction* action : d.findChildren<QAction*>())
        for (const QKeySequence& keys : action->shortcuts())
            bound << action->objectName() + QLatin1Char('=') + keys.toString();
    for (QShortcut* shortcut : d.findChildren<QShortcut*>())
        bound << shortcut->parent()->objectName() + QLatin1Char('=') + shortcut->key().toString();
    bound.sort();
    return bound;
}

// Presses every key in the active window as the window system delivers it,
// the events each key queued (a page shown after an undo) handled before
// the next. Questions are cancelled and dialogs closed by the prompts.
void PressEveryKey(TRMDesignerForm& d, const TKey* begin, const TKey* end)
{
    for (const TKey* key = begin; key != end; ++key) {
        // A key may have shown a window of the designer's: the next goes
        // to the designer again, as a user clicks it first.
        if (QApplication::activeModalWidget() == &d && QApplication::activeWindow() != &d) {
            d.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        }
        QWidget* target = QApplication::activeWindow() != nullptr ? QApplication::activeWindow() : &d;
        QTest::keyClick(target->windowHandle(), key->key, key->modifiers);
        QApplication::processEvents();
        ASSERT_TRUE(d.isVisible()) << QKeySequence(key->key | key->modifiers).toString().toStdString();
    }
}

// A click where the user puts the keys: the band, data or dialog page's
// surface near its top left, the grid's cell A1, the script's text.
void ClickIntoPage(TRMDesignerForm& d)
{
    if (d.FTab1->currentIndex() == 0) {
        QWidget* text = d.FCodeMemo->viewport();
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(40, 10));
    } else if (auto* grid = dynamic_cast<TRMGridReportPageEditor*>(d.PageEditor())) {
        ASSERT_NE(grid->Grid(), nullptr);
        const platform::TRect a1 = grid->GridControl()->GetCellRect(*grid->Grid()->Cells(1, 1));
        QTest::mouseClick(grid->GridControl()->viewport(), Qt::LeftButton, {},
                          QPoint((a1.Left + a1.Right) / 2, (a1.Top + a1.Bottom) / 2));
    } else {
        ASSERT_NE(BandEditor(d), nullptr);
        ClickOnSurface(d, QPoint(6, 6));
    }
    QApplication::processEvents();
}

// Every key where the switch left the focus (nothing need be selected),
// then again after a click into the page. Keys on a page never reach the
// script hidden behind it.
void PressEveryKey(TRMDesignerForm& d)
{
    const bool onPage = d.FTab1->currentIndex() > 0;
    const QString script = d.FCodeMemo->Text();
    PressEveryKey(d, std::begin(kKeys), std::end(kKeys));
    ASSERT_NO_FATAL_FAILURE(ClickIntoPage(d));
    PressEveryKey(d, std::begin(kKeys), std::end(kKeys));
    if (onPage) {
        EXPECT_EQ(d.FCodeMemo->Text(), script) << "the keys on a page edited the script";
    }
}

// Ctrl+P from the page, every key but Esc pressed in the preview, Esc
// closing it, then every key in the designer again.
void PressEveryKeyWithAPreview(TRMDesignerForm& d)
{
    bool shown = false;
    shelltest::WhenShown<TRMPreviewWindow>(
        [&](TRMPreviewWindow& preview) {
            shown = true;
            QWidget* window = preview.Widget()->window();
            for (const TKey& key : kKeys)
                if (key.key != Qt::Key_Escape && preview.Widget()->isVisible())
                    QTest::keyClick(window->windowHandle(), key.key, key.modifiers);
            if (preview.Widget()->isVisible())
                QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
        },
        shelltest::Built);
    QTest::keyClick(d.windowHandle(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(shown);
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    PressEveryKey(d);
}

TEST_F(ZzPageSwitchKeys, EveryBoundKeyAfterEverySwitchBetweenPageKindsReachesTheShownPagesEditor)
{
    InDesigner([this](TRMDesignerForm& d) {
        // A window no prompt answers would hold the walk: it is closed and
        // named.
        QStringList unanswered;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal != nullptr && modal != &d && shelltest::As<TRMPreviewWindow>(modal) == nullptr) {
                unanswered << QString::fromLatin1(modal->metaObject()->className()) + QLatin1Char(' ')
                        + modal->windowTitle();
                modal->close();
            }
        });
        watch.start(200);

        // The keys bound while each editor is shown: a switch to another
        // page kind and back leaves exactly those.
        std::map<QString, QStringList> bindings;
        const auto checkBindings = [&](const char* where) {
            const QString editor = d.PageEditor()->ClassName();
            const QStringList now = KeyBindings(d);
            const auto [known, first] = bindings.emplace(editor, now);
            if (!first) {
                EXPECT_EQ(now, known->second) << where;
            }
        };
        ASSERT_NO_FATAL_FAILURE(Show(d, TPageKind::Band));
        checkBindings("the band page as opened");

        // The seed's own pages, with a preview open from each.
        for (const TPageKind kind : {TPageKind::Band, TPageKind::Grid, TPageKind::Data}) {
            SCOPED_TRACE(std::string("a preview from the ") + kKinds[int(kind)].name);
            ASSERT_NO_FATAL_FAILURE(Show(d, kind));
            ASSERT_NO_FATAL_FAILURE(PressEveryKeyWithAPreview(d));
        }

        for (const TKindRow& first : kKinds)
            for (const TKindRow& second : kKinds) {
                if (first.kind == second.kind)
                    continue;
                SCOPED_TRACE(std::string("from the ") + first.name + " to the " + second.name);
                ASSERT_NO_FATAL_FAILURE(Show(d, first.kind));
                ASSERT_NO_FATAL_FAILURE(Show(d, second.kind));
                checkBindings("after the switch");
                ASSERT_NO_FATAL_FAILURE(PressEveryKey(d));
            }

        // A page of each kind deleted by the toolbar's button, the question
        // answered Yes (the last report page is never deleted, so the grid
        // page stays); then every key on each page left.
        for (const TPageKind gone : {TPageKind::SubReport, TPageKind::Dialog, TPageKind::Band}) {
            SCOPED_TRACE(std::string("after deleting the ") + kKinds[int(gone)].name);
            ASSERT_NO_FATAL_FAILURE(Show(d, gone));
            const int pages = d.Report()->Pages().Count();
            prompts->answers.push_back(platform::IDYES);
            QTest::mouseClick(d.ToolbarStandard->btnDeletePage->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
            ASSERT_TRUE(WaitFor([&] { return d.Report()->Pages().Count() == pages - 1; }));
            ASSERT_NO_FATAL_FAILURE(PressEveryKey(d));
            for (const TKindRow& left : kKinds)
                if (TabOf(d, left.kind) >= 0) {
                    SCOPED_TRACE(std::string("then the ") + left.name);
                    ASSERT_NO_FATAL_FAILURE(ClickTab(d, TabOf(d, left.kind)));
                    ASSERT_NO_FATAL_FAILURE(PressEveryKey(d));
                }
        }
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join(u'\n').toStdString();
        prompts->answers.clear();
    });
}

int TabNamed(const TRMDesignerForm& d, const QString& name)
{
    for (int i = 0; i < d.FTab1->count(); ++i)
        if (d.FTab1->tabText(i) == name)
            return i;
    return -1;
}

// The page tabs' menu, opened by the right button on a tab while another
// is shown: 删除页 deletes the page pointed at, after its question
// answered Yes, and leaves every other page as it was. On the script tab
// it deletes nothing.
struct TTabMenuCase {
    const char* shown;
    const char* pointed;
    bool deletes;
};

const TTabMenuCase kTabMenuCases[] = {
    {"Page1", "Page2", true},
    {"Page2", "Page1", true},
    {"脚本", "Page2", true},
    {"Page2", "脚本", false},
};

TEST_F(ZzPageSwitchKeys, ThePageTabsMenuDeletesThePageOfTheTabItWasOpenedOn)
{
    for (const TTabMenuCase& row : kTabMenuCases) {
        SCOPED_TRACE(std::string(row.shown) + ", the menu on " + row.pointed);
        InDesigner([&](TRMDesignerForm& d) {
            prompts->boxes.clear();
            const QString pointed = QString::fromUtf8(row.pointed);
            ASSERT_NO_FATAL_FAILURE(ClickTab(d, TabNamed(d, QString::fromUtf8(row.shown))));
            // Each page's name with its objects' count.
            const auto pages = [&d] {
                QStringList listed;
                for (int i = 0; i < d.Report()->Pages().Count(); ++i)
                    listed << d.Report()->Pages().Pages(i)->Name()
                            + QStringLiteral(" %1").arg(d.Report()->Pages().Pages(i)->Count());
                return listed;
            };
            QStringList left = pages();
            if (row.deletes)
                left.removeIf([&](const QString& page) { return page.startsWith(pointed + QLatin1Char(' ')); });

            QTabBar& tabs = *d.FTab1;
            QTest::mouseClick(&tabs, Qt::RightButton, {}, tabs.tabRect(TabNamed(d, pointed)).center());
            QMenu& menu = *d.ppMenuTab1;
            ASSERT_TRUE(WaitFor([&] { return menu.isVisible(); }));
            EXPECT_EQ(tabs.tabText(tabs.currentIndex()), pointed);
            QAction* deletePage = nullptr;
            for (QAction* item : menu.actions())
                if (item->objectName() == QLatin1String("ppDeletePage"))
                    deletePage = item;
            ASSERT_NE(deletePage, nullptr);
            ASSERT_EQ(deletePage->isEnabled(), row.deletes);
            if (row.deletes) {
                prompts->answers.push_back(platform::IDYES);
                QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(deletePage).center());
                ASSERT_TRUE(WaitFor([&] { return !menu.isVisible() && prompts->answers.empty(); }));
                EXPECT_EQ(prompts->boxes.value(0), QStringLiteral("确认|删除该页吗?"));
            } else {
                QTest::keyClick(&menu, Qt::Key_Escape);
                ASSERT_TRUE(WaitFor([&] { return !menu.isVisible(); }));
            }
            EXPECT_EQ(pages(), left);
            EXPECT_EQ(TabNamed(d, pointed) >= 0, !row.deletes);
        });
    }
}

} // namespace
