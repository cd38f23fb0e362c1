/*
 * Reads a COMTRADE recording, either a configuration with a .dat file beside it or one combined
 * .cff file, into a Recording of scaled values over times counted from the trigger. ReadComtrade
 * loads the bytes and hands them to ParseComtrade or ParseComtradeCff, which run ParseCfg first
 * and ParseDat second, because the channel lists, data type and rates of the configuration decide
 * how the data bytes are cut up. A fault in either step throws a Refusal holding the finished
 * message, which the two parse functions turn into a false result. The caller's Recording is
 * assigned only after both steps have succeeded.
 */
#include "recording/comtrade.h"

#include <QDate>
#include <algorithm>
#include <bit>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "recording/textcodec.h"

namespace {

// Stands for a missing sample or time stamp while the data is read. It passes through the scaling
// a * x + b unchanged, so a gap stays a gap in the channel values.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// More rate lines than this are not a recording but a damaged count.
constexpr qint64 kMaxRates = 999;

// A refusal on its way up to the entry point, already worded in full.
struct Refusal {
  QString text;
};

[[noreturn]] void Refuse(const QString& text) { throw Refusal{text}; }

QString Shown(const QString& name) { return QFileInfo(name).fileName(); }

[[noreturn]] void RefuseLine(const QString& file, qsizetype line, const QString& fault) {
  Refuse(QStringLiteral("Файл «%1», строка %2: %3.").arg(Shown(file)).arg(line).arg(fault));
}

[[noreturn]] void RefuseFile(const QString& file, const QString& fault) {
  Refuse(QStringLiteral("Файл «%1»: %2.").arg(Shown(file), fault));
}

// The configuration as text lines with their numbers in the file.
class CfgLines {
 public:
  // firstNumber is the number of the text's first line within its file: 1 for a separate
  // configuration, the line after the section header in a combined file. Faults then name the
  // right place in both cases.
  CfgLines(const QString& text, const QString& file, qsizetype firstNumber)
      : file_(file), first_(firstNumber) {
    lines_ = text.split(QLatin1Char('\n'));
    // Blank lines at the end are dropped along with the CRs, so that AtEnd turns true after the
    // last real line. Otherwise an empty tail would be taken for the optional time multiplier and
    // refused as not a number.
    for (QString& l : lines_)
      if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    while (!lines_.isEmpty() && lines_.last().trimmed().isEmpty()) lines_.removeLast();
  }

  bool AtEnd() const { return next_ >= lines_.size(); }
  // The next line split into fields; a missing line is refused with what
  // was expected there.
  QStringList Take(const QString& expected) {
    if (AtEnd())
      RefuseLine(file_, first_ + next_, QStringLiteral("файл кончился, ожидалась %1").arg(expected));
    number_ = first_ + next_;
    return lines_[next_++].split(QLatin1Char(','));
  }
  QStringList Peek() const { return AtEnd() ? QStringList() : lines_[next_].split(QLatin1Char(',')); }
  [[noreturn]] void Fault(const QString& text) const { RefuseLine(file_, number_, text); }
  qsizetype Number() const { return number_; }

