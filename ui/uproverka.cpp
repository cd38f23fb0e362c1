/*
 * Shows the results of the stage check as a table of points against protection stages, with a
 * summary line, a text of trajectory checks, tab-separated and CSV output, and a dialog that picks
 * the stages a point is checked by. One result object owned by the panel feeds the whole view: the
 * table model holds a reference to it, and a sorting and filtering proxy sits between that model
 * and the table. Refresh refills the result first and only then resets the model. Row numbers that
 * leave the panel are source rows, so view indexes are mapped through the proxy first.
 */
#include "ui/uproverka.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QColor>
#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include "core/messages.h"
#include "edit/edit.h"
#include "check/proverkatext.h"
#include "core/safefile.h"
#include "model/model.h"
#include "ui/dialogs.h"

namespace {

// Cell backgrounds by verdict: pale green and pale red for tested cells, two greys for untested
// ones, the lighter grey meaning that the point is not assigned to the stage.
const QColor kPassColor(0xd6, 0xf0, 0xd6);
const QColor kFailColor(0xf6, 0xcc, 0xcc);
const QColor kNotBuiltColor(0xe4, 0xe4, 0xe4);
const QColor kNotAssignedColor(0xf4, 0xf4, 0xf4);

// A field of the tab-separated copy: tabs and line breaks become spaces, a
// CR LF pair one space.
QString TabField(QString t) {
  // The pair must go before the single characters: "a\r\nb" becomes "a b" here, while replacing
  // '\r' and '\n' separately would leave two spaces.
  t.replace(QLatin1String("\r\n"), QLatin1String(" "));
  t.replace(QLatin1Char('\t'), QLatin1Char(' '));
  t.replace(QLatin1Char('\n'), QLatin1Char(' '));
  t.replace(QLatin1Char('\r'), QLatin1Char(' '));
  return t;
}

}  // namespace

// ------------------------------------------------------------------ model

TProverkaModel::TProverkaModel(const CheckResult& result, const Model& model, QObject* parent)
    : QAbstractTableModel(parent), res_(result), model_(model) {}

// The begin and end calls enclose nothing because the result is held by reference and has already
// been refilled by the caller. The reset makes the proxy and the view read the row and column
// counts again, and it drops the selection and the current cell.
void TProverkaModel::Reset() {
  beginResetModel();
  endResetModel();
}

// Announces new contents for a whole row without a reset, so it fits only when the numbers of
// points and stages are unchanged.
void TProverkaModel::RowChanged(int row) {
  Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// The table is flat: a valid parent is a cell, and cells have no children, so the count is 0
// there.
int TProverkaModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(res_.points.size());
}

int TProverkaModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kProverkaFixedColumns + int(res_.stages.size());
}

// One failed stage is enough. Cells that are not built or not assigned do not count as violations.
// The row must be a valid index into the points.
bool TProverkaModel::RowViolates(int row) const {
  for (std::size_t s = 0; s < res_.stages.size(); ++s)
    if (res_.Cell(std::size_t(row), s).verdict == CheckVerdict::Fail) return true;
  return false;
}

