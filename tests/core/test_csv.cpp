// The CSV texts shared by the check table's file and the measurement lists:
// the quoting of a field, the separator of a header line and the split into
// records with their line numbers.

#include <QtTest>

#include "core/csv.h"

// Checks three CSV functions against literal texts: quoting one field, guessing the separator from
// a header line, and splitting a text into numbered records. The first three pairs of slots are
// data-driven, QtTest running each test once per row of its _data slot. The last two slots stand
// alone: one feeds quoted fields back through the split, the other covers a quote that is never
// closed.
class TestCsv : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void quoteField_data();
  void quoteField();
  void separator_data();
  void separator();
  void split_data();
  void split();
  void quotedFieldsReadBack();
  void unclosedQuote();
};

void TestCsv::quoteField_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("sep");
  QTest::addColumn<QString>("written");
  QTest::newRow("plain") << "U,кВ" << ";" << "U,кВ";
  QTest::newRow("separator") << "a;b" << ";" << "\"a;b\"";
  // The same text stays bare in the first row: a comma forces quotes only when it is the separator
  // in use.
  QTest::newRow("comma under comma") << "U,кВ" << "," << "\"U,кВ\"";
  QTest::newRow("quote doubled") << "ВЛ \"Юг\"" << ";" << "\"ВЛ \"\"Юг\"\"\"";
  QTest::newRow("line feed") << "a\nb" << ";" << "\"a\nb\"";
  QTest::newRow("carriage return") << "a\rb" << ";" << "\"a\rb\"";
  QTest::newRow("tab under tab") << "a\tb" << "\t" << "\"a\tb\"";
  QTest::newRow("empty") << "" << ";" << "";
}

void TestCsv::quoteField() {
  QFETCH(QString, text);
  QFETCH(QString, sep);
  QFETCH(QString, written);
  QCOMPARE(CsvQuoteField(text, sep[0]), written);
}

void TestCsv::separator_data() {
  QTest::addColumn<QString>("line");
  QTest::addColumn<QString>("sep");
  QTest::newRow("semicolon beside commas") << "№;Призн.;U,кВ;P,МВт" << ";";
  // One tab stands against two commas here, so picking the most frequent character would give the
  // wrong answer.
  QTest::newRow("tab beside more commas") << "U,кВ\tP,МВт" << "\t";
  QTest::newRow("comma, captions quoted") << "№,\"U,кВ\",\"P,МВт\"" << ",";
  QTest::newRow("semicolon only inside quotes") << "\"a;b\",c" << ",";
  // With no candidate in the line the answer falls back to a comma.
  QTest::newRow("one column") << "Комментарий" << ",";
}

void TestCsv::separator() {
  QFETCH(QString, line);
  QFETCH(QString, sep);
  QCOMPARE(GuessCsvSeparator(line), sep[0]);
}

void TestCsv::split_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("sep");
  // Records as "line:field|field" joined by " / ".
  QTest::addColumn<QString>("records");
  QTest::newRow("crlf") << "a;b\r\nc;d\r\n" << ";" << "1:a|b / 2:c|d";
  QTest::newRow("lf, no last line end") << "a;b\nc;d" << ";" << "1:a|b / 2:c|d";
  QTest::newRow("cr only") << "a;b\rc;d\r" << ";" << "1:a|b / 2:c|d";
  QTest::newRow("byte-order mark") << QString(QChar(0xFEFF)) + "a;b\n" << ";" << "1:a|b";
  QTest::newRow("empty fields kept") << "a;;\n;b;\n" << ";" << "1:a|| / 2:|b|";
  QTest::newRow("blank and separator lines skipped, numbers kept")
      << "a;b\r\n\r\n;;\r\n  ; \r\nc;d\r\n\r\n\r\n" << ";" << "1:a|b / 5:c|d";
  QTest::newRow("quoted line end counts a line") << "\"x\r\ny\";b\r\nc;d" << ";"
                                                 << "1:x\r\ny|b / 3:c|d";
  // A quote opens a quoted field only as its first character; later in the field it is plain text.
  QTest::newRow("quote inside an unquoted field") << "5\" ;b" << ";" << "1:5\" |b";
  QTest::newRow("text after a closing quote kept") << "\"a\"x;b" << ";" << "1:ax|b";
  // The quotes make the difference: an empty line is skipped, while this one gives a record with
  // one empty field.
  QTest::newRow("quoted empty field is a record") << "\"\"" << ";" << "1:";
  QTest::newRow("tab separator, commas are text") << "1,5\t2,5\n" << "\t" << "1:1,5|2,5";
}

void TestCsv::split() {
  QFETCH(QString, text);
  QFETCH(QString, sep);
  QFETCH(QString, records);
  const CsvTable t = SplitCsv(text, sep[0]);
  // Zero means that every quote was closed.
  QCOMPARE(t.unclosedQuoteLine, 0);
  QStringList got;
  for (const CsvRecord& r : t.records) got << QString::number(r.line) + ":" + r.fields.join("|");
  QCOMPARE(got.join(" / "), records);
}

void TestCsv::quotedFieldsReadBack() {
  // What the writer quotes, the split gives back whole, for each separator.
  const QStringList fields = {"простой", "a;b", "c,d", "e\tf", "\"кавычки\"", "две\r\nстроки", "", " пробел "};
  for (const QChar sep : {QChar(';'), QChar(','), QChar('\t')}) {
    QStringList line;
    for (const QString& f : fields) line << CsvQuoteField(f, sep);
    const QString text = line.join(sep) + "\r\n" + line.join(sep) + "\r\n";
    const CsvTable t = SplitCsv(text, sep);
    QCOMPARE(t.records.size(), std::size_t(2));
    QCOMPARE(t.records[0].fields, fields);
    QCOMPARE(t.records[1].fields, fields);
    QCOMPARE(t.records[1].line, 3);
  }
}

void TestCsv::unclosedQuote() {
  const CsvTable t = SplitCsv("a;b\nc;\"d\ne;f\n", QChar(';'));
  QCOMPARE(t.unclosedQuoteLine, 2);
  QCOMPARE(t.records.size(), std::size_t(1));
}

QTEST_APPLESS_MAIN(TestCsv)
#include "test_csv.moc"
