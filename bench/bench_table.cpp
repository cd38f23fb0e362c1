// The measurement table with 999 records: painting a whole visible page
// (every cell: numbers, "Призн." colours, markers, comments), at the top and
// scrolled to the end, and writing the four result cells of every record
// through the table as the calculation does.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <memory>

#include "tests/common/messagerecorder.h"
#include "tests/common/scripteddialogs.h"
#include "ui/zamertable.h"

namespace {

struct Page {
  Model model;
  DiagramSettings settings;
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  ZamerEditState edit;
  std::unique_ptr<TZamerTable> table;
  QImage image;

  explicit Page(int page) {
    model.FlagAT = page == KindNagrATG ? FlagATATG : FlagATVL;
    ZamerLists& z = model.Zameri;
    z.CreateLists(model.FlagAT);
    while (z.Count(page) < 999) z.AppendNew(page);
    for (std::size_t i = 0; i < 999; ++i) {
      TZamer* r = z.At(page, i);
      r->U = 110.0f + float(i % 17);
      r->I = 0.25f + float(i % 5);
      r->F = -30.0f + float(i % 60);
      r->R = 12.345f * float(i % 40);
      r->X = -7.5f + float(i % 13);
      r->Z = 1234567.0f;  // exponent form
      r->Fz = 45.5f;
      r->Comment = QStringLiteral("точка %1").arg(i + 1);
      r->MarkerKind = std::uint8_t(i % 7);
      r->MarkerColor = std::int32_t(0x0000FF * (i % 2));
      r->Enabled = std::uint8_t(i % 3 != 0);
    }
    table = std::make_unique<TZamerTable>(page, model, settings, messages, dialogs, edit);
    table->resize(794, 400);
    table->SetColumnWidths();
    table->show();
    table->SetCurrentCell(2, 1);
    QApplication::processEvents();
    image = QImage(table->viewport()->size(), QImage::Format_RGB32);
  }

  void paint() { table->viewport()->render(&image); }
};

void BM_PagePaintTop(benchmark::State& state) {
  Page p(KindAhK);
  for (auto _ : state) {
    p.paint();
    benchmark::DoNotOptimize(p.image.constBits());
  }
}
BENCHMARK(BM_PagePaintTop)->Unit(benchmark::kMillisecond);

void BM_PagePaintEnd(benchmark::State& state) {
  Page p(KindSZ);
  p.table->verticalScrollBar()->setValue(p.table->verticalScrollBar()->maximum());
  QApplication::processEvents();
  for (auto _ : state) {
    p.paint();
    benchmark::DoNotOptimize(p.image.constBits());
  }
}
BENCHMARK(BM_PagePaintEnd)->Unit(benchmark::kMillisecond);

// The result cells of 999 records, four per record, as the calculation
// writes them.
void BM_ResultCells(benchmark::State& state) {
  Page p(KindKZ);
  const QString texts[4] = {QStringLiteral("12.35"), QStringLiteral("-7.50"),
                            QStringLiteral("14.43"), QStringLiteral("-31.29")};
  for (auto _ : state) {
    for (int row = 1; row <= 999; ++row)
      for (int k = 0; k < 4; ++k) p.table->SetCellText(5 + k, row, texts[k]);
  }
  state.SetItemsProcessed(state.iterations() * 999);
}
BENCHMARK(BM_ResultCells)->Unit(benchmark::kMicrosecond);

// A block of 999 rows by 4 columns pasted at the first cell of a list of
// ten records: every value judged, 989 records added, one undo step; and
// the fit of the columns that follows once.
void BM_PasteBlock999x4(benchmark::State& state) {
  QString block;
  for (int row = 0; row < 999; ++row)
    block += QStringLiteral("%1,5\t0,%2\t-%3\t%4.25\r\n").arg(110 + row % 7).arg(row % 9 + 1)
                 .arg(row % 90).arg(row % 40);
  for (auto _ : state) {
    state.PauseTiming();
    Page p(KindKZ);
    while (p.model.Zameri.Count(KindKZ) > 10) p.model.Zameri.RemoveLast(KindKZ);
    p.table->SyncRows();
    p.table->SetCurrentCell(2, 1);
    state.ResumeTiming();
    const bool ok = p.table->PasteBlock(block);
    p.table->FitColumns();
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_PasteBlock999x4)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
