/*
 * Exercises the TfrxProgress window through its life: constructing it disables the active form,
 * Execute starts an operation and shows the window, Tick advances the bar, and Cancel or Escape
 * ends the operation. The same object can run several operations, since Execute resets the
 * position and the cancelled state. The later tests set the active window by hand, because the
 * progress window picks the form to disable from it.
 */
#include "vizadivive/engine/progress.h"

#include "vizadivive/model/texts/resources.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace vizadivive {
namespace {

TEST(Progress, TicksStopAtTheBarsMaximum)
{
    TfrxProgress progress;
    // The last two arguments show the Cancel button and the bar, in that order. With a maximum of
    // 10, the last five of the 15 ticks below must change nothing.
    progress.Execute(10, QStringLiteral("Page 1"), false, true);
    for (int i = 0; i < 15; ++i)
        progress.Tick();
    EXPECT_EQ(progress.Position(), 10);
    EXPECT_EQ(progress.Bar->value(), 10);
    EXPECT_EQ(progress.LMessage->text(), QStringLiteral("Page 1"));

    progress.Execute(3, QStringLiteral("again"), false, true);
    EXPECT_EQ(progress.Position(), 0) << "a new operation starts from the beginning";
}

TEST(Progress, TheMessageMovesDownWhenTheBarIsHidden)
{
    // Only the bar decides where the label stands, 15 when it is shown and 35 when it is hidden;
    // the Cancel button makes no difference.
    const struct {
        bool progress;
        bool canceled;
        int labelTop;
    } cases[] = {{false, false, 35}, {true, true, 15}, {false, true, 35}, {true, false, 15}};
    for (const auto& c : cases) {
        TfrxProgress progress;
        progress.Execute(5, QStringLiteral("Working"), c.canceled, c.progress);
        SCOPED_TRACE(testing::Message() << "progress " << c.progress << ", cancel " << c.canceled);
        EXPECT_EQ(progress.LMessage->y(), c.labelTop);
        EXPECT_EQ(progress.Bar->isVisible(), c.progress);
        EXPECT_EQ(progress.CancelB->isVisible(), c.canceled);
        EXPECT_TRUE(progress.isVisible());
    }
}

TEST(Progress, CancelClosesTheWindowUntilTheNextExecute)
{
    TfrxProgress progress;
    EXPECT_EQ(progress.findChild<QPushButton*>(QStringLiteral("CancelB"))->text(), frxResources().Get("2"));
    progress.Execute(100, QStringLiteral("Printing"), true, true);
    // The window must really be on screen before mouse input is sent to it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
    progress.Tick();

    QTest::mouseClick(progress.CancelB, Qt::LeftButton);
    EXPECT_TRUE(progress.Terminated());
    EXPECT_FALSE(progress.isVisible());
    progress.Tick();
    EXPECT_FALSE(progress.isVisible()) << "ticks do not bring a cancelled window back";

    progress.Execute(100, QStringLiteral("Printing"), true, true);
    EXPECT_FALSE(progress.Terminated());
    EXPECT_TRUE(progress.isVisible());
    QTest::keyClick(&progress, Qt::Key_Escape);
    EXPECT_TRUE(progress.Terminated()) << "Escape presses Cancel";
    EXPECT_FALSE(progress.isVisible());
}

TEST(Progress, TheActiveFormIsDisabledWhileTheWindowLives)
{
    QWidget form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QApplication::setActiveWindow(&form);
    ASSERT_EQ(QApplication::activeWindow(), &form);
    {
        TfrxProgress progress;
        EXPECT_FALSE(form.isEnabled());
        // Execute must not give the form back: it stays disabled until the progress object is
        // destroyed at the end of this block.
        progress.Execute(1, QString(), true, false);
        EXPECT_FALSE(form.isEnabled());
    }
    EXPECT_TRUE(form.isEnabled());

    // The form may be closed and freed first; the window then leaves it alone.
    auto other = std::make_unique<QWidget>();
    other->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other.get()));
    QApplication::setActiveWindow(other.get());
    auto progress = std::make_unique<TfrxProgress>();
    EXPECT_FALSE(other->isEnabled());
    // The form goes first, so both the next Execute and the destructor run without it and must not
    // touch the freed widget.
    other.reset();
    progress->Execute(2, QStringLiteral("x"), false, true);
    progress.reset();
}

// Work asked for in a dialog (print, export) starts once the dialog has
// closed, over the modal window it returns to, before the window system has
// made that window active again: the closed dialog may still be the active
// window then. The progress window must belong to the modal window, or the
// modal window blocks its Cancel button.
TEST(Progress, CancelReachesItOverTheModalWindowAClosedDialogReturnsTo)
{
    QWidget preview;
    preview.setWindowModality(Qt::ApplicationModal);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    QDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.hide();
    // Makes the hidden dialog the active window, the state in which the progress window must pick
    // the modal preview instead.
    QApplication::setActiveWindow(&dialog);
    ASSERT_EQ(QApplication::activeWindow(), &dialog);

    TfrxProgress progress;
    progress.Execute(100, QStringLiteral("Printing"), true, false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
    EXPECT_FALSE(preview.isEnabled()) << "the modal window waits for the work";
    // The click goes to the native window, where modal blocking applies, and not straight to the
    // button widget, which would get round the very block under test. The button's centre is
    // therefore mapped to window coordinates.
    QTest::mouseClick(progress.windowHandle(), Qt::LeftButton, {},
                      progress.CancelB->mapTo(&progress, progress.CancelB->rect().center()));
    EXPECT_TRUE(progress.Terminated()) << "the click reached Cancel";
    EXPECT_FALSE(progress.isVisible());
    // Cancelling enables the preview at once, while the progress object still exists.
    EXPECT_TRUE(preview.isEnabled());
}

} // namespace
} // namespace vizadivive
