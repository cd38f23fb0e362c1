// Undo and redo through the windows: the menu "Правка" of the three main
// windows, the question before a protection is unloaded, the modified mark
// following the saved state, the editors keeping their own Ctrl+Z, and every
// control whose change reaches the results file marking the work unsaved.

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>
#include <functional>
#include <cstring>
#include <random>

#include "app/tempshell.h"
#include "check/proverka.h"
#include "diagram/infotext.h"
#include "geometry/geometry.h"
#include "edit/edit.h"
#include "model/rezfile.h"
#include "ui/atscheme.h"
#include "ui/uhka.h"
#include "ui/uproverka.h"
#include "ui/uris.h"
#include "ui/uvvod.h"
#include "ui/zamertable.h"

namespace {

void Click(QWidget* window, const char* button) {
  auto* b = window->findChild<QToolButton*>(QString::fromLatin1(button));
  QVERIFY2(b, button);
  QTest::mouseClick(b, Qt::LeftButton);
}

QAction* Act(QWidget* window, const char* name) {
  return window->findChild<QAction*>(QString::fromLatin1(name));
}

// Runs `act` on the modal dialog that the next exec() opens.
void OnModal(std::function<void(QWidget*)> act) {
  QTimer::singleShot(0, [act] {
    QWidget* modal = QApplication::activeModalWidget();
    QVERIFY(modal);
    act(modal);
  });
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameSummary(const CheckSummary& a, const CheckSummary& b) {
  return a.detuneTested == b.detuneTested && a.detuneFailed == b.detuneFailed &&
         a.sensTested == b.sensTested && a.sensFailed == b.sensFailed &&
         a.detuneNoCopy == b.detuneNoCopy && a.detuneNoStage == b.detuneNoStage &&
         a.sensNoCopy == b.sensNoCopy && a.sensNoStage == b.sensNoStage;
}

// The check the panel shows against the check run afresh: every point,
// every cell bit for bit, every summary. Empty when they agree, else what
// differs first.
QString CheckDiffers(const CheckResult& shown, const CheckResult& fresh) {
  if (shown.points.size() != fresh.points.size()) return QStringLiteral("число точек");
  if (shown.stages.size() != fresh.stages.size()) return QStringLiteral("число ступеней");
  for (std::size_t i = 0; i < fresh.points.size(); ++i) {
    const CheckPoint &a = shown.points[i], &b = fresh.points[i];
    if (a.kind != b.kind || a.index != b.index || a.label != b.label || a.comment != b.comment ||
        !SameBits(a.R, b.R) || !SameBits(a.X, b.X) || !SameBits(a.Z, b.Z) || !SameBits(a.F, b.F) ||
        !SameBits(a.rho, b.rho) || a.checkAll != b.checkAll || !(a.checkStages == b.checkStages))
      return QStringLiteral("точка %1").arg(i);
    for (std::size_t s = 0; s < fresh.stages.size(); ++s) {
      const CheckCell &x = shown.Cell(i, s), &y = fresh.Cell(i, s);
      if (x.verdict != y.verdict || !SameBits(x.margin, y.margin))
        return QStringLiteral("ячейка %1, %2").arg(i).arg(s);
    }
  }
  for (std::size_t s = 0; s < fresh.stages.size(); ++s)
    if (!SameSummary(shown.perStage[s], fresh.perStage[s])) return QStringLiteral("итог ступени %1").arg(s);
  for (std::size_t k = 0; k < fresh.perList.size(); ++k)
    if (!SameSummary(shown.perList[k], fresh.perList[k])) return QStringLiteral("итог списка %1").arg(k);
  return QString();
}

struct Fixture : TempShell {
  Fixture() { start(); }
  QComboBox* combo() { return hka().VibHki(); }
  QStringList items() {
    QStringList l;
    for (int i = 0; i < combo()->count(); ++i) l << combo()->itemText(i);
    return l;
  }
  QUndoStack& stack() { return Edit::Of(shell->model()).Stack(); }
  // A scheme of the given element with its input window made (hidden), the
  // history starting there as after an open.
  QWidget* input(std::uint8_t flagAT) {
    Edit::ElementChosen(shell->model(), flagAT);
    QWidget* w = shell->Form(MainForm::Input);
    Edit::Reset(shell->model());
    return w;
  }
};

}  // namespace

class TestUndo : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Each main window has "Правка" with "Отменить" and "Повторить", named
  // after the step and disabled without one; the three share one stack, and
  // an undo shows the protection back in the characteristics window.
  void editMenuInEveryWindow() {
    Fixture f;
    QWidget* ris = f.shell->Form(MainForm::Diagram);
    QWidget* in = f.input(FlagATATG);
    QVERIFY(ris && in);
    for (QWidget* w : {static_cast<QWidget*>(&f.hka()), ris, in}) {
      auto* menu = w->findChild<QMenu*>("MEdit");
      QVERIFY(menu);
      QCOMPARE(menu->title().remove('&'), QStringLiteral("Правка"));
      QVERIFY(!Act(w, "MUndo")->isEnabled());
      QVERIFY(!Act(w, "MRedo")->isEnabled());
      QCOMPARE(Act(w, "MUndo")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
      QCOMPARE(Act(w, "MRedo")->shortcuts(),
               (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Y),
                                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));
    }
    Click(&f.hka(), "TBtnShEllipse");
    Click(&f.hka(), "TBtnShPDE");
    Click(&f.hka(), "TBtnShMicro");
    Click(&f.hka(), "TBtnVigr");
    const QStringList two = f.items();
    QCOMPARE(two.size(), 2);
    for (QWidget* w : {static_cast<QWidget*>(&f.hka()), ris, in}) {
      QVERIFY(Act(w, "MUndo")->isEnabled());
      QCOMPARE(Act(w, "MUndo")->text().remove('&'), QStringLiteral("Отменить: удаление характеристики 3"));
      QCOMPARE(Act(w, "MRedo")->text().remove('&'), QStringLiteral("Повторить"));
    }
    Act(ris, "MUndo")->trigger();
    QCOMPARE(f.items().size(), 3);
    QCOMPARE(f.combo()->currentIndex(), 2);
    QCOMPARE(f.hka().Panel().Kind(), int(KindMicro));
    QCOMPARE(Act(in, "MRedo")->text().remove('&'), QStringLiteral("Повторить: удаление характеристики 3"));
    Act(in, "MRedo")->trigger();
    QCOMPARE(f.items(), two);
    // Back to the start: nothing left to undo, no protection shown.
    while (f.stack().canUndo()) Act(&f.hka(), "MUndo")->trigger();
    QCOMPARE(f.combo()->count(), 0);
    QVERIFY(!Act(&f.hka(), "MUndo")->isEnabled());
  }

