/*
 * The tests send keys, mouse clicks and input-method events to a shown editor, or call it
 * directly, and compare its lines, caret, selection, marks, colours or painted pixels. A caret or
 * selection QPoint holds column and line, both counted from 1, and (0, 0) stands for no selection.
 * Breakpoints and run lines also count from 1, but bookmarks, Text() and AttributeLine use line
 * indexes from 0. MakeMemo gives each case a fresh editor, and SetMarks and MarksOf turn marks
 * from text and back so that tables can state them. Painting is checked by having PaintOn draw
 * into an image.
 */
#include "vizadivive/designer/code/syntax_memo.h"

#include "platform/graphics/font_resolver.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QListWidget>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace vizadivive;

namespace {

std::unique_ptr<TfrxSyntaxMemo> MakeMemo(const QStringList& lines)
{
    auto memo = std::make_unique<TfrxSyntaxMemo>();
    memo->resize(640, 400);
    memo->show();
    memo->SetLinesText(lines.join(QLatin1String("\r\n")));
    return memo;
}

// Lines come back with their trailing blanks, so the padding the editor adds past the end of a
// line shows up in comparisons.
QStringList LinesOf(const TfrxSyntaxMemo& memo)
{
    QStringList result;
    for (int i = 0; i < memo.Text().Count(); ++i)
        result << memo.Text().Strings(i);
    return result;
}

// "b3:0" is bookmark 3 on line index 0, "p2" a breakpoint on line 2.
void SetMarks(TfrxSyntaxMemo& memo, const QString& marks)
{
    // Skipping empty parts lets an empty string mean no marks.
    for (const QString& mark : marks.split(u' ', Qt::SkipEmptyParts)) {
        // For "b3:0", the part after the colon gives line index 0 and the part before it gives
        // bookmark 3. AddBookmark takes the line first, the reverse of the notation.
        if (mark.startsWith(u'b'))
            memo.AddBookmark(mark.section(u':', 1).toInt(), mark.mid(1).section(u':', 0, 0).toInt());
        else
            memo.AddBreakPoint(mark.mid(1).toInt(), QString());
    }
}

// Writes bookmarks by rising number and then breakpoints, so an expected string must follow that
// order: marks set as "p3 b2:2" are read back with b2 in front.
QString MarksOf(const TfrxSyntaxMemo& memo)
{
    QStringList result;
    for (int i = 0; i < 10; ++i) {
        // A negative line means that the bookmark is not set.
        if (memo.Bookmark(i) >= 0)
            result << QStringLiteral("b%1:%2").arg(i).arg(memo.Bookmark(i));
    }
    for (const TfrxSyntaxMemo::BreakPoint& bp : memo.BreakPoints())
        result << QStringLiteral("p%1").arg(bp.Line);
    return result.join(u' ');
}

// One keystroke: the state before it, the key with its modifiers, and the full state expected
// after it.
struct KeyRow {
    const char* name;
    QStringList lines;
    QPoint caret;
    // A start column of 0 means that the row sets no selection.
    QPoint selStart, selEnd;
    QString marks;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    QStringList expectLines;
    QPoint expectCaret;
    QPoint expectSelStart, expectSelEnd;
    QString expectMarks;
};

} // namespace

