// A list read from a CSV file goes into the model as one undo step, in place
// of the list or after it; the undo gives the list back as it was.

#include <QUndoStack>
#include <QtTest>

#include "edit/edit.h"
#include "model/zamercolumns.h"
#include "model/zamercsv.h"

namespace {

// The list as its file and its markers, to compare two states.
QByteArray State(const Model& m, int kind) {
  const ColumnMap* map = ColumnMapFor(kind, m.Zameri.FlagNagrVid, m.Zameri.FlagSum);
  QByteArray out = ZamerCsvWrite(m.Zameri, kind, *map);
  for (std::size_t i = 0; i < m.Zameri.Count(kind); ++i) {
    const TZamer* z = m.Zameri.At(kind, i);
    out += QByteArray::number(z->MarkerKind) + ',' + QByteArray::number(z->MarkerColor) + ',' +
           QByteArray::number(z->Calculated) + ' ';
  }
  return out;
}

bool Import(Model& m, int kind, const QByteArray& file, bool append) {
  const ZamerCsvRead read = ZamerCsvParse(file, kind);
  if (!read.error.isEmpty()) return false;
  const std::size_t first = append ? m.Zameri.Count(kind) : 0;
  const std::uint8_t form = m.Zameri.FlagNagrVid;
  return Edit::FillRecords(
      m, kind, first, read.rows.size(),
      [&](std::size_t i, TZamer& z) { ZamerCsvApply(read.rows[i], z, kind, form); },
      QStringLiteral("импорт из CSV"));
}

}  // namespace

class TestZamerCsvImport : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void oneStep_data();
  void oneStep();
  void sameFileChangesNothing();
};

void TestZamerCsvImport::oneStep_data() {
  QTest::addColumn<int>("rows");
  QTest::addColumn<bool>("append");
  QTest::addColumn<int>("count");
  QTest::newRow("replace by fewer") << 3 << false << 3;
  QTest::newRow("replace by as many") << 10 << false << 10;
  QTest::newRow("replace by more") << 25 << false << 25;
  QTest::newRow("append") << 4 << true << 14;
}

void TestZamerCsvImport::oneStep() {
  QFETCH(int, rows);
  QFETCH(bool, append);
  QFETCH(int, count);
  Model m;
  m.Zameri.CreateLists(0);
  TZamer& first = *m.Zameri.At(KindKZ, 0);
  first.MarkerKind = 5;
  first.MarkerColor = 0x00FF00;
  first.R = 3.0f;
  first.Calculated = 1;
  const QByteArray before = State(m, KindKZ);
  QString file = "Rзам,Ом;Xзам,Ом;Призн.;Комментарий\r\n";
  for (int i = 0; i < rows; ++i) file += QStringLiteral("%1,5;-%1;Rз,Xз;точка %1\r\n").arg(i + 1);
  QUndoStack& stack = Edit::Of(m).Stack();
  const int steps = stack.count();
  QVERIFY(Import(m, KindKZ, file.toUtf8(), append));
  QCOMPARE(stack.count(), steps + 1);
  QVERIFY(m.FlagModified);
  QCOMPARE(m.Zameri.Count(KindKZ), std::size_t(count));
  const std::size_t from = append ? 10 : 0;
  const TZamer& z = *m.Zameri.At(KindKZ, from);
  QCOMPARE(z.R, 1.5f);
  QCOMPARE(z.X, -1.0f);
  QCOMPARE(z.Priznak, std::uint8_t(PriznakRX));
  QCOMPARE(z.Comment, QString("точка 1"));
  // The first record keeps its marker when it is replaced, and counts as
  // not calculated.
  const TZamer& z0 = *m.Zameri.At(KindKZ, 0);
  QCOMPARE(z0.MarkerKind, std::uint8_t(5));
  QCOMPARE(z0.Calculated, std::uint8_t(append ? 1 : 0));
  const QByteArray after = State(m, KindKZ);
  stack.undo();
  QCOMPARE(State(m, KindKZ), before);
  QVERIFY(!m.FlagModified);
  stack.redo();
  QCOMPARE(State(m, KindKZ), after);
}

void TestZamerCsvImport::sameFileChangesNothing() {
  // The list's own file read in its place: the same list, no step.
  Model m;
  m.Zameri.CreateLists(1);
  TZamerNagrATG& a = *m.Zameri.ListNagrATG[2];
  a.U = 500.0f;
  a.P = -250.75f;
  a.Comment = "АТ-2; зима";
  const ColumnMap* map = ColumnMapFor(KindNagrATG, m.Zameri.FlagNagrVid, m.Zameri.FlagSum);
  QVERIFY(map);
  const QByteArray before = State(m, KindNagrATG);
  QVERIFY(!Import(m, KindNagrATG, ZamerCsvWrite(m.Zameri, KindNagrATG, *map), false));
  QCOMPARE(State(m, KindNagrATG), before);
  QCOMPARE(Edit::Of(m).Stack().count(), 0);
}

QTEST_GUILESS_MAIN(TestZamerCsvImport)
#include "test_zamercsvimport.moc"
