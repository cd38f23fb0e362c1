#pragma once
// Small builders for diagram tests: stages whose derived outline fields are
// filled by hand, and shown measurement points.

#include <cmath>
#include <memory>

#include "model/model.h"

namespace fixture {

// A protection of one stage, appended to the model; returns the stage.
template <class T>
T& AddStage(Model& m, const QString& code, float fmch) {
  auto st = std::make_unique<T>();
  T& ref = *st;
  ref.Fmch = fmch;
  ref.Krassh = 1;
  ref.Ksgat = 1;
  m.AddZashita(QStringLiteral("Защита"), code, std::move(st));
  m.ZashitaList.back()->Fmch = fmch;
  return ref;
}

// A forward circle on the diameter from the origin to `zust` at angle 90.
inline TShablonEllipse& AddCircle90(Model& m, float zust) {
  auto& e = AddStage<TShablonEllipse>(m, QStringLiteral("1"), 90);
  e.Zust = zust;
  e.TipR = 0;
  e.TipX = zust;
  e.CenterR = 0;
  e.CenterX = zust / 2;
  e.Radius = zust / 2;
  return e;
}

// Creates the lists for element `flagAT` and shows record `index` of `kind`
// at (r, x), appending records as needed.
inline TZamer& ShowPoint(Model& m, int kind, std::size_t index, float r, float x) {
  if (!m.Zameri.Exist) m.Zameri.CreateLists(m.FlagAT);
  while (m.Zameri.Count(kind) <= index) m.Zameri.AppendNew(kind);
  TZamer& z = *m.Zameri.At(kind, index);
  z.R = r;
  z.X = x;
  z.Z = std::hypot(r, x);
  z.Calculated = z.Shown = 1;
  return z;
}

}  // namespace fixture
