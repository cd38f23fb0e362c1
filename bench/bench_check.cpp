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

}  // namespace

BENCHMARK_MAIN();
