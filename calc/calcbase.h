#pragma once
// What both calculations build on: the silent parse of a coefficient edit,
// the two conversions between rectangular and polar form, clearing a
// record's results, and the turn of a load point by 180 degrees.

#include <QString>

#include "calc/calcio.h"
#include "model/zamer.h"

// Converts a coefficient text to a real, silently. False (and `value` set
// to the empty value) when the text is not a number or overflows a float.
bool ParseReal(const QString& text, float& value);

// One coefficient edit parsed at most once per pass, on first need.
class LazyCoefficient {
 public:
  LazyCoefficient(const CalcEdits& edits, QString (CalcEdits::*text)() const)
      : edits_(edits), text_(text) {}
  // The parsed value (the empty value when the parse failed) and whether
  // the parse succeeded.
  bool Get(float& value);

 private:
  const CalcEdits& edits_;
  QString (CalcEdits::*text_)() const;
  bool done_ = false;
  bool ok_ = false;
  float value_ = EmptyValue;
};

// R and X from Z and Fz; clears R and X when Z or Fz is empty.
void PolarToRect(TZamer& z, const ResultRow& row);
// Z and Fz from R and X; clears Z and Fz when R or X is empty.
void RectToPolar(TZamer& z, const ResultRow& row);
// Empties R, X, Z, Fz and their cells; clears Calculated and Shown.
void ClearResults(TZamer& z, const ResultRow& row);
// The end of every calculation from measured quantities: Z and Fz (already
// in the record) go into their cells and R and X follow from them.
void FinishPolar(TZamer& z, const ResultRow& row);

// Turns a load point by 180 degrees (the protection directed into the network).
float TurnBy180(float fz);
