/*
 * Exercises docking, window positions and toolbar placement on a small real main window. The usual
 * path is to arrange one window, save it into an ini object, then restore from that object into a
 * second, newly built window and compare. Nothing but the ini object links the two halves, so the
 * section and key names read back here are part of what is checked. Qt applies dock and layout
 * changes through its event loop, so sizes are read after pending events have been processed.
 */
#include "vizadivive/designer/window/designer_docking.h"
#include "vizadivive/designer/window/designer_settings.h"

#include <QDockWidget>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace vizadivive;

// Each call gives a separate store, so values saved by one case cannot satisfy the checks of the
// next.
std::unique_ptr<platform::TMemIniFile> Store()
{
    return std::make_unique<platform::TMemIniFile>(QString());
}

// The designer's arrangement: a work area (a nested main window) with a
// left and a right site, tool windows named as the designer names them, and
// two toolbars.
struct Layout {
    Layout()
    {
        window.setObjectName(QStringLiteral("frxDesignerForm"));
        back = new QMainWindow;
        back->setObjectName(QStringLiteral("BackPanel"));
        back->setCentralWidget(new QLabel(QStringLiteral("workspace")));
        window.setCentralWidget(back);
        // Both sites belong to the nested window, so the left and right areas are those of back.
        // The toolbars are added to the outer window instead and have their areas there.
        left = new TfrxDockSite(back, Qt::LeftDockWidgetArea, QStringLiteral("LeftDockSite2"));
        right = new TfrxDockSite(back, Qt::RightDockWidgetArea, QStringLiteral("RightDockSite"));
        inspector = Tool("frxObjectInspector");
        dataTree = Tool("frxDataTreeForm");
        left->Dock(inspector);
        right->Dock(dataTree);
        standard = window.addToolBar(QStringLiteral("standard"));
        standard->setObjectName(QStringLiteral("StandardTB"));
        standard->addAction(QStringLiteral("New"));
        text = window.addToolBar(QStringLiteral("text"));
        text->setObjectName(QStringLiteral("TextTB"));
        text->addAction(QStringLiteral("Bold"));
        window.resize(900, 600);
        window.show();
        // Child widgets report isVisible() as false until their top-level window is shown, and
        // sizes are not final before that, so the tests start from an exposed window.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        Settle();
    }
    QDockWidget* Tool(const char* name)
    {
        auto* d = new QDockWidget(QString::fromLatin1(name), back);
        d->setObjectName(QString::fromLatin1(name));
        d->setWidget(new QLabel(QString::fromLatin1(name)));
        return d;
    }
    // Handling one event can post others, such as a layout request after a resize. The second pass
    // picks up what the first left behind.
    static void Settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Held by value, and through Qt's parent chain it owns back, the tool windows and the
    // toolbars. The raw pointers below are valid only as long as this Layout lives.
    QMainWindow window;
    QMainWindow* back;
    TfrxDockSite* left;
    TfrxDockSite* right;
    QDockWidget* inspector;
    QDockWidget* dataTree;
    QToolBar* standard;
    QToolBar* text;
};

TEST(DesignerDocking, TheGripCollapsesASiteAndAClickBringsItsSizeBack)
{
    Layout l;
    l.left->SetSize(180);
    Layout::Settle();
    ASSERT_EQ(l.left->Size(), 180);
    TDockSplitter* grip = l.left->Splitter();
    ASSERT_TRUE(grip->isVisible());
    const QPoint middle(grip->width() / 2, grip->height() / 2);
    EXPECT_TRUE(grip->OnGrip(middle));
    // The grip covers only a part of the splitter's length around its middle: 20 pixels further
    // down is still the splitter but no longer the grip.
    EXPECT_FALSE(grip->OnGrip(QPoint(middle.x(), middle.y() + 20)));

    QTest::mouseClick(grip, Qt::LeftButton, {}, middle);
    Layout::Settle();
    EXPECT_EQ(l.left->Size(), 0);
    // Collapsing moves the current extent into SavedSize before it becomes 0, here 180. Without
    // that the second click would have no size to return to.
    EXPECT_EQ(l.left->SavedSize, 180);
    EXPECT_FALSE(l.inspector->isVisible());

    // The middle is computed afresh because the splitter may have been laid out differently once
    // the site collapsed.
    QTest::mouseClick(grip, Qt::LeftButton, {}, QPoint(grip->width() / 2, grip->height() / 2));
    Layout::Settle();
    EXPECT_TRUE(l.inspector->isVisible());
    EXPECT_EQ(l.left->Size(), 180);
}

