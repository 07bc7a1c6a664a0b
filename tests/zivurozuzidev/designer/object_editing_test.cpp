/*
 * Exercises object editing as the designer's user meets it: a double click on the surface, the
 * context menu, and dialogs asked for by class name. Each pass or test builds its own report and
 * window, places one object at (10, 10), and lets a queued script answer the dialog that opens.
 * The results are read from the object, the modified flag and the undo buffer. The window is
 * closed and the current designer cleared at the end, because the next window would otherwise
 * start with a stale one.
 */
#include "designer_fixture.h"
#include "dialog_user.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/model/styles.h"
#include "zivurozuzidev/designer/dialogs/display_format_form.h"
#include "zivurozuzidev/designer/dialogs/look_dialogs.h"
#include "zivurozuzidev/designer/dialogs/memo_editor_form.h"
#include "zivurozuzidev/designer/dialogs/picture_editor_form.h"
#include "zivurozuzidev/designer/window/designer_entries.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "zivurozuzidev/designer/page/work_space.h"
#include "zivurozuzidev/designer/window/designer_component.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QCheckBox>
#include <QListWidget>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace zivurozuzidev;
using zzdesigner::Click;
using zzdesigner::TDesignerFixture;
using zzdesigner::TDialogUserScope;

// Gives the object kinds one common signature, so a table can hold the makers as plain function
// pointers. The page owns the object and the pointer is borrowed.
template <class T>
TRMView* Make(TRMReportPage& page)
{
    return static_cast<T*>(page.AddObject(std::make_unique<T>()));
}

// A double click on the one selected object of a band page opens the
// dialog its kind is edited in; the dialogs are answered by scripts that
// note which one opened.
TEST(ObjectEditing, ADoubleClickOpensTheObjectsDialog)
{
    // An empty last column means that no dialog may open: the kind has none, the object itself is
    // restricted, or the designer as a whole forbids editing.
    const struct {
        const char* name;
        TRMView* (*make)(TRMReportPage&);
        bool restricted, designerForbids;
        QString opened;
    } cases[] = {
        {"memo", Make<TRMMemoView>, false, false,
         "RMEditorForm"},
        {"master data band", Make<TRMBandMasterData>,
         false, false, "RMBandEditorForm"},
        {"detail data band", Make<TRMBandDetailData>,
         false, false, "RMBandEditorForm"},
        {"group header", Make<TRMBandGroupHeader>, false,
         false, "RMGroupEditorForm"},
        {"page header", Make<TRMBandPageHeader>, false,
         false, ""},
        {"memo that may not change", Make<TRMMemoView>,
         true, false, ""},
        {"designer forbids editing", Make<TRMMemoView>,
         false, true, ""},
    };
    // Window, report and selection are new in each pass, so a refused double click cannot be
    // hidden by what an earlier row left behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDesignerFixture f;
        f.AddPages({"P1"});
        auto* page = static_cast<TRMReportPage*>(f.report->Pages().Pages(1));
        TRMView* view = c.make(*page);
        view->SetName("Target");
        // Covers x from 10 to 210 and y from 10 to 50, so the clicks at (30, 20) fall inside it.
        view->SetspBounds(10, 10, 200, 40);
        if (c.restricted)
            view->SetRestrictions(TRMRestrictions(1u << rmrtDontModify));
        // The host's designer component carries the restrictions.
        std::unique_ptr<TRMDesigner> host;
        if (c.designerForbids) {
            // Made before the window is shown, and declared outside the block so that it lives
            // until the window has been closed.
            host = std::make_unique<TRMDesigner>(nullptr);
            host->SetDesignerRestrictions(RMDesignerRestrictionBit(rmdrDontEditObj));
        }
        f.Show();
        f.window->resize(1000, 700);
        f.window->show();
        // Lets the pending show and resize events run, so the surface has its final size before it
        // is clicked.
        QApplication::processEvents();
        TDialogUserScope user;
        QString opened;
        // Notes the dialog's object name, which lacks the leading T of the class name, and rejects
        // it so nothing is changed. If no dialog opens, the script is not run and the name stays
        // empty.
        user->scripts.push_back([&opened](QDialog& d) {
            opened = d.objectName();
            d.reject();
        });
        TRMWorkSpace* surface = dynamic_cast<TRMReportPageEditor*>(f.window->PageEditor())->FWorkSpace;
        // The first click selects the object. That is checked before the double click, because
        // without a selection the rows expecting no dialog would pass for the wrong reason.
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(30, 20));
        ASSERT_EQ(f.window->SelNum, 1);
        QTest::mouseDClick(surface, Qt::LeftButton, {}, QPoint(30, 20));
        EXPECT_EQ(opened, c.opened);
        f.window.reset();
        RMSetCurrentDesigner(nullptr);
    }
}

