#pragma once

#include "designer_fixture.h"
#include "platform/graphics/font.h"

#include <QCheckBox>
#include <QDialog>
#include <QRadioButton>
#include <QListWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

// The user at the designer's dialogs: clicks and keys on shown widgets, and
// a prompt service that hands each dialog the program opens to the next
// script in the queue.
namespace zzdesigner {

inline void Click(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
    // A check box or radio button reacts on its indicator and text, which a
    // stretched box's centre may lie beyond.
    const bool indicator = qobject_cast<QCheckBox*>(widget) != nullptr || qobject_cast<QRadioButton*>(widget) != nullptr;
    QTest::mouseClick(widget, Qt::LeftButton, {}, indicator ? QPoint(8, widget->height() / 2) : widget->rect().center());
}

inline void ClickItem(QListWidget* list, const QString& text, bool twice = false)
{
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << text.toStdString();
    list->scrollToItem(found.first());
    const QPoint at = list->visualItemRect(found.first()).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    if (twice)
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Each script drives the shown dialog; the dialog's own result is the
// modal result. A dialog without a script is cancelled. Font and colour
// dialogs take the answers set here, or are cancelled.
class TDialogUser : public TScriptedPrompts {
public:
    int ExecDialog(QDialog& dialog) override
    {
        dialog.setResult(QDialog::Rejected);
        if (scripts.empty())
            return QDialog::Rejected;
        auto script = std::move(scripts.front());
        scripts.erase(scripts.begin());
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        script(dialog);
        dialog.hide();
        return dialog.result();
    }
    bool ExecuteFontDialog(platform::TFontDialog& dialog) override
    {
        if (!font)
            return false;
        font(*dialog.Font());
        return true;
    }
    bool ExecuteColorDialog(platform::TColorDialog& dialog) override
    {
        if (colors.empty())
            return false;
        dialog.SetColor(colors.front());
        colors.erase(colors.begin());
        return true;
    }
    std::vector<std::function<void(QDialog&)>> scripts;
    std::function<void(platform::TFont&)> font;
    std::vector<qint32> colors;
};

// Installs a dialog user for a scope.
class TDialogUserScope {
public:
    TDialogUserScope()
    {
        auto user = std::make_unique<TDialogUser>();
        user_ = user.get();
        previous_ = platform::SetPromptService(std::move(user));
    }
    ~TDialogUserScope() { platform::SetPromptService(std::move(previous_)); }
    TDialogUser* operator->() const { return user_; }
    TDialogUser& operator*() const { return *user_; }

private:
    TDialogUser* user_;
    std::unique_ptr<platform::TPromptService> previous_;
};

} // namespace zzdesigner
