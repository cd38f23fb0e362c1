#include "calc/impedance.h"

#include <cmath>

#include "calc/atgcalc.h"
#include "calc/calcmath.h"
#include "core/numtext.h"
#include "model/model.h"

using namespace calcmath;

namespace {

// Current given by U, I, F: the three inputs are present and I is not zero.
inline CalcResult NeedVoltageCurrent(const TZamer& z) {
  if (Given(z.U) && IsPresent(z.I) && Given(z.F)) [[likely]]
    return {};
  NeededInputs in;
  in.Need(Given(z.U), InputU);
  in.Need(Given(z.I), InputI);
  in.Need(Given(z.F), InputF);
  if (!in.Complete()) return in.Result();
  if (!IsPresent(z.I)) return Failed(CalcFault::ZeroCurrent);
  return {};
}

const QString& UnknownPriznak() {
  static const QString text = QStringLiteral("Неизвестное значение Priznak");
  return text;
}

// Priznak 2 and 3 are the same for every kind; false for a measured point.
bool ConvertGiven(TZamer& z, Messages& msg, CalcResult& result) {
  switch (z.Priznak) {
    case PriznakRX:
      result = RectToPolar(z);
      return true;
    case PriznakZF:
      result = PolarToRect(z);
      return true;
    case PriznakMeasured:
      return false;
    default:
      msg.error(UnknownPriznak());
      result = Failed(CalcFault::UnknownPriznak);
      return true;
  }
}

// What one record of a kind needs besides itself in a pass: the messages,
// the autotransformer state and parameters, the self-start coefficient.
struct PassContext {
  ZamerLists& lists;
  Messages& msg;
  AtgState& atg;
  AtgParamReader& atgParams;
  LazyCoefficient& ksz;
  bool silent;  // the calculation after an edit
};

inline CalcResult CalcRecord(int kind, TZamer& z, PassContext& c) {
  CalcResult r;
  if (ConvertGiven(z, c.msg, r)) return r;
  switch (kind) {
    case KindNagrATG:
      return CalcAtgLoad(static_cast<TZamerNagrATG&>(z), c.atg, c.atgParams, c.msg);
    case KindNagrVL:
      return CalcLineLoad(static_cast<TZamerNagrVL&>(z), c.lists.FlagNagrVid, c.lists.FlagNapr);
    case KindSZ: {
      float k = EmptyValue;
      const bool ok = c.ksz.Get(k);
      if (!c.silent) c.lists.Ksz = k;
      if (ok) return CalcSelfStart(z, k);
      // The pass leaves the point as it was; after an edit it is not
      // computed, and says why.
      return c.silent ? ClearResults(z, Failed(CalcFault::NoKsz)) : Failed(CalcFault::NoKsz);
    }
    default:
      return CalcVoltageCurrent(z);
  }
}

// Every record of a list, with the kind known to the compiler.
template <int Kind, class List>
void CalcList(List& list, PassContext& c) {
  for (auto& z : list) CalcRecord(Kind, *z, c);
}

void CalcListOf(int kind, PassContext& c) {
  ZamerLists& l = c.lists;
  switch (kind) {
    case KindNagrATG: CalcList<KindNagrATG>(l.ListNagrATG, c); break;
    case KindNagrVL: CalcList<KindNagrVL>(l.ListNagrVL, c); break;
    case KindSZ: CalcList<KindSZ>(l.ListSZ, c); break;
    case KindKZ: CalcList<KindKZ>(l.ListKZ, c); break;
    case KindCh: CalcList<KindCh>(l.ListCh, c); break;
    case KindAhK: CalcList<KindAhK>(l.ListAhK, c); break;
    default: break;
  }
}

// The silent context over a copy of the autotransformer state.
struct SilentPass {
  SilentMessages msg;
  AtgState atg;
  AtgParamReader atgParams{atg};
  LazyCoefficient ksz;
  PassContext ctx;
  explicit SilentPass(ZamerLists& lists)
      : atg(AtgState::Of(lists)), ksz(lists.Ksz), ctx{lists, msg, atg, atgParams, ksz, true} {}
};

}  // namespace

CalcResult CalcVoltageCurrent(TZamer& z) {
  if (const CalcResult need = NeedVoltageCurrent(z); !need.Ok()) return ClearResults(z, need);
  z.Z = static_cast<float>(static_cast<double>(z.U) / z.I);
  z.Fz = -z.F;
  return FinishPolar(z);
}

