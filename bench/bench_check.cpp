// The full check of detuning and sensitivity over the largest model: 255
// stages of every template, the five lists in use with 999 points each and
// K зам. circles on. Goal: at most 15 ms (10 ms the wider one), so that the check window can
// follow every recalculation at once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "check/proverka.h"
#include "core/messages.h"
#include "geometry/geometry.h"
#include "model/model.h"
#include "bench/largestmodel.h"
#include "tests/common/messagerecorder.h"

namespace {

using largest::FillPoints;
using largest::FillStages;

void BM_RunCheck(benchmark::State& state) {
  Model model;
  FillStages(model);
  FillPoints(model);
  // The window keeps its result and runs the check into it again.
  CheckResult r;
  std::size_t cells = 0;
  for (auto _ : state) {
    RunCheck(model, r);
    cells = r.cells.size();
    benchmark::DoNotOptimize(r.cells.data());
  }
  state.counters["cells"] = double(cells);
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(cells));
}
BENCHMARK(BM_RunCheck)->Unit(benchmark::kMillisecond);

// The same in the baseline build of the loops over the points, as a
// processor without AVX2 runs it (the same bits).
void BM_RunCheckBaseline(benchmark::State& state) {
  ForceBaselinePointLoops(true);
  BM_RunCheck(state);
  ForceBaselinePointLoops(false);
}
BENCHMARK(BM_RunCheckBaseline)->Unit(benchmark::kMillisecond);

// The distances alone, as the check takes them: every point to be detuned,
// in ascending X, against the extended copy of every stage of one shape.
void Distances(benchmark::State& state, bool ellipses) {
  Model model;
  FillStages(model);
  FillPoints(model);
  const CheckResult r = RunCheck(model);
  std::vector<std::pair<double, double>> xr;
  for (const CheckPoint& p : r.points)
    if (p.rule == CheckRule::Detune) xr.push_back({p.X, p.R});
  std::sort(xr.begin(), xr.end());
  std::vector<double> px, pr, out(xr.size());
  for (const auto& [x, rr] : xr) {
    px.push_back(x);
    pr.push_back(rr);
  }
  std::vector<const PreparedOutline*> outlines;
  for (const CheckStage& cs : r.stages) {
    const bool ellipse = model.ZashitaList[cs.zashita]->Stupeni[cs.stage].Stage->Kind() == KindEllipse;
    if (ellipse == ellipses && cs.rasshBuilt) outlines.push_back(&cs.rassh);
  }
  for (auto _ : state) {
    for (const PreparedOutline* o : outlines) o->SignedDistancesByX(pr.data(), px.data(), pr.size(), out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(outlines.size() * pr.size()));
}
void BM_PolygonDistances(benchmark::State& state) { Distances(state, false); }
void BM_EllipseDistances(benchmark::State& state) { Distances(state, true); }
BENCHMARK(BM_PolygonDistances)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EllipseDistances)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
