#include "diagram/printjob.h"

#include "check/proverka.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <deque>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/numtext.h"
#include "diagram/infotext.h"
#include "diagram/render.h"
#include "diagram/zameri.h"
#include "model/model.h"

namespace {

// ---- Parts ------------------------------------------------------------------

PrintPart OwnPart(int caller) {
  switch (caller) {
    case PrintFromInput: return PrintPart::Zameri;
    case PrintFromHki: return PrintPart::Hki;
    default: return PrintPart::Diagram;
  }
}

bool AnyKind(const NastrPrintSettings& p) {
  return p.TZNagr || p.TZSZ || p.TZKZ || p.TZCh || p.TZAhK;
}

bool PartSelected(PrintPart part, const NastrPrintSettings& p) {
  switch (part) {
    case PrintPart::Diagram: return p.GRisoonok;
    case PrintPart::Hki: return p.TText && p.THki;
    case PrintPart::Zameri: return p.TText && p.TZameri && AnyKind(p);
    case PrintPart::Proverka: return p.TProverka;
  }
  return false;
}

// ---- Fonts and sizes ----------------------------------------------------------

QFont PrintFont(double points, bool bold = false) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setStyleHint(QFont::SansSerif);
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

// The metrics of the few print fonts on one device, made once: a layout asks
// for them for every cell.
const QFontMetricsF& FontMetrics(const QFont& f, QPaintDevice* device) {
  struct Entry {
    QFont font;
    QPaintDevice* device;
    int dpi;
    QFontMetricsF metrics;
  };
  thread_local std::vector<Entry> cache;
  const int dpi = device ? device->logicalDpiY() : 0;
  for (const Entry& e : cache)
    if (e.device == device && e.dpi == dpi && e.font == f) return e.metrics;
  if (cache.size() > 32) cache.clear();
  cache.push_back(Entry{f, device, dpi, QFontMetricsF(f, device)});
  return cache.back().metrics;
}

// Sizes of one device, in its units.
struct PageMetrics {
  double width = 0, height = 0;  // paintable area
  double mm = 1;                 // device units per millimetre
  QPaintDevice* device = nullptr;

  explicit PageMetrics(QPaintDevice& d)
      : width(d.width()), height(d.height()), mm(d.logicalDpiY() / 25.4), device(&d) {}
  double lineHeight(const QFont& f) const { return FontMetrics(f, device).lineSpacing(); }
  double textWidth(const QFont& f, const QString& t) const {
    return FontMetrics(f, device).horizontalAdvance(t);
  }
};

// ---- Measurement tables ---------------------------------------------------------

QString Q(const char* label, float v) {
  return QString::fromUtf8(label) + QLatin1Char('=') + FormatValue2(v);
}

// Entered or computed: anything but the empty value (zero and negative
// values are real quantities).
bool Present(float v) { return !IsEmptyValue(v); }

// The measured quantities of a record that were entered or computed, with
// the names the input tables give them.
QString Quantities(int kind, const TZamer& z) {
  QStringList parts;
  auto add = [&](const char* label, float v) {
    if (Present(v)) parts << Q(label, v);
  };
  switch (kind) {
    case KindNagrATG: {
      const auto& a = static_cast<const TZamerNagrATG&>(z);
      add("Uв", a.U);
      add("Fв", a.Fv);
      add("Uс", a.Us);
      add("Fс", a.Fs);
      add("Pв", a.P);
      add("Qв", a.Q);
      add("Pс", a.Ps);
      add("Qс", a.Qs);
      add("Iв", a.I);
      add("Iс", a.Is);
      add("F", a.F);
      break;
    }
    case KindNagrVL: {
      const auto& v = static_cast<const TZamerNagrVL&>(z);
      add("U", v.U);
      add("P", v.P);
      add("Q", v.Q);
      add("I", v.I);
      add("F", v.F);
      break;
    }
    case KindSZ:
      add("Uмин", z.U);
      add("Iмакс", z.I);
      add("F", z.F);
      break;
    default:
      add("Uр", z.U);
      add("Iр", z.I);
      add("Fр", z.F);
      break;
  }
  return parts.join(QStringLiteral("  "));
}

// A record worth a row: anything entered or computed, or a comment. The
// lists are padded with empty records, which a protocol leaves out.
bool HasContent(int kind, const TZamer& z) {
  if (!z.Comment.isEmpty()) return true;
  for (float v : {z.R, z.X, z.Z, z.Fz, z.U, z.I, z.F})
    if (Present(v)) return true;
  if (kind == KindAhK && Present(static_cast<const TZamerAhK&>(z).T)) return true;
  return !Quantities(kind, z).isEmpty();
}

struct Column {
  QString title;
  double share;  // of the page width
  int align;
};

std::vector<Column> TableColumns(int kind) {
  const int num = Qt::AlignRight | Qt::AlignTop;
  const int left = Qt::AlignLeft | Qt::AlignTop;
  std::vector<Column> c = {
      {QStringLiteral("№"), 0.05, num},
      {QStringLiteral("Призн."), 0.10, left},
      {QStringLiteral("Величины"), 0.20, left},
      {QStringLiteral("R, Ом"), 0.09, num},
      {QStringLiteral("X, Ом"), 0.09, num},
      {QStringLiteral("Z, Ом"), 0.09, num},
      {QStringLiteral("F, град"), 0.09, num},
  };
  if (kind == KindAhK) c.push_back({QStringLiteral("t, с"), 0.07, num});
  double used = 0;
  for (const Column& col : c) used += col.share;
  c.push_back({QStringLiteral("Комментарий"), 1.0 - used, left});
  return c;
}

QStringList RowTexts(int kind, std::size_t index, const TZamer& z, const PrintQuantityText& text) {
  QString priznak = z.PriznakText;
  if (!z.Enabled) priznak += QStringLiteral(" (откл.)");
  // Only a point given by its measured quantities stands for them; one given
  // by R, X or Z, F may keep the quantities of its earlier form.
  const QString quantities =
      z.Priznak != 1 ? QString() : text ? text(kind, z) : Quantities(kind, z);
  QStringList t = {QString::number(index + 1), priznak, quantities,
                   FormatValue2(z.R),          FormatValue2(z.X), FormatValue2(z.Z),
                   FormatValue2(z.Fz)};
  if (kind == KindAhK) t << FormatValue2(static_cast<const TZamerAhK&>(z).T);
  t << z.Comment;
  return t;
}

// ---- Page builder -----------------------------------------------------------------

// Raised inside the layout when the receiver of the pages wants no more.
struct StopLayout {};

// Flows the parts over pages and hands each page on as soon as the next one
// begins (or the layout ends), so that only one page is held at a time.
class PageBuilder {
 public:
  using Sink = std::function<void(PrintPage&&)>;
  // `counting`: the pages are only counted, so their items may be left out
  // where only the heights matter.
  PageBuilder(const PageMetrics& m, Sink sink, bool counting = false)
      : m_(m), sink_(std::move(sink)), counting_(counting) {
    headerHeight_ = HeaderHeight(m_);
  }
  bool counting() const { return counting_; }
  static double HeaderHeight(const PageMetrics& m) {
    return 2 * m.lineHeight(HeaderFont()) + 2.5 * m.mm;
  }

