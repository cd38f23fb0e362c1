// "movarex --check" of the largest model, as the whole process: 255
// protections of the three templates and 999 points in each of the six
// lists (the autotransformer element, so five lists are checked), written
// into a results file; the built program is started on it, opens it, builds
// the outlines, calculates, checks and prints its report. Goal: at most
// 200 ms from start to exit.
//
// The program is found beside this benchmark's build folder (../bin/movarex)
// or given as the first argument. "bench_app --write FILE.rez" only writes
// the model, to look at it or to time a single run by hand.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>

#include "model/rezfile.h"

namespace {

QString g_program;

void FillLargest(Model& m) {
  for (int i = 0; i < 255; ++i) {
    const int kind = 1 + i % 3;
    const float k = 1.0f + float(i % 7) * 0.1f;
    auto stage = NewShablon(kind);
    stage->Krassh = 1.2f;
    stage->Ksgat = 1.25f;
    float fmch = 70;
    if (auto* e = dynamic_cast<TShablonEllipse*>(stage.get())) fmch = e->Fmch = 65.f, e->Zust = 10.f * k;
    if (auto* p = dynamic_cast<TShablonPDE*>(stage.get()))
      fmch = p->Fmch = 70.f, p->Zust = 12.f * k, p->Sm34 = 2, p->b1 = .8f, p->b2 = .3f, p->b3 = .4f, p->b4 = .9f;
    if (auto* mi = dynamic_cast<TShablonMicro*>(stage.get()))
      fmch = mi->Fmch = 75.f, mi->X = 10.f * k, mi->R = 5.f * k, mi->F1 = -15.f, mi->F2 = 115.f;
    m.AddZashita(QStringLiteral("Характеристика %1").arg(i + 1), QString::number(kind), std::move(stage));
    m.ZashitaList.back()->Fmch = fmch;
  }
  m.FlagAT = FlagATATG;
  ZamerLists& z = m.Zameri;
  z.Exist = true;
  z.FlagTT = TTMediumLead;
  z.FlagSum = z.ComposeFlagSum();
  z.Xv = 10, z.Xs = 4, z.KtEntered = z.Kt = 2;
  z.Ksz = 1.5f;
  for (int kind = 0; kind < ZamerKindCount; ++kind) {
    z.ZamerListParams[std::size_t(kind)].SetKzamEntered(1.1f);
    for (int i = 0; i < 999; ++i) {
      TZamer& r = *z.AppendNew(kind);
      SetPriznak(r, kind, kind == KindKZ ? PriznakZF : PriznakMeasured, z.FlagNagrVid);
      r.Enabled = 1;
      r.Comment = QStringLiteral("Замер %1").arg(i + 1);
      const float f = float(i);
      if (kind == KindNagrATG) {
        auto& a = static_cast<TZamerNagrATG&>(r);
        a.U = 220 + f * 0.01f, a.P = 100 + float(i % 13), a.Q = 30 - float(i % 11);
      } else if (kind == KindNagrVL) {
        r.U = 110 + f * 0.01f, r.I = 0.3f, r.F = -30;
      } else if (kind == KindKZ) {
        // Detuning points around the plane, some of them inside a stage.
        r.Z = 5 + std::fmod(f * 0.37f, 60.f), r.Fz = std::fmod(f * 137.5f, 360.f);
      } else if (kind == KindCh) {
        r.U = 1 + float(i % 5), r.I = 1, r.F = -(60 + float(i % 30));
      } else {
        r.U = 20 + float(i % 50), r.I = 0.5f, r.F = -std::fmod(f * 37.f, 360.f);
      }
    }
  }
}

void BM_CliCheckLargest(benchmark::State& state) {
  QTemporaryDir dir;
  const QString rez = dir.filePath(QStringLiteral("largest.rez"));
  Model m;
  FillLargest(m);
  QString error;
  if (!SaveRezData(m, rez, error)) {
    state.SkipWithError("save failed");
    return;
  }
  qint64 outBytes = 0;
  for (auto _ : state) {
    QProcess p;
    p.start(g_program, {QStringLiteral("--check"), rez});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() > 1) {
      state.SkipWithError("the program failed");
      return;
    }
    outBytes = p.readAllStandardOutput().size();
  }
  state.counters["report_bytes"] = double(outBytes);
}
BENCHMARK(BM_CliCheckLargest)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  QCoreApplication app(argc, argv);
  if (argc == 3 && QByteArray(argv[1]) == "--write") {
    Model m;
    FillLargest(m);
    QString error;
    if (!SaveRezData(m, QString::fromLocal8Bit(argv[2]), error)) {
      std::fprintf(stderr, "%s\n", qPrintable(error));
      return 2;
    }
    return 0;
  }
  g_program = argc > 1 ? QString::fromLocal8Bit(argv[1])
                       : QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/movarex");
  if (!QFileInfo(g_program).isExecutable()) {
    std::fprintf(stderr, "movarex not found: %s\n", qPrintable(g_program));
    return 2;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
