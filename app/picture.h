#pragma once
// "Сохранить картинку" of every main window: the window's client area saved
// as a 16-bit BMP file under a name from the picture dialog.

#include <QImage>
#include <QString>

class QWidget;
class Dialogs;
class Messages;

// Filter and default extension of the picture dialog.
QString PictureFilter();
QString PictureDefaultSuffix();
// The overwrite question for an existing file.
QString PictureOverwriteText(const QString& fileName);
// The error shown when the file could not be written.
QString PictureWriteErrorText(const QString& fileName);

// The client area of `window`: a main window without its menu bar.
QImage GrabClientArea(QWidget* window);

// Runs the picture dialog; stops when it is cancelled or gives an empty name.
// Asks before replacing an existing file (only "Yes" goes on), then writes
// the client area. True when a file was written.
bool SavePicture(QWidget* window, Dialogs& dialogs, Messages& messages,
                 const QString& initialDir = QString());