  static const QFont& HeaderFont() {
    static const QFont f = PrintFont(8);
    return f;
  }
  static const QFont& TitleFont() {
    static const QFont f = PrintFont(12, true);
    return f;
  }
  static const QFont& SubtitleFont() {
    static const QFont f = PrintFont(10, true);
    return f;
  }
  static const QFont& TextFont() {
    static const QFont f = PrintFont(9);
    return f;
  }
  static const QFont& BoldTextFont() {
    static const QFont f = PrintFont(9, true);
    return f;
  }
  static const QFont& CellFont() {
    static const QFont f = PrintFont(8);
    return f;
  }
  // The cells of the whole check matrix, one line each.
  static const QFont& SmallCellFont() {
    static const QFont f = PrintFont(7);
    return f;
  }
  static const QFont& HeaderCellFont() {
    static const QFont f = PrintFont(8, true);
    return f;
  }

  // A new page; its body starts below the header, then `title`.
  void newPage(const QString& title) {
    finish();
    page_ = PrintPage{};
    open_ = true;
    page_.body = QRectF(0, headerHeight_ + 2 * m_.mm, m_.width,
                        std::max(0.0, m_.height - headerHeight_ - 2 * m_.mm));
    y_ = page_.body.top();
    if (!title.isEmpty()) {
      text(title, TitleFont(), Qt::AlignLeft);
      y_ += 1.5 * m_.mm;
    }
  }
  // Hands the current page on.
  void finish() {
    if (!open_) return;
    open_ = false;
    sink_(std::move(page_));
  }
  PrintPage& page() { return page_; }
  double y() const { return y_; }
  double bottom() const { return m_.height; }
  bool fits(double h) const { return y_ + h <= bottom() + 1e-6; }
  void skip(double h) { y_ += h; }

  // One text line or paragraph at the current position, wrapped to the
  // width and indented by `indent`; the caller has checked it fits.
  void text(const QString& t, const QFont& f, int align, double indent = 0) {
    lines(WrapText(t, f, m_.device, m_.width - indent, m_.width - indent), f, align, indent);
  }
  // Lines already fitting the width, at the current position.
  void lines(const QStringList& lines, const QFont& f, int align, double indent = 0) {
    const double h = std::max<qsizetype>(1, lines.size()) * m_.lineHeight(f);
    PrintItem it;
    it.kind = PrintItem::Text;
    it.rect = QRectF(indent, y_, m_.width - indent, h);
    it.lines = lines;
    it.font = f;
    it.align = align | Qt::AlignTop;
    page().items.push_back(std::move(it));
    y_ += h;
  }
  double textHeight(const QString& t, const QFont& f, double indent = 0) const {
    const QStringList lines = WrapText(t, f, m_.device, m_.width - indent, m_.width - indent);
    return std::max<qsizetype>(1, lines.size()) * m_.lineHeight(f);
  }

  const PageMetrics& metrics() const { return m_; }

 private:
  const PageMetrics& m_;
  Sink sink_;
  bool counting_ = false;
  PrintPage page_;
  bool open_ = false;
  double headerHeight_ = 0;
  double y_ = 0;
};

// The lines of the characteristics listing, flowed over pages. A
// protection's name starts a block in bold and is not left alone at the
// foot of a page.
void LayoutHki(PageBuilder& b, const Model& model) {
  const QString title = QStringLiteral("Характеристики");
  b.newPage(title);
  QStringList lines;
  InfoZashiti(model, lines);
  if (lines.isEmpty()) {
    b.text(QStringLiteral("Характеристики не заданы."), PageBuilder::TextFont(), Qt::AlignLeft);
    return;
  }
  const PageMetrics& m = b.metrics();
  const double lh = m.lineHeight(PageBuilder::TextFont());
  for (const QString& raw : lines) {
    int spaces = 0;
    while (spaces < raw.size() && raw[spaces] == QLatin1Char(' ')) ++spaces;
    const bool head = spaces == 0;
    const QFont f = head ? PageBuilder::BoldTextFont() : PageBuilder::TextFont();
    const double indent = spaces * 1.2 * m.mm;
    QStringList wrapped = WrapText(raw.mid(spaces), f, m.device, m.width - indent,
                                   m.width - indent);
    if (wrapped.isEmpty()) wrapped << QString();
    const double flh = m.lineHeight(f);
    const double gap = head ? 0.6 * lh : 0;
    // A heading keeps two lines of its block with it.
    if (!b.fits(gap + flh * wrapped.size() + (head ? 2 * lh : 0)) &&
        !b.fits(gap + flh + (head ? 2 * lh : 0)))
      b.newPage(title + QStringLiteral(" (продолжение)"));
    else
      b.skip(gap);
    // A paragraph longer than the rest of the page goes on over the next.
    while (!wrapped.isEmpty()) {
      int fit = int((b.bottom() - b.y()) / flh + 1e-6);
      if (fit < 1) {
        b.newPage(title + QStringLiteral(" (продолжение)"));
        fit = std::max(1, int((b.bottom() - b.y()) / flh + 1e-6));
      }
      const QStringList part = wrapped.mid(0, fit);
      wrapped = wrapped.mid(part.size());
      b.lines(part, f, Qt::AlignLeft, indent);
    }
  }
}

struct KindSelection {
  int kind;
  bool on;
};

// Table rows of one list with a repeated header row on every page.
void LayoutZamerKind(PageBuilder& b, const Model& model, int kind, const QString& pageTitle,
                     const PrintQuantityText& text) {
  const PageMetrics& m = b.metrics();
  const ZamerLists& zl = model.Zameri;
  const std::vector<Column> cols = TableColumns(kind);
  const QFont cellFont = PageBuilder::CellFont();
  const QFont headFont = PageBuilder::HeaderCellFont();
  const double padX = 0.8 * m.mm, padY = 0.5 * m.mm;
  const double cellLine = m.lineHeight(cellFont);

  QString subtitle = ZamerListTitle(kind);
  const float kzam = zl.ZamerListParams[std::size_t(kind)].Kzam;
  if (kzam > KzamSetThreshold && !IsEmptyValue(kzam))
    subtitle += QStringLiteral(", Кзам=") + FormatFixed(double(kzam) + 1.0, 5, 3);

  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < zl.Count(kind); ++i) {
    const TZamer* z = zl.At(kind, i);
    if (z && HasContent(kind, *z)) rows.push_back(i);
  }

