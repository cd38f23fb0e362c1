#pragma once
// File, colour, font and print dialogs behind one seam, so windows can be
// driven by tests without a modal dialog. QtDialogs shows the real ones;
// tests use ScriptedDialogs.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QPrinter;
class QWidget;

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Empty string when cancelled.
  virtual QString openFileName(QWidget* parent, const QString& filter, const QString& dir,
                               const QString& defaultSuffix) = 0;
  virtual QString saveFileName(QWidget* parent, const QString& filter, const QString& dir,
                               const QString& defaultSuffix) = 0;
  // nullopt when cancelled.
  virtual std::optional<QColor> color(QWidget* parent, const QColor& initial) = 0;
  virtual std::optional<QFont> font(QWidget* parent, const QFont& initial) = 0;

  // A file to export to, in a save dialog titled `title` that asks before it
  // overwrites a file. Empty string when cancelled.
  virtual QString exportFileName(QWidget* parent, const QString& title, const QString& filter,
                                 const QString& dir, const QString& defaultSuffix) = 0;
  // The print dialog ("Печать") on `printer`: true when the user confirmed;
  // the printer then holds the chosen device, copies and page range.
  virtual bool print(QWidget* parent, QPrinter& printer) = 0;
  // The print preview ("Предварительный просмотр") of `printer`; `paint`
  // draws every page on the printer it is given, as often as the preview
  // needs.
  virtual void preview(QWidget* parent, QPrinter& printer,
                       const std::function<void(QPrinter*)>& paint) = 0;
};

class QtDialogs : public Dialogs {
 public:
  QString openFileName(QWidget* parent, const QString& filter, const QString& dir,
                       const QString& defaultSuffix) override;
  QString saveFileName(QWidget* parent, const QString& filter, const QString& dir,
                       const QString& defaultSuffix) override;
  std::optional<QColor> color(QWidget* parent, const QColor& initial) override;
  std::optional<QFont> font(QWidget* parent, const QFont& initial) override;
  QString exportFileName(QWidget* parent, const QString& title, const QString& filter,
                         const QString& dir, const QString& defaultSuffix) override;
  bool print(QWidget* parent, QPrinter& printer) override;
  void preview(QWidget* parent, QPrinter& printer,
               const std::function<void(QPrinter*)>& paint) override;
};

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
  QString exportFileName(QWidget*, const QString& title, const QString&, const QString&,
                         const QString&) override {
    ++calls;
    exportTitles << title;
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
  }
  // Print dialog answers, first used first; an empty queue cancels. A
  // confirmed print (and every preview) goes to `printFile` as a PDF when it
  // is set, so that tests can read the pages.
  QList<bool> printAnswers;
  QString printFile;
  int previews = 0;
  QStringList exportTitles;
  bool print(QWidget* parent, QPrinter& printer) override;
  void preview(QWidget* parent, QPrinter& printer,
               const std::function<void(QPrinter*)>& paint) override;
};
