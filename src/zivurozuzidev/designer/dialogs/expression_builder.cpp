/*
 * Builds an expression in one dialog of stacked pages: an edit page, pages that pick a data field,
 * a variable or a function, and a page for a function's arguments. Picks reach the text through
 * Insert, which writes at the cursor and returns to the edit page. An argument can be built the
 * same way: OpenArgumentBuilder puts the outer text and rows on frames_, the same pages are used
 * again, and CloseArgumentBuilder brings the outer state back. Prepare fills the lists and must
 * run before the dialog is shown, as RunBuilder does for the free functions at the end.
 */
#include "zivurozuzidev/designer/dialogs/expression_builder.h"

#include "platform/runtime/string_list.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/report_parts.h"
#include "zivurozuzidev/designer/dialogs/fields_form.h"
#include "zivurozuzidev/designer/window/designer_component.h"
#include "zivurozuzidev/designer/window/designer_entries.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace zivurozuzidev {

namespace {

// Serves both as the caption of the last folder and as the mark that FillVariables and VariableOK
// test for, so a category with this same text would be treated as the system folder.
const QString kSystemFolder = QStringLiteral("系统变量");
// FillFunctions recognises the root of the tree by this text.
const QString kAllFunctions = QStringLiteral("所有函数");
const QString kNone = QStringLiteral("[无]");
// FuncParamOK gets the band name back by cutting at the first " (", so both suffixes must begin
// with these two characters.
const QString kMasterData = QStringLiteral(" (Master Data)");
const QString kDetailData = QStringLiteral(" (Detail Data)");
// The first ten rows of the system folder are inserted under the name RMSystemVariableName gives
// for the row; later rows go in by their shown text.
constexpr int kSystemVariableCount = 10;
// Pixels for one argument: the label at the top, and 15 below it a control 21 high, which leaves a
// gap of 4 before the next row.
constexpr int kRowHeight = 40;

QPushButton* NewButton(const QString& name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // In a dialog, Enter presses an auto-default button. Switched off here so that Enter in an
    // argument's edit does not set off a button of the page.
    button->setAutoDefault(false);
    return button;
}

QListWidget* NewList(const QString& name, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    return list;
}

QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    // The stretch pushes the buttons to the right. A widget inserted later at index 0, as the
    // database page does with its check box, ends up at the left edge.
    row->addStretch(1);
    for (QPushButton* button : buttons)
        row->addWidget(button);
    return row;
}

QString ArgumentTypeText(QChar type)
{
    // Case does not matter, and an unknown letter reads as a plain value. C and S share a caption,
    // though FunctionOK gives C a list of bands and S a text field.
    switch (type.toUpper().unicode()) {
    case u'B':
        return QStringLiteral("逻辑型");
    case u'C':
    case u'S':
        return QStringLiteral("字符型");
    case u'D':
        return QStringLiteral("日期型");
    case u'E':
        return QStringLiteral("日期时间型");
    case u'N':
        return QStringLiteral("数字型");
    case u'T':
        return QStringLiteral("时间型");
    default:
        return QStringLiteral("值");
    }
}

bool HoldsReferenceBreakers(const QString& name)
{
    // A quote would end the field name early and a bracket would end the reference. Line breaks
    // are removed by RMJoinLines when the text is read, so the name would no longer match.
    for (const QChar c : name)
        if (c == u'"' || c == u'[' || c == u']' || c == u'\r' || c == u'\n' || c == QChar(0x2028) ||
            c == QChar(0x2029))
            return true;
    return false;
}

// The master and detail data bands of the designer's current page as the
// argument combo and the aggregate dialog name them.
QStringList DataBandEntries()
{
    QStringList entries;
    TRMKelvoraer* designer = RMCurrentDesigner();
    // Without a designer the list is empty, and the band combo then offers just its "none" entry.
    if (designer == nullptr)
        return entries;
    for (TRMView* view : designer->PageObjects())
        if (auto* band = dynamic_cast<TRMCustomBandView*>(view)) {
            // A band named Band1 is listed as "Band1 (Master Data)". Other band types are left
            // out.
            if (band->BandType() == TRMBandType::rmbtMasterData)
                entries << band->Name() + kMasterData;
            else if (band->BandType() == TRMBandType::rmbtDetailData)
                entries << band->Name() + kDetailData;
        }
    return entries;
}

} // namespace

TWordWrapEdit::TWordWrapEdit(QWidget* parent) : TPlainTextBox(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control instead of putting a tab character into the expression.
    setTabChangesFocus(true);
}

// One value shared by all builders while the program runs, returned by reference so that
// VariableOK can assign to it. It starts empty, which matches no ordinary folder, and Prepare then
// falls back to the first one.
QString& RMLastVariableFolder()
{
    static QString folder;
    return folder;
}

