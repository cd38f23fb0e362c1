/*
 * Builds the bytes of a recording from fields that a test fills in first: Cfg gives the
 * configuration text, Dat the samples, and Cff calls both and joins them under section headings.
 * The methods are const and read the same fields, so the channel counts in the configuration match
 * the columns in the data. The sample count comes from the first analog channel, so the other
 * channels must hold at least as many values.
 */
#pragma once
// Writes recordings in the common format for the tests: the configuration
// and data of any revision and data type, or the single file, from values
// given as the stored integers (or floats for FLOAT32); NaN stands for a
// missing sample and is written as the format's marker.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

struct TestAnalog {
  QString id, phase, unit;
  // These go only into the configuration; raw is written unscaled, and a reader gets the value as
  // a * raw + b.
  double a = 1.0, b = 0.0, skew = 0.0;
  double primary = 1.0, secondary = 1.0;
  char side = 'P';
  std::vector<double> raw;
};

struct TestRecording {
  QByteArray station = "Подстанция", device = "Регистратор";
  int revision = 2013;
  QByteArray type = "ASCII";
  QByteArray frequency = "50";
  // (samp, endsamp); empty: "0" rates and time stamps only
  std::vector<std::pair<double, qint64>> rates;
  QByteArray start = "24/12/2026,10:00:00.000000";
  QByteArray trigger = "24/12/2026,10:00:00.100000";
  QByteArray timeMult = "1";
  std::vector<TestAnalog> analog;
  std::vector<std::vector<int>> digital;
  std::vector<double> stamps;  // one per sample; NaN: missing

  qsizetype Samples() const { return analog.empty() ? qsizetype(stamps.size()) : qsizetype(analog[0].raw.size()); }

  QByteArray Cfg() const {
    QByteArray s;
    const auto num = [](double v) { return QByteArray::number(v, 'g', 15); };
    s += station + ',' + device;
    // Revision 1991 has no year here, and below it lacks the ratio and side of an analog line, two
    // fields of a digital line, and the time multiplier.
    if (revision != 1991) s += ',' + QByteArray::number(revision);
    s += "\r\n";
    // Three analog and 17 digital channels give 20,3A,17D.
    s += QByteArray::number(analog.size() + digital.size()) + ',' + QByteArray::number(analog.size()) + "A," +
         QByteArray::number(digital.size()) + "D\r\n";
    for (std::size_t i = 0; i < analog.size(); ++i) {
      const TestAnalog& c = analog[i];
      s += QByteArray::number(i + 1) + ',' + c.id.toUtf8() + ',' + c.phase.toUtf8() + ",line," + c.unit.toUtf8() +
           ',' + num(c.a) + ',' + num(c.b) + ',' + num(c.skew) + ",-32767,32767";
      if (revision != 1991) s += ',' + num(c.primary) + ',' + num(c.secondary) + ',' + c.side;
      s += "\r\n";
    }
    for (std::size_t i = 0; i < digital.size(); ++i) {
      s += QByteArray::number(i + 1) + ",D" + QByteArray::number(i + 1);
      if (revision != 1991) s += ",,";
      s += ",0\r\n";
    }
    s += frequency + "\r\n";
    if (rates.empty()) {
      s += "0\r\n";
      if (revision != 1991) s += "0," + QByteArray::number(Samples()) + "\r\n";
    } else {
      s += QByteArray::number(rates.size()) + "\r\n";
      for (const auto& [samp, end] : rates) s += num(samp) + ',' + QByteArray::number(end) + "\r\n";
    }
    s += start + "\r\n" + trigger + "\r\n" + type + "\r\n";
    if (revision != 1991) s += timeMult + "\r\n";
    if (revision == 2013) s += "+3h00,+3h00\r\n0,0\r\n";
    return s;
  }

  QByteArray Dat() const {
    QByteArray d;
    const qsizetype n = Samples();
    if (type == "ASCII") {
      for (qsizetype k = 0; k < n; ++k) {
        d += QByteArray::number(k + 1) + ',';
        // Samples beyond the end of stamps get their zero-based index as the time stamp.
        const double st = k < qsizetype(stamps.size()) ? stamps[std::size_t(k)] : double(k);
        if (!std::isnan(st)) d += QByteArray::number(qint64(st));
        for (const TestAnalog& c : analog) {
          const double v = c.raw[std::size_t(k)];
          d += ',';
          // A missing value is an empty field in 2013 and 99999 before; nine digits are enough to
          // restore any 32-bit float.
          d += std::isnan(v) ? (revision == 2013 ? QByteArray() : QByteArray("99999")) : QByteArray::number(v, 'g', 9);
        }
        for (const auto& ch : digital) d += ',' + QByteArray::number(ch[std::size_t(k)]);
        d += "\r\n";
      }
      return d;
    }
    const auto put = [&d](const void* p, std::size_t size) { d.append(static_cast<const char*>(p), qsizetype(size)); };
    for (qsizetype k = 0; k < n; ++k) {
      const std::uint32_t number = std::uint32_t(k + 1);
      const double st = k < qsizetype(stamps.size()) ? stamps[std::size_t(k)] : double(k);
      const std::uint32_t stamp = std::isnan(st) ? 0xFFFFFFFFu : std::uint32_t(st);
      put(&number, 4);
      put(&stamp, 4);
      for (const TestAnalog& c : analog) {
        const double v = c.raw[std::size_t(k)];
        if (type == "BINARY") {
          // The marker -32768 lies just outside the declared range of -32767 to 32767, so no value
          // within that range can be mistaken for it.
          const std::int16_t x = std::isnan(v) ? std::int16_t(-32768) : std::int16_t(std::lround(v));
          put(&x, 2);
        } else if (type == "BINARY32") {
          const std::int32_t x = std::isnan(v) ? std::int32_t(0x80000000u) : std::int32_t(std::llround(v));
          put(&x, 4);
        } else {
          // NaN passes through the cast and is its own marker.
          const float x = float(v);
          put(&x, 4);
        }
      }
      // Rounds up to whole 16-bit words: 17 channels give (17 + 15) / 16 = 2 words, with channel
      // index 16 in bit 0 of the second.
      for (std::size_t w = 0; w < (digital.size() + 15) / 16; ++w) {
        std::uint16_t word = 0;
        for (std::size_t b = 0; b < 16 && w * 16 + b < digital.size(); ++b)
          if (digital[w * 16 + b][std::size_t(k)]) word = std::uint16_t(word | (1u << b));
        put(&word, 2);
      }
    }
    return d;
  }

  QByteArray Cff() const {
    QByteArray s = "--- file type: CFG ---\r\n" + Cfg() + "--- file type: INF ---\r\n--- file type: HDR ---\r\n";
    const QByteArray dat = Dat();
    // ASCII rows already end in a line break and need no size. The size in a binary heading counts
    // the data alone, not the line break added after it.
    if (type == "ASCII")
      s += "--- file type: DAT ASCII ---\r\n" + dat;
    else
      s += "--- file type: DAT " + type + ": " + QByteArray::number(dat.size()) + " ---\r\n" + dat + "\r\n";
    return s;
  }
};
