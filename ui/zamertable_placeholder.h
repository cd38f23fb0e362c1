/*
 * A grid widget that addresses cells as column then row and converts to Qt's row-then-column
 * order. Texts live in the widget's items, while the measurement records stay in the model, held
 * by reference, so the model must outlive the table. Operations that reshape or relabel also blank
 * the cells, leaving the caller to write the texts again.
 */
#pragma once
// Stand-in for the measurement tables while they are built: keeps cell texts
// and the column count, commits nothing.

#include <QTableWidget>

#include "core/messages.h"
#include "core/numtext.h"
#include "diagram/risettings.h"
#include "model/model.h"
#include "ui/dialogs.h"

struct ZamerEditState {
  int predCol = 0;
  int predRow = 0;
  QString predText;
};

inline QString FormatCellValue(float value) { return FormatValue2(value); }

class TZamerTable : public QTableWidget {
 public:
  TZamerTable(int page, Model& model, const DiagramSettings&, Messages&, Dialogs&,
              ZamerEditState&, QWidget* parent = nullptr)
      : QTableWidget(parent), page_(page), model_(model) {
    // The page indexes this array unchecked, so it must be 0 to 5.
    static const char* const names[] = {"StringGridNagATG", "StringGridNagVL", "StringGridSz",
                                        "StringGridKZ",     "StringGridCh",    "StringGridAhK"};
    setObjectName(QString::fromLatin1(names[page]));
    setColumnCount(page == 5 ? 12 : 11);
    setRowCount(11);
  }
  int Page() const { return page_; }
  int RowCount() const { return rowCount(); }
  void SetRowCount(int rows) { setRowCount(rows); }
  int ColCount() const { return columnCount(); }
  QString CellText(int col, int row) const {
    const QTableWidgetItem* it = item(row, col);
    return it ? it->text() : QString();
  }
  // Writes outside the current grid are dropped, so set the row and column counts first. The table
  // owns the new item and deletes the one it replaces.
  void SetCellText(int col, int row, const QString& text) {
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount()) return;
    setItem(row, col, new QTableWidgetItem(text));
  }
  void ClearCellTexts() { clearContents(); }
  void SetColumnWidths() {}
  void SetCurrentCell(int col, int row) { setCurrentCell(row, col); }
  int CurrentCol() const { return currentColumn(); }
  int CurrentRow() const { return currentRow(); }
  bool CommitCell() { return true; }
  bool CommitPending() { return true; }
  void ToBothSides() {
    ClearCellTexts();
    setColumnCount(14);
  }
  void ShrinkAtgTable() {
    setColumnCount(11);
    ClearCellTexts();
  }
  // Rewrites the label only in this page's records whose Priznak is 1, since that text depends on
  // FlagNagrVid.
  void LoadFormChanged() {
    ZamerLists& z = model_.Zameri;
    for (std::size_t i = 0; i < z.Count(page_); ++i)
      if (TZamer* r = z.At(page_, i); r->Priznak == 1)
        r->PriznakText = PriznakLabel(page_, 1, z.FlagNagrVid);
    ClearCellTexts();
  }
  void Repaint() { viewport()->update(); }

 private:
  int page_;
  Model& model_;
};
