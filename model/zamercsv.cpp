#include "model/zamercsv.h"

#include <QHash>
#include <QStringList>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/cp1251.h"
#include "core/csv.h"
#include "core/numfilter.h"
#include "core/numtext.h"
#include "model/limits.h"

namespace {

constexpr QChar kCR(13);

// The key a caption is found by: without blanks, in lower case.
QString CaptionKey(const QString& caption) {
  QString k;
  k.reserve(caption.size());
  for (const QChar c : caption)
    if (!c.isSpace()) k += c.toLower();
  return k;
}

// A number as written: the shortest text that reads back to the value, with
// a decimal comma; plain decimals from 1e-5 to 1e15, the exponent form (no
// "+", which no number column takes) beyond; empty for the empty value and
// for what is no number.
QString CsvNumber(float v, ColumnRule rule) {
  if (!std::isfinite(v) || IsEmptyValue(v)) return QString();
  // A negative zero reads back only where a minus is taken.
  if (v == 0.0f)
    return std::signbit(v) && rule != ColumnRule::NonNegative ? QStringLiteral("-0") : QStringLiteral("0");
  char buf[64];
  const float a = std::fabs(v);
  const auto format = a >= 1e-5f && a < 1e15f ? std::chars_format::fixed : std::chars_format::scientific;
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, format);
  QString t;
  t.reserve(int(r.ptr - buf));
  for (const char* c = buf; c < r.ptr; ++c) {
    if (*c == '+') continue;
    t += *c == '.' ? QChar(u',') : QChar(QLatin1Char(*c));
  }
  return t;
}

QString TextOf(const QByteArray& bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    const bool le = static_cast<unsigned char>(bytes[0]) == 0xFF;
    QString t;
    t.reserve((bytes.size() - 2) / 2);
    for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
      const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
      t += QChar(char16_t(le ? a | (b << 8) : (a << 8) | b));
    }
    return t;
  }
  if (IsValidUtf8(bytes)) return QString::fromUtf8(bytes);
  return DecodeWindows1251(bytes);
}

// What a column of the file holds.
enum class Target : std::uint8_t { Ignored, Number, Priznak, Enabled, Comment };
struct FileColumn {
  Target target = Target::Ignored;
  ZamerField field = ZamerField::None;
  ColumnRule rule = ColumnRule::Signed;
  QString caption;  // as the file writes it
};

FileColumn ServiceColumn(Target t) {
  FileColumn c;
  c.target = t;
  return c;
}

// The captions the page's columns are found by.
QHash<QString, FileColumn> KnownColumns(int kind) {
  QHash<QString, FileColumn> known;
  for (const ColumnMap* m : ColumnMapsOf(kind))
    for (const ZamerColumn& q : m->quantities)
      known.insert(CaptionKey(q.header), FileColumn{Target::Number, q.field, q.rule, q.header});
  known.insert(CaptionKey(ZamerCsvPriznakHeader()), ServiceColumn(Target::Priznak));
  known.insert(CaptionKey(QStringLiteral("Признак")), ServiceColumn(Target::Priznak));
  known.insert(CaptionKey(ZamerCsvEnabledHeader()), ServiceColumn(Target::Enabled));
  known.insert(CaptionKey(QStringLiteral("Вкл")), ServiceColumn(Target::Enabled));
  known.insert(CaptionKey(ZamerCsvCommentHeader()), ServiceColumn(Target::Comment));
  return known;
}

QString NotReadText() { return QStringLiteral("Замеры не загружены, список не изменён."); }

QString LineFault(int line, const QString& caption, const QString& what) {
  return QStringLiteral("Строка %1, столбец \"%2\": ").arg(line).arg(caption) + what + kCR + NotReadText();
}

// The form of a "Призн." text: a label of the kind (under either load form)
// or its number 1, 2, 3; 0 when it is none.
std::uint8_t PriznakOf(const QString& text, int kind) {
  const QString key = CaptionKey(text);
  if (key.size() == 1 && key[0] >= QLatin1Char('1') && key[0] <= QLatin1Char('3'))
    return static_cast<std::uint8_t>(key[0].unicode() - u'0');
  for (std::uint8_t p = 1; p <= 3; ++p)
    for (std::uint8_t form : {NagrVidUPQ, NagrVidUIF})
      if (key == CaptionKey(PriznakLabel(kind, p, form))) return p;
  return 0;
}

