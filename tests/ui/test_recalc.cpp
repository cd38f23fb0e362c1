// The results follow their inputs: a change of a row's input, its form, the
// load side or direction, the scheme or a coefficient computes the rows it
// affects again at once and silently, with what "Расчет" gives them; a row
// that cannot be computed shows empty results and the reason in the result
// cells' tooltip; an undo or a redo puts the records back and the rows are
// computed again.

#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>
#include <cstring>
#include <memory>

#include "diagram/risettings.h"
#include "edit/edit.h"
#include "model/model.h"
#include "settings/inistore.h"
#include <QClipboard>
#include "tests/common/messagerecorder.h"
#include "tests/common/scripteddialogs.h"
#include "ui/uvvod.h"
#include "ui/zamertable.h"

namespace {

struct Results {
  float R, X, Z, Fz;
  std::uint8_t calculated;
  bool operator==(const Results& o) const {
    return std::memcmp(&R, &o.R, sizeof(float) * 4) == 0 && calculated == o.calculated;
  }
};
Results Of(const TZamer& z) { return {z.R, z.X, z.Z, z.Fz, z.Calculated}; }

char* Show(const Results& r) {
  return qstrdup(QStringLiteral("R %1 X %2 Z %3 F %4 calculated %5")
                     .arg(r.R, 0, 'g', 9).arg(r.X, 0, 'g', 9).arg(r.Z, 0, 'g', 9)
                     .arg(r.Fz, 0, 'g', 9).arg(r.calculated).toUtf8().constData());
}

// The input window over its own model; the lists' first records filled.
struct Fixture {
  QTemporaryDir dir;
  Model model;
  DiagramSettings settings;
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  std::unique_ptr<IniStore> ini;
  std::unique_ptr<TFvvod> w;
  ZamerLists& z = model.Zameri;

