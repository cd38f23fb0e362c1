#include "ui/zamertable.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QTimer>
#include <QToolTip>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "calc/impedance.h"
#include "diagram/canvas.h"
#include "edit/edit.h"
#include "diagram/colors.h"
#include "diagram/styles.h"
#include "model/limits.h"
#include "model/schemecodes.h"
#include "ui/numberedit.h"
#include "ui/ugraphprim.h"

namespace {

constexpr QChar kCR(13);

using F = ZamerField;

// The record field of each CalcInput bit, in bit order, and the name of the
// quantity where no column of the layout shows it.
constexpr F kInputFields[] = {F::U, F::I, F::F, F::R, F::X, F::Z, F::Fz, F::P,
                              F::Q, F::Us, F::Ps, F::Qs, F::Fv, F::Fs, F::Is};
constexpr const char* kInputNames[] = {"U", "I", "F", "R", "X", "Z", "F", "P",
                                       "Q", "Uс", "Pс", "Qс", "Fв", "Fс", "Iс"};

// A quantity as its column caption names it, without the unit.
QString QuantityName(const ColumnMap& map, int bit) {
  for (const ZamerColumn& c : map.quantities)
    if (c.field == kInputFields[bit]) return c.header.section(QLatin1Char(','), 0, 0);
  return QString::fromUtf8(kInputNames[bit]);
}

// Why a record has no results, as the tooltip of its result cells says it.
QString CalcFaultText(const CalcResult& r, const ColumnMap& map) {
  QString why;
  switch (r.fault) {
    case CalcFault::None: return QString();
    case CalcFault::Inputs: {
      QStringList names;
      for (int bit = 0; bit < int(std::size(kInputFields)); ++bit)
        if (r.missing & (1u << bit)) names << QuantityName(map, bit);
      why = (names.size() > 1 ? QStringLiteral("не заданы ") : QStringLiteral("не задано ")) +
            names.join(QStringLiteral(", "));
      break;
    }
    case CalcFault::ZeroCurrent: why = QStringLiteral("ток должен быть больше нуля"); break;
    case CalcFault::ZeroPower: why = QStringLiteral("мощность равна нулю"); break;
    case CalcFault::ZeroVoltage:
      why = QStringLiteral("напряжение в расчётной точке схемы равно нулю");
      break;
    case CalcFault::NoKt: why = QStringLiteral("не задан коэффициент Кт"); break;
    case CalcFault::KtNotPositive: why = QStringLiteral("Кт должен быть больше нуля"); break;
    case CalcFault::NoXv: why = QStringLiteral("не задано сопротивление Xв"); break;
    case CalcFault::NoXs: why = QStringLiteral("не задано сопротивление Хс"); break;
    case CalcFault::NoKsz: why = QStringLiteral("не задан коэффициент К самоз."); break;
    case CalcFault::KszNotPositive: why = QStringLiteral("К самоз. должен быть больше нуля"); break;
    case CalcFault::OutOfRange: why = QStringLiteral("сопротивление вне диапазона чисел"); break;
    case CalcFault::UnknownPriznak: why = QStringLiteral("неизвестное значение Priznak"); break;
    case CalcFault::UnknownFlagSum: why = QStringLiteral("неизвестное значение FlagSUM"); break;
    case CalcFault::UnknownShZam: why = QStringLiteral("неизвестное значение FlagShZam"); break;
  }
  return QStringLiteral("Не рассчитано: ") + why;
}

// Colours of the "Призн." cell and of a selected cell (0x00BBGGRR).
constexpr std::int32_t kGreen = 0x008000;
constexpr std::int32_t kRed = 0x0000FF;
constexpr std::int32_t kNavy = 0x800000;

}  // namespace

QString CellTextCache::Text(float value) {
  const quint32 bits = std::bit_cast<quint32>(value);
  if (const auto it = texts_.constFind(bits); it != texts_.cend()) return *it;
  if (texts_.size() >= kLimit) texts_.clear();
  return *texts_.insert(bits, FormatCellValue(value));
}

KeyFilter ColumnKeyFilter(ColumnRule rule) {
  return rule == ColumnRule::NonNegative ? KeyFilter::Unsigned : KeyFilter::Signed;
}

void SetPriznakText(ZamerLists& lists, int kind, const QString& text) {
  const std::size_t n = lists.Count(kind);
  for (std::size_t i = 0; i < n; ++i) {
    TZamer* z = lists.At(kind, i);
    if (z && z->Priznak == PriznakMeasured) z->PriznakText = text;
  }
}

QString CellFaultText(int col, int row, const QString& text, PasteFault fault) {
  const QString cell = QStringLiteral("[ ") + QString::number(col) + QStringLiteral(" , ") +
                       QString::number(row) + QStringLiteral(" ] !");
  const QString restored = QStringLiteral("Восстановлено старое значение. Повторите ввод.");
  switch (fault) {
    case PasteFault::TooLarge:
      return QStringLiteral("Слишком большое значение в ячейке ") + cell + kCR + text + kCR +
             restored;
    case PasteFault::Negative:
      return QStringLiteral("Неверное значение в ячейке ") + cell + kCR + text + kCR +
             QStringLiteral("Данное должно быть не отрицательным.") + kCR + restored;
    default:
      return QStringLiteral("Неверное значение в ячейке ") + cell + kCR + text + kCR + restored;
  }
}

std::vector<QStringList> SplitCellBlock(const QString& text) {
  std::vector<QStringList> rows;
  QString t = text;
  if (t.endsWith(QLatin1String("\r\n"))) t.chop(2);
  else if (t.endsWith(QChar('\n')) || t.endsWith(QChar('\r'))) t.chop(1);
  if (t.isEmpty()) return rows;
  // A cell that starts with a double quote runs to the closing one and may
  // hold tabs, line ends and doubled quotes; elsewhere a quote is a quote.
  QStringList cells;
  QString cell;
  bool quoted = false, atStart = true;
  const qsizetype n = t.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = t[i];
    if (quoted) {
      if (c == QChar('"')) {
        if (i + 1 < n && t[i + 1] == QChar('"')) {
          cell += c;
          ++i;
        } else {
          quoted = false;
        }
      } else {
        cell += c;
      }
      continue;
    }
    if (atStart && c == QChar('"')) {
      quoted = true;
      atStart = false;
      continue;
    }
    atStart = false;
    if (c == QChar('\t')) {
      cells << cell;
      cell.clear();
      atStart = true;
    } else if (c == QChar('\n') || c == QChar('\r')) {
      if (c == QChar('\r') && i + 1 < n && t[i + 1] == QChar('\n')) ++i;
      cells << cell;
      cell.clear();
      rows.push_back(std::move(cells));
      cells = QStringList();
      atStart = true;
    } else {
      cell += c;
    }
  }
  cells << cell;
  rows.push_back(std::move(cells));
  return rows;
}

bool IsCellBlock(const QString& text) {
  QString t = text;
  if (t.endsWith(QLatin1String("\r\n"))) t.chop(2);
  else if (t.endsWith(QChar('\n'))) t.chop(1);
  return t.contains(QChar('\t')) || t.contains(QChar('\n'));
}

QString ZamerTableName(int page) {
  static const char* const names[] = {"StringGridNagATG", "StringGridNagVL", "StringGridSz",
                                      "StringGridKZ",     "StringGridCh",    "StringGridAhK"};
  return page >= 0 && page < ZamerKindCount ? QString::fromLatin1(names[page]) : QString();
}

// ---------------------------------------------------------------- model

TZamerTableModel::TZamerTableModel(int page, Model& model, QObject* parent)
    : QAbstractTableModel(parent), page_(page), model_(model) {
  cols_ = page == KindNagrATG && model.Zameri.FlagStorona == StoronaBoth ? 14
          : page == KindAhK                                               ? 12
                                                                          : 11;
  rows_ = static_cast<int>(model_.Zameri.Count(page_)) + 1;
  texts_.assign(static_cast<std::size_t>(rows_ * cols_), QString());
  follows_.assign(texts_.size(), 0);
}

int TZamerTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_ - 1;
}

int TZamerTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : cols_;
}

const ColumnMap* TZamerTableModel::Map() const {
  const ColumnMap* m = ColumnMapFor(page_, model_.Zameri.FlagNagrVid, model_.Zameri.FlagSum);
  return m && m->columns == cols_ ? m : nullptr;
}

TZamer* TZamerTableModel::Record(int row) const {
  if (row < 1 || row >= rows_) return nullptr;
  return model_.Zameri.At(page_, static_cast<std::size_t>(row - 1));
}

QString TZamerTableModel::PaintedText(int col, int row) const {
  if (col < 0 || col >= cols_) return QString();
  if (row == 0) {
    const ColumnMap* m = Map();
    return m ? m->Header(col) : FixedColumnHeader(col, cols_);
  }
  if (col == 0) return QString::number(row);
  const TZamer* z = Record(row);
  if (!z) return QString();
  if (col == 1) return z->PriznakText;
  if (col == cols_ - 1) return z->Comment;
  if (col == cols_ - 2) return QString();
  const ColumnMap* m = Map();
  const ZamerColumn* q = m ? m->Quantity(col) : nullptr;
  if (!q) return QString();
  const float* f = ZamerFieldPtr(*const_cast<TZamer*>(z), page_, q->field);
  return f ? valueTexts_.Text(*f) : QString();
}

QVariant TZamerTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int col = index.column(), row = index.row() + 1;
  switch (role) {
    case Qt::DisplayRole: return PaintedText(col, row);
    case Qt::EditRole: return CellText(col, row);
    case Qt::ToolTipRole: return ResultTip(col, row);
    default: return {};
  }
}

bool TZamerTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  if (!SetCellTextQuiet(index.column(), index.row() + 1, value.toString())) return false;
  Q_EMIT dataChanged(index, index, {Qt::EditRole});
  return true;
}

QVariant TZamerTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal) {
    if (role == Qt::DisplayRole) return PaintedText(section, 0);
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
  }
  if (role == Qt::DisplayRole) return section + 1;
  return {};
}

Qt::ItemFlags TZamerTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  const int col = index.column();
  if (col == 0 || col == 1 || col == cols_ - 2) return Qt::ItemIsEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void TZamerTableModel::SyncRows() {
  const int want = static_cast<int>(model_.Zameri.Count(page_)) + 1;
  if (want == rows_) return;
  if (want > rows_) {
    beginInsertRows(QModelIndex(), rows_ - 1, want - 2);
    rows_ = want;
    texts_.resize(static_cast<std::size_t>(rows_ * cols_));
    follows_.resize(texts_.size(), 0);
    endInsertRows();
  } else {
    beginRemoveRows(QModelIndex(), want - 1, rows_ - 2);
    rows_ = want;
    // The rows of freed records lose their texts with them.
    texts_.resize(static_cast<std::size_t>(rows_ * cols_));
    follows_.resize(texts_.size());
    endRemoveRows();
  }
}

void TZamerTableModel::SetColumnCount(int cols) {
  if (cols == cols_) return;
  if (cols > cols_) {
    beginInsertColumns(QModelIndex(), cols_, cols - 1);
    cols_ = cols;
    texts_.assign(static_cast<std::size_t>(rows_ * cols_), QString());
    follows_.assign(texts_.size(), 0);
    endInsertColumns();
  } else {
    beginRemoveColumns(QModelIndex(), cols, cols_ - 1);
    cols_ = cols;
    texts_.assign(static_cast<std::size_t>(rows_ * cols_), QString());
    follows_.assign(texts_.size(), 0);
    endRemoveColumns();
  }
  RecordsChanged();
}

QString TZamerTableModel::CellText(int col, int row) const {
  if (col < 0 || col >= cols_ || row < 0 || row >= rows_) return QString();
  const std::size_t i = static_cast<std::size_t>(row * cols_ + col);
  return follows_[i] ? PaintedText(col, row) : texts_[i];
}

bool TZamerTableModel::SetCellTextQuiet(int col, int row, const QString& text) {
  if (col < 0 || col >= cols_ || row < 0 || row >= rows_) return false;
  const std::size_t i = static_cast<std::size_t>(row * cols_ + col);
  texts_[i] = text;
  follows_[i] = 0;
  return true;
}

void TZamerTableModel::ClearCellTexts() {
  for (QString& t : texts_) t.clear();
  std::fill(follows_.begin(), follows_.end(), std::uint8_t(0));
}

void TZamerTableModel::ClearColumnTexts(int col) {
  if (col < 0 || col >= cols_) return;
  for (int row = 1; row < rows_; ++row) {
    const std::size_t i = static_cast<std::size_t>(row * cols_ + col);
    texts_[i].clear();
    follows_[i] = 0;
  }
}

void TZamerTableModel::RowsChanged(int first, int last) {
  first = std::max(first, 1);
  last = std::min(last, rows_ - 1);
  if (first <= last) Q_EMIT dataChanged(index(first - 1, 0), index(last - 1, cols_ - 1), {Qt::DisplayRole});
}

void TZamerTableModel::RecordsChanged() {
  if (rows_ > 1) Q_EMIT dataChanged(index(0, 0), index(rows_ - 2, cols_ - 1), {Qt::DisplayRole});
  Q_EMIT headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
}

bool TZamerTableModel::IsResultCell(int col, int row) const {
  const TZamer* z = Record(row);
  const ColumnMap* m = z ? Map() : nullptr;
  const ZamerColumn* q = m ? m->Quantity(col) : nullptr;
  if (!q) return false;
  switch (q->field) {
    case F::R:
    case F::X: return z->Priznak == PriznakMeasured || z->Priznak == PriznakZF;
    case F::Z:
    case F::Fz: return z->Priznak == PriznakMeasured || z->Priznak == PriznakRX;
    default: return false;
  }
}

void TZamerTableModel::ResultsChanged(int first, int last) {
  first = std::max(first, 1);
  last = std::min(last, rows_ - 1);
  if (first > last) return;
  // Column by column, the layout looked up once: R and X are derived for a
  // measured point and one given by Z, F; Z and F for a measured point and
  // one given by R, X (as IsResultCell says).
  if (const ColumnMap* m = Map()) {
    for (int col = 2; col <= cols_ - 3; ++col) {
      const ZamerColumn* q = m->Quantity(col);
      if (!q) continue;
      const bool rx = q->field == F::R || q->field == F::X;
      if (!rx && q->field != F::Z && q->field != F::Fz) continue;
      const std::uint8_t other = rx ? PriznakZF : PriznakRX;
      for (int row = first; row <= last; ++row) {
        const TZamer* z = Record(row);
        if (!z || (z->Priznak != PriznakMeasured && z->Priznak != other)) continue;
        const std::size_t i = static_cast<std::size_t>(row * cols_ + col);
        texts_[i].clear();
        follows_[i] = 1;
      }
    }
  }
  Q_EMIT dataChanged(index(first - 1, 0), index(last - 1, cols_ - 1),
                     {Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole});
}

QString TZamerTableModel::ResultTip(int col, int row) const {
  if (!IsResultCell(col, row) || !PaintedText(col, row).isEmpty()) return QString();
  const CalcResult why = RecordFault(model_.Zameri, page_, *Record(row));
  return why.Ok() ? QString() : CalcFaultText(why, *Map());
}

// ---------------------------------------------------------------- delegate

TZamerCellDelegate::TZamerCellDelegate(TZamerTable& table)
    : QStyledItemDelegate(&table), table_(table) {}

void TZamerCellDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  const TZamerTableModel& m = table_.TableModel();
  const int col = index.column(), row = index.row() + 1;
  const int n = m.GridCols();
  const QRect r = option.rect;
  const QString text = m.PaintedText(col, row);
  QColor textColor = option.palette.color(QPalette::Text);
  // "Призн." and "Вид" keep their colours as the current cell; a frame,
  // navy outside and white inside, shows the keyboard's place on any
  // background.
  const bool focusFrame = (col == 1 || col == n - 2) && (option.state & QStyle::State_HasFocus);
  auto drawFocusFrame = [&] {
    if (!focusFrame) return;
    p->save();
    p->setBrush(Qt::NoBrush);
    p->setPen(QPen(ToQColor(kNavy), 2));
    p->drawRect(QRectF(r).adjusted(1, 1, -1, -1));
    p->setPen(QPen(Qt::white, 1));
    p->drawRect(QRectF(r).adjusted(2.5, 2.5, -2.5, -2.5));
    p->restore();
  };

  if (col == 0) {
    p->fillRect(r, option.palette.color(QPalette::Button));
    textColor = option.palette.color(QPalette::ButtonText);
  } else if (col == 1) {
    const TZamer* z = m.Record(row);
    p->fillRect(r, ToQColor(z && z->Enabled ? kGreen : kRed));
    textColor = Qt::white;
  } else if (col == n - 2) {
    const std::int32_t bg = table_.Settings().DiagrammaBrush;
    p->fillRect(r, ToQColor(bg));
    if (const TZamer* z = m.Record(row)) {
      p->save();
      p->setClipRect(r);
      {
        PainterCanvas c(*p, CanvasTarget::Screen);
        const int cx = r.left() + static_cast<int>(RoundHalfEven(r.width() / 2.0));
        const int cy = r.top() + static_cast<int>(RoundHalfEven(r.height() / 2.0));
        c.SetScreenMapping(cx, cy);
        c.SetBrush(CanvasBrush{false, bg});
        RisMarker(c, z->MarkerKind, z->MarkerSize, QPoint(0, 0), z->MarkerColor, nullptr);
      }
      p->restore();
    }
    drawFocusFrame();
    return;
  } else if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) {
    p->fillRect(r, ToQColor(kNavy));
    textColor = Qt::white;
  } else {
    p->fillRect(r, option.palette.color(QPalette::Base));
  }
  if (text.isEmpty()) {
    drawFocusFrame();
    return;
  }
  p->setPen(textColor);
  // A text wider than its column ends in "…" (its tooltip shows it whole);
  // the quantity columns grow to their widest number, so a number is never
  // shown cut.
  const QRect area = r.adjusted(4, 2, 0, 0);
  const QString shown = p->fontMetrics().elidedText(text, Qt::ElideRight, area.width());
  p->drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
  drawFocusFrame();
}

bool TZamerCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (!event || event->type() != QEvent::ToolTip || !index.isValid())
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  // An empty result cell says why its record could not be computed.
  if (const QString why = table_.TableModel().ResultTip(index.column(), index.row() + 1);
      !why.isEmpty()) {
    QToolTip::showText(event->globalPos(), why, view, option.rect);
    return true;
  }
  const QString text = table_.TableModel().PaintedText(index.column(), index.row() + 1);
  const int room = option.rect.width() - 4;
  if (!text.isEmpty() && table_.fontMetrics().horizontalAdvance(text) > room) {
    QToolTip::showText(event->globalPos(), text, view, option.rect);
    return true;
  }
  QToolTip::hideText();
  event->ignore();
  return true;
}

QWidget* TZamerCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex& index) const {
  auto* le = new QLineEdit(parent);
  le->setFrame(false);
  le->setFont(table_.font());
  editor_ = le;
  editorCol_ = index.column();
  editorRow_ = index.row() + 1;
  editorStart_ = index.data(Qt::EditRole).toString();
  editorEntry_ = table_.OpeningEntry();
  // A quantity cell takes text as a number edit does: the shortcuts work,
  // typed keys pass the column's filter, and a pasted or dropped text is
  // taken whole as a number of the column or refused with the message of a
  // typed value.
  if (editorCol_ >= 2 && editorCol_ <= table_.ColCount() - 3) {
    const ColumnMap* map = table_.TableModel().Map();
    const ZamerColumn* q = map ? map->Quantity(editorCol_) : nullptr;
    TZamerTable* table = &table_;
    const int col = editorCol_, row = editorRow_;
    InstallKeyFilter(le, ColumnKeyFilter(q ? q->rule : ColumnRule::Signed), table_.AppModel(), 0,
                     [table, col, row](PasteFault fault, const QString& text) {
                       table->Msg().error(CellFaultText(col, row, text, fault));
                     });
  }
  // The cell text follows the editor as it is typed, as the grid's cell
  // text does; leaving the cell compares it with the reference text.
  TZamerTableModel* m = &table_.TableModel();
  const int col = editorCol_, row = editorRow_;
  connect(le, &QLineEdit::textChanged, le,
          [m, col, row](const QString& t) { m->SetCellTextQuiet(col, row, t); });
  return le;
}

void TZamerCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* le = qobject_cast<QLineEdit*>(editor);
  if (!le) return;
  const QString t = index.data(Qt::EditRole).toString();
  if (le->text() != t) le->setText(t);
}

void TZamerCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                      const QModelIndex& index) const {
  if (auto* le = qobject_cast<QLineEdit*>(editor)) model->setData(index, le->text(), Qt::EditRole);
}

void TZamerCellDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
  if (editor == editor_) {
    editor_ = nullptr;
    editorCol_ = editorRow_ = -1;
  }
  QStyledItemDelegate::destroyEditor(editor, index);
}

bool TZamerCellDelegate::eventFilter(QObject* watched, QEvent* event) {
  auto* le = qobject_cast<QLineEdit*>(watched);
  if (le && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
    // The editor closes and the value is stored at once (with the checks of
    // leaving the cell), so that the cell, now painted from the record,
    // shows what was typed; then the current cell moves.
    auto storeAnd = [&](auto move) {
      Q_EMIT commitData(le);
      Q_EMIT closeEditor(le, QAbstractItemDelegate::NoHint);
      move();
      return true;
    };
    if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) &&
        !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
      // Tab goes to the next cell of the row, and out of the table from the
      // last one; Shift+Tab back.
      const bool forward = k->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier);
      return storeAnd([&] { table_.TabMove(forward); });
    }
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && le == editor_ &&
        !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
      // Enter ends the entry and goes down a row (Shift+Enter up).
      const int down = mods & Qt::ShiftModifier ? -1 : 1;
      return storeAnd([&] { table_.StoreAndMove(0, down); });
    }
    if (le == editor_ && mods == Qt::NoModifier) {
      // Up and Down store and move in any editor. Left and Right do so in
      // an entry started by typing into a quantity cell; in an edit (F2,
      // a click) and in the comment they move the caret.
      const bool quantity = editorCol_ >= 2 && editorCol_ <= table_.ColCount() - 3;
      switch (k->key()) {
        case Qt::Key_Up: return storeAnd([&] { table_.StoreAndMove(0, -1); });
        case Qt::Key_Down: return storeAnd([&] { table_.StoreAndMove(0, 1); });
        case Qt::Key_Left:
          if (editorEntry_ && quantity) return storeAnd([&] { table_.StoreAndMove(-1, 0); });
          break;
        case Qt::Key_Right:
          if (editorEntry_ && quantity) return storeAnd([&] { table_.StoreAndMove(1, 0); });
          break;
        default: break;
      }
    }
    if (k->key() == Qt::Key_Escape && le == editor_) {
      // Escape gives up the entry: the cell text is what it was when the
      // editor opened.
      table_.TableModel().SetCellTextQuiet(editorCol_, editorRow_, editorStart_);
      Q_EMIT closeEditor(le, QAbstractItemDelegate::RevertModelCache);
      return true;
    }
    // Typed characters, pastes and drops pass the number edit's own key
    // filter (InstallKeyFilter in createEditor).
  }
  return QStyledItemDelegate::eventFilter(watched, event);
}

