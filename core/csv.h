#pragma once
// Comma-separated texts as spreadsheets write and read them: fields between a
// separator (";", "," or a tab), records ending in CR LF, LF or CR, a field
// in double quotes holding separators, line ends and doubled quotes.

#include <QChar>
#include <QString>
#include <QStringList>
#include <vector>

// A field as written: in double quotes, its quotes doubled, when it holds
// `separator`, a quote, CR or LF; otherwise as it is.
QString CsvQuoteField(const QString& text, QChar separator = QLatin1Char(';'));

// One record of a text and the number of the line it starts on (from 1).
struct CsvRecord {
  QStringList fields;
  int line = 0;
};

struct CsvTable {
  std::vector<CsvRecord> records;
  // The line of a quote that is never closed; 0 when there is none. The
  // records before it are kept.
  int unclosedQuoteLine = 0;
};

// The separator of a header line: ";" when it holds one outside quotes,
// else a tab when it holds one, else ",".
QChar GuessCsvSeparator(const QString& headerLine);

// The records of `text` split at `separator`. A field that starts with a
// quote runs to the closing quote ("" inside is one quote; what follows the
// closing quote up to the separator is kept); a quote inside an unquoted
// field is an ordinary character. Lines that hold no character but
// separators and blanks are no records. A byte-order mark at the start is
// dropped.
CsvTable SplitCsv(const QString& text, QChar separator);
