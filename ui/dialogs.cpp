/*
 * Runs Qt's modal file, colour, font and print dialogs and turns what the user did into a plain
 * return value, so callers never handle a dialog object. The three methods that ask for a file
 * name share one helper and differ in the mode, title and overwrite question they give it. Each
 * call blocks until its dialog is closed, which is why the dialogs can live on the stack and their
 * handlers may refer to local variables and parameters.
 */
#include "ui/dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>

namespace {

QString runFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& filter,
                      const QString& dir, const QString& defaultSuffix,
                      const QString& title = QString(), bool confirmOverwrite = false) {
  // Without a title of its own the dialog says what it does, in Russian.
  const QString caption = !title.isEmpty()                  ? title
                          : mode == QFileDialog::AcceptOpen ? QStringLiteral("Открыть")
                                                            : QStringLiteral("Сохранить как");
  // An empty `dir` leaves the starting folder to Qt.
  QFileDialog dlg(parent, caption, dir);
  dlg.setAcceptMode(mode);
  dlg.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                  : QFileDialog::AnyFile);
  // The overwrite question of the results files is the program's own.
  dlg.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
  // Filters come as "caption|pattern" pairs, as the program writes them.
  const QStringList parts = filter.split(QChar('|'));
  QStringList filters;
  // The filter "Text|*.txt|All|*.*" becomes "Text (*.txt)" and "All (*.*)". A last part without a
  // partner is dropped, and an empty filter splits into one part, so no name filter is set.
  for (int i = 0; i + 1 < parts.size(); i += 2)
    filters << parts[i] + QStringLiteral(" (") + parts[i + 1] + QChar(')');
  if (!filters.isEmpty()) dlg.setNameFilters(filters);
  dlg.setDefaultSuffix(defaultSuffix);
  // A name typed without an extension gets that of the chosen filter.
  QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg](const QString& f) {
    // The first extension in the filter wins: "Images (*.png *.jpg)" gives "png". "All (*.*)" does
    // not match, because the second asterisk is no word character, so the suffix stays as it was.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    const QRegularExpressionMatch m = pattern.match(f);
    if (m.hasMatch()) dlg.setDefaultSuffix(m.captured(1));
  });
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
  return dlg.selectedFiles().first();
}

}  // namespace

QString QtDialogs::openFileName(QWidget* parent, const QString& filter, const QString& dir,
                                const QString& defaultSuffix) {
  return runFileDialog(parent, QFileDialog::AcceptOpen, filter, dir, defaultSuffix);
}

QString QtDialogs::saveFileName(QWidget* parent, const QString& filter, const QString& dir,
                                const QString& defaultSuffix) {
  return runFileDialog(parent, QFileDialog::AcceptSave, filter, dir, defaultSuffix);
}

std::optional<QColor> QtDialogs::color(QWidget* parent, const QColor& initial) {
  // A cancelled colour dialog returns an invalid colour, which is the one sign of it here.
  const QColor c = QColorDialog::getColor(initial, parent, QStringLiteral("Выбор цвета"));
  if (!c.isValid()) return std::nullopt;
  return c;
}

std::optional<QFont> QtDialogs::font(QWidget* parent, const QFont& initial) {
  bool ok = false;
  // On cancel getFont still returns a usable font, the initial one, so only `ok` tells a choice
  // from a cancel.
  const QFont f = QFontDialog::getFont(&ok, initial, parent, QStringLiteral("Выбор шрифта"));
  if (!ok) return std::nullopt;
  return f;
}

QString QtDialogs::exportFileName(QWidget* parent, const QString& title, const QString& filter,
                                  const QString& dir, const QString& defaultSuffix) {
  return runFileDialog(parent, QFileDialog::AcceptSave, filter, dir, defaultSuffix, title, true);
}

bool QtDialogs::print(QWidget* parent, QPrinter& printer) {
  QPrintDialog dlg(&printer, parent);
  dlg.setWindowTitle(QStringLiteral("Печать"));
  dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
  dlg.setOption(QAbstractPrintDialog::PrintToFile, true);
  return dlg.exec() == QDialog::Accepted;
}

void QtDialogs::preview(QWidget* parent, QPrinter& printer,
                        const std::function<void(QPrinter*)>& paint) {
  QPrintPreviewDialog dlg(&printer, parent);
  dlg.setWindowTitle(QStringLiteral("Предварительный просмотр"));
  // Large enough to read a page; Qt's default is a small window.
  if (parent) dlg.resize(parent->window()->size().expandedTo(QSize(900, 700)));
  else dlg.resize(900, 700);
  // The signal comes again whenever the preview has to be redrawn, so `paint` can run several
  // times. It is captured by reference, which holds because exec() below returns before this
  // method does. An empty function would throw when called.
  QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
                   [&paint](QPrinter* p) { paint(p); });
  dlg.exec();
}
