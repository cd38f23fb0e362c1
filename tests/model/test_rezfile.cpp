// Results files: a model survives save and open bit for bit, damaged files
// are refused with a message that names the file and the fault, and a save
// that cannot complete leaves the old file as it was.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <limits>

#include "model/rezfile.h"
#include "model/rezcompare.h"

namespace {

// Distinct values for every field, so that a field written into the wrong
// place, or not at all, changes the model read back. The list holds values
// that need all nine digits, extremes and signed zero.
class Values {
 public:
  // Past the list the value grows with the counter, so no two indices met here give the same
  // number: index 100 gives 137 + 0.01 * 2 = 137.02. The counter is shared with byte() and text(),
  // so one added call anywhere shifts the values that follow it.
  float next() {
    static const float special[] = {0.1f, 1.0f / 3.0f, -123456.789f, 3.4028235e38f, 1.17549435e-38f,
                                    7.0000005e-5f, 2.9999998e-5f, 16777217.0f, 1e-45f,
                                    // read back through a double rounded to a float, these
                                    // two would miss by one unit
                                    7.038531e-26f, -7.038531e-26f};
    const std::size_t i = n_++;
    if (i < std::size(special)) return special[i];
    return float(i) * 1.37f + 0.01f * float(i % 7);
  }
  // Both ends are included: with the counter at 53, byte(1, 9) gives 1 + 53 % 9 = 9. The range
  // must hold at least one value, or the remainder would be taken by zero, and must fit in a byte.
  std::uint8_t byte(int lo, int hi) { return std::uint8_t(lo + int(n_++ % std::size_t(hi - lo + 1))); }
  // The counter makes the text unique. The signs around it are outside ASCII, so a wrong encoding
  // on the way to the file or back changes the text.
  QString text(const char* base) { return QString::fromUtf8(base) + QStringLiteral(" №%1 «»").arg(n_++); }

