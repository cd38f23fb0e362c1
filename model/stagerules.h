#pragma once
// The value rules of the stage settings: for every value the stage panel
// reads back, its label, its check (not negative, or a range) and what a
// blank edit stores; and the offset rules of each template. The panel reads
// its edits by these rules and shows its messages; the results file's reader
// applies the same rules to a stored stage, so that every stage it accepts
// can be shown and read back by the panel.

#include <QString>
#include <cstdint>
#include <span>

#include "model/zashita.h"

enum class StageCheck { NonNegative, Range };

struct StageValueRule {
  const char* field;  // the field's name (and its key in the results file)
  const char* edit;   // the panel edit that shows it
  const char* label;  // the label in messages ("Z уст., ОМ/Ф =")
  StageCheck check;
  double min, max;        // the range of StageCheck::Range
  float blank;            // stored for a blank edit
  const char* blankText;  // and written into the edit ("" for none)
  float& (*value)(TBaseStupenData& stage);  // the field in a stage of its template
};

// The offset rule of a template: which two fields are the offsets, which is
// their base, and which unit setting they are in.
struct StageOffsetRule {
  const StageValueRule* a;
  const StageValueRule* b;
  const StageValueRule* base;
};

// The rules of a template, in the order the panel reads them: `before` up
// to the offset rule, then `after`.
struct StageRules {
  std::span<const StageValueRule> before;
  StageOffsetRule offsets;
  std::span<const StageValueRule> after;
};

// The rules of template `kind` (KindEllipse, KindPDE, KindMicro); null for
// another kind.
const StageRules* RulesOfKind(int kind);
// F м. ч. of the protection; its accessor gives the copy in a stage of any
// template.
const StageValueRule& FmchRule();
// K чувств. (сжат.) and K отст. (расшир.), read last for every template.
std::span<const StageValueRule> CommonStageRules();

// Whether a typed (non-blank) value passes the rule's check. Range ends are
// compared as the single-precision values their texts read as.
bool StageValueAccepted(const StageValueRule& rule, float value);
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