  // Column edges.
  std::vector<double> x(cols.size() + 1, 0.0);
  for (std::size_t c = 0; c < cols.size(); ++c) x[c + 1] = x[c] + cols[c].share * m.width;
  x.back() = m.width;

  auto wrapRow = [&](const QStringList& texts, const QFont& f) {
    std::vector<QStringList> cells;
    for (std::size_t c = 0; c < cols.size(); ++c) {
      const double w = std::max(1.0, x[c + 1] - x[c] - 2 * padX);
      cells.push_back(WrapText(texts.value(int(c)), f, m.device, w, w));
    }
    return cells;
  };
  auto lineCount = [](const std::vector<QStringList>& cells) {
    qsizetype n = 1;
    for (const QStringList& c : cells) n = std::max(n, c.size());
    return int(n);
  };
  // Lines [first, first + count) of every cell of a row, at the current
  // position.
  auto putRow = [&](const std::vector<QStringList>& cells, bool header, int first, int count) {
    const QFont& f = header ? headFont : cellFont;
    const double h = count * m.lineHeight(f) + 2 * padY;
    for (std::size_t c = 0; c < cols.size(); ++c) {
      PrintItem it;
      it.kind = header ? PrintItem::HeaderCell : PrintItem::Cell;
      it.rect = QRectF(x[c], b.y(), x[c + 1] - x[c], h);
      it.lines = cells[c].mid(first, count);
      it.font = f;
      it.align = header ? int(Qt::AlignHCenter | Qt::AlignTop) : cols[c].align;
      it.padX = padX;
      it.padY = padY;
      b.page().items.push_back(std::move(it));
    }
    b.skip(h);
  };
  auto rowHeight = [&](int lines, const QFont& f) { return lines * m.lineHeight(f) + 2 * padY; };

  QStringList headTexts;
  for (const Column& c : cols) headTexts << c.title;
  const std::vector<QStringList> head = wrapRow(headTexts, headFont);
  const double headH = rowHeight(lineCount(head), headFont);
  const double subH = b.textHeight(subtitle, PageBuilder::SubtitleFont()) + m.mm;

  // The subtitle goes with the header row and the start of the first row.
  const int firstLines =
      rows.empty() ? 1
                   : std::min(3, lineCount(wrapRow(RowTexts(kind, rows[0], *zl.At(kind, rows[0]), text),
                                                   cellFont)));
  if (!b.fits(subH + headH + rowHeight(firstLines, cellFont)))
    b.newPage(pageTitle + QStringLiteral(" (продолжение)"));
  b.text(subtitle, PageBuilder::SubtitleFont(), Qt::AlignLeft);
  b.skip(m.mm);
  if (rows.empty()) {
    b.text(QStringLiteral("Замеров нет."), PageBuilder::TextFont(), Qt::AlignLeft);
    return;
  }
  auto continuePage = [&] {
    b.newPage(pageTitle + QStringLiteral(" (продолжение)"));
    b.text(subtitle + QStringLiteral(" (продолжение)"), PageBuilder::SubtitleFont(),
           Qt::AlignLeft);
    b.skip(m.mm);
    putRow(head, true, 0, lineCount(head));
  };
  putRow(head, true, 0, lineCount(head));
  bool rowsOnPage = false;
  for (std::size_t r : rows) {
    const std::vector<QStringList> cells = wrapRow(RowTexts(kind, r, *zl.At(kind, r), text), cellFont);
    const int total = lineCount(cells);
    int done = 0;
    while (done < total) {
      int fit = int((b.bottom() - b.y() - 2 * padY) / cellLine + 1e-6);
      if (fit < total - done && rowsOnPage) {
        // The row goes whole to the next page when it fits there.
        continuePage();
        rowsOnPage = false;
        continue;
      }
      if (fit < 1) {
        continuePage();
        rowsOnPage = false;
        fit = std::max(1, int((b.bottom() - b.y() - 2 * padY) / cellLine + 1e-6));
      }
      // A row taller than a whole page goes on over the next pages.
      const int count = std::min(fit, total - done);
      putRow(cells, false, done, count);
      done += count;
      rowsOnPage = true;
      if (done < total) {
        continuePage();
        rowsOnPage = false;
      }
    }
  }
}

// ---- The check of detuning and sensitivity ---------------------------------------

// The advances of single letters of the print fonts, kept, to tell cheaply
// that a text is well inside a width: the sum of its letters' advances with
// a margin for kerning. Texts with other letters, or near the width, are
// left to the shaping.
class LetterAdvances {
 public:
  explicit LetterAdvances(QPaintDevice* device) : device_(device) {}
  bool Fits(const QFont& f, const QString& t, double width) {
    Table* table = nullptr;
    for (Table& e : tables_)
      if (e.font == f) table = &e;
    if (!table) {
      tables_.push_back(Table{f, std::vector<double>(kLetters, -1.0)});
      table = &tables_.back();
    }
    double sum = 0;
    for (QChar ch : t) {
      const char16_t u = ch.unicode();
      if (u >= kLetters || u == u'\n') return false;
      double& a = table->advance[u];
      if (a < 0) a = FontMetrics(f, device_).horizontalAdvance(ch);
      sum += a;
    }
    return sum * 1.03 + 0.5 <= width;
  }

