#pragma once

#include "zivurozuzidev/designer/window/page_editor.h"

#include <Qsci/qsciscintilla.h>

#include <QRect>
#include <QString>
#include <functional>

class QMimeData;

// The code editor of the script page: Pascal colouring (reserved words
// blue, comments green), Courier New 10, a 48-pixel gutter with line
// numbers, tabs typed into the text. Lines and positions count from 0.
namespace zivurozuzidev {

// The languages an editor may be asked to colour; only Pascal and SQL
// have a colouring here.
enum TRMHighLighter : quint8 {
    rmhlNone,
    rmhlPascal,
    rmhlCBuilder,
    rmhlSql,
    rmhlPython,
    rmhlJava,
    rmhlJScript,
    rmhlVB,
    rmhlHtml,
    rmhlPerl,
    rmhlIni,
    rmhlCocoR,
    rmhlPhp,
    rmhlNQC,
    rmhlCSharp,
    rmhlSyntaxHighlighter
};

class TRMSynEditor : public QsciScintilla {
public:
    explicit TRMSynEditor(QWidget* parent = nullptr);

    // Pascal or SQL colouring in Courier New 10, replacing the one before;
    // any other language keeps the colouring there is.
    void SetHighLighter(TRMHighLighter value);
    // The colour of reserved words or of comments in the colouring there
    // is; nothing without one.
    void SetReservedForeColor(const QColor& color);
    void SetCommentForeColor(const QColor& color);
    void SetGutterWidth(int pixels);
    void SetShowLineNumbers(bool value);

    // The lines joined with line breaks.
    QString Text() const;
    // Replaces the text and forgets the undo history.
    void SetText(const QString& text);
    // The lines as a string list counts them: a final line break ends the
    // last line rather than starting an empty one.
    int LineCount() const;
    int CaretLine() const;
    // The caret to column 0 of line (kept inside the text), shown.
    void SetCaretLine(int line);
    // The selection start as a character position in Text().
    int SelStart() const;
    void SetSelStart(int position);
    // Replaces the selection, or inserts at the caret, and leaves no
    // selection.
    void SetSelText(const QString& text);
    void ClearUndo();
    // Whether a command can act now: changes only while the editor is
    // writable, cut, copy and delete with a selection, paste with text on
    // the clipboard, undo and redo with a step to take.
    bool CommandAllowed(TRMScriptCommand command) const;
    // Runs the command when it can act; whether it ran.
    bool RunCommand(TRMScriptCommand command);
    // The caret's place in the viewport: its left edge, the line's top and
    // height.
    QRect CaretRect() const;

    // Whether a drag may drop here (the editor being writable is checked
    // first); what a drop does.
    std::function<bool(const QMimeData&)> OnDragOver;
    std::function<void(const QMimeData&)> OnDragDrop;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool Accepts(const QMimeData* data) const;
};

} // namespace zivurozuzidev