  explicit Fixture(std::uint8_t flagAT) {
    model.ProgDir = dir.path();
    model.IniFileName = dir.filePath("movarex.ini");
    model.FlagAT = flagAT;
    ini = std::make_unique<IniStore>(model.IniFileName, &messages);
    w = std::make_unique<TFvvod>(model, settings, *ini, messages, dialogs);
    // Code 46, across the whole scheme: the voltage on the medium bus, the
    // current in the high-voltage lead; on the scheme with Кт on the high
    // side the ratio and both reactances count.
    if (flagAT == FlagATATG) {
      z.FlagTN = TNMediumBus;
      z.FlagShZam = ShZamKtHigh;
    }
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    for (int i = 0; i < 3; ++i) {
      if (flagAT == FlagATATG) {
        auto* a = static_cast<TZamerNagrATG*>(z.At(KindNagrATG, i));
        a->U = 220 + i, a->P = 100 - 10 * i, a->Q = 30 + 5 * i;
      } else {
        auto* l = static_cast<TZamerNagrVL*>(z.At(KindNagrVL, i));
        l->U = 110 + i, l->P = 300 - 20 * i, l->Q = 400;
      }
      for (int kind : {int(KindSZ), int(KindKZ)}) {
        TZamer* r = z.At(kind, i);
        SetPriznak(*r, kind, PriznakMeasured, z.FlagNagrVid);
        r->U = 10 + i, r->I = 2, r->F = 30 + 10 * i;
      }
      TZamer* c = z.At(KindCh, i);
      SetPriznak(*c, KindCh, PriznakRX, z.FlagNagrVid);
      c->R = 3 + i, c->X = 4;
    }
    if (flagAT == FlagATATG) {
      edit("EdtKt")->setText("2");
      edit("EdtXv")->setText("10");
      edit("EdtXs")->setText("4");
    }
    edit("EdtKsz")->setText("1.5");
    // The cells hold the records' texts, as after an open.
    w->RefillCellTexts();
    w->Calculate();
    QCOMPARE(messages.count(), 0);
  }
  QLineEdit* edit(const char* name) const { return w->findChild<QLineEdit*>(QString::fromLatin1(name)); }
  TZamerTable* table(int kind) const { return w->Table(kind); }
  // An entry typed into cell (col, row) and stored, as leaving the cell does.
  void enter(int kind, int col, int row, const QString& text) {
    TZamerTable* t = table(kind);
    w->PageControl()->setCurrentIndex(kind);
    t->SetCurrentCell(col, row);
    t->model()->setData(t->model()->index(row - 1, col), text, Qt::EditRole);
    QVERIFY(t->CommitPending());
  }
  // A coefficient typed into its edit, then Enter.
  void typeCoefficient(QLineEdit* e, const QString& text) {
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
  }
  std::vector<Results> results(int kind) const {
    std::vector<Results> out;
    for (std::size_t i = 0; i < z.Count(kind); ++i) out.push_back(Of(*z.At(kind, i)));
    return out;
  }
  // What "Расчет" gives every list in use now; the results put back after.
  std::vector<std::vector<Results>> byCalculation() {
    std::vector<std::vector<Results>> before, after;
    for (int kind = 0; kind < ZamerKindCount; ++kind) before.push_back(results(kind));
    // The calculation's own coefficient step is undone again, so that the
    // stack stays as the test left it.
    const int steps = Edit::Of(model).Stack().count();
    w->Calculate();
    for (int kind = 0; kind < ZamerKindCount; ++kind) after.push_back(results(kind));
    if (Edit::Of(model).Stack().count() > steps) Edit::Of(model).Stack().undo();
    for (int kind = 0; kind < ZamerKindCount; ++kind)
      for (std::size_t i = 0; i < before[kind].size(); ++i) {
        TZamer* r = z.At(kind, i);
        r->R = before[kind][i].R, r->X = before[kind][i].X, r->Z = before[kind][i].Z;
        r->Fz = before[kind][i].Fz, r->Calculated = before[kind][i].calculated;
      }
    return after;
  }
  void expectAsCalculated(int kind) {
    const std::vector<Results> now = results(kind);
    const std::vector<Results> calc = byCalculation()[std::size_t(kind)];
    for (std::size_t i = 0; i < now.size(); ++i)
      QVERIFY2(now[i] == calc[i], qPrintable(QStringLiteral("row %1: %2, calculation %3")
                                                 .arg(i + 1)
                                                 .arg(QString::fromUtf8(Show(now[i])))
                                                 .arg(QString::fromUtf8(Show(calc[i])))));
  }
  QString tip(int kind, int col, int row) const {
    TZamerTable* t = table(kind);
    return t->model()->data(t->model()->index(row - 1, col), Qt::ToolTipRole).toString();
  }
};

}  // namespace

namespace QTest {
template <>
char* toString(const Results& r) {
  return Show(r);
}
}  // namespace QTest

