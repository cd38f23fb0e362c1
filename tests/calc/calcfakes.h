#pragma once
// Plain stand-ins for the input window's coefficient edits, and the texts
// the tables paint from the records.

#include <QString>
#include <QStringList>
#include <array>
#include <cstring>
#include <functional>

#include "calc/calcio.h"
#include "calc/impedance.h"
#include "core/numtext.h"
#include "model/zamer.h"

class FakeEdits : public CalcEdits {
 public:
  std::array<QString, 6> kzam;
  QString ksz, kt, xv, xs;
  mutable int ktReads = 0;
  int finished = 0;
  // Runs when the window is asked to complete a cell being edited.
  std::function<void()> onFinish;

  QString KzamText(int kind) const override { return kzam.at(kind); }
  QString KszText() const override { return ksz; }
  QString KtText() const override {
    ++ktReads;
    return kt;
  }
  QString XvText() const override { return xv; }
  QString XsText() const override { return xs; }
  void FinishEditing() override {
    ++finished;
    if (onFinish) onFinish();
  }
};

// A result value the calculation has not touched: the test puts it into
// the result fields first, and Texts() shows it as "old".
inline constexpr float kOld = 777.0f;

// The R, X, Z, F texts of a record as the tables paint them ("old" for a
// field still holding kOld).
inline QStringList Texts(const TZamer& z) {
  QStringList out;
  for (float v : {z.R, z.X, z.Z, z.Fz}) out << (v == kOld ? QStringLiteral("old") : FormatValue2(v));
  return out;
}

// The silent calculation after an edit gives a record the very results
// "Расчет" gave it (bit for bit, Calculated and Shown included), from the
// coefficients the pass left in the lists, and changes none of those.
// Returns what it said about the record.
inline CalcResult RecalculatedAgrees(ZamerLists& lists, int kind, std::size_t index, bool& same) {
  TZamer* z = lists.At(kind, index);
  const float r = z->R, x = z->X, m = z->Z, f = z->Fz;
  const std::uint8_t calculated = z->Calculated, shown = z->Shown;
  const float kt = lists.Kt, entered = lists.KtEntered, xv = lists.Xv, xs = lists.Xs, ksz = lists.Ksz;
  // The fields the calculation derives (a given pair is the input).
  if (z->Priznak != PriznakRX) z->R = z->X = kOld;
  if (z->Priznak != PriznakZF) z->Z = z->Fz = kOld;
  z->Calculated = 1 - calculated;
  const CalcResult result = RecalculateRecord(lists, kind, index);
  auto bits = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  same = bits(z->R, r) && bits(z->X, x) && bits(z->Z, m) && bits(z->Fz, f) &&
         z->Calculated == calculated && z->Shown == shown && bits(lists.Kt, kt) &&
         bits(lists.KtEntered, entered) && bits(lists.Xv, xv) && bits(lists.Xs, xs) &&
         bits(lists.Ksz, ksz);
  return result;
}
