#pragma once
// Qt's own texts (standard buttons, the file, colour, font and print dialogs,
// the edit context menus) in Russian, like the rest of the program.

#include <QString>

// Qt's translations folder of this installation.
QString QtTranslationsDir();

// Installs Qt's Russian catalogue "qtbase_ru" from `dir` into the running
// application. False, and nothing installed, when the catalogue is missing
// or unreadable: Qt's texts then stay English and the program goes on.
bool InstallQtTranslations(const QString& dir = QtTranslationsDir());