 private:
  QString file_;
  qsizetype first_;
  QStringList lines_;
  qsizetype next_ = 0;
  qsizetype number_ = 0;
};

bool ParseDouble(const QString& field, double& value) {
  const QString t = field.trimmed();
  if (t.isEmpty()) return false;
  bool ok = false;
  value = t.toDouble(&ok);
  return ok && std::isfinite(value);
}

double NeedDouble(CfgLines& in, const QString& field, const QString& what, bool emptyIsZero = false) {
  if (emptyIsZero && field.trimmed().isEmpty()) return 0.0;
  double v = 0.0;
  if (!ParseDouble(field, v))
    in.Fault(QStringLiteral("%1 «%2» — не число").arg(what, field.trimmed()));
  return v;
}

qint64 NeedInteger(CfgLines& in, const QString& field, const QString& what, qint64 lo, qint64 hi) {
  bool ok = false;
  const qint64 v = field.trimmed().toLongLong(&ok);
  if (!ok) in.Fault(QStringLiteral("%1 «%2» — не целое число").arg(what, field.trimmed()));
  if (v < lo || v > hi)
    in.Fault(QStringLiteral("%1 %2 вне допустимых пределов %3…%4").arg(what).arg(v).arg(lo).arg(hi));
  return v;
}

// "12A" or "4D": the count before the letter.
qint64 NeedCount(CfgLines& in, const QString& field, QChar letter) {
  QString t = field.trimmed();
  if (!t.endsWith(letter, Qt::CaseInsensitive))
    in.Fault(QStringLiteral("число каналов «%1» должно кончаться буквой %2").arg(t, letter));
  t.chop(1);
  return NeedInteger(in, t, QStringLiteral("число каналов"), 0, 1000000);
}

// Digits of a number field that must be whole: "05" -> 5.
bool ParseUInt(QStringView t, int& value) {
  // Nine digits give at most 999999999, which fits an int, so the loop below cannot overflow. An
  // empty text is refused and not read as zero.
  if (t.isEmpty() || t.size() > 9) return false;
  value = 0;
  for (QChar c : t) {
    // isDigit is also true for the digits of other scripts, whose codes lie above '9'. The second
    // test keeps to ASCII, so that subtracting '0' gives 0 to 9.
    if (!c.isDigit() || c.unicode() > '9') return false;
    value = value * 10 + (c.unicode() - '0');
  }
  return true;
}

// "dd/mm/yyyy,hh:mm:ss.ssssss"; the 1991 revision wrote "mm/dd/yy".
ComtradeStamp NeedStamp(CfgLines& in, const QStringList& f, int revision, const QString& what) {
  if (f.size() != 2) in.Fault(QStringLiteral("%1: ожидалось «дд/мм/гггг,чч:мм:сс.сссссс»").arg(what));
  ComtradeStamp s;
  s.text = f.join(QLatin1Char(','));
  const QStringList d = f[0].trimmed().split(QLatin1Char('/'));
  const QString time = f[1].trimmed();
  const QStringList hms = time.split(QLatin1Char(':'));
  int p1 = 0, p2 = 0, year = 0, hour = 0, minute = 0, sec = 0;
  const auto bad = [&] { in.Fault(QStringLiteral("%1 «%2» не разобрана").arg(what, s.text.trimmed())); };
  if (d.size() != 3 || hms.size() != 3 || !ParseUInt(d[0], p1) || !ParseUInt(d[1], p2) ||
      !ParseUInt(d[2], year) || !ParseUInt(hms[0], hour) || !ParseUInt(hms[1], minute))
    bad();
  const QString secText = hms[2];
  const qsizetype dot = secText.indexOf(QLatin1Char('.'));
  const QStringView whole = dot < 0 ? QStringView(secText) : QStringView(secText).left(dot);
  QStringView frac = dot < 0 ? QStringView() : QStringView(secText).mid(dot + 1);
  if (!ParseUInt(whole, sec) || frac.size() > 9 || (dot >= 0 && frac.isEmpty())) bad();
  int fracValue = 0;
  if (!frac.isEmpty() && !ParseUInt(frac, fracValue)) bad();
  // The number of digits written shows the resolution: up to six mean microseconds, more mean
  // nanoseconds. ParseDat takes the unit of the time stamps from this value of the start time.
  s.fractionDigits = frac.size() > 6 ? 9 : 6;
  // The fraction is scaled up to nine digits: "25" is multiplied by ten seven times and gives
  // 250000000 ns, that is 0.25 s. An absent fraction stays 0.
  qint64 nanos = fracValue;
  for (qsizetype i = frac.size(); i < 9; ++i) nanos *= 10;
  // A 1991 stamp "03/25/98" starts as day 3, month 25 and is swapped to day 25, month 3. Written
  // day first as "25/03/98", it gets month 25 from this swap and the next check turns it back.
  // When both numbers are 12 or less, the revision alone decides.
  int day = p1, month = p2;
  if (revision == 1991) std::swap(day, month);
  // Some writers keep the month first in later revisions too; a day field
  // above 12 cannot be a month, so such a stamp is still read.
  if (month > 12 && day <= 12) std::swap(day, month);
  if (d[2].trimmed().size() <= 2) year += year >= 70 ? 1900 : 2000;
  const QDate date(year, month, day);
  // 60 seconds: a leap second.
  if (!date.isValid() || hour > 23 || minute > 59 || sec > 60) bad();
  s.julianDay = date.toJulianDay();
  // The first factor is 64-bit because the nanoseconds of a day do not fit an int. A leap second
  // at 23:59:60 gives a full 86400 s, which StampDifference treats as midnight of the next day.
  s.nanoOfDay = ((qint64(hour) * 60 + minute) * 60 + sec) * 1000000000LL + nanos;
  return s;
}

// Takes the lines strictly in file order; the counts read early fix how many lines the later
// blocks take, so a block must use up exactly its own. Values, times and segments are left to
// ParseDat.
void ParseCfg(CfgLines& in, Recording& rec) {
  {
    const QStringList f = in.Take(QStringLiteral("строка «станция,устройство,ревизия»"));
    if (f.size() < 2 || f.size() > 3)
      in.Fault(QStringLiteral("ожидалось «станция,устройство,ревизия», полей %1").arg(f.size()));
    rec.station = f[0].trimmed();
    rec.device = f[1].trimmed();
    const QString r = f.size() == 3 ? f[2].trimmed() : QString();
    if (r.isEmpty() || r == QLatin1String("1991"))
      rec.revision = 1991;
    else if (r == QLatin1String("1999"))
      rec.revision = 1999;
    else if (r == QLatin1String("2013"))
      rec.revision = 2013;
    else
      in.Fault(QStringLiteral("ревизия «%1» не известна (читаются 1991, 1999 и 2013)").arg(r));
  }
  qint64 analogCount = 0, digitalCount = 0;
  {
    const QStringList f = in.Take(QStringLiteral("строка «TT,##A,##D»"));
    if (f.size() != 3) in.Fault(QStringLiteral("ожидалось «TT,##A,##D», полей %1").arg(f.size()));
    const qint64 total = NeedInteger(in, f[0], QStringLiteral("число каналов"), 0, 2000000);
    analogCount = NeedCount(in, f[1], QLatin1Char('A'));
    digitalCount = NeedCount(in, f[2], QLatin1Char('D'));
    if (total != analogCount + digitalCount)
      in.Fault(QStringLiteral("всего каналов %1, а аналоговых и дискретных вместе %2")
                   .arg(total)
                   .arg(analogCount + digitalCount));
  }
  rec.analog.clear();
  rec.digital.clear();
  for (qint64 i = 0; i < analogCount; ++i) {
    QStringList f = in.Take(QStringLiteral("строка аналогового канала %1").arg(i + 1));
    // A comma after the last field, as some writers leave it.
    if ((f.size() == 11 || f.size() == 14) && f.last().trimmed().isEmpty()) f.removeLast();
    if (f.size() != 10 && f.size() != 13)
      in.Fault(QStringLiteral("в строке аналогового канала полей %1, ожидалось 10 или 13").arg(f.size()));
    AnalogChannel ch;
    ch.number = int(NeedInteger(in, f[0], QStringLiteral("номер канала"), 0, 2000000));
    ch.id = f[1].trimmed();
    ch.phase = f[2].trimmed();
    ch.circuit = f[3].trimmed();
    ch.unit = f[4].trimmed();
    // The multiplier must be present, since an empty one read as zero would flatten the channel to
    // b. The other numbers of the line may be empty and count as zero.
    ch.a = NeedDouble(in, f[5], QStringLiteral("множитель a"));
    ch.b = NeedDouble(in, f[6], QStringLiteral("смещение b"), true);
    ch.skew = NeedDouble(in, f[7], QStringLiteral("сдвиг skew"), true) * 1e-6;
    ch.min = NeedDouble(in, f[8], QStringLiteral("минимум"), true);
    ch.max = NeedDouble(in, f[9], QStringLiteral("максимум"), true);
    if (f.size() == 13) {
      ch.primary = NeedDouble(in, f[10], QStringLiteral("первичный коэффициент"), true);
      ch.secondary = NeedDouble(in, f[11], QStringLiteral("вторичный коэффициент"), true);
      if (ch.primary < 0 || ch.secondary < 0)
        in.Fault(QStringLiteral("коэффициенты трансформатора не могут быть отрицательными"));
      // Zero factors say that no transformer is known: the values stand as
      // they are on both sides.
      if (ch.primary == 0 || ch.secondary == 0) ch.primary = ch.secondary = 1.0;
      const QString ps = f[12].trimmed().toUpper();
      // An empty flag is read as primary: values that a writer did not mark
      // are taken as they stand.
      if (ps == QLatin1String("P") || ps.isEmpty())
        ch.primarySide = true;
      else if (ps == QLatin1String("S"))
        ch.primarySide = false;
      else
        in.Fault(QStringLiteral("признак стороны «%1» должен быть P или S").arg(f[12].trimmed()));
    }
    rec.analog.push_back(std::move(ch));
  }
  for (qint64 i = 0; i < digitalCount; ++i) {
    const QStringList f = in.Take(QStringLiteral("строка дискретного канала %1").arg(i + 1));
    if (f.size() != 3 && f.size() != 5)
      in.Fault(QStringLiteral("в строке дискретного канала полей %1, ожидалось 3 или 5").arg(f.size()));
    DigitalChannel ch;
    ch.number = int(NeedInteger(in, f[0], QStringLiteral("номер канала"), 0, 2000000));
    ch.id = f[1].trimmed();
    if (f.size() == 5) {
      ch.phase = f[2].trimmed();
      ch.circuit = f[3].trimmed();
    }
    const QString y = f.last().trimmed();
    ch.normal = y.isEmpty() ? 0 : int(NeedInteger(in, y, QStringLiteral("нормальное состояние"), 0, 1));
    rec.digital.push_back(std::move(ch));
  }
  {
    const QStringList f = in.Take(QStringLiteral("строка частоты сети"));
    if (f.size() != 1) in.Fault(QStringLiteral("ожидалась одна частота сети, полей %1").arg(f.size()));
    rec.lineFrequency = NeedDouble(in, f[0], QStringLiteral("частота сети"));
    if (rec.lineFrequency < 0) in.Fault(QStringLiteral("частота сети не может быть отрицательной"));
  }
  rec.declaredRates.clear();
  rec.declaredEnds.clear();
  {
    const QStringList f = in.Take(QStringLiteral("строка числа частот выборки"));
    if (f.size() != 1) in.Fault(QStringLiteral("ожидалось одно число частот выборки, полей %1").arg(f.size()));
    const qint64 nrates = NeedInteger(in, f[0], QStringLiteral("число частот выборки"), 0, kMaxRates);
    qint64 lines = nrates;
    // With no rate the 1999 and 2013 revisions still write "0,endsamp"; the
    // 1991 files go straight on to the start time.
    if (nrates == 0) {
      // A start time has two fields as well, but "01/02/1998" does not parse as a number, while
      // the "0" of "0,1200" does. Only in the second case is one more line taken here.
      const QStringList p = in.Peek();
      double probe = 0;
      if (p.size() == 2 && ParseDouble(p[0], probe)) lines = 1;
    }
    // Each end is the number of the last sample at its rate, counted from 1 over the whole
    // recording. With rates declared the ends must grow, starting above zero, so that each segment
    // built in ParseDat has at least one sample.
    qint64 lastEnd = 0;
    for (qint64 i = 0; i < lines; ++i) {
      const QStringList r = in.Take(QStringLiteral("строка «samp,endsamp»"));
      if (r.size() != 2) in.Fault(QStringLiteral("ожидалось «samp,endsamp», полей %1").arg(r.size()));
      const double samp = NeedDouble(in, r[0], QStringLiteral("частота выборки"));
      if (samp < 0) in.Fault(QStringLiteral("частота выборки не может быть отрицательной"));
      const qint64 end = NeedInteger(in, r[1], QStringLiteral("последний отсчёт"), 0,
                                     std::numeric_limits<qint32>::max());
      if (nrates > 0 && end <= lastEnd)
        in.Fault(QStringLiteral("последний отсчёт %1 не больше предыдущего %2").arg(end).arg(lastEnd));
      lastEnd = end;
      // Without a declared rate the entry is set to 0, whatever the line holds, and this sends
      // ParseDat to the time stamps. The end is still kept as the expected number of samples; 0
      // there means no number is known.
      rec.declaredRates.push_back(nrates == 0 ? 0.0 : samp);
      rec.declaredEnds.push_back(end);
    }
  }
  rec.start = NeedStamp(in, in.Take(QStringLiteral("строка времени начала")), rec.revision,
                        QStringLiteral("дата начала"));
  rec.trigger = NeedStamp(in, in.Take(QStringLiteral("строка времени пуска")), rec.revision,
                          QStringLiteral("дата пуска"));
  {
    const QStringList f = in.Take(QStringLiteral("строка типа файла данных"));
    const QString t = f.value(0).trimmed().toUpper();
    if (f.size() != 1 || (t != QLatin1String("ASCII") && t != QLatin1String("BINARY") &&
                          t != QLatin1String("BINARY32") && t != QLatin1String("FLOAT32")))
      in.Fault(QStringLiteral("тип файла данных «%1» не известен (ASCII, BINARY, BINARY32, FLOAT32)")
                   .arg(f.join(QLatin1Char(',')).trimmed()));
    rec.dataType = t;
  }
  // The multiplier line is optional: a configuration that ends with the data type keeps 1. If
  // another line follows, it must hold a number above zero.
  rec.timeMult = 1.0;
  if (!in.AtEnd()) {
    const QStringList f = in.Take(QStringLiteral("множитель времени"));
    if (f.size() != 1) in.Fault(QStringLiteral("ожидался один множитель времени, полей %1").arg(f.size()));
    rec.timeMult = NeedDouble(in, f[0], QStringLiteral("множитель времени"));
    if (rec.timeMult <= 0) in.Fault(QStringLiteral("множитель времени должен быть больше нуля"));
  }
  rec.timeCode.clear();
  rec.localCode.clear();
  rec.timeQuality.clear();
  rec.leapSecond = 0;
  if (rec.revision >= 2013 && !in.AtEnd()) {
    const QStringList f = in.Take(QStringLiteral("строка часовых поясов"));
    if (f.size() != 2) in.Fault(QStringLiteral("ожидалось «time_code,local_code», полей %1").arg(f.size()));
    rec.timeCode = f[0].trimmed();
    rec.localCode = f[1].trimmed();
    if (!in.AtEnd()) {
      const QStringList q = in.Take(QStringLiteral("строка качества времени"));
      if (q.size() != 2) in.Fault(QStringLiteral("ожидалось «tmq_code,leapsec», полей %1").arg(q.size()));
      rec.timeQuality = q[0].trimmed();
      rec.leapSecond = int(NeedInteger(in, q[1], QStringLiteral("признак високосной секунды"), 0, 3));
    }
  }
}

// Raw analog value, NaN where the sample is missing.
struct DataReader {
  const Recording& rec;
  QString file;
  qsizetype lineOffset;  // number of the first data line in the file, minus one
  std::vector<double> stamps;  // NaN where missing
  // raw[i][k] is sample k of analog channel i before scaling, and bits[i][k] the state of digital
  // channel i. ParseDat sizes the outer vectors, and the readers append one entry per record to
  // each, which keeps them as long as stamps.
  std::vector<std::vector<double>> raw;
  std::vector<std::vector<std::uint8_t>> bits;

