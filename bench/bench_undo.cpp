// The edit layer on the largest model the limits allow (255 protections,
// six lists of 999 records): one cell edit and its undo with the windows
// following (the input window's tables, the diagram with its check panel and
// the characteristics window), and the memory 10 000 cell edits keep on the
// stack.

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QUndoStack>
#include <malloc.h>
#include <memory>

#include "core/messages.h"
#include "diagram/risettings.h"
#include "edit/edit.h"
#include "geometry/geometry.h"
#include "settings/inistore.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/scripteddialogs.h"
#include "ui/dialogs.h"
#include "ui/uhka.h"
#include "ui/uris.h"
#include "ui/uvvod.h"

namespace {

// Bytes the heap hands out now.
double HeapBytes() { return double(mallinfo2().uordblks); }

void FillLargest(Model& m) {
  for (int i = 0; i < 255; ++i) {
    const int kind = 1 + i % 3;
    m.AddZashita(ShablonZashitaName(kind), QString::number(kind), NewShablon(kind));
    TBaseStupenData& s = *m.ZashitaList.back()->Stupeni[0].Stage;
    if (auto* e = dynamic_cast<TShablonEllipse*>(&s)) e->Zust = 5 + float(i % 20), e->Fmch = 70;
    if (auto* p = dynamic_cast<TShablonPDE*>(&s)) p->Zust = 8 + float(i % 9), p->Fmch = 75;
    if (auto* x = dynamic_cast<TShablonMicro*>(&s)) x->X = 6 + float(i % 7), x->R = 4, x->F1 = 10, x->F2 = 100;
  }
  m.CurZashita = 0;
  ZamerLists& z = m.Zameri;
  if (!z.Exist) z.CreateLists(m.FlagAT);
  for (int k = 0; k < ZamerKindCount; ++k) {
    while (z.Count(k) < 999) z.AppendNew(k);
    for (std::size_t i = 0; i < 999; ++i) {
      TZamer* r = z.At(k, i);
      r->R = float(i % 50) - 10;
      r->X = float(i % 37) - 5;
      r->Calculated = 1;
      r->Shown = 1;
    }
  }
}

struct Program {
  QTemporaryDir dir;
  Model model;
  DiagramSettings settings;
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  std::unique_ptr<IniStore> ini;
  std::unique_ptr<TFHk> hka;
  std::unique_ptr<TFvvod> input;
  std::unique_ptr<TFris> diagram;

  explicit Program(bool withDiagram = true) {
    model.ProgDir = dir.path();
    model.IniFileName = dir.filePath(QStringLiteral("movarex.ini"));
    model.FlagAT = FlagATATG;
    ini = std::make_unique<IniStore>(model.IniFileName, &messages);
    hka = std::make_unique<TFHk>(model, *ini, messages, dialogs);
    input = std::make_unique<TFvvod>(model, settings, *ini, messages, dialogs);
    FillLargest(model);
    CalcHkiGeometry(model, messages);
    input->show();
    if (withDiagram) {
      diagram = std::make_unique<TFris>(model, settings, *ini, messages, dialogs);
      diagram->show();
      diagram->ShowProverka();
    }
    QApplication::processEvents();
  }
  ~Program() {
    // The windows go before the model.
    diagram.reset();
    input.reset();
    hka.reset();
  }
};

// One cell of the autotransformer load list, edited and undone; each
// iteration times both with the views that follow at once (the input
// window's row). The diagram and its check panel follow once per turn of the
// event loop: BM_DiagramFollows times that turn.
void BM_CellEditAndUndo(benchmark::State& state) {
  Program p(state.range(0) != 0);
  QUndoStack& stack = Edit::Of(p.model).Stack();
  float v = 1;
  for (auto _ : state) {
    auto r = Edit::CloneRecord(KindNagrATG, *p.model.Zameri.At(KindNagrATG, 500));
    r->U = v += 1;
    Edit::SetRecord(p.model, KindNagrATG, 500, *r, QStringLiteral("ввод значения"));
    stack.undo();
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
// Argument: 1 with the diagram window and its check panel shown, 0 without.
BENCHMARK(BM_CellEditAndUndo)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The turn of the event loop after an edit and its undo with the diagram and
// its check panel shown (argument 1) or the diagram alone (0).
void BM_DiagramFollows(benchmark::State& state) {
  Program p;
  if (state.range(0) == 0) p.diagram->findChild<QAction*>(QStringLiteral("MProverka"))->setChecked(false);
  QApplication::processEvents();
  QUndoStack& stack = Edit::Of(p.model).Stack();
  float v = 1;
  for (auto _ : state) {
    state.PauseTiming();
    auto r = Edit::CloneRecord(KindNagrATG, *p.model.Zameri.At(KindNagrATG, 500));
    r->U = v += 1;
    Edit::SetRecord(p.model, KindNagrATG, 500, *r, QStringLiteral("ввод значения"));
    stack.undo();
    state.ResumeTiming();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_DiagramFollows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 10 000 cell edits of the largest model on the stack, without windows: the
// heap they keep ("MiB").
void BM_TenThousandEditsMemory(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto m = std::make_unique<Model>();
    m->FlagAT = FlagATATG;
    FillLargest(*m);
    Edit::Of(*m);
    const double before = HeapBytes();
    state.ResumeTiming();
    for (int i = 0; i < 10000; ++i) {
      const int kind = i % ZamerKindCount;
      const std::size_t index = std::size_t(i * 7919) % 999;
      auto r = Edit::CloneRecord(kind, *m->Zameri.At(kind, index));
      r->U = float(i) + 0.5f;
      r->Comment = QStringLiteral("точка %1").arg(i);
      Edit::SetRecord(*m, kind, index, *r, QStringLiteral("ввод значения"));
    }
    state.PauseTiming();
    state.counters["MiB"] = (HeapBytes() - before) / (1024.0 * 1024.0);
    state.counters["steps"] = Edit::Of(*m).Stack().count();
    m.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TenThousandEditsMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
