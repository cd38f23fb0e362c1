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
#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

// The bytes of a PDF on their way to its temporary file; keeps the first
// fault, after which nothing more is written.
class PdfSink : public QIODevice {
 public:
  PdfSink(QSaveFile& file, const PdfWriteStep& step) : file_(file), step_(step) {}
  bool failed() const { return failed_; }
  int failedErrno() const { return errno_; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    if (failed_) return -1;
    errno = 0;
    const qint64 n = step_ ? step_(file_, data, size) : file_.write(data, size);
    if (n != size) {
      failed_ = true;
      errno_ = errno;
      return -1;
    }
    return n;
  }

 private:
  QSaveFile& file_;
  const PdfWriteStep& step_;
  bool failed_ = false;
  int errno_ = 0;
};

// Why a file could not be written, in words: by the system's error code
// where there is one, else by what the file device says failed.
QString WriteReason(int err, QFileDevice::FileError fault) {
  switch (err) {
    case ENOSPC: return QStringLiteral("На диске нет места.");
#ifdef EDQUOT
    case EDQUOT: return QStringLiteral("Превышена дисковая квота.");
#endif
    case EROFS: return QStringLiteral("Файловая система доступна только для чтения.");
    case EACCES:
    case EPERM: return QStringLiteral("Нет прав на запись.");
    case ENOENT: return QStringLiteral("Папка не существует.");
    case ENAMETOOLONG: return QStringLiteral("Слишком длинное имя файла.");
    case EISDIR: return QStringLiteral("Это имя папки.");
    case EIO: return QStringLiteral("Ошибка ввода-вывода.");
    default: break;
  }
  switch (fault) {
    case QFileDevice::OpenError: return QStringLiteral("Файл не удалось создать.");
    case QFileDevice::RenameError:
      return QStringLiteral("Не удалось заменить прежний файл новым.");
    case QFileDevice::PermissionsError: return QStringLiteral("Нет прав на запись.");
    default: return QStringLiteral("Ошибка записи.");
  }
}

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
  const QFileInfo info(fileName);
  if (info.isDir()) return failure(QStringLiteral("Это имя папки."));
  // A device or a pipe would be replaced by a regular file.
  if (info.exists() && !info.isFile()) return failure(QStringLiteral("Это не обычный файл."));
  QSaveFile file(fileName);
  errno = 0;
  if (!file.open(QIODevice::WriteOnly)) return failure(WriteReason(errno, file.error()));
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
  if (out.cancelled) {
    file.cancelWriting();
    if (cancelled) *cancelled = true;
    return false;
  }
  if (sink.failed() || !out.ok) {
    const int err = sink.failedErrno();
    const QFileDevice::FileError fault = file.error();
    file.cancelWriting();
    return failure(WriteReason(err, fault));
  }
  errno = 0;
  if (!file.commit()) return failure(WriteReason(errno, file.error()));
  return true;
}

TPrintFlow::TPrintFlow(const Model& model, const DiagramSettings& settings, Messages& messages,
                       Dialogs& dialogs)
    : model_(model), settings_(settings), messages_(messages), dialogs_(dialogs) {}

TPrintFlow::~TPrintFlow() = default;

QString TPrintFlow::PdfFailedText(const QString& fileName, const QString& reason) {
  return MsgLines({QStringLiteral("Не удалось записать файл ") + fileName, reason});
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
