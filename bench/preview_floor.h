#pragma once

#include "platform/graphics/canvas_records.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

// What the preview benchmarks of both engines share: the widget application
// they paint in, and the floor they are measured against.
namespace bench {

// Widgets need a QApplication; a benchmark that ran first may have made a
// plain QGuiApplication, and then false.
inline bool WidgetApplication()
{
    static int argc = 1;
    static char name[] = "kelvora_bench";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> application;
    if (QCoreApplication::instance() == nullptr) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QApplication>(argc, argv);
    }
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// The floor of painting pages: each page's text runs painted straight with
// QPainter into an image the size of a page area, once per iteration.
inline void PaintTextRunsFloor(benchmark::State& state, const std::vector<std::vector<platform::TTextRun>>& pages)
{
    QImage image(900, 1200, QImage::Format_RGB32);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    for (auto _ : state) {
        for (const auto& page : pages) {
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setFont(font);
            for (const platform::TTextRun& run : page)
                painter.drawText(run.bounds, Qt::AlignLeft | Qt::AlignTop, run.text);
        }
    }
    state.SetItemsProcessed(state.iterations() * qint64(pages.size()));
}

} // namespace bench