TEST(SyntaxMemoKeys, EachKeyEditsMovesAndKeepsMarksAsTheTableSays)
{
    // Columns and lines start at 1, so this point can never be a real position.
    const QPoint none(0, 0);
    const Qt::KeyboardModifiers no = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    // With both modifiers a digit sets its bookmark, or clears it if the line already holds that
    // one; a line holding another bookmark keeps it. With Ctrl alone the digit jumps to the
    // bookmark, landing in column 1.
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // Tab fills up to the next column divisible by eight: from column 1 it inserts seven blanks
    // and from column 8 eight. For the padding, typing x at column 6 of "ab" meets a gap of three,
    // so five blanks are added first; x goes in after the third, which leaves "ab   x  " with the
    // caret at 7.
    const std::vector<KeyRow> rows = {
        // Inserting past the trimmed end first pads the line with two blanks more than the gap.
        {"tab at column 1 inserts seven blanks", {""}, {1, 1}, none, none, "", Qt::Key_Tab, no,
         {"         "}, {8, 1}, none, none, ""},
        {"tab at column 8 inserts eight", {"abcdefg"}, {8, 1}, none, none, "", Qt::Key_Tab, no,
         {"abcdefg          "}, {16, 1}, none, none, ""},
        {"tab inside the text", {"ab"}, {1, 1}, none, none, "", Qt::Key_Tab, no,
         {"       ab"}, {8, 1}, none, none, ""},
        {"typing past the end pads with two more blanks", {"abc"}, {4, 1}, none, none, "", Qt::Key_X, no,
         {"abcx  "}, {5, 1}, none, none, ""},
        {"typing far right of the text pads up to the caret", {"ab"}, {6, 1}, none, none, "", Qt::Key_X, no,
         {"ab   x  "}, {7, 1}, none, none, ""},
        {"typing replaces the selection", {"abcd"}, {3, 1}, {2, 1}, {4, 1}, "", Qt::Key_X, no,
         {"axd"}, {3, 1}, none, none, ""},
        {"enter splits and indents like the line", {"  abc def"}, {7, 1}, none, none, "", Qt::Key_Return, no,
         {"  abc ", "  def"}, {3, 2}, none, none, ""},
        {"enter at column 1 moves the marks with the line", {"a", "b"}, {1, 2}, none, none, "b1:1 p2",
         Qt::Key_Return, no, {"a", "", "b"}, {1, 3}, none, none, "b1:2 p3"},
        {"enter in the middle of a line leaves its marks", {"a", "bc"}, {2, 2}, none, none, "b1:1 p2",
         Qt::Key_Return, no, {"a", "b", "c"}, {1, 3}, none, none, "b1:1 p2"},
        {"enter with a modifier inserts nothing", {"ab"}, {2, 1}, none, none, "", Qt::Key_Return, shift,
         {"ab"}, {2, 1}, none, none, ""},
        {"backspace deletes left", {"abc"}, {3, 1}, none, none, "", Qt::Key_Backspace, no,
         {"ac"}, {2, 1}, none, none, ""},
        {"backspace at column 1 joins without trailing blanks", {"ab  ", "cd", "e"}, {1, 2}, none, none, "p3",
         Qt::Key_Backspace, no, {"abcd", "e"}, {3, 1}, none, none, "p2"},
        {"backspace unindents to the line above", {"  if x", "      y"}, {7, 2}, none, none, "",
         Qt::Key_Backspace, no, {"  if x", "  y"}, {3, 2}, none, none, ""},
        {"backspace unindent without a shallower line deletes one blank", {"      a", "    b"}, {5, 2}, none,
         none, "", Qt::Key_Backspace, no, {"      a", "   b"}, {4, 2}, none, none, ""},
        {"backspace on a blank line unindents", {"  x", "      "}, {7, 2}, none, none, "", Qt::Key_Backspace,
         no, {"  x", "  "}, {3, 2}, none, none, ""},
        {"delete at the end joins the next line", {"ab", "cd  ", "e"}, {5, 1}, none, none, "p3", Qt::Key_Delete,
         no, {"ab  cd", "e"}, {5, 1}, none, none, "p2"},
        {"delete removes the character at the caret", {"abc"}, {2, 1}, none, none, "", Qt::Key_Delete, no,
         {"ac"}, {2, 1}, none, none, ""},
        {"ctrl+delete removes the word", {"abc def"}, {5, 1}, none, none, "", Qt::Key_Delete, ctrl,
         {"abc "}, {5, 1}, none, none, ""},
        {"ctrl+delete on blanks after a word removes the blanks", {"abc   def"}, {4, 1}, none, none, "",
         Qt::Key_Delete, ctrl, {"abcdef"}, {4, 1}, none, none, ""},
        {"ctrl+backspace removes the word", {"abc def"}, {8, 1}, none, none, "", Qt::Key_Backspace, ctrl,
         {"abc "}, {5, 1}, none, none, ""},
        {"ctrl+y deletes the line and moves marks up", {"a", "b", "c"}, {1, 2}, none, none, "p3 b2:2",
         Qt::Key_Y, ctrl, {"a", "c"}, {1, 2}, none, none, "b2:1 p2"},
        {"ctrl+y on the last line empties it", {"a", "bcd"}, {3, 2}, none, none, "", Qt::Key_Y, ctrl,
         {"a", ""}, {1, 2}, none, none, ""},
        {"block indent leaves out a last line selected at column 1", {"a", "b", "c"}, {1, 3}, {1, 1}, {1, 3}, "",
         Qt::Key_I, ctrl, {"  a", "  b", "c"}, {1, 3}, {1, 1}, {1, 3}, ""},
        {"block unindent removes at most the smallest indent", {"   a", " b", "", "c"}, {2, 2}, {1, 1}, {2, 2},
         "", Qt::Key_U, ctrl, {"  a", "b", "", "c"}, {2, 2}, {1, 1}, {2, 2}, ""},
        {"ctrl+right skips Chinese words", {"中文 abc"}, {1, 1}, none, none, "", Qt::Key_Right, ctrl,
         {"中文 abc"}, {4, 1}, none, none, ""},
        {"ctrl+left returns over Chinese words", {"中文 abc"}, {4, 1}, none, none, "", Qt::Key_Left, ctrl,
         {"中文 abc"}, {1, 1}, none, none, ""},
        {"ctrl+left at column 1 goes to the end of the line above", {"ab", "cd"}, {1, 2}, none, none, "",
         Qt::Key_Left, ctrl, {"ab", "cd"}, {3, 1}, none, none, ""},
        {"shift+end selects to the trimmed end", {"abc  "}, {1, 1}, none, none, "", Qt::Key_End, shift,
         {"abc  "}, {4, 1}, {1, 1}, {4, 1}, ""},
        {"ctrl+home goes to line 1 and clears the selection", {"a", "b"}, {2, 2}, {1, 2}, {2, 2}, "",
         Qt::Key_Home, ctrl, {"a", "b"}, {1, 1}, none, none, ""},
        {"left stops at column 1", {"a"}, {1, 1}, none, none, "", Qt::Key_Left, no, {"a"}, {1, 1}, none, none, ""},
        {"down stops at the last line", {"a", "b"}, {1, 2}, none, none, "", Qt::Key_Down, no, {"a", "b"},
         {1, 2}, none, none, ""},
        {"ctrl+shift+3 sets bookmark 3", {"a", "b"}, {1, 2}, none, none, "", Qt::Key_3, ctrlShift, {"a", "b"},
         {1, 2}, none, none, "b3:1"},
        {"ctrl+shift+3 on bookmark 3 clears it", {"a", "b"}, {1, 2}, none, none, "b3:1", Qt::Key_3, ctrlShift,
         {"a", "b"}, {1, 2}, none, none, ""},
        {"ctrl+shift+3 on bookmark 2 does nothing", {"a", "b"}, {1, 2}, none, none, "b2:1", Qt::Key_3,
         ctrlShift, {"a", "b"}, {1, 2}, none, none, "b2:1"},
        {"ctrl+3 goes to bookmark 3", {"a", "b", "c"}, {2, 1}, none, none, "b3:2", Qt::Key_3, ctrl,
         {"a", "b", "c"}, {1, 3}, none, none, "b3:2"},
        {"ctrl+a selects all", {"ab", "cd  "}, {1, 1}, none, none, "", Qt::Key_A, ctrl, {"ab", "cd  "}, {3, 2},
         {1, 1}, {3, 2}, ""},
    };
    // Each row gets its own editor, so undo steps, marks and selections cannot carry over.
    for (const KeyRow& row : rows) {
        SCOPED_TRACE(row.name);
        auto memo = MakeMemo(row.lines);
        SetMarks(*memo, row.marks);
        memo->SetPos(row.caret.x(), row.caret.y());
        // Runs after SetPos, so the row's selection is the last thing set before the key arrives.
        if (row.selStart.x() != 0)
            memo->SetSelection(row.selStart, row.selEnd);
        // Everything is compared after the key, so a row also pins down what the key must leave
        // alone.
        QTest::keyClick(memo.get(), row.key, row.mods);
        EXPECT_EQ(LinesOf(*memo), row.expectLines);
        EXPECT_EQ(memo->GetPos(), row.expectCaret);
        EXPECT_EQ(memo->SelStart(), row.expectSelStart);
        EXPECT_EQ(memo->SelEnd(), row.expectSelEnd);
        EXPECT_EQ(MarksOf(*memo), row.expectMarks);
    }
}

