#include "ui/uproverka.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColor>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "core/messages.h"
#include "check/proverkatext.h"
#include "core/safefile.h"
#include "model/model.h"
#include "ui/dialogs.h"

namespace {

const QColor kPassColor(0xd6, 0xf0, 0xd6);
const QColor kFailColor(0xf6, 0xcc, 0xcc);
const QColor kNotBuiltColor(0xe4, 0xe4, 0xe4);

QString TabField(QString t) {
  t.replace(QLatin1Char('\t'), QLatin1Char(' '));
  t.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return t;
}

}  // namespace

// ------------------------------------------------------------------ model

TProverkaModel::TProverkaModel(const CheckResult& result, const Model& model, QObject* parent)
    : QAbstractTableModel(parent), res_(result), model_(model) {}

void TProverkaModel::Reset() {
  beginResetModel();
  endResetModel();
}

int TProverkaModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(res_.points.size());
}

int TProverkaModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kProverkaFixedColumns + int(res_.stages.size());
}

bool TProverkaModel::RowViolates(int row) const {
  for (std::size_t s = 0; s < res_.stages.size(); ++s)
    if (res_.Cell(std::size_t(row), s).verdict == CheckVerdict::Fail) return true;
  return false;
}

QVariant TProverkaModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const std::size_t row = std::size_t(index.row());
  const int col = index.column();
  const CheckPoint& p = res_.points[row];
  if (col < kProverkaFixedColumns) {
    if (role == Qt::DisplayRole) return CheckPointText(p, col, model_.FlagAT);
    if (role == SortRole) {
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
    if (role == Qt::TextAlignmentRole && col >= 3) return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
  }
  const std::size_t s = std::size_t(col - kProverkaFixedColumns);
  const CheckCell& c = res_.Cell(row, s);
  switch (role) {
    case Qt::DisplayRole: return CheckCellText(c, res_.MarginPct(row, s), p.rule);
    case SortRole:
      // Worst first when sorted ascending; cells not tested last.
      return c.verdict == CheckVerdict::NotBuilt ? std::numeric_limits<double>::max() : c.margin;
    case Qt::BackgroundRole:
      return c.verdict == CheckVerdict::Pass   ? kPassColor
             : c.verdict == CheckVerdict::Fail ? kFailColor
                                               : kNotBuiltColor;
    case Qt::ToolTipRole: {
      if (c.verdict == CheckVerdict::NotBuilt)
        return res_.stages[s].built ? QStringLiteral("Проверяемая характеристика не построена")
                                    : QStringLiteral("Ступень не построена");
      QString t = CheckVerdictWord(c.verdict, p.rule) + QStringLiteral(", запас ") + CheckNumber(c.margin) +
                  QStringLiteral(" Ом");
      if (p.rho > 0) t += QStringLiteral(" (за вычетом окружности K зам. ") + CheckNumber(p.rho) + QStringLiteral(" Ом)");
      t += c.inMain ? QStringLiteral("; внутри основной характеристики")
                    : QStringLiteral("; вне основной характеристики");
      return t;
    }
    default: return {};
  }
}

QVariant TProverkaModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (section < kProverkaFixedColumns) return role == Qt::DisplayRole ? CheckFixedHeader(section) : QVariant();
  const std::size_t s = std::size_t(section - kProverkaFixedColumns);
  if (s >= res_.stages.size()) return {};
  const CheckStage& st = res_.stages[s];
  if (role == Qt::DisplayRole) return st.number + QStringLiteral(". ") + st.name;
  if (role == Qt::ToolTipRole) {
    if (!st.built) return QStringLiteral("Ступень не построена");
    QStringList parts;
    const CheckSummary& sum = res_.perStage[s];
    if (!sum.DetuneText().isEmpty()) parts << sum.DetuneText();
    if (!sum.SensText().isEmpty()) parts << sum.SensText();
    return parts.join(QStringLiteral(", "));
  }
  return {};
}

// ----------------------------------------------------------------- filter

void TProverkaFilter::SetViolationsOnly(bool on) {
  violationsOnly_ = on;
  invalidateRowsFilter();
}

bool TProverkaFilter::filterAcceptsRow(int row, const QModelIndex&) const {
  if (!violationsOnly_) return true;
  const auto* m = static_cast<const TProverkaModel*>(sourceModel());
  return m->RowViolates(row);
}

// ------------------------------------------------------------------ panel

TProverkaPanel::TProverkaPanel(const Model& model, Messages& messages, Dialogs& dialogs,
                               QWidget* parent)
    : QWidget(parent), model_(model), messages_(messages), dialogs_(dialogs) {
  setObjectName(QStringLiteral("PanelProverka"));
  tableModel_ = new TProverkaModel(result_, model_, this);
  filter_ = new TProverkaFilter(this);
  filter_->setSourceModel(tableModel_);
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
  table_->sortByColumn(-1, Qt::AscendingOrder);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->setVisible(false);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  lay->addWidget(table_, 1);

  connect(violations_, &QCheckBox::toggled, filter_, &TProverkaFilter::SetViolationsOnly);
  connect(copy, &QPushButton::clicked, this, &TProverkaPanel::CopyClick);
  connect(csv, &QPushButton::clicked, this, &TProverkaPanel::ExportCsvClick);
  connect(help, &QPushButton::clicked, this, [this] { Q_EMIT helpRequested(kProverkaHelpContext); });
  connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& cur, const QModelIndex&) { currentChanged(cur); });
}

void TProverkaPanel::Refresh() {
  RunProverka(model_, result_);
  tableModel_->Reset();
  table_->resizeColumnsToContents();
  showSummary();
  Q_EMIT cellSelected(-1, -1);
}

void TProverkaPanel::showSummary() {
  QStringList parts;
  for (std::size_t s = 0; s < result_.stages.size(); ++s) {
    const CheckStage& st = result_.stages[s];
    const CheckSummary& sum = result_.perStage[s];
    QStringList words;
    if (!st.built) words << QStringLiteral("не построена");
    if (!sum.DetuneText().isEmpty()) words << sum.DetuneText();
    if (!sum.SensText().isEmpty()) words << sum.SensText();
    if (!words.isEmpty()) parts << st.number + QStringLiteral(": ") + words.join(QStringLiteral(", "));
  }
  for (int kind = 0; kind < ZamerKindCount; ++kind) {
    const CheckSummary& sum = result_.perList[std::size_t(kind)];
    const QString t = RuleOf(kind) == CheckRule::Detune ? sum.DetuneText() : sum.SensText();
    if (!t.isEmpty()) parts << CheckListTitle(kind, model_.FlagAT) + QStringLiteral(": ") + t;
  }
  summary_->setText(parts.isEmpty() ? QStringLiteral("Нет точек или ступеней для проверки")
                                    : parts.join(QStringLiteral("; ")));
}

void TProverkaPanel::currentChanged(const QModelIndex& current) {
  if (!current.isValid()) {
    Q_EMIT cellSelected(-1, -1);
    return;
  }
  const QModelIndex src = filter_->mapToSource(current);
  const int stage = src.column() - kProverkaFixedColumns;
  Q_EMIT cellSelected(src.row(), stage >= 0 ? stage : -1);
}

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
  for (int r : shownRows()) {
    QStringList cells;
    for (int c = 0; c < tableModel_->columnCount(); ++c)
      cells << TabField(tableModel_->data(tableModel_->index(r, c)).toString());
    lines << cells.join(QLatin1Char('\t'));
  }
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString TProverkaPanel::CsvText() const { return CheckCsvText(result_, model_.FlagAT, shownRows()); }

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
  if (!name.isEmpty()) WriteCsv(name);
}
