#pragma once
// The print commands of the three main windows: "Печать..." through the print
// dialog, "Предварительный просмотр..." through the print preview and
// "Экспорт в PDF..." to a file chosen in a save dialog. Each runs the print
// job of the calling window under the print settings; with nothing selected
// there it says so and opens no dialog.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "diagram/risettings.h"
#include "diagram/scale.h"

class Dialogs;
class Messages;
class Model;
class QPrinter;
class QWidget;
class TPrintJob;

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
  // The PDF of the print job without a dialog: written into `outputFile`
  // (a temporary file when the caller renames it into place), its document
  // name and the failure message taken from `targetName`.
  bool WritePdf(int caller, const QString& outputFile, const QString& targetName);

  // The printer the print dialog and the preview work on; it lives for the
  // run, so the device and page set up once stay chosen.
  QPrinter& Printer();
  // The folder the next PDF export starts in (the last one used).
  QString PdfFolder() const { return pdfFolder_; }

  static QString PdfFilter() { return QStringLiteral("Файлы PDF|*.pdf"); }
  static QString PdfDialogTitle() { return QStringLiteral("Экспорт в PDF"); }
  static QString PdfFailedText(const QString& fileName);
  static QString PrintFailedText(const QString& printerName);
  static QString RangeOutsideText(int sheets);

 private:
  std::unique_ptr<TPrintJob> makeJob(int caller) const;
  QString suggestedPdfName() const;
  bool writePdf(const TPrintJob& job, const QString& outputFile, const QString& targetName);

  const Model& model_;
  const DiagramSettings& settings_;
  Messages& messages_;
  Dialogs& dialogs_;
  std::function<const DiagramState*()> diagramState_;
  std::unique_ptr<QPrinter> printer_;
  QString pdfFolder_;
};

// Connects the window's signals printRequested(), previewRequested() and
// pdfRequested(), those it has, to `flow` for `caller` (PrintFromDiagram,
// PrintFromInput, PrintFromHki). The connection goes with the window.
void ConnectPrintCommands(QWidget* window, TPrintFlow& flow, int caller);