TEST(DesignerDocking, ACollapsedSiteRestoresCollapsedAndExpandsToItsSavedSize)
{
    // Declared outside the block so that it outlives the first window, which is destroyed before
    // the second is built.
    auto ini = Store();
    {
        Layout l;
        l.left->SetSize(180);
        Layout::Settle();
        l.left->Toggle();
        Layout::Settle();
        frxSaveDockSiteLayout(*ini, l.left);
        frxSaveFormPosition(*ini, l.inspector, QStringLiteral("TfrxObjectInspector"), &l.window);
    }
    // Width holds the extent at the time of saving, 0 when collapsed, while Size holds the 180 to
    // expand to. The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(ini->ReadInteger(QStringLiteral("Dock5.LeftDockSite2"), QStringLiteral("Width"), -1), 0);
    EXPECT_EQ(ini->ReadInteger(QStringLiteral("Dock5.LeftDockSite2"), QStringLiteral("Size"), -1), 180);
    EXPECT_FALSE(ini->ReadString(QStringLiteral("Dock5.LeftDockSite2"), QStringLiteral("Data2005"), {}).isEmpty());
    // The collapsed site hides the inspector on screen, yet it is stored as visible. Otherwise it
    // would stay hidden after the restored site is expanded.
    EXPECT_TRUE(ini->ReadBool(QStringLiteral("Form5.TfrxObjectInspector"), QStringLiteral("Visible"), false));

    Layout again;
    // The window is put back first and its site second, so the site's collapsed state is applied
    // with the inspector already in place.
    frxRestoreFormPosition(*ini, again.inspector, QStringLiteral("TfrxObjectInspector"), &again.window);
    frxRestoreDockSiteLayout(*ini, again.left);
    Layout::Settle();
    EXPECT_EQ(again.left->Size(), 0);
    QTest::mouseClick(again.left->Splitter(), Qt::LeftButton, {},
                      QPoint(again.left->Splitter()->width() / 2, again.left->Splitter()->height() / 2));
    Layout::Settle();
    EXPECT_EQ(again.left->Size(), 180);
}

TEST(DesignerDocking, ToolWindowsRedockByTheSiteNameTheyWereSavedIn)
{
    const struct {
        const char* savedIn; // the site the data tree is in when saved; empty: floating
        const char* restoredIn;
    } cases[] = {
        {"LeftDockSite2", "LeftDockSite2"},
        {"RightDockSite", "RightDockSite"},
        {"", "RightDockSite"}, // a floating window is not docked, it stays where it is
    };
    for (const auto& c : cases) {
        auto ini = Store();
        {
            // Layout docks the data tree on the right, so the LeftDockSite2 case needs a real move
            // both before saving and when restoring.
            Layout l;
            const QString site = QString::fromLatin1(c.savedIn);
            if (site.isEmpty())
                l.dataTree->setFloating(true);
            else
                frxFindDockSite(&l.window, site)->Dock(l.dataTree);
            Layout::Settle();
            frxSaveFormPosition(*ini, l.dataTree, QStringLiteral("TfrxDataTreeForm"), &l.window);
        }
        // The default "?" can never equal a stored site name, so the floating case passes only if
        // the key was really written with an empty value.
        EXPECT_EQ(ini->ReadString(QStringLiteral("Form5.TfrxDataTreeForm"), QStringLiteral("Dock5"),
                                  QStringLiteral("?")),
                  QString::fromLatin1(c.savedIn));
        Layout again;
        frxRestoreFormPosition(*ini, again.dataTree, QStringLiteral("TfrxDataTreeForm"), &again.window);
        Layout::Settle();
        EXPECT_EQ(frxDockSiteOf(&again.window, again.dataTree),
                  frxFindDockSite(&again.window, QString::fromLatin1(c.restoredIn)))
            << c.savedIn;
        EXPECT_TRUE(again.dataTree->isVisible()) << c.savedIn;
    }
    // Names are matched exactly: a part of a site's name docks nothing.
    Layout l;
    EXPECT_EQ(frxFindDockSite(&l.window, QStringLiteral("DockSite2")), nullptr);
}

