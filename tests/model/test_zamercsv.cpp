// The CSV files of a measurement list: the written form, a list written and
// read again, files as spreadsheets write them (code pages, separators,
// quoting, column order, trailing lines) and the faults a file is refused for,
// with the line and the column named.

#include <QtTest>

#include "core/numtext.h"
#include "model/limits.h"
#include "model/zamercolumns.h"
#include "model/zamercsv.h"

namespace {

// Indexed by the number of a ZamerField, so the order must follow that enum. Entry 0 stands for no
// field, and Describe starts its loop at 1.
const char* const kFieldNames[ZamerFieldCount] = {"",  "U",  "I",  "F",  "R",  "X",  "Z",  "Fz", "T",
                                                  "P", "Q", "Us", "Ps", "Qs", "Fv", "Fs", "Is"};

// A row read, as "U=110.5 P=-20 p=1 e=1 c=text": the quantities given, the
// form (0 for none), on/off and the comment.
QString Describe(const ZamerCsvRow& r) {
  QStringList parts;
  // A quantity that was not given is left out, while a given zero is printed as "U=0", so the
  // expected texts tell an empty cell from a zero.
  for (int f = 1; f < ZamerFieldCount; ++f)
    if (!IsEmptyValue(r.values[std::size_t(f)]))
      parts << QString::fromLatin1(kFieldNames[f]) + "=" + ParamText(r.values[std::size_t(f)]);
  parts << QStringLiteral("p=%1").arg(r.priznak) << QStringLiteral("e=%1").arg(r.enabled)
        << "c=" + r.comment;
  return parts.join(' ');
}

// Joining all rows into one text lets a single comparison cover their number, their order and
// their contents.
QString DescribeAll(const ZamerCsvRead& read) {
  QStringList rows;
  for (const ZamerCsvRow& r : read.rows) rows << Describe(r);
  return rows.join(" / ");
}

// A text in Windows-1251 (ASCII, the Russian letters and "№").
QByteArray To1251(const QString& text) {
  QByteArray out;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // The letters from А to я are contiguous in both codes, so one offset maps them: я is 0x044F,
    // 0x3F past А, and becomes 0xFF. Ё, ё and № lie outside that run and need their own branches.
    if (u < 0x80) out += char(u);
    else if (u >= 0x0410 && u <= 0x044F) out += char(0xC0 + (u - 0x0410));
    else if (u == 0x0401) out += char(0xA8);
    else if (u == 0x0451) out += char(0xB8);
    else if (u == 0x2116) out += char(0xB9);
    else out += '?';
  }
  return out;
}

QByteArray ToUtf16Le(const QString& text) {
  // The byte order mark comes first, then each code unit with its low byte first: В, 0x0412, is
  // written as 12 04.
  QByteArray out("\xFF\xFE", 2);
  for (const QChar c : text) {
    out += char(c.unicode() & 0xFF);
    out += char(c.unicode() >> 8);
  }
  return out;
}

// The line list's header in the U,P,Q form, joined by `sep`.
QString LineHeader(const QString& sep, bool quoteCommas = false) {
  QStringList h = {"№", "Призн.", "U,кВ", "P,МВт", "Q,МВар", "Rн,Ом", "Xн,Ом", "Zн,Ом", "Fн,град", "Вкл.",
                   "Комментарий"};
  // Captions such as "U,кВ" hold a comma themselves, so under a comma separator they must be
  // quoted or each would split into two columns.
  if (quoteCommas)
    for (QString& c : h)
      if (c.contains(',')) c = '"' + c + '"';
  return h.join(sep);
}

// A value of field `f` for record `i`, within what the field's rule takes.
float SampleValue(ZamerField f, ColumnRule rule, int i) {
  static const float values[] = {110.5f, 0.125f, 1234567.0f, 3.14159274f, 1e-7f, 0.0f, 99999.9f, 7.0e-4f};
  float v = values[(i + int(f)) % 8];
  // An angle is kept inside ±180, because the reader turns others into that range and the value
  // would not come back as written: 1234567 becomes 127 here.
  if (rule == ColumnRule::Angle) v = std::fmod(v, 180.0f);
  // About a third of the signed values turn negative. Where i + f is 21 the value is zero, so Q of
  // the twelfth record is a minus zero, which the bit comparison in roundTrip tells from a plain
  // zero.
  if (rule != ColumnRule::NonNegative && (i + int(f)) % 3 == 0) v = -v;
  return v;
}

}  // namespace

