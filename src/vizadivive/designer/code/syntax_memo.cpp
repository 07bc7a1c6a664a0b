/*
 * A code editor drawn by hand on a scrolling widget. text_ holds the lines, held_ tells how much
 * of each line is text rather than blank room for the caret, and synStrings_ holds one attribute
 * code per character for a leading part of the script. Caret and selection count columns and lines
 * from 1, line indexes from 0. A typed edit runs from DoKey() or TypeText() into SetSelText(),
 * which snapshots for undo, replaces lines, moves the marks, places the caret and drops stale
 * codes; painting computes them again. Changes made through Lines() reset the editor state
 * instead.
 */
#include "vizadivive/designer/code/syntax_memo.h"

#include "platform/graphics/font_resolver.h"
#include "platform/runtime/streams.h"
#include "vizadivive/designer/trees/pickers.h"
#include "vizadivive/script/language_registry.h"
#include "vizadivive/script/script_xml.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

namespace vizadivive {

namespace {

// The object a line's slot points to when the line is executable code.
platform::TObject& RunMark()
{
    // Only the address is compared; the object's content plays no part.
    static platform::TObject mark;
    return mark;
}

const char* const kSqlKeywords =
    "active,after,all,alter,and,any,as,asc,ascending,at,auto,base_name,before,begin,between,by,cache,call,"
    "cast,check,column,commit,committed,computed,conditional,constraint,containing,count,create,current,"
    "cursor,database,debug,declare,default,delete,desc,descending,distinct,do,domain,drop,else,end,"
    "entry_point,escape,exception,execute,exists,exit,external,extract,filter,for,foreign,from,full,"
    "function,generator,grant,group,having,if,in,inactive,index,inner,insert,into,is,isolation,join,key,"
    "left,level,like,merge,names,no,not,null,of,on,only,or,order,outer,parameter,password,plan,position,"
    "primary,privileges,procedure,protected,read,retain,returns,revoke,right,rollback,schema,select,set,"
    "shadow,shared,snapshot,some,suspend,table,then,to,transaction,trigger,uncommitted,union,unique,"
    "update,user,using,values,view,wait,when,where,while,with,work";

bool IsWordChar(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u >= 127;
}

// True when column x (from 1) stands between the two halves of a surrogate
// pair: the caret never stops there, and no edit takes one half alone.
bool InsidePair(const QString& line, int x)
{
    // i is the 0-based index of the character right of the caret. With "a" and a pair at indexes 1
    // and 2, column 3 gives i = 2, the low half, so it is inside; columns 2 and 4 are not.
    const int i = x - 1;
    return i > 0 && i < line.size() && line.at(i).isLowSurrogate() && line.at(i - 1).isHighSurrogate();
}

int TrimmedLength(const QString& s)
{
    // Only the blank character is trimmed; a tab counts as text here and in FirstNonBlank().
    int n = int(s.size());
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    return n;
}

// Column of the first non-blank character, 0 for a blank line.
int FirstNonBlank(const QString& s)
{
    for (int i = 0; i < s.size(); ++i) {
        if (s.at(i) != u' ')
            return i + 1;
    }
    return 0;
}

// Splits at CR LF, LF and CR alike.
QStringList SplitLines(const QString& text)
{
    QStringList result;
    QString current;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            result << current;
            current.clear();
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else {
            current += c;
        }
    }
    // The last piece is added even when empty, so "a" plus a break gives two lines and an empty
    // text gives one. SetSelText() relies on there being a last piece.
    result << current;
    return result;
}

// A completion row: the member kind in its colour, the leading name in bold,
// the rest of the entry in regular type; white on a selected row.
class CompletionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString text = index.data(Qt::UserRole).toString();
        const int kind = index.data(Qt::UserRole + 1).toInt();
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        QFont regular = option.font;
        QFont bold = regular;
        bold.setBold(true);
        static const char* const kinds[] = {"var", "property", "procedure", "function"};
        const bool constructor = text.contains(QLatin1String("Constructor"));
        // A kind outside 0 to 3 is pulled to the nearest word. An entry that mentions
        // "Constructor" shows that word whatever its kind.
        const QString word =
            constructor ? QStringLiteral("constructor") : QString::fromLatin1(kinds[std::clamp(kind, 0, 3)]);
        const QColor kindColor = constructor || kind >= 2 ? QColor(255, 0, 255) : QColor(0, 0, 255);
        const int baseline = option.rect.top() + 2 + QFontMetrics(regular).ascent();
        painter->setFont(regular);
        painter->setPen(selected ? QColor(Qt::white) : kindColor);
        painter->drawText(option.rect.left() + 2, baseline, word);
        // The name starts after the width of "constructor", the longest kind word, so the names
        // line up in one column.
        int x = option.rect.left() + 2 + QFontMetrics(regular).horizontalAdvance(QStringLiteral("constructor")) + 6;
        int n = 0;
        while (n < text.size() && IsWordChar(text.at(n)) && text.at(n).unicode() != 127)
            ++n;
        QString rest = text.mid(n).left(255);
        // The kind word already says it is a constructor, so the result type is cut from the
        // entry.
        const qsizetype cut = rest.indexOf(QLatin1String(": Constructor"));
        if (cut >= 0)
            rest.truncate(cut);
        painter->setFont(bold);
        painter->setPen(selected ? QColor(Qt::white) : QColor(Qt::black));
        painter->drawText(x, baseline, text.left(n));
        x += QFontMetrics(bold).horizontalAdvance(text.left(n));
        painter->setFont(regular);
        painter->drawText(x, baseline, rest);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(QFontMetrics(option.font).height() + 2);
        return size;
    }
};

// Escape in the completion list closes it without inserting.
class CompletionKeys : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // The filter sits on the list inside the popup, so the window to close is the list's
            // top-level window.
            static_cast<QWidget*>(watched)->window()->close();
            return true;
        }
        return false;
    }
};

} // namespace

TfrxSyntaxMemo::TfrxSyntaxMemo(QWidget* parent)
    : TfrxScrollWin(parent),
      text_(std::make_unique<platform::TStringList>()),
      commentAttr_(std::make_unique<platform::TFont>()),
      keywordAttr_(std::make_unique<platform::TFont>()),
      numberAttr_(std::make_unique<platform::TFont>()),
      stringAttr_(std::make_unique<platform::TFont>()),
      textAttr_(std::make_unique<platform::TFont>()),
      parser_(std::make_unique<TfsParser>())
{
    bookmarks_.fill(-1);
    // The editor relies on having at least one line. Added before OnChange is set, this one does
    // not trigger a reset of members not yet set up.
    text_->Add(QString());
    text_->OnChange = [this](platform::TObject*) { LinesChanged(); };
    // ComputeAttributes() has to see the gaps between tokens, since it calls SkipSpaces() itself
    // and colours what that call passes over.
    parser_->SetSkipSpace(false);
    parser_->SetUseY(false);
    commentAttr_->SetColor(platform::clNavy);
    commentAttr_->SetStyle(platform::fsItalic);
    keywordAttr_->SetColor(platform::clWindowText);
    keywordAttr_->SetStyle(platform::fsBold);
    numberAttr_->SetColor(platform::clGreen);
    stringAttr_->SetColor(platform::clNavy);
    textAttr_->SetColor(platform::clWindowText);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setMouseTracking(true);
    SetFontNameSize(fontName_, fontSize_);
    const int flash = QApplication::cursorFlashTime();
    // The flash time covers one shown and one hidden phase, so each phase takes half; 500 ms
    // stands in when the platform gives none.
    caretTimer_.setInterval(flash > 0 ? flash / 2 : 500);
    connect(&caretTimer_, &QTimer::timeout, this, [this] {
        caretBlinkOn_ = !caretBlinkOn_;
        viewport()->update();
    });
}

TfrxSyntaxMemo::~TfrxSyntaxMemo()
{
    // Keeps a change reported during destruction from reaching an editor that is being taken
    // apart.
    text_->OnChange = nullptr;
    // The popup was created without a parent, so nothing else in the editor's object tree deletes
    // it.
    if (completionForm_)
        delete completionForm_.data();
}

// ---------------------------------------------------------------- lines

platform::TStringList* TfrxSyntaxMemo::Lines()
{
    // Whoever takes the list may change it, and LinesChanged() then has to treat that as a new
    // text. The flag stays up until the editor's own key, mouse or edit code takes it down.
    allowLinesChange_ = true;
    return text_.get();
}

void TfrxSyntaxMemo::SetLines(const platform::TStrings& lines)
{
    // Set before the assignment, because the change is reported while it runs.
    allowLinesChange_ = true;
    text_->Assign(lines);
}

void TfrxSyntaxMemo::SetLinesText(const QString& text)
{
    allowLinesChange_ = true;
    text_->SetText(text);
}

void TfrxSyntaxMemo::LinesChanged()
{
    // What a change from outside leaves is all held text.
    if (!ownChange_)
        held_.clear();
    // resetting_ stops the call that the reset itself causes when it adds a line.
    if (!allowLinesChange_ || resetting_)
        return;
    ResetAfterOutsideChange();
}

void TfrxSyntaxMemo::ResetAfterOutsideChange()
{
    // The permission is used up by one reset. Caret, selection, attribute codes and undo steps
    // belong to the former text and go; bookmarks and break points stay.
    allowLinesChange_ = false;
    resetting_ = true;
    if (text_->Count() == 0)
        text_->Add(QString());
    resetting_ = false;
    synStrings_.clear();
    offset_ = {0, 0};
    pos_ = {1, 1};
    selStart_ = selEnd_ = {0, 0};
    undo_.clear();
    undoHeld_.clear();
    moved_ = true;
    UpdateCaret();
    UpdateScrollBars();
    viewport()->update();
}

void TfrxSyntaxMemo::SyncHeld()
{
    // A list of another length no longer belongs to these lines, so it is rebuilt with each line
    // fully held. The line helpers call this before they touch text_, while the counts still
    // agree.
    if (held_.size() == LineCount())
        return;
    held_.clear();
    for (int i = 0; i < LineCount(); ++i)
        held_ << int(Line(i).size());
}

