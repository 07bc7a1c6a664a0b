/*
 * Switches a text box between two states: editing a text in place, or holding one that is too long
 * in kept_ behind a read-only summary. Show picks the state from the text's size; loading,
 * replacing and undoing a replacement all end there, while a paste that fits goes to the base
 * class. Replace saves the old text in replaced_ before calling Show, and the key and menu
 * handlers ask UndoesReplacement whether undo means that text or the document's own history.
 */
#include "shell/sample_text_box.h"

#include "platform/runtime/formatting.h"
#include "shell/user_texts.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextCursor>
#include <memory>

namespace shell {

namespace {

// The length of the longest line, lines ending at a line feed.
qsizetype LongestLine(QStringView text)
{
    // An empty text passes the loop once and gives 0. In "ab\ncde" the ends found are 2 and 6, so
    // the lengths are 2 and 3 and the result is 3.
    qsizetype longest = 0;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    return longest;
}

QString Count(qsizetype n)
{
    return platform::FormatFloat(QStringLiteral("#,##0"), double(n));
}

} // namespace

TSampleTextBox::TSampleTextBox(const TUserTexts& texts, QWidget* parent) : TPlainTextBox(parent), texts_(texts)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

bool TSampleTextBox::Shows(QStringView text)
{
    // Both limits are inclusive. The size is tested first, so the line scan here never runs over
    // more than MaxShownLength characters.
    return text.size() <= MaxShownLength && LongestLine(text) <= MaxShownLineLength;
}

void TSampleTextBox::SetText(const QString& text)
{
    replaced_.reset();
    Show(text);
}

void TSampleTextBox::Show(const QString& text)
{
    if (Shows(text)) {
        // The state changes before setPlainText, which emits textChanged: a handler that calls
        // Text() must already get the new text.
        keeping_ = false;
        kept_.clear();
        setReadOnly(false);
        setLineWrapMode(QPlainTextEdit::NoWrap);
        setPlainText(text);
        return;
    }
    keeping_ = true;
    kept_ = text;
    ShowSummary();
}

QString TSampleTextBox::Text() const
{
    return keeping_ ? kept_ : toPlainText();
}

void TSampleTextBox::ShowSummary()
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setPlainText(texts_.Text(QStringLiteral("ini_SampleTextNotShown")).arg(Count(kept_.size()), Count(LongestLine(kept_)))
                 + QLatin1Char('\n') + texts_.Text(QStringLiteral("ini_SampleTextKeptWhole")) + QLatin1Char('\n')
                 + texts_.Text(QStringLiteral("ini_SampleTextKeys")));
}

void TSampleTextBox::Replace(const QString& text)
{
    // Read before Show overwrites what Text() draws on. One level is held: a second replacement
    // drops the text saved by the first.
    replaced_ = Text();
    Show(text);
}

bool TSampleTextBox::UndoesReplacement() const
{
    // setPlainText clears the document's history, so this is true right after a replacement;
    // typing makes it false until those edits are undone.
    return replaced_.has_value() && (keeping_ || !document()->isUndoAvailable());
}

void TSampleTextBox::UndoReplacement()
{
    // Copied out because reset() destroys the held string. Callers must have checked
    // UndoesReplacement, as an empty replaced_ has nothing to read.
    const QString back = *replaced_;
    replaced_.reset();
    Show(back);
}

// The text a paste would make is measured before the box takes it: one that
// the box cannot show is kept instead of being inserted. The clipboard is
// read once, and the box inserts what was read.
void TSampleTextBox::insertFromMimeData(const QMimeData* source)
{
    const std::unique_ptr<QMimeData> data = platform::PastedData(source, false);
    if (data == nullptr)
        return;
    const QString pasted = data->text();
    if (keeping_) {
        PasteWhole(pasted);
        return;
    }
    const QTextCursor cursor = textCursor();
    const QString current = toPlainText();
    // Cursor positions and toPlainText both count a line break as one character, so they index
    // alike: pasting "X" over positions 1 to 3 of "abcdef" gives "aXdef".
    const QString result = current.left(cursor.selectionStart()) + pasted + current.mid(cursor.selectionEnd());
    if (Shows(result))
        TPlainTextBox::insertFromMimeData(data.get());
    else
        Replace(result);
}

bool TSampleTextBox::canInsertFromMimeData(const QMimeData* source) const
{
    return keeping_ ? source != nullptr && source->hasText() : QPlainTextEdit::canInsertFromMimeData(source);
}

void TSampleTextBox::PasteWhole(const QString& text)
{
    Replace(text);
    // setPlainText leaves the cursor at the start; a paste should end behind its text.
    if (!keeping_)
        moveCursor(QTextCursor::End);
}

void TSampleTextBox::PasteClipboardWhole()
{
    if (const std::unique_ptr<QMimeData> data = platform::PastedData(QApplication::clipboard()->mimeData(), false))
        PasteWhole(data->text());
}

void TSampleTextBox::CopyWhole() const
{
    QApplication::clipboard()->setText(kept_);
}

void TSampleTextBox::keyPressEvent(QKeyEvent* event)
{
    // Tested before the state, since both states can undo a replacement: after Delete the box is
    // empty and editable, yet Ctrl+Z must restore the kept text.
    if (event->matches(QKeySequence::Undo) && UndoesReplacement()) {
        UndoReplacement();
        event->accept();
        return;
    }
    if (!keeping_) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        PasteClipboardWhole();
    } else if (event->matches(QKeySequence::Copy)) {
        CopyWhole();
    } else if (event->matches(QKeySequence::Cut)) {
        // Copied first, because Replace clears kept_.
        CopyWhole();
        Replace({});
    } else if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        Replace({});
    } else {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TSampleTextBox::contextMenuEvent(QContextMenuEvent* event)
{
    if (!keeping_) {
        if (!UndoesReplacement()) {
            QPlainTextEdit::contextMenuEvent(event);
            return;
        }
        // The box's own Undo has nothing left; it takes back the replacement.
        const std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
        if (auto* undo = menu->findChild<QAction*>(QStringLiteral("edit-undo")); undo != nullptr) {
            // Drops Qt's own undo slot, so that a click runs only UndoReplacement.
            undo->disconnect();
            undo->setEnabled(true);
            connect(undo, &QAction::triggered, this, [this] { UndoReplacement(); });
        }
        menu->exec(event->globalPos());
        return;
    }
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("SampleTextMenu"));
    QAction* undo = menu.addAction(texts_.Text(QStringLiteral("ini_Undo")));
    undo->setObjectName(QStringLiteral("UndoMI"));
    undo->setEnabled(UndoesReplacement());
    connect(undo, &QAction::triggered, this, [this] { UndoReplacement(); });
    menu.addSeparator();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    QAction* paste = menu.addAction(texts_.Text(QStringLiteral("ini_Paste")));
    paste->setObjectName(QStringLiteral("PasteMI"));
    paste->setEnabled(data != nullptr && data->hasText());
    connect(paste, &QAction::triggered, this, [this] { PasteClipboardWhole(); });
    QAction* copy = menu.addAction(texts_.Text(QStringLiteral("ini_CopyAll")));
    copy->setObjectName(QStringLiteral("CopyMI"));
    connect(copy, &QAction::triggered, this, [this] { CopyWhole(); });
    QAction* clear = menu.addAction(texts_.Text(QStringLiteral("ini_Clear")));
    clear->setObjectName(QStringLiteral("ClearMI"));
    connect(clear, &QAction::triggered, this, [this] { Replace({}); });
    menu.exec(event->globalPos());
}

} // namespace shell
