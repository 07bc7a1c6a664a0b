#pragma once

#include "vizadivive/designer/dialogs/editor_dialog_support.h"

#include <memory>

class QLabel;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// Edits the report's variables on a working copy: categories and the
// variables under them, each with an expression, loaded from and saved to a
// dictionary file. OK hands the copy to the report.
namespace vizadivive {

class TfrxEmbeddedDataTree;
class TfrxExpressionMemo;
class TfrxVariables;

class TfrxVarEditorForm : public TfrxEditorDialog {
public:
    explicit TfrxVarEditorForm(QWidget* owner = nullptr, TfrxReport* report = nullptr);
    ~TfrxVarEditorForm() override;

    const TfrxVariables& Variables() const { return *variables_; }
    bool IsInheritedReport() const { return isInheritedReport_; }
    TfrxEmbeddedDataTree* DataTree() const { return tree_.get(); }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A node's entry name: categories keep their leading blank.
    static QString EntryName(const QTreeWidgetItem* node);
    static bool IsCategory(const QTreeWidgetItem* node);
    QTreeWidgetItem* Root() const;
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& entryName);
    void BuildTree();
    void UpdateRootText();
    void UpdateButtons();
    void SelectionChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    // Stores an edited expression into the variable of node.
    void StoreExpression(QTreeWidgetItem* node);
    void NewCategory();
    void NewVariable();
    void Rename(QTreeWidgetItem* node);
    void Delete();
    void EditList();
    void Load();
    void Save();
    // The smallest-numbered free name base + n (n from 1).
    QString FreeName(const QString& base) const;

    TfrxReport* report_;
    std::unique_ptr<TfrxVariables> variables_;
    bool isInheritedReport_ = false;
    bool updating_ = false;
    std::unique_ptr<TfrxEmbeddedDataTree> tree_;
    QTreeWidget* varTree_;
    TfrxExpressionMemo* exprMemo_;
    QSplitter* split1_;
    QSplitter* split2_;
    QWidget* panel_;
    QToolButton* editB_;
    QToolButton* deleteB_;
    QToolButton* loadB_;
    QToolButton* editListB_;
};

} // namespace vizadivive
