/*
 * Turns the sampled voltages and currents of a recording into loop impedances over time. Channel
 * indexes, guessed from units, phase fields and names or set otherwise, arrive in the options;
 * BuildTrajectories checks those the requested loops need, computes their phasors, scales them to
 * the chosen side and divides voltage by current sample by sample. MakeModelTrajectory copies one
 * loop's result into the model with the names of its source, which RecordingMismatch later
 * compares with a recording read again. The numeric order of RecordingLoop carries meaning
 * throughout: 0..2 are the earth loops, 3..5 the phase pairs.
 */
#include "recording/trajectory.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "recording/phasor.h"

namespace {

QChar PhaseLetter(int phase) { return QChar(char16_t(u'A' + phase)); }

// Phase 0..2 of a channel by its phase field ("A", "b", "L2", the Cyrillic
// А, В, С that look alike), or by the last letter of its name ("UA", "IB",
// "IL3") when the phase field says nothing; -1 when neither does.
int ChannelPhase(const AnalogChannel& ch) {
  // Only the last character counts, so "L2" gives 1 and "UA" gives 0. The text must already be in
  // upper case.
  const auto letter = [](const QString& t) {
    if (t.isEmpty()) return -1;
    const QChar c = t.back();
    if (c == u'A' || c == u'А' || c == u'R' || c == u'1') return 0;
    if (c == u'B' || c == u'В' || c == u'S' || c == u'2') return 1;
    if (c == u'C' || c == u'С' || c == u'T' || c == u'3') return 2;
    return -1;
  };
  const QString ph = ch.phase.trimmed().toUpper();
  // A longer phase field, such as "AB", names no single phase and leaves the decision to the
  // channel's name.
  if (ph.size() == 1 || (ph.size() == 2 && ph[0] == u'L')) {
    const int p = letter(ph);
    // N and G end the search with -1: a neutral channel whose name happens to end in a phase
    // letter must not pass for that phase.
    if (p >= 0 || ph == QLatin1String("N") || ph == QLatin1String("G")) return p;
  }
  const QString id = ch.id.trimmed().toUpper();
  // Without this test a name such as "3I0 A" would count as phase A.
  if (id.contains(QLatin1String("3I0"))) return -1;
  return letter(id);
}

// A name ending in N or 0 is enough here, so GuessLoopChannels asks this only of current channels
// for which ChannelPhase found no phase.
bool IsResidual(const AnalogChannel& ch) {
  const QString ph = ch.phase.trimmed().toUpper();
  const QString id = ch.id.trimmed().toUpper();
  return ph == QLatin1String("N") || ph == QLatin1String("G") || id.contains(QLatin1String("3I0")) ||
         id.endsWith(u'N') || id.endsWith(u'0');
}

QString BaseUnit(const AnalogChannel& ch) {
  QString u = ch.unit.trimmed();
  // A factor other than 1 means the first character is a prefix; the length test keeps a
  // one-letter unit whole.
  if (u.size() >= 2 && UnitPrefixFactor(u) != 1.0) u.remove(0, 1);
  return u.toUpper();
}

}  // namespace

QString RecordingLoopName(RecordingLoop loop) {
  static const char* const names[] = {"AN", "BN", "CN", "AB", "BC", "CA"};
  return QLatin1String(names[int(loop)]);
}

bool IsCurrentChannel(const AnalogChannel& ch) {
  const QString u = BaseUnit(ch);
  // The second literal is the Cyrillic letter, which looks the same but compares unequal to the
  // Latin one.
  return u == QLatin1String("A") || u == QStringLiteral("А");
}

bool IsVoltageChannel(const AnalogChannel& ch) {
  const QString u = BaseUnit(ch);
  return u == QLatin1String("V") || u == QStringLiteral("В");
}

