#pragma once

#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>
#include <vector>

// Code completion on the script page: the name before the caret and a full
// stop (or Ctrl+L) list the members a script can reach of the object that
// name stands for, each labelled property, procedure, function or var.
//
// Nothing runs while the user types. The expression is walked, never
// evaluated: its first name is looked up among the report's objects, pages
// and datasets and the report itself; each following name is read only when
// it is a published property, a property the object's own reader answers or
// an adapter member with both reader and writer. A procedure, a function or
// a read-only adapter member ends the walk without a list.
namespace zivurozuzidev {

class TRMReport;
class TRMSynEditor;

// A row of the signature table: how a member's entry reads. FuncType: 0
// function, 1 procedure, 2 var.
struct TRMFuncDesc {
    QString ClassName;
    QString FuncName;
    QString FuncDesc;
    quint8 FuncType = 0;
};

// The designer-wide signature table, filled by RMDesignerStartup() and
// emptied at shut-down.
std::vector<TRMFuncDesc>& RMFuncDescList();
void RMRegisterCompletionSignatures();
void RMFreeCompletionSignatures();

enum TRMMemberKind { rmmkProperty, rmmkProcedure, rmmkFunction, rmmkVar };

struct TRMMemberEntry {
    QString Text;
    TRMMemberKind Kind = rmmkProperty;
    friend bool operator==(const TRMMemberEntry&, const TRMMemberEntry&) = default;
};

// The expression before the caret: the line's text before the caret
// (caretColumn characters), trimmed, its last character (the full stop just
// typed) left out, scanned back from the next-to-last character
// over names, digits, blanks and full stops; quoted texts and bracketed or
// parenthesised arguments are skipped, any other character ends it (so a
// name in Chinese is not completed).
QString RMCompletionExpression(const QString& line, int caretColumn);
// The members of the object the expression's last word names (blanks
// around full stops belong to the word, so "if Memo1." names Memo1); empty
// when it names none.
std::vector<TRMMemberEntry> RMGetMemberList(TRMReport& report, const QString& expression);
// The 12-character label of a kind: "property    ", "procedure   "…
QString RMCompletionKindLabel(TRMMemberKind kind);
// What choosing an entry inserts: the member's name alone, the entry up to
// its first "(", ":" or ";".
QString RMCompletionInsertText(const QString& entry);

// The completion list's rows: item texts (label and entry), insert texts
// and kinds. False (nothing changed) when the expression is empty; false
// with empty lists when it names no object.
struct TRMCompletionItems {
    QStringList Items;
    QStringList Inserts;
    std::vector<TRMMemberKind> Kinds;
};
bool RMFillCompletion(TRMReport& report, const QString& line, int caretColumn, TRMCompletionItems& items);

// Draws a completion row: the label in its kind's colour, the member's name
// in bold, the rest plain; white on a selected row. The kind is the item's
// Qt::UserRole value.
class TRMCompletionItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The completion list of the script page's editor: up to 16 rows in a box
// 450 pixels wide in "Courier New" 10 under the caret, opened by Ctrl+L or a
// typed full stop, filled from the report the getter answers. The editor
// keeps the focus and every key it is typed: the list narrows to the
// members whose names begin with what is typed after the full stop, and
// closes when none does or the caret leaves the name. Up, Down, Page Up and
// Page Down move in the list, Enter or Tab (or a click) puts the chosen
// member's name in place of what was typed, Escape closes it. A read-only
// editor offers nothing.
class TRMCompletionList : public QListWidget {
public:
    TRMCompletionList(TRMSynEditor& editor, std::function<TRMReport*()> report);

    // Fills and opens the list for the caret's line; false when there is
    // nothing to offer.
    bool Execute();
    const TRMCompletionItems& Shown() const { return shown_; }
    // The names the list offers now, as narrowed by what was typed.
    QStringList Offered() const;
    // Puts the current row's name in place of what was typed and closes.
    void Choose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Narrows the list to what is typed between the full stop and the
    // caret; closes it when the caret left that name or nothing matches.
    void Narrow();
    // The next shown row from the current one, steps down (or up).
    void Step(int steps);
    // As many rows high as are shown (16 at most), under the caret's line
    // where the list opened, or over it when the editor ends first.
    void Place(int rows);
    QRect caret_;
    TRMSynEditor& editor_;
    std::function<TRMReport*()> report_;
    TRMCompletionItems shown_;
    // Where the name being completed starts: the line and column after the
    // full stop.
    int line_ = -1;
    int column_ = -1;
};

} // namespace zivurozuzidev
