// The print job over the largest model: 255 stages of every template, the
// five lists in use with 999 shown points each, K зам. circles on and the
// check of detuning and sensitivity printed. One PDF with the default print
// settings (the check as its summaries and failing cells) and one with every
// check cell. Goals: at most 2 s and 250 MB peak for the default PDF, at
// most 20 s for every cell. The peak resident memory of the process is
// printed as a counter (MB).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "check/proverka.h"
#include "core/messages.h"
#include "diagram/printjob.h"
#include "geometry/geometry.h"
#include "model/model.h"
#include "bench/largestmodel.h"
#include "tests/common/messagerecorder.h"

namespace {

using largest::FillPoints;
using largest::FillStages;

double PeakRssMb() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atof(line + 6);
  std::fclose(f);
  return kb / 1024.0;
}

void Run(benchmark::State& state, const Model& model, bool everyCell) {
  DiagramSettings s;
  s.Print.TProverkaAll = everyCell;
  QTemporaryDir dir;
  int pages = 0;
  for (auto _ : state) {
    QPdfWriter writer(dir.filePath(QStringLiteral("bench.pdf")));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(20, 10, 10, 10), QPageLayout::Millimeter);
    const TPrintJob job(model, s, PrintFromDiagram);
    pages = job.Run(writer, nullptr).painted;
  }
  state.counters["pages"] = pages;
  state.counters["peak_rss_MB"] = PeakRssMb();
}

// The counting pass alone, which every print makes before its first page.
void Count(benchmark::State& state, const Model& model, bool everyCell) {
  DiagramSettings s;
  s.Print.TProverkaAll = everyCell;
  QTemporaryDir dir;
  QPdfWriter writer(dir.filePath(QStringLiteral("bench.pdf")));
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(20, 10, 10, 10), QPageLayout::Millimeter);
  const TPrintJob job(model, s, PrintFromDiagram);
  int pages = 0;
  for (auto _ : state) pages = job.PageCount(writer);
  state.counters["pages"] = pages;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  Model model;
  FillStages(model);
  FillPoints(model);
  // The default PDF first, so that its peak is not the larger one's.
  benchmark::RegisterBenchmark("BM_PrintPdfDefault",
                               [&](benchmark::State& st) { Run(st, model, false); })
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  benchmark::RegisterBenchmark("BM_PrintCountEveryCheckCell",
                               [&](benchmark::State& st) { Count(st, model, true); })
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  benchmark::RegisterBenchmark("BM_PrintPdfEveryCheckCell",
                               [&](benchmark::State& st) { Run(st, model, true); })
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
