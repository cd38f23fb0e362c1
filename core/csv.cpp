/*
 * Splits separated text into records, quotes single fields and guesses a separator from a header
 * line. SplitCsv makes one pass: characters gather in a field, a separator moves the field to the
 * current record, and a line end moves the record to the table. The line count also advances
 * inside quoted fields, so later records keep their true line numbers.
 */
#include "core/csv.h"

QString CsvQuoteField(const QString& text, QChar separator) {
  bool quote = false;
  for (const QChar c : text)
    if (c == separator || c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
      quote = true;
      break;
    }
  if (!quote) return text;
  QString q = text;
  q.replace(QLatin1String("\""), QLatin1String("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

QChar GuessCsvSeparator(const QString& headerLine) {
  bool quoted = false, tab = false;
  for (const QChar c : headerLine) {
    // A doubled quote flips the flag twice and so leaves the state unchanged.
    if (c == QLatin1Char('"')) quoted = !quoted;
    else if (quoted) continue;
    else if (c == QLatin1Char(';')) return c;
    else if (c == QLatin1Char('\t')) tab = true;
  }
  return tab ? QChar(QLatin1Char('\t')) : QChar(QLatin1Char(','));
}

namespace {

bool IsBlankRecord(const QStringList& fields) {
  for (const QString& f : fields)
    if (!f.trimmed().isEmpty()) return false;
  return true;
}

}  // namespace

CsvTable SplitCsv(const QString& text, QChar separator) {
  CsvTable table;
  const QChar* p = text.constData();
  const qsizetype n = text.size();
  qsizetype i = 0;
  if (n > 0 && p[0] == QChar(0xFEFF)) i = 1;
  int line = 1;
  CsvRecord rec;
  rec.line = line;
  QString field;
  bool atStart = true;       // nothing of the field read yet
  bool anyQuoted = false;    // the record has a quoted field
  auto endRecord = [&] {
    rec.fields << field;
    field.clear();
    // A quoted field keeps a record even when empty: with ";" as separator, a line of "" is stored
    // and a line of ;; is not.
    if (anyQuoted || !IsBlankRecord(rec.fields)) table.records.push_back(std::move(rec));
    rec = CsvRecord();
    rec.line = line;
    atStart = true;
    anyQuoted = false;
  };
  while (i < n) {
    const QChar c = p[i];
    if (atStart && c == QLatin1Char('"')) {
      // A quoted field: up to the closing quote, line ends included.
      const int startLine = line;
      anyQuoted = true;
      atStart = false;
      ++i;
      bool closed = false;
      while (i < n) {
        const QChar q = p[i];
        if (q == QLatin1Char('"')) {
          if (i + 1 < n && p[i + 1] == QLatin1Char('"')) {
            field += q;
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        if (q == QLatin1Char('\r') && i + 1 < n && p[i + 1] == QLatin1Char('\n')) {
          // CR LF inside a field is one line end of the text.
          field += QLatin1String("\r\n");
          i += 2;
          ++line;
          continue;
        }
        if (q == QLatin1Char('\r') || q == QLatin1Char('\n')) ++line;
        field += q;
        ++i;
      }
      if (!closed) {
        // The record being read is dropped here, since endRecord is not called.
        table.unclosedQuoteLine = startLine;
        return table;
      }
      continue;
    }
    atStart = false;
    if (c == separator) {
      rec.fields << field;
      field.clear();
      atStart = true;
      ++i;
    } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      i += c == QLatin1Char('\r') && i + 1 < n && p[i + 1] == QLatin1Char('\n') ? 2 : 1;
      endRecord();
      ++line;
      // endRecord stamped the new record with the line just ended, so the number is set again
      // after the count moves.
      rec.line = line;
    } else {
      field += c;
      ++i;
    }
  }
  // Text without a final line end still has a record open. After "a;" the field is empty but
  // rec.fields holds "a", so an empty second field is added.
  if (!atStart || !field.isEmpty() || !rec.fields.isEmpty()) endRecord();
  return table;
}