// ---------------------------------------------------------------- table

TZamerTable::TZamerTable(int page, Model& model, const DiagramSettings& settings,
                         Messages& messages, Dialogs& dialogs, ZamerEditState& edit,
                         QWidget* parent)
    : QTableView(parent),
      page_(page),
      model_(model),
      settings_(settings),
      messages_(messages),
      dialogs_(dialogs),
      edit_(edit) {
  setObjectName(ZamerTableName(page));
  tm_ = new TZamerTableModel(page, model, this);
  delegate_ = new TZamerCellDelegate(*this);
  setModel(tm_);
  setItemDelegate(delegate_);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // Rows high enough for the largest marker (size 9: 19 pixels across).
  verticalHeader()->setDefaultSectionSize(qMax(24, fontMetrics().height() + 6));
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Shift with the arrows or a click, and Ctrl+A, select a block to copy
  // or rows to delete; the current cell follows the select-cell rule.
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  // A click on the current cell opens its editor at once (mouseReleaseEvent)
  // instead of after the double-click interval: while the view waits for
  // that interval it drops every typed key, so the first digits typed right
  // after the click were lost.
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  setTabKeyNavigation(false);
  setShowGrid(true);
  setWordWrap(false);
  setFocusPolicy(Qt::StrongFocus);
  connect(qApp, &QApplication::focusChanged, this, &TZamerTable::focusChanged);
  // What the cells paint changed: the quantity columns are fitted once the
  // event loop turns, however many cells changed.
  // Only the rows that changed are measured (the table model's rows are the
  // table's rows after the heading).
  connect(tm_, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& a, const QModelIndex& b) { scheduleFit(a.row() + 1, b.row() + 1); });
  connect(tm_, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) { scheduleFit(first + 1, last + 1); });
}

void TZamerTable::scheduleFit(int first, int last) {
  if (fitPending_) {
    fitFirst_ = std::min(fitFirst_, first);
    fitLast_ = std::max(fitLast_, last);
    return;
  }
  fitPending_ = true;
  fitFirst_ = first;
  fitLast_ = last;
  QTimer::singleShot(0, this, [this] { fitRows(fitFirst_, fitLast_); });
}

void TZamerTable::FitColumns() { fitRows(1, std::numeric_limits<int>::max()); }

void TZamerTable::fitRows(int first, int last) {
  fitPending_ = false;
  const QFontMetrics fm = fontMetrics();
  const int n = ColCount();
  // Number texts are ASCII: the sum of the advances of their characters
  // (never less than the shaped width, as kerning only narrows) is taken
  // from a table instead of shaping thousands of texts.
  std::array<int, 128> advance;
  advance.fill(-1);
  auto width = [&](const QString& t) {
    int w = 0;
    for (const QChar ch : t) {
      const char16_t u = ch.unicode();
      if (u >= 128) return fm.horizontalAdvance(t);
      if (advance[u] < 0) advance[u] = fm.horizontalAdvance(ch);
      w += advance[u];
    }
    return w;
  };
  for (int c = 2; c <= n - 3; ++c) {
    int widest = 0;
    for (int row = std::max(first, 1), end = std::min(last, RowCount() - 1); row <= end; ++row) {
      const QString t = tm_->PaintedText(c, row);
      if (!t.isEmpty()) widest = std::max(widest, width(t));
    }
    // The text starts 4 pixels in; a few more keep it off the grid line.
    const int need = widest + 4 + 4;
    if (widest > 0 && columnWidth(c) < need) setColumnWidth(c, need);
  }
}

TZamerTable::~TZamerTable() {
  if (edit_.predTable == this) edit_.predTable = nullptr;
  disconnect(qApp, &QApplication::focusChanged, this, &TZamerTable::focusChanged);
}

void TZamerTable::SyncRows() {
  tm_->SyncRows();
  // A reference row that went away with its record keeps no text.
  if (edit_.predTable == this && edit_.predRow >= RowCount()) edit_.predText.clear();
}

QString TZamerTable::CellText(int col, int row) const { return tm_->CellText(col, row); }

void TZamerTable::SetCellText(int col, int row, const QString& text) {
  if (!tm_->SetCellTextQuiet(col, row, text)) return;
  // A text the program writes (results, the refill after an open) is not an
  // entry: written into the reference cell it becomes the reference, so that
  // leaving the cell does not store the rounded text over the record.
  if (edit_.predTable == this && edit_.predCol == col && edit_.predRow == row)
    edit_.predText = text;
  if (QLineEdit* le = delegate_->Editor();
      le && delegate_->EditorCol() == col && delegate_->EditorRow() == row && le->text() != text)
    le->setText(text);
  scheduleFit(row, row);
  // The cell alone (the view draws it again only while it is in view).
  if (row >= 1) update(tm_->index(row - 1, col));
}

void TZamerTable::ClearCellTexts() {
  tm_->ClearCellTexts();
  if (QLineEdit* le = delegate_->Editor()) le->clear();
  // The reference is taken again from the cleared cell, so that a text the
  // program removed is never taken for an entry of the user.
  if (edit_.predTable == this) edit_.predText = CellText(edit_.predCol, edit_.predRow);
  viewport()->update();
}

void TZamerTable::SetColumnWidths() {
  const int u = fontMetrics().horizontalAdvance(QLatin1Char('M')) & 0xFF;
  const int n = ColCount();
  // The widths in units of "M" are the least; a column grows to its header
  // and the "Призн." column to its longest label, so that no caption is cut
  // off in a font wider than the one the units were chosen for.
  const QFontMetrics headerFm = horizontalHeader()->fontMetrics();
  int labelW = 0;
  for (std::uint8_t p = 1; p <= 3; ++p)
    for (std::uint8_t form : {NagrVidUPQ, NagrVidUIF})
      labelW = std::max(labelW, fontMetrics().horizontalAdvance(PriznakLabel(page_, p, form)));
  for (int c = 0; c < n; ++c) {
    int w = 7 * u;
    if (c == 0) w = 3 * u;
    else if (c == 1) w = std::max(5 * u, labelW + 8);
    else if (c == n - 2) w = 4 * u;
    else if (c == n - 1) w = 10 * u;
    const QString header = tm_->PaintedText(c, 0);
    w = std::max(w, headerFm.horizontalAdvance(header) + 12);
    setColumnWidth(c, w);
  }
  FitColumns();
}

bool TZamerTable::selectable(int col, int row) const {
  const int n = ColCount();
  return row >= 1 && row < RowCount() && col >= 2 && col < n && col != n - 2;
}

bool TZamerTable::reachable(int col, int row) const {
  return row >= 1 && row < RowCount() && col >= 1 && col < ColCount();
}

void TZamerTable::SetCurrentCell(int col, int row) {
  if (!selectable(col, row)) return;
  if (edit_.predTable) edit_.predTable->CommitPending();
  selectionModel()->setCurrentIndex(tm_->index(row - 1, col),
                                    QItemSelectionModel::ClearAndSelect);
  edit_.predTable = this;
  edit_.predCol = col;
  edit_.predRow = row;
  edit_.predText = CellText(col, row);
}

int TZamerTable::CurrentCol() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.column() : -1;
}

int TZamerTable::CurrentRow() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.row() + 1 : -1;
}

void TZamerTable::rejected(const QString& text) {
  messages_.error(text);
  SetCellText(edit_.predCol, edit_.predRow, edit_.predText);
  // The cell keeps the focus with its text selected, so typing replaces it.
  if (QLineEdit* le = delegate_->Editor()) {
    le->setFocus();
    le->selectAll();
  } else {
    setFocus();
  }
}

