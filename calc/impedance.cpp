#include "calc/impedance.h"

#include <cmath>

#include "calc/atgcalc.h"
#include "calc/calcmath.h"
#include "core/numtext.h"
#include "model/model.h"

using namespace calcmath;

namespace {

// Current given by U, I, F: the three inputs are present and I is not zero.
bool HasVoltageCurrent(const TZamer& z) { return Given(z.U) && IsPresent(z.I) && Given(z.F); }

const QString& UnknownPriznak() {
  static const QString text = QStringLiteral("Неизвестное значение Priznak");
  return text;
}

// Priznak 2 and 3 are the same for every kind; false for a measured point.
bool ConvertGiven(TZamer& z, const ResultRow& row, Messages& msg) {
  switch (z.Priznak) {
    case PriznakRX:
      RectToPolar(z, row);
      return true;
    case PriznakZF:
      PolarToRect(z, row);
      return true;
    case PriznakMeasured:
      return false;
    default:
      msg.error(UnknownPriznak());
      return true;
  }
}

}  // namespace

void CalcVoltageCurrent(TZamer& z, const ResultRow& row) {
  if (!HasVoltageCurrent(z)) {
    ClearResults(z, row);
    return;
  }
  z.Z = static_cast<float>(static_cast<double>(z.U) / z.I);
  z.Fz = -z.F;
  FinishPolar(z, row);
}

void CalcSelfStart(TZamer& z, float ksz, const ResultRow& row) {
  // A coefficient of zero (or below) would give an infinite impedance.
  if (!HasVoltageCurrent(z) || !IsPresent(ksz)) {
    ClearResults(z, row);
    return;
  }
  z.Z = static_cast<float>(z.U / (kSqrt3 * ksz * z.I));
  z.Fz = -z.F;
  FinishPolar(z, row);
}

void CalcLineLoad(TZamerNagrVL& z, std::uint8_t flagNagrVid, std::uint8_t flagNapr,
                  const ResultRow& row) {
  if (flagNagrVid != NagrVidUPQ) {
    if (!HasVoltageCurrent(z)) {
      ClearResults(z, row);
      return;
    }
    z.Z = static_cast<float>(z.U / (kSqrt3 * z.I));
    z.Fz = -z.F;
  } else {
    if (!Given(z.U) || !Given(z.P) || !Given(z.Q)) {
      ClearResults(z, row);
      return;
    }
    const double p = z.P, q = z.Q, u = z.U;
    const double s = std::sqrt(p * p + q * q);
    if (s <= EmptyHigh) {
      ClearResults(z, row);
      return;
    }
    z.Fz = static_cast<float>(PowerAngle(p, q));
    z.Z = static_cast<float>(u * u / s);
  }
  if (flagNapr == NaprIntoNetwork) z.Fz = TurnBy180(z.Fz);
  FinishPolar(z, row);
}

void CalculateAll(Model& model, CalcEdits& edits, ResultCells& cells, Messages& msg) {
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

  if (loadKind == KindNagrATG) {
    const ResultColumns cols = ColumnsFor(cells.ColumnCount(KindNagrATG));
    AtgParamReader params(edits, lists);
    for (std::size_t i = 0; i < lists.ListNagrATG.size(); ++i) {
      TZamerNagrATG& z = *lists.ListNagrATG[i];
      const ResultRow row{cells, KindNagrATG, static_cast<int>(i) + 1, cols};
      if (!ConvertGiven(z, row, msg)) CalcAtgLoad(z, lists, params, msg, row);
    }
  } else {
    const ResultColumns cols = ColumnsFor(cells.ColumnCount(KindNagrVL));
    for (std::size_t i = 0; i < lists.ListNagrVL.size(); ++i) {
      TZamerNagrVL& z = *lists.ListNagrVL[i];
      const ResultRow row{cells, KindNagrVL, static_cast<int>(i) + 1, cols};
      if (!ConvertGiven(z, row, msg)) CalcLineLoad(z, lists.FlagNagrVid, lists.FlagNapr, row);
    }
  }

  {
    const ResultColumns cols = ColumnsFor(cells.ColumnCount(KindSZ));
    LazyCoefficient ksz(edits, &CalcEdits::KszText);
    for (std::size_t i = 0; i < lists.ListSZ.size(); ++i) {
      TZamerSZ& z = *lists.ListSZ[i];
      const ResultRow row{cells, KindSZ, static_cast<int>(i) + 1, cols};
      if (ConvertGiven(z, row, msg)) continue;
      float k = EmptyValue;
      const bool ok = ksz.Get(k);
      lists.Ksz = k;
      // An unreadable coefficient leaves the point as it was.
      if (ok) CalcSelfStart(z, k, row);
    }
  }

  auto voltageCurrent = [&](auto& list, int kind) {
    const ResultColumns cols = ColumnsFor(cells.ColumnCount(kind));
    for (std::size_t i = 0; i < list.size(); ++i) {
      TZamer& z = *list[i];
      const ResultRow row{cells, kind, static_cast<int>(i) + 1, cols};
      if (!ConvertGiven(z, row, msg)) CalcVoltageCurrent(z, row);
    }
  };
  voltageCurrent(lists.ListKZ, KindKZ);
  voltageCurrent(lists.ListCh, KindCh);
  voltageCurrent(lists.ListAhK, KindAhK);
}
