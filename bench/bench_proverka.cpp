// The check panel: its refresh on the benchmark model (255 stages of every
// template, the five lists in use with 999 points each, K зам. circles on),
// goal at most 50 ms, the check itself within it at most 15 ms; and opening
// the panel on the largest model (255 protections of 10 stages, six lists
// of 999 points), goal at most 1 s.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>
#include <cmath>
#include <memory>

#include "bench/largestmodel.h"
#include "core/messages.h"
#include "geometry/geometry.h"
#include "model/model.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/scripteddialogs.h"
#include "ui/dialogs.h"
#include "ui/uproverka.h"

namespace {

using largest::CodeOf;
using largest::Stage;

void Fill(Model& model, int stagesPer, int flagAT) {
  for (int i = 0; i < 255; ++i) {
    auto first = Stage(i);
    const char* code = CodeOf(*first);
    const std::size_t zi = model.AddZashita(QStringLiteral("Защита %1").arg(i + 1), QLatin1String(code),
                                            std::move(first));
    for (int j = 1; j < stagesPer; ++j) {
      auto st = Stage(i + 3 * j);
      const char* c = CodeOf(*st);
      model.ZashitaList[zi]->Stupeni.push_back(StupenEntry{QLatin1String(c), std::move(st)});
    }
  }
  MessageRecorder msg;
  CalcHkiGeometry(model, msg);
  model.FlagAT = std::uint8_t(flagAT);
  model.Zameri.CreateLists(std::uint8_t(flagAT));
  for (int kind = 0; kind < ZamerKindCount; ++kind) {
    if (model.Zameri.Count(kind) == 0 && !model.Zameri.AppendNew(kind)) continue;
    model.Zameri.ZamerListParams[std::size_t(kind)].SetKzamEntered(1.1f);
    while (model.Zameri.Count(kind) < 999) model.Zameri.AppendNew(kind);
    for (std::size_t i = 0; i < model.Zameri.Count(kind); ++i) {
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

struct Panel {
  Model model;
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  std::unique_ptr<TProverkaPanel> panel;
  Panel(int stagesPer, int flagAT) { Fill(model, stagesPer, flagAT); }
  void Open() {
    panel = std::make_unique<TProverkaPanel>(model, messages, dialogs);
    panel->resize(1200, 600);
    panel->show();
    panel->Refresh();
    QApplication::processEvents();
    benchmark::DoNotOptimize(panel->grab());
  }
};

void BM_PanelRefresh(benchmark::State& state) {
  Panel p(1, FlagATVL);
  p.Open();
  for (auto _ : state) {
    p.panel->Refresh();
    QApplication::processEvents();
  }
  state.counters["cells"] = double(p.panel->Result().cells.size());
}
BENCHMARK(BM_PanelRefresh)->Unit(benchmark::kMillisecond);

void BM_CheckOnly(benchmark::State& state) {
  Panel p(1, FlagATVL);
  CheckResult r;
  for (auto _ : state) {
    RunCheck(p.model, r);
    benchmark::DoNotOptimize(r.cells.data());
  }
}
BENCHMARK(BM_CheckOnly)->Unit(benchmark::kMillisecond);

// Opening on the largest model: the panel made, shown, run and painted.
void BM_PanelOpenLargest(benchmark::State& state) {
  Panel p(10, FlagATATG);
  for (auto _ : state) {
    p.Open();
    state.PauseTiming();
    p.panel.reset();
    state.ResumeTiming();
  }
  p.Open();
  state.counters["cells"] = double(p.panel->Result().cells.size());
}
BENCHMARK(BM_PanelOpenLargest)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
