/*
 * Keeps the script languages' words and the event types' parameter lists as plain texts in the
 * frxResources() table and parses them again at each lookup. frxRegisterScriptTemplates() has to
 * run first, since the other routines take their words from that table. Handler searches walk the
 * script line by line with a CommentState that follows block comments, and compare without regard
 * to letter case. frxInsertHandler() asks frxFindInsertLine() for the place and builds the
 * skeleton from the same templates, so the head it writes has the form that frxFindProcLine()
 * looks for.
 */
#include "vizadivive/designer/code/code_templates.h"

#include "vizadivive/model/texts/resources.h"

#include <QStringList>

namespace vizadivive {

namespace {

// The text is a row of name="value" pairs with a blank between them. A value runs to the next
// double quote, so it cannot contain one itself; an empty value, such as BasicScript's lastend,
// means the language has no such word.
struct LanguageTemplate {
    const char* language;
    const char* text;
};

const LanguageTemplate kTemplates[] = {
    {"PascalScript",
     "proc=\"procedure\" begin=\"begin\" end=\"end;\" lastend=\"end.\" openquote=\"{\" closequote=\"}\""},
    {"C++Script", "proc=\"void\" begin=\"{\" end=\"}\" lastend=\"}\" openquote=\"/*\" closequote=\"*/\""},
    {"BasicScript", "proc=\"sub\" begin=\"\" end=\"end sub\" lastend=\"\" openquote=\"/\\\" closequote=\"/\\\""},
    {"JScript", "proc=\"function\" begin=\"{\" end=\"}\" lastend=\"\" openquote=\"/*\" closequote=\"*/\""},
};

// The lists are appended directly to the handler's name, so each carries its own parentheses, and
// the Pascal column also carries the semicolon that ends the head.
struct EventParams {
    const char* eventType;
    const char* pascal;
    const char* cpp;
    const char* basic;
    const char* jscript;
};

const EventParams kEvents[] = {
    {"TfrxNotifyEvent", "(Sender: TfrxComponent);", "(TfrxComponent Sender)", "(Sender)", "(Sender)"},
    {"TfrxCloseQueryEvent", "(Sender: TfrxComponent; var CanClose: Boolean);",
     "(TfrxComponent Sender, bool &CanClose)", "(Sender, byref CanClose)", "(Sender, &CanClose)"},
    {"TfrxKeyEvent", "(Sender: TfrxComponent; var Key: Word; Shift: Integer);",
     "(TfrxComponent Sender, word &Key, int Shift)", "(Sender, byref Key, Shift)", "(Sender, &Key, Shift)"},
    {"TfrxKeyPressEvent", "(Sender: TfrxComponent; var Key: Char);", "(TfrxComponent Sender, char &Key)",
     "(Sender, byref Key)", "(Sender, &Key)"},
    {"TfrxMouseEvent", "(Sender: TfrxComponent; Button: TMouseButton; Shift: Integer; X, Y: Integer);",
     "(TfrxComponent Sender, TMouseButton Button, int Shift, int X, int Y)", "(Sender, Button, Shift, X, Y)",
     "(Sender, Button, Shift, X, Y)"},
    {"TfrxMouseMoveEvent", "(Sender: TfrxComponent; Shift: Integer; X, Y: Integer);",
     "(TfrxComponent Sender, int Shift, int X, int Y)", "(Sender, Shift, X, Y)", "(Sender, Shift, X, Y)"},
    {"TfrxPreviewClickEvent", "(Sender: TfrxView; Button: TMouseButton; Shift: Integer; var Modified: Boolean);",
     "(TfrxView Sender, TMouseButton Button, int Shift, bool &Modified)", "(Sender, Button, Shift, byref Modified)",
     "(Sender, Button, Shift, &Modified)"},
    {"TfrxMouseEnterViewEvent", "(Sender: TfrxView; var Modified: Boolean);", "(TfrxView Sender, bool &Modified)",
     "(Sender, byref Modified)", "(Sender, &Modified)"},
    {"TfrxMouseLeaveViewEvent", "(Sender: TfrxView; var Modified: Boolean);", "(TfrxView Sender, bool &Modified)",
     "(Sender, byref Modified)", "(Sender, &Modified)"},
    {"TfrxRunDialogsEvent", "(var Result: Boolean);", "(bool &Result)", "(byref Result)", "(&Result)"},
};

bool IsIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c.unicode() >= 127;
}

// Whether the upper-cased line holds the upper-cased word. A word that begins
// or ends with a letter counts only as a whole word, so "END;" is not found
// in "LIST.APPEND;" nor "BEGIN" in "BEGINUPDATE".
bool ContainsWord(const QString& line, const QString& word)
{
    // An empty word counts as found in any line; callers that need a real word have to test for
    // that first.
    if (word.isEmpty())
        return true;
    // A rejected hit does not end the search: in "LIST.APPEND; END;" the first "END;" follows a P
    // and is passed over, the second follows a blank and counts.
    for (qsizetype at = line.indexOf(word); at >= 0; at = line.indexOf(word, at + 1)) {
        // A side is checked only where the word itself has an identifier character there, so "}"
        // matches next to anything, while "BEGIN" needs a border on both sides.
        const bool startOk = !IsIdentChar(word.front()) || at == 0 || !IsIdentChar(line.at(at - 1));
        const qsizetype after = at + word.size();
        const bool endOk = !IsIdentChar(word.back()) || after >= line.size() || !IsIdentChar(line.at(after));
        if (startOk && endOk)
            return true;
    }
    return false;
}

bool StartsWithWord(const QString& line, const QString& word)
{
    // The word has to stand at the very start of the line, so an indented head does not match.
    return !word.isEmpty() && line.startsWith(word) &&
           (line.size() == word.size() || !IsIdentChar(word.back()) || !IsIdentChar(line.at(word.size())));
}

// Open block comments while a script is scanned in one direction; the
// markers are plain substrings.
class CommentState {
public:
    CommentState(const QString& language, bool downward)
        : open_(frxScriptTemplateValue(language, QStringLiteral("openquote")).toUpper()),
          close_(frxScriptTemplateValue(language, QStringLiteral("closequote")).toUpper())
    {
        // Read upwards, a comment is entered at its closing marker and left at its opening one, so
        // the two swap roles.
        if (!downward)
            std::swap(open_, close_);
    }