 private:
  std::size_t n_ = 0;
};

// Fills what the stage kinds have in common; FillProtections sets the fields of the derived
// classes afterwards. It uses up ten counter values, which the rows of refusal_data that search
// for a given number depend on.
void FillStage(TBaseStupenData& s, Values& v) {
  s.Name = v.text("Ступень");
  // A PDE stage gets 1 or 2 because the reader refuses 3 for that kind, as a row of refusal_data
  // shows. The other kinds may have 3 too.
  s.Napr = v.byte(1, s.Kind() == KindPDE ? 2 : 3);
  // The largest result is 1.23456788 + 9 * 0.375, about 4.61, so the added step cannot leave the
  // range.
  s.Ksgat = 1.23456788f + float(v.byte(0, 9)) * 0.375f;  // within the panel's 1..5
  s.Krassh = EmptyValue;
  // The three colours cover the signed 32-bit range: eight above the smallest value, an ordinary
  // one, and the largest. A colour cut to fewer bits or read as unsigned would not come back
  // equal.
  s.MainStyle = {v.byte(0, 4), v.byte(1, 9), -2147483640};
  s.RasshStyle = {v.byte(0, 4), v.byte(1, 9), 0x00FF8040};
  s.SgatStyle = {v.byte(0, 4), v.byte(1, 9), 0x7FFFFFFF};
  s.Comment = v.text("Комментарий");
}

// One protection per template, one of them with three stages. The settings
// are values the stage panel accepts in either offset unit (one offset of a
// pair set, below its base and below 100), each needing many digits or
// lying at an edge of its range.
void FillProtections(Model& m, Values& v) {
  // The kinds must be consecutive numbers for this loop. The number, turned into text, also serves
  // as the stage's KindCode below.
  for (int kind = KindEllipse; kind <= KindMicro; ++kind) {
    auto stage = NewShablon(kind);
    FillStage(*stage, v);
    if (auto* e = dynamic_cast<TShablonEllipse*>(stage.get())) {
      // Just one of Sm1 and Sm3 is set, since the reader refuses both at once. The zero in Sm1 is
      // also a fixture: refusal_data looks for it in the text and changes it to 1 to produce that
      // fault.
      e->Fmch = 76.5432129f, e->Zust = 123.456787f, e->Sm1 = 0, e->Sm3 = 1.0f / 3.0f, e->Ksg = 0.0100000007f;
    } else if (auto* p = dynamic_cast<TShablonPDE*>(stage.get())) {
      p->Fmch = 0, p->Zust = 16777216.0f, p->Sm12 = 7.0000005e-5f, p->Sm34 = 0;
      p->b1 = 0.1f, p->b2 = EmptyValue, p->b3 = 1.17549435e-38f, p->b4 = 3.4028235e38f;
      // Fb2b1 lies just inside the -89..0 the reader accepts. Fb3b4 is so near zero that a reader
      // going through double would miss it by one unit.
      p->Fb2b1 = -88.9999924f, p->Fb3b4 = -7.038531e-26f;
    } else if (auto* mi = dynamic_cast<TShablonMicro*>(stage.get())) {
      mi->Fmch = 89.9999924f, mi->X = 9876.54297f, mi->R = 2.9999998e-5f, mi->RL = 0;
      mi->F1 = -69.9999924f, mi->F2 = 178.999985f, mi->F3 = -44.9999962f, mi->F4 = 0.1f, mi->FL = 90;
      mi->Xsm12 = EmptyValue, mi->Xsm34 = 12.3456793f;
    }
    // The fields are set before this line because the move hands the stage over, and the pointers
    // taken from it are not used afterwards.
    m.AddZashita(v.text("Защита"), QString::number(kind), std::move(stage));
    // Gives the protection its own Fmch, different from that of its stages and inside the reader's
    // 0..90, so mixing up the two levels would be noticed.
    m.ZashitaList.back()->Fmch = 45.6789017f + float(kind);
  }
  // The first protection, built from the ellipse template, gets the two other kinds as further
  // stages. The reference stays good because the list of protections does not grow after this
  // point.
  TZashita& multi = *m.ZashitaList.front();
  for (int kind : {KindMicro, KindPDE}) {
    auto stage = NewShablon(kind);
    FillStage(*stage, v);
    multi.Stupeni.push_back({QString::number(kind), std::move(stage)});
  }
}

template <class T>
void FillRecord(T& z, int kind, Values& v) {
  // Done before the other fields, so whatever it sets besides the sign is overwritten by the
  // values below. The sign stays in 1..3; refusal_data shows that 0 is refused.
  SetPriznak(z, kind, v.byte(1, 3), NagrVidUIF);
  // Three calls in a row on one counter give alternating bits, so Calculated differs from Enabled
  // and Shown in every record. Swapping it with either neighbour would be caught.
  z.Enabled = v.byte(0, 1), z.Calculated = v.byte(0, 1), z.Shown = v.byte(0, 1);
  z.U = v.next(), z.I = v.next(), z.F = v.next(), z.R = v.next();
  // Z is the field left empty, not R or X: a record marked as shown without R or X is read back as
  // not shown, and the round trip would then fail.
  z.X = v.next(), z.Z = EmptyValue, z.Fz = v.next();
  // Multiplying by 65793, which is 0x010101, repeats the byte three times: 200 becomes 0xC8C8C8.
  z.MarkerKind = v.byte(0, 6), z.MarkerSize = v.byte(1, 9), z.MarkerColor = std::int32_t(v.byte(0, 200)) * 65793;
  z.Comment = v.text("Точка");
  if constexpr (std::is_base_of_v<TZamerNagrVL, T>) z.P = v.next(), z.Q = v.next();
  if constexpr (std::is_same_v<T, TZamerNagrATG>)
    z.Us = v.next(), z.Ps = v.next(), z.Qs = v.next(), z.Fv = v.next(), z.Fs = v.next(), z.Is = v.next();
  if constexpr (std::is_same_v<T, TZamerAhK>) z.T = v.next();
}

// Calls f(kind, list) for each of the six typed lists.
template <class L, class F>
void ForEachList(L& l, F&& f) {
  // The lists have different element types, so f is instantiated anew for each call and has to be
  // a generic lambda. The casts give it a plain int kind.
  f(int(KindNagrATG), l.ListNagrATG);
  f(int(KindNagrVL), l.ListNagrVL);
  f(int(KindSZ), l.ListSZ);
  f(int(KindKZ), l.ListKZ);
  f(int(KindCh), l.ListCh);
  f(int(KindAhK), l.ListAhK);
}

// Makes a model with all its lists filled. FlagAT and the lists must be set from the same flag:
// the reader refuses lists in a file whose FlagAT is 0. Records are appended before ForEachList
// runs, so the added ones are filled as well.
void FillMeasurements(Model& m, std::uint8_t flagAT, Values& v) {
  m.FlagAT = flagAT;
  ZamerLists& l = m.Zameri;
  l.CreateLists(flagAT);
  // Kind k gets k records on top of what CreateLists made: none for kind 0, five for kind 5. Lists
  // read into each other's places then tend to differ in size already.
  for (int kind = 0; kind < ZamerKindCount; ++kind)
    for (int extra = 0; extra < kind; ++extra) l.AppendNew(kind);  // lists of different lengths
  ForEachList(l, [&v](int kind, auto& list) {
    for (auto& z : list) FillRecord(*z, kind, v);
  });
  // Values inside braces are evaluated from left to right, so the counter gives the same numbers
  // with every compiler.
  for (ZamerListParam& p : l.ZamerListParams) p = {v.next(), v.byte(0, 4), v.byte(1, 9), 0x123456};
  // This entry and the next replace filled values to cover two cases that must stay apart in the
  // file: a real zero, and the empty value, which is written as null.
  l.ZamerListParams[2].Kzam = 0.0f;  // K зам. = 1
  l.ZamerListParams[3].Kzam = EmptyValue;
  l.Ksz = v.next();
  l.FlagNagrVid = NagrVidUIF;
  l.FlagNapr = NaprIntoNetwork;
  l.FlagStorona = StoronaBoth, l.FlagTT = TTMediumLead, l.FlagTN = TNHighBus;
  // Composed after the flags above have their values. The reader refuses a sum such as 99, and
  // refusal_data searches the text for 163, so changing a flag here means changing that row too.
  l.FlagSum = l.ComposeFlagSum();  // 163
  l.FlagShZam = ShZamKtHigh;
  l.KtEntered = 2.2f;
  // Deliberately unlike KtEntered: about 0.4545 against 2.2. If the file took its ratio from here,
  // roundTrip would see the reciprocal come back.
  l.Kt = 1.0f / 2.2f;  // the working reciprocal the calculation leaves
  l.Xv = v.next(), l.Xs = EmptyValue;
}

// Copies a file the tests wrote into the folder MOVAREX_REZ_SEEDS names, when
// it is set: scripts/fuzz_rezfile.sh starts the fuzzer from those files.
void KeepAsSeed(const QString& fileName, const QString& seedName) {
  const QString seeds = qEnvironmentVariable("MOVAREX_REZ_SEEDS");
  if (seeds.isEmpty()) return;
  const QString target = QDir(seeds).filePath(seedName);
  // QFile::copy does not overwrite, so a seed left by an earlier run has to go first. The results
  // of both calls are ignored: a seed that cannot be kept does not fail the test.
  QFile::remove(target);
  QFile::copy(fileName, target);
}

// A file that cannot be opened gives the same empty bytes as an empty one. The callers expect
// contents that are not empty, so a missing file still fails their comparison.
QByteArray ReadAll(const QString& fileName) {
  QFile f(fileName);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed check here ends this helper and marks the test as failed, but the caller runs on.
// Opening for writing alone cuts off earlier contents, and the destructor closes the file, so the
// data is there when the function returns.
void WriteAll(const QString& fileName, const QByteArray& data) {
  QFile f(fileName);
  QVERIFY(f.open(QIODevice::WriteOnly));
  QCOMPARE(f.write(data), data.size());
}

// The text with one measurement list edited as JSON: `edit` is given the
// list's object ("fields" and "records").
template <class Edit>
QByteArray WithList(const QByteArray& text, const char* list, Edit edit) {
  // QJsonObject values are copies, so after the edit each level must be inserted back into the one
  // above it, from the inside out. The result is laid out by QJsonDocument and not by RezToJson,
  // so text searches made for the latter need not match it.
  QJsonObject root = QJsonDocument::fromJson(text).object();
  QJsonObject m = root.value(QLatin1String("measurements")).toObject();
  QJsonObject lists = m.value(QLatin1String("lists")).toObject();
  QJsonObject l = lists.value(QLatin1String(list)).toObject();
  edit(l);
  lists.insert(QLatin1String(list), l);
  m.insert(QLatin1String("lists"), lists);
  root.insert(QLatin1String("measurements"), m);
  return QJsonDocument(root).toJson();
}

// The same list with the value of `field` in its first record replaced.
QByteArray WithFirstValue(const QByteArray& text, const char* list, const char* field, const QJsonValue& value) {
  return WithList(text, list, [&](QJsonObject& l) {
    const QJsonArray fields = l.value(QLatin1String("fields")).toArray();
    QJsonArray records = l.value(QLatin1String("records")).toArray();
    QJsonArray row = records.at(0).toArray();
    // The column is found by name in the list's own header, so the helper does not depend on the
    // order of columns. The field must be in the header and the list must have a record, because
    // -1 is not an index that can be replaced.
    row.replace(int(fields.toVariantList().indexOf(QString::fromLatin1(field))), value);
    records.replace(0, row);
    l.insert(QLatin1String("records"), records);
  });
}

}  // namespace

using rezcompare::CompareModels;

// Each slot ending in _data supplies the rows for the slot of the same name without the ending.
// Tests share nothing but the temporary folder, where the tests use different file names; a test
// with several rows may overwrite its own file.
class TestRezFile : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void roundTrip_data();
  void roundTrip();
  void extremeRealsRoundTrip_data();
  void extremeRealsRoundTrip();
  void textsRoundTrip_data();
  void textsRoundTrip();
  void offsetsFollowTheOpeningUnits();
  void fieldsInAnyOrder();
  void rewriteIsStable_data();
  void rewriteIsStable();
  void refusal_data();
  void refusal();
  void notARegularFile_data();
  void notARegularFile();
  void failedSave_data();
  void failedSave();
  void saveReplacesTheOldFile();
  void tooLargeIsRefusedUnread();
  void savePastALimit_data();
  void savePastALimit();
  void shownWithoutPoint_data();
  void shownWithoutPoint();

