#include <QtTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "core/safefile.h"

namespace {

QByteArray ReadAll(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void WriteAll(const QString& name, const QByteArray& bytes) {
  QFile f(name);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write fixture");
}

QStringList Entries(const QString& dir) {
  return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                             QDir::Name);
}

// How a failing disk behaves, as the writer sees it.
enum class Failure { None, FirstWrite, ShortWriteThenFull, WriteTakesNothing, Sync };

SafeFileOps FailingOps(Failure failure, int err) {
  SafeFileOps ops;
  switch (failure) {
    case Failure::None:
      break;
    case Failure::FirstWrite:
      // A small file goes to the disk in one write; that one write fails.
      ops.write = [err](int, const char*, long long) -> long long {
        errno = err;
        return -1;
      };
      break;
    case Failure::ShortWriteThenFull:
      ops.write = [err, calls = 0](int fd, const char* data, long long size) mutable -> long long {
        if (calls++ == 0) return ::write(fd, data, static_cast<size_t>(size / 2));
        errno = err;
        return -1;
      };
      break;
    case Failure::WriteTakesNothing:
      ops.write = [](int, const char*, long long) -> long long { return 0; };
      break;
    case Failure::Sync:
      // Every write is accepted, the data reach only the cache; the disk
      // refuses them when they are flushed.
      ops.sync = [err](int) {
        errno = err;
        return -1;
      };
      break;
  }
  return ops;
}

}  // namespace

Q_DECLARE_METATYPE(Failure)

class TestSafeFile : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void writesAndReplaces();
  void failureKeepsTheOldFile_data();
  void failureKeepsTheOldFile();
  void refusedTargets_data();
  void refusedTargets();
  void linkToAFileIsFollowed();
  void reasons_data();
  void reasons();
};

// A new file gets the data; a second write replaces it and keeps its
// permission bits; no temporary file stays behind.
void TestSafeFile::writesAndReplaces() {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("файл.rez"));
  QString reason;
  QVERIFY2(SafeWriteFile(name, "first", &reason), qPrintable(reason));
  QCOMPARE(ReadAll(name), QByteArray("first"));
  QVERIFY(::chmod(QFile::encodeName(name).constData(), 0640) == 0);
  QVERIFY2(SafeWriteFile(name, QByteArray(), &reason), qPrintable(reason));
  QCOMPARE(ReadAll(name), QByteArray());
  const QByteArray big(100000, 'x');
  QVERIFY2(SafeWriteFile(name, big, &reason), qPrintable(reason));
  QCOMPARE(ReadAll(name), big);
  struct stat st {};
  QVERIFY(::stat(QFile::encodeName(name).constData(), &st) == 0);
  QCOMPARE(int(st.st_mode & 07777), 0640);
  QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("файл.rez")});
}

void TestSafeFile::failureKeepsTheOldFile_data() {
  QTest::addColumn<Failure>("failure");
  QTest::addColumn<int>("err");
  QTest::addColumn<int>("size");
  QTest::addColumn<QString>("reason");
  const QString full = QStringLiteral("нет места на диске");
  QTest::newRow("маленький файл, диск полон при записи") << Failure::FirstWrite << ENOSPC << 3300 << full;
  QTest::newRow("маленький файл, диск полон при сбросе на диск") << Failure::Sync << ENOSPC << 3300 << full;
  QTest::newRow("большой файл, половина записана") << Failure::ShortWriteThenFull << ENOSPC << 200000 << full;
  QTest::newRow("запись не берет ничего") << Failure::WriteTakesNothing << 0 << 100 << full;
  QTest::newRow("только чтение при сбросе") << Failure::Sync << EROFS << 100
                                            << QStringLiteral("файловая система открыта только для чтения");
  QTest::newRow("ошибка ввода-вывода") << Failure::ShortWriteThenFull << EIO << 100 << QStringLiteral("системная ошибка");
}

// Whichever call fails, the old file stays byte for byte, nothing else is
// left in the folder and the reason says why.
void TestSafeFile::failureKeepsTheOldFile() {
  QFETCH(Failure, failure);
  QFETCH(int, err);
  QFETCH(int, size);
  QFETCH(QString, reason);
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("old.ini"));
  const QByteArray oldBytes = "[Old]\r\nKey=1\r\n";
  WriteAll(name, oldBytes);
  const QStringList before = Entries(dir.path());
  QString why;
  QVERIFY(!SafeWriteFile(name, QByteArray(size, 'n'), &why, FailingOps(failure, err)));
  QVERIFY2(why.startsWith(reason), qPrintable(why));
  QCOMPARE(ReadAll(name), oldBytes);
  QCOMPARE(Entries(dir.path()), before);
}

