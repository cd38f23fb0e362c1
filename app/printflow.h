#pragma once
// The print commands of the three main windows: "Печать..." through the print
// dialog, "Предварительный просмотр..." through the print preview and
// "Экспорт в PDF..." to a file chosen in a save dialog. Each runs the print
// job of the calling window under the print settings; with nothing selected
// there it says so and opens no dialog.

#include <QObject>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

#include "diagram/printjob.h"
#include "diagram/risettings.h"
#include "diagram/scale.h"

class Dialogs;
class Messages;
class Model;
class QPageLayout;
class QPrinter;
class QSaveFile;
class QWidget;

// Writes bytes of a PDF into its open temporary file; the seam a test
// replaces to make a write fail. Returns the count written, -1 on a fault.
using PdfWriteStep = std::function<qint64(QSaveFile& file, const char* data, qint64 size)>;

// The progress of one print, preview or export: made when the job starts,
// destroyed when it ends. `label` says what runs.
using PrintProgressFactory =
    std::function<PrintProgress(QWidget* parent, const QString& label)>;

// The progress dialog of a job: it appears when the job runs longer than
// half a second and shows the sheets done with "Отмена"; it is driven from
// the page loop, which gives the events their turn.
PrintProgress ProgressDialogFor(QWidget* parent, const QString& label);

// The pages of `job` written as a PDF to `fileName` in the page layout and
// resolution given: into a temporary file beside it, renamed over it only
// when every page was written. On a fault or cancel nothing is left behind
// and an old file stays as it was; `error` is then set to the message naming
// the file and the reason (empty when cancelled).
bool WritePdfFile(const TPrintJob& job, const QString& fileName, const QPageLayout& layout,
                  int resolution, Messages* messages, QString& error, int from = 0, int to = 0,
                  const PrintProgress& progress = {}, const PdfWriteStep& write = {},
                  bool* cancelled = nullptr);

class TPrintFlow {
 public:
  TPrintFlow(const Model& model, const DiagramSettings& settings, Messages& messages,
             Dialogs& dialogs);
  ~TPrintFlow();

  // The diagram window's state (its comment goes on the diagram page); a
  // source answering null, or none, prints the diagram without a comment.
  void SetDiagramState(std::function<const DiagramState*()> source) {
    diagramState_ = std::move(source);
  }

  // Each returns true when pages were written; false when cancelled,
  // nothing was selected or the output failed (with its message).
  bool Print(int caller, QWidget* parent);
  bool Preview(int caller, QWidget* parent);
  bool ExportPdf(int caller, QWidget* parent);
  // The PDF of the print job without a dialog, written into `fileName` as
  // "Экспорт в PDF..." writes it (a temporary file renamed into place). On
  // failure, or with nothing to print, returns false with `error` set.
  bool WritePdf(int caller, const QString& fileName, QString& error);

  // The printer the print dialog and the preview work on; it lives for the
  // run, so the device and page set up once stay chosen.
  QPrinter& Printer();
  // The folder the next PDF export starts in (the last one used).
  QString PdfFolder() const { return pdfFolder_; }

  // Seams: the progress of a job (a progress dialog unless set) and the
  // writing of PDF bytes.
  void SetProgressFactory(PrintProgressFactory f) { progress_ = std::move(f); }
  void SetPdfWriteStep(PdfWriteStep step) { pdfWrite_ = std::move(step); }

  static QString PdfFilter() { return QStringLiteral("Файлы PDF|*.pdf"); }
  static QString PdfDialogTitle() { return QStringLiteral("Экспорт в PDF"); }
  static QString PdfFailedText(const QString& fileName, const QString& reason);
  static QString PrintFailedText(const QString& printerName);
  static QString RangeOutsideText(int sheets);

 private:
  std::unique_ptr<TPrintJob> makeJob(int caller) const;
  QString suggestedPdfName() const;
  PrintProgress progress(QWidget* parent, const QString& label) const;

  const Model& model_;
  const DiagramSettings& settings_;
  Messages& messages_;
  Dialogs& dialogs_;
  std::function<const DiagramState*()> diagramState_;
  std::unique_ptr<QPrinter> printer_;
  QString pdfFolder_;
  PrintProgressFactory progress_;
  PdfWriteStep pdfWrite_;
};

// Connects the window's signals printRequested(), previewRequested() and
// pdfRequested(), those it has, to `flow` for `caller` (PrintFromDiagram,
// PrintFromInput, PrintFromHki). The connection goes with the window.
void ConnectPrintCommands(QWidget* window, TPrintFlow& flow, int caller);