// The written bytes are fixed in writtenForm and compared with the reader in roundTrip. The other
// tests feed the reader hand-made files or apply a hand-made row, so they do not depend on the
// writer.
class TestZamerCsv : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void writtenForm();
  void roundTrip_data();
  void roundTrip();
  void spreadsheetFiles_data();
  void spreadsheetFiles();
  void refused_data();
  void refused();
  void limitOfRecords();
  void formWithoutColumn_data();
  void formWithoutColumn();
  void applyKeepsMarker();
};

void TestZamerCsv::writtenForm() {
  ZamerLists lists;
  lists.CreateLists(0);
  TZamerNagrVL& a = *lists.ListNagrVL[0];
  a.U = 110.5f;
  a.P = -20.0f;
  a.Q = 0.125f;
  // R is a result in the U,P,Q form, and it is written all the same: the file carries what the
  // record holds, not just the entered quantities.
  a.R = 1234.5f;
  a.Comment = "ВЛ \"Южная\"; цепь 1";
  TZamerNagrVL& b = *lists.ListNagrVL[1];
  SetPriznak(b, KindNagrVL, PriznakRX, NagrVidUPQ);
  b.R = 12.25f;
  b.X = -3.0f;
  b.Enabled = 0;
  b.Comment = "две\r\nстроки";
  // Three records stay: the two filled above and one untouched, which shows that an empty record
  // still gets a line with its number, form and on/off.
  lists.ListNagrVL.resize(3);
  const ColumnMap* map = ColumnMapFor(KindNagrVL, NagrVidUPQ, 42);
  QVERIFY(map);
  const QByteArray bytes = ZamerCsvWrite(lists, KindNagrVL, *map);
  // The separator is a semicolon and the decimal mark a comma, so "U,P,Q" needs no quotes. A
  // comment is quoted when it holds a quote, a semicolon or a line break; inner quotes are doubled
  // and the break is kept as it is.
  const QByteArray expected =
      QByteArray("\xEF\xBB\xBF") +
      QString("№;Призн.;U,кВ;P,МВт;Q,МВар;Rн,Ом;Xн,Ом;Zн,Ом;Fн,град;Вкл.;Комментарий\r\n"
              "1;U,P,Q;110,5;-20;0,125;1234,5;;;;1;\"ВЛ \"\"Южная\"\"; цепь 1\"\r\n"
              "2;Rн,Xн;;;;12,25;-3;;;0;\"две\r\nстроки\"\r\n"
              "3;U,P,Q;;;;;;;;1;\r\n")
          .toUtf8();
  QCOMPARE(bytes, expected);
}

void TestZamerCsv::roundTrip_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<int>("layout");
  QTest::addColumn<int>("form");
  for (int kind = 0; kind < ZamerKindCount; ++kind) {
    const auto maps = ColumnMapsOf(kind);
    for (int l = 0; l < int(maps.size()); ++l)
      for (int form : {int(NagrVidUPQ), int(NagrVidUIF)}) {
        // The load form changes labels of the two load kinds alone, so a second run for the other
        // kinds would repeat the first.
        if (form == NagrVidUIF && kind != KindNagrATG && kind != KindNagrVL) continue;
        QTest::addRow("kind %d layout %d form %d", kind, l, form) << kind << l << form;
      }
  }
}

