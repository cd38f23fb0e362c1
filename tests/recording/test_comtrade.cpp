// The recording reader: the files of other tools, every revision and data
// type written here and read back value for value, the texts' code pages,
// and a table of damaged files, each refused with the file, the line or
// sample and the fault named.

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "recording/comtrade.h"
#include "recording/textcodec.h"
#include "comtradewriter.h"

namespace {

// MOVAREX_TEST_DATA has to be a string literal supplied by the build, because it is joined to the
// next literal at compile time.
QString Data(const char* name) { return QStringLiteral(MOVAREX_TEST_DATA "/comtrade/") + QLatin1String(name); }

// Three analog channels (a voltage on the primary side, a current on the
// secondary side with a skew, one more with an offset b) and 17 digital
// channels, so that the binary forms need two status words; two sampling
// rates; one missing sample in the current.
TestRecording Sample(int revision, const QByteArray& type) {
  TestRecording r;
  r.revision = revision;
  r.type = type;
  // The 1991 form puts the month first and has a two-digit year. In both forms the trigger comes
  // 2.5 ms after the start.
  if (revision == 1991) {
    r.start = "12/24/26,10:00:00.000000";
    r.trigger = "12/24/26,10:00:00.002500";
  } else {
    r.start = "24/12/2026,10:00:00.000000";
    r.trigger = "24/12/2026,10:00:00.002500";
  }
  // Each pair ends at a sample number counted from 1 and included: samples 1 to 6 run at 1000 Hz,
  // 7 to 10 at 2000 Hz.
  r.rates = {{1000.0, 6}, {2000.0, 10}};
  // FLOAT32 gets fractional values, which would show a reader that treats the stored words as
  // integers. The fractions are multiples of 1/8, so a 32-bit float holds them exactly.
  const bool fl = type == "FLOAT32";
  TestAnalog u{QStringLiteral("UA"), QStringLiteral("A"), QStringLiteral("kV"), 0.01, 0.5, 0.0, 110.0, 0.1, 'P', {}};
  TestAnalog i{QStringLiteral("IA"), QStringLiteral("A"), QStringLiteral("A"), 0.001, 0.0, 100.0, 600.0, 5.0, 'S', {}};
  TestAnalog x{QStringLiteral("X"), QString(), QStringLiteral("V"), 2.0, -3.0, 0.0, 1.0, 1.0, 'P', {}};
  for (int k = 0; k < 10; ++k) {
    u.raw.push_back(fl ? 1000.25 * k - 3000.5 : 1000.0 * k - 3000.0);
    // Sample index 4 is the missing one. The comparison counts as 1 or 0, so only BINARY32 is
    // shifted by 20000: at k = 2 it stores 19986, the other integer forms -14.
    i.raw.push_back(k == 4 ? std::nan("") : (fl ? -7.125 * k : -7.0 * k + 20000.0 * (type == "BINARY32")));
    x.raw.push_back(k % 3);
  }
  r.analog = {u, i, x};
  // Only the first and the last channel change. Index 16 is alone in the second status word, and
  // the channels between stay 0, so a bit read from the wrong place shows up.
  r.digital.assign(17, std::vector<int>(10, 0));
  for (int k = 0; k < 10; ++k) {
    r.digital[0][std::size_t(k)] = k % 2;
    r.digital[16][std::size_t(k)] = k >= 7;
  }
  return r;
}

// Writes the bytes to path, replacing what the file held, and returns true only if it opened and
// took them all. The file closes on return, so a reader called next sees the full content.
bool ReadBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace

// Covers the reader in three ways: stored sample files checked against known numbers, recordings
// built by Sample and read back, and the same recordings damaged in one place. Qt Test runs a slot
// once per row of the slot with the same name and the ending _data, and each run builds its own
// recording.
class TestComtrade : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The same recording as a pair of files and as a single file has to pass the same checks.
  void sharedAsciiAndSingleFile() {
    Recording cfg, cff;
    QString fault;
    QVERIFY2(ReadComtrade(Data("sample_ascii.cfg"), cfg, fault), qPrintable(fault));
    QVERIFY2(ReadComtrade(Data("sample_ascii.cff"), cff, fault), qPrintable(fault));
    for (const Recording* r : {&cfg, &cff}) {
      QCOMPARE(r->station, QStringLiteral("SMARTSTATION"));
      QCOMPARE(r->device, QStringLiteral("IED123"));
      QCOMPARE(r->revision, 2013);
      QCOMPARE(r->lineFrequency, 60.0);
      QCOMPARE(r->analog.size(), std::size_t(4));
      QCOMPARE(r->digital.size(), std::size_t(4));
      QCOMPARE(r->SampleCount(), qsizetype(40));
      QCOMPARE(r->dataType, QStringLiteral("ASCII"));
      QCOMPARE(r->timeCode, QStringLiteral("-5h30"));
      QCOMPARE(r->timeQuality, QStringLiteral("B"));
      QCOMPARE(r->leapSecond, 3);
      const AnalogChannel& ia = r->analog[0];
      QCOMPARE(ia.id, QStringLiteral("IA"));
      QCOMPARE(ia.unit, QStringLiteral("A"));
      QVERIFY(!ia.primarySide);
      QCOMPARE(ia.ToPrimary(), 933.0);
      // first row: 1,72500,-83,68,7,-8,0,0,0,0
      QCOMPARE(ia.values[0], 0.1138916015625 * -83 + 0.05694580078125);
      // The row holds number, stamp, four analog and four digital fields, so -8 belongs to the
      // fourth analog channel: 0.1138916015625 * -8 + 0.05694580078125 = -0.85418701171875.
      QCOMPARE(r->analog[3].values[0], 0.1138916015625 * -8 + 0.05694580078125);
      // 51N rises at the 11th row, 51A and 51B at the 14th
      QCOMPARE(int(r->digital[3].values[9]), 0);
      QCOMPARE(int(r->digital[3].values[10]), 1);
      QCOMPARE(int(r->digital[0].values[13]), 1);
      // 1200 Hz from the start; the trigger 3.250 ms after it
      QVERIFY(qAbs(r->TriggerOffset() - 0.00325) < 1e-12);
      QVERIFY(qAbs(r->times[0] + 0.00325) < 1e-12);
      // Times count from the trigger, so the first is negative. The last is 39 steps of 1/1200 s,
      // 0.0325 s, less 0.00325 s, which makes 0.02925 s.
      QVERIFY(qAbs(r->times[39] - (39.0 / 1200.0 - 0.00325)) < 1e-12);
    }
    QCOMPARE(cff.analog[2].values, cfg.analog[2].values);
  }

