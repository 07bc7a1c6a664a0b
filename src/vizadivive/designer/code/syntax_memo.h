#pragma once

#include "platform/graphics/colors.h"
#include "platform/graphics/font.h"
#include "platform/runtime/string_list.h"
#include "vizadivive/engine/shared_controls.h"
#include "vizadivive/script/script_lexer.h"

#include <QFont>
#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

class QListWidget;
class QPainter;

// The script code editor: a character-grid editor painted by the control
// itself, with colouring by the script lexer, a gutter with bookmarks,
// breakpoints and executable-line marks, whole-text undo snapshots, find,
// input-method composition and a completion list the host fills.
//
// Positions are (column, line), both from 1; a plain position indexes the
// text joined with a two-character line break after every line. Columns
// stop at 1024. A column is a character of the text; on the screen a
// character takes the cells its glyph needs, two for a wide (Chinese)
// character, and the horizontal offset counts cells. The editor never
// raises: positions are clamped and bad mark numbers ignored.
namespace vizadivive {

class TfrxPopupForm;

// Member kinds in the completion list's object slots.
enum TfrxCompletionKind { ckVariable = 0, ckProperty = 1, ckProcedure = 2, ckFunction = 3 };

// One entry of the completion list: the member text and its kind.
struct TfrxCompletionItem {
    QString Text;
    int Kind = ckVariable;
};
using TfrxCodeCompletionEvent = std::function<void(const QString& name, std::vector<TfrxCompletionItem>& list)>;

class TfrxSyntaxMemo : public TfrxScrollWin {
public:
    static constexpr int kMaxLength = 1024;
    // Every column takes at most two cells.
    static constexpr int kMaxCells = 2 * kMaxLength;
    static constexpr int kMaxUndo = 32;
    // The condition of the debugger's run-to-cursor breakpoints.
    static constexpr const char* kF4Condition = "F4";

    explicit TfrxSyntaxMemo(QWidget* parent = nullptr);
    ~TfrxSyntaxMemo() override;

    // Reading or writing arms the editor: the next outside change of the list
    // resets caret, offsets, selection and undo history.
    platform::TStringList* Lines();
    void SetLines(const platform::TStrings& lines);
    void SetLinesText(const QString& text);
    // The lines without arming, for callers that only look.
    const platform::TStringList& Text() const { return *text_; }

    QString Syntax() const { return syntax_; }
    void SetSyntax(const QString& name);

    QPoint GetPos() const { return pos_; }
    int GetPlainPos() const { return PlainPos(pos_); }
    void SetPos(int x, int y);
    QPoint Offset() const { return offset_; }
    QPoint WindowSize() const { return windowSize_; }
    QSize CellSize() const { return {charWidth_, charHeight_}; }
    // The cells, from 0, before column of line (both from 1); columns past
    // the line's end take one cell each.
    int CellOf(int column, int line) const;

    // The selection ends as the user made them; column 0 of the start means none.
    QPoint SelStart() const { return selStart_; }
    QPoint SelEnd() const { return selEnd_; }
    void SetSelection(QPoint start, QPoint end);
    QString SelText() const;
    // Replaces the selection, or inserts at the caret; every edit goes through it.
    void SetSelText(const QString& text);
    bool TextSelected() const { return true; }
    void SelectAll();

    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();

    void Undo();
    int UndoCount() const { return int(undo_.size()); }
    void UpdateView();
    void ShowMessage(const QString& text);
    QString Message() const { return message_; }

    bool Modified() const { return modified_; }
    void SetModified(bool value) { modified_ = value; }

    int ActiveLine() const { return activeLine_; }
    void SetActiveLine(int line);
    bool ShowGutter() const { return showGutter_; }
    void SetShowGutter(bool value);
    int GutterWidth() const { return gutterWidth_; }

