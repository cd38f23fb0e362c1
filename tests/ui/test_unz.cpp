// The measurement count dialog: lowering and raising the count of a page,
// the labels of appended records, the key filter and the messages.

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "tests/common/messagerecorder.h"
#include "tests/common/scripteddialogs.h"
#include "ui/unz.h"
#include "ui/zamertable.h"

namespace {

// Everything one dialog test needs, without the input window around it. The table is built from
// references to the members declared above it, so it is destroyed before them; keep it below them
// when adding fields.
struct Fixture {
  Model model;
  DiagramSettings settings;
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  ZamerEditState edit;
  std::unique_ptr<TZamerTable> table;
  int page;

  Fixture(int page_, std::uint8_t flagAT) : page(page_) {
    model.FlagAT = flagAT;
    // The lists must exist before the table is built over them; the tests then find ten records on
    // the page they ask for.
    model.Zameri.CreateLists(flagAT);
    table = std::make_unique<TZamerTable>(page, model, settings, messages, dialogs, edit);
  }
  // Sets the count by the dialog: the edit's text replaced by `text` typed.
  int run(const QString& text, bool* closed = nullptr) {
    // Each call builds a new dialog over the same model and table, so consecutive calls continue
    // from the count the last one left, as in 10 to 3 to 5 in lower().
    TFNz dlg(page, model, table.get(), messages);
    auto* edt = dlg.findChild<QLineEdit*>("EdtNz");
    edt->clear();
    // Typed as keys, so the edit's filter and length limit apply. An empty text sends no key and
    // the dialog is confirmed blank.
    QTest::keyClicks(edt, text);
    dlg.BitBtnYesClick();
    // The dialog is not executed: a QDialog's result starts as Rejected, so Accepted here can only
    // come from the confirming handler.
    if (closed) *closed = dlg.result() == QDialog::Accepted;
    return static_cast<int>(model.Zameri.Count(page));
  }
};

}  // namespace

