/*
 * Drives the designer and its preview through lists of steps, each tied to one kind of window, and
 * checks afterwards what the steps noted down. The fixture first starts the walk with its own
 * prompts and then takes the shell's list, from which each test opens the first template. A step
 * that opens a dialog is followed by the step that answers it, so the order of a list matters.
 * Steps write to locals of the test by reference, and the expectations read those once the walk
 * has returned.
 */
#include "platform/widgets/dialogs.h"
#include "quiet_shell_prompts.h"
#include "shell/main_window.h"
#include "zivurozuzidev/designer/dialogs/small_dialogs.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"
#include "zivurozuzidev/preview/dialogs/page_setup_dialog.h"
#include "zivurozuzidev/preview/dialogs/search_dialog.h"
#include "zivurozuzidev/preview/preview_panel.h"
#include "zivurozuzidev/preview/preview_window.h"
#include "zz_walk_steps.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// Faults users met in the second engine's designer and its preview, walked
// in the program as it starts: the seed opened from the shell's list, the
// designer's menus, dialogs and the preview's buttons used as a user does.
namespace {

using namespace zivurozuzidev;
using shelltest::On;
using shelltest::OnPreview;
using shelltest::TStep;

// Questions answered No, so the designer closes without saving; file
// dialogs cancelled, the folder they start in recorded.
class TFaultPrompts : public shelltest::TAnswerNoPrompts {
public:
    bool ExecuteFileDialog(platform::TOpenDialog& dialog) override
    {
        fileDialogFolders << dialog.InitialDir();
        return false;
    }
    // One entry per file dialog asked for, in order, so comparing the whole list also checks how
    // many there were.
    QStringList fileDialogFolders;
};

void TypeInto(QLineEdit* edit, const QString& text)
{
    // The old text is selected and deleted first; otherwise "12" would join the digits already in
    // the field. Key events are used rather than setText, so the edit handles the input as typing.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

class ZzDesignerFaults : public shelltest::TZzSeedWalk {
protected:
    void SetUp() override
    {
        auto prompts = std::make_unique<TFaultPrompts>();
        // The plain pointer is taken before the move, which leaves the local empty. It doesn't own
        // the prompts; the local hides the member, hence this->.
        this->prompts = prompts.get();
        StartWalk(std::move(prompts));
        list = ShowShell();
        // A fatal failure in SetUp keeps the test body from running, so the tests use the list
        // unchecked.
        ASSERT_NE(list, nullptr);
    }

    TFaultPrompts* prompts = nullptr;
    QListWidget* list = nullptr;
};

// The optional callback runs before the dialog opens, so it sees the state the previous steps left
// behind. It is captured by copy because the step runs after this function has returned.
TStep OpenOptions(const QString& what, std::function<void(TRMDesignerForm&)> before = nullptr)
{
    return On<TRMDesignerForm>(what, [before](TRMDesignerForm& d) {
        if (before)
            before(d);
        d.findChild<QAction*>(QStringLiteral("padOptions"))->trigger();
    });
}

void ClickButton(TRMToolbarButton* button)
{
    // This leaves only the helper on null; the calling step goes on and the test is marked failed.
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
}

} // namespace

// OK in Tools › Options changes the report (which then asks to be saved)
// only when the grid or the unit it stores changed; the designer's own
// options leave it unchanged.
TEST_F(ZzDesignerFaults, TheOptionsChangeTheReportOnlyWithItsGridOrUnit)
{
    // One reading per dialog, taken at the start of the next designer step: the second and third
    // openings of Options, then the close. The first opening passes no callback, since no dialog
    // has been answered yet.
    std::vector<bool> modified;
    const auto record = [&modified](TRMDesignerForm& d) { modified.push_back(d.Modified()); };
    shelltest::WalkFirstTemplate(list,
                                 {
                                     OpenOptions(QStringLiteral("Tools > Options")),
                                     On<TRMDesOptionsForm>(QStringLiteral("OK, nothing changed"),
                                                           [](TRMDesOptionsForm& f) {
                                                               QTest::mouseClick(f.btnOK, Qt::LeftButton);
                                                           }),
                                     OpenOptions(QStringLiteral("Tools > Options again"), record),
                                     On<TRMDesOptionsForm>(QStringLiteral("band titles and the last file"),
                                                           [](TRMDesOptionsForm& f) {
                                                               QTest::mouseClick(f.CB5, Qt::LeftButton);
                                                               // A click flips the box whatever its state, so the
                                                               // options differ from before without a known
                                                               // starting value.
                                                               QTest::mouseClick(f.chkAutoOpenLastFile, Qt::LeftButton);
                                                               QTest::mouseClick(f.btnOK, Qt::LeftButton);
                                                           }),
                                     OpenOptions(QStringLiteral("Tools > Options a third time"), record),
                                     On<TRMDesOptionsForm>(QStringLiteral("a grid of 12 pixels"),
                                                           [](TRMDesOptionsForm& f) {
                                                               // The grid must not already be 12, or OK would
                                                               // change nothing and the last reading would stay
                                                               // false.
                                                               TypeInto(f.edtPT, QStringLiteral("12"));
                                                               QTest::mouseClick(f.btnOK, Qt::LeftButton);
                                                           }),
                                     On<TRMDesignerForm>(QStringLiteral("close"),
                                                         [record](TRMDesignerForm& d) {
                                                             // Read before closing, while the form is certain to
                                                             // exist.
                                                             record(d);
                                                             d.close();
                                                         }),
                                 });
    EXPECT_EQ(modified, (std::vector<bool>{false, false, true}));
}

// In the preview: a text found is marked until a build replaces the pages
// (here the page setup's rebuild); the export dialog starts in the
// program's export folder.
TEST_F(ZzDesignerFaults, ThePreviewForgetsAFoundTextWhenItRebuildsAndExportsToTheExportFolder)
{
    // Each field starts at a value its expectation rejects, so a step that never ran fails the
    // test instead of passing unnoticed.
    struct {
        bool foundBefore = false;
        bool foundAfter = true;
        int pagesAfter = 0;
    } seen;
    shelltest::WalkFirstTemplate(
        list,
        {
            On<TRMDesignerForm>(QStringLiteral("File > Preview"),
                                [](TRMDesignerForm& d) {
                                    d.findChild<QAction*>(QStringLiteral("padPreview"))->trigger();
                                }),
            OnPreview(QStringLiteral("find"), [](TRMPreviewWindow& w) { ClickButton(w.Viewer()->btnFind); }),
            On<TRMPreviewSearchForm>(QStringLiteral("the search dialog"),
                                     [](TRMPreviewSearchForm& f) {
                                         // The word must occur in the first template's pages, or
                                         // there is no mark for the rebuild to clear.
                                         TypeInto(f.edtSearchTxt, QStringLiteral("sample"));
                                         QTest::mouseClick(f.btnOK, Qt::LeftButton);
                                     }),
            OnPreview(QStringLiteral("page setup"),
                      [&seen](TRMPreviewWindow& w) {
                          // Read before the click, because OK in the page setup dialog rebuilds
                          // the pages.
                          seen.foundBefore = w.Viewer()->StrFound;
                          ClickButton(w.Viewer()->btnPageSetup);
                      }),
            On<TRMPageSetupForm>(QStringLiteral("the page setup dialog"),
                                 [](TRMPageSetupForm& f) { QTest::mouseClick(f.btnOK, Qt::LeftButton); }),
            OnPreview(QStringLiteral("export as PDF, then close"),
                      [&seen](TRMPreviewWindow& w) {
                          TRMPreview* viewer = w.Viewer();
                          seen.foundAfter = viewer->StrFound;
                          // Shows that the rebuild produced pages, so the missing mark doesn't
                          // merely come from an empty preview.
                          seen.pagesAfter = viewer->TotalPages();
                          // The item is found by its file pattern, not its position. With no match
                          // no folder is recorded, and with two matches there could be two; the
                          // comparison at the end accepts exactly one.
                          for (QAction* item : viewer->FPopupMenu->actions())
                              if (item->text().contains(QLatin1String("*.pdf")))
                                  item->trigger();
                          w.Close();
                      }),
            On<TRMDesignerForm>(QStringLiteral("close"), [](TRMDesignerForm& d) { d.close(); }),
        });
    EXPECT_TRUE(seen.foundBefore);
    EXPECT_GT(seen.pagesAfter, 0);
    EXPECT_FALSE(seen.foundAfter);
    EXPECT_EQ(prompts->fileDialogFolders, QStringList{exe + QStringLiteral("export")});
}
