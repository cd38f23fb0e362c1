#pragma once
// What the impedance calculation reads from the input window, and what it
// says about a record it could not compute. The results themselves go into
// the records only (R, X, Z, Fz, Calculated, Shown); the tables, the print
// and the results file make their texts from the records.

#include <QString>
#include <cstdint>

// The coefficient edits of the input window.
class CalcEdits {
 public:
  virtual ~CalcEdits() = default;
  // Text of the "K зам. =" edit of the kind's page (ZamerKind order).
  virtual QString KzamText(int kind) const = 0;
  // "К самоз. =".
  virtual QString KszText() const = 0;
  // "Кт =", "Xв =", "Хс =" of the autotransformer page.
  virtual QString KtText() const = 0;
  virtual QString XvText() const = 0;
  virtual QString XsText() const = 0;
  // Completes a cell being edited (the active page takes the focus) when
  // the window is visible. Called once per pass, before the lists are gone
  // through.
  virtual void FinishEditing() {}
};

// The measured quantities of a record, as bits of CalcResult::missing.
enum CalcInput : std::uint16_t {
  InputU = 1 << 0,
  InputI = 1 << 1,
  InputF = 1 << 2,
  InputR = 1 << 3,
  InputX = 1 << 4,
  InputZ = 1 << 5,
  InputFz = 1 << 6,
  InputP = 1 << 7,
  InputQ = 1 << 8,
  InputUs = 1 << 9,
  InputPs = 1 << 10,
  InputQs = 1 << 11,
  InputFv = 1 << 12,
  InputFs = 1 << 13,
  InputIs = 1 << 14,
};

// Why the results of a record could not be computed.
enum class CalcFault : std::uint8_t {
  None,
  Inputs,          // quantities not given: CalcResult::missing names them
  ZeroCurrent,     // the current is given but not above zero
  ZeroPower,       // the power (P and Q together) is zero
  ZeroVoltage,     // a voltage on the way through the scheme is zero
  NoKt,            // "Кт =" not given or not a number
  KtNotPositive,   // "Кт =" not above zero
  NoXv,            // "Xв =" not given or not a number
  NoXs,            // "Хс =" not given or not a number
  NoKsz,           // "К самоз. =" not given or not a number
  KszNotPositive,  // "К самоз. =" not above zero
  OutOfRange,      // the impedance or one of its components past the float range
  UnknownPriznak,
  UnknownFlagSum,
  UnknownShZam,
};

struct CalcResult {
  CalcFault fault = CalcFault::None;
  std::uint16_t missing = 0;  // CalcInput bits, with CalcFault::Inputs

  bool Ok() const { return fault == CalcFault::None; }
  friend bool operator==(const CalcResult&, const CalcResult&) = default;
};
