#include "app/printflow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaMethod>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QProgressDialog>
#include <QSaveFile>
#include <QStandardPaths>
#include <QWidget>
#include <cerrno>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "core/messages.h"
#include "core/safefile.h"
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

// The bytes of a PDF on their way to its temporary file, gathered into
// large writes; every write is checked and the first fault is kept (with
// the system's error number), after which nothing more is written.
class PdfSink : public QIODevice {
 public:
  PdfSink(QSaveFile& file, const PdfWriteStep& step) : file_(file), step_(step) {
    buffer_.reserve(kChunk);
  }
  // Writes what is gathered; false after a fault.
  bool finish() {
    flushBuffer();
    return !failed_;
  }
  int error() const { return errno_; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    if (failed_) return -1;
    buffer_.append(data, size);
    if (buffer_.size() >= kChunk && !flushBuffer()) return -1;
    return size;
  }

 private:
  static constexpr qsizetype kChunk = 64 * 1024;
  bool flushBuffer() {
    if (failed_ || buffer_.isEmpty()) return !failed_;
    errno = 0;
    const qint64 n = step_ ? step_(file_, buffer_.constData(), buffer_.size())
                           : file_.write(buffer_.constData(), buffer_.size());
    if (n != buffer_.size()) {
      failed_ = true;
      // A short write without an error number: the disk is full.
      errno_ = errno ? errno : (n >= 0 ? ENOSPC : EIO);
    }
    buffer_.clear();
    return !failed_;
  }

  QSaveFile& file_;
  const PdfWriteStep& step_;
  QByteArray buffer_;
  bool failed_ = false;
  int errno_ = 0;
};

}  // namespace

PrintProgress ProgressDialogFor(QWidget* parent, const QString& label) {
  // Shared by the copies of the returned function; goes with the last.
  auto dlg = std::make_shared<QProgressDialog>(label, QStringLiteral("Отмена"), 0, 0, parent);
  dlg->setWindowTitle(QStringLiteral("Ламирон"));
  dlg->setWindowModality(Qt::WindowModal);
  dlg->setMinimumDuration(500);
  dlg->setAutoClose(false);
  dlg->setAutoReset(false);
  dlg->setValue(0);
  return [dlg, label](int done, int total) {
    if (total <= 0) {
      // Counting the sheets: a busy bar.
      if (dlg->maximum() != 0) dlg->setRange(0, 0);
      dlg->setLabelText(label + QStringLiteral("\nПодготовка листов: ") + QString::number(done));
      QCoreApplication::processEvents();
    } else {
      if (dlg->maximum() != total) dlg->setRange(0, total);
      dlg->setLabelText(label + QStringLiteral("\nЛист %1 из %2").arg(done).arg(total));
      dlg->setValue(done);
      QCoreApplication::processEvents();
    }
    return !dlg->wasCanceled();
  };
}

bool WritePdfFile(const TPrintJob& job, const QString& fileName, const QPageLayout& layout,
                  int resolution, Messages* messages, QString& error, int from, int to,
                  const PrintProgress& progress, const PdfWriteStep& write, bool* cancelled) {
  error.clear();
  if (cancelled) *cancelled = false;
  auto failure = [&](const QString& reason) {
    error = TPrintFlow::PdfFailedText(fileName, reason);
    return false;
  };
  // What is there decides whether it may be replaced: not a folder, a device
  // or a pipe (a link to a regular file is followed), nor a file its owner
  // made read-only.
  const QFileInfo info(fileName);
  if (info.isDir()) return failure(FolderReason());
  if (info.exists() && !info.isFile()) return failure(NotRegularFileReason());
  if (info.exists() && !info.isWritable()) return failure(FileErrorReason(EACCES));
  QSaveFile file(fileName);
  errno = 0;
  // Unbuffered: every write reaches the system and is checked there, and
  // the commit has nothing left to flush.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    return failure(FileErrorReason(errno ? errno : EACCES));
  PdfSink sink(file, write);
  sink.open(QIODevice::WriteOnly);
  PrintOutcome out;
  {
    QPdfWriter pdf(&sink);
    pdf.setResolution(resolution);
    pdf.setPageLayout(layout);
    pdf.setTitle(info.completeBaseName());
    pdf.setCreator(QStringLiteral("Ламирон"));
    out = job.Run(pdf, messages, from, to, progress);
  }
  const bool written = sink.finish();
  if (out.cancelled) {
    file.cancelWriting();
    if (cancelled) *cancelled = true;
    return false;
  }
  if (!written) {
    file.cancelWriting();
    return failure(FileErrorReason(sink.error()));
  }
  if (!out.ok) {
    file.cancelWriting();
    return failure(FileErrorReason(EIO));
  }
  // The data reach the disk before the name does.
  errno = 0;
  if (::fsync(file.handle()) != 0) {
    const int err = errno ? errno : EIO;
    file.cancelWriting();
    return failure(FileErrorReason(err));
  }
  errno = 0;
  if (!file.commit()) return failure(FileErrorReason(errno ? errno : EIO));
  return true;
}

