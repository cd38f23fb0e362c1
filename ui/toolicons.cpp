/*
 * Paints the tool bar pictures as vector drawings and puts buttons on a bar that act for existing
 * menu items. AddToolButtons makes an action per button and takes its picture from MakeToolIcon,
 * which runs drawIcon once per pixmap size through a scaled painter. The helpers for shared motifs
 * use that same painter and leave their last pen and brush in it, so code drawing after a helper
 * sets what it needs. A click goes from the button's action to the menu item, while shortcut and
 * status tip texts come back through the menu item's change signal.
 */
#include "ui/toolicons.h"

#include <QKeySequence>

#include <QAction>
#include <QPainter>
#include <cmath>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QToolBar>

namespace {

// Everything is drawn on a 32 x 32 grid and scaled to the pixmap size.
constexpr double kGrid = 32.0;

// The shared palette. QColor is a plain value, so these constants can be set up before the
// application object exists, which a pixmap could not.
const QColor kInk(40, 40, 40);
const QColor kBlue(30, 90, 200);
const QColor kRed(200, 40, 40);
const QColor kGreen(30, 140, 60);
const QColor kYellow(240, 200, 60);
const QColor kPaper(250, 250, 245);

// The width is in grid units and scales with the painter: 2.0 gives 1 pixel in the 16-pixel image
// and 3 in the 48-pixel one. The round cap also matters for drawPoint, which then leaves a round
// dot as wide as the pen.
QPen pen(const QColor& c, double w = 2.0) {
  QPen p(c, w);
  p.setJoinStyle(Qt::RoundJoin);
  p.setCapStyle(Qt::RoundCap);
  return p;
}

void drawDiskette(QPainter& p) {
  p.setPen(pen(kInk, 1.5));
  p.setBrush(kBlue);
  p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
  p.setBrush(kPaper);
  p.drawRect(QRectF(9, 4, 14, 9));
  p.setBrush(QColor(200, 200, 200));
  p.drawRect(QRectF(8, 18, 16, 10));
}

// Painting order makes the depth: the body starts at y 12 and hides the end of the upper sheet,
// which reaches 13, while the lower sheet starts at 20 and covers the body's edge at 24.
void drawPrinter(QPainter& p) {
  p.setPen(pen(kInk, 1.5));
  p.setBrush(kPaper);
  p.drawRect(QRectF(9, 3, 14, 10));
  p.setBrush(QColor(150, 150, 160));
  p.drawRoundedRect(QRectF(3, 12, 26, 12), 2, 2);
  p.setBrush(kPaper);
  p.drawRect(QRectF(9, 20, 14, 9));
  p.setPen(pen(kGreen, 2));
  p.drawPoint(QPointF(25, 16));
}

// Draws a star of 16 corners around c, one every 22.5 degrees, alternating between r and 0.72 r,
// which gives eight teeth. With r = 7 the inner corners lie at 5.04 and the hole has radius 2.1.
// Callers centre it at (24, 24), so the teeth reach 31 and, with half the pen, 31.6, just inside
// the grid.
void drawGear(QPainter& p, QPointF c, double r) {
  p.setPen(pen(kInk, 1.2));
  p.setBrush(kYellow);
  QPainterPath path;
  for (int i = 0; i < 16; ++i) {
    const double a = i * 3.14159265358979 / 8;
    const double rr = (i % 2 == 0) ? r : r * 0.72;
    const QPointF pt(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
    if (i == 0)
      path.moveTo(pt);
    else
      path.lineTo(pt);
  }
  path.closeSubpath();
  p.drawPath(path);
  p.setBrush(kPaper);
  p.drawEllipse(c, r * 0.3, r * 0.3);
}

// The axes cross at (12, 20), left of and below the middle, leaving most room for the curve in the
// upper right. Y grows downwards here, so the arrow at y 4 points up. The grey pen stays set
// afterwards.
void drawAxes(QPainter& p) {
  p.setPen(pen(QColor(110, 110, 110), 1.5));
  p.drawLine(QPointF(4, 20), QPointF(28, 20));
  p.drawLine(QPointF(12, 28), QPointF(12, 4));
  p.drawLine(QPointF(28, 20), QPointF(25, 18.5));
  p.drawLine(QPointF(28, 20), QPointF(25, 21.5));
  p.drawLine(QPointF(12, 4), QPointF(10.5, 7));
  p.drawLine(QPointF(12, 4), QPointF(13.5, 7));
}

// The lens is centred at (13, 13) with radius 9, so its rim crosses the diagonal near 19.4 and the
// handle starting at (20, 20) touches it. Signs put into the lens must be centred on (13, 13) as
// well.
void drawMagnifier(QPainter& p) {
  p.setPen(pen(kInk, 2.5));
  p.setBrush(kPaper);
  p.drawEllipse(QPointF(13, 13), 9, 9);
  p.setPen(pen(kInk, 4));
  p.drawLine(QPointF(20, 20), QPointF(28, 28));
}

void drawIcon(QPainter& p, ToolIcon which) {
  // There is no default branch: an enumerator added without a case would leave the pixmap fully
  // transparent.
  switch (which) {
    case ToolIcon::Open: {
      p.setPen(pen(kInk, 1.5));
      p.setBrush(QColor(230, 180, 60));
      p.drawPolygon(QPolygonF({QPointF(3, 8), QPointF(12, 8), QPointF(14, 11), QPointF(27, 11),
                               QPointF(27, 26), QPointF(3, 26)}));
      // The front flap is painted second so that it overlaps the back of the folder.
      p.setBrush(kYellow);
      p.drawPolygon(QPolygonF({QPointF(3, 26), QPointF(8, 15), QPointF(31, 15), QPointF(27, 26)}));
      break;
    }
    case ToolIcon::Save: drawDiskette(p); break;
    case ToolIcon::SaveAs: {
      drawDiskette(p);
      p.setPen(pen(kRed, 3.5));
      p.drawLine(QPointF(17, 27), QPointF(29, 15));
      p.setPen(pen(kInk, 1.5));
      p.drawLine(QPointF(15, 29), QPointF(17, 27));
      break;
    }
    case ToolIcon::SavePicture: {
      p.setPen(pen(kInk, 1.5));
      p.setBrush(QColor(170, 210, 250));
      p.drawRect(QRectF(3, 5, 26, 22));
      p.setBrush(kGreen);
      // Hills and sun are drawn without an outline. The hills keep 1 unit inside the frame, which
      // runs from x 3 to 29 and down to y 27, so the frame line stays visible.
      p.setPen(Qt::NoPen);
      p.drawPolygon(QPolygonF({QPointF(4, 26), QPointF(12, 14), QPointF(18, 21),
                               QPointF(22, 17), QPointF(28, 26)}));
      p.setBrush(kYellow);
      p.drawEllipse(QPointF(22, 10), 3, 3);
      break;
    }
    case ToolIcon::Exit: {
      p.setPen(pen(kInk, 1.5));
      p.setBrush(QColor(160, 110, 60));
      p.drawRect(QRectF(5, 3, 14, 26));
      p.setPen(pen(kRed, 3));
      p.drawLine(QPointF(14, 16), QPointF(29, 16));
      p.drawLine(QPointF(29, 16), QPointF(24, 11));
      p.drawLine(QPointF(29, 16), QPointF(24, 21));
      break;
    }
    case ToolIcon::Vigr: {
      p.setPen(pen(kBlue, 2.5));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QPointF(14, 14), 10, 10);
      p.setPen(pen(kRed, 4));
      p.drawLine(QPointF(18, 18), QPointF(29, 29));
      p.drawLine(QPointF(29, 18), QPointF(18, 29));
      break;
    }
    case ToolIcon::ShEllipse: {
      drawAxes(p);
      p.setPen(pen(kBlue, 3.2));
      p.setBrush(Qt::NoBrush);
      // The rotation is confined to save and restore, so anything drawn later is upright again.
      // With y downwards, -55 degrees turns counter-clockwise: the long half-axis of 11 ends near
      // (23.3, 4), up and to the right.
      p.save();
      p.translate(17, 13);
      p.rotate(-55);
      p.drawEllipse(QPointF(0, 0), 11, 8);
      p.restore();
      break;
    }
    case ToolIcon::ShPDE: {
      drawAxes(p);
      p.setPen(pen(kBlue, 3.2));
      p.setBrush(Qt::NoBrush);
      p.drawPolygon(QPolygonF({QPointF(25, 6), QPointF(9, 4), QPointF(6, 25), QPointF(22, 24)}));
      break;
    }
    case ToolIcon::ShMicro: {
      drawAxes(p);
      p.setPen(pen(kBlue, 3.2));
      p.setBrush(Qt::NoBrush);
      p.drawPolygon(QPolygonF({QPointF(27, 7), QPointF(13, 4), QPointF(5, 22), QPointF(12, 20),
                               QPointF(20, 25)}));
      break;
    }
    case ToolIcon::NastrPrint: {
      drawPrinter(p);
      drawGear(p, QPointF(24, 24), 7);
      break;
    }
    case ToolIcon::Print: drawPrinter(p); break;
    case ToolIcon::Zam: {
      p.setPen(pen(kInk, 1.2));
      p.setBrush(kPaper);
      p.drawRect(QRectF(3, 4, 26, 24));
      p.setBrush(QColor(190, 210, 240));
      p.drawRect(QRectF(3, 4, 26, 6));
      for (double y : {16.0, 22.0}) p.drawLine(QPointF(3, y), QPointF(29, y));
      for (double x : {11.0, 20.0}) p.drawLine(QPointF(x, 4), QPointF(x, 28));
      break;
    }
    case ToolIcon::Ris: {
      drawAxes(p);
      p.setPen(pen(kBlue, 2.8));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QPointF(18, 12), 8, 8);
      p.setPen(pen(kRed, 3.5));
      p.drawPoint(QPointF(25, 23));
      p.drawPoint(QPointF(7, 9));
      break;
    }
    case ToolIcon::NastrHk: {
      drawAxes(p);
      p.setPen(pen(kBlue, 2.8));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QPointF(17, 11), 7, 7);
      drawGear(p, QPointF(24, 24), 7);
      break;
    }
    case ToolIcon::Help: {
      p.setPen(pen(kBlue, 1.5));
      p.setBrush(kBlue);
      p.drawEllipse(QPointF(16, 16), 13, 13);
      QFont f = p.font();
      f.setBold(true);
      // Pixel size, not point size, keeps the glyph in grid units, so it scales with the painter
      // and does not depend on the screen's resolution: 22 becomes 11 pixels in the smallest
      // image.
      f.setPixelSize(22);
      p.setFont(f);
      p.setPen(Qt::white);
      p.drawText(QRectF(3, 3, 26, 27), Qt::AlignCenter, QStringLiteral("?"));
      break;
    }
    case ToolIcon::Hki: {
      drawAxes(p);
      p.setPen(pen(kBlue, 2.8));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QPointF(18, 12), 8, 8);
      p.setPen(pen(kGreen, 2));
      p.drawPolygon(QPolygonF({QPointF(27, 5), QPointF(10, 6), QPointF(8, 24), QPointF(24, 22)}));
      break;
    }
    case ToolIcon::Zoom11: {
      drawMagnifier(p);
      QFont f = p.font();
      f.setBold(true);
      f.setPixelSize(9);
      p.setFont(f);
      p.setPen(kInk);
      // The text box is the square 4 to 22, centred on the lens.
      p.drawText(QRectF(4, 4, 18, 18), Qt::AlignCenter, QStringLiteral("1:1"));
      break;
    }
    case ToolIcon::ZoomOut:
    case ToolIcon::ZoomIn: {
      drawMagnifier(p);
      p.setPen(pen(kInk, 2.5));
      p.drawLine(QPointF(8, 13), QPointF(18, 13));
      // Both zoom icons share the horizontal bar; this upright turns the minus into a plus.
      if (which == ToolIcon::ZoomIn) p.drawLine(QPointF(13, 8), QPointF(13, 18));
      break;
    }
    case ToolIcon::NastrRis: {
      drawAxes(p);
      p.setPen(pen(kRed, 3));
      p.drawPoint(QPointF(22, 9));
      drawGear(p, QPointF(24, 24), 7);
      break;
    }
    case ToolIcon::Comment: {
      p.setPen(pen(kInk, 1.5));
      p.setBrush(kYellow);
      p.drawPolygon(QPolygonF({QPointF(3, 5), QPointF(29, 5), QPointF(29, 21), QPointF(14, 21),
                               QPointF(8, 28), QPointF(9, 21), QPointF(3, 21)}));
      for (double y : {10.0, 15.0}) p.drawLine(QPointF(8, y), QPointF(24, y));
      break;
    }
    case ToolIcon::Ras: {
      p.setPen(pen(kInk, 1.5));
      p.setBrush(QColor(200, 200, 205));
      p.drawRoundedRect(QRectF(6, 3, 20, 26), 2, 2);
      p.setBrush(QColor(190, 230, 190));
      p.drawRect(QRectF(9, 6, 14, 6));
      p.setPen(Qt::NoPen);
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
          // Keys are 4 wide on a step of 5 and 3.2 high on a step of 4.5, so gaps separate them
          // without outlines. The last one, at (19, 24), is red and ends at (23, 27.2), inside the
          // case.
          p.setBrush(row == 2 && col == 2 ? kRed : kPaper);
          p.drawRect(QRectF(9 + col * 5, 15 + row * 4.5, 4, 3.2));
        }
      break;
    }
    case ToolIcon::Nz: {
      p.setPen(pen(kInk, 1.2));
      p.setBrush(kPaper);
      p.drawRect(QRectF(3, 4, 17, 24));
      for (double y : {10.0, 16.0, 22.0}) p.drawLine(QPointF(3, y), QPointF(20, y));
      p.drawLine(QPointF(9, 4), QPointF(9, 28));
      p.setPen(pen(kBlue, 2.2));
      p.drawLine(QPointF(24, 9), QPointF(22, 25));
      p.drawLine(QPointF(29, 9), QPointF(27, 25));
      p.drawLine(QPointF(21, 14), QPointF(31, 14));
      p.drawLine(QPointF(20, 20), QPointF(30, 20));
      break;
    }
    case ToolIcon::AddStage:
    case ToolIcon::DelStage: {
      // A tab of a page control, with the sign of the command.
      p.setPen(pen(kInk, 1.4));
      p.setBrush(kPaper);
      p.drawPolygon(QPolygonF({QPointF(3, 28), QPointF(3, 9), QPointF(6, 5), QPointF(16, 5),
                               QPointF(19, 9), QPointF(29, 9), QPointF(29, 28)}));
      if (which == ToolIcon::AddStage) {
        p.setPen(pen(kGreen, 3.2));
        p.drawLine(QPointF(16, 13), QPointF(16, 25));
        p.drawLine(QPointF(10, 19), QPointF(22, 19));
      } else {
        p.setPen(pen(kRed, 3.2));
        p.drawLine(QPointF(11, 14), QPointF(21, 24));
        p.drawLine(QPointF(21, 14), QPointF(11, 24));
      }
      break;
    }
    case ToolIcon::Program: {
      // A light plate goes under this icon, so the grey axes stay readable on a dark background;
      // the other icons have no such plate.
      p.setPen(Qt::NoPen);
      p.setBrush(kPaper);
      p.drawRoundedRect(QRectF(1, 1, 30, 30), 4, 4);
      drawAxes(p);
      p.setPen(pen(kBlue, 2.8));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QPointF(18, 12), 8, 8);
      p.setPen(pen(kRed, 2));
      p.drawPolygon(QPolygonF({QPointF(27, 6), QPointF(11, 7), QPointF(9, 24), QPointF(25, 22)}));
      break;
    }
  }
}

}  // namespace

