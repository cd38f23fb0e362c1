// The panel "Проверка отстройки и чувствительности" of the diagram window,
// driven through its widgets: shown from "Вид" and remembered, the verdicts
// and margins of a small model worked by hand, the filter, sorting, copy,
// CSV export and the highlight of the selected point and stage.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/messages.h"
#include "diagram/risettings.h"
#include "geometry/geometry.h"
#include "model/model.h"
#include "settings/inistore.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/scripteddialogs.h"
#include "ui/dialogs.h"
#include "ui/uproverka.h"
#include "ui/uris.h"

namespace {

// One forward circle on the diameter from the origin to (0, 10) with
// K отст. 1.2 (radius 6 about (0, 5), reaching 11) and K чувств. 2; three
// line load points and one sensitivity point.
struct Fixture {
  QTemporaryDir dir;
  Model model;
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  DiagramSettings settings;
  std::unique_ptr<IniStore> ini;

  Fixture() {
    ini = std::make_unique<IniStore>(dir.filePath("movarex.ini"), &messages);
    auto stage = NewShablon(KindEllipse);
    auto* e = static_cast<TShablonEllipse*>(stage.get());
    e->Zust = 10;
    e->Fmch = 90;
    e->Krassh = 1.2f;
    e->Ksgat = 2;
    model.AddZashita(ShablonZashitaName(KindEllipse), "1", std::move(stage));
    model.ZashitaList[0]->Fmch = 90;
    CalcHkiGeometry(model, messages);
    model.FlagAT = FlagATVL;
    model.Zameri.CreateLists(FlagATVL);
    point(KindNagrVL, 0, 0, 12);     // 1 ohm outside the extended circle
    point(KindNagrVL, 1, 0, 10.5f);  // 0.5 inside it: not detuned
    point(KindNagrVL, 2, 9, 5);      // 3 outside
    point(KindCh, 0, 0, 5);          // 2.5 inside the compressed circle
  }
  void point(int kind, std::size_t i, float r, float x) {
    while (model.Zameri.Count(kind) <= i) model.Zameri.AppendNew(kind);
    TZamer& z = *model.Zameri.At(kind, i);
    z.R = r;
    z.X = x;
    z.Z = std::hypot(r, x);
    z.Fz = float(std::atan2(x, r) * 180 / M_PI);
    z.Calculated = z.Shown = 1;
  }
  std::unique_ptr<TFris> window() {
    return std::make_unique<TFris>(model, settings, *ini, messages, dialogs);
  }
};

QString Cell(QTableView* t, int row, int col) { return t->model()->index(row, col).data().toString(); }

}  // namespace

class TestProverkaUi : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void shownFromViewAndRemembered();
  void verdictsFilterAndSort();
  void copyAndCsv();
  void selectionHighlights();
  void labelsSortByNumber();
  void notBuiltLastAndTiesInOrder();
  void assignStagesFromTheMenu();
};

void TestProverkaUi::shownFromViewAndRemembered() {
  Fixture f;
  {
    auto ris = f.window();
    ris->show();
    auto* panel = ris->findChild<TProverkaPanel*>("PanelProverka");
    QVERIFY(panel);
    QVERIFY(!panel->isVisible());
    ris->Action("MProverka")->trigger();
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->Table()->model()->rowCount(), 4);
    ris->close();  // closing the window does not count as closing the panel
  }
  QVERIFY(f.ini->IniReadBool("FRis", "PanelProverka", false));
  auto again = f.window();
  again->show();
  QVERIFY(again->findChild<TProverkaPanel*>("PanelProverka")->isVisible());
}

