/*
 * Applies the rule carried by a single field row, and the offset rules that tie two offsets to
 * their base. The functions keep no state and work on values already read, so the caller picks the
 * order and shows the text from OffsetFaultText.
 */
#include "model/stagerules.h"

#include <iterator>

#include "core/numtext.h"
#include "model/model.h"

namespace {

// An offset equal to its base does not fit, nor does exactly 100 percent. For KindMicro a blank
// offset and a blank X both hold EmptyValue, so without IsPresent the comparison would refuse an
// offset that was never given.
bool FitsBase(int kind, float v, float base, int unit) {
  if (unit == SmeshOhm) return kind == KindMicro ? !(v >= base && IsPresent(v)) : !(v >= base);
  if (unit == SmeshPercent) return !(v >= 100);
  return true;
}

}  // namespace

// NaN fails either check, as its comparisons are false.
bool StageValueAccepted(const StageField& field, float value) {
  if (field.check == StageCheck::NonNegative) return value >= 0;
  return InStageRange(field.min, field.max, value);
}

bool InStageRange(double min, double max, float value) {
  // 0.01 typed is the float nearest 0.01, which lies below the double.
  return value >= static_cast<float>(min) && value <= static_cast<float>(max);
}

OffsetFault CheckStageOffsets(int kind, float a, float b, float base, int unit, bool* second) {
  // Both is tested first, so two given offsets report it even when one is also too large.
  OffsetFault fault = OffsetFault::None;
  if (IsPresent(a) && IsPresent(b))
    fault = OffsetFault::Both;
  else if (!FitsBase(kind, a, base, unit) || !FitsBase(kind, b, base, unit))
    fault = unit == SmeshOhm ? OffsetFault::AboveBase : OffsetFault::AbovePercent;
  // Both offsets given, or the first too large: the first; else the second.
  if (second) *second = fault == OffsetFault::AboveBase || fault == OffsetFault::AbovePercent
                            ? FitsBase(kind, a, base, unit)
                            : false;
  return fault;
}

QString OffsetFaultText(int kind, OffsetFault fault) {
  switch (fault) {
    case OffsetFault::Both:
      return kind == KindEllipse
                 ? QStringLiteral("Не может быть одновременно смещение в 1 и 3 квадранты")
                 : QStringLiteral("Не может быть одновременно смещение в 12 и 34 квадранты");
    case OffsetFault::AboveBase:
      return kind == KindMicro ? QStringLiteral("Смещение не может быть больше X")
                               : QStringLiteral("Смещение не может быть больше Zуст");
    case OffsetFault::AbovePercent:
      return QStringLiteral("Не может быть смещение больше или равно 100%");
    case OffsetFault::None: break;
  }
  return QString();
}

bool StageShownValue(float value, float& shown, bool& blank) {
  // What the panel shows: blank for the empty value's band, else six
  // significant digits.
  blank = value > 3.0e-5f && value < 7.0e-5f;
  if (blank) {
    shown = value;
    return true;
  }
  // The round trip through text can change the value: 1.2345678 comes back as 1.23457. On refusal
  // shown is left unwritten, though blank is already false.
  const ParsedFloat p = ParseFloatText(FormatGeneral(value, 6));
  if (p.status != ParseStatus::Ok) return false;
  shown = p.value;
  return true;
}

bool StageNaprAllowed(int kind, int napr) {
  if (napr == NaprForward || napr == NaprReverse) return true;
  return napr == NaprNonDir && kind != KindPDE;
}