LoopChannels GuessLoopChannels(const Recording& rec) {
  LoopChannels c;
  for (int i = 0; i < int(rec.analog.size()); ++i) {
    const AnalogChannel& ch = rec.analog[std::size_t(i)];
    const bool current = IsCurrentChannel(ch);
    if (!current && !IsVoltageChannel(ch)) continue;
    const int phase = ChannelPhase(ch);
    if (phase >= 0) {
      auto& slot = current ? c.current[std::size_t(phase)] : c.voltage[std::size_t(phase)];
      // The first matching channel in file order keeps the slot; later ones of the same phase are
      // passed over.
      if (slot < 0) slot = i;
    } else if (current && c.residual < 0 && IsResidual(ch)) {
      c.residual = i;
    }
  }
  return c;
}

namespace {

// Multiplier from a channel's file values to amperes or volts on the chosen side.
double SideFactor(const AnalogChannel& ch, const TrajectoryOptions& o) {
  const double ratioOverride = IsCurrentChannel(ch) ? o.ctRatio : o.vtRatio;
  const double ratio = ratioOverride > 0 ? ratioOverride : ch.primary / ch.secondary;
  double f = UnitPrefixFactor(ch.unit);
  // The ratio enters only when the file's side and the chosen side differ. With 600/5 it is 120: 2
  // A secondary becomes 240 A primary, and 240 A primary becomes 2 A secondary.
  if (o.primary && !ch.primarySide) f *= ratio;
  if (!o.primary && ch.primarySide) f /= ratio;
  return f;
}

}  // namespace

double DefaultThreshold(const Recording& rec, const TrajectoryOptions& o) {
  constexpr double kShare = 0.05;
  for (int i : o.channels.current) {
    if (i < 0 || i >= int(rec.analog.size())) continue;
    const AnalogChannel& ch = rec.analog[std::size_t(i)];
    // The first phase current with a rating decides. For 600/5 the result is 0.05 * 5 = 0.25 A
    // secondary, or 0.25 * 120 = 30 A primary.
    if ((ch.secondary == 1.0 || ch.secondary == 5.0) && ch.primary > ch.secondary) {
      const double ratio = o.ctRatio > 0 ? o.ctRatio : ch.primary / ch.secondary;
      return kShare * ch.secondary * (o.primary ? ratio : 1.0);
    }
  }
  double largest = 0.0;
  for (int i : o.channels.current) {
    if (i < 0 || i >= int(rec.analog.size())) continue;
    const AnalogChannel& ch = rec.analog[std::size_t(i)];
    const double f = SideFactor(ch, o);
    for (double v : ch.values)
      if (std::isfinite(v)) largest = std::max(largest, std::abs(v * f));
  }
  // The largest sample is a peak, so it is divided by the square root of 2 to give the effective
  // value of a sine: a peak of 100 A yields about 3.5 A. Without usable samples the threshold is
  // 0.
  return kShare * largest / std::numbers::sqrt2;
}