// Columns below kProverkaFixedColumns describe the point itself; column kProverkaFixedColumns + s
// holds the cell of stage s. Roles that are not handled return an empty QVariant, which leaves the
// view its defaults.
QVariant TProverkaModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const std::size_t row = std::size_t(index.row());
  const int col = index.column();
  const CheckPoint& p = res_.points[row];
  if (col < kProverkaFixedColumns) {
    if (role == Qt::DisplayRole) return CheckPointText(p, col, model_.FlagAT);
    // Sorting uses raw numbers rather than the displayed text, where "10" would come before "9".
    if (role == SortRole) {
      // The key of column 2 is kind * 1000 + index: list 2 gives 2002 for index 2 and 2010 for
      // index 10, and list 3 starts at 3000. The lists stay apart as long as an index is below
      // 1000.
      switch (col) {
        case 0: return p.kind;
        case 1: return qulonglong(p.index);
        // By list and number, so that "н2" comes before "н10".
        case 2: return qulonglong(p.kind) * 1000u + qulonglong(p.index);
        case 3: return p.R;
        case 4: return p.X;
        case 5: return p.Z;
        default: return p.F;
      }
    }
    // Columns from 3 on hold the numeric values R, X, Z and F, so they are aligned to the right.
    if (role == Qt::TextAlignmentRole && col >= 3) return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
  }
  const std::size_t s = std::size_t(col - kProverkaFixedColumns);
  const CheckCell& c = res_.Cell(row, s);
  switch (role) {
    case Qt::DisplayRole:
      // A cell that is not assigned passes an empty CheckCoef, so no coefficient is looked up for
      // it.
      return CheckCellText(c, c.verdict == CheckVerdict::NotAssigned ? CheckCoef{} : res_.Coef(row, s), p.rule);
    case SortRole:
      // Worst first when sorted ascending; cells not tested sort last either
      // way (see TProverkaFilter::lessThan).
      return c.verdict == CheckVerdict::NotBuilt || c.verdict == CheckVerdict::NotAssigned ? QVariant()
                                                                                          : QVariant(c.margin);
    case Qt::BackgroundRole:
      return c.verdict == CheckVerdict::Pass          ? kPassColor
             : c.verdict == CheckVerdict::Fail        ? kFailColor
             : c.verdict == CheckVerdict::NotAssigned ? kNotAssignedColor
                                                      : kNotBuiltColor;
    case Qt::ToolTipRole: {
      // The two untested verdicts return early, since the margin and coefficient text below
      // describes a tested cell.
      if (c.verdict == CheckVerdict::NotAssigned)
        return QStringLiteral("Точка не проверяется по этой ступени (\"Проверять по ступеням...\")");
      // This verdict has two causes: the stage itself was not built, or it was built but the
      // characteristic used for this check was not. The stage's built flag tells them apart.
      if (c.verdict == CheckVerdict::NotBuilt)
        return res_.stages[s].built ? QStringLiteral("Проверяемая характеристика не построена")
                                    : QStringLiteral("Ступень не построена");
      // The rule of the point selects the characteristic: the expanded one for detuning, the
      // compressed one for sensitivity. It also selects the form of the coefficient below.
      const bool detune = p.rule == CheckRule::Detune;
      QString t = CheckVerdictWord(c.verdict, p.rule) + QStringLiteral(" по ") +
                  (detune ? QStringLiteral("расширенной") : QStringLiteral("сжатой")) +
                  QStringLiteral(" характеристике, запас до неё ") + CheckNumber(c.margin) + QStringLiteral(" Ом");
      if (p.rho > 0) t += QStringLiteral(" (за вычетом окружности K зам. ") + CheckNumber(p.rho) + QStringLiteral(" Ом)");
      const CheckCoef k = res_.Coef(row, s);
      // The two ratios are inverse to each other. For detuning, |Z| = 12 and a reach of 10 read as
      // 12 / 10 = 1.2; for sensitivity, |Z| = 8 and the same reach read as 10 / 8 = 1.25.
      if (k.known) {
        t += QLatin1Char('\n');
        // Written as a negated comparison, so a NaN reach also takes this branch and is not
        // printed as a number.
        if (!(k.reach > 0))
          t += QStringLiteral("Луч из начала координат под углом точки не пересекает основную характеристику");
        else if (detune)
          t += QStringLiteral("K отс. = |Z| / Z ср.(φ) = ") + CheckNumber(p.Z) + QStringLiteral(" / ") +
               CheckNumber(k.reach) + QStringLiteral(" = ") + CheckNumber(k.value) +
               QStringLiteral(", требуется больше K отст. ступени ") + CheckNumber(k.required);
        else
          t += QStringLiteral("K ч. = Z ср.(φ) / |Z| = ") + CheckNumber(k.reach) + QStringLiteral(" / ") +
               CheckNumber(p.Z) + QStringLiteral(" = ") + CheckNumber(k.value) +
               QStringLiteral(", требуется не меньше K чувств. ступени ") + CheckNumber(k.required);
        if (k.reach > 0)
          t += QStringLiteral("\nZ ср.(φ): наибольшее |Z| основной характеристики на луче под углом точки");
        // The verdict of the cell and that of the coefficient are separate results and can differ.
        // The tooltip then gives the coefficient's verdict and the reason, adding the circle only
        // when the point has one (rho above 0).
        if (k.pass != (c.verdict == CheckVerdict::Pass))
          t += QStringLiteral("\nПо коэффициенту ") + CheckVerdictWord(k.pass ? CheckVerdict::Pass : CheckVerdict::Fail, p.rule) +
               QStringLiteral(": характеристики ступени подобны не относительно начала координат") +
               (p.rho > 0 ? QStringLiteral(" или мешает окружность K зам.") : QString());
      }
      t += res_.InMain(row, s) ? QStringLiteral("\nВнутри основной характеристики")
                               : QStringLiteral("\nВне основной характеристики");
      return t;
    }
    default: return {};
  }
}