    // Bookmarks hold line indexes (from 0).
    int IsBookmark(int lineIndex) const;
    void AddBookmark(int lineIndex, int number);
    void DeleteBookmark(int number);
    void GotoBookmark(int number);
    int Bookmark(int number) const { return number >= 0 && number < 10 ? bookmarks_[number] : -1; }

    // Executable-line marks, by line number (from 1).
    bool GetRunLine(int line) const;
    void SetRunLine(int line, bool value);

    // Breakpoints, by line number (from 1); several may share a line.
    void AddBreakPoint(int line, const QString& condition);
    void ToggleBreakPoint(int line, const QString& condition);
    void DeleteBreakPoint(int line);
    bool IsBreakPoint(int line) const;
    QString GetBreakPointCondition(int line) const;
    void DeleteF4BreakPoints();
    struct BreakPoint {
        int Line;
        QString Condition;
    };
    const std::vector<BreakPoint>& BreakPoints() const { return breakPoints_; }

    // Searches from the plain position start (0 counts as 1); on a match
    // selects it, moves the caret there and sets start just past it.
    bool Find(const QString& text, bool caseSensitive, int& start);

    // Attribute codes per character of the computed prefix of lines.
    static constexpr QChar kCodePlain{1}, kCodeComment{3}, kCodeKeyword{4}, kCodeString{5}, kCodeNumber{6};
    // Computes the codes through lineIndex (clamped) and answers that line's codes.
    QString AttributeLine(int lineIndex);
    // Codes of the whole text computed afresh, for checking the lazy ones.
    QStringList AttributesFromScratch();
    int ComputedLineCount() const { return int(synStrings_.size()); }

    // The name left of the caret that the completion list is asked for.
    static QString CompletionName(const QString& lineText, int column);
    // The pop-up of the completion list while it is open.
    QListWidget* CompletionList() const;
    void AcceptCompletion(const QString& itemText);

    platform::TFont& TextAttr() { return *textAttr_; }
    platform::TFont& CommentAttr() { return *commentAttr_; }
    platform::TFont& KeywordAttr() { return *keywordAttr_; }
    platform::TFont& StringAttr() { return *stringAttr_; }
    platform::TFont& NumberAttr() { return *numberAttr_; }
    platform::TColor BlockColor() const { return blockColor_; }
    platform::TColor BlockFontColor() const { return blockFontColor_; }
    platform::TColor Color() const { return color_; }
    // The control font; the attribute fonts follow its name and size.
    void SetFontNameSize(const QString& name, int size);

    // Paints the whole control at client size into painter; the paint event uses it.
    void PaintOn(QPainter& painter, QSize client);
    bool CaretShown() const { return caretShown_; }
    QPoint CaretPixel() const { return caretPixel_; }

    std::function<void(TfrxSyntaxMemo*)> OnChangePos;
    std::function<void(TfrxSyntaxMemo*)> OnChangeText;
    TfrxCodeCompletionEvent OnCodeCompletion;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void HorzPositionChanged() override;
    void VertPositionChanged() override;

private:
    int LineCount() const { return text_->Count(); }
    QString Line(int lineIndex) const { return text_->Strings(lineIndex); }
    // Line edits of the editor's own. held counts the characters of s the
    // text holds; the blanks after them are only the room the editor made
    // for a caret past the line's end, and a search passes them over.
    void PutLine(int lineIndex, const QString& s, int held);
    void InsertLine(int lineIndex, const QString& s, int held);
    void RemoveLine(int lineIndex);
    int HeldLength(int lineIndex) const;
    void SyncHeld();
    // The joined text with every blank the text does not hold made unfindable.
    QString HeldJoinedText() const;
    int PlainPos(QPoint p) const;
    QPoint PosFromPlain(int plain) const;
    QString JoinedText() const;
    bool HasSelection() const { return selStart_.x() != 0; }
    static int Linear(QPoint p) { return p.y() * 1024 + p.x(); }
    void OrderedSelection(QPoint& a, QPoint& b) const;

