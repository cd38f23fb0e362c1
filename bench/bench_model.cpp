// Save and open of a results file of the largest model: 255 protections
// and 999 points in each of the six lists; the file at every limit, and the
// refusals that cost the most.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include "model/rezfile.h"

#include <sys/resource.h>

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

// The largest model the limits allow: 255 protections of 10 stages, 999
// points in each list, and every text at its full length in characters of
// three UTF-8 bytes. Its file is the largest a save can write.
void FillAtLimits(Model& m) {
  FillLargest(m);
  const QChar wide(0x20AC);  // three bytes in UTF-8
  for (auto& z : m.ZashitaList) {
    z->Name = QString(MaxProtectionNameLength, wide);
    while (z->Stupeni.size() < std::size_t(MaxStagesPerProtection))
      z->Stupeni.push_back({z->Stupeni.front().KindCode, NewShablon(z->Stupeni.front().Stage->Kind())});
    for (StupenEntry& e : z->Stupeni) {
      e.Stage->Name = QString(MaxStageNameLength, wide);
      e.Stage->Comment = QString(MaxStageCommentLength, wide);
    }
  }
  for (int kind = 0; kind < ZamerKindCount; ++kind)
    for (std::size_t i = 0; i < m.Zameri.Count(kind); ++i) {
      TZamer& r = *m.Zameri.At(kind, i);
      r.Comment = QString(MaxZamerCommentLength, wide);
      r.PriznakText = QString(MaxPriznakTextLength, wide);
    }
}

double PeakMegabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024.0;
}

void BM_OpenRezFileAtLimits(benchmark::State& state) {
  QByteArray text;
  {
    Model m;
    FillAtLimits(m);
    const QString fault = RezContentFault(m, text);
    if (!fault.isEmpty()) {
      state.SkipWithError(fault.toStdString().c_str());
      return;
    }
  }
  for (auto _ : state) {
    RezData data;
    QString fault;
    if (!RezFromJson(text, data, fault)) state.SkipWithError(fault.toStdString().c_str());
  }
  state.counters["file_MB"] = double(text.size()) / (1024.0 * 1024.0);
  state.counters["cap_MB"] = double(MaxRezFileMegabytes);
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_OpenRezFileAtLimits)->Unit(benchmark::kMillisecond);

// The costliest refusal: a file at the limits with a bad value, found only
// after the whole document was parsed.
void BM_RefuseRezFileAtLimits(benchmark::State& state) {
  QByteArray text;
  {
    Model m;
    FillAtLimits(m);
    RezContentFault(m, text);
  }
  text.replace(text.lastIndexOf("\"FlagAT\": 1"), 12, "\"FlagAT\": 9");
  for (auto _ : state) {
    RezData data;
    QString fault;
    if (RezFromJson(text, data, fault)) state.SkipWithError("a bad file was accepted");
  }
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_RefuseRezFileAtLimits)->Unit(benchmark::kMillisecond);

// A hostile file of the largest size the reader takes: one list of numbers.
void BM_RefuseHostileRezFile(benchmark::State& state) {
  QByteArray text = "{\"format\": \"movarex-results\", \"version\": 1, \"x\": [";
  while (text.size() < MaxRezFileBytes - 16) text += "0,";
  text += "0]}";
  for (auto _ : state) {
    RezData data;
    QString fault;
    if (RezFromJson(text, data, fault)) state.SkipWithError("a bad file was accepted");
  }
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_RefuseHostileRezFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
