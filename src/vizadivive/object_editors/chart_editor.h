#pragma once

#include "vizadivive/designer/inspector/component_editors.h"
#include "vizadivive/designer/dialogs/editor_dialog_support.h"

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform {
class TChartSeries;
}

// The chart object in the designer: the editor a double-click opens (the
// series tree with add, delete, up and down, an inspector of the chart or
// the selected series, and the selected series' data source, value columns
// and options), the chart's gallery of series kinds, and the context-menu
// commands for the 3D view and the axes. The dialog works on a copy of the
// object; only OK puts it back.
namespace vizadivive {

class TfrxChartView;
class TfrxObjectInspector;
class TfrxReport;
class TfrxSeriesItem;

// The series kinds a chart can take, by name; the chosen one, or -1.
class TfrxChartGalleryForm : public TfrxEditorDialog {
public:
    explicit TfrxChartGalleryForm(QWidget* owner);
    int Kind() const;

private:
    QListWidget* galleryLB_;
};

class TfrxChartEditorForm : public TfrxEditorDialog {
public:
    TfrxChartEditorForm(QWidget* owner, TfrxCustomDesigner* designer);
    ~TfrxChartEditorForm() override;

    // The scratch object the dialog edits; copy the edited object into it
    // before showing the dialog.
    TfrxChartView* Chart() const { return chart_.get(); }
    // Fills the lists and the tree from the scratch object and selects the chart.
    void Start();
    void done(int result) override;

    // Selects an item (none: the chart itself), writing pending changes of
    // the current one first; false when they could not be written.
    bool SelectSeries(TfrxSeriesItem* item);
    TfrxSeriesItem* CurrentItem() const { return current_; }
    bool Modified() const { return modified_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void LoadSeries();
    bool SaveSeries();
    void FillFields(const QString& alias);
    void Change();
    void SourceClicked();
    void DataSetChosen();
    void DataBandChosen();
    void TreeSelectionChanged();
    void AddSeries();
    void DeleteSeries();
    void MoveSeries(int step);
    void Rename(QTreeWidgetItem* node, const QString& name);
    QString NodeText(const platform::TChartSeries& series) const;
    int CurrentIndex() const;

    TfrxReport* report_ = nullptr;
    std::unique_ptr<TfrxChartView> chart_;
    TfrxObjectInspector* inspector_ = nullptr;
    TfrxSeriesItem* current_ = nullptr;
    bool modified_ = false;
    bool updating_ = false;
    int valuesHeight_ = 0;
    bool inspectorSplit_ = false;

    QTreeWidget* seriesTree_;
    QTreeWidgetItem* root_;
    QToolButton* addB_;
    QToolButton* deleteB_;
    QToolButton* editB_;
    QToolButton* upB_;
    QToolButton* downB_;
    QWidget* inspSite_;
    QLabel* hintL_;
    QWidget* sourcePanel_;
    QRadioButton* dbSourceRB_;
    QRadioButton* bandSourceRB_;
    QRadioButton* fixedDataRB_;
    QComboBox* datasetsCB_;
    QComboBox* databandsCB_;
    QGroupBox* valuesGB_;
    QLabel* valueLabels_[6];
    QComboBox* valueCombos_[6];
    QGroupBox* optionsGB_;
    QComboBox* sortCB_;
    QLineEdit* topNE_;
    QSpinBox* topNUD_;
    QLineEdit* topNCaptionE_;
    QComboBox* xTypeCB_;
};

class TfrxChartEditor : public TfrxViewEditor {
public:
    using TfrxViewEditor::TfrxViewEditor;
    bool HasEditor() const override { return true; }
    bool Edit() override;
    void GetMenuItems() override;
    bool Execute(int tag, bool checked) override;
};

// The chart's component editor and the properties the inspector hides.
void frxChartEditorsStartup();

} // namespace vizadivive
