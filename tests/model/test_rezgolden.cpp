// Results files kept as they were written: one file of format version 1 per
// kind of content (each stage template, each measurement list, both
// elements, every autotransformer scheme code), stored in the test data.
// Each must open to the model stated here, field by field, and be written
// again byte for byte. A key renamed in both the writer and the reader, or a
// value written in another form, breaks these files, as it would break every
// file the engineers have saved.
//
// The files were made by this test itself: with MOVAREX_WRITE_GOLDEN set to
// a folder it writes them there instead of checking them.

#include <QDir>
#include <QFile>
#include <QtTest>
#include <functional>

#include "model/rezcompare.h"
#include "model/rezfile.h"

namespace {

const QString kFolder = QStringLiteral(MOVAREX_TEST_DATA "/rezfiles/v1");

void Styles(TBaseStupenData& s, int n) {
  s.MainStyle = {std::uint8_t(n % 5), std::uint8_t(1 + n % 9), 0x000000FF};
  s.RasshStyle = {std::uint8_t((n + 1) % 5), 2, 0x0000FF00};
  s.SgatStyle = {std::uint8_t((n + 2) % 5), 3, -2147483640};  // a system colour
}

void Ellipse(Model& m) {
  auto s = NewShablon(KindEllipse);
  auto& e = static_cast<TShablonEllipse&>(*s);
  e.Name = QStringLiteral("I ступень");
  e.Napr = NaprNonDir;
  e.Fmch = 72.5f, e.Zust = 18.75f, e.Sm1 = 0, e.Sm3 = 2.5f, e.Ksg = 0.65f;
  e.Ksgat = 1.2f, e.Krassh = 1.15f;
  e.Comment = QStringLiteral("Дистанционная защита «ДЗ-1», зона 1");
  Styles(e, 1);
  m.AddZashita(QStringLiteral("Окружность (эллипс)"), QStringLiteral("1"), std::move(s));
  m.ZashitaList.back()->Fmch = 72.5f;
}

void PDE(Model& m) {
  m.SmeshPDE = SmeshPercent;
  m.SmeshPDEb = SmeshPercent;
  auto s = NewShablon(KindPDE);
  auto& p = static_cast<TShablonPDE&>(*s);
  p.Napr = NaprReverse;
  p.Fmch = 65, p.Zust = 42.125f, p.Sm12 = 0, p.Sm34 = 12.5f;
  p.b1 = 30, p.b2 = 25.5f, p.b3 = EmptyValue, p.b4 = 10;
  p.Fb2b1 = -20, p.Fb3b4 = -7.5f;
  p.Ksgat = EmptyValue, p.Krassh = 1.3f;
  Styles(p, 2);
  m.AddZashita(QStringLiteral("4-угольник ПДЭ"), QStringLiteral("2"), std::move(s));
  m.ZashitaList.back()->Fmch = 65;
}

void Micro(Model& m) {
  m.SmeshMicro = SmeshPercent;
  m.AddZashita(QStringLiteral("4-угольник микропроц."), QStringLiteral("3"), NewShablon(KindMicro));
  TZashita& z = *m.ZashitaList.back();
  z.Fmch = 80;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) z.Stupeni.push_back({QStringLiteral("3"), NewShablon(KindMicro)});
    auto& s = static_cast<TShablonMicro&>(*z.Stupeni.back().Stage);
    s.Name = QStringLiteral("Ступень %1").arg(i + 1);
    s.Napr = std::uint8_t(1 + i);
    s.Fmch = 80, s.X = 10.5f * float(i + 1), s.R = 6.25f, s.RL = i == 2 ? 4.0f : 0.0f;
    s.F1 = -15, s.F2 = 115, s.F3 = -10, s.F4 = 20, s.FL = i == 2 ? 30.0f : 0.0f;
    s.Xsm12 = i == 1 ? 15.0f : EmptyValue, s.Xsm34 = i == 2 ? 5.0f : EmptyValue;
    s.Ksgat = 1.1f, s.Krassh = 1.25f;
    s.Comment = QStringLiteral("шаг %1").arg(i + 1);
    Styles(s, 3 + i);
  }
}

