/*
 * Describes the settings of the three stage templates as table rows and answers lookups over them
 * by kind, role, control name or display order. A row reaches its member through a plain function,
 * so a caller can go over a stage's settings without naming its class. The tables keep file order;
 * OrdersOf derives the listing and read-back orders from the position numbers once and hands out
 * views of that result. Returned pointers and spans refer to static data, so callers own nothing.
 */
#include "model/stagefields.h"

#include <algorithm>
#include <array>
#include <vector>

#include "model/model.h"

namespace {

// The member pointer is a template argument, so each use in the tables yields an ordinary function
// that fits StageField::value.
template <class T, float T::*F>
float& Field(TBaseStupenData& s) {
  // The cast is unchecked: a PDE row applied to an ellipse stage is undefined behaviour, so rows
  // must be chosen by the stage's own kind.
  return static_cast<T&>(s).*F;
}

// This one row serves all templates, so the class is found at run time. The last case is an
// unchecked cast: a further template class needs its own test above it.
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

constexpr StageUnit Ohm = StageUnit::Ohm;
constexpr StageUnit Deg = StageUnit::Degrees;
constexpr StageUnit Coef = StageUnit::Coefficient;
constexpr StageUnit Off = StageUnit::Offset;
constexpr StageUnit BVal = StageUnit::BValue;

constexpr StageRole Set = StageRole::Setting;
constexpr StageRole Base = StageRole::OffsetBase;
constexpr StageRole OffA = StageRole::OffsetA;
constexpr StageRole OffB = StageRole::OffsetB;

using E = TShablonEllipse;
using P = TShablonPDE;
using M = TShablonMicro;

// key, member, unit, caption, label, edit, message label, check, min, max,
// blank, blank text, listing position, read-back position, role.

const StageField kCommon[] = {
    {"Ksgat", Ksgat, Coef, "K чувств. (сжат.)", "LblKsgat", "EdtKsgat", "K чувств. (сжат.) =", RG, 1, 5,
     1, "1", 1, 0, StageRole::Sgat},
    {"Krassh", Krassh, Coef, "K отст. (расшир.)", "LblKrassh", "EdtKrassh", "K отст. (расшир.) =", RG,
     1, 5, 1, "1", 0, 1, StageRole::Rassh},
    {"Fmch", AnyFmch, Deg, "F м. ч.", "LblFmch", "EdtFmch", "F м. ч., град. =", RG, 0, 90, Empty, "",
     -1, -1, StageRole::Fmch},
};

// Here, as in the other two templates, the base has read position 0, ahead of both offsets, so it
// is already known when the offset rule is checked.
const StageField kEllipse[] = {
    {"Zust", Field<E, &E::Zust>, Ohm, "Z уст.", "LblZust", "EdtZust", "Z уст., ОМ/Ф =", NN, 0, 0, Empty,
     "", 0, 0, Base},
    {"Sm1", Field<E, &E::Sm1>, Off, "Смещ. в 1 кв.", "LblSm1", "EdtSm1", "Смещение в 1 кв.=", NN, 0, 0,
     0, "0", 1, 1, OffA},
    {"Sm3", Field<E, &E::Sm3>, Off, "Смещ. в 3 кв.", "LblSm3", "EdtSm3", "Смещение в 3 кв.=", NN, 0, 0,
     0, "0", 2, 2, OffB},
    {"Ksg", Field<E, &E::Ksg>, Coef, "Kсж.эл.", "LblKsg", "EdtKsg", "Kсж.эл. =", RG, 0.01, 1, 1, "1", 3,
     3, Set},
};

const StageField kPDE[] = {
    {"Zust", Field<P, &P::Zust>, Ohm, "Z уст.", "LblZust", "EdtZust", "Z уст., ОМ/Ф =", NN, 0, 0, Empty,
     "", 0, 0, Base},
    {"Sm12", Field<P, &P::Sm12>, Off, "Смещ. в 1,2 кв.", "LblSm12", "EdtSm12", "Смещение в 1,2 кв.=",
     NN, 0, 0, 0, "0", 1, 1, OffA},
    {"Sm34", Field<P, &P::Sm34>, Off, "Смещ. в 3,4 кв.", "LblSm34", "EdtSm34", "Смещение в 3,4 кв.=",
     NN, 0, 0, 0, "0", 2, 2, OffB},
    {"b1", Field<P, &P::b1>, BVal, "b1", "Lblb1", "Edtb1", "b1=", NN, 0, 0, Empty, "", 3, 3, Set},
    {"b2", Field<P, &P::b2>, BVal, "b2", "Lblb2", "Edtb2", "b2=", NN, 0, 0, Empty, "", 4, 4, Set},
    {"b3", Field<P, &P::b3>, BVal, "b3", "Lblb3", "Edtb3", "b3=", NN, 0, 0, Empty, "", 5, 5, Set},
    {"b4", Field<P, &P::b4>, BVal, "b4", "Lblb4", "Edtb4", "b4=", NN, 0, 0, Empty, "", 6, 6, Set},
    {"Fb2b1", Field<P, &P::Fb2b1>, Deg, "Fb2b1", "LblFb2b1", "EdtFb2b1", "Fb2b1, град. =", RG, -89, 0,
     0, "0", 7, 7, Set},
    {"Fb3b4", Field<P, &P::Fb3b4>, Deg, "Fb3b4", "LblFb3b4", "EdtFb3b4", "Fb3b4, град. =", RG, -89, 0,
     0, "0", 8, 8, Set},
};

// The file keeps the offsets last; the listing starts with R, the
// read-back with X.
const StageField kMicro[] = {
    {"X", Field<M, &M::X>, Ohm, "X", "LblX", "EdtX", "X, ОМ/Ф =", NN, 0, 0, Empty, "", 1, 0, Base},
    {"R", Field<M, &M::R>, Ohm, "R", "LblR", "EdtR", "R, ОМ/Ф =", NN, 0, 0, Empty, "", 0, 1, Set},
    {"RL", Field<M, &M::RL>, Ohm, "Rн", "LblRL", "EdtRL", "Rн, ОМ/Ф =", NN, 0, 0, 0, "0", 2, 2, Set},
    {"F1", Field<M, &M::F1>, Deg, "F1", "LblF1", "EdtF1", "F1, град. =", RG, -70, 89, Empty, "", 5, 5,
     Set},
    {"F2", Field<M, &M::F2>, Deg, "F2", "LblF2", "EdtF2", "F2, град. =", RG, 90, 179, Empty, "", 6, 6,
     Set},
    {"F3", Field<M, &M::F3>, Deg, "F3", "LblF3", "EdtF3", "F3, град. =", RG, -45, 0, 0, "0", 7, 7, Set},
    {"F4", Field<M, &M::F4>, Deg, "F4", "LblF4", "EdtF4", "F4, град. =", RG, 0, 90, 0, "0", 8, 8, Set},
    {"FL", Field<M, &M::FL>, Deg, "Fн", "LblFL", "EdtFL", "Fн, град. =", RG, 0, 90, 0, "0", 9, 9, Set},
    {"Xsm12", Field<M, &M::Xsm12>, Off, "Хсм. в 1,2 кв.", "LblXsm12", "EdtXsm12", "Хсм. в 1,2 кв., % =",
     NN, 0, 0, Empty, "", 3, 3, OffA},
    {"Xsm34", Field<M, &M::Xsm34>, Off, "Хсм. в 3,4 кв.", "LblXsm34", "EdtXsm34", "Хсм. в 3,4 кв., % =",
     NN, 0, 0, Empty, "", 4, 4, OffB},
};

// OrdersOf uses these kinds as indexes into a four-element array and its loop stops at KindMicro,
// so a kind beyond that needs both extended.
const StageTemplate kTemplates[] = {
    {KindEllipse, kEllipse, &Model::SmeshEllipse},
    {KindPDE, kPDE, &Model::SmeshPDE},
    {KindMicro, kMicro, &Model::SmeshMicro},
};

// The rows of `rows` that have a position `pos`, in the order of it.
void Ordered(std::span<const StageField> rows, int StageField::*pos,
             std::vector<const StageField*>& out) {
  // Sorted apart and then appended, because positions restart at 0 in each table: sorting the
  // whole of out would mix the common rows in among the template's own. A row at -1 is left out.
  std::vector<const StageField*> part;
  for (const StageField& f : rows)
    if (f.*pos >= 0) part.push_back(&f);
  std::stable_sort(part.begin(), part.end(),
                   [pos](const StageField* a, const StageField* b) { return a->*pos < b->*pos; });
  out.insert(out.end(), part.begin(), part.end());
}

struct Orders {
  std::vector<const StageField*> shown, read;
};

// Index 0 holds the common fields alone, 1..3 the templates'.
const Orders& OrdersOf(int kind) {
  // Built on the first call and constant afterwards, since the spans given to callers view these
  // vectors directly.
  static const std::array<Orders, 4> all = [] {
    std::array<Orders, 4> a;
    for (int k = 0; k <= KindMicro; ++k) {
      if (const StageTemplate* t = StageTemplateOf(k)) {
        Ordered(t->fields, &StageField::shown, a[std::size_t(k)].shown);
        Ordered(t->fields, &StageField::read, a[std::size_t(k)].read);
      }
      // The common rows must be added last. For the ellipse, shown becomes Zust, Sm1, Sm3, Ksg,
      // Krassh, Ksgat, while read ends with Ksgat, Krassh.
      Ordered(kCommon, &StageField::shown, a[std::size_t(k)].shown);
      Ordered(kCommon, &StageField::read, a[std::size_t(k)].read);
    }
    return a;
  }();
  // A kind without a template, even a negative one, is turned into 0 before it can index the
  // array.
  return all[StageTemplateOf(kind) ? std::size_t(kind) : 0];
}

// The first match wins, templates before common rows. "EdtZust" stands in both the ellipse and the
// PDE table and yields the ellipse row; its caption and rule hold for both, but its accessor casts
// to the ellipse class and must not be used on a PDE stage.
template <class Pred>
const StageField* FindField(Pred pred) {
  for (const StageTemplate& t : kTemplates)
    for (const StageField& f : t.fields)
      if (pred(f)) return &f;
  for (const StageField& f : kCommon)
    if (pred(f)) return &f;
  return nullptr;
}

}  // namespace