 private:
  // Lives as long as the test object and is deleted with its contents at the end. failedSave makes
  // a folder of its own because it compares whole listings.
  QTemporaryDir dir_;
};

void TestRezFile::roundTrip_data() {
  QTest::addColumn<int>("flagAT");
  QTest::addColumn<int>("offsetUnit");  // SmeshEllipse, SmeshPDE, SmeshMicro
  QTest::addColumn<int>("bUnit");       // SmeshPDEb
  QTest::newRow("АТГ, проценты") << 1 << int(SmeshPercent) << int(SmeshPercent);
  QTest::newRow("ВЛ, омы") << 2 << int(SmeshOhm) << int(SmeshOhm);
  QTest::newRow("АТГ, омы, доли") << 1 << int(SmeshOhm) << int(SmeshFraction);
  // With flagAT 0 the test skips FillMeasurements, so this row covers a file with protections and
  // no filled measurements.
  QTest::newRow("без элемента") << 0 << int(SmeshPercent) << int(SmeshFraction);
}

// Save, then open into a fresh model with the same unit settings: every
// field is equal, bit for bit, and the ratio comes back as it was entered.
void TestRezFile::roundTrip() {
  QFETCH(int, flagAT);
  QFETCH(int, offsetUnit);
  QFETCH(int, bUnit);
  Model saved;
  // The same units are set on both sides, because offsets are converted when they differ and could
  // then not be equal bit for bit. offsetsFollowTheOpeningUnits covers the conversion.
  saved.SmeshEllipse = saved.SmeshPDE = saved.SmeshMicro = offsetUnit;
  saved.SmeshPDEb = bUnit;
  Values v;
  FillProtections(saved, v);
  if (flagAT != 0) FillMeasurements(saved, std::uint8_t(flagAT), v);

  // The row's values go into the name, so the rows leave separate files and separate seeds behind.
  const QString name = dir_.filePath(QStringLiteral("rt%1%2%3.rez").arg(flagAT).arg(offsetUnit).arg(bUnit));
  QString error;
  QVERIFY2(SaveRezData(saved, name, error), qPrintable(error));
  const QByteArray text = ReadAll(name);
  KeepAsSeed(name, QFileInfo(name).fileName());
  QVERIFY(!text.contains("5e-05"));  // the empty value is null

  Model opened;
  opened.SmeshEllipse = opened.SmeshPDE = opened.SmeshMicro = offsetUnit;
  opened.SmeshPDEb = bUnit;
  // Set to something other than the saved scheme, so the check below proves that the file's value
  // replaces the one the model had.
  opened.Zameri.FlagShZam = ShZamKtMedium;  // the other machine's scheme
  RezData data;
  QVERIFY2(LoadRezData(name, data, error), qPrintable(error));
  ApplyRezData(opened, std::move(data));
  CompareModels(saved, opened);
  // A failure inside CompareModels does not end this function. Without the return, later checks
  // would run on models already known to differ.
  if (QTest::currentTestFailed()) return;
  if (flagAT != 0) {
    QCOMPARE(opened.Zameri.FlagShZam, std::uint8_t(ShZamKtHigh));
    COMPARE_REAL(opened.Zameri.Kt, 2.2f);  // as entered, not the reciprocal
  }
  // A second save of the opened model writes the same bytes.
  const QString again = name + QStringLiteral(".2");
  // Saved under another name so that the first file stays as it was. Equal bytes show that opening
  // lost nothing the writer puts out, including fields CompareModels does not look at.
  QVERIFY(SaveRezData(opened, again, error));
  QCOMPARE(ReadAll(again), text);
}

// The test uses each value with both signs, value in R and -value in X, so a row covers both ends
// of the range.
void TestRezFile::extremeRealsRoundTrip_data() {
  QTest::addColumn<float>("value");
  QTest::newRow("наибольшее") << std::numeric_limits<float>::max();
  QTest::newRow("наибольшее отрицательное") << -std::numeric_limits<float>::max();
  QTest::newRow("наименьшее нормальное") << std::numeric_limits<float>::min();
  // A parser that reports underflow as an error, or turns such small numbers into zero, would fail
  // on this row.
  QTest::newRow("наименьшее") << std::numeric_limits<float>::denorm_min();
  QTest::newRow("два округления") << 7.038531e-26f;
  QTest::newRow("9 цифр") << 16777216.0f * 3.0f + 2.0f;
}

// A float at the edges of its range, written as its shortest text, is read
// back as the same float and accepted.
void TestRezFile::extremeRealsRoundTrip() {
  QFETCH(float, value);
  Model m;
  m.FlagAT = FlagATVL;
  m.Zameri.CreateLists(FlagATVL);
  // CreateLists leaves at least one record in this list, so index 0 can be used without appending.
  // Other tests here rely on the same for their lists.
  TZamer& z = *m.Zameri.At(KindKZ, 0);
  z.R = value;
  z.X = -value;
  RezData data;
  QString fault;
  QVERIFY2(RezFromJson(RezToJson(m), data, fault), qPrintable(fault));
  const TZamer& read = *data.Zameri.At(KindKZ, 0);
  COMPARE_REAL(read.R, value);
  COMPARE_REAL(read.X, -value);
}