  [[noreturn]] void FaultAscii(qsizetype line, qsizetype sample, const QString& text) const {
    Refuse(QStringLiteral("Файл «%1», строка %2 (отсчёт %3): %4.")
               .arg(Shown(file))
               .arg(lineOffset + line)
               .arg(sample)
               .arg(text));
  }
  [[noreturn]] void FaultBinary(qsizetype sample, qsizetype byte, const QString& text) const {
    Refuse(QStringLiteral("Файл «%1», отсчёт %2 (байт %3): %4.").arg(Shown(file)).arg(sample).arg(byte).arg(text));
  }
};

// from_chars takes no leading plus or blanks and stops without an error at the first foreign
// character. Hence the trimming, the skipped plus and the check that r.ptr reached the end: "12x"
// is refused and not read as 12.
bool FieldDouble(const char* b, const char* e, double& v) {
  while (b < e && (*b == ' ' || *b == '\t')) ++b;
  while (e > b && (e[-1] == ' ' || e[-1] == '\t')) --e;
  if (b == e) return false;
  if (*b == '+') ++b;
  const auto r = std::from_chars(b, e, v);
  return r.ec == std::errc() && r.ptr == e && std::isfinite(v);
}

bool FieldEmpty(const char* b, const char* e) {
  while (b < e && (*b == ' ' || *b == '\t')) ++b;
  return b == e;
}

void ReadAscii(const QByteArray& dat, DataReader& r) {
  const qsizetype na = qsizetype(r.rec.analog.size());
  const qsizetype nd = qsizetype(r.rec.digital.size());
  const qsizetype fields = 2 + na + nd;
  const char* p = dat.constData();
  const char* end = p + dat.size();
  qsizetype line = 0;
  std::vector<const char*> cuts;
  cuts.reserve(std::size_t(fields) + 2);
  while (p < end) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
    const char* le = nl ? nl : end;
    ++line;
    const char* e = le;
    if (e > p && e[-1] == '\r') --e;
    const char* next = nl ? nl + 1 : end;
    if (FieldEmpty(p, e) || (e - p == 1 && *p == '\x1a')) {  // blank line or DOS end mark
      p = next;
      continue;
    }
    const qsizetype sample = qsizetype(r.stamps.size()) + 1;
    // cuts holds the place of each separator, with the position before the line as the first and
    // the end of the line as the last. Field i lies between cuts[i] and cuts[i + 1], so n fields
    // give n + 1 entries.
    cuts.clear();
    cuts.push_back(p - 1);
    for (const char* q = p; q < e; ++q)
      if (*q == ',') {
        cuts.push_back(q);
        // By now the line is proved too long, and the rest need not be scanned. The number of
        // fields in the message therefore goes no higher than fields + 2.
        if (qsizetype(cuts.size()) > fields + 1) break;
      }
    cuts.push_back(e);
    qsizetype got = qsizetype(cuts.size()) - 1;
    // A comma after the last value adds an empty field some writers leave.
    if (got == fields + 1 && FieldEmpty(cuts[std::size_t(fields)] + 1, e)) got = fields;
    if (got != fields)
      r.FaultAscii(line, sample, QStringLiteral("полей %1, ожидалось %2").arg(got).arg(fields));
    const auto field = [&](qsizetype i, const char*& b, const char*& fe) {
      b = cuts[std::size_t(i)] + 1;
      fe = cuts[std::size_t(i) + 1];
    };
    const char* b = nullptr;
    const char* fe = nullptr;
    double v = 0;
    field(0, b, fe);
    if (!FieldDouble(b, fe, v)) r.FaultAscii(line, sample, QStringLiteral("номер отсчёта — не число"));
    field(1, b, fe);
    if (FieldEmpty(b, fe))
      r.stamps.push_back(kNaN);
    else if (FieldDouble(b, fe, v))
      r.stamps.push_back(v);
    else
      r.FaultAscii(line, sample, QStringLiteral("метка времени — не число"));
    for (qsizetype i = 0; i < na; ++i) {
      field(2 + i, b, fe);
      if (FieldEmpty(b, fe)) {
        r.raw[std::size_t(i)].push_back(kNaN);
      } else if (!FieldDouble(b, fe, v)) {
        r.FaultAscii(line, sample, QStringLiteral("значение канала %1 «%2» — не число")
                                       .arg(i + 1)
                                       .arg(QString::fromLatin1(b, fe - b).trimmed()));
      } else {
        // The value 99999 marks a missing sample in ASCII data; kept as a number, it would be
        // scaled into a false peak.
        r.raw[std::size_t(i)].push_back(v == 99999.0 ? kNaN : v);
      }
    }
    for (qsizetype i = 0; i < nd; ++i) {
      field(2 + na + i, b, fe);
      std::uint8_t bit = 0;
      if (!FieldEmpty(b, fe)) {
        if (!FieldDouble(b, fe, v) || (v != 0.0 && v != 1.0))
          r.FaultAscii(line, sample, QStringLiteral("дискретный канал %1 должен быть 0 или 1").arg(i + 1));
        bit = v != 0.0;
      }
      r.bits[std::size_t(i)].push_back(bit);
    }
    p = next;
  }
}

