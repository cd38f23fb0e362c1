#pragma once
// The work of the recovery tests: two protections whose settings need every
// digit of a float, and a line with measurements; and the edit made to it.

#include <QString>

#include "model/model.h"
#include "model/rezfile.h"

inline void FillRecoverySample(Model& m) {
  auto e = NewShablon(KindEllipse);
  auto& el = static_cast<TShablonEllipse&>(*e);
  el.Zust = 0.1f, el.Sm1 = 1.0e-3f, el.Ksg = 0.33333334f;
  m.AddZashita(QStringLiteral("Дистанционная «1»"), QStringLiteral("1"), std::move(e));
  auto p = NewShablon(KindPDE);
  static_cast<TShablonPDE&>(*p).Zust = 123.456f;
  m.AddZashita(QStringLiteral("Резервная"), QStringLiteral("2"), std::move(p));
  m.FlagAT = FlagATVL;
  m.Zameri.CreateLists(FlagATVL);
  m.Zameri.FlagNapr = NaprIntoNetwork;
}

// The edit the tests make to the opened sample.
inline void EditRecoverySample(Model& m) {
  static_cast<TShablonEllipse&>(*m.ZashitaList.at(0)->Stupeni.at(0).Stage).Zust = 17.125f;
  m.ZashitaList.at(1)->Name = QStringLiteral("Изменённая \"защита\"");
  m.FlagModified = true;
}

inline bool SaveRecoverySample(const QString& fileName, QString& error) {
  Model m;
  FillRecoverySample(m);
  return SaveRezData(m, fileName, error);
}