// The memo editor reached by a double click writes the text back and marks
// the designer modified.
TEST(ObjectEditing, TheMemoEditorFromTheSurfaceChangesTheMemo)
{
    // The memo starts without text, so the inserted string becomes its single line.
    TDesignerFixture f;
    f.AddPages({"P1"});
    auto* memo = static_cast<TRMMemoView*>(
        static_cast<TRMReportPage*>(f.report->Pages().Pages(1))->AddObject(std::make_unique<TRMMemoView>()));
    memo->SetName("Memo1");
    memo->SetspBounds(10, 10, 200, 40);
    f.Show();
    f.window->show();
    QApplication::processEvents();
    TDialogUserScope user;
    user->scripts.push_back([](QDialog& d) {
        auto& editor = dynamic_cast<TRMEditorForm&>(d);
        // Inserted as a whole, since the text is not something key presses could type directly.
        editor.FMemo->insertPlainText(QString::fromUtf8("合计：[金额]"));
        Click(editor.btnOK);
    });
    TRMWorkSpace* surface = dynamic_cast<TRMReportPageEditor*>(f.window->PageEditor())->FWorkSpace;
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(30, 20));
    QTest::mouseDClick(surface, Qt::LeftButton, {}, QPoint(30, 20));
    // Stops the test if there is no line, before the line is read by index.
    ASSERT_EQ(memo->Memo()->Count(), 1);
    EXPECT_EQ(memo->Memo()->Strings(0), QString::fromUtf8("合计：[金额]"));
    EXPECT_TRUE(f.window->Modified());
    f.window.reset();
    RMSetCurrentDesigner(nullptr);
}

// The context menu's frame item opens the frame dialog on the object
// clicked; confirmed, the change is one undo step.
TEST(ObjectEditing, TheContextMenusFrameItemEditsTheFrames)
{
    TDesignerFixture f;
    f.AddPages({"P1"});
    auto* memo = static_cast<TRMMemoView*>(
        static_cast<TRMReportPage*>(f.report->Pages().Pages(1))->AddObject(std::make_unique<TRMMemoView>()));
    memo->SetName("Memo1");
    memo->SetspBounds(10, 10, 200, 40);
    f.Show();
    f.window->resize(1000, 700);
    f.window->show();
    QApplication::processEvents();
    auto* editor = dynamic_cast<TRMReportPageEditor*>(f.window->PageEditor());
    // Looks the item up by object name, which does not depend on the caption, and gives null if
    // the menu lacks it.
    const auto frameItem = [editor] {
        for (QAction* item : editor->FPopupMenu->actions())
            if (item->objectName() == QLatin1String("padpopFrame"))
                return item;
        return static_cast<QAction*>(nullptr);
    };
    TDialogUserScope user;
    user->scripts.push_back([](QDialog& d) {
        Click(dynamic_cast<TRMFormFrameProp&>(d).chkVisible[0]);
        Click(dynamic_cast<TRMFormFrameProp&>(d).btnOK);
    });
    // The right click both selects the memo and brings up the menu, so the item is looked up and
    // its state checked after it.
    QTest::mouseClick(editor->FWorkSpace, Qt::RightButton, {}, QPoint(30, 20));
    QAction* item = frameItem();
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    // Triggering an action from code does not close the menu, so it is hidden by hand.
    editor->FPopupMenu->hide();
    // The page is asked for its object again here and after the undo, so the checks look at what
    // the page holds now and not at a pointer from before.
    memo = static_cast<TRMMemoView*>(f.window->PageObjects()[0]);
    EXPECT_TRUE(memo->LeftFrame()->Visible());
    // An empty queue shows that the dialog really opened and took the script.
    EXPECT_TRUE(user->scripts.empty());
    EXPECT_EQ(f.window->UndoBuffer.Length(), 1);
    f.window->Undo();
    EXPECT_FALSE(static_cast<TRMMemoView*>(f.window->PageObjects()[0])->LeftFrame()->Visible());
    f.window.reset();
    RMSetCurrentDesigner(nullptr);
}