// Supplies four sizes so that QIcon can choose a drawn one instead of enlarging a small bitmap.
// The scale factors are 0.5, 0.75, 1 and 1.5. Pixmaps need a running GUI application.
QIcon MakeToolIcon(ToolIcon which) {
  QIcon icon;
  for (int size : {16, 24, 32, 48}) {
    QPixmap pm(size, size);
    // A new pixmap holds undefined pixels, so it must be cleared before painting.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(size / kGrid, size / kGrid);
    drawIcon(p, which);
    // Painting is ended before the pixmap is handed on, since a pixmap should not be copied while
    // a painter is active on it.
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}

// Each menuItem must be a valid action, because it is read at once for its shortcut and status
// tip.
void AddToolButtons(QToolBar* bar, QObject* owner, std::initializer_list<ToolButton> buttons) {
  int imageIndex = 0;
  for (const ToolButton& b : buttons) {
    const QString hint = QString::fromUtf8(b.hint);
    auto* a = new QAction(MakeToolIcon(b.icon), hint, owner);
    a->setObjectName(QString::fromUtf8(b.name) + QStringLiteral("Action"));
    // The pointer is copied out of the list entry because the lambdas outlive the initializer
    // list.
    QAction* menuItem = b.menuItem;
    QObject::connect(a, &QAction::triggered, menuItem, [menuItem] { menuItem->trigger(); });
    bar->addAction(a);
    // The bar creates the button widget in addAction, so it can be asked for only now.
    QWidget* w = bar->widgetForAction(a);
    if (w) {
      w->setObjectName(QString::fromUtf8(b.name));
      w->setProperty("imageIndex", imageIndex);
    }
    // The hint names the menu item's shortcut; the status bar shows the menu
    // item's status tip. Both follow the menu item.
    auto follow = [a, w, menuItem, hint] {
      const QKeySequence key = menuItem->shortcut();
      const QString tip = key.isEmpty() ? hint
                                        : hint + QStringLiteral(" (") +
                                              key.toString(QKeySequence::NativeText) +
                                              QLatin1Char(')');
      a->setToolTip(tip);
      if (w) w->setToolTip(tip);
      a->setStatusTip(menuItem->statusTip().isEmpty() ? hint : menuItem->statusTip());
    };
    // Run once by hand, since the signal reports only later changes.
    follow();
    QObject::connect(menuItem, &QAction::changed, a, follow);
    // Separators take no number: a button after a separator simply gets the next index.
    ++imageIndex;
    if (b.separatorAfter) bar->addSeparator();
  }
}
