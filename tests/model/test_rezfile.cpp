// Results files: a model survives save and open bit for bit, damaged files
// are refused with a message that names the file and the fault, and a save
// that cannot complete leaves the old file as it was.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <limits>

#include "model/rezfile.h"

namespace {

// Distinct values for every field, so that a field written into the wrong
// place, or not at all, changes the model read back. The list holds values
// that need all nine digits, extremes and signed zero.
class Values {
 public:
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
  std::uint8_t byte(int lo, int hi) { return std::uint8_t(lo + int(n_++ % std::size_t(hi - lo + 1))); }
  QString text(const char* base) { return QString::fromUtf8(base) + QStringLiteral(" №%1 «»").arg(n_++); }

 private:
  std::size_t n_ = 0;
};

void FillStage(TBaseStupenData& s, Values& v) {
  s.Name = v.text("Ступень");
  s.Napr = v.byte(1, 3);
  s.Ksgat = v.next();
  s.Krassh = EmptyValue;
  s.MainStyle = {v.byte(0, 4), v.byte(1, 9), -2147483640};
  s.RasshStyle = {v.byte(0, 4), v.byte(1, 9), 0x00FF8040};
  s.SgatStyle = {v.byte(0, 4), v.byte(1, 9), 0x7FFFFFFF};
  s.Comment = v.text("Комментарий");
}

// One protection per template, one of them with three stages.
void FillProtections(Model& m, Values& v) {
  for (int kind = KindEllipse; kind <= KindMicro; ++kind) {
    auto stage = NewShablon(kind);
    FillStage(*stage, v);
    if (auto* e = dynamic_cast<TShablonEllipse*>(stage.get())) {
      e->Fmch = v.next(), e->Zust = v.next(), e->Sm1 = v.next(), e->Sm3 = v.next(), e->Ksg = v.next();
    } else if (auto* p = dynamic_cast<TShablonPDE*>(stage.get())) {
      p->Fmch = v.next(), p->Zust = v.next(), p->Sm12 = v.next(), p->Sm34 = v.next();
      p->b1 = v.next(), p->b2 = EmptyValue, p->b3 = v.next(), p->b4 = v.next();
      p->Fb2b1 = v.next(), p->Fb3b4 = v.next();
    } else if (auto* mi = dynamic_cast<TShablonMicro*>(stage.get())) {
      mi->Fmch = v.next(), mi->X = v.next(), mi->R = v.next(), mi->RL = v.next();
      mi->F1 = v.next(), mi->F2 = v.next(), mi->F3 = v.next(), mi->F4 = v.next(), mi->FL = v.next();
      mi->Xsm12 = v.next(), mi->Xsm34 = v.next();
    }
    m.AddZashita(v.text("Защита"), QString::number(kind), std::move(stage));
    m.ZashitaList.back()->Fmch = v.next();
  }
  TZashita& multi = *m.ZashitaList.front();
  for (int kind : {KindMicro, KindPDE}) {
    auto stage = NewShablon(kind);
    FillStage(*stage, v);
    multi.Stupeni.push_back({QString::number(kind), std::move(stage)});
  }
}

template <class T>
void FillRecord(T& z, int kind, Values& v) {
  SetPriznak(z, kind, v.byte(1, 3), NagrVidUIF);
  z.Enabled = v.byte(0, 1), z.Calculated = v.byte(0, 1), z.Shown = v.byte(0, 1);
  z.U = v.next(), z.I = v.next(), z.F = v.next(), z.R = v.next();
  z.X = v.next(), z.Z = EmptyValue, z.Fz = v.next();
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
  f(int(KindNagrATG), l.ListNagrATG);
  f(int(KindNagrVL), l.ListNagrVL);
  f(int(KindSZ), l.ListSZ);
  f(int(KindKZ), l.ListKZ);
  f(int(KindCh), l.ListCh);
  f(int(KindAhK), l.ListAhK);
}

void FillMeasurements(Model& m, std::uint8_t flagAT, Values& v) {
  m.FlagAT = flagAT;
  ZamerLists& l = m.Zameri;
  l.CreateLists(flagAT);
  for (int kind = 0; kind < ZamerKindCount; ++kind)
    for (int extra = 0; extra < kind; ++extra) l.AppendNew(kind);  // lists of different lengths
  ForEachList(l, [&v](int kind, auto& list) {
    for (auto& z : list) FillRecord(*z, kind, v);
  });
  for (ZamerListParam& p : l.ZamerListParams) p = {v.next(), v.byte(0, 4), v.byte(1, 9), 0x123456};
  l.ZamerListParams[2].Kzam = 0.0f;  // K зам. = 1
  l.ZamerListParams[3].Kzam = EmptyValue;
  l.Ksz = v.next();
  l.FlagNagrVid = NagrVidUIF;
  l.FlagNapr = NaprIntoNetwork;
  l.FlagStorona = StoronaBoth, l.FlagTT = TTMediumLead, l.FlagTN = TNHighBus;
  l.FlagSum = l.ComposeFlagSum();  // 163
  l.FlagShZam = ShZamKtHigh;
  l.KtEntered = 2.2f;
  l.Kt = 1.0f / 2.2f;  // the working reciprocal the calculation leaves
  l.Xv = v.next(), l.Xs = EmptyValue;
}

// Copies a file the tests wrote into the folder MOVAREX_REZ_SEEDS names, when
// it is set: scripts/fuzz_rezfile.sh starts the fuzzer from those files.
void KeepAsSeed(const QString& fileName, const QString& seedName) {
  const QString seeds = qEnvironmentVariable("MOVAREX_REZ_SEEDS");
  if (seeds.isEmpty()) return;
  const QString target = QDir(seeds).filePath(seedName);
  QFile::remove(target);
  QFile::copy(fileName, target);
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

#define COMPARE_REAL(a, b)                                                                   \
  do {                                                                                        \
    if (!SameBits((a), (b)))                                                                  \
      QFAIL(qPrintable(QStringLiteral("%1: %2 != %3").arg(#a).arg(double(a), 0, 'g', 9).arg( \
          double(b), 0, 'g', 9)));                                                           \
  } while (0)

void CompareStyle(const GraphPrimStyle& a, const GraphPrimStyle& b) {
  QCOMPARE(a.VidStyle, b.VidStyle);
  QCOMPARE(a.Size, b.Size);
  QCOMPARE(a.Color, b.Color);
}

void CompareStages(const StupenEntry& ea, const StupenEntry& eb) {
  QCOMPARE(ea.KindCode, eb.KindCode);
  const TBaseStupenData& a = *ea.Stage;
  const TBaseStupenData& b = *eb.Stage;
  QCOMPARE(a.Kind(), b.Kind());
  QCOMPARE(a.Name, b.Name);
  QCOMPARE(a.Napr, b.Napr);
  COMPARE_REAL(a.Ksgat, b.Ksgat);
  COMPARE_REAL(a.Krassh, b.Krassh);
  CompareStyle(a.MainStyle, b.MainStyle);
  CompareStyle(a.RasshStyle, b.RasshStyle);
  CompareStyle(a.SgatStyle, b.SgatStyle);
  QCOMPARE(a.Comment, b.Comment);
  if (auto* x = dynamic_cast<const TShablonEllipse*>(&a)) {
    auto* y = dynamic_cast<const TShablonEllipse*>(&b);
    COMPARE_REAL(x->Fmch, y->Fmch); COMPARE_REAL(x->Zust, y->Zust); COMPARE_REAL(x->Sm1, y->Sm1);
    COMPARE_REAL(x->Sm3, y->Sm3); COMPARE_REAL(x->Ksg, y->Ksg);
  } else if (auto* x = dynamic_cast<const TShablonPDE*>(&a)) {
    auto* y = dynamic_cast<const TShablonPDE*>(&b);
    COMPARE_REAL(x->Fmch, y->Fmch); COMPARE_REAL(x->Zust, y->Zust); COMPARE_REAL(x->Sm12, y->Sm12);
    COMPARE_REAL(x->Sm34, y->Sm34); COMPARE_REAL(x->b1, y->b1); COMPARE_REAL(x->b2, y->b2);
    COMPARE_REAL(x->b3, y->b3); COMPARE_REAL(x->b4, y->b4); COMPARE_REAL(x->Fb2b1, y->Fb2b1);
    COMPARE_REAL(x->Fb3b4, y->Fb3b4);
  } else if (auto* x = dynamic_cast<const TShablonMicro*>(&a)) {
    auto* y = dynamic_cast<const TShablonMicro*>(&b);
    COMPARE_REAL(x->Fmch, y->Fmch); COMPARE_REAL(x->X, y->X); COMPARE_REAL(x->R, y->R);
    COMPARE_REAL(x->RL, y->RL); COMPARE_REAL(x->F1, y->F1); COMPARE_REAL(x->F2, y->F2);
    COMPARE_REAL(x->F3, y->F3); COMPARE_REAL(x->F4, y->F4); COMPARE_REAL(x->FL, y->FL);
    COMPARE_REAL(x->Xsm12, y->Xsm12); COMPARE_REAL(x->Xsm34, y->Xsm34);
  }
}

template <class T>
void CompareRecords(const T& a, const T& b) {
  QCOMPARE(a.Priznak, b.Priznak);
  QCOMPARE(a.PriznakText, b.PriznakText);
  QCOMPARE(a.Enabled, b.Enabled);
  QCOMPARE(a.Calculated, b.Calculated);
  QCOMPARE(a.Shown, b.Shown);
  COMPARE_REAL(a.U, b.U); COMPARE_REAL(a.I, b.I); COMPARE_REAL(a.F, b.F); COMPARE_REAL(a.R, b.R);
  COMPARE_REAL(a.X, b.X); COMPARE_REAL(a.Z, b.Z); COMPARE_REAL(a.Fz, b.Fz);
  QCOMPARE(a.MarkerKind, b.MarkerKind);
  QCOMPARE(a.MarkerSize, b.MarkerSize);
  QCOMPARE(a.MarkerColor, b.MarkerColor);
  QCOMPARE(a.Comment, b.Comment);
  if constexpr (std::is_base_of_v<TZamerNagrVL, T>) {
    COMPARE_REAL(a.P, b.P); COMPARE_REAL(a.Q, b.Q);
  }
  if constexpr (std::is_same_v<T, TZamerNagrATG>) {
    COMPARE_REAL(a.Us, b.Us); COMPARE_REAL(a.Ps, b.Ps); COMPARE_REAL(a.Qs, b.Qs);
    COMPARE_REAL(a.Fv, b.Fv); COMPARE_REAL(a.Fs, b.Fs); COMPARE_REAL(a.Is, b.Is);
  }
  if constexpr (std::is_same_v<T, TZamerAhK>) COMPARE_REAL(a.T, b.T);
}

template <class T>
bool CompareLists(const ZamerList<T>& a, const ZamerList<T>& b) {
  if (a.size() != b.size()) {
    qWarning("list sizes %zu != %zu", a.size(), b.size());
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    CompareRecords(*a[i], *b[i]);
    if (QTest::currentTestFailed()) return false;
  }
  return true;
}

// Everything a results file gives back; the outlines are derived and left out.
void CompareModels(const Model& a, const Model& b) {
  QCOMPARE(a.ZashitaList.size(), b.ZashitaList.size());
  for (std::size_t i = 0; i < a.ZashitaList.size(); ++i) {
    const TZashita& x = *a.ZashitaList[i];
    const TZashita& y = *b.ZashitaList[i];
    QCOMPARE(x.Name, y.Name);
    COMPARE_REAL(x.Fmch, y.Fmch);
    QCOMPARE(x.Stupeni.size(), y.Stupeni.size());
    for (std::size_t j = 0; j < x.Stupeni.size(); ++j) {
      CompareStages(x.Stupeni[j], y.Stupeni[j]);
      if (QTest::currentTestFailed()) return;
    }
  }
  QCOMPARE(a.FlagAT, b.FlagAT);
  const ZamerLists& la = a.Zameri;
  const ZamerLists& lb = b.Zameri;
  QCOMPARE(la.Exist, lb.Exist);
  QVERIFY(CompareLists(la.ListNagrATG, lb.ListNagrATG));
  QVERIFY(CompareLists(la.ListNagrVL, lb.ListNagrVL));
  QVERIFY(CompareLists(la.ListSZ, lb.ListSZ));
  QVERIFY(CompareLists(la.ListKZ, lb.ListKZ));
  QVERIFY(CompareLists(la.ListCh, lb.ListCh));
  QVERIFY(CompareLists(la.ListAhK, lb.ListAhK));
  for (int kind = 0; kind < ZamerKindCount; ++kind) {
    const ZamerListParam& pa = la.ZamerListParams[std::size_t(kind)];
    const ZamerListParam& pb = lb.ZamerListParams[std::size_t(kind)];
    COMPARE_REAL(pa.Kzam, pb.Kzam);
    QCOMPARE(pa.OkrStyle, pb.OkrStyle);
    QCOMPARE(pa.OkrWidth, pb.OkrWidth);
    QCOMPARE(pa.OkrColor, pb.OkrColor);
  }
  COMPARE_REAL(la.Ksz, lb.Ksz);
  QCOMPARE(la.FlagNagrVid, lb.FlagNagrVid);
  QCOMPARE(la.FlagNapr, lb.FlagNapr);
  QCOMPARE(la.FlagStorona, lb.FlagStorona);
  QCOMPARE(la.FlagTT, lb.FlagTT);
  QCOMPARE(la.FlagTN, lb.FlagTN);
  QCOMPARE(la.FlagSum, lb.FlagSum);
  QCOMPARE(la.FlagShZam, lb.FlagShZam);
  COMPARE_REAL(la.KtEntered, lb.KtEntered);
  COMPARE_REAL(la.Xv, lb.Xv);
  COMPARE_REAL(la.Xs, lb.Xs);
}

QByteArray ReadAll(const QString& fileName) {
  QFile f(fileName);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& fileName, const QByteArray& data) {
  QFile f(fileName);
  QVERIFY(f.open(QIODevice::WriteOnly));
  QCOMPARE(f.write(data), data.size());
}

// The text with one measurement list edited as JSON: `edit` is given the
// list's object ("fields" and "records").
template <class Edit>
QByteArray WithList(const QByteArray& text, const char* list, Edit edit) {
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
    row.replace(int(fields.toVariantList().indexOf(QString::fromLatin1(field))), value);
    records.replace(0, row);
    l.insert(QLatin1String("records"), records);
  });
}

}  // namespace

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

 private:
  QTemporaryDir dir_;
};

