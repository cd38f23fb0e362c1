// The calculation pass over five full lists of 999 records: the
// autotransformer load (code 43, through the scheme reactance), self-start,
// detuning, sensitivity and swings, all given by measured quantities. The
// pass writes numbers into the records only; the tables make their texts
// when a cell is painted.

#include <benchmark/benchmark.h>

#include <QString>

#include "calc/impedance.h"
#include "core/messages.h"
#include "model/model.h"
#include "tests/common/messagerecorder.h"

namespace {

constexpr int kRecords = 999;

class BenchEdits : public CalcEdits {
 public:
  QString KzamText(int) const override { return QStringLiteral("1.2"); }
  QString KszText() const override { return QStringLiteral("1.5"); }
  QString KtText() const override { return QStringLiteral("2"); }
  QString XvText() const override { return QStringLiteral("10"); }
  QString XsText() const override { return QStringLiteral("4"); }
};

void Fill(Model& model) {
  model.FlagAT = FlagATATG;
  ZamerLists& lists = model.Zameri;
  lists.ResetWindowSettings();
  lists.FlagTT = TTMediumLead;
  lists.FlagSum = lists.ComposeFlagSum();  // 43
  lists.Exist = true;
  for (int i = 0; i < kRecords; ++i) {
    auto* a = static_cast<TZamerNagrATG*>(lists.AppendNew(KindNagrATG));
    a->U = 220 + i % 7;
    a->P = 100 + i % 13;
    a->Q = 30 - i % 11;
    for (int kind : {int(KindSZ), int(KindKZ), int(KindCh), int(KindAhK)}) {
      TZamer* z = lists.AppendNew(kind);
      SetPriznak(*z, kind, PriznakMeasured, 0);
      z->U = 10 + i % 5;
      z->I = 1 + (i % 3) * 0.5f;
      z->F = 20 + i % 40;
    }
  }
}

void BM_CalculateAll(benchmark::State& state) {
  Model model;
  Fill(model);
  BenchEdits edits;
  MessageRecorder msg;
  for (auto _ : state) {
    CalculateAll(model, edits, msg);
    benchmark::DoNotOptimize(model.Zameri.ListAhK.back()->R);
  }
  state.SetItemsProcessed(state.iterations() * 5 * kRecords);
  state.counters["ns_per_record"] = benchmark::Counter(
      double(5 * kRecords), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  if (msg.count() != 0 || !model.Zameri.ListNagrATG.front()->Calculated) state.SkipWithError("not computed");
}
BENCHMARK(BM_CalculateAll)->Unit(benchmark::kMicrosecond);

// The silent calculation after a change of Кт: the autotransformer list
// computed again from the coefficients the lists hold.
void BM_RecalculateAfterCoefficient(benchmark::State& state) {
  Model model;
  Fill(model);
  BenchEdits edits;
  MessageRecorder msg;
  CalculateAll(model, edits, msg);
  for (auto _ : state) {
    RecalculateList(model.Zameri, KindNagrATG);
    benchmark::DoNotOptimize(model.Zameri.ListNagrATG.back()->R);
  }
  state.counters["ns_per_record"] = benchmark::Counter(
      double(kRecords), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  if (!model.Zameri.ListNagrATG.front()->Calculated) state.SkipWithError("not computed");
}
BENCHMARK(BM_RecalculateAfterCoefficient)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