QString RMBracketName(const QString& name)
{
    // Puts a name in brackets unless the parser can read it bare. "Total_1" stays as it is, "Unit
    // Price" becomes "[Unit Price]", "1st" becomes "[1st]" and "Not" becomes "[Not]". An empty
    // name is not plain either and gives "[]".
    bool plain = !name.isEmpty();
    for (const QChar c : name) {
        const QChar u = c.toUpper();
        if (!((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'.')) {
            plain = false;
            break;
        }
    }
    // The parser reads these as a number or an operator, not as a name.
    if (plain && (name[0].isDigit() || name[0] == u'.'))
        plain = false;
    // Compared as whole names without regard to case, so "Order" stays bare although it begins
    // with an operator word.
    static const QStringList operatorWords = {QStringLiteral("and"), QStringLiteral("or"), QStringLiteral("not"),
                                              QStringLiteral("mod")};
    if (plain && operatorWords.contains(name, Qt::CaseInsensitive))
        plain = false;
    return plain ? name : QLatin1Char('[') + name + QLatin1Char(']');
}

QString RMScriptGetValue(const QString& reference)
{
    QString literal = reference;
    // The reference becomes a literal in single quotes, where a quote inside has to be doubled:
    // Tab."It's" gives GetValue('Tab."It''s"').
    literal.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("GetValue('") + literal + QStringLiteral("')");
}

QString RMJoinLines(QString text)
{
    // Breaks are removed and no space takes their place: "A +" and "B" on two lines become "A +B".
    // The last two characters are the Unicode line and paragraph separators.
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    text.remove(QChar(0x2028));
    text.remove(QChar(0x2029));
    return text;
}

// The pages are built empty and filled by Prepare. A null report leaves the field and variable
// lists empty; a null data set makes Prepare list the data sets of the report's dictionary instead
// of a single one.
TRMFormExpressionBuilder::TRMFormExpressionBuilder(TRMReport* dictionaryReport, TRMDataset* dataSet, bool isScript,
                                                   QWidget* parent)
    : QDialog(parent), report_(dictionaryReport), dataSet_(dataSet), isScript_(isScript)
{
    setObjectName(QStringLiteral("RMFormExpressionBuilder"));
    setWindowTitle(QStringLiteral("表达式编辑器"));
    resize(452, 322);
    auto* column = new QVBoxLayout(this);
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    column->addWidget(PageControl1);
    BuildExpressionPage();
    BuildDatabasePage();
    BuildVariablePage();
    BuildFunctionPage();
    BuildArgumentPage();
    PageControl1->setCurrentWidget(TabSheetExpr);
}

TRMFormExpressionBuilder::~TRMFormExpressionBuilder() = default;

void TRMFormExpressionBuilder::BuildExpressionPage()
{
    TabSheetExpr = new QWidget(PageControl1);
    TabSheetExpr->setObjectName(QStringLiteral("TabSheetExpr"));
    auto* column = new QVBoxLayout(TabSheetExpr);
    defaultHeading_ = QStringLiteral("表达式");
    lblHeading = new QLabel(defaultHeading_, TabSheetExpr);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    edtExpression = new TWordWrapEdit(TabSheetExpr);
    edtExpression->setObjectName(QStringLiteral("edtExpression"));
    InsertGroupBox = new QGroupBox(QStringLiteral("插入"), TabSheetExpr);
    InsertGroupBox->setObjectName(QStringLiteral("InsertGroupBox"));
    auto* grid = new QGridLayout(InsertGroupBox);
    btnInsertDataField = NewButton(QStringLiteral("btnInsertDataField"), QStringLiteral("字段(&D)..."), InsertGroupBox);
    btnInsertVariable = NewButton(QStringLiteral("btnInsertVariable"), QStringLiteral("变量(&V)..."), InsertGroupBox);
    btnInsertFunction = NewButton(QStringLiteral("btnInsertFunction"), QStringLiteral("函数(&F)..."), InsertGroupBox);
    grid->addWidget(btnInsertDataField, 0, 0, 1, 3);
    grid->addWidget(btnInsertVariable, 1, 0, 1, 3);
    grid->addWidget(btnInsertFunction, 2, 0, 1, 3);
    static const char* const operators[] = {"+", "-", "*", "/", "=", "<", ">", "<>", "<=", ">=", "Not", "And", "Or"};
    int index = 0;
    for (const char* op : operators) {
        const QString caption = QString::fromLatin1(op);
        QPushButton* button = NewButton(QStringLiteral("btnOperator%1").arg(index), caption, InsertGroupBox);
        // Five operators to a row, starting at column 3 because the insert buttons span columns 0
        // to 2. Index 7, "<>", lands in row 1, column 5.
        grid->addWidget(button, index / 5, 3 + index % 5);
        // The caption is captured by value because it ends with the loop pass. The spaces around
        // it keep words such as And apart from the names beside them.
        connect(button, &QPushButton::clicked, this,
                [this, caption] { Insert(QLatin1Char(' ') + caption + QLatin1Char(' ')); });
        ++index;
    }
    btnClearExpr = NewButton(QStringLiteral("btnClearExpr"), QStringLiteral("清除"), TabSheetExpr);
    Button3 = NewButton(QStringLiteral("Button3"), QStringLiteral("校验"), TabSheetExpr);
    btnOK = NewButton(QStringLiteral("btnOK"), QStringLiteral("确认"), TabSheetExpr);
    btnCancel = NewButton(QStringLiteral("btnCancel"), QStringLiteral("取消"), TabSheetExpr);
    column->addWidget(lblHeading);
    column->addWidget(edtExpression, 1);
    column->addWidget(InsertGroupBox);
    auto* buttons = ButtonRow({btnClearExpr, Button3, btnOK, btnCancel});
    column->addLayout(buttons);
    PageControl1->addWidget(TabSheetExpr);

    // These three buttons just switch the page. The lists were filled by Prepare and keep their
    // selection between visits.
    connect(btnInsertDataField, &QPushButton::clicked, this, [this] { PageControl1->setCurrentWidget(TabSheetDatabase); });
    connect(btnInsertVariable, &QPushButton::clicked, this, [this] { PageControl1->setCurrentWidget(TabSheetVal); });
    connect(btnInsertFunction, &QPushButton::clicked, this, [this] { PageControl1->setCurrentWidget(TabSheetFunc); });
    connect(btnClearExpr, &QPushButton::clicked, this, [this] {
        edtExpression->clear();
        edtExpression->setFocus();
    });
    // Goes through ExpressionOK and not straight to accept, because this page also edits a single
    // argument while frames_ holds outer calls.
    connect(btnOK, &QPushButton::clicked, this, [this] { ExpressionOK(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { ExpressionCancel(); });
}

void TRMFormExpressionBuilder::BuildDatabasePage()
{
    TabSheetDatabase = new QWidget(PageControl1);
    TabSheetDatabase->setObjectName(QStringLiteral("TabSheetDatabase"));
    auto* column = new QVBoxLayout(TabSheetDatabase);
    auto* group = new QGroupBox(QStringLiteral("插入字段"), TabSheetDatabase);
    group->setObjectName(QStringLiteral("DatafieldGB"));
    auto* grid = new QGridLayout(group);
    auto* datasetLabel = new QLabel(QStringLiteral("表:"), group);
    datasetLabel->setObjectName(QStringLiteral("DatasetLabel"));
    auto* fieldLabel = new QLabel(QStringLiteral("字段:"), group);
    fieldLabel->setObjectName(QStringLiteral("DatafieldLabel"));
    lstDatasets = NewList(QStringLiteral("lstDatasets"), group);
    lstFields = NewList(QStringLiteral("lstFields"), group);
    grid->addWidget(datasetLabel, 0, 0);
    grid->addWidget(fieldLabel, 0, 1);
    grid->addWidget(lstDatasets, 1, 0);
    grid->addWidget(lstFields, 1, 1);
    column->addWidget(group, 1);
    chkUseTableName = new QCheckBox(QStringLiteral("使用表名"), TabSheetDatabase);
    chkUseTableName->setObjectName(QStringLiteral("chkUseTableName"));
    // Merely a starting value: RunBuilder sets the box to its caller's choice before the dialog
    // opens and reads it back afterwards.
    chkUseTableName->setChecked(true);
    btnDataFieldOK = NewButton(QStringLiteral("btnDataFieldOK"), QStringLiteral("确认"), TabSheetDatabase);
    DataFieldCancelBtn = NewButton(QStringLiteral("DataFieldCancelBtn"), QStringLiteral("取消"), TabSheetDatabase);
    auto* row = ButtonRow({btnDataFieldOK, DataFieldCancelBtn});
    row->insertWidget(0, chkUseTableName);
    column->addLayout(row);
    PageControl1->addWidget(TabSheetDatabase);

    // The field list follows the chosen data set. Prepare blocks this signal while it rebuilds the
    // list and then calls FillFields itself.
    connect(lstDatasets, &QListWidget::currentRowChanged, this, [this] { FillFields(); });
    connect(lstFields, &QListWidget::itemDoubleClicked, this, [this] { DataFieldOK(); });
    connect(btnDataFieldOK, &QPushButton::clicked, this, [this] { DataFieldOK(); });
    connect(DataFieldCancelBtn, &QPushButton::clicked, this, [this] { ShowExpressionPage(); });
}

void TRMFormExpressionBuilder::BuildVariablePage()
{
    TabSheetVal = new QWidget(PageControl1);
    TabSheetVal->setObjectName(QStringLiteral("TabSheetVal"));
    auto* column = new QVBoxLayout(TabSheetVal);
    auto* group = new QGroupBox(QStringLiteral("插入变量"), TabSheetVal);
    group->setObjectName(QStringLiteral("SelectVariableGroupBox"));
    auto* row = new QHBoxLayout(group);
    lstVariableFolder = NewList(QStringLiteral("lstVariableFolder"), group);
    lstVariables = NewList(QStringLiteral("lstVariables"), group);
    row->addWidget(lstVariableFolder);
    row->addWidget(lstVariables);
    column->addWidget(group, 1);
    btnVariableOK = NewButton(QStringLiteral("btnVariableOK"), QStringLiteral("确认"), TabSheetVal);
    btnVariableCancel = NewButton(QStringLiteral("btnVariableCancel"), QStringLiteral("取消"), TabSheetVal);
    column->addLayout(ButtonRow({btnVariableOK, btnVariableCancel}));
    PageControl1->addWidget(TabSheetVal);

    connect(lstVariableFolder, &QListWidget::currentRowChanged, this, [this] { FillVariables(); });
    connect(lstVariables, &QListWidget::itemDoubleClicked, this, [this] { VariableOK(); });
    connect(btnVariableOK, &QPushButton::clicked, this, [this] { VariableOK(); });
    // Leaves the page without touching the expression.
    connect(btnVariableCancel, &QPushButton::clicked, this, [this] { ShowExpressionPage(); });
}

void TRMFormExpressionBuilder::BuildFunctionPage()
{
    TabSheetFunc = new QWidget(PageControl1);
    TabSheetFunc->setObjectName(QStringLiteral("TabSheetFunc"));
    auto* column = new QVBoxLayout(TabSheetFunc);
    auto* group = new QGroupBox(QStringLiteral("选择函数"), TabSheetFunc);
    group->setObjectName(QStringLiteral("FunctionGroupBox"));
    auto* grid = new QGridLayout(group);
    TreeViewFunctions = new QTreeWidget(group);
    TreeViewFunctions->setObjectName(QStringLiteral("TreeViewFunctions"));
    TreeViewFunctions->setHeaderHidden(true);
    lstFunc = NewList(QStringLiteral("lstFunc"), group);
    FuncName = new QLabel(group);
    FuncName->setObjectName(QStringLiteral("FuncName"));
    FuncDescription = new QLabel(group);
    FuncDescription->setObjectName(QStringLiteral("FuncDescription"));
    FuncDescription->setWordWrap(true);
    grid->addWidget(TreeViewFunctions, 0, 0);
    grid->addWidget(lstFunc, 0, 1);
    grid->addWidget(FuncName, 1, 0, 1, 2);
    grid->addWidget(FuncDescription, 2, 0, 1, 2);
    column->addWidget(group, 1);
    btnFunctionOK = NewButton(QStringLiteral("btnFunctionOK"), QStringLiteral("继续"), TabSheetFunc);
    btnFunctionCancel = NewButton(QStringLiteral("btnFunctionCancel"), QStringLiteral("取消"), TabSheetFunc);
    column->addLayout(ButtonRow({btnFunctionOK, btnFunctionCancel}));
    PageControl1->addWidget(TabSheetFunc);

    // Choosing a category refills lstFunc, and FillFunctions then also updates the description, so
    // the labels follow the tree as well as the list.
    connect(TreeViewFunctions, &QTreeWidget::currentItemChanged, this, [this] { FillFunctions(); });
    connect(lstFunc, &QListWidget::currentRowChanged, this, [this] { ShowFunctionDescription(); });
    connect(lstFunc, &QListWidget::itemDoubleClicked, this, [this] { FunctionOK(); });
    connect(btnFunctionOK, &QPushButton::clicked, this, [this] { FunctionOK(); });
    connect(btnFunctionCancel, &QPushButton::clicked, this, [this] { ShowExpressionPage(); });
}

void TRMFormExpressionBuilder::BuildArgumentPage()
{
    TabSheetFuncParam = new QWidget(PageControl1);
    TabSheetFuncParam->setObjectName(QStringLiteral("TabSheetFuncParam"));
    auto* column = new QVBoxLayout(TabSheetFuncParam);
    auto* group = new QGroupBox(QStringLiteral("输入参数"), TabSheetFuncParam);
    group->setObjectName(QStringLiteral("GroupBox6"));
    auto* inner = new QVBoxLayout(group);
    CopyFuncName = new QLabel(group);
    CopyFuncName->setObjectName(QStringLiteral("CopyFuncName"));
    CopyFuncDescription = new QLabel(group);
    CopyFuncDescription->setObjectName(QStringLiteral("CopyFuncDescription"));
    CopyFuncDescription->setWordWrap(true);
    FuncParamSB = new QScrollArea(group);
    FuncParamSB->setObjectName(QStringLiteral("FuncParamSB"));
    // FunctionOK places the rows at fixed positions and sizes their container itself. The scroll
    // box has to keep that size, or long argument lists could not be scrolled.
    FuncParamSB->setWidgetResizable(false);
    inner->addWidget(CopyFuncName);
    inner->addWidget(CopyFuncDescription);
    inner->addWidget(FuncParamSB, 1);
    column->addWidget(group, 1);
    btnFuncParamOk = NewButton(QStringLiteral("btnFuncParamOk"), QStringLiteral("确认"), TabSheetFuncParam);
    btnFuncArgCancel = NewButton(QStringLiteral("btnFuncArgCancel"), QStringLiteral("取消"), TabSheetFuncParam);
    column->addLayout(ButtonRow({btnFuncParamOk, btnFuncArgCancel}));
    PageControl1->addWidget(TabSheetFuncParam);

    connect(btnFuncParamOk, &QPushButton::clicked, this, [this] { FuncParamOK(); });
    // Drops the rows of the current call alone. Outer calls wait in frames_, so inside a nested
    // argument this leads back to that argument's text.
    connect(btnFuncArgCancel, &QPushButton::clicked, this, [this] {
        ClearArguments();
        ShowExpressionPage();
    });
}

void TRMFormExpressionBuilder::Prepare(const QString& heading, const QString& expression)
{
    // An empty heading keeps the caption the page was built with.
    if (!heading.isEmpty()) {
        defaultHeading_ = heading;
        lblHeading->setText(heading);
    }
    edtExpression->setPlainText(expression);
    // With the whole text selected, typing or a first Insert replaces the old expression unless
    // the user moves the cursor beforehand.
    edtExpression->selectAll();

    {
        // Blocked while the list is rebuilt, so that FillFields runs once, after the final row is
        // chosen. The variable folders and the function tree below follow the same pattern.
        const QSignalBlocker hold(lstDatasets);
        lstDatasets->clear();
        // A given data set is the only one offered. Its text has the form owner.name, which
        // FillFields hands to the dictionary to find the fields.
        if (dataSet_ != nullptr) {
            const QString owner = dataSet_->Owner() != nullptr ? dataSet_->Owner()->Name() : QString();
            lstDatasets->addItem(owner + QLatin1Char('.') + dataSet_->Name());
        } else if (report_ != nullptr) {
            platform::TStringList datasets;
            report_->Dictionary()->GetDataSets(datasets);
            for (int i = 0; i < datasets.Count(); ++i)
                lstDatasets->addItem(datasets.Strings(i));
        }
        // Opens at the data set used last, if it is still listed, otherwise at the first one.
        const QList<QListWidgetItem*> last =
            lstDatasets->findItems(RMLastDataSetName(), Qt::MatchExactly);
        if (!last.isEmpty())
            lstDatasets->setCurrentItem(last.first());
        else if (lstDatasets->count() > 0)
            lstDatasets->setCurrentRow(0);
    }
    FillFields();

    {
        const QSignalBlocker hold(lstVariableFolder);
        lstVariableFolder->clear();
        if (report_ != nullptr) {
            platform::TStringList categories;
            report_->Dictionary()->GetCategoryList(categories);
            for (int i = 0; i < categories.Count(); ++i)
                lstVariableFolder->addItem(categories.Strings(i));
        }
        // Added even without a report, so the list has at least one item and item(0) below exists.
        lstVariableFolder->addItem(kSystemFolder);
        const QList<QListWidgetItem*> last = lstVariableFolder->findItems(RMLastVariableFolder(), Qt::MatchExactly);
        lstVariableFolder->setCurrentItem(last.isEmpty() ? lstVariableFolder->item(0) : last.first());
    }
    FillVariables();

    {
        const QSignalBlocker hold(TreeViewFunctions);
        TreeViewFunctions->clear();
        auto* root = new QTreeWidgetItem(TreeViewFunctions, QStringList{kAllFunctions});
        QStringList categories;
        // Each category is taken once, in whichever library it turns up, and sorted afterwards so
        // that the tree does not depend on the library order.
        for (const TRMFunctionDesc* function : AllFunctions())
            if (!categories.contains(function->Category))
                categories << function->Category;
        categories.sort();
        // The root takes ownership of the new item, so no pointer needs to be kept.
        for (const QString& category : categories)
            new QTreeWidgetItem(root, QStringList{category});
        TreeViewFunctions->expandAll();
        // Starts with all functions shown. The signal is still blocked here, hence the direct call
        // to FillFunctions below.
        TreeViewFunctions->setCurrentItem(root);
    }
    FillFunctions();
    ShowExpressionPage();
}

std::vector<const TRMFunctionDesc*> TRMFormExpressionBuilder::AllFunctions() const
{
    // The shared libraries come before the report's own. FunctionOK and ShowFunctionDescription
    // stop at the first match by name, so a report function with the name of a shared one is
    // hidden by it. Callers use the pointers at once and keep copied texts, not the pointers.
    std::vector<const TRMFunctionDesc*> functions;
    for (int i = 0; i < RMFunctionLibraryCount(); ++i)
        for (const TRMFunctionDesc& function : RMFunctionLibraryItem(i)->FunctionList())
            functions.push_back(&function);
    if (report_ != nullptr && report_->FunctionLibrary() != nullptr)
        for (const TRMFunctionDesc& function : report_->FunctionLibrary()->FunctionList())
            functions.push_back(&function);
    return functions;
}

void TRMFormExpressionBuilder::FillFields()
{
    // Cleared before the checks, so a missing data set or report leaves no fields of an earlier
    // choice behind.
    lstFields->clear();
    const QListWidgetItem* dataset = lstDatasets->currentItem();
    if (dataset == nullptr || report_ == nullptr)
        return;
    platform::TStringList fields;
    report_->Dictionary()->GetDataSetFields(dataset->text(), fields);
    for (int i = 0; i < fields.Count(); ++i)
        lstFields->addItem(fields.Strings(i));
}

void TRMFormExpressionBuilder::FillVariables()
{
    lstVariables->clear();
    const QListWidgetItem* folder = lstVariableFolder->currentItem();
    if (folder == nullptr)
        return;
    if (report_ == nullptr)
        return;
    if (folder->text() == kSystemFolder) {
        // The system entries and report variables, as the field dialog lists them.
        TRMFieldSources sources;
        sources.Names << kSystemFolder;
        // VariableOK goes by the row number in this list, so the entries must stay in the order
        // they arrive and not be sorted.
        for (const TRMFieldEntry& entry : RMFieldEntries(*report_, sources, 0))
            lstVariables->addItem(entry.Text);
        return;
    }
    platform::TStringList variables;
    report_->Dictionary()->GetVariablesList(folder->text(), variables);
    for (int i = 0; i < variables.Count(); ++i)
        lstVariables->addItem(variables.Strings(i));
}

void TRMFormExpressionBuilder::FillFunctions()
{
    // Filling and choosing the first row would each report a change; the description is brought up
    // to date once, at the end.
    const QSignalBlocker hold(lstFunc);
    lstFunc->clear();
    const QTreeWidgetItem* node = TreeViewFunctions->currentItem();
    if (node != nullptr) {
        QStringList names;
        // The root stands for all categories. Below it, functions are matched by category name
        // without regard to case.
        const bool all = node->text(0) == kAllFunctions;
        for (const TRMFunctionDesc* function : AllFunctions())
            if (all || function->Category.compare(node->text(0), Qt::CaseInsensitive) == 0)
                names << function->FuncName;
        names.sort();
        lstFunc->addItems(names);
        if (lstFunc->count() > 0)
            lstFunc->setCurrentRow(0);
    }
    // Called even when the list is empty, so that the labels do not keep describing an earlier
    // function.
    ShowFunctionDescription();
}

void TRMFormExpressionBuilder::ShowFunctionDescription()
{
    FuncName->clear();
    FuncDescription->clear();
    const QListWidgetItem* item = lstFunc->currentItem();
    if (item == nullptr)
        return;
    for (const TRMFunctionDesc* function : AllFunctions())
        if (function->FuncName == item->text()) {
            // A description may hold a heading and a text parted by a bar: "Abs(X)|Absolute value"
            // puts "Abs(X)" in FuncName and the rest below it. Without a bar the whole text is the
            // description and FuncName stays empty, which FunctionOK allows for.
            const qsizetype bar = function->Description.indexOf(QLatin1Char('|'));
            if (bar >= 0) {
                FuncName->setText(function->Description.left(bar));
                FuncDescription->setText(function->Description.mid(bar + 1, 1000));
            } else {
                FuncDescription->setText(function->Description.left(1000));
            }
            return;
        }
}

void TRMFormExpressionBuilder::ShowExpressionPage()
{
    PageControl1->setCurrentWidget(TabSheetExpr);
    edtExpression->setFocus();
}

void TRMFormExpressionBuilder::Insert(const QString& text)
{
    // textCursor gives a copy, so the edit's own caret moves only when the copy is set back.
    // insertText replaces a selection if there is one, and afterwards the caret stands behind the
    // new text.
    QTextCursor cursor = edtExpression->textCursor();
    cursor.insertText(text);
    edtExpression->setTextCursor(cursor);
    ShowExpressionPage();
}

void TRMFormExpressionBuilder::DataFieldOK()
{
    const QListWidgetItem* dataset = lstDatasets->currentItem();
    if (dataset == nullptr)
        return;
    // Remembered even when no field is chosen, so the next builder opens at this data set.
    RMLastDataSetName() = dataset->text();
    const QListWidgetItem* field = lstFields->currentItem();
    // OK without a field returns to the expression and inserts nothing.
    if (field == nullptr) {
        ShowExpressionPage();
        return;
    }
    // With the box checked, field Price of Shop.Orders gives Shop.Orders."Price"; unchecked, just
    // "Price" in its quotes.
    const QString reference = (chkUseTableName->isChecked() ? dataset->text() + QLatin1Char('.') : QString()) +
                              QLatin1Char('"') + field->text() + QLatin1Char('"');
    // No quoting rule lets such a name stand in a reference.
    if (HoldsReferenceBreakers(dataset->text()) || HoldsReferenceBreakers(field->text())) {
        // The page stays open after the refusal, so another field can be picked and the expression
        // is unchanged.
        RMRefuseFieldReference(reference);
        return;
    }
    // An expression takes [Shop.Orders."Price"], a script takes GetValue('Shop.Orders."Price"').
    Insert(isScript_ ? RMScriptGetValue(reference) : QLatin1Char('[') + reference + QLatin1Char(']'));
}

void TRMFormExpressionBuilder::VariableOK()
{
    const QListWidgetItem* folder = lstVariableFolder->currentItem();
    const int row = lstVariables->currentRow();
    // Nothing chosen means nothing to insert, and the page stays open.
    if (folder == nullptr || row < 0)
        return;
    RMLastVariableFolder() = folder->text();
    QString text = lstVariables->item(row)->text();
    // For these rows the shown text is replaced by the name that belongs to the row: row 9 is
    // still looked up, row 10 keeps its own text.
    if (folder->text() == kSystemFolder && row < kSystemVariableCount)
        text = RMSystemVariableName(row);
    // A script gets the bare name; an expression gets brackets where RMBracketName finds the name
    // needs them.
    Insert(isScript_ ? text : RMBracketName(text));
}

void TRMFormExpressionBuilder::FunctionOK()
{
    const QListWidgetItem* item = lstFunc->currentItem();
    if (item == nullptr)
        return;
    // Kept as a member because FuncParamOK composes the call later, after the arguments page has
    // been filled in.
    function_ = item->text();
    QString parameters;
    for (const TRMFunctionDesc* function : AllFunctions())
        if (function->FuncName == function_) {
            parameters = function->FuncPara;
            break;
        }
    // A function without parameters goes in at once as a plain name, without parentheses, and the
    // arguments page is skipped.
    if (parameters.isEmpty()) {
        Insert(isScript_ ? function_ : RMBracketName(function_));
        return;
    }
    // Rows of an earlier call must go before new ones are added, or arguments_ would mix the two.
    ClearArguments();
    CopyFuncName->setText(FuncName->text().isEmpty() ? function_ : FuncName->text());
    CopyFuncDescription->setText(FuncDescription->text());
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("FuncParamRows"));
    // At least 200 wide, so the controls keep a usable size in a narrow scroll box. At 200 the
    // field runs from 10 to 150 and the button from 160 to 180.
    const int width = std::max(200, FuncParamSB->viewport()->width());
    const QStringList bands = DataBandEntries();
    // Each character of FuncPara stands for one argument: "NC" gives a number field with its
    // button, then a band combo.
    for (int i = 0; i < parameters.size(); ++i) {
        TArgumentRow row;
        row.Type = parameters[i].toUpper();
        auto* label = new QLabel(QStringLiteral("参数 %1：%2").arg(i + 1).arg(ArgumentTypeText(row.Type)), rows);
        label->setObjectName(QStringLiteral("lblArgument%1").arg(i));
        label->move(10, kRowHeight * i);
        if (row.Type == u'C') {
            row.Combo = new QComboBox(rows);
            row.Combo->setObjectName(QStringLiteral("cmbArgument%1").arg(i));
            // Index 0 stands for no band; FuncParamOK turns it into an empty argument.
            row.Combo->addItem(kNone);
            row.Combo->addItems(bands);
            row.Combo->setGeometry(10, kRowHeight * i + 15, width - 60, 21);
        } else {
            row.Edit = new QLineEdit(rows);
            row.Edit->setObjectName(QStringLiteral("edtArgument%1").arg(i));
            row.Edit->setGeometry(10, kRowHeight * i + 15, width - 60, 21);
            auto* more = NewButton(QStringLiteral("btnArgument%1").arg(i), QStringLiteral("..."), rows);
            more->setGeometry(width - 40, kRowHeight * i + 15, 20, 20);
            // The button carries the index of its row. That stays right because arguments_ is only
            // appended to, or dropped and restored as a whole.
            connect(more, &QPushButton::clicked, this, [this, i] { OpenArgumentBuilder(i); });
        }
        arguments_.push_back(row);
    }
    // The fixed positions give the container no size of its own. Three arguments make it 120 high.
    rows->resize(width, kRowHeight * int(parameters.size()));
    // From here on the scroll box owns the rows, until takeWidget hands them back.
    FuncParamSB->setWidget(rows);
    PageControl1->setCurrentWidget(TabSheetFuncParam);
}

void TRMFormExpressionBuilder::ClearArguments()
{
    // The entries point to controls inside the rows, so they go before the widget is deleted.
    // takeWidget returns null when the box is empty, and deleting null does nothing.
    arguments_.clear();
    delete FuncParamSB->takeWidget();
}

void TRMFormExpressionBuilder::FuncParamOK()
{
    // An argument left empty keeps its place between the commas: "Price" followed by an empty
    // field gives F(Price,).
    QStringList texts;
    for (const TArgumentRow& row : arguments_) {
        if (row.Edit != nullptr) {
            texts << row.Edit->text();
        } else {
            const QString chosen = row.Combo->currentText();
            // "Band1 (Master Data)" is cut back to "Band1".
            texts << (row.Combo->currentIndex() > 0 ? chosen.left(chosen.indexOf(QStringLiteral(" ("))) : QString());
        }
    }
    // The texts must be read before this, since it deletes the controls they come from. function_
    // is untouched and still names the call.
    ClearArguments();
    // A call holds "(" and goes in as it stands.
    Insert(function_ + QLatin1Char('(') + texts.join(QLatin1Char(',')) + QLatin1Char(')'));
}

void TRMFormExpressionBuilder::OpenArgumentBuilder(int row)
{
    // Saves everything the nested round will overwrite: heading, text, selection, function name,
    // labels and argument rows. Arguments can nest to further levels, with one frame for each open
    // one.
    TFrame frame;
    frame.Heading = lblHeading->text();
    frame.Text = edtExpression->toPlainText();
    frame.Anchor = edtExpression->textCursor().anchor();
    frame.Position = edtExpression->textCursor().position();
    // Takes the rows out of the scroll box. Left there, they would be deleted by ClearArguments as
    // soon as a function is chosen for the argument.
    frame.Rows = FuncParamSB->takeWidget();
    frame.Arguments = std::move(arguments_);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    arguments_.clear();
    frame.Function = function_;
    frame.CopyName = CopyFuncName->text();
    frame.CopyDescription = CopyFuncDescription->text();
    // Only rows with an edit have the button that leads here, so the pointer is set. It stays
    // valid because the rows are kept alive in the frame.
    frame.Target = frame.Arguments[size_t(row)].Edit;
    // The rows wait outside the scroll box while the argument's builder runs.
    frame.Rows->setParent(this);
    // As children of the dialog, the waiting rows are deleted with it if it goes away while an
    // argument is still open.
    frame.Rows->hide();
    lblHeading->setText(QStringLiteral("第 %1 个参数：%2").arg(row + 1).arg(frame.Function));
    // From here on the one expression edit holds the argument's text; the outer expression exists
    // only in the frame.
    edtExpression->setPlainText(frame.Target->text());
    edtExpression->selectAll();
    // The frame is moved from here, so its Function and Target had to be read above.
    frames_.push_back(std::move(frame));
    ShowExpressionPage();
}

void TRMFormExpressionBuilder::CloseArgumentBuilder(bool accepted)
{
    // Read before the outer text is put back into the same edit. Line breaks are taken out because
    // the argument goes into a single-line field.
    const QString result = RMJoinLines(edtExpression->toPlainText());
    // frames_ must not be empty here; ExpressionOK and ExpressionCancel check that before they
    // call.
    TFrame frame = std::move(frames_.back());
    frames_.pop_back();
    ClearArguments();
    lblHeading->setText(frame.Heading);
    edtExpression->setPlainText(frame.Text);
    // Setting the text resets the caret, so the selection is rebuilt in two steps, anchor first
    // and position second. This keeps its direction: anchor 8 and position 3 come back as a
    // selection made backwards.
    QTextCursor cursor = edtExpression->textCursor();
    cursor.setPosition(frame.Anchor);
    cursor.setPosition(frame.Position, QTextCursor::KeepAnchor);
    edtExpression->setTextCursor(cursor);
    function_ = frame.Function;
    arguments_ = std::move(frame.Arguments);
    CopyFuncName->setText(frame.CopyName);
    CopyFuncDescription->setText(frame.CopyDescription);
    // The scroll box takes the rows over again. They were hidden while they waited and have to be
    // shown explicitly.
    FuncParamSB->setWidget(frame.Rows);
    frame.Rows->show();
    PageControl1->setCurrentWidget(TabSheetFuncParam);
    // A cancelled argument keeps the text it had before its builder was opened.
    if (accepted)
        frame.Target->setText(result);
    // A negative length selects from the end to the start, which puts the caret at position 0, so
    // a long argument shows its beginning.
    frame.Target->setSelection(frame.Target->text().size(), -frame.Target->text().size());
    frame.Target->setFocus();
}

void TRMFormExpressionBuilder::ExpressionOK()
{
    // The innermost open argument is closed first. With two frames waiting, two confirmations lead
    // back to the outer calls and the third accepts the dialog.
    if (!frames_.empty())
        CloseArgumentBuilder(true);
    else
        accept();
}

void TRMFormExpressionBuilder::ExpressionCancel()
{
    // Gives up just the argument being edited; the dialog itself is rejected once no outer call is
    // waiting.
    if (!frames_.empty())
        CloseArgumentBuilder(false);
    else
        reject();
}

QString TRMFormExpressionBuilder::Expression() const
{
    // The edit may wrap or break the text over several lines, but callers get it as a single line.
    return RMJoinLines(edtExpression->toPlainText());
}

namespace {

bool RunBuilder(TRMReport* report, TRMDataset* dataSet, const QString& heading, QString& expression,
                QWidget* parent, bool isScript, bool& useTableName)
{
    TRMFormExpressionBuilder builder(report, dataSet, isScript, parent);
    // The box is set before the dialog opens and read back after it closes, so a changed choice
    // reaches the caller even when the expression is cancelled.
    builder.chkUseTableName->setChecked(useTableName);
    builder.Prepare(heading, expression);
    const bool accepted = platform::Prompts().ExecDialog(builder) == QDialog::Accepted;
    useTableName = builder.chkUseTableName->isChecked();
    // A cancel empties the caller's text, so a caller that needs the old expression has to keep
    // its own copy or check the result.
    expression = accepted ? builder.Expression() : QString();
    return accepted;
}

} // namespace

bool RMGetExpression(const QString& heading, QString& expression, QWidget* parent, bool isScript)
{
    TRMKelvoraer* designer = RMCurrentDesigner();
    // The table-name choice lives in the designer and is written back below. Without a designer it
    // starts as true and is not kept, and the builder runs without a report, so it offers
    // functions but no fields or variables.
    bool useTableName = designer != nullptr ? designer->UseTableName() : true;
    const bool accepted = RunBuilder(designer != nullptr ? designer->Report() : nullptr, nullptr, heading, expression,
                                     parent, isScript, useTableName);
    if (designer != nullptr)
        designer->SetUseTableName(useTableName);
    return accepted;
}

bool RMGetDataSetExpression(const QString& heading, QString& expression, QWidget* parent, TRMDataset* dataSet,
                            TRMReport* report, bool isScript)
{
    // Starts unchecked, unlike RMGetExpression, and the user's choice ends with this call.
    bool useTableName = false;
    return RunBuilder(report, dataSet, heading, expression, parent, isScript, useTableName);
}

bool RMRunExpressionBuilder(TRMReport& report, QString& expression, bool& useTableName)
{
    // The empty heading keeps the builder's own caption, and false for isScript gives references
    // in brackets. The table-name choice goes back to the caller.
    return RunBuilder(&report, nullptr, QString(), expression, nullptr, false, useTableName);
}

} // namespace zivurozuzidev