class TestRecalc : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // An input of a calculated row changes: its results are at once what
  // "Расчет" gives, and the other rows are as they were.
  void inputChange_data() {
    QTest::addColumn<int>("flagAT");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    QTest::newRow("line load U") << int(FlagATVL) << int(KindNagrVL) << 2 << "120";
    QTest::newRow("line load Q") << int(FlagATVL) << int(KindNagrVL) << 4 << "-50";
    QTest::newRow("autotransformer load P") << int(FlagATATG) << int(KindNagrATG) << 3 << "150";
    QTest::newRow("self-start current") << int(FlagATVL) << int(KindSZ) << 3 << "0.5";
    QTest::newRow("detuning angle") << int(FlagATVL) << int(KindKZ) << 4 << "-170";
    QTest::newRow("sensitivity given by R, X") << int(FlagATVL) << int(KindCh) << 6 << "-2";
  }
  void inputChange() {
    QFETCH(int, flagAT);
    QFETCH(int, kind);
    QFETCH(int, col);
    QFETCH(QString, text);
    Fixture f(static_cast<std::uint8_t>(flagAT));
    const std::vector<Results> before = f.results(kind);
    f.enter(kind, col, 2, text);
    const std::vector<Results> after = f.results(kind);
    QVERIFY(!(after[1] == before[1]));
    QCOMPARE(after[0], before[0]);
    QCOMPARE(after[2], before[2]);
    f.expectAsCalculated(kind);
    QCOMPARE(f.messages.count(), 0);
    // The result cells show it, also as the text an editor or a copy takes.
    TZamerTable* t = f.table(kind);
    for (int c = 5; c <= 8; ++c)
      if (t->TableModel().IsResultCell(c, 2)) QCOMPARE(t->CellText(c, 2), t->TableModel().PaintedText(c, 2));
  }

  // A coefficient or the scheme changes: every row it affects is computed
  // again at once; an undo puts the records back as they were.
  void settingChange_data() {
    QTest::addColumn<int>("flagAT");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");  // for an edit
    QTest::newRow("Кт") << int(FlagATATG) << int(KindNagrATG) << "EdtKt" << "2.5";
    QTest::newRow("Xв") << int(FlagATATG) << int(KindNagrATG) << "EdtXv" << "25";
    QTest::newRow("Хс") << int(FlagATATG) << int(KindNagrATG) << "EdtXs" << "-3";
    QTest::newRow("К самоз.") << int(FlagATVL) << int(KindSZ) << "EdtKsz" << "2";
    QTest::newRow("direction into the network") << int(FlagATVL) << int(KindNagrVL) << "RBinSet" << "";
    QTest::newRow("the other scheme") << int(FlagATATG) << int(KindNagrATG) << "BtnShZam" << "";
  }
  void settingChange() {
    QFETCH(int, flagAT);
    QFETCH(int, kind);
    QFETCH(QString, control);
    QFETCH(QString, text);
    Fixture f(static_cast<std::uint8_t>(flagAT));
    for (const char* fix : {"SpBtnFix", "SpBtnFix_VL"})
      if (auto* b = f.w->findChild<QAbstractButton*>(fix); b && b->isChecked()) b->click();
    const std::vector<Results> before = f.results(kind);
    if (QLineEdit* e = f.w->findChild<QLineEdit*>(control)) {
      f.typeCoefficient(e, text);
    } else {
      auto* b = f.w->findChild<QAbstractButton*>(control);
      QVERIFY(b);
      b->click();
    }
    const std::vector<Results> after = f.results(kind);
    for (std::size_t i = 0; i < 3; ++i) QVERIFY(!(after[i] == before[i]));
    f.expectAsCalculated(kind);
    QCOMPARE(f.messages.count(), 0);
    Edit::Of(f.model).Undo();
    QCOMPARE(f.results(kind), before);
    if (QLineEdit* e = f.w->findChild<QLineEdit*>(control)) QVERIFY(e->text() != text);
    Edit::Of(f.model).Redo();
    QCOMPARE(f.results(kind), after);
  }

  // A row that cannot be computed shows empty results, silently, and its
  // result cells tell why; a computed row's cells tell nothing.
  void uncomputableRow_data() {
    QTest::addColumn<int>("flagAT");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("edit");  // a coefficient edit, or empty for a cell
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tip");
    QTest::newRow("line load without Q") << int(FlagATVL) << int(KindNagrVL) << "" << 4 << ""
                                         << "Не рассчитано: не задано Q";
    QTest::newRow("autotransformer load without U") << int(FlagATATG) << int(KindNagrATG) << "" << 2
                                                    << "" << "Не рассчитано: не задано Uв";
    QTest::newRow("detuning with zero current") << int(FlagATVL) << int(KindKZ) << "" << 3 << "0"
                                                << "Не рассчитано: ток должен быть больше нуля";
    QTest::newRow("sensitivity without R") << int(FlagATVL) << int(KindCh) << "" << 5 << ""
                                           << "Не рассчитано: не задано R";
    QTest::newRow("Кт cleared") << int(FlagATATG) << int(KindNagrATG) << "EdtKt" << 0 << ""
                                << "Не рассчитано: не задан коэффициент Кт";
    QTest::newRow("К самоз. zero") << int(FlagATVL) << int(KindSZ) << "EdtKsz" << 0 << "0"
                                   << "Не рассчитано: К самоз. должен быть больше нуля";
  }
  void uncomputableRow() {
    QFETCH(int, flagAT);
    QFETCH(int, kind);
    QFETCH(QString, edit);
    QFETCH(int, col);
    QFETCH(QString, text);
    QFETCH(QString, tip);
    Fixture f(static_cast<std::uint8_t>(flagAT));
    const int row = 2;
    if (edit.isEmpty())
      f.enter(kind, col, row, text);
    else
      f.typeCoefficient(f.edit(edit.toLatin1().constData()), text);
    const TZamer& r = *f.z.At(kind, row - 1);
    QCOMPARE(r.Calculated, std::uint8_t(0));
    QCOMPARE(r.Shown, std::uint8_t(0));
    TZamerTable* t = f.table(kind);
    // The derived cells: all four, or Z and F of a point given by R and X.
    const int firstResult = kind == KindCh ? 7 : 5;
    for (int c = firstResult; c <= 8; ++c) {
      QCOMPARE(t->TableModel().PaintedText(c, row), QString());
      QCOMPARE(f.tip(kind, c, row), tip);
    }
    QCOMPARE(f.tip(kind, 2, row), QString());  // an input cell
    if (edit.isEmpty()) QCOMPARE(f.tip(kind, 5, 1), QString());  // a computed row
    QCOMPARE(f.messages.count(), 0);
  }

  // An undo of an entry puts the record back with its results, and the row
  // is computed again as "Расчет" would; a redo gives the new results again.
  void undoAndRedoFollow() {
    Fixture f(FlagATVL);
    const std::vector<Results> before = f.results(KindNagrVL);
    f.enter(KindNagrVL, 3, 1, "10");
    f.enter(KindNagrVL, 2, 3, "");  // row 3 cannot be computed now
    const std::vector<Results> after = f.results(KindNagrVL);
    QCOMPARE(after[2].calculated, std::uint8_t(0));
    Edit::Of(f.model).Undo();
    Edit::Of(f.model).Undo();
    QCOMPARE(f.results(KindNagrVL), before);
    f.expectAsCalculated(KindNagrVL);
    Edit::Of(f.model).Redo();
    Edit::Of(f.model).Redo();
    QCOMPARE(f.results(KindNagrVL), after);
    QCOMPARE(f.tip(KindNagrVL, 5, 3), QStringLiteral("Не рассчитано: не задано U"));
    QCOMPARE(f.messages.count(), 0);
  }

  // The load form changes: the load rows are computed from the quantities
  // of the new form at once (none given yet: empty, with the reason).
  void loadFormChange() {
    Fixture f(FlagATVL);
    if (auto* b = f.w->findChild<QAbstractButton*>("SpBtnFix_VL"); b->isChecked()) b->click();
    f.w->findChild<QRadioButton*>("RBIFU_VL")->click();
    QCOMPARE(f.z.FlagNagrVid, std::uint8_t(NagrVidUIF));
    const TZamer& r = *f.z.At(KindNagrVL, 0);
    QCOMPARE(r.Calculated, std::uint8_t(0));
    QCOMPARE(f.tip(KindNagrVL, 8, 1), QStringLiteral("Не рассчитано: не заданы I, F"));
    f.enter(KindNagrVL, 3, 1, "1");
    f.enter(KindNagrVL, 4, 1, "30");
    QCOMPARE(r.Calculated, std::uint8_t(1));
    f.expectAsCalculated(KindNagrVL);
  }

  // Ctrl+C on one result cell copies what it shows, also after a row insert
  // moved the computed rows down without a new calculation.
  void copyOfOneResultCell() {
    Fixture f(FlagATVL);
    TZamerTable* t = f.table(KindNagrVL);
    f.w->PageControl()->setCurrentIndex(KindNagrVL);
    t->setFocus();
    t->SetCurrentCell(2, 1);
    QVERIFY(t->InsertRowAbove());
    for (int col = 5; col <= 8; ++col) {
      const QString shown = t->TableModel().PaintedText(col, 2);
      QVERIFY(!shown.isEmpty());
      t->SetCurrentCell(col, 2);
      QApplication::clipboard()->clear();
      QTest::keySequence(t, QKeySequence::Copy);
      QCOMPARE(QApplication::clipboard()->text(), shown);
    }
  }
};

QTEST_MAIN(TestRecalc)
#include "test_recalc.moc"