QVariant TProverkaModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (section < kProverkaFixedColumns) return role == Qt::DisplayRole ? CheckFixedHeader(section) : QVariant();
  const std::size_t s = std::size_t(section - kProverkaFixedColumns);
  // A view may still ask for a section beyond the current stages, so the index is checked before
  // the stage is read.
  if (s >= res_.stages.size()) return {};
  const CheckStage& st = res_.stages[s];
  if (role == Qt::DisplayRole) return st.number + QStringLiteral(". ") + st.name;
  if (role == Qt::ToolTipRole) {
    QStringList parts;
    const CheckSummary& sum = res_.perStage[s];
    if (!sum.DetuneText().isEmpty()) parts << sum.DetuneText();
    if (!sum.SensText().isEmpty()) parts << sum.SensText();
    // "Not built" is shown only when the stage has no totals to report.
    if (!st.built && parts.isEmpty()) parts << QStringLiteral("не построена");
    return parts.join(QStringLiteral(", ")) +
           QStringLiteral("\nВ ячейке: вывод и запас в омах до расширенной (для отстройки) или сжатой (для "
                          "чувствительности) характеристики за вычетом окружности K зам.; затем K отс. = "
                          "|Z| / Z ср.(φ) или K ч. = Z ср.(φ) / |Z|, где Z ср.(φ) — наибольшее |Z| основной "
                          "характеристики на луче под углом точки, и в скобках требуемое значение (K отст. = ") +
           CheckNumber(st.rasshCoef) + QStringLiteral(", K чувств. = ") + CheckNumber(st.sgatCoef) +
           QStringLiteral(")");
  }
  return {};
}

// ----------------------------------------------------------------- filter

void TProverkaFilter::SetViolationsOnly(bool on) {
  // The flag is set first because invalidating runs filterAcceptsRow again. Only the row filter is
  // evaluated anew.
  violationsOnly_ = on;
  invalidateRowsFilter();
}

// Compares SortRole values, then falls back to source row order. The proxy sorts descending by
// swapping the arguments, so both the empty-value rule and the tie rule depend on the direction.
bool TProverkaFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  const QVariant a = left.data(TProverkaModel::SortRole), b = right.data(TProverkaModel::SortRole);
  const bool ascending = sortOrder() == Qt::AscendingOrder;
  // A descending sort asks lessThan(right, left): a cell with no value is
  // "less" then, so that it comes last in both directions.
  if (a.isValid() != b.isValid()) return ascending ? !b.isValid() : !a.isValid();
  // Here both values are present or both are missing. Equal values, values that cannot be ordered
  // (NaN) and two missing ones fall through to the row comparison.
  if (a.isValid()) {
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less) return true;
    if (o == QPartialOrdering::Greater) return false;
  }
  // Ties in list and number order, whatever the direction (the source rows
  // are in that order).
  return ascending ? left.row() < right.row() : left.row() > right.row();
}

// The cast is unchecked, so the source model of this proxy has to be a TProverkaModel. The parent
// is ignored because the table is flat.
bool TProverkaFilter::filterAcceptsRow(int row, const QModelIndex&) const {
  if (!violationsOnly_) return true;
  const auto* m = static_cast<const TProverkaModel*>(sourceModel());
  return m->RowViolates(row);
}

// ------------------------------------------------------------------ panel