void TestProverkaUi::verdictsFilterAndSort() {
  Fixture f;
  auto ris = f.window();
  ris->show();
  ris->ShowProverka();
  auto* panel = ris->Proverka();
  QTableView* t = panel->Table();
  const int stageCol = kProverkaFixedColumns;
  QCOMPARE(t->model()->headerData(stageCol, Qt::Horizontal).toString(),
           QStringLiteral("1. Окружность (эллипс)"));
  QCOMPARE(Cell(t, 0, 0), QStringLiteral("Отстройка от нагрузок ВЛ"));
  // The circle reaches 10 up the X axis: K отс. 12 / 10 is the required 1.2,
  // not above it, while the extended circle (about its centre) leaves the
  // point 1 ohm outside.
  QCOMPARE(Cell(t, 0, stageCol),
           QStringLiteral("отстр. 1.00 Ом; K отс. 1.20 (треб. 1.20); по коэффициенту не отстр."));
  QCOMPARE(Cell(t, 1, stageCol), QStringLiteral("не отстр. -0.50 Ом; K отс. 1.05 (треб. 1.20)"));
  QCOMPARE(Cell(t, 3, stageCol), QStringLiteral("чувств. 2.50 Ом; K ч. 2.00 (треб. 2.00)"));
  // (9, 5): the circle reaches 10·sin φ = 10·5 / |Z| along its ray, so
  // K отс. = |Z|² / 50 = 106 / 50.
  QCOMPARE(Cell(t, 2, stageCol), QStringLiteral("отстр. 3.00 Ом; K отс. 2.12 (треб. 1.20)"));
  QVERIFY(t->model()->index(0, stageCol).data(Qt::ToolTipRole).toString().contains(
      QStringLiteral("K отс. = |Z| / Z ср.(φ) = 12.00 / 10.00 = 1.20")));
  QVERIFY(t->model()->headerData(stageCol, Qt::Horizontal, Qt::ToolTipRole).toString().contains(
      QStringLiteral("Z ср.(φ) — наибольшее |Z| основной характеристики на луче под углом точки")));
  QVERIFY(ris->findChild<QLabel*>("LblSummary")->text().contains(QStringLiteral("1: не отстроена, чувствительна")));

  auto* only = panel->findChild<QCheckBox*>("ChBoxViolations");
  only->setChecked(true);
  QCOMPARE(t->model()->rowCount(), 1);
  QCOMPARE(Cell(t, 0, 2), QStringLiteral("н2"));
  only->setChecked(false);
  // Sorting by the stage's margin puts the worst first.
  t->sortByColumn(stageCol, Qt::AscendingOrder);
  QCOMPARE(Cell(t, 0, 2), QStringLiteral("н2"));
  QCOMPARE(Cell(t, 3, 2), QStringLiteral("н3"));

  // A change of the model is followed.
  f.point(KindNagrVL, 1, 0, 20);
  ris->ModelChanged();
  only->setChecked(true);
  QCOMPARE(t->model()->rowCount(), 0);
}

