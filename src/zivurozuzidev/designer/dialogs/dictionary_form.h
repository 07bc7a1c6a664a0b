#pragma once

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The report's data dictionary: variables in categories (each an
// expression or a dataset field), the field aliases that decide which
// datasets and fields the designer offers under which names, and the text
// styles. The dialog works on copies; the report changes only on OK, also
// after Clear.
namespace zivurozuzidev {

class TRMDesignerForm;
class TRMReport;
class TRMTextStyle;
class TRMTextStyles;
class TRMVariables;

// A field value's parts: the dataset before the full stop that opens its
// final quoted field ("A."单价.含税"" is A and 单价.含税), else split at
// the last full stop; false without a full stop.
bool RMSplitFieldValue(const QString& value, QString& dataset, QString& field);
// Why a variable or category name cannot be taken, or an empty text.
QString RMRefusedVariableName(const QString& name);

class TRMDictionaryForm : public QDialog {
public:
    explicit TRMDictionaryForm(TRMReport& report);
    ~TRMDictionaryForm() override;

    // Shows only the variables (styles) tab; true on OK.
    bool EditVar();
    bool EditStyle();
    // Fills the tabs from the report (as when shown).
    void Fill();
    // Writes the working copies into the report.
    void Apply();

    // --- variables
    void NewCategory();
    void NewVariable();
    void DeleteNode();
    // Renames the entry of node to text; false (and the node's old text
    // back) when refused.
    bool Rename(QTreeWidgetItem* node, const QString& text);
    // --- aliases
    void AddDataSets(bool all);
    void RemoveDataSet();
    void RemoveAllDataSets();
    void Pack();
    void Clear();

    TRMVariables& Variables() const { return *FVariables; }
    TRMVariables& FieldAliases() const { return *FFieldAliases; }
    TRMTextStyles& Styles() const { return *FStyles; }
    // The style chosen in the list, or none.
    TRMTextStyle* CurrentStyle() const;

    QTabWidget* PageControl1;
    QTreeWidget* treeVariables;
    QPushButton* btnNewCategory;
    QPushButton* btnNewVar;
    QPushButton* btnEdit;
    QPushButton* btnDel;
    QComboBox* cmbDataSets;
    QListWidget* lstFields;
    QLineEdit* edtExpression;
    QPushButton* btnExpression;
    QCheckBox* chkExpression;
    QListWidget* lstAllDataSets;
    QPushButton* btnFieldAddOne;
    QPushButton* btnFieldAddAll;
    QPushButton* btnFieldDeleteOne;
    QPushButton* btnFieldDeleteAll;
    QTreeWidget* treeFieldAliases;
    QLineEdit* edtFieldAlias;
    QCheckBox* chkFieldNoSelect;
    QPushButton* btnPackDictionary;
    QPushButton* btnClearDictionary;
    QListWidget* trvStyles;
    QPushButton* btnAddStyle;
    QPushButton* btnDeleteStyle;
    QComboBox* cmbHAlign;
    QComboBox* cmbVAlign;
    // "Font", "Display Foramt" and the fill colour of the chosen style.
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* FBtnFillColor;
    // The chosen style's fill and font on a sample.
    QWidget* PaintBox1;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    // Enter in a value box stores it and goes back to the tree; it never
    // closes the dialog.
    void keyPressEvent(QKeyEvent* event) override;
    // Insert, Ctrl+Insert, Delete and Enter in the variables tree.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillVariables();
    void FillDataSets();
    void FillAliases();
    void FillStyles();
    void ShowValue();
    void StoreExpression();
    void FieldChosen();
    int EntryIndex(const QTreeWidgetItem* node) const;
    QString FreeName(const QString& stem) const;
    void AliasNodeSelected();
    void StoreAlias();
    void ExpandDataSet(QTreeWidgetItem* node);
    void StyleSelected();

    TRMReport& report_;
    std::unique_ptr<TRMVariables> FVariables;
    std::unique_ptr<TRMVariables> FFieldAliases;
    std::unique_ptr<TRMTextStyles> FStyles;
    bool FBusyFlag = false;
    bool cleared_ = false;
    bool expressionEdited_ = false;
    bool aliasEdited_ = false;
    QTreeWidgetItem* FActiveNode = nullptr;
    QTreeWidgetItem* aliasNode_ = nullptr;
};

// What the designer's dictionary command shows.
enum class TRMDictionaryPart { All, Variables, Styles };
// Edits the designer's report's dictionary (not under the restriction on
// variables); on OK the designer is modified, its insert-fields window
// lists again and the page is redrawn. True on OK.
bool RMEditDictionary(TRMDesignerForm& designer, TRMDictionaryPart part = TRMDictionaryPart::All);
// The dialog alone on report's dictionary, on all its tabs or one; true on
// OK, when the dictionary holds the edits.
bool RMShowDictionaryForm(TRMReport& report, TRMDictionaryPart part);

} // namespace zivurozuzidev
