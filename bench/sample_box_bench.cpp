// The shell's sample box taking a text and painting it: a sample of rows
// minified onto one line (which the box keeps without laying it out), and
// the same rows one per line (shown while the text is short enough), beside
// a plain QPlainTextEdit given the one-line text as the reference of what
// laying out such a line costs.
#include "shell/sample_text_box.h"
#include "shell/user_texts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>

namespace {

QString Rows(int count, bool oneLine)
{
    QString text = QStringLiteral(R"({"AField":[{"type":"ftInteger","name":"id","size":0,"required":false},)"
                                  R"({"type":"ftString","name":"name","size":40,"required":false}],"AData":[)");
    const QString separator = oneLine ? QStringLiteral(",") : QStringLiteral(",\n");
    for (int i = 0; i < count; ++i)
        text += (i == 0 ? QString() : separator) + QStringLiteral(R"({"id":%1,"name":"客户%1 的一行示例数据"})").arg(i);
    return text + QStringLiteral("]}");
}

// Sets the text and paints the box once, as the window does when it shows it.
template <class Box, class Set>
void SetAndPaint(benchmark::State& state, Box& box, const QString& text, Set set)
{
    box.resize(846, 366);
    box.show();
    QImage image(box.viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        set(text);
        box.viewport()->render(&image);
        QCoreApplication::processEvents();
    }
    state.counters["chars"] = double(text.size());
}

void BM_SampleBoxSetText(benchmark::State& state)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        state.SkipWithError("needs a QApplication");
        return;
    }
    const QString text = Rows(int(state.range(0)), state.range(1) != 0);
    const shell::TUserTexts texts;
    shell::TSampleTextBox box(texts);
    SetAndPaint(state, box, text, [&box](const QString& t) { box.SetText(t); });
    state.counters["kept"] = box.Keeping() ? 1 : 0;
}
// rows, one line
BENCHMARK(BM_SampleBoxSetText)
    ->Args({100000, 1})
    ->Args({10000, 1})
    ->Args({10000, 0})
    ->Args({40000, 0})
    ->Unit(benchmark::kMillisecond);

// The reference: a plain box laying out one line of the rows.
void BM_PlainBoxOneLine(benchmark::State& state)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        state.SkipWithError("needs a QApplication");
        return;
    }
    const QString text = Rows(int(state.range(0)), true);
    QPlainTextEdit box;
    box.setLineWrapMode(QPlainTextEdit::NoWrap);
    SetAndPaint(state, box, text, [&box](const QString& t) { box.setPlainText(t); });
}
BENCHMARK(BM_PlainBoxOneLine)->Arg(1000)->Arg(4000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