int TfrxSyntaxMemo::HeldLength(int lineIndex) const
{
    const QString line = Line(lineIndex);
    if (held_.size() != LineCount())
        return int(line.size());
    // Only closing blanks are ever room for the caret.
    return std::clamp(held_.at(lineIndex), TrimmedLength(line), int(line.size()));
}

void TfrxSyntaxMemo::PutLine(int lineIndex, const QString& s, int held)
{
    SyncHeld();
    // An unchanged line is not written again, so no change is reported for it. ownChange_ keeps
    // LinesChanged() from throwing held_ away.
    if (text_->Strings(lineIndex) != s) {
        const QScopedValueRollback<bool> own(ownChange_, true);
        text_->SetStrings(lineIndex, s);
    }
    held_[lineIndex] = held;
}

void TfrxSyntaxMemo::InsertLine(int lineIndex, const QString& s, int held)
{
    // Has to come before the insertion: afterwards the line counts would differ and SyncHeld()
    // would forget which blanks are room.
    SyncHeld();
    {
        const QScopedValueRollback<bool> own(ownChange_, true);
        text_->Insert(lineIndex, s);
    }
    held_.insert(lineIndex, held);
}

void TfrxSyntaxMemo::RemoveLine(int lineIndex)
{
    SyncHeld();
    {
        const QScopedValueRollback<bool> own(ownChange_, true);
        text_->Delete(lineIndex);
    }
    held_.removeAt(lineIndex);
}

void TfrxSyntaxMemo::ReplaceLines(int first, int last, const QStringList& with, const QList<int>& held)
{
    // Lines that stay keep their slots, so executable marks follow them.
    const int common = std::min(int(with.size()), last - first + 1);
    for (int i = 0; i < common; ++i)
        PutLine(first + i, with.at(i), held.at(i));
    // Surplus lines go from the bottom up, so the indexes still to be removed stay valid.
    for (int i = last; i >= first + common; --i)
        RemoveLine(i);
    for (int i = common; i < with.size(); ++i)
        InsertLine(first + i, with.at(i), held.at(i));
}

int TfrxSyntaxMemo::PlainPos(QPoint p) const
{
    int result = p.x();
    for (int i = 0; i < p.y() - 1 && i < LineCount(); ++i)
        result += int(Line(i).size()) + 2;
    return result;
}

QPoint TfrxSyntaxMemo::PosFromPlain(int plain) const
{
    int y = 0;
    while (y < LineCount() - 1) {
        const int len = int(Line(y).size()) + 2;
        if (plain <= len)
            break;
        plain -= len;
        ++y;
    }
    return {plain, y + 1};
}

QString TfrxSyntaxMemo::HeldJoinedText() const
{
    QString result;
    for (int i = 0; i < LineCount(); ++i) {
        if (i > 0)
            result += QLatin1String("\r\n");
        const QString line = Line(i);
        const int held = HeldLength(i);
        result += line.left(held);
        // Blanks that are only room become null characters. Offsets stay equal to those of
        // JoinedText(), but a search for blanks does not hit them.
        result += QString(line.size() - held, QChar(0));
    }
    return result;
}

QString TfrxSyntaxMemo::JoinedText() const
{
    QString result;
    for (int i = 0; i < LineCount(); ++i) {
        if (i > 0)
            result += QLatin1String("\r\n");
        result += Line(i);
    }
    return result;
}

// ---------------------------------------------------------------- caret and view

void TfrxSyntaxMemo::SetPos(int x, int y)
{
    // A message stays up until the caret is next placed, even at the same spot.
    if (!message_.isEmpty()) {
        message_.clear();
        viewport()->update();
    }
    // The column may lie beyond the line's text, up to kMaxLength, so callers have to reckon with
    // a caret past the last character. Out-of-range input is pulled in rather than refused.
    pos_ = {std::clamp(x, 1, kMaxLength), std::clamp(y, 1, LineCount())};
    if (InsidePair(Line(pos_.y() - 1), pos_.x()))
        pos_.rx() -= 1;
    // Before the window has a size there is nothing to scroll; the position is kept and reported
    // all the same.
    if (windowSize_.x() <= 0 || windowSize_.y() <= 0) {
        if (OnChangePos)
            OnChangePos(this);
        return;
    }
    if (offset_.y() >= LineCount())
        offset_.setY(LineCount() - 1);
    // The view follows the caret's cell, which lies right of its column
    // when wide characters stand before it.
    const int cell = CellOf(pos_.x(), pos_.y()) + 1;
    if (cell > offset_.x() + windowSize_.x()) {
        // Scrolls just far enough: with 80 cells visible from offset 0, cell 81 gives offset 1.
        offset_.rx() += cell - (offset_.x() + windowSize_.x());
        viewport()->update();
    } else if (cell <= offset_.x()) {
        offset_.setX(cell - 1);
        viewport()->update();
    } else if (pos_.y() > offset_.y() + windowSize_.y()) {
        offset_.ry() += pos_.y() - (offset_.y() + windowSize_.y());
        viewport()->update();
    } else if (pos_.y() <= offset_.y()) {
        offset_.setY(pos_.y() - 1);
        viewport()->update();
    }
    UpdateCaret();
    UpdateScrollBars();
}

int TfrxSyntaxMemo::CharCells(const QString& line, int index) const
{
    const QChar c = line.at(index);
    if (c.unicode() < 0x80)
        return 1;
    // The low half of a pair takes no cells of its own; its high half has counted the whole
    // character.
    if (InsidePair(line, index + 1))
        return 0;
    const bool pair = InsidePair(line, index + 2);
    const char32_t code = pair ? QChar::surrogateToUcs4(c, line.at(index + 1)) : c.unicode();
    // Keyed by code point and valid for the present fonts only, which is why MeasureFont() empties
    // it.
    const auto known = cellsCache_.constFind(code);
    if (known != cellsCache_.constEnd())
        return *known;
    // The glyph may come from another face than the control font (Chinese
    // does): its own advance says whether it fits one cell.
    const QString glyph = line.mid(index, pair ? 2 : 1);
    // The wider of regular and bold decides, so a character keeps its cells when its highlighting
    // changes.
    const qreal advance = std::max(QFontMetricsF(regularFont_).horizontalAdvance(glyph),
                                   QFontMetricsF(boldFont_).horizontalAdvance(glyph));
    // Half a pixel of tolerance keeps a rounding difference from turning a normal character into a
    // wide one.
    const int cells = advance > charWidth_ + 0.5 ? 2 : 1;
    cellsCache_.insert(code, cells);
    return cells;
}

int TfrxSyntaxMemo::CellOf(int column, int line) const
{
    const QString text = line >= 1 && line <= LineCount() ? Line(line - 1) : QString();
    const int inside = std::clamp(column - 1, 0, int(text.size()));
    int cells = 0;
    for (int i = 0; i < inside; ++i)
        cells += CharCells(text, i);
    // Past the text each column is one cell. With a wide character between "a" and "b", column 3
    // starts at cell 3 and column 6 at 4 + 2 = 6.
    return cells + std::max(0, column - 1 - int(text.size()));
}

int TfrxSyntaxMemo::ColumnAtCell(int lineIndex, int cell) const
{
    const QString text = lineIndex >= 0 && lineIndex < LineCount() ? Line(lineIndex) : QString();
    int at = 0;
    for (int i = 0; i < text.size(); ++i) {
        const int cells = CharCells(text, i);
        if (cells == 0)
            continue;
        // A wide character on cells 1 and 2 after an "a": cell 1 is its left half and gives column
        // 2, cell 2 gives column 3.
        if (cell < at + cells) {
            // The right half of a wide character puts the caret after it.
            if ((cell - at) * 2 < cells)
                return i + 1;
            // A surrogate pair fills two columns, so the column after it is one further on.
            return i + (InsidePair(text, i + 2) ? 3 : 2);
        }
        at += cells;
    }
    return int(text.size()) + 1 + (cell - at);
}

int TfrxSyntaxMemo::CaretX(QPoint p) const
{
    return gutterWidth_ + (CellOf(p.x(), p.y()) - offset_.x()) * charWidth_;
}

QPoint TfrxSyntaxMemo::PosAtPixel(QPoint at) const
{
    const int line = at.y() / std::max(1, charHeight_) + offset_.y() + 1;
    const int cell = (at.x() - gutterWidth_) / std::max(1, charWidth_) + offset_.x();
    // The column is measured on the nearest existing line, while the returned line may lie outside
    // the text; SetPos() clamps it.
    return {ColumnAtCell(std::clamp(line, 1, LineCount()) - 1, cell), line};
}

void TfrxSyntaxMemo::UpdateCaret()
{
    if (offset_.x() < CellOf(pos_.x(), pos_.y()) + 1) {
        caretPixel_ = {CaretX(pos_), (pos_.y() - offset_.y() - 1) * charHeight_};
    } else {
        // Scrolled off to the left, the caret gets a negative x, which PaintOn() takes as hidden;
        // drawn in place it would stand in the gutter.
        caretPixel_ = {-100, -100};
    }
    // Starts the blink with the shown phase, so the caret is visible right after a move.
    caretBlinkOn_ = true;
    viewport()->update();
    if (OnChangePos)
        OnChangePos(this);
}

void TfrxSyntaxMemo::UpdateScrollBars()
{
    SetVertRange(LineCount());
    SetHorzRange(kMaxCells);
    SetLargeChange(windowSize_.y());
    SetVertPosition(offset_.y());
    SetHorzPosition(offset_.x());
}

void TfrxSyntaxMemo::HorzPositionChanged()
{
    offset_.setX(std::min(HorzPosition(), kMaxCells));
    UpdateCaret();
    viewport()->update();
}

void TfrxSyntaxMemo::VertPositionChanged()
{
    // Scrolling moves the view alone; the caret keeps its text position and only its pixel place
    // is worked out again.
    offset_.setY(std::min(VertPosition(), LineCount()));
    UpdateCaret();
    viewport()->update();
}

