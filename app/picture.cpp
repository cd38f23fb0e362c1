#include "app/picture.h"

#include <QDir>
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

QString PictureWriteErrorText(const QString& fileName) {
  return QStringLiteral("Не удалось записать файл") + QChar(13) + fileName;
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
  window->repaint();
  QImage image = window->grab(area).toImage();
  // One bitmap pixel per device pixel, whatever the screen's scale.
  image.setDevicePixelRatio(1.0);
  return image;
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
  const bool written = IsPngName(name) ? !image.isNull() && image.save(name, "PNG")
                                       : WriteBmp16(image, name);
  if (!written) {
    messages.error(PictureWriteErrorText(name));
    return false;
  }
  return true;
}
