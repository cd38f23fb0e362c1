#pragma once
// File, colour, font and print dialogs behind one seam, so windows can be
// driven by tests without a modal dialog. QtDialogs shows the real ones;
// tests answer from a script.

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