TProverkaPanel::TProverkaPanel(Model& model, Messages& messages, Dialogs& dialogs,
                               QWidget* parent)
    : QWidget(parent), model_(model), messages_(messages), dialogs_(dialogs) {
  setObjectName(QStringLiteral("PanelProverka"));
  // The model keeps references to result_ and model_, so result_ must be refilled in place and
  // must outlive the table that reads it.
  tableModel_ = new TProverkaModel(result_, model_, this);
  filter_ = new TProverkaFilter(this);
  filter_->setSourceModel(tableModel_);
  // Without this the proxy would hand out and sort by display text.
  filter_->setSortRole(TProverkaModel::SortRole);

  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(4, 4, 4, 4);
  auto* bar = new QHBoxLayout;
  violations_ = new QCheckBox(QStringLiteral("Только нарушения"), this);
  violations_->setObjectName(QStringLiteral("ChBoxViolations"));
  auto* copy = new QPushButton(QStringLiteral("Копировать"), this);
  copy->setObjectName(QStringLiteral("BtnCopy"));
  auto* csv = new QPushButton(QStringLiteral("Экспорт в CSV..."), this);
  csv->setObjectName(QStringLiteral("BtnExportCsv"));
  auto* help = new QPushButton(QStringLiteral("Справка"), this);
  help->setObjectName(QStringLiteral("BtnHelp"));
  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("LblSummary"));
  summary_->setWordWrap(true);
  bar->addWidget(violations_);
  bar->addWidget(copy);
  bar->addWidget(csv);
  bar->addWidget(help);
  bar->addStretch(1);
  lay->addLayout(bar);
  lay->addWidget(summary_);

  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("GridProverka"));
  table_->setModel(filter_);
  table_->setSortingEnabled(true);
  // Enabling sorting sorts at once by the header's current section. Column -1 takes that back, so
  // the rows start in source order with no sort indicator.
  table_->sortByColumn(-1, Qt::AscendingOrder);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // With this policy the table builds its context menu from the actions added to it, so the action
  // below needs no menu of its own.
  table_->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* assign = new QAction(QStringLiteral("Проверять по ступеням..."), table_);
  assign->setObjectName(QStringLiteral("MAssignStages"));
  table_->addAction(assign);
  connect(assign, &QAction::triggered, this, &TProverkaPanel::AssignStagesClick);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->setVisible(false);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  lay->addWidget(table_, 1);
  trajectoryMemo_ = new QPlainTextEdit(this);
  trajectoryMemo_->setObjectName(QStringLiteral("MemoTrajectories"));
  trajectoryMemo_->setReadOnly(true);
  trajectoryMemo_->setHidden(true);
  lay->addWidget(trajectoryMemo_, 1);

  connect(violations_, &QCheckBox::toggled, filter_, &TProverkaFilter::SetViolationsOnly);
  connect(copy, &QPushButton::clicked, this, &TProverkaPanel::CopyClick);
  connect(csv, &QPushButton::clicked, this, &TProverkaPanel::ExportCsvClick);
  connect(help, &QPushButton::clicked, this, [this] { Q_EMIT helpRequested(kProverkaHelpContext); });
  // Must come after setModel, which gives the table a new selection model; a connection to the
  // earlier one would miss the cell changes.
  connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& cur, const QModelIndex&) { currentChanged(cur); });
}

// The table goes before the result it shows: QWidget's destructor, which
// deletes the children, runs after the members are gone, and a table being
// hidden there still asks its model for headers.
TProverkaPanel::~TProverkaPanel() { delete table_; }

// Runs the full check and rebuilds everything shown. RunCheck comes first because the
// trajectories, the column count and the summary are read from its result.
void TProverkaPanel::Refresh() {
  RunCheck(model_, result_);
  trajectories_ = CheckTrajectories(model_, result_.stages);
  trajectoryMemo_->setPlainText(TrajectoryCheckLines(model_, result_.stages, trajectories_).join(QChar('\n')));
  trajectoryMemo_->setHidden(model_.Trajectories.empty());
  // The model reads result_ directly, so this is already the new column count, to be compared with
  // the count the widths were last fitted for.
  const int columns = tableModel_->columnCount();
  tableModel_->Reset();
  // The widths are fitted when the columns are new, not on every run (the
  // user's widths stay, and fitting over every cell of a large model takes
  // seconds).
  if (columns != fittedColumns_) fitColumns();
  // The stages may be others now.
  stageWordsValid_.assign(stageWordsValid_.size(), false);
  // Together with the cleared word flags this forces showSummary to build its text again, even if
  // the totals happen to be the same bytes as before.
  summaryValid_ = false;
  showSummary();
  // A model reset clears the current cell without a currentChanged signal, so listeners are told
  // here that no cell is selected.
  Q_EMIT cellSelected(-1, -1);
}