TEST(DesignerDocking, TwoFormsOfOneClassShareASectionAndTheLastSavedWins)
{
    auto ini = Store();
    QWidget first, second;
    first.setGeometry(100, 100, 300, 200);
    second.setGeometry(150, 120, 420, 260);
    // Both calls write to the section Form5.TfrxMemoEditorForm, so the 420 by 260 of the second
    // form replaces the 300 by 200 of the first.
    frxSaveFormPosition(*ini, &first, QStringLiteral("TfrxMemoEditorForm"), nullptr);
    frxSaveFormPosition(*ini, &second, QStringLiteral("TfrxMemoEditorForm"), nullptr);
    QWidget third;
    frxRestoreFormPosition(*ini, &third, QStringLiteral("TfrxMemoEditorForm"), nullptr);
    EXPECT_EQ(third.size(), QSize(420, 260));
    EXPECT_EQ(ini->ReadString(QStringLiteral("Form5.TfrxMemoEditorForm"), QStringLiteral("Dock5"), QStringLiteral("?")),
              QString());
}

TEST(DesignerDocking, TheDesignerWindowMaximizesAndKeepsItsOwnVisibility)
{
    auto ini = frxDefaultDesignerLayout();
    QMainWindow designer;
    // The designer is passed both as the form to restore and as the designer window. Restoring
    // sets its maximized state but leaves showing it to the caller.
    frxRestoreFormPosition(*ini, &designer, QStringLiteral("TfrxDesignerForm"), &designer);
    EXPECT_TRUE(designer.windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(designer.isVisible());
}

TEST(DesignerDocking, ToolbarsKeepVisibilityAndAreaAndFloatAsToolWindows)
{
    auto ini = Store();
    {
        Layout l;
        // A toolbar added by title alone starts in the top area, so finding it at the bottom later
        // proves that the area was stored and applied.
        l.window.addToolBar(Qt::BottomToolBarArea, l.text);
        l.standard->hide();
        Layout::Settle();
        frxSaveToolbarLayout(*ini, l.standard);
        frxSaveToolbarLayout(*ini, l.text);
    }
    EXPECT_EQ(ini->ReadString(QStringLiteral("ToolBar5.TextTB"), QStringLiteral("Dock5"), {}),
              QStringLiteral("DockBottom"));
    EXPECT_FALSE(ini->ReadBool(QStringLiteral("ToolBar5.StandardTB"), QStringLiteral("Visible"), true));
    Layout again;
    frxRestoreToolbarLayout(*ini, again.standard);
    frxRestoreToolbarLayout(*ini, again.text);
    Layout::Settle();
    EXPECT_FALSE(again.standard->isVisible());
    EXPECT_TRUE(again.text->isVisible());
    EXPECT_EQ(again.window.toolBarArea(again.text), Qt::BottomToolBarArea);

    // Floated, the toolbar becomes a tool window of the designer; docked
    // again it returns to its area.
    ini->WriteBool(QStringLiteral("ToolBar5.TextTB"), QStringLiteral("Float"), true);
    frxRestoreToolbarLayout(*ini, again.text);
    EXPECT_TRUE(again.text->isFloating());
    // Qt::Tool is made of several bits that other window types share, so the type is masked out
    // and compared as a whole instead of tested with a single AND.
    EXPECT_EQ(again.text->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_FALSE(again.text->windowFlags() & Qt::WindowStaysOnTopHint);
    ini->WriteBool(QStringLiteral("ToolBar5.TextTB"), QStringLiteral("Float"), false);
    frxRestoreToolbarLayout(*ini, again.text);
    Layout::Settle();
    EXPECT_FALSE(again.text->isFloating());
    EXPECT_EQ(again.window.toolBarArea(again.text), Qt::BottomToolBarArea);
}

TEST(DesignerDocking, OnAFirstStartTheToolWindowsOfASiteShareItsLength)
{
    auto ini = Store(); // nothing stored yet
    Layout l;
    // A list asks for more room than a label and would take most of the site.
    l.dataTree->setWidget(new QListWidget);
    l.left->Dock(l.dataTree);
    Layout::Settle();
    // With no stored layout to apply, the call divides the site evenly between its windows,
    // overriding the larger size the list asks for.
    frxRestoreDockSiteLayout(*ini, l.left);
    Layout::Settle();
    ASSERT_EQ(frxDockSiteOf(&l.window, l.dataTree), l.left);
    // A few pixels of difference are allowed for rounding. The next check also demands more than a
    // third of the work area's height, since two equally tiny windows would pass this one.
    EXPECT_NEAR(l.inspector->height(), l.dataTree->height(), 8);
    EXPECT_GT(l.inspector->height(), l.back->height() / 3);
}

} // namespace
