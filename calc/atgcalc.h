#pragma once
// Load of an autotransformer group: the power and voltage given on one side
// are carried across the equivalent scheme (winding reactances Xв, Хс and
// the ratio Кт) to the places of the current and voltage transformers; the
// impedance is the voltage at the voltage transformer over the current in
// the current transformer's lead, referred to that lead's side.

#include <QString>
#include <cstdint>

#include "calc/calcbase.h"
#include "calc/calcio.h"
#include "core/messages.h"
#include "model/zamer.h"

// Active and reactive power of a current I (kA) at an angle F (degrees)
// under the voltage U (kV): S = √3·U·I, P = S·cos(−F), Q = S·sin(−F).
struct PowerPQ {
  float P = 0;
  float Q = 0;
};
PowerPQ PowerFromCurrent(float U, float I, float F);

// A voltage as modulus and angle (degrees, from the voltage it was derived from).
struct VoltagePolar {
  float Mod = 0;
  float Arg = 0;
};

// An impedance as modulus and argument (degrees).
struct ImpedancePolar {
  float Z = 0;
  float Fz = 0;
};

// Z = m·A·B / √(P² + Q²), Fz = φ0 + arg(P + jQ) taken into −180 to 180
// degrees. False when the power modulus is 7e-5 or less.
bool ImpedanceFromPower(float P, float Q, float phi0, float A, float B, float m,
                        ImpedancePolar& out);
// Z = A·m / (√3·I), Fz = φ0 − F taken into −180 to 180 degrees. The caller
// makes sure that I > 7e-5.
ImpedancePolar ImpedanceFromCurrent(float I, float F, float phi0, float A, float m);
// The reactive power at the far end of the reactance X, with the opposite
// sign: (P² + Q²)·X·m²/U² − Q. False when U is 7e-5 or less.
bool FarEndReactive(float X, float m, float U, float P, float Q, float& result);

enum class FarEndOrder {
  ReactanceThenRatio,  // the reactance sits on the side of U, the ratio after it
  RatioThenReactance,  // U is first carried through the ratio
};
// The voltage at the far end of the reactance X and the ratio m, when the
// power P + jQ enters at the voltage U. False when U is 7e-5 or less, or
// when both components of the result are below 3e-5 in size.
bool FarEndVoltage(FarEndOrder order, float X, float m, float P, float Q, float U,
                   VoltagePolar& out);

// The parameters a case reads, which are also the edits its page shows:
// "Кт =", "Xв =", "Хс =". `known` is false for a code outside the table.
struct AtgNeeds {
  bool kt = false;
  bool xv = false;
  bool xs = false;
};
AtgNeeds AtgNeededParams(int code, std::uint8_t flagShZam, bool& known);

// What the autotransformer calculation reads of the list-wide settings, and
// the working values it leaves: the parameters as last read, Kt possibly as
// the reciprocal of the entered ratio. A pass over the list starts from the
// lists' settings and stores the parameters back; the silent calculation
// after an edit works on a copy and leaves the lists as they are.
struct AtgState {
  std::uint8_t FlagSum = 42;
  std::uint8_t FlagShZam = ShZamKtMedium;
  std::uint8_t FlagNapr = NaprIntoElement;
  float Kt = EmptyValue;
  float Xv = EmptyValue;
  float Xs = EmptyValue;
  float KtEntered = EmptyValue;

  static AtgState Of(const ZamerLists& lists);
  // Kt, Xv, Xs and KtEntered into the lists.
  void StoreParams(ZamerLists& lists) const;
  // AtgNeededParams of FlagSum and FlagShZam, looked up once while they
  // stay the same (a pass reads them for every record).
  AtgNeeds Needs(bool& known);

 private:
  int needsCode_ = -1;
  int needsShZam_ = -1;
  bool needsKnown_ = false;
  AtgNeeds needs_;
};

// The working reactance of the scheme from Xv, Xs, Kt and FlagShZam; Kt
// becomes its reciprocal when it is above 1. Returns false (after the
// message "Неизвестное значение FlagShZam") for an unknown scheme.
bool SchemeReactance(AtgState& st, float& X, Messages& msg);

// The autotransformer parameters, each read at most once per pass: from the
// edits "Кт =", "Xв =", "Хс =" (each text parsed once), or from the values
// the state holds (KtEntered, Xv, Xs). Every read stores the value (or the
// empty value) into the state's Kt, Xv or Xs as a fresh parse does; every
// read of "Кт =" also stores the ratio as entered in KtEntered, which the
// working Kt may leave for its reciprocal.
class AtgParamReader {
 public:
  AtgParamReader(const CalcEdits& edits, AtgState& st)
      : st_(st), kt_(edits, &CalcEdits::KtText), xv_(edits, &CalcEdits::XvText),
        xs_(edits, &CalcEdits::XsText) {}
  explicit AtgParamReader(AtgState& st) : st_(st), kt_(st.KtEntered), xv_(st.Xv), xs_(st.Xs) {}
  bool ReadKt() {
    const bool ok = kt_.Get(st_.Kt);
    st_.KtEntered = st_.Kt;
    return ok;
  }
  bool ReadXv() { return xv_.Get(st_.Xv); }
  bool ReadXs() { return xs_.Get(st_.Xs); }
  // The entered ratio converted again, without touching Kt.
  bool EnteredKt(float& value) {
    const bool ok = kt_.Get(value);
    st_.KtEntered = value;
    return ok;
  }

 private:
  AtgState& st_;
  LazyCoefficient kt_, xv_, xs_;
};


// The impedance of one autotransformer load record given by its measured
// quantities, chosen by FlagSum; no direction turn. Fails (reported only
// for unknown FlagSUM and FlagShZam) when it cannot be computed.
CalcResult AtgImpedance(const TZamerNagrATG& z, AtgState& st, AtgParamReader& params,
                        Messages& msg, ImpedancePolar& out);

// The full record calculation: AtgImpedance, the turn by 180 degrees when
// FlagNapr is 8, then R and X; the results are cleared when the impedance
// cannot be computed.
CalcResult CalcAtgLoad(TZamerNagrATG& z, AtgState& st, AtgParamReader& params, Messages& msg);