  // "Выгрузить характеристику" asks first; "Нет" keeps the protection and
  // makes no step.
  void unloadAsksFirst_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("left");
    QTest::newRow("yes") << int(MsgYes) << 1;
    QTest::newRow("no") << int(MsgNo) << 2;
  }
  void unloadAsksFirst() {
    QFETCH(int, answer);
    QFETCH(int, left);
    Fixture f;
    Click(&f.hka(), "TBtnShEllipse");
    Click(&f.hka(), "TBtnShPDE");
    const int steps = f.stack().count();
    f.messages.answers = {MsgButton(answer)};
    Click(&f.hka(), "TBtnVigr");
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Выгрузить характеристику 2?")});
    QCOMPARE(f.combo()->count(), left);
    QCOMPARE(f.stack().count(), steps + (left == 1 ? 1 : 0));
  }

  // A save marks the state clean: undoing back to it leaves nothing unsaved
  // (the window loses its modified mark and closes without the question),
  // redoing past it sets the mark again.
  void undoBackToTheSavedState() {
    Fixture f;
    Click(&f.hka(), "TBtnShEllipse");
    f.shell->model().RezFileName = f.path("a.rez");
    Act(&f.hka(), "MSave")->trigger();
    QVERIFY(!f.shell->model().FlagModified);
    QVERIFY(!f.hka().isWindowModified());
    QVERIFY(f.hka().windowTitle().endsWith(QStringLiteral("a.rez[*]")));
    Click(&f.hka(), "TBtnShPDE");
    QVERIFY(f.shell->model().FlagModified);
    QVERIFY(f.hka().isWindowModified());
    f.stack().undo();
    QVERIFY(!f.shell->model().FlagModified);
    QVERIFY(!f.hka().isWindowModified());
    f.stack().redo();
    QVERIFY(f.hka().isWindowModified());
    f.stack().undo();
    f.messages.clear();
    QVERIFY(f.hka().close());
    QCOMPARE(f.messages.count(), 0);
    // Opening a file empties the history (the unsaved work given up).
    Click(&f.hka(), "TBtnShMicro");
    f.messages.answers = {MsgNo};
    QVERIFY(f.shell->OpenAtStart(f.path("a.rez")));
    QVERIFY(!f.stack().canUndo() && !f.stack().canRedo());
    QVERIFY(!Act(&f.hka(), "MUndo")->isEnabled());
    QVERIFY(!f.shell->model().FlagModified);
  }

  // While a line edit has the focus, Ctrl+Z is that edit's own: the typed
  // character goes, the stack stays. Elsewhere in the window it undoes.
  void ctrlZInAnEditStaysTheEditors() {
    Fixture f;
    Click(&f.hka(), "TBtnShEllipse");
    Click(&f.hka(), "TBtnShPDE");
    f.hka().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.hka()));
    QLineEdit* zust = f.hka().Panel().Edt("EdtZust");
    QVERIFY(zust);
    zust->setFocus();
    QTest::keyClicks(zust, "5");
    QCOMPARE(zust->text(), QStringLiteral("5"));
    const int index = f.stack().index();
    QTest::keyClick(zust, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(zust->text(), QString());
    QCOMPARE(f.stack().index(), index);
    f.combo()->setFocus();
    QTest::keyClick(f.combo(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.stack().index(), index - 1);
    QCOMPARE(f.combo()->count(), 1);
    QTest::keyClick(f.combo(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(f.combo()->count(), 2);
  }

  // An entry of a table and a choice of a strip are undone and redone from
  // the menu; the table and the strip show the model again each time.
  void inputWindowFollowsUndo() {
    Fixture f;
    auto* in = qobject_cast<TFvvod*>(f.input(FlagATVL));
    QVERIFY(in);
    in->show();
    Model& m = f.shell->model();
    TZamerTable* t = in->Table(KindKZ);
    const QString old = t->CellText(2, 3);
    in->PageControl()->setCurrentIndex(KindKZ);
    t->SetCurrentCell(2, 3);
    t->model()->setData(t->model()->index(2, 2), QStringLiteral("7.5"), Qt::EditRole);
    QVERIFY(t->CommitPending());
    QCOMPARE(m.Zameri.At(KindKZ, 2)->U, 7.5f);
    QCOMPARE(Act(in, "MUndo")->text().remove('&'), QStringLiteral("Отменить: ввод значения в ячейке [ 2 , 3 ]"));
    Act(in, "MUndo")->trigger();
    QCOMPARE(m.Zameri.At(KindKZ, 2)->U, EmptyValue);
    QCOMPARE(t->CellText(2, 3), old);
    Act(in, "MRedo")->trigger();
    QCOMPARE(t->CellText(2, 3), FormatCellValue(7.5f));

    auto* fix = in->findChild<QAbstractButton*>("SpBtnFix_VL");
    if (fix->isChecked()) fix->click();
    auto* intoNet = in->findChild<QRadioButton*>("RBinSet");
    intoNet->click();
    QCOMPARE(m.Zameri.FlagNapr, std::uint8_t(NaprIntoNetwork));
    Act(in, "MUndo")->trigger();
    QCOMPARE(m.Zameri.FlagNapr, std::uint8_t(NaprIntoElement));
    QVERIFY(in->findChild<QRadioButton*>("RBinVL")->isChecked());
    // Following the model made no step of its own.
    QVERIFY(Act(in, "MRedo")->isEnabled());
    Act(in, "MRedo")->trigger();
    QVERIFY(intoNet->isChecked());
  }

  // What the input window's table shows on the screen after an edit, its
  // undo and its redo (each followed by the event loop, which paints only
  // what was marked changed) is what the table draws afresh: the edited
  // cell and the results of its row show their new texts, no cell keeps an
  // old one. By a cell entry, and by an edit of the record elsewhere (as
  // the diagram's commands make them).
  void editedRowPaintedOnScreen_data() {
    QTest::addColumn<bool>("typed");
    QTest::newRow("cell entry") << true;
    QTest::newRow("record edit") << false;
  }
  void editedRowPaintedOnScreen() {
    QFETCH(bool, typed);
    Fixture f;
    auto* in = qobject_cast<TFvvod*>(f.input(FlagATVL));
    QVERIFY(in);
    in->show();
    QVERIFY(QTest::qWaitForWindowExposed(in));
    Model& m = f.shell->model();
    const int page = KindKZ;
    TZamerTable* t = in->Table(page);
    in->PageControl()->setCurrentIndex(page);
    QApplication::processEvents();
    QApplication::processEvents();
    // The viewport as the screen holds it, against the viewport drawn now.
    auto onScreen = [&] {
      QWidget* v = t->viewport();
      const QPoint at = v->mapTo(in, QPoint(0, 0));
      return in->screen()->grabWindow(in->winId(), at.x(), at.y(), v->width(), v->height()).toImage()
          .convertToFormat(QImage::Format_RGB32);
    };
    auto fresh = [&] { return t->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    auto settle = [] {
      QApplication::processEvents();
      QApplication::processEvents();
    };
    QCOMPARE(onScreen(), fresh());
    const QString before = t->TableModel().PaintedText(2, 3);
    if (typed) {
      t->SetCurrentCell(2, 3);
      t->model()->setData(t->model()->index(2, 2), QStringLiteral("7.5"), Qt::EditRole);
      QVERIFY(t->CommitPending());
    } else {
      auto r = Edit::CloneRecord(page, *m.Zameri.At(page, 2));
      r->U = 7.5f;
      Edit::SetRecord(m, page, 2, *r, QStringLiteral("ввод значения"));
    }
    settle();
    QCOMPARE(t->TableModel().PaintedText(2, 3), FormatCellValue(7.5f));
    QVERIFY(onScreen() == fresh());
    f.stack().undo();
    settle();
    QCOMPARE(t->TableModel().PaintedText(2, 3), before);
    QVERIFY(onScreen() == fresh());
    f.stack().redo();
    settle();
    QCOMPARE(t->TableModel().PaintedText(2, 3), FormatCellValue(7.5f));
    QVERIFY(onScreen() == fresh());
  }

  // "Замеры" without an element: the choice is a step after the protection's.
  // Undone from the input window, the element goes, the characteristics
  // window comes back and the protection's step is still there; redone, the
  // lists come back as they were, and "Замеры" shows them in the same window
  // without asking again.
  void elementChoiceThroughTheWindows_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("flagAT");
    QTest::addColumn<QString>("step");
    QTest::newRow("ВЛ") << "BitBtnVL" << int(FlagATVL) << QStringLiteral("Отменить: выбор элемента ВЛ");
    QTest::newRow("АТГ") << "BitBtnAT" << int(FlagATATG) << QStringLiteral("Отменить: выбор элемента АТГ");
  }
  void elementChoiceThroughTheWindows() {
    QFETCH(QString, button);
    QFETCH(int, flagAT);
    QFETCH(QString, step);
    Fixture f;
    Model& m = f.shell->model();
    Click(&f.hka(), "TBtnShPDE");
    const int before = f.stack().index();
    QVERIFY(before > 0);
    const QByteArray start = RezToJson(m);
    OnModal([button](QWidget* modal) {
      QTest::mouseClick(modal->findChild<QPushButton*>(button), Qt::LeftButton);
    });
    f.shell->HkiZam();
    auto* in = qobject_cast<TFvvod*>(f.shell->InputWindow());
    QVERIFY(in && in->isVisible());
    QCOMPARE(int(m.FlagAT), flagAT);
    QCOMPARE(f.stack().index(), before + 1);
    QCOMPARE(Act(in, "MUndo")->text().remove('&'), step);
    TZamerTable* t = in->Table(KindKZ);
    const QString empty = t->CellText(2, 3);
    in->PageControl()->setCurrentIndex(KindKZ);
    t->SetCurrentCell(2, 3);
    t->model()->setData(t->model()->index(2, 2), QStringLiteral("7.5"), Qt::EditRole);
    QVERIFY(t->CommitPending());
    const QByteArray chosen = RezToJson(m);

    Act(in, "MUndo")->trigger();  // the entry
    Act(in, "MUndo")->trigger();  // the choice
    QCOMPARE(int(m.FlagAT), int(FlagATNone));
    QVERIFY(!in->isVisible());
    QVERIFY(f.hka().isVisible());
    QVERIFY(m.LastFormIs(MainForm::Hki));
    QCOMPARE(RezToJson(m), start);
    QCOMPARE(f.stack().index(), before);
    QCOMPARE(f.combo()->count(), 1);

    Act(&f.hka(), "MRedo")->trigger();
    QCOMPARE(int(m.FlagAT), flagAT);
    QCOMPARE(t->CellText(2, 3), empty);
    Act(&f.hka(), "MRedo")->trigger();
    QCOMPARE(RezToJson(m), chosen);
    f.shell->HkiZam();
    QCOMPARE(f.shell->InputWindow(), static_cast<QWidget*>(in));
    QVERIFY(in->isVisible());
    QCOMPARE(t->CellText(2, 3), FormatCellValue(7.5f));
    // Undone to the start and redone, the file is the same at both ends.
    while (f.stack().canUndo()) Act(in->isVisible() ? static_cast<QWidget*>(in) : &f.hka(), "MUndo")->trigger();
    QCOMPARE(f.combo()->count(), 0);
    while (f.stack().canRedo()) Act(&f.hka(), "MRedo")->trigger();
    QCOMPARE(RezToJson(m), chosen);
  }

  // The choice undone, the input window freed (an open that frees it before
  // its question, then given up), the choice redone: the input window comes
  // back with the settings and records the redo gave back, none reset.
  void elementChoiceRedoneWithoutTheInputWindow() {
    Fixture f;
    Model& m = f.shell->model();
    OnModal([](QWidget* modal) {
      QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("BitBtnVL")), Qt::LeftButton);
    });
    f.shell->HkiZam();
    Edit::ListSettings s = Edit::ListSettings::Of(m.Zameri);
    s.Ksz = 2.5f;
    s.FlagNapr = NaprIntoNetwork;
    QVERIFY(Edit::SetListSettings(m, s, Edit::Change::Coefficients, QStringLiteral("К самоз.")));
    const QByteArray chosen = RezToJson(m);
    f.stack().undo();
    f.stack().undo();
    QCOMPARE(int(m.FlagAT), int(FlagATNone));
    f.shell->FreeInputWindow();
    f.stack().redo();
    f.stack().redo();
    QCOMPARE(RezToJson(m), chosen);
    f.shell->HkiZam();
    auto* in = qobject_cast<TFvvod*>(f.shell->InputWindow());
    QVERIFY(in && in->isVisible());
    QCOMPARE(RezToJson(m), chosen);
    QCOMPARE(in->findChild<QLineEdit*>(QStringLiteral("EdtKsz"))->text(), QStringLiteral("2.5"));
  }

  // The choice undone in the diagram window reached from the input window:
  // closing the diagram then goes back to the characteristics window, not to
  // an input window without an element.
  void elementChoiceUndoneInTheDiagram() {
    Fixture f;
    Model& m = f.shell->model();
    Click(&f.hka(), "TBtnShEllipse");
    OnModal([](QWidget* modal) {
      QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("BitBtnVL")), Qt::LeftButton);
    });
    f.shell->HkiZam();
    QWidget* in = f.shell->InputWindow();
    QVERIFY(in && in->isVisible());
    Act(in, "MRis")->trigger();
    QWidget* ris = f.shell->DiagramWindow();
    QVERIFY(ris && ris->isVisible() && !in->isVisible());
    QVERIFY(m.LastFormIs(MainForm::Input));
    // The coefficients the calculation took come first.
    for (int i = 0; i < 3 && Act(ris, "MUndo")->text().remove('&') != QStringLiteral("Отменить: выбор элемента ВЛ"); ++i)
      Act(ris, "MUndo")->trigger();
    QCOMPARE(Act(ris, "MUndo")->text().remove('&'), QStringLiteral("Отменить: выбор элемента ВЛ"));
    Act(ris, "MUndo")->trigger();
    QCOMPARE(int(m.FlagAT), int(FlagATNone));
    QVERIFY(ris->isVisible());
    ris->close();
    QVERIFY(f.hka().isVisible());
    QVERIFY(!in->isVisible());
    QVERIFY(m.LastFormIs(MainForm::Hki));
  }

  // One point moved into a stage's zone and back: the check panel's summary
  // line says the stage is no longer detuned, then that it is again, as a
  // summary made afresh says.
  void checkSummaryFollowsAnEditedPoint() {
    Fixture f;
    Model& m = f.shell->model();
    f.input(FlagATVL);
    auto e = std::make_unique<TShablonEllipse>();
    e->Zust = 10, e->Fmch = 70, e->Krassh = 1.2f, e->Ksgat = 0.8f;
    m.AddZashita(QStringLiteral("Эллипс"), QStringLiteral("1"), std::move(e));
    TZamer& z = *m.Zameri.At(KindSZ, 0);
    z.R = 40, z.X = 40, z.Z = std::hypot(z.R, z.X), z.Fz = 45;
    z.Calculated = z.Shown = 1;
    SetPriznak(z, KindSZ, PriznakRX, m.Zameri.FlagNagrVid);
    CalcHkiGeometry(m, f.messages);
    Edit::Reset(m);
    f.hka().RefillHkiWindow();
    QVERIFY(f.shell->ShowForm(MainForm::Diagram));
    auto* ris = qobject_cast<TFris*>(f.shell->DiagramWindow());
    ris->ShowProverka();
    QApplication::processEvents();
    auto* panel = ris->findChild<TProverkaPanel*>();
    auto* summary = panel->findChild<QLabel*>(QStringLiteral("LblSummary"));
    QVERIFY(summary);
    const QString detuned = summary->text();
    QVERIFY2(detuned.startsWith(QStringLiteral("1: отстроена")), qPrintable(detuned));
    auto r = Edit::CloneRecord(KindSZ, z);
    r->R = 1, r->X = 1;
    QVERIFY(Edit::SetRecord(m, KindSZ, 0, *r, QStringLiteral("ввод")));
    QApplication::processEvents();
    const QString inside = summary->text();
    QVERIFY2(inside.startsWith(QStringLiteral("1: не отстроена")), qPrintable(inside));
    panel->Refresh();
    QCOMPARE(summary->text(), inside);
    f.stack().undo();
    QApplication::processEvents();
    QCOMPARE(summary->text(), detuned);
  }

  // Edits of records with the diagram and its check panel shown: after each
  // turn of the event loop the source-data listing is the one made afresh
  // and the panel's check is the check run afresh, bit for bit, whether the
  // views followed record by record (values, results, comments, chosen
  // stages, undo and redo of them) or had to start over (a point shown or
  // hidden).
  void recordEditsFollowedByTheDiagram() {
    Fixture f;
    Model& m = f.shell->model();
    f.input(FlagATVL);
    {
      auto e = std::make_unique<TShablonEllipse>();
      e->Zust = 10, e->Fmch = 70, e->Krassh = 1.2f, e->Ksgat = 0.8f;
      m.AddZashita(QStringLiteral("Эллипс"), QStringLiteral("1"), std::move(e));
      auto p = std::make_unique<TShablonPDE>();
      p->Zust = 12, p->Fmch = 75, p->Sm34 = 2, p->b1 = .8f, p->b2 = .3f, p->b3 = .4f, p->b4 = .9f;
      p->Krassh = 1.3f, p->Ksgat = 0.7f;
      m.AddZashita(QStringLiteral("ПДЭ"), QStringLiteral("2"), std::move(p));
      auto x = std::make_unique<TShablonMicro>();
      x->X = 10, x->R = 5, x->F1 = -15, x->F2 = 110, x->Fmch = 70, x->Krassh = 1.1f;
      m.AddZashita(QStringLiteral("МП"), QStringLiteral("3"), std::move(x));
    }
    m.Zameri.ZamerListParams[KindKZ].SetKzamEntered(1.1f);
    const int kinds[] = {KindNagrVL, KindSZ, KindKZ, KindCh, KindAhK};
    for (int kind : kinds)
      for (std::size_t i = 0; i < m.Zameri.Count(kind); ++i) {
        TZamer& z = *m.Zameri.At(kind, i);
        z.R = float(i) * 2.5f - 8, z.X = float(i % 4) * 3 - 2;
        z.Z = std::hypot(z.R, z.X), z.Fz = 10.0f * float(i);
        z.Calculated = z.Shown = 1;
        // Given by R and X: the calculation after an edit keeps the point.
        SetPriznak(z, kind, PriznakRX, m.Zameri.FlagNagrVid);
      }
    CalcHkiGeometry(m, f.messages);
    Edit::Reset(m);
    f.hka().RefillHkiWindow();
    QVERIFY(f.shell->ShowForm(MainForm::Diagram));
    auto* ris = qobject_cast<TFris*>(f.shell->DiagramWindow());
    QVERIFY(ris);
    ris->ShowProverka();
    QApplication::processEvents();
    auto* panel = ris->findChild<TProverkaPanel*>();
    auto* memo = ris->findChild<QPlainTextEdit*>(QStringLiteral("MemoId"));
    QVERIFY(panel && memo);
    auto verify = [&](const char* after) {
      QStringList lines;
      InfoText(m, f.shell->diagramSettings(), lines);
      QVERIFY2(memo->toPlainText() == lines.join(QChar('\n')), after);
      const QString diff = CheckDiffers(panel->Result(), RunCheck(m));
      QVERIFY2(diff.isEmpty(), qPrintable(QString::fromLatin1(after) + QStringLiteral(": ") + diff));
    };
    verify("start");
    if (QTest::currentTestFailed()) return;
    int pass = 0, fail = 0;
    for (std::size_t i = 0; i < panel->Result().cells.size(); ++i)
      (panel->Result().cells[i].verdict == CheckVerdict::Pass ? pass : fail) += 1;
    QVERIFY(pass > 0 && fail > 0);

    std::mt19937 rng(2026);
    auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const char* names[] = {"value", "result", "comment", "shown", "stages", "undo", "redo"};
    for (int step = 0; step < 120; ++step) {
      const int what = pick(7);
      const int kind = kinds[pick(5)];
      std::vector<Edit::RecordChange> changes;
      for (int c = 1 + pick(2); c > 0; --c) {
        const std::size_t i = std::size_t(pick(int(m.Zameri.Count(kind))));
        auto r = Edit::CloneRecord(kind, *m.Zameri.At(kind, i));
        switch (what) {
          case 0: r->U = float(pick(200)); break;
          case 1:
            r->R = float(pick(60) - 30) * 0.5f, r->X = float(pick(60) - 30) * 0.5f;
            r->Z = std::hypot(r->R, r->X);
            break;
          case 2: r->Comment = QStringLiteral("точка %1").arg(pick(9)); break;
          case 3: r->Shown = r->Shown ? 0 : 1; break;
          case 4:
            r->CheckAll = pick(3) == 0;
            r->CheckStages.clear();
            if (!r->CheckAll)
              for (std::uint16_t z = 0; z < 3; ++z)
                if (pick(2)) r->CheckStages.push_back(StageRef{z, 0});
            break;
        }
        changes.push_back({i, std::move(r)});
      }
      if (what == 5)
        f.stack().undo();
      else if (what == 6)
        f.stack().redo();
      else
        Edit::SetRecords(m, kind, std::move(changes), QStringLiteral("ввод"));
      QApplication::processEvents();
      verify(names[what]);
      if (QTest::currentTestFailed()) return;
    }
    // The summary line kept up stage by stage reads as one made afresh.
    auto* summary = panel->findChild<QLabel*>(QStringLiteral("LblSummary"));
    QVERIFY(summary);
    const QString kept = summary->text();
    panel->Refresh();
    QCOMPARE(summary->text(), kept);
  }

  // A click on the scheme picture moves the voltage transformer; its undo
  // puts it back, and the picture shows it where it was.
  void schemeClickFollowsUndo() {
    Fixture f;
    auto* in = qobject_cast<TFvvod*>(f.input(FlagATATG));
    in->show();
    Model& m = f.shell->model();
    TAtScheme* scheme = in->SchemePicture();
    QVERIFY(scheme);
    const QImage before = scheme->Picture();
    QCOMPARE(m.Zameri.FlagTN, std::uint8_t(TNHighBus));
    in->ImageMouseUp(90, 183);  // the medium-voltage bus
    QCOMPARE(m.Zameri.FlagTN, std::uint8_t(TNMediumBus));
    QVERIFY(scheme->Picture() != before);
    QCOMPARE(Act(in, "MUndo")->text().remove('&'), QStringLiteral("Отменить: перенос ТН"));
    Act(in, "MUndo")->trigger();
    QCOMPARE(m.Zameri.FlagTN, std::uint8_t(TNHighBus));
    QCOMPARE(scheme->Picture(), before);
  }

  // A random run through the windows (templates added and unloaded, panel
  // values typed and read back, table entries, strip choices, the scheme)
  // undone from the menu to the start and redone to the end: the results
  // file is the same at both ends, and the windows show it again.
  void randomRunThroughTheWindows() {
    Fixture f;
    Model& m = f.shell->model();
    auto* in = qobject_cast<TFvvod*>(f.input(FlagATATG));
    in->show();
    for (const char* fix : {"SpBtnFix", "SpBtnFix_VL"})
      if (auto* b = in->findChild<QAbstractButton*>(fix); b && b->isChecked()) b->click();
    const QByteArray first = RezToJson(m);
    std::mt19937 rng(4242);
    auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const char* templates[] = {"TBtnShEllipse", "TBtnShPDE", "TBtnShMicro"};
    const char* radios[] = {"RBUv", "RBUs", "RBPQU", "RBIFU"};
    for (int i = 0; i < 150; ++i) {
      switch (pick(10)) {
        case 0: Click(&f.hka(), templates[pick(3)]); break;
        case 1:
          if (f.combo()->count() > 1) Click(&f.hka(), "TBtnVigr");
          break;
        case 2:
          if (QLineEdit* e = f.hka().Panel().Edt("EdtKrassh")) {
            e->setText(QString::number(1 + pick(4)));
            Q_EMIT e->textEdited(e->text());
            f.hka().ReadPanelBack();
          }
          break;
        case 3:
          if (f.combo()->count() > 0) f.combo()->setCurrentIndex(pick(f.combo()->count()));
          break;
        case 4: {
          TZamerTable* t = in->Table(KindCh);
          const int row = 1 + pick(5);
          t->SetCurrentCell(2, row);
          t->model()->setData(t->model()->index(row - 1, 2), QString::number(pick(100)), Qt::EditRole);
          t->CommitPending();
          break;
        }
        case 5:
          if (auto* rb = in->findChild<QRadioButton*>(radios[pick(4)]); rb && rb->isEnabled())
            rb->click();
          break;
        case 6: in->ImageMouseUp(90, pick(2) ? 183 : 17); break;
        case 7: {
          const char* add[] = {"MAddStageEllipse", "MAddStagePDE", "MAddStageMicro"};
          Act(&f.hka(), add[pick(3)])->trigger();
          break;
        }
        case 8: {
          const char* stage[] = {"MDelStage", "MMoveStageLeft", "MMoveStageRight"};
          Act(&f.hka(), stage[pick(3)])->trigger();
          break;
        }
        case 9:
          if (QTabWidget* tabs = f.hka().PageControl(); tabs->count() > 1) {
            tabs->setCurrentIndex(pick(tabs->count()));
            if (pick(2)) {
              Act(&f.hka(), "MRenameStage")->trigger();
              if (QLineEdit* name = f.hka().NameEditor()) {
                name->setText(pick(3) ? QStringLiteral("Зона %1").arg(pick(5)) : QString());
                QTest::keyClick(name, Qt::Key_Return);
              }
            }
          }
          break;
      }
      // The tabs show the stages of the protection shown.
      if (const TZashita* z = m.Current())
        QCOMPARE(f.hka().PageControl()->count(), int(z->Stupeni.size()));
    }
    const QByteArray last = RezToJson(m);
    QVERIFY(last != first);
    while (f.stack().canUndo()) Act(in, "MUndo")->trigger();
    QCOMPARE(RezToJson(m), first);
    QCOMPARE(f.combo()->count(), 0);
    while (f.stack().canRedo()) Act(&f.hka(), "MRedo")->trigger();
    QCOMPARE(RezToJson(m), last);
    QCOMPARE(f.combo()->count(), int(m.ZashitaList.size()));
    const TZashita* z = m.Current();
    QVERIFY(z);
    QCOMPARE(f.hka().PageControl()->count(), int(z->Stupeni.size()));
    for (int i = 0; i < f.hka().PageControl()->count(); ++i)
      QCOMPARE(f.hka().PageControl()->tabText(i),
               TFHk::StageCaption(z->Stupeni[std::size_t(i)].Stage.get(), std::size_t(i)));
  }

  // Every combo box, radio button, check box and edit of every main window
  // whose change reaches the results file marks the work unsaved at once,
  // before any read-back: closing then asks. (The direction of a stage
  // alone was not marked.)
  void everyStoredControlMarksTheWork_data() {
    QTest::addColumn<int>("window");
    QTest::newRow("characteristics, ellipse") << 1;
    QTest::newRow("characteristics, PDE") << 2;
    QTest::newRow("characteristics, micro") << 3;
    QTest::newRow("input, autotransformer") << 10 + int(FlagATATG);
    QTest::newRow("input, line") << 10 + int(FlagATVL);
    QTest::newRow("diagram") << 20;
  }
  void everyStoredControlMarksTheWork() {
    QFETCH(int, window);
    Fixture f;
    Model& m = f.shell->model();
    QWidget* w = nullptr;
    if (window < 10) {
      Click(&f.hka(), window == 1 ? "TBtnShEllipse" : window == 2 ? "TBtnShPDE" : "TBtnShMicro");
      w = f.hka().PanelPage();
    } else if (window < 20) {
      w = f.input(static_cast<std::uint8_t>(window - 10));
      w->show();
      // The strips are fixed after a refill; free them first.
      for (const char* fix : {"SpBtnFix", "SpBtnFix_VL"})
        if (auto* b = w->findChild<QAbstractButton*>(fix); b && b->isChecked()) b->click();
    } else {
      Click(&f.hka(), "TBtnShPDE");
      w = f.shell->Form(MainForm::Diagram);
      w->show();
    }
    QVERIFY(w);
    // Controls that only arrange the window, not the work.
    const QStringList layoutOnly{"SpBtnFix", "SpBtnFix_VL"};
    int walked = 0, stored = 0;
    // What a save stores: the panel read back, the input window calculated.
    auto asSaved = [&] {
      if (window < 10) return f.hka().ReadPanelBack();
      if (auto* in = qobject_cast<TFvvod*>(w)) in->Calculate();
      return true;
    };
    auto check = [&](QWidget* control, const std::function<void()>& change) {
      if (!control->isEnabled() || layoutOnly.contains(control->objectName())) return;
      asSaved();
      Edit::MarkSaved(m);
      const QByteArray before = RezToJson(m);
      change();
      const bool marked = m.FlagModified;
      if (!asSaved()) return;  // a rejected value, put back
      ++walked;
      if (RezToJson(m) != before) {
        ++stored;
        QVERIFY2(marked, qPrintable(control->objectName()));
      }
    };
    for (QComboBox* c : w->findChildren<QComboBox*>())
      check(c, [c] {
        c->setFocus();
        QTest::keyClick(c, c->currentIndex() + 1 < c->count() ? Qt::Key_Down : Qt::Key_Up);
      });
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
      if (!b->isCheckable() || (qobject_cast<QRadioButton*>(b) && b->isChecked())) continue;
      if (!qobject_cast<QRadioButton*>(b) && !qobject_cast<QCheckBox*>(b)) continue;
      check(b, [b] { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2)); });
    }
    // An edit gets the first of a few values its checks accept.
    for (QLineEdit* e : w->findChildren<QLineEdit*>()) {
      if (e->isReadOnly()) continue;
      for (const char* value : {"2", "1", "120", "-1", "0"}) {
        const QString old = e->text();
        const int before = walked;
        check(e, [e, value] {
          e->setFocus();
          e->selectAll();
          QTest::keyClicks(e, value);
        });
        if (walked > before) break;
        e->setText(old);
      }
    }
    QVERIFY(walked > 0);
    if (window < 20) QVERIFY(stored > 0);
  }
};

QTEST_MAIN(TestUndo)
#include "test_undo.moc"