class TestNz : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void opens() {
    Fixture f(KindCh, FlagATVL);
    TFNz dlg(KindCh, f.model, f.table.get(), f.messages);
    QCOMPARE(dlg.objectName(), QString("FNz"));
    QCOMPARE(dlg.windowTitle(), QString("Введите число замеров"));
    QCOMPARE(dlg.findChild<QLineEdit*>("EdtNz")->text(), QString("10"));
    QCOMPARE(dlg.findChild<QLineEdit*>("EdtNz")->maxLength(), 3);
    // Both buttons inside the dialog, their captions inside them.
    for (const char* name : {"BitBtnYes", "BitBtnCancel"}) {
      auto* b = dlg.findChild<QPushButton*>(name);
      // The caption is measured in the button's own font, so a longer text or a wider font fails
      // here instead of being cut off.
      QVERIFY(b->fontMetrics().horizontalAdvance(b->text()) <= b->width());
      QVERIFY(b->geometry().right() < dlg.width());
    }
    QVERIFY(dlg.findChild<QLineEdit*>("EdtNz")->geometry().right() < dlg.width());
  }

  void lower() {
    Fixture f(KindKZ, FlagATVL);
    for (int row = 1; row <= 10; ++row) {
      // Comment marks the record and the cell text marks the row, so the checks below can tell
      // which of the ten survived.
      f.model.Zameri.At(KindKZ, row - 1)->Comment = QString::number(row);
      f.table->SetCellText(2, row, QString("t%1").arg(row));
    }
    QCOMPARE(f.run("3"), 3);
    // One header row plus three records.
    QCOMPARE(f.table->RowCount(), 4);
    for (int row = 1; row <= 3; ++row) {
      QCOMPARE(f.model.Zameri.At(KindKZ, row - 1)->Comment, QString::number(row));
      QCOMPARE(f.table->CellText(2, row), QString("t%1").arg(row));
    }
    // Raised again: the new rows start without texts.
    QCOMPARE(f.run("5"), 5);
    // Row 4 held "t4" before the lowering; an empty cell proves that the old text did not come
    // back with the row.
    QCOMPARE(f.table->CellText(2, 4), QString());
    QCOMPARE(f.table->RowCount(), 6);
  }

  void raise_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("nagrVid");
    QTest::addColumn<int>("priznak");
    QTest::addColumn<QString>("label");
    QTest::newRow("detuning") << int(KindKZ) << 0 << 3 << "Zз,Fз";
    // Both load rows expect the sign 1; the load form alone decides the label, 100 giving "U,I,F"
    // and 0 giving "U,P,Q".
    QTest::newRow("line, U,I,F") << int(KindNagrVL) << 100 << 1 << "U,I,F";
    QTest::newRow("autotransformer, U,P,Q") << int(KindNagrATG) << 0 << 1 << "U,P,Q";
    QTest::newRow("swings") << int(KindAhK) << 0 << 2 << "R,X";
  }
  void raise() {
    QFETCH(int, page);
    QFETCH(int, nagrVid);
    QFETCH(int, priznak);
    QFETCH(QString, label);
    Fixture f(page, page == KindNagrATG ? FlagATATG : FlagATVL);
    QCOMPARE(f.run("3"), 3);
    // Set between lowering and raising, so that the two appended records, indexes 3 and 4, are
    // created under this load form.
    f.model.Zameri.FlagNagrVid = static_cast<std::uint8_t>(nagrVid);
    QCOMPARE(f.run("5"), 5);
    QCOMPARE(f.table->RowCount(), 6);
    for (std::size_t i = 3; i < 5; ++i) {
      const TZamer* z = f.model.Zameri.At(page, i);
      QCOMPARE(z->Priznak, std::uint8_t(priznak));
      QCOMPARE(z->PriznakText, label);
      for (float v : {z->U, z->I, z->F, z->R, z->X, z->Z, z->Fz}) QVERIFY(IsEmptyValue(v));
    }
  }

  // The current count changes nothing, but typing it marks the work modified.
  void sameCount() {
    Fixture f(KindSZ, FlagATVL);
    const TZamer* first = f.model.Zameri.At(KindSZ, 0);
    QVERIFY(!f.model.FlagModified);
    bool closed = false;
    QCOMPARE(f.run("10", &closed), 10);
    QVERIFY(closed);
    QVERIFY(f.model.FlagModified);
    // The same pointer, not just equal contents: the record was not recreated.
    QCOMPARE(f.model.Zameri.At(KindSZ, 0), first);
  }

  void keys() {
    Fixture f(KindSZ, FlagATVL);
    TFNz dlg(KindSZ, f.model, f.table.get(), f.messages);
    auto* edt = dlg.findChild<QLineEdit*>("EdtNz");
    edt->clear();
    // Letter, minus, point, comma and space are dropped, which leaves four nines; the length limit
    // of 3 then stops the last one.
    QTest::keyClicks(edt, "a-9.,99 9");
    QCOMPARE(edt->text(), QString("999"));
    dlg.BitBtnYesClick();
    QCOMPARE(f.model.Zameri.Count(KindSZ), std::size_t(999));
    QCOMPARE(f.table->RowCount(), 1000);
  }

  void rejected_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << "0";
    QTest::newRow("00") << "00";
    QTest::newRow("empty") << "";
  }
  void rejected() {
    QFETCH(QString, text);
    Fixture f(KindCh, FlagATVL);
    bool closed = true;
    // The count stays at the ten records the list started with.
    QCOMPARE(f.run(text, &closed), 10);
    QVERIFY(!closed);
    // Comparing the whole list also proves that only one message appeared. With an empty text the
    // two carriage returns stand side by side.
    QCOMPARE(f.messages.texts(),
             QStringList{"Недопустимое значение:" + QString(QChar(13)) + text + QChar(13) +
                         "Вводите внимательнее!"});
  }

  void unknownPage() {
    Fixture f(KindCh, FlagATVL);
    // The constructor alone reports the bad page; no button is pressed and the null table is
    // passed for a page that has none.
    TFNz dlg(7, f.model, nullptr, f.messages);
    QCOMPARE(f.messages.texts(), QStringList{"Неизвестное значение PageIndex"});
  }
};

QTEST_MAIN(TestNz)
#include "test_unz.moc"