void TestRezFile::textsRoundTrip_data() {
  QTest::addColumn<QString>("text");
  // JSON does not allow quotes, backslashes and control characters bare inside a string, so the
  // writer has to escape them. The slash may stand as it is.
  QTest::newRow("кавычки и управляющие") << QStringLiteral("\"a\\b\"\n\t\x01\x1f/");
  QTest::newRow("кириллица и знаки") << QStringLiteral("Сопротивление Ω ≤ 5 №1 «»");
  // Characters outside the basic plane take four bytes in UTF-8 and two units in a QString. An
  // encoder that handles the units one by one would break them.
  QTest::newRow("вне основной плоскости") << QString::fromUtf8("\xF0\x9F\x94\x8C \xF0\x9D\x9B\xBC");
  QTest::newRow("одинокий суррогат") << (QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"));
  // Here nothing follows the first half of the pair, so an encoder that looks at the next unit
  // must check for the end of the text.
  QTest::newRow("суррогат в конце") << (QStringLiteral("a") + QChar(0xDBFF));
}

// Texts of any content come back as QString encodes them in UTF-8 (which
// replaces a lone surrogate), and the file stays valid JSON.
void TestRezFile::textsRoundTrip() {
  QFETCH(QString, text);
  Model m;
  m.AddZashita(text, QStringLiteral("1"), NewShablon(KindEllipse));
  m.ZashitaList.front()->Stupeni.front().Stage->Comment = text;
  RezData data;
  QString fault;
  QVERIFY2(RezFromJson(RezToJson(m), data, fault), qPrintable(fault));
  // Passing the text through the same encoding gives the expected result for both cases: valid
  // text is unchanged, and a lone surrogate becomes the replacement character.
  const QString expected = QString::fromUtf8(text.toUtf8());
  QCOMPARE(data.ZashitaList.at(0)->Name, expected);
  QCOMPARE(data.ZashitaList.at(0)->Stupeni.at(0).Stage->Comment, expected);
}

// A file saved with offsets in ohms and opened where they are typed in
// percent shows the same characteristic: the offsets are converted.
void TestRezFile::offsetsFollowTheOpeningUnits() {
  // The offsets are given in ohms and the opening model has other units, a different one for each
  // template, so a conversion using the wrong unit setting gives a wrong number.
  Model saved;
  saved.SmeshEllipse = SmeshOhm;
  saved.SmeshPDEb = SmeshOhm;
  auto e = NewShablon(KindEllipse);
  static_cast<TShablonEllipse&>(*e).Zust = 20.0f;
  static_cast<TShablonEllipse&>(*e).Sm3 = 5.0f;
  saved.AddZashita(QStringLiteral("Э"), QStringLiteral("1"), std::move(e));
  auto p = NewShablon(KindPDE);
  static_cast<TShablonPDE&>(*p).Zust = 40.0f;
  static_cast<TShablonPDE&>(*p).b1 = 10.0f;
  saved.AddZashita(QStringLiteral("П"), QStringLiteral("2"), std::move(p));
  QString error;
  const QString name = dir_.filePath(QStringLiteral("units.rez"));
  QVERIFY(SaveRezData(saved, name, error));

  Model opened;
  opened.SmeshEllipse = SmeshPercent;
  opened.SmeshPDEb = SmeshFraction;
  RezData data;
  QVERIFY(LoadRezData(name, data, error));
  ApplyRezData(opened, std::move(data));
  QCOMPARE(opened.SmeshEllipse, int(SmeshPercent));  // the machine's units stay
  // 5 ohms of a 20 ohm setting are 25 percent; below, 10 of 40 ohms are the fraction 0.25.
  // QCOMPARE allows a small relative difference for floats, which suits values that were
  // calculated.
  QCOMPARE(static_cast<TShablonEllipse&>(*opened.ZashitaList[0]->Stupeni[0].Stage).Sm3, 25.0f);
  QCOMPARE(static_cast<TShablonPDE&>(*opened.ZashitaList[1]->Stupeni[0].Stage).b1, 0.25f);
}

void TestRezFile::rewriteIsStable_data() {
  Model m;
  Values v;
  FillProtections(m, v);
  const QByteArray good = RezToJson(m);
  QTest::addColumn<QByteArray>("text");
  // The first and last are too small for a float, whose smallest positive value is about 1.4e-45,
  // so they become zeros, the first a negative one. The middle two are negative zero as written.
  const char* const zeros[] = {"-7.038531e-296", "-0.0", "-0", "1e-50"};
  for (const char* z : zeros) {
    QByteArray t = good;
    // Skips the seven characters of the key, colon and space to reach the number, which runs up to
    // the next comma. Only the first Sm1 in the text is changed.
    const qsizetype at = t.indexOf("\"Sm1\": ") + 7;
    t.replace(at, t.indexOf(',', at) - at, z);
    QTest::newRow(z) << t;
  }
}

// A list is read by the names of its columns, not by their places: a file
// whose columns a script has put in another order gives the same model.
void TestRezFile::fieldsInAnyOrder() {
  Model saved;
  Values v;
  FillProtections(saved, v);
  FillMeasurements(saved, FlagATATG, v);
  QByteArray text = RezToJson(saved);
  // Used for the header and for the rows alike, so each value keeps its name while its place
  // changes. The index is signed, so an empty array starts at -1 and the loop does not run.
  auto reversed = [](QJsonArray a) {
    QJsonArray r;
    for (qsizetype i = a.size() - 1; i >= 0; --i) r.append(a.at(i));
    return r;
  };
  for (const char* list : {"NagrATG", "NagrVL", "SZ", "KZ", "Ch", "AhK"})
    text = WithList(text, list, [&](QJsonObject& l) {
      l.insert(QLatin1String("fields"), reversed(l.value(QLatin1String("fields")).toArray()));
      QJsonArray rows;
      for (const QJsonValue& row : l.value(QLatin1String("records")).toArray()) rows.append(reversed(row.toArray()));
      l.insert(QLatin1String("records"), rows);
    });
  RezData data;
  QString fault;
  QVERIFY2(RezFromJson(text, data, fault), qPrintable(fault));
  Model opened;
  ApplyRezData(opened, std::move(data));
  // The text has been through QJsonDocument, which prints numbers its own way, and the reals must
  // still come back with the same bits.
  CompareModels(saved, opened);
}

// A file whose numbers read back as zeros of either sign is written the
// same way by every later save.
void TestRezFile::rewriteIsStable() {
  QFETCH(QByteArray, text);
  RezData first;
  QString fault;
  QVERIFY2(RezFromJson(text, first, fault), qPrintable(fault));
  Model a;
  ApplyRezData(a, std::move(first));
  const QByteArray once = RezToJson(a);
  RezData second;
  QVERIFY2(RezFromJson(once, second, fault), qPrintable(fault));
  Model b;
  ApplyRezData(b, std::move(second));
  // The first rewrite is compared with the second, not with the input: the input may spell zero in
  // a way the writer does not use, but from then on the text must stay put.
  QCOMPARE(RezToJson(b), once);
}

void TestRezFile::refusal_data() {
  Model m;
  Values v;
  FillProtections(m, v);
  FillMeasurements(m, FlagATATG, v);
  const QByteArray good = RezToJson(m);
  // Replaces the first match in a copy of the good text. A missing match stops the whole program,
  // since the row would otherwise test an undamaged file. Many rows insert a bad value and push
  // the old one under a new key: "Ksz": 5 becomes "Ksz": 1e999, "x": 5. The syntax stays whole,
  // and the reader accepts an unknown key like x.
  auto replaced = [&good](const char* from, const char* to) {
    QByteArray t = good;
    const qsizetype at = t.indexOf(from);
    if (at < 0) qFatal("fixture text not found: %s", from);
    return t.replace(at, qsizetype(std::strlen(from)), to);
  };

  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QString>("fault");
  QTest::newRow("не JSON") << QByteArray("REZ\x01\x02 binary") << QStringLiteral("текст JSON нарушен");
  QTest::newRow("пустой") << QByteArray() << QStringLiteral("текст JSON нарушен");
  QTest::newRow("чужой формат") << replaced("movarex-results", "other-results")
                                << QStringLiteral("нет описания формата");
  QTest::newRow("список вместо объекта") << QByteArray("[1, 2]") << QStringLiteral("нет описания формата");
  // Version 1 is what the writer gives a model without chosen stages and 2 is in use for those
  // with them, so 3 is the first number the reader must refuse as newer.
  QTest::newRow("новая версия") << replaced("\"version\": 1", "\"version\": 3")
                                << QStringLiteral("более новой версией");
  QTest::newRow("обрезан") << good.left(good.size() / 2) << QStringLiteral("текст JSON нарушен");
  // The first stage has Napr 2, because the counter is then 1 and 1 + 1 % 3 = 2. The match is thus
  // in a later stage, and the expected message leaves out the stage number.
  QTest::newRow("тип поля") << replaced("\"Napr\": 1", "\"Napr\": \"1\"")
                            << QStringLiteral(".Napr: ожидается целое число");
  QTest::newRow("дробный код") << replaced("\"FlagAT\": 1", "\"FlagAT\": 1.5")
                               << QStringLiteral("FlagAT: ожидается целое число");
  QTest::newRow("NaN") << replaced("\"Ksz\": ", "\"Ksz\": NaN, \"x\": ") << QStringLiteral("текст JSON нарушен");
  // 1e999 is beyond a double, so the JSON parser itself refuses it. The next row's 1e39 fits a
  // double but not a float, so it gets as far as the range check and its message names the field.
  QTest::newRow("бесконечность") << replaced("\"Ksz\": ", "\"Ksz\": 1e999, \"x\": ")
                                 << QStringLiteral("текст JSON нарушен");
  QTest::newRow("больше float") << replaced("\"Zust\": ", "\"Zust\": 1e39, \"x\": ")
                                << QStringLiteral("Zust: число вне допустимого диапазона");
  // The largest float is about 3.40282347e38, and numbers from about 3.40282357e38 up round past
  // it. This one lies just above that border, while the 3.4028235e38 in FillProtections lies below
  // and is accepted.
  QTest::newRow("округляется за наибольший float") << replaced("\"Zust\": ", "\"Zust\": 3.4028236e38, \"x\": ")
                                                 << QStringLiteral("Zust: число вне допустимого диапазона");
  QTest::newRow("FlagAT 7") << replaced("\"FlagAT\": 1", "\"FlagAT\": 7")
                            << QStringLiteral("FlagAT: недопустимое значение 7");
  QTest::newRow("вид ступени 9") << replaced("\"kind\": \"1\"", "\"kind\": \"9\"")
                                 << QStringLiteral("неизвестный вид ступени \"9\"");
  QTest::newRow("FlagSum 99") << replaced("\"FlagSum\": 163", "\"FlagSum\": 99")
                              << QStringLiteral("FlagSum: недопустимое значение 99");
  QTest::newRow("размер маркера 50") << WithFirstValue(good, "NagrATG", "MarkerSize", 50)
                                     << QStringLiteral("lists.NagrATG.records[0].MarkerSize: недопустимое значение 50");
  QTest::newRow("Priznak 0") << WithFirstValue(good, "KZ", "Priznak", 0)
                             << QStringLiteral("KZ.records[0].Priznak: недопустимое значение 0");
  QTest::newRow("текст вместо числа") << WithFirstValue(good, "AhK", "T", QStringLiteral("1"))
                                      << QStringLiteral("AhK.records[0].T: ожидается число или null");
  QTest::newRow("комментарий замера 1001 символ")
      << WithFirstValue(good, "SZ", "Comment", QString(1001, QLatin1Char('x')))
      << QStringLiteral("SZ.records[0].Comment: текст длиннее 1000 символов");
  QTest::newRow("неизвестное поле") << WithList(good, "Ch", [](QJsonObject& l) {
    QJsonArray f = l.value(QLatin1String("fields")).toArray();
    f.replace(1, QStringLiteral("Prizn"));
    l.insert(QLatin1String("fields"), f);
  }) << QStringLiteral("Ch.fields[1]: неизвестное поле \"Prizn\"");
  QTest::newRow("поле дважды") << WithList(good, "Ch", [](QJsonObject& l) {
    QJsonArray f = l.value(QLatin1String("fields")).toArray();
    f.replace(2, QStringLiteral("Priznak"));
    l.insert(QLatin1String("fields"), f);
  }) << QStringLiteral("Ch.fields[2]: поле \"Priznak\" названо дважды");
  // The rows keep a value for the removed column, so they are now longer than the header too. The
  // missing name is what must be reported, not the length of a row.
  QTest::newRow("нет столбца") << WithList(good, "NagrVL", [](QJsonObject& l) {
    QJsonArray f = l.value(QLatin1String("fields")).toArray();
    f.removeLast();
    l.insert(QLatin1String("fields"), f);
  }) << QStringLiteral("NagrVL.fields: нет поля \"Comment\"");
  // The header keeps its 18 names and the first row has 17 values. The next fixture puts an object
  // where the row should be and expects the same message.
  QTest::newRow("строка короче заголовка") << WithList(good, "NagrVL", [](QJsonObject& l) {
    QJsonArray r = l.value(QLatin1String("records")).toArray();
    QJsonArray row = r.at(0).toArray();
    row.removeLast();
    r.replace(0, row);
    l.insert(QLatin1String("records"), r);
  }) << QStringLiteral("NagrVL.records[0]: ожидается список из 18 значений");
  QTest::newRow("запись не список") << WithList(good, "NagrVL", [](QJsonObject& l) {
    QJsonArray r = l.value(QLatin1String("records")).toArray();
    r.replace(0, QJsonObject{{QStringLiteral("Priznak"), 1}});
    l.insert(QLatin1String("records"), r);
  }) << QStringLiteral("NagrVL.records[0]: ожидается список из 18 значений");
  QTest::newRow("нет поля") << replaced("\"Comment\": ", "\"Comment_\": ")
                            << QStringLiteral("Comment: значение отсутствует");
  QTest::newRow("FlagShZam 3") << replaced("\"FlagShZam\": 2", "\"FlagShZam\": 3")
                               << QStringLiteral("FlagShZam: недопустимое значение 3");
  // The inserted text closes the long comment and opens a string under the key x that takes in the
  // old one. The temporary QByteArray lives until the end of the whole expression, so its pointer
  // is good during the call.
  QTest::newRow("комментарий ступени 256 символов")
      << replaced("\"Comment\": \"", QByteArray("\"Comment\": \"" + QByteArray(256, 'x') + "\", \"x\": \"").constData())
      << QStringLiteral("stages[0].Comment: текст длиннее 255 символов");
  {
    // RezToJson also writes models the reader refuses, so faulty files can be made from models
    // here and in the blocks below. SaveRezData is the one that checks limits, as savePastALimit
    // shows.
    Model noStages;
    noStages.AddZashita(QStringLiteral("Э"), QStringLiteral("1"), NewShablon(KindEllipse));
    noStages.ZashitaList.front()->Stupeni.clear();
    QTest::newRow("характеристика без ступеней") << RezToJson(noStages) << QStringLiteral("нет ступеней");
  }
  {
    // 1000 self-start records: one more than the count dialog allows.
    Model big;
    big.FlagAT = FlagATVL;
    big.Zameri.CreateLists(FlagATVL);
    while (big.Zameri.Count(KindSZ) < 1000) big.Zameri.AppendNew(KindSZ);
    QTest::newRow("1000 замеров") << RezToJson(big) << QStringLiteral("measurements.lists.SZ.records: больше 999 элементов");
  }
  {
    Model noElement;
    // The lists are made but FlagAT keeps its initial value, which gives a file with measurements
    // and no element for them.
    noElement.Zameri.CreateLists(FlagATVL);
    QTest::newRow("замеры без элемента") << RezToJson(noElement) << QStringLiteral("FlagAT = 0");
  }

  // Values the stage panel refuses to read back.
  QTest::newRow("оба смещения") << replaced("\"Sm1\": 0,", "\"Sm1\": 1,")
                                << QStringLiteral("stages[0].Sm1: Не может быть одновременно смещение в 1 и 3 квадранты");
  QTest::newRow("K чувств. 0") << replaced("\"Ksgat\": ", "\"Ksgat\": 0, \"x\": ")
                               << QStringLiteral("stages[0].Ksgat: величина \"K чувств. (сжат.) =\" может принимать "
                                                 "значения в диапазоне 1..5");
  // As a float this is one step above 5, about 5.00000048. The empty fault tells refusal() that
  // the file must be read, not refused.
  QTest::newRow("K чувств. чуть больше 5 видна как 5") << replaced("\"Ksgat\": ", "\"Ksgat\": 5.0000005, \"x\": ")
                                                    << QString();
  QTest::newRow("отрицательное Z уст.") << replaced("\"Zust\": ", "\"Zust\": -1, \"x\": ")
                                        << QStringLiteral("stages[0].Zust: величина \"Z уст., ОМ/Ф =\" не может быть "
                                                          "отрицательной");
  QTest::newRow("F м. ч. 95") << replaced("\"Fmch\": ", "\"Fmch\": 95, \"x\": ")
                              << QStringLiteral("protections[0].Fmch: величина \"F м. ч., град. =\" может принимать "
                                                "значения в диапазоне 0..90");
  QTest::newRow("Fb2b1 -90") << replaced("\"Fb2b1\": ", "\"Fb2b1\": -90, \"x\": ")
                             << QStringLiteral("Fb2b1: величина \"Fb2b1, град. =\" может принимать значения в "
                                               "диапазоне -89..0");
  {
    Model pde;
    pde.AddZashita(QStringLiteral("П"), QStringLiteral("2"), NewShablon(KindPDE));
    pde.ZashitaList.front()->Stupeni.front().Stage->Napr = NaprNonDir;
    QTest::newRow("ПДЭ ненаправленная") << RezToJson(pde) << QStringLiteral("stages[0].Napr: недопустимое значение 3");
  }
  {
    Model ohm;  // offsets in ohms: Sm3 equal to Z уст. is too large
    auto e = NewShablon(KindEllipse);
    static_cast<TShablonEllipse&>(*e).Zust = 10.0f;
    static_cast<TShablonEllipse&>(*e).Sm3 = 10.0f;
    ohm.AddZashita(QStringLiteral("Э"), QStringLiteral("1"), std::move(e));
    QTest::newRow("смещение равно Z уст.") << RezToJson(ohm)
                                           << QStringLiteral("stages[0].Sm3: Смещение не может быть больше Zуст");
  }
  {
    Model percent;
    percent.SmeshPDE = SmeshPercent;
    auto p = NewShablon(KindPDE);
    static_cast<TShablonPDE&>(*p).Zust = 10.0f;
    // Exactly 100 percent, the first value not allowed: the offset has to be below the setting it
    // is measured from.
    static_cast<TShablonPDE&>(*p).Sm12 = 100.0f;
    percent.AddZashita(QStringLiteral("П"), QStringLiteral("2"), std::move(p));
    QTest::newRow("смещение 100 %") << RezToJson(percent)
                                    << QStringLiteral("stages[0].Sm12: Не может быть смещение больше или равно 100%");
  }
  // Number texts QJsonDocument takes but JSON does not.
  for (const char* number : {"1.", ".5", "1.e5", "-.5", "01"})
    QTest::newRow(number) << replaced("\"Ksz\": ", (QByteArray("\"Ksz\": ") + number + ", \"x\": ").constData())
                          << QStringLiteral("measurements.Ksz: число записано не по правилам JSON: \"%1\"")
                                 .arg(QLatin1String(number));
  // Counts and sizes past the limits, refused before the document is built.
  {
    Model many;
    many.AddZashita(QStringLiteral("Э"), QStringLiteral("1"), NewShablon(KindEllipse));
    // AddZashita has already made one stage, so adding the maximum number gives one too many: 11.
    for (int i = 0; i < MaxStagesPerProtection; ++i)
      many.ZashitaList.front()->Stupeni.push_back({QStringLiteral("1"), NewShablon(KindEllipse)});
    QTest::newRow("11 ступеней") << RezToJson(many) << QStringLiteral("protections[0].stages: больше 10 элементов");
    // Back to a single stage, so that the next row is past the limit on protections and no other.
    // With the one already there, the loop makes 256.
    many.ZashitaList.front()->Stupeni.resize(1);
    for (int i = 0; i < MaxProtections; ++i)
      many.AddZashita(QStringLiteral("Э"), QStringLiteral("1"), NewShablon(KindEllipse));
    QTest::newRow("256 характеристик") << RezToJson(many) << QStringLiteral("protections: больше 255 элементов");
  }
  // The surplus elements sit under a key the reader does not know, which shows that the size
  // limits hold for parts of the file it would otherwise pass over.
  QTest::newRow("длинный список") << replaced("\"Ksz\": ", ("\"Ksz\": 1, \"x\": [" + QByteArray("0,").repeated(100000) + "0], \"y\": ").constData())
                                  << QStringLiteral("measurements.x: больше 999 элементов");
  // The loop gives 200 fields and z makes 201, twice the limit and more.
  QTest::newRow("много полей") << replaced("\"Ksz\": ", ("\"Ksz\": 1, \"x\": {" + [] {
    QByteArray t;
    for (int i = 0; i < 200; ++i) t += "\"k" + QByteArray::number(i) + "\": 0, ";
    return t;
  }() + "\"z\": 0}, \"y\": ").constData()) << QStringLiteral("measurements.x: больше 100 полей");
  QTest::newRow("вложенность") << replaced("\"Ksz\": ", ("\"Ksz\": 1, \"x\": " + QByteArray(20, '[') + QByteArray(20, ']') + ", \"y\": ").constData())
                               << QStringLiteral("вложенность глубже 10");
  // Much longer than the 256 characters of the earlier row, and the message differs: this length
  // is refused before the document is built, while the other is found when the field is read.
  QTest::newRow("длинный текст") << replaced("\"Comment\": \"", ("\"Comment\": \"" + QByteArray(7000, 'x') + "\", \"x\": \"").constData())
                                 << QStringLiteral("stages[0].Comment: слишком длинный текст");
}

void TestRezFile::refusal() {
  QFETCH(QByteArray, text);
  QFETCH(QString, fault);
  const QString name = dir_.filePath(QStringLiteral("bad.rez"));
  WriteAll(name, text);
  // The row names hold spaces, quotes and letters that may not suit a file name; their UTF-8 bytes
  // in hex do.
  KeepAsSeed(name, QStringLiteral("bad-%1.rez").arg(QString::fromUtf8(QTest::currentDataTag()).toUtf8().toHex()));
  RezData data;
  QString error;
  if (fault.isEmpty()) {  // a row the panel takes: the file is read
    QVERIFY2(LoadRezData(name, data, error), qPrintable(error));
    return;
  }
  QVERIFY(!LoadRezData(name, data, error));
  QVERIFY2(error.startsWith(QStringLiteral("Файл ") + name + QStringLiteral(" не является файлом результатов")),
           qPrintable(error));
  QVERIFY2(error.contains(fault), qPrintable(error));
}

void TestRezFile::notARegularFile_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("fault");
  QTest::newRow("папка") << dir_.path() << QStringLiteral("это папка");
  // Reading this device would go on without end, so the row passes only if the kind of file is
  // checked before the reading starts.
  QTest::newRow("устройство без конца") << QStringLiteral("/dev/zero")
                                        << QStringLiteral("это не обычный файл");
}