QFont TfrxSyntaxMemo::QtFont(const platform::TFont& font) const
{
    QFont result(platform::SubstituteFontFamily(font.Name()));
    // Points to pixels at 96 per inch, rounded: size 10 gives (960 + 36) / 72 = 13.
    result.setPixelSize(std::max(1, (font.Size() * 96 + 36) / 72));
    result.setBold(font.Style() & platform::fsBold);
    result.setItalic(font.Style() & platform::fsItalic);
    return result;
}

void TfrxSyntaxMemo::SetFontNameSize(const QString& name, int size)
{
    fontName_ = name;
    fontSize_ = size;
    for (platform::TFont* f : {commentAttr_.get(), keywordAttr_.get(), numberAttr_.get(), stringAttr_.get(),
                               textAttr_.get()}) {
        f->SetName(name);
        f->SetSize(size);
    }
    MeasureFont();
}

void TfrxSyntaxMemo::MeasureFont()
{
    platform::TFont bold;
    bold.SetName(fontName_);
    bold.SetSize(fontSize_);
    bold.SetStyle(platform::fsBold);
    boldFont_ = QtFont(bold);
    regularFont_ = QtFont(*textAttr_);
    // The bold face sets the cell size, so keywords fit the same grid as plain text.
    const QFontMetrics metrics(boldFont_);
    charHeight_ = metrics.height() + 1;
    charWidth_ = std::max(1, metrics.horizontalAdvance(QLatin1Char('W')));
    isMonoType_ = fontName_.toUpper().contains(QLatin1String("COURIER NEW"));
    cellsCache_.clear();
    // True when "W" in the text, comment and keyword fonts is exactly one cell wide. PaintOn() may
    // then draw a run of narrow characters in one call instead of one by one.
    exactCells_ = isMonoType_;
    for (const platform::TFont* f : {textAttr_.get(), commentAttr_.get(), keywordAttr_.get()})
        exactCells_ = exactCells_ && QFontMetricsF(QtFont(*f)).horizontalAdvance(QLatin1Char('W')) == charWidth_;
    // Another cell size changes how many cells fit. The null event asks for that calculation
    // without a real resize.
    if (width() > 0)
        resizeEvent(nullptr);
}

void TfrxSyntaxMemo::resizeEvent(QResizeEvent* event)
{
    if (event)
        TfrxScrollWin::resizeEvent(event);
    if (charWidth_ <= 0 || charHeight_ <= 0)
        return;
    // Only whole cells and rows count: a viewport 830 wide with a gutter of 30 and cells of 8
    // holds 100.
    windowSize_ = {std::max(0, (viewport()->width() - gutterWidth_) / charWidth_),
                   viewport()->height() / charHeight_};
    SetHorzPage(windowSize_.x());
    SetVertPage(windowSize_.y());
    UpdateScrollBars();
    UpdateCaret();
}

void TfrxSyntaxMemo::SetShowGutter(bool value)
{
    showGutter_ = value;
    // The gutter takes its width from the text area, so the visible cells have to be counted
    // again.
    gutterWidth_ = value ? 30 : 0;
    resizeEvent(nullptr);
    viewport()->update();
}

void TfrxSyntaxMemo::SetActiveLine(int line)
{
    // Counted from 1, as for break points. The row is painted in the block colours across its
    // width; a number outside the text marks none.
    activeLine_ = line;
    viewport()->update();
}

void TfrxSyntaxMemo::UpdateView()
{
    viewport()->update();
}

void TfrxSyntaxMemo::ShowMessage(const QString& text)
{
    message_ = text;
    viewport()->update();
}

void TfrxSyntaxMemo::focusInEvent(QFocusEvent* event)
{
    TfrxScrollWin::focusInEvent(event);
    caretShown_ = true;
    caretTimer_.start();
    UpdateCaret();
}

void TfrxSyntaxMemo::focusOutEvent(QFocusEvent* event)
{
    TfrxScrollWin::focusOutEvent(event);
    caretShown_ = false;
    caretTimer_.stop();
    viewport()->update();
}

// ---------------------------------------------------------------- selection and editing

void TfrxSyntaxMemo::OrderedSelection(QPoint& a, QPoint& b) const
{
    a = selStart_;
    b = selEnd_;
    // Dragged or extended backwards, the selection ends before it starts, so code that cuts text
    // takes the two ends in text order from here.
    if (Linear(a) > Linear(b))
        std::swap(a, b);
}

void TfrxSyntaxMemo::SetSelection(QPoint start, QPoint end)
{
    selStart_ = start;
    selEnd_ = end;
    viewport()->update();
}

QString TfrxSyntaxMemo::SelText() const
{
    if (!HasSelection())
        return {};
    QPoint a, b;
    OrderedSelection(a, b);
    // A start right of the last non-blank character holds nothing of its line and moves to the
    // start of the next, so that line's break is left out too.
    if (a.y() >= 1 && a.y() <= LineCount() && a.x() > TrimmedLength(Line(a.y() - 1)))
        a = {1, a.y() + 1};
    if (b.y() >= 1 && b.y() <= LineCount() && b.x() - 1 > TrimmedLength(Line(b.y() - 1)))
        b.setX(TrimmedLength(Line(b.y() - 1)) + 1);
    const int from = PlainPos(a), to = PlainPos(b);
    // Once both ends are adjusted nothing may remain, as when only blanks after the text were
    // selected.
    if (to <= from)
        return {};
    return JoinedText().mid(from - 1, to - from);
}

void TfrxSyntaxMemo::SetSelText(const QString& text)
{
    allowLinesChange_ = false;
    // moved_ is raised by caret moves and by keys that edit, and falls with the snapshot.
    // Characters typed in a row thus share one undo step.
    if (moved_)
        TakeSnapshot();
    QPoint a = pos_, b = pos_;
    const bool selected = HasSelection();
    if (selected)
        OrderedSelection(a, b);
    a.setY(std::clamp(a.y(), 1, LineCount()));
    b.setY(std::clamp(b.y(), 1, LineCount()));
    // Typed past a line's text, the line is filled with blanks up to the
    // caret and two more. A selection is of the line's own characters, its
    // closing blanks too: they go, and nothing is filled in before them, so
    // replacing them never leaves them standing.
    QString first = Line(a.y() - 1);
    if (!selected) {
        const int trimmedStart = TrimmedLength(first);
        // "ab" with the caret at column 5 gets 5 − 2 + 1 = 4 blanks. A typed "x" gives "ab", two
        // blanks, "x" and two blanks, of which the first five characters are held.
        if (a.x() > trimmedStart)
            first += QString(a.x() - trimmedStart + 1, u' ');
    } else if (a.x() - 1 > first.size()) {
        first += QString(a.x() - 1 - first.size(), u' ');
    }
    // On one line the end part has to come from the padded text, or its columns would not fit the
    // start part.
    const QString last = a.y() == b.y() ? first : Line(b.y() - 1);
    const int lastEnd = selected ? int(Line(b.y() - 1).size()) : TrimmedLength(last);
    if (b.x() - 1 > lastEnd)
        b.setX(lastEnd + 1);
    // Pulling the end back to the line's text can put it before the start; the replaced range is
    // then empty.
    if (Linear(b) < Linear(a))
        b = a;
    const QString head = first.left(a.x() - 1);
    const QString tail = last.mid(b.x() - 1);
    const QString joined = head + text + tail;
    const QStringList parts = SplitLines(joined);
    // The text holds the new text, the start line's own characters before
    // it and the end line's own after it; the blanks filled in to reach the
    // caret are held only where held text follows them on their line.
    const int headHeld = std::min(int(head.size()), HeldLength(a.y() - 1));
    const int tailHeld = std::max(0, HeldLength(b.y() - 1) - (b.x() - 1));
    const std::array<std::pair<int, int>, 3> heldRanges = {
        std::pair{0, headHeld}, std::pair{int(head.size()), int(head.size() + text.size())},
        std::pair{int(head.size() + text.size()), int(head.size() + text.size()) + tailHeld}};
    QList<int> held;
    for (int i = 0, start = 0; i < parts.size(); ++i) {
        const int end = start + int(parts.at(i).size());
        // The held part is a length from the line's start, so only the furthest held character
        // counts: blanks filled in before typed text become text with it.
        int heldEnd = start;
        for (const auto& [from, to] : heldRanges) {
            if (from < to && from < end && to > start)
                heldEnd = std::max(heldEnd, std::min(to, end));
        }
        held << heldEnd - start;
        // Follows what SplitLines() did: a CR LF pair is skipped as two characters, a lone CR or
        // LF as one.
        start = end + (joined.mid(end, 2) == QLatin1String("\r\n") ? 2 : 1);
    }
    ReplaceLines(a.y() - 1, b.y() - 1, parts, held);

    const QStringList inserted = SplitLines(text);
    // The caret goes behind the new text: on the same line for a single piece, otherwise after the
    // last piece, as many lines down as there are breaks.
    const QPoint caret = inserted.size() == 1
                             ? QPoint(a.x() + int(text.size()), a.y())
                             : QPoint(int(inserted.last().size()) + 1, a.y() + int(inserted.size()) - 1);
    MoveMarks(b.y() + 1, caret.y() - b.y());
    selStart_ = selEnd_ = {0, 0};
    SetPos(caret.x(), caret.y());
    Edited(std::min({a.y(), b.y(), caret.y()}));
}

void TfrxSyntaxMemo::Edited(int fromLine)
{
    modified_ = true;
    if (OnChangeText)
        OnChangeText(this);
    // Codes are dropped from the first touched line on, as an opened comment or string can
    // recolour everything after it.
    InvalidateAttributes(fromLine);
}

void TfrxSyntaxMemo::TakeSnapshot()
{
    SyncHeld();
    undo_ << QString::asprintf("%5d%5d", pos_.x(), pos_.y()) + text_->Text();
    undoHeld_ << held_;
    if (undo_.size() > kMaxUndo) {
        // Texts and held lengths are two lists with the same indexes, so the oldest entry leaves
        // both.
        undo_.removeFirst();
        undoHeld_.removeFirst();
    }
    moved_ = false;
}

