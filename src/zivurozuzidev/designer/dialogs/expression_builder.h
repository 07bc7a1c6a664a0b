#pragma once
#include "platform/widgets/text_boxes.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTreeWidget;

// The expression builder: an expression composed from the report's data
// fields, variables, system variables and the registered functions with
// their typed arguments, plus operator buttons.
//
// The field, variable, function and argument pages are states of the one
// dialog, shown in turn under the single modal loop the caller runs; an
// argument's own builder ("...") is a further state of the same dialog,
// stacked over the argument page. Nothing here runs a loop of its own, so
// closing the window at any page ends the dialog as Cancel at once.
namespace zivurozuzidev {

class TRMDataset;
class TRMReport;
struct TRMFunctionDesc;

// A single-line expression edit that wraps a long text over several lines.
// A pasted line break stays in the text until the builder is confirmed.
class TWordWrapEdit : public platform::TPlainTextBox {
public:
    explicit TWordWrapEdit(QWidget* parent = nullptr);
};

// The dataset and variable folder the last builder closed on; the next
// builder opens on them. RMLastVariableFolder is emptied at shut-down.
QString& RMLastVariableFolder();

// The text an expression takes for name: as it is when the expression
// parser reads it back as one name, else in square brackets (blanks,
// quotes and other signs, a leading digit, point or comma, or an operator
// word).
QString RMBracketName(const QString& name);
// A field reference as script code: GetValue('reference'), a quote inside
// doubled so the literal stays whole.
QString RMScriptGetValue(const QString& reference);
// The text with every line break removed (CR LF, lone CR or LF, U+2028,
// U+2029).
QString RMJoinLines(QString text);

class TRMFormExpressionBuilder : public QDialog {
public:
    // dictionaryReport: the report whose datasets, variables and function
    // library are offered; dataSet: the one dataset offered, or none.
    TRMFormExpressionBuilder(TRMReport* dictionaryReport, TRMDataset* dataSet, bool isScript,
                             QWidget* parent = nullptr);
    ~TRMFormExpressionBuilder() override;

    // Fills the lists and puts expression, wholly selected, into the edit.
    void Prepare(const QString& heading, const QString& expression);
    // The confirmed text without line breaks.
    QString Expression() const;

    QStackedWidget* PageControl1;
    QWidget* TabSheetExpr;
    QWidget* TabSheetDatabase;
    QWidget* TabSheetVal;
    QWidget* TabSheetFunc;
    QWidget* TabSheetFuncParam;
    QLabel* lblHeading;
    TWordWrapEdit* edtExpression;
    QGroupBox* InsertGroupBox;
    QPushButton* btnInsertDataField;
    QPushButton* btnInsertVariable;
    QPushButton* btnInsertFunction;
    QPushButton* btnClearExpr;
    QPushButton* Button3;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QListWidget* lstDatasets;
    QListWidget* lstFields;
    QCheckBox* chkUseTableName;
    QPushButton* btnDataFieldOK;
    QPushButton* DataFieldCancelBtn;
    QListWidget* lstVariableFolder;
    QListWidget* lstVariables;
    QPushButton* btnVariableOK;
    QPushButton* btnVariableCancel;
    QTreeWidget* TreeViewFunctions;
    QListWidget* lstFunc;
    QLabel* FuncName;
    QLabel* FuncDescription;
    QPushButton* btnFunctionOK;
    QPushButton* btnFunctionCancel;
    QLabel* CopyFuncName;
    QLabel* CopyFuncDescription;
    QScrollArea* FuncParamSB;
    QPushButton* btnFuncParamOk;
    QPushButton* btnFuncArgCancel;

    // The depth of argument builders open over the first one.
    int NestingDepth() const { return int(frames_.size()); }

private:
    struct TArgumentRow {
        QChar Type;
        QLineEdit* Edit = nullptr;
        QComboBox* Combo = nullptr;
    };
    // An argument page put aside while an argument's own builder runs.
    struct TFrame {
        QString Heading;
        QString Text;
        int Anchor = 0, Position = 0;
        QWidget* Rows = nullptr;
        std::vector<TArgumentRow> Arguments;
        QString Function;
        QString CopyName, CopyDescription;
        QLineEdit* Target = nullptr;
    };

    void BuildExpressionPage();
    void BuildDatabasePage();
    void BuildVariablePage();
    void BuildFunctionPage();
    void BuildArgumentPage();
    void FillFields();
    void FillVariables();
    void FillFunctions();
    void ShowFunctionDescription();
    void ShowExpressionPage();
    void Insert(const QString& text);
    void DataFieldOK();
    void VariableOK();
    void FunctionOK();
    void FuncParamOK();
    void ClearArguments();
    void OpenArgumentBuilder(int row);
    void CloseArgumentBuilder(bool accepted);
    void ExpressionOK();
    void ExpressionCancel();
    std::vector<const TRMFunctionDesc*> AllFunctions() const;

    TRMReport* report_;
    TRMDataset* dataSet_;
    bool isScript_;
    QString defaultHeading_;
    QString function_;
    std::vector<TArgumentRow> arguments_;
    std::vector<TFrame> frames_;
};

// The builder over the open designer's report: true and the composed text
// after OK, false and an empty text otherwise. The designer's "use table
// name" choice starts the field page and keeps what it closed with.
bool RMGetExpression(const QString& heading, QString& expression, QWidget* parent, bool isScript);
// The builder for one dataset of report; the table-name box starts off and
// its state is not kept.
bool RMGetDataSetExpression(const QString& heading, QString& expression, QWidget* parent, TRMDataset* dataSet,
                            TRMReport* report, bool isScript);
// The designer's expression-builder entry.
bool RMRunExpressionBuilder(TRMReport& report, QString& expression, bool& useTableName);

} // namespace zivurozuzidev