void TestZamerCsv::roundTrip() {
  // Every field the layout shows, the forms, on/off and comments that need
  // quoting come back bit for bit.
  QFETCH(int, kind);
  QFETCH(int, layout);
  QFETCH(int, form);
  const ColumnMap& map = *ColumnMapsOf(kind)[std::size_t(layout)];
  const std::uint8_t flagNagrVid = std::uint8_t(form);
  ZamerLists lists;
  // The flag must match the kind: 1 fills the autotransformer list, 0 the line list.
  lists.CreateLists(kind == KindNagrATG ? 1 : 0);
  lists.FlagNagrVid = flagNagrVid;
  // Each comment tries one risk: the separator, quotes, a line break, the greatest allowed length,
  // outer blanks that must not be trimmed, characters outside the main Russian range, and a lone
  // tab.
  const QStringList comments = {"", "a;b", "\"в кавычках\"", "две\nстроки", QString(MaxZamerCommentLength, QChar(u'ж')),
                                " пробелы ", "Ёлка, №5", "\t"};
  // Twelve is the common period of the form (i % 3) and the on/off (i % 4), so every pairing of
  // the two occurs, and it also reaches all eight comments. It is more than the ten of a first
  // fill, hence the appending.
  const std::size_t n = 12;
  while (lists.Count(kind) < n) lists.AppendNew(kind);
  for (std::size_t i = 0; i < n; ++i) {
    TZamer& z = *lists.At(kind, i);
    SetPriznak(z, kind, std::uint8_t(1 + i % 3), flagNagrVid);
    z.Enabled = i % 4 == 1 ? 0 : 1;
    z.Comment = comments[int(i) % comments.size()];
    // Form, on/off and comment are already set here, so just the quantities are empty and the row
    // must still be read at its own place.
    if (i == 5) continue;  // an empty record stays empty
    // Limited to the fields of the layout, because a field without a column is not in the file and
    // could not come back.
    for (const ZamerColumn& q : map.quantities)
      *ZamerFieldPtr(z, kind, q.field) = SampleValue(q.field, q.rule, int(i));
  }
  const ZamerCsvRead read = ZamerCsvParse(ZamerCsvWrite(lists, kind, map), kind);
  QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
  QCOMPARE(read.rows.size(), n);
  ZamerLists back;
  // FlagNagrVid of these lists is left at its start value, so a U,I,F label can come only from the
  // argument given to ZamerCsvApply.
  back.CreateLists(kind == KindNagrATG ? 1 : 0);
  while (back.Count(kind) < n) back.AppendNew(kind);
  for (std::size_t i = 0; i < n; ++i) {
    TZamer& z = *back.At(kind, i);
    ZamerCsvApply(read.rows[i], z, kind, flagNagrVid);
    const TZamer& o = *lists.At(kind, i);
    QCOMPARE(z.Priznak, o.Priznak);
    QCOMPARE(z.PriznakText, o.PriznakText);
    QCOMPARE(z.Enabled, o.Enabled);
    QCOMPARE(z.Comment, o.Comment);
    for (const ZamerColumn& q : map.quantities) {
      // ZamerFieldPtr takes a record that can be changed, hence the cast; the original is only
      // read through it.
      const float a = *ZamerFieldPtr(z, kind, q.field), b = *ZamerFieldPtr(const_cast<TZamer&>(o), kind, q.field);
      // QCOMPARE allows floats a small relative difference and would hide a lost last digit, so
      // the bytes are compared.
      QVERIFY2(std::memcmp(&a, &b, sizeof a) == 0,
               qPrintable(QStringLiteral("record %1 %2: %3 read back as %4").arg(i + 1).arg(q.header)
                              .arg(double(b)).arg(double(a))));
    }
  }
}