// Copies the bytes instead of casting the pointer, since a record's length need not be a multiple
// of the value's size. The little-endian order of the file is reversed on a big-endian machine.
template <typename T>
T LoadLE(const char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) {
    auto* b = reinterpret_cast<unsigned char*>(&v);
    for (std::size_t i = 0; i < sizeof v / 2; ++i) std::swap(b[i], b[sizeof v - 1 - i]);
  }
  return v;
}

void ReadBinary(const QByteArray& dat, DataReader& r) {
  const std::size_t na = r.rec.analog.size();
  const std::size_t nd = r.rec.digital.size();
  const QString& type = r.rec.dataType;
  const qsizetype width = type == QLatin1String("BINARY") ? 2 : 4;
  // Digital states are packed 16 to a word, rounded up. With 3 analog and 20 digital channels in
  // BINARY there are 2 words, and a record takes 8 + 3 * 2 + 2 * 2 = 18 bytes, the first 8 being
  // the sample number and the stamp.
  const qsizetype words = qsizetype((nd + 15) / 16);
  const qsizetype record = 8 + qsizetype(na) * width + 2 * words;
  const qsizetype count = dat.size() / record;
  // A remainder means a cut-off file or a record length that does not match the data. The two
  // cannot be told apart here, so the whole file is refused.
  if (dat.size() % record != 0)
    r.FaultBinary(count + 1, count * record,
                  QStringLiteral("неполная запись: %1 байт из %2").arg(dat.size() % record).arg(record));
  r.stamps.reserve(std::size_t(count));
  for (auto& v : r.raw) v.reserve(std::size_t(count));
  for (auto& v : r.bits) v.reserve(std::size_t(count));
  const bool isFloat = type == QLatin1String("FLOAT32");
  for (qsizetype k = 0; k < count; ++k) {
    const char* p = dat.constData() + k * record;
    const auto stamp = LoadLE<std::uint32_t>(p + 4);
    r.stamps.push_back(stamp == 0xFFFFFFFFu ? kNaN : double(stamp));
    p += 8;
    for (std::size_t i = 0; i < na; ++i, p += width) {
      double v;
      if (width == 2) {
        // The integer formats give up their lowest value as the mark of a missing sample: -32768
        // here, -2147483648 in BINARY32.
        const auto x = LoadLE<std::int16_t>(p);
        v = x == std::numeric_limits<std::int16_t>::min() ? kNaN : double(x);
      } else if (isFloat) {
        const auto x = LoadLE<std::uint32_t>(p);
        float f;
        std::memcpy(&f, &x, sizeof f);
        v = std::isfinite(f) ? double(f) : kNaN;
      } else {
        const auto x = LoadLE<std::int32_t>(p);
        v = x == std::numeric_limits<std::int32_t>::min() ? kNaN : double(x);
      }
      r.raw[i].push_back(v);
    }
    for (std::size_t i = 0; i < nd; ++i) {
      // After the analog loop p stands at the first digital word. Channel i is bit i % 16 of word
      // i / 16, counted from the lowest bit: i = 17 is bit 1 of the second word.
      const auto w = LoadLE<std::uint16_t>(p + 2 * (i / 16));
      r.bits[i].push_back(std::uint8_t((w >> (i % 16)) & 1u));
    }
  }
}