 private:
  static constexpr char16_t kLetters = 0x500;  // Latin and Cyrillic
  struct Table {
    QFont font;
    std::vector<double> advance;
  };
  QPaintDevice* device_;
  std::vector<Table> tables_;
};

// A table flowed over pages: a title, then the header row on top of every
// page the table spans. A row that does not fit goes whole to the next page.
class TableFlow {
 public:
  TableFlow(PageBuilder& b, std::vector<Column> cols, QString pageTitle, QString title,
            const QFont& cellFont = PageBuilder::CellFont())
      : b_(b),
        m_(b.metrics()),
        cols_(std::move(cols)),
        pageTitle_(std::move(pageTitle)),
        title_(std::move(title)),
        cellFont_(cellFont),
        padX_(0.8 * m_.mm),
        padY_(0.5 * m_.mm) {
    x_.assign(cols_.size() + 1, 0.0);
    for (std::size_t c = 0; c < cols_.size(); ++c)
      x_[c + 1] = x_[c] + cols_[c].share * m_.width;
    QStringList texts;
    for (const Column& c : cols_) texts << c.title;
    head_ = wrap(texts, PageBuilder::HeaderCellFont());
  }

  // The title and the header row, on a new page when they do not fit with a
  // row or two under them.
  void start() {
    const double titleH = b_.textHeight(title_, PageBuilder::SubtitleFont()) + m_.mm;
    if (!b_.fits(titleH + height(head_, PageBuilder::HeaderCellFont()) +
                 2 * m_.lineHeight(cellFont_) + 2 * padY_))
      b_.newPage(pageTitle_ + QStringLiteral(" (продолжение)"));
    b_.text(title_, PageBuilder::SubtitleFont(), Qt::AlignLeft);
    b_.skip(m_.mm);
    put(head_, true);
  }
  // The column lines of the part of the table on the current page.
  ~TableFlow() { closeSegment(); }

  // `shaded`: bit c set puts cell c on a grey ground.
  void row(const QStringList& texts, unsigned shaded = 0) {
    const std::vector<QStringList> cells = wrap(texts, cellFont_);
    if (!b_.fits(height(cells, cellFont_))) {
      closeSegment();
      b_.newPage(pageTitle_ + QStringLiteral(" (продолжение)"));
      b_.text(title_ + QStringLiteral(" (продолжение)"), PageBuilder::SubtitleFont(),
              Qt::AlignLeft);
      b_.skip(m_.mm);
      put(head_, true);
    }
    put(cells, false, shaded);
  }

 private:
  std::vector<QStringList> wrap(const QStringList& texts, const QFont& f) const {
    std::vector<QStringList> cells;
    cells.reserve(cols_.size());
    for (std::size_t c = 0; c < cols_.size(); ++c) {
      const double w = std::max(1.0, x_[c + 1] - x_[c] - 2 * padX_);
      const QString t = texts.value(int(c));
      // A check table has hundreds of thousands of short cells: those far
      // enough inside their width by the sum of their letters need no
      // shaping to know they fit.
      if (t.isEmpty())
        cells.emplace_back();
      else if (advances_.Fits(f, t, w))
        cells.push_back(QStringList{t});
      else
        cells.push_back(WrapText(t, f, m_.device, w, w));
    }
    return cells;
  }
  double height(const std::vector<QStringList>& cells, const QFont& f) const {
    qsizetype n = 1;
    for (const QStringList& c : cells) n = std::max(n, c.size());
    return double(n) * m_.lineHeight(f) + 2 * padY_;
  }
  // The table is ruled by lines, one under each row and one at each column
  // edge per page, not by a frame per cell: a check table has a million.
  void rule(double x0, double y0, double x1, double y1) {
    PrintItem it;
    it.kind = PrintItem::Rule;
    it.rect = QRectF(QPointF(x0, y0), QPointF(x1, y1));
    b_.page().items.push_back(std::move(it));
  }
  void closeSegment() {
    if (segTop_ < 0) return;
    if (!b_.counting())
      for (double x : x_) rule(x, segTop_, x, b_.y());
    segTop_ = -1;
  }
  void put(const std::vector<QStringList>& cells, bool header, unsigned shaded = 0) {
    const QFont& f = header ? PageBuilder::HeaderCellFont() : cellFont_;
    const double h = height(cells, f);
    if (segTop_ < 0) {
      segTop_ = b_.y();
      if (!b_.counting()) rule(x_.front(), segTop_, x_.back(), segTop_);
    }
    for (std::size_t c = 0; c < cols_.size() && !b_.counting(); ++c) {
      PrintItem it;
      it.kind = header ? PrintItem::HeaderCell : PrintItem::Cell;
      it.rect = QRectF(x_[c], b_.y(), x_[c + 1] - x_[c], h);
      it.lines = cells[c];
      it.font = f;
      it.align = header ? int(Qt::AlignHCenter | Qt::AlignTop) : cols_[c].align;
      it.padX = padX_;
      it.padY = padY_;
      it.shaded = (shaded >> c) & 1u;
      it.border = false;
      b_.page().items.push_back(std::move(it));
    }
    b_.skip(h);
    if (!b_.counting()) rule(x_.front(), b_.y(), x_.back(), b_.y());
  }

  PageBuilder& b_;
  const PageMetrics& m_;
  std::vector<Column> cols_;
  QString pageTitle_, title_;
  QFont cellFont_;
  double padX_, padY_;
  std::vector<double> x_;
  std::vector<QStringList> head_;
  double segTop_ = -1;  // top of the table on the current page; -1: none yet
  mutable LetterAdvances advances_{m_.device};
};

const QString kProverkaTitle = QStringLiteral("Проверка отстройки и чувствительности");
constexpr int kNum = Qt::AlignRight | Qt::AlignTop;
constexpr int kLeft = Qt::AlignLeft | Qt::AlignTop;

// The verdict of one rule over a stage: the word and how many cells failed
// of those tested; a dash when no point of that rule was tested.
QString SummaryText(const QString& verdict, int failed, int tested) {
  if (tested == 0) return QStringLiteral("—");
  if (failed == 0) return verdict + QStringLiteral(", проверено: ") + QString::number(tested);
  return verdict + QStringLiteral(", не прошли: ") + QString::number(failed) +
         QStringLiteral(" из ") + QString::number(tested);
}