// Three protections, one of each template, the first with stages of the
// other two templates as well.
void Mixed(Model& m) {
  Ellipse(m);
  PDE(m);
  Micro(m);
  TZashita& first = *m.ZashitaList.front();
  first.Stupeni.push_back({QStringLiteral("2"), NewShablon(KindPDE)});
  first.Stupeni.push_back({QStringLiteral("3"), NewShablon(KindMicro)});
}

// Every record field of a list, three records with each form.
template <class T>
void Records(ZamerList<T>& list, int kind, std::uint8_t nagrVid) {
  while (list.size() > 0) list.pop_back();
  for (int i = 0; i < 3; ++i) {
    auto z = std::make_unique<T>();
    SetPriznak(*z, kind, std::uint8_t(1 + i), nagrVid);
    const float f = float(i + 1);
    z->Enabled = i != 1;
    z->Calculated = i != 2;
    z->Shown = i == 0;
    z->U = 110.0f * f, z->I = 0.25f * f, z->F = 30.0f + f;
    if constexpr (std::is_base_of_v<TZamerNagrVL, T>) z->P = 50.0f * f, z->Q = -20.0f * f;
    if constexpr (std::is_same_v<T, TZamerNagrATG>)
      z->Us = 220.5f, z->Ps = 75.0f, z->Qs = 12.5f, z->Fv = 25.0f, z->Fs = -35.0f, z->Is = 0.125f;
    if constexpr (std::is_same_v<T, TZamerAhK>) z->T = 0.35f * f;
    if (z->Calculated) z->R = 40.125f * f, z->X = -12.5f * f, z->Z = 42.0272f * f, z->Fz = -17.3f;
    z->MarkerKind = std::uint8_t(i * 2), z->MarkerSize = std::uint8_t(3 + i), z->MarkerColor = 0x00102030 * (i + 1);
    z->Comment = i == 0 ? QStringLiteral("режим максимума; \"кавычки\"") : QString();
    list.push_back(std::move(z));
  }
}

void ListSettings(ZamerLists& l) {
  for (int k = 0; k < ZamerKindCount; ++k)
    l.ZamerListParams[std::size_t(k)] = {k % 2 ? EmptyValue : 0.125f * float(k), std::uint8_t(k % 5),
                                         std::uint8_t(1 + k), 0x00400000 + k};
  l.ZamerListParams[2].Kzam = 0;  // K зам. = 1
  l.Ksz = 2.75f;
}

// A line with points in each of its five lists.
void Line(Model& m) {
  Ellipse(m);
  m.FlagAT = FlagATVL;
  ZamerLists& l = m.Zameri;
  l.CreateLists(FlagATVL);
  l.FlagNagrVid = NagrVidUIF;
  l.FlagNapr = NaprIntoNetwork;
  Records(l.ListNagrVL, KindNagrVL, NagrVidUIF);
  Records(l.ListSZ, KindSZ, NagrVidUIF);
  Records(l.ListKZ, KindKZ, NagrVidUIF);
  Records(l.ListCh, KindCh, NagrVidUIF);
  Records(l.ListAhK, KindAhK, NagrVidUIF);
  ListSettings(l);
}

