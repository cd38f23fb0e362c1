#pragma once
// A recording in the IEEE C37.111 common format for transient data: the
// configuration (.cfg) with its data (.dat), or the single-file form (.cff)
// of the 2013 revision. The reader takes revisions 1991, 1999 and 2013 and
// the data types ASCII, BINARY, BINARY32 and FLOAT32. A file it cannot read
// is refused with a message naming the file, the line or sample, and the
// fault; the recording passed in is then left as it was.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// A point in time of the configuration: the Julian day and the nanoseconds
// since midnight, kept apart so that differences stay exact to the
// nanosecond.
struct ComtradeStamp {
  qint64 julianDay = 0;
  qint64 nanoOfDay = 0;
  int fractionDigits = 6;  // 9 when the stamp has nanosecond resolution
  QString text;            // as written, "dd/mm/yyyy,hh:mm:ss.ssssss"
};

struct AnalogChannel {
  int number = 0;    // An as written
  QString id;        // ch_id
  QString phase;     // ph
  QString circuit;   // ccbm
  QString unit;      // uu as written ("kV", "A" ...)
  double a = 1.0;
  double b = 0.0;
  double skew = 0.0;  // seconds the channel's sample lags the sample time
  double min = 0.0;
  double max = 0.0;
  double primary = 1.0;    // primary factor of the transformer
  double secondary = 1.0;  // secondary factor
  bool primarySide = true;  // values a·x + b are primary (P) or secondary (S)
  // a·x + b for every sample, in `unit` on the side `primarySide` says; NaN
  // where the sample is missing.
  std::vector<double> values;

  // Multiplier from the file's values to primary and to secondary values.
  double ToPrimary() const { return primarySide ? 1.0 : primary / secondary; }
  double ToSecondary() const { return primarySide ? secondary / primary : 1.0; }
};

struct DigitalChannel {
  int number = 0;
  QString id;
  QString phase;
  QString circuit;
  int normal = 0;
  std::vector<std::uint8_t> values;
};

// A stretch of samples taken at one rate: samples [first, first + count).
struct SampleSegment {
  qsizetype first = 0;
  qsizetype count = 0;
  double rate = 0.0;  // Hz
};

struct Recording {
  QString fileName;  // the configuration or single file as opened
  QString station;
  QString device;
  int revision = 1991;
  double lineFrequency = 50.0;
  std::vector<double> declaredRates;  // samp of each rate line (0: stamps time the samples)
  std::vector<qint64> declaredEnds;   // endsamp of each rate line
  ComtradeStamp start;                // time of the first sample
  ComtradeStamp trigger;
  QString dataType;  // ASCII, BINARY, BINARY32 or FLOAT32
  double timeMult = 1.0;
  QString timeCode;   // 2013: offset of the recorder's time from UTC
  QString localCode;  // 2013: offset of local time from UTC
  QString timeQuality;
  int leapSecond = 0;
  std::vector<AnalogChannel> analog;
  std::vector<DigitalChannel> digital;
  // Time of every sample from the trigger, seconds.
  std::vector<double> times;
  // Stretches of one sampling rate; with stamps only, one stretch at the
  // mean rate.
  std::vector<SampleSegment> segments;

  qsizetype SampleCount() const { return qsizetype(times.size()); }
  // Seconds from the first sample to the trigger.
  double TriggerOffset() const;
};

// Reads `path`: a .cfg (the .dat beside it is read too) or a .cff.
bool ReadComtrade(const QString& path, Recording& rec, QString& fault);

// The same from bytes already read; the names go into the messages.
bool ParseComtrade(const QByteArray& cfg, const QByteArray& dat, const QString& cfgName,
                   const QString& datName, Recording& rec, QString& fault);
bool ParseComtradeCff(const QByteArray& cff, const QString& name, Recording& rec, QString& fault);

// Seconds from `from` to `to`.
double StampDifference(const ComtradeStamp& from, const ComtradeStamp& to);

// Multiplier of a unit's prefix to the base unit: "kV" 1000, "mA" 0.001,
// "V" 1.
double UnitPrefixFactor(const QString& unit);
