#pragma once
// Constants and small formulas shared by the impedance and the
// autotransformer calculations.

#include <cmath>
#include <numbers>

#include "core/numtext.h"

namespace calcmath {

inline constexpr double kDegToRad = std::numbers::pi / 180.0;
inline constexpr double kRadToDeg = 180.0 / std::numbers::pi;
inline constexpr double kSqrt3 = std::numbers::sqrt3;

// A value needed as an input: entered (outside the empty band).
inline bool Given(float v) { return !IsEmptyValue(v); }

// Angle of the power P + jQ in degrees; ±90 when |P| is below 3e-5.
inline double PowerAngle(double p, double q) {
  if (std::fabs(p) >= EmptyLow) return std::atan2(q, p) * kRadToDeg;
  return q > 0 ? 90.0 : -90.0;
}

}  // namespace calcmath
