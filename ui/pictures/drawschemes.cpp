// Draws the two equivalent schemes of the autotransformer shown beside the
// scheme picture of the input window: Kts.bmp (the ratio Кт on the
// medium-voltage side) and Ktv.bmp (on the high-voltage side), 161 x 153
// pixels each, into the folder given as the only argument.
//
// Both schemes run from the HV bus at the top to the MV bus at the bottom
// through the reactances of the two windings, Xв and Хс, with the LV
// winding's connection point between them; the ideal transformer Кт stands
// next to the bus whose side carries the ratio.
//
// Run at build time (offscreen platform), like the template pictures.

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 161;
constexpr int kHeight = 153;
constexpr int kAxis = 66;  // x of the scheme's vertical run

const QColor kInk(0, 0, 0);
const QColor kValue(0, 0, 160);   // the parameters the engineer types
const QColor kBus(90, 90, 90);    // bus names

struct Scheme {
  QImage image{kWidth, kHeight, QImage::Format_RGB32};
  QPainter p;
  QFont font;

  explicit Scheme(const QString& title) {
    image.fill(Qt::white);
    p.begin(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    font = QFont(QStringLiteral("Sans"));
    font.setPixelSize(11);
    QFont bold = font;
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(kInk);
    p.drawText(QRectF(0, 1, kWidth, 14), Qt::AlignHCenter, title);
    p.setFont(font);
    p.setPen(QPen(QColor(160, 160, 160), 1));
    p.drawRect(0, 0, kWidth - 1, kHeight - 1);
  }

  void wire(double y1, double y2) {
    p.setPen(QPen(kInk, 1.5));
    p.drawLine(QPointF(kAxis, y1), QPointF(kAxis, y2));
  }

  // A bus bar across the run with its name on the right.
  void bus(double y, const QString& name) {
    p.setPen(QPen(kInk, 4, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(kAxis - 24, y), QPointF(kAxis + 24, y));
    p.setPen(kBus);
    p.drawText(QPointF(kAxis + 30, y + 4), name);
  }

  // A reactance: a box on the run from y to y + 20, its name on the right.
  void reactance(double y, const QString& name) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(kAxis - 6, y, 12, 20));
    p.setBrush(Qt::NoBrush);
    p.setPen(kValue);
    p.drawText(QPointF(kAxis + 12, y + 14), name);
  }

  // The ideal transformer: two overlapping circles from y to y + 24, the
  // run not passing through them.
  void ratio(double y) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(kAxis, y + 7), 7, 7);
    p.drawEllipse(QPointF(kAxis, y + 17), 7, 7);
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(kAxis, y + 7), 7, 7);
    p.drawEllipse(QPointF(kAxis, y + 17), 7, 7);
    p.setPen(kValue);
    p.drawText(QPointF(kAxis + 12, y + 16), QStringLiteral("Кт"));
  }

  // The LV winding's connection point at y, led off to the left.
  void lowVoltagePoint(double y) {
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(kAxis, y), 2.5, 2.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kInk, 1, Qt::DashLine));
    p.drawLine(QPointF(kAxis, y), QPointF(kAxis - 34, y));
    p.setPen(kBus);
    p.drawText(QPointF(kAxis - 58, y + 4), QStringLiteral("НН"));
  }

  bool save(const QString& path) {
    p.end();
    return image.save(path, "BMP");
  }
};

// From the HV bus at y 24 to the MV bus at y 140, the elements spaced
// evenly; `ratioOnHigh` puts the ideal transformer under the HV bus,
// otherwise above the MV bus.
bool drawScheme(const QString& path, bool ratioOnHigh) {
  Scheme s(ratioOnHigh ? QStringLiteral("Кт на высокой") : QStringLiteral("Кт на средней"));
  constexpr double top = 24, bottom = 140;
  enum Element { Ratio, Xv, Node, Xs };
  const std::vector<Element> run =
      ratioOnHigh ? std::vector<Element>{Ratio, Xv, Node, Xs} : std::vector<Element>{Xv, Node, Xs, Ratio};
  auto height = [](Element e) { return e == Ratio ? 24.0 : e == Node ? 0.0 : 20.0; };
  double used = 0;
  for (Element e : run) used += height(e);
  const double gap = (bottom - top - used) / double(run.size() + 1);
  s.wire(top, bottom);
  double y = top + gap;
  for (Element e : run) {
    switch (e) {
      case Ratio: s.ratio(y); break;
      case Xv: s.reactance(y, QStringLiteral("Xв")); break;
      case Node: s.lowVoltagePoint(y); break;
      case Xs: s.reactance(y, QStringLiteral("Хс")); break;
    }
    y += height(e) + gap;
  }
  s.bus(top, QStringLiteral("ВН"));
  s.bus(bottom, QStringLiteral("СН"));
  return s.save(path);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: drawschemes <folder>\n");
    return 2;
  }
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  if (!QDir().mkpath(dir.path())) return 1;
  const bool ok = drawScheme(dir.filePath(QStringLiteral("Kts.bmp")), false) &&
                  drawScheme(dir.filePath(QStringLiteral("Ktv.bmp")), true);
  if (!ok) std::fprintf(stderr, "drawschemes: cannot write the pictures\n");
  return ok ? 0 : 1;
}