void TestSafeFile::refusedTargets_data() {
  QTest::addColumn<QString>("name");  // in the temporary folder
  QTest::addColumn<QString>("linkTo");  // when not empty, `name` is a link to it
  QTest::addColumn<QString>("reason");
  QTest::newRow("папка") << "folder" << QString() << QStringLiteral("это папка");
  QTest::newRow("ссылка на папку") << "link" << "folder" << QStringLiteral("это папка");
  QTest::newRow("ссылка на устройство") << "dev.rez" << "/dev/null" << QStringLiteral("это не обычный файл");
  QTest::newRow("устройство") << "/dev/null" << QString() << QStringLiteral("это не обычный файл");
  QTest::newRow("нет папки") << "нет/такой/x.rez" << QString() << QStringLiteral("папка не существует");
  QTest::newRow("слишком длинное имя") << QString(300, QChar(u'ж')) << QString()
                                      << QStringLiteral("слишком длинное имя файла");
}

// A target that is not a regular file is left as it was: a link to a device
// stays a link to the device.
void TestSafeFile::refusedTargets() {
  QFETCH(QString, name);
  QFETCH(QString, linkTo);
  QFETCH(QString, reason);
  QTemporaryDir dir;
  QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
  if (!linkTo.isEmpty()) {
    const QString to = linkTo.startsWith(QChar('/')) ? linkTo : dir.filePath(linkTo);
    if (!QFileInfo::exists(to)) QSKIP("no such device here");
    QVERIFY(QFile::link(to, dir.filePath(name)));
  }
  const QString path = name.startsWith(QChar('/')) ? name : dir.filePath(name);
  const QStringList before = Entries(dir.path());
  QString why;
  QVERIFY(!SafeWriteFile(path, "data", &why));
  QCOMPARE(why, reason);
  QCOMPARE(Entries(dir.path()), before);
  if (!linkTo.isEmpty()) QVERIFY(QFileInfo(dir.filePath(name)).isSymLink());
}

// A link to a regular file stays a link; its target gets the data.
void TestSafeFile::linkToAFileIsFollowed() {
  QTemporaryDir dir;
  QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("real")));
  const QString real = dir.filePath(QStringLiteral("real/work.rez"));
  const QString link = dir.filePath(QStringLiteral("work.rez"));
  WriteAll(real, "old");
  QVERIFY(QFile::link(QStringLiteral("real/work.rez"), link));
  QString why;
  QVERIFY2(SafeWriteFile(link, "new", &why), qPrintable(why));
  QVERIFY(QFileInfo(link).isSymLink());
  QCOMPARE(ReadAll(real), QByteArray("new"));
  QCOMPARE(Entries(dir.filePath(QStringLiteral("real"))), QStringList{QStringLiteral("work.rez")});
  // A link whose target does not exist yet creates that target.
  const QString dangling = dir.filePath(QStringLiteral("later.rez"));
  QVERIFY(QFile::link(QStringLiteral("real/later.rez"), dangling));
  QVERIFY2(SafeWriteFile(dangling, "later", &why), qPrintable(why));
  QVERIFY(QFileInfo(dangling).isSymLink());
  QCOMPARE(ReadAll(dir.filePath(QStringLiteral("real/later.rez"))), QByteArray("later"));
}

void TestSafeFile::reasons_data() {
  QTest::addColumn<int>("err");
  QTest::addColumn<QString>("reason");
  QTest::newRow("ENOSPC") << ENOSPC << QStringLiteral("нет места на диске");
  QTest::newRow("EROFS") << EROFS << QStringLiteral("файловая система открыта только для чтения");
  QTest::newRow("EACCES") << EACCES << QStringLiteral("нет прав на запись");
  QTest::newRow("EPERM") << EPERM << QStringLiteral("нет прав на запись");
  QTest::newRow("ENOENT") << ENOENT << QStringLiteral("папка не существует");
  QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << QStringLiteral("слишком длинное имя файла");
  QTest::newRow("EIO") << EIO << QStringLiteral("системная ошибка %1: %2").arg(EIO).arg(qt_error_string(EIO));
}

// Every reason has a Russian text; an error without one keeps the system's
// text behind a Russian lead-in.
void TestSafeFile::reasons() {
  QFETCH(int, err);
  QFETCH(QString, reason);
  QCOMPARE(FileErrorReason(err), reason);
}

QTEST_GUILESS_MAIN(TestSafeFile)
#include "test_safefile.moc"