// On/off: 1 or 0, also "да"/"нет", "вкл"/"выкл" and the logical values
// spreadsheets write ("ИСТИНА"/"ЛОЖЬ", "TRUE"/"FALSE"); -1 when it is neither.
int EnabledOf(const QString& text) {
  static const QStringList on = {"1", "да", "вкл", "вкл.", "+", "истина", "true"};
  static const QStringList off = {"0", "нет", "выкл", "выкл.", "-", "ложь", "false"};
  const QString key = CaptionKey(text);
  if (on.contains(key)) return 1;
  if (off.contains(key)) return 0;
  return -1;
}

QString FaultWords(PasteFault fault) {
  switch (fault) {
    case PasteFault::TooLarge: return QStringLiteral("слишком большое значение");
    case PasteFault::Negative: return QStringLiteral("значение должно быть не отрицательным");
    default: return QStringLiteral("не число");
  }
}

}  // namespace

QString ZamerCsvNumberHeader() { return QStringLiteral("№"); }
QString ZamerCsvPriznakHeader() { return QStringLiteral("Призн."); }
QString ZamerCsvEnabledHeader() { return QStringLiteral("Вкл."); }
QString ZamerCsvCommentHeader() { return QStringLiteral("Комментарий"); }

QByteArray ZamerCsvWrite(const ZamerLists& lists, int kind, const ColumnMap& map) {
  const QChar sep(QLatin1Char(';'));
  const QLatin1String eol("\r\n");
  QString out(QChar(0xFEFF));
  QStringList head;
  head << CsvQuoteField(ZamerCsvNumberHeader(), sep) << CsvQuoteField(ZamerCsvPriznakHeader(), sep);
  for (const ZamerColumn& q : map.quantities) head << CsvQuoteField(q.header, sep);
  head << CsvQuoteField(ZamerCsvEnabledHeader(), sep) << CsvQuoteField(ZamerCsvCommentHeader(), sep);
  out += head.join(sep);
  out += eol;
  const std::size_t n = lists.Count(kind);
  out.reserve(out.size() + qsizetype(n) * qsizetype(16 + 10 * map.quantities.size()));
  for (std::size_t i = 0; i < n; ++i) {
    TZamer* z = lists.At(kind, i);
    if (!z) continue;
    out += QString::number(i + 1);
    out += sep;
    out += CsvQuoteField(z->PriznakText, sep);
    for (const ZamerColumn& q : map.quantities) {
      out += sep;
      if (const float* f = ZamerFieldPtr(*z, kind, q.field)) out += CsvNumber(*f, q.rule);
    }
    out += sep;
    out += z->Enabled ? QLatin1Char('1') : QLatin1Char('0');
    out += sep;
    out += CsvQuoteField(z->Comment, sep);
    out += eol;
  }
  return out.toUtf8();
}

