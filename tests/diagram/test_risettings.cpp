// Display and print settings against the settings file; colours and fonts.

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

#include "core/messages.h"
#include "diagram/colors.h"
#include "diagram/risettings.h"

// Checks that settings survive the trip between DiagramSettings and an ini file, and that stored
// colours and font records turn into the right Qt objects. A settings test writes ini text or
// starts with no file, opens an IniStore on that path, calls the read or write functions and
// compares fields or whole structures. The tests share one temporary directory and one file name,
// so init() has to delete the file before each of them. The colour and font tests need no file.
class TestRiSettings : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void init();
  void defaultsWithoutFile();
  void thkiForcedOn();
  void readsStoredValues();
  void writeOnlyWhenRemembered();
  void roundTrip();
  void diagrammaBrushOnItsOwn();
  void colours_data();
  void colours();
  void fonts();

 private:
  QTemporaryDir dir_;
  QString file() const { return dir_.filePath(QStringLiteral("movarex.ini")); }
  // Replaces the whole file. The QFile closes when the helper returns, so the text is on disk
  // before a test opens its IniStore; call this first.
  void writeFile(const QByteArray& text) {
    QFile f(file());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
  }
};

// On the first run there is no file yet; the failed removal is harmless and its result is ignored.
void TestRiSettings::init() { QFile::remove(file()); }

void TestRiSettings::defaultsWithoutFile() {
  IniStore ini(file());
  DiagramSettings s;
  s.Ris.Flags.ALLText = false;  // every value must come from the read
  s.Print.G.ZNagr = false;
  s.IdColor = 5;
  ReadRisSettings(ini, s);
  ReadPrintSettings(ini, s);
  ReadDiagrammaBrush(ini, s);
  // Compares the whole structure, so a missing key must store the default: IdColor, set to 5
  // above, has to be overwritten and not left alone.
  QCOMPARE(s, DiagramSettings{});
  // All on except the vectors and "Remember"; points as "R, X".
  QVERIFY(!s.Ris.Remember && !s.Ris.Flags.ZamerVektor && !s.Print.G.ZamerVektor);
  QVERIFY(s.Ris.Flags.ALLText && s.Ris.Flags.ZamerKzam && s.Ris.IZAhK && s.Print.GRisoonok);
  QCOMPARE(s.Ris.IZameriIN, 0);
  QCOMPARE(s.DiagrammaBrush, 16777215);
  QCOMPARE(s.AxisColor, 0);
  QCOMPARE(s.FontMemoId.Name, QStringLiteral("MS Sans Serif"));
}

void TestRiSettings::thkiForcedOn() {
  // All three keys are stored as 0. TZameri and GAxis come back false, which shows that zeros are
  // honoured and that THki alone is overridden here.
  writeFile("[NastrPrint]\nTHki=0\nTZameri=0\nGAxis=0\n");
  IniStore ini(file());
  DiagramSettings s;
  ReadPrintSettings(ini, s);
  QVERIFY(s.Print.THki);
  QVERIFY(!s.Print.TZameri);
  QVERIFY(!s.Print.G.Axis);
  QVERIFY(s.Ris.Flags.Axis);  // the screen twin is untouched
}

void TestRiSettings::readsStoredValues() {
  // The lower-case section and key must still match, since ZamerVektor is false by default.
  // AxisColor in hex and IdColor in decimal both give 255, and style 12 (8 + 4) must come out as
  // bold plus italic.
  writeFile(
      "[nastrris]\nzamervektor=1\nALLHki=0\nIZameriIN=1\nIZCh=0\n"
      "[FRis]\nAxisColor=0x0000FF\nIdColor=255\nFontZameriRisStyle=12\nFontZameriRisName=Arial\n");
  IniStore ini(file());
  DiagramSettings s;
  ReadRisSettings(ini, s);
  QVERIFY(s.Ris.Flags.ZamerVektor);
  QVERIFY(!s.Ris.Flags.ALLHki);
  QCOMPARE(s.Ris.IZameriIN, 1);
  QVERIFY(!s.Ris.IZCh);
  QCOMPARE(s.AxisColor, 255);
  QCOMPARE(s.IdColor, 255);
  QVERIFY(s.FontZameriRis.bold() && s.FontZameriRis.italic());
  QCOMPARE(s.FontZameriRis.Name, QStringLiteral("Arial"));
  QCOMPARE(s.Print, NastrPrintSettings{});
}

