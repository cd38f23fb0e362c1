#pragma once
// The measurement tables of the input window: one table class over a
// QTableView whose model paints every cell from the records. A cell's own
// text is only the buffer of the in-cell editor; leaving a changed cell
// parses, checks and stores the text into the record field that the page,
// the column and the current layout select (the column maps below).

#include <QAbstractTableModel>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QStyledItemDelegate>
#include <QTableView>
#include <limits>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/messages.h"
#include "core/numfilter.h"
#include "core/numtext.h"
#include "diagram/risettings.h"
#include "model/model.h"
#include "model/zamercolumns.h"
#include "ui/dialogs.h"
#include "ui/numberedit.h"

class TZamerTable;

// The editing reference shared by the six tables (only one has the focus at
// a time): the cell last taken as the reference and its text at that moment,
// the value to restore after a rejected entry. `predTable` is the table the
// reference belongs to: a table never compares or commits the reference of
// another table as if it were its own cell.
struct ZamerEditState {
  int predCol = 0;
  int predRow = 0;
  QString predText;
  TZamerTable* predTable = nullptr;
};

// The text of a quantity cell: empty for the empty value, otherwise fixed
// with 2 decimals and at most 6 significant digits.
inline QString FormatCellValue(float value) { return FormatValue2(value); }

// The texts of quantity cells by value: each made once (by FormatCellValue)
// and kept, as a table shows the same values again at every paint and every
// fit of its columns. Keyed by the value's bits (0 and -0, or two NaNs, keep
// texts of their own); the form of the text is fixed, nothing else changes
// it. Emptied when it holds kLimit texts, so that it stays small.
class CellTextCache {
 public:
  static constexpr int kLimit = 1 << 16;
  // FormatCellValue(value), made at the first ask for these bits.
  QString Text(float value);
  int Size() const { return int(texts_.size()); }
  void Clear() { texts_.clear(); }

 private:
  QHash<quint32, QString> texts_;
};

// The number key filter of a quantity column (core/numfilter.h): unsigned for
// a column that takes no negative value, signed otherwise.
KeyFilter ColumnKeyFilter(ColumnRule rule);

// The message of a value refused in cell (col, row): not a number, too
// large, or negative in a column that takes no negative value.
QString CellFaultText(int col, int row, const QString& text, PasteFault fault);

// A block of cells as spreadsheets put it on the clipboard: rows by line
// ends (CRLF or LF; one at the end is no row of its own), cells by tabs, a
// cell in double quotes unquoted. Empty for an empty text.
std::vector<QStringList> SplitCellBlock(const QString& text);
// True when `text` holds more than one cell (a tab or an inner line end).
bool IsCellBlock(const QString& text);

// Gives every record of the kind's list whose Priznak is 1 the label `text`.
void SetPriznakText(ZamerLists& lists, int kind, const QString& text);

// The model of one table: grid row r >= 1 is model row r - 1 (record r - 1),
// grid row 0 is the horizontal header; grid column c is model column c.
// DisplayRole is painted from the record; EditRole is the cell's own text.
class TZamerTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  TZamerTableModel(int page, Model& model, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  int Page() const { return page_; }
  // Grid rows: records + 1.
  int GridRows() const { return rows_; }
  int GridCols() const { return cols_; }
  // Follows the list: one grid row per record plus the header row.
  void SyncRows();
  // Changes the column count (11 or 14 in the autotransformer table); the
  // cell texts are cleared.
  void SetColumnCount(int cols);

  // The layout under the model's current load form and FlagSum; null when
  // there is none (the quantity cells then paint empty).
  const ColumnMap* Map() const;
  // The record of grid row `row`, or null outside the list.
  TZamer* Record(int row) const;
  // What the cell paints (header texts for row 0).
  QString PaintedText(int col, int row) const;
  // The text of a quantity cell holding `value`, as FormatCellValue makes it.
  QString ValueText(float value) const { return valueTexts_.Text(value); }

  // The cell's own text, by grid column and row; empty outside the table.
  QString CellText(int col, int row) const;
  // Writes the cell text without a change signal (painting never reads it);
  // false outside the table.
  bool SetCellTextQuiet(int col, int row, const QString& text);
  void ClearCellTexts();
  void ClearColumnTexts(int col);

  // Every cell repainted after the records changed.
  void RecordsChanged();
  // The cells of grid rows first..last (records first - 1..last - 1)
  // repainted after those records changed; the view draws again only the
  // rows of them in view.
  void RowsChanged(int first, int last);

  // Whether (col, row) is a result cell: a column of R, X, Z or F that the
  // calculation derives for the record's Priznak (all four for a measured
  // point, Z and F for one given by R and X, R and X for one given by Z, F).
  bool IsResultCell(int col, int row) const;
  // The records of grid rows first..last were calculated: their result
  // cells drop their own texts and take what they paint (so an editor or a
  // copy starts from the new result), and the rows are repainted.
  void ResultsChanged(int first, int last);
  // The tooltip of an empty result cell: why its record cannot be computed.
  QString ResultTip(int col, int row) const;

 private:
  int page_;
  Model& model_;
  int rows_ = 1;
  int cols_ = 11;
  std::vector<QString> texts_;  // rows_ * cols_, row-major
  // Per cell, parallel to texts_: the cell's text is what it paints (a
  // result cell after its record was calculated), not texts_.
  std::vector<std::uint8_t> follows_;
  mutable CellTextCache valueTexts_;
};

