// A relay of three zones set up with the stage commands of the
// characteristics window gives the model and the results file of the same
// relay opened from a file; its stages are numbered and named alike in the
// source data, the not-built summary and the check.

#include <QAction>
#include <QComboBox>
#include <QUndoStack>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

#include "app/tempshell.h"
#include "check/proverka.h"
#include "diagram/infotext.h"
#include "diagram/notbuilt.h"
#include "edit/edit.h"
#include "geometry/geometry.h"
#include "model/rezfile.h"
#include "ui/uhka.h"

namespace {

struct Shell : TempShell {
  Shell() { start(); }
  Model& model() { return shell->model(); }
  QAction* act(const char* name) { return hka().findChild<QAction*>(QString::fromLatin1(name)); }
  void type(const char* edit, const char* text) {
    QWidget* page = hka().PanelPage();
    auto* e = page ? page->findChild<QLineEdit*>(QString::fromLatin1(edit)) : nullptr;
    if (!e && QLatin1String(edit) == QLatin1String("EdtFmch")) e = hka().findChild<QLineEdit*>("EdtFmch");
    QVERIFY2(e, edit);
    e->setText(QString::fromUtf8(text));
  }
  // Every tab visited, so that each panel is read back, and the first
  // shown again.
  void visitTabs() {
    QTabWidget* tabs = hka().PageControl();
    for (int i = tabs->count() - 1; i >= 0; --i) tabs->setCurrentIndex(i);
    QCOMPARE(tabs->currentIndex(), 0);
  }
};

// The relay as a results file holds it: zone I an ellipse, zone II a PDE
// quadrilateral, zone III a microprocessor one.
void FileRelay(Model& m) {
  auto z = std::make_unique<TZashita>();
  z->Name = ShablonZashitaName(KindEllipse);
  z->Fmch = 75;
  auto e = std::make_unique<TShablonEllipse>();
  e->Name = QStringLiteral("Зона I");
  e->Zust = 10;
  e->Sm1 = 2;
  e->Ksg = 0.5f;
  e->Fmch = 75;
  auto p = std::make_unique<TShablonPDE>();
  p->Zust = 25;
  p->b1 = 0.3f;
  p->b2 = 0.3f;
  p->b3 = 0.3f;
  p->b4 = 0.3f;
  p->Napr = NaprReverse;
  p->Fmch = 75;
  auto mi = std::make_unique<TShablonMicro>();
  mi->Name = QStringLiteral("Зона III");
  mi->X = 40;
  mi->R = 20;
  mi->F1 = 75;
  mi->F2 = 110;
  mi->Fmch = 75;
  mi->Xsm12 = EmptyValue;  // blank on a new microprocessor panel
  mi->Xsm34 = EmptyValue;
  z->Stupeni.push_back({QStringLiteral("1"), std::move(e)});
  z->Stupeni.push_back({QStringLiteral("2"), std::move(p)});
  z->Stupeni.push_back({QStringLiteral("3"), std::move(mi)});
  m.ZashitaList.push_back(std::move(z));
}

}  // namespace

class TestStagesRoad : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void builtByCommandsAsOpened() {
    // By the commands: the template, two stages added, values typed on each
    // tab, the second stage moved before the third and back, the third
    // renamed in the tab's edit.
    Shell a;
    a.act("MShEllipse")->trigger();
    a.type("EdtFmch", "75");
    a.type("EdtZust", "10");
    a.type("EdtSm1", "2");
    a.type("EdtKsg", "0.5");
    a.act("MRenameStage")->trigger();
    QVERIFY(a.hka().NameEditor());
    a.hka().NameEditor()->setText(QStringLiteral("Зона I"));
    QTest::keyClick(a.hka().NameEditor(), Qt::Key_Return);
    a.act("MAddStageMicro")->trigger();
    a.type("EdtX", "40");
    a.type("EdtR", "20");
    a.type("EdtF1", "75");
    a.type("EdtF2", "110");
    a.act("MRenameStage")->trigger();
    a.hka().NameEditor()->setText(QStringLiteral("Зона III"));
    QTest::keyClick(a.hka().NameEditor(), Qt::Key_Return);
    a.act("MAddStagePDE")->trigger();
    a.act("MMoveStageLeft")->trigger();
    QCOMPARE(a.hka().ActiveStage(), 1);
    a.type("EdtZust", "25");
    for (const char* b : {"Edtb1", "Edtb2", "Edtb3", "Edtb4"}) a.type(b, "0.3");
    auto* napr = a.hka().PanelPage()->findChild<QComboBox*>("CBoxNapr");
    QVERIFY(napr);
    napr->setCurrentIndex(1);
    a.visitTabs();
    QCOMPARE(a.messages.count(), 0);

