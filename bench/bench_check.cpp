// The full check of detuning and sensitivity over the largest model: 255
// stages of every template, the five lists in use with 999 points each and
// K зам. circles on. Goal: at most 15 ms (10 ms the wider one), so that the check window can
// follow every recalculation at once.
#include <benchmark/benchmark.h>

#include <cmath>

#include "check/proverka.h"
#include "core/messages.h"
#include "geometry/geometry.h"
#include "model/model.h"
#include "tests/common/messagerecorder.h"

namespace {

void FillStages(Model& model) {
  for (int i = 0; i < 255; ++i) {
    const float k = 1.0f + float(i % 7) * 0.1f;
    switch (i % 9) {
      case 0:
      case 1: {
        auto s = std::make_unique<TShablonEllipse>();
        s->Napr = std::uint8_t(1 + i % 3);
        s->Fmch = 60 + float(i % 30);
        s->Zust = 10 * k;
        s->Sm3 = i % 2 ? 2.f : 0.f;
        s->Ksg = i % 2 ? 0.5f : 1.f;
        s->Krassh = k;
        s->Ksgat = k;
        model.AddZashita(QStringLiteral("e"), QStringLiteral("1"), std::move(s));
        break;
      }
      case 2:
      case 3:
      case 4: {
        auto s = std::make_unique<TShablonPDE>();
        s->Fmch = 65 + float(i % 25);
        s->Zust = 12 * k;
        s->Sm34 = 2;
        s->b1 = .8f;
        s->b2 = .3f;
        s->b3 = .4f;
        s->b4 = .9f;
        s->Fb2b1 = -float(i % 20);
        s->Fb3b4 = -float(i % 10);
        s->Krassh = k;
        s->Ksgat = k;
        model.AddZashita(QStringLiteral("p"), QStringLiteral("2"), std::move(s));
        break;
      }
      default: {
        auto s = std::make_unique<TShablonMicro>();
        s->Napr = i % 4 == 0 ? NaprNonDir : NaprForward;
        s->Fmch = 70;
        s->X = 10 * k;
        s->R = 5 * k;
        s->F1 = -15;
        s->F2 = 110;
        s->F3 = i % 2 ? -20.f : 0.f;
        s->F4 = i % 3 ? 0.f : 80.f;
        if (i % 9 >= 7) {  // load cut-out
          s->RL = 3 * k;
          s->FL = 30;
        }
        s->Krassh = k;
        s->Ksgat = k;
        model.AddZashita(QStringLiteral("m"), QStringLiteral("3"), std::move(s));
        break;
      }
    }
  }
  MessageRecorder msg;
  CalcHkiGeometry(model, msg);
}

// 999 shown points per list, spread over the plane around the stages.
void FillPoints(Model& model) {
  model.FlagAT = FlagATVL;
  model.Zameri.CreateLists(FlagATVL);
  for (int kind : {int(KindNagrVL), int(KindSZ), int(KindKZ), int(KindCh), int(KindAhK)}) {
    model.Zameri.ZamerListParams[std::size_t(kind)].SetKzamEntered(1.1f);
    while (model.Zameri.Count(kind) < 999) model.Zameri.AppendNew(kind);
    for (std::size_t i = 0; i < 999; ++i) {
      TZamer& z = *model.Zameri.At(kind, i);
      const double a = double(i) * 2.399963 + kind, rad = 1 + std::fmod(double(i) * 0.37, 25.0);
      z.R = float(rad * std::cos(a));
      z.X = float(rad * std::sin(a));
      z.Z = std::hypot(z.R, z.X);
      z.Fz = float(a * 180 / 3.141592653589793);
      z.Calculated = z.Shown = 1;
    }
  }
}

void BM_RunProverka(benchmark::State& state) {
  Model model;
  FillStages(model);
  FillPoints(model);
  // The window keeps its result and runs the check into it again.
  CheckResult r;
  std::size_t cells = 0;
  for (auto _ : state) {
    RunProverka(model, r);
    cells = r.cells.size();
    benchmark::DoNotOptimize(r.cells.data());
  }
  state.counters["cells"] = double(cells);
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(cells));
}
BENCHMARK(BM_RunProverka)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