// One row per stage: its verdicts on detuning and on sensitivity.
void LayoutProverkaStages(PageBuilder& b, const CheckResult& res) {
  TableFlow t(b,
              {{QStringLiteral("Ступень"), 0.08, kLeft},
               {QStringLiteral("Защита, ступень"), 0.22, kLeft},
               {QStringLiteral("Отстройка"), 0.35, kLeft},
               {QStringLiteral("Чувствительность"), 0.35, kLeft}},
              kProverkaTitle, QStringLiteral("Итоги по ступеням"));
  t.start();
  for (std::size_t s = 0; s < res.stages.size(); ++s) {
    const CheckStage& st = res.stages[s];
    const CheckSummary& sum = res.perStage[s];
    if (!st.built) {
      t.row({st.number, st.name, QStringLiteral("не построена"), QStringLiteral("не построена")});
      continue;
    }
    t.row({st.number, st.name, SummaryText(sum.DetuneText(), sum.detuneFailed, sum.detuneTested),
           SummaryText(sum.SensText(), sum.sensFailed, sum.sensTested)});
  }
}

// One row per list with points: its points, the cells tested and failed.
void LayoutProverkaLists(PageBuilder& b, const CheckResult& res, std::uint8_t flagAT) {
  std::vector<int> points(ZamerKindCount, 0);
  for (const CheckPoint& p : res.points) ++points[std::size_t(p.kind)];
  b.skip(3 * b.metrics().mm);
  TableFlow t(b,
              {{QStringLiteral("Список"), 0.46, kLeft},
               {QStringLiteral("Замеров"), 0.18, kNum},
               {QStringLiteral("Проверено ячеек"), 0.18, kNum},
               {QStringLiteral("Не прошли"), 0.18, kNum}},
              kProverkaTitle, QStringLiteral("Итоги по спискам"));
  t.start();
  for (int kind = 0; kind < ZamerKindCount; ++kind) {
    if (points[std::size_t(kind)] == 0) continue;
    const CheckSummary& sum = res.perList[std::size_t(kind)];
    const bool detune = RuleOf(kind) == CheckRule::Detune;
    t.row({ZamerListTitle(kind, flagAT), QString::number(points[std::size_t(kind)]),
           QString::number(detune ? sum.detuneTested : sum.sensTested),
           QString::number(detune ? sum.detuneFailed : sum.sensFailed)});
  }
}

// The failing cells a stage lists at most, the worst first; the rest are
// counted. A model whose points lie all over the plane fails in hundreds of
// thousands of cells, which no one files; every cell is there under
// "TProverkaAll".
constexpr std::size_t kFailingPerStage = 10;

// The cells that fail, stage by stage, each with its margin.
void LayoutProverkaFailing(PageBuilder& b, const CheckResult& res) {
  const QString title = QStringLiteral("Ячейки, не прошедшие проверку");
  b.skip(3 * b.metrics().mm);
  int failing = 0;
  for (const CheckSummary& s : res.perStage) failing += s.detuneFailed + s.sensFailed;
  if (failing == 0) {
    const double need = b.textHeight(title, PageBuilder::SubtitleFont()) +
                        2 * b.metrics().lineHeight(PageBuilder::TextFont());
    if (!b.fits(need)) b.newPage(kProverkaTitle + QStringLiteral(" (продолжение)"));
    b.text(title, PageBuilder::SubtitleFont(), Qt::AlignLeft);
    b.skip(b.metrics().mm);
    b.text(QStringLiteral("Все проверенные ячейки прошли проверку."), PageBuilder::TextFont(),
           Qt::AlignLeft);
    return;
  }
  TableFlow t(b,
              {{QStringLiteral("Ступень"), 0.10, kLeft},
               {QStringLiteral("Замер"), 0.10, kLeft},
               {QStringLiteral("R, Ом"), 0.12, kNum},
               {QStringLiteral("X, Ом"), 0.12, kNum},
               {QStringLiteral("Результат"), 0.56, kLeft}},
              kProverkaTitle, title);
  t.start();
  std::vector<std::size_t> rows;
  for (std::size_t s = 0; s < res.stages.size(); ++s) {
    rows.clear();
    for (std::size_t r = 0; r < res.points.size(); ++r)
      if (res.Cell(r, s).verdict == CheckVerdict::Fail) rows.push_back(r);
    if (rows.empty()) continue;
    // The worst first; equal margins in the order of the listing.
    const std::size_t shown = std::min(rows.size(), kFailingPerStage);
    std::partial_sort(rows.begin(), rows.begin() + std::ptrdiff_t(shown), rows.end(),
                      [&](std::size_t a, std::size_t c) {
                        const double ma = res.Cell(a, s).margin, mc = res.Cell(c, s).margin;
                        return ma != mc ? ma < mc : a < c;
                      });
    for (std::size_t k = 0; k < shown; ++k) {
      const std::size_t r = rows[k];
      const CheckPoint& p = res.points[r];
      t.row({res.stages[s].number, p.label, FormatValue2(float(p.R)), FormatValue2(float(p.X)),
             CheckCellText(res.Cell(r, s), res.Coef(r, s), p.rule)});
    }
    if (rows.size() > shown)
      t.row({res.stages[s].number, QString(), QString(), QString(),
             QStringLiteral("и ещё %1 (все ячейки — в настройке печати "
                            "\"Все ячейки проверки\")")
                 .arg(rows.size() - shown)});
  }
}

// A cell of the whole matrix, short so that a million of them stay
// printable: the margin in ohms; a failing cell is marked "!" (and shaded).
// A cell not assigned to its stage is a dash; the coefficients are in the
// table of failing cells.
QString MatrixCellText(const CheckCell& c) {
  if (c.verdict == CheckVerdict::NotBuilt) return QStringLiteral("не постр.");
  if (c.verdict == CheckVerdict::NotAssigned) return QStringLiteral("—");
  const QString m = CheckNumber(c.margin);
  return c.verdict == CheckVerdict::Fail ? QStringLiteral("! ") + m : m;
}