const StageTemplate* StageTemplateOf(int kind) {
  for (const StageTemplate& t : kTemplates)
    if (t.kind == kind) return &t;
  return nullptr;
}

std::span<const StageField> StageCommonFields() { return kCommon; }

// The index is tied to the row order of kCommon: F м. ч. has to stay third there.
const StageField& StageFmchField() { return kCommon[2]; }

std::span<const StageField* const> StageShownFields(int kind) { return OrdersOf(kind).shown; }

std::span<const StageField* const> StageReadFields(int kind) { return OrdersOf(kind).read; }

// Searches the template's own rows only, so Fmch, Rassh and Sgat give null. Setting gives just the
// first of several, such as R for KindMicro.
const StageField* StageFieldOfRole(int kind, StageRole role) {
  const StageTemplate* t = StageTemplateOf(kind);
  if (!t) return nullptr;
  for (const StageField& f : t->fields)
    if (f.role == role) return &f;
  return nullptr;
}

const StageField* StageFieldOfLabel(const QString& labelControl) {
  return FindField([&](const StageField& f) { return labelControl == QLatin1String(f.labelControl); });
}

const StageField* StageFieldOfEdit(const QString& edit) {
  return FindField([&](const StageField& f) { return edit == QLatin1String(f.edit); });
}