bool BuildTrajectories(const Recording& rec, const TrajectoryOptions& o, std::vector<LoopTrajectory>& out,
                       QString& fault) {
  const double f = o.frequency > 0 ? o.frequency : rec.lineFrequency;
  // Written as a negation so that a NaN frequency is refused too.
  if (!(f > 0)) {
    fault = QStringLiteral("В осциллограмме «%1» не задана частота сети.").arg(rec.fileName);
    return false;
  }
  const int na = int(rec.analog.size());
  const auto valid = [&](int i) { return i >= 0 && i < na; };
  bool needPhase[3] = {false, false, false};
  bool needResidual = false;
  for (RecordingLoop loop : o.loops) {
    const int l = int(loop);
    if (l < 3) {
      needPhase[l] = true;
      needResidual = true;
    } else {
      // The phases follow from the enum value: AB (3) needs 0 and 1, BC (4) needs 1 and 2, CA (5)
      // needs 2 and, through the modulo, 0.
      needPhase[l - 3] = true;
      needPhase[(l - 2) % 3] = true;
    }
  }
  for (int p = 0; p < 3; ++p) {
    if (!needPhase[p]) continue;
    if (!valid(o.channels.voltage[std::size_t(p)]) || !valid(o.channels.current[std::size_t(p)])) {
      fault = QStringLiteral("Не выбраны напряжение и ток фазы %1.").arg(PhaseLetter(p));
      return false;
    }
  }
  const bool measuredResidual = valid(o.channels.residual);
  // One earth loop alone then needs all three phase currents, since their sum stands in for 3I0.
  if (needResidual && !measuredResidual)
    for (int p = 0; p < 3; ++p)
      if (!valid(o.channels.current[std::size_t(p)])) {
        fault = QStringLiteral("Нет канала 3I0, а сумма фазных токов требует тока фазы %1.").arg(PhaseLetter(p));
        return false;
      }
  const PhasorBasis basis = MakePhasorBasis(rec, f);
  DcFilter currentDc{o.dc, 0.0};
  if (o.dc == DcRemoval::Mimic || o.dc == DcRemoval::Fit) {
    const double angle = o.lineAngleDeg * std::numbers::pi / 180.0;
    // Both ends are excluded: the tangent is 0 at 0° and grows without bound towards 90°. The
    // default angle of 0 is therefore refused with these two filters.
    if (!(o.lineAngleDeg > 0 && o.lineAngleDeg < 90)) {
      fault = QStringLiteral("Угол линии для фильтра апериодической составляющей должен быть больше 0 и меньше 90°.");
      return false;
    }
    // For 45° at 50 Hz this is 1 / 314.16, about 3.2 ms.
    currentDc.tau = std::tan(angle) / (2 * std::numbers::pi * f);
  }
  const DcFilter voltageDc = o.dc == DcRemoval::Mimic ? DcFilter{} : currentDc;
  const auto phasors = [&](int i) {
    const AnalogChannel& ch = rec.analog[std::size_t(i)];
    std::vector<Phasor> p = CyclePhasors(rec, basis, ch.values, ch.skew, IsCurrentChannel(ch) ? currentDc : voltageDc);
    const double k = SideFactor(ch, o);
    for (Phasor& x : p) x *= k;
    return p;
  };
  std::array<std::vector<Phasor>, 3> u, i;
  for (int p = 0; p < 3; ++p) {
    // A phase outside the requested loops still needs its current when the residual is summed.
    // Vectors left empty here are not indexed later.
    const bool needed = needPhase[p] || (needResidual && !measuredResidual);
    if (needPhase[p]) u[std::size_t(p)] = phasors(o.channels.voltage[std::size_t(p)]);
    if (needed) i[std::size_t(p)] = phasors(o.channels.current[std::size_t(p)]);
  }
  std::vector<Phasor> residual;
  if (needResidual) {
    if (measuredResidual) {
      residual = phasors(o.channels.residual);
    } else {
      residual.resize(rec.times.size());
      for (std::size_t k = 0; k < residual.size(); ++k) residual[k] = i[0][k] + i[1][k] + i[2][k];
    }
  }
  const Phasor k0 = std::polar(o.k0Magnitude, o.k0AngleDeg * std::numbers::pi / 180.0);
  // A negative threshold acts as 0.
  const double least = std::max(o.threshold, 0.0);
  std::vector<LoopTrajectory> result;
  for (RecordingLoop loop : o.loops) {
    LoopTrajectory t;
    t.loop = loop;
    const int l = int(loop);
    for (std::size_t k = 0; k < rec.times.size(); ++k) {
      Phasor uz, iz;
      if (l < 3) {
        const Phasor& ip = i[std::size_t(l)][k];
        // The threshold applies to the phase current itself, before the k0 term is added, so a
        // large residual current cannot bring in a point of an unloaded phase.
        if (!IsPhasor(ip) || std::abs(ip) < least) continue;
        uz = u[std::size_t(l)][k];
        iz = ip + k0 * residual[k];
      } else {
        const std::size_t p1 = std::size_t(l - 3), p2 = std::size_t((l - 2) % 3);
        const Phasor& i1 = i[p1][k];
        const Phasor& i2 = i[p2][k];
        if (!IsPhasor(i1) || !IsPhasor(i2) || std::abs(i1) < least || std::abs(i2) < least) continue;
        uz = u[p1][k] - u[p2][k];
        iz = i1 - i2;
      }
      // The voltages and the residual have not been tested until now. Two phase currents above the
      // threshold can still be equal, which makes their difference zero.
      if (!IsPhasor(uz) || !IsPhasor(iz) || std::abs(iz) == 0.0) continue;
      const Phasor z = uz / iz;
      if (!std::isfinite(z.real()) || !std::isfinite(z.imag())) continue;
      t.points.push_back({rec.times[k], z.real(), z.imag()});
    }
    // A loop without a single point is kept as well, so the results match the requested loops in
    // number and order.
    result.push_back(std::move(t));
  }
  // The caller's vector is replaced only here; a refusal above leaves it as it was.
  out = std::move(result);
  return true;
}