bool TZamerTable::CommitCell() {
  if (edit_.predTable != this) return true;
  Edit::MarkModified(model_);
  const int col = edit_.predCol, row = edit_.predRow;
  const QString text = CellText(col, row);
  if (col == ColCount() - 1) {
    if (text.size() > MaxZamerCommentLength) {
      rejected(TextTooLongText(QStringLiteral("Комментарий"), MaxZamerCommentLength) + kCR +
               QStringLiteral("Восстановлено старое значение. Повторите ввод."));
      return false;
    }
    if (TZamer* z = tm_->Record(row)) {
      Edit::RecordPtr after = Edit::CloneRecord(page_, *z);
      after->Comment = text;
      Edit::SetRecord(model_, page_, static_cast<std::size_t>(row - 1), *after,
                      QStringLiteral("ввод комментария"));
    }
    RepaintRows(row, row);
    return true;
  }
  float value = EmptyValue;
  if (!text.isEmpty()) {
    const ParsedFloat p = ParseFloatText(text);
    if (p.status == ParseStatus::NotANumber) {
      rejected(CellFaultText(col, row, text, PasteFault::NotANumber));
      return false;
    }
    if (p.status == ParseStatus::TooLarge) {
      rejected(CellFaultText(col, row, text, PasteFault::TooLarge));
      return false;
    }
    value = p.value;
  }
  if (!StoreCellValue(value)) {
    rejected(CellFaultText(col, row, text, PasteFault::Negative));
    return false;
  }
  RepaintRows(row, row);
  return true;
}

bool TZamerTable::StoreCellValue(float value) {
  const int col = edit_.predCol;
  const int n = ColCount();
  if (col == 0) {
    messages_.error(QStringLiteral("Попали в 0"));
    return true;
  }
  if (col == 1) {
    messages_.error(QStringLiteral("Попали в 1"));
    return true;
  }
  // Column 9 of the 11-column autotransformer layout ("Вид") held a quantity
  // in the 14-column one; nothing is stored there.
  if (page_ == KindNagrATG && n == 11 && col == 9) return true;
  if (page_ < 0 || page_ >= ZamerKindCount) {
    messages_.error(QStringLiteral("Неизвестное значение PageIndex"));
    return true;
  }
  const ColumnMap* map = tm_->Map();
  if (!map) {
    messages_.error(QStringLiteral("Неизвестное значение FlagSum"));
    return true;
  }
  const ZamerColumn* q = map->Quantity(col);
  if (!q) {
    messages_.error(QStringLiteral("Неизвестное значение predCol"));
    return true;
  }
  TZamer* z = tm_->Record(edit_.predRow);
  if (!z) return true;  // no record behind the row: nothing to write
  Edit::RecordPtr after = Edit::CloneRecord(page_, *z);
  float* field = ZamerFieldPtr(*after, page_, q->field);
  if (!field) return true;
  if (q->rule == ColumnRule::Angle) NormalizeAngle(value);
  if (q->rule == ColumnRule::NonNegative && value < 0) return false;
  *field = value;
  Edit::SetRecord(model_, page_, static_cast<std::size_t>(edit_.predRow - 1), *after,
                  QStringLiteral("ввод значения в ячейке [ %1 , %2 ]").arg(col).arg(edit_.predRow));
  return true;
}

bool TZamerTable::PasteBlock(const QString& text) {
  const int startCol = CurrentCol(), startRow = CurrentRow();
  if (!selectable(startCol, startRow) || page_ < 0 || page_ >= ZamerKindCount) return false;
  if (edit_.predTable && !edit_.predTable->CommitPending()) return false;
  std::vector<QStringList> block = SplitCellBlock(text);
  const int n = ColCount();
  const ColumnMap* map = tm_->Map();
  if (!map) return false;
  // The columns an entry can be made in, from the current one rightwards.
  std::vector<int> cols;
  for (int c = startCol; c < n; ++c)
    if (selectable(c, startRow) && !(page_ == KindNagrATG && n == 11 && c == 9)) cols.push_back(c);
  // A block copied from a table with its header row: the captions of the
  // columns it goes into are no values.
  if (!block.empty() && static_cast<std::size_t>(block.front().size()) <= cols.size()) {
    bool header = true;
    for (int j = 0; j < block.front().size() && header; ++j)
      header = block.front()[j] == tm_->PaintedText(cols[static_cast<std::size_t>(j)], 0);
    if (header) block.erase(block.begin());
  }
  if (block.empty()) return false;
  std::size_t width = 0;
  for (const QStringList& r : block) width = std::max(width, static_cast<std::size_t>(r.size()));
  if (width > cols.size()) {
    messages_.error(QStringLiteral("Вставляемый блок не помещается в таблицу: в нём %1 столбцов, "
                                   "а от ячейки [ %2 , %3 ] вправо их %4.")
                        .arg(width)
                        .arg(startCol)
                        .arg(startRow)
                        .arg(cols.size()));
    return false;
  }
  const std::size_t first = static_cast<std::size_t>(startRow - 1);
  const std::size_t need = first + block.size();
  if (need > static_cast<std::size_t>(MaxRecordsPerList)) {
    messages_.error(QStringLiteral("Вставка не выполнена: ") +
                    TooManyText(QStringLiteral("Замеров в списке стало бы"), MaxRecordsPerList));
    return false;
  }

  // Every value is judged before anything changes.
  struct Value {
    int col;
    float number = EmptyValue;
    QString comment;
  };
  std::vector<std::vector<Value>> values(block.size());
  for (std::size_t i = 0; i < block.size(); ++i) {
    const int row = startRow + static_cast<int>(i);
    for (int j = 0; j < block[i].size(); ++j) {
      const int col = cols[static_cast<std::size_t>(j)];
      const QString& cell = block[i][j];
      Value v{col};
      if (col == n - 1) {
        if (cell.size() > MaxZamerCommentLength) {
          messages_.error(QStringLiteral("Вставка не выполнена: ячейка [ %1 , %2 ]. ").arg(col).arg(row) +
                          TextTooLongText(QStringLiteral("Комментарий"), MaxZamerCommentLength));
          return false;
        }
        v.comment = cell;
      } else {
        const ZamerColumn* q = map->Quantity(col);
        if (!q) return false;
        const QString number = NormalizePastedNumber(cell);
        if (!number.isEmpty()) {
          const PastedNumber judged = JudgePastedNumber(number, ColumnKeyFilter(q->rule));
          if (judged.fault != PasteFault::None) {
            messages_.error(CellFaultText(col, row, cell.trimmed(), judged.fault));
            return false;
          }
          v.number = ParseFloatText(number).value;
          if (q->rule == ColumnRule::Angle) NormalizeAngle(v.number);
        }
      }
      values[i].push_back(std::move(v));
    }
  }

  {
    Edit::Group group(model_, QStringLiteral("вставка блока"));
    if (need > model_.Zameri.Count(page_)) Edit::SetRecordCount(model_, page_, need);
    std::vector<Edit::RecordChange> changes;
    changes.reserve(block.size());
    for (std::size_t i = 0; i < block.size(); ++i) {
      TZamer* z = model_.Zameri.At(page_, first + i);
      if (!z) continue;
      Edit::RecordPtr after = Edit::CloneRecord(page_, *z);
      for (const Value& v : values[i]) {
        if (v.col == n - 1) {
          after->Comment = v.comment;
        } else if (float* f = ZamerFieldPtr(*after, page_, map->Quantity(v.col)->field)) {
          *f = v.number;
        }
      }
      changes.push_back({first + i, std::move(after)});
    }
    Edit::SetRecords(model_, page_, std::move(changes), QStringLiteral("вставка блока"));
  }
  SyncRows();
  // The pasted cells show the records: no text of theirs is an entry.
  for (std::size_t i = 0; i < block.size(); ++i)
    for (const Value& v : values[i])
      tm_->SetCellTextQuiet(v.col, startRow + static_cast<int>(i), QString());
  if (edit_.predTable == this) edit_.predText = CellText(edit_.predCol, edit_.predRow);
  Repaint();
  return true;
}

