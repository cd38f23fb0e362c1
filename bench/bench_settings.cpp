// Start-up reads of the settings store from a settings file of 10 MB of
// garbage: every read looks at the file, and decodes it only when it
// changed. Figures: the time of a batch of key reads on an unchanged file,
// and of one read after each change of the file.
#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include "settings/inistore.h"

namespace {

QByteArray Garbage(qint64 bytes) {
  QByteArray out;
  out.reserve(bytes + 64);
  quint32 x = 12345;
  while (out.size() < bytes) {
    x = x * 1103515245u + 12345u;
    const char c = char(32 + (x >> 16) % 95);
    out.append(c == '[' ? '(' : c);
    if ((x >> 8) % 61 == 0) out.append('\n');
  }
  out.append("\n[FHk]\nFLeft=10\nFTop=20\n");
  return out;
}

// A settings file as a start finds it: written an hour ago.
struct LargeFile {
  QTemporaryDir dir;
  QString name = dir.filePath(QStringLiteral("movarex.ini"));
  explicit LargeFile(qint64 bytes) {
    QFile f(name);
    if (f.open(QIODevice::ReadWrite)) {
      f.write(Garbage(bytes));
      f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    }
  }
};

int ReadStartKeys(const IniStore& ini) {
  int sum = 0;
  for (int i = 0; i < 300; ++i)
    sum += ini.IniReadInteger(QStringLiteral("FHk"), i % 2 ? QStringLiteral("FLeft") : QStringLiteral("FTop"), 0);
  return sum;
}

// 300 key reads, about what a start reads, each by a new store as each
// start has one.
void BM_StartReadsOfLargeFile(benchmark::State& state) {
  LargeFile file(state.range(0));
  for (auto _ : state) {
    const IniStore ini(file.name);
    benchmark::DoNotOptimize(ReadStartKeys(ini));
  }
  state.SetLabel("300 reads");
}
BENCHMARK(BM_StartReadsOfLargeFile)->Arg(10 * 1024 * 1024)->Unit(benchmark::kMillisecond);

// The same reads right after the file was changed: decoded again, then
// compared by its bytes until its time of change is old enough.
void BM_ReadsAfterAChange(benchmark::State& state) {
  LargeFile file(state.range(0));
  const IniStore ini(file.name);
  for (auto _ : state) {
    state.PauseTiming();
    {
      QFile f(file.name);
      if (f.open(QIODevice::ReadWrite)) f.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(ReadStartKeys(ini));
  }
  state.SetLabel("300 reads");
}
BENCHMARK(BM_ReadsAfterAChange)->Arg(10 * 1024 * 1024)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