void TestZamerCsv::spreadsheetFiles_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("rows");
  const QString first = "U=110.5 P=-20 Q=5.25 p=1 e=1 c=ВЛ \"Южная\"; цепь 1";
  const QString second = "R=12.5 X=-3 p=2 e=0 c=две\r\nстроки";
  // Several rows give these same two records in different encodings and separators, so the
  // expected text is shared and a difference points at the reading of the format.
  const QString both = first + " / " + second;

  // LibreOffice: every text cell in quotes, CR LF, UTF-8 without the mark.
  const QString office =
      QStringList{"\"№\"", "\"Призн.\"", "\"U,кВ\"", "\"P,МВт\"", "\"Q,МВар\"", "\"Rн,Ом\"", "\"Xн,Ом\"",
                  "\"Zн,Ом\"", "\"Fн,град\"", "\"Вкл.\"", "\"Комментарий\""}
          .join(';') +
      "\r\n1;\"U,P,Q\";110,5;-20;5,25;;;;;1;\"ВЛ \"\"Южная\"\"; цепь 1\"\r\n"
      "2;\"Rн,Xн\";;;;12,5;-3;;;0;\"две\r\nстроки\"\r\n";
  QTest::newRow("libreoffice, quoted text, crlf") << office.toUtf8() << both;
  QTest::newRow("utf-8 with the mark") << QByteArray("\xEF\xBB\xBF") + office.toUtf8() << both;
  // There is no mark to announce the code page, so the reader has to tell it from UTF-8 by the
  // bytes.
  QTest::newRow("windows-1251") << To1251(office) << both;

  // One file mixes both decimal marks, 110,5 in the first record and 12.5 in the second. That is
  // possible because neither is the separator here.
  const QString tab = LineHeader("\t") + "\n1\tU,P,Q\t110,5\t-20\t5,25\t\t\t\t\t1\tВЛ Южная\n"
                                         "2\tRн,Xн\t\t\t\t12.5\t-3\t\t\t0\t\n";
  const QString tabRows = "U=110.5 P=-20 Q=5.25 p=1 e=1 c=ВЛ Южная / R=12.5 X=-3 p=2 e=0 c=";
  QTest::newRow("tab, lf, comma and point") << tab.toUtf8() << tabRows;
  QTest::newRow("utf-16 tab text") << ToUtf16Le(QString(tab).replace("\n", "\r\n")) << tabRows;

  const QString comma = LineHeader(",", true) + "\n1,\"U,P,Q\",110.5,-20,5.25,,,,,1,\"ВЛ \"\"Южная\"\"; цепь 1\"\n"
                                                "2,\"Rн,Xн\",,,,12.5,-3,,,0,\"две\r\nстроки\"\n";
  QTest::newRow("comma separator, point decimals") << comma.toUtf8() << both;
  QTest::newRow("comma separator in 1251") << To1251(comma) << both;

  // The unknown "Станция" is skipped, and without "Призн." and "Вкл." the form stays 0 and the
  // record is on. The second line has nothing but a zero for U, which counts as a value, so the
  // row is kept.
  QTest::newRow("other order, unknown and missing columns, captions in other case")
      << QString("Комментарий;q,мвар; u, кВ ;Станция;P,МВт\r\nЛиния;5,25;110,5;Южная;-20\r\n;;0;x;\r\n").toUtf8()
      << "U=110.5 P=-20 Q=5.25 p=0 e=1 c=Линия / U=0 p=0 e=1 c=";
  // The lines after the first record hold nothing or just a number, so they make no records and a
  // single row is read.
  QTest::newRow("trailing empty lines, separator lines, numbered empty rows")
      << (LineHeader(";") + "\r\n1;U,P,Q;110,5;;;;;;;1;\r\n;;;;;;;;;;\r\n3;;;;;;;;;;\r\n\r\n\r\n").toUtf8()
      << "U=110.5 p=1 e=1 c=";
  // Forms are taken by number or by label, whatever the case or blanks inside: "u,i,f" gives 1 and
  // "Rн, Xн" gives 2. An empty form cell gives 0.
  QTest::newRow("forms by number and other words, on/off words")
      << QString("Признак;Вкл;U,кВ\n3;нет;1\n2;да;2\nu,i,f;0;3\nRн, Xн;ИСТИНА;4\n;FALSE;5\n").toUtf8()
      << "U=1 p=3 e=0 c= / U=2 p=2 e=1 c= / U=3 p=1 e=0 c= / U=4 p=2 e=1 c= / U=5 p=0 e=0 c=";
  QTest::newRow("values past the header under ';' belong to no column")
      << QString("U,кВ;P,МВт\r\n110;5;заметка\r\n").toUtf8() << "U=110 P=5 p=0 e=1 c=";
  QTest::newRow("title lines above the header")
      << QString("Нагрузки ВЛ 110 кВ;;\r\n\r\nЗима 2026\r\nU,кВ;P,МВт\r\n110;-20\r\n").toUtf8()
      << "U=110 P=-20 p=0 e=1 c=";
  // The comma of the caption must not be taken for a separator, or -1,5 would become two cells
  // instead of -1.5.
  QTest::newRow("one column whose caption holds a comma")
      << QString("Q,МВар\r\n-1,5\r\n2\r\n").toUtf8() << "Q=-1.5 p=0 e=1 c= / Q=2 p=0 e=1 c=";
  // An angle past 180 is turned by a full circle, 190 - 360 = -170, and is not refused.
  QTest::newRow("exponents and angles brought into -180..180")
      << QString("U,кВ;Fн,град;P,МВт\n1,5e3;190;-2E-2\n").toUtf8() << "U=1500 Fz=-170 P=-0.02 p=0 e=1 c=";
  QTest::newRow("scientific cells as a spreadsheet writes them")
      << QString("U,кВ;P,МВт\r\n1,10E+02;-2,50E+01\r\n").toUtf8() << "U=110 P=-25 p=0 e=1 c=";
}

