#include "app/picture.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QWidget>

#include "app/bmp16.h"
#include "core/messages.h"
#include "ui/dialogs.h"

QString PictureFilter() { return QStringLiteral("bmp|*.bmp"); }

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
                 const QString& initialDir) {
  if (!window) return false;
  const QString name =
      dialogs.saveFileName(window, PictureFilter(), initialDir, PictureDefaultSuffix());
  if (name.isEmpty()) return false;
  if (QFileInfo::exists(name) &&
      messages.show(MsgKind::Warning, PictureOverwriteText(name), MsgYes | MsgNo) != MsgYes)
    return false;
  const QImage image = GrabClientArea(window);
  if (!WriteBmp16(image, name)) {
    messages.error(PictureWriteErrorText(name));
    return false;
  }
  return true;
}
