#pragma once
// The value rules of the stage settings: the check of a value by the rule
// its field carries (model/stagefields.h), and the offset rules of each
// template. The panel reads its edits by these rules and shows its messages;
// the results file's reader applies the same rules to a stored stage, so
// that every stage it accepts can be shown and read back by the panel.

#include <QString>
#include <cstdint>

#include "model/stagefields.h"

// Whether a typed (non-blank) value passes the rule's check. Range ends are
// compared as the single-precision values their texts read as.
bool StageValueAccepted(const StageField& field, float value);
bool InStageRange(double min, double max, float value);

enum class OffsetFault {
  None,
  Both,         // both offsets set
  AboveBase,    // an offset not below its base (ohm units)
  AbovePercent  // an offset of 100 % or more (percent units)
};
// The offset rule on the values as read back: `a`, `b` the offsets, `base`
// Z уст. (X for the microprocessor template), `unit` the template's unit
// setting. `second` tells whether the fault lies with the second offset.
OffsetFault CheckStageOffsets(int kind, float a, float b, float base, int unit, bool* second = nullptr);
// The panel's message of an offset fault (without the closing request to
// type carefully).
QString OffsetFaultText(int kind, OffsetFault fault);

// The value the panel holds after showing `value` and reading it back: the
// panel shows six significant digits. False when that text would be
// refused as too large; `blank` tells that the edit shows a blank.
bool StageShownValue(float value, float& shown, bool& blank);

// The directions the panel's direction list offers for template `kind`.
bool StageNaprAllowed(int kind, int napr);
