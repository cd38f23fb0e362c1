// Drawing the largest diagram into a full-HD image: 255 protections of the
// three templates with their extended and compressed copies, and five lists
// of 999 shown points. Once without any text, once with every label, vector
// and K зам. circle.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>

#include "core/messages.h"
#include "diagram/canvas.h"
#include "diagram/render.h"
#include "diagram/scale.h"
#include "geometry/geometry.h"
#include "model/model.h"

namespace {

void AddProtection(Model& m, int i) {
  const int kind = i % 3 + 1;
  auto st = NewShablon(kind);
  const float fmch = 55.0f + float(i % 30);
  st->Krassh = 1.2f;
  st->Ksgat = 1.5f;
  st->Napr = std::uint8_t(i % 7 == 0 ? NaprReverse : NaprForward);
  const float reach = 5.0f + float(i % 40);
  switch (kind) {
    case KindEllipse: {
      auto& e = static_cast<TShablonEllipse&>(*st);
      e.Fmch = fmch;
      e.Zust = reach;
      e.Sm3 = float(i % 3);
      e.Ksg = i % 2 ? 0.6f : 1.0f;  // ellipses and circles
      if (i % 11 == 0) e.Napr = NaprNonDir;
      break;
    }
    case KindPDE: {
      auto& p = static_cast<TShablonPDE&>(*st);
      p.Fmch = fmch;
      p.Zust = reach;
      p.Sm12 = i % 2 ? 1.0f : 0.0f;
      p.Sm34 = i % 2 ? 0.0f : 2.0f;
      p.b1 = 0.6f;
      p.b2 = 0.3f;
      p.b3 = 0.3f;
      p.b4 = 0.6f;
      p.Fb2b1 = -10;
      p.Fb3b4 = -5;
      break;
    }
    case KindMicro: {
      auto& s = static_cast<TShablonMicro&>(*st);
      s.Fmch = fmch;
      s.X = reach;
      s.R = reach / 2;
      if (i % 2) {  // full construction, some with the load cut
        s.F1 = -10;
        s.F2 = 115;
        s.F3 = -5;
        if (i % 4 == 1) {
          s.RL = reach / 3;
          s.FL = 25;
        }
      }
      if (i % 13 == 0) s.Napr = NaprNonDir;
      break;
    }
  }
  const std::size_t n = m.AddZashita(ShablonZashitaName(kind), QString::number(kind), std::move(st));
  m.ZashitaList[n]->Fmch = fmch;
}

struct BigModel {
  Model m;
  MessageRecorder msg;
  BigModel() {
    for (int i = 0; i < 255; ++i) AddProtection(m, i);
    CalcHkiGeometry(m, msg);
    m.FlagAT = FlagATVL;
    m.Zameri.CreateLists(m.FlagAT);
    for (int kind : {KindNagrVL, KindSZ, KindKZ, KindCh, KindAhK}) {
      while (m.Zameri.Count(kind) < 999) m.Zameri.AppendNew(kind);
      for (std::size_t i = 0; i < 999; ++i) {
        TZamer& z = *m.Zameri.At(kind, i);
        const double a = 0.37 * double(i) + kind;
        const double r = 3.0 + double((i * 7919) % 40);
        z.R = float(r * std::cos(a));
        z.X = float(r * std::sin(a));
        z.Z = float(r);
        z.Calculated = z.Shown = 1;
      }
      m.Zameri.ZamerListParams[std::size_t(kind)].Kzam = 0.1f;
    }
  }
};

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
