#include "app/picture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QWidget>

#include "app/bmp16.h"
#include "core/messages.h"
#include "ui/dialogs.h"

// BMP first, as the program always wrote; PNG beside it.
QString PictureFilter() { return QStringLiteral("bmp|*.bmp|png|*.png"); }

QString PictureStartDir(const QString& lastDir) {
  if (!lastDir.isEmpty() && QFileInfo(lastDir).isDir()) return lastDir;
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
  return QDir::homePath();
}

bool IsPngName(const QString& fileName) {
  return QFileInfo(fileName).suffix().compare(QStringLiteral("png"), Qt::CaseInsensitive) == 0;
}

QString PictureDefaultSuffix() { return QStringLiteral("bmp"); }

QString PictureOverwriteText(const QString& fileName) {
  return QStringLiteral("Файл с именем") + QChar(13) + fileName + QChar(13) +
         QStringLiteral("уже существует! Записать поверх?");
}

QString PictureWriteErrorText(const QString& fileName, const QString& reason) {
  QString text = QStringLiteral("Не удалось записать файл") + QChar(13) + fileName;
  if (!reason.isEmpty()) text += QChar(13) + reason;
  return text;
}

bool WritePicture(const QImage& image, const QString& fileName, QString* reason,
                  const SafeFileOps& ops) {
  if (!IsPngName(fileName)) return WriteBmp16(image, fileName, reason, ops);
  // The PNG is encoded in memory, so that only complete bytes reach the
  // file, and written like every other file.
  QByteArray bytes;
  bool encoded = false;
  if (!image.isNull()) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    encoded = WritePng(image, buffer);
  }
  if (!encoded) {
    if (reason) *reason = NoPictureReason();
    return false;
  }
  return SafeWriteFile(fileName, bytes, reason, ops);
}

QImage GrabClientArea(QWidget* window) {
  if (!window) return {};
  QRect area = window->rect();
  // The menu bar of a main window is not part of its client area.
  if (auto* main = qobject_cast<QMainWindow*>(window)) {
    QWidget* menu = main->menuWidget();
    if (menu && menu->isVisible()) area.setTop(menu->geometry().bottom() + 1);
  }
  if (area.isEmpty()) return {};
  // grab() paints the widgets afresh into the picture (the diagram draws a
  // change still waiting when it is painted), so no repaint of the window
  // on the screen comes before it.
  QImage image = window->grab(area).toImage();
  // One bitmap pixel per device pixel, whatever the screen's scale.
  image.setDevicePixelRatio(1.0);
  return image;
}

bool WritePng(const QImage& image, const QString& fileName) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  return WritePng(image, buffer) && SafeWriteFile(fileName, bytes);
}

bool SavePicture(QWidget* window, Dialogs& dialogs, Messages& messages,
                 const QString& initialDir, QString* chosen) {
  if (!window) return false;
  const QString name =
      dialogs.saveFileName(window, PictureFilter(), initialDir, PictureDefaultSuffix());
  if (name.isEmpty()) return false;
  if (chosen) *chosen = name;
  if (QFileInfo::exists(name) &&
      messages.show(MsgKind::Warning, PictureOverwriteText(name), MsgYes | MsgNo) != MsgYes)
    return false;
  const QImage image = GrabClientArea(window);
  QString reason;
  if (!WritePicture(image, name, &reason)) {
    messages.error(PictureWriteErrorText(name, reason));
    return false;
  }
  return true;
}
