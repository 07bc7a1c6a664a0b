/*
 * Edits a report's variables, field aliases and text styles on three tabs, working on private
 * copies. Fill loads the copies and the controls, the handlers change only the copies, and Apply
 * writes them back once the dialog is accepted. Tree nodes carry the name of their list entry in
 * kKeyRole, so handlers find the entry by name and not by position. Typed expressions and aliases
 * wait behind an edited flag until the field is left, another node is selected or OK is pressed.
 * FBusyFlag is set while code rebuilds or renames items, so that the resulting signals are not
 * taken for user edits.
 */
#include "zivurozuzidev/designer/dialogs/dictionary_form.h"

#include "platform/graphics/colors.h"
#include "platform/graphics/font.h"
#include "platform/runtime/string_list.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/named_items.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/styles.h"
#include "zivurozuzidev/designer/dialogs/dialog_parts.h"
#include "zivurozuzidev/designer/dialogs/display_format_form.h"
#include "zivurozuzidev/designer/dialogs/expression_builder.h"
#include "zivurozuzidev/designer/dialogs/insert_fields_form.h"
#include "zivurozuzidev/designer/window/designer_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zivurozuzidev {

// The style preview: the window colour in a grey frame, the chosen style's
// fill inside and a sample in its font and alignments.
class TStylePreview : public QWidget {
public:
    explicit TStylePreview(TRMDictionaryForm& form) : form_(form) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Base));
        painter.setPen(QColor(0x80, 0x80, 0x80));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        // The style is looked up again at each paint, so the preview holds no pointer that could
        // outlive a deleted style. Without a style only the framed background is drawn.
        const TRMTextStyle* style = form_.CurrentStyle();
        if (style == nullptr)
            return;
        const QRect inside = rect().adjusted(1, 1, -1, -1);
        if (style->FillColor() != platform::clNone)
            painter.fillRect(inside, platform::ColorToQColor(style->FillColor()));
        const platform::TFont& font = *style->Font();
        QFont shown(font.Name());
        // The sign of the height is dropped, so -12 and 12 both give 12 pixels; the lower bound of
        // 1 is there because Qt rejects a pixel size of 0.
        shown.setPixelSize(std::max(1, std::abs(font.Height())));
        shown.setBold(font.Style() & platform::fsBold);
        shown.setItalic(font.Style() & platform::fsItalic);
        shown.setUnderline(font.Style() & platform::fsUnderline);
        painter.setFont(shown);
        painter.setPen(platform::ColorToQColor(style->Font()->Color()));
        const Qt::Alignment h[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
        const Qt::Alignment v[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
        // The clamps keep the array indexes in range, 0 to 3 and 0 to 2, whatever alignment value
        // the style holds.
        painter.drawText(inside, int(h[std::clamp(int(style->HAlign()), 0, 3)] | v[std::clamp(int(style->VAlign()), 0, 2)]),
                         QStringLiteral("AaBb 示例"));
    }

private:
    TRMDictionaryForm& form_;
};

namespace {

const QString kNone = QStringLiteral("[无]");
// The entry's name as stored in the list. Placeholder nodes and the root of the alias tree have
// none, and a null value here is how the code recognises them.
constexpr int kKeyRole = Qt::UserRole;
// Set on a field node of the alias tree when the field is excluded from lists.
constexpr int kExcludedRole = Qt::UserRole + 1;
// Set on dataset nodes of the alias tree, which tells them from the root and from fields.
constexpr int kDataSetRole = Qt::UserRole + 2;

// A category is a top-level node whose key starts with a space. The "[无]" placeholder is top-level
// too, but its missing key reads as an empty string and fails the test.
bool IsCategoryNode(const QTreeWidgetItem* node)
{
    return node != nullptr && node->parent() == nullptr && node->data(0, kKeyRole).toString().startsWith(u' ');
}

QString ShownName(const QString& name, const QString& alias)
{
    return alias.isEmpty() ? name : name + QStringLiteral(" {") + alias + QLatin1Char('}');
}

// The text between "{" and "}", else the whole text.
QString AliasOf(const QString& text)
{
    // The first opening and the last closing brace are taken, so braces inside an alias survive:
    // "x {a{b}c}" gives "a{b}c".
    const qsizetype open = text.indexOf(u'{');
    const qsizetype close = text.lastIndexOf(u'}');
    return open >= 0 && close > open ? text.mid(open + 1, close - open - 1) : text;
}

// Builds the list name of a field, such as Orders."Total". Dataset entries are stored under the
// bare dataset name, so the quote is what tells the two kinds of entry apart.
QString FieldKey(const QString& dataset, const QString& field)
{
    return dataset + QStringLiteral(".\"") + field + QLatin1Char('"');
}

} // namespace

// Splits a variable's value into dataset and field. On false both outputs are left untouched. A
// true result shows only that the text has the right shape: "3.14" splits into "3" and "14", so
// the caller still has to look the names up.
bool RMSplitFieldValue(const QString& value, QString& dataset, QString& field)
{
    if (value.size() > 2 && value.endsWith(u'"')) {
        // The quoted form is tried first because the field may itself contain dots. For
        // Orders."Total", 14 characters long, the search from index 12 finds the opening quote at
        // 7, the dot is at 6, and the parts are left(6) and mid(8, 5).
        const qsizetype open = value.lastIndexOf(u'"', value.size() - 2);
        if (open > 1 && value.at(open - 1) == u'.') {
            dataset = value.left(open - 1);
            field = value.mid(open + 1, value.size() - open - 2);
            return true;
        }
    }
    // The plain form splits at the last dot, so a.b.c gives dataset "a.b" and field "c". The field
    // is cut to 255 characters.
    const qsizetype stop = value.lastIndexOf(u'.');
    if (stop < 0)
        return false;
    dataset = value.left(stop);
    field = value.mid(stop + 1, 255);
    if (field.size() >= 2 && field.startsWith(u'"') && field.endsWith(u'"'))
        field = field.mid(1, field.size() - 2);
    return true;
}

// Returns the message to show when a name cannot be used, or an empty string when it can.
// Duplicates are not checked here; Rename does that against the working list.
QString RMRefusedVariableName(const QString& name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("名称不能为空。");
    for (QChar ch : name)
        if (ch == u'"' || ch == u'[' || ch == u']' || ch == u'\n' || ch == u'\r' || ch == QChar(0x2028)
            || ch == QChar(0x2029))
            return QStringLiteral("名称“%1”含有不能使用的字符（\"、[、] 或换行）。").arg(name);
    return QString();
}

