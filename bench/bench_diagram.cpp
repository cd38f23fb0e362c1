// Drawing the largest diagram into a full-HD image: 255 protections of the
// three templates with their extended and compressed copies, and five lists
// of 999 shown points. Once without any text, once with every label, vector
// and K зам. circle.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "diagram/canvas.h"
#include "diagram/render.h"
#include "diagram/scale.h"
#include "model/model.h"
#include "tests/diagram/bigscene.h"

namespace {

using bigscene::BigModel;

void Run(benchmark::State& state, BigModel& b, const DiagramSettings& s) {
  DiagramState st;
  const QSize size(1920, 1080);
  PrepareDiagramState(st, b.m, size);
  QImage image(size, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&image);
    PainterCanvas canvas(painter, CanvasTarget::Screen);
    RisDiagram(canvas, st, b.m, s, 0, &b.msg);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["MaxOm"] = st.MaxOm;
  int valid = 0;
  for (const auto& z : b.m.ZashitaList) valid += z->Stupeni[0].Stage->Valid;
  state.counters["valid_stages"] = valid;
}

DiagramSettings NoText() {
  DiagramSettings s;
  s.Ris.Flags.ALLText = false;
  s.Ris.Flags.ZamerVektor = false;
  s.Ris.Flags.ZamerKzam = false;
  return s;
}

DiagramSettings Everything() {
  DiagramSettings s;
  s.Ris.Flags.ZamerVektor = true;
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  BigModel big;
  const DiagramSettings noText = NoText(), everything = Everything();
  benchmark::RegisterBenchmark("BM_RisDiagramNoText",
                               [&](benchmark::State& st) { Run(st, big, noText); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_RisDiagramEverything",
                               [&](benchmark::State& st) { Run(st, big, everything); })
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
