// The CSV files of a measurement list of 999 records (the autotransformer
// list in its widest layout, every quantity and a comment set): the text
// written, the text written to a file, the file read into the list as one
// undo step, and the whole import through the input window (file, question,
// table refresh).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUndoStack>
#include <memory>

#include "core/safefile.h"
#include "diagram/risettings.h"
#include "edit/edit.h"
#include "model/zamercolumns.h"
#include "model/zamercsv.h"
#include "settings/inistore.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/scripteddialogs.h"
#include "ui/uvvod.h"

namespace {

constexpr int kPage = KindNagrATG;

// Both sides, the current transformer in the MV lead, U,P,Q (code 63).
void BothSides(ZamerLists& z) {
  z.FlagStorona = StoronaBoth;
  z.FlagTT = TTMediumLead;
  z.FlagSum = z.ComposeFlagSum();
}

// 999 autotransformer records over both sides in the U,P,Q form.
void Fill(Model& model) {
  ZamerLists& z = model.Zameri;
  if (!z.Exist) z.CreateLists(FlagATATG);
  BothSides(z);
  while (z.Count(kPage) < 999) z.AppendNew(kPage);
  const ColumnMap* map = ColumnMapFor(kPage, z.FlagNagrVid, z.FlagSum);
  if (!map || map->columns != 14) std::abort();
  for (std::size_t i = 0; i < 999; ++i) {
    TZamer* r = z.At(kPage, i);
    float v = 0.125f * float(i % 97) + 1.0f;
    for (const ZamerColumn& q : map->quantities) *ZamerFieldPtr(*r, kPage, q.field) = (v += 13.37f);
    r->Comment = QStringLiteral("точка %1; зимний максимум").arg(i + 1);
  }
}

const ColumnMap& Map(const Model& m) {
  return *ColumnMapFor(kPage, m.Zameri.FlagNagrVid, m.Zameri.FlagSum);
}

void BM_CsvExport999(benchmark::State& state) {
  Model m;
  Fill(m);
  for (auto _ : state) {
    const QByteArray bytes = ZamerCsvWrite(m.Zameri, kPage, Map(m));
    benchmark::DoNotOptimize(bytes.constData());
  }
  state.counters["bytes"] = double(ZamerCsvWrite(m.Zameri, kPage, Map(m)).size());
}
BENCHMARK(BM_CsvExport999)->Unit(benchmark::kMillisecond);

// With the atomic write (temporary file, flush to the disk, rename).
void BM_CsvExportFile999(benchmark::State& state) {
  Model m;
  Fill(m);
  QTemporaryDir dir;
  const QString name = dir.filePath("list.csv");
  for (auto _ : state) {
    const bool ok = SafeWriteFile(name, ZamerCsvWrite(m.Zameri, kPage, Map(m)));
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_CsvExportFile999)->Unit(benchmark::kMillisecond);

// The file's text parsed alone.
void BM_CsvParse999(benchmark::State& state) {
  Model source;
  Fill(source);
  const QByteArray bytes = ZamerCsvWrite(source.Zameri, kPage, Map(source));
  for (auto _ : state) {
    const ZamerCsvRead read = ZamerCsvParse(bytes, kPage);
    benchmark::DoNotOptimize(read.rows.data());
  }
}
BENCHMARK(BM_CsvParse999)->Unit(benchmark::kMillisecond);

// Parsed and put in place of the list of ten records as one step; the
// step is undone outside the timing.
void BM_CsvImport999(benchmark::State& state) {
  Model source;
  Fill(source);
  const QByteArray bytes = ZamerCsvWrite(source.Zameri, kPage, Map(source));
  Model m;
  m.Zameri.CreateLists(FlagATATG);
  BothSides(m.Zameri);
  QUndoStack& stack = Edit::Of(m).Stack();
  for (auto _ : state) {
    const ZamerCsvRead read = ZamerCsvParse(bytes, kPage);
    const std::uint8_t form = m.Zameri.FlagNagrVid;
    const bool ok = Edit::FillRecords(
        m, kPage, 0, read.rows.size(),
        [&](std::size_t i, TZamer& z) { ZamerCsvApply(read.rows[i], z, kPage, form); },
        QStringLiteral("импорт из CSV"));
    benchmark::DoNotOptimize(ok);
    state.PauseTiming();
    if (!ok || m.Zameri.Count(kPage) != 999) state.SkipWithError("import failed");
    stack.undo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CsvImport999)->Unit(benchmark::kMillisecond);

// "Импорт из CSV..." of the input window: the file read, the question
// answered, the list replaced, the table refreshed.
void BM_CsvImportWindow999(benchmark::State& state) {
  QTemporaryDir dir;
  Model source;
  Fill(source);
  const QString name = dir.filePath("list.csv");
  {
    QFile f(name);
    f.open(QIODevice::WriteOnly);
    f.write(ZamerCsvWrite(source.Zameri, kPage, Map(source)));
  }
  Model m;
  m.FlagAT = FlagATATG;
  m.ProgDir = dir.path();
  m.IniFileName = dir.filePath("movarex.ini");
  DiagramSettings settings;
  MessageRecorder messages;
  messages.fallback = MsgYes;
  ScriptedDialogs dialogs;
  IniStore ini(m.IniFileName, &messages);
  TFvvod w(m, settings, ini, messages, dialogs);
  w.RunFirstShow();
  w.PageControl()->setCurrentIndex(kPage);
  BothSides(m.Zameri);
  w.Table(kPage)->ToBothSides();
  QAction* import = w.Action(QStringLiteral("MImportCsv"));
  QUndoStack& stack = Edit::Of(m).Stack();
  for (auto _ : state) {
    dialogs.fileNames << name;
    import->trigger();
    state.PauseTiming();
    if (m.Zameri.Count(kPage) != 999 || messages.entries.back().kind != MsgKind::Confirmation)
      state.SkipWithError("import failed");
    messages.clear();
    stack.undo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CsvImportWindow999)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
