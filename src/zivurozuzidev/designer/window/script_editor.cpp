/*
 * Sets up a code editor on QsciScintilla and converts between its line-and-column places and
 * positions in one text whose lines end in a single line feed. SelStart and SetSelStart both count
 * in Text(), and two converters handle characters outside the basic plane. RunCommand lets a
 * command through only when CommandAllowed does; drags and drops pass Accepts before the caret
 * moves or OnDragDrop is called. Colours are held by the current lexer, so a lexer has to be set
 * before them.
 */
#include "zivurozuzidev/designer/window/script_editor.h"

#include <Qsci/qscilexerpascal.h>
#include <Qsci/qscilexersql.h>

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFont>
#include <QGuiApplication>
#include <QMimeData>
#include <vector>

namespace zivurozuzidev {

namespace {

const QFont& CodeFont()
{
    // Built on the first call rather than at program start, because a QFont needs the application
    // object.
    static const QFont font(QStringLiteral("Courier New"), 10);
    return font;
}

// The comment styles of a colouring.
std::vector<int> CommentStyles(const QsciLexer& lexer)
{
    // A test for SQL is enough, as SetHighLighter makes only SQL and Pascal lexers.
    if (qobject_cast<const QsciLexerSQL*>(&lexer) != nullptr)
        return {QsciLexerSQL::Comment, QsciLexerSQL::CommentLine, QsciLexerSQL::CommentDoc,
                QsciLexerSQL::CommentLineHash};
    return {QsciLexerPascal::Comment, QsciLexerPascal::CommentParenthesis, QsciLexerPascal::CommentLine};
}

int KeywordStyle(const QsciLexer& lexer)
{
    return qobject_cast<const QsciLexerSQL*>(&lexer) != nullptr ? int(QsciLexerSQL::Keyword)
                                                                 : int(QsciLexerPascal::Keyword);
}

} // namespace

TRMSynEditor::TRMSynEditor(QWidget* parent) : QsciScintilla(parent)
{
    setObjectName(QStringLiteral("FCodeMemo"));
    setUtf8(true);
    // Must come before the two colours, which do nothing without a lexer. A later change of
    // language brings a new lexer with its own default colours, so both would have to be set
    // again.
    SetHighLighter(rmhlPascal);
    SetReservedForeColor(QColor(0, 0, 0xFF));
    SetCommentForeColor(QColor(0, 0x80, 0));
    setMarginType(0, QsciScintilla::NumberMargin);
    SetGutterWidth(48);
    SetShowLineNumbers(true);
    setTabWidth(2);
    setIndentationsUseTabs(false);
    setAcceptDrops(true);
}

bool TRMSynEditor::CommandAllowed(TRMScriptCommand command) const
{
    const bool writable = !isReadOnly();
    switch (command) {
    case TRMScriptCommand::Undo: return writable && isUndoAvailable();
    case TRMScriptCommand::Redo: return writable && isRedoAvailable();
    case TRMScriptCommand::Cut:
    case TRMScriptCommand::Delete: return writable && hasSelectedText();
    case TRMScriptCommand::Copy: return hasSelectedText();
    case TRMScriptCommand::Paste: {
        // The formats tell whether there is text; the text itself, perhaps
        // megabytes another program holds, is fetched by the paste alone.
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return writable && data != nullptr && data->hasText();
    }
    case TRMScriptCommand::SelectAll: return true;
    }
    return false;
}

bool TRMSynEditor::RunCommand(TRMScriptCommand command)
{
    // The check is made here too, so callers may pass a command without asking first; false means
    // that nothing was done.
    if (!CommandAllowed(command))
        return false;
    switch (command) {
    case TRMScriptCommand::Undo: undo(); break;
    case TRMScriptCommand::Redo: redo(); break;
    case TRMScriptCommand::Cut: cut(); break;
    case TRMScriptCommand::Copy: copy(); break;
    case TRMScriptCommand::Paste: paste(); break;
    case TRMScriptCommand::Delete: removeSelectedText(); break;
    case TRMScriptCommand::SelectAll: selectAll(); break;
    }
    return true;
}

void TRMSynEditor::SetHighLighter(TRMHighLighter value)
{
    QsciLexer* made = nullptr;
    if (value == rmhlPascal)
        made = new QsciLexerPascal(this);
    else if (value == rmhlSql)
        made = new QsciLexerSQL(this);
    else
        return;
    made->setDefaultFont(CodeFont());
    // Sets the font of every style; the default font alone would leave styles that have a font of
    // their own.
    made->setFont(CodeFont());
    QsciLexer* previous = lexer();
    setLexer(made);
    // The editor does not own its lexer. The old one is deleted only after the new one is in
    // place, and on the first call it is null, which delete ignores.
    delete previous;
}

void TRMSynEditor::SetReservedForeColor(const QColor& color)
{
    if (QsciLexer* current = lexer())
        current->setColor(color, KeywordStyle(*current));
}

void TRMSynEditor::SetCommentForeColor(const QColor& color)
{
    if (QsciLexer* current = lexer())
        for (const int style : CommentStyles(*current))
            current->setColor(color, style);
}

void TRMSynEditor::SetGutterWidth(int pixels)
{
    setMarginWidth(0, pixels);
}

void TRMSynEditor::SetShowLineNumbers(bool value)
{
    setMarginLineNumbers(0, value);
}

QString TRMSynEditor::Text() const
{
    QString all = text();
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return all;
}

void TRMSynEditor::SetText(const QString& value)
{
    // Read-only is lifted for the change and then put back as it was, so a locked editor can still
    // be given a text.
    const bool wasReadOnly = isReadOnly();
    setReadOnly(false);
    setText(value);
    setReadOnly(wasReadOnly);
    ClearUndo();
}

int TRMSynEditor::LineCount() const
{
    // "a", "b" and a final line break make three editor lines, the last one empty, and count as 2.
    // An empty text still counts as 1.
    return lines() > 1 && text(lines() - 1).isEmpty() ? lines() - 1 : lines();
}

int TRMSynEditor::CaretLine() const
{
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    return line;
}

void TRMSynEditor::SetCaretLine(int line)
{
    const int last = std::max(0, lines() - 1);
    const int at = std::clamp(line, 0, last);
    setCursorPosition(at, 0);
    ensureLineVisible(at);
}

namespace {

// The editor counts a line's characters by code points, a QString by
// UTF-16 units: a character outside the basic plane is one to the editor
// and two here.
int Utf16Offset(const QString& line, int codePoints)
{
    // For "a", a surrogate pair and "b", two code points give offset 3. A half without its partner
    // counts as one unit, and a count past the end stops at the line's length.
    int at = 0;
    for (int n = 0; n < codePoints && at < line.size(); ++n)
        at += line.at(at).isHighSurrogate() && at + 1 < line.size() && line.at(at + 1).isLowSurrogate() ? 2 : 1;
    return at;
}

// A place between the halves of a pair goes after the pair.
int CodePointIndex(const QString& line, int utf16Offset)
{
    // In the same line, offset 2 lies inside the pair and gives index 2, the place before "b".
    int n = 0;
    for (int at = 0; at < utf16Offset && at < line.size(); ++n)
        at += line.at(at).isHighSurrogate() && at + 1 < line.size() && line.at(at + 1).isLowSurrogate() ? 2 : 1;
    return n;
}

} // namespace

int TRMSynEditor::SelStart() const
{
    int lineFrom = 0;
    int indexFrom = 0;
    int lineTo = 0;
    int indexTo = 0;
    getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    // Without a selection getSelection gives -1, and the caret's place is used instead.
    if (lineFrom < 0)
        getCursorPosition(&lineFrom, &indexFrom);
    const QStringList all = Text().split(QLatin1Char('\n'));
    int position = 0;
    for (int i = 0; i < lineFrom && i < all.size(); ++i)
        position += int(all[i].size()) + 1;
    return position + Utf16Offset(all.value(lineFrom), indexFrom);
}

void TRMSynEditor::SetSelStart(int position)
{
    const QStringList all = Text().split(QLatin1Char('\n'));
    int line = 0;
    int rest = std::max(0, position);
    while (line < all.size() - 1 && rest > all[line].size()) {
        rest -= int(all[line].size()) + 1;
        ++line;
    }
    const QString text = all.value(line);
    setCursorPosition(line, CodePointIndex(text, std::min(rest, int(text.size()))));
}

void TRMSynEditor::SetSelText(const QString& value)
{
    if (hasSelectedText())
        removeSelectedText();
    // Taken after the removal and before the insertion, so that adding the new text's length gives
    // the place behind it: five characters put in at 10 leave the caret at 15.
    const int start = SelStart();
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    insertAt(value, line, index);
    // Text() reads a CR LF as one line break.
    SetSelStart(start + int(QString(value).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).size()));
}