TPrintFlow::TPrintFlow(const Model& model, const DiagramSettings& settings, Messages& messages,
                       Dialogs& dialogs)
    : model_(model), settings_(settings), messages_(messages), dialogs_(dialogs) {}

TPrintFlow::~TPrintFlow() = default;

QString TPrintFlow::PdfFailedText(const QString& fileName, const QString& reason) {
  return SaveFailureText(fileName, reason);
}

PrintProgress TPrintFlow::progress(QWidget* parent, const QString& label) const {
  return progress_ ? progress_(parent, label) : ProgressDialogFor(parent, label);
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
  const PrintProgress shown = progress(parent, QStringLiteral("Печать"));
  // A range past the last sheet would print nothing (or one blank sheet,
  // over an existing file when printing to one) and report a failure.
  if (from > 0) {
    const int sheets = job->PageCount(printer, shown);
    if (sheets < 0) return false;
    if (from > sheets) {
      messages_.information(RangeOutsideText(sheets));
      return false;
    }
  }
  // Printing into a PDF file goes the way of an export: no partial file.
  if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
    QString error;
    bool cancelled = false;
    if (WritePdfFile(*job, printer.outputFileName(), printer.pageLayout(), printer.resolution(),
                     &messages_, error, from, to, shown, pdfWrite_, &cancelled))
      return true;
    if (!cancelled) messages_.error(error);
    return false;
  }
  // A cancelled print is withdrawn from the printer's queue.
  const PrintOutcome out =
      job->Run(printer, &messages_, from, to, [&](int done, int total) {
        if (shown(done, total)) return true;
        if (total > 0) printer.abort();
        return false;
      });
  if (out.cancelled) return false;
  if (!out.ok) {
    messages_.error(PrintFailedText(printer.printerName()));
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
  // The preview keeps every page as a picture in the printer it paints on;
  // a printer of its own, freed with the dialog, gives that memory back.
  // The page set up in the preview stays chosen.
  QPrinter& kept = Printer();
  bool painted = false;
  {
    QPrinter printer(QPrinter::HighResolution);
    if (kept.outputFormat() == QPrinter::NativeFormat && !kept.printerName().isEmpty())
      printer.setPrinterName(kept.printerName());
    printer.setPageLayout(kept.pageLayout());
    printer.setDocName(kept.docName());
    dialogs_.preview(parent, printer, [&](QPrinter* p) {
      const PrintOutcome out =
          job->Run(*p, &messages_, 0, 0, progress(parent, QStringLiteral("Предварительный просмотр")));
      painted = out.ok || painted;
    });
    kept.setPageLayout(printer.pageLayout());
  }
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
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
  // The page the printer is set up for, so that a PDF shows what a print does.
  QString error;
  bool cancelled = false;
  if (WritePdfFile(*job, file, Printer().pageLayout(), Printer().resolution(), &messages_, error,
                   0, 0, progress(parent, QStringLiteral("Экспорт в PDF")), pdfWrite_,
                   &cancelled))
    return true;
  if (!cancelled) messages_.error(error);
  return false;
}

bool TPrintFlow::WritePdf(int caller, const QString& fileName, QString& error) {
  const auto job = makeJob(caller);
  if (job->IsEmpty()) {
    error = TPrintJob::NothingToPrintText();
    return false;
  }
  return WritePdfFile(*job, fileName, Printer().pageLayout(), Printer().resolution(), &messages_,
                      error, 0, 0, {}, pdfWrite_);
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
