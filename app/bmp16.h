#pragma once
// A BMP writer for 16 bits per pixel. Qt itself writes only 24- and 32-bit
// BMP files, so pictures are saved through this one: a BITMAPINFOHEADER with
// BI_BITFIELDS and the masks of RGB 5-6-5, rows bottom-up, each row padded to
// a multiple of four bytes.

#include <QByteArray>
#include <QString>

#include "core/safefile.h"

class QImage;

// The BMP file of `image` (converted to 5-6-5), as bytes. Empty for a null image.
QByteArray EncodeBmp16(const QImage& image);

// The reason given when there is no picture to write (a null image).
QString NoPictureReason();

// Writes EncodeBmp16(image) to `fileName` atomically (SafeWriteFile); false
// when the image is null or the file could not be written completely, with
// `reason` (when given) set to the Russian reason. `ops` is the test seam of
// SafeWriteFile.
bool WriteBmp16(const QImage& image, const QString& fileName, QString* reason = nullptr,
                const SafeFileOps& ops = {});