Trajectory MakeModelTrajectory(const Recording& rec, const TrajectoryOptions& o, const LoopTrajectory& loop) {
  Trajectory t;
  t.Station = rec.station;
  t.Device = rec.device;
  t.FileName = rec.fileName;
  t.Loop = RecordingLoopName(loop.loop);
  t.Name = QFileInfo(rec.fileName).completeBaseName() + QLatin1Char(' ') + t.Loop;
  const auto name = [&](int i) {
    return i >= 0 && i < int(rec.analog.size()) ? rec.analog[std::size_t(i)].id : QString();
  };
  const int l = int(loop.loop);
  if (l < 3) {
    // The order is voltage, current, residual. ΣI marks a summed residual and is no channel name,
    // so RecordingMismatch skips it.
    t.Channels = {name(o.channels.voltage[std::size_t(l)]), name(o.channels.current[std::size_t(l)]),
                  o.channels.residual >= 0 ? name(o.channels.residual) : QStringLiteral("ΣI")};
    t.K0Magnitude = float(o.k0Magnitude);
    t.K0AngleDeg = float(o.k0AngleDeg);
  } else {
    const std::size_t p1 = std::size_t(l - 3), p2 = std::size_t((l - 2) % 3);
    t.Channels = {name(o.channels.voltage[p1]), name(o.channels.voltage[p2]), name(o.channels.current[p1]),
                  name(o.channels.current[p2])};
  }
  t.Primary = o.primary;
  t.Points.reserve(loop.points.size());
  for (const TrajectorySample& p : loop.points) {
    const TrajectoryPoint q{float(p.time * 1e3), float(p.r), float(p.x)};
    // Two samples closer than a float of milliseconds tells apart keep the first.
    if (!t.Points.empty() && !(q.TimeMs > t.Points.back().TimeMs)) continue;
    t.Points.push_back(q);
  }
  return t;
}

// Reports the first difference found, in the order station and device, channels, sample times. The
// impedances themselves are not compared.
QString RecordingMismatch(const Recording& rec, const Trajectory& t) {
  if (rec.station != t.Station || rec.device != t.Device)
    return QStringLiteral("в нём записаны подстанция «%1» и устройство «%2», а не «%3» и «%4»")
        .arg(rec.station, rec.device, t.Station, t.Device);
  for (const QString& name : t.Channels) {
    if (name == QStringLiteral("ΣI")) continue;
    const bool found = std::any_of(rec.analog.begin(), rec.analog.end(),
                                   [&](const AnalogChannel& ch) { return ch.id == name; });
    if (!found) return QStringLiteral("в нём нет канала «%1»").arg(name);
  }
  // Every point was taken at a sample: its time (float ms) is that of a
  // sample of the recording, within the rounding of the float.
  const std::vector<double>& times = rec.times;
  for (const TrajectoryPoint& p : t.Points) {
    const double ms = double(p.TimeMs);
    // The relative part covers the rounding of a float, the constant part times near zero: at 200
    // ms the tolerance is 0.0002 + 0.0001 = 0.0003 ms.
    const double tolerance = 1e-6 * std::abs(ms) + 1e-4;
    // The search needs ascending times. It finds the first sample not earlier than the tolerance
    // allows; if that one lies too far off, the later ones do too.
    const auto it = std::lower_bound(times.begin(), times.end(), (ms - tolerance) * 1e-3);
    if (it == times.end() || std::abs(*it * 1e3 - ms) > tolerance)
      return QStringLiteral("в нём нет отсчёта в %1 мс, где у траектории точка").arg(ms, 0, 'g', 9);
  }
  return {};
}
