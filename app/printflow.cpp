#include "app/printflow.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaMethod>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QStandardPaths>
#include <QWidget>

#include "core/messages.h"
#include "diagram/printjob.h"
#include "model/model.h"
#include "ui/dialogs.h"
#include "ui/zamertable.h"

namespace {

// Margins of a page when nothing else was chosen: room for binding on the left.
QPageLayout DefaultLayout() {
  return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 10, 10, 10),
                     QPageLayout::Millimeter);
}

// Adapter from a window's signals to the flow; a child of the window.
class PrintCommands : public QObject {
  Q_OBJECT
 public:
  PrintCommands(QWidget* window, TPrintFlow& flow, int caller)
      : QObject(window), window_(window), flow_(flow), caller_(caller) {}

 public Q_SLOTS:
  void print() { flow_.Print(caller_, window_); }
  void preview() { flow_.Preview(caller_, window_); }
  void pdf() { flow_.ExportPdf(caller_, window_); }

 private:
  QWidget* window_;
  TPrintFlow& flow_;
  int caller_;
};

}  // namespace

TPrintFlow::TPrintFlow(const Model& model, const DiagramSettings& settings, Messages& messages,
                       Dialogs& dialogs)
    : model_(model), settings_(settings), messages_(messages), dialogs_(dialogs) {}

TPrintFlow::~TPrintFlow() = default;

QString TPrintFlow::PdfFailedText(const QString& fileName) {
  return QStringLiteral("Не удалось записать файл ") + fileName + QLatin1Char('.');
}

QString TPrintFlow::PrintFailedText(const QString& printerName) {
  return printerName.isEmpty() ? QStringLiteral("Печать не удалась.")
                               : QStringLiteral("Печать на принтер ") + printerName +
                                     QStringLiteral(" не удалась.");
}

QString TPrintFlow::RangeOutsideText(int sheets) {
  return QStringLiteral("Листов в протоколе: %1.\rВыбранных для печати листов в нём нет.")
      .arg(sheets);
}

QPrinter& TPrintFlow::Printer() {
  if (!printer_) {
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setPageLayout(DefaultLayout());
    printer_->setDocName(QStringLiteral("Ламирон"));
  }
  return *printer_;
}

// The quantities of a point in the columns of its input table under the
// model's load form and scheme: what the engineer typed, and not the values
// a record keeps from another scheme.
static QString TableQuantities(const Model& model, int kind, const TZamer& z) {
  const ColumnMap* map =
      ColumnMapFor(kind, model.Zameri.FlagNagrVid, model.Zameri.FlagSum);
  if (!map) return QString();
  QStringList parts;
  for (const ZamerColumn& c : map->quantities) {
    using F = ZamerField;
    // R, X, Z, F and t have columns of their own.
    if (c.field == F::None || c.field == F::R || c.field == F::X || c.field == F::Z ||
        c.field == F::Fz || c.field == F::T)
      continue;
    const float* v = ZamerFieldPtr(const_cast<TZamer&>(z), kind, c.field);
    if (v && !IsEmptyValue(*v)) parts << c.header + QLatin1Char('=') + FormatValue2(*v);
  }
  return parts.join(QStringLiteral("  "));
}

std::unique_ptr<TPrintJob> TPrintFlow::makeJob(int caller) const {
  auto job = std::make_unique<TPrintJob>(model_, settings_, caller);
  const Model& model = model_;
  job->SetQuantityText(
      [&model](int kind, const TZamer& z) { return TableQuantities(model, kind, z); });
  if (diagramState_)
    if (const DiagramState* st = diagramState_()) job->SetDiagramState(*st);
  return job;
}

