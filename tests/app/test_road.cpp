// One road through the real windows: the shell starts, a PDE characteristic
// is added and its settings typed into the panel, its line is restyled
// through the style dialog, and "Диаграмма" shows the diagram with the
// outline where the settings put it. Wrong values stop the command.
//
// With MOVAREX_SHOTS_DIR set, screenshots() also writes hka.png and ris.png
// of a model with a PDE and a microprocessor stage into that folder; run it
// on a large offscreen screen (docs/screen.json), from the source folder:
//   QT_QPA_PLATFORM=offscreen:configfile=docs/screen.json
//   MOVAREX_SHOTS_DIR=docs <build>/tests/test_road screenshots

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <cmath>
#include <memory>

#include "app/tempshell.h"
#include "diagram/colors.h"
#include "model/model.h"
#include "ui/ugraphprim.h"
#include "ui/uhka.h"
#include "ui/uris.h"

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

struct Road : TempShell {
  // `pictures`: the template pictures beside the program, as installed.
  explicit Road(bool pictures = false) {
    if (pictures)
      for (const char* name : {"pPDE.bmp", "pMicro.bmp"}) copyRuntime(name);
    start();
  }

  TFris* ris() { return qobject_cast<TFris*>(shell->DiagramWindow()); }

  void click(const char* button) {
    auto* b = hka().findChild<QToolButton*>(QLatin1String(button));
    QVERIFY2(b, button);
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // Types `text` into the edit, as the user does after clearing it.
  void type(const QString& edit, const QString& text) {
    auto* e = hka().findChild<QLineEdit*>(edit);
    QVERIFY2(e, qPrintable(edit));
    e->clear();
    QTest::keyClicks(e, text);
  }
  // Cyrillic text goes in as pasted (key clicks carry Latin-1 only).
  void paste(const QString& edit, const QString& text) {
    auto* e = hka().findChild<QLineEdit*>(edit);
    QVERIFY2(e, qPrintable(edit));
    e->clear();
    e->insert(text);
  }
  // Clicks a line sample of the panel and, in the style dialog, picks the
  // colour (through the colour dialog) and the width, then "Да".
  void setLine(const char* sample, const QColor& colour, int width) {
    auto* img = hka().findChild<QLabel*>(QLatin1String(sample));
    QVERIFY2(img, sample);
    dialogs.colors = {colour};
    bool seen = false;
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<TFGraphPrim*>(QApplication::activeModalWidget());
      if (!d) return;
      seen = true;
      auto* spin = d->findChild<QSpinBox*>("SpnEdtWidth");
      auto* colourButton = d->findChild<QPushButton*>("SBtnColor");
      auto* yes = d->findChild<QPushButton*>("BitBtnYes");
      if (!spin || !colourButton || !yes) {
        d->reject();
        return;
      }
      // Up from the current width, as with the spin box's arrow.
      spin->setFocus();
      for (int i = spin->value(); i < width; ++i) QTest::keyClick(spin, Qt::Key_Up);
      QTest::mouseClick(colourButton, Qt::LeftButton);
      QTest::mouseClick(yes, Qt::LeftButton);
    });
    QTest::mouseClick(img, Qt::LeftButton);
    QVERIFY2(seen, sample);
  }
  // The PDE settings of the road; `skip` leaves one edit to the caller.
  void typePDE(const QString& skip = QString()) {
    const std::pair<const char*, const char*> values[] = {
        {"EdtFmch", "75"},   {"EdtZust", "20"},     {"Edtb1", "0.4"},
        {"Edtb2", "0,3"},    {"Edtb3", "0.3"},      {"Edtb4", "0.4"},
        {"EdtFb2b1", "-10"}, {"EdtKrassh", "1.2"},  {"EdtKsgat", "1.25"}};
    for (const auto& [edit, text] : values)
      if (skip != QLatin1String(edit)) type(QLatin1String(edit), QLatin1String(text));
  }
};

// Pixel of the screen image for a point in ohms, from the diagram's state:
// the centre of the drawing panel, the half axis RisRadius for MaxOm ohms.
QPoint Pixel(const DiagramState& st, double r, double x) {
  const double k = double(st.RisRadius) / st.MaxOm;
  return QPoint(st.RisCenterX + int(std::nearbyint(r * k)),
                st.RisCenterY - int(std::nearbyint(x * k)));
}