void TfrxSyntaxMemo::Undo()
{
    if (undo_.isEmpty())
        return;
    const QString snapshot = undo_.takeLast();
    allowLinesChange_ = false;
    {
        const QScopedValueRollback<bool> own(ownChange_, true);
        // Set as an own change, so that LinesChanged() neither resets the editor nor drops the
        // remaining steps.
        text_->SetText(snapshot.mid(10));
        if (text_->Count() == 0)
            text_->Add(QString());
    }
    held_ = undoHeld_.takeLast();
    selStart_ = selEnd_ = {0, 0};
    synStrings_.clear();
    // The next edit has to take a new snapshot, since this one has been used up.
    moved_ = true;
    SetPos(snapshot.left(5).trimmed().toInt(), snapshot.mid(5, 5).trimmed().toInt());
    modified_ = true;
    if (OnChangeText)
        OnChangeText(this);
    viewport()->update();
}

void TfrxSyntaxMemo::MoveMarks(int line, int delta)
{
    if (delta == 0)
        return;
    for (int& b : bookmarks_) {
        if (b >= 0 && b + 1 >= line)
            b = std::max(0, b + delta);
    }
    for (BreakPoint& bp : breakPoints_) {
        if (bp.Line >= line)
            bp.Line = std::max(1, bp.Line + delta);
    }
}

void TfrxSyntaxMemo::SelectAll()
{
    const int last = LineCount();
    selStart_ = {1, 1};
    selEnd_ = {TrimmedLength(Line(last - 1)) + 1, last};
    SetPos(selEnd_.x(), selEnd_.y());
    viewport()->update();
}

