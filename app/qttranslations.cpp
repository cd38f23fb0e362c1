/*
 * Loads Qt's Russian catalogue and installs it in the running application, whose ownership of the
 * translator as a child keeps it alive.
 */
#include "app/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QString QtTranslationsDir() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

bool InstallQtTranslations(const QString& dir) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  auto* translator = new QTranslator(app);
  // A failed load short-circuits, so installation is not attempted.
  if (!translator->load(QStringLiteral("qtbase_ru"), dir) ||
      !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return false;
  }
  return true;
}