// Pixels of `colour` within one pixel of the segment between two points.
int PixelsNear(const QImage& img, QPoint a, QPoint b, QRgb colour) {
  int hits = 0;
  const int n = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
  for (int i = 0; i <= n; ++i) {
    const int x = a.x() + (b.x() - a.x()) * i / std::max(n, 1);
    const int y = a.y() + (b.y() - a.y()) * i / std::max(n, 1);
    bool hit = false;
    for (int dy = -1; dy <= 1 && !hit; ++dy)
      hit = img.valid(x, y + dy) && img.pixel(x, y + dy) == colour;
    hits += hit ? 1 : 0;
  }
  return hits;
}

QImage GrabPanel(TFris& ris) {
  QWidget* panel = ris.findChild<QWidget*>("PanelRis");
  return panel ? panel->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

}  // namespace

class TestRoad : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void pdeStageOnTheDiagram();
  void wrongValueStopsDiagram_data();
  void wrongValueStopsDiagram();
  void screenshots();
};

void TestRoad::pdeStageOnTheDiagram() {
  Road road;
  road.hka().resize(900, 700);
  road.click("TBtnShPDE");
  road.typePDE();
  const QColor red(200, 0, 0);
  road.setLine("ImgRis", red, 3);
  road.click("TBtnRis");
  QCOMPARE(road.messages.texts(), QStringList());
  TFris* ris = road.ris();
  QVERIFY(ris);
  QVERIFY(ris->isVisible());
  QVERIFY(!road.hka().isVisible());

  // The stage holds what was typed ("0,3" came in as 0.3) and the style.
  const Model& m = road.shell->model();
  QCOMPARE(m.ZashitaList.size(), std::size_t(1));
  const auto* p = dynamic_cast<const TShablonPDE*>(m.ZashitaList[0]->Stupeni[0].Stage.get());
  QVERIFY(p);
  QVERIFY(p->Valid);
  QCOMPARE(p->b2, 0.3f);
  QCOMPARE(p->MainStyle, (GraphPrimStyle{LineSolid, 3, FromQColor(red)}));

  // By hand: tip (20 cos 75°, 20 sin 75°) = (5.1764, 19.3185); the corners
  // reach R = 8 and -6; the upper edge falls to the right at 10°, so its
  // left end is at 19.3185 + 11.1764 tan 10° = 21.2892. The extent takes
  // that height times K отст.: 25.547 -> 26, 26 * 1.1 -> 29, + 1 = 30.
  const double tipR = 20 * std::cos(75 * kDeg), tipX = 20 * std::sin(75 * kDeg);
  const double t = std::tan(10 * kDeg);
  QVERIFY(std::fabs(p->Main.Y2 - 21.2892) < 1e-3);
  const DiagramState& st = ris->State();
  QCOMPARE(st.MaxOm, 30);
  QVERIFY(st.RisRadius > 100);

  const QImage img = GrabPanel(*ris);
  QVERIFY(!img.isNull());
  auto upper = [&](double k, double r) { return k * tipX + (k * tipR - r) * t; };
  // Two points of the main upper edge, left of the tip (clear of the label
  // and of the X axis), in the stage's colour; nothing 5 pixels above.
  for (double r : {-3.0, -5.0}) {
    const QPoint at = Pixel(st, r, upper(1, r));
    QCOMPARE(QColor(img.pixel(at)), red);
    QCOMPARE(QColor(img.pixel(at - QPoint(0, 5))), QColor(Qt::white));
  }
  // The extended (x 1.2) and the compressed (/ 1.25) copies are drawn in
  // black, dashed and dotted, along their own upper edges.
  const QRgb black = QColor(Qt::black).rgb();
  for (double k : {1.2, 1 / 1.25}) {
    const QPoint a = Pixel(st, -5 * k, upper(k, -5 * k));
    const QPoint b = Pixel(st, -1 * k, upper(k, -1 * k));
    QVERIFY2(PixelsNear(img, a, b, black) > (b.x() - a.x()) / 4, qPrintable(QString::number(k)));
  }
  QVERIFY(PixelsNear(img, Pixel(st, -5, upper(1, -5)), Pixel(st, -1, upper(1, -1)), black) == 0);
}