void TfrxSyntaxMemo::CopyToClipboard()
{
    // The clipboard text gets plain LF line ends, in place of the CR LF used for plain positions.
    if (HasSelection())
        QApplication::clipboard()->setText(SelText().replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

void TfrxSyntaxMemo::CutToClipboard()
{
    if (!HasSelection())
        return;
    CopyToClipboard();
    SetSelText(QString());
}

void TfrxSyntaxMemo::PasteFromClipboard()
{
    const QStringList lines = SplitLines(QApplication::clipboard()->text());
    // Whatever line ends the clipboard text has, they reach SetSelText() as CR LF.
    SetSelText(lines.join(QLatin1String("\r\n")));
}

// ---------------------------------------------------------------- marks

int TfrxSyntaxMemo::IsBookmark(int lineIndex) const
{
    for (int i = 0; i < 10; ++i) {
        // The lowest number on the line wins. The index must not be negative, as −1 stands for an
        // unset bookmark.
        if (bookmarks_[i] == lineIndex)
            return i;
    }
    return -1;
}

void TfrxSyntaxMemo::AddBookmark(int lineIndex, int number)
{
    if (number < 0 || number >= 10)
        return;
    bookmarks_[number] = lineIndex;
    viewport()->update();
}

void TfrxSyntaxMemo::DeleteBookmark(int number)
{
    if (number < 0 || number >= 10)
        return;
    bookmarks_[number] = -1;
    viewport()->update();
}

void TfrxSyntaxMemo::GotoBookmark(int number)
{
    // A bookmark past the present last line leads to that last line, since SetPos() clamps.
    if (number >= 0 && number < 10 && bookmarks_[number] >= 0)
        SetPos(1, bookmarks_[number] + 1);
}

bool TfrxSyntaxMemo::GetRunLine(int line) const
{
    return line >= 1 && line <= LineCount() && text_->Objects(line - 1) == &RunMark();
}

void TfrxSyntaxMemo::SetRunLine(int line, bool value)
{
    if (line < 1 || line > LineCount())
        return;
    // Marking a line does not alter its text, so held_ has to survive the change that may be
    // reported.
    const QScopedValueRollback<bool> own(ownChange_, true);
    text_->SetObjects(line - 1, value ? &RunMark() : nullptr);
}

void TfrxSyntaxMemo::AddBreakPoint(int line, const QString& condition)
{
    // No check for an entry already on the line; ToggleBreakPoint() makes that test before it
    // adds.
    breakPoints_.push_back({line, condition});
    viewport()->update();
}

void TfrxSyntaxMemo::ToggleBreakPoint(int line, const QString& condition)
{
    if (IsBreakPoint(line))
        DeleteBreakPoint(line);
    else
        AddBreakPoint(line, condition);
}

void TfrxSyntaxMemo::DeleteBreakPoint(int line)
{
    const auto it = std::find_if(breakPoints_.begin(), breakPoints_.end(),
                                 [line](const BreakPoint& bp) { return bp.Line == line; });
    if (it != breakPoints_.end())
        breakPoints_.erase(it);
    viewport()->update();
}

bool TfrxSyntaxMemo::IsBreakPoint(int line) const
{
    return std::any_of(breakPoints_.begin(), breakPoints_.end(),
                       [line](const BreakPoint& bp) { return bp.Line == line; });
}

QString TfrxSyntaxMemo::GetBreakPointCondition(int line) const
{
    for (const BreakPoint& bp : breakPoints_) {
        if (bp.Line == line)
            return bp.Condition;
    }
    return {};
}

void TfrxSyntaxMemo::DeleteF4BreakPoints()
{
    // These are ordinary break points told apart by their condition text alone.
    std::erase_if(breakPoints_, [](const BreakPoint& bp) { return bp.Condition == QLatin1String(kF4Condition); });
    viewport()->update();
}

// ---------------------------------------------------------------- find

bool TfrxSyntaxMemo::Find(const QString& text, bool caseSensitive, int& start)
{
    if (start == 0)
        start = 1;
    if (text.isEmpty())
        return false;
    // The blanks the editor filled in past a line's end are not text: a
    // search that found them would walk on through empty space and a
    // replacement would write there.
    QString tail = HeldJoinedText().mid(start - 1);
    QString needle = text;
    if (!caseSensitive) {
        tail = tail.toUpper();
        needle = needle.toUpper();
    }
    // a counts from 1 within the searched rest, so 0 means no match. In "abcabc" from position 1,
    // "bc" gives a = 2: the match is at 2 and start becomes 4, from where the next call finds the
    // one at 5.
    const int a = int(tail.indexOf(needle)) + 1;
    if (a <= 0)
        return false;
    const QPoint match = PosFromPlain(start + a - 1);
    start = start + a - 1 + int(text.size());
    selStart_ = match;
    selEnd_ = {match.x() + int(text.size()), match.y()};
    // The caret goes to the start of the match although start already lies behind it, so a
    // repeated search has to carry start along rather than use the caret.
    SetPos(match.x(), match.y());
    viewport()->update();
    return true;
}

// ---------------------------------------------------------------- language and attributes

void TfrxSyntaxMemo::SetSyntax(const QString& name)
{
    syntax_ = name;
    // Clears the former language first. A name that is neither SQL nor a registered language
    // leaves the parser in that state.
    parser_->Clear();
    if (name.compare(QLatin1String("SQL"), Qt::CaseInsensitive) == 0) {
        for (const QString& word : QString::fromLatin1(kSqlKeywords).split(u','))
            parser_->AddKeyword(word);
        parser_->SetCommentLine1(QStringLiteral("--"));
        parser_->SetCommentLine2(QString());
        parser_->SetCommentBlock1(QStringLiteral("/*,*/"));
        parser_->SetCommentBlock2(QString());
        parser_->SetStringQuotes(QStringLiteral("\""));
        parser_->SetHexSequence(QStringLiteral("0x"));
    } else {
        QStringList languages;
        fsListLanguageNames(languages);
        if (languages.contains(name, Qt::CaseInsensitive)) {
            // Emptied beforehand, because a grammar need not name a second line comment.
            parser_->SetCommentLine2(QString());
            TfsXMLDocument grammar;
            platform::TMemoryStream stream;
            const QByteArray bytes = fsLanguageGrammar(name).toUtf8();
            stream.Write(bytes.constData(), bytes.size());
            // Writing leaves the stream at its end, so it is set back for the load.
            stream.SetPosition(0);
            grammar.LoadFromStream(stream);
            const int sectionIndex = grammar.Root()->Find(QStringLiteral("parser"));
            const TfsXMLItem* section = sectionIndex >= 0 ? grammar.Root()->Items(sectionIndex) : nullptr;
            for (int i = 0; section && i < section->Count(); ++i) {
                const TfsXMLItem* setting = section->Items(i);
                const QString key = setting->Name().toLower();
                const QString value = setting->GetProp(QStringLiteral("text"));
                if (key == QLatin1String("keywords")) {
                    for (int k = 0; k < setting->Count(); ++k)
                        parser_->AddKeyword(setting->Items(k)->Name());
                } else if (key == QLatin1String("identchars")) {
                    parser_->ConstructCharset(value);
                } else if (key == QLatin1String("commentline1")) {
                    parser_->SetCommentLine1(value);
                } else if (key == QLatin1String("commentline2")) {
                    parser_->SetCommentLine2(value);
                } else if (key == QLatin1String("commentblock1")) {
                    parser_->SetCommentBlock1(value);
                } else if (key == QLatin1String("commentblock2")) {
                    parser_->SetCommentBlock2(value);
                } else if (key == QLatin1String("stringquotes")) {
                    parser_->SetStringQuotes(value);
                } else if (key == QLatin1String("hexsequence")) {
                    parser_->SetHexSequence(value);
                }
            }
        }
    }
    synStrings_.clear();
    viewport()->update();
}

void TfrxSyntaxMemo::InvalidateAttributes(int line)
{
    const int keep = std::max(0, line - 2);
    while (synStrings_.size() > keep)
        synStrings_.removeLast();
    viewport()->update();
}

void TfrxSyntaxMemo::ComputeAttributes(int lastLineIndex)
{
    lastLineIndex = std::min(lastLineIndex, LineCount() - 1);
    if (lastLineIndex < synStrings_.size())
        return;
    updatingSyntax_ = true;
    const int firstNew = int(synStrings_.size());
    // New lines enter as their own text and are then overwritten character by character, so a code
    // above 31 means a character not yet coloured.
    for (int i = firstNew; i <= lastLineIndex; ++i)
        synStrings_ << Line(i);

    // Lexing resumes at the last run of plain-text codes: a token that began
    // there may continue into the lines just added.
    int resumeLine = int(synStrings_.size()) - 1, resumeColumn = -1;
    for (; resumeLine >= 0 && resumeColumn < 0; --resumeLine) {
        const QString& codes = synStrings_.at(resumeLine);
        for (int c = int(codes.size()) - 1; c >= 0; --c) {
            if (codes.at(c) == kCodePlain) {
                // The scan met the run's last character; lexing has to start at its first, or a
                // word would be cut in two.
                while (c > 0 && codes.at(c - 1) == kCodePlain)
                    --c;
                resumeColumn = c;
                break;
            }
        }
        if (resumeColumn >= 0)
            break;
    }
    // No plain code anywhere, so lexing starts from the top.
    if (resumeColumn < 0) {
        resumeLine = 0;
        resumeColumn = 0;
    }

    // Positions of the prefix lines in the joined text; the lexer sees the
    // whole script so that comments and strings end where the script ends them.
    std::vector<int> lineStart(synStrings_.size() + 1);
    int plain = 1;
    for (int i = 0; i < synStrings_.size(); ++i) {
        lineStart[i] = plain;
        plain += int(synStrings_.at(i).size()) + 2;
    }
    // For "ab" and "c" the lines start at 1 and 5 and plain ends at 8, which gives 5: two
    // characters, the break and one more.
    const int prefixLength = plain - 3; // no break after the last line
    QString script;
    script.reserve(prefixLength + 64);
    for (int i = 0; i < LineCount(); ++i) {
        if (i > 0)
            script += QLatin1String("\r\n");
        script += Line(i);
    }
    parser_->SetText(script);
    // Both the parser's positions and lineStart count from 1, so a column from 0 can be added
    // directly.
    parser_->SetPosition(lineStart[resumeLine] + resumeColumn);

    int line = resumeLine;
    auto setCodes = [&](int from, int to, QChar code) {
        // Plain positions from..to−1; only characters still holding text take a code.
        for (int p = from; p < to && p <= prefixLength; ++p) {
            // The line moves forward only, so the calls have to come in ascending order of
            // position, as the loop below makes them.
            while (line + 1 < synStrings_.size() && p >= lineStart[line + 1])
                ++line;
            const int column = p - lineStart[line];
            // The position lies on the CR or LF between two lines, which has no code.
            if (column < 0 || column >= synStrings_.at(line).size())
                continue;
            QString& codes = synStrings_[line];
            if (codes.at(column).unicode() > 31)
                codes[column] = code;
        }
    };
    while (parser_->Position() <= prefixLength) {
        int from = parser_->Position();
        parser_->SkipSpaces();
        // What SkipSpaces() passes over, blanks and comments alike, takes the comment code.
        setCodes(from, parser_->Position(), kCodeComment);
        from = parser_->Position();
        if (from > prefixLength)
            break;
        const QString word = parser_->GetWord();
        if (!word.isEmpty()) {
            // The tests go from word to number to string; the first that yields text decides the
            // code of everything the parser moved across.
            setCodes(from, parser_->Position(), parser_->IsKeyWord(word) ? kCodeKeyword : kCodePlain);
        } else if (!parser_->GetNumber().isEmpty()) {
            setCodes(from, parser_->Position(), kCodeNumber);
        } else if (!parser_->GetString().isEmpty()) {
            setCodes(from, parser_->Position(), kCodeString);
        } else {
            // Anything else is a single character. The forced step keeps the loop moving when no
            // test takes the character.
            parser_->SetPosition(from + 1);
            setCodes(from, from + 1, kCodePlain);
        }
    }
    updatingSyntax_ = false;
}

QString TfrxSyntaxMemo::AttributeLine(int lineIndex)
{
    ComputeAttributes(lineIndex);
    return lineIndex >= 0 && lineIndex < synStrings_.size() ? synStrings_.at(lineIndex) : QString();
}

QStringList TfrxSyntaxMemo::AttributesFromScratch()
{
    // The kept codes are set aside and put back, so lexing the whole script leaves the editor's
    // own state as it was.
    const QStringList kept = synStrings_;
    synStrings_.clear();
    ComputeAttributes(LineCount() - 1);
    const QStringList fresh = synStrings_;
    synStrings_ = kept;
    return fresh;
}

// ---------------------------------------------------------------- keys

void TfrxSyntaxMemo::keyPressEvent(QKeyEvent* event)
{
    // Changes from here on are the editor's own and must not reset it.
    allowLinesChange_ = false;
    bool consumed = false;
    DoKey(event, consumed);
    // Keys of the number pad carry an extra modifier, which would spoil the exact comparisons in
    // DoKey().
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const QString typed = event->text();
    // Ctrl is the Ctrl modifier alone; characters composed with AltGr arrive
    // without it and are typed.
    if (!consumed && !ctrl)
        TypeText(typed);
    event->accept();
}

void TfrxSyntaxMemo::TypeText(const QString& typed)
{
    for (qsizetype i = 0; i < typed.size();) {
        // A surrogate pair goes in as one character; inserted by halves, the caret would have to
        // stand inside it.
        const qsizetype length =
            i + 1 < typed.size() && typed.at(i).isHighSurrogate() && typed.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QString character = typed.mid(i, length);
        i += length;
        const char32_t code = character.toUcs4().value(0);
        // Control characters, such as those that come with Escape, are not typed.
        if (code >= 32 && code != 127) {
            SetSelText(character);
            moved_ = false;
        }
    }
}

namespace {

// The digit of a bookmark key; shifted digits arrive as their US symbols.
int BookmarkDigit(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    static const int shifted[10] = {Qt::Key_ParenRight, Qt::Key_Exclam, Qt::Key_At, Qt::Key_NumberSign,
                                    Qt::Key_Dollar, Qt::Key_Percent, Qt::Key_AsciiCircum, Qt::Key_Ampersand,
                                    Qt::Key_Asterisk, Qt::Key_ParenLeft};
    for (int i = 0; i < 10; ++i) {
        if (shifted[i] == key)
            return i;
    }
    return -1;
}

} // namespace

void TfrxSyntaxMemo::DoKey(QKeyEvent* event, bool& consumed)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrlOnly = mods == Qt::ControlModifier;
    const bool ctrlShift = mods == (Qt::ControlModifier | Qt::ShiftModifier);
    const int key = event->key();
    // The caret before the key takes effect; with Shift held ExtendSelection() uses it as the
    // fixed end.
    tempPos_ = pos_;
    bool navigation = false;
    consumed = true;
    switch (key) {
    case Qt::Key_Backspace:
        DoBackspace(ctrl);
        moved_ = true;
        break;
    case Qt::Key_Tab:
        // Blanks lead to the next column divisible by 8: 7 of them from column 1, 8 from column 8.
        SetSelText(QString(8 - pos_.x() % 8, u' '));
        moved_ = true;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter with a modifier counts as handled but changes nothing.
        if (mods == Qt::NoModifier)
            DoEnter();
        moved_ = true;
        break;
    case Qt::Key_PageUp:
        PageUp();
        navigation = true;
        break;
    case Qt::Key_PageDown:
        PageDown();
        navigation = true;
        break;
    case Qt::Key_Home:
        SetPos(1, ctrl ? 1 : pos_.y());
        navigation = true;
        break;
    case Qt::Key_End: {
        const int y = ctrl ? LineCount() : pos_.y();
        // Goes behind the last non-blank character; closing blanks do not count as the end.
        SetPos(TrimmedLength(Line(y - 1)) + 1, y);
        navigation = true;
        break;
    }
    case Qt::Key_Left: {
        // A step that lands inside a surrogate pair is taken one further left by SetPos(). At
        // column 1 the caret stays on its line.
        const QPoint p = ctrl ? WordLeft(pos_) : QPoint(pos_.x() - 1, pos_.y());
        SetPos(p.x(), p.y());
        navigation = true;
        break;
    }
    case Qt::Key_Right: {
        // SetPos() moves out of a pair to the left, so a single step right would get stuck before
        // it; two steps pass it.
        const int step = InsidePair(Line(pos_.y() - 1), pos_.x() + 1) ? 2 : 1;
        const QPoint p = ctrl ? WordRight(pos_) : QPoint(pos_.x() + step, pos_.y());
        SetPos(p.x(), p.y());
        navigation = true;
        break;
    }
    case Qt::Key_Up:
        SetPos(pos_.x(), pos_.y() - 1);
        navigation = true;
        break;
    case Qt::Key_Down:
        SetPos(pos_.x(), pos_.y() + 1);
        navigation = true;
        break;
    case Qt::Key_Insert:
        if (ctrl)
            CopyToClipboard();
        else if (shift)
            PasteFromClipboard();
        moved_ = true;
        break;
    case Qt::Key_Delete:
        DoDelete(ctrl, shift);
        moved_ = true;
        break;
    default: {
        // Plain characters have to reach TypeText(), so a key counts as unhandled until a branch
        // says otherwise. Ctrl keys left unhandled are not typed either, as keyPressEvent() tests
        // for Ctrl.
        consumed = false;
        const int digit = BookmarkDigit(key);
        if (ctrlOnly && key == Qt::Key_A) {
            SelectAll();
        } else if (ctrlOnly && key == Qt::Key_Y) {
            DeleteLine();
            moved_ = true;
        } else if (ctrlOnly && digit >= 0) {
            GotoBookmark(digit);
        } else if (ctrlShift && digit >= 0) {
            // Ctrl+Shift+digit sets a bookmark on a line without one and removes it when the line
            // has the same digit; a line with another digit keeps that.
            const int current = IsBookmark(pos_.y() - 1);
            if (current == -1)
                AddBookmark(pos_.y() - 1, digit);
            else if (current == digit)
                DeleteBookmark(digit);
        } else if (ctrlOnly && key == Qt::Key_Space) {
            consumed = true;
            if (OnCodeCompletion)
                ShowCompletion();
        } else if (ctrlOnly && (key == Qt::Key_C || key == Qt::Key_V || key == Qt::Key_X)) {
            consumed = true;
            if (key == Qt::Key_C)
                CopyToClipboard();
            else if (key == Qt::Key_V)
                PasteFromClipboard();
            else
                CutToClipboard();
        } else if (ctrlOnly && (key == Qt::Key_I || key == Qt::Key_U)) {
            consumed = true;
            if (HasSelection())
                BlockIndent(key == Qt::Key_I);
        } else if (ctrlOnly && key == Qt::Key_Z) {
            consumed = true;
            Undo();
        }
        break;
    }
    }
    if (navigation) {
        // A caret move ends the run of typing, so the next edit starts a new undo step.
        moved_ = true;
        if (shift)
            ExtendSelection();
        else
            ClearSelection();
    }
}

void TfrxSyntaxMemo::ExtendSelection()
{
    // The first extension fixes the start at the old caret; later ones move only the end, which
    // may pass to the other side of the start.
    if (!HasSelection())
        selStart_ = tempPos_;
    selEnd_ = pos_;
    viewport()->update();
}

void TfrxSyntaxMemo::ClearSelection()
{
    if (!HasSelection())
        return;
    selStart_ = selEnd_ = {0, 0};
    viewport()->update();
}

void TfrxSyntaxMemo::PageUp()
{
    const int page = windowSize_.y();
    if (offset_.y() > page) {
        // Moves by one row less than the page, so one row stays in sight: page 20, offset 30 and
        // caret 35 become offset 11 and caret 16. The view moves first, so the caret keeps its row
        // and SetPos() has nothing to scroll.
        offset_.ry() -= page - 1;
        SetPos(pos_.x(), pos_.y() - (page - 1));
    } else if (offset_.y() == 0) {
        SetPos(pos_.x(), 1);
    } else {
        // Less than a full page is left: the view goes to the top and the caret moves up by the
        // same number of lines.
        const int up = offset_.y();
        offset_.setY(0);
        SetPos(pos_.x(), pos_.y() - up);
    }
    UpdateScrollBars();
    viewport()->update();
}

void TfrxSyntaxMemo::PageDown()
{
    const int page = windowSize_.y();
    if (offset_.y() + page < LineCount()) {
        offset_.ry() += page - 1;
        SetPos(pos_.x(), pos_.y() + (page - 1));
    } else {
        // One past the last possible offset; SetPos() takes it back by one, which leaves the last
        // line as the top row.
        offset_.setY(LineCount());
        SetPos(pos_.x(), LineCount());
    }
    UpdateScrollBars();
    viewport()->update();
}

QPoint TfrxSyntaxMemo::WordLeft(QPoint p) const
{
    const QString line = Line(p.y() - 1);
    // A caret among closing blanks starts from the end of the text.
    int x = std::min(p.x(), TrimmedLength(line) + 1);
    if (x <= 1)
        return p.y() > 1 ? QPoint(int(Line(p.y() - 2).size()) + 1, p.y() - 1) : QPoint(1, 1);
    int i = x - 1; // 1-based column of the character left of the caret
    // First over separators, then over the word: in "foo bar" column 8 gives 5, and column 5 gives
    // 1.
    while (i >= 1 && !IsWordChar(line.at(i - 1)))
        --i;
    while (i >= 1 && IsWordChar(line.at(i - 1)))
        --i;
    return {i + 1, p.y()};
}

QPoint TfrxSyntaxMemo::WordRight(QPoint p) const
{
    int y = p.y();
    int x = p.x();
    // Past the text the search goes on in the next line; on the last line the caret stays where it
    // is.
    if (x > TrimmedLength(Line(y - 1))) {
        if (y >= LineCount())
            return p;
        ++y;
        x = 1;
    }
    const QString line = Line(y - 1);
    int i = x;
    while (i <= line.size() && IsWordChar(line.at(i - 1)))
        ++i;
    while (i <= line.size() && !IsWordChar(line.at(i - 1)))
        ++i;
    if (i > line.size()) {
        // No further word on the line: the caret goes behind the text, not behind its closing
        // blanks.
        while (i > 1 && line.at(i - 2) == u' ')
            --i;
    }
    return {i, y};
}

void TfrxSyntaxMemo::SelectWordAtCaret()
{
    const QPoint start = WordLeft(pos_);
    const QString line = Line(start.y() - 1);
    int end = start.x();
    while (end <= line.size() && IsWordChar(line.at(end - 1)))
        ++end;
    selStart_ = start;
    selEnd_ = {end, start.y()};
    SetPos(end, start.y());
}

void TfrxSyntaxMemo::DoBackspace(bool ctrl)
{
    if (ctrl)
        SelectWordAtCaret();
    if (HasSelection()) {
        SetSelText(QString());
        return;
    }
    const QString line = Line(pos_.y() - 1);
    if (pos_.x() > 1) {
        // On a blank line, or right before the first character, Backspace takes back a whole
        // indent step; elsewhere it takes one character.
        if (FirstNonBlank(line) == 0 || FirstNonBlank(line) == pos_.x()) {
            Unindent();
        } else {
            // Both halves of a surrogate pair go together.
            selStart_ = {pos_.x() - (InsidePair(line, pos_.x() - 1) ? 2 : 1), pos_.y()};
            selEnd_ = pos_;
            SetSelText(QString());
        }
    } else if (pos_.y() > 1) {
        if (moved_)
            TakeSnapshot();
        const int y = pos_.y();
        const QString previous = Line(y - 2);
        const QString joined = previous.left(TrimmedLength(previous)) + line;
        // The closing blanks of the upper line are dropped, so the held length is its trimmed
        // length plus what the lower line held.
        PutLine(y - 2, joined, TrimmedLength(previous) + HeldLength(y - 1));
        RemoveLine(y - 1);
        MoveMarks(y + 1, -1);
        SetPos(TrimmedLength(previous) + 1, y - 1);
        Edited(y - 1);
    }
}

void TfrxSyntaxMemo::Unindent()
{
    if (moved_)
        TakeSnapshot();
    const int x = pos_.x(), y = pos_.y();
    int target = x - 1;
    // Looks upwards for the nearest line that begins left of the caret: below lines starting at
    // columns 1 and 3, a caret at column 5 goes to 3. Without such a line it goes back one column.
    for (int i = y - 2; i >= 0; --i) {
        const int column = FirstNonBlank(Line(i));
        if (column > 0 && column < x) {
            target = column;
            break;
        }
    }
    QString line = Line(y - 1);
    int held = HeldLength(y - 1);
    if (line.size() > target - 1) {
        // Only characters that exist are removed, as the caret may stand past the line. Four
        // blanks and "foo" with caret 5 and target 3 lose min(7, 4) − 2 = 2, and the held length
        // falls from 7 to 5.
        const int removed = std::min(int(line.size()), x - 1) - (target - 1);
        held -= std::clamp(held - (target - 1), 0, removed);
        line.remove(target - 1, removed);
    }
    PutLine(y - 1, line, held);
    SetPos(target, y);
    Edited(y);
}

void TfrxSyntaxMemo::DoDelete(bool ctrl, bool shift)
{
    if (ctrl) {
        const QPoint caret = pos_;
        // One step to the right lets WordLeft() find a word that begins at the caret: in "foo bar"
        // from column 5 it is "bar" that gets selected, not "foo".
        SetPos(pos_.x() + 1, pos_.y());
        SelectWordAtCaret();
        // With three blanks after "foo" and the caret at column 5, the word found ends at 4, so
        // columns 5 and 6 are selected instead, up to the next word.
        if (selEnd_.x() <= caret.x()) {
            // The caret stands on blanks after a word: the blanks up to the next word go.
            const QString line = Line(caret.y() - 1);
            int end = caret.x();
            while (end <= line.size() && line.at(end - 1) == u' ')
                ++end;
            selStart_ = caret;
            selEnd_ = {end, caret.y()};
            SetPos(caret.x(), caret.y());
        }
    }
    if (shift) {
        CutToClipboard();
        return;
    }
    if (HasSelection()) {
        SetSelText(QString());
        return;
    }
    const int y = pos_.y();
    const QString line = Line(y - 1);
    // At the end of the text the next line is joined on. On the last line there is none, and the
    // branch below deals with a single character.
    if (pos_.x() > TrimmedLength(line) && y < LineCount()) {
        if (moved_)
            TakeSnapshot();
        QString joined = line;
        // The caret may stand past the line; the gap is filled so that the next line's text begins
        // at the caret.
        if (joined.size() < pos_.x() - 1)
            joined += QString(pos_.x() - 1 - joined.size(), u' ');
        const QString next = Line(y);
        joined += next.left(TrimmedLength(next));
        // An empty next line adds no text, so the blanks filled in stay mere room.
        PutLine(y - 1, joined, TrimmedLength(next) > 0 ? int(joined.size()) : HeldLength(y - 1));
        RemoveLine(y);
        MoveMarks(y + 1, -1);
        Edited(y);
        UpdateCaret();
    } else {
        selStart_ = pos_;
        selEnd_ = {pos_.x() + (InsidePair(line, pos_.x() + 1) ? 2 : 1), y};
        SetSelText(QString());
    }
}

void TfrxSyntaxMemo::DoEnter()
{
    if (moved_)
        TakeSnapshot();
    const int x = pos_.x(), y = pos_.y();
    const QString line = Line(y - 1);
    const QString trimmed = line.left(TrimmedLength(line));
    const QString before = trimmed.left(x - 1);
    const QString after = trimmed.mid(x - 1);
    const int first = FirstNonBlank(before);
    // Indents like the text left of the caret. Two blanks and "foo bar" split before "bar" give a
    // new line of two blanks and "bar" with the caret at column 3. With only blanks before the
    // caret, its own column is kept.
    const int indent = first > 0 ? first - 1 : x - 1;
    PutLine(y - 1, before, int(before.size()));
    // The indent of an empty new line is room for the caret, not text.
    InsertLine(y, QString(indent, u' ') + after, after.isEmpty() ? 0 : indent + int(after.size()));
    // At column 1 the whole text goes down, so marks on this line go with it; otherwise they stay
    // with its first part.
    MoveMarks(x == 1 ? y : y + 1, 1);
    selStart_ = selEnd_ = {0, 0};
    SetPos(indent + 1, y + 1);
    Edited(y);
}

void TfrxSyntaxMemo::DeleteLine()
{
    if (moved_)
        TakeSnapshot();
    const int y = pos_.y();
    if (y == LineCount()) {
        // The last line is emptied rather than removed, so the editor is never left without a
        // line.
        PutLine(y - 1, QString(), 0);
        SetPos(1, y);
    } else {
        RemoveLine(y - 1);
        MoveMarks(y + 1, -1);
        SetPos(pos_.x(), y);
    }
    Edited(y);
}

void TfrxSyntaxMemo::BlockIndent(bool indent)
{
    TakeSnapshot();
    QPoint a, b;
    OrderedSelection(a, b);
    const int first = a.y();
    // A selection drawn down to column 1 of a line takes in nothing of that line, so it is not
    // indented.
    const int last = selEnd_.x() == 1 ? b.y() - 1 : b.y();
    if (indent) {
        for (int y = first; y <= last; ++y)
            PutLine(y - 1, QStringLiteral("  ") + Line(y - 1), HeldLength(y - 1) > 0 ? HeldLength(y - 1) + 2 : 0);
    } else {
        // All lines lose the same amount, at most two, so their relative indent survives: with
        // indents of 1 and 4, one blank goes from each. Blank lines neither limit this nor change.
        int smallest = 2;
        for (int y = first; y <= last; ++y) {
            const int column = FirstNonBlank(Line(y - 1));
            if (column > 0)
                smallest = std::min(smallest, column - 1);
        }
        for (int y = first; y <= last; ++y) {
            if (FirstNonBlank(Line(y - 1)) > 0)
                PutLine(y - 1, Line(y - 1).mid(smallest), std::max(0, HeldLength(y - 1) - smallest));
        }
    }
    modified_ = true;
    if (OnChangeText)
        OnChangeText(this);
    InvalidateAttributes(a.y());
}

// ---------------------------------------------------------------- completion

QString TfrxSyntaxMemo::CompletionName(const QString& lineText, int column)
{
    const QString line = lineText.left(TrimmedLength(lineText)).left(column).trimmed();
    QString name;
    bool inSingle = false, inDouble = false;
    int groups = 0;
    // Reads backwards and leaves out the last character, normally the dot just typed: "Report."
    // gives "Report".
    for (int i = int(line.size()) - 2; i >= 0; --i) {
        const QChar c = line.at(i);
        if (c == u'\'' && !inDouble) {
            inSingle = !inSingle;
            continue;
        }
        if (c == u'"' && !inSingle) {
            inDouble = !inDouble;
            continue;
        }
        if (inSingle || inDouble)
            continue;
        // Going backwards, a closing bracket opens a group to be skipped, so "Find('x')." gives
        // "Find". An opening bracket without a partner ends the name: "Foo(Bar." gives "Bar".
        if (c == u')' || c == u']') {
            ++groups;
            continue;
        }
        if (c == u'(' || c == u'[') {
            if (groups > 0) {
                --groups;
                continue;
            }
        }
        if (groups > 0)
            continue;
        if (c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u' ' || c.unicode() >= 127)
            name.prepend(c);
        else
            break;
    }
    return name;
}

QListWidget* TfrxSyntaxMemo::CompletionList() const
{
    return completionForm_ && completionForm_->isVisible() ? completionLB_ : nullptr;
}

void TfrxSyntaxMemo::ShowCompletion()
{
    if (completionForm_)
        completionForm_->close();
    const QString name = CompletionName(Line(pos_.y() - 1), pos_.x());
    std::vector<TfrxCompletionItem> items;
    // Called without a test, so OnCodeCompletion must be set; DoKey() checks it.
    OnCodeCompletion(name, items);

    auto* form = new TfrxPopupForm();
    completionForm_ = form;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    completionLB_ = new QListWidget(form);
    completionLB_->setObjectName(QStringLiteral("CompletionLB"));
    completionLB_->setFrameShape(QFrame::NoFrame);
    completionLB_->setUniformItemSizes(true);
    completionLB_->setItemDelegate(new CompletionDelegate(completionLB_));
    completionLB_->installEventFilter(new CompletionKeys(completionLB_));
    layout->addWidget(completionLB_);
    // A sorted list, in the order of script names, which ignore letter case.
    std::stable_sort(items.begin(), items.end(), [](const TfrxCompletionItem& a, const TfrxCompletionItem& b) {
        return a.Text.compare(b.Text, Qt::CaseInsensitive) < 0;
    });
    for (const TfrxCompletionItem& item : items) {
        auto* row = new QListWidgetItem(item.Text.left(255));
        // The row shows at most 255 characters, while the full entry travels as data for the
        // delegate and for AcceptCompletion().
        row->setData(Qt::UserRole, item.Text);
        row->setData(Qt::UserRole + 1, item.Kind);
        completionLB_->addItem(row);
    }
    if (completionLB_->count() > 0)
        completionLB_->setCurrentRow(0);
    QListWidget* list = completionLB_;
    connect(list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        AcceptCompletion(item->data(Qt::UserRole).toString());
    });
    // No 1 is taken off the row here, so the popup opens under the caret's line and leaves it
    // readable.
    const QPoint at = viewport()->mapToGlobal(QPoint(CaretX(pos_), (pos_.y() - offset_.y()) * charHeight_));
    form->setGeometry(at.x(), at.y(), 300, 100);
    form->show();
    list->setFocus();
}