  void sharedBinary() {
    Recording r;
    QString fault;
    QVERIFY2(ReadComtrade(Data("sample_bin.cfg"), r, fault), qPrintable(fault));
    QCOMPARE(r.revision, 1999);
    QCOMPARE(r.dataType, QStringLiteral("BINARY"));
    QCOMPARE(r.analog.size(), std::size_t(4));
    // Sixteen channels fill exactly one status word, the edge at which no second word may be read.
    QCOMPARE(r.digital.size(), std::size_t(16));
    QCOMPARE(r.SampleCount(), qsizetype(5));
    QCOMPARE(r.analog[0].unit, QStringLiteral("kV"));
    QCOMPARE(r.analog[0].primary, 120.0);
    QVERIFY(r.analog[0].primarySide);
    // the stored words of the first and last records
    QCOMPARE(r.analog[0].values[0], 0.000361849 * -24979);
    QCOMPARE(r.analog[3].values[0], 0.000016493 * 12313);
    QCOMPARE(r.analog[2].values[4], 0.000371569 * 28109);
    // The difference of two times cancels the trigger offset and leaves one sampling step.
    QVERIFY(qAbs(r.times[1] - r.times[0] - 1.0 / 15360.0) < 1e-12);
  }

  void everyRevisionAndType_data() {
    QTest::addColumn<int>("revision");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("single");
    QTest::newRow("1991 ASCII") << 1991 << QByteArray("ASCII") << false;
    QTest::newRow("1991 BINARY") << 1991 << QByteArray("BINARY") << false;
    // The 32-bit types are tested from 1999 on and the single file for 2013 only, which gives 14
    // rows with the two above.
    for (const char* t : {"ASCII", "BINARY", "BINARY32", "FLOAT32"}) {
      QTest::newRow(qPrintable(QStringLiteral("1999 %1").arg(QLatin1String(t)))) << 1999 << QByteArray(t) << false;
      QTest::newRow(qPrintable(QStringLiteral("2013 %1").arg(QLatin1String(t)))) << 2013 << QByteArray(t) << false;
      QTest::newRow(qPrintable(QStringLiteral("2013 %1 cff").arg(QLatin1String(t)))) << 2013 << QByteArray(t) << true;
    }
  }
  void everyRevisionAndType() {
    QFETCH(int, revision);
    QFETCH(QByteArray, type);
    QFETCH(bool, single);
    const TestRecording w = Sample(revision, type);
    Recording r;
    QString fault;
    // Both parsers work on bytes in memory, so the names need not exist on disk.
    const bool ok = single ? ParseComtradeCff(w.Cff(), QStringLiteral("x.cff"), r, fault)
                           : ParseComtrade(w.Cfg(), w.Dat(), QStringLiteral("x.cfg"), QStringLiteral("x.dat"), r, fault);
    QVERIFY2(ok, qPrintable(fault));
    QCOMPARE(r.revision, revision);
    QCOMPARE(r.dataType, QString::fromLatin1(type));
    QCOMPARE(r.station, QStringLiteral("Подстанция"));
    QCOMPARE(r.SampleCount(), qsizetype(10));
    QCOMPARE(r.analog.size(), std::size_t(3));
    for (std::size_t c = 0; c < 3; ++c)
      for (std::size_t k = 0; k < 10; ++k) {
        const TestAnalog& a = w.analog[c];
        const double raw = a.raw[k];
        const double got = r.analog[c].values[k];
        // NaN is not equal to itself, so the missing sample needs its own check.
        if (std::isnan(raw)) {
          QVERIFY2(std::isnan(got), qPrintable(QStringLiteral("channel %1 sample %2").arg(c).arg(k)));
        } else {
          // A FLOAT32 file holds the value after narrowing, so the expected value is narrowed too.
          // Example for the first voltage sample in BINARY: 0.01 * -3000 + 0.5 = -29.5.
          const double stored = type == "FLOAT32" ? double(float(raw)) : raw;
          QCOMPARE(got, a.a * stored + a.b);
        }
      }
    const AnalogChannel& i = r.analog[1];
    // The file gives the skew as 100 microseconds, the recording holds seconds.
    QCOMPARE(i.skew, 100e-6);
    // A 1991 file carries no ratio or side, so the reader has to fall back to primary and a factor
    // of 1. Later files give 600 / 5 = 120 for this current.
    if (revision == 1991) {
      QVERIFY(i.primarySide);
      QCOMPARE(i.ToPrimary(), 1.0);
    } else {
      QVERIFY(!i.primarySide);
      QCOMPARE(i.ToPrimary(), 120.0);
      QCOMPARE(r.analog[0].ToSecondary(), 0.1 / 110.0);
    }
    QCOMPARE(r.digital.size(), std::size_t(17));
    for (std::size_t k = 0; k < 10; ++k) {
      QCOMPARE(int(r.digital[0].values[k]), int(k % 2));
      QCOMPARE(int(r.digital[16].values[k]), int(k >= 7));
      QCOMPARE(int(r.digital[5].values[k]), 0);
    }
    // 1 ms steps through the sixth sample, then 0.5 ms; the trigger 2.5 ms in
    const double expected[] = {0, 1, 2, 3, 4, 5, 5.5, 6, 6.5, 7};
    // Relative to the trigger the samples run from -2.5 ms at index 0 to 4.5 ms at index 9.
    for (std::size_t k = 0; k < 10; ++k) QVERIFY(qAbs(r.times[k] - (expected[k] - 2.5) * 1e-3) < 1e-12);
    QCOMPARE(r.segments.size(), std::size_t(2));
    // The first segment ends at sample number 6, which is index 5, so the second starts at index
    // 6.
    QCOMPARE(r.segments[1].first, qsizetype(6));
    QCOMPARE(r.segments[1].rate, 2000.0);
  }

