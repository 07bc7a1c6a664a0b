#pragma once

#include "platform/runtime/string_list.h"
#include "platform/runtime/variant.h"

#include <QDialog>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QToolBar;
class QToolButton;

// The windows of a paused script: the evaluate window, which computes one
// expression (and asks for a watch expression), and the watch list, which
// shows each watched expression's value whenever execution stops.
namespace vizadivive {

class TfsScript;

// A value as the debugger shows it: Booleans as True or False, strings in
// single quotes, Null as Null, anything else in its text form.
QString frxDebugValueText(const platform::Variant& value);
// Evaluates the expression in the script; a compile or run error gives its
// error text as the value.
QString frxEvaluateForDebugger(TfsScript& script, const QString& expression);

class TfrxEvaluateForm : public QDialog {
public:
    explicit TfrxEvaluateForm(QWidget* owner = nullptr);

    TfsScript* Script() const { return script_; }
    void SetScript(TfsScript* script) { script_ = script; }
    bool IsWatch() const { return isWatch_; }
    void SetIsWatch(bool value) { isWatch_ = value; }
    QLineEdit* ExpressionE() const { return expressionE_; }
    QPlainTextEdit* ResultM() const { return resultM_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Evaluate();

    TfsScript* script_ = nullptr;
    bool isWatch_ = false;
    QLabel* label1_;
    QLineEdit* expressionE_;
    QLabel* label2_;
    QPlainTextEdit* resultM_;
    QPushButton* okB_;
    QPushButton* cancelB_;
};

class TfrxWatchForm : public QWidget {
public:
    explicit TfrxWatchForm(QWidget* owner = nullptr);

    TfsScript* Script() const { return script_; }
    void SetScript(TfsScript* script) { script_ = script; }
    bool ScriptRunning() const { return scriptRunning_; }
    void SetScriptRunning(bool value) { scriptRunning_ = value; }
    // The watched expressions; a line whose object is EnabledMark() is
    // enabled. Lines set without it (restored from settings) start disabled.
    platform::TStringList* Watches() { return &watches_; }
    static platform::TObject* EnabledMark();
    void UpdateWatches();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Add();
    void Delete();
    void Edit();
    void ItemChanged(QListWidgetItem* item);
    // The watch-mode evaluate window on expression; false when cancelled.
    bool AskExpression(QString& expression);

    TfsScript* script_ = nullptr;
    bool scriptRunning_ = false;
    bool rebuilding_ = false;
    platform::TStringList watches_;
    QToolBar* toolBar1_;
    QToolButton* addB_;
    QToolButton* deleteB_;
    QToolButton* editB_;
    QListWidget* watchLB_;
};

} // namespace vizadivive