// The in-cell editor: a line edit whose keys pass the column's filter and
// whose text is written into the cell text as it is typed.
class TZamerCellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit TZamerCellDelegate(TZamerTable& table);

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
  // The tooltip of a cell whose text is wider than its column: the text whole.
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

  // The open editor and its grid cell, if any.
  QLineEdit* Editor() const { return editor_; }
  int EditorCol() const { return editorCol_; }
  int EditorRow() const { return editorRow_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TZamerTable& table_;
  mutable QPointer<QLineEdit> editor_;
  mutable int editorCol_ = -1;
  mutable int editorRow_ = -1;
  mutable QString editorStart_;  // the cell text when the editor opened
  mutable bool editorEntry_ = false;  // opened by typing: the arrows store and move
};

class TZamerTable : public QTableView {
  Q_OBJECT
 public:
  // `page` is the input window's page index 0..5.
  TZamerTable(int page, Model& model, const DiagramSettings& settings, Messages& messages,
              Dialogs& dialogs, ZamerEditState& edit, QWidget* parent = nullptr);
  ~TZamerTable() override;

  int Page() const { return page_; }
  TZamerTableModel& TableModel() { return *tm_; }
  const TZamerTableModel& TableModel() const { return *tm_; }

  // Grid rows: records + 1, always, so no row ever stands for a record that
  // does not exist.
  int RowCount() const { return tm_->GridRows(); }
  // The rows follow the list after records were added or taken out.
  void SyncRows();
  int ColCount() const { return tm_->GridCols(); }
  // The shared model (the modified flag of pasted text).
  Model& AppModel() { return model_; }

  // Cell texts by grid column and row (row 0 the header row). SetCellText is
  // the program's write (results, refill): it is never taken for an entry.
  // What the user types reaches the cell text through the in-cell editor.
  QString CellText(int col, int row) const;
  void SetCellText(int col, int row, const QString& text);
  // Sets the text of every cell, header row and fixed column included, to empty.
  void ClearCellTexts();
  // Column widths from the width u of "M" in the table's font: 3u, 5u, 7u per
  // quantity, 4u "Вид", 10u "Комментарий".
  void SetColumnWidths();
  // Widens every quantity column that is narrower than its widest painted
  // number (never narrows one); run after the records change.
  void FitColumns();
  // Makes (col, row) the current cell when it can be selected, as a
  // selection does: a changed reference (of whichever table) is committed
  // first, then the reference becomes (col, row) of this table.
  void SetCurrentCell(int col, int row);
  int CurrentCol() const;
  int CurrentRow() const;

  // Parses and stores the text of the reference cell (predCol, predRow);
  // false when the entry was rejected (message shown, old text restored,
  // focus back in the table, record untouched).
  bool CommitCell();
  // Commits the reference cell of this table when its text was changed;
  // false when that commit was rejected.
  bool CommitPending();
  // Writes `value` into the field predCol selects in record predRow - 1;
  // false when the column takes no negative value and the value is one.
  bool StoreCellValue(float value);

  // Pastes a block of cells at the current cell, to the right and down
  // over the columns an entry can be made in ("Вид" is passed over), each
  // value by its column's rule; rows are added to the list as the block
  // needs, up to the list's limit. One undo step. A value the column
  // refuses, a block too wide or too long refuses the whole paste with one
  // message, and nothing changes. False then (or when there is no current
  // cell).
  bool PasteBlock(const QString& text);
  // The text Ctrl+C puts on the clipboard for the one cell (col, row).
  QString OneCellCopyText(int col, int row) const;
  // The selected cells (the current one when none is) as a block of the
  // same form with the header row first: the entry columns between the
  // first and the last selected one, the numbers as painted, a cell
  // holding a tab, a line end or a leading quote in double quotes. A paste
  // of it skips the header row again.
  QString SelectionText() const;
  // A new row above the current one (Ctrl++ and the context menu), and the
  // rows of the selected cells taken out (Ctrl+- and the context menu); each
  // one undo step, the rows numbered on as before. A list at its limit, or
  // a deletion of every row, is refused with a message. False when nothing
  // changed.
  bool InsertRowAbove();
  bool DeleteSelectedRows();

  // Autotransformer layout changes; the record fields are not touched.
  // To both sides: texts cleared, 14 columns, FlagSum recomputed, widths.
  void ToBothSides();
  // From 14 back to 11 columns (predCol 13 becomes 10, the texts of column 9
  // cleared, current column 9 becomes 6); then, whatever the column count,
  // texts cleared and FlagSum recomputed.
  void ShrinkAtgTable();
  // The load form changed (FlagNagrVid already set): records in form 1 get
  // the form's label, texts cleared, repainted.
  void LoadFormChanged();
  // Repaints every cell from the records.
  void Repaint();
  // Repaints the cells of grid rows first..last from their records.
  void RepaintRows(int first, int last);
  // The records of grid rows first..last were calculated: their result
  // cells show the results, also as the text an editor or a copy takes.
  void ShowResults(int first, int last);