// Every cell: one row per point, one column per stage (by its number), eight
// stages to a table.
void LayoutProverkaAll(PageBuilder& b, const CheckResult& res) {
  constexpr std::size_t kPerTable = 8;
  b.skip(2 * b.metrics().mm);
  const QString legend = QStringLiteral(
      "Все ячейки проверки. В ячейке — запас, Ом (положительный — проверка пройдена); "
      "не прошедшие проверку ячейки отмечены \"!\" и затенены (их коэффициенты — в "
      "таблице выше), \"не постр.\" — характеристика не построена, \"—\" — ступень для "
      "замера не проверяется.");
  if (!b.fits(b.textHeight(legend, PageBuilder::TextFont()) +
              6 * b.metrics().lineHeight(PageBuilder::SmallCellFont())))
    b.newPage(kProverkaTitle + QStringLiteral(" (продолжение)"));
  b.text(legend, PageBuilder::TextFont(), Qt::AlignLeft);
  for (std::size_t first = 0; first < res.stages.size(); first += kPerTable) {
    const std::size_t last = std::min(res.stages.size(), first + kPerTable);
    std::vector<Column> cols = {{QStringLiteral("Замер"), 0.09, kLeft}};
    for (std::size_t s = first; s < last; ++s)
      cols.push_back({QStringLiteral("Ступень ") + res.stages[s].number, 0.91 / kPerTable, kNum});
    b.skip(3 * b.metrics().mm);
    TableFlow t(b, std::move(cols), kProverkaTitle,
                QStringLiteral("Все ячейки проверки, ступени %1–%2")
                    .arg(res.stages[first].number, res.stages[last - 1].number),
                PageBuilder::SmallCellFont());
    t.start();
    QStringList texts;
    for (std::size_t r = 0; r < res.points.size(); ++r) {
      texts.clear();
      texts << res.points[r].label;
      unsigned shaded = 0;
      for (std::size_t s = first; s < last; ++s) {
        const CheckCell& c = res.Cell(r, s);
        if (c.verdict == CheckVerdict::Fail) shaded |= 1u << (s - first + 1);
        texts << MatrixCellText(c);
      }
      t.row(texts, shaded);
    }
  }
}

// The check of the shown points of every list in use against every stage:
// the summaries per stage and per list, then the failing cells, and every
// cell after them when the print settings ask for it.
void LayoutProverka(PageBuilder& b, const Model& model, const NastrPrintSettings& p) {
  b.newPage(kProverkaTitle);
  const CheckResult res = RunCheck(model);
  if (res.points.empty() || res.stages.empty()) {
    b.text(QStringLiteral("Нет замеров или ступеней для проверки."), PageBuilder::TextFont(),
           Qt::AlignLeft);
    return;
  }
  LayoutProverkaStages(b, res);
  LayoutProverkaLists(b, res, model.FlagAT);
  LayoutProverkaFailing(b, res);
  if (p.TProverkaAll) LayoutProverkaAll(b, res);
}

void LayoutZameri(PageBuilder& b, const Model& model, const NastrPrintSettings& p,
                  const PrintQuantityText& text) {
  const QString title = QStringLiteral("Замеры");
  b.newPage(title);
  if (model.FlagAT == FlagATNone || !model.Zameri.Exist) {
    b.text(QStringLiteral("Элемент не выбран, замеров нет."), PageBuilder::TextFont(),
           Qt::AlignLeft);
    return;
  }
  const KindSelection kinds[] = {
      {model.FlagAT == FlagATATG ? KindNagrATG : KindNagrVL, p.TZNagr},
      {KindSZ, p.TZSZ},
      {KindKZ, p.TZKZ},
      {KindCh, p.TZCh},
      {KindAhK, p.TZAhK},
  };
  bool first = true;
  for (const KindSelection& k : kinds) {
    if (!k.on) continue;
    if (!first) b.skip(3 * b.metrics().mm);
    first = false;
    LayoutZamerKind(b, model, k.kind, title, text);
  }
}

// ---- Painting -------------------------------------------------------------------

// Glyphs of the letters of one print font on one device, kept, so that a
// line of a table is drawn as a run of glyphs at known places instead of
// being shaped again: a protocol may hold a million cells. A line with a
// letter the font lacks is left to the shaping (and its font fallback).
class GlyphLines {
 public:
  // False when the line is not drawn here.
  bool Draw(QPainter& painter, const QFont& font, QPaintDevice* device, QPointF origin,
            const QString& line, int align, double width) {
    Face* face = faceFor(font, device);
    if (!face) return false;
    glyphs_.clear();
    positions_.clear();
    double x = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
      const char16_t u = line[i].unicode();
      if (u >= kLetters) return false;
      Glyph& g = face->glyphs[u];
      if (g.index < 0) {
        quint32 index = 0;
        int n = 1;
        const QChar ch(u);
        if (!face->raw.glyphIndexesForChars(&ch, 1, &index, &n) || n != 1) index = 0;
        g.index = int(index);
        QPointF adv;
        if (index != 0)
          face->raw.advancesForGlyphIndexes(&index, &adv, 1, QRawFont::UseDesignMetrics);
        g.advance = adv.x();
      }
      if (g.index == 0) return false;
      // A space has nothing to draw; only its advance counts.
      if (u != u' ') {
        glyphs_.push_back(quint32(g.index));
        positions_.push_back(QPointF(x, 0));
      }
      x += g.advance;
    }
    if (align & Qt::AlignRight)
      origin.rx() += width - x;
    else if (align & Qt::AlignHCenter)
      origin.rx() += (width - x) / 2;
    QGlyphRun run;
    run.setRawFont(face->raw);
    run.setGlyphIndexes(glyphs_);
    run.setPositions(positions_);
    painter.drawGlyphRun(origin, run);
    return true;
  }

 private:
  static constexpr char16_t kLetters = 0x2100;  // up to the dashes and the ellipsis
  struct Glyph {
    int index = -1;
    double advance = 0;
  };
  struct Face {
    QFont font;
    QPaintDevice* device;
    int dpi;
    QRawFont raw;
    std::vector<Glyph> glyphs;
  };
  Face* faceFor(const QFont& font, QPaintDevice* device) {
    const int dpi = device->logicalDpiY();
    for (Face& f : faces_)
      if (f.device == device && f.dpi == dpi && f.font == font)
        return f.raw.isValid() ? &f : nullptr;
    if (faces_.size() > 16) faces_.clear();
    QRawFont raw = QRawFont::fromFont(font);
    if (raw.isValid()) raw.setPixelSize(font.pointSizeF() * dpi / 72.0);
    faces_.push_back(Face{font, device, dpi, raw, std::vector<Glyph>(kLetters)});
    return raw.isValid() ? &faces_.back() : nullptr;
  }
  std::deque<Face> faces_;
  QList<quint32> glyphs_;
  QList<QPointF> positions_;
};

