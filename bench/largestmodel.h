#pragma once
// The largest model the check and the print are measured on: 255 stages of
// every template (circles and ellipses, PDE quadrilaterals, microprocessor
// quadrilaterals with and without the load cut-out), the five lists of a
// line with 999 shown points each, spread over the plane around the stages,
// and K зам. circles on.

#include <cmath>
#include <memory>

#include "geometry/geometry.h"
#include "model/model.h"
#include "tests/common/messagerecorder.h"

namespace largest {

// Stage `i` of the largest model: circles and ellipses, PDE and
// microprocessor quadrilaterals (some with the load cut-out), in turn.
inline std::unique_ptr<TBaseStupenData> Stage(int i) {
  const float k = 1.0f + float(i % 7) * 0.1f;
  switch (i % 9) {
    case 0:
    case 1: {
      auto s = std::make_unique<TShablonEllipse>();
      s->Napr = std::uint8_t(1 + i % 3);
      s->Fmch = 60 + float(i % 30);
      s->Zust = 10 * k;
      s->Sm3 = i % 2 ? 2.f : 0.f;
      s->Ksg = i % 2 ? 0.5f : 1.f;
      s->Krassh = k;
      s->Ksgat = k;
      return s;
    }
    case 2:
    case 3:
    case 4: {
      auto s = std::make_unique<TShablonPDE>();
      s->Fmch = 65 + float(i % 25);
      s->Zust = 12 * k;
      s->Sm34 = 2;
      s->b1 = .8f;
      s->b2 = .3f;
      s->b3 = .4f;
      s->b4 = .9f;
      s->Fb2b1 = -float(i % 20);
      s->Fb3b4 = -float(i % 10);
      s->Krassh = k;
      s->Ksgat = k;
      return s;
    }
    default: {
      auto s = std::make_unique<TShablonMicro>();
      s->Napr = i % 4 == 0 ? NaprNonDir : NaprForward;
      s->Fmch = 70;
      s->X = 10 * k;
      s->R = 5 * k;
      s->F1 = -15;
      s->F2 = 110;
      s->F3 = i % 2 ? -20.f : 0.f;
      s->F4 = i % 3 ? 0.f : 80.f;
      if (i % 9 >= 7) {
        s->RL = 3 * k;
        s->FL = 30;
      }
      s->Krassh = k;
      s->Ksgat = k;
      return s;
    }
  }
}

// The kind code of a stage, as the template commands give it.
inline const char* CodeOf(const TBaseStupenData& s) {
  return s.Kind() == KindEllipse ? "1" : s.Kind() == KindPDE ? "2" : "3";
}

inline void FillStages(Model& model) {
  for (int i = 0; i < 255; ++i) {
    auto s = Stage(i);
    const char* code = CodeOf(*s);
    model.AddZashita(QStringLiteral("ДЗ-%1").arg(i + 1), QLatin1String(code), std::move(s));
  }
  MessageRecorder msg;
  CalcHkiGeometry(model, msg);
}

// 999 shown points per list, spread over the plane around the stages.
inline void FillPoints(Model& model) {
  model.FlagAT = FlagATVL;
  model.Zameri.CreateLists(FlagATVL);
  for (int kind : {int(KindNagrVL), int(KindSZ), int(KindKZ), int(KindCh), int(KindAhK)}) {
    model.Zameri.ZamerListParams[std::size_t(kind)].SetKzamEntered(1.1f);
    while (model.Zameri.Count(kind) < 999) model.Zameri.AppendNew(kind);
    for (std::size_t i = 0; i < 999; ++i) {
      TZamer& z = *model.Zameri.At(kind, i);
      const double a = double(i) * 2.399963 + kind, rad = 1 + std::fmod(double(i) * 0.37, 25.0);
      z.R = float(rad * std::cos(a));
      z.X = float(rad * std::sin(a));
      z.Z = std::hypot(z.R, z.X);
      z.Fz = float(a * 180 / 3.141592653589793);
      z.Calculated = z.Shown = 1;
    }
  }
}

// Peak resident set of the process so far, in MB (VmHWM).

}  // namespace largest