ZamerCsvRead ZamerCsvParse(const QByteArray& bytes, int kind) {
  ZamerCsvRead r;
  const QString text = TextOf(bytes);
  // The header is the first line that names a column of the table (lines
  // above it, a title of the sheet, are passed over), among the first few
  // lines that hold anything; its separator the one its form suggests,
  // unless the line then names no column and another separator gives one
  // ("R,Ом" alone is one column, not "R" and "Ом").
  const QHash<QString, FileColumn> known = KnownColumns(kind);
  constexpr int kHeaderSearchLines = 10;
  QChar sep(QLatin1Char(';'));
  int headerLine = 0;
  {
    auto knows = [&](const QString& line, QChar s) {
      const CsvTable head = SplitCsv(line, s);
      if (head.records.empty()) return false;
      for (const QString& f : head.records.front().fields)
        if (known.contains(CaptionKey(f))) return true;
      return false;
    };
    qsizetype start = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    int line = 1, looked = 0;
    bool firstSeen = false;
    while (start < text.size() && looked < kHeaderSearchLines) {
      qsizetype end = start;
      while (end < text.size() && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r')) ++end;
      const QString content = text.mid(start, end - start);
      if (!content.trimmed().isEmpty()) {
        ++looked;
        QChar guess = GuessCsvSeparator(content);
        if (!firstSeen) sep = guess;  // for the message when no line names a column
        firstSeen = true;
        bool found = knows(content, guess);
        for (QChar other : {QChar(QLatin1Char(';')), QChar(QLatin1Char('\t')), QChar(QLatin1Char(','))}) {
          if (found) break;
          if (other != guess && knows(content, other)) {
            guess = other;
            found = true;
          }
        }
        if (found) {
          sep = guess;
          headerLine = line;
          break;
        }
      }
      // CR LF is one line end.
      if (end + 1 < text.size() && text[end] == QLatin1Char('\r') && text[end + 1] == QLatin1Char('\n')) ++end;
      start = end + 1;
      ++line;
    }
  }
  const CsvTable table = SplitCsv(text, sep);
  if (table.unclosedQuoteLine > 0) {
    r.error = QStringLiteral("Строка %1: кавычка поля не закрыта до конца файла.").arg(table.unclosedQuoteLine) +
              kCR + NotReadText();
    return r;
  }
  if (table.records.empty()) {
    r.error = QStringLiteral("Файл пуст: в нём нет строки заголовков.") + kCR + NotReadText();
    return r;
  }
  std::size_t headerIndex = 0;
  for (std::size_t i = 0; i < table.records.size(); ++i)
    if (table.records[i].line == headerLine) {
      headerIndex = i;
      break;
    }

  // The header: which column holds what.
  const CsvRecord& header = table.records[headerIndex];
  std::vector<FileColumn> columns;
  columns.reserve(std::size_t(header.fields.size()));
  QHash<QString, int> seen;
  bool any = false;
  for (int c = 0; c < header.fields.size(); ++c) {
    const QString key = CaptionKey(header.fields[c]);
    FileColumn col = known.value(key);
    col.caption = header.fields[c].trimmed();
    if (col.target != Target::Ignored) {
      // The same quantity twice: which one is meant cannot be told.
      const QString what = col.target == Target::Number ? QString::number(int(col.field))
                                                        : QString::number(100 + int(col.target));
      if (seen.contains(what)) {
        r.error = QStringLiteral("Строка %1: столбец \"%2\" повторяется.").arg(header.line).arg(col.caption) +
                  kCR + NotReadText();
        return r;
      }
      seen.insert(what, c);
      any = true;
    }
    columns.push_back(col);
  }
  if (!any) {
    QStringList expected;
    if (!ColumnMapsOf(kind).empty())
      for (const ZamerColumn& q : ColumnMapsOf(kind).front()->quantities) expected << q.header;
    r.error = QStringLiteral("Строка %1: нет ни одного столбца таблицы \"%2\" (%3, %4, %5 ...).")
                  .arg(header.line)
                  .arg(ZamerListTitle(kind), ZamerCsvPriznakHeader(), expected.join(QStringLiteral(", ")),
                       ZamerCsvCommentHeader()) +
              kCR + NotReadText();
    return r;
  }

  r.rows.reserve(table.records.size() - headerIndex - 1);
  for (std::size_t i = headerIndex + 1; i < table.records.size(); ++i) {
    const CsvRecord& rec = table.records[i];
    // A line with nothing in the table's columns (a number of its own at
    // most) is no record: spreadsheets write such lines below a table.
    bool blank = true;
    for (int c = 0; c < rec.fields.size() && c < int(columns.size()) && blank; ++c)
      if (columns[std::size_t(c)].target != Target::Ignored && !rec.fields[c].trimmed().isEmpty())
        blank = false;
    if (blank) continue;
    if (r.rows.size() >= std::size_t(MaxRecordsPerList)) {
      r.error = QStringLiteral("Строка %1: ").arg(rec.line) +
                TooManyText(QStringLiteral("Замеров в файле"), MaxRecordsPerList) + kCR + NotReadText();
      r.rows.clear();
      return r;
    }
    // With "," between fields a value past the last caption is mostly a
    // number with a decimal comma out of quotes, whose parts would land in
    // the wrong columns. (Under ";" or a tab it is a column without a
    // caption, passed over as other unknown columns are.)
    for (int c = int(columns.size()); sep == QLatin1Char(',') && c < rec.fields.size(); ++c)
      if (!rec.fields[c].trimmed().isEmpty()) {
        r.error = QStringLiteral("Строка %1: значений больше, чем столбцов в строке заголовков (%2 и %3).")
                      .arg(rec.line)
                      .arg(c + 1)
                      .arg(columns.size()) +
                  kCR + QStringLiteral("Числа с десятичной запятой при разделителе \",\" пишутся в кавычках.") +
                  kCR + NotReadText();
        r.rows.clear();
        return r;
      }
    ZamerCsvRow row;
    for (int c = 0; c < rec.fields.size() && c < int(columns.size()); ++c) {
      const FileColumn& col = columns[std::size_t(c)];
      const QString& cell = rec.fields[c];
      switch (col.target) {
        case Target::Ignored: break;
        case Target::Number: {
          const QString number = NormalizePastedNumber(cell);
          if (number.isEmpty()) break;
          const PastedNumber judged = JudgePastedNumber(
              number, col.rule == ColumnRule::NonNegative ? KeyFilter::Unsigned : KeyFilter::Signed);
          if (judged.fault != PasteFault::None) {
            r.error = LineFault(rec.line, col.caption,
                                FaultWords(judged.fault) + QStringLiteral(" \"") + cell.trimmed() +
                                    QStringLiteral("\"."));
            r.rows.clear();
            return r;
          }
          float v = judged.value;
          if (col.rule == ColumnRule::Angle) NormalizeAngle(v);
          row.values[std::size_t(col.field)] = v;
          break;
        }
        case Target::Priznak: {
          if (cell.trimmed().isEmpty()) break;
          row.priznak = PriznakOf(cell, kind);
          if (row.priznak == 0) {
            QStringList labels;
            for (std::uint8_t p = 1; p <= 3; ++p) labels << PriznakLabel(kind, p, NagrVidUPQ);
            if (kind == KindNagrATG || kind == KindNagrVL) labels.insert(1, PriznakLabel(kind, 1, NagrVidUIF));
            r.error = LineFault(rec.line, col.caption,
                                QStringLiteral("неизвестный признак \"") + cell.trimmed() +
                                    QStringLiteral("\" (допустимы ") + labels.join(QStringLiteral("; ")) +
                                    QStringLiteral(" или 1, 2, 3)."));
            r.rows.clear();
            return r;
          }
          break;
        }
        case Target::Enabled: {
          if (cell.trimmed().isEmpty()) break;
          const int e = EnabledOf(cell);
          if (e < 0) {
            r.error = LineFault(rec.line, col.caption,
                                QStringLiteral("ожидается 1 (включен) или 0 (отключен), а не \"") +
                                    cell.trimmed() + QStringLiteral("\"."));
            r.rows.clear();
            return r;
          }
          row.enabled = static_cast<std::uint8_t>(e);
          break;
        }
        case Target::Comment: {
          if (cell.size() > MaxZamerCommentLength) {
            r.error = LineFault(rec.line, col.caption,
                                TextTooLongText(QStringLiteral("комментарий"), MaxZamerCommentLength));
            r.rows.clear();
            return r;
          }
          row.comment = cell;
          break;
        }
      }
    }
    r.rows.push_back(std::move(row));
  }
  if (r.rows.empty())
    r.error = QStringLiteral("В файле нет ни одного замера: под строкой заголовков нет строк.") + kCR +
              NotReadText();
  return r;
}

std::uint8_t ZamerCsvPriznak(const ZamerCsvRow& row, int kind) {
  if (row.priznak) return row.priznak;
  auto has = [&](ZamerField f) { return !IsEmptyValue(row.values[std::size_t(f)]); };
  for (int f = 1; f < ZamerFieldCount; ++f) {
    const auto field = static_cast<ZamerField>(f);
    if (field == ZamerField::R || field == ZamerField::X || field == ZamerField::Z ||
        field == ZamerField::Fz || field == ZamerField::T)
      continue;
    if (has(field)) return PriznakMeasured;
  }
  if (has(ZamerField::R) && has(ZamerField::X)) return PriznakRX;
  if (has(ZamerField::Z) && has(ZamerField::Fz)) return PriznakZF;
  return NewRecordPriznak(kind);
}

void ZamerCsvApply(const ZamerCsvRow& row, TZamer& z, int kind, std::uint8_t flagNagrVid) {
  const std::uint8_t priznak = ZamerCsvPriznak(row, kind);
  bool same = z.Priznak == priznak;
  for (int f = 1; f < ZamerFieldCount; ++f)
    if (float* p = ZamerFieldPtr(z, kind, static_cast<ZamerField>(f))) {
      const float v = row.values[std::size_t(f)];
      same = same && std::memcmp(p, &v, sizeof v) == 0;
      *p = v;
    }
  SetPriznak(z, kind, priznak, flagNagrVid);
  z.Enabled = row.enabled;
  z.Comment = row.comment;
  // The results stay valid only where nothing they derive from changed.
  if (!same) z.Calculated = 0;
  z.Shown = z.Calculated ? z.Enabled : 0;
}