void TestRezFile::roundTrip_data() {
  QTest::addColumn<int>("flagAT");
  QTest::addColumn<int>("offsetUnit");  // SmeshEllipse, SmeshPDE, SmeshMicro
  QTest::addColumn<int>("bUnit");       // SmeshPDEb
  QTest::newRow("АТГ, проценты") << 1 << int(SmeshPercent) << int(SmeshPercent);
  QTest::newRow("ВЛ, омы") << 2 << int(SmeshOhm) << int(SmeshOhm);
  QTest::newRow("АТГ, омы, доли") << 1 << int(SmeshOhm) << int(SmeshFraction);
  QTest::newRow("без элемента") << 0 << int(SmeshPercent) << int(SmeshFraction);
}

// Save, then open into a fresh model with the same unit settings: every
// field is equal, bit for bit, and the ratio comes back as it was entered.
void TestRezFile::roundTrip() {
  QFETCH(int, flagAT);
  QFETCH(int, offsetUnit);
  QFETCH(int, bUnit);
  Model saved;
  saved.SmeshEllipse = saved.SmeshPDE = saved.SmeshMicro = offsetUnit;
  saved.SmeshPDEb = bUnit;
  Values v;
  FillProtections(saved, v);
  if (flagAT != 0) FillMeasurements(saved, std::uint8_t(flagAT), v);

  const QString name = dir_.filePath(QStringLiteral("rt%1%2%3.rez").arg(flagAT).arg(offsetUnit).arg(bUnit));
  QString error;
  QVERIFY2(SaveRezData(saved, name, error), qPrintable(error));
  const QByteArray text = ReadAll(name);
  KeepAsSeed(name, QFileInfo(name).fileName());
  QVERIFY(!text.contains("5e-05"));  // the empty value is null

  Model opened;
  opened.SmeshEllipse = opened.SmeshPDE = opened.SmeshMicro = offsetUnit;
  opened.SmeshPDEb = bUnit;
  opened.Zameri.FlagShZam = ShZamKtMedium;  // the other machine's scheme
  RezData data;
  QVERIFY2(LoadRezData(name, data, error), qPrintable(error));
  ApplyRezData(opened, std::move(data));
  CompareModels(saved, opened);
  if (QTest::currentTestFailed()) return;
  if (flagAT != 0) {
    QCOMPARE(opened.Zameri.FlagShZam, std::uint8_t(ShZamKtHigh));
    COMPARE_REAL(opened.Zameri.Kt, 2.2f);  // as entered, not the reciprocal
  }
  // A second save of the opened model writes the same bytes.
  const QString again = name + QStringLiteral(".2");
  QVERIFY(SaveRezData(opened, again, error));
  QCOMPARE(ReadAll(again), text);
}