void TestProverkaUi::copyAndCsv() {
  Fixture f;
  // A comment with every character that needs care in a field.
  f.model.Zameri.At(KindNagrVL, 1)->Comment = QStringLiteral("ВЛ \"Юг\";\rрезерв\nлетом");
  auto ris = f.window();
  ris->show();
  ris->ShowProverka();
  auto* panel = ris->Proverka();
  QTest::mouseClick(panel->findChild<QPushButton*>("BtnCopy"), Qt::LeftButton);
  const QStringList rows = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
  QCOMPARE(rows.size(), 5);
  QCOMPARE(rows[0].split('\t').size(), kProverkaFixedColumns + 1);
  QVERIFY(rows[2].endsWith(QStringLiteral("\tне отстр. -0.50 Ом; K отс. 1.05 (треб. 1.20)")));
  // The line breaks of the comment are spaces in the copy.
  QVERIFY(rows[2].contains(QStringLiteral("\tн2 ВЛ \"Юг\"; резерв летом\t")));
  QVERIFY(!rows[2].contains(QLatin1Char('\r')));

  const QString name = f.dir.filePath("check.csv");
  f.dialogs.fileNames << name;
  QTest::mouseClick(panel->findChild<QPushButton*>("BtnExportCsv"), Qt::LeftButton);
  QFile file(name);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
  const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  QCOMPARE(lines.size(), 5);
  QCOMPARE(lines[0], QStringLiteral("Список;№;Метка;Комментарий;R, Ом;X, Ом;Z, Ом;F, град.;1. Окружность (эллипс): "
                                    "вывод;1. Окружность (эллипс): запас, Ом;1. Окружность (эллипс): K отс. = |Z| / "
                                    "Z ср.(φ) или K ч. = Z ср.(φ) / |Z|;1. Окружность (эллипс): требуется (K отст. или "
                                    "K чувств.);1. Окружность (эллипс): вывод по коэффициенту"));
  QCOMPARE(lines[1], QStringLiteral("Отстройка от нагрузок ВЛ;1;н1;;0,00;12,00;12,00;90,00;отстроена;1,00;1,20;1,20;"
                                    "не отстроена"));
  // The comment in its own column, quoted with its quotes doubled; its CR
  // and LF stay inside the quotes.
  QCOMPARE(lines[2], QStringLiteral("Отстройка от нагрузок ВЛ;2;н2;\"ВЛ \"\"Юг\"\";\rрезерв\nлетом\";"
                                    "0,00;10,50;10,50;90,00;не отстроена;-0,50;1,05;1,20;не отстроена"));
  // A file that cannot be written is reported.
  f.dialogs.fileNames << f.dir.filePath("no/such/folder/x.csv");
  QTest::mouseClick(panel->findChild<QPushButton*>("BtnExportCsv"), Qt::LeftButton);
  QCOMPARE(f.messages.count(), 1);
  QVERIFY(f.messages.texts()[0].startsWith(QStringLiteral("Не удалось записать файл ")));
  QVERIFY2(f.messages.texts()[0].endsWith(QStringLiteral("\rпапка не существует")),
           qPrintable(f.messages.texts()[0]));
}

void TestProverkaUi::selectionHighlights() {
  Fixture f;
  auto ris = f.window();
  ris->resize(900, 700);
  ris->show();
  ris->ShowProverka();
  QApplication::processEvents();
  QWidget* image = ris->findChild<QWidget*>("ImageRis");
  QVERIFY(image);
  auto orange = [&] {
    const QImage g = image->grab().toImage();
    int n = 0;
    for (int y = 0; y < g.height(); ++y)
      for (int x = 0; x < g.width(); ++x) {
        const QColor c = g.pixelColor(x, y);
        if (c.red() > 200 && c.green() > 80 && c.green() < 160 && c.blue() < 60) ++n;
      }
    return n;
  };
  QCOMPARE(orange(), 0);
  QTableView* t = ris->Proverka()->Table();
  t->setCurrentIndex(t->model()->index(1, kProverkaFixedColumns));
  QVERIFY(orange() > 100);
  t->clearSelection();
  t->setCurrentIndex(QModelIndex());
  QCOMPARE(orange(), 0);
}

// Sorting by the label keeps the lists apart and the numbers in order:
// "н2" before "н10", the sensitivity point after the load points.
void TestProverkaUi::labelsSortByNumber() {
  Fixture f;
  for (std::size_t i = 3; i < 11; ++i) f.point(KindNagrVL, i, 20.f + float(i), 0);
  auto ris = f.window();
  ris->show();
  ris->ShowProverka();
  QTableView* t = ris->Proverka()->Table();
  for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
    t->sortByColumn(2, order);
    QStringList labels;
    for (int r = 0; r < t->model()->rowCount(); ++r) labels << Cell(t, r, 2);
    QStringList expected;
    for (int i = 1; i <= 11; ++i) expected << QStringLiteral("н") + QString::number(i);
    expected << QStringLiteral("ч1");
    if (order == Qt::DescendingOrder) std::reverse(expected.begin(), expected.end());
    QCOMPARE(labels, expected);
  }
}