// An autotransformer of the scheme code `code` (+100 for the form U,I,F).
void Atg(Model& m, int code, std::uint8_t shZam) {
  PDE(m);
  m.FlagAT = FlagATATG;
  ZamerLists& l = m.Zameri;
  l.CreateLists(FlagATATG);
  const std::uint8_t nagrVid = code >= 100 ? NagrVidUIF : NagrVidUPQ;
  const int rest = code % 100;
  l.FlagNagrVid = nagrVid;
  for (int storona : {StoronaHigh, StoronaMedium, StoronaBoth})
    for (int tn : {TNHighBus, TNMediumBus, TNLowBus})
      for (int tt : {TTHighLead, TTMediumLead})
        if (storona + tn + tt == rest)
          l.FlagStorona = std::uint8_t(storona), l.FlagTN = std::uint8_t(tn), l.FlagTT = std::uint8_t(tt);
  l.FlagSum = l.ComposeFlagSum();
  l.FlagShZam = shZam;
  l.FlagNapr = NaprIntoElement;
  l.KtEntered = 2.0909f, l.Kt = l.KtEntered;
  l.Xv = 31.25f, l.Xs = -1.5f;
  Records(l.ListNagrATG, KindNagrATG, nagrVid);
  Records(l.ListKZ, KindKZ, nagrVid);
  ListSettings(l);
}

struct Golden {
  QString file;
  std::function<void(Model&)> build;
};

std::vector<Golden> Goldens() {
  std::vector<Golden> g = {
      {QStringLiteral("empty.rez"), [](Model&) {}},
      {QStringLiteral("ellipse.rez"), Ellipse},
      {QStringLiteral("pde-percent.rez"), PDE},
      {QStringLiteral("micro-stages.rez"), Micro},
      {QStringLiteral("mixed-stages.rez"), Mixed},
      {QStringLiteral("line.rez"), Line},
  };
  const int codes[] = {42, 43, 46, 47, 50, 51, 52, 53, 56, 57, 60, 61, 63, 66};
  for (std::size_t i = 0; i < std::size(codes); ++i) {
    // Each code once, the forms and the schemes taking turns.
    const int code = codes[i] + (i % 2 ? 100 : 0);
    const std::uint8_t shZam = (i / 2) % 2 ? ShZamKtHigh : ShZamKtMedium;
    g.push_back({QStringLiteral("atg-%1-scheme%2.rez").arg(code).arg(shZam),
                 [code, shZam](Model& m) { Atg(m, code, shZam); }});
  }
  return g;
}

QByteArray ReadAll(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestRezGolden : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void opensAndWritesTheSame_data() {
    QTest::addColumn<int>("index");
    const auto g = Goldens();
    for (std::size_t i = 0; i < g.size(); ++i) QTest::newRow(qPrintable(g[i].file)) << int(i);
  }
  void opensAndWritesTheSame() {
    QFETCH(int, index);
    const Golden g = Goldens()[std::size_t(index)];
    Model expected;
    g.build(expected);
    const QString target = qEnvironmentVariable("MOVAREX_WRITE_GOLDEN");
    if (!target.isEmpty()) {
      QString error;
      QVERIFY2(SaveRezData(expected, QDir(target).filePath(g.file), error), qPrintable(error));
      QSKIP("written");
    }
    const QString name = QDir(kFolder).filePath(g.file);
    const QByteArray bytes = ReadAll(name);
    QVERIFY2(!bytes.isEmpty(), qPrintable(name));
    QVERIFY(bytes.contains("\"version\": 1,"));
    RezData data;
    QString error;
    QVERIFY2(LoadRezData(name, data, error), qPrintable(error));
    Model opened;  // the units of the model stated here: nothing is converted
    opened.SmeshEllipse = expected.SmeshEllipse;
    opened.SmeshPDE = expected.SmeshPDE;
    opened.SmeshPDEb = expected.SmeshPDEb;
    opened.SmeshMicro = expected.SmeshMicro;
    ApplyRezData(opened, std::move(data));
    rezcompare::CompareModels(expected, opened);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(RezToJson(opened), bytes);
  }

  // Every stored file is one of the cases above.
  void noOtherFiles() {
    QStringList listed;
    for (const Golden& g : Goldens()) listed << g.file;
    listed.sort();
    QCOMPARE(QDir(kFolder).entryList({QStringLiteral("*.rez")}, QDir::Files, QDir::Name), listed);
  }
};

QTEST_GUILESS_MAIN(TestRezGolden)
#include "test_rezgolden.moc"