void TestRezFile::extremeRealsRoundTrip_data() {
  QTest::addColumn<float>("value");
  QTest::newRow("наибольшее") << std::numeric_limits<float>::max();
  QTest::newRow("наибольшее отрицательное") << -std::numeric_limits<float>::max();
  QTest::newRow("наименьшее нормальное") << std::numeric_limits<float>::min();
  QTest::newRow("наименьшее") << std::numeric_limits<float>::denorm_min();
  QTest::newRow("два округления") << 7.038531e-26f;
  QTest::newRow("9 цифр") << 16777216.0f * 3.0f + 2.0f;
}

// A float at the edges of its range, written as its shortest text, is read
// back as the same float and accepted.
void TestRezFile::extremeRealsRoundTrip() {
  QFETCH(float, value);
  Model m;
  auto e = NewShablon(KindEllipse);
  static_cast<TShablonEllipse&>(*e).Zust = value;
  static_cast<TShablonEllipse&>(*e).Sm1 = -value;
  m.AddZashita(QStringLiteral("Э"), QStringLiteral("1"), std::move(e));
  RezData data;
  QString fault;
  QVERIFY2(RezFromJson(RezToJson(m), data, fault), qPrintable(fault));
  const auto& read = static_cast<const TShablonEllipse&>(*data.ZashitaList.at(0)->Stupeni.at(0).Stage);
  COMPARE_REAL(read.Zust, value);
  COMPARE_REAL(read.Sm1, -value);
}