// The working copies start empty; Fill loads them at the end of the constructor.
TRMDictionaryForm::TRMDictionaryForm(TRMReport& report)
    : QDialog(nullptr), report_(report), FVariables(std::make_unique<TRMVariables>(nullptr)),
      FFieldAliases(std::make_unique<TRMVariables>(nullptr)), FStyles(std::make_unique<TRMTextStyles>(&report))
{
    setObjectName(QStringLiteral("RMDictionaryForm"));
    setWindowTitle(QStringLiteral("数据字典"));
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    setFont(font);
    resize(592, 401);
    PageControl1 = RMNamed(new QTabWidget(this), QStringLiteral("PageControl1"));
    const auto button = [this](QWidget* parent, const QString& name, const QString& text, const QString& hint) {
        auto* b = RMNamed(new QPushButton(text, parent), name);
        b->setToolTip(hint);
        // Otherwise a focused button of this kind would take the Enter key from the default OK
        // button.
        b->setAutoDefault(false);
        return b;
    };

    // --- variables
    auto* tab1 = RMNamed(new QWidget, QStringLiteral("TabSheet1"));
    PageControl1->addTab(tab1, QStringLiteral("变量"));
    treeVariables = RMNamed(new QTreeWidget(tab1), QStringLiteral("treeVariables"));
    treeVariables->setHeaderHidden(true);
    // Names are edited through Enter, the edit button and new entries.
    treeVariables->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // eventFilter handles Insert, Delete and Enter pressed on this tree.
    treeVariables->installEventFilter(this);
    btnNewCategory = button(tab1, QStringLiteral("btnNewCategory"), QStringLiteral("目录"), QStringLiteral("新建目录"));
    btnNewVar = button(tab1, QStringLiteral("btnNewVar"), QStringLiteral("变量"), QStringLiteral("新建变量"));
    btnEdit = button(tab1, QStringLiteral("btnEdit"), QStringLiteral("编辑"), QStringLiteral("编辑"));
    btnDel = button(tab1, QStringLiteral("btnDel"), QStringLiteral("删除"), QStringLiteral("删除"));
    cmbDataSets = RMNamed(new QComboBox(tab1), QStringLiteral("cmbDataSets"));
    lstFields = RMNamed(new QListWidget(tab1), QStringLiteral("lstFields"));
    edtExpression = RMNamed(new QLineEdit(tab1), QStringLiteral("edtExpression"));
    btnExpression = button(tab1, QStringLiteral("btnExpression"), QStringLiteral("..."), QString());
    chkExpression = RMNamed(new QCheckBox(QStringLiteral("计算公式"), tab1), QStringLiteral("chkExpression"));
    {
        auto* row = new QHBoxLayout;
        for (QPushButton* b : {btnNewCategory, btnNewVar, btnEdit, btnDel})
            row->addWidget(b);
        row->addStretch(1);
        auto* left = new QVBoxLayout;
        // Each caption's letter takes the focus to its control, and so is
        // drawn underlined instead of as an ampersand.
        auto* variablesLabel = RMNamed(new QLabel(QStringLiteral("变量(&r)"), tab1), QStringLiteral("Label3"));
        variablesLabel->setBuddy(treeVariables);
        left->addWidget(variablesLabel);
        left->addLayout(row);
        left->addWidget(treeVariables, 1);
        auto* expression = new QHBoxLayout;
        expression->addWidget(edtExpression, 1);
        expression->addWidget(btnExpression);
        auto* right = new QVBoxLayout;
        auto* valueLabel = RMNamed(new QLabel(QStringLiteral("值(&l)"), tab1), QStringLiteral("Label4"));
        valueLabel->setBuddy(cmbDataSets);
        right->addWidget(valueLabel);
        right->addWidget(cmbDataSets);
        right->addWidget(lstFields, 1);
        right->addLayout(expression);
        right->addWidget(chkExpression);
        auto* columns = new QHBoxLayout(tab1);
        columns->addLayout(left, 1);
        columns->addLayout(right, 1);
    }

    // --- field aliases
    auto* tab2 = RMNamed(new QWidget, QStringLiteral("TabSheet2"));
    PageControl1->addTab(tab2, QStringLiteral("字段别名"));
    lstAllDataSets = RMNamed(new QListWidget(tab2), QStringLiteral("lstAllDataSets"));
    lstAllDataSets->setSelectionMode(QAbstractItemView::ExtendedSelection);
    btnFieldAddOne = button(tab2, QStringLiteral("btnFieldAddOne"), QStringLiteral(">"), QString());
    btnFieldAddAll = button(tab2, QStringLiteral("btnFieldAddAll"), QStringLiteral(">>"), QString());
    btnFieldDeleteOne = button(tab2, QStringLiteral("btnFieldDeleteOne"), QStringLiteral("<"), QString());
    btnFieldDeleteAll = button(tab2, QStringLiteral("btnFieldDeleteAll"), QStringLiteral("<<"), QString());
    treeFieldAliases = RMNamed(new QTreeWidget(tab2), QStringLiteral("treeFieldAliases"));
    treeFieldAliases->setHeaderHidden(true);
    edtFieldAlias = RMNamed(new QLineEdit(tab2), QStringLiteral("edtFieldAlias"));
    chkFieldNoSelect =
        RMNamed(new QCheckBox(QStringLiteral("从列表中排除字段(&x)"), tab2), QStringLiteral("chkFieldNoSelect"));
    btnPackDictionary = button(tab2, QStringLiteral("btnPackDictionary"), QStringLiteral("压缩数据字典"), QString());
    btnClearDictionary = button(tab2, QStringLiteral("btnClearDictionary"), QStringLiteral("Clear"), QString());
    {
        auto* left = new QVBoxLayout;
        left->addWidget(RMNamed(new QLabel(QStringLiteral("所有数据源"), tab2), QStringLiteral("Label8")));
        left->addWidget(lstAllDataSets, 1);
        auto* middle = new QVBoxLayout;
        middle->addStretch(1);
        for (QPushButton* b : {btnFieldAddOne, btnFieldAddAll, btnFieldDeleteOne, btnFieldDeleteAll})
            middle->addWidget(b);
        middle->addStretch(1);
        auto* group = new QGridLayout;
        auto* appearanceLabel = RMNamed(new QLabel(QStringLiteral("外观(&A)"), tab2), QStringLiteral("GroupBox1"));
        appearanceLabel->setBuddy(treeFieldAliases);
        auto* aliasLabel = RMNamed(new QLabel(QStringLiteral("别名(&l)"), tab2), QStringLiteral("Label2"));
        aliasLabel->setBuddy(edtFieldAlias);
        group->addWidget(appearanceLabel, 0, 0, 1, 2);
        group->addWidget(aliasLabel, 1, 0);
        group->addWidget(edtFieldAlias, 1, 1);
        group->addWidget(chkFieldNoSelect, 2, 0, 1, 2);
        auto* right = new QVBoxLayout;
        right->addWidget(treeFieldAliases, 1);
        right->addLayout(group);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(btnPackDictionary);
        buttons->addWidget(btnClearDictionary);
        right->addLayout(buttons);
        auto* columns = new QHBoxLayout(tab2);
        columns->addLayout(left, 1);
        columns->addLayout(middle);
        columns->addLayout(right, 2);
    }

    // --- styles
    auto* tab3 = RMNamed(new QWidget, QStringLiteral("TabSheet3"));
    PageControl1->addTab(tab3, QStringLiteral("显示格式"));
    trvStyles = RMNamed(new QListWidget(tab3), QStringLiteral("trvStyles"));
    btnAddStyle = button(tab3, QStringLiteral("btnAddStyle"), QStringLiteral("添加"), QStringLiteral("行高&&列宽"));
    btnDeleteStyle = button(tab3, QStringLiteral("btnDeleteStyle"), QStringLiteral("删除"), QStringLiteral("数据源"));
    cmbHAlign = RMNamed(new QComboBox(tab3), QStringLiteral("cmbHAlign"));
    cmbHAlign->addItems({QStringLiteral("左对齐"), QStringLiteral("中间对齐"), QStringLiteral("右对齐"),
                         QStringLiteral("两端对齐")});
    cmbVAlign = RMNamed(new QComboBox(tab3), QStringLiteral("cmbVAlign"));
    cmbVAlign->addItems({QStringLiteral("顶端对齐"), QStringLiteral("垂向中间对齐"), QStringLiteral("底端对齐")});
    Button1 = button(tab3, QStringLiteral("Button1"), QStringLiteral("Font"), QString());
    Button2 = button(tab3, QStringLiteral("Button2"), QStringLiteral("Display Foramt"), QString());
    FBtnFillColor = button(tab3, QStringLiteral("FBtnFillColor"), QStringLiteral("FillColor"), QString());
    PaintBox1 = RMNamed(new TStylePreview(*this), QStringLiteral("PaintBox1"));
    // The preview is created without a parent because its constructor takes only the form; the tab
    // owns it from here.
    PaintBox1->setParent(tab3);
    PaintBox1->setMinimumSize(160, 60);
    {
        auto* left = new QVBoxLayout;
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(btnAddStyle);
        buttons->addWidget(btnDeleteStyle);
        left->addLayout(buttons);
        left->addWidget(trvStyles, 1);
        auto* group = new QGridLayout;
        group->addWidget(RMNamed(new QLabel(QStringLiteral("文字对齐"), tab3), QStringLiteral("GroupBox2")), 0, 0, 1, 2);
        group->addWidget(RMNamed(new QLabel(QStringLiteral("水平对齐"), tab3), QStringLiteral("LabelHAlign")), 1, 0);
        group->addWidget(cmbHAlign, 1, 1);
        group->addWidget(RMNamed(new QLabel(QStringLiteral("垂直对齐"), tab3), QStringLiteral("LabelVAlign")), 2, 0);
        group->addWidget(cmbVAlign, 2, 1);
        group->addWidget(RMNamed(new QLabel(QStringLiteral("Other"), tab3), QStringLiteral("GroupBox3")), 3, 0, 1, 2);
        group->addWidget(FBtnFillColor, 4, 0);
        group->addWidget(Button1, 4, 1);
        group->addWidget(Button2, 5, 1);
        group->addWidget(PaintBox1, 6, 0, 1, 2);
        group->setRowStretch(7, 1);
        auto* columns = new QHBoxLayout(tab3);
        columns->addLayout(left, 1);
        columns->addLayout(group, 1);
    }

    auto* column = new QVBoxLayout(this);
    column->addWidget(PageControl1, 1);
    column->addLayout(RMOkCancelRow(*this, btnOK, btnCancel));

    // --- behaviour
    auto* menu = RMNamed(new QMenu(treeVariables), QStringLiteral("PopupMenu1"));
    RMNamed(menu->addAction(QStringLiteral("新建目录")), QStringLiteral("NewCategory1"));
    RMNamed(menu->addAction(QStringLiteral("新建变量")), QStringLiteral("NewVariable1"));
    RMNamed(menu->addSeparator(), QStringLiteral("N1"));
    RMNamed(menu->addAction(QStringLiteral("删除")), QStringLiteral("Delete1"));
    // The separator counts as an action, so the delete command is at index 3 and not 2. Adding or
    // moving menu entries shifts these indexes.
    const QList<QAction*> items = menu->actions();
    connect(items[0], &QAction::triggered, this, [this] { NewCategory(); });
    connect(items[1], &QAction::triggered, this, [this] { NewVariable(); });
    connect(items[3], &QAction::triggered, this, [this] { DeleteNode(); });
    treeVariables->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(treeVariables, &QTreeWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& at) { menu->popup(treeVariables->viewport()->mapToGlobal(at)); });
    connect(btnNewCategory, &QPushButton::clicked, this, [this] { NewCategory(); });
    connect(btnNewVar, &QPushButton::clicked, this, [this] { NewVariable(); });
    connect(btnDel, &QPushButton::clicked, this, [this] { DeleteNode(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] {
        // The "[无]" placeholder has no key and stands for no entry, so it cannot be edited.
        if (QTreeWidgetItem* node = treeVariables->currentItem(); node != nullptr && !node->data(0, kKeyRole).isNull())
            treeVariables->editItem(node);
    });
    // An in-place edit arrives here after the node's text has changed. Text set by code raises the
    // same signal, which is why FBusyFlag is checked before renaming.
    connect(treeVariables, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node) {
        if (!FBusyFlag)
            Rename(node, node->text(0));
    });
    connect(treeVariables, &QTreeWidget::currentItemChanged, this, [this] { ShowValue(); });
    // Row 0 of the field list is always "[无]", so real fields start at row 1. FieldChosen and
    // ShowValue both count on this.
    connect(cmbDataSets, &QComboBox::currentIndexChanged, this, [this] {
        if (FBusyFlag)
            return;
        lstFields->clear();
        lstFields->addItem(kNone);
        platform::TStringList fields;
        report_.Dictionary()->GetDataSetFields(cmbDataSets->currentText(), fields, *FFieldAliases);
        for (int i = 0; i < fields.Count(); ++i)
            lstFields->addItem(fields.Strings(i));
    });
    // itemClicked reports only mouse clicks, so the row that ShowValue selects is not written back
    // as a new value.
    connect(lstFields, &QListWidget::itemClicked, this, [this] { FieldChosen(); });
    // textEdited is not emitted by setText or clear, so filling the field from code does not mark
    // it as edited.
    connect(edtExpression, &QLineEdit::textEdited, this, [this] { expressionEdited_ = true; });
    connect(edtExpression, &QLineEdit::editingFinished, this, [this] { StoreExpression(); });
    // The box means "calculate as an expression", the opposite of the stored constant-string flag,
    // hence the negation here and in ShowValue.
    connect(chkExpression, &QCheckBox::clicked, this, [this](bool checked) {
        const int index = EntryIndex(FActiveNode);
        if (index >= 0 && !IsCategoryNode(FActiveNode))
            FVariables->Items(index)->SetIsConstString(!checked);
    });
    connect(btnExpression, &QPushButton::clicked, this, [this] {
        QString expression = edtExpression->text();
        if (RMGetExpression(QString(), expression, this, false)) {
            edtExpression->setText(expression);
            // setText does not emit textEdited, so the flag is raised by hand; without it
            // StoreExpression would return at once and the built expression would be lost.
            expressionEdited_ = true;
            StoreExpression();
        }
    });

    connect(btnFieldAddOne, &QPushButton::clicked, this, [this] { AddDataSets(false); });
    connect(btnFieldAddAll, &QPushButton::clicked, this, [this] { AddDataSets(true); });
    connect(lstAllDataSets, &QListWidget::itemDoubleClicked, this, [this] { AddDataSets(false); });
    connect(btnFieldDeleteOne, &QPushButton::clicked, this, [this] { RemoveDataSet(); });
    connect(btnFieldDeleteAll, &QPushButton::clicked, this, [this] { RemoveAllDataSets(); });
    connect(btnPackDictionary, &QPushButton::clicked, this, [this] { Pack(); });
    connect(btnClearDictionary, &QPushButton::clicked, this, [this] { Clear(); });
    connect(treeFieldAliases, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) { ExpandDataSet(node); });
    connect(treeFieldAliases, &QTreeWidget::currentItemChanged, this, [this] { AliasNodeSelected(); });
    connect(edtFieldAlias, &QLineEdit::textEdited, this, [this] { aliasEdited_ = true; });
    connect(edtFieldAlias, &QLineEdit::editingFinished, this, [this] { StoreAlias(); });
    // Acts on field nodes alone, which are the ones with two ancestors: root, dataset, field.
    // Excluding a field stores an entry with an empty alias, and including it again removes the
    // entry, so either way a previous alias is gone and the node shows the bare name.
    connect(chkFieldNoSelect, &QCheckBox::clicked, this, [this](bool excluded) {
        QTreeWidgetItem* node = treeFieldAliases->currentItem();
        if (node == nullptr || node->parent() == nullptr || node->parent()->parent() == nullptr)
            return;
        const QString dataset = node->parent()->data(0, kKeyRole).toString();
        const QString field = node->data(0, kKeyRole).toString();
        if (excluded)
            FFieldAliases->Add(FieldKey(dataset, field), QString());
        else
            FFieldAliases->DeleteByName(FieldKey(dataset, field));
        node->setData(0, kExcludedRole, excluded);
        node->setText(0, field);
        edtFieldAlias->clear();
    });

    connect(btnAddStyle, &QPushButton::clicked, this, [this] {
        TRMTextStyle* style = FStyles->Add();
        QString name;
        // Takes the first unused number: with Style1 and Style2 present the new style becomes
        // Style3. The bound on n ends the search even if no number is free.
        for (int n = 1;; ++n) {
            name = QStringLiteral("Style%1").arg(n);
            if (FStyles->IndexOfName(name) == nullptr || n > 10000)
                break;
        }
        style->SetStyleName(name);
        // Rows of the list and indexes of FStyles must stay the same, so the list is rebuilt after
        // each addition or deletion. The new style is the last row and opens for renaming.
        FillStyles();
        trvStyles->setCurrentRow(trvStyles->count() - 1);
        trvStyles->editItem(trvStyles->currentItem());
    });
    connect(btnDeleteStyle, &QPushButton::clicked, this, [this] {
        const int row = trvStyles->currentRow();
        if (row >= 0 && row < FStyles->Count()) {
            FStyles->Delete(row);
            FillStyles();
        }
    });
    connect(trvStyles, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = trvStyles->row(item);
        if (!FBusyFlag && row >= 0 && row < FStyles->Count())
            FStyles->GetColumn(row)->SetStyleName(item->text());
    });
    connect(trvStyles, &QListWidget::currentRowChanged, this, [this] { StyleSelected(); });
    // activated comes only from the user's choice, so StyleSelected can set the index without
    // writing to the style. The position in the list is cast straight to the alignment, so the
    // order of the items must follow the values of TRMHAlign.
    connect(cmbHAlign, &QComboBox::activated, this, [this](int index) {
        if (const int row = trvStyles->currentRow(); row >= 0 && row < FStyles->Count())
            FStyles->GetColumn(row)->SetHAlign(TRMHAlign(index));
        PaintBox1->update();
    });
    // As with the horizontal box, the item order has to match the values of TRMVAlign.
    connect(cmbVAlign, &QComboBox::activated, this, [this](int index) {
        if (const int row = trvStyles->currentRow(); row >= 0 && row < FStyles->Count())
            FStyles->GetColumn(row)->SetVAlign(TRMVAlign(index));
        PaintBox1->update();
    });
    connect(Button1, &QPushButton::clicked, this, [this] {
        TRMTextStyle* style = CurrentStyle();
        if (style == nullptr)
            return;
        // The dialog starts from the style's font, and the style changes only if the dialog is
        // confirmed.
        platform::TFontDialog dialog(nullptr);
        dialog.SetFont(style->Font());
        if (dialog.Execute())
            style->Font()->Assign(dialog.Font());
        PaintBox1->update();
    });
    connect(Button2, &QPushButton::clicked, this, [this] {
        TRMTextStyle* style = CurrentStyle();
        if (style == nullptr)
            return;
        TRMDisplayFormatForm dialog(this);
        // The format form edits its own FDisplayFormat; it is copied back only when Run reports
        // success.
        dialog.FDisplayFormat = style->DisplayFormat();
        if (dialog.Run())
            style->SetDisplayFormat(dialog.FDisplayFormat);
        PaintBox1->update();
    });
    connect(FBtnFillColor, &QPushButton::clicked, this, [this] {
        TRMTextStyle* style = CurrentStyle();
        if (style == nullptr)
            return;
        platform::TColorDialog dialog(nullptr);
        dialog.SetColor(style->FillColor());
        if (dialog.Execute())
            style->SetFillColor(dialog.Color());
        PaintBox1->update();
    });
    // A field can still hold typed text when the dialog is accepted, so both pending edits are
    // stored before Apply copies the lists to the report.
    connect(this, &QDialog::accepted, this, [this] {
        StoreExpression();
        StoreAlias();
        Apply();
    });
    // Fill comes last because it needs every control, and it relies on the connected signals: the
    // field list, for example, is loaded by the handler of cmbDataSets.
    Fill();
}