QString TZamerTable::OneCellCopyText(int col, int row) const {
  // An entry is copied as it was typed, as its editor would copy it; a result
  // is derived from the record and copied as shown, also when the cell's own
  // text was cleared by a change of the layout.
  return tm_->IsResultCell(col, row) ? tm_->PaintedText(col, row) : CellText(col, row);
}

QString TZamerTable::SelectionText() const {
  QModelIndexList picked = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
  if (picked.isEmpty() && currentIndex().isValid()) picked << currentIndex();
  if (picked.isEmpty()) return QString();
  int c0 = ColCount(), c1 = -1, r0 = RowCount(), r1 = -1;
  for (const QModelIndex& i : picked) {
    c0 = std::min(c0, i.column());
    c1 = std::max(c1, i.column());
    r0 = std::min(r0, i.row() + 1);
    r1 = std::max(r1, i.row() + 1);
  }
  // The columns an entry can be made in, as a paste fills them.
  const int n = ColCount();
  std::vector<int> cols;
  for (int c = c0; c <= c1; ++c)
    if (selectable(c, r0) && !(page_ == KindNagrATG && n == 11 && c == 9)) cols.push_back(c);
  auto cellText = [](QString t) {
    if (t.contains(QChar('\t')) || t.contains(QChar('\n')) || t.contains(QChar('\r')) ||
        t.startsWith(QChar('"'))) {
      t.replace(QLatin1String("\""), QLatin1String("\"\""));
      t = QChar('"') + t + QChar('"');
    }
    return t;
  };
  QString out;
  auto line = [&](int row) {
    for (std::size_t j = 0; j < cols.size(); ++j) {
      if (j > 0) out += QChar('\t');
      out += cellText(tm_->PaintedText(cols[j], row));
    }
    out += QChar('\n');
  };
  line(0);
  for (int row = r0; row <= r1; ++row) line(row);
  return out;
}

bool TZamerTable::InsertRowAbove() {
  const int row = CurrentRow();
  if (row < 1 || row >= RowCount()) return false;
  if (edit_.predTable && !edit_.predTable->CommitPending()) return false;
  if (model_.Zameri.Count(page_) >= static_cast<std::size_t>(MaxRecordsPerList)) {
    messages_.error(QStringLiteral("Строка не вставлена: ") +
                    TooManyText(QStringLiteral("Замеров в списке стало бы"), MaxRecordsPerList));
    return false;
  }
  const int col = CurrentCol();
  if (!Edit::InsertRecord(model_, page_, static_cast<std::size_t>(row - 1))) return false;
  rowsChanged(col, row);
  return true;
}

bool TZamerTable::DeleteSelectedRows() {
  QModelIndexList picked = selectionModel()->selectedIndexes();
  if (picked.isEmpty() && currentIndex().isValid()) picked << currentIndex();
  std::vector<std::size_t> rows;
  for (const QModelIndex& i : picked) rows.push_back(static_cast<std::size_t>(i.row()));
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  if (rows.empty()) return false;
  if (edit_.predTable && !edit_.predTable->CommitPending()) return false;
  if (rows.size() >= model_.Zameri.Count(page_)) {
    messages_.error(QStringLiteral("Строки не удалены: в списке должен остаться хотя бы один замер."));
    return false;
  }
  const int col = CurrentCol();
  const int first = static_cast<int>(rows.front()) + 1;
  if (!Edit::RemoveRecords(model_, page_, std::move(rows))) return false;
  rowsChanged(col, first);
  return true;
}

void TZamerTable::rowsChanged(int col, int row) {
  // The rows follow the list; the cell texts of the old places are of no
  // record any more.
  SyncRows();
  ClearCellTexts();
  row = std::min(row, RowCount() - 1);
  if (reachable(col, row)) {
    selectionModel()->setCurrentIndex(tm_->index(row - 1, col), QItemSelectionModel::ClearAndSelect);
    edit_.predTable = this;
    edit_.predCol = col;
    edit_.predRow = row;
    edit_.predText = CellText(col, row);
  }
  Repaint();
}

void TZamerTable::contextMenuEvent(QContextMenuEvent* event) {
  const QModelIndex idx = indexAt(event->pos());
  if (idx.isValid() && idx != currentIndex() && selectable(idx.column(), idx.row() + 1) &&
      !selectionModel()->isSelected(idx))
    SetCurrentCell(idx.column(), idx.row() + 1);
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("TableContextMenu"));
  QAction* insert = menu.addAction(QStringLiteral("Вставить строку выше"));
  insert->setObjectName(QStringLiteral("InsertRow"));
  insert->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus));
  QAction* remove = menu.addAction(QStringLiteral("Удалить строки"));
  remove->setObjectName(QStringLiteral("DeleteRows"));
  remove->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
  menu.addSeparator();
  QAction* copy = menu.addAction(QStringLiteral("Копировать"));
  copy->setShortcut(QKeySequence::Copy);
  QAction* paste = menu.addAction(QStringLiteral("Вставить"));
  paste->setShortcut(QKeySequence::Paste);
  connect(insert, &QAction::triggered, this, [this] { InsertRowAbove(); });
  connect(remove, &QAction::triggered, this, [this] { DeleteSelectedRows(); });
  connect(copy, &QAction::triggered, this, [this] {
    QApplication::clipboard()->setText(selectionModel()->selectedIndexes().size() > 1
                                           ? SelectionText()
                                           : OneCellCopyText(CurrentCol(), CurrentRow()));
  });
  connect(paste, &QAction::triggered, this, [this] {
    const QString clip = QApplication::clipboard()->text();
    if (IsCellBlock(clip)) PasteBlock(clip);
    else PasteBlock(clip + QChar('\n'));
  });
  menu.exec(event->globalPos());
  event->accept();
}

bool TZamerTable::CommitPending() {
  if (edit_.predTable != this) return true;
  // The message box of a rejected entry takes the focus out of the table;
  // that leaving must not commit the same text again (a second message) nor
  // take it as the reference the rejection restores.
  if (committing_) return true;
  const QString text = CellText(edit_.predCol, edit_.predRow);
  if (text == edit_.predText) return true;
  committing_ = true;
  const bool stored = CommitCell();
  committing_ = false;
  if (!stored) return false;
  // The stored text is the reference from now on: a later command does not
  // store it again over what the record holds by then.
  edit_.predText = text;
  return true;
}

bool TZamerTable::GridSelectCell(int col, int row) {
  const int n = ColCount();
  return selectCell(col, row, col != 1 && col != n - 2);
}

bool TZamerTable::KeySelectCell(int col, int row) { return selectCell(col, row, true); }

bool TZamerTable::selectCell(int col, int row, bool allowed) {
  if (edit_.predTable && !edit_.predTable->CommitPending()) return false;
  if (!allowed || !reachable(col, row)) return false;
  edit_.predCol = col;
  edit_.predRow = row;
  edit_.predText = CellText(col, row);
  edit_.predTable = this;
  return true;
}

void TZamerTable::GridEnter() {
  // The table left last may not have had its turn yet: its pending entry is
  // committed before this table takes the reference.
  if (edit_.predTable && edit_.predTable != this && !edit_.predTable->CommitPending()) return;
  if (!currentIndex().isValid() && RowCount() > 1)
    selectionModel()->setCurrentIndex(tm_->index(0, 2), QItemSelectionModel::ClearAndSelect);
  edit_.predTable = this;
  edit_.predCol = CurrentCol();
  edit_.predRow = CurrentRow();
  edit_.predText = CellText(edit_.predCol, edit_.predRow);
}

