#pragma once
// The texts of the check table that the panel of the diagram window and the
// command line share: the fixed column headers, the texts of a point's fixed
// columns, the verdict words and the CSV form of the whole table.

#include <QString>
#include <cstdint>
#include <vector>

#include "check/proverka.h"

// Columns before the stages: list, number, label, R, X, Z, F.
inline constexpr int kCheckFixedColumns = 7;

// Header of a fixed column ("Список", "№", "Метка", "R, Ом" ...).
QString CheckFixedHeader(int column);
// Text of a fixed column of a point: the list's title (by `flagAT`), the
// 1-based number, the label with its comment, R, X, Z, F.
QString CheckPointText(const CheckPoint& p, int column, std::uint8_t flagAT);
// "отстроена" / "не отстроена", "чувствительна" / "не чувствительна",
// "не проверяется" (a stage the point is not assigned to) or "не построена".
QString CheckVerdictWord(CheckVerdict v, CheckRule rule);
// The CSV form of the table as Russian spreadsheets open it: a byte-order
// mark, ";" between fields, "," as the decimal separator, rows ending in
// CR LF, a field with ";", a quote or a line break quoted. A header row,
// then one row per point of `rows` (indexes into result.points, in that
// order) with the fixed columns, the comment in a column of its own and,
// per stage, its verdict, its margin in ohms, the coefficient, the required
// value and the verdict by the coefficient.
QString CheckCsvText(const CheckResult& result, std::uint8_t flagAT, const std::vector<int>& rows);
