#include "model/smesh_convert.h"

namespace {

// Offset units: ohms or percent of the base (any value but ohms is percent).
bool IsOhm(int unit) { return unit == SmeshOhm; }

// b units: percent, ohms, or fractions (any other value) of Zust.
int BUnit(int unit) { return unit == SmeshPercent || unit == SmeshOhm ? unit : SmeshFraction; }

void ConvertOffset(float& v, float base, bool toOhm) {
  if (!IsPresent(base) || !IsPresent(v)) return;
  v = toOhm ? float(double(base) * v / 100.0) : float(double(v) * 100.0 / base);
}

void ConvertB(float& b, float zust, int from, int to) {
  if (!IsPresent(b) || from == to) return;
  if (from == SmeshFraction && to == SmeshPercent) {
    b = float(double(b) * 100.0);
    return;
  }
  if (from == SmeshPercent && to == SmeshFraction) {
    b = float(double(b) / 100.0);
    return;
  }
  // Every other change goes to or from ohms and needs Zust.
  if (!IsPresent(zust)) {
    b = EmptyValue;
    return;
  }
  const double z = zust;
  if (to == SmeshOhm) {
    b = float(from == SmeshPercent ? b * z / 100.0 : b * z);
  } else {
    b = float(to == SmeshPercent ? b * 100.0 / z : b / z);
  }
}

}  // namespace

bool ConvertSmesh(Model& model, int newEllipse, int newPDE, int newPDEb, int newMicro) {
  const int oldEllipse = model.SmeshEllipse;
  const int oldPDE = model.SmeshPDE;
  const int oldPDEb = model.SmeshPDEb;
  const int oldMicro = model.SmeshMicro;
  model.SmeshEllipse = newEllipse;
  model.SmeshPDE = newPDE;
  model.SmeshPDEb = newPDEb;
  model.SmeshMicro = newMicro;
  if (oldEllipse == newEllipse && oldPDE == newPDE && oldPDEb == newPDEb && oldMicro == newMicro)
    return false;

  // Only a change between ohms and percent moves an offset; a change between
  // two non-ohm codes leaves both meaning percent.
  const bool ellipse = IsOhm(oldEllipse) != IsOhm(newEllipse);
  const bool pde = IsOhm(oldPDE) != IsOhm(newPDE);
  const int bFrom = BUnit(oldPDEb);
  const int bTo = BUnit(newPDEb);
  const bool micro = IsOhm(oldMicro) != IsOhm(newMicro);

  for (const auto& z : model.ZashitaList) {
    for (StupenEntry& entry : z->Stupeni) {
      TBaseStupenData* stage = entry.Stage.get();
      if (!stage) continue;
      switch (KindFromCode(entry.KindCode)) {
        case KindEllipse:
          if (auto* s = dynamic_cast<TShablonEllipse*>(stage); s && ellipse) {
            ConvertOffset(s->Sm1, s->Zust, IsOhm(newEllipse));
            ConvertOffset(s->Sm3, s->Zust, IsOhm(newEllipse));
          }
          break;
        case KindPDE:
          if (auto* s = dynamic_cast<TShablonPDE*>(stage)) {
            if (pde) {
              ConvertOffset(s->Sm12, s->Zust, IsOhm(newPDE));
              ConvertOffset(s->Sm34, s->Zust, IsOhm(newPDE));
            }
            for (float* b : {&s->b1, &s->b2, &s->b3, &s->b4}) ConvertB(*b, s->Zust, bFrom, bTo);
          }
          break;
        case KindMicro:
          if (auto* s = dynamic_cast<TShablonMicro*>(stage); s && micro) {
            ConvertOffset(s->Xsm12, s->X, IsOhm(newMicro));
            ConvertOffset(s->Xsm34, s->X, IsOhm(newMicro));
          }
          break;
        default:
          break;
      }
    }
  }
  return true;
}