// Expects rec as ParseCfg left it. The readers collect the raw samples first; then the number of
// samples is settled, because the scaled values, times and segments are all built to that length.
void ParseDat(const QByteArray& dat, const QString& file, qsizetype lineOffset, Recording& rec) {
  DataReader r{rec, file, lineOffset, {}, {}, {}};
  r.raw.resize(rec.analog.size());
  r.bits.resize(rec.digital.size());
  if (rec.dataType == QLatin1String("ASCII"))
    ReadAscii(dat, r);
  else
    ReadBinary(dat, r);
  qsizetype count = qsizetype(r.stamps.size());
  if (count == 0) RefuseFile(file, QStringLiteral("в файле данных нет ни одного отсчёта"));
  // The last declared end is the total number of samples. With 1000 declared, a file of 990 is
  // refused and one of 1010 is cut to 1000; with none declared, the number found stands.
  const qint64 declared = rec.declaredEnds.empty() ? 0 : rec.declaredEnds.back();
  if (declared > 0) {
    if (count < declared)
      RefuseFile(file, QStringLiteral("отсчётов %1, а в файле описания объявлено %2").arg(count).arg(declared));
    count = qsizetype(declared);  // what follows the last declared sample is not part of the recording
  }
  for (std::size_t i = 0; i < rec.analog.size(); ++i) {
    AnalogChannel& ch = rec.analog[i];
    std::vector<double>& v = r.raw[i];
    v.resize(std::size_t(count));
    for (double& x : v) x = ch.a * x + ch.b;
    ch.values = std::move(v);
  }
  for (std::size_t i = 0; i < rec.digital.size(); ++i) {
    r.bits[i].resize(std::size_t(count));
    rec.digital[i].values = std::move(r.bits[i]);
  }
  rec.times.assign(std::size_t(count), 0.0);
  rec.segments.clear();
  // all_of is true for an empty list, hence the separate test. A single rate of zero is enough to
  // take the times of the whole recording from the stamps.
  const bool byRate = !rec.declaredRates.empty() &&
                      std::all_of(rec.declaredRates.begin(), rec.declaredRates.end(), [](double s) { return s > 0; });
  if (byRate) {
    // Take 1000 Hz up to sample 3, then 500 Hz up to sample 5. The first segment gives 0, 0.001
    // and 0.002 s; the second starts from t0 = 0.002 with base 2 and gives 0.004 and 0.006 s.
    qsizetype first = 0;
    double t0 = 0.0;  // time of the sample before the segment
    for (std::size_t s = 0; s < rec.declaredRates.size() && first < count; ++s) {
      const qsizetype last = std::min<qsizetype>(count, qsizetype(rec.declaredEnds[s]));
      const double rate = rec.declaredRates[s];
      // The interval before a sample is that of the rate the sample belongs
      // to; each time is counted from the segment's start, not summed step
      // by step, so that no rounding piles up over a long recording.
      const qsizetype base = first == 0 ? 0 : first - 1;
      for (qsizetype k = first; k < last; ++k) rec.times[std::size_t(k)] = t0 + double(k - base) / rate;
      if (last > first) t0 = rec.times[std::size_t(last - 1)];
      rec.segments.push_back({first, last - first, rec.declaredRates[s]});
      first = last;
    }
  } else {
    // The time stamps count in microseconds, or in nanoseconds when the
    // start time has nanosecond resolution, times the multiplier.
    const double unit = (rec.start.fractionDigits > 6 ? 1e-9 : 1e-6) * rec.timeMult;
    for (qsizetype k = 0; k < count; ++k) {
      const double s = r.stamps[std::size_t(k)];
      if (std::isnan(s))
        Refuse(QStringLiteral("Файл «%1», отсчёт %2: нет метки времени, а частота выборки не задана.")
                   .arg(Shown(file))
                   .arg(k + 1));
      rec.times[std::size_t(k)] = s * unit;
      // Times must rise strictly. This also keeps span below above zero, so that the division for
      // the mean rate has a finite result.
      if (k > 0 && rec.times[std::size_t(k)] <= rec.times[std::size_t(k) - 1])
        Refuse(QStringLiteral("Файл «%1», отсчёт %2: метка времени не больше предыдущей.")
                   .arg(Shown(file))
                   .arg(k + 1));
    }
    // The one segment gets the mean rate: 5 samples over 0.004 s have 4 intervals, which makes
    // 1000 Hz. A single sample has no interval, so its rate is 0 and span is not divided by.
    const double span = rec.times.back() - rec.times.front();
    rec.segments.push_back({0, count, count > 1 ? double(count - 1) / span : 0.0});
  }
  // Up to here the times count from the start of the recording; now zero moves to the trigger.
  // With the trigger 0.1 s after the start, a sample at 0.25 s ends up at 0.15 s and one at 0.05 s
  // at -0.05 s.
  const double offset = rec.TriggerOffset();
  for (double& t : rec.times) t -= offset;
}

