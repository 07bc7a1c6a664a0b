// The code editor under typing: 1,000 characters typed at line 5,000 of a
// 10,000-line PascalScript, each keystroke followed by the colouring of the
// visible lines and a paint into an image; the same keystrokes into a
// QPlainTextEdit with a keyword QSyntaxHighlighter as the reference.
#include "vizadivive/designer/code/syntax_memo.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <benchmark/benchmark.h>

namespace {

using namespace vizadivive;

constexpr int kLines = 10000;
constexpr int kTypedAt = 5000;
constexpr int kKeystrokes = 1000;

QStringList GeneratedScript()
{
    QStringList lines;
    for (int i = 0; lines.size() < kLines; ++i) {
        lines << QStringLiteral("procedure Proc%1(Sender: TfrxComponent);").arg(i) << QStringLiteral("begin")
              << QStringLiteral("  { step %1 }").arg(i)
              << QStringLiteral("  if Total%1 > 10 then Memo1.Text := 'value ' + IntToStr(%1); // note").arg(i)
              << QStringLiteral("end;");
    }
    // The loop adds five lines at a time and stops at 10,000; cutting two makes room for the main
    // block, so the total stays exactly kLines.
    lines.resize(kLines - 2);
    lines << QStringLiteral("begin") << QStringLiteral("end.");
    return lines;
}

// Sends the n-th letter, starting again at "a" after 26: n = 27 gives "b" with Qt::Key_B.
// sendEvent returns only after the widget has handled the key, so that work falls inside the timed
// pass.
void Type(QWidget* target, int n)
{
    const QChar c(u'a' + n % 26);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A + n % 26, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(target, &press);
}

void BM_SyntaxMemoKeystroke(benchmark::State& state)
{
    // Widgets need a QApplication; a missing instance or a plain QCoreApplication both give null
    // here, and the benchmark is skipped.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        state.SkipWithError("needs a QApplication");
        return;
    }
    TfrxSyntaxMemo memo;
    memo.resize(800, 600);
    memo.show();
    memo.SetLinesText(GeneratedScript().join(QLatin1String("\r\n")));
    memo.SetSyntax(QStringLiteral("PascalScript"));
    memo.SetPos(3, kTypedAt);
    QImage image(memo.viewport()->size(), QImage::Format_RGB32);
    int n = 0;
    for (auto _ : state) {
        Type(&memo, n++);
        // Made anew in each pass, so its destructor ends painting on the image before the next
        // pass begins.
        QPainter painter(&image);
        memo.PaintOn(painter, image.size());
    }
    state.SetLabel("per keystroke");
}
// The typed line grows by a letter per pass. The fixed count makes each repetition end at the same
// length, and each repetition starts with a new memo.
BENCHMARK(BM_SyntaxMemoKeystroke)->Iterations(kKeystrokes)->Repetitions(5)->Unit(benchmark::kMillisecond);

class KeywordHighlighter : public QSyntaxHighlighter {
public:
    explicit KeywordHighlighter(QTextDocument* document)
        : QSyntaxHighlighter(document),
          keywords_(QStringLiteral("\\b(begin|end|procedure|if|then|var|and|or|not)\\b"),
                    QRegularExpression::CaseInsensitiveOption)
    {
        bold_.setFontWeight(QFont::Bold);
    }

protected:
    // Runs for each block that needs colouring again. "end;" gets bold at 0 for 3 characters; once
    // an "a" is typed inside it, "enad;" matches nothing and stays plain.
    void highlightBlock(const QString& text) override
    {
        for (auto it = keywords_.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            setFormat(int(match.capturedStart()), int(match.capturedLength()), bold_);
        }
    }

private:
    QRegularExpression keywords_;
    QTextCharFormat bold_;
};

void BM_PlainTextEditKeystroke(benchmark::State& state)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        state.SkipWithError("needs a QApplication");
        return;
    }
    QPlainTextEdit edit;
    edit.resize(800, 600);
    edit.setFont(QFont(QStringLiteral("Liberation Mono"), 10));
    edit.setPlainText(GeneratedScript().join(u'\n'));
    // Declared after edit so that it is destroyed first; the document is its parent and would
    // otherwise try to delete an object on the stack.
    KeywordHighlighter highlighter(edit.document());
    edit.show();
    // Blocks count from 0, hence the minus one. Two steps to the right put the cursor between "en"
    // and "d;".
    QTextCursor cursor(edit.document()->findBlockByNumber(kTypedAt - 1));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 2);
    edit.setTextCursor(cursor);
    // Scrolls the edited line into view, so that the rendering includes it.
    edit.centerCursor();
    // Sized to the whole widget, because render() draws the frame and scroll bars too.
    QImage image(edit.size(), QImage::Format_RGB32);
    int n = 0;
    for (auto _ : state) {
        Type(&edit, n++);
        edit.render(&image);
    }
    state.SetLabel("per keystroke");
}
BENCHMARK(BM_PlainTextEditKeystroke)->Iterations(kKeystrokes)->Repetitions(5)->Unit(benchmark::kMillisecond);

} // namespace
