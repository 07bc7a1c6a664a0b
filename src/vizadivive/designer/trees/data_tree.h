#pragma once

#include "platform/graphics/colors.h"

#include <QPoint>
#include <QString>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QTabBar;

// The data tree: a tool window listing what a report expression can name
// (datasets with their fields, variables, script functions and classes) and
// turning the chosen node into the text to insert. The designer docks it;
// the expression and variable editors embed its panels.
namespace vizadivive {

class TfrxCustomDesigner;
class TfrxDataSet;
class TfrxReport;
class TfsXMLDocument;
class TfrxDataTreeForm;

// The drag format of the data tree: the insert text as UTF-8.
QString frxDataTreeMimeType();

// The dataset nodes collapsed when the last designer's data tree closed,
// each followed by ","; read by the next designer's first fill. Start-up
// leaves it empty; shut-down clears it.
QString& frxCollapsedDataSets();

// Node roles: the image index, and the dataset or script element the node stands for.
inline constexpr int kTreeImageRole = Qt::UserRole + 1;
inline constexpr int kTreeObjectRole = Qt::UserRole + 2;

// A tree of the window: a drag carries the window's insert text.
class TfrxDataTreeView : public QTreeWidget {
public:
    TfrxDataTreeView(TfrxDataTreeForm* form, QWidget* parent);

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TfrxDataTreeForm* form_;
};

class TfrxDataTreeForm : public QWidget {
public:
    explicit TfrxDataTreeForm(QWidget* owner = nullptr);
    ~TfrxDataTreeForm() override;

    TfrxReport* Report() const { return report_; }
    // Set by the host before filling.
    void SetReport(TfrxReport* value) { report_ = value; }
    // The designer whose selection UpdateSelection marks; the report's own
    // designer when none is set.
    void SetDesigner(TfrxCustomDesigner* value) { designer_ = value; }
    bool MultiSelectAllowed() const { return multiSelectAllowed_; }
    void SetMultiSelectAllowed(bool value);
    // A designer window's tree remembers its collapsed datasets for the next one.
    bool RemembersCollapsed() const { return remembersCollapsed_; }
    void SetRemembersCollapsed(bool value) { remembersCollapsed_ = value; }

    // Refills the data and variables trees; functions and classes are
    // filled when their tab is first shown.
    void UpdateItems();
    void ShowTab(int index);
    int GetActivePage() const;
    bool IsDataField() const { return GetActivePage() == 0; }
    // The text to insert for the selection's node at selectionIndex (data
    // tab, within the selection) or else the focused node; empty when none.
    QString GetFieldName(int selectionIndex = -1) const;
    TfrxDataSet* GetDataSet(int selectionIndex = -1) const;
    // The alias of the dataset whose own node is focused, else empty.
    QString ActiveDS() const;
    int GetSelectionCount() const;
    // x: the tab, y: the absolute index of the shown tree's top node.
    QPoint GetLastPosition() const;
    void SetLastPosition(QPoint p);
    // Marks the dataset the designer has selected alone.
    void UpdateSelection();
    // Moves the tab set and the panels into another container.
    void SetControlsParent(QWidget* parent);
    void UpdateSize();
    void SetColor_(platform::TColor color);

    // A double-click on a tree or on the no-data label.
    std::function<void()> OnDblClick;

    QTabBar* Tabs() const { return tabs_; }
    QWidget* DataPn() const { return dataPn_; }
    QWidget* VariablesPn() const { return variablesPn_; }
    QWidget* FunctionsPn() const { return functionsPn_; }
    QWidget* ClassesPn() const { return classesPn_; }
    QTreeWidget* DataTree() const { return dataTree_; }
    QTreeWidget* VariablesTree() const { return variablesTree_; }
    QTreeWidget* FunctionsTree() const { return functionsTree_; }
    QTreeWidget* ClassesTree() const { return classesTree_; }
    QWidget* CBPanel() const { return cbPanel_; }
    QCheckBox* InsFieldCB() const { return insFieldCB_; }
    QCheckBox* InsCaptionCB() const { return insCaptionCB_; }
    QCheckBox* SortCB() const { return sortCB_; }
    QWidget* NoDataPn() const { return noDataPn_; }
    QLabel* NoDataL() const { return noDataL_; }
    // The function description panel below the functions tree.
    QWidget* HintPanel() const { return hintPanel_; }
    QLabel* FunctionNameL() const { return functionNameL_; }
    QLabel* FunctionDescL() const { return functionDescL_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidget* TreeOf(int tab) const;
    QTreeWidgetItem* NodeAt(int selectionIndex) const;
    QString CollapsedDataSets() const;
    void FillDataTree();
    void FillVariablesTree();
    void FillFunctionsTree();
    void FillClassesTree();
    void ExpandClass(QTreeWidgetItem* node);
    void FunctionSelected();
    void UpdateMultiSelection();

    TfrxReport* report_ = nullptr;
    TfrxCustomDesigner* designer_ = nullptr;
    std::unique_ptr<TfsXMLDocument> xml_;
    bool updating_ = false;
    bool firstTime_ = true;
    bool multiSelectAllowed_ = false;
    bool remembersCollapsed_ = false;
    QWidget* host_ = nullptr;
    QTabBar* tabs_;
    QWidget* dataPn_;
    QWidget* variablesPn_;
    QWidget* functionsPn_;
    QWidget* classesPn_;
    TfrxDataTreeView* dataTree_;
    TfrxDataTreeView* variablesTree_;
    TfrxDataTreeView* functionsTree_;
    TfrxDataTreeView* classesTree_;
    QWidget* cbPanel_;
    QCheckBox* insFieldCB_;
    QCheckBox* insCaptionCB_;
    QCheckBox* sortCB_;
    QWidget* noDataPn_;
    QLabel* noDataL_;
    QWidget* hintPanel_;
    QLabel* functionNameL_;
    QLabel* functionDescL_;
};

} // namespace vizadivive
