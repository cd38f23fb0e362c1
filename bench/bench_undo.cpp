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
#include <cmath>
#include <malloc.h>
#include <memory>

#include "core/messages.h"
#include "diagram/render.h"
#include "diagram/risettings.h"
#include "diagram/scale.h"
#include "edit/edit.h"
#include "bench/largestmodel.h"
#include "geometry/geometry.h"
#include "settings/inistore.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/scripteddialogs.h"
#include "ui/dialogs.h"
#include "ui/uhka.h"
#include "ui/uris.h"
#include "ui/uvvod.h"
#include "ui/zamertable.h"

namespace {

// Bytes the heap hands out now.
double HeapBytes() { return double(mallinfo2().uordblks); }

// The largest model: 255 protections of every template, the five lists of
// a line with 999 shown points each, K зам. circles on; the autotransformer
// list holds 999 records too (not in use with a line).
// Every point is given by R and X, so that the calculation after an edit
// keeps it where it is.
void FillLargest(Model& m) {
  largest::FillStages(m);
  largest::FillPoints(m);
  while (m.Zameri.Count(KindNagrATG) < 999) m.Zameri.AppendNew(KindNagrATG);
  for (int k = 0; k < ZamerKindCount; ++k)
    for (std::size_t i = 0; i < m.Zameri.Count(k); ++i)
      SetPriznak(*m.Zameri.At(k, i), k, PriznakRX, m.Zameri.FlagNagrVid);
  m.CurZashita = 0;
}

// The cell edited: a load point in the middle of its list.
constexpr int kEditKind = KindNagrVL;
constexpr std::size_t kEditRecord = 500;

// R of the point, typed into its cell: the point moves.
void EditCell(Model& m, float v) {
  auto r = Edit::CloneRecord(kEditKind, *m.Zameri.At(kEditKind, kEditRecord));
  r->R = 1 + std::fmod(v, 20.0f);
  Edit::SetRecord(m, kEditKind, kEditRecord, *r, QStringLiteral("ввод значения"));
}

// The views' deferred follow-up of the edits so far (queued calls), without
// the paint events: those come after, coalesced, when the event loop runs.
void FollowTurn() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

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
    model.FlagAT = FlagATVL;
    ini = std::make_unique<IniStore>(model.IniFileName, &messages);
    hka = std::make_unique<TFHk>(model, *ini, messages, dialogs);
    FillLargest(model);
    input = std::make_unique<TFvvod>(model, settings, *ini, messages, dialogs);
    input->RefillCellTexts();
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

// One cell of the line's load list, edited and undone; each iteration
// times both with the views that follow at once (the input window's row).
// The diagram and its check panel follow once per turn of the event loop:
// BM_EditAndUndoFollowed times that turn with them.
void BM_CellEditAndUndo(benchmark::State& state) {
  Program p(state.range(0) != 0);
  QUndoStack& stack = Edit::Of(p.model).Stack();
  float v = 1;
  for (auto _ : state) {
    EditCell(p.model, v += 1);
    stack.undo();
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
// Argument: 1 with the diagram window and its check panel shown, 0 without.
BENCHMARK(BM_CellEditAndUndo)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// An edit, the views following it, its undo, the views following that: the
// time per operation ("per_op", edit or undo with everything refreshed but
// the paint). The paint of the diagram is deferred and coalesced
// (QWidget::update): BM_DiagramRepaint times it. Argument: 1 with the check
// panel shown, 0 the diagram alone.
void BM_EditAndUndoFollowed(benchmark::State& state) {
  Program p;
  if (state.range(0) == 0) p.diagram->findChild<QAction*>(QStringLiteral("MProverka"))->setChecked(false);
  QApplication::processEvents();
  QUndoStack& stack = Edit::Of(p.model).Stack();
  float v = 1;
  for (auto _ : state) {
    EditCell(p.model, v += 1);
    FollowTurn();
    stack.undo();
    FollowTurn();
  }
  state.SetItemsProcessed(state.iterations() * 2);
  state.counters["per_op"] = benchmark::Counter(double(state.iterations()) * 2,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EditAndUndoFollowed)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The deferred paint after an edit and its undo (one drawing for both), with
// the diagram and its check panel shown.
void BM_DiagramRepaint(benchmark::State& state) {
  Program p;
  QApplication::processEvents();
  QUndoStack& stack = Edit::Of(p.model).Stack();
  float v = 1;
  for (auto _ : state) {
    state.PauseTiming();
    EditCell(p.model, v += 1);
    stack.undo();
    FollowTurn();
    state.ResumeTiming();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_DiagramRepaint)->Unit(benchmark::kMillisecond);

// The whole turn of the event loop after an edit and its undo (the follow-up
// and the paint), with the diagram and its check panel shown (argument 1)
// or the diagram alone (0).
void BM_DiagramFollows(benchmark::State& state) {
  Program p;
  if (state.range(0) == 0) p.diagram->findChild<QAction*>(QStringLiteral("MProverka"))->setChecked(false);
  QApplication::processEvents();
  QUndoStack& stack = Edit::Of(p.model).Stack();
  float v = 1;
  for (auto _ : state) {
    state.PauseTiming();
    EditCell(p.model, v += 1);
    stack.undo();
    state.ResumeTiming();
    QApplication::processEvents();
  }
  state.counters["parts"] = double(p.diagram->PartDrawCount()) / double(state.iterations());
  state.counters["w"] = p.diagram->Image().width();
  state.counters["h"] = p.diagram->Image().height();
}
BENCHMARK(BM_DiagramFollows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// An edit with the event loop run until everything followed and painted,
// then its undo the same way (the point moves away and back): the time per
// operation ("per_op"). "draws": drawings of the diagram per operation,
// "parts": those of parts alone. Argument as BM_DiagramFollows.
void BM_EditAndUndoPainted(benchmark::State& state) {
  Program p;
  if (state.range(0) == 0) p.diagram->findChild<QAction*>(QStringLiteral("MProverka"))->setChecked(false);
  if (state.range(0) == 2) {
    // The edited cell in view, as when it is typed in: its page shown and
    // its row scrolled to.
    auto* table = p.input->findChild<TZamerTable*>(ZamerTableName(kEditKind));
    p.input->PageControl()->setCurrentWidget(p.input->PageControl()->widget(kEditKind));
    table->scrollTo(table->model()->index(int(kEditRecord), 3), QAbstractItemView::PositionAtCenter);
    QApplication::processEvents();
    if (table->visibleRegion().isEmpty() || table->rowViewportPosition(int(kEditRecord)) < 0) {
      state.SkipWithError("the edited row is not in view");
      return;
    }
  }
  QApplication::processEvents();
  QUndoStack& stack = Edit::Of(p.model).Stack();
  const int partsBefore = p.diagram->PartDrawCount();
  const int drawsBefore = p.diagram->DrawCount();
  float v = 1;
  // The follow-up runs in one turn and asks for the paint, which the next
  // turn does: two turns an operation.
  auto turns = [] {
    QApplication::processEvents();
    QApplication::processEvents();
  };
  for (auto _ : state) {
    EditCell(p.model, v += 1);
    turns();
    stack.undo();
    turns();
  }
  state.counters["per_op"] = benchmark::Counter(double(state.iterations()) * 2,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["parts"] = double(p.diagram->PartDrawCount() - partsBefore) / (2.0 * double(state.iterations()));
  state.counters["draws"] = double(p.diagram->DrawCount() - drawsBefore) / (2.0 * double(state.iterations()));
}
// Argument 2: as 1, with the edited cell in view in the input window (its
// row painted after each operation).
BENCHMARK(BM_EditAndUndoPainted)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The diagram's own drawing after an edit, and after its undo, each
// followed apart (the paint of the other windows left out): the parts the
// point covered drawn again, or the whole image. Per drawing.
void BM_DiagramDrawAfterEdit(benchmark::State& state) {
  Program p;
  p.diagram->findChild<QAction*>(QStringLiteral("MProverka"))->setChecked(false);
  QApplication::processEvents();
  QUndoStack& stack = Edit::Of(p.model).Stack();
  const int partsBefore = p.diagram->PartDrawCount();
  const int drawsBefore = p.diagram->DrawCount();
  float v = 1;
  for (auto _ : state) {
    state.PauseTiming();
    EditCell(p.model, v += 1);
    FollowTurn();
    state.ResumeTiming();
    p.diagram->Image();
    state.PauseTiming();
    stack.undo();
    FollowTurn();
    state.ResumeTiming();
    p.diagram->Image();
  }
  state.SetItemsProcessed(state.iterations() * 2);
  state.counters["per_draw"] = benchmark::Counter(double(state.iterations()) * 2,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  const int draws = p.diagram->DrawCount() - drawsBefore;
  state.counters["parts"] = draws > 0 ? double(p.diagram->PartDrawCount() - partsBefore) / draws : 0;
}
BENCHMARK(BM_DiagramDrawAfterEdit)->Unit(benchmark::kMicrosecond);

// A part of the diagram of the largest model drawn alone (every figure of
// the drawing tried against it), against the whole image: a part of
// `range(0)` pixels square at the image's centre (0: the whole image) of an
// image `range(1)` pixels wide (16:9).
void DiagramPart(benchmark::State& state, bool aside) {
  Model model;
  model.FlagAT = FlagATVL;
  FillLargest(model);
  const DiagramSettings settings;
  DiagramState st;
  const QSize size(int(state.range(1)), int(state.range(1)) * 9 / 16);
  PrepareDiagramState(st, model, size);
  QImage whole(size, QImage::Format_RGB32);
  RenderDiagram(whole, st, model, settings);
  const int side = int(state.range(0));
  // At the centre (the origin of the plane, where every line of maximum
  // sensitivity and most outlines meet) or, `aside`, halfway toward the
  // top-left corner.
  const QPoint at = aside ? QPoint(size.width() / 4, size.height() / 4) : QPoint(size.width() / 2, size.height() / 2);
  const QRect r = side > 0 ? QRect(at.x() - side / 2, at.y() - side / 2, side, side) : QRect(QPoint(0, 0), size);
  QImage part(r.size(), QImage::Format_RGB32);
  for (auto _ : state) {
    if (side > 0)
      RenderDiagramPart(part, r.topLeft(), st, model, settings);
    else
      RenderDiagram(whole, st, model, settings);
  }
}
void BM_DiagramPart(benchmark::State& state) { DiagramPart(state, false); }
void BM_DiagramPartAside(benchmark::State& state) { DiagramPart(state, true); }
BENCHMARK(BM_DiagramPartAside)->ArgsProduct({{1, 64}, {1920}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DiagramPart)
    ->ArgsProduct({{1, 64, 256, 0}, {800, 1920}})
    ->Unit(benchmark::kMicrosecond);

// 10 000 cell edits of the largest model on the stack, without windows: the
// heap they keep ("MiB").
void BM_TenThousandEditsMemory(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto m = std::make_unique<Model>();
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
