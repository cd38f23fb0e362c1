/*
 * Checks two models for equal contents with Qt Test macros, so a difference shows up as a failed
 * test naming the field. CompareModels is the entry: it walks protections and their stages through
 * CompareStages, then the measurement lists through CompareLists and CompareRecords, then the list
 * parameters and flags. A failed check returns just from the function it stands in, so the callers
 * ask QTest::currentTestFailed() or test a bool before going on. Sizes are compared before
 * elements are indexed.
 */
#pragma once
// Field-by-field comparison of two models as a results file holds them:
// every stored field, reals bit for bit. For the results-file tests.

#include <QtTest>
#include <cstring>

#include "model/model.h"

namespace rezcompare {

// Comparing bytes tells 0.0f from -0.0f and takes two NaNs with the same bits as equal. The ==
// operator would do the opposite in both cases, and QCOMPARE on floats allows a small difference.
inline bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A macro, so that #a can name the field and the return inside QFAIL leaves the comparing function
// itself; that function must therefore return void. Nine significant digits are enough to tell two
// different finite floats apart in the message. The arguments are evaluated again when the check
// fails, so they must have no side effects.
#define COMPARE_REAL(a, b)                                                                   \
  do {                                                                                        \
    if (!rezcompare::SameBits((a), (b)))                                                      \
      QFAIL(qPrintable(QStringLiteral("%1: %2 != %3").arg(#a).arg(double(a), 0, 'g', 9).arg( \
          double(b), 0, 'g', 9)));                                                           \
  } while (0)

inline void CompareStyle(const GraphPrimStyle& a, const GraphPrimStyle& b) {
  QCOMPARE(a.VidStyle, b.VidStyle);
  QCOMPARE(a.Size, b.Size);
  QCOMPARE(a.Color, b.Color);
}

inline void CompareStages(const StupenEntry& ea, const StupenEntry& eb) {
  QCOMPARE(ea.KindCode, eb.KindCode);
  const TBaseStupenData& a = *ea.Stage;
  const TBaseStupenData& b = *eb.Stage;
  // The casts of b further down rest on this check: the branch is chosen by the class of a alone,
  // and y is then used as that same class.
  QCOMPARE(a.Kind(), b.Kind());
  QCOMPARE(a.Name, b.Name);
  QCOMPARE(a.Napr, b.Napr);
  COMPARE_REAL(a.Ksgat, b.Ksgat);
  COMPARE_REAL(a.Krassh, b.Krassh);
  CompareStyle(a.MainStyle, b.MainStyle);
  CompareStyle(a.RasshStyle, b.RasshStyle);
  CompareStyle(a.SgatStyle, b.SgatStyle);
  QCOMPARE(a.Comment, b.Comment);
  if (auto* x = dynamic_cast<const TShablonEllipse*>(&a)) {
    auto* y = dynamic_cast<const TShablonEllipse*>(&b);
    COMPARE_REAL(x->Fmch, y->Fmch); COMPARE_REAL(x->Zust, y->Zust); COMPARE_REAL(x->Sm1, y->Sm1);
    COMPARE_REAL(x->Sm3, y->Sm3); COMPARE_REAL(x->Ksg, y->Ksg);
  } else if (auto* x = dynamic_cast<const TShablonPDE*>(&a)) {
    auto* y = dynamic_cast<const TShablonPDE*>(&b);
    COMPARE_REAL(x->Fmch, y->Fmch); COMPARE_REAL(x->Zust, y->Zust); COMPARE_REAL(x->Sm12, y->Sm12);
    COMPARE_REAL(x->Sm34, y->Sm34); COMPARE_REAL(x->b1, y->b1); COMPARE_REAL(x->b2, y->b2);
    COMPARE_REAL(x->b3, y->b3); COMPARE_REAL(x->b4, y->b4); COMPARE_REAL(x->Fb2b1, y->Fb2b1);
    COMPARE_REAL(x->Fb3b4, y->Fb3b4);
  } else if (auto* x = dynamic_cast<const TShablonMicro*>(&a)) {
    auto* y = dynamic_cast<const TShablonMicro*>(&b);
    COMPARE_REAL(x->Fmch, y->Fmch); COMPARE_REAL(x->X, y->X); COMPARE_REAL(x->R, y->R);
    COMPARE_REAL(x->RL, y->RL); COMPARE_REAL(x->F1, y->F1); COMPARE_REAL(x->F2, y->F2);
    COMPARE_REAL(x->F3, y->F3); COMPARE_REAL(x->F4, y->F4); COMPARE_REAL(x->FL, y->FL);
    COMPARE_REAL(x->Xsm12, y->Xsm12); COMPARE_REAL(x->Xsm34, y->Xsm34);
  }
}

// One template serves the six record types. The if constexpr branches drop the fields a type lacks
// at compile time; a plain if would not compile for those types.
template <class T>
void CompareRecords(const T& a, const T& b) {
  QCOMPARE(a.Priznak, b.Priznak);
  QCOMPARE(a.PriznakText, b.PriznakText);
  QCOMPARE(a.Enabled, b.Enabled);
  QCOMPARE(a.Calculated, b.Calculated);
  QCOMPARE(a.Shown, b.Shown);
  COMPARE_REAL(a.U, b.U); COMPARE_REAL(a.I, b.I); COMPARE_REAL(a.F, b.F); COMPARE_REAL(a.R, b.R);
  COMPARE_REAL(a.X, b.X); COMPARE_REAL(a.Z, b.Z); COMPARE_REAL(a.Fz, b.Fz);
  QCOMPARE(a.MarkerKind, b.MarkerKind);
  QCOMPARE(a.MarkerSize, b.MarkerSize);
  QCOMPARE(a.MarkerColor, b.MarkerColor);
  QCOMPARE(a.Comment, b.Comment);
  if constexpr (std::is_base_of_v<TZamerNagrVL, T>) {
    COMPARE_REAL(a.P, b.P); COMPARE_REAL(a.Q, b.Q);
  }
  if constexpr (std::is_same_v<T, TZamerNagrATG>) {
    COMPARE_REAL(a.Us, b.Us); COMPARE_REAL(a.Ps, b.Ps); COMPARE_REAL(a.Qs, b.Qs);
    COMPARE_REAL(a.Fv, b.Fv); COMPARE_REAL(a.Fs, b.Fs); COMPARE_REAL(a.Is, b.Is);
  }
  if constexpr (std::is_same_v<T, TZamerAhK>) COMPARE_REAL(a.T, b.T);
}

template <class T>
bool CompareLists(const ZamerList<T>& a, const ZamerList<T>& b) {
  // This function returns bool, so QCOMPARE, which returns without a value, cannot be used here.
  // The caller's QVERIFY turns false into the failure.
  if (a.size() != b.size()) {
    qWarning("list sizes %zu != %zu", a.size(), b.size());
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    CompareRecords(*a[i], *b[i]);
    if (QTest::currentTestFailed()) return false;
  }
  return true;
}

// Everything a results file gives back; the outlines are derived and left out.
inline void CompareModels(const Model& a, const Model& b) {
  QCOMPARE(a.ZashitaList.size(), b.ZashitaList.size());
  for (std::size_t i = 0; i < a.ZashitaList.size(); ++i) {
    const TZashita& x = *a.ZashitaList[i];
    const TZashita& y = *b.ZashitaList[i];
    QCOMPARE(x.Name, y.Name);
    COMPARE_REAL(x.Fmch, y.Fmch);
    QCOMPARE(x.Stupeni.size(), y.Stupeni.size());
    for (std::size_t j = 0; j < x.Stupeni.size(); ++j) {
      CompareStages(x.Stupeni[j], y.Stupeni[j]);
      // The failure inside CompareStages ended that call alone; without this return the loop would
      // go on to later stages.
      if (QTest::currentTestFailed()) return;
    }
  }
  QCOMPARE(a.FlagAT, b.FlagAT);
  const ZamerLists& la = a.Zameri;
  const ZamerLists& lb = b.Zameri;
  QCOMPARE(la.Exist, lb.Exist);
  QVERIFY(CompareLists(la.ListNagrATG, lb.ListNagrATG));
  QVERIFY(CompareLists(la.ListNagrVL, lb.ListNagrVL));
  QVERIFY(CompareLists(la.ListSZ, lb.ListSZ));
  QVERIFY(CompareLists(la.ListKZ, lb.ListKZ));
  QVERIFY(CompareLists(la.ListCh, lb.ListCh));
  QVERIFY(CompareLists(la.ListAhK, lb.ListAhK));
  for (int kind = 0; kind < ZamerKindCount; ++kind) {
    const ZamerListParam& pa = la.ZamerListParams[std::size_t(kind)];
    const ZamerListParam& pb = lb.ZamerListParams[std::size_t(kind)];
    COMPARE_REAL(pa.Kzam, pb.Kzam);
    QCOMPARE(pa.OkrStyle, pb.OkrStyle);
    QCOMPARE(pa.OkrWidth, pb.OkrWidth);
    QCOMPARE(pa.OkrColor, pb.OkrColor);
  }
  COMPARE_REAL(la.Ksz, lb.Ksz);
  QCOMPARE(la.FlagNagrVid, lb.FlagNagrVid);
  QCOMPARE(la.FlagNapr, lb.FlagNapr);
  QCOMPARE(la.FlagStorona, lb.FlagStorona);
  QCOMPARE(la.FlagTT, lb.FlagTT);
  QCOMPARE(la.FlagTN, lb.FlagTN);
  QCOMPARE(la.FlagSum, lb.FlagSum);
  QCOMPARE(la.FlagShZam, lb.FlagShZam);
  // The ratio is compared as entered. The working Kt may hold its reciprocal in the saved model,
  // so it is left out here and roundTrip checks it apart.
  COMPARE_REAL(la.KtEntered, lb.KtEntered);
  COMPARE_REAL(la.Xv, lb.Xv);
  COMPARE_REAL(la.Xs, lb.Xs);
}


}  // namespace rezcompare
