#include "diagram/printjob.h"

#include "check/proverka.h"

#include <QFileInfo>
#include <QFontMetricsF>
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

// Sizes of one device, in its units.
struct PageMetrics {
  double width = 0, height = 0;  // paintable area
  double mm = 1;                 // device units per millimetre
  QPaintDevice* device = nullptr;

  explicit PageMetrics(QPaintDevice& d)
      : width(d.width()), height(d.height()), mm(d.logicalDpiY() / 25.4), device(&d) {}
  double lineHeight(const QFont& f) const { return QFontMetricsF(f, device).lineSpacing(); }
  double textWidth(const QFont& f, const QString& t) const {
    return QFontMetricsF(f, device).horizontalAdvance(t);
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

class PageBuilder {
 public:
  PageBuilder(const PageMetrics& m, std::vector<PrintPage>& pages) : m_(m), pages_(pages) {
    headerHeight_ = 2 * m_.lineHeight(HeaderFont()) + 2.5 * m_.mm;
  }

  static QFont HeaderFont() { return PrintFont(8); }
  static QFont TitleFont() { return PrintFont(12, true); }
  static QFont SubtitleFont() { return PrintFont(10, true); }
  static QFont TextFont() { return PrintFont(9); }
  static QFont BoldTextFont() { return PrintFont(9, true); }
  static QFont CellFont() { return PrintFont(8); }
  static QFont HeaderCellFont() { return PrintFont(8, true); }

  // A new page; its body starts below the header, then `title`.
  void newPage(const QString& title) {
    PrintPage p;
    p.body = QRectF(0, headerHeight_ + 2 * m_.mm, m_.width,
                    std::max(0.0, m_.height - headerHeight_ - 2 * m_.mm));
    pages_.push_back(std::move(p));
    y_ = pages_.back().body.top();
    if (!title.isEmpty()) {
      text(title, TitleFont(), Qt::AlignLeft);
      y_ += 1.5 * m_.mm;
    }
  }
  PrintPage& page() { return pages_.back(); }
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
  std::vector<PrintPage>& pages_;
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

  QString subtitle = ZamerKindTitle(kind);
  const float kzam = zl.ZamerListParams[std::size_t(kind)].Kzam;
  if (kzam > 1.2e-4f && !IsEmptyValue(kzam))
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

// The check of detuning and sensitivity for the points of the printed
// kinds: one row per point, one column per stage (by its number), four
// stages to a table so that the cells stay readable.
void LayoutProverka(PageBuilder& b, const Model& model, const std::vector<int>& kinds,
                    const QString& pageTitle) {
  const PageMetrics& m = b.metrics();
  const CheckResult res = RunProverka(model);
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < res.points.size(); ++i)
    if (std::find(kinds.begin(), kinds.end(), res.points[i].kind) != kinds.end()) rows.push_back(i);
  const QString subtitle = QStringLiteral("Проверка отстройки и чувствительности");
  const QFont cellFont = PageBuilder::CellFont();
  const QFont headFont = PageBuilder::HeaderCellFont();
  const double padX = 0.8 * m.mm, padY = 0.5 * m.mm;
  if (!b.fits(b.textHeight(subtitle, PageBuilder::SubtitleFont()) + 4 * m.lineHeight(cellFont)))
    b.newPage(pageTitle + QStringLiteral(" (продолжение)"));
  b.text(subtitle, PageBuilder::SubtitleFont(), Qt::AlignLeft);
  b.skip(m.mm);
  if (rows.empty() || res.stages.empty()) {
    b.text(QStringLiteral("Нет замеров или ступеней для проверки."), PageBuilder::TextFont(), Qt::AlignLeft);
    return;
  }
  const int num = Qt::AlignRight | Qt::AlignTop, left = Qt::AlignLeft | Qt::AlignTop;
  constexpr std::size_t kPerTable = 4;
  for (std::size_t first = 0; first < res.stages.size(); first += kPerTable) {
    const std::size_t last = std::min(res.stages.size(), first + kPerTable);
    std::vector<Column> cols = {{QStringLiteral("Замер"), 0.10, left},
                                {QStringLiteral("R, Ом"), 0.10, num},
                                {QStringLiteral("X, Ом"), 0.10, num}};
    for (std::size_t s = first; s < last; ++s)
      cols.push_back({QStringLiteral("Ступень ") + res.stages[s].number, 0.70 / kPerTable, left});
    std::vector<double> x(cols.size() + 1, 0.0);
    for (std::size_t c = 0; c < cols.size(); ++c) x[c + 1] = x[c] + cols[c].share * m.width;
    auto wrap = [&](const QStringList& texts, const QFont& f) {
      std::vector<QStringList> cells;
      for (std::size_t c = 0; c < cols.size(); ++c) {
        const double w = std::max(1.0, x[c + 1] - x[c] - 2 * padX);
        cells.push_back(WrapText(texts.value(int(c)), f, m.device, w, w));
      }
      return cells;
    };
    auto height = [&](const std::vector<QStringList>& cells, const QFont& f) {
      qsizetype n = 1;
      for (const QStringList& c : cells) n = std::max(n, c.size());
      return double(n) * m.lineHeight(f) + 2 * padY;
    };
    auto put = [&](const std::vector<QStringList>& cells, bool header) {
      const QFont& f = header ? headFont : cellFont;
      const double h = height(cells, f);
      for (std::size_t c = 0; c < cols.size(); ++c) {
        PrintItem it;
        it.kind = header ? PrintItem::HeaderCell : PrintItem::Cell;
        it.rect = QRectF(x[c], b.y(), x[c + 1] - x[c], h);
        it.lines = cells[c];
        it.font = f;
        it.align = header ? int(Qt::AlignHCenter | Qt::AlignTop) : cols[c].align;
        it.padX = padX;
        it.padY = padY;
        b.page().items.push_back(std::move(it));
      }
      b.skip(h);
    };
    QStringList headTexts;
    for (const Column& c : cols) headTexts << c.title;
    const std::vector<QStringList> head = wrap(headTexts, headFont);
    if (first > 0) b.skip(2 * m.mm);
    bool started = false;
    for (std::size_t r : rows) {
      const CheckPoint& p = res.points[r];
      QStringList t = {p.label, FormatValue2(float(p.R)), FormatValue2(float(p.X))};
      for (std::size_t s = first; s < last; ++s)
        t << CheckCellText(res.Cell(r, s), res.Coef(r, s), p.rule);
      const std::vector<QStringList> cells = wrap(t, cellFont);
      const double need = height(cells, cellFont) + (started ? 0 : height(head, headFont));
      if (!b.fits(need)) {
        b.newPage(pageTitle + QStringLiteral(" (продолжение)"));
        b.text(subtitle + QStringLiteral(" (продолжение)"), PageBuilder::SubtitleFont(), Qt::AlignLeft);
        b.skip(m.mm);
        started = false;
      }
      if (!started) put(head, true);
      started = true;
      put(cells, false);
    }
  }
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
  if (p.TProverka) {
    std::vector<int> shown;
    for (const KindSelection& k : kinds)
      if (k.on) shown.push_back(k.kind);
    b.skip(3 * b.metrics().mm);
    LayoutProverka(b, model, shown, title);
  }
}

// ---- Painting -------------------------------------------------------------------

void PaintItem(QPainter& painter, const PrintItem& it, QPaintDevice* device) {
  if (it.kind == PrintItem::Rule) {
    painter.drawLine(it.rect.topLeft(), it.rect.topRight());
    return;
  }
  if (it.kind == PrintItem::HeaderCell) painter.fillRect(it.rect, QColor(230, 230, 230));
  if (it.kind == PrintItem::Cell || it.kind == PrintItem::HeaderCell) painter.drawRect(it.rect);
  QFont f = it.font;
  painter.setFont(f);
  const QFontMetricsF fm(f, device);
  const QRectF inner = it.rect.adjusted(it.padX, it.padY, -it.padX, -it.padY);
  double y = inner.top();
  for (const QString& line : it.lines) {
    QRectF r(inner.left(), y, inner.width(), fm.lineSpacing());
    painter.drawText(r, (it.align & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextSingleLine,
                     line);
    y += fm.lineSpacing();
  }
}

}  // namespace

std::vector<PrintPart> PrintParts(int caller, const NastrPrintSettings& p) {
  std::vector<PrintPart> order = {OwnPart(caller)};
  for (PrintPart part : {PrintPart::Diagram, PrintPart::Hki, PrintPart::Zameri})
    if (part != order.front()) order.push_back(part);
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

std::vector<PrintPage> TPrintJob::Layout(QPaintDevice& device) const {
  std::vector<PrintPage> pages;
  if (parts_.empty()) return pages;
  const PageMetrics m(device);
  PageBuilder b(m, pages);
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
        break;
      }
      case PrintPart::Hki: LayoutHki(b, model_); break;
      case PrintPart::Zameri: LayoutZameri(b, model_, settings_.Print, quantityText_); break;
    }
  }