// Characters outside the basic plane take two columns: the caret steps over
// them and every edit takes or gives them whole, so the text stays valid and
// saves as typed.
TEST(SyntaxMemoKeys, CharactersOutsideTheBasicPlaneAreEditedWhole)
{
    const QString line = QStringLiteral("a😀b𠀀c"); // columns: a 1, 😀 2-3, b 4, 𠀀 5-6, c 7
    // Columns count UTF-16 units here, so a surrogate pair spans two: right from column 2 lands on
    // 4, and backspace at 4 removes both units and lands on 2.
    struct Row {
        const char* name;
        QPoint caret;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QString typed; // a key carrying this text, or an input method committing it with Key_unknown
        QString expectLine;
        QPoint expectCaret;
        QPoint expectSelEnd;
    };
    const QPoint none(0, 0);
    const std::vector<Row> rows = {
        {"right steps over a pair", {2, 1}, Qt::Key_Right, Qt::NoModifier, {}, line, {4, 1}, none},
        {"left steps back over a pair", {4, 1}, Qt::Key_Left, Qt::NoModifier, {}, line, {2, 1}, none},
        {"shift+right selects the pair whole", {5, 1}, Qt::Key_Right, Qt::ShiftModifier, {}, line, {7, 1}, {7, 1}},
        {"backspace takes the pair", {4, 1}, Qt::Key_Backspace, Qt::NoModifier, {}, QStringLiteral("ab𠀀c"),
         {2, 1}, none},
        {"delete takes the pair", {5, 1}, Qt::Key_Delete, Qt::NoModifier, {}, QStringLiteral("a😀bc"), {5, 1}, none},
        {"up into the middle of a pair stops before it", {3, 2}, Qt::Key_Up, Qt::NoModifier, {}, line, {2, 1}, none},
        {"a key typing a pair", {1, 1}, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("😀"),
         QStringLiteral("😀a😀b𠀀c"), {3, 1}, none},
        {"an input method committing a pair", {8, 1}, Qt::Key_Any, Qt::NoModifier, QStringLiteral("𠀀"),
         QStringLiteral("a😀b𠀀c𠀀  "), {10, 1}, none},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The second line has one-column characters throughout, so the caret can stand at column 3
        // there. Moving up from it would land inside the pair at columns 2-3, and the caret must
        // settle at 2.
        auto memo = MakeMemo({line, QStringLiteral("abcdef")});
        memo->SetPos(row.caret.x(), row.caret.y());
        // Key_Any marks the row whose text arrives as an input-method commit. A row that has text
        // and any other key sends it as a key press.
        if (row.key == Qt::Key_Any) {
            QInputMethodEvent commit;
            commit.setCommitString(row.typed);
            QApplication::sendEvent(memo.get(), &commit);
        } else if (!row.typed.isEmpty()) {
            // Built by hand because keyClick derives the text from the key code, which cannot
            // yield a chosen pair.
            QKeyEvent press(QEvent::KeyPress, row.key, row.mods, row.typed);
            QApplication::sendEvent(memo.get(), &press);
        } else {
            QTest::keyClick(memo.get(), row.key, row.mods);
        }
        EXPECT_EQ(memo->Text().Strings(0), row.expectLine);
        // Half a pair left behind would be a lone surrogate, which is not valid UTF-16.
        EXPECT_TRUE(memo->Text().Strings(0).isValidUtf16());
        EXPECT_EQ(memo->GetPos(), row.expectCaret);
        // Rows without an expected selection end skip this check; they do not demand that nothing
        // is selected.
        if (row.expectSelEnd != none) {
            EXPECT_EQ(memo->SelEnd(), row.expectSelEnd);
        }
    }
}