void TestRiSettings::writeOnlyWhenRemembered() {
  // The file holds 1 and the structures hold false, so a value written by mistake would show up as
  // 0. AxisColor has no key at all, so the fallback "x" proves it was not added.
  writeFile("[NastrPrint]\nGAxis=1\n[NastrRis]\nAxis=1\n");
  IniStore ini(file());
  DiagramSettings s;
  s.Print.G.Axis = false;
  s.Ris.Flags.Axis = false;
  s.AxisColor = 77;
  WritePrintSettings(ini, s);
  WriteRisSettings(ini, s);
  // Only "Remember" (as 0) is written; the other keys keep their old values.
  QCOMPARE(ini.IniReadString("NastrPrint", "Remember", "x"), QStringLiteral("0"));
  QCOMPARE(ini.IniReadString("NastrRis", "Remember", "x"), QStringLiteral("0"));
  QCOMPARE(ini.IniReadString("NastrPrint", "GAxis", "x"), QStringLiteral("1"));
  QCOMPARE(ini.IniReadString("NastrRis", "Axis", "x"), QStringLiteral("1"));
  QCOMPARE(ini.IniReadString("FRis", "AxisColor", "x"), QStringLiteral("x"));
  // Each group obeys its own flag: GAxis now becomes 0 while the screen's Axis stays 1.
  s.Print.Remember = true;
  WritePrintSettings(ini, s);
  QCOMPARE(ini.IniReadString("NastrPrint", "GAxis", "x"), QStringLiteral("0"));
  QCOMPARE(ini.IniReadString("NastrRis", "Axis", "x"), QStringLiteral("1"));
}

void TestRiSettings::roundTrip() {
  IniStore ini(file());
  DiagramSettings s;
  // Both flags must be set, or the writes below would store little more than the flags. THki keeps
  // its default of true because reading forces it on, and false could not compare equal.
  s.Ris.Remember = true;
  s.Print.Remember = true;
  s.Ris.Flags.ZamerVektor = true;
  s.Ris.Flags.HkiZust = false;
  s.Ris.IZameriIN = 1;
  s.Ris.IZKZ = false;
  s.Print.GRisoonok = false;
  s.Print.G.ZAhK = false;
  s.Print.TZSZ = false;
  s.DiagrammaBrush = 0x00FFFF;
  s.AxisColor = ColorWindowText;
  s.IdColor = 0x808080;
  s.FontAxisRis.Name = QStringLiteral("DejaVu Sans");
  s.FontAxisRis.Size = 12;
  s.FontCommentRis.Style = FontBold | FontUnderline;
  WriteRisSettings(ini, s);
  WritePrintSettings(ini, s);
  DiagramSettings r;
  ReadDiagrammaBrush(ini, r);
  ReadRisSettings(ini, r);
  ReadPrintSettings(ini, r);
  QCOMPARE(r, s);
}

void TestRiSettings::diagrammaBrushOnItsOwn() {
  writeFile("[FRis]\nDiagrammaBrush=65280\nAxisColor=255\n");
  IniStore ini(file());
  DiagramSettings s;
  ReadRisSettings(ini, s);
  QCOMPARE(s.DiagrammaBrush, ColorWhite);  // read at start, not with the window
  ReadDiagrammaBrush(ini, s);
  QCOMPARE(s.DiagrammaBrush, 65280);
}

void TestRiSettings::colours_data() {
  QTest::addColumn<int>("stored");
  QTest::addColumn<QColor>("expected");
  QTest::newRow("red") << 0x0000FF << QColor(255, 0, 0);
  QTest::newRow("blue") << 0xFF0000 << QColor(0, 0, 255);
  // The lowest byte is red: 0x336699 gives red 0x99, green 0x66, blue 0x33.
  QTest::newRow("mixed") << 0x336699 << QColor(0x99, 0x66, 0x33);
  QTest::newRow("window text") << ColorWindowText << QGuiApplication::palette().color(QPalette::Text);
  QTest::newRow("window") << int(0x80000005) << QGuiApplication::palette().color(QPalette::Base);
}

void TestRiSettings::colours() {
  QFETCH(int, stored);
  QFETCH(QColor, expected);
  QCOMPARE(ToQColor(stored), expected);
  // A system colour such as 0x80000005 is negative as an int and resolves through the palette, so
  // only plain colours are checked on the way back.
  if (stored >= 0) QCOMPARE(FromQColor(expected), stored);
}

void TestRiSettings::fonts() {
  FontSpec f;
  f.Name = QStringLiteral("DejaVu Sans");
  f.Height = -30;
  f.Size = 10;
  f.Style = FontItalic | FontStrikeOut;
  const QFont q = ToQFont(f);
  // The size is applied after the height and decides.
  QCOMPARE(q.pointSize(), 10);
  QCOMPARE(q.family(), QStringLiteral("DejaVu Sans"));
  QVERIFY(q.italic() && q.strikeOut() && !q.bold() && !q.underline());
  // The printer font keeps the family, but size 10 comes out as 8 points and the italic is
  // dropped.
  const QFont p = ToPrinterQFont(f);
  QCOMPARE(p.family(), QStringLiteral("DejaVu Sans"));
  QCOMPARE(p.pointSize(), 8);
  QVERIFY(!p.italic());
}

QTEST_MAIN(TestRiSettings)
#include "test_risettings.moc"
