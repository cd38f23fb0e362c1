// Results files through the whole program: the windows after an open, the
// close question's save, and an open from the input window that brings the
// other element. Every case works in its own temporary program folder.

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/tempshell.h"
#include "ui/uhka.h"
#include "ui/uvvod.h"
#include "ui/zamertable.h"

namespace {

struct Fixture : TempShell {
  TFvvod* input() const { return qobject_cast<TFvvod*>(shell->InputWindow()); }
};

// An autotransformer file with the scheme code `flagSum`: 3 self-start and
// 25 detuning records, the medium-side voltage of the first load point set.
QString AtgFile(const QString& name, int flagSum) {
  Model m;
  m.FlagAT = FlagATATG;
  ZamerLists& z = m.Zameri;
  z.CreateLists(FlagATATG);
  while (z.Count(KindSZ) > 3) z.RemoveLast(KindSZ);
  while (z.Count(KindKZ) < 25) z.AppendNew(KindKZ);
  z.FlagSum = std::uint8_t(flagSum);
  z.FlagNagrVid = flagSum >= 100 ? NagrVidUIF : NagrVidUPQ;
  z.Xv = 11.0f, z.Xs = 22.0f, z.KtEntered = 3.0f;
  z.ListNagrATG[0]->Us = 110.5f;
  z.ListNagrATG[0]->U = 220.0f;
  QString error;
  if (!SaveRezData(m, name, error)) qFatal("%s", qPrintable(error));
  return name;
}

QString LineFile(const QString& name) {
  Model m;
  m.FlagAT = FlagATVL;
  m.Zameri.CreateLists(FlagATVL);
  m.Zameri.FlagNapr = NaprIntoNetwork;
  m.Zameri.FlagNagrVid = NagrVidUIF;
  QString error;
  if (!SaveRezData(m, name, error)) qFatal("%s", qPrintable(error));
  return name;
}

// What an engineer sees of the input window: every named button's state,
// every named edit's text, the load table's width and its first row's texts.
QStringList InputSnapshot(TFvvod* w) {
  QStringList s;
  for (auto* b : w->findChildren<QAbstractButton*>())
    if (!b->objectName().isEmpty())
      s << b->objectName() + QLatin1Char('=') + QString::number(b->isChecked());
  for (auto* e : w->findChildren<QLineEdit*>())
    if (!e->objectName().isEmpty()) s << e->objectName() + QLatin1Char('=') + e->text();
  TZamerTable* t = w->Table(KindNagrATG);
  s << QStringLiteral("columns=") + QString::number(t->ColCount());
  for (int c = 0; c < t->ColCount(); ++c)
    s << QStringLiteral("cell%1=").arg(c) + t->CellText(c, 1);
  s.sort();
  return s;
}

bool Checked(QWidget* w, const char* name) {
  auto* b = w->findChild<QAbstractButton*>(QString::fromLatin1(name));
  return b && b->isChecked();
}

QString EditText(QWidget* w, const char* name) {
  auto* e = w->findChild<QLineEdit*>(QString::fromLatin1(name));
  return e ? e->text() : QStringLiteral("<нет>");
}

}  // namespace

class TestFileFlow : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void saveAndOpenAgain();
  void atgFileFillsTheInputWindow_data();
  void atgFileFillsTheInputWindow();
  void closeQuestionYesWithFailedSaveKeepsRunning();
  void openFromInputWithTheOtherElement();
  void everySchemeComesBackThroughTheInputWindow_data();
  void everySchemeComesBackThroughTheInputWindow();
};

// Saved from the characteristics window, opened by a fresh program from the
// command line: the same characteristics, the file in the caption, nothing
// to save.
void TestFileFlow::saveAndOpenAgain() {
  Fixture a;
  a.start();
  a.shell->hka().MShPDEClick();
  a.shell->hka().MShEllipseClick();
  a.dialogs.fileNames << a.path("work");
  a.shell->hka().MSaveAsClick();
  QCOMPARE(a.shell->model().RezFileName, a.path("work.rez"));
  QVERIFY(!a.shell->model().FlagModified);
  QVERIFY(a.shell->hka().windowTitle().contains(a.path("work.rez")));
  // The first program gives the file up, as at its end.
  a.shell->files().ReleaseFile();

  Fixture b;
  b.start();
  QVERIFY(b.shell->OpenAtStart(a.path("work.rez")));
  QCOMPARE(b.messages.count(), 0);
  QComboBox* combo = b.shell->hka().VibHki();
  QCOMPARE(combo->count(), 2);
  QCOMPARE(combo->itemText(0), QStringLiteral("1. 4-угольник ПДЭ"));
  QCOMPARE(combo->itemText(1), QStringLiteral("2. Окружность (эллипс)"));
  QCOMPARE(combo->currentIndex(), 0);
  QCOMPARE(b.shell->hka().HelpContext(), 123);
  QVERIFY(b.shell->hka().windowTitle().contains(a.path("work.rez")));
  QVERIFY(!b.shell->model().FlagModified);
  QCOMPARE(RezToJson(b.shell->model()), RezToJson(a.shell->model()));
}