TRMDictionaryForm::~TRMDictionaryForm() = default;

// Null when no row is selected or the row has no style, so callers test the result before using
// it.
TRMTextStyle* TRMDictionaryForm::CurrentStyle() const
{
    const int row = trvStyles->currentRow();
    return row >= 0 && row < FStyles->Count() ? FStyles->GetColumn(row) : nullptr;
}

// Keeps Enter in the text fields and the alias tree from reaching QDialog, which would press the
// default button and close the form. From a text field the focus moves on to the tree of the same
// tab.
void TRMDictionaryForm::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget* focus = focusWidget();
    if (enter && (focus == edtExpression || focus == edtFieldAlias || focus == treeFieldAliases)) {
        if (focus != treeFieldAliases)
            (focus == edtExpression ? static_cast<QWidget*>(treeVariables) : treeFieldAliases)->setFocus();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Keyboard commands of the variables tree. Insert adds a variable to the current category; with
// Ctrl, or when no real entry is selected, it adds a category. Enter is consumed even when there
// is nothing to edit, so it does not confirm the dialog.
bool TRMDictionaryForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != treeVariables || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    QTreeWidgetItem* node = treeVariables->currentItem();
    const bool selected = node != nullptr && !node->data(0, kKeyRole).isNull();
    switch (key->key()) {
    case Qt::Key_Insert:
        if ((key->modifiers() & Qt::ControlModifier) || !selected)
            NewCategory();
        else
            NewVariable();
        return true;
    case Qt::Key_Delete: DeleteNode(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (selected)
            treeVariables->editItem(node);
        return true;
    default: return QDialog::eventFilter(watched, event);
    }
}


// Shows the form with the variables tab alone. The tab is already current, so nothing has to be
// selected.
bool TRMDictionaryForm::EditVar()
{
    PageControl1->setTabVisible(1, false);
    PageControl1->setTabVisible(2, false);
    return platform::Prompts().ExecDialog(*this) == QDialog::Accepted;
}

bool TRMDictionaryForm::EditStyle()
{
    PageControl1->setTabVisible(0, false);
    PageControl1->setTabVisible(1, false);
    // The styles tab must be selected explicitly, since the first tab is the current one until
    // then.
    PageControl1->setCurrentIndex(2);
    return platform::Prompts().ExecDialog(*this) == QDialog::Accepted;
}

// Loads the working copies and rebuilds all lists. After Clear the variables and aliases are not
// read from the report again, so they stay empty.
void TRMDictionaryForm::Fill()
{
    FStyles->Assign(report_.TextStyles());
    FillStyles();
    if (!cleared_) {
        FVariables->Assign(report_.Dictionary()->Variables());
        FFieldAliases->Assign(report_.Dictionary()->FieldAliases());
    }
    FillVariables();
    FillDataSets();
    FillAliases();
}

// Copies the working lists to the report. After Clear the dictionary is emptied first, then takes
// whatever has been entered since. The styles must be assigned before Apply is called on them, so
// that the new definitions are the ones applied.
void TRMDictionaryForm::Apply()
{
    TRMDictionary& dictionary = *report_.Dictionary();
    if (cleared_)
        dictionary.Clear();
    dictionary.Variables()->Assign(FVariables.get());
    dictionary.FieldAliases()->Assign(FFieldAliases.get());
    report_.TextStyles()->Assign(FStyles.get());
    report_.TextStyles()->Apply();
}

// --- variables ----------------------------------------------------------------

int TRMDictionaryForm::EntryIndex(const QTreeWidgetItem* node) const
{
    // Returns -1 for no node and for a placeholder, so callers can test the index alone before
    // touching the list.
    if (node == nullptr || node->data(0, kKeyRole).isNull())
        return -1;
    return FVariables->IndexOfName(node->data(0, kKeyRole).toString());
}

// Finds the first free numbered name, or returns an empty string when 1 to 10000 are all taken. A
// variable also avoids the text of a category: with "Variable1" in use and a category "
// Variable2", the stem "Variable" gives "Variable3".
QString TRMDictionaryForm::FreeName(const QString& stem) const
{
    const bool category = stem.startsWith(u' ');
    for (int n = 1; n <= 10000; ++n) {
        const QString name = stem + QString::number(n);
        if (FVariables->IndexOfName(name) < 0 && (category || FVariables->IndexOfName(QLatin1Char(' ') + name) < 0))
            return name;
    }
    return QString();
}

void TRMDictionaryForm::FillVariables()
{
    FBusyFlag = true;
    treeVariables->clear();
    // clear has deleted the nodes, so the remembered one must be forgotten before StoreExpression
    // can use it.
    FActiveNode = nullptr;
    // The list is flat: a name with a leading space opens a category, and the names after it
    // belong to it until the next such name. A list that starts with a plain variable gets a
    // category in front, as its nodes would otherwise have no parent.
    if (FVariables->Count() > 0 && !FVariables->GetName(0).startsWith(u' '))
        FVariables->Insert(0, QStringLiteral(" Category1"), QString());
    QTreeWidgetItem* category = nullptr;
    for (int i = 0; i < FVariables->Count(); ++i) {
        const QString name = FVariables->GetName(i);
        auto* node = name.startsWith(u' ') ? new QTreeWidgetItem(treeVariables) : new QTreeWidgetItem(category);
        if (name.startsWith(u' '))
            category = node;
        // The leading space marks the category in the key only; the tree shows the name without
        // it.
        node->setText(0, name.startsWith(u' ') ? name.mid(1).left(999) : name);
        node->setData(0, kKeyRole, name);
        node->setFlags(node->flags() | Qt::ItemIsEditable);
    }
    if (treeVariables->topLevelItemCount() == 0) {
        treeVariables->setRootIsDecorated(false);
        // This node gets no key, which marks it as a placeholder for an empty list.
        new QTreeWidgetItem(treeVariables, {kNone});
    } else {
        treeVariables->setRootIsDecorated(true);
    }
    treeVariables->expandAll();
    FBusyFlag = false;
    // The first node is a category or the placeholder, never a variable, so ShowValue only
    // disables the value controls here and does not need the datasets, which Fill loads later.
    treeVariables->setCurrentItem(treeVariables->topLevelItem(0));
    ShowValue();
}

// Adds a category at the end of the list and opens it for renaming. The name typed there passes
// through Rename like any other edit.
void TRMDictionaryForm::NewCategory()
{
    const QString name = FreeName(QStringLiteral(" Category"));
    if (name.isEmpty())
        return;
    FVariables->Add(name, QString());
    // The placeholder goes away as soon as there is a real entry.
    if (treeVariables->topLevelItemCount() == 1 && treeVariables->topLevelItem(0)->data(0, kKeyRole).isNull())
        delete treeVariables->takeTopLevelItem(0);
    FBusyFlag = true;
    auto* node = new QTreeWidgetItem(treeVariables, {name.mid(1)});
    node->setData(0, kKeyRole, name);
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    treeVariables->setRootIsDecorated(true);
    FBusyFlag = false;
    treeVariables->setCurrentItem(node);
    treeVariables->editItem(node);
}

void TRMDictionaryForm::NewVariable()
{
    // With a variable selected, the new one goes into the same category. With the placeholder or
    // nothing selected there is no category, and nothing is added.
    QTreeWidgetItem* category = treeVariables->currentItem();
    if (category != nullptr && category->parent() != nullptr)
        category = category->parent();
    if (!IsCategoryNode(category))
        return;
    const QString name = FreeName(QStringLiteral("Variable"));
    if (name.isEmpty())
        return;
    // Finds the end of the category so that list order and tree order agree. For " A", x, y, " B"
    // and a new variable in A, next runs from 1 to 3, and the name is inserted before " B". In the
    // last category it is appended.
    const int at = EntryIndex(category);
    int next = at + 1;
    while (next < FVariables->Count() && !FVariables->GetName(next).startsWith(u' '))
        ++next;
    if (next < FVariables->Count())
        FVariables->Insert(next, name, QString());
    else
        FVariables->Add(name, QString());
    FBusyFlag = true;
    auto* node = new QTreeWidgetItem(category, {name});
    node->setData(0, kKeyRole, name);
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    FBusyFlag = false;
    category->setExpanded(true);
    treeVariables->setCurrentItem(node);
    treeVariables->editItem(node);
}

// Moves an entry to a new name, or puts the old text back and explains why. Returns true only when
// the entry was renamed.
bool TRMDictionaryForm::Rename(QTreeWidgetItem* node, const QString& text)
{
    const int index = EntryIndex(node);
    if (index < 0)
        return false;
    const bool category = IsCategoryNode(node);
    const QString old = node->data(0, kKeyRole).toString();
    const QString trimmed = text.trimmed();
    // Trimming matters for more than looks: a variable whose name began with a space would be read
    // as a category. A category gets its one leading space back here.
    const QString key = category ? QLatin1Char(' ') + trimmed : trimmed;
    QString refusal = RMRefusedVariableName(trimmed);
    // The duplicate check is skipped when only the case differs, since the entry would then be in
    // conflict with itself: "total" can become "Total".
    if (refusal.isEmpty() && key.compare(old, Qt::CaseInsensitive) != 0 && FVariables->IndexOfName(key) >= 0)
        refusal = QStringLiteral("名称“%1”已经存在。").arg(trimmed);
    // Both outcomes set the node's text, which raises itemChanged; without the flag that would
    // call Rename again.
    FBusyFlag = true;
    if (!refusal.isEmpty()) {
        node->setText(0, category ? old.mid(1) : old);
        FBusyFlag = false;
        platform::MessageBox(refusal, windowTitle(), platform::MB_OK | platform::MB_ICONWARNING);
        return false;
    }
    // The entry is found through the node's key, so the list and the key have to change together.
    FVariables->SetName(index, key);
    node->setData(0, kKeyRole, key);
    node->setText(0, trimmed);
    FBusyFlag = false;
    return true;
}

void TRMDictionaryForm::DeleteNode()
{
    QTreeWidgetItem* node = treeVariables->currentItem();
    const int index = EntryIndex(node);
    if (index < 0)
        return;
    if (IsCategoryNode(node)) {
        // Deleting moves the later entries down, so the same index is deleted until the next
        // category or the end is reached. For " A", x, y, " B" at index 0 this removes three
        // entries and leaves " B".
        FVariables->Delete(index);
        while (index < FVariables->Count() && !FVariables->GetName(index).startsWith(u' '))
            FVariables->Delete(index);
    } else {
        FVariables->Delete(index);
    }
    FillVariables();
}

void TRMDictionaryForm::FillDataSets()
{
    FBusyFlag = true;
    cmbDataSets->clear();
    platform::TStringList sets;
    report_.Dictionary()->GetDataSets(sets, *FFieldAliases, false);
    QStringList names;
    for (int i = 0; i < sets.Count(); ++i)
        names << sets.Strings(i);
    names.sort(Qt::CaseInsensitive);
    cmbDataSets->addItems(names);
    FBusyFlag = false;
    // Adding items while the flag is set can already have selected the first one, and setting
    // index 0 again would emit nothing. Passing through -1 forces the change that loads the
    // fields.
    cmbDataSets->setCurrentIndex(-1);
    cmbDataSets->setCurrentIndex(names.isEmpty() ? -1 : 0);
    // With no datasets the index never leaves -1, so no signal fills the field list and it is done
    // here.
    if (names.isEmpty()) {
        lstFields->clear();
        lstFields->addItem(kNone);
    }
}

void TRMDictionaryForm::ShowValue()
{
    if (FBusyFlag)
        return;
    // The pending expression belongs to the node being left, so it is stored before FActiveNode
    // moves on.
    StoreExpression();
    QTreeWidgetItem* node = treeVariables->currentItem();
    FActiveNode = node;
    const int index = EntryIndex(node);
    const bool variable = index >= 0 && !IsCategoryNode(node);
    for (QWidget* control : std::initializer_list<QWidget*>{cmbDataSets, lstFields, edtExpression, btnExpression,
                                                             chkExpression})
        control->setEnabled(variable);
    edtExpression->clear();
    expressionEdited_ = false;
    if (!variable)
        return;
    const TRMVariableItem* item = FVariables->Items(index);
    const QString value = platform::VarToStr(item->Value());
    chkExpression->setChecked(!item->IsConstString());
    QString dataset, field;
    if (RMSplitFieldValue(value, dataset, field)) {
        TRMDictionary& dictionary = *report_.Dictionary();
        // Both sides are reduced to their real names, so a value matches whether it was written
        // with an alias or with the name itself.
        const QString real = dictionary.GetRealDataSetName(dataset);
        for (int i = 0; i < cmbDataSets->count(); ++i) {
            if (dictionary.GetRealDataSetName(cmbDataSets->itemText(i)).compare(real, Qt::CaseInsensitive) != 0)
                continue;
            // Changing the index refills lstFields through its handler, so the loop below searches
            // the fields of this dataset. If the index was already i, they are loaded already.
            cmbDataSets->setCurrentIndex(i);
            QString shown;
            TRMDataset* found = dictionary.FindDataSet(cmbDataSets->itemText(i), report_.Owner(), shown);
            const QString realField = dictionary.GetRealFieldName(found, field);
            for (int f = 1; f < lstFields->count(); ++f)
                if (dictionary.GetRealFieldName(found, lstFields->item(f)->text()).compare(realField, Qt::CaseInsensitive)
                    == 0) {
                    lstFields->setCurrentRow(f);
                    // A recognised field is shown only by its selected row; the expression field
                    // stays empty.
                    return;
                }
            break;
        }
    }
    // Everything else is shown as text, including a value that looked like a field but was not
    // found in the lists.
    edtExpression->setText(value);
    lstFields->setCurrentRow(0);
}

void TRMDictionaryForm::FieldChosen()
{
    const int index = EntryIndex(FActiveNode);
    if (index < 0 || IsCategoryNode(FActiveNode))
        return;
    const int row = lstFields->currentRow();
    // Row 0 or no row empties the value. Otherwise the result has the quoted form that
    // RMSplitFieldValue reads, such as Orders."Total".
    const QString value = row <= 0 ? QString() : cmbDataSets->currentText() + QStringLiteral(".\"")
                                                      + lstFields->item(row)->text() + QLatin1Char('"');
    FVariables->SetValue(index, value);
    // Drops any typed expression, so a later StoreExpression cannot overwrite the field just
    // chosen.
    edtExpression->clear();
    expressionEdited_ = false;
}

// Writes typed text to the variable remembered in FActiveNode, which may no longer be the current
// node. Calling it again is harmless, because the flag is cleared first.
void TRMDictionaryForm::StoreExpression()
{
    if (!expressionEdited_)
        return;
    expressionEdited_ = false;
    const int index = EntryIndex(FActiveNode);
    if (index >= 0 && !IsCategoryNode(FActiveNode))
        FVariables->SetValue(index, edtExpression->text());
}

// --- field aliases ------------------------------------------------------------

void TRMDictionaryForm::FillAliases()
{
    FBusyFlag = true;
    lstAllDataSets->clear();
    treeFieldAliases->clear();
    aliasNode_ = nullptr;
    auto* root = new QTreeWidgetItem(treeFieldAliases, {QStringLiteral("数据集及字段")});
    // An empty alias list is passed instead of the working copy, because the names returned are
    // used below as keys into FFieldAliases.
    const TRMVariables none(nullptr);
    platform::TStringList sets;
    report_.Dictionary()->GetDataSets(sets, none, false);
    QStringList names;
    for (int i = 0; i < sets.Count(); ++i)
        names << sets.Strings(i);
    names.sort(Qt::CaseInsensitive);
    for (const QString& name : names) {
        // Having an entry, even one with an empty alias, is what puts a dataset into the tree; the
        // others are listed on the left.
        const int entry = FFieldAliases->IndexOfName(name);
        if (entry < 0) {
            lstAllDataSets->addItem(name);
            continue;
        }
        auto* node = new QTreeWidgetItem(root, {ShownName(name, platform::VarToStr(FFieldAliases->GetValue(entry)))});
        node->setData(0, kKeyRole, name);
        node->setData(0, kDataSetRole, true);
        // The dummy child makes the node expandable. ExpandDataSet replaces it with the fields, so
        // a dataset is asked for them only when it is opened.
        new QTreeWidgetItem(node, {kNone});
    }
    root->setExpanded(true);
    FBusyFlag = false;
    treeFieldAliases->setCurrentItem(root);
    AliasNodeSelected();
}

void TRMDictionaryForm::AddDataSets(bool all)
{
    QTreeWidgetItem* root = treeFieldAliases->topLevelItem(0);
    // Runs backwards because takeItem shifts the rows after the removed one.
    for (int i = lstAllDataSets->count() - 1; i >= 0; --i) {
        QListWidgetItem* item = lstAllDataSets->item(i);
        if (!all && !item->isSelected())
            continue;
        const QString name = item->text();
        if (FFieldAliases->IndexOfName(name) < 0)
            FFieldAliases->Add(name, QString());
        auto* node = new QTreeWidgetItem(root, {ShownName(name, platform::VarToStr(FFieldAliases->GetVariable(name)))});
        node->setData(0, kKeyRole, name);
        node->setData(0, kDataSetRole, true);
        new QTreeWidgetItem(node, {kNone});
        delete lstAllDataSets->takeItem(i);
    }
    root->sortChildren(0, Qt::AscendingOrder);
}

void TRMDictionaryForm::ExpandDataSet(QTreeWidgetItem* node)
{
    // Goes on only while the single child is the dummy without a key. A dataset with exactly one
    // real field is therefore not loaded again.
    if (node == nullptr || !node->data(0, kDataSetRole).toBool() || node->childCount() != 1
        || !node->child(0)->data(0, kKeyRole).isNull())
        return;
    delete node->takeChild(0);
    const QString dataset = node->data(0, kKeyRole).toString();
    QString shown;
    TRMDataset* found = report_.Dictionary()->FindDataSet(dataset, report_.Owner(), shown);
    if (found == nullptr)
        return;
    platform::TStringList fields;
    try {
        found->GetFieldsList(fields);
    } catch (const std::exception&) {
        // A dataset that cannot list its fields shows none.
    }
    for (int i = 0; i < fields.Count(); ++i) {
        const QString field = fields.Strings(i);
        const int entry = FFieldAliases->IndexOfName(FieldKey(dataset, field));
        const QString alias = entry >= 0 ? platform::VarToStr(FFieldAliases->GetValue(entry)) : QString();
        auto* child = new QTreeWidgetItem(node, {ShownName(field, alias)});
        child->setData(0, kKeyRole, field);
        // An entry with an empty alias means excluded; no entry at all means an ordinary field
        // without an alias.
        child->setData(0, kExcludedRole, entry >= 0 && alias.isEmpty());
    }
}

void TRMDictionaryForm::AliasNodeSelected()
{
    if (FBusyFlag)
        return;
    // The edited text still belongs to aliasNode_, and the exclusion box still shows that node's
    // state, so the alias is stored before either is replaced.
    StoreAlias();
    QTreeWidgetItem* node = treeFieldAliases->currentItem();
    aliasNode_ = node;
    const bool isRoot = node == nullptr || node->parent() == nullptr;
    // Depth tells the nodes apart: the root has no parent, a dataset has one ancestor and a field
    // has two.
    const bool isField = !isRoot && node->parent()->parent() != nullptr;
    btnFieldDeleteOne->setEnabled(!isRoot && !isField);
    btnFieldDeleteAll->setEnabled(treeFieldAliases->topLevelItemCount() > 0
                                  && treeFieldAliases->topLevelItem(0)->childCount() > 0);
    edtFieldAlias->setEnabled(!isRoot);
    chkFieldNoSelect->setEnabled(isField);
    chkFieldNoSelect->setChecked(isField && node->data(0, kExcludedRole).toBool());
    // AliasOf returns the whole text when there are no braces, so a node without an alias is
    // sorted out first.
    edtFieldAlias->setText(isRoot || node->text(0).indexOf(u'{') < 0 ? QString() : AliasOf(node->text(0)));
    aliasEdited_ = false;
}

void TRMDictionaryForm::StoreAlias()
{
    if (!aliasEdited_ || aliasNode_ == nullptr || aliasNode_->parent() == nullptr)
        return;
    aliasEdited_ = false;
    const bool isField = aliasNode_->parent()->parent() != nullptr;
    const QString name = aliasNode_->data(0, kKeyRole).toString();
    const QString alias = edtFieldAlias->text();
    const QString key = isField ? FieldKey(aliasNode_->parent()->data(0, kKeyRole).toString(), name) : name;
    aliasNode_->setText(0, ShownName(name, alias));
    // A dataset keeps its entry even with an empty alias, because the entry keeps it in the tree.
    // A field with an empty alias and the box unchecked loses its entry, since an empty one would
    // mean excluded.
    if (!isField || chkFieldNoSelect->isChecked() || !alias.isEmpty())
        FFieldAliases->Add(key, alias);
    else
        FFieldAliases->DeleteByName(key);
    if (isField)
        aliasNode_->setData(0, kExcludedRole, false);
}

void TRMDictionaryForm::RemoveDataSet()
{
    QTreeWidgetItem* node = treeFieldAliases->currentItem();
    if (node == nullptr || !node->data(0, kDataSetRole).toBool())
        return;
    // The pending alias is dropped, as storing it during the removal would bring back an entry for
    // this dataset.
    aliasEdited_ = false;
    const QString dataset = node->data(0, kKeyRole).toString();
    // The prefix ends in a dot and a quote, so removing Orders takes Orders."Total" but not
    // Orders2."Total". The loop runs backwards because Delete shifts the later entries.
    const QString prefix = dataset + QStringLiteral(".\"");
    for (int i = FFieldAliases->Count() - 1; i >= 0; --i)
        if (FFieldAliases->GetName(i).startsWith(prefix, Qt::CaseInsensitive))
            FFieldAliases->Delete(i);
    FFieldAliases->DeleteByName(dataset);
    lstAllDataSets->addItem(dataset);
    lstAllDataSets->sortItems();
    // Cleared before the node is deleted, since the deletion can move the selection and call
    // StoreAlias.
    aliasNode_ = nullptr;
    delete node;
}

void TRMDictionaryForm::RemoveAllDataSets()
{
    aliasEdited_ = false;
    // Names without a quote are datasets and return to the left list; field entries are simply
    // dropped with the rest.
    for (int i = 0; i < FFieldAliases->Count(); ++i)
        if (!FFieldAliases->GetName(i).contains(u'"'))
            lstAllDataSets->addItem(FFieldAliases->GetName(i));
    lstAllDataSets->sortItems();
    FFieldAliases->Clear();
    aliasNode_ = nullptr;
    if (QTreeWidgetItem* root = treeFieldAliases->topLevelItem(0))
        qDeleteAll(root->takeChildren());
}

void TRMDictionaryForm::Pack()
{
    // Stores the pending alias first so that packing sees it; the tree is then rebuilt from the
    // packed list.
    StoreAlias();
    TRMDictionary::PackAliasList(&report_, *FFieldAliases);
    FillAliases();
}

void TRMDictionaryForm::Clear()
{
    // Emptied here; the report's dictionary follows only on OK.
    cleared_ = true;
    // Both flags are reset so that text typed before clearing is not stored into the emptied
    // lists.
    aliasEdited_ = false;
    expressionEdited_ = false;
    FVariables->Clear();
    FFieldAliases->Clear();
    PageControl1->setCurrentIndex(0);
    Fill();
}

// --- styles -------------------------------------------------------------------

void TRMDictionaryForm::FillStyles()
{
    FBusyFlag = true;
    trvStyles->clear();
    for (int i = 0; i < FStyles->Count(); ++i) {
        // Creating the item with the list as its parent appends it, so rows follow the order of
        // FStyles.
        auto* item = new QListWidgetItem(FStyles->GetColumn(i)->StyleName(), trvStyles);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    FBusyFlag = false;
}

void TRMDictionaryForm::StyleSelected()
{
    const int row = trvStyles->currentRow();
    const bool chosen = row >= 0 && row < FStyles->Count();
    cmbHAlign->setEnabled(chosen);
    cmbVAlign->setEnabled(chosen);
    PaintBox1->update();
    if (!chosen)
        return;
    cmbHAlign->setCurrentIndex(int(FStyles->GetColumn(row)->HAlign()));
    cmbVAlign->setCurrentIndex(int(FStyles->GetColumn(row)->VAlign()));
}

// Returns true only if the dialog was accepted; the report has already been changed by then.
bool RMShowDictionaryForm(TRMReport& report, TRMDictionaryPart part)
{
    TRMDictionaryForm form(report);
    switch (part) {
    case TRMDictionaryPart::Variables: return form.EditVar();
    case TRMDictionaryPart::Styles: return form.EditStyle();
    default: return platform::Prompts().ExecDialog(form) == QDialog::Accepted;
    }
}

// Returns false, leaving the designer alone, when editing variables is restricted or the dialog is
// cancelled. The restriction applies to every part, styles included.
bool RMEditDictionary(TRMDesignerForm& designer, TRMDictionaryPart part)
{
    if (designer.DesignerRestrictions() & RMDesignerRestrictionBit(rmdrDontEditVariables))
        return false;
    if (!RMShowDictionaryForm(*designer.Report(), part))
        return false;
    // Variables, aliases and styles can affect both the field window and the drawn page, so both
    // are refreshed. The field window may not exist.
    designer.SetModified(true);
    if (designer.FFieldForm != nullptr)
        designer.FFieldForm->RefreshData();
    designer.RedrawPage();
    return true;
}

} // namespace zivurozuzidev