  // Without a sampling rate the time stamps time the samples: microseconds,
  // or nanoseconds when the start time has nine decimals, times timemult.
  void timeStamps_data() {
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<double>("unit");
    // The unit is the seconds in one count of the stamp: the multiplier 2 times one microsecond,
    // or one nanosecond in the last row.
    QTest::newRow("ASCII us") << QByteArray("ASCII") << QByteArray("24/12/2026,10:00:00.000000") << 2e-6;
    QTest::newRow("BINARY us") << QByteArray("BINARY") << QByteArray("24/12/2026,10:00:00.000000") << 2e-6;
    QTest::newRow("FLOAT32 ns") << QByteArray("FLOAT32") << QByteArray("24/12/2026,10:00:00.000000000") << 2e-9;
  }
  void timeStamps() {
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, start);
    QFETCH(double, unit);
    TestRecording w = Sample(2013, type);
    w.rates.clear();
    w.start = start;
    // With the trigger equal to the start, the times are the stamps times the unit: stamp 250
    // gives 500 microseconds. The trigger keeps six decimals in the nanosecond row as well, so the
    // start alone selects the unit.
    w.trigger = "24/12/2026,10:00:00.000000";
    w.timeMult = "2";
    // The gaps are uneven so that evenly spaced times could not pass.
    w.stamps = {0, 100, 250, 300, 1000, 1001, 1500, 2000, 4000, 4100};
    Recording r;
    QString fault;
    QVERIFY2(ParseComtrade(w.Cfg(), w.Dat(), QStringLiteral("t.cfg"), QStringLiteral("t.dat"), r, fault),
             qPrintable(fault));
    for (std::size_t k = 0; k < 10; ++k) QVERIFY(qAbs(r.times[k] - w.stamps[k] * unit) < 1e-15);
    QCOMPARE(r.segments.size(), std::size_t(1));
  }

  // Each time is counted from its segment's start: summed step by step,
  // 40 000 steps of 1/4000 s would miss k/4000 by rounding.
  void timesDoNotDrift() {
    TestRecording w = Sample(2013, "BINARY");
    const int n = 40000;
    w.rates = {{4000.0, 20000}, {2000.0, n}};
    // Every channel needs n values because the writer indexes them all by sample. This also
    // overwrites the missing sample.
    for (TestAnalog& a : w.analog) a.raw.assign(std::size_t(n), 1.0);
    w.digital.assign(17, std::vector<int>(std::size_t(n), 0));
    Recording r;
    QString fault;
    QVERIFY2(ParseComtrade(w.Cfg(), w.Dat(), QStringLiteral("d.cfg"), QStringLiteral("d.dat"), r, fault),
             qPrintable(fault));
    // Adding the offset back gives the time since the start, which can be compared with the plain
    // quotients.
    const double offset = r.TriggerOffset();
    QCOMPARE(r.times[19999] + offset, 19999.0 / 4000.0);
    // Index 19999 closes the first segment at 4.99975 s, and 20000 steps of 0.5 ms follow, which
    // gives 14.99975 s. Index 30000 below is 10001 steps past that point, at 10.00025 s.
    QCOMPARE(r.times[n - 1] + offset, 19999.0 / 4000.0 + 20000.0 / 2000.0);
    QCOMPARE(r.times[30000] + offset, 19999.0 / 4000.0 + 10001.0 / 2000.0);
  }

  // Forms other writers use: a comma after an analog line's last field, an
  // empty P/S flag (read as primary).
  void lenientAnalogLines() {
    const TestRecording w = Sample(1999, "ASCII");
    QByteArray cfg = w.Cfg();
    // A replacement that finds nothing changes nothing, so these patterns have to follow the
    // writer's number format, in which 600.0 appears as 600.
    cfg.replace(",600,5,S\r\n", ",600,5,\r\n");
    cfg.replace(",110,0.1,P\r\n", ",110,0.1,P,\r\n");
    Recording r;
    QString fault;
    QVERIFY2(ParseComtrade(cfg, w.Dat(), QStringLiteral("l.cfg"), QStringLiteral("l.dat"), r, fault), qPrintable(fault));
    QVERIFY(r.analog[1].primarySide);
    QCOMPARE(r.analog[0].primary, 110.0);
  }

  // The writer leaves the size out of an ASCII heading; here it is added with the exact length of
  // the rows, and the reader has to accept that form too.
  void asciiSectionWithSize() {
    const TestRecording w = Sample(2013, "ASCII");
    QByteArray cff = w.Cff();
    cff.replace("--- file type: DAT ASCII ---", "--- file type: DAT ASCII: " + QByteArray::number(w.Dat().size()) + " ---");
    Recording r;
    QString fault;
    QVERIFY2(ParseComtradeCff(cff, QStringLiteral("s.cff"), r, fault), qPrintable(fault));
    QCOMPARE(r.SampleCount(), qsizetype(10));
  }

  void codePages_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("UTF-8") << QByteArray("Подстанция Южная") << QStringLiteral("Подстанция Южная");
    // the same words in Windows-1251
    QTest::newRow("Windows-1251") << QByteArray("\xcf\xee\xe4\xf1\xf2\xe0\xed\xf6\xe8\xff \xde\xe6\xed\xe0\xff \xb9\xb8")
                                  << QStringLiteral("Подстанция Южная №ё");
    // The literal is split because the letter e is also a hex digit and would be read as part of
    // the escape before it. In Windows-1251 the bytes fc and df are letters as well, so the reader
    // has to tell the code pages apart by more than valid codes.
    QTest::newRow("ISO-8859-1") << QByteArray("M\xfcller Stra\xdf" "e") << QStringLiteral("Müller Straße");
    QTest::newRow("ASCII") << QByteArray("Station 1") << QStringLiteral("Station 1");
  }
  void codePages() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    TestRecording w = Sample(1999, "ASCII");
    // Only the station changes. The device name keeps the writer's bytes, so a row can mix
    // encodings, and the station must still come out right.
    w.station = bytes;
    Recording r;
    QString fault;
    QVERIFY2(ParseComtrade(w.Cfg(), w.Dat(), QStringLiteral("c.cfg"), QStringLiteral("c.dat"), r, fault),
             qPrintable(fault));
    QCOMPARE(r.station, text);
  }

  void readsFilesBeside() {
    QTemporaryDir dir;
    const TestRecording w = Sample(2013, "BINARY");
    // The extensions are in upper case, and the reader is given only the CFG path. It has to find
    // the DAT file beside it even where file names are case-sensitive.
    QVERIFY(ReadBytes(dir.filePath(QStringLiteral("rec.CFG")), w.Cfg()));
    QVERIFY(ReadBytes(dir.filePath(QStringLiteral("rec.DAT")), w.Dat()));
    Recording r;
    QString fault;
    QVERIFY2(ReadComtrade(dir.filePath(QStringLiteral("rec.CFG")), r, fault), qPrintable(fault));
    QCOMPARE(r.SampleCount(), qsizetype(10));
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("rec.DAT"))));
    QVERIFY(!ReadComtrade(dir.filePath(QStringLiteral("rec.CFG")), r, fault));
    QVERIFY2(fault.contains(QStringLiteral("«rec.CFG»")) && fault.contains(QStringLiteral("rec.dat")),
             qPrintable(fault));
  }

  // Each damaged file is refused with the file, the place and the fault,
  // and leaves the recording it was to fill as it was.
  void refusals_data() {
    // A row replaces the first match of from with to, in the data if inData is set, otherwise in
    // the configuration. The text <cut> in to drops everything from the match on, and an empty
    // from drops the last byte. The message must contain both place and fault.
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<bool>("inData");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("fault");
    const QByteArray a = "ASCII", b = "BINARY";
    // The expected line numbers follow from Sample: 1 station, 2 counts, 3 to 5 analog, 6 to 22
    // digital, 23 frequency, 24 to 26 rates, 27 start, 28 trigger, 29 type, 30 multiplier, 31 and
    // 32 time codes. Adding a channel there shifts the numbers after it.
    QTest::newRow("revision") << a << QByteArray(",2013\r\n") << QByteArray(",1995\r\n") << false
                              << "«m.cfg», строка 1" << "ревизия «1995»";
    QTest::newRow("channel total") << a << QByteArray("20,3A,17D") << QByteArray("21,3A,17D") << false
                                   << "«m.cfg», строка 2" << "всего каналов 21";
    QTest::newRow("count letter") << a << QByteArray(",3A,") << QByteArray(",3X,") << false
                                  << "«m.cfg», строка 2" << "буквой A";
    QTest::newRow("analog fields") << a << QByteArray(",-32767,32767,110,0.1,P") << QByteArray(",-32767,32767,110,0.1")
                                   << false << "«m.cfg», строка 3" << "полей 12";
    QTest::newRow("factor a") << a << QByteArray("kV,0.01,") << QByteArray("kV,x1,") << false
                              << "«m.cfg», строка 3" << "множитель a «x1»";
    QTest::newRow("side flag") << a << QByteArray("600,5,S") << QByteArray("600,5,Q") << false
                               << "«m.cfg», строка 4" << "признак стороны «Q»";
    QTest::newRow("negative factor") << a << QByteArray("600,5,S") << QByteArray("-600,5,S") << false
                                     << "«m.cfg», строка 4" << "отрицательными";
    QTest::newRow("digital fields") << a << QByteArray("1,D1,,,0") << QByteArray("1,D1,,0") << false
                                    << "«m.cfg», строка 6" << "полей 4";
    QTest::newRow("digital normal") << a << QByteArray("2,D2,,,0") << QByteArray("2,D2,,,7") << false
                                    << "«m.cfg», строка 7" << "нормальное состояние 7";
    // The line breaks tie the pattern to a whole line, so digits inside another field cannot
    // match.
    QTest::newRow("frequency") << a << QByteArray("\r\n50\r\n") << QByteArray("\r\nfifty\r\n") << false
                               << "«m.cfg», строка 23" << "частота сети «fifty»";
    QTest::newRow("rate count") << a << QByteArray("\r\n2\r\n1000") << QByteArray("\r\n-2\r\n1000") << false
                                << "«m.cfg», строка 24" << "число частот выборки -2";
    QTest::newRow("rate fields") << a << QByteArray("1000,6") << QByteArray("1000;6") << false
                                 << "«m.cfg», строка 25" << "«samp,endsamp»";
    // The ends must grow strictly; an equal end is refused too.
    QTest::newRow("ends go back") << a << QByteArray("2000,10") << QByteArray("2000,6") << false
                                  << "«m.cfg», строка 26" << "последний отсчёт 6 не больше предыдущего 6";
    QTest::newRow("start date") << a << QByteArray("24/12/2026,10:00:00.000000") << QByteArray("32/12/2026,10:00:00.000000")
                                << false << "«m.cfg», строка 27" << "дата начала";
    QTest::newRow("trigger time") << a << QByteArray("10:00:00.002500") << QByteArray("10:61:00.002500") << false
                                  << "«m.cfg», строка 28" << "дата пуска";
    QTest::newRow("data type") << a << QByteArray("\r\nASCII\r\n") << QByteArray("\r\nTEXT\r\n") << false
                               << "«m.cfg», строка 29" << "тип файла данных «TEXT»";
    QTest::newRow("timemult") << a << QByteArray("ASCII\r\n1\r\n") << QByteArray("ASCII\r\n0\r\n") << false
                              << "«m.cfg», строка 30" << "множитель времени";
    QTest::newRow("leap second") << a << QByteArray("0,0\r\n") << QByteArray("0,9\r\n") << false
                                 << "«m.cfg», строка 32" << "високосной";
    QTest::newRow("cut short") << a << QByteArray("4,D4,,,0\r\n") << QByteArray("<cut>") << false
                               << "«m.cfg», строка 9" << "файл кончился, ожидалась строка дискретного канала 4";
    // A row has 2 + 3 + 17 = 22 fields, and dropping one leaves 21.
    QTest::newRow("row fields") << a << QByteArray("2,1,-2000,-7,1,") << QByteArray("2,1,-2000,-7,") << true
                                << "«m.dat», строка 2 (отсчёт 2)" << "полей 21";
    QTest::newRow("row value") << a << QByteArray("3,2,-1000,") << QByteArray("3,2,zz,") << true
                               << "«m.dat», строка 3 (отсчёт 3)" << "канала 1 «zz»";
    QTest::newRow("row digital") << a << QByteArray("1,0,-3000,0,0,0,") << QByteArray("1,0,-3000,0,0,2,") << true
                                 << "«m.dat», строка 1 (отсчёт 1)" << "дискретный канал 1";
    QTest::newRow("rows missing") << a << QByteArray("10,9,") << QByteArray("<cut>") << true
                                  << "«m.dat»" << "отсчётов 9, а в файле описания объявлено 10";
    // A record takes 4 + 4 + 3 * 2 + 2 * 2 = 18 bytes. The tenth starts at byte 9 * 18 = 162, and
    // without its last byte 17 remain.
    QTest::newRow("record cut") << b << QByteArray() << QByteArray() << true
                                << "«m.dat», отсчёт 10 (байт 162)" << "неполная запись: 17 байт из 18";
  }
  void refusals() {
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(bool, inData);
    QFETCH(QString, place);
    QFETCH(QString, fault);
    const TestRecording w = Sample(2013, type);
    QByteArray cfg = w.Cfg(), dat = w.Dat();
    QByteArray& target = inData ? dat : cfg;
    if (from.isEmpty()) {
      target.chop(1);
    } else {
      // Fails the row if a change in the writer has made its pattern vanish; otherwise an
      // undamaged file would be parsed.
      QVERIFY2(target.contains(from), from.constData());
      if (to == "<cut>") target.truncate(target.indexOf(from));
      else target.replace(target.indexOf(from), from.size(), to);
    }
    Recording r;
    // A known old value shows whether a refused parse has touched the recording.
    r.station = QStringLiteral("прежняя");
    QString message;
    // The paths have a directory, but the expected places quote the bare file name.
    QVERIFY(!ParseComtrade(cfg, dat, QStringLiteral("/tmp/m.cfg"), QStringLiteral("/tmp/m.dat"), r, message));
    QVERIFY2(message.contains(place) && message.contains(fault), qPrintable(message));
    QCOMPARE(r.station, QStringLiteral("прежняя"));
    QVERIFY(r.analog.empty());
  }

  void refusalsOfSingleFiles_data() {
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("fault");
    QTest::newRow("no configuration") << QByteArray("file type: CFG") << QByteArray("file type: CONF")
                                      << "«s.cff»: нет раздела «--- file type: CFG ---»";
    QTest::newRow("size beyond the end") << QByteArray("BINARY: 180") << QByteArray("BINARY: 9999")
                                         << "«s.cff», строка 36: объявлено 9999 байт";
    QTest::newRow("size not a number") << QByteArray("BINARY: 180") << QByteArray("BINARY: many")
                                       << "«s.cff», строка 36: заголовок";
    // The configuration still says BINARY, so the two parts of the file disagree.
    QTest::newRow("type differs") << QByteArray("DAT BINARY: 180") << QByteArray("DAT FLOAT32: 180")
                                  << "«s.cff»: раздел данных не того типа";
  }
  void refusalsOfSingleFiles() {
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, fault);
    QByteArray cff = Sample(2013, "BINARY").Cff();
    QVERIFY2(cff.contains(from), cff.constData());
    cff.replace(from, to);
    Recording r;
    QString message;
    QVERIFY(!ParseComtradeCff(cff, QStringLiteral("s.cff"), r, message));
    QVERIFY2(message.contains(fault), qPrintable(message));
  }
};

QTEST_GUILESS_MAIN(TestComtrade)
#include "test_comtrade.moc"