    // From a file.
    Shell b;
    {
      Model m;
      FileRelay(m);
      QString error;
      QVERIFY2(SaveRezData(m, b.path("relay.rez"), error), qPrintable(error));
    }
    QVERIFY(b.shell->OpenAtStart(b.path("relay.rez")));
    QCOMPARE(b.hka().PageControl()->count(), 3);
    b.visitTabs();
    QCOMPARE(b.messages.count(), 0);

    QStringList captions;
    for (int i = 0; i < 3; ++i) captions << a.hka().PageControl()->tabText(i);
    QCOMPARE(captions, (QStringList{"Зона I", "Ступень 2", "Зона III"}));
    for (int i = 0; i < 3; ++i)
      QCOMPARE(b.hka().PageControl()->tabText(i), captions[i]);

    CalcHkiGeometry(a.model(), a.messages);
    CalcHkiGeometry(b.model(), b.messages);
    const TZashita& za = *a.model().ZashitaList.at(0);
    const TZashita& zb = *b.model().ZashitaList.at(0);
    QCOMPARE(za.Stupeni.size(), std::size_t(3));
    for (std::size_t i = 0; i < 3; ++i) {
      QCOMPARE(za.Stupeni[i].KindCode, zb.Stupeni[i].KindCode);
      QVERIFY2(Edit::SameStage(*za.Stupeni[i].Stage, *zb.Stupeni[i].Stage), qPrintable(QString::number(i)));
    }
    QCOMPARE(RezToJson(a.model()), RezToJson(b.model()));

    // Everything that lists the stages numbers and names them alike.
    QStringList info;
    InfoZashiti(a.model(), info);
    QVERIFY(info.contains(QStringLiteral("   Ступень 1 \"Зона I\": Окружность (эллипс), вперед")));
    QVERIFY(info.contains(QStringLiteral("   Ступень 2: 4-угольник ПДЭ, назад")));
    QCOMPARE(NotBuilt(a.model()).count, NotBuilt(b.model()).count);
    const CheckResult check = RunCheck(a.model());
    QStringList stages;
    for (const CheckStage& st : check.stages) stages << st.number + QStringLiteral(" ") + st.name;
    const QString n = ShablonZashitaName(KindEllipse);
    QCOMPARE(stages, (QStringList{"1.1 " + n + ", Зона I", "1.2 " + n, "1.3 " + n + ", Зона III"}));
  }

  // A stage moved by the command takes the number of its new place in the
  // labels of the diagram, the not-built summary and the check.
  void movedStageRenumbers() {
    Shell a;
    a.act("MShEllipse")->trigger();
    a.type("EdtFmch", "75");
    a.type("EdtZust", "10");
    a.act("MAddStageMicro")->trigger();  // left blank: not built
    a.act("MMoveStageLeft")->trigger();
    a.visitTabs();
    CalcHkiGeometry(a.model(), a.messages);
    const TZashita& z = *a.model().ZashitaList.at(0);
    QCOMPARE(z.Stupeni[0].KindCode, QStringLiteral("3"));
    QVERIFY(!z.Stupeni[0].Stage->Valid);
    QCOMPARE(NotBuilt(a.model()).numbers, QStringList{"1.1"});
    Edit::Of(a.model()).Stack().undo();
    CalcHkiGeometry(a.model(), a.messages);
    QCOMPARE(NotBuilt(a.model()).numbers, QStringList{"1.2"});
  }
};

QTEST_MAIN(TestStagesRoad)
#include "test_stages_road.moc"