// Sorting by a stage: cells not built last in both directions, ties in list
// and number order. A second stage whose compressed copy cannot be built
// leaves ч1 without a cell there.
void TestProverkaUi::notBuiltLastAndTiesInOrder() {
  Fixture f;
  f.point(KindNagrVL, 3, 7, 5);  // н4: 1 ohm outside the extended circle, as н1
  auto st = NewShablon(KindMicro);
  auto& m = static_cast<TShablonMicro&>(*st);
  m.Fmch = 70;
  m.X = 10;
  m.R = 5;
  m.Xsm12 = 6;  // lower edge at 6: compressed by 2 its top at 5 lies below it
  m.Krassh = 1;
  m.Ksgat = 2;
  f.model.AddZashita(ShablonZashitaName(KindMicro), "3", std::move(st));
  CalcHkiGeometry(f.model, f.messages);
  auto ris = f.window();
  ris->show();
  ris->ShowProverka();
  QTableView* t = ris->Proverka()->Table();
  auto labels = [&] {
    QStringList l;
    for (int r = 0; r < t->model()->rowCount(); ++r) l << Cell(t, r, 2);
    return l;
  };
  t->sortByColumn(kProverkaFixedColumns, Qt::AscendingOrder);
  QCOMPARE(labels(), QStringList({"н2", "н1", "н4", "ч1", "н3"}));
  t->sortByColumn(kProverkaFixedColumns, Qt::DescendingOrder);
  QCOMPARE(labels(), QStringList({"н3", "ч1", "н1", "н4", "н2"}));
  for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
    t->sortByColumn(kProverkaFixedColumns + 1, order);
    QCOMPARE(Cell(t, 4, 2), QStringLiteral("ч1"));
    QCOMPARE(Cell(t, 4, kProverkaFixedColumns + 1), QStringLiteral("не построена"));
  }
}

// "Проверять по ступеням..." for the selected rows: the dialog lists the
// stages with check boxes; unchecking the only stage leaves the points
// unchecked there, out of the summary, and the model modified.
void TestProverkaUi::assignStagesFromTheMenu() {
  Fixture f;
  auto ris = f.window();
  ris->show();
  ris->ShowProverka();
  TProverkaPanel* panel = ris->Proverka();
  QTableView* t = panel->Table();
  t->selectionModel()->select(t->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  t->selectionModel()->select(t->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  QCOMPARE(panel->SelectedPoints(), (std::vector<int>{1, 2}));
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    QVERIFY(dlg);
    auto* list = dlg->findChild<QListWidget*>("ListStages");
    QVERIFY(list);
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->checkState(), Qt::Checked);
    list->item(0)->setCheckState(Qt::Unchecked);
    seen = true;
    dlg->accept();
  });
  QAction* menu = t->findChild<QAction*>("MAssignStages");
  QVERIFY(menu);
  f.model.FlagModified = false;
  menu->trigger();
  QVERIFY(seen);
  QVERIFY(f.model.FlagModified);
  QVERIFY(!f.model.Zameri.At(KindNagrVL, 1)->CheckAll);
  QVERIFY(f.model.Zameri.At(KindNagrVL, 1)->CheckStages.empty());
  QCOMPARE(Cell(t, 1, kProverkaFixedColumns), QStringLiteral("не проверяется"));
  // н2 failed; left out, the stage is detuned.
  QVERIFY(ris->findChild<QLabel*>("LblSummary")->text().contains(QStringLiteral("1: отстроена, чувствительна")));
  // Back on every stage.
  panel->AssignStages({1, 2}, {Qt::Checked});
  QVERIFY(f.model.Zameri.At(KindNagrVL, 1)->CheckAll);
  QCOMPARE(Cell(t, 1, kProverkaFixedColumns), QStringLiteral("не отстр. -0.50 Ом; K отс. 1.05 (треб. 1.20)"));
}

QTEST_MAIN(TestProverkaUi)
#include "test_proverka_ui.moc"