// A name that is not a regular file is refused before anything is read.
void TestRezFile::notARegularFile() {
  QFETCH(QString, name);
  QFETCH(QString, fault);
  if (!QFileInfo::exists(name)) QSKIP("no such device here");
  RezData data;
  QString error;
  QVERIFY(!LoadRezData(name, data, error));
  QVERIFY2(error.startsWith(QStringLiteral("Файл ") + name), qPrintable(error));
  QVERIFY2(error.contains(fault), qPrintable(error));
}

// How the disk fails in a save that cannot complete.
enum class SaveFault { None, WriteFails, FlushFails };

// The names are relative to the folder the test makes. In the rows with SaveFault::None the target
// itself stops the save; in the others the target is an ordinary old file and the replaced write
// or sync step fails.
void TestRezFile::failedSave_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("fault");
  QTest::addColumn<QString>("reason");
  QTest::newRow("нет папки") << QStringLiteral("нет/такой/папки/x.rez") << int(SaveFault::None)
                             << QStringLiteral("папка не существует");
  QTest::newRow("имя папки") << QStringLiteral("folder.rez") << int(SaveFault::None)
                             << QStringLiteral("это папка");
  QTest::newRow("ссылка на устройство") << QStringLiteral("device.rez") << int(SaveFault::None)
                                        << QStringLiteral("это не обычный файл");
  QTest::newRow("диск полон на середине записи") << QStringLiteral("old.rez") << int(SaveFault::WriteFails)
                                                 << QStringLiteral("нет места на диске");
  // A file smaller than a write buffer reaches the disk only when flushed:
  // every write call succeeds and only the flush reports the full disk.
  QTest::newRow("маленький файл, диск полон при сбросе") << QStringLiteral("old.rez") << int(SaveFault::FlushFails)
                                                         << QStringLiteral("нет места на диске");
}