// The quick path after an edit of some records: it rechecks only them and repaints the rows
// reported back, leaving the column widths alone. A false return means that RecheckRecords did not
// do the work; then no row is announced and the summary stays as it was.
bool TProverkaPanel::RefreshRecords(const std::vector<Edit::RecordRef>& records) {
  std::vector<std::pair<int, std::size_t>> which;
  which.reserve(records.size());
  for (const Edit::RecordRef& r : records) which.push_back({r.kind, r.index});
  std::vector<std::size_t> rows;
  if (!RecheckRecords(model_, result_, which, &rows)) return false;
  for (std::size_t row : rows) tableModel_->RowChanged(int(row));
  if (!rows.empty()) showSummary();
  return true;
}

void TProverkaPanel::fitColumns() {
  // The fixed columns over the rows in view; a stage column from its
  // header and the widest text a cell can have, measured once.
  QHeaderView* head = table_->horizontalHeader();
  // Precision 0 makes the header measure only the visible rows, so the cost does not grow with the
  // number of points.
  head->setResizeContentsPrecision(0);
  for (int c = 0; c < kProverkaFixedColumns; ++c) table_->resizeColumnToContents(c);
  const QFontMetrics cellFm(table_->font()), headFm(head->font());
  const int pad = 2 * table_->style()->pixelMetric(QStyle::PM_HeaderMargin) + 8;
  // A sample string stands in for the longest cell text. If CheckCellText gets a longer format,
  // this sample has to follow it.
  const int cellWidth = cellFm.horizontalAdvance(QStringLiteral("не чувств. -0000.00 Ом; K отс. 00.00 (треб. 0.00)")) + pad;
  const int limit = 3 * cellWidth;
  for (int c = kProverkaFixedColumns; c < tableModel_->columnCount(); ++c) {
    const QString t = tableModel_->headerData(c, Qt::Horizontal).toString();
    // The width is at least one cell and at most three. With a cell width of 300, a header needing
    // 200 gets 300, one needing 700 gets 700 and one needing 1200 gets 900.
    head->resizeSection(c, std::min(limit, std::max(cellWidth, headFm.horizontalAdvance(t) + pad)));
  }
  fittedColumns_ = tableModel_->columnCount();
}

// Builds the summary from cached words. The stage totals, the list totals and FlagAT are compared
// with the values of the last run, and the label is touched only if its text differs.
void TProverkaPanel::showSummary() {
  // A stage's words are made again only when its totals changed (an edit
  // of a point changes few of them).
  const std::size_t ns = result_.stages.size();
  stageWords_.resize(ns);
  stageTotals_.resize(ns);
  // Stages added at the end start as invalid, so their words are made in the loop below.
  stageWordsValid_.resize(ns, false);
  // The text is made again only when some words of it changed: those of a
  // stage, a list's totals or the element the lists' titles name.
  bool changed = !summaryValid_ || summaryFlagAT_ != model_.FlagAT;
  for (int kind = 0; kind < ZamerKindCount && !changed; ++kind)
    changed = std::memcmp(&listTotals_[std::size_t(kind)], &result_.perList[std::size_t(kind)],
                          sizeof(CheckSummary)) != 0;
  for (std::size_t s = 0; s < ns; ++s) {
    const CheckStage& st = result_.stages[s];
    const CheckSummary& sum = result_.perStage[s];
    // Compares raw bytes, which works while CheckSummary holds plain values; a member pointing to
    // its data would be compared by address. A difference in padding costs only a needless
    // rebuild.
    if (!stageWordsValid_[s] || std::memcmp(&stageTotals_[s], &sum, sizeof sum) != 0) {
      changed = true;
      QStringList words;
      if (!sum.DetuneText().isEmpty()) words << sum.DetuneText();
      if (!sum.SensText().isEmpty()) words << sum.SensText();
      if (!st.built && words.isEmpty()) words << QStringLiteral("не построена");
      stageWords_[s] = words.isEmpty() ? QString() : st.number + QStringLiteral(": ") + words.join(QStringLiteral(", "));
      stageTotals_[s] = sum;
      stageWordsValid_[s] = true;
    }
  }
  // The stage count is compared as well, because a stage removed from the end leaves no changed
  // words among the remaining ones.
  if (!changed && summaryStages_ == ns) return;
  summaryValid_ = true;
  summaryStages_ = ns;
  summaryFlagAT_ = model_.FlagAT;
  for (int kind = 0; kind < ZamerKindCount; ++kind) listTotals_[std::size_t(kind)] = result_.perList[std::size_t(kind)];
  QStringList parts;
  for (std::size_t s = 0; s < ns; ++s)
    if (!stageWords_[s].isEmpty()) parts << stageWords_[s];
  for (int kind = 0; kind < ZamerKindCount; ++kind) {
    const CheckSummary& sum = result_.perList[std::size_t(kind)];
    // A list is checked by a single rule, so only the totals of that rule are shown for it.
    const QString t = RuleOf(kind) == CheckRule::Detune ? sum.DetuneText() : sum.SensText();
    if (!t.isEmpty()) parts << ZamerListTitle(kind, model_.FlagAT) + QStringLiteral(": ") + t;
  }
  const QString text = parts.isEmpty() ? QStringLiteral("Нет точек или ступеней для проверки")
                                       : parts.join(QStringLiteral("; "));
  if (text != summary_->text()) summary_->setText(text);
}

