#include "model/stagerules.h"

#include <iterator>

#include "core/numtext.h"
#include "model/model.h"

namespace {

template <class T, float T::*F>
float& Field(TBaseStupenData& s) {
  return static_cast<T&>(s).*F;
}

float& AnyFmch(TBaseStupenData& s) {
  if (auto* e = dynamic_cast<TShablonEllipse*>(&s)) return e->Fmch;
  if (auto* p = dynamic_cast<TShablonPDE*>(&s)) return p->Fmch;
  return static_cast<TShablonMicro&>(s).Fmch;
}

float& Ksgat(TBaseStupenData& s) { return s.Ksgat; }
float& Krassh(TBaseStupenData& s) { return s.Krassh; }

constexpr StageCheck NN = StageCheck::NonNegative;
constexpr StageCheck RG = StageCheck::Range;
constexpr float Empty = EmptyValue;

using E = TShablonEllipse;
using P = TShablonPDE;
using M = TShablonMicro;

const StageValueRule kFmch{"Fmch", "EdtFmch", "F м. ч., град. =", RG, 0, 90, Empty, "", AnyFmch};

const StageValueRule kEllipseBefore[] = {
    {"Zust", "EdtZust", "Z уст., ОМ/Ф =", NN, 0, 0, Empty, "", Field<E, &E::Zust>},
    {"Sm1", "EdtSm1", "Смещение в 1 кв.=", NN, 0, 0, 0, "0", Field<E, &E::Sm1>},
    {"Sm3", "EdtSm3", "Смещение в 3 кв.=", NN, 0, 0, 0, "0", Field<E, &E::Sm3>},
};
const StageValueRule kEllipseAfter[] = {
    {"Ksg", "EdtKsg", "Kсж.эл. =", RG, 0.01, 1, 1, "1", Field<E, &E::Ksg>},
};

const StageValueRule kPDEBefore[] = {
    {"Zust", "EdtZust", "Z уст., ОМ/Ф =", NN, 0, 0, Empty, "", Field<P, &P::Zust>},
    {"Sm12", "EdtSm12", "Смещение в 1,2 кв.=", NN, 0, 0, 0, "0", Field<P, &P::Sm12>},
    {"Sm34", "EdtSm34", "Смещение в 3,4 кв.=", NN, 0, 0, 0, "0", Field<P, &P::Sm34>},
};
const StageValueRule kPDEAfter[] = {
    {"b1", "Edtb1", "b1=", NN, 0, 0, Empty, "", Field<P, &P::b1>},
    {"b2", "Edtb2", "b2=", NN, 0, 0, Empty, "", Field<P, &P::b2>},
    {"b3", "Edtb3", "b3=", NN, 0, 0, Empty, "", Field<P, &P::b3>},
    {"b4", "Edtb4", "b4=", NN, 0, 0, Empty, "", Field<P, &P::b4>},
    {"Fb2b1", "EdtFb2b1", "Fb2b1, град. =", RG, -89, 0, 0, "0", Field<P, &P::Fb2b1>},
    {"Fb3b4", "EdtFb3b4", "Fb3b4, град. =", RG, -89, 0, 0, "0", Field<P, &P::Fb3b4>},
};

const StageValueRule kMicroBefore[] = {
    {"X", "EdtX", "X, ОМ/Ф =", NN, 0, 0, Empty, "", Field<M, &M::X>},
    {"R", "EdtR", "R, ОМ/Ф =", NN, 0, 0, Empty, "", Field<M, &M::R>},
    {"RL", "EdtRL", "Rн, ОМ/Ф =", NN, 0, 0, 0, "0", Field<M, &M::RL>},
    {"Xsm12", "EdtXsm12", "Хсм. в 1,2 кв., % =", NN, 0, 0, Empty, "", Field<M, &M::Xsm12>},
    {"Xsm34", "EdtXsm34", "Хсм. в 3,4 кв., % =", NN, 0, 0, Empty, "", Field<M, &M::Xsm34>},
};
const StageValueRule kMicroAfter[] = {
    {"F1", "EdtF1", "F1, град. =", RG, -70, 89, Empty, "", Field<M, &M::F1>},
    {"F2", "EdtF2", "F2, град. =", RG, 90, 179, Empty, "", Field<M, &M::F2>},
    {"F3", "EdtF3", "F3, град. =", RG, -45, 0, 0, "0", Field<M, &M::F3>},
    {"F4", "EdtF4", "F4, град. =", RG, 0, 90, 0, "0", Field<M, &M::F4>},
    {"FL", "EdtFL", "Fн, град. =", RG, 0, 90, 0, "0", Field<M, &M::FL>},
};

const StageValueRule kCommon[] = {
    {"Ksgat", "EdtKsgat", "K чувств. (сжат.) =", RG, 1, 5, 1, "1", Ksgat},
    {"Krassh", "EdtKrassh", "K отст. (расшир.) =", RG, 1, 5, 1, "1", Krassh},
};

const StageRules kEllipse{kEllipseBefore, {&kEllipseBefore[1], &kEllipseBefore[2], &kEllipseBefore[0]},
                          kEllipseAfter};
const StageRules kPDE{kPDEBefore, {&kPDEBefore[1], &kPDEBefore[2], &kPDEBefore[0]}, kPDEAfter};
const StageRules kMicro{kMicroBefore, {&kMicroBefore[3], &kMicroBefore[4], &kMicroBefore[0]},
                        kMicroAfter};

bool FitsBase(int kind, float v, float base, int unit) {
  if (unit == SmeshOhm) return kind == KindMicro ? !(v >= base && IsPresent(v)) : !(v >= base);
  if (unit == SmeshPercent) return !(v >= 100);
  return true;
}

}  // namespace