// Consecutive typing shares one undo snapshot, while a caret move in between starts a new one.
// Undo brings back the caret as well as the text.
TEST(SyntaxMemoUndo, TypedRunIsOneSnapshotTheOldestDropsAndAssigningLinesClears)
{
    auto memo = MakeMemo({"abc"});
    memo->SetPos(2, 1);
    QTest::keyClicks(memo.get(), QStringLiteral("xyz"));
    EXPECT_EQ(LinesOf(*memo), QStringList{"axyzbc"});
    EXPECT_EQ(memo->UndoCount(), 1);
    QTest::keyClick(memo.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(LinesOf(*memo), QStringList{"abc"});
    EXPECT_EQ(memo->GetPos(), QPoint(2, 1));
    // Undoing back to the original text does not clear the modified flag.
    EXPECT_TRUE(memo->Modified());

    // Each Enter is a move, so each takes its own snapshot: 33 make 32.
    for (int i = 0; i < 33; ++i)
        QTest::keyClick(memo.get(), Qt::Key_Return);
    EXPECT_EQ(memo->UndoCount(), TfrxSyntaxMemo::kMaxUndo);
    // More calls than there are snapshots: the surplus ones find nothing to undo and must change
    // nothing.
    for (int i = 0; i < 40; ++i)
        memo->Undo();
    // After 33 Enters there are 34 lines. The snapshot with one line is gone, so undo ends at the
    // one taken before the second Enter, which has two.
    EXPECT_EQ(memo->Text().Count(), 2) << "the oldest snapshot, before the first Enter, was dropped";

    memo->SetLinesText(QString());
    EXPECT_EQ(memo->UndoCount(), 0);
    EXPECT_EQ(LinesOf(*memo), QStringList{""});
    EXPECT_EQ(memo->GetPos(), QPoint(1, 1));
}

// The editor has to tell its own changes to the line list from changes made by others, since its
// caret and undo snapshots may not fit a text that someone else altered.
TEST(SyntaxMemoLines, AnOutsideChangeResetsTheEditorButItsOwnEditsDoNot)
{
    auto memo = MakeMemo({"abc", "def"});
    memo->SetPos(2, 2);
    QTest::keyClick(memo.get(), Qt::Key_X);
    // The caret has moved on by the typed character instead of jumping to the start, so the editor
    // did not treat its own edit as foreign.
    EXPECT_EQ(memo->GetPos(), QPoint(3, 2));
    // Lines() gives access to the editor's own list, so this Add reaches the text without passing
    // through its editing methods.
    memo->Lines()->Add(QStringLiteral("ghi"));
    EXPECT_EQ(memo->GetPos(), QPoint(1, 1));
    EXPECT_EQ(memo->UndoCount(), 0);
    memo->SetPos(2, 3);
    QTest::keyClick(memo.get(), Qt::Key_Y);
    EXPECT_EQ(LinesOf(*memo), (QStringList{"abc", "dxef", "gyhi"}));
    EXPECT_EQ(memo->GetPos(), QPoint(3, 3));
}

TEST(SyntaxMemoMarks, ReplacingARangeMovesMarksBelowIt)
{
    struct Row {
        const char* name;
        QPoint from, to;
        QString text;
        QString expectMarks;
    };
    const std::vector<Row> rows = {
        {"inserting two lines", {2, 1}, {2, 1}, "x\r\ny\r\nz", "b0:0 b1:3 p4"},
        {"deleting across two lines", {2, 1}, {1, 3}, "", "b0:0 b1:1 p2"},
        {"typing within a line", {1, 2}, {1, 2}, "q", "b0:0 b1:1 p2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto memo = MakeMemo({"aa", "bb", "cc", "dd"});
        SetMarks(*memo, "b0:0 b1:1 p2");
        memo->SetPos(row.from.x(), row.from.y());
        // With equal ends there is no selection, and SetSelText inserts at the caret.
        if (row.from != row.to)
            memo->SetSelection(row.from, row.to);
        memo->SetSelText(row.text);
        EXPECT_EQ(MarksOf(*memo), row.expectMarks);
    }

    auto memo = MakeMemo({"a", "b"});
    memo->AddBreakPoint(2, QString());
    memo->AddBreakPoint(2, QStringLiteral("F4"));
    memo->DeleteBreakPoint(2);
    EXPECT_TRUE(memo->IsBreakPoint(2));
    EXPECT_EQ(memo->GetBreakPointCondition(2), QStringLiteral("F4"));
    memo->DeleteF4BreakPoints();
    EXPECT_FALSE(memo->IsBreakPoint(2));
    // Here the first argument is line index 1 and the second the bookmark number. Bookmark 2 takes
    // the place of 5 on the line, and 12 is ignored because numbers run from 0 to 9.
    memo->AddBookmark(1, 5);
    memo->AddBookmark(1, 2);
    memo->AddBookmark(1, 12);
    EXPECT_EQ(memo->IsBookmark(1), 2);
    memo->SetRunLine(2, true);
    EXPECT_TRUE(memo->GetRunLine(2));
    EXPECT_FALSE(memo->GetRunLine(3));
}

// The start counts characters from 1 over the whole text, with two for each line break. In "abc"
// and "xyab" the first line takes 3 and the break 2, so the match begins at 8 and the start
// returned is 8 + 2 = 10. Passing that value back in continues behind the match.
TEST(SyntaxMemoFind, FindsFromThePlainStartAndSelectsTheMatch)
{
    struct Row {
        const char* name;
        QStringList lines;
        QString text;
        bool caseSensitive;
        int start;
        bool found;
        int nextStart;
        QPoint caret;
    };
    const std::vector<Row> rows = {
        {"first of two", {"abab", "x"}, "ab", true, 0, true, 3, {1, 1}},
        {"second from the returned start", {"abab", "x"}, "ab", true, 3, true, 5, {3, 1}},
        {"on a later line", {"abc", "xyab"}, "ab", true, 2, true, 10, {3, 2}},
        {"a one-line text is searched", {"abab"}, "ba", true, 1, true, 4, {2, 1}},
        {"case-insensitive non-ASCII", {"x", "Ärger"}, "äRGER", false, 1, true, 9, {1, 2}},
        {"case-sensitive miss", {"x", "Ärger"}, "äRGER", true, 1, false, 1, {1, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto memo = MakeMemo(row.lines);
        // Find writes the next start through this argument, so the table's value is copied first.
        // After a miss it stays as it was.
        int start = row.start;
        EXPECT_EQ(memo->Find(row.text, row.caseSensitive, start), row.found);
        EXPECT_EQ(start, row.nextStart);
        EXPECT_EQ(memo->GetPos(), row.caret);
        if (row.found) {
            // Upper-casing both sides lets the case-insensitive row compare equal although the
            // text's own letters were selected.
            EXPECT_EQ(memo->SelText().toUpper(), row.text.toUpper());
        }
    }
}

namespace {

// The editor keeps a line's colours as a string whose characters have the code itself as their
// value, not a printable digit. A code above 9 becomes '?', so it cannot match a table entry by
// chance.
QString Digits(const QString& codes)
{
    QString result;
    for (const QChar c : codes)
        result += c.unicode() <= 9 ? QChar(u'0' + c.unicode()) : QChar(u'?');
    return result;
}

} // namespace

// There is one code per source character. In "begin x := 1; end." the keywords give 4, blanks 3,
// the name and signs 1 and the number 6. Quoted strings give 5, quotes included, and comments
// share 3 with blanks.
TEST(SyntaxMemoAttributes, EachLanguageColoursItsTokens)
{
    struct Row {
        const char* language;
        QString source;
        QString codes;
    };
    const std::vector<Row> rows = {
        {"PascalScript", "begin x := 1; end.", "444443131136134441"},
        {"PascalScript", "{c} 'ab' // z", "3333555533333"},
        {"C++Script", "if (a) return 0x1F; /* c */", "443111344444436666133333333"},
        {"BasicScript", "dim s = \"q\" ' note", "444313135553333333"},
        {"JScript", "var n = 2.5; // x", "44431313666133333"},
        {"SQL", "select a from t -- c", "44444431344443133333"},
        {"SQL", "where \"x\" = 0x10", "4444435553136666"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.language) + ": " + row.source.toStdString());
        auto memo = MakeMemo({row.source});
        memo->SetSyntax(QString::fromLatin1(row.language));
        EXPECT_EQ(Digits(memo->AttributeLine(0)), row.codes);
    }
}

// Colours are worked out when a line is asked for, and one edit can change those of later lines,
// as when it opens a comment. After many random edits the kept codes must equal a full
// recalculation.
TEST(SyntaxMemoAttributes, LazyCodesAfterRandomEditsEqualCodesFromScratch)
{
    QStringList script;
    for (int i = 0; i < 60; ++i)
        script << QStringLiteral("  if a%1 > 2 then { note %1 } s := 'x%1'; // end").arg(i);
    auto memo = MakeMemo(script);
    memo->SetSyntax(QStringLiteral("PascalScript"));
    // The fixed seed repeats the same edits on each run, so a failure can be reproduced.
    QRandomGenerator random(31);
    // Pieces that open or close comments and strings, or split a line, are the ones whose effect
    // can reach beyond the place of the edit.
    const QString pieces[] = {"{", "}", "'", "begin", " ", "\r\n", "9", "end", "//"};
    for (int step = 0; step < 200; ++step) {
        // Asking for a random line first leaves the codes worked out for part of the text, so the
        // edit that follows meets a half-filled state.
        memo->AttributeLine(int(random.bounded(memo->Text().Count())));
        const int y = 1 + int(random.bounded(memo->Text().Count()));
        // The column may lie past the end of a short line, which brings the padding into play too.
        const int x = 1 + int(random.bounded(40));
        memo->SetPos(x, y);
        // About one edit in four replaces a selection that runs into the next line. The end line
        // is capped at the last line, so a start there stays within one line.
        if (random.bounded(4) == 0)
            memo->SetSelection({x, y}, {x + 3, std::min(memo->Text().Count(), y + 1)});
        // The bound has to match the number of entries in pieces.
        memo->SetSelText(pieces[random.bounded(9)]);
    }
    const QStringList fresh = memo->AttributesFromScratch();
    // The sizes must agree before the loop reads both by the same index.
    ASSERT_EQ(fresh.size(), memo->Text().Count());
    for (int i = 0; i < fresh.size(); ++i)
        ASSERT_EQ(Digits(memo->AttributeLine(i)), Digits(fresh.at(i))) << "line " << i;
}

// The name is gathered leftwards from the final dot, leaving out bracketed parts whole, even
// nested ones: "Items[Get(1)[2]]." gives Items, and the dot inside 'a.b' does not cut Copy short.
// Where other code stands before the name, the blank in front of it stays in the result.
TEST(SyntaxMemoCompletion, NameLeftOfTheCaretAndAcceptingACall)
{
    struct Row {
        QString line;
        QString name;
    };
    const std::vector<Row> rows = {
        {"  Memo1.Lines[0].", "Memo1.Lines"},
        {"Memo1.", "Memo1"},
        {"x := Copy('a.b', 1, 2).", " Copy"},
        {"s := \"it's\" + Obj.", " Obj"},
        {"a := Items[Get(1)[2]].", " Items"},
        {"", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TfrxSyntaxMemo::CompletionName(row.line, int(row.line.size())), row.name) << row.line.toStdString();

    auto memo = MakeMemo({"Memo1."});
    memo->show();
    // A value that is no possible name tells a handler that was never called from one called with
    // an empty name.
    QString askedFor = QStringLiteral("-");
    memo->OnCodeCompletion = [&](const QString& name, std::vector<TfrxCompletionItem>& list) {
        askedFor = name;
        list.push_back({QStringLiteral("SetBounds(ALeft, ATop: Integer)"), ckProcedure});
        list.push_back({QStringLiteral("Caption: String"), ckProperty});
    };
    // "Memo1." has six characters, so column 7 is just behind the dot.
    memo->SetPos(7, 1);
    QTest::keyClick(memo.get(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(askedFor, QStringLiteral("Memo1"));
    QListWidget* list = memo->CompletionList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    // SetBounds was supplied first but sits at row 1, because the list is shown in order of name
    // with Caption ahead.
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    // The parameters in the entry become an empty pair of brackets. Inserting at the end of the
    // line also leaves the two padding blanks behind it.
    EXPECT_EQ(LinesOf(*memo), QStringList{"Memo1.SetBounds()  "});
    // "Memo1.SetBounds(" has 16 characters, so column 17 is between the brackets, ready for the
    // arguments.
    EXPECT_EQ(memo->GetPos(), QPoint(17, 1));
    EXPECT_EQ(memo->CompletionList(), nullptr);

    // Opens a second list, so that leaving by Escape is checked against the text produced by the
    // accepted entry.
    QTest::keyClick(memo.get(), Qt::Key_Space, Qt::ControlModifier);
    ASSERT_NE(memo->CompletionList(), nullptr);
    QTest::keyClick(memo->CompletionList(), Qt::Key_Escape);
    EXPECT_EQ(memo->CompletionList(), nullptr);
    EXPECT_EQ(LinesOf(*memo), QStringList{"Memo1.SetBounds()  "}) << "escape inserts nothing";
}

TEST(SyntaxMemoInputMethod, CompositionTypesAtTheCaretAndACancelChangesNothing)
{
    auto memo = MakeMemo({"ab"});
    memo->SetPos(2, 1);
    {
        // Text still being composed is placed in the line itself, so "zh" appears between a and b
        // before it is confirmed.
        QInputMethodEvent update(QStringLiteral("zh"), {});
        QApplication::sendEvent(memo.get(), &update);
    }
    EXPECT_EQ(LinesOf(*memo), QStringList{"azhb"});
    {
        // The commit must take the place of the composed letters, not follow them.
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("中文"));
        QApplication::sendEvent(memo.get(), &commit);
    }
    EXPECT_EQ(LinesOf(*memo), QStringList{"a中文b"});
    // Each Chinese character is one column although it is drawn two cells wide, so the caret goes
    // from 2 to 4.
    EXPECT_EQ(memo->GetPos(), QPoint(4, 1));

    auto cancelled = MakeMemo({"ab"});
    cancelled->SetPos(2, 1);
    {
        QInputMethodEvent update(QStringLiteral("zhong"), {});
        QApplication::sendEvent(cancelled.get(), &update);
        // An event with neither composed nor committed text ends the composition. The text, caret,
        // modified flag and undo list must then be as they were before it began.
        QInputMethodEvent cancel;
        QApplication::sendEvent(cancelled.get(), &cancel);
    }
    EXPECT_EQ(LinesOf(*cancelled), QStringList{"ab"});
    EXPECT_EQ(cancelled->GetPos(), QPoint(2, 1));
    EXPECT_FALSE(cancelled->Modified());
    EXPECT_EQ(cancelled->UndoCount(), 0);
    const QWidget& widget = *cancelled;
    // The input method places its window by this rectangle. Column 2 lies one cell to the right of
    // the text's left edge, which is at x 30 beside the gutter.
    EXPECT_EQ(widget.inputMethodQuery(Qt::ImCursorRectangle).toRect().topLeft(),
              QPoint(30 + cancelled->CellSize().width(), 0));
}

TEST(SyntaxMemoPaint, GutterMarksSelectionAndMessageBarAtSamplePixels)
{
    auto memo = MakeMemo({"abc", "def", "ghi"});
    memo->AddBookmark(0, 1);
    memo->AddBreakPoint(2, QString());
    memo->SetRunLine(3, true);
    memo->SetSelection({1, 2}, {3, 2});
    memo->ShowMessage(QStringLiteral("Error"));
    const QSize size(300, 200);
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    memo->PaintOn(painter, size);
    // Painting has to be finished before the image's pixels are read.
    painter.end();
    const int h = memo->CellSize().height(), w = memo->CellSize().width();
    EXPECT_EQ(image.pixelColor(13, 13), QColor(0, 128, 0)) << "bookmark on line 1";
    EXPECT_EQ(image.pixelColor(7, h + 9), QColor(255, 0, 0)) << "breakpoint on line 2";
    // Counts over a five by five area, so the check needs some blue there but does not fix the
    // mark's exact shape.
    int blue = 0;
    for (int x = 4; x <= 8; ++x) {
        for (int y = 2 * h + 7; y <= 2 * h + 11; ++y)
            blue += image.pixelColor(x, y) == QColor(0, 0, 255);
    }
    EXPECT_GT(blue, 0) << "executable mark on line 3";
    const QColor highlight = platform::ColorToQColor(platform::clHighlight);
    EXPECT_EQ(image.pixelColor(30 + w / 2, 2 * h - 1), highlight) << "selected run";
    EXPECT_NE(image.pixelColor(30 + 2 * w + w / 2, 2 * h - 1), highlight) << "past the selection";
    // The image is 200 pixels high, so y 198 is inside the bar along the bottom edge and y 150 is
    // above it.
    EXPECT_EQ(image.pixelColor(150, 198), QColor(128, 0, 0)) << "message bar";
    EXPECT_NE(image.pixelColor(150, 150), QColor(128, 0, 0));
}

// A full click in the gutter sets the breakpoint of the line it hits, and a second click removes
// it. A press that began in the text, such as a selection dragged to the left, must not set one
// when it ends over the gutter.
TEST(SyntaxMemoMouse, GutterClicksToggleBreakpointsOnlyWhenPressAndReleaseAreThere)
{
    auto memo = MakeMemo({"abc", "def"});
    memo->show();
    const int h = memo->CellSize().height();
    QWidget* view = memo->viewport();
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(10, h + 3));
    EXPECT_TRUE(memo->IsBreakPoint(2));
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(10, h + 3));
    EXPECT_FALSE(memo->IsBreakPoint(2));
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(60, 3));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(10, 3));
    EXPECT_FALSE(memo->IsBreakPoint(1));
    memo->SetShowGutter(false);
    // With the gutter off the text starts at the left edge, so x = w + 1 is just inside the second
    // cell and the caret goes before it, to column 2.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(memo->CellSize().width() + 1, h + 3));
    EXPECT_EQ(memo->GetPos(), QPoint(2, 2));
}

namespace {

// 中 is in the first range and the full-width colon, 0xFF1A, in the second, while the plain ':' is
// in neither and counts as one cell. Test lines using other wide characters would need their
// ranges added here.
bool Wide(QChar c)
{
    // East Asian Wide and Fullwidth, as far as the lines below reach.
    return (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) || (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF60);
}

// The pixel columns, from the first to the last one holding ink, of the
// image's rows top..top+height-1 between left and right.
std::pair<int, int> InkSpan(const QImage& image, int left, int right, int top, int height)
{
    // Both stay -1 when there is no ink, which callers use to recognise a blank box.
    int first = -1, last = -1;
    for (int x = std::max(0, left); x < std::min(right, image.width()); ++x) {
        for (int y = top; y < top + height; ++y) {
            // Pixels lighter than the middle grey are ignored, so the faint smoothing at a glyph's
            // edge does not widen the span.
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0)
                    first = x;
                last = x;
                // One dark pixel is enough to count the column.
                break;
            }
        }
    }
    return {first, last};
}

} // namespace