  // Headers, now that the count is known.
  const QFont hf = PageBuilder::HeaderFont();
  const QFont hb = PrintFont(8, true);
  const double lh = m.lineHeight(hf);
  const QString file = model_.RezFileName.isEmpty()
                           ? QStringLiteral("Файл: не сохранен")
                           : QStringLiteral("Файл: ") + QFileInfo(model_.RezFileName).fileName();
  const QString date = date_.toString(QStringLiteral("dd.MM.yyyy"));
  const int n = int(pages.size());
  for (int i = 0; i < n; ++i) {
    const QString sheet = QStringLiteral("Лист %1 из %2").arg(i + 1).arg(n);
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
    auto& items = pages[std::size_t(i)].items;
    items.insert(items.begin(), head.begin(), head.end());
  }
  return pages;
}

int TPrintJob::Paint(QPainter& painter, QPagedPaintDevice& device, Messages* messages, int from,
                     int to) const {
  const std::vector<PrintPage> pages = Layout(device);
  const int n = int(pages.size());
  const int first = std::max(1, from);
  const int last = to <= 0 ? n : std::min(to, n);
  int painted = 0;
  for (int i = first; i <= last; ++i) {
    if (painted > 0 && !device.newPage()) break;
    const PrintPage& page = pages[std::size_t(i - 1)];
    painter.save();
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    if (page.diagram && page.body.height() > 0 && page.body.width() > 0) {
      painter.save();
      painter.setClipRect(page.body);
      // The canvas puts the origin at the device's centre; move it to the
      // centre of the body.
      const QPointF shift = page.body.center() - QPointF(device.width() / 2, device.height() / 2);
      painter.translate(shift);
      const double unitsPerHundredth = device.logicalDpiX() / 2540.0;
      const int radius =
          int(0.45 * std::min(page.body.width(), page.body.height()) / unitsPerHundredth);
      DiagramState st = diagramState();
      PrintDiagramPage(painter, st, model_, settings_, messages, std::max(1, radius));
      painter.restore();
    }
    for (const PrintItem& it : page.items) PaintItem(painter, it, &device);
    painter.restore();
    ++painted;
  }
  return painted;
}

bool TPrintJob::Print(QPagedPaintDevice& device, Messages* messages, int from, int to) const {
  if (parts_.empty()) return false;
  QPainter painter;
  if (!painter.begin(&device)) return false;
  const int n = Paint(painter, device, messages, from, to);
  const bool ended = painter.end();
  return ended && n > 0;
}

QStringList WrapText(const QString& text, const QFont& font, QPaintDevice* device,
                     double firstWidth, double width, int maxLines) {
  QStringList out;
  if (text.isEmpty()) return out;
  const QFontMetricsF fm(font, device);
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
