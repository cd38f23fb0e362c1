#pragma once
// The Dialogs seam for tests and benchmarks: answers from queues instead of
// showing a dialog.

#include <QColor>
#include <QFont>
#include <QList>
#include <QPrinter>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "ui/dialogs.h"

// Answers from queues; an empty queue answers "cancelled".
class ScriptedDialogs : public Dialogs {
 public:
  QStringList fileNames;
  QList<QColor> colors;
  QList<QFont> fonts;
  int calls = 0;

  // Filter and folder of the last file dialog asked for.
  QString lastFilter;
  QString lastDir;

  QString openFileName(QWidget*, const QString& filter, const QString& dir,
                       const QString&) override {
    ++calls;
    lastFilter = filter;
    lastDir = dir;
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
  }
  QString saveFileName(QWidget*, const QString& filter, const QString& dir,
                       const QString&) override {
    ++calls;
    lastFilter = filter;
    lastDir = dir;
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
  }
  std::optional<QColor> color(QWidget*, const QColor&) override {
    ++calls;
    if (colors.isEmpty()) return std::nullopt;
    return colors.takeFirst();
  }
  std::optional<QFont> font(QWidget*, const QFont&) override {
    ++calls;
    if (fonts.isEmpty()) return std::nullopt;
    return fonts.takeFirst();
  }
  // Export file names come from `fileNames` as well.
  QString exportFileName(QWidget*, const QString& title, const QString& filter, const QString&,
                         const QString&) override {
    ++calls;
    exportTitles << title;
    lastFilter = filter;
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
  }
  // Print dialog answers, first used first; an empty queue cancels. A
  // confirmed print (and every preview) goes to `printFile` as a PDF when it
  // is set, so that tests can read the pages.
  QList<bool> printAnswers;
  QString printFile;
  int previews = 0;
  QStringList exportTitles;
  bool print(QWidget*, QPrinter& printer) override {
    ++calls;
    if (printAnswers.isEmpty()) return false;
    const bool ok = printAnswers.takeFirst();
    if (ok) toPdfFile(printer);
    return ok;
  }
  void preview(QWidget*, QPrinter& printer,
               const std::function<void(QPrinter*)>& paint) override {
    ++calls;
    ++previews;
    toPdfFile(printer);
    paint(&printer);
  }

 private:
  void toPdfFile(QPrinter& printer) const {
    if (printFile.isEmpty()) return;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printFile);
  }
};
