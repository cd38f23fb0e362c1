#include "calc/atgcalc.h"

#include <cmath>

#include "calc/calcbase.h"
#include "calc/calcmath.h"
#include "core/numtext.h"
#include "model/schemecodes.h"

using namespace calcmath;

namespace {

const QString& UnknownShZam() {
  static const QString text = QStringLiteral("Неизвестное значение FlagShZam");
  return text;
}

// An impedance angle taken into −180 to 180 degrees. The reference angle
// (a difference of two bus voltage angles, or a far-end voltage angle) plus
// the angle of the power can leave that range on either side; an angle
// above 180 loses 360 and one below −180 gains 360, so the F column reads
// the same way for every case.
double PrincipalAngle(double fz) {
  if (fz > 180.0 || fz < -180.0) {
    fz = std::fmod(fz, 360.0);
    if (fz > 180.0)
      fz -= 360.0;
    else if (fz < -180.0)
      fz += 360.0;
  }
  return fz;
}

// The load on the side it is given on.
struct SideLoad {
  float U = EmptyValue;
  float I = EmptyValue;
  float P = EmptyValue;
  float Q = EmptyValue;
};

}  // namespace

PowerPQ PowerFromCurrent(float U, float I, float F) {
  const double s = kSqrt3 * U * I;
  const double a = -static_cast<double>(F) * kDegToRad;
  return {static_cast<float>(s * std::cos(a)), static_cast<float>(s * std::sin(a))};
}

bool ImpedanceFromPower(float P, float Q, float phi0, float A, float B, float m,
                        ImpedancePolar& out) {
  const double p = P, q = Q;
  const double s = std::sqrt(p * p + q * q);
  if (s <= EmptyHigh) return false;
  const double fz = PrincipalAngle(phi0 + PowerAngle(p, q));
  out.Z = static_cast<float>(static_cast<double>(m) * A * B / s);
  out.Fz = static_cast<float>(fz);
  return true;
}

ImpedancePolar ImpedanceFromCurrent(float I, float F, float phi0, float A, float m) {
  const double fz = PrincipalAngle(static_cast<double>(phi0) - F);
  return {static_cast<float>(static_cast<double>(A) * m / (kSqrt3 * I)), static_cast<float>(fz)};
}

bool FarEndReactive(float X, float m, float U, float P, float Q, float& result) {
  if (U <= EmptyEps) return false;
  const double p = P, q = Q, u = U, mm = m;
  result = static_cast<float>((p * p + q * q) * X * mm * mm / (u * u) - q);
  return true;
}

bool FarEndVoltage(FarEndOrder order, float X, float m, float P, float Q, float U,
                   VoltagePolar& out) {
  if (U <= EmptyEps) return false;
  const double u = U, p = P, q = Q, x = X, mm = m;
  double a;
  if (order == FarEndOrder::ReactanceThenRatio)
    a = mm * (u - q * x / u);
  else
    a = u / mm - mm * q * x / u;
  const double b = -mm * p * x / u;
  double arg;
  if (std::fabs(a) >= EmptyLow) {
    arg = std::atan2(b, a) * kRadToDeg;
  } else if (b >= EmptyLow) {
    arg = 90.0;
  } else if (b <= -EmptyLow) {
    arg = -90.0;
  } else {
    return false;
  }
  out.Mod = static_cast<float>(std::sqrt(a * a + b * b));
  out.Arg = static_cast<float>(arg);
  return true;
}

AtgState AtgState::Of(const ZamerLists& lists) {
  AtgState st;
  st.FlagSum = lists.FlagSum;
  st.FlagShZam = lists.FlagShZam;
  st.FlagNapr = lists.FlagNapr;
  st.Kt = lists.Kt;
  st.Xv = lists.Xv;
  st.Xs = lists.Xs;
  st.KtEntered = lists.KtEntered;
  return st;
}

void AtgState::StoreParams(ZamerLists& lists) const {
  lists.Kt = Kt;
  lists.Xv = Xv;
  lists.Xs = Xs;
  lists.KtEntered = KtEntered;
}

AtgNeeds AtgState::Needs(bool& known) {
  if (needsCode_ != FlagSum || needsShZam_ != FlagShZam) {
    needs_ = AtgNeededParams(FlagSum, FlagShZam, needsKnown_);
    needsCode_ = FlagSum;
    needsShZam_ = FlagShZam;
  }
  known = needsKnown_;
  return needs_;
}

