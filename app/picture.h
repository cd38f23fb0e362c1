#pragma once
// "Сохранить картинку" of every main window: the window's client area saved
// as a 16-bit BMP file under a name from the picture dialog.

#include <QImage>
#include <QString>

#include "core/safefile.h"

class QIODevice;
class QWidget;
class Dialogs;
class Messages;

// Filter and default extension of the picture dialog: 16-bit BMP first,
// PNG beside it.
QString PictureFilter();
QString PictureDefaultSuffix();
// Where the picture dialog opens: `lastDir` (the folder used last) when it
// exists, else the user's pictures folder, else the home folder; never the
// program's own folder, where a template picture could be replaced.
QString PictureStartDir(const QString& lastDir = QString());
// A name ending in ".png" (any case) is written as PNG, any other as BMP.
bool IsPngName(const QString& fileName);
// The overwrite question for an existing file.
QString PictureOverwriteText(const QString& fileName);
// The error shown when the file could not be written; `reason`, when given,
// on a line of its own.
QString PictureWriteErrorText(const QString& fileName, const QString& reason = QString());

// Writes `image` to `fileName` atomically, as PNG or 16-bit BMP by the name's
// extension; false with `reason` set to the Russian reason when the picture
// could not be written (an old file then stays as it was). `ops` is the
// test seam of SafeWriteFile.
bool WritePicture(const QImage& image, const QString& fileName, QString* reason = nullptr,
                  const SafeFileOps& ops = {});

// The client area of `window`: a main window without its menu bar.
QImage GrabClientArea(QWidget* window);

// `image` as a PNG file of the same pixels, written to `device` or to the
// file; false when it could not be written. An opaque picture is compressed
// by app/pngwrite.cpp (unfiltered rows, indexed when it has at most 256
// colours), one with transparency goes through the image writer.
bool WritePng(const QImage& image, QIODevice& device);
bool WritePng(const QImage& image, const QString& fileName);

// Runs the picture dialog; stops when it is cancelled or gives an empty name.
// Asks before replacing an existing file (only "Yes" goes on), then writes
// the client area, as PNG or 16-bit BMP by the name's extension. True when
// a file was written; `chosen`, when given, gets the name the dialog gave.
bool SavePicture(QWidget* window, Dialogs& dialogs, Messages& messages,
                 const QString& initialDir = QString(), QString* chosen = nullptr);