void TestRoad::wrongValueStopsDiagram_data() {
  QTest::addColumn<QString>("edit");
  QTest::addColumn<QString>("wrong");
  QTest::addColumn<QString>("good");
  QTest::addColumn<QString>("message");
  const QString again = QStringLiteral("\rВводите внимательнее!");
  const QString range = QStringLiteral("Величина может принимать значения в диапазоне \r");
  QTest::newRow("F м.ч. 95") << "EdtFmch" << "95" << "75"
                             << range + QStringLiteral("F м. ч., град. =0..90") + again;
  QTest::newRow("Fb2b1 above 0") << "EdtFb2b1" << "5" << "-10"
                                 << range + QStringLiteral("Fb2b1, град. =-89..0") + again;
  QTest::newRow("K отст. below 1") << "EdtKrassh" << "0.5" << "1.2"
                                   << range + QStringLiteral("K отст. (расшир.) =1..5") + again;
  QTest::newRow("Z уст. no number")
      << "EdtZust" << "." << "20"
      << QStringLiteral("Введено недопустимое значение \rZ уст., ОМ/Ф =.") + again;
}

void TestRoad::wrongValueStopsDiagram() {
  QFETCH(QString, edit);
  QFETCH(QString, wrong);
  QFETCH(QString, good);
  QFETCH(QString, message);
  Road road;
  road.click("TBtnShPDE");
  road.typePDE(edit);
  road.type(edit, wrong);
  road.click("TBtnRis");
  QCOMPARE(road.messages.texts(), QStringList{message});
  QCOMPARE(road.messages.entries[0].kind, MsgKind::Error);
  QVERIFY(!road.ris() || !road.ris()->isVisible());
  QVERIFY(road.hka().isVisible());
  // Corrected, the same command goes through.
  road.type(edit, good);
  road.click("TBtnRis");
  QCOMPARE(road.messages.count(), 1);
  QVERIFY(road.ris() && road.ris()->isVisible());
}

// Pictures for the documentation: a PDE and a microprocessor characteristic,
// each with its extended and compressed copies, as an engineer sets them.
void TestRoad::screenshots() {
  const QString out = qEnvironmentVariable("MOVAREX_SHOTS_DIR");
  if (out.isEmpty()) QSKIP("MOVAREX_SHOTS_DIR is not set");
  Road road(true);
  const QSize size(1200, 800);
  road.hka().resize(size);

  const QColor blue(0, 0, 200), red(200, 0, 0);
  road.click("TBtnShPDE");
  road.typePDE();
  road.type("EdtSm34", "2");
  road.paste("EdtComment", QStringLiteral("ДЗ-2, 2 ступень"));
  road.setLine("ImgRis", blue, 2);
  road.setLine("ImgRisRassh", blue, 1);
  road.setLine("ImgRisSgat", blue, 1);

  road.click("TBtnShMicro");
  const std::pair<const char*, const char*> micro[] = {
      {"EdtFmch", "80"}, {"EdtX", "15"},     {"EdtR", "8"},         {"EdtF1", "-15"},
      {"EdtF2", "115"},  {"EdtKrassh", "1.2"}, {"EdtKsgat", "1.25"}};
  for (const auto& [edit, text] : micro) road.type(QLatin1String(edit), QLatin1String(text));
  road.paste("EdtComment", QStringLiteral("ДЗ-1, 1 ступень"));
  road.setLine("ImgRis", red, 2);
  road.setLine("ImgRisRassh", red, 1);
  road.setLine("ImgRisSgat", red, 1);

  // Back to the PDE characteristic for the picture of its panel.
  QComboBox* vib = road.hka().VibHki();
  vib->setFocus();
  QTest::keyClick(vib, Qt::Key_Up);
  QCOMPARE(vib->currentIndex(), 0);
  QApplication::processEvents();
  QVERIFY(road.hka().grab().save(QDir(out).filePath("hka.png")));

  road.click("TBtnRis");
  QCOMPARE(road.messages.texts(), QStringList());
  TFris* ris = road.ris();
  QVERIFY(ris && ris->isVisible());
  ris->resize(size);
  QApplication::processEvents();
  for (const auto& z : road.shell->model().ZashitaList) QVERIFY(z->Stupeni[0].Stage->Valid);
  QVERIFY(ris->grab().save(QDir(out).filePath("ris.png")));
}

QTEST_MAIN(TestRoad)
#include "test_road.moc"
