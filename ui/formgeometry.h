#pragma once
// Window geometry of the main windows and dialogs: read from the settings
// file, kept on the screen, and written back.

#include <QSize>
#include <QString>

#include "settings/inistore.h"

class QWidget;

// The usable area of the primary screen (1024 x 768 without a screen).
QSize ScreenSize();

// The form stored under `section` with the prefix "F", each value falling
// back to `def`, then fitted to the screen with the divisors 4 (height) and
// 8 (width) that every window uses.
FormRect ReadFittedForm(const IniStore& ini, const QString& section, const FormRect& def);

// The window's current position and size.
FormRect FormRectOf(const QWidget& w);
