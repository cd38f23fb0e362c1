#pragma once
// The measurement list of one page as a CSV file, as spreadsheets write and
// read it.
//
// Written: UTF-8 with a byte-order mark, ";" between fields, "," as the
// decimal separator (what spreadsheets set up for Russian open as numbers),
// lines ending in CR LF; a header row "№", "Призн.", the quantity columns of
// the table's layout under its captions (the results R, X, Z, F included),
// "Вкл." (1 on, 0 off) and "Комментарий"; one line per record. Each number
// is the shortest text that reads back to the stored value, so that a file
// written and read again gives the same list.
//
// Read: UTF-8 with or without the mark, UTF-16 with its mark, otherwise
// Windows-1251; ";", "," or a tab between fields, taken from the header line
// (the first line that names a column of the table); a decimal comma or
// point. The columns are found by their captions (blanks and case do not
// matter) among the captions of every layout of the page; other columns are
// passed over, a quantity without a column is empty (under "," a value past
// the last caption, a decimal comma out of quotes, is a fault). Each value is
// judged by its column's rule, as a pasted one is. The first bad line is
// reported with its number and column, and nothing is read then.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "model/zamer.h"
#include "model/zamercolumns.h"

// The captions of the service columns.
QString ZamerCsvNumberHeader();   // "№"
QString ZamerCsvPriznakHeader();  // "Призн."
QString ZamerCsvEnabledHeader();  // "Вкл."
QString ZamerCsvCommentHeader();  // "Комментарий"

// The list `kind` of `lists` in the layout `map` as the bytes of a file.
QByteArray ZamerCsvWrite(const ZamerLists& lists, int kind, const ColumnMap& map);

inline constexpr int ZamerFieldCount = static_cast<int>(ZamerField::Is) + 1;

// One line of a file read.
struct ZamerCsvRow {
  std::uint8_t priznak = 0;  // 0: none given, the kind's form of a new record
  std::uint8_t enabled = 1;
  QString comment;
  std::array<float, ZamerFieldCount> values{};  // by ZamerField, EmptyValue when none

  ZamerCsvRow() { values.fill(EmptyValue); }
};

struct ZamerCsvRead {
  // Empty when the file was read; otherwise the Russian reason, lines joined
  // by character 13, naming the line and the column.
  QString error;
  std::vector<ZamerCsvRow> rows;
};

// Reads the bytes of a file for the list `kind`. A file without records,
// one of more than MaxRecordsPerList records, a bad value, a comment longer
// than MaxZamerCommentLength or a header without any column of the table is
// an error.
ZamerCsvRead ZamerCsvParse(const QByteArray& bytes, int kind);

// The form of a row: the one the file gives; without one, by what the row
// holds: measured quantities (U, I, F, P, Q ...) form 1, else R and X
// form 2, else Z and F form 3, else the form of a new record of the kind.
std::uint8_t ZamerCsvPriznak(const ZamerCsvRow& row, int kind);

// Writes `row` into `z`, a record of the list `kind`: every quantity of the
// record's class (empty where the row has none), the form and its label
// (ZamerCsvPriznak, under `flagNagrVid`), on/off and the comment. A record whose form or a
// quantity changed counts as not calculated; one whose form and quantities
// stay as they were keeps its calculation, shown as its on/off says. The
// marker and the stages of the check stay as they are.
void ZamerCsvApply(const ZamerCsvRow& row, TZamer& z, int kind, std::uint8_t flagNagrVid);
