/*
 * Edits the lines of a text object in a modal window. ShowEditor fills the edit from the object,
 * runs the window through Execute, and writes back only when the window was accepted and the text
 * differs from what was shown. In between, the toolbar buttons and the keys caught by eventFilter
 * change nothing but the edit, so leaving with Cancel needs no restoring. FView is the object of
 * the current showing, and the insert commands hand it to the designer to get their text. One form
 * serves many objects, so ShowEditor has to reset whatever the last one left behind.
 */
#include "zivurozuzidev/designer/dialogs/memo_editor_form.h"

#include "platform/graphics/colors.h"
#include "platform/graphics/font.h"
#include "platform/runtime/ini_files.h"
#include "platform/runtime/string_list.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/text_boxes.h"
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/text_helpers.h"
#include "zivurozuzidev/designer/dialogs/display_format_form.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zivurozuzidev {

namespace {

// The constructor reads and the destructor writes under this same section and key, so changing
// either one drops the choice stored by earlier runs.
const QString kSettingsSection = QStringLiteral("Form\\TRMEditorForm");
const QString kWordWrapKey = QStringLiteral("WordWrap");

// With wrapping on, the lines mark+"ab", "cd" and a last line holding just the mark come out as
// "ab" and "cd" joined by a line feed. Without wrapping, or when memo is null because the object
// is of another class, the lines are joined as they are.
QString MemoLinesAsShown(const TRMCustomMemoView* memo, QStringList lines)
{
    // A wrapping memo marks its justified lines; the edit shows them bare.
    if (memo != nullptr && memo->WordWrap()) {
        // A mark standing alone as the only line is not dropped here. The loop below strips it
        // instead, which leaves one empty line.
        if (lines.size() > 1 && lines.last() == QString(RMJustifyMark))
            lines.removeLast();
        // One mark at most goes from the front of each line; the same character further in belongs
        // to the text and stays.
        for (QString& line : lines)
            if (line.startsWith(RMJustifyMark))
                line.remove(0, 1);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TRMEditorForm::TRMEditorForm(QWidget* parent)
    : QDialog(parent), TRMObjEditorForm(nullptr), FontDialog1(std::make_unique<platform::TFontDialog>(nullptr))
{
    setObjectName(QStringLiteral("RMEditorForm"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(500, 448);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    btnInsDBField = AddButton(ToolBar1, "btnInsDBField", QStringLiteral("字段"));
    btnInsExpr = AddButton(ToolBar1, "btnInsExpr", QStringLiteral("表达式"));
    btnInsFormat = AddButton(ToolBar1, "btnInsFormat", QStringLiteral("格式"));
    ToolBar1->addSeparator();
    btnCut = AddButton(ToolBar1, "btnCut", QStringLiteral("剪切"));
    btnCopy = AddButton(ToolBar1, "btnCopy", QStringLiteral("复制"));
    btnPaste = AddButton(ToolBar1, "btnPaste", QStringLiteral("粘贴"));
    BtnWordWrap = AddButton(ToolBar1, "BtnWordWrap", QStringLiteral("折行"));
    BtnWordWrap->setCheckable(true);
    ToolBar1->addSeparator();
    btnOK = AddButton(ToolBar1, "btnOK", QStringLiteral("确认"));
    btnCancel = AddButton(ToolBar1, "btnCancel", QStringLiteral("取消"));
    ToolBar2 = new QToolBar(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    btnFont = AddButton(ToolBar2, "btnFont", QStringLiteral("字体"));
    btnBold = AddButton(ToolBar2, "btnBold", QStringLiteral("粗"));
    btnItalic = AddButton(ToolBar2, "btnItalic", QStringLiteral("斜"));
    ToolBar2->addSeparator();
    btnUnderline = AddButton(ToolBar2, "btnUnderline", QStringLiteral("下划线"));
    btnSpan = AddButton(ToolBar2, "btnSpan", QStringLiteral("删除线"));
    btnSup = AddButton(ToolBar2, "btnSup", QStringLiteral("上标"));
    btnSub = AddButton(ToolBar2, "btnSub", QStringLiteral("下标"));
    FMemo = new platform::TPlainTextBox(this);
    FMemo->setObjectName(QStringLiteral("FMemo"));
    FMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Key events reach the edit itself, but mouse events of a scroll area go to its viewport, so
    // the filter has to sit on both for eventFilter to see them.
    FMemo->installEventFilter(this);
    FMemo->viewport()->installEventFilter(this);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(StatusBar);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setMinimumWidth(100);
    StatusPanel0->setAlignment(Qt::AlignCenter);
    StatusBar->addWidget(StatusPanel0);
    auto* panel1 = new QLabel(StatusBar);
    panel1->setMinimumWidth(100);
    StatusBar->addWidget(panel1);
    StatusBar->addWidget(new QLabel(StatusBar), 1);
    column->addWidget(ToolBar1);
    column->addWidget(ToolBar2);
    column->addWidget(FMemo, 1);
    column->addWidget(StatusBar);

    connect(btnInsDBField, &QToolButton::clicked, this, [this] { InsertDBField(); });
    connect(btnInsExpr, &QToolButton::clicked, this, [this] { InsertExpression(); });
    connect(btnInsFormat, &QToolButton::clicked, this, [this] { InsertFormat(); });
    connect(btnCut, &QToolButton::clicked, FMemo, &QPlainTextEdit::cut);
    connect(btnCopy, &QToolButton::clicked, FMemo, &QPlainTextEdit::copy);
    connect(btnPaste, &QToolButton::clicked, FMemo, &QPlainTextEdit::paste);
    connect(BtnWordWrap, &QToolButton::toggled, this, [this](bool on) {
        FMemo->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    });
    connect(btnOK, &QToolButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QToolButton::clicked, this, &QDialog::reject);
    connect(btnFont, &QToolButton::clicked, this, [this] { FontTag(); });
    const struct {
        QToolButton* Button;
        const char* Tag;
    } tags[] = {{btnBold, "b"}, {btnItalic, "i"}, {btnUnderline, "u"}, {btnSpan, "strike"}, {btnSup, "sup"}, {btnSub, "sub"}};
    // The tag name is captured by value because the handlers run long after this loop. The entry
    // "b" makes the bold button call InsertTag with "<b>" and "</b>".
    for (const auto& tag : tags) {
        const QString name = QString::fromLatin1(tag.Tag);
        connect(tag.Button, &QToolButton::clicked, this,
                [this, name] { InsertTag(QLatin1Char('<') + name + QLatin1Char('>'), QStringLiteral("</") + name + QLatin1Char('>')); });
    }

    // Localize sets tool tips on the buttons, so it can run only once they exist.
    Localize();
    const platform::TRegistryIniFile settings(RMRegistryBaseKey());
    BtnWordWrap->setChecked(settings.ReadBool(kSettingsSection, kWordWrapKey, true));
    // Set directly as well, because a stored "off" leaves the still unchecked button as it is. No
    // toggled signal is sent then, and the edit would keep its initial wrap mode.
    FMemo->setLineWrapMode(BtnWordWrap->isChecked() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

// The button can still be read here, since Qt deletes the child widgets in the base destructor,
// after this body has run.
TRMEditorForm::~TRMEditorForm()
{
    platform::TRegistryIniFile settings(RMRegistryBaseKey());
    settings.WriteBool(kSettingsSection, kWordWrapKey, BtnWordWrap->isChecked());
}

// The bar is the button's parent and deletes it, so the returned pointer is for use and not for
// ownership.
QToolButton* TRMEditorForm::AddButton(QToolBar* bar, const char* name, const QString& glyph)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(glyph);
    button->setAutoRaise(true);
    button->setMinimumSize(31, 30);
    bar->addWidget(button);
    return button;
}

void TRMEditorForm::Localize()
{
    setFont(QFont(QStringLiteral("宋体"), 9));
    setWindowTitle(QStringLiteral("文本编辑器"));
    btnInsExpr->setToolTip(QStringLiteral("插入表达式"));
    btnInsDBField->setToolTip(QStringLiteral("插入数据字段"));
    btnCut->setToolTip(QStringLiteral("剪切"));
    btnCopy->setToolTip(QStringLiteral("复制"));
    btnPaste->setToolTip(QStringLiteral("粘贴"));
    BtnWordWrap->setToolTip(QStringLiteral("自动折行"));
    // ShowPosition puts these in front of the row and column numbers, so they must be set before
    // the first showing.
    FRowStr = QStringLiteral("行:");
    FColStr = QStringLiteral("列:");
}

// The view must not be null, as it is used without a test. It need not be a TRMCustomMemoView,
// though: for another class memo is null, the formatting bar stays hidden, and the text is shown
// and stored as plain lines.
int TRMEditorForm::ShowEditor(TRMView* view)
{
    FView = view;
    auto* memo = dynamic_cast<TRMCustomMemoView*>(view);
    FMemo->setLineWrapMode(BtnWordWrap->isChecked() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    QStringList lines;
    for (int i = 0; i < view->Memo()->Count(); ++i)
        lines << view->Memo()->Strings(i);
    // Kept until after the dialog, because it is what the edited text is compared with.
    const QString shown = MemoLinesAsShown(memo, lines);
    FMemo->setPlainText(shown);
    // Hidden first so that an object without tags does not inherit the bar from the object edited
    // before it.
    ToolBar2->hide();
    FDBFieldOnly = false;
    if (memo != nullptr) {
        // Only the face is the object's. The size is fixed, so text set at 40 points is still
        // edited at 10.
        QFont font(memo->Font()->Name());
        font.setPointSize(10);
        FMemo->setFont(font);
        FDBFieldOnly = memo->DBFieldOnly();
        ToolBar2->setVisible(memo->AllowHtmlTag());
        FontDialog1->SetFont(memo->Font());
    }
    // rmrtDontModify is a bit number, not a mask, hence the shift.
    FMemo->setReadOnly((view->Restrictions() & (1u << rmrtDontModify)) != 0);
    const bool accepted = Execute();
    // The text as it was shown is the baseline: marks the edit never showed
    // are no change.
    if (accepted && FMemo->toPlainText() != shown) {
        TRMKelvoraer* designer = RMCurrentDesigner();
        if (designer != nullptr)
            designer->BeforeChange();
        // The write stands between BeforeChange and AfterChange so that both calls enclose the
        // whole change; with no current designer the text is stored without them. The text is
        // taken as it stands in the edit, so justify marks removed for showing are not put back
        // here.
        view->Memo()->SetText(FMemo->toPlainText());
        if (memo != nullptr)
            memo->SetDBFieldOnly(false);
        if (designer != nullptr)
            designer->AfterChange();
    }
    // OK with an unchanged text still answers mrOk, so the result tells how the dialog was closed
    // and not whether the object changed.
    return accepted ? platform::mrOk : platform::mrCancel;
}

bool TRMEditorForm::Execute()
{
    return platform::Prompts().ExecDialog(*this) == QDialog::Accepted;
}

// No key or mouse event has arrived yet at this point, so the status bar has to be filled here for
// the first time.
void TRMEditorForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FMemo->setFocus();
    ShowPosition();
}

// Rows are text blocks, so a long line that wraps on screen counts as one row. Both numbers start
// at 1: in "ab", "cd" with the caret after "c", the position is 4 and the second block starts at
// 3, which shows row 2, column 4 - 3 + 1 = 2.
void TRMEditorForm::ShowPosition()
{
    const QTextCursor cursor = FMemo->textCursor();
    const int row = cursor.blockNumber() + 1;
    const int column = cursor.position() - cursor.block().position() + 1;
    StatusPanel0->setText(FRowStr + QString::number(row) + FColStr + QString::number(column));
}

// Answering true swallows the key, so the edit does not act on it as well. Everything not handled
// goes on to the edit, among it a plain Enter, which starts a new line.
bool TRMEditorForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FMemo && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is masked out, so Ctrl+Enter on the numeric keypad matches too.
        const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        const bool ctrl = mods == Qt::ControlModifier;
        if (key->key() == Qt::Key_Insert && mods == Qt::NoModifier) {
            InsertDBField();
            return true;
        }
        if (ctrl && (key->key() == Qt::Key_W || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            accept();
            return true;
        }
        if (key->key() == Qt::Key_Escape || (ctrl && key->key() == Qt::Key_Q)) {
            reject();
            return true;
        }
        if (ctrl && key->key() == Qt::Key_A) {
            FMemo->selectAll();
            return true;
        }
        if (ctrl && key->key() == Qt::Key_X) {
            FMemo->cut();
            return true;
        }
    }
    // The caret is read on release because at the press the edit has not moved it yet.
    if ((watched == FMemo && event->type() == QEvent::KeyRelease) ||
        (watched == FMemo->viewport() && event->type() == QEvent::MouseButtonRelease))
        ShowPosition();
    return QDialog::eventFilter(watched, event);
}

// The designer supplies the field text, and an empty answer inserts nothing. The cast gives null
// when the object is not a TRMReportView, and that null is passed on. Inserting replaces a
// selection, and the focus returns to the edit in every case.
void TRMEditorForm::InsertDBField()
{
    TRMKelvoraer* designer = RMCurrentDesigner();
    if (designer != nullptr) {
        const QString text = designer->InsertDBField(dynamic_cast<TRMReportView*>(FView));
        if (!text.isEmpty())
            FMemo->insertPlainText(text);
    }
    FMemo->setFocus();
}

void TRMEditorForm::InsertExpression()
{
    TRMKelvoraer* designer = RMCurrentDesigner();
    if (designer != nullptr) {
        const QString text = designer->InsertExpression(dynamic_cast<TRMReportView*>(FView), QString());
        if (!text.isEmpty()) {
            FMemo->insertPlainText(text);
            FDBFieldOnly = false;
        }
    }
    FMemo->setFocus();
}

void TRMEditorForm::InsertFormat()
{
    QString format;
    {
        TRMDisplayFormatForm dialog(this);
        dialog.Execute(format);
    }
    if (!format.isEmpty()) {
        // This cursor is a copy, so moving it leaves the visible caret alone until setTextCursor
        // below. With "[Sum]" and the caret at 5, a format "0.00" moves it back to 4 and gives
        // "[Sum #0.00]". A selection skips the step back and is replaced by the format.
        QTextCursor cursor = FMemo->textCursor();
        // Right after a bracketed field the format goes inside its brackets.
        if (!cursor.hasSelection() && cursor.position() > 0 &&
            FMemo->document()->characterAt(cursor.position() - 1) == QLatin1Char(']'))
            cursor.movePosition(QTextCursor::PreviousCharacter);
        cursor.insertText(QStringLiteral(" #") + format);
        FMemo->setTextCursor(cursor);
    }
    FMemo->setFocus();
}

// Qt separates selected paragraphs with U+2029, which is turned into a line feed so that a
// selection over several lines keeps its breaks. Bold on "ab" gives "<b>ab</b>"; with nothing
// selected the empty pair "<b></b>" is inserted and the caret ends up behind it.
void TRMEditorForm::InsertTag(const QString& open, const QString& close)
{
    const QString selected = FMemo->textCursor().selectedText().replace(QChar(0x2029), QLatin1Char('\n'));
    FMemo->insertPlainText(open + selected + close);
    FMemo->setFocus();
}

void TRMEditorForm::FontTag()
{
    if (!FontDialog1->Execute())
        return;
    const platform::TFont* font = FontDialog1->Font();
    // A named colour loses its prefix, so "clRed" is written as "Red"; a text that does not begin
    // with "cl" is written unchanged.
    QString color = platform::ColorToString(font->Color());
    if (color.startsWith(QLatin1String("cl")))
        color.remove(0, 2);
    // The mask keeps the character set number within 0 to 255.
    InsertTag(QStringLiteral("<font face=\"%1\" size=\"%2\" charset=\"%3\" color=\"%4\">")
                  .arg(font->Name())
                  .arg(font->Size())
                  .arg(font->Charset() & 255)
                  .arg(color),
              QStringLiteral("</font>"));
}

} // namespace zivurozuzidev