    // Takes the next line into account; true when the line counts.
    bool Counts(const QString& upperLine)
    {
        const bool opens = !open_.isEmpty() && upperLine.contains(open_);
        const bool closes = !close_.isEmpty() && upperLine.contains(close_);
        // A line with both markers leaves the depth alone, so a one-line comment does not hide its
        // line. BasicScript's two markers are equal and therefore never change it.
        if (opens && !closes)
            ++depth_;
        else if (closes && !opens)
            --depth_;
        // The line that opens a comment no longer counts, but the one that closes it does, because
        // the depth is already back at 0 by then.
        return depth_ == 0;
    }

private:
    QString open_, close_;
    int depth_ = 0;
};

} // namespace

void frxRegisterScriptTemplates()
{
    TfrxResources& resources = frxResources();
    for (const LanguageTemplate& t : kTemplates)
        resources.Add(QString::fromLatin1(t.language), QString::fromLatin1(t.text));
    for (const EventParams& e : kEvents) {
        // One CR LF separated line per language, each starting with the language's name and "=",
        // which is the form frxEventParamList() splits. The four texts go in with a single arg()
        // call, so a percent sign in one is not taken for a place marker.
        resources.Add(QString::fromLatin1(e.eventType),
                      QStringLiteral("PascalScript=%1\r\nC++Script=%2\r\nBasicScript=%3\r\nJScript=%4")
                          .arg(QString::fromLatin1(e.pascal), QString::fromLatin1(e.cpp),
                               QString::fromLatin1(e.basic), QString::fromLatin1(e.jscript)));
    }
}

QString frxScriptTemplateValue(const QString& language, const QString& attribute)
{
    const QString text = frxResources().Get(language);
    // The search runs on the upper-cased copy and the value is cut from the original at the same
    // offsets, so the value keeps its letter case.
    const QString upper = text.toUpper();
    const QString key = attribute.toUpper() + QStringLiteral("=\"");
    for (qsizetype at = upper.indexOf(key); at >= 0; at = upper.indexOf(key, at + 1)) {
        // The name has to begin the text or follow a blank; otherwise a search for "end" could
        // stop inside lastend="end.".
        if (at > 0 && upper.at(at - 1) != u' ')
            continue;
        const qsizetype start = at + key.size();
        const qsizetype end = text.indexOf(u'"', start);
        return end < 0 ? QString() : text.mid(start, end - start);
    }
    return {};
}

QString frxEventParamList(const QString& eventType, const QString& language)
{
    const QString prefix = language + u'=';
    for (const QString& line : frxResources().Get(eventType).split(QStringLiteral("\r\n"))) {
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size());
    }
    return {};
}