// A wide character takes two cells: each character of a line of Chinese and
// Latin text is drawn whole inside its own box and nothing else is, the
// caret stands at the boxes' edges, a click in the left half of a box puts
// the caret before its character and in the right half after it, and the
// selection and the completion list follow the same boxes.
TEST(SyntaxMemoPaint, WideCharactersTakeTwoCellsWithCaretMouseAndSelectionInStep)
{
    // The lines mix full-width and plain punctuation, blanks and quoted text, so wide and narrow
    // boxes follow each other in both orders.
    const QStringList lines = {QStringLiteral("ShowMessage('中文提示：订单已保存');"),
                               QStringLiteral("var a: 中(b):c;"), QStringLiteral("x：y中 z")};
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        auto memo = MakeMemo({line, QStringLiteral("abc")});
        memo->setFocus();
        const int w = memo->CellSize().width(), h = memo->CellSize().height();
        // Each character in these lines is a single UTF-16 unit, so the string's size is also its
        // number of columns.
        const int n = int(line.size());
        // Indexed by column from 1 to n + 1, with slot 0 unused: for n = 8 there are ten entries
        // and the last used is 9, the right edge of the last box.
        std::vector<int> edge(size_t(n) + 2);
        for (int column = 1; column <= n + 1; ++column) {
            memo->SetPos(column, 1);
            // The caret stands at the left edge of its column's box, so moving it along the line
            // measures the boxes.
            edge[size_t(column)] = memo->CaretPixel().x();
        }
        for (int column = 1; column <= n; ++column) {
            SCOPED_TRACE(column);
            EXPECT_EQ(edge[size_t(column) + 1] - edge[size_t(column)], Wide(line.at(column - 1)) ? 2 * w : w);
        }

        QFont font(platform::SubstituteFontFamily(memo->TextAttr().Name()));
        // Converts points to pixels at 96 dpi, rounded to nearest by adding half of 72: size 10
        // gives 996 / 72 = 13, and size 11 gives 1092 / 72 = 15. It has to agree with the editor's
        // own font size or the ink widths below could not match.
        font.setPixelSize((memo->TextAttr().Size() * 96 + 36) / 72);
        // A highlight or a caret would be counted as ink, so the selection and the focus are both
        // taken away before painting.
        memo->SetSelection({0, 0}, {0, 0});
        memo->clearFocus();
        // The extra 40 pixels on the right leave room to detect anything drawn past the last box.
        const QSize size(edge[size_t(n) + 1] + 40, 3 * h);
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        memo->PaintOn(painter, size);
        painter.end();
        for (int column = 1; column <= n; ++column) {
            SCOPED_TRACE(column);
            const QString glyph = line.mid(column - 1, 1);
            // The same glyph is drawn by itself with a cell of margin on its left and room on its
            // right, so its full ink can be measured without a box or neighbour cutting into it.
            QImage alone(4 * w, h, QImage::Format_RGB32);
            alone.fill(Qt::white);
            QPainter p(&alone);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(w, QFontMetrics(font).ascent(), glyph);
            p.end();
            const auto [aloneFirst, aloneLast] = InkSpan(alone, 0, alone.width(), 0, h);
            // The widths of the two spans are compared, not their positions, so the glyph may sit
            // anywhere inside its box.
            const auto [first, last] = InkSpan(image, edge[size_t(column)], edge[size_t(column) + 1], 0, h);
            // A blank has no ink of its own, so ink found in its box would have come from a
            // neighbour. There is no width to compare afterwards.
            if (aloneFirst < 0) {
                EXPECT_EQ(first, -1) << "a blank box holds no ink";
                continue;
            }
            ASSERT_GE(first, 0) << "the glyph is drawn in its box";
            // The glyph's ink is as wide as the glyph's alone: neither cut
            // by its box nor joined by a neighbour's.
            EXPECT_NEAR(last - first, aloneLast - aloneFirst, 1);
        }
        const auto [afterFirst, afterLast] = InkSpan(image, edge[size_t(n) + 1], size.width(), 0, h);
        EXPECT_EQ(afterFirst, -1) << "nothing is drawn past the line's last box";

        QWidget* view = memo->viewport();
        for (int column = 1; column <= n; ++column) {
            SCOPED_TRACE(column);
            const int left = edge[size_t(column)], right = edge[size_t(column) + 1];
            QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(left + 1, h / 2));
            EXPECT_EQ(memo->GetPos(), QPoint(column, 1));
            // The right half is tried for two-cell boxes: two pixels before the right edge the
            // caret must go behind the character, to the next column.
            if (right - left > w) {
                QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(right - 2, h / 2));
                EXPECT_EQ(memo->GetPos(), QPoint(column + 1, 1));
            }
        }
        // Behind the text each cell counts as one column, so three cells past the edge at column n
        // + 1 gives n + 4.
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(edge[size_t(n) + 1] + 3 * w + 1, h / 2));
        EXPECT_EQ(memo->GetPos(), QPoint(n + 4, 1)) << "past the end one cell is one column";
        // This x is in the third cell of "abc". Wide characters above it must not influence the
        // result, since each line has its own boxes.
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(edge[1] + 2 * w + 1, h + h / 2));
        EXPECT_EQ(memo->GetPos(), QPoint(3, 2)) << "the next line keeps its own cells";

        // The selection of the whole line fills exactly its boxes.
        memo->SetSelection({1, 1}, {n + 1, 1});
        QImage selected(size, QImage::Format_RGB32);
        QPainter sp(&selected);
        memo->PaintOn(sp, size);
        sp.end();
        const QColor highlight = platform::ColorToQColor(platform::clHighlight);
        // Samples the last pixel of each box. A highlight measured as one cell per character would
        // fall short on lines with wide characters.
        for (int column = 1; column <= n; ++column)
            EXPECT_EQ(selected.pixelColor(edge[size_t(column) + 1] - 1, h - 1), highlight) << column;

        // One entry is enough to make the list open; here its position matters, not its content.
        memo->OnCodeCompletion = [](const QString&, std::vector<TfrxCompletionItem>& list) {
            list.push_back({QStringLiteral("Memo1"), ckVariable});
        };
        memo->SetSelection({0, 0}, {0, 0});
        memo->SetPos(n + 1, 1);
        QTest::keyClick(memo.get(), Qt::Key_Space, Qt::ControlModifier);
        ASSERT_NE(memo->CompletionList(), nullptr);
        EXPECT_EQ(memo->CompletionList()->window()->geometry().topLeft(), view->mapToGlobal(QPoint(edge[size_t(n) + 1], h)));
        QTest::keyClick(memo->CompletionList(), Qt::Key_Escape);
    }
}

// A line of wide characters longer than the window scrolls so the caret at
// its end is in view, and the view follows it back.
TEST(SyntaxMemoPaint, TheViewFollowsACaretAfterWideCharacters)
{
    // 300 characters of two cells each make 600 cells, far more than the 640-pixel editor can show
    // at once.
    const QString line = QString(300, QChar(0x4E2D));
    auto memo = MakeMemo({line});
    // Column 301 is behind the last character, so the view has to scroll by the doubled widths;
    // counting one cell per character would leave the caret out of sight.
    memo->SetPos(301, 1);
    const int x = memo->CaretPixel().x();
    // The caret may not end up over the gutter, which takes the first 30 pixels, nor beyond the
    // right edge.
    EXPECT_GE(x, 30);
    EXPECT_LT(x, memo->viewport()->width());
    memo->SetPos(1, 1);
    // Back at column 1 the caret is at the text's left edge again, which means the view has
    // scrolled all the way back.
    EXPECT_EQ(memo->CaretPixel().x(), 30);
}
