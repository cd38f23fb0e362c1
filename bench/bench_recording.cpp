// Import of a recording and its impedance trajectories: 10 s of 8 channels
// (three voltages, three currents, the residual current and one more) at
// 4 kHz in BINARY form, read from memory, its cycle phasors and the
// trajectories of all six loops. The goal is 200 ms.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "recording/comtrade.h"
#include "recording/trajectory.h"

namespace {

// The rate, sample count and channel count also stand as literals in the configuration text that
// MakeFiles writes ("8,8A" and "4000,40000"), so a change here must be made there too.
constexpr double kRate = 4000.0;
constexpr int kSamples = 40000;
constexpr int kChannels = 8;

struct Files {
  QByteArray cfg, dat;
};

Files MakeFiles() {
  Files f;
  f.cfg = "Подстанция,Регистратор,2013\r\n8,8A,0D\r\n";
  const char* ids[kChannels] = {"UA", "UB", "UC", "IA", "IB", "IC", "3I0", "UN"};
  const char* ph[kChannels] = {"A", "B", "C", "A", "B", "C", "N", "N"};
  for (int c = 0; c < kChannels; ++c) {
    // Channel 6, the residual current, counts as a current too, so it gets the 0.01 multiplier
    // that the data loop divides by.
    const bool current = c >= 3 && c <= 6;
    f.cfg += QByteArray::number(c + 1) + ',' + ids[c] + ',' + ph[c] + ",line," + (current ? "A" : "V") +
             (current ? ",0.01,0,0,-32767,32767,1000,1,S\r\n" : ",0.005,0,0,-32767,32767,1100,1,S\r\n");
  }
  f.cfg += "50\r\n1\r\n4000,40000\r\n24/12/2026,10:00:00.000000\r\n24/12/2026,10:00:01.000000\r\nBINARY\r\n1\r\n"
           "+3h00,+3h00\r\n0,0\r\n";
  const double w = 2 * std::numbers::pi * 50;
  // A record is two 4-byte numbers and eight 2-byte samples, 24 bytes, so 960000 bytes in all.
  f.dat.reserve(kSamples * (8 + 2 * kChannels));
  for (int k = 0; k < kSamples; ++k) {
    const double t = k / kRate;
    const bool fault = t >= 5.0;
    // Sample numbers start at 1; the time is in microseconds, 250 per sample at 4 kHz. Both go out
    // in the host's byte order, and BINARY data is little-endian, so the host must be too.
    const std::uint32_t head[2] = {std::uint32_t(k + 1), std::uint32_t(k * 250)};
    f.dat.append(reinterpret_cast<const char*>(head), 8);
    for (int c = 0; c < kChannels; ++c) {
      const double shift = 2 * std::numbers::pi / 3 * (c % 3);
      double v;
      // Dividing by the channel's multiplier gives raw counts: a healthy voltage peaks at 57.7 *
      // 1.414 / 0.005, about 16320, which fits 16 bits.
      if (c < 3) v = (fault && c == 0 ? 20.0 : 57.7) * std::numbers::sqrt2 * std::sin(w * t - shift) / 0.005;
      else if (c < 6) v = (fault && c == 3 ? 10.0 : 0.5) * std::numbers::sqrt2 * std::sin(w * t - shift - 1.3) / 0.01;
      else if (c == 6) v = fault ? 9.5 * std::numbers::sqrt2 * std::sin(w * t - 1.3) / 0.01 : 0.0;
      else v = 0.0;
      const std::int16_t x = std::int16_t(std::lround(v));
      f.dat.append(reinterpret_cast<const char*>(&x), 2);
    }
  }
  return f;
}

void BM_ImportAndTrajectories(benchmark::State& state) {
  // Built once before the loop, so the synthesis is not timed.
  const Files f = MakeFiles();
  std::size_t points = 0;
  for (auto _ : state) {
    Recording rec;
    QString fault;
    if (!ParseComtrade(f.cfg, f.dat, QStringLiteral("b.cfg"), QStringLiteral("b.dat"), rec, fault)) {
      state.SkipWithError(qPrintable(fault));
      return;
    }
    TrajectoryOptions o;
    o.channels = GuessLoopChannels(rec);
    o.loops.assign(kAllRecordingLoops.begin(), kAllRecordingLoops.end());
    o.k0Magnitude = 0.65;
    o.k0AngleDeg = -3;
    o.lineAngleDeg = 80;
    // Takes the options as well as the recording, so it follows the channels, loops and k0 set
    // above.
    o.threshold = DefaultThreshold(rec, o);
    std::vector<LoopTrajectory> out;
    if (!BuildTrajectories(rec, o, out, fault)) {
      state.SkipWithError(qPrintable(fault));
      return;
    }
    // Reset each pass, so the counter shows one import's points, not a running total.
    points = 0;
    for (const LoopTrajectory& t : out) points += t.points.size();
    benchmark::DoNotOptimize(points);
  }
  state.counters["points"] = double(points);
}
BENCHMARK(BM_ImportAndTrajectories)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
