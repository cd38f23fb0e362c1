// libFuzzer target of the recording reader. An input that begins like a
// single file is read as one; any other is the configuration, a zero byte,
// and the data. A refusal must say why; an accepted recording must hold a
// value of every channel for every sample, and the trajectories of all six
// loops are built from it.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "recording/comtrade.h"
#include "recording/trajectory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  Recording rec;
  QString fault;
  bool ok;
  if (input.startsWith("---")) {
    ok = ParseComtradeCff(input, QStringLiteral("f.cff"), rec, fault);
  } else {
    const qsizetype zero = input.indexOf('\0');
    const QByteArray cfg = zero < 0 ? input : input.left(zero);
    const QByteArray dat = zero < 0 ? QByteArray() : input.mid(zero + 1);
    ok = ParseComtrade(cfg, dat, QStringLiteral("f.cfg"), QStringLiteral("f.dat"), rec, fault);
  }
  if (!ok) {
    if (fault.isEmpty()) std::abort();
    return 0;
  }
  const std::size_t n = rec.times.size();
  if (n == 0) std::abort();
  for (const AnalogChannel& ch : rec.analog)
    if (ch.values.size() != n) std::abort();
  for (const DigitalChannel& ch : rec.digital)
    if (ch.values.size() != n) std::abort();
  qsizetype covered = 0;
  for (const SampleSegment& s : rec.segments) {
    if (s.first != covered || s.count < 0) std::abort();
    covered += s.count;
  }
  if (covered != qsizetype(n)) std::abort();
  TrajectoryOptions options;
  options.channels = GuessLoopChannels(rec);
  options.loops.assign(kAllRecordingLoops.begin(), kAllRecordingLoops.end());
  options.k0Magnitude = 0.6;
  options.k0AngleDeg = -5;
  options.threshold = DefaultThreshold(rec, options);
  std::vector<LoopTrajectory> out;
  if (!BuildTrajectories(rec, options, out, fault) && fault.isEmpty()) std::abort();
  return 0;
}