void frxListMatchingHandlers(const platform::TStrings& script, const QString& language, const QString& eventType,
                             platform::TStrings& list)
{
    const QString proc = frxScriptTemplateValue(language, QStringLiteral("proc")).toUpper();
    const QString params = frxEventParamList(eventType, language);
    CommentState comments(language, true);
    for (int i = 0; i < script.Count(); ++i) {
        const QString line = script.Strings(i);
        // Counts() stands first because it has to see each line to keep its depth; behind the head
        // test it would miss the comment markers on other lines.
        if (!comments.Counts(line.toUpper()) || !StartsWithWord(line.toUpper(), proc))
            continue;
        const QString rest = line.mid(proc.size());
        const qsizetype paren = rest.indexOf(u'(');
        if (paren < 0)
            continue;
        const QString name = rest.left(paren).trimmed();
        // The list is taken up to the end of the line, so the whole remainder has to equal the
        // event's list. "procedure B1Click(Sender: TfrxComponent);" gives the name "B1Click" and
        // the list "(Sender: TfrxComponent);".
        const QString paramList = rest.mid(paren).trimmed().left(255);
        if (!params.isEmpty() && paramList.compare(params, Qt::CaseInsensitive) == 0)
            list.Add(name);
    }
}

int frxFindProcLine(const platform::TStrings& script, const QString& language, const QString& name)
{
    // Exactly one blank between head word and name and none before the parenthesis, as
    // frxInsertHandler() writes it; a head spaced otherwise is not found.
    const QString head = frxScriptTemplateValue(language, QStringLiteral("proc")).toUpper() + u' ' + name.toUpper() +
                         u'(';
    CommentState comments(language, true);
    for (int i = 0; i < script.Count(); ++i) {
        const QString upper = script.Strings(i).toUpper();
        if (comments.Counts(upper) && upper.startsWith(head))
            return i;
    }
    return -1;
}

int frxFindInsertLine(const platform::TStrings& script, const QString& language)
{
    const QString lastEnd = frxScriptTemplateValue(language, QStringLiteral("lastend")).toUpper();
    // Without a closing word there is no main block to look for: the last line's index is
    // returned, which is −1 for an empty script.
    if (lastEnd.isEmpty())
        return script.Count() - 1;
    const QString begin = frxScriptTemplateValue(language, QStringLiteral("begin")).toUpper();
    const QString end = frxScriptTemplateValue(language, QStringLiteral("end")).toUpper();
    CommentState comments(language, false);
    int last = -1;
    for (int i = script.Count() - 1; i >= 0; --i) {
        const QString upper = script.Strings(i).toUpper();
        if (comments.Counts(upper) && ContainsWord(upper, lastEnd)) {
            last = i;
            break;
        }
    }
    if (last < 0)
        return -1;
    int depth = 1;
    for (int i = last - 1; i >= 0; --i) {
        QString upper = script.Strings(i).toUpper();
        const qsizetype comment = upper.indexOf(QLatin1String("//"));
        if (comment >= 0)
            upper.truncate(comment);
        const bool hasBegin = ContainsWord(upper, begin);
        const bool hasEnd = ContainsWord(upper, end);
        // A line with both words, such as "} else {", closes one block and opens another and
        // leaves the depth unchanged.
        if (hasEnd && !hasBegin)
            ++depth;
        else if (hasBegin && !hasEnd)
            --depth;
        if (depth == 0)
            return i;
    }
    return -1;
}

int frxInsertHandler(platform::TStrings& script, const QString& language, const QString& eventType,
                     const QString& name)
{
    const int i = frxFindInsertLine(script, language);
    if (i < 0)
        return -1;
    script.BeginUpdate();
    // In an empty Pascal program i is 0: head at 0, "begin" at 1, a blank body line at 2, "end;"
    // at 3 and a separating blank line at 4. The result 3 is the closing line, with the body just
    // above it.
    script.Insert(i, frxScriptTemplateValue(language, QStringLiteral("proc")) + u' ' + name +
                         frxEventParamList(eventType, language));
    script.Insert(i + 1, frxScriptTemplateValue(language, QStringLiteral("begin")));
    script.Insert(i + 2, QString());
    script.Insert(i + 3, frxScriptTemplateValue(language, QStringLiteral("end")));
    script.Insert(i + 4, QString());
    script.EndUpdate();
    return i + 3;
}

void frxMakeEmptyProgram(platform::TStrings& script, const QString& language)
{
    script.BeginUpdate();
    script.Clear();
    const QString lastEnd = frxScriptTemplateValue(language, QStringLiteral("lastend"));
    // A language without a closing word gets an empty script; PascalScript gets "begin", a blank
    // line and "end.", just what frxFindInsertLine() needs.
    if (!lastEnd.isEmpty()) {
        script.Add(frxScriptTemplateValue(language, QStringLiteral("begin")));
        script.Add(QString());
        script.Add(lastEnd);
    }
    script.EndUpdate();
}

} // namespace vizadivive
