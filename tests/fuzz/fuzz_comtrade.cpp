// libFuzzer target of the recording reader. An input that begins like a
// single file is read as one; any other is the configuration, a zero byte,
// and the data. A refusal must say why; an accepted recording must hold a
// value of every channel for every sample.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "recording/comtrade.h"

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
  return 0;
}
