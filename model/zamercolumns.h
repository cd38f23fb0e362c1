#pragma once
// The quantity columns of the measurement tables: which record field each
// column of each layout holds, under which caption and by which rule. The
// tables, their paste and copy and the CSV files of the lists share them.

#include <QString>
#include <cstdint>
#include <vector>

#include "model/zamer.h"

// Brings an angle in degrees into -180..180 (both ends kept as they are).
void NormalizeAngle(float& angle);

// Record fields a quantity column can hold.
enum class ZamerField : std::uint8_t {
  None, U, I, F, R, X, Z, Fz, T, P, Q, Us, Ps, Qs, Fv, Fs, Is
};

// What a quantity column accepts: no minus and no negative value, any sign,
// or any sign with the value brought into -180..180 when stored.
enum class ColumnRule : std::uint8_t { NonNegative, Signed, Angle };

struct ZamerColumn {
  QString header;
  ZamerField field = ZamerField::None;
  ColumnRule rule = ColumnRule::Signed;
};

// One layout of a table: its column count and the quantity columns 2..n-3.
// Columns 0 "№", 1 "Призн.", n-2 "Вид" and n-1 "Комментарий" are the same
// in every layout.
struct ColumnMap {
  int columns = 11;
  std::vector<ZamerColumn> quantities;  // quantities[c - 2]

  // Header of grid column `col`; empty beyond the table.
  QString Header(int col) const;
  // The quantity column `col`, or null for a service column or one beyond.
  const ZamerColumn* Quantity(int col) const;
};

// The layout the page shows: fixed for pages 2..5, by the load form for the
// line (page 1), by the combined code FlagSum for the autotransformer
// (page 0). Null for a page outside 0..5 or a FlagSum outside the layouts.
const ColumnMap* ColumnMapFor(int page, std::uint8_t flagNagrVid, std::uint8_t flagSum);

// The record field of `f` in a record of the page's list, or null when the
// record's class has no such field.
float* ZamerFieldPtr(TZamer& z, int page, ZamerField f);

// The caption of a column every layout has: 0 "№", 1 "Призн.", n-2 "Вид",
// n-1 "Комментарий" of a layout of `columns` columns; empty for the others.
QString FixedColumnHeader(int col, int columns);

// Every layout the page can show (the autotransformer's by load form, side
// and current transformer, the line's by load form); empty for a page
// outside 0..5.
std::vector<const ColumnMap*> ColumnMapsOf(int page);
