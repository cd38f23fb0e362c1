#pragma once
// The key filter of number edits, character by character and for a pasted
// text as a whole: one rule for the stage settings panel, the coefficient
// edits and the cells of the measurement tables.

#include <QChar>
#include <QString>

// Key filters of number edits: ",", "/", "Б", "Ю", "б", "ю" become "."; digits,
// "." and backspace pass (and "-" for the signed filter); every other
// character is discarded. None takes every character.
enum class KeyFilter { None, Unsigned, Signed };

// Why a pasted text was refused.
enum class PasteFault { None, NotANumber, TooLarge, Negative, TooLong };

// One character as `filter` takes it: "." for the characters that become a
// point, the character itself when accepted, a null QChar when discarded.
QChar FilterNumberChar(QChar c, KeyFilter filter);
// What `filter` keeps of a whole text, character by character.
QString FilterNumberText(const QString& text, KeyFilter filter);

// The judgement of a paste: `text` is what the edit shows after it (with "."
// as the separator) when `fault` is None.
struct PastedNumber {
  PasteFault fault = PasteFault::NotANumber;
  QString text;
  float value = 0.0f;  // the number read, when `fault` is None and the filter is not None
};
// A pasted text is judged as a whole, not key by key: `result`, the edit's
// whole text after the paste, must be a number the filter takes (a decimal
// point, an exponent as in "1.5e3"; no "+", no blanks inside, no minus for
// the unsigned filter) within `maxLength` characters (0 for no limit).
PastedNumber JudgePastedNumber(const QString& result, KeyFilter filter, int maxLength = 0);
// The text of a pasted number, trimmed, with a decimal comma made a point and
// the "+" of an exponent ("1,5E+03") dropped.
QString NormalizePastedNumber(const QString& pasted);
