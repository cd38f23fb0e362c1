#pragma once
// What the impedance calculation reads from and writes to the input window.
// The window implements both interfaces; without a window (opening a file,
// benchmarks) NoResultCells stands in for the tables.

#include <QString>

// The coefficient edits of the input window.
class CalcEdits {
 public:
  virtual ~CalcEdits() = default;
  // Text of the "K зам. =" edit of the kind's page (ZamerKind order).
  virtual QString KzamText(int kind) const = 0;
  // "К самоз. =".
  virtual QString KszText() const = 0;
  // "Кт =", "Xв =", "Хс =" of the autotransformer page.
  virtual QString KtText() const = 0;
  virtual QString XvText() const = 0;
  virtual QString XsText() const = 0;
  // Completes a cell being edited (the active page takes the focus) when
  // the window is visible. Called once per pass, before the lists are gone
  // through.
  virtual void FinishEditing() {}
};

// The result cells of the six tables.
class ResultCells {
 public:
  virtual ~ResultCells() = default;
  // Column count of the kind's table (the autotransformer table has 11, or
  // 14 when the load is given on both sides).
  virtual int ColumnCount(int kind) const = 0;
  // Sets the text of one cell; row 0 holds the captions.
  virtual void SetCellText(int kind, int row, int col, const QString& text) = 0;
};

// Tables that keep nothing.
class NoResultCells : public ResultCells {
 public:
  explicit NoResultCells(int atgColumns = 11) : atgColumns_(atgColumns) {}
  int ColumnCount(int kind) const override { return kind == 0 ? atgColumns_ : 11; }
  void SetCellText(int, int, int, const QString&) override {}

 private:
  int atgColumns_;
};

// Columns of R, X, Z and F in a table.
struct ResultColumns {
  int R = 5, X = 6, Z = 7, F = 8;
};

// Columns by the table's column count: 14 gives 8..11, anything else 5..8.
inline ResultColumns ColumnsFor(int columnCount) {
  if (columnCount == 14) return {8, 9, 10, 11};
  return {};
}

// Where one record's results are written: its table, row and columns.
struct ResultRow {
  ResultCells& cells;
  int kind;
  int row;  // record index + 1
  ResultColumns cols;

  void Set(int col, const QString& text) const { cells.SetCellText(kind, row, col, text); }
};
