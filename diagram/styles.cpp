/*
 * Names the marker and line styles and draws them on any canvas. RisMarker and RisLine borrow the
 * canvas, saving its pen and putting it back, while SetLinePen leaves its pen in place for the
 * caller to draw with and restore. RisLineSample runs RisLine on an image, so a sample goes
 * through the same code as a line of the diagram.
 */
#include "diagram/styles.h"

#include <QPainter>

#include "core/messages.h"

namespace {

const QString kVStyle = QStringLiteral("Неизвестное значение VStyle");

}  // namespace

QString MarkerCaption(int code) {
  switch (code) {
    case 0: return QStringLiteral("Круг (точка)");
    case 1: return QStringLiteral("Круг прозрачн.");
    case 2: return QStringLiteral("Квадрат");
    case 3: return QStringLiteral("Квадрат прозрачн.");
    case 4: return QStringLiteral("Крест");
    case 5: return QStringLiteral("Крест диаг.");
    case 6: return QStringLiteral("Снежинка");
    default: return QString();
  }
}

QString LineCaption(int code) {
  switch (code) {
    case 0: return QStringLiteral("Сплошная линия");
    case 1: return QStringLiteral("Штриховая линия");
    case 2: return QStringLiteral("Пунктирная линия");
    case 3: return QStringLiteral("Штрих-пунктирная линия");
    case 4: return QStringLiteral("Штрих-2-пунктирная линия");
    default: return QString();
  }
}

void RisMarker(Canvas& c, int code, int size, QPoint p, std::int32_t color, Messages* messages) {
  // Checked before the canvas is touched, so an unknown code leaves pen and brush as they were.
  if (code < 0 || code >= MarkerCodeCount) {
    if (messages) messages->error(kVStyle);
    return;
  }
  const int r = c.IsPrinter() ? size * 10 : size;
  const int x = p.x(), y = p.y();
  const CanvasPen savedPen = c.Pen();
  // Only the colour is replaced; the outline keeps the width and style of the pen in force, so a
  // caller's dashed pen gives a dashed marker.
  CanvasPen pen = savedPen;
  pen.Color = color;
  c.SetPen(pen);
  const CanvasBrush savedBrush = c.Brush();
  // The far ends go one unit beyond the half-size: r = 3 at x = 10 runs from 7 to 14.
  auto upright = [&] {
    c.Line(QPoint(x, y - r), QPoint(x, y + r + 1));
    c.Line(QPoint(x - r, y), QPoint(x + r + 1, y));
  };
  auto diagonal = [&] {
    c.Line(QPoint(x - r, y - r), QPoint(x + r + 1, y + r + 1));
    c.Line(QPoint(x - r, y + r), QPoint(x + r + 1, y - r - 1));
  };
  switch (code) {
    case MarkerCircle:
      // Filled shapes set a brush of their own and put the old one back at once; the hollow ones
      // use whatever brush the caller has set.
      c.SetBrush(CanvasBrush{false, color});
      c.Ellipse(QPoint(x - r, y - r), QPoint(x + r, y + r));
      c.SetBrush(savedBrush);
      break;
    case MarkerCircleHollow:
      c.Ellipse(QPoint(x - r, y - r), QPoint(x + r, y + r));
      break;
    case MarkerSquare:
      c.SetBrush(CanvasBrush{false, color});
      c.Rectangle(QPoint(x - r, y - r), QPoint(x + r, y + r));
      c.SetBrush(savedBrush);
      break;
    case MarkerSquareHollow:
      c.Rectangle(QPoint(x - r, y - r), QPoint(x + r, y + r));
      break;
    case MarkerCross: upright(); break;
    case MarkerCrossDiag: diagonal(); break;
    case MarkerSnowflake:
      upright();
      diagonal();
      break;
  }
  c.SetPen(savedPen);
}

void SetLinePen(Canvas& c, int code, int width, std::int32_t color, Messages* messages,
                const QString& messageText) {
  // Starts from the current pen so that its mode is kept, and its style too when the code is
  // unknown; colour and width are applied in either case.
  CanvasPen pen = c.Pen();
  pen.Color = color;
  pen.Width = width;
  if (code >= 0 && code < LineCodeCount) {
    // The code is used as the pen's style number directly, so the order of the captions in
    // LineCaption has to match those numbers.
    pen.Style = std::uint8_t(code);
  } else if (messages) {
    messages->error(messageText);
  }
  c.SetPen(pen);
}

void RisLine(Canvas& c, int code, int width, QPoint p1, QPoint p2, std::int32_t color,
             Messages* messages) {
  const CanvasPen saved = c.Pen();
  SetLinePen(c, code, width, color, messages, kVStyle);
  c.Line(p2, p1);
  c.SetPen(saved);
}

void RisLineSample(QImage& image, int code, int width, std::int32_t color,
                   std::int32_t background, Messages* messages) {
  // Qt allows one active painter per image, so the caller must have ended its own.
  QPainter painter(&image);
  PainterCanvas c(painter, CanvasTarget::Screen);
  // Device coordinates: logical y = −device y keeps the sample in its row.
  c.SetScreenMapping(0, 0);
  c.FillClip(background);
  const int w = image.width(), h = image.height();
  // The y is negative because the mapping turns it over: an image of 160 by 20 gets its line
  // between x = 10 and x = 150 in device row 10.
  RisLine(c, code, width, QPoint(w / 16, -(h / 2)), QPoint(15 * w / 16, -(h / 2)), color,
          messages);
}