void TestFileFlow::atgFileFillsTheInputWindow_data() {
  QTest::addColumn<int>("flagSum");
  QTest::addColumn<QStringList>("checked");
  QTest::addColumn<QStringList>("edits");  // Xв, Хс, Кт
  QTest::addColumn<QString>("column2");    // the first load row's cell text
  QTest::addColumn<int>("columnsAfterShow");
  // Every parameter edit holds the stored value, also those the scheme hides.
  QTest::newRow("57") << 57 << QStringList{"RBPQU", "RBUs"} << QStringList{"11", "22", "3"}
                      << QStringLiteral("110.50") << 11;
  QTest::newRow("163") << 163 << QStringList{"RBIFU", "RBUobe"} << QStringList{"11", "22", "3"}
                       << QStringLiteral("220.00") << 14;
}

// An autotransformer file opened where no element was chosen: a hidden input
// window with the file's scheme, short lists padded to ten new records, long
// lists with a row per record, the configuration fixed.
void TestFileFlow::atgFileFillsTheInputWindow() {
  QFETCH(int, flagSum);
  QFETCH(QStringList, checked);
  QFETCH(QStringList, edits);
  QFETCH(QString, column2);
  QFETCH(int, columnsAfterShow);
  Fixture f;
  f.start();
  QVERIFY(f.shell->OpenAtStart(AtgFile(f.path("atg.rez"), flagSum)));
  TFvvod* in = f.input();
  QVERIFY(in);
  QVERIFY(!in->isVisible());
  QCOMPARE(f.messages.count(), 0);
  for (const QString& rb : checked) QVERIFY2(Checked(in, rb.toLatin1().constData()), qPrintable(rb));
  QCOMPARE(QStringList({EditText(in, "EdtXv"), EditText(in, "EdtXs"), EditText(in, "EdtKt")}), edits);
  QVERIFY(Checked(in, "SpBtnFix"));

  const ZamerLists& z = f.shell->model().Zameri;
  QCOMPARE(z.Count(KindSZ), std::size_t(10));
  QCOMPARE(in->Table(KindSZ)->RowCount(), 11);
  for (std::size_t i = 3; i < 10; ++i) {
    QCOMPARE(z.ListSZ[i]->PriznakText, QStringLiteral("Самоз."));
    QVERIFY(IsEmptyValue(z.ListSZ[i]->U));
  }
  QCOMPARE(in->Table(KindKZ)->RowCount(), 26);
  QCOMPARE(in->Table(KindNagrATG)->CellText(2, 1), column2);

  QVERIFY(f.shell->ShowForm(MainForm::Input));
  QCOMPARE(in->Table(KindNagrATG)->ColCount(), columnsAfterShow);
  QVERIFY(!f.shell->model().FlagModified);
}

// "Да" of the close question saves; a save that fails keeps the program
// running with the work still marked as unsaved.
void TestFileFlow::closeQuestionYesWithFailedSaveKeepsRunning() {
  Fixture f;
  f.start();
  f.shell->hka().MShMicroClick();
  QSignalSpy ending(&f.shell->hka(), &TFHk::programEnding);
  f.messages.answers = {MsgYes};
  f.dialogs.fileNames << f.path("нет такой папки/x.rez");
  QVERIFY(!f.shell->hka().close());
  QCOMPARE(ending.count(), 0);
  QVERIFY(f.shell->hka().isVisible());
  QVERIFY(f.shell->model().FlagModified);
  QCOMPARE(f.messages.count(), 2);
  QVERIFY(f.messages.entries[1].text.startsWith(QStringLiteral("Не удалось записать файл ")));

  // Removing the only characteristic is a change worth the question too.
  f.shell->model().FlagModified = false;
  f.shell->hka().MVigrClick();
  QVERIFY(f.shell->model().FlagModified);
}

