#pragma once
// Plain stand-ins for the input window: coefficient texts and result cells.

#include <QMap>
#include <QString>
#include <array>
#include <functional>
#include <tuple>

#include "calc/calcio.h"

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

class FakeCells : public ResultCells {
 public:
  int atgColumns = 11;
  QMap<std::tuple<int, int, int>, QString> texts;

  int ColumnCount(int kind) const override { return kind == 0 ? atgColumns : 11; }
  void SetCellText(int kind, int row, int col, const QString& text) override {
    texts[{kind, row, col}] = text;
  }
  QString at(int kind, int row, int col) const { return texts.value({kind, row, col}, QStringLiteral("<unset>")); }
  // The R, X, Z, F cells of a row, in this order.
  QStringList row(int kind, int row, ResultColumns c = {}) const {
    return {at(kind, row, c.R), at(kind, row, c.X), at(kind, row, c.Z), at(kind, row, c.F)};
  }
};