// A save that cannot complete reports the file and the Russian reason and
// leaves the old file, a device behind a link and the folder as they were.
void TestRezFile::failedSave() {
  QFETCH(QString, name);
  QFETCH(int, fault);
  QFETCH(QString, reason);
  // A separate folder for each row, so the listings taken before and after the save hold nothing
  // but what this row put there.
  QTemporaryDir dir;
  QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.rez")));
  const QByteArray oldBytes = "{ \"old\": \"file\" }\n";
  WriteAll(dir.filePath(QStringLiteral("old.rez")), oldBytes);
  if (!QFileInfo::exists(QStringLiteral("/dev/null"))) QSKIP("no /dev/null here");
  QVERIFY(QFile::link(QStringLiteral("/dev/null"), dir.filePath(QStringLiteral("device.rez"))));
  // Hidden and System are needed: they bring in a temporary file with a leading dot and the link
  // to a device, which the listing would otherwise leave out.
  const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);

  Model m;
  Values v;
  FillProtections(m, v);
  const QString fileName = dir.filePath(name);
  RezWriteStep step;
  if (SaveFault(fault) == SaveFault::WriteFails)
    // Half the data goes to the temporary file, then the disk is full.
    step.write = [calls = 0](int fd, const char* data, long long size) mutable -> long long {
      // The first call reports fewer bytes than it was given, which write() may do, so the saver
      // has to call again for the rest. That second call meets the full disk. The counter lives in
      // the lambda, hence mutable.
      if (calls++ == 0) return ::write(fd, data, static_cast<size_t>(size / 2));
      errno = ENOSPC;
      return -1;
    };
  if (SaveFault(fault) == SaveFault::FlushFails)
    step.sync = [](int) {
      // errno is set before -1 is returned, as the system call would do, because the reason shown
      // to the user depends on it.
      errno = ENOSPC;
      return -1;
    };
  QString error;
  QVERIFY(!SaveRezData(m, fileName, error, step));
  // The whole message is compared, with a carriage return between the file name and the reason.
  QCOMPARE(error, QStringLiteral("Не удалось записать файл ") + fileName + QChar(13) + reason);
  QCOMPARE(ReadAll(dir.filePath(QStringLiteral("old.rez"))), oldBytes);
  // Writing a new file over the name would have turned the link into a regular file. The listing
  // that follows shows that no temporary file was left behind.
  QVERIFY(QFileInfo(dir.filePath(QStringLiteral("device.rez"))).isSymLink());
  QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System), before);
}

