#include "calc/calcbase.h"

#include <cmath>

#include "calc/calcmath.h"
#include "calc/resulttext.h"
#include "core/numtext.h"

using namespace calcmath;

namespace {

void SetSuccess(TZamer& z) {
  z.Calculated = 1;
  // A point the engineer switched off stays off the diagram.
  z.Shown = z.Enabled;
}

// A component that overflowed single precision (or came out NaN) is no
// result: it would read "inf" and be drawn at the edge of the diagram.
bool Finite(float a, float b) { return std::isfinite(a) && std::isfinite(b); }

void ClearPair(TZamer& z, float TZamer::*a, float TZamer::*b, const ResultRow& row, int colA,
               int colB) {
  z.*a = EmptyValue;
  z.*b = EmptyValue;
  row.Set(colA, QString());
  row.Set(colB, QString());
  z.Calculated = 0;
  z.Shown = 0;
}

}  // namespace

bool ParseReal(const QString& text, float& value) {
  const ParsedFloat p = ParseFloatText(text);
  if (p.status != ParseStatus::Ok) {
    value = EmptyValue;
    return false;
  }
  value = p.value;
  return true;
}

bool LazyCoefficient::Get(float& value) {
  if (!done_) {
    ok_ = ParseReal((edits_.*text_)(), value_);
    done_ = true;
  }
  value = value_;
  return ok_;
}

void PolarToRect(TZamer& z, const ResultRow& row) {
  if (IsEmptyValue(z.Z) || IsEmptyValue(z.Fz) || !Finite(z.Z, z.Fz)) {
    ClearPair(z, &TZamer::R, &TZamer::X, row, row.cols.R, row.cols.X);
    return;
  }
  const double a = z.Fz * kDegToRad;
  z.R = static_cast<float>(z.Z * std::cos(a));
  z.X = static_cast<float>(z.Z * std::sin(a));
  if (!Finite(z.R, z.X)) {
    ClearPair(z, &TZamer::R, &TZamer::X, row, row.cols.R, row.cols.X);
    return;
  }
  row.Set(row.cols.R, ResultText(z.R));
  row.Set(row.cols.X, ResultText(z.X));
  SetSuccess(z);
}

void RectToPolar(TZamer& z, const ResultRow& row) {
  if (IsEmptyValue(z.R) || IsEmptyValue(z.X) || !Finite(z.R, z.X)) {
    ClearPair(z, &TZamer::Z, &TZamer::Fz, row, row.cols.Z, row.cols.F);
    return;
  }
  const double r = z.R, x = z.X;
  if (std::fabs(r) >= EmptyLow)
    z.Fz = static_cast<float>(std::atan2(x, r) * kRadToDeg);
  else if (x >= EmptyLow)
    z.Fz = 90.0f;
  else if (x <= -EmptyLow)
    z.Fz = -90.0f;
  else
    z.Fz = 0.0f;
  z.Z = static_cast<float>(std::sqrt(r * r + x * x));
  // Two components near the single-precision limit give a modulus past it.
  if (!std::isfinite(z.Z)) {
    ClearPair(z, &TZamer::Z, &TZamer::Fz, row, row.cols.Z, row.cols.F);
    return;
  }
  row.Set(row.cols.Z, ResultText(z.Z));
  row.Set(row.cols.F, ResultText(z.Fz));
  SetSuccess(z);
}

void ClearResults(TZamer& z, const ResultRow& row) {
  z.R = EmptyValue;
  z.X = EmptyValue;
  z.Z = EmptyValue;
  z.Fz = EmptyValue;
  row.Set(row.cols.R, QString());
  row.Set(row.cols.X, QString());
  row.Set(row.cols.Z, QString());
  row.Set(row.cols.F, QString());
  z.Calculated = 0;
  z.Shown = 0;
}

void FinishPolar(TZamer& z, const ResultRow& row) {
  // An impedance past the single-precision range (U 1e38 over a small
  // current) is a failed calculation, not a result.
  if (!Finite(z.Z, z.Fz)) {
    ClearResults(z, row);
    return;
  }
  row.Set(row.cols.Z, ResultText(z.Z));
  row.Set(row.cols.F, ResultText(z.Fz));
  PolarToRect(z, row);
}

float TurnBy180(float fz) { return fz >= 0.0f ? fz - 180.0f : fz + 180.0f; }