void PaintItem(QPainter& painter, const PrintItem& it, QPaintDevice* device,
               GlyphLines& glyphs) {
  if (it.kind == PrintItem::Rule) {
    painter.drawLine(it.rect.topLeft(), it.rect.bottomRight());
    return;
  }
  if (it.kind == PrintItem::HeaderCell || it.shaded) {
    // Inside the table's rules, which are drawn before the next row.
    const double e = it.border ? 0.0 : device->logicalDpiX() / 254.0;  // 0.1 mm
    painter.fillRect(it.rect.adjusted(e, e, -e, -e), QColor(230, 230, 230));
  }
  if ((it.kind == PrintItem::Cell || it.kind == PrintItem::HeaderCell) && it.border)
    painter.drawRect(it.rect);
  if (it.lines.isEmpty()) return;
  // A change of font costs the PDF writer; table cells mostly share one.
  if (!(painter.font() == it.font)) painter.setFont(it.font);
  const QFontMetricsF& fm = FontMetrics(it.font, device);
  const QRectF inner = it.rect.adjusted(it.padX, it.padY, -it.padX, -it.padY);
  const int h = it.align & Qt::AlignHorizontal_Mask;
  double y = inner.top() + fm.ascent();
  for (const QString& line : it.lines) {
    if (!line.isEmpty()) {
      double x = inner.left();
      if (glyphs.Draw(painter, it.font, device, QPointF(x, y), line, h, inner.width())) {
        y += fm.lineSpacing();
        continue;
      }
      if (h & (Qt::AlignRight | Qt::AlignHCenter)) {
        const double w = fm.horizontalAdvance(line);
        x = h & Qt::AlignRight ? inner.right() - w : inner.left() + (inner.width() - w) / 2;
      }
      painter.drawText(QPointF(x, y), line);
    }
    y += fm.lineSpacing();
  }
}

}  // namespace

std::vector<PrintPart> PrintParts(int caller, const NastrPrintSettings& p) {
  std::vector<PrintPart> order = {OwnPart(caller)};
  for (PrintPart part : {PrintPart::Diagram, PrintPart::Hki, PrintPart::Zameri})
    if (part != order.front()) order.push_back(part);
  order.push_back(PrintPart::Proverka);
  std::vector<PrintPart> selected;
  for (PrintPart part : order)
    if (PartSelected(part, p)) selected.push_back(part);
  return selected;
}

TPrintJob::TPrintJob(const Model& model, const DiagramSettings& settings, int caller)
    : model_(model),
      settings_(settings),
      caller_(caller),
      parts_(PrintParts(caller, settings.Print)),
      date_(QDate::currentDate()) {}

QString TPrintJob::NothingToPrintText() {
  return QStringLiteral(
      "В настройках печати ничего не выбрано:\rни диаграмма, ни текст.\r"
      "Выберите, что печатать, в \"Настройки печати...\".");
}

DiagramState TPrintJob::diagramState() const {
  DiagramState st = state_.value_or(DiagramState{});
  // The extent follows the model, as on every showing of the diagram.
  CalcMaxOm(st, model_);
  return st;
}

int TPrintJob::LayoutPages(QPaintDevice& device, int total,
                           const std::function<bool(PrintPage&&, int)>& sink) const {
  if (parts_.empty()) return 0;
  const PageMetrics m(device);
  const QFont hf = PageBuilder::HeaderFont();
  const QFont hb = PrintFont(8, true);
  const double lh = m.lineHeight(hf);
  const QString file = model_.RezFileName.isEmpty()
                           ? QStringLiteral("Файл: не сохранен")
                           : QStringLiteral("Файл: ") + QFileInfo(model_.RezFileName).fileName();
  const QString date = date_.toString(QStringLiteral("dd.MM.yyyy"));
  int number = 0;
  // The header of a page, once the count is known.
  auto header = [&](PrintPage& page) {
    const QString sheet = QStringLiteral("Лист %1 из %2").arg(number).arg(total);
    const double rightW = std::max(m.textWidth(hf, sheet), m.textWidth(hf, date)) + m.mm;
    const double leftW = std::max(1.0, m.width - rightW - m.mm);
    auto item = [&](const QString& t, const QFont& f, double x, double y, double w, int align) {
      PrintItem it;
      it.kind = PrintItem::Text;
      it.rect = QRectF(x, y, w, lh);
      it.lines = WrapText(t, f, &device, w, w, 1);
      it.font = f;
      it.align = align | Qt::AlignTop;
      return it;
    };
    std::vector<PrintItem> head;
    head.push_back(item(QStringLiteral("Ламирон. Протокол уставок и замеров"), hb, 0, 0, leftW,
                        Qt::AlignLeft));
    head.push_back(item(sheet, hf, m.width - rightW, 0, rightW, Qt::AlignRight));
    head.push_back(item(file, hf, 0, lh, leftW, Qt::AlignLeft));
    head.push_back(item(date, hf, m.width - rightW, lh, rightW, Qt::AlignRight));
    PrintItem rule;
    rule.kind = PrintItem::Rule;
    rule.rect = QRectF(0, 2 * lh + 1.0 * m.mm, m.width, 0);
    head.push_back(rule);
    page.items.insert(page.items.begin(), head.begin(), head.end());
  };
  PageBuilder b(
      m,
      [&](PrintPage&& page) {
        ++number;
        if (total > 0) header(page);
        if (!sink(std::move(page), number)) throw StopLayout{};
      },
      total <= 0);
  try {
    for (PrintPart part : parts_) {
      switch (part) {
        case PrintPart::Diagram: {
          b.newPage(QStringLiteral("Диаграмма"));
          if (diagramState().MaxOm <= 0)
            b.text(QStringLiteral("На диаграмме нечего показать: нет построенных характеристик "
                                  "и показанных замеров."),
                   PageBuilder::TextFont(), Qt::AlignLeft);
          PrintPage& p = b.page();
          p.diagram = true;
          p.body = QRectF(0, b.y(), m.width, std::max(0.0, m.height - b.y()));
          // The largest square in the body, a little inside it so that its
          // frame line shows whole.
          const double side = std::max(0.0, std::min(p.body.width(), p.body.height()) - m.mm);
          p.frame = QRectF(p.body.center().x() - side / 2, p.body.center().y() - side / 2, side,
                           side);
          break;
        }
        case PrintPart::Hki: LayoutHki(b, model_); break;
        case PrintPart::Zameri: LayoutZameri(b, model_, settings_.Print, quantityText_); break;
        case PrintPart::Proverka: LayoutProverka(b, model_, settings_.Print); break;
      }
    }
    b.finish();
  } catch (const StopLayout&) {
    return -1;
  }
  return number;
}