void TestRezFile::saveReplacesTheOldFile() {
  const QString name = dir_.filePath(QStringLiteral("replace.rez"));
  WriteAll(name, "old contents that are longer than nothing");
  Model m;
  QString error;
  QVERIFY(SaveRezData(m, name, error));
  RezData data;
  // The old contents are not JSON, so the load succeeds only if none of them remain. It also shows
  // that a model with no protections is a valid file.
  QVERIFY2(LoadRezData(name, data, error), qPrintable(error));
  QVERIFY(data.ZashitaList.empty());
  QCOMPARE(data.FlagAT, std::uint8_t(FlagATNone));
}

// A file larger than any model can need is refused by its size alone.
void TestRezFile::tooLargeIsRefusedUnread() {
  const QString name = dir_.filePath(QStringLiteral("large.rez"));
  {
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Sets the size without writing data, one byte past the limit. The block closes the file
    // before it is loaded.
    QVERIFY(f.resize(MaxRezFileBytes + 1));  // a sparse file of zeros
  }
  RezData data;
  QString error;
  QVERIFY(!LoadRezData(name, data, error));
  QVERIFY2(error.contains(QStringLiteral("файл больше %1 МБ").arg(MaxRezFileMegabytes)), qPrintable(error));
  QFile::remove(name);
  QString fault;
  // The limit holds for text handed over directly as well, where no file size has been checked
  // before.
  QVERIFY(!RezFromJson(QByteArray(MaxRezFileBytes + 1, ' '), data, fault));
  QVERIFY2(fault.contains(QStringLiteral("МБ")), qPrintable(fault));
}