void TestZamerCsv::spreadsheetFiles() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, rows);
  const ZamerCsvRead read = ZamerCsvParse(bytes, KindNagrVL);
  QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
  QCOMPARE(DescribeAll(read), rows);
}

void TestZamerCsv::refused_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QStringList>("words");
  const QString h = LineHeader(";") + "\r\n";
  const QString good = "1;U,P,Q;110;1;1;;;;;1;\r\n";
  QTest::newRow("not a number") << (h + good + "2;U,P,Q;110;abc;1;;;;;1;\r\n").toUtf8()
                                << QStringList{"Строка 3", "\"P,МВт\"", "не число \"abc\""};
  QTest::newRow("negative where none is taken") << (h + "1;U,P,Q;-110;;;;;;;1;\r\n").toUtf8()
                                                << QStringList{"Строка 2", "\"U,кВ\"", "не отрицательным"};
  // The greatest float is about 3.4e38, so 1e39 is a proper number that cannot be stored.
  QTest::newRow("too large") << (h + "1;U,P,Q;1e39;;;;;;;1;\r\n").toUtf8()
                             << QStringList{"Строка 2", "слишком большое"};
  QTest::newRow("two separators in a number") << (h + "1;U,P,Q;1,2,3;;;;;;;1;\r\n").toUtf8()
                                              << QStringList{"Строка 2", "\"U,кВ\"", "1,2,3"};
  QTest::newRow("thousands blank") << (h + "1;U,P,Q;1 100;;;;;;;1;\r\n").toUtf8()
                                   << QStringList{"Строка 2", "1 100"};
  QTest::newRow("unknown form") << (h + "1;X,Y;110;;;;;;;1;\r\n").toUtf8()
                                << QStringList{"Строка 2", "\"Призн.\"", "X,Y", "Rн,Xн"};
  QTest::newRow("bad on/off") << (h + "1;U,P,Q;110;;;;;;;может;\r\n").toUtf8()
                              << QStringList{"Строка 2", "\"Вкл.\"", "может"};
  QTest::newRow("comment too long")
      << (h + good + "2;U,P,Q;110;;;;;;;1;" + QString(MaxZamerCommentLength + 1, 'x') + "\r\n").toUtf8()
      << QStringList{"Строка 3", "\"Комментарий\"", "длиннее 1000"};
  QTest::newRow("line counted past a comment of two lines")
      << (h + "1;U,P,Q;110;;;;;;;1;\"две\r\nстроки\"\r\n2;U,P,Q;x;;;;;;;1;\r\n").toUtf8()
      << QStringList{"Строка 4", "\"U,кВ\""};
  QTest::newRow("no column of the table") << QString("\r\na;b;c\r\n1;2;3\r\n").toUtf8()
                                          << QStringList{"Строка 2", "нет ни одного столбца", "U,кВ"};
  QTest::newRow("bad line counted below a title") << QString("Заголовок\r\nU,кВ\r\n1\r\nx\r\n").toUtf8()
                                                  << QStringList{"Строка 4", "\"U,кВ\"", "\"x\""};
  // The unquoted 110,5 splits in two, giving four cells under three captions. Reading on would
  // shift P, so the file is refused with a hint about quotes.
  QTest::newRow("decimal commas out of quotes under a comma separator")
      << QString("№,\"U,кВ\",\"P,МВт\"\n1,110,5,-20\n").toUtf8()
      << QStringList{"Строка 2", "значений больше", "в кавычках"};
  QTest::newRow("comma separator: empty fields past the header pass, a value does not")
      << QString("\"U,кВ\",\"P,МВт\"\r\n110,5,,\r\n110,5,,1\r\n").toUtf8()
      << QStringList{"Строка 3", "(4 и 2)"};
  QTest::newRow("empty file") << QByteArray() << QStringList{"пуст"};
  QTest::newRow("only blank lines") << QByteArray("\r\n\r\n") << QStringList{"пуст"};
  QTest::newRow("header only") << h.toUtf8() << QStringList{"нет ни одного замера"};
  // The open quote runs to the end of the file, and the message names the line where that record
  // starts.
  QTest::newRow("quote never closed") << (h + good + "2;U,P,Q;110;;;;;;;1;\"без конца\r\n").toUtf8()
                                      << QStringList{"Строка 3", "кавычка"};
  // Captions are compared without outer blanks and case, so " u,кв" repeats "U,кВ"; the message
  // quotes the second one in its own spelling.
  QTest::newRow("column twice") << QString("U,кВ;P,МВт; u,кв\r\n1;2;3\r\n").toUtf8()
                                << QStringList{"Строка 1", "u,кв", "повторяется"};
}