bool SchemeReactance(AtgState& st, float& X, Messages& msg) {
  switch (st.FlagShZam) {
    case ShZamKtMedium:
      if (st.Kt > 1.0f) {
        st.Kt = 1.0f / st.Kt;
        X = st.Xv + st.Xs;
      } else {
        X = st.Xv + st.Xs / (st.Kt * st.Kt);
      }
      return true;
    case ShZamKtHigh:
      if (st.Kt > 1.0f) {
        st.Kt = 1.0f / st.Kt;
        X = st.Xv + st.Xs / (st.Kt * st.Kt);
      } else {
        X = (st.Xv + st.Xs) / (st.Kt * st.Kt);
      }
      return true;
    default:
      msg.error(UnknownShZam());
      return false;
  }
}

AtgNeeds AtgNeededParams(int code, std::uint8_t flagShZam, bool& known) {
  const AtgSchemeCode* c = FindAtgSchemeCode(code);
  known = c != nullptr;
  if (!c) return {false, false, false};
  return {AtgParamUsed(c->kt, flagShZam), AtgParamUsed(c->xv, flagShZam),
          AtgParamUsed(c->xs, flagShZam)};
}

namespace {

// The ratio read and above zero, or why not.
CalcResult NeedKt(bool ktOk, float kt) {
  if (!ktOk) return Failed(CalcFault::NoKt);
  if (!IsPresent(kt)) return Failed(CalcFault::KtNotPositive);
  return {};
}

// A current the case divides by or takes the power from: entered and above zero.
void NeedCurrent(NeededInputs& in, float I, std::uint16_t bit) { in.Need(Given(I), bit); }

CalcResult PowerResult(bool ok) { return ok ? CalcResult{} : Failed(CalcFault::ZeroPower); }

// A far-end voltage or power that could not be found: a zero voltage on
// the way, or a power past the float range (a huge current).
CalcResult VoltageFault(float P, float Q) {
  return std::isfinite(P) && std::isfinite(Q) ? Failed(CalcFault::ZeroVoltage)
                                              : Failed(CalcFault::OutOfRange);
}

}  // namespace

