// One road through the real windows: a PDE characteristic typed into its
// panel, "Замеры" for a line, a load point typed into the table, and the
// input window's "Проверка отстройки и чувствительности": the diagram shows
// its check panel, where the stage whose extended outline covers the point
// is "не отстроена" by the margin worked by hand.

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>

#include "app/tempshell.h"
#include "model/model.h"
#include "ui/uhka.h"
#include "ui/uproverka.h"
#include "ui/uris.h"
#include "ui/uvvod.h"
#include "ui/zamertable.h"

namespace {

void OnModal(std::function<void(QWidget*)> act) {
  QTimer::singleShot(0, [act] {
    QWidget* modal = QApplication::activeModalWidget();
    QVERIFY(modal);
    act(modal);
  });
}

void TypeIntoCell(TZamerTable* table, const QString& text) {
  for (const QChar c : text) {
    QWidget* target = QApplication::focusWidget();
    if (!target || (target != table && !table->isAncestorOf(target))) target = table;
    QTest::keyClick(target, c.toLatin1());
  }
}

}  // namespace

class TestProverkaRoad : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void loadPointNotDetuned();
};

void TestProverkaRoad::loadPointNotDetuned() {
  TempShell program;
  program.start();
  TShell& shell = *program.shell;
  TFHk& hka = shell.hka();
  hka.resize(900, 700);

  // F 75, Z уст. 20, b 0.4 / 0.3 / 0.3 / 0.4 of Z уст., upper edge at −10°,
  // no offset, K отст. 1.2: the extended outline's right side is the
  // upright line R = 0.4 · 20 · 1.2 = 9.6 from 0 up to 22.6 ohms.
  QTest::mouseClick(hka.findChild<QToolButton*>("TBtnShPDE"), Qt::LeftButton);
  const std::pair<const char*, const char*> values[] = {
      {"EdtFmch", "75"}, {"EdtZust", "20"},    {"Edtb1", "0.4"},      {"Edtb2", "0.3"},
      {"Edtb3", "0.3"},  {"Edtb4", "0.4"},     {"EdtFb2b1", "-10"}, {"EdtKrassh", "1.2"},
      {"EdtKsgat", "1.25"}};
  for (const auto& [name, text] : values) {
    auto* e = hka.findChild<QLineEdit*>(QLatin1String(name));
    QVERIFY2(e, name);
    e->clear();
    QTest::keyClicks(e, QLatin1String(text));
  }

  OnModal([](QWidget* modal) {
    QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("BitBtnVL")), Qt::LeftButton);
  });
  QTest::mouseClick(hka.findChild<QToolButton*>("TBtnZam"), Qt::LeftButton);
  auto* w = qobject_cast<TFvvod*>(shell.InputWindow());
  QVERIFY(w);
  QApplication::setActiveWindow(w);
  // U 110 kV, P 400 MW, Q 700 Mvar: S = 806.226, Z = 110² / S = 15.0082,
  // F = atan(700 / 400) = 60.26°, R = Z · 400 / S = 7.4462, X = 13.031.
  TZamerTable* table = w->Table(KindNagrVL);
  table->setFocus();
  TypeIntoCell(table, QStringLiteral("110"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // stores, goes right
  TypeIntoCell(table, QStringLiteral("400"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // stores, goes right
  TypeIntoCell(table, QStringLiteral("700"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

  w->findChild<QAction*>("MProverka")->trigger();
  QCOMPARE(program.messages.texts(), QStringList());
  auto* ris = qobject_cast<TFris*>(shell.DiagramWindow());
  QVERIFY(ris && ris->isVisible());
  QVERIFY(ris->Proverka()->isVisible());
  const CheckResult& res = ris->Proverka()->Result();
  QCOMPARE(res.points.size(), std::size_t(1));
  QCOMPARE(res.stages.size(), std::size_t(1));
  const CheckPoint& p = res.points[0];
  QVERIFY(std::fabs(p.R - 7.4462) < 1e-3 && std::fabs(p.X - 13.031) < 1e-3);
  // Nearest boundary: the right side, 9.6 − R = 2.1538 away, on the wrong
  // side. The main outline's right side R = 8 meets the point's ray at
  // |Z| 8 / cos 60.26° = 16.125: K отс. = 15.0082 / 16.125 = 0.93.
  const CheckCell& c = res.Cell(0, 0);
  QCOMPARE(c.verdict, CheckVerdict::Fail);
  QVERIFY2(std::fabs(c.margin - (p.R - 9.6)) < 1e-5, qPrintable(QString::number(c.margin)));
  QVERIFY(res.InMain(0, 0));
  QTableView* t = ris->Proverka()->Table();
  QCOMPARE(t->model()->index(0, kProverkaFixedColumns).data().toString(),
           QStringLiteral("не отстр. -2.15 Ом; K отс. 0.93 (треб. 1.20)"));
  QCOMPARE(res.perStage[0].DetuneText(), QStringLiteral("не отстроена"));
}

QTEST_MAIN(TestProverkaRoad)
#include "test_proverka_road.moc"
