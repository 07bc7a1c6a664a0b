#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

// The program's file dialog answered as the user answers it: a kind picked
// in its type box with the mouse, a name typed, Enter.
namespace testsupport {

// Opens the type box of a shown file dialog and clicks the 1-based kind.
// The box is opened with its key (F4): opened by a mouse press, it takes no
// click for a double-click's time, to let the press be dragged onto a kind.
inline void PickFileKind(QFileDialog& dialog, int kind)
{
    auto* kinds = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(kinds, nullptr);
    ASSERT_TRUE(kinds->isVisible());
    ASSERT_LE(kind, kinds->count());
    kinds->setFocus();
    QTest::keyClick(kinds, Qt::Key_F4);
    QAbstractItemView* list = kinds->view();
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }));
    const QModelIndex item = list->model()->index(kind - 1, kinds->modelColumn());
    list->scrollTo(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
    ASSERT_TRUE(QTest::qWaitFor([list] { return !list->isVisible(); }));
    ASSERT_EQ(kinds->currentIndex(), kind - 1);
}

// Types name into the dialog's name box, in folder, and presses Enter.
inline void TypeFileName(QFileDialog& dialog, const QString& folder, const QString& name)
{
    dialog.setDirectory(folder);
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace testsupport
