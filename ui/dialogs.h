#pragma once
// File, colour and font dialogs behind one seam, so windows can be driven by
// tests without a modal dialog. QtDialogs shows the real ones; tests use
// ScriptedDialogs.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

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
};

class QtDialogs : public Dialogs {
 public:
  QString openFileName(QWidget* parent, const QString& filter, const QString& dir,
                       const QString& defaultSuffix) override;
  QString saveFileName(QWidget* parent, const QString& filter, const QString& dir,
                       const QString& defaultSuffix) override;
  std::optional<QColor> color(QWidget* parent, const QColor& initial) override;
  std::optional<QFont> font(QWidget* parent, const QFont& initial) override;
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
};