int TPrintJob::PageCount(QPaintDevice& device, const PrintProgress& progress) const {
  return LayoutPages(device, 0, [&](PrintPage&&, int number) {
    return !progress || progress(number, 0);
  });
}

std::vector<PrintPage> TPrintJob::Layout(QPaintDevice& device) const {
  const int total = PageCount(device);
  std::vector<PrintPage> pages;
  if (total <= 0) return pages;
  pages.reserve(std::size_t(total));
  LayoutPages(device, total, [&](PrintPage&& page, int) {
    pages.push_back(std::move(page));
    return true;
  });
  return pages;
}

struct TPrintJob::PaintCache {
  GlyphLines glyphs;
};

void TPrintJob::paintPage(QPainter& painter, QPagedPaintDevice& device, const PrintPage& page,
                          Messages* messages, PaintCache& cache) const {
  painter.save();
  painter.setPen(QPen(Qt::black, 0));
  painter.setBrush(Qt::NoBrush);
  if (page.diagram && page.frame.height() > 0 && page.frame.width() > 0) {
    painter.save();
    // Everything of the diagram, its K зам. circles and vectors too, stays
    // inside its frame, whatever their size.
    painter.setClipRect(page.frame);
    // The canvas puts the origin at the device's centre; move it to the
    // centre of the frame.
    const QPointF shift = page.frame.center() - QPointF(device.width() / 2, device.height() / 2);
    painter.translate(shift);
    const double unitsPerHundredth = device.logicalDpiX() / 2540.0;
    const int radius = int(0.45 * page.frame.width() / unitsPerHundredth);
    DiagramState st = diagramState();
    PrintDiagramPage(painter, st, model_, settings_, messages, std::max(1, radius));
    painter.restore();
    painter.drawRect(page.frame);
  }
  for (const PrintItem& it : page.items) PaintItem(painter, it, &device, cache.glyphs);
  painter.restore();
}

PrintOutcome TPrintJob::Paint(QPainter& painter, QPagedPaintDevice& device, Messages* messages,
                              int from, int to, const PrintProgress& progress) const {
  PrintOutcome out;
  const int n = PageCount(device, progress);
  if (n < 0) {
    out.cancelled = true;
    return out;
  }
  out.pages = n;
  const int first = std::max(1, from);
  const int last = to <= 0 ? n : std::min(to, n);
  if (first > last) return out;
  bool failed = false;
  PaintCache cache;
  const int stopped = LayoutPages(device, n, [&](PrintPage&& page, int number) {
    if (number < first) return true;
    if (number > last) return false;
    if (out.painted > 0 && !device.newPage()) {
      failed = true;
      return false;
    }
    paintPage(painter, device, page, messages, cache);
    ++out.painted;
    if (progress && !progress(out.painted, last - first + 1)) {
      out.cancelled = true;
      return false;
    }
    return number < last;
  });
  (void)stopped;
  out.ok = !failed && !out.cancelled && out.painted > 0;
  return out;
}

PrintOutcome TPrintJob::Run(QPagedPaintDevice& device, Messages* messages, int from, int to,
                            const PrintProgress& progress) const {
  if (parts_.empty()) return {};
  QPainter painter;
  if (!painter.begin(&device)) return {};
  PrintOutcome out = Paint(painter, device, messages, from, to, progress);
  const bool ended = painter.end();
  out.ok = out.ok && ended;
  return out;
}

QStringList WrapText(const QString& text, const QFont& font, QPaintDevice* device,
                     double firstWidth, double width, int maxLines) {
  QStringList out;
  if (text.isEmpty()) return out;
  const QFontMetricsF& fm = FontMetrics(font, device);
  // Most cells fit on one line.
  if (!text.contains(QLatin1Char('\n')) && fm.horizontalAdvance(text) <= firstWidth)
    return {text};
  const QString ellipsis = QStringLiteral("…");
  bool cut = false;
  const QStringList paragraphs = text.split(QLatin1Char('\n'));
  for (const QString& para : paragraphs) {
    if (maxLines > 0 && out.size() >= maxLines) {
      cut = true;
      break;
    }
    QString line;
    auto lineWidth = [&] { return out.isEmpty() ? firstWidth : width; };
    auto flush = [&] {
      out << line;
      line.clear();
    };
    const QStringList words = para.split(QLatin1Char(' '));
    for (int wi = 0; wi < words.size(); ++wi) {
      QString word = words[wi];
      const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
      if (fm.horizontalAdvance(candidate) <= lineWidth() || (line.isEmpty() && word.isEmpty())) {
        line = candidate;
        continue;
      }
      if (!line.isEmpty()) {
        flush();
        if (maxLines > 0 && out.size() >= maxLines) {
          cut = true;
          break;
        }
      }
      // A word longer than a line is broken inside.
      while (fm.horizontalAdvance(word) > lineWidth() && word.size() > 1) {
        int k = 1;
        while (k < word.size() && fm.horizontalAdvance(word.left(k + 1)) <= lineWidth()) ++k;
        line = word.left(k);
        word = word.mid(k);
        flush();
        if (maxLines > 0 && out.size() >= maxLines) {
          cut = true;
          break;
        }
      }
      if (cut) break;
      line = word;
    }
    if (cut) break;
    out << line;
  }
  if (maxLines > 0 && out.size() > maxLines) {
    out = out.mid(0, maxLines);
    cut = true;
  }
  if (cut && !out.isEmpty()) {
    QString& last = out.last();
    const double w = out.size() == 1 ? firstWidth : width;
    while (!last.isEmpty() && fm.horizontalAdvance(last + ellipsis) > w) last.chop(1);
    last += ellipsis;
  }
  return out;
}