void TfrxSyntaxMemo::AcceptCompletion(const QString& itemText)
{
    if (completionForm_)
        completionForm_->close();
    if (itemText.isEmpty())
        return;
    // The first character is taken whatever it is. "Visible: Boolean" inserts "Visible";
    // "Format(...)" inserts "Format()".
    int n = 1;
    while (n < itemText.size() && IsWordChar(itemText.at(n)) && itemText.at(n).unicode() != 127)
        ++n;
    QString insert = itemText.left(n);
    const bool call = n < itemText.size() && itemText.at(n) == u'(';
    if (call)
        insert += QStringLiteral("()");
    SetSelText(insert);
    // Puts the caret between the parentheses, ready for the arguments.
    if (call)
        SetPos(pos_.x() - 1, pos_.y());
    setFocus();
}

// ---------------------------------------------------------------- input method

void TfrxSyntaxMemo::inputMethodEvent(QInputMethodEvent* event)
{
    const QString preedit = event->preeditString();
    const QString commit = event->commitString();
    if (!preedit.isEmpty()) {
        // The line is remembered once, when the composition begins. Each later event builds it
        // anew from that copy, so an earlier preedit does not remain in it.
        if (!composing_) {
            composing_ = true;
            compSelStart_ = compSelEnd_ = pos_;
            compOriginalLine_ = Line(pos_.y() - 1);
            compOriginalHeld_ = HeldLength(pos_.y() - 1);
        }
        QString line = compOriginalLine_;
        if (line.size() < compSelStart_.x() - 1)
            line += QString(compSelStart_.x() - 1 - line.size(), u' ');
        line.insert(compSelStart_.x() - 1, preedit);
        // Keeps LinesChanged() from taking the temporary text for a new script and resetting the
        // editor.
        resetting_ = true;
        PutLine(compSelStart_.y() - 1, line, int(line.size()));
        resetting_ = false;
        compSelEnd_ = {compSelStart_.x() + int(preedit.size()), compSelStart_.y()};
        int cursor = int(preedit.size());
        for (const QInputMethodEvent::Attribute& a : event->attributes()) {
            if (a.type == QInputMethodEvent::Cursor)
                cursor = std::clamp(a.start, 0, int(preedit.size()));
        }
        InvalidateAttributes(compSelStart_.y());
        SetPos(compSelStart_.x() + cursor, compSelStart_.y());
    } else if (composing_) {
        // The original line comes back before the commit is typed, so the undo snapshot shows the
        // line without the composed text.
        EndComposition(true);
    }
    allowLinesChange_ = false;
    // Committed text goes the same way as typed keys, so it replaces a selection and joins the
    // same undo step.
    TypeText(commit);
    event->accept();
}