QString DecodeCfg(const QByteArray& bytes) {
  QString text = DecodeRecordingText(bytes, GuessRecordingCodec(bytes));
  // QString::trimmed does not take off a byte-order mark, so one left in the text would become
  // part of the station name.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return text;
}

}  // namespace

// The result is in seconds and negative when `to` is the earlier stamp. Days and nanoseconds are
// subtracted as integers, so that no precision is lost before the conversion. From 23:59:59.9 to
// 00:00:00.1 of the next day it is 86400 - 86399.8 = 0.2.
double StampDifference(const ComtradeStamp& from, const ComtradeStamp& to) {
  return double(to.julianDay - from.julianDay) * 86400.0 + double(to.nanoOfDay - from.nanoOfDay) * 1e-9;
}

double Recording::TriggerOffset() const { return StampDifference(start, trigger); }

// A unit of one character has no room for a prefix, so "m" and "A" give 1, while "kV" gives 1000.
// Case tells mega from milli but does not matter for kilo. Micro is accepted as u, as the micro
// sign and as the Greek letter mu.
double UnitPrefixFactor(const QString& unit) {
  const QString u = unit.trimmed();
  if (u.size() < 2) return 1.0;
  switch (u[0].unicode()) {
    case 'k': case 'K': return 1e3;
    case 'M': return 1e6;
    case 'm': return 1e-3;
    case 'u': case 0x00B5: case 0x03BC: return 1e-6;
    default: return 1.0;
  }
}

