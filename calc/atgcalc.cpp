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

bool SchemeReactance(ZamerLists& lists, float& X, Messages& msg) {
  switch (lists.FlagShZam) {
    case ShZamKtMedium:
      if (lists.Kt > 1.0f) {
        lists.Kt = 1.0f / lists.Kt;
        X = lists.Xv + lists.Xs;
      } else {
        X = lists.Xv + lists.Xs / (lists.Kt * lists.Kt);
      }
      return true;
    case ShZamKtHigh:
      if (lists.Kt > 1.0f) {
        lists.Kt = 1.0f / lists.Kt;
        X = lists.Xv + lists.Xs / (lists.Kt * lists.Kt);
      } else {
        X = (lists.Xv + lists.Xs) / (lists.Kt * lists.Kt);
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

bool AtgImpedance(const TZamerNagrATG& z, ZamerLists& lists, AtgParamReader& params,
                  Messages& msg, ImpedancePolar& out) {
  const int code = lists.FlagSum;
  const bool uif = code >= 100;
  const int base = uif ? code - 100 : code;

  // Every parameter the case shows is read and stored before anything can
  // fail, so that a value typed after an empty or unreadable one is kept
  // (and saved) all the same.
  bool knownCase = true;
  const AtgNeeds needs = AtgNeededParams(code, lists.FlagShZam, knownCase);
  if (!knownCase) {
    msg.error(QStringLiteral("Неизвестное значение FlagSUM"));
    return false;
  }
  const bool ktOk = needs.kt ? params.ReadKt() : false;
  const bool xvOk = needs.xv ? params.ReadXv() : false;
  const bool xsOk = needs.xs ? params.ReadXs() : false;

  // Loads given on both sides carry their own requirements and use the
  // ratio alone.
  if (base == 63 || base == 66) {
    const bool medLead = base == 63;  // voltage on the high bus, current in the medium lead
    if (uif) {
      const float U = medLead ? z.U : z.Us;
      const float I = medLead ? z.Is : z.I;
      if (!Given(U) || !Given(z.Fv) || !Given(z.Fs) || !Given(z.F) || !IsPresent(I)) return false;
    } else {
      const float P = medLead ? z.Ps : z.P;
      const float Q = medLead ? z.Qs : z.Q;
      if (!Given(z.U) || !Given(z.Us) || !Given(z.Fv) || !Given(z.Fs) || !Given(P) || !Given(Q))
        return false;
    }
    if (!ktOk || !IsPresent(lists.Kt)) return false;
    if (lists.Kt > 1.0f) lists.Kt = 1.0f / lists.Kt;
    const float k = lists.Kt;
    if (uif) {
      out = medLead ? ImpedanceFromCurrent(z.Is, z.F, z.Fv - z.Fs, z.U, k)
                    : ImpedanceFromCurrent(z.I, z.F, z.Fs - z.Fv, z.Us, 1.0f / k);
      return true;
    }
    return medLead ? ImpedanceFromPower(z.Ps, z.Qs, z.Fv - z.Fs, z.Us, z.U, k, out)
                   : ImpedanceFromPower(z.P, z.Q, z.Fs - z.Fv, z.Us, z.U, 1.0f / k, out);
  }

  const bool highSide = base <= 51;

  SideLoad s;
  s.U = highSide ? z.U : z.Us;
  if (uif) {
    s.I = highSide ? z.I : z.Is;
    if (!Given(s.U) || !IsPresent(s.I) || !Given(z.F)) return false;
  } else {
    s.P = highSide ? z.P : z.Ps;
    s.Q = highSide ? z.Q : z.Qs;
    if (!Given(s.U) || !Given(s.P) || !Given(s.Q)) return false;
  }

  // Current and voltage transformers on the side the load is given on.
  if (base == 42 || base == 57) {
    if (uif) {
      out = ImpedanceFromCurrent(s.I, z.F, 0, s.U, 1);
      return true;
    }
    return ImpedanceFromPower(s.P, s.Q, 0, s.U, s.U, 1, out);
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
    const bool needKt = lists.FlagShZam == (high ? ShZamKtHigh : ShZamKtMedium);
    if (needKt && (!ktOk || !IsPresent(lists.Kt))) return false;
    if (!(high ? xvOk : xsOk)) return false;
    power();
    const float kt = lists.Kt;
    float X;
    if (high) {
      switch (lists.FlagShZam) {
        case ShZamKtMedium: X = lists.Xv; break;
        case ShZamKtHigh: X = kt > 1.0f ? lists.Xv : lists.Xv / (kt * kt); break;
        default: msg.error(UnknownShZam()); return false;
      }
    } else {
      switch (lists.FlagShZam) {
        case ShZamKtMedium: X = kt >= 1.0f ? lists.Xs / (kt * kt) : lists.Xs; break;
        case ShZamKtHigh: X = lists.Xs; break;
        default: msg.error(UnknownShZam()); return false;
      }
    }
    VoltagePolar v0;
    const FarEndOrder order = high ? FarEndOrder::ReactanceThenRatio : FarEndOrder::RatioThenReactance;
    if (!FarEndVoltage(order, X, 1, s.P, s.Q, U1, v0)) return false;
    return ImpedanceFromPower(s.P, s.Q, v0.Arg, U1, v0.Mod, 1, out);
  }

  // Every other case crosses the whole scheme.
  if (!ktOk || !xvOk || !xsOk) return false;
  if (!IsPresent(lists.Kt)) return false;
  power();
  float X = 0;
  if (!SchemeReactance(lists, X, msg)) return false;
  const float k = lists.Kt;
  const float P1 = s.P, Q1 = s.Q;

  // Far end of the scheme: from the high side the reactance comes before
  // the ratio, from the medium side after it.
  const FarEndOrder order = highSide ? FarEndOrder::ReactanceThenRatio : FarEndOrder::RatioThenReactance;
  const float mQ = highSide ? 1.0f : k;
  VoltagePolar v2;
  float P2 = -P1, Q2 = 0;
  const bool needFarPower = base != 46 && base != 53;
  if (needFarPower && !FarEndReactive(X, mQ, U1, P1, Q1, Q2)) return false;
  if (!FarEndVoltage(order, X, k, P1, Q1, U1, v2)) return false;

  switch (base) {
    case 43:
      return ImpedanceFromPower(P2, Q2, -v2.Arg, U1, v2.Mod, k, out);
    case 46:
      return ImpedanceFromPower(P1, Q1, v2.Arg, v2.Mod, U1, 1.0f / k, out);
    case 47:
    case 52:
      return ImpedanceFromPower(P2, Q2, 0, v2.Mod, v2.Mod, 1, out);
    case 53:
      return ImpedanceFromPower(P1, Q1, v2.Arg, U1, v2.Mod, k, out);
    case 56:
      return ImpedanceFromPower(P2, Q2, -v2.Arg, U1, v2.Mod, 1.0f / k, out);
    default:
      break;
  }

  // 51 and 60: the voltage transformer on the low-voltage bus, the current
  // transformer on the far side; the reactance to the low-voltage point
  // follows the entered ratio.
  float entered = EmptyValue;
  if (!params.EnteredKt(entered)) return false;
  float X0;
  if (base == 51) {
    switch (lists.FlagShZam) {
      case ShZamKtMedium:
        if (entered >= 1.0f) {
          X0 = lists.Xs / (entered * entered);
          lists.Kt = 1.0f / entered;
        } else {
          X0 = lists.Xs;
          lists.Kt = entered;
        }
        break;
      case ShZamKtHigh: X0 = lists.Xs; break;
      default: msg.error(UnknownShZam()); return false;
    }
    VoltagePolar v0;
    if (!FarEndVoltage(FarEndOrder::RatioThenReactance, X0, 1, P2, Q2, v2.Mod, v0)) return false;
    return ImpedanceFromPower(P2, Q2, v0.Arg, v2.Mod, v0.Mod, 1, out);
  }
  // 60
  switch (lists.FlagShZam) {
    case ShZamKtMedium: X0 = lists.Xv; break;
    case ShZamKtHigh:
      if (entered > 1.0f) {
        X0 = lists.Xv;
        lists.Kt = 1.0f / entered;
      } else {
        X0 = lists.Xv / (entered * entered);
        lists.Kt = entered;
      }
      break;
    default: msg.error(UnknownShZam()); return false;
  }
  VoltagePolar v0;
  if (!FarEndVoltage(FarEndOrder::ReactanceThenRatio, X0, 1, P2, Q2, v2.Mod, v0)) return false;
  return ImpedanceFromPower(P2, Q2, v0.Arg, v2.Mod, v0.Mod, 1, out);
}

void CalcAtgLoad(TZamerNagrATG& z, ZamerLists& lists, AtgParamReader& params, Messages& msg,
                 const ResultRow& row) {
  ImpedancePolar imp;
  if (!AtgImpedance(z, lists, params, msg, imp)) {
    ClearResults(z, row);
    return;
  }
  z.Z = imp.Z;
  z.Fz = lists.FlagNapr == NaprIntoNetwork ? TurnBy180(imp.Fz) : imp.Fz;
  FinishPolar(z, row);
}