// The number in "what" picks the case in both switches of savePastALimit, so the three must be
// kept in step. These messages count protections, stages and records from 1, unlike the reader's
// paths, which count from 0.
void TestRezFile::savePastALimit_data() {
  QTest::addColumn<int>("what");
  QTest::addColumn<QString>("limit");
  QTest::newRow("256 характеристик") << 0 << QStringLiteral("Характеристик больше 255.");
  QTest::newRow("11 ступеней") << 1 << QStringLiteral("Характеристика 1: ступеней больше 10.");
  QTest::newRow("комментарий ступени") << 2
                                       << QStringLiteral("Характеристика 1: комментарий ступени 1 длиннее 255 символов.");
  QTest::newRow("комментарий замера") << 3
                                      << QStringLiteral("Замеры \"Отстройка от замера\", замер 1: комментарий длиннее "
                                                        "1000 символов.");
  QTest::newRow("1000 замеров") << 4 << QStringLiteral("Замеры \"Чувствительность\": замеров больше 999.");
  QTest::newRow("название") << 5 << QStringLiteral("Характеристика 1: название длиннее 255 символов.");
}

// A model past a limit is not written: the message names the limit, and the
// old file stays.
void TestRezFile::savePastALimit() {
  QFETCH(int, what);
  QFETCH(QString, limit);
  Model m;
  m.AddZashita(QStringLiteral("Э"), QStringLiteral("1"), NewShablon(KindEllipse));
  m.FlagAT = FlagATVL;
  m.Zameri.CreateLists(FlagATVL);
  switch (what) {
    case 0:
      // The loop runs while the size is at most the limit, so it ends one past it: 256 protections
      // for a limit of 255. The stage and record loops below stop in the same way.
      while (m.ZashitaList.size() <= std::size_t(MaxProtections))
        m.AddZashita(QStringLiteral("Э"), QStringLiteral("1"), NewShablon(KindEllipse));
      break;
    case 1:
      while (m.ZashitaList.front()->Stupeni.size() <= std::size_t(MaxStagesPerProtection))
        m.ZashitaList.front()->Stupeni.push_back({QStringLiteral("1"), NewShablon(KindEllipse)});
      break;
    case 2: m.ZashitaList.front()->Stupeni.front().Stage->Comment = QString(256, QLatin1Char('c')); break;
    case 3: m.Zameri.At(KindKZ, 0)->Comment = QString(1001, QLatin1Char('c')); break;
    case 4:
      while (m.Zameri.Count(KindCh) <= std::size_t(MaxRecordsPerList)) m.Zameri.AppendNew(KindCh);
      break;
    case 5: m.ZashitaList.front()->Name = QString(256, QLatin1Char('n')); break;
  }
  const QString name = dir_.filePath(QStringLiteral("limit.rez"));
  // Known contents that are not a results file, so the comparison after the refused save shows
  // whether anything touched the file.
  WriteAll(name, "old");
  QString error;
  QVERIFY(!SaveRezData(m, name, error));
  QVERIFY2(error.startsWith(QStringLiteral("Не удалось записать файл ") + name), qPrintable(error));
  QVERIFY2(error.contains(limit), qPrintable(error));
  QCOMPARE(ReadAll(name), QByteArray("old"));
  // At the limit the model is written and read back.
  switch (what) {
    // Every case takes back exactly one item or character, for example 256 protections to 255.
    // Together with the refusal above this fixes the limit from both sides, so an error of one in
    // either direction is caught.
    case 0: m.ZashitaList.pop_back(); break;
    case 1: m.ZashitaList.front()->Stupeni.pop_back(); break;
    case 2: m.ZashitaList.front()->Stupeni.front().Stage->Comment.chop(1); break;
    case 3: m.Zameri.At(KindKZ, 0)->Comment.chop(1); break;
    case 4: m.Zameri.RemoveLast(KindCh); break;
    case 5: m.ZashitaList.front()->Name.chop(1); break;
  }
  QVERIFY2(SaveRezData(m, name, error), qPrintable(error));
  RezData data;
  QVERIFY2(LoadRezData(name, data, error), qPrintable(error));
}

void TestRezFile::shownWithoutPoint_data() {
  QTest::addColumn<float>("r");
  QTest::addColumn<float>("x");
  QTest::addColumn<bool>("shown");
  QTest::newRow("R и X") << 1.5f << -2.0f << true;
  QTest::newRow("нет R") << EmptyValue << -2.0f << false;
  QTest::newRow("нет X") << 1.5f << EmptyValue << false;
  QTest::newRow("нет обоих") << EmptyValue << EmptyValue << false;
}

// A record said to be shown without its impedance is read as not shown.
void TestRezFile::shownWithoutPoint() {
  QFETCH(float, r);
  QFETCH(float, x);
  QFETCH(bool, shown);
  Model m;
  m.FlagAT = FlagATVL;
  m.Zameri.CreateLists(FlagATVL);
  TZamer& z = *m.Zameri.At(KindCh, 0);
  // Both flags are set in each row, so the result can depend on R and X alone.
  z.R = r, z.X = x, z.Calculated = 1, z.Shown = 1;
  RezData data;
  QString fault;
  QVERIFY2(RezFromJson(RezToJson(m), data, fault), qPrintable(fault));
  QCOMPARE(bool(data.Zameri.At(KindCh, 0)->Shown), shown);
  // The drawing rule must agree with the flag that was read, so a record without its point is not
  // drawn either.
  QCOMPARE(ZamerIsDrawn(*data.Zameri.At(KindCh, 0)), shown);
}

// These tests need an application object but no windows, so they run where there is no display.
QTEST_GUILESS_MAIN(TestRezFile)
#include "test_rezfile.moc"
