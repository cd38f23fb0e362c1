#pragma once
// The coefficient edits of the input window as the window fills them from
// the model after a results file was opened: the calculation run without a
// window (the command line) reads the very texts the window would show.

#include <QString>

#include "calc/calcio.h"

class Model;
struct ZamerListParam;

// Text of a "K зам. =" edit: the stored coefficient, an empty one as 1.
QString KzamEditText(const ZamerListParam& p);

class ModelCalcEdits : public CalcEdits {
 public:
  explicit ModelCalcEdits(const Model& model) : model_(model) {}
  QString KzamText(int kind) const override;
  QString KszText() const override;
  QString KtText() const override;
  QString XvText() const override;
  QString XsText() const override;

 private:
  const Model& model_;
};