void TZamerTable::GridExit() { CommitPending(); }

bool TZamerTable::ownsFocus(QWidget* w) const { return w && (w == this || isAncestorOf(w)); }

void TZamerTable::focusChanged(QWidget*, QWidget*) {
  // A window losing activation leaves no focus widget; that is not a
  // leaving of the table, and coming back is not an entering. The focus is
  // read as it is now: a commit rejected by another table's handler may
  // have moved it since the change was announced.
  QWidget* now = QApplication::focusWidget();
  if (!now) return;
  const bool in = ownsFocus(now);
  if (in && !inside_) {
    inside_ = true;
    GridEnter();
  } else if (!in && inside_) {
    inside_ = false;
    GridExit();
  }
}

void TZamerTable::LeaveByTab(bool forward) { QTableView::focusNextPrevChild(forward); }

bool TZamerTable::focusNextPrevChild(bool next) {
  // Tab on the table itself (no editor open): as Tab in an editor.
  if (hasFocus()) {
    TabMove(next);
    return true;
  }
  return QTableView::focusNextPrevChild(next);
}

void TZamerTable::TabMove(bool forward) {
  const int col = CurrentCol(), row = CurrentRow();
  if (col >= 0 && reachable(forward ? col + 1 : col - 1, row)) {
    StoreAndMove(forward ? 1 : -1, 0);
    return;
  }
  LeaveByTab(forward);
}

bool TZamerTable::StoreAndMove(int dCol, int dRow) {
  const int col = CurrentCol(), row = CurrentRow();
  if (col < 0 || row < 1) return false;
  if (edit_.predTable && !edit_.predTable->CommitPending()) return false;
  // The last row and the outer columns keep the cell: an Enter or an arrow
  // never adds a record (Ctrl++ and the count dialog do).
  const int c = std::clamp(col + dCol, 1, ColCount() - 1);
  const int r = std::clamp(row + dRow, 1, std::max(1, RowCount() - 1));
  if ((c != col || r != row) && KeySelectCell(c, r))
    selectionModel()->setCurrentIndex(tm_->index(r - 1, c), QItemSelectionModel::ClearAndSelect);
  return true;
}

QString TZamerTable::EditText(int col, int row) const {
  const TZamer* z = tm_->Record(row);
  if (!z) return QString();
  const int n = ColCount();
  if (col == n - 1) return z->Comment;
  const ColumnMap* map = tm_->Map();
  const ZamerColumn* q = map ? map->Quantity(col) : nullptr;
  if (!q || (page_ == KindNagrATG && n == 11 && col == 9)) return QString();
  const float* f = ZamerFieldPtr(*const_cast<TZamer*>(z), page_, q->field);
  return f ? ParamText(*f) : QString();
}

bool TZamerTable::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  const int col = index.column(), row = index.row() + 1;
  const bool opens = index.isValid() && state() != EditingState && selectable(col, row) &&
                     (trigger == AllEditTriggers || (editTriggers() & trigger));
  // An edit (F2, a click on the current cell, a double click) starts from
  // what the record holds: the cell text becomes its value written the way
  // it reads back exactly, as the program's own text, so that an edit left
  // unchanged stores nothing. A text typed and not stored yet stays. An
  // entry started by typing replaces the text.
  const bool pending = edit_.predTable == this && edit_.predCol == col &&
                       edit_.predRow == row && CellText(col, row) != edit_.predText;
  if (opens && trigger != AnyKeyPressed && !pending) SetCellText(col, row, EditText(col, row));
  openingEntry_ = trigger == AnyKeyPressed;
  const bool started = QTableView::edit(index, trigger, event);
  openingEntry_ = false;
  if (started && trigger == EditKeyPressed && event)
    if (QLineEdit* le = delegate_->Editor()) {
      // F2: the caret at the end of the text, as spreadsheets put it.
      le->deselect();
      le->end(false);
    }
  return started;
}

void TZamerTable::keyboardSearch(const QString&) {
  // No search by typed letters: it would move the current cell past the
  // select-cell rule (and the pending entry with it).
}

QChar TZamerTable::FilterKey(QChar key) {
  const int col = CurrentCol();
  const int n = ColCount();
  if (col < 2 || col > n - 3) return key;
  if (key == QChar(8)) return key;  // Backspace edits the text as typing does
  const ColumnMap* map = tm_->Map();
  const ZamerColumn* q = map ? map->Quantity(col) : nullptr;
  return FilterNumberChar(key, ColumnKeyFilter(q ? q->rule : ColumnRule::Signed));
}

void TZamerTable::keyPressEvent(QKeyEvent* event) {
  // The clipboard keys on a chosen cell act on the cell as they do in its
  // editor: Ctrl+C copies the cell text (a result cell: what it shows); Ctrl+V, Shift+Insert and Ctrl+X
  // open the editor with the text selected and let it paste or cut there,
  // a paste judged whole by the column's rule.
  const QModelIndex cur = currentIndex();
  const int col = cur.column();
  const bool textCell = cur.isValid() && state() != EditingState &&
                        ((col >= 2 && col <= ColCount() - 3) || col == ColCount() - 1) &&
                        selectable(col, cur.row() + 1);
  const bool paste = event->matches(QKeySequence::Paste) ||
                     (event->key() == Qt::Key_Insert && event->modifiers() == Qt::ShiftModifier);
  if (textCell && event->matches(QKeySequence::Copy)) {
    // Several cells (Ctrl+A: the whole table) go out as a block with the
    // header row, the numbers as the table shows them.
    if (selectionModel()->selectedIndexes().size() > 1)
      QApplication::clipboard()->setText(SelectionText());
    else
      QApplication::clipboard()->setText(OneCellCopyText(col, cur.row() + 1));
    event->accept();
    return;
  }
  if (textCell && paste) {
    // A block of cells from a spreadsheet fills the table from here.
    const QString clip = QApplication::clipboard()->text();
    if (IsCellBlock(clip)) {
      PasteBlock(clip);
      event->accept();
      return;
    }
  }
  if (textCell && (paste || event->matches(QKeySequence::Cut))) {
    edit(cur, EditKeyPressed, nullptr);
    if (QLineEdit* le = delegate_ ? delegate_->Editor() : nullptr) {
      le->selectAll();
      QCoreApplication::sendEvent(le, event);
    }
    event->accept();
    return;
  }
  // Rows as spreadsheets take them: Ctrl++ (also Ctrl+= and the keypad's
  // plus) puts a row in above the current one, Ctrl+- takes the selected
  // rows out.
  if (state() != EditingState && (event->modifiers() & Qt::ControlModifier) &&
      !(event->modifiers() & Qt::AltModifier)) {
    if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal) {
      InsertRowAbove();
      event->accept();
      return;
    }
    if (event->key() == Qt::Key_Minus) {
      DeleteSelectedRows();
      event->accept();
      return;
    }
  }
  // Enter goes down a row (Shift+Enter up), on "Вид" it opens the marker's
  // dialog; Space on "Призн." steps the form, Shift+Space switches the
  // point on or off, Space on "Вид" opens the dialog, as the mouse does.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  const bool plain = !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  const int row = cur.row() + 1;
  const bool service = cur.isValid() && (col == 1 || col == ColCount() - 2);
  if (state() != EditingState && plain && cur.isValid()) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      if (col == ColCount() - 2) MarkerClick(row);
      else StoreAndMove(0, mods & Qt::ShiftModifier ? -1 : 1);
      event->accept();
      return;
    }
    if (event->key() == Qt::Key_Space && service) {
      if (col == ColCount() - 2) MarkerClick(row);
      else PriznakClick(row, mods & Qt::ShiftModifier ? Qt::RightButton : Qt::LeftButton);
      event->accept();
      return;
    }
  }
  const QString t = event->text();
  if (service && t.size() == 1 && t[0].isPrint()) {
    // No text to type into "Призн." and "Вид".
    event->accept();
    return;
  }
  if (t.size() == 1 && t[0].isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
    // A key the column's filter drops opens no editor; the editor's own
    // filter takes the others (a comma there becomes a point).
    if (FilterKey(t[0]).isNull()) {
      event->accept();
      return;
    }
  }
  QTableView::keyPressEvent(event);
}

