/*
 * Runs the designer's dialogs for report properties, options and a new template against a layout
 * window and checks what reaches the report, the window and the disk. Each test queues a script in
 * a TDialogUserScope before it starts the command; the script gets the open dialog, fills in its
 * fields and clicks a button, and the command returns after that. A script serves one dialog, so a
 * second opening needs its own. The scope also supplies file names and collects the message boxes
 * for the tests to check.
 */
#include "dialog_user.h"
#include "layout_fixture.h"
#include "platform/graphics/graphic.h"
#include "zivurozuzidev/designer/dialogs/small_dialogs.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace zivurozuzidev;
using zzdesigner::Click;

// Replaces the field's text through insert(), which applies the field's validator and input mask;
// setText() would skip the validator.
void TypeInto(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    edit->del();
    edit->insert(text);
}

TEST(SmallDialogs, ReportInformationChangesOnlyOnOk)
{
    zzdesigner::TLayoutWindow w;
    w.report->Title = QStringLiteral("旧标题");
    w.report->Comment = QStringLiteral("说明");
    w.window->SetModified(false);
    zzdesigner::TDialogUserScope user;
    user->scripts.push_back([](QDialog& dialog) {
        // The cast to a reference throws std::bad_cast if another dialog class opens.
        auto& form = dynamic_cast<TRMReportProperty&>(dialog);
        EXPECT_EQ(form.edtTitle->text(), "旧标题");
        TypeInto(form.edtTitle, QStringLiteral("不要"));
        Click(form.btnCancel);
    });
    // Report > Report properties, as the menu runs it.
    QAction* properties = w.window->findChild<QAction*>(QStringLiteral("padReportOptions"));
    ASSERT_NE(properties, nullptr);
    properties->trigger();
    EXPECT_EQ(w.report->Title, "旧标题");
    EXPECT_FALSE(w.window->Modified());
    // The first script is used up, so the same menu action needs a new one for its second run.
    user->scripts.push_back([](QDialog& dialog) {
        auto& form = dynamic_cast<TRMReportProperty&>(dialog);
        TypeInto(form.edtTitle, QStringLiteral("月报"));
        TypeInto(form.edtCopyRight, QStringLiteral("(c) 2026"));
        form.memComment->setPlainText(QStringLiteral("第一行\n第二行"));
        Click(form.btnOK);
    });
    properties->trigger();
    EXPECT_EQ(w.report->Title, "月报");
    EXPECT_EQ(w.report->Copyright, "(c) 2026");
    EXPECT_EQ(w.report->Comment, "第一行\n第二行");
    EXPECT_TRUE(w.window->Modified());
}

// The unit the report takes from the options: "毫米" keeps thousandths of
// a millimetre and turns inches and pixels into centimetres.
TEST(SmallDialogs, OptionsUnits)
{
    const struct {
        TRMUnitType before;
        const char* radio;
        TRMUnitType after;
    } cases[] = {
        {TRMUnitType::rmutMMThousandths, "chkCM", TRMUnitType::rmutMMThousandths},
        {TRMUnitType::rmutCentimeters, "chkCM", TRMUnitType::rmutCentimeters},
        {TRMUnitType::rmutInches, "chkCM", TRMUnitType::rmutCentimeters},
        {TRMUnitType::rmutScreenPixels, "chkCM", TRMUnitType::rmutCentimeters},
        {TRMUnitType::rmutMMThousandths, "chkIN", TRMUnitType::rmutInches},
        {TRMUnitType::rmutCentimeters, "chkPT", TRMUnitType::rmutScreenPixels},
    };
    for (const auto& c : cases) {
        zzdesigner::TLayoutWindow w;
        w.report->SetUnitType(c.before);
        // The report and the grid options each hold the unit, so both start from the row's value.
        w.window->GridOptions.UnitType = c.before;
        zzdesigner::TDialogUserScope user;
        user->scripts.push_back([&c](QDialog& dialog) {
            Click(dialog.findChild<QRadioButton*>(QString::fromLatin1(c.radio)));
            Click(dynamic_cast<TRMDesOptionsForm&>(dialog).btnOK);
        });
        EXPECT_TRUE(w.window->DoOnMenuEditOptionsClick()) << c.radio;
        EXPECT_EQ(w.report->UnitType(), c.after) << int(c.before) << " " << c.radio;
        EXPECT_EQ(w.window->GridOptions.SaveUnitType, c.after) << int(c.before) << " " << c.radio;
    }
}

