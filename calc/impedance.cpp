#include "calc/impedance.h"

#include <cmath>

#include "calc/atgcalc.h"
#include "calc/calcmath.h"
#include "calc/resulttext.h"
#include "core/numtext.h"
#include "model/model.h"

using namespace calcmath;

namespace {

void SetSuccess(TZamer& z) {
  z.Calculated = 1;
  // A point the engineer switched off stays off the diagram.
  z.Shown = z.Enabled;
}

// Writes Z and Fz into their cells, then R and X follow from them.
void FinishPolar(TZamer& z, const ResultRow& row) {
  row.Set(row.cols.Z, ResultText(z.Z));
  row.Set(row.cols.F, ResultText(z.Fz));
  PolarToRect(z, row);
}

// Current given by U, I, F: the three inputs are present and I is not zero.
bool HasVoltageCurrent(const TZamer& z) { return Given(z.U) && IsPresent(z.I) && Given(z.F); }

// One coefficient edit parsed at most once per pass, on first need.
class LazyCoefficient {
 public:
  LazyCoefficient(const CalcEdits& edits, QString (CalcEdits::*text)() const)
      : edits_(edits), text_(text) {}
  bool Get(float& value) {
    if (!done_) {
      ok_ = ParseReal((edits_.*text_)(), value_);
      done_ = true;
    }
    value = value_;
    return ok_;
  }

 private:
  const CalcEdits& edits_;
  QString (CalcEdits::*text_)() const;
  bool done_ = false;
  bool ok_ = false;
  float value_ = EmptyValue;
};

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

bool ParseReal(const QString& text, float& value) {
  const ParsedFloat p = ParseFloatText(text);
  if (p.status != ParseStatus::Ok) {
    value = EmptyValue;
    return false;
  }
  value = p.value;
  return true;
}

void PolarToRect(TZamer& z, const ResultRow& row) {
  if (IsEmptyValue(z.Z) || IsEmptyValue(z.Fz)) {
    z.R = EmptyValue;
    z.X = EmptyValue;
    row.Set(row.cols.R, QString());
    row.Set(row.cols.X, QString());
    z.Calculated = 0;
    z.Shown = 0;
    return;
  }
  const double a = z.Fz * kDegToRad;
  z.R = static_cast<float>(z.Z * std::cos(a));
  z.X = static_cast<float>(z.Z * std::sin(a));
  row.Set(row.cols.R, ResultText(z.R));
  row.Set(row.cols.X, ResultText(z.X));
  SetSuccess(z);
}

void RectToPolar(TZamer& z, const ResultRow& row) {
  if (IsEmptyValue(z.R) || IsEmptyValue(z.X)) {
    z.Z = EmptyValue;
    z.Fz = EmptyValue;
    row.Set(row.cols.Z, QString());
    row.Set(row.cols.F, QString());
    z.Calculated = 0;
    z.Shown = 0;
    return;
  }
  const double r = z.R, x = z.X;
  if (std::fabs(r) >= 3e-5)
    z.Fz = static_cast<float>(std::atan2(x, r) * kRadToDeg);
  else if (x >= 3e-5)
    z.Fz = 90.0f;
  else if (x <= -3e-5)
    z.Fz = -90.0f;
  else
    z.Fz = 0.0f;
  z.Z = static_cast<float>(std::sqrt(r * r + x * x));
  row.Set(row.cols.Z, ResultText(z.Z));
  row.Set(row.cols.F, ResultText(z.Fz));
  SetSuccess(z);
}

void ClearResults(TZamer& z, const ResultRow& row) {
  z.R = EmptyValue;
  z.X = EmptyValue;
  z.Z = EmptyValue;
  z.Fz = EmptyValue;
  row.Set(row.cols.R, QString());
  row.Set(row.cols.X, QString());
  row.Set(row.cols.Z, QString());
  row.Set(row.cols.F, QString());
  z.Calculated = 0;
  z.Shown = 0;
}

float TurnBy180(float fz) { return fz >= 0.0f ? fz - 180.0f : fz + 180.0f; }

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
    if (s <= 7e-5) {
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
