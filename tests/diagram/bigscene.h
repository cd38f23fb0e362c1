#pragma once
// The largest diagram the program is measured on: 255 protections of the
// three templates with their extended and compressed copies, and five lists
// of 999 shown points with K зам. circles. Shared by the drawing benchmarks
// and the reference images of the drawing tests.

#include <cmath>
#include <cstdint>
#include <memory>

#include "core/messages.h"
#include "geometry/geometry.h"
#include "model/model.h"
#include "tests/common/messagerecorder.h"

namespace bigscene {

inline void AddProtection(Model& m, int i) {
  const int kind = i % 3 + 1;
  auto st = NewShablon(kind);
  const float fmch = 55.0f + float(i % 30);
  st->Krassh = 1.2f;
  st->Ksgat = 1.5f;
  st->Napr = std::uint8_t(i % 7 == 0 ? NaprReverse : NaprForward);
  const float reach = 5.0f + float(i % 40);
  switch (kind) {
    case KindEllipse: {
      auto& e = static_cast<TShablonEllipse&>(*st);
      e.Fmch = fmch;
      e.Zust = reach;
      e.Sm3 = float(i % 3);
      e.Ksg = i % 2 ? 0.6f : 1.0f;  // ellipses and circles
      if (i % 11 == 0) e.Napr = NaprNonDir;
      break;
    }
    case KindPDE: {
      auto& p = static_cast<TShablonPDE&>(*st);
      p.Fmch = fmch;
      p.Zust = reach;
      p.Sm12 = i % 2 ? 1.0f : 0.0f;
      p.Sm34 = i % 2 ? 0.0f : 2.0f;
      p.b1 = 0.6f;
      p.b2 = 0.3f;
      p.b3 = 0.3f;
      p.b4 = 0.6f;
      p.Fb2b1 = -10;
      p.Fb3b4 = -5;
      break;
    }
    case KindMicro: {
      auto& s = static_cast<TShablonMicro&>(*st);
      s.Fmch = fmch;
      s.X = reach;
      s.R = reach / 2;
      if (i % 2) {  // full construction, some with the load cut
        s.F1 = -10;
        s.F2 = 115;
        s.F3 = -5;
        if (i % 4 == 1) {
          s.RL = reach / 3;
          s.FL = 25;
        }
      }
      if (i % 13 == 0) s.Napr = NaprNonDir;
      break;
    }
  }
  const std::size_t n = m.AddZashita(ShablonZashitaName(kind), QString::number(kind), std::move(st));
  m.ZashitaList[n]->Fmch = fmch;
}

struct BigModel {
  Model m;
  MessageRecorder msg;
  BigModel() {
    for (int i = 0; i < 255; ++i) AddProtection(m, i);
    CalcHkiGeometry(m, msg);
    m.FlagAT = FlagATVL;
    m.Zameri.CreateLists(m.FlagAT);
    for (int kind : {KindNagrVL, KindSZ, KindKZ, KindCh, KindAhK}) {
      while (m.Zameri.Count(kind) < 999) m.Zameri.AppendNew(kind);
      for (std::size_t i = 0; i < 999; ++i) {
        TZamer& z = *m.Zameri.At(kind, i);
        const double a = 0.37 * double(i) + kind;
        const double r = 3.0 + double((i * 7919) % 40);
        z.R = float(r * std::cos(a));
        z.X = float(r * std::sin(a));
        z.Z = float(r);
        z.Calculated = z.Shown = 1;
      }
      m.Zameri.ZamerListParams[std::size_t(kind)].Kzam = 0.1f;
    }
  }
};

}  // namespace bigscene