    void LinesChanged();
    void ResetAfterOutsideChange();
    void Edited(int fromLine);
    void TakeSnapshot();
    void MoveMarks(int line, int delta);
    void ReplaceLines(int first, int last, const QStringList& with, const QList<int>& held);

    void DoKey(QKeyEvent* event, bool& consumed);
    // Types each printable character of typed, a surrogate pair as one.
    void TypeText(const QString& typed);
    void DoBackspace(bool ctrl);
    void DoDelete(bool ctrl, bool shift);
    void DoEnter();
    void Unindent();
    void BlockIndent(bool indent);
    void DeleteLine();
    void PageUp();
    void PageDown();
    QPoint WordLeft(QPoint p) const;
    QPoint WordRight(QPoint p) const;
    void SelectWordAtCaret();
    void ExtendSelection();
    void ClearSelection();
    void ShowCompletion();

    void UpdateCaret();
    void UpdateScrollBars();
    void MeasureFont();
    // Cells taken by the character that starts at index of line: one, two
    // when its glyph is wider than a cell, none for the second half of a
    // surrogate pair.
    int CharCells(const QString& line, int index) const;
    // The column whose caret stands nearest the left edge of cell (from 0).
    int ColumnAtCell(int lineIndex, int cell) const;
    // The client x of the caret at p, and the caret position under a client point.
    int CaretX(QPoint p) const;
    QPoint PosAtPixel(QPoint at) const;
    void InvalidateAttributes(int line);
    void ComputeAttributes(int lastLineIndex);
    QFont QtFont(const platform::TFont& font) const;
    void EndComposition(bool restore);

    std::unique_ptr<platform::TStringList> text_;
    std::unique_ptr<platform::TFont> commentAttr_, keywordAttr_, numberAttr_, stringAttr_, textAttr_;
    std::unique_ptr<TfsParser> parser_;
    QStringList synStrings_;
    QStringList undo_;
    // Per line, and per undo snapshot, the held length of each line.
    QList<int> held_;
    QList<QList<int>> undoHeld_;
    bool ownChange_ = false;
    std::vector<BreakPoint> breakPoints_;
    std::array<int, 10> bookmarks_;
    QString syntax_;
    QString message_;
    QString fontName_ = QStringLiteral("Courier New");
    int fontSize_ = 10;
    platform::TColor color_ = platform::clWindow;
    platform::TColor blockColor_ = platform::clHighlight;
    platform::TColor blockFontColor_ = platform::clHighlightText;
    int activeLine_ = -1;
    bool allowLinesChange_ = false;
    bool resetting_ = false;
    int charHeight_ = 0, charWidth_ = 0;
    // The fonts a character is measured in, and the cells found per code point.
    QFont regularFont_, boldFont_;
    mutable QHash<char32_t, int> cellsCache_;
    // The monospaced font's glyphs fall exactly on the cells, so a run of
    // them can be written as one text.
    bool exactCells_ = false;
    bool doubleClicked_ = false;
    bool down_ = false;
    bool toggleBreakPointDown_ = false;
    int gutterWidth_ = 30;
    bool isMonoType_ = true;
    bool modified_ = false;
    bool moved_ = true;
    QPoint offset_{0, 0};
    QPoint pos_{1, 1};
    QPoint selStart_{0, 0}, selEnd_{0, 0};
    QPoint tempPos_{1, 1};
    bool showGutter_ = true;
    bool updatingSyntax_ = false;
    QPoint windowSize_{0, 0};
    // Input-method composition: the span inside the caret's line and the
    // line as it was before the composition began.
    bool composing_ = false;
    QPoint compSelStart_, compSelEnd_;
    QString compOriginalLine_;
    int compOriginalHeld_ = 0;
    QPointer<TfrxPopupForm> completionForm_;
    QListWidget* completionLB_ = nullptr;
    QTimer caretTimer_;
    bool caretBlinkOn_ = true;
    bool caretShown_ = false;
    QPoint caretPixel_{-100, -100};
};

} // namespace vizadivive