void TRMSynEditor::ClearUndo()
{
    SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
}

QRect TRMSynEditor::CaretRect() const
{
    // This is Scintilla's byte position, not a SelStart() value; the point messages take it as
    // their second argument.
    const long at = SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const int x = int(SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, at));
    const int y = int(SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, at));
    const int height = int(SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, CaretLine()));
    return QRect(x, y, 1, height);
}

bool TRMSynEditor::Accepts(const QMimeData* data) const
{
    // Without an OnDragOver callback every drag is refused.
    return data != nullptr && !isReadOnly() && OnDragOver && OnDragOver(*data);
}

void TRMSynEditor::dragEnterEvent(QDragEnterEvent* event)
{
    if (Accepts(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TRMSynEditor::dragMoveEvent(QDragMoveEvent* event)
{
    if (!Accepts(event->mimeData())) {
        event->ignore();
        return;
    }
    // The caret follows the mouse so the drop lands where it points.
    const long at = SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINT, long(event->position().x()),
                                  long(event->position().y()));
    int line = 0;
    int index = 0;
    // The point gave a byte position, while the caret is set by line and character index.
    lineIndexFromPosition(int(at), &line, &index);
    setCursorPosition(line, index);
    event->acceptProposedAction();
}

void TRMSynEditor::dropEvent(QDropEvent* event)
{
    if (!Accepts(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The callback gets no place: the caret stands where the last dragMoveEvent put it.
    if (OnDragDrop)
        OnDragDrop(*event->mimeData());
}

} // namespace zivurozuzidev