void TestZamerCsv::refused() {
  QFETCH(QByteArray, bytes);
  QFETCH(QStringList, words);
  const ZamerCsvRead read = ZamerCsvParse(bytes, KindNagrVL);
  // Reading is all or nothing: good records ahead of the fault are not handed back either.
  QVERIFY(read.rows.empty());
  // Fragments are looked for rather than the whole message, so its wording can change as long as
  // the place and the cause are still named.
  for (const QString& w : words) QVERIFY2(read.error.contains(w), qPrintable(read.error + " / " + w));
  QVERIFY2(read.error.contains("список не изменён"), qPrintable(read.error));
}

void TestZamerCsv::limitOfRecords() {
  QString text = "R,Ом;X,Ом\r\n";
  // One arg call fills both places of %1, so record i holds R = i and X = -(i + 0.5); the last, i
  // = 998, gives the -998.5 checked below.
  for (int i = 0; i < MaxRecordsPerList; ++i) text += QStringLiteral("%1;-%1,5\r\n").arg(i);
  ZamerCsvRead read = ZamerCsvParse(text.toUtf8(), KindAhK);
  QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
  QCOMPARE(read.rows.size(), std::size_t(MaxRecordsPerList));
  QCOMPARE(read.rows.back().values[std::size_t(ZamerField::X)], -998.5f);
  text += "1;2\r\n";
  read = ZamerCsvParse(text.toUtf8(), KindAhK);
  QVERIFY(read.rows.empty());
  QVERIFY2(read.error.contains("Строка 1001") && read.error.contains("больше 999"), qPrintable(read.error));
}

void TestZamerCsv::formWithoutColumn_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("file");
  QTest::addColumn<int>("priznak");
  // U and P outweigh the R and X beside them, which are results here; form 2 would make the load
  // be taken from those results.
  QTest::newRow("load by U, P, Q with results") << int(KindNagrVL) << "U,кВ;P,МВт;Rн,Ом;Xн,Ом\n110;5;1;2" << 1;
  QTest::newRow("sensitivity by R, X") << int(KindCh) << "R,Ом;X,Ом\n1;2" << 2;
  QTest::newRow("detuning by Z, F") << int(KindKZ) << "Zзам,Ом;Fзам,град\n1;2" << 3;
  QTest::newRow("swings by Z, F with a time") << int(KindAhK) << "t,c;Z,Ом;F,град\n0,1;1;2" << 3;
  QTest::newRow("detuning by measured values") << int(KindKZ) << "Uр,кВ;Iр,кА;Fр,град\n110;1;30" << 1;
  // R without X does not make a pair, so the form falls back to the one a new record of this kind
  // has, 3.
  QTest::newRow("R alone: the kind's form") << int(KindCh) << "R,Ом;Комментарий\n1;x" << 3;
  // R and X alone would give 2, as in the sensitivity row above, so the 3 shows that the form in
  // the file is used.
  QTest::newRow("a form given wins") << int(KindCh) << "Призн.;R,Ом;X,Ом\nZ,F;1;2" << 3;
}