// Every dialog the designer opens by class name changes the selected
// object as one step, which undo takes back and redo brings again.
TEST(ObjectEditing, EachConfirmedDialogIsOneUndoStep)
{
    // The look function turns the one property its dialog changes into a string, so that rows of
    // different types can be compared alike.
    const struct {
        const char* dialog;
        bool picture;
        std::function<void(QDialog&)> script;
        std::function<QString(TRMView&)> look;
    } cases[] = {
        {"TRMEditorForm", false,
         [](QDialog& d) {
             dynamic_cast<TRMEditorForm&>(d).FMemo->insertPlainText("new");
             Click(dynamic_cast<TRMEditorForm&>(d).btnOK);
         },
         [](TRMView& v) { return v.Memo()->Text(); }},
        {"TRMDisplayFormatForm", false,
         [](QDialog& d) {
             auto& form = dynamic_cast<TRMDisplayFormatForm&>(d);
             // Picking the folder is enough, since the folder's index is the value compared.
             zzdesigner::ClickItem(form.lstFolder, "日期");
             Click(form.btnOK);
         },
         [](TRMView& v) { return QString::number(static_cast<TRMReportView&>(v).FormatFlag().FormatIndex1); }},
        {"TRMHilightForm", false,
         [](QDialog& d) {
             Click(dynamic_cast<TRMHilightForm&>(d).chkFontBold);
             Click(dynamic_cast<TRMHilightForm&>(d).btnOK);
         },
         [](TRMView& v) { return QString::number(static_cast<TRMMemoView&>(v).Highlight()->Font()->Style()); }},
        {"TRMFormFrameProp", false,
         [](QDialog& d) {
             Click(dynamic_cast<TRMFormFrameProp&>(d).chkVisible[0]);
             Click(dynamic_cast<TRMFormFrameProp&>(d).btnOK);
         },
         [](TRMView& v) { return QString::number(v.LeftFrame()->Visible()); }},
        {"TRMPictureEditorForm", true,
         [](QDialog& d) {
             auto& form = dynamic_cast<TRMPictureEditorForm&>(d);
             // The picture travels through the clipboard: Ctrl+V in the form pastes an image 8
             // pixels wide, and the width is what the row compares. Whatever the clipboard held
             // before is overwritten.
             QImage image(8, 4, QImage::Format_RGB32);
             image.fill(Qt::blue);
             QApplication::clipboard()->setImage(image);
             QTest::keyClick(&form, Qt::Key_V, Qt::ControlModifier);
             Click(form.findChild<QPushButton*>("btnOK"));
         },
         [](TRMView& v) { return QString::number(static_cast<TRMPictureView&>(v).Picture()->Width()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        TDesignerFixture f;
        f.AddPages({"P1"});
        auto* page = static_cast<TRMReportPage*>(f.report->Pages().Pages(1));
        TRMView* view = c.picture ? Make<TRMPictureView>(*page) : Make<TRMMemoView>(*page);
        view->SetName("Target");
        view->SetspBounds(10, 10, 200, 40);
        f.Show();
        // Taken from the shown page, whose only object it is, and selected by hand because no
        // mouse is used here.
        view = f.window->PageObjects()[0];
        view->Selected = true;
        f.window->SelNum = 1;
        const QString before = c.look(*view);
        TDialogUserScope user;
        user->scripts.push_back(c.script);
        // The dialog is found by its class name in the table of designer entries, the same way for
        // all rows.
        RMDesignerEntries().ObjectEditor(c.dialog)->ShowEditor(view);
        const QString after = c.look(*view);
        // Guards the rest: had the script changed nothing, the undo and redo checks would hold
        // without proving anything.
        EXPECT_NE(after, before);
        // The buffer starts empty with the new window, so one entry means that the whole dialog
        // made one step.
        EXPECT_EQ(f.window->UndoBuffer.Length(), 1);
        f.window->Undo();
        // The object is fetched from the page again after the undo and after the redo, so the
        // check also holds if a step puts a new object in its place.
        EXPECT_EQ(c.look(*f.window->PageObjects()[0]), before);
        f.window->Redo();
        EXPECT_EQ(c.look(*f.window->PageObjects()[0]), after);
        f.window.reset();
        RMSetCurrentDesigner(nullptr);
    }
}

} // namespace
