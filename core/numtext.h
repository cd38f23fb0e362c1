#pragma once
// Empty values, number texts and rounding shared by every layer.

#include <QString>

// A float equal to EmptyValue marks a number as not entered (an input) or
// not computed (a result).
inline constexpr float EmptyValue = 5.0e-5f;
// The band of the empty value: a number from EmptyLow to EmptyHigh is empty,
// one above EmptyHigh is present. A component smaller than EmptyLow in size
// also counts as zero where an angle is taken from it.
inline constexpr double EmptyLow = 3.0e-5;
inline constexpr double EmptyHigh = 7.0e-5;
// EmptyHigh as a float, for the presence test of float values, also used as
// the tolerance of several geometric tests.
inline constexpr float EmptyEps = 7.0e-5f;

// Empty: 3e-5 <= v <= 7e-5.
inline bool IsEmptyValue(double v) { return v >= EmptyLow && v <= EmptyHigh; }
// Present: v > 7e-5 (so zero and negative values are not "present").
inline bool IsPresent(double v) { return v > EmptyHigh; }

// Fixed notation with `digits` decimals, as long as the integer part needs no
// more than `precision` digits; otherwise the general scientific form with
// `precision` significant digits. Always "." as the decimal separator.
QString FormatFixed(double value, int precision, int digits);

// The shortest text with at most `precision` significant digits: trailing
// zeros and a bare point are dropped; scientific form ("1.5E20", "1E-7") when
// the integer part needs more than `precision` digits or |v| < 0.00001.
// `expDigits` is the minimum number of exponent digits.
QString FormatGeneral(double value, int precision, int expDigits = 0);

// Fixed, 2 decimals, precision 6, or the empty text for the empty value:
// the form of measurement quantities and results.
QString FormatValue2(double value);
// General, 6 significant digits, or the empty text for the empty value:
// the form of stage settings.
QString FormatSetting(double value);

enum class ParseStatus {
  Ok,          // a number that fits a single-precision float
  NotANumber,  // not a decimal number at all (empty text included)
  TooLarge     // a number whose magnitude a float cannot hold
};

struct ParsedFloat {
  ParseStatus status = ParseStatus::NotANumber;
  float value = 0.0f;
};

// Parses a decimal number with "." as separator (and an optional exponent);
// leading and trailing blanks are ignored.
ParsedFloat ParseFloatText(const QString& text);

// A parameter as the engineer typed it: the shortest text that reads back
// to the very same float (plain decimals before the exponent form; empty for
// the empty value), so that a value shown again gives the same calculation.
QString ParamText(float value);

// Rounds to the nearest whole number, halves to the even neighbour.
long RoundHalfEven(double v);

// The filter of a number edit or cell: no number (any text), a number
// without a minus, a number with any sign.
enum class KeyFilter { None, Unsigned, Signed };
// Why a pasted or imported text is no value of its edit or column.
enum class PasteFault { None, NotANumber, TooLarge, Negative, TooLong };
// The judgement of a pasted text taken whole: `text` is what the edit shows
// after it (with "." as the separator) when `fault` is None.
struct PastedNumber {
  PasteFault fault = PasteFault::NotANumber;
  QString text;
  float value = 0.0f;  // the number read, when `fault` is None and the filter is not None
};
// `result` is the edit's whole text after the paste; `maxLength` 0 for none.
// A number the filter takes: a decimal point and an exponent as in "1.5e3",
// no "+", no blanks around it, no minus for the unsigned filter.
PastedNumber JudgePastedNumber(const QString& result, KeyFilter filter, int maxLength = 0);
// The text of a pasted number, trimmed, with a decimal comma made a point.
QString NormalizePastedNumber(const QString& pasted);
