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

// The working reactance of the scheme from lists.Xv, Xs, Kt and FlagShZam;
// Kt becomes its reciprocal when it is above 1. Returns false (after the
// message "Неизвестное значение FlagShZam") for an unknown scheme.
bool SchemeReactance(ZamerLists& lists, float& X, Messages& msg);

// The autotransformer parameters read from their edits, each text parsed at
// most once per pass; every read stores the parsed value (or the empty value)
// into the lists' Kt, Xv or Xs as a fresh parse does. Every read of "Кт ="
// also stores the ratio as entered in KtEntered, which the working Kt may
// leave for its reciprocal.
class AtgParamReader {
 public:
  AtgParamReader(const CalcEdits& edits, ZamerLists& lists)
      : lists_(lists), kt_(edits, &CalcEdits::KtText), xv_(edits, &CalcEdits::XvText),
        xs_(edits, &CalcEdits::XsText) {}
  bool ReadKt() {
    const bool ok = kt_.Get(lists_.Kt);
    lists_.KtEntered = lists_.Kt;
    return ok;
  }
  bool ReadXv() { return xv_.Get(lists_.Xv); }
  bool ReadXs() { return xs_.Get(lists_.Xs); }
  // The entered ratio converted again, without touching lists.Kt.
  bool EnteredKt(float& value) {
    const bool ok = kt_.Get(value);
    lists_.KtEntered = value;
    return ok;
  }

 private:
  ZamerLists& lists_;
  LazyCoefficient kt_, xv_, xs_;
};

// The parameters a case reads, which are also the edits its page shows:
// "Кт =", "Xв =", "Хс =". `known` is false for a code outside the table.
struct AtgNeeds {
  bool kt = false;
  bool xv = false;
  bool xs = false;
};
AtgNeeds AtgNeededParams(int code, std::uint8_t flagShZam, bool& known);

// The impedance of one autotransformer load record given by its measured
// quantities, chosen by lists.FlagSum; no direction turn. False when it
// cannot be computed (reported only for unknown FlagSUM and FlagShZam).
bool AtgImpedance(const TZamerNagrATG& z, ZamerLists& lists, AtgParamReader& params,
                  Messages& msg, ImpedancePolar& out);

// The full record calculation: AtgImpedance, the turn by 180 degrees when
// FlagNapr is 8, the Z and F cells, then R and X; the results are cleared
// when the impedance cannot be computed.
void CalcAtgLoad(TZamerNagrATG& z, ZamerLists& lists, AtgParamReader& params, Messages& msg,
                 const ResultRow& row);