// A grid size that is not a number, at or below 0 or beyond the page keeps
// the dialog open with a message naming it; nothing is taken.
TEST(SmallDialogs, OptionsRefuseBadGridSizes)
{
    // The pixel grid takes whole numbers only, so 2.5 is refused there although the inch grid
    // accepts fractions such as 0.2. 500 centimetres is beyond the page, and an empty field counts
    // as not a number.
    const struct {
        const char* edit;
        QString text;
        const char* named;
    } cases[] = {
        {"edtCM", "abc", "厘米栅格"},   {"edtIN", "0", "英寸栅格"},       {"edtPT", "-8", "象素栅格"},
        {"edtPT", "2.5", "象素栅格"},   {"edtCM", "500", "厘米栅格"},    {"edtDialogForm", "", "对话框窗体栅格"},
    };
    for (const auto& c : cases) {
        zzdesigner::TLayoutWindow w;
        const TRMDesignerGridOptions before = w.window->GridOptions;
        zzdesigner::TDialogUserScope user;
        bool stayed = false;
        user->scripts.push_back([&](QDialog& dialog) {
            auto& form = dynamic_cast<TRMDesOptionsForm&>(dialog);
            // The unit and the CB1 box get acceptable new values first, so the test shows that one
            // bad grid size holds back the whole form and not just its own field.
            Click(form.chkIN);
            form.CB1->setChecked(!form.CB1->isChecked());
            TypeInto(dialog.findChild<QLineEdit*>(QString::fromLatin1(c.edit)), c.text);
            Click(form.btnOK);
            // Read between the two clicks: accept() would have hidden the form and set its result,
            // and after Cancel the form is closed in either case.
            stayed = form.isVisible() && form.result() != QDialog::Accepted;
            Click(form.btnCancel);
        });
        EXPECT_FALSE(w.window->DoOnMenuEditOptionsClick()) << c.text.toStdString();
        EXPECT_TRUE(stayed) << c.text.toStdString();
        ASSERT_EQ(user->boxes.size(), 1) << c.text.toStdString();
        EXPECT_TRUE(user->boxes[0].contains(QString::fromUtf8(c.named))) << user->boxes[0].toStdString();
        EXPECT_EQ(w.window->GridOptions.ShowGrid, before.ShowGrid);
        // Still the unit the window started with, though chkIN was clicked.
        EXPECT_EQ(w.report->UnitType(), TRMUnitType::rmutScreenPixels);
    }
}

// OK takes the options back and keeps them as the ones to store.
TEST(SmallDialogs, OptionsAreTakenBackOnOk)
{
    zzdesigner::TLayoutWindow w;
    zzdesigner::TDialogUserScope user;
    user->scripts.push_back([](QDialog& dialog) {
        auto& form = dynamic_cast<TRMDesOptionsForm&>(dialog);
        // The pixel grid starts at 8 and must still be 8 at the end, since typing an inch grid
        // leaves it alone.
        EXPECT_EQ(form.edtPT->text(), "8");
        Click(form.chkIN);
        TypeInto(form.edtIN, QStringLiteral("0.2"));
        form.CB1->setChecked(true);
        Click(form.btnOK);
    });
    // The page editor's Tools menu runs the designer's options command.
    QAction* options = w.window->findChild<QAction*>(QStringLiteral("padOptions"));
    ASSERT_NE(options, nullptr);
    // Whatever an earlier test stored, the grid typed below is a change.
    w.window->GridOptions.GridSizeIN = 0.1;
    options->trigger();
    EXPECT_EQ(w.report->UnitType(), TRMUnitType::rmutInches);
    EXPECT_DOUBLE_EQ(w.window->GridOptions.GridSizeIN, 0.2);
    EXPECT_DOUBLE_EQ(w.window->GridOptions.SaveGridSizeIN, 0.2);
    EXPECT_EQ(w.window->GridOptions.GridSizePT, 8);
    EXPECT_TRUE(w.window->GridOptions.ShowGrid);
    EXPECT_TRUE(w.window->Modified());
}

// The template's picture: a bitmap file is shown and saved with the
// template; an unreadable one is said and leaves no picture.
TEST(SmallDialogs, NewTemplatePicture)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("icon.bmp");
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(good, "BMP"));
    const QString bad = dir.filePath("broken.bmp");
    {
        // The inner block closes the file, so its bytes are written out before the dialog tries to
        // load it.
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("BM not really a bitmap");
    }
    zzdesigner::TLayoutWindow w;
    zzdesigner::TDialogUserScope user;
    // Answers for the file dialog, used in order: the first click gets the broken file, the second
    // the good one.
    user->files = {bad, good};
    user->scripts.push_back([&](QDialog& dialog) {
        auto& form = dynamic_cast<TRMTemplNewForm&>(dialog);
        Click(form.btnOpenBMPFile);
        EXPECT_EQ(form.Picture().Graphic(), nullptr);
        EXPECT_EQ(user->boxes.size(), 1);
        Click(form.btnOpenBMPFile);
        // A failed assertion returns from this script alone, before OK, so the checks after the
        // save still run.
        ASSERT_NE(form.Picture().Graphic(), nullptr);
        EXPECT_EQ(form.Picture().Width(), 16);
        form.Memo1->setPlainText(QStringLiteral("月报模板"));
        Click(form.btnOK);
    });
    const QString templ = dir.filePath("month.rmt");
    EXPECT_TRUE(RMSaveAsTemplate(*w.window, templ));
    EXPECT_TRUE(QFile::exists(templ));
    const QString cancelled = dir.filePath("never.rmt");
    // No script is left for this second dialog, so it ends without OK: the save returns false and
    // writes no file.
    EXPECT_FALSE(RMSaveAsTemplate(*w.window, cancelled));
    EXPECT_FALSE(QFile::exists(cancelled));
}

} // namespace
