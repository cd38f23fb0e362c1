// "Сохранить картинку" of the diagram window as PNG with the largest diagram
// on a full-HD drawing panel: the client area grabbed and the file written,
// as the command does after its dialog. Also the two parts apart: the grab
// alone and the PNG encoding alone. And the first showing of the diagram
// window with that diagram: how long until it is on the screen, and how
// many times it drew the diagram for it.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QTemporaryDir>
#include <memory>

#include "app/picture.h"
#include "diagram/risettings.h"
#include "settings/inistore.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/scripteddialogs.h"
#include "tests/diagram/bigscene.h"
#include "ui/dialogs.h"
#include "ui/uris.h"

namespace {

struct Window {
  QTemporaryDir dir;
  bigscene::BigModel big;
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  DiagramSettings settings;
  std::unique_ptr<IniStore> ini;
  std::unique_ptr<TFris> ris;

  Window() {
    settings.Ris.Flags.ZamerVektor = true;
    ini = std::make_unique<IniStore>(dir.filePath("movarex.ini"), &messages);
    ris = std::make_unique<TFris>(big.m, settings, *ini, messages, dialogs);
    ris->show();
    QApplication::processEvents();
    // The drawing panel at 1920 x 1080.
    QWidget* panel = ris->findChild<QWidget*>("PanelRis");
    for (int i = 0; i < 4 && panel->size() != QSize(1920, 1080); ++i) {
      ris->resize(ris->width() + 1920 - panel->width(), ris->height() + 1080 - panel->height());
      QApplication::processEvents();
    }
  }
};

Window& TheWindow() {
  static Window* w = new Window;
  return *w;
}

void BM_SavePicturePng(benchmark::State& state) {
  Window& w = TheWindow();
  const QString file = w.dir.filePath("picture.png");
  for (auto _ : state) {
    w.dialogs.fileNames = {file};
    w.messages.fallback = MsgYes;
    if (!SavePicture(w.ris.get(), w.dialogs, w.messages)) state.SkipWithError("not written");
  }
  state.counters["width"] = GrabClientArea(w.ris.get()).width();
  state.counters["height"] = GrabClientArea(w.ris.get()).height();
}

void BM_GrabClientArea(benchmark::State& state) {
  Window& w = TheWindow();
  for (auto _ : state) benchmark::DoNotOptimize(GrabClientArea(w.ris.get()));
}

void BM_EncodePng(benchmark::State& state) {
  Window& w = TheWindow();
  const QImage image = GrabClientArea(w.ris.get());
  qint64 bytes = 0;
  for (auto _ : state) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WritePng(image, buffer);
    bytes = buffer.size();
  }
  state.counters["bytes"] = double(bytes);
}

void BM_FirstShowDiagram(benchmark::State& state) {
  Window& w = TheWindow();
  int draws = 0;
  for (auto _ : state) {
    TFris ris(w.big.m, w.settings, *w.ini, w.messages, w.dialogs);
    ris.resize(2300, 1250);
    ris.show();
    QApplication::processEvents();
    QApplication::processEvents();
    draws = ris.DrawCount();
  }
  state.counters["draws"] = draws;
}

}  // namespace

BENCHMARK(BM_FirstShowDiagram)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePicturePng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrabClientArea)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
