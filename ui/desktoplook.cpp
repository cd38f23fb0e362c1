#include "ui/desktoplook.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include "ui/toolicons.h"

void FocusFrameStyle::drawControl(ControlElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
  QProxyStyle::drawControl(element, option, painter, widget);
  if (element != CE_PushButton || !option || !(option->state & State_HasFocus)) return;
  painter->save();
  QPen pen(option->palette.color(QPalette::Active, QPalette::Highlight), 2, Qt::DashLine);
  painter->setPen(pen);
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(QRectF(option->rect).adjusted(4, 4, -4, -4));
  painter->restore();
}

void InstallDesktopLook(QApplication& app) {
  app.setWindowIcon(MakeToolIcon(ToolIcon::Program));
  // Over the style in force (a -style option or the platform's), which the
  // proxy owns; the application takes the proxy over.
  QStyle* base = QStyleFactory::create(QApplication::style()->name());
  QApplication::setStyle(new FocusFrameStyle(base));
}
