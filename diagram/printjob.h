#pragma once
// The pages of a print, an engineer's protocol: the diagram page, the
// listing of the characteristics with all their settings, and the
// measurement tables. Every page carries a header with the program's title,
// the results file, the date and "Лист n из N". The pages are laid out for
// the paint device they go to (its paintable area and resolution) and
// painted with a QPainter: a printer, a print preview or a PDF writer.

#include <QDate>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "diagram/risettings.h"
#include "diagram/scale.h"

class Model;
class Messages;
class QPagedPaintDevice;
class QPaintDevice;
class QPainter;
class TZamer;

// The measured quantities of a point as the text of its "Величины" cell.
using PrintQuantityText = std::function<QString(int kind, const TZamer& z)>;

// The print-job codes of the three main windows.
enum PrintCaller : int { PrintFromDiagram = 1, PrintFromInput = 2, PrintFromHki = 3 };

enum class PrintPart { Diagram, Hki, Zameri, Proverka };

// The parts the print settings select, in the order of the calling window:
// its own part first (the diagram window the diagram, the input window the
// measurement tables, the characteristics window the characteristics), the
// others after it in the order diagram, characteristics, measurements, and
// the check of detuning and sensitivity last.
// The diagram needs "GRisoonok"; the text parts need "TText" and "THki", or
// "TZameri" with at least one of the kinds "TZNagr" ... "TZAhK"; the check
// needs "TProverka" only and covers the points of every list.
std::vector<PrintPart> PrintParts(int caller, const NastrPrintSettings& p);

// One thing drawn on a page, in device units of the page's paintable area.
// A rule is the line from its rect's top left to its bottom right corner.
struct PrintItem {
  enum Kind { Text, Cell, HeaderCell, Rule };
  Kind kind = Text;
  QRectF rect;
  // The lines of the text, each already fitting the width of the rect (a
  // cell's less its padding); drawn one line height apart from the top.
  QStringList lines;
  QFont font;
  int align = 0;  // Qt::Alignment of the lines
  double padX = 0, padY = 0;
  bool shaded = false;  // a cell on a grey ground (one that failed the check)
  bool border = true;   // a cell drawn with its frame; without, the table rules it
};

struct PrintPage {
  bool diagram = false;  // the diagram fills the body under the header
  QRectF body;           // the area under the header
  // The diagram's frame: the square about the body's centre that the
  // diagram is drawn and cut to.
  QRectF frame;
  std::vector<PrintItem> items;
};

// Reports how far a job has come: `done` pages of `total`; `total` is 0
// while the pages are still being counted. Returning false stops the job.
using PrintProgress = std::function<bool(int done, int total)>;

struct PrintOutcome {
  int pages = 0;           // sheets of the whole protocol (0 when not counted)
  int painted = 0;         // pages painted on the device
  bool cancelled = false;  // stopped by the progress
  bool ok = false;         // painted without a fault and not cancelled
};

class TPrintJob {
 public:
  TPrintJob(const Model& model, const DiagramSettings& settings, int caller);

  // The diagram to print: its extent and comment. Without one the extent is
  // computed from the model and the diagram has no comment.
  void SetDiagramState(const DiagramState& st) { state_ = st; }
  // The date in the page header (today unless set).
  void SetDate(const QDate& date) { date_ = date; }
  // The quantities of a point given by them, in the columns its input table
  // shows; without it every quantity stored in the record is listed.
  void SetQuantityText(PrintQuantityText text) { quantityText_ = std::move(text); }

  int Caller() const { return caller_; }
  const std::vector<PrintPart>& Parts() const { return parts_; }
  // Nothing selected by the print settings: no page at all.
  bool IsEmpty() const { return parts_.empty(); }

  // Lays the pages out for the device one at a time: `sink` gets each page
  // (1-based `number`) as soon as it is complete and returns false to stop.
  // With `total` > 0 the pages carry their headers, "Лист n из total";
  // without, the header's room is kept but left empty (for counting).
  // Returns the number of pages handed over, or -1 when the sink stopped.
  int LayoutPages(QPaintDevice& device, int total,
                  const std::function<bool(PrintPage&& page, int number)>& sink) const;
  // The number of sheets on the device; -1 when `progress` stopped it.
  int PageCount(QPaintDevice& device, const PrintProgress& progress = {}) const;
  // All pages for the device, headers included: for small jobs and tests;
  // a print holds one page at a time.
  std::vector<PrintPage> Layout(QPaintDevice& device) const;

  // Counts the sheets, then lays out and paints the pages `from` to `to`
  // (1-based; 0 for either end: the first or the last page) on `painter`,
  // active on `device`, one page at a time; a new page is begun on the
  // device before every page but the first.
  PrintOutcome Paint(QPainter& painter, QPagedPaintDevice& device, Messages* messages,
                     int from = 0, int to = 0, const PrintProgress& progress = {}) const;
  // Begins a painter on the device, paints and ends it.
  PrintOutcome Run(QPagedPaintDevice& device, Messages* messages, int from = 0, int to = 0,
                   const PrintProgress& progress = {}) const;
  // Run; false when the device could not be painted on, its output failed
  // or nothing was painted.
  bool Print(QPagedPaintDevice& device, Messages* messages, int from = 0, int to = 0) const {
    return Run(device, messages, from, to).ok;
  }

  // Texts of the pages, for the window's messages.
  static QString NothingToPrintText();

 private:
  struct PaintCache;  // what painting keeps from page to page
  DiagramState diagramState() const;
  void paintPage(QPainter& painter, QPagedPaintDevice& device, const PrintPage& page,
                 Messages* messages, PaintCache& cache) const;

  const Model& model_;
  const DiagramSettings& settings_;
  int caller_;
  std::vector<PrintPart> parts_;
  std::optional<DiagramState> state_;
  QDate date_;
  PrintQuantityText quantityText_;
};

// Lines of `text` in `font` on `device`, broken at word boundaries (inside a
// word only when it is longer than a line): the first line at most
// `firstWidth` wide, the others `width`. With `maxLines` > 0 a longer text is
// cut to that many lines, the last one ending with an ellipsis. Line breaks
// in the text start new lines. An empty text gives no line.
QStringList WrapText(const QString& text, const QFont& font, QPaintDevice* device,
                     double firstWidth, double width, int maxLines = 0);
