// The second engine's speed buttons: 200 disabled buttons, each with its
// own 16 × 16 glyph, painted twice into one image. The first pass makes
// every disabled image (mask, two embossing blits, a slot in the shared
// list); the second draws them from the shared lists. Beside them the floor:
// QPainter::drawImage of the same 200 finished images at the same places.
// Two figures: the glyphs alone (TButtonGlyph::Draw on one canvas, the part
// the cache serves) and the whole buttons through their paint routine
// (border, layout, a bitmap per button).
#include "timing.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace platform;
using namespace zivurozuzidev;

constexpr int kButtons = 200;
constexpr int kColumns = 20;

QImage Glyph(int n)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(qRgb(128, 128, 0));
    QPainter p(&image);
    p.setPen(Qt::black);
    p.drawRect(1, 1, 13, 13);
    p.fillRect(3 + n % 8, 3 + n / 8 % 8, 4, 4, QColor(200, 0, 0));
    p.fillRect(4, 10, 6, 2, Qt::white);
    return image;
}

QPoint Place(int n)
{
    return {n % kColumns * 24, n / kColumns * 24};
}

void BM_ZzSpeedButtonGlyphs(benchmark::State& state)
{
    QImage target(kColumns * 24, kButtons / kColumns * 24, QImage::Format_RGB32);
    double first = 0, cached = 0, floor = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<TButtonGlyph>> glyphs;
        for (int n = 0; n < kButtons; ++n) {
            glyphs.push_back(std::make_unique<TButtonGlyph>());
            glyphs.back()->Glyph()->SetImage(Glyph(n));
        }
        TCanvas canvas;
        canvas.SetImageDevice(&target);
        auto drawAll = [&] {
            for (int n = 0; n < kButtons; ++n) {
                TRect text;
                const QPoint at = Place(n);
                glyphs[size_t(n)]->Draw(canvas, Bounds(at.x(), at.y(), 22, 23), text, rmbsDisabled, 11, false, 4,
                                        -1, blGlyphLeft, taCenter, false, QString(), false, true, 0);
            }
        };
        first += bench::Seconds(drawAll);
        cached += bench::Seconds(drawAll);
        canvas.ReleaseDevice();
        std::vector<QImage> images;
        for (auto& g : glyphs)
            images.push_back(*g->StateImage(rmbsDisabled));
        floor += bench::Seconds([&] {
            QPainter p(&target);
            for (int n = 0; n < kButtons; ++n)
                p.drawImage(Place(n) + QPoint(3, 3), images[size_t(n)]);
        });
    }
    const double runs = double(state.iterations());
    state.counters["first_ms"] = first / runs * 1000;
    state.counters["cached_ms"] = cached / runs * 1000;
    state.counters["floor_ms"] = floor / runs * 1000;
    state.counters["cached_per_floor"] = cached / floor;
}
BENCHMARK(BM_ZzSpeedButtonGlyphs)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ZzSpeedButtonPaint(benchmark::State& state)
{
    QImage target(kColumns * 24, kButtons / kColumns * 24, QImage::Format_RGB32);
    double first = 0, cached = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<TRMSpeedButton>> buttons;
        for (int n = 0; n < kButtons; ++n) {
            buttons.push_back(std::make_unique<TRMSpeedButton>(nullptr));
            TBitmap glyph;
            glyph.SetImage(Glyph(n));
            buttons.back()->SetGlyph(&glyph);
            buttons.back()->SetEnabled(false);
        }
        auto paintAll = [&] {
            for (int n = 0; n < kButtons; ++n)
                buttons[size_t(n)]->Widget()->render(&target, Place(n));
        };
        first += bench::Seconds(paintAll);
        cached += bench::Seconds(paintAll);
    }
    const double runs = double(state.iterations());
    state.counters["first_ms"] = first / runs * 1000;
    state.counters["cached_ms"] = cached / runs * 1000;
}
BENCHMARK(BM_ZzSpeedButtonPaint)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
