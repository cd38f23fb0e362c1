// Save and open of a results file of the largest model: 255 protections
// and 999 points in each of the six lists.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include "model/rezfile.h"

namespace {

void FillLargest(Model& m) {
  for (int i = 0; i < 255; ++i) {
    const int kind = 1 + i % 3;
    auto stage = NewShablon(kind);
    stage->Krassh = 1.2f + float(i % 5) * 0.1f;
    stage->Ksgat = 1.1f;
    stage->Comment = QStringLiteral("Ступень %1").arg(i);
    if (auto* e = dynamic_cast<TShablonEllipse*>(stage.get())) e->Fmch = 65.f, e->Zust = 10.f + float(i);
    if (auto* p = dynamic_cast<TShablonPDE*>(stage.get()))
      p->Fmch = 70.f, p->Zust = 20.f + float(i), p->b1 = p->b2 = p->b3 = p->b4 = 0.3f;
    if (auto* mi = dynamic_cast<TShablonMicro*>(stage.get()))
      mi->Fmch = 75.f, mi->X = 30.f + float(i), mi->R = 12.f, mi->F1 = -15.f, mi->F2 = 115.f;
    m.AddZashita(QStringLiteral("Характеристика %1").arg(i + 1), QString::number(kind), std::move(stage));
  }
  m.FlagAT = FlagATATG;
  ZamerLists& z = m.Zameri;
  z.CreateLists(FlagATATG);
  for (int kind = 0; kind < ZamerKindCount; ++kind) {
    while (z.Count(kind) < 999) z.AppendNew(kind);
    for (std::size_t i = 0; i < 999; ++i) {
      TZamer& r = *z.At(kind, i);
      const float f = float(i);
      r.U = 110.f + f * 0.01f, r.I = 0.5f + f * 0.001f, r.F = 30.f;
      r.R = 40.f + f / 7.f, r.X = 20.f + f / 3.f, r.Z = 44.7213f, r.Fz = 26.565f;
      r.Calculated = r.Shown = 1;
      r.Comment = QStringLiteral("Замер %1").arg(i + 1);
    }
  }
}

void BM_SaveRezFile(benchmark::State& state) {
  Model m;
  FillLargest(m);
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("largest.rez"));
  QString error;
  for (auto _ : state)
    if (!SaveRezData(m, name, error)) state.SkipWithError("save failed");
}
BENCHMARK(BM_SaveRezFile)->Unit(benchmark::kMillisecond);

void BM_OpenRezFile(benchmark::State& state) {
  Model m;
  FillLargest(m);
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("largest.rez"));
  QString error;
  if (!SaveRezData(m, name, error)) {
    state.SkipWithError("save failed");
    return;
  }
  Model opened;
  for (auto _ : state) {
    RezData data;
    if (!LoadRezData(name, data, error)) state.SkipWithError("open failed");
    ApplyRezData(opened, std::move(data));
  }
}
BENCHMARK(BM_OpenRezFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
