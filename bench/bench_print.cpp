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
        model.AddZashita(QStringLiteral("ДЗ-%1").arg(i + 1), QStringLiteral("1"), std::move(s));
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
        model.AddZashita(QStringLiteral("ДЗ-%1").arg(i + 1), QStringLiteral("2"), std::move(s));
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
        if (i % 9 >= 7) {
          s->RL = 3 * k;
          s->FL = 30;
        }
        s->Krassh = k;
        s->Ksgat = k;
        model.AddZashita(QStringLiteral("ДЗ-%1").arg(i + 1), QStringLiteral("3"), std::move(s));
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

// Peak resident set of the process so far, in MB (VmHWM).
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