// rec is written only on success and fault only on failure, so a refused file leaves the caller's
// earlier recording as it was. Exceptions other than Refusal pass through.
bool ParseComtrade(const QByteArray& cfg, const QByteArray& dat, const QString& cfgName,
                   const QString& datName, Recording& rec, QString& fault) {
  try {
    Recording out;
    out.fileName = cfgName;
    CfgLines lines(DecodeCfg(cfg), cfgName, 1);
    ParseCfg(lines, out);
    ParseDat(dat, datName, 0, out);
    rec = std::move(out);
    return true;
  } catch (const Refusal& r) {
    fault = r.text;
    return false;
  }
}

// Splits the combined file into configuration and data bytes, then goes on as ParseComtrade does.
// The walk is over bytes and not over decoded text, because a binary section may hold line breaks
// and bytes that are no text at all.
bool ParseComtradeCff(const QByteArray& cff, const QString& name, Recording& rec, QString& fault) {
  try {
    // Sections begin with "--- file type: NAME ---"; the binary data
    // section says how many bytes follow: "--- file type: DAT BINARY: n ---".
    QByteArray cfg, dat;
    qsizetype cfgLine = 0, datLine = 0;
    bool haveCfg = false, haveDat = false;
    QByteArray datType;
    qsizetype pos = 0, line = 0;
    enum { None, Cfg, Dat, Other } section = None;
    while (pos < cff.size()) {
      qsizetype nl = cff.indexOf('\n', pos);
      const qsizetype lineEnd = nl < 0 ? cff.size() : nl;
      const qsizetype next = nl < 0 ? cff.size() : nl + 1;
      ++line;
      const QByteArray text = cff.mid(pos, lineEnd - pos).trimmed();
      const QByteArray lower = text.toLower();
      if (lower.startsWith("--- file type:") && lower.endsWith("---")) {
        // The opening words take 14 characters and the closing dashes 3. The two cannot overlap,
        // as the opening ends in a colon, so the text has at least 17 characters and the length is
        // not negative.
        const QByteArray kind = text.mid(14, text.size() - 17).trimmed().toUpper();
        if (kind == "CFG") {
          section = Cfg;
          haveCfg = true;
          // CfgLines wants the number of the section's first line, hence one past the header.
          // datLine below keeps the header's own number, because DataReader adds to it line
          // numbers that start from 1.
          cfgLine = line + 1;
        } else if (kind.startsWith("DAT")) {
          haveDat = true;
          const QByteArray rest = kind.mid(3).trimmed();
          // Some writers give the ASCII section's size too ("DAT ASCII: n"); its
          // lines end it all the same.
          if (rest == "ASCII" || rest.startsWith("ASCII:")) {
            datType = "ASCII";
            section = Dat;
            datLine = line;
          } else {
            const qsizetype colon = rest.indexOf(':');
            bool ok = false;
            // Without a colon ok stays false and the header is refused: a binary section has no
            // line structure, so where it ends is known only from the size.
            const qint64 size = colon < 0 ? -1 : rest.mid(colon + 1).trimmed().toLongLong(&ok);
            const QByteArray type = (colon < 0 ? rest : rest.left(colon)).trimmed();
            if (!ok || size < 0 || (type != "BINARY" && type != "BINARY32" && type != "FLOAT32"))
              RefuseLine(name, line, QStringLiteral("заголовок «%1» не разобран").arg(QString::fromLatin1(text)));
            if (size > cff.size() - next)
              RefuseLine(name, line, QStringLiteral("объявлено %1 байт данных, в файле осталось %2")
                                         .arg(size)
                                         .arg(cff.size() - next));
            dat = cff.mid(next, qsizetype(size));
            datType = type;
            pos = next + qsizetype(size);
            // the binary block may be followed by a line break before the next section
            section = Other;
            continue;
          }
        } else {
          section = Other;
        }
        pos = next;
        continue;
      }
      // The line break is copied too, so that lines stay apart in the collected bytes. Lines of
      // other sections and those before the first header are dropped.
      if (section == Cfg) cfg += cff.mid(pos, next - pos);
      if (section == Dat) dat += cff.mid(pos, next - pos);
      pos = next;
    }
    if (!haveCfg) RefuseFile(name, QStringLiteral("нет раздела «--- file type: CFG ---»"));
    if (!haveDat) RefuseFile(name, QStringLiteral("нет раздела данных «--- file type: DAT … ---»"));
    Recording out;
    out.fileName = name;
    CfgLines lines(DecodeCfg(cfg), name, cfgLine);
    ParseCfg(lines, out);
    // ParseDat chooses the reader by the type in the configuration, so a section of another type
    // would be cut up by the wrong rules.
    if (QString::fromLatin1(datType) != out.dataType)
      RefuseFile(name, QStringLiteral("раздел данных не того типа, что в описании (%1)").arg(out.dataType));
    ParseDat(dat, name, datLine, out);
    rec = std::move(out);
    return true;
  } catch (const Refusal& r) {
    fault = r.text;
    return false;
  }
}