void TfrxSyntaxMemo::EndComposition(bool restore)
{
    if (restore) {
        resetting_ = true;
        PutLine(compSelStart_.y() - 1, compOriginalLine_, compOriginalHeld_);
        resetting_ = false;
        InvalidateAttributes(compSelStart_.y());
        SetPos(compSelStart_.x(), compSelStart_.y());
    }
    composing_ = false;
}

QVariant TfrxSyntaxMemo::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Gives the input method the caret's place, so that its window can open beside it.
    if (query == Qt::ImCursorRectangle || query == Qt::ImAnchorRectangle)
        return QRect(caretPixel_, QSize(2, charHeight_));
    if (query == Qt::ImFont)
        return QtFont(*textAttr_);
    // Counts from 0 within the single line that the surrounding-text query returns; the two
    // answers have to fit together.
    if (query == Qt::ImCursorPosition)
        return pos_.x() - 1;
    if (query == Qt::ImSurroundingText)
        return Line(pos_.y() - 1);
    if (query == Qt::ImEnabled)
        return true;
    return TfrxScrollWin::inputMethodQuery(query);
}

// ---------------------------------------------------------------- mouse

void TfrxSyntaxMemo::mousePressEvent(QMouseEvent* event)
{
    if (doubleClicked_) {
        doubleClicked_ = false;
        return;
    }
    allowLinesChange_ = false;
    moved_ = true;
    setFocus();
    const QPoint at = event->position().toPoint();
    // Remembered so that a release in the gutter toggles a break point only if the press was there
    // as well.
    toggleBreakPointDown_ = at.x() < gutterWidth_;
    tempPos_ = pos_;
    down_ = true;
    const QPoint cell = PosAtPixel(at);
    SetPos(cell.x(), cell.y());
    if (event->modifiers() & Qt::ShiftModifier)
        ExtendSelection();
    else
        ClearSelection();
}