// Turns the current view cell into a point row and a stage index. A cell in a fixed column gives a
// negative difference and is reported as stage -1 with its row; no current cell gives -1 for both.
void TProverkaPanel::currentChanged(const QModelIndex& current) {
  if (!current.isValid()) {
    Q_EMIT cellSelected(-1, -1);
    return;
  }
  const QModelIndex src = filter_->mapToSource(current);
  const int stage = src.column() - kProverkaFixedColumns;
  Q_EMIT cellSelected(src.row(), stage >= 0 ? stage : -1);
}

// Source rows in the order and with the filter seen on the screen. TabText and CsvText both use
// it, so the two outputs hold the same points in the same order.
std::vector<int> TProverkaPanel::shownRows() const {
  std::vector<int> rows;
  for (int r = 0; r < filter_->rowCount(); ++r) rows.push_back(filter_->mapToSource(filter_->index(r, 0)).row());
  return rows;
}

QString TProverkaPanel::TabText() const {
  QStringList lines;
  QStringList head;
  for (int c = 0; c < tableModel_->columnCount(); ++c)
    head << TabField(tableModel_->headerData(c, Qt::Horizontal).toString());
  lines << head.join(QLatin1Char('\t'));
  // The rows are already source rows, so the cells are read from tableModel_ and not from the
  // proxy, which would map them a second time.
  for (int r : shownRows()) {
    QStringList cells;
    for (int c = 0; c < tableModel_->columnCount(); ++c)
      cells << TabField(tableModel_->data(tableModel_->index(r, c)).toString());
    lines << cells.join(QLatin1Char('\t'));
  }
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString TProverkaPanel::CsvText() const { return CheckCsvText(result_, model_.FlagAT, shownRows()); }

// Writes the text as UTF-8. On failure the user gets the message here, so a caller needs the
// returned value only to learn the outcome.
bool TProverkaPanel::WriteCsv(const QString& fileName) {
  QString reason;
  if (!SafeWriteFile(fileName, CsvText().toUtf8(), &reason)) {
    messages_.error(SaveFailureText(fileName, reason));
    return false;
  }
  return true;
}

void TProverkaPanel::CopyClick() { QApplication::clipboard()->setText(TabText()); }

void TProverkaPanel::ExportCsvClick() {
  const QString name = dialogs_.exportFileName(this, QStringLiteral("Экспорт в CSV"),
                                               QStringLiteral("Таблица CSV (*.csv)"), QString(),
                                               QStringLiteral("csv"));
  // An empty name means that no file was chosen, and nothing is written.
  if (!name.isEmpty()) WriteCsv(name);
}

// The set merges cells of one row and sorts the result: three selected cells in source row 4 give
// just {4}. With no selection the row of the current cell is used, and without that the list is
// empty.
std::vector<int> TProverkaPanel::SelectedPoints() const {
  std::set<int> rows;
  for (const QModelIndex& i : table_->selectionModel()->selectedIndexes()) rows.insert(filter_->mapToSource(i).row());
  if (rows.empty() && table_->currentIndex().isValid()) rows.insert(filter_->mapToSource(table_->currentIndex()).row());
  return {rows.begin(), rows.end()};
}

// Applies one check state per stage, in the order of result_.stages, to the given source rows. A
// partially checked state keeps what each point already had for that stage.
void TProverkaPanel::AssignStages(const std::vector<int>& points, const std::vector<Qt::CheckState>& states) {
  const std::size_t ns = result_.stages.size();
  std::array<std::vector<Edit::RecordChange>, ZamerKindCount> changes;
  for (int pi : points) {
    // Row numbers outside the result, and points whose record is no longer found, are skipped
    // rather than treated as errors.
    if (pi < 0 || std::size_t(pi) >= result_.points.size()) continue;
    const CheckPoint& p = result_.points[std::size_t(pi)];
    TZamer* z = model_.Zameri.At(p.kind, p.index);
    if (!z) continue;
    std::vector<StageRef> chosen;
    for (std::size_t s = 0; s < ns && s < states.size(); ++s) {
      const CheckStage& st = result_.stages[s];
      const bool on = states[s] == Qt::Checked ||
                      (states[s] == Qt::PartiallyChecked && z->ChecksStage(st.zashita, st.stage));
      if (on) chosen.push_back(StageRef{std::uint16_t(st.zashita), std::uint16_t(st.stage)});
    }
    // The full set is stored as CheckAll with an empty list. With three stages, choosing all three
    // gives CheckAll and no references; choosing two gives CheckAll false and two references.
    const bool all = chosen.size() == ns;
    if (all) chosen.clear();
    // A point whose choice is unchanged adds no record change. The comparison relies on the form
    // set above, where CheckAll goes with an empty list.
    if (all == z->CheckAll && chosen == z->CheckStages) continue;
    // The change is made on a copy; the record in the model stays as it is until SetRecords
    // receives the copy.
    Edit::RecordPtr after = Edit::CloneRecord(p.kind, *z);
    after->CheckAll = all;
    after->CheckStages = std::move(chosen);
    // Changes are gathered by list because SetRecords works on one list at a time.
    changes[std::size_t(p.kind)].push_back({p.index, std::move(after)});
  }
  // One undo step for the points of every list.
  Edit::Group step(model_, QStringLiteral("выбор ступеней проверки"));
  for (int kind = 0; kind < ZamerKindCount; ++kind)
    if (!changes[std::size_t(kind)].empty())
      Edit::SetRecords(model_, kind, std::move(changes[std::size_t(kind)]),
                       QStringLiteral("выбор ступеней проверки"));
  // Comes last because it refills result_, to which the row numbers in points and the stage order
  // in states refer. It runs even when no record changed.
  Refresh();
}

void TProverkaPanel::AssignStagesClick() {
  const std::vector<int> points = SelectedPoints();
  if (points.empty() || result_.stages.empty()) return;
  QDialog dlg(this);
  dlg.setObjectName(QStringLiteral("DlgAssignStages"));
  dlg.setWindowTitle(QStringLiteral("Проверять по ступеням"));
  auto* lay = new QVBoxLayout(&dlg);
  lay->addWidget(new QLabel(points.size() == 1 ? QStringLiteral("Ступени, по которым проверяется точка:")
                                               : QStringLiteral("Ступени, по которым проверяются точки (%1):")
                                                     .arg(points.size()),
                            &dlg));
  auto* list = new QListWidget(&dlg);
  list->setObjectName(QStringLiteral("ListStages"));
  for (const CheckStage& st : result_.stages) {
    // Counts the points assigned to this stage. Of five points, 0 gives an unchecked box, 5 a
    // checked one and 3 a partial one.
    int on = 0;
    for (int pi : points)
      if (result_.points[std::size_t(pi)].Assigned(st.zashita, st.stage)) ++on;
    auto* item = new QListWidgetItem(st.number + QStringLiteral(". ") + st.name, list);
    // Without the user-tristate flag a click moves only between checked and unchecked. A partial
    // box therefore stays partial only if it was left alone, which AssignStages reads as "keep".
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(on == 0 ? Qt::Unchecked : on == int(points.size()) ? Qt::Checked : Qt::PartiallyChecked);
  }
  lay->addWidget(list, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
  connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  lay->addWidget(buttons);
  if (dlg.exec() != QDialog::Accepted) return;
  std::vector<Qt::CheckState> states;
  // The list was filled in stage order and is not sorted, so item i gives the state of stage i, as
  // AssignStages expects.
  for (int i = 0; i < list->count(); ++i) states.push_back(list->item(i)->checkState());
  AssignStages(points, states);
}
