/*
 * Implements the evaluate dialog and the watch list, which both turn an expression into text
 * through frxEvaluateForDebugger(). The dialog has two modes: normally Enter computes and shows
 * the result, while in watch mode it only collects an expression for
 * TfrxWatchForm::AskExpression(). The watch form keeps its expressions in watches_, whose line
 * numbers equal the list widget's rows, and UpdateWatches() rebuilds the widget from them after
 * each change. The owner has to set the script and the running flag before an update, or the
 * values read "not accessible".
 */
#include "vizadivive/designer/code/debugger_windows.h"

#include "platform/runtime/exceptions.h"
#include "platform/widgets/text_boxes.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/script/script.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vizadivive {

QString frxDebugValueText(const platform::Variant& value)
{
    if (value.VarType() == platform::varBoolean)
        return value.AsBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    // The quotes tell the string '1' from the number 1. Quotes inside the string are not doubled.
    if (value.IsString())
        return u'\'' + platform::VarToStr(value) + u'\'';
    if (value.IsNull())
        return QStringLiteral("Null");
    return platform::VarToStr(value);
}

QString frxEvaluateForDebugger(TfsScript& script, const QString& expression)
{
    try {
        const platform::Variant value = script.Evaluate(expression);
        // With this flag set the returned value is the error's text, so it is shown as it is,
        // without the quotes a string result would get.
        if (script.EvaluteRiseError())
            return platform::VarToStr(value);
        return frxDebugValueText(value);
    } catch (const platform::Exception& e) {
        // Failures become text here, so one bad watch does not stop the rest of the list from
        // being filled.
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

// ---------------------------------------------------------------- evaluate window

TfrxEvaluateForm::TfrxEvaluateForm(QWidget* owner)
    : QDialog(owner),
      label1_(new QLabel(this)),
      expressionE_(new QLineEdit(this)),
      label2_(new QLabel(this)),
      resultM_(new platform::TPlainTextBox(this)),
      okB_(new QPushButton(this)),
      cancelB_(new QPushButton(this))
{
    setObjectName(QStringLiteral("TfrxEvaluateForm"));
    label1_->setObjectName(QStringLiteral("Label1"));
    expressionE_->setObjectName(QStringLiteral("ExpressionE"));
    label2_->setObjectName(QStringLiteral("Label2"));
    resultM_->setObjectName(QStringLiteral("ResultM"));
    okB_->setObjectName(QStringLiteral("OkB"));
    cancelB_->setObjectName(QStringLiteral("CancelB"));
    setFixedSize(281, 163);
    label1_->setGeometry(4, 4, 273, 16);
    expressionE_->setGeometry(4, 20, 273, 21);
    label2_->setGeometry(4, 52, 273, 16);
    resultM_->setGeometry(4, 68, 273, 89);
    resultM_->setReadOnly(true);
    // The two buttons share their area with the second label and the result box. That works
    // because showEvent() hides those whenever it shows the buttons.
    okB_->setGeometry(120, 56, 75, 25);
    cancelB_->setGeometry(200, 56, 75, 25);
    okB_->hide();
    cancelB_->hide();
    connect(okB_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelB_, &QPushButton::clicked, this, &QDialog::reject);

    const TfrxResources& texts = frxResources();
    setWindowTitle(texts.Get(QStringLiteral("5500")));
    label1_->setText(texts.Get(QStringLiteral("5501")));
    label2_->setText(texts.Get(QStringLiteral("5502")));
    okB_->setText(texts.Get(QStringLiteral("1")));
    cancelB_->setText(texts.Get(QStringLiteral("2")));
    // Mirrors each child inside the fixed width of 281: the button at x 120, 75 wide, moves to 281
    // − 120 − 75 = 86.
    if (layoutDirection() == Qt::RightToLeft) {
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->move(width() - child->x() - child->width(), child->y());
    }
    // The filter sees Enter before the line edit does, which lets the evaluate mode keep it from
    // reaching the dialog's buttons.
    expressionE_->installEventFilter(this);
}

void TfrxEvaluateForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each showing starts with the former expression selected, ready to be typed over, and with an
    // empty result.
    expressionE_->selectAll();
    expressionE_->setFocus();
    resultM_->clear();
    if (isWatch_) {
        okB_->show();
        cancelB_->show();
        okB_->setDefault(true);
        resultM_->hide();
        label2_->hide();
        // bottom() is the last row inside the button, 56 + 25 − 1 = 80, so one more gives its edge
        // and four the margin: a height of 85.
        setFixedSize(width(), okB_->geometry().bottom() + 1 + 4);
    }
}

bool TfrxEvaluateForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == expressionE_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // In watch mode Enter passes on, and the default button accepts the dialog.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !isWatch_) {
            Evaluate();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrxEvaluateForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        frxResources().Help(QStringLiteral("TfrxEvaluateForm"));
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrxEvaluateForm::Evaluate()
{
    // Without a script the result is simply emptied.
    resultM_->setPlainText(script_ ? frxEvaluateForDebugger(*script_, expressionE_->text()) : QString());
    expressionE_->selectAll();
}

// ---------------------------------------------------------------- watch list

platform::TObject* TfrxWatchForm::EnabledMark()
{
    // Only the address matters: a watch is enabled when its line's object is this very one, so the
    // mark has to outlive the lists that point to it.
    static platform::TObject mark;
    return &mark;
}

TfrxWatchForm::TfrxWatchForm(QWidget* owner)
    // A plain widget: its dock is the tool window, under the code window or
    // floated like any other tool window, and closing that hides it.
    : QWidget(owner),
      toolBar1_(new QToolBar(this)),
      addB_(new QToolButton(this)),
      deleteB_(new QToolButton(this)),
      editB_(new QToolButton(this)),
      watchLB_(new QListWidget(this))
{
    setObjectName(QStringLiteral("TfrxWatchForm"));
    toolBar1_->setObjectName(QStringLiteral("ToolBar1"));
    addB_->setObjectName(QStringLiteral("AddB"));
    deleteB_->setObjectName(QStringLiteral("DeleteB"));
    editB_->setObjectName(QStringLiteral("EditB"));
    watchLB_->setObjectName(QStringLiteral("WatchLB"));
    resize(411, 158);
    toolBar1_->setFixedHeight(30);
    toolBar1_->setMovable(false);
    for (QToolButton* button : {addB_, deleteB_, editB_}) {
        button->setAutoRaise(true);
        toolBar1_->addWidget(button);
    }
    watchLB_->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar1_);
    layout->addWidget(watchLB_);

    const TfrxResources& texts = frxResources();
    setWindowTitle(texts.Get(QStringLiteral("5900")));
    addB_->setToolTip(texts.Get(QStringLiteral("5901")));
    deleteB_->setToolTip(texts.Get(QStringLiteral("5902")));
    editB_->setToolTip(texts.Get(QStringLiteral("5903")));

    connect(addB_, &QToolButton::clicked, this, [this] { Add(); });
    connect(deleteB_, &QToolButton::clicked, this, [this] { Delete(); });
    connect(editB_, &QToolButton::clicked, this, [this] { Edit(); });
    connect(watchLB_, &QListWidget::itemDoubleClicked, this, [this] { Edit(); });
    // Catches clicks on the check boxes, but also fires while UpdateWatches() sets up its rows;
    // rebuilding_ tells the two apart.
    connect(watchLB_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { ItemChanged(item); });
}

void TfrxWatchForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    platform::TImageList* images = frxResources().MainButtonImages();
    const std::pair<QToolButton*, int> glyphs[] = {{addB_, 97}, {deleteB_, 98}, {editB_, 68}};
    for (const auto& [button, index] : glyphs) {
        // An image list that is absent or too short leaves the button without an icon.
        if (images && index < images->Count())
            button->setIcon(QIcon(QPixmap::fromImage(images->Image(index))));
    }
}

void TfrxWatchForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        frxResources().Help(QStringLiteral("TfrxWatchForm"));
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TfrxWatchForm::AskExpression(QString& expression)
{
    // A fresh dialog for each question. The caller's text is overwritten only on OK, so a
    // cancelled edit leaves the watch as it was.
    TfrxEvaluateForm form(parentWidget());
    form.SetScript(script_);
    form.SetIsWatch(true);
    form.ExpressionE()->setText(expression);
    if (form.exec() != QDialog::Accepted)
        return false;
    expression = form.ExpressionE()->text();
    return true;
}

void TfrxWatchForm::Add()
{
    QString expression;
    if (!AskExpression(expression))
        return;
    watches_.AddObject(expression, EnabledMark());
    UpdateWatches();
}

void TfrxWatchForm::Delete()
{
    const int row = watchLB_->currentRow();
    // No selection gives row −1, which ends here; so does a row beyond the stored lines.
    if (row < 0 || row >= watches_.Count())
        return;
    watches_.Delete(row);
    UpdateWatches();
}

void TfrxWatchForm::Edit()
{
    const int row = watchLB_->currentRow();
    if (row < 0 || row >= watches_.Count())
        return;
    QString expression = watches_.Strings(row);
    if (!AskExpression(expression))
        return;
    watches_.SetStrings(row, expression);
    UpdateWatches();
}

void TfrxWatchForm::ItemChanged(QListWidgetItem* item)
{
    const int row = watchLB_->row(item);
    // Without the rebuilding_ test each row built by UpdateWatches() would come back here and
    // start another rebuild.
    if (rebuilding_ || row < 0 || row >= watches_.Count())
        return;
    watches_.SetObjects(row, item->checkState() == Qt::Checked ? EnabledMark() : nullptr);
    UpdateWatches();
}

void TfrxWatchForm::UpdateWatches()
{
    // Rows are rebuilt from watches_, so the flag has to stay up from the clearing to the last
    // check mark.
    rebuilding_ = true;
    const int current = watchLB_->currentRow();
    watchLB_->clear();
    for (int i = 0; i < watches_.Count(); ++i) {
        const QString expression = watches_.Strings(i);
        const bool enabled = watches_.Objects(i) == EnabledMark();
        QString value = QStringLiteral("disabled");
        if (enabled) {
            // An enabled watch is evaluated only while a script is set and running. "x + 1" then
            // reads "x + 1: 12", otherwise "x + 1: not accessible", and a switched-off watch reads
            // "x + 1: disabled".
            value = script_ && scriptRunning_ ? frxEvaluateForDebugger(*script_, expression)
                                              : QStringLiteral("not accessible");
        }
        // The list given as parent takes the row at once, so the flag and check settings below
        // already send itemChanged.
        auto* item = new QListWidgetItem(expression + QStringLiteral(": ") + value, watchLB_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(enabled ? Qt::Checked : Qt::Unchecked);
    }
    // The same row number is selected again; after the last row was deleted it is out of range and
    // nothing is selected.
    if (current >= 0 && current < watchLB_->count())
        watchLB_->setCurrentRow(current);
    rebuilding_ = false;
}

} // namespace vizadivive