bool TPrintFlow::Print(int caller, QWidget* parent) {
  const auto job = makeJob(caller);
  if (job->IsEmpty()) {
    messages_.information(TPrintJob::NothingToPrintText());
    return false;
  }
  QPrinter& printer = Printer();
  printer.setFromTo(0, 0);
  if (!dialogs_.print(parent, printer)) return false;
  int from = 0, to = 0;
  if (printer.printRange() == QPrinter::PageRange) {
    from = printer.fromPage();
    to = printer.toPage();
  }
  // A range past the last sheet would print nothing (or one blank sheet,
  // over an existing file when printing to one) and report a failure.
  if (from > 0) {
    const int sheets = int(job->Layout(printer).size());
    if (from > sheets) {
      messages_.information(RangeOutsideText(sheets));
      return false;
    }
  }
  if (!job->Print(printer, &messages_, from, to)) {
    messages_.error(printer.outputFormat() == QPrinter::PdfFormat
                        ? PdfFailedText(printer.outputFileName())
                        : PrintFailedText(printer.printerName()));
    return false;
  }
  return true;
}

bool TPrintFlow::Preview(int caller, QWidget* parent) {
  const auto job = makeJob(caller);
  if (job->IsEmpty()) {
    messages_.information(TPrintJob::NothingToPrintText());
    return false;
  }
  bool painted = false;
  dialogs_.preview(parent, Printer(), [&](QPrinter* p) {
    painted = job->Print(*p, &messages_) || painted;
  });
  return painted;
}

QString TPrintFlow::suggestedPdfName() const {
  QString folder = pdfFolder_;
  QString base = QStringLiteral("протокол");
  if (!model_.RezFileName.isEmpty()) {
    const QFileInfo rez(model_.RezFileName);
    base = rez.completeBaseName();
    if (folder.isEmpty()) folder = rez.absolutePath();
  }
  if (folder.isEmpty())
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QDir(folder).filePath(base + QStringLiteral(".pdf"));
}

bool TPrintFlow::ExportPdf(int caller, QWidget* parent) {
  const auto job = makeJob(caller);
  if (job->IsEmpty()) {
    messages_.information(TPrintJob::NothingToPrintText());
    return false;
  }
  const QString file = dialogs_.exportFileName(parent, PdfDialogTitle(), PdfFilter(),
                                               suggestedPdfName(), QStringLiteral("pdf"));
  if (file.isEmpty()) return false;
  pdfFolder_ = QFileInfo(file).absolutePath();
  return writePdf(*job, file, file);
}

bool TPrintFlow::WritePdf(int caller, const QString& outputFile, const QString& targetName) {
  const auto job = makeJob(caller);
  if (job->IsEmpty()) {
    messages_.information(TPrintJob::NothingToPrintText());
    return false;
  }
  return writePdf(*job, outputFile, targetName);
}

bool TPrintFlow::writePdf(const TPrintJob& job, const QString& outputFile, const QString& targetName) {
  QPrinter pdf(QPrinter::HighResolution);
  pdf.setOutputFormat(QPrinter::PdfFormat);
  pdf.setOutputFileName(outputFile);
  // The page the printer is set up for, so that a PDF shows what a print
  // does (the printer itself is not made for this).
  pdf.setPageLayout(printer_ ? printer_->pageLayout() : DefaultLayout());
  pdf.setDocName(QFileInfo(targetName).completeBaseName());
  pdf.setCreator(QStringLiteral("Ламирон"));
  if (!job.Print(pdf, &messages_)) {
    messages_.error(PdfFailedText(targetName));
    return false;
  }
  return true;
}

void ConnectPrintCommands(QWidget* window, TPrintFlow& flow, int caller) {
  if (!window) return;
  auto* commands = new PrintCommands(window, flow, caller);
  const QMetaObject* from = window->metaObject();
  const QMetaObject* to = commands->metaObject();
  // By name: the windows are not known here, only the signals they may have.
  const struct {
    const char* signal;
    const char* slot;
  } hooks[] = {{"printRequested()", "print()"},
               {"previewRequested()", "preview()"},
               {"pdfRequested()", "pdf()"}};
  for (const auto& h : hooks) {
    const int s = from->indexOfSignal(h.signal);
    if (s < 0) continue;
    QObject::connect(window, from->method(s), commands, to->method(to->indexOfSlot(h.slot)));
  }
}

#include "printflow.moc"
