#pragma once
// What both calculations build on: the silent parse of a coefficient edit,
// the two conversions between rectangular and polar form, clearing a
// record's results, and the turn of a load point by 180 degrees.

#include <QString>

#include "calc/calcio.h"
#include "core/messages.h"
#include "model/zamer.h"

// Converts a coefficient text to a real, silently. False (and `value` set
// to the empty value) when the text is not a number or overflows a float.
bool ParseReal(const QString& text, float& value);

// One coefficient parsed at most once per pass, on first need: from an
// edit of the window, or a value already stored in the model (given when it
// is outside the empty band, as the edit showing it would read back).
class LazyCoefficient {
 public:
  LazyCoefficient(const CalcEdits& edits, QString (CalcEdits::*text)() const)
      : edits_(&edits), text_(text) {}
  explicit LazyCoefficient(float stored)
      : done_(true), ok_(!IsEmptyValue(stored)), value_(ok_ ? stored : EmptyValue) {}
  // The parsed value (the empty value when the parse failed) and whether
  // the parse succeeded.
  bool Get(float& value);

 private:
  const CalcEdits* edits_ = nullptr;
  QString (CalcEdits::*text_)() const = nullptr;
  bool done_ = false;
  bool ok_ = false;
  float value_ = EmptyValue;
};

// Messages that go nowhere: the silent calculation after an edit.
class SilentMessages : public Messages {
 public:
  MsgButton show(MsgKind, const QString&, int) override { return MsgOk; }
};

// A failed calculation: CalcResult with the fault.
inline CalcResult Failed(CalcFault fault) { return {fault, 0}; }

// The inputs a case needs, gathered before it gives up, so that the reason
// names every one that is missing.
struct NeededInputs {
  std::uint16_t missing = 0;
  void Need(bool given, std::uint16_t bit) {
    if (!given) missing |= bit;
  }
  bool Complete() const { return missing == 0; }
  CalcResult Result() const { return {CalcFault::Inputs, missing}; }
};

// R and X from Z and Fz; clears R and X when Z or Fz is empty.
CalcResult PolarToRect(TZamer& z);
// Z and Fz from R and X; clears Z and Fz when R or X is empty.
CalcResult RectToPolar(TZamer& z);
// Empties R, X, Z and Fz; clears Calculated and Shown.
void ClearResults(TZamer& z);
// Clears the results and returns `why`.
inline CalcResult ClearResults(TZamer& z, CalcResult why) {
  ClearResults(z);
  return why;
}
// The end of every calculation from measured quantities: Z and Fz are in
// the record, R and X follow from them.
CalcResult FinishPolar(TZamer& z);

// Turns a load point by 180 degrees (the protection directed into the network).
float TurnBy180(float fz);
