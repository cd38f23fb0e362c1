// Redraw of the waveform view: 8 channels of 100 000 samples each reduced to
// min/max per pixel column and drawn on a 1200 × 800 image. The goal is
// 16 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>
#include <numbers>

#include "recording/comtrade.h"
#include "ui/uwaveform.h"

namespace {

std::shared_ptr<Recording> Make() {
  auto rec = std::make_shared<Recording>();
  constexpr int n = 100000;
  constexpr double rate = 10000;
  rec->segments = {{0, n, rate}};
  for (int k = 0; k < n; ++k) rec->times.push_back(k / rate - 1.0);
  for (int c = 0; c < 8; ++c) {
    AnalogChannel ch;
    ch.id = QStringLiteral("C%1").arg(c + 1);
    ch.unit = QStringLiteral("A");
    for (int k = 0; k < n; ++k)
      ch.values.push_back(100 * std::sin(2 * std::numbers::pi * 50 * rec->times[std::size_t(k)] + c) +
                          (k % 997 == 0 ? 40 : 0));
    rec->analog.push_back(std::move(ch));
  }
  return rec;
}

// The widgets need an application; one for the whole run, offscreen.
void EnsureApplication() {
  static int argc = 1;
  static char name[] = "bench_waveform";
  static char* argv[] = {name, nullptr};
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
}

void BM_WaveformRedraw(benchmark::State& state) {
  EnsureApplication();
  TWaveView view;
  view.resize(1200, 800);
  view.SetRecording(Make(), {0, 1, 2, 3, 4, 5, 6, 7});
  QImage image(1200, 800, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter p(&image);
    view.Paint(p);
    p.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_WaveformRedraw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