void TestRezFile::textsRoundTrip_data() {
  QTest::addColumn<QString>("text");
  QTest::newRow("кавычки и управляющие") << QStringLiteral("\"a\\b\"\n\t\x01\x1f/");
  QTest::newRow("кириллица и знаки") << QStringLiteral("Сопротивление Ω ≤ 5 №1 «»");
  QTest::newRow("вне основной плоскости") << QString::fromUtf8("\xF0\x9F\x94\x8C \xF0\x9D\x9B\xBC");
  QTest::newRow("одинокий суррогат") << (QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"));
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
  const QString expected = QString::fromUtf8(text.toUtf8());
  QCOMPARE(data.ZashitaList.at(0)->Name, expected);
  QCOMPARE(data.ZashitaList.at(0)->Stupeni.at(0).Stage->Comment, expected);
}

// A file saved with offsets in ohms and opened where they are typed in
// percent shows the same characteristic: the offsets are converted.
void TestRezFile::offsetsFollowTheOpeningUnits() {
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
  QCOMPARE(static_cast<TShablonEllipse&>(*opened.ZashitaList[0]->Stupeni[0].Stage).Sm3, 25.0f);
  QCOMPARE(static_cast<TShablonPDE&>(*opened.ZashitaList[1]->Stupeni[0].Stage).b1, 0.25f);
}

void TestRezFile::rewriteIsStable_data() {
  Model m;
  Values v;
  FillProtections(m, v);
  const QByteArray good = RezToJson(m);
  QTest::addColumn<QByteArray>("text");
  const char* const zeros[] = {"-7.038531e-296", "-0.0", "-0", "1e-50"};
  for (const char* z : zeros) {
    QByteArray t = good;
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
  QCOMPARE(RezToJson(b), once);
}

void TestRezFile::refusal_data() {
  Model m;
  Values v;
  FillProtections(m, v);
  FillMeasurements(m, FlagATATG, v);
  const QByteArray good = RezToJson(m);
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
  QTest::newRow("новая версия") << replaced("\"version\": 1", "\"version\": 3")
                                << QStringLiteral("более новой версией");
  QTest::newRow("обрезан") << good.left(good.size() / 2) << QStringLiteral("текст JSON нарушен");
  QTest::newRow("тип поля") << replaced("\"Napr\": 1", "\"Napr\": \"1\"")
                            << QStringLiteral(".Napr: ожидается целое число");
  QTest::newRow("дробный код") << replaced("\"FlagAT\": 1", "\"FlagAT\": 1.5")
                               << QStringLiteral("FlagAT: ожидается целое число");
  QTest::newRow("NaN") << replaced("\"Ksz\": ", "\"Ksz\": NaN, \"x\": ") << QStringLiteral("текст JSON нарушен");
  QTest::newRow("бесконечность") << replaced("\"Ksz\": ", "\"Ksz\": 1e999, \"x\": ")
                                 << QStringLiteral("текст JSON нарушен");
  QTest::newRow("больше float") << replaced("\"Zust\": ", "\"Zust\": 1e39, \"x\": ")
                                << QStringLiteral("Zust: число вне допустимого диапазона");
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
  QTest::newRow("нет столбца") << WithList(good, "NagrVL", [](QJsonObject& l) {
    QJsonArray f = l.value(QLatin1String("fields")).toArray();
    f.removeLast();
    l.insert(QLatin1String("fields"), f);
  }) << QStringLiteral("NagrVL.fields: нет поля \"Comment\"");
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
  QTest::newRow("текст 1001 символ")
      << replaced("\"Comment\": \"", QByteArray("\"Comment\": \"" + QByteArray(1001, 'x') + "\", \"x\": \"").constData())
      << QStringLiteral("текст длиннее 1000 символов");
  {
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
    QTest::newRow("1000 замеров") << RezToJson(big) << QStringLiteral("lists.SZ.records: больше 999 элементов (1000)");
  }
  {
    Model noElement;
    noElement.Zameri.CreateLists(FlagATVL);
    QTest::newRow("замеры без элемента") << RezToJson(noElement) << QStringLiteral("FlagAT = 0");
  }
}

void TestRezFile::refusal() {
  QFETCH(QByteArray, text);
  QFETCH(QString, fault);
  const QString name = dir_.filePath(QStringLiteral("bad.rez"));
  WriteAll(name, text);
  KeepAsSeed(name, QStringLiteral("bad-%1.rez").arg(QString::fromUtf8(QTest::currentDataTag()).toUtf8().toHex()));
  RezData data;
  QString error;
  QVERIFY(!LoadRezData(name, data, error));
  QVERIFY2(error.startsWith(QStringLiteral("Файл ") + name + QStringLiteral(" не является файлом результатов")),
           qPrintable(error));
  QVERIFY2(error.contains(fault), qPrintable(error));
}

void TestRezFile::notARegularFile_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("fault");
  QTest::newRow("папка") << dir_.path() << QStringLiteral("это папка");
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

void TestRezFile::failedSave_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<bool>("injectFailure");
  QTest::newRow("нет папки") << QStringLiteral("нет/такой/папки/x.rez") << false;
  QTest::newRow("имя папки") << QStringLiteral("folder.rez") << false;
  QTest::newRow("ошибка записи поверх файла") << QStringLiteral("old.rez") << true;
}

// A save that cannot complete reports the file and leaves the old file and
// the folder as they were.
void TestRezFile::failedSave() {
  QFETCH(QString, name);
  QFETCH(bool, injectFailure);
  QTemporaryDir dir;
  QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.rez")));
  const QByteArray oldBytes = "{ \"old\": \"file\" }\n";
  WriteAll(dir.filePath(QStringLiteral("old.rez")), oldBytes);
  const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

  Model m;
  Values v;
  FillProtections(m, v);
  const QString fileName = dir.filePath(name);
  // Half the data goes to the temporary file, then the write fails.
  auto failingWrite = [](QSaveFile& file, const QByteArray& data) {
    file.write(data.left(data.size() / 2));
    return false;
  };
  QString error;
  QVERIFY(!SaveRezData(m, fileName, error, injectFailure ? RezWriteStep(failingWrite) : RezWriteStep()));
  QVERIFY2(error.startsWith(QStringLiteral("Не удалось записать файл ") + fileName), qPrintable(error));
  QVERIFY2(error.split(QChar(13)).value(1).size() > 0, qPrintable(error));  // the reason
  QCOMPARE(ReadAll(dir.filePath(QStringLiteral("old.rez"))), oldBytes);
  QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
}

void TestRezFile::saveReplacesTheOldFile() {
  const QString name = dir_.filePath(QStringLiteral("replace.rez"));
  WriteAll(name, "old contents that are longer than nothing");
  Model m;
  QString error;
  QVERIFY(SaveRezData(m, name, error));
  RezData data;
  QVERIFY2(LoadRezData(name, data, error), qPrintable(error));
  QVERIFY(data.ZashitaList.empty());
  QCOMPARE(data.FlagAT, std::uint8_t(FlagATNone));
}

QTEST_GUILESS_MAIN(TestRezFile)
#include "test_rezfile.moc"