const StageRules* RulesOfKind(int kind) {
  switch (kind) {
    case KindEllipse: return &kEllipse;
    case KindPDE: return &kPDE;
    case KindMicro: return &kMicro;
    default: return nullptr;
  }
}

const StageValueRule& FmchRule() { return kFmch; }

std::span<const StageValueRule> CommonStageRules() { return kCommon; }

bool StageValueAccepted(const StageValueRule& rule, float value) {
  if (rule.check == StageCheck::NonNegative) return value >= 0;
  return InStageRange(rule.min, rule.max, value);
}

bool InStageRange(double min, double max, float value) {
  // 0.01 typed is the float nearest 0.01, which lies below the double.
  return value >= static_cast<float>(min) && value <= static_cast<float>(max);
}

OffsetFault CheckStageOffsets(int kind, float a, float b, float base, int unit, bool* second) {
  OffsetFault fault = OffsetFault::None;
  if (IsPresent(a) && IsPresent(b))
    fault = OffsetFault::Both;
  else if (!FitsBase(kind, a, base, unit) || !FitsBase(kind, b, base, unit))
    fault = unit == SmeshOhm ? OffsetFault::AboveBase : OffsetFault::AbovePercent;
  // Both offsets given, or the first too large: the first; else the second.
  if (second) *second = fault == OffsetFault::AboveBase || fault == OffsetFault::AbovePercent
                            ? FitsBase(kind, a, base, unit)
                            : false;
  return fault;
}

QString OffsetFaultText(int kind, OffsetFault fault) {
  switch (fault) {
    case OffsetFault::Both:
      return kind == KindEllipse
                 ? QStringLiteral("Не может быть одновременно смещение в 1 и 3 квадранты")
                 : QStringLiteral("Не может быть одновременно смещение в 12 и 34 квадранты");
    case OffsetFault::AboveBase:
      return kind == KindMicro ? QStringLiteral("Смещение не может быть больше X")
                               : QStringLiteral("Смещение не может быть больше Zуст");
    case OffsetFault::AbovePercent:
      return QStringLiteral("Не может быть смещение больше или равно 100%");
    case OffsetFault::None: break;
  }
  return QString();
}

bool StageShownValue(float value, float& shown, bool& blank) {
  // What the panel shows: blank for the empty value's band, else six
  // significant digits.
  blank = value > 3.0e-5f && value < 7.0e-5f;
  if (blank) {
    shown = value;
    return true;
  }
  const ParsedFloat p = ParseFloatText(FormatGeneral(value, 6));
  if (p.status != ParseStatus::Ok) return false;
  shown = p.value;
  return true;
}

bool StageNaprAllowed(int kind, int napr) {
  if (napr == NaprForward || napr == NaprReverse) return true;
  return napr == NaprNonDir && kind != KindPDE;
}