// Opening a line file from the autotransformer input window: the
// characteristics window comes to the front and the input window is set up
// for the line, with the file's direction and load form.
void TestFileFlow::openFromInputWithTheOtherElement() {
  Fixture f;
  f.start();
  QVERIFY(f.shell->OpenAtStart(AtgFile(f.path("atg.rez"), 42)));
  QVERIFY(f.shell->ShowForm(MainForm::Input));
  TFvvod* in = f.input();
  QVERIFY(in);
  f.dialogs.fileNames << LineFile(f.path("vl.rez"));
  in->MOpenClick();
  QTRY_VERIFY(f.shell->hka().isVisible());
  QCOMPARE(f.shell->model().FlagAT, std::uint8_t(FlagATVL));
  QCOMPARE(f.shell->model().LastForm, std::uint8_t(1));
  QVERIFY(f.input());
  QVERIFY(!f.input()->isVisible());
  QVERIFY(Checked(f.input(), "RBinSet"));
  QVERIFY(Checked(f.input(), "RBIFU_VL"));
  QVERIFY(Checked(f.input(), "SpBtnFix_VL"));
  QCOMPARE(f.shell->model().RezFileName, f.path("vl.rez"));
}

void TestFileFlow::everySchemeComesBackThroughTheInputWindow_data() {
  QTest::addColumn<int>("flagSum");
  QTest::addColumn<int>("flagShZam");
  for (int base : {42, 43, 46, 47, 50, 51, 52, 53, 56, 57, 60, 61, 63, 66})
    for (int code : {base, base + 100})
      for (int sh : {1, 2}) QTest::addRow("%d, scheme %d", code, sh) << code << sh;
}

// A load point of every scheme code, calculated and saved from the input
// window, opened by a fresh program: the same model, the same window, and a
// new calculation gives the very same impedance. Кт, Xв, Хс, К самоз. and
// K зам. are saved as the file gave them, whether or not the scheme shows
// their edits.
void TestFileFlow::everySchemeComesBackThroughTheInputWindow() {
  QFETCH(int, flagSum);
  QFETCH(int, flagShZam);
  Fixture a;
  a.start();
  {
    Model m;
    m.FlagAT = FlagATATG;
    ZamerLists& z = m.Zameri;
    z.CreateLists(FlagATATG);
    z.FlagSum = std::uint8_t(flagSum);
    z.FlagShZam = std::uint8_t(flagShZam);
    z.FlagNagrVid = flagSum >= 100 ? NagrVidUIF : NagrVidUPQ;
    z.Xv = 11.0f, z.Xs = 22.0f, z.KtEntered = 2.5f, z.Ksz = 1.234f;
    z.ZamerListParams[KindKZ].SetKzamEntered(1.2345678f);  // as the program stores it
    TZamerNagrATG* r = z.ListNagrATG[0].get();
    r->U = 220.0f, r->Us = 110.0f, r->P = r->Ps = 50.0f, r->Q = r->Qs = 20.0f;
    r->I = 300.0f, r->Is = 600.0f, r->F = r->Fv = r->Fs = 30.0f;
    QString error;
    QVERIFY(SaveRezData(m, a.path("in.rez"), error));
  }
  QVERIFY(a.shell->OpenAtStart(a.path("in.rez")));
  QVERIFY(a.shell->ShowForm(MainForm::Input));
  a.input()->MRasClick();
  a.dialogs.fileNames << a.path("out.rez");
  a.input()->MSaveAsClick();
  QTRY_COMPARE(a.shell->model().RezFileName, a.path("out.rez"));
  {
    // No stored coefficient is lost or rounded by a hidden or short edit.
    RezData out;
    QString error;
    QVERIFY2(LoadRezData(a.path("out.rez"), out, error), qPrintable(error));
    QCOMPARE(out.Zameri.KtEntered, 2.5f);
    QCOMPARE(out.Zameri.Xv, 11.0f);
    QCOMPARE(out.Zameri.Xs, 22.0f);
    QCOMPARE(out.Zameri.Ksz, 1.234f);
    QCOMPARE(out.Zameri.ZamerListParams[KindKZ].Kzam, 1.2345678f - 1.0f);
  }
  const QStringList seen = InputSnapshot(a.input());
  const QByteArray saved = RezToJson(a.shell->model());
  const TZamerNagrATG& point = *a.shell->model().Zameri.ListNagrATG[0];
  a.shell->files().ReleaseFile();  // as at the end of the first program

  Fixture b;
  b.start();
  QVERIFY(b.shell->OpenAtStart(a.path("out.rez")));
  QVERIFY(b.shell->ShowForm(MainForm::Input));
  QCOMPARE(RezToJson(b.shell->model()), saved);
  QCOMPARE(InputSnapshot(b.input()), seen);
  b.input()->MRasClick();
  const TZamerNagrATG& again = *b.shell->model().Zameri.ListNagrATG[0];
  QCOMPARE(again.R, point.R);
  QCOMPARE(again.X, point.X);
  QCOMPARE(InputSnapshot(b.input()), seen);
  QCOMPARE(RezToJson(b.shell->model()), saved);
}

QTEST_MAIN(TestFileFlow)
#include "test_fileflow.moc"