void TestZamerCsv::formWithoutColumn() {
  // Without a form the row's values tell it, so that the calculation that
  // follows keeps what the file gives.
  QFETCH(int, kind);
  QFETCH(QString, file);
  QFETCH(int, priznak);
  const ZamerCsvRead read = ZamerCsvParse(file.toUtf8(), kind);
  QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
  QCOMPARE(read.rows.size(), std::size_t(1));
  // The form is worked out from the row by this call; the reader itself leaves a missing form at
  // 0.
  QCOMPARE(int(ZamerCsvPriznak(read.rows[0], kind)), priznak);
}

void TestZamerCsv::applyKeepsMarker() {
  // A row written into a record: what the file has, and nothing of what it
  // has not but the marker and the stages of the check; the fields the
  // layout does not show are emptied; a change of a quantity makes the
  // results not calculated.
  TZamerNagrATG z;
  z.MarkerKind = 5;
  z.MarkerColor = 0x123456;
  z.CheckAll = false;
  z.CheckStages = {{1, 2}};
  // The row below has no Ps, so this value must be gone afterwards and not linger beside the new
  // U.
  z.Ps = 7.0f;
  z.Calculated = 1;
  z.Shown = 1;
  ZamerCsvRow row;
  row.values[std::size_t(ZamerField::U)] = 500.0f;
  row.comment = "АТ-1";
  ZamerCsvApply(row, z, KindNagrATG, NagrVidUIF);
  QCOMPARE(z.U, 500.0f);
  QVERIFY(IsEmptyValue(z.Ps));
  QCOMPARE(z.Priznak, std::uint8_t(PriznakMeasured));
  QCOMPARE(z.PriznakText, QString("U,I,F"));
  QCOMPARE(z.Comment, QString("АТ-1"));
  QCOMPARE(z.MarkerKind, std::uint8_t(5));
  QCOMPARE(z.MarkerColor, 0x123456);
  QVERIFY(!z.CheckAll);
  QCOMPARE(z.CheckStages.size(), std::size_t(1));
  // U went from empty to 500, so the old results no longer belong to the record and its point is
  // hidden, although the row is on.
  QCOMPARE(z.Calculated, std::uint8_t(0));
  QCOMPARE(z.Shown, std::uint8_t(0));

  // The same quantities and form again: the calculation stays, the point is
  // shown as its on/off now says.
  z.Calculated = 1;
  // Cleared by hand, so that the 1 checked below can come only from ZamerCsvApply, which shows a
  // calculated point again when its row is on.
  z.Shown = 0;
  row.comment = "другой";
  ZamerCsvApply(row, z, KindNagrATG, NagrVidUIF);
  QCOMPARE(z.Calculated, std::uint8_t(1));
  QCOMPARE(z.Shown, std::uint8_t(1));
  // Switching a row off hides the point but keeps the results, because no quantity or form has
  // changed.
  row.enabled = 0;
  ZamerCsvApply(row, z, KindNagrATG, NagrVidUIF);
  QCOMPARE(z.Calculated, std::uint8_t(1));
  QCOMPARE(z.Shown, std::uint8_t(0));
  // A step from 500 to 500.5 already counts as a change and drops the calculation.
  row.values[std::size_t(ZamerField::U)] = 500.5f;
  ZamerCsvApply(row, z, KindNagrATG, NagrVidUIF);
  QCOMPARE(z.Calculated, std::uint8_t(0));
}

QTEST_APPLESS_MAIN(TestZamerCsv)
#include "test_zamercsv.moc"
