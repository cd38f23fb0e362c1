/*
 * Turns the coefficients in the model's measurement lists into edit texts, formatted anew on each
 * call, so a later change to the model shows.
 */
#include "calc/modeledits.h"

#include "core/numtext.h"
#include "model/model.h"

QString KzamEditText(const ZamerListParam& p) {
  return IsEmptyValue(p.Kzam) ? QStringLiteral("1") : p.KzamText();
}

// The range is tested before the cast, where −1 would become a huge index; such a kind gives an
// empty text.
QString ModelCalcEdits::KzamText(int kind) const {
  if (kind < 0 || kind >= ZamerKindCount) return QString();
  return KzamEditText(model_.Zameri.ZamerListParams[std::size_t(kind)]);
}

QString ModelCalcEdits::KszText() const { return FormatValue2(model_.Zameri.Ksz); }
// The ratio as entered, never the working reciprocal the calculation leaves.
QString ModelCalcEdits::KtText() const { return ParamText(model_.Zameri.KtEntered); }
QString ModelCalcEdits::XvText() const { return ParamText(model_.Zameri.Xv); }
QString ModelCalcEdits::XsText() const { return ParamText(model_.Zameri.Xs); }