CalcResult CalcSelfStart(TZamer& z, float ksz) {
  if (const CalcResult need = NeedVoltageCurrent(z); !need.Ok()) return ClearResults(z, need);
  // A coefficient of zero (or below) would give an infinite impedance.
  if (!IsPresent(ksz)) return ClearResults(z, Failed(CalcFault::KszNotPositive));
  z.Z = static_cast<float>(z.U / (kSqrt3 * ksz * z.I));
  z.Fz = -z.F;
  return FinishPolar(z);
}

CalcResult CalcLineLoad(TZamerNagrVL& z, std::uint8_t flagNagrVid, std::uint8_t flagNapr) {
  if (flagNagrVid != NagrVidUPQ) {
    if (const CalcResult need = NeedVoltageCurrent(z); !need.Ok()) return ClearResults(z, need);
    z.Z = static_cast<float>(z.U / (kSqrt3 * z.I));
    z.Fz = -z.F;
  } else {
    NeededInputs in;
    in.Need(Given(z.U), InputU);
    in.Need(Given(z.P), InputP);
    in.Need(Given(z.Q), InputQ);
    if (!in.Complete()) return ClearResults(z, in.Result());
    const double p = z.P, q = z.Q, u = z.U;
    const double s = std::sqrt(p * p + q * q);
    if (s <= EmptyHigh) return ClearResults(z, Failed(CalcFault::ZeroPower));
    z.Fz = static_cast<float>(PowerAngle(p, q));
    z.Z = static_cast<float>(u * u / s);
  }
  if (flagNapr == NaprIntoNetwork) z.Fz = TurnBy180(z.Fz);
  return FinishPolar(z);
}

void CalculateAll(Model& model, CalcEdits& edits, Messages& msg) {
  ZamerLists& lists = model.Zameri;

  // The K зам. edits, the load page in use first.
  const int loadKind = model.FlagAT == FlagATATG ? KindNagrATG : KindNagrVL;
  for (int kind : {loadKind, int(KindSZ), int(KindKZ), int(KindCh), int(KindAhK)}) {
    float k = EmptyValue;
    ZamerListParam& param = lists.ZamerListParams[kind];
    if (ParseReal(edits.KzamText(kind), k))
      param.SetKzamEntered(k);
    else
      param.Kzam = EmptyValue;
  }

  edits.FinishEditing();

  AtgState atg = AtgState::Of(lists);
  AtgParamReader atgParams(edits, atg);
  LazyCoefficient ksz(edits, &CalcEdits::KszText);
  PassContext ctx{lists, msg, atg, atgParams, ksz, false};
  for (int kind : {loadKind, int(KindSZ), int(KindKZ), int(KindCh), int(KindAhK)})
    CalcListOf(kind, ctx);
  // The parameters as the pass read them: what the edits showed.
  if (loadKind == KindNagrATG) atg.StoreParams(lists);
}

CalcResult RecalculateRecord(ZamerLists& lists, int kind, std::size_t index) {
  TZamer* z = lists.At(kind, index);
  if (!z) return {};
  SilentPass pass(lists);
  return CalcRecord(kind, *z, pass.ctx);
}

void RecalculateList(ZamerLists& lists, int kind) {
  SilentPass pass(lists);
  CalcListOf(kind, pass.ctx);
}

CalcResult RecordFault(const ZamerLists& lists, int kind, const TZamer& z) {
  // The pass context writes nothing into the lists when it is silent.
  ZamerLists& l = const_cast<ZamerLists&>(lists);
  SilentPass pass(l);
  auto on = [&](auto copy) { return CalcRecord(kind, copy, pass.ctx); };
  switch (kind) {
    case KindNagrATG: return on(static_cast<const TZamerNagrATG&>(z));
    case KindNagrVL: return on(static_cast<const TZamerNagrVL&>(z));
    case KindSZ: return on(static_cast<const TZamerSZ&>(z));
    case KindKZ: return on(static_cast<const TZamerKZ&>(z));
    case KindCh: return on(static_cast<const TZamerCh&>(z));
    case KindAhK: return on(static_cast<const TZamerAhK&>(z));
    default: return {};
  }
}