QString StageFieldCaption(const StageField& field, int unit) {
  const QString head = QString::fromUtf8(field.caption);
  switch (field.unit) {
    case StageUnit::Ohm: return head + QStringLiteral(", ОМ/Ф =");
    case StageUnit::Degrees: return head + QStringLiteral(", град. =");
    case StageUnit::Coefficient: return head + QStringLiteral(" =");
    case StageUnit::Offset:
      return head + (unit == SmeshPercent ? QStringLiteral(", % =") : QStringLiteral(", ОМ/Ф ="));
    case StageUnit::BValue:
      switch (unit) {
        case SmeshPercent: return head + QStringLiteral(", % =");
        case SmeshOhm: return head + QStringLiteral(", ОМ/Ф =");
        default: return head + QStringLiteral(" =");
      }
  }
  return head;
}

// b values are settled first because their unit is SmeshPDEb, not the template's offsetUnit, which
// for PDE is SmeshPDE. An offset with an unknown kind also gives -1.
int StageFieldUnitSetting(const StageField& field, int kind, const Model& model) {
  if (field.unit == StageUnit::BValue) return model.SmeshPDEb;
  if (field.unit != StageUnit::Offset) return -1;
  const StageTemplate* t = StageTemplateOf(kind);
  return t ? model.*(t->offsetUnit) : -1;
}