bool ReadComtrade(const QString& path, Recording& rec, QString& fault) {
  const auto readAll = [&](const QString& p, QByteArray& bytes) {
    QFile f(p);
    if (!f.open(QIODevice::ReadOnly)) {
      fault = QStringLiteral("Файл «%1» не открывается: %2.").arg(Shown(p), f.errorString());
      return false;
    }
    bytes = f.readAll();
    return true;
  };
  const QFileInfo info(path);
  QByteArray main;
  if (!readAll(path, main)) return false;
  // A .cff file holds both parts and needs no second file. Other extensions are taken as a
  // configuration whose data lies beside it.
  if (info.suffix().compare(QLatin1String("cff"), Qt::CaseInsensitive) == 0)
    return ParseComtradeCff(main, path, rec, fault);
  // The data file has the configuration's name with the extension .dat in
  // whichever case the recorder wrote it.
  const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
  QString datPath;
  for (const char* ext : {".dat", ".DAT", ".Dat"}) {
    const QString p = base + QLatin1String(ext);
    if (QFileInfo::exists(p)) {
      datPath = p;
      break;
    }
  }
  if (datPath.isEmpty()) {
    fault = QStringLiteral("Файл «%1»: рядом нет файла данных «%2.dat».").arg(Shown(path), info.completeBaseName());
    return false;
  }
  QByteArray dat;
  if (!readAll(datPath, dat)) return false;
  return ParseComtrade(main, dat, path, datPath, rec, fault);
}