  // The style dialog of a point's marker; returns its modal result
  // (GraphPrimYes, GraphPrimAll, GraphPrimCancel). Tests replace it; an
  // empty function stands for the real dialog TFGraphPrim.
  using MarkerDialog = std::function<int(int flagGraphPrim, int index, int page)>;
  void SetMarkerDialog(MarkerDialog dialog) { markerDialog_ = std::move(dialog); }

  // The select-cell rule of the mouse: commits a changed reference first
  // (refuses on a rejection), refuses "Призн." and "Вид" (a click there acts
  // on the point instead), else moves the reference here.
  bool GridSelectCell(int col, int row);
  // The same rule for the keyboard, which reaches "Призн." and "Вид" too
  // (Space and Enter act on them there). "№" is never the current cell.
  bool KeySelectCell(int col, int row);

  // Keyboard entry as in spreadsheets. Enter stores the entry and goes down
  // a row (Shift+Enter up), on "Вид" it opens the marker's dialog. Typing
  // starts an entry in which the arrows store and move (Left and Right move
  // the caret in the comment); F2, a click on the current cell or a double
  // click start an edit of what the cell holds, in which Left, Right, Home
  // and End move the caret and Up and Down store and move. Space on
  // "Призн." steps the form as the left button does, Shift+Space switches
  // the point on or off as the right button does; Space on "Вид" opens its
  // dialog. Tab goes to the next column of the row and out of the table
  // from the last one (Shift+Tab back, out from "Призн."). The last row and
  // the outer columns keep the cell: no key adds a record but Ctrl++.
  //
  // Stores the pending entry (false when it was rejected, the cell kept)
  // and moves the current cell by (dCol, dRow) within the row and column
  // range, through the keyboard's select-cell rule.
  bool StoreAndMove(int dCol, int dRow);
  // Tab (forward) or Shift+Tab: the next cell of the row, or out.
  void TabMove(bool forward);
  // True while an editor is being opened by a typed key.
  bool OpeningEntry() const { return openingEntry_; }
  // QAbstractItemView::edit(index) stays public beside the override below.
  using QTableView::edit;
  void GridEnter();
  void GridExit();

  // The key filter of the current column, as the editor of its cell takes
  // keys (Backspace passes; every key passes outside the quantity columns);
  // a null QChar when the key is dropped.
  QChar FilterKey(QChar key);
  // Left or middle button: Priznak one step round 1, 2, 3; right button:
  // Enabled inverted and Shown set to it. Grid row `row` >= 1.
  void PriznakClick(int row, Qt::MouseButton button);
  void MarkerClick(int row);

  const DiagramSettings& Settings() const { return settings_; }
  Messages& Msg() { return messages_; }
  // Leaves the table toward the next or previous widget of the focus chain.
  void LeaveByTab(bool forward);
  // What an edit of cell (col, row) starts from: the comment, or the
  // quantity as the shortest text that reads back to the stored value.
  QString EditText(int col, int row) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void keyboardSearch(const QString& search) override;

 private:
  void focusChanged(QWidget* old, QWidget* now);
  bool ownsFocus(QWidget* w) const;
  // A cell an entry can be made in: a quantity or the comment.
  bool selectable(int col, int row) const;
  // A cell the keyboard can stand on: every column but "№".
  bool reachable(int col, int row) const;
  bool selectCell(int col, int row, bool allowed);
  void rejected(const QString& text);
  void recomputeFlagSum();
  QString cellTextForCommit(int col, int row) const;
  // The rows `first` to `last` (table rows) are fitted once the event loop
  // turns, with those asked for before.
  void scheduleFit(int first = 1, int last = std::numeric_limits<int>::max());
  void fitRows(int first, int last);
  // After rows were put in or taken out: the grid follows, the current cell
  // goes to (col, row) or the last row.
  void rowsChanged(int col, int row);

  int page_;
  Model& model_;
  const DiagramSettings& settings_;
  Messages& messages_;
  Dialogs& dialogs_;
  ZamerEditState& edit_;
  TZamerTableModel* tm_ = nullptr;
  TZamerCellDelegate* delegate_ = nullptr;
  MarkerDialog markerDialog_;
  bool inside_ = false;  // the focus is in the table or its editor
  bool committing_ = false;
  bool pressOnCurrent_ = false;  // the left button went down on the current cell
  bool fitPending_ = false;      // FitColumns is posted
  int fitFirst_ = 0, fitLast_ = -1;  // the rows it fits
  bool openingEntry_ = false;    // an editor is being opened by a typed key
};

// The object names of the six tables, by page.
QString ZamerTableName(int page);
