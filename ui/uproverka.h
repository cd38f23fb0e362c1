#pragma once
// The panel "Проверка отстройки и чувствительности" of the diagram window:
// a table of every shown point (rows) against every stage (columns), each
// cell the verdict with its margin and the coefficient of the setting rules,
// coloured pass or fail; sorting by any
// column, a filter "Только нарушения", copy as tab-separated text and export
// to CSV. Selecting a cell tells the window which point and stage to
// highlight on the diagram.

#include <QAbstractTableModel>
#include <array>
#include <cstdint>
#include <QSortFilterProxyModel>
#include <QWidget>

#include "check/proverka.h"
#include "check/proverkatext.h"
#include "check/trajectorycheck.h"
#include "edit/edit.h"

class Model;
class Messages;
class Dialogs;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QTableView;

// Help context of the panel's topic.
inline constexpr int kProverkaHelpContext = 109;

// Columns before the stages: list, number, label, R, X, Z, F.
inline constexpr int kProverkaFixedColumns = kCheckFixedColumns;

class TProverkaModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  TProverkaModel(const CheckResult& result, const Model& model, QObject* parent = nullptr);
  // The result was run again: the whole table is new.
  void Reset();
  // The cells of `row` changed.
  void RowChanged(int row);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  // Role of the value a column sorts by (numbers as numbers).
  static constexpr int SortRole = Qt::UserRole + 1;
  // True for a row with at least one failed cell.
  bool RowViolates(int row) const;

 private:
  const CheckResult& res_;
  const Model& model_;
};

class TProverkaFilter : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  void SetViolationsOnly(bool on);

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override;
  // By the column's sort value; cells with none (not built) last in both
  // directions; ties in list and number order.
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

 private:
  bool violationsOnly_ = false;
};

class TProverkaPanel : public QWidget {
  Q_OBJECT
 public:
  TProverkaPanel(Model& model, Messages& messages, Dialogs& dialogs, QWidget* parent = nullptr);
  ~TProverkaPanel() override;

  // Runs the check over the model again and refills the table.
  void Refresh();
  // After edits of the records `records` alone: their rows are checked
  // again and repainted, the summary follows. False when the points
  // themselves change (a point shown or hidden): Refresh() is needed then.
  bool RefreshRecords(const std::vector<Edit::RecordRef>& records);
  const CheckResult& Result() const { return result_; }
  // The trajectories against the stages of Result(), and their listing
  // under the table (shown while the model has trajectories).
  const std::vector<TrajectoryStageCheck>& TrajectoryResult() const { return trajectories_; }
  QPlainTextEdit* TrajectoryMemo() const { return trajectoryMemo_; }
  QTableView* Table() const { return table_; }

  // The rows shown (filtered and sorted) with a header row: tab-separated
  // cell texts (for the clipboard; line breaks inside a cell become spaces),
  // or the CSV form for spreadsheets set up for Russian: a byte-order mark,
  // ";" separated, "," decimals, CR LF rows, the comment in a column of its
  // own, fields with ";", quotes or line breaks quoted; per stage its
  // verdict, margin in ohms and in percent.
  QString TabText() const;
  QString CsvText() const;
  // Writes CsvText() as UTF-8; reports a failure through Messages.
  bool WriteCsv(const QString& fileName);

  // The points of the selected rows (indexes into Result().points); the
  // current row when nothing is selected.
  std::vector<int> SelectedPoints() const;
  // Sets the stages the points are checked against: for each stage of
  // Result().stages, Qt::Checked adds it to every point, Qt::Unchecked takes
  // it off, Qt::PartiallyChecked leaves each point as it is. A point left
  // with every stage is checked against all (also those added later). Marks
  // the model modified and runs the check again.
  void AssignStages(const std::vector<int>& points, const std::vector<Qt::CheckState>& states);

 public Q_SLOTS:
  void CopyClick();
  void ExportCsvClick();
  // "Проверять по ступеням...": the stages of the selected points, chosen
  // with check boxes.
  void AssignStagesClick();

 Q_SIGNALS:
  // The selected cell: point and stage indexes into Result(), −1 for none
  // (a cell of the fixed columns selects the point alone).
  void cellSelected(int point, int stage);
  void helpRequested(int context);

 private:
  void currentChanged(const QModelIndex& current);
  void showSummary();
  void fitColumns();
  // Source rows in the order shown.
  std::vector<int> shownRows() const;

  Model& model_;
  Messages& messages_;
  Dialogs& dialogs_;
  CheckResult result_;
  TProverkaModel* tableModel_ = nullptr;
  TProverkaFilter* filter_ = nullptr;
  QTableView* table_ = nullptr;
  QCheckBox* violations_ = nullptr;
  QLabel* summary_ = nullptr;
  int fittedColumns_ = -1;  // column count the widths were fitted for
  // The summary's words of each stage, made from the totals beside them.
  std::vector<QString> stageWords_;
  std::vector<CheckSummary> stageTotals_;
  std::vector<bool> stageWordsValid_;
  // What the summary's text was last made from beside the stages' words.
  bool summaryValid_ = false;
  std::size_t summaryStages_ = 0;
  std::uint8_t summaryFlagAT_ = 0;
  std::array<CheckSummary, ZamerKindCount> listTotals_{};
  std::vector<TrajectoryStageCheck> trajectories_;
  QPlainTextEdit* trajectoryMemo_ = nullptr;
};
