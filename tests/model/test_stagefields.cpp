// The description of the stage fields against what the program has stored:
// every setting key a stage holds in the kept results files is described for
// its template, and every described field is in each stored stage of it; the
// positions of the listing and the read-back leave no field out and give no
// two fields one place.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtTest>
#include <algorithm>
#include <span>

#include "model/stagefields.h"

namespace {

const QString kFolder = QStringLiteral(MOVAREX_TEST_DATA "/rezfiles/v1");

// The keys of a stage that are not settings of numbers: the kind code, the
// name, the direction, the three line styles and the comment.
const QSet<QString> kBaseKeys{QStringLiteral("kind"),      QStringLiteral("Name"),
                              QStringLiteral("Napr"),      QStringLiteral("MainStyle"),
                              QStringLiteral("RasshStyle"), QStringLiteral("SgatStyle"),
                              QStringLiteral("Comment")};

QSet<QString> DescribedKeys(int kind) {
  QSet<QString> keys;
  if (const StageTemplate* t = StageTemplateOf(kind))
    for (const StageField& f : t->fields) keys.insert(QString::fromUtf8(f.key));
  for (const StageField& f : StageCommonFields()) keys.insert(QString::fromUtf8(f.key));
  return keys;
}

// Each stage object of a results file with its kind code.
QList<QJsonObject> Stages(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
  QList<QJsonObject> out;
  for (const QJsonValue z : root.value(QStringLiteral("protections")).toArray())
    for (const QJsonValue s : z.toObject().value(QStringLiteral("stages")).toArray())
      out << s.toObject();
  return out;
}

QStringList GoldenFiles() {
  return QDir(kFolder).entryList({QStringLiteral("*.rez")}, QDir::Files, QDir::Name);
}

}  // namespace

class TestStageFields : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void storedStagesDescribed_data();
  void storedStagesDescribed();
  void everyTemplateStored();
  void positions_data();
  void positions();
};

void TestStageFields::storedStagesDescribed_data() {
  QTest::addColumn<QString>("file");
  const QStringList files = GoldenFiles();
  QVERIFY(!files.isEmpty());
  for (const QString& f : files) QTest::newRow(qPrintable(f)) << f;
}

void TestStageFields::storedStagesDescribed() {
  QFETCH(QString, file);
  for (const QJsonObject& stage : Stages(kFolder + QLatin1Char('/') + file)) {
    const int kind = stage.value(QStringLiteral("kind")).toString().toInt();
    QVERIFY2(StageTemplateOf(kind), qPrintable(QString::number(kind)));
    const QStringList keys = stage.keys();
    QSet<QString> stored(keys.begin(), keys.end());
    stored -= kBaseKeys;
    const QSet<QString> described = DescribedKeys(kind);
    // A stored key no row describes, or a row whose key is not stored.
    QSet<QString> notDescribed = stored - described;
    QSet<QString> notStored = described - stored;
    QVERIFY2(notDescribed.isEmpty(), qPrintable(QStringList(notDescribed.values()).join(u' ')));
    QVERIFY2(notStored.isEmpty(), qPrintable(QStringList(notStored.values()).join(u' ')));
  }
}

// The kept files hold a stage of each template, so the check above meets
// every table.
void TestStageFields::everyTemplateStored() {
  QSet<int> kinds;
  for (const QString& f : GoldenFiles())
    for (const QJsonObject& stage : Stages(kFolder + QLatin1Char('/') + f))
      kinds.insert(stage.value(QStringLiteral("kind")).toString().toInt());
  QCOMPARE(kinds, (QSet<int>{KindEllipse, KindPDE, KindMicro}));
}

void TestStageFields::positions_data() {
  QTest::addColumn<int>("kind");
  QTest::newRow("окружность") << int(KindEllipse);
  QTest::newRow("ПДЭ") << int(KindPDE);
  QTest::newRow("микропроц.") << int(KindMicro);
}

void TestStageFields::positions() {
  QFETCH(int, kind);
  const StageTemplate* t = StageTemplateOf(kind);
  QVERIFY(t);
  // Within the template's rows and within the common rows, every field but
  // the copy of F м. ч. has a place of its own in both orders.
  for (const std::span<const StageField> rows : {t->fields, StageCommonFields()}) {
    QSet<int> shown, read;
    int count = 0;
    for (const StageField& f : rows) {
      if (f.role == StageRole::Fmch) {
        QCOMPARE(f.shown, -1);
        QCOMPARE(f.read, -1);
        continue;
      }
      ++count;
      QVERIFY2(f.shown >= 0 && f.read >= 0, f.key);
      shown.insert(f.shown);
      read.insert(f.read);
    }
    QCOMPARE(shown.size(), count);
    QCOMPARE(read.size(), count);
    QVERIFY(*std::max_element(shown.begin(), shown.end()) == count - 1);
    QVERIFY(*std::max_element(read.begin(), read.end()) == count - 1);
  }
  // The orders hold every field but F м. ч. once; no key, edit or label
  // twice on one panel.
  QCOMPARE(StageShownFields(kind).size(), t->fields.size() + StageCommonFields().size() - 1);
  QCOMPARE(StageReadFields(kind).size(), StageShownFields(kind).size());
  QSet<QString> keys, edits, labels;
  for (const StageField* f : StageShownFields(kind)) {
    keys.insert(QString::fromUtf8(f->key));
    edits.insert(QString::fromUtf8(f->edit));
    labels.insert(QString::fromUtf8(f->labelControl));
  }
  const int n = int(StageShownFields(kind).size());
  QCOMPARE(keys.size(), n);
  QCOMPARE(edits.size(), n);
  QCOMPARE(labels.size(), n);
  // The offset rule is checked after its two offsets and its base are read.
  const StageField* a = StageFieldOfRole(kind, StageRole::OffsetA);
  const StageField* b = StageFieldOfRole(kind, StageRole::OffsetB);
  const StageField* base = StageFieldOfRole(kind, StageRole::OffsetBase);
  QVERIFY(a && b && base);
  QVERIFY(a->read < b->read && base->read < b->read);
  QCOMPARE(a->unit, StageUnit::Offset);
  QCOMPARE(b->unit, StageUnit::Offset);
}

QTEST_GUILESS_MAIN(TestStageFields)
#include "test_stagefields.moc"