void TfrxSyntaxMemo::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    viewport()->setCursor(at.x() < gutterWidth_ ? Qt::ArrowCursor : Qt::IBeamCursor);
    if (!down_)
        return;
    const QPoint cell = PosAtPixel(at);
    if (cell == pos_)
        return;
    SetPos(cell.x(), cell.y());
    ExtendSelection();
}

void TfrxSyntaxMemo::mouseReleaseEvent(QMouseEvent* event)
{
    down_ = false;
    // The press has already put the caret on the clicked line, so its line number serves here.
    if (toggleBreakPointDown_ && event->position().x() < gutterWidth_)
        ToggleBreakPoint(pos_.y(), QString());
    toggleBreakPointDown_ = false;
}

void TfrxSyntaxMemo::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click arrives as this event alone; in the
    // gutter it is a press like any other.
    if (event->position().x() < gutterWidth_) {
        mousePressEvent(event);
        return;
    }
    SelectWordAtCaret();
}

void TfrxSyntaxMemo::wheelEvent(QWheelEvent* event)
{
    // Only the direction counts; the size of the wheel step is ignored.
    const int step = event->angleDelta().y() > 0 ? -SmallChange() : SmallChange();
    SetVertPosition(VertPosition() + step);
    event->accept();
}

// ---------------------------------------------------------------- painting

void TfrxSyntaxMemo::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    PaintOn(painter, viewport()->size());
}

void TfrxSyntaxMemo::PaintOn(QPainter& painter, QSize client)
{
    using platform::ColorToQColor;
    painter.fillRect(QRect(QPoint(0, 0), client), ColorToQColor(color_));
    if (gutterWidth_ > 0) {
        painter.fillRect(QRect(0, 0, gutterWidth_ - 1, client.height()), ColorToQColor(platform::clBtnFace));
        painter.setPen(ColorToQColor(platform::clBtnHighlight));
        painter.drawLine(gutterWidth_ - 4, 0, gutterWidth_ - 4, client.height());
    }
    if (!updatingSyntax_ && charHeight_ > 0) {
        // One row more than fits, for the row cut off at the bottom edge, but no further than the
        // last line.
        const int lastVisible = std::min(LineCount(), offset_.y() + windowSize_.y() + 1) - 1;
        ComputeAttributes(lastVisible);
        QPoint a, b;
        OrderedSelection(a, b);
        // Both arrays are indexed by attribute code, so their order has to match the kCode
        // constants: 3 comment, 4 keyword, 5 string, 6 number, and the text font for the rest.
        const QFont fonts[7] = {QtFont(*textAttr_), QtFont(*textAttr_), QtFont(*textAttr_), QtFont(*commentAttr_),
                                QtFont(*keywordAttr_), QtFont(*stringAttr_), QtFont(*numberAttr_)};
        const platform::TFont* attrs[7] = {textAttr_.get(),    textAttr_.get(),   textAttr_.get(), commentAttr_.get(),
                                           keywordAttr_.get(), stringAttr_.get(), numberAttr_.get()};
        for (int index = offset_.y(); index <= lastVisible; ++index) {
            const int y = (index - offset_.y()) * charHeight_;
            const QString line = Line(index);
            const QString codes = index < synStrings_.size() ? synStrings_.at(index) : QString();
            const bool active = index + 1 == activeLine_;
            auto stateAt = [&](int column) { // column from 1
                int code = 1;
                if (column - 1 < codes.size() && codes.at(column - 1).unicode() <= 6)
                    code = codes.at(column - 1).unicode();
                // Has to be the same reckoning as Linear(), because the two are compared. The end
                // is exclusive.
                const int linear = (index + 1) * 1024 + column;
                const bool selected = HasSelection() && linear >= Linear(a) && linear < Linear(b);
                // The low three bits hold the attribute code, the next one the selection, so
                // characters of one state can be drawn as a run.
                return code | (selected ? 8 : 0);
            };
            // Characters wholly scrolled off to the left are skipped; a wide
            // one cut by the edge is drawn clipped.
            int i = 0, cell = 0;
            while (i < line.size() && cell + CharCells(line, i) <= offset_.x())
                cell += CharCells(line, i++);
            int x = gutterWidth_;
            int lastState = stateAt(i + 1);
            painter.save();
            // Without the clip, a wide character cut at the left edge would reach into the gutter.
            painter.setClipRect(QRect(gutterWidth_, 0, client.width() - gutterWidth_, client.height()),
                                Qt::IntersectClip);
            while (i < line.size()) {
                const int state = stateAt(i + 1);
                int end = i, endCell = cell;
                bool narrow = true;
                while (end < line.size() && stateAt(end + 1) == state) {
                    const int cells = CharCells(line, end);
                    narrow = narrow && cells == 1 && line.at(end).unicode() < 256;
                    endCell += cells;
                    ++end;
                }
                const int code = state & 7;
                const bool block = (state & 8) || active;
                const int left = gutterWidth_ + (cell - offset_.x()) * charWidth_;
                const int right = gutterWidth_ + (endCell - offset_.x()) * charWidth_;
                painter.setFont(fonts[code]);
                painter.fillRect(QRect(left, y, right - left, charHeight_), ColorToQColor(block ? blockColor_ : color_));
                painter.setPen(ColorToQColor(block ? blockFontColor_ : attrs[code]->Color()));
                const int baseline = y + QFontMetrics(fonts[code]).ascent();
                if (exactCells_ && narrow) {
                    painter.drawText(left, baseline, line.mid(i, end - i));
                } else {
                    // Each character in its own cells, so a glyph that is not
                    // exactly a cell wide never pushes the next one off its
                    // cell; a wide glyph is centred in its two.
                    const QFontMetricsF metrics(fonts[code]);
                    for (int k = i, at = cell; k < end;) {
                        const int cells = CharCells(line, k);
                        const int length = InsidePair(line, k + 2) ? 2 : 1;
                        if (cells > 0 && line.at(k) != u' ') {
                            const QString glyph = line.mid(k, length);
                            qreal gx = gutterWidth_ + (at - offset_.x()) * charWidth_;
                            // With cells 8 wide, a glyph of 13 moves right by (16 − 13) / 2 = 1.5.
                            if (cells > 1)
                                gx += std::max(0.0, (cells * charWidth_ - metrics.horizontalAdvance(glyph)) / 2);
                            painter.drawText(QPointF(gx, baseline), glyph);
                        }
                        at += cells;
                        k += length;
                    }
                }
                x = right;
                lastState = state;
                i = end;
                cell = endCell;
            }
            painter.restore();
            // A selection that covers column 1 colours the row out to the right edge, but only if
            // the last drawn run was selected too; the active line is filled in any case.
            const bool fillRow = (HasSelection() && stateAt(1) & 8) || active;
            if (fillRow) {
                const bool block = (lastState & 8) || active;
                painter.fillRect(QRect(x, y, client.width() - x, charHeight_),
                                 ColorToQColor(block ? blockColor_ : color_));
            }
            if (gutterWidth_ > 0) {
                const int mark = IsBookmark(index);
                if (mark >= 0) {
                    // Black one pixel up and to the right, then green over it, which gives the
                    // number's box a shadow.
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(Qt::black);
                    painter.drawRect(QRect(QPoint(13, y + 3), QPoint(22, y + 13)));
                    painter.setBrush(ColorToQColor(platform::clGreen));
                    painter.drawRect(QRect(QPoint(12, y + 4), QPoint(21, y + 14)));
                    QFont tahoma(platform::SubstituteFontFamily(QStringLiteral("Tahoma")));
                    tahoma.setPixelSize(9);
                    tahoma.setBold(true);
                    painter.setFont(tahoma);
                    painter.setPen(Qt::white);
                    painter.drawText(14, y + 4 + QFontMetrics(tahoma).ascent(), QString::number(mark));
                }
                if (GetRunLine(index + 1)) {
                    painter.setPen(Qt::black);
                    painter.setBrush(QColor(0, 0, 255));
                    painter.drawEllipse(QRect(QPoint(4, y + 7), QPoint(7, y + 10)));
                    painter.setPen(QColor(0, 255, 255));
                    painter.drawPoint(5, y + 7);
                    painter.drawPoint(4, y + 8);
                }
                // Drawn after the run mark and over the same spot, so a break point covers it.
                if (IsBreakPoint(index + 1)) {
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(QColor(255, 0, 0));
                    painter.drawEllipse(QRect(QPoint(2, y + 4), QPoint(12, y + 14)));
                }
                painter.setBrush(Qt::NoBrush);
            }
        }
    }
    // A negative x is UpdateCaret()'s sign for a caret scrolled out of view.
    if (caretShown_ && caretBlinkOn_ && caretPixel_.x() >= 0)
        painter.fillRect(QRect(caretPixel_, QSize(2, charHeight_)), ColorToQColor(platform::clWindowText));
    if (!message_.isEmpty()) {
        QFont tahoma(platform::SubstituteFontFamily(QStringLiteral("Tahoma")));
        tahoma.setPixelSize(11);
        tahoma.setBold(true);
        const QFontMetrics metrics(tahoma);
        // The bar is painted last and covers the bottom rows, so it needs no room in the layout.
        const int bar = metrics.height() + 6;
        painter.fillRect(QRect(0, client.height() - bar, client.width(), bar), ColorToQColor(platform::clMaroon));
        painter.setFont(tahoma);
        painter.setPen(Qt::white);
        painter.drawText(6, client.height() - metrics.height() - 5 + metrics.ascent(), message_);
    }
}

} // namespace vizadivive
