#include "ui/dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QRegularExpression>

namespace {

QString runFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& filter,
                      const QString& dir, const QString& defaultSuffix) {
  QFileDialog dlg(parent,
                  mode == QFileDialog::AcceptOpen ? QStringLiteral("Открыть")
                                                  : QStringLiteral("Сохранить как"),
                  dir);
  dlg.setAcceptMode(mode);
  dlg.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                  : QFileDialog::AnyFile);
  // The overwrite question is the program's own.
  dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
  // Filters come as "caption|pattern" pairs, as the program writes them.
  const QStringList parts = filter.split(QChar('|'));
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2)
    filters << parts[i] + QStringLiteral(" (") + parts[i + 1] + QChar(')');
  if (!filters.isEmpty()) dlg.setNameFilters(filters);
  dlg.setDefaultSuffix(defaultSuffix);
  // A name typed without an extension gets that of the chosen filter.
  QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg](const QString& f) {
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
  const QColor c = QColorDialog::getColor(initial, parent, QStringLiteral("Выбор цвета"));
  if (!c.isValid()) return std::nullopt;
  return c;
}

std::optional<QFont> QtDialogs::font(QWidget* parent, const QFont& initial) {
  bool ok = false;
  const QFont f = QFontDialog::getFont(&ok, initial, parent, QStringLiteral("Выбор шрифта"));
  if (!ok) return std::nullopt;
  return f;
}
