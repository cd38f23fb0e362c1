#include "calc/calcbase.h"

#include <cmath>

#include "calc/calcmath.h"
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

CalcResult ClearPair(TZamer& z, float TZamer::*a, float TZamer::*b, CalcResult why) {
  z.*a = EmptyValue;
  z.*b = EmptyValue;
  z.Calculated = 0;
  z.Shown = 0;
  return why;
}

// The given pair (a, b) of a point given by its impedance: both entered and
// finite, or why not.
inline CalcResult GivenPair(float a, float b, std::uint16_t bitA, std::uint16_t bitB) {
  if (!IsEmptyValue(a) && !IsEmptyValue(b) && Finite(a, b)) [[likely]]
    return {};
  NeededInputs in;
  in.Need(!IsEmptyValue(a), bitA);
  in.Need(!IsEmptyValue(b), bitB);
  if (!in.Complete()) return in.Result();
  if (!Finite(a, b)) return Failed(CalcFault::OutOfRange);
  return {};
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
    ok_ = ParseReal((edits_->*text_)(), value_);
    done_ = true;
  }
  value = value_;
  return ok_;
}

CalcResult PolarToRect(TZamer& z) {
  if (const CalcResult given = GivenPair(z.Z, z.Fz, InputZ, InputFz); !given.Ok())
    return ClearPair(z, &TZamer::R, &TZamer::X, given);
  const double a = z.Fz * kDegToRad;
  z.R = static_cast<float>(z.Z * std::cos(a));
  z.X = static_cast<float>(z.Z * std::sin(a));
  if (!Finite(z.R, z.X)) return ClearPair(z, &TZamer::R, &TZamer::X, Failed(CalcFault::OutOfRange));
  SetSuccess(z);
  return {};
}

CalcResult RectToPolar(TZamer& z) {
  if (const CalcResult given = GivenPair(z.R, z.X, InputR, InputX); !given.Ok())
    return ClearPair(z, &TZamer::Z, &TZamer::Fz, given);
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
  if (!std::isfinite(z.Z)) return ClearPair(z, &TZamer::Z, &TZamer::Fz, Failed(CalcFault::OutOfRange));
  SetSuccess(z);
  return {};
}

void ClearResults(TZamer& z) {
  z.R = EmptyValue;
  z.X = EmptyValue;
  z.Z = EmptyValue;
  z.Fz = EmptyValue;
  z.Calculated = 0;
  z.Shown = 0;
}

CalcResult FinishPolar(TZamer& z) {
  // An impedance past the single-precision range (U 1e38 over a small
  // current) is a failed calculation, not a result.
  if (!Finite(z.Z, z.Fz)) return ClearResults(z, Failed(CalcFault::OutOfRange));
  return PolarToRect(z);
}

float TurnBy180(float fz) { return fz >= 0.0f ? fz - 180.0f : fz + 180.0f; }
