// One "Расчет" of the input window over five full lists of 999 records (the
// autotransformer load, code 43, and self-start, detuning, sensitivity and
// swings), with every result cell written through the real table models.
// Goal: 5 ms for the pass, 1 µs per record.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <memory>

#include "core/messages.h"
#include "diagram/risettings.h"
#include "model/model.h"
#include "settings/inistore.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/scripteddialogs.h"
#include "ui/dialogs.h"
#include "ui/uvvod.h"
#include "ui/zamertable.h"

namespace {

constexpr int kRecords = 999;

// The order of the members matters: ini is initialised from dir and messages, so both stand before
// it, and w comes last so that the window is destroyed before the objects it was given.
struct InputWindow {
  Model model;
  DiagramSettings settings;
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  QTemporaryDir dir;
  IniStore ini{dir.filePath("movarex.ini"), &messages};
  std::unique_ptr<TFvvod> w;

  InputWindow() {
    model.FlagAT = FlagATATG;
    w = std::make_unique<TFvvod>(model, settings, ini, messages, dialogs);
    ZamerLists& z = model.Zameri;
    z.FlagTT = TTMediumLead;
    // Tops each list up to 999 from whatever count the window's constructor left, so the indexed
    // loop below finds every record.
    for (int kind : {int(KindNagrATG), int(KindSZ), int(KindKZ), int(KindCh), int(KindAhK)})
      while (z.Count(kind) < std::size_t(kRecords)) z.AppendNew(kind);
    // The remainders vary the inputs but keep them repeatable: record 10 gets U = 223, P = 110, Q
    // = 20 in the first list and U = 10, I = 1.5, F = 30 in the other four.
    for (int i = 0; i < kRecords; ++i) {
      auto* a = static_cast<TZamerNagrATG*>(z.At(KindNagrATG, i));
      SetPriznak(*a, KindNagrATG, PriznakMeasured, 0);
      a->U = 220 + i % 7;
      a->P = 100 + i % 13;
      a->Q = 30 - i % 11;
      for (int kind : {int(KindSZ), int(KindKZ), int(KindCh), int(KindAhK)}) {
        TZamer* r = z.At(kind, i);
        SetPriznak(*r, kind, PriznakMeasured, 0);
        r->U = 10 + i % 5;
        r->I = 1 + (i % 3) * 0.5f;
        r->F = 20 + i % 40;
      }
    }
    // Rows, widths and the scheme code 43 as the first show sets them.
    w->RunFirstShow();
    for (int page = 0; page < TFvvod::PageCount; ++page) w->KzamEdit(page)->setText("1.2");
    // findChild looks the edits up by object name and gives null when none matches, so these
    // strings must stay equal to the names set in the window.
    w->findChild<QLineEdit*>("EdtKsz")->setText("1.5");
    w->findChild<QLineEdit*>("EdtKt")->setText("2");
    w->findChild<QLineEdit*>("EdtXv")->setText("10");
    w->findChild<QLineEdit*>("EdtXs")->setText("4");
  }
};

void BM_InputWindowCalculation(benchmark::State& state) {
  // Built before the loop, so creating the window and its first show are not timed.
  InputWindow in;
  for (auto _ : state) {
    in.w->Calculate();
    benchmark::DoNotOptimize(in.model.Zameri.ListAhK.back()->R);
  }
  state.SetItemsProcessed(state.iterations() * 5 * kRecords);
  // Time divided by 4995 records per pass, kept in seconds and printed with an SI prefix; a pass
  // of 5 ms shows as about 1 µs.
  state.counters["ns_per_record"] = benchmark::Counter(
      double(5 * kRecords), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  const TZamerTable* t = in.w->Table(KindAhK);
  // Messages are never cleared here, so one from the setup or any pass fails the run. The table
  // must have 1000 rows, and the cell read is in the last of them, row 999.
  if (in.messages.count() != 0 || int(in.model.Zameri.FlagSum) != 43 ||
      t->RowCount() != kRecords + 1 || t->CellText(5, kRecords).isEmpty())
    state.SkipWithError("not computed into the tables");
}
BENCHMARK(BM_InputWindowCalculation)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform when the application object is created, so the default is set before
  // that; a value already in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