QModelIndex TZamerTable::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  const QModelIndex cur = currentIndex();
  if (action == MoveNext || action == MovePrevious) return cur;
  QModelIndex target = QTableView::moveCursor(action, modifiers);
  // "№" is no cell to stand on: Home goes to "Призн.".
  if (target.isValid() && target.column() == 0) target = tm_->index(target.row(), 1);
  if (!target.isValid() || target == cur) return target;
  // The keyboard reaches "Призн." and "Вид" too.
  if (!KeySelectCell(target.column(), target.row() + 1)) return cur;
  return target;
}

void TZamerTable::mousePressEvent(QMouseEvent* event) {
  const QModelIndex idx = indexAt(event->position().toPoint());
  pressOnCurrent_ = event->button() == Qt::LeftButton && idx.isValid() && idx == currentIndex() &&
                    selectionModel()->isSelected(idx);
  if (idx.isValid() && idx != currentIndex() &&
      !GridSelectCell(idx.column(), idx.row() + 1)) {
    event->accept();
    return;
  }
  QTableView::mousePressEvent(event);
}

void TZamerTable::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) {
    QTableView::mouseMoveEvent(event);
    return;
  }
  // A drag with the button down moves the current cell the way a click
  // does, through the select-cell rule; the view's own drag selection would
  // move it past that rule, and the next entry would be lost.
  event->accept();
  const QModelIndex idx = indexAt(event->position().toPoint());
  if (!idx.isValid() || idx == currentIndex()) return;
  pressOnCurrent_ = false;
  if (!GridSelectCell(idx.column(), idx.row() + 1)) return;
  selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
}

void TZamerTable::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex idx = indexAt(event->position().toPoint());
  if (idx.isValid() && !selectable(idx.column(), idx.row() + 1)) {
    event->accept();
    return;
  }
  QTableView::mouseDoubleClickEvent(event);
}

void TZamerTable::mouseReleaseEvent(QMouseEvent* event) {
  QTableView::mouseReleaseEvent(event);
  const QModelIndex idx = indexAt(event->position().toPoint());
  const bool onCurrent = pressOnCurrent_;
  pressOnCurrent_ = false;
  if (!idx.isValid()) return;
  const int col = idx.column(), row = idx.row() + 1;
  if (onCurrent && event->button() == Qt::LeftButton && idx == currentIndex() &&
      selectable(col, row))
    edit(idx, AllEditTriggers, nullptr);
  if (col == 1) PriznakClick(row, event->button());
  else if (col == ColCount() - 2) MarkerClick(row);
}

void TZamerTable::PriznakClick(int row, Qt::MouseButton button) {
  TZamer* current = tm_->Record(row);
  if (!current) return;
  const Edit::RecordPtr after = Edit::CloneRecord(page_, *current);
  TZamer* z = after.get();
  if (button == Qt::RightButton) {
    z->Enabled = z->Enabled ? 0 : 1;
    z->Shown = z->Enabled;
  } else if (button == Qt::LeftButton || button == Qt::MiddleButton) {
    int p = z->Priznak + 1;
    if (p == 4) p = 1;
    z->Priznak = static_cast<std::uint8_t>(p);
    if (p >= 1 && p <= 3)
      z->PriznakText = PriznakLabel(page_, z->Priznak, model_.Zameri.FlagNagrVid);
    else
      messages_.error(QStringLiteral("Неизвестное значение Priznak"));
  } else {
    return;
  }
  if (!Edit::SetRecord(model_, page_, static_cast<std::size_t>(row - 1), *after,
                       button == Qt::RightButton ? QStringLiteral("включение замера")
                                                 : QStringLiteral("смена признака")))
    Edit::MarkModified(model_);
  Repaint();
}

void TZamerTable::MarkerClick(int row) {
  if (!tm_->Record(row)) return;
  int result = GraphPrimCancel;
  if (markerDialog_) {
    result = markerDialog_(0, row - 1, page_);
  } else {
    TFGraphPrim dlg(model_, messages_, dialogs_, 0, row - 1, page_, settings_.DiagrammaBrush,
                    window());
    result = dlg.exec();
  }
  if (result == GraphPrimYes || result == GraphPrimAll) Repaint();
}

void TZamerTable::recomputeFlagSum() {
  ZamerLists& z = model_.Zameri;
  z.FlagSum = z.ComposeFlagSum();
}

void TZamerTable::ToBothSides() {
  ClearCellTexts();
  tm_->SetColumnCount(14);
  recomputeFlagSum();
  SetColumnWidths();
  ClearCellTexts();
  Repaint();
}

void TZamerTable::ShrinkAtgTable() {
  if (ColCount() == 14) {
    if (edit_.predTable == this && edit_.predCol == 13) edit_.predCol = 10;
    tm_->ClearColumnTexts(9);
    const int curCol = CurrentCol(), curRow = CurrentRow();
    tm_->SetColumnCount(11);
    SetColumnWidths();
    int newCol = curCol;
    // Column 9 (Xн) goes to its place in the narrow layout; a column that
    // layout lacks goes to its last one, so the table keeps a current cell.
    if (curCol == 9) newCol = 6;
    else if (curCol > 10) newCol = 10;
    if (curCol >= 0 && curRow >= 1 && curRow < RowCount())
      selectionModel()->setCurrentIndex(tm_->index(curRow - 1, newCol),
                                        QItemSelectionModel::ClearAndSelect);
  }
  ClearCellTexts();
  recomputeFlagSum();
  Repaint();
}

void TZamerTable::LoadFormChanged() {
  SetPriznakText(model_.Zameri, page_, PriznakLabel(page_, PriznakMeasured, model_.Zameri.FlagNagrVid));
  ClearCellTexts();
  if (page_ == KindNagrATG) recomputeFlagSum();
  Repaint();
}

void TZamerTable::Repaint() {
  tm_->RecordsChanged();
  viewport()->update();
  horizontalHeader()->viewport()->update();
}

void TZamerTable::RepaintRows(int first, int last) { tm_->RowsChanged(first, last); }

void TZamerTable::ShowResults(int first, int last) {
  // The cell whose entry is being stored keeps the typed text: it is the
  // reference the commit takes, and leaving the cell must not store again.
  const bool keep = committing_ && edit_.predTable == this;
  const QString typed = keep ? tm_->CellText(edit_.predCol, edit_.predRow) : QString();
  tm_->ResultsChanged(first, last);
  if (keep) tm_->SetCellTextQuiet(edit_.predCol, edit_.predRow, typed);
  // A program's write, as SetCellText: the reference cell takes its new text
  // as the reference, and an open editor on a result cell shows it.
  auto inRange = [&](int row) { return row >= first && row <= last; };
  if (!keep && edit_.predTable == this && inRange(edit_.predRow) &&
      tm_->IsResultCell(edit_.predCol, edit_.predRow))
    edit_.predText = CellText(edit_.predCol, edit_.predRow);
  if (QLineEdit* le = delegate_->Editor(); le && !keep && inRange(delegate_->EditorRow()) &&
                                           tm_->IsResultCell(delegate_->EditorCol(), delegate_->EditorRow())) {
    const QString t = CellText(delegate_->EditorCol(), delegate_->EditorRow());
    if (le->text() != t) le->setText(t);
  }
  // The rows are drawn again through the model's change of them: those in
  // view alone, not the whole table.
}