CalcResult AtgImpedance(const TZamerNagrATG& z, AtgState& st, AtgParamReader& params,
                        Messages& msg, ImpedancePolar& out) {
  const int code = st.FlagSum;
  const bool uif = code >= 100;
  const int base = uif ? code - 100 : code;

  // Every parameter the case shows is read and stored before anything can
  // fail, so that a value typed after an empty or unreadable one is kept
  // (and saved) all the same.
  bool knownCase = true;
  const AtgNeeds needs = st.Needs(knownCase);
  if (!knownCase) {
    msg.error(QStringLiteral("Неизвестное значение FlagSUM"));
    return Failed(CalcFault::UnknownFlagSum);
  }
  const bool ktOk = needs.kt ? params.ReadKt() : false;
  const bool xvOk = needs.xv ? params.ReadXv() : false;
  const bool xsOk = needs.xs ? params.ReadXs() : false;

  // Loads given on both sides carry their own requirements and use the
  // ratio alone.
  if (base == 63 || base == 66) {
    const bool medLead = base == 63;  // voltage on the high bus, current in the medium lead
    NeededInputs in;
    if (uif) {
      const float I = medLead ? z.Is : z.I;
      in.Need(Given(medLead ? z.U : z.Us), medLead ? InputU : InputUs);
      in.Need(Given(z.Fv), InputFv);
      in.Need(Given(z.Fs), InputFs);
      in.Need(Given(z.F), InputF);
      NeedCurrent(in, I, medLead ? InputIs : InputI);
      if (!in.Complete()) return in.Result();
      if (!IsPresent(I)) return Failed(CalcFault::ZeroCurrent);
    } else {
      in.Need(Given(z.U), InputU);
      in.Need(Given(z.Us), InputUs);
      in.Need(Given(z.Fv), InputFv);
      in.Need(Given(z.Fs), InputFs);
      in.Need(Given(medLead ? z.Ps : z.P), medLead ? InputPs : InputP);
      in.Need(Given(medLead ? z.Qs : z.Q), medLead ? InputQs : InputQ);
      if (!in.Complete()) return in.Result();
    }
    if (const CalcResult kt = NeedKt(ktOk, st.Kt); !kt.Ok()) return kt;
    if (st.Kt > 1.0f) st.Kt = 1.0f / st.Kt;
    const float k = st.Kt;
    if (uif) {
      out = medLead ? ImpedanceFromCurrent(z.Is, z.F, z.Fv - z.Fs, z.U, k)
                    : ImpedanceFromCurrent(z.I, z.F, z.Fs - z.Fv, z.Us, 1.0f / k);
      return {};
    }
    return PowerResult(medLead ? ImpedanceFromPower(z.Ps, z.Qs, z.Fv - z.Fs, z.Us, z.U, k, out)
                               : ImpedanceFromPower(z.P, z.Q, z.Fs - z.Fv, z.Us, z.U, 1.0f / k, out));
  }

  const bool highSide = base <= 51;

  SideLoad s;
  s.U = highSide ? z.U : z.Us;
  {
    NeededInputs in;
    in.Need(Given(s.U), highSide ? InputU : InputUs);
    if (uif) {
      s.I = highSide ? z.I : z.Is;
      NeedCurrent(in, s.I, highSide ? InputI : InputIs);
      in.Need(Given(z.F), InputF);
      if (!in.Complete()) return in.Result();
      if (!IsPresent(s.I)) return Failed(CalcFault::ZeroCurrent);
    } else {
      s.P = highSide ? z.P : z.Ps;
      s.Q = highSide ? z.Q : z.Qs;
      in.Need(Given(s.P), highSide ? InputP : InputPs);
      in.Need(Given(s.Q), highSide ? InputQ : InputQs);
      if (!in.Complete()) return in.Result();
    }
  }

  // Current and voltage transformers on the side the load is given on.
  if (base == 42 || base == 57) {
    if (uif) {
      out = ImpedanceFromCurrent(s.I, z.F, 0, s.U, 1);
      return {};
    }
    return PowerResult(ImpedanceFromPower(s.P, s.Q, 0, s.U, s.U, 1, out));
  }

  const float U1 = s.U;
  auto power = [&]() {
    if (uif) {
      const PowerPQ pq = PowerFromCurrent(s.U, s.I, z.F);
      s.P = pq.P;
      s.Q = pq.Q;
    }
  };

  // Voltage transformer on the low-voltage bus, on the side the load is
  // given on: one winding reactance only.
  if (base == 50 || base == 61) {
    const bool high = base == 50;
    const bool needKt = st.FlagShZam == (high ? ShZamKtHigh : ShZamKtMedium);
    if (needKt)
      if (const CalcResult kt = NeedKt(ktOk, st.Kt); !kt.Ok()) return kt;
    if (!(high ? xvOk : xsOk)) return Failed(high ? CalcFault::NoXv : CalcFault::NoXs);
    power();
    const float kt = st.Kt;
    float X;
    if (high) {
      switch (st.FlagShZam) {
        case ShZamKtMedium: X = st.Xv; break;
        case ShZamKtHigh: X = kt > 1.0f ? st.Xv : st.Xv / (kt * kt); break;
        default: msg.error(UnknownShZam()); return Failed(CalcFault::UnknownShZam);
      }
    } else {
      switch (st.FlagShZam) {
        case ShZamKtMedium: X = kt >= 1.0f ? st.Xs / (kt * kt) : st.Xs; break;
        case ShZamKtHigh: X = st.Xs; break;
        default: msg.error(UnknownShZam()); return Failed(CalcFault::UnknownShZam);
      }
    }
    VoltagePolar v0;
    const FarEndOrder order = high ? FarEndOrder::ReactanceThenRatio : FarEndOrder::RatioThenReactance;
    if (!FarEndVoltage(order, X, 1, s.P, s.Q, U1, v0)) return VoltageFault(s.P, s.Q);
    return PowerResult(ImpedanceFromPower(s.P, s.Q, v0.Arg, U1, v0.Mod, 1, out));
  }

  // Every other case crosses the whole scheme.
  if (!ktOk) return Failed(CalcFault::NoKt);
  if (!xvOk) return Failed(CalcFault::NoXv);
  if (!xsOk) return Failed(CalcFault::NoXs);
  if (!IsPresent(st.Kt)) return Failed(CalcFault::KtNotPositive);
  power();
  float X = 0;
  if (!SchemeReactance(st, X, msg)) return Failed(CalcFault::UnknownShZam);
  const float k = st.Kt;
  const float P1 = s.P, Q1 = s.Q;

  // Far end of the scheme: from the high side the reactance comes before
  // the ratio, from the medium side after it.
  const FarEndOrder order = highSide ? FarEndOrder::ReactanceThenRatio : FarEndOrder::RatioThenReactance;
  const float mQ = highSide ? 1.0f : k;
  VoltagePolar v2;
  float P2 = -P1, Q2 = 0;
  const bool needFarPower = base != 46 && base != 53;
  if (needFarPower && !FarEndReactive(X, mQ, U1, P1, Q1, Q2)) return VoltageFault(P1, Q1);
  if (!FarEndVoltage(order, X, k, P1, Q1, U1, v2)) return VoltageFault(P1, Q1);

  switch (base) {
    case 43:
      return PowerResult(ImpedanceFromPower(P2, Q2, -v2.Arg, U1, v2.Mod, k, out));
    case 46:
      return PowerResult(ImpedanceFromPower(P1, Q1, v2.Arg, v2.Mod, U1, 1.0f / k, out));
    case 47:
    case 52:
      return PowerResult(ImpedanceFromPower(P2, Q2, 0, v2.Mod, v2.Mod, 1, out));
    case 53:
      return PowerResult(ImpedanceFromPower(P1, Q1, v2.Arg, U1, v2.Mod, k, out));
    case 56:
      return PowerResult(ImpedanceFromPower(P2, Q2, -v2.Arg, U1, v2.Mod, 1.0f / k, out));
    default:
      break;
  }

  // 51 and 60: the voltage transformer on the low-voltage bus, the current
  // transformer on the far side; the reactance to the low-voltage point
  // follows the entered ratio.
  float entered = EmptyValue;
  if (!params.EnteredKt(entered)) return Failed(CalcFault::NoKt);
  float X0;
  if (base == 51) {
    switch (st.FlagShZam) {
      case ShZamKtMedium:
        if (entered >= 1.0f) {
          X0 = st.Xs / (entered * entered);
          st.Kt = 1.0f / entered;
        } else {
          X0 = st.Xs;
          st.Kt = entered;
        }
        break;
      case ShZamKtHigh: X0 = st.Xs; break;
      default: msg.error(UnknownShZam()); return Failed(CalcFault::UnknownShZam);
    }
    VoltagePolar v0;
    if (!FarEndVoltage(FarEndOrder::RatioThenReactance, X0, 1, P2, Q2, v2.Mod, v0))
      return VoltageFault(P2, Q2);
    return PowerResult(ImpedanceFromPower(P2, Q2, v0.Arg, v2.Mod, v0.Mod, 1, out));
  }
  // 60
  switch (st.FlagShZam) {
    case ShZamKtMedium: X0 = st.Xv; break;
    case ShZamKtHigh:
      if (entered > 1.0f) {
        X0 = st.Xv;
        st.Kt = 1.0f / entered;
      } else {
        X0 = st.Xv / (entered * entered);
        st.Kt = entered;
      }
      break;
    default: msg.error(UnknownShZam()); return Failed(CalcFault::UnknownShZam);
  }
  VoltagePolar v0;
  if (!FarEndVoltage(FarEndOrder::ReactanceThenRatio, X0, 1, P2, Q2, v2.Mod, v0))
    return VoltageFault(P2, Q2);
  return PowerResult(ImpedanceFromPower(P2, Q2, v0.Arg, v2.Mod, v0.Mod, 1, out));
}

CalcResult CalcAtgLoad(TZamerNagrATG& z, AtgState& st, AtgParamReader& params, Messages& msg) {
  ImpedancePolar imp;
  if (const CalcResult r = AtgImpedance(z, st, params, msg, imp); !r.Ok()) return ClearResults(z, r);
  z.Z = imp.Z;
  z.Fz = st.FlagNapr == NaprIntoNetwork ? TurnBy180(imp.Fz) : imp.Fz;
  return FinishPolar(z);
}
