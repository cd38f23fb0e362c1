/*
 * Checks how IniStore reads and writes a settings file, and the helpers built on it for window
 * positions, fonts and the choice of the file's place. The test class keeps one temporary folder,
 * and init() removes the settings file in it before each run, so a test starts without a file and
 * either writes raw bytes itself or lets the store create it. Results are checked through the
 * store's typed reads, and on the raw bytes where encoding, line ends or duplicate keys matter.
 * Two tests start the helper program INISTORE_WRITER as a second process to compete for the
 * store's lock.
 */
#include <QtTest>
#include <climits>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <unistd.h>

#include "core/messages.h"
#include "core/safefile.h"
#include "settings/inistore.h"
#include "tests/common/messagerecorder.h"

namespace {

// Replaces the whole file; the data reach it when f is closed at the end of the function. A failed
// QVERIFY here marks the test as failed but returns only from this helper, so the caller still
// runs on.
void writeFile(const QString& path, const QByteArray& data) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(data);
}

// A file that cannot be opened gives an empty array, just like an empty file, so compare the
// result with known content rather than with emptiness.
QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Lets FormRect be the type of a test data column, which fitToScreen_data() needs. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(FormRect)

class TestIniStore : public QObject {
  Q_OBJECT
 private:
  // One folder for all tests of the class, deleted with the object. Files other than the settings
  // file stay in it from one test to the next.
  QTemporaryDir dir_;
  QString path() const { return dir_.filePath(QStringLiteral("movarex.ini")); }

 private Q_SLOTS:
  // QtTest calls this before every test function and every data row. The result is ignored because
  // the file may well not exist.
  void init() { QFile::remove(path()); }

  void readInteger_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("expected");
    // FLeft stands in two sections with different values, 120 and 5, so a lookup that ignored the
    // section would be noticed. The lines end in CR LF, and FTop has blanks around its name and
    // value.
    const QByteArray f =
        "[FHk]\r\nFLeft=120\r\nFTop = -7 \r\nToolBar=0\r\nColor=0x00FF00\r\nNeg=0xFFFFFFFF\r\n"
        "Bad=12ab\r\nEmpty=\r\n[Other]\r\nFLeft=5\r\n";
    QTest::newRow("plain") << f << "FHk" << "FLeft" << 120;
    QTest::newRow("section case") << f << "fhk" << "FLeft" << 120;
    QTest::newRow("key case") << f << "FHk" << "FLEFT" << 120;
    QTest::newRow("blanks and minus") << f << "FHk" << "FTop" << -7;
    QTest::newRow("hexadecimal") << f << "FHk" << "Color" << 0x00FF00;
    // All 32 bits set do not fit a positive int; the value is taken as a bit pattern and comes
    // back as -1.
    QTest::newRow("hexadecimal negative colour") << f << "FHk" << "Neg" << -1;
    // The whole value must be a number: 12ab gives the default 99, not the leading 12.
    QTest::newRow("not an integer") << f << "FHk" << "Bad" << 99;
    QTest::newRow("empty value") << f << "FHk" << "Empty" << 99;
    QTest::newRow("missing key") << f << "FHk" << "FWidth" << 99;
    QTest::newRow("missing section") << f << "FRis" << "FLeft" << 99;
    QTest::newRow("other section") << f << "Other" << "FLeft" << 5;
    QTest::newRow("missing file") << QByteArray() << "FHk" << "FLeft" << 99;
    // The length is given explicitly and ends the data right after FLeft, so the last line has no
    // equals sign, and the section line above it has no closing bracket. Such lines must be passed
    // over and the default returned.
    QTest::newRow("garbage file") << QByteArray("\x01\xff[[=\n=3\n[FHk\nFLeft=1", 19) << "FHk"
                                  << "FLeft" << 99;
  }
  void readInteger() {
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(int, expected);
    // An empty array stands for a missing file: nothing is written, and init() has removed any
    // earlier one.
    if (!file.isEmpty()) writeFile(path(), file);
    IniStore ini(path());
    QCOMPARE(ini.IniReadInteger(section, key, 99), expected);
  }

  void bools() {
    writeFile(path(), "[S]\nA=0\nB=1\nC=7\nD=x\n");
    IniStore ini(path());
    // For A, B and C the default is the opposite of the expected result, so the value must come
    // from the file. Any number but zero is true, as C=7 shows; D is no number and E is missing,
    // so both give the default.
    QCOMPARE(ini.IniReadBool("S", "A", true), false);
    QCOMPARE(ini.IniReadBool("S", "B", false), true);
    QCOMPARE(ini.IniReadBool("S", "C", false), true);
    QCOMPARE(ini.IniReadBool("S", "D", true), true);
    QCOMPARE(ini.IniReadBool("S", "E", false), false);
    QVERIFY(ini.IniWriteBool("S", "E", true));
    QVERIFY(ini.IniWriteBool("S", "A", false));
    const QByteArray text = readFile(path());
    QVERIFY(text.contains("E=1"));
    QVERIFY(text.contains("A=0"));
  }

  void writeKeepsOtherKeysAndReplacesCaseInsensitively() {
    writeFile(path(), "[NastrPrint]\nRemember=1\nGAxis=0\n\n[FHk]\nFLeft=3\n");
    IniStore ini(path());
    // Section and key are spelled differently from the file, yet the existing line must be
    // changed. The default 5 used in the reads below equals none of the expected values.
    QVERIFY(ini.IniWriteInteger("nastrprint", "remember", 0));
    QVERIFY(ini.IniWriteInteger("NastrPrint", "GComment", 1));
    QVERIFY(ini.IniWriteInteger("FRis", "FLeft", -20));
    QCOMPARE(ini.IniReadInteger("NastrPrint", "Remember", 5), 0);
    QCOMPARE(ini.IniReadInteger("NastrPrint", "GAxis", 5), 0);
    QCOMPARE(ini.IniReadInteger("NastrPrint", "GComment", 5), 1);
    QCOMPARE(ini.IniReadInteger("FHk", "FLeft", 5), 3);
    QCOMPARE(ini.IniReadInteger("FRis", "FLeft", 5), -20);
    // The replaced key is not duplicated.
    QCOMPARE(readFile(path()).toLower().count("remember="), 1);
  }

  void everyCallGoesToTheFile() {
    IniStore ini(path());
    QVERIFY(ini.IniWriteInteger("S", "K", 1));
    writeFile(path(), "[S]\nK=2\n");  // changed behind the store's back
    QCOMPARE(ini.IniReadInteger("S", "K", 0), 2);
  }

  void changesOfTheSameSizeAreSeen_data() {
    QTest::addColumn<int>("padding");  // bytes of comment lines before the section
    QTest::newRow("маленький файл") << 0;
    QTest::newRow("большой файл") << 3 * 1024 * 1024;
  }

  // A file decoded once is decoded again when it changes, even within the
  // same tick of the clock, in place, with the same size.
  void changesOfTheSameSizeAreSeen() {
    QFETCH(int, padding);
    // Adds whole 42-byte lines until the size is reached: 3145728 bytes need 74899 lines, 3145758
    // bytes in all. With padding 0 the loop does not run.
    QByteArray pad;
    while (pad.size() < padding) pad += "; garbage garbage garbage garbage garbage\n";
    writeFile(path(), pad + "[S]\nK=1\n");
    const IniStore ini(path());
    QCOMPARE(ini.IniReadInteger("S", "K", 0), 1);
    // The second read may be served from what the first one decoded; the change that follows must
    // be noticed all the same.
    QCOMPARE(ini.IniReadInteger("S", "K", 0), 1);
    // Only one digit differs, so the file size gives no hint of the change.
    writeFile(path(), pad + "[S]\nK=2\n");
    QCOMPARE(ini.IniReadInteger("S", "K", 0), 2);
    QFile::remove(path());
    // With the file gone the default must come back, not the 2 read before.
    QCOMPARE(ini.IniReadInteger("S", "K", 0), 0);
    writeFile(path(), pad + "[S]\nK=3\n");
    QCOMPARE(ini.IniReadInteger("S", "K", 0), 3);
  }

  void strings() {
    IniStore ini(path());
    QVERIFY(ini.IniWriteString("FRis", "FontHkiRisName", QStringLiteral("DejaVu Sans")));
    QCOMPARE(ini.IniReadString("fris", "fonthkirisname", QString()), QStringLiteral("DejaVu Sans"));
    // Long values are cut without an error: the write succeeds, and 2047 of the 3000 characters
    // come back.
    QVERIFY(ini.IniWriteString("S", "Long", QString(3000, QChar('a'))));
    QCOMPARE(ini.IniReadString("S", "Long", QString()).size(), 2047);
    // A line break in a value cannot create a key of its own.
    QVERIFY(ini.IniWriteString("S", "Evil", QStringLiteral("x\n[FHk]\nFLeft=1")));
    // Had the line breaks been written as they are, this would read 1 from the new section; the
    // default 77 shows that no such key exists.
    QCOMPARE(ini.IniReadInteger("FHk", "FLeft", 77), 77);
  }

  // A file written by an older installation in Windows-1251: read as such,
  // and a write changes only its own line, in the file's own encoding.
  void cp1251FileKeptAsRead_data() {
    QTest::addColumn<QString>("written");   // the new font name
    QTest::addColumn<bool>("staysCp1251");
    QTest::newRow("Latin text") << "DejaVu Sans" << true;
    QTest::newRow("Cyrillic text") << QStringLiteral("Шрифт") << true;
    // A character Windows-1251 lacks moves the whole file to UTF-8, every
    // line as it was read.
    QTest::newRow("beyond Windows-1251") << QStringLiteral("字体") << false;
  }
  void cp1251FileKeptAsRead() {
    QFETCH(QString, written);
    QFETCH(bool, staysCp1251);
    // "; Настройки", "Тахома", "Ёлка №1" in Windows-1251.
    const QByteArray comment = "; \xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE8\r\n";
    const QByteArray name = "FontName=\xD2\xE0\xF5\xEE\xEC\xE0\r\n";
    // The literal is split before the 1 because a hexadecimal escape takes in every hex digit that
    // follows it, and \xB91 would be one escape too large for a char.
    const QByteArray other = "Title=\xA8\xEB\xEA\xE0 \xB9" "1\r\n";
    const QByteArray before = comment + "[FRis]\r\n" + name + other + "FLeft=3\r\n";
    writeFile(path(), before);
    IniStore ini(path());
    QCOMPARE(ini.IniReadString("FRis", "FontName", QString()), QStringLiteral("Тахома"));
    QCOMPARE(ini.IniReadString("FRis", "Title", QString()), QStringLiteral("Ёлка №1"));

    // A changed number leaves every other byte as it was.
    QVERIFY(ini.IniWriteInteger("FRis", "FLeft", 40));
    QCOMPARE(readFile(path()), comment + "[FRis]\r\n" + name + other + "FLeft=40\r\n");

    // Title lies between FontName and FLeft, so the checks below can look at the untouched lines
    // on both sides of the changed one.
    QVERIFY(ini.IniWriteString("FRis", "Title", written));
    const QByteArray after = readFile(path());
    QCOMPARE(ini.IniReadString("FRis", "Title", QString()), written);
    QCOMPARE(ini.IniReadString("FRis", "FontName", QString()), QStringLiteral("Тахома"));
    QCOMPARE(ini.IniReadInteger("FRis", "FLeft", 0), 40);
    QVERIFY(!after.contains("\xEF\xBF\xBD"));  // no replacement characters
    if (staysCp1251) {
      QVERIFY(after.startsWith(comment + "[FRis]\r\n" + name));
      QVERIFY(after.endsWith("FLeft=40\r\n"));
    } else {
      // In this case every byte above 127 may change, so the file is compared as decoded text;
      // comment, order and CR LF line ends must survive the change of encoding.
      QCOMPARE(QString::fromUtf8(after),
               QStringLiteral("; Настройки\r\n[FRis]\r\nFontName=Тахома\r\nTitle=") + written +
                   QStringLiteral("\r\nFLeft=40\r\n"));
    }
  }

  // A UTF-8 file stays UTF-8, and lines the store does not touch keep their
  // own line ends.
  void utf8FileKeptAsRead() {
    const QByteArray before = QStringLiteral("[FRis]\nFontName=Тахома\nFLeft=3\n").toUtf8();
    writeFile(path(), before);
    IniStore ini(path());
    QCOMPARE(ini.IniReadString("FRis", "FontName", QString()), QStringLiteral("Тахома"));
    // The key is new: its line goes to the end of the section and ends in LF like the rest of the
    // file, not in CR LF.
    QVERIFY(ini.IniWriteString("FRis", "Title", QStringLiteral("Ёлка")));
    QCOMPARE(readFile(path()),
             QStringLiteral("[FRis]\nFontName=Тахома\nFLeft=3\nTitle=Ёлка\n").toUtf8());
  }

  void failedWriteIsReportedWithTheFileName() {
    MessageRecorder rec;
    const QString bad = dir_.filePath(QStringLiteral("no/such/folder/movarex.ini"));
    IniStore ini(bad, &rec);
    QVERIFY(!ini.IniWriteInteger("S", "K", 1));
    QCOMPARE(rec.count(), 1);
    QCOMPARE(rec.entries[0].kind, MsgKind::Error);
    QVERIFY(rec.entries[0].text.contains(bad));
    // One report per failed write; a form is one write sequence, stopping at
    // its first failure.
    IniWriteForm(ini, "FHk", "F", FormRect{1, 2, 3, 4});
    // The form has four numbers, but the count goes from 1 to 2 and not to 5, because writing
    // stops at the first one that fails.
    QCOMPARE(rec.count(), 2);
    QCOMPARE(ini.IniReadInteger("S", "K", 9), 9);
  }

  void failedWriteKeepsTheFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("нет папки") << "нет/movarex.ini" << QStringLiteral("папка не существует");
    QTest::newRow("папка на месте файла") << "folder.ini" << QStringLiteral("это папка");
    QTest::newRow("файл только для чтения") << "readonly.ini" << QStringLiteral("нет прав на запись");
    // A settings file is far smaller than a write buffer: the full disk
    // shows only when the data are flushed.
    QTest::newRow("диск полон при сбросе") << "readonly.ini" << QStringLiteral("нет места на диске");
  }

  // A write that fails names the file and the reason and leaves the file as
  // it was.
  void failedWriteKeepsTheFile() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("folder.ini"));
    const QString file = dir.filePath(name);
    const QByteArray old = "[S]\r\nK=1\r\n";
    writeFile(dir.filePath("readonly.ini"), old);
    QVERIFY(QFile::setPermissions(dir.filePath("readonly.ini"), QFile::ReadOwner | QFile::ReadGroup));
    const bool fullDisk = reason == QStringLiteral("нет места на диске");
    // For the full disk the file is made writable again, so that the write gets as far as the
    // flush instead of failing on the permissions.
    if (fullDisk)
      QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    else if (name == "readonly.ini" && ::geteuid() == 0)
      QSKIP("root writes a read-only file");
    MessageRecorder rec;
    IniStore ini(file, &rec);
    if (fullDisk) {
      SafeFileOps ops;
      // Stands in for the flush to disk and fails the way the system call does, with -1 and the
      // cause in errno, from which the reason in the message is derived. The other file operations
      // keep their defaults.
      ops.sync = [](int) {
        errno = ENOSPC;
        return -1;
      };
      ini.setFileOps(ops);
    }
    QVERIFY(!ini.IniWriteInteger("S", "K", 2));
    // Comparing the whole list also checks that exactly one message was reported.
    QCOMPARE(rec.texts(), QStringList{IniStore::WriteErrorText(file, reason)});
    QCOMPARE(readFile(dir.filePath("readonly.ini")), old);
    // The old value 1 is still there, not the 2 that failed to be written. In the other two rows
    // there is no readable file, so the default 9 comes back.
    QCOMPARE(ini.IniReadInteger("S", "K", 9), name == "readonly.ini" ? 1 : 9);
  }

  // Two programs writing many keys at once, each key by its own write: no
  // key of either is lost.
  void twoProgramsLoseNoKey() {
    writeFile(path(), "[Keys]\n");
    QProcess a, b;
    // Both processes are started before either is waited for, so that their writes overlap. Each
    // write has to read the file and replace it under the lock; otherwise one program would put
    // back a state without the other's latest key.
    a.start(QStringLiteral(INISTORE_WRITER), {"write", path(), "a", "300"});
    b.start(QStringLiteral(INISTORE_WRITER), {"write", path(), "b", "300"});
    QVERIFY(a.waitForFinished(120000));
    QVERIFY(b.waitForFinished(120000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);
    const IniStore ini(path());
    int lost = 0;
    for (int i = 0; i < 300; ++i) {
      // Adds 1 for each key that is missing or wrong. The writer stores i under the key numbered
      // i, and the default -1 equals no i, so a lost key cannot pass.
      lost += ini.IniReadInteger("Keys", "a" + QString::number(i), -1) != i;
      lost += ini.IniReadInteger("Keys", "b" + QString::number(i), -1) != i;
    }
    QCOMPARE(lost, 0);
    // The last writer must also have removed its lock file.
    QVERIFY(!QFile::exists(IniStore::LockFileName(path())));
  }

  // While another program holds the lock a write waits a bounded time and
  // reports the file as busy; the lock of a program that was killed is
  // taken over.
  void lockOfAnotherProgram() {
    QProcess holder;
    holder.start(QStringLiteral(INISTORE_WRITER), {"hold", path()});
    // The helper prints its line only after it has the lock, so from here on the lock is surely
    // held.
    QVERIFY(holder.waitForReadyRead(30000));
    QCOMPARE(holder.readAll(), QByteArray("locked\n"));
    MessageRecorder rec;
    IniStore ini(path(), &rec);
    ini.setLockWaitMs(300);
    QVERIFY(!ini.IniWriteInteger("S", "K", 1));
    QCOMPARE(rec.texts(), QStringList{IniStore::WriteErrorText(path(), "файл занят другой копией программы")});
    // A killed process cannot clean up, so its lock file stays on disk, as checked below. A normal
    // exit would remove it and leave nothing to take over.
    holder.kill();
    QVERIFY(holder.waitForFinished(30000));
    QVERIFY(QFile::exists(IniStore::LockFileName(path())));  // left behind
    // The wait is an upper limit; it is raised so that the takeover is not cut short on a slow
    // machine.
    ini.setLockWaitMs(10000);
    QVERIFY(ini.IniWriteInteger("S", "K", 1));
    QCOMPARE(ini.IniReadInteger("S", "K", 0), 1);
    // Still the one report from the blocked write: the takeover itself is silent.
    QCOMPARE(rec.count(), 1);
  }

  void formRoundTrip() {
    IniStore ini(path());
    // Without a file all four defaults come back. The order is left, top, height, width, both in
    // the arguments and in FormRect.
    QCOMPARE(IniReadForm(ini, "FHk", "F", 0, 0, 768, 1024), (FormRect{0, 0, 768, 1024}));
    IniWriteForm(ini, "FHk", "F", FormRect{10, 20, 300, 400});
    QCOMPARE(ini.IniReadInteger("FHk", "FLeft", 0), 10);
    QCOMPARE(ini.IniReadInteger("FHk", "FWidth", 0), 400);
    QCOMPARE(IniReadForm(ini, "FHk", "F", 0, 0, 768, 1024), (FormRect{10, 20, 300, 400}));
  }

  void fitToScreen_data() {
    // Screen 1024 x 768, divisors 4 (height) and 8 (width),
    // defaults left 174, top 0, height 505, width 527.
    QTest::addColumn<FormRect>("stored");
    QTest::addColumn<FormRect>("fitted");
    QTest::newRow("fits") << FormRect{100, 50, 400, 500} << FormRect{100, 50, 400, 500};
    QTest::newRow("negative left") << FormRect{-5, 50, 400, 500} << FormRect{174, 50, 400, 500};
    QTest::newRow("negative top") << FormRect{100, -1, 400, 500} << FormRect{100, 0, 400, 500};
    // The least width is 1024 / 8 = 128: 127 is replaced by the default 527, while 128 in the next
    // row is kept.
    QTest::newRow("too narrow") << FormRect{100, 50, 400, 127} << FormRect{100, 50, 400, 527};
    QTest::newRow("narrow limit kept") << FormRect{100, 50, 400, 128} << FormRect{100, 50, 400, 128};
    // The least height is 768 / 4 = 192, so 191 gives way to the default 505.
    QTest::newRow("too low") << FormRect{100, 50, 191, 500} << FormRect{100, 50, 505, 500};
    // 700 + 400 = 1100 passes the screen width of 1024, so left becomes 174; 174 + 400 = 574 fits
    // and the width is kept.
    QTest::newRow("past right edge: default left")
        << FormRect{700, 50, 400, 400} << FormRect{174, 50, 400, 400};
    // Even from the default left, 174 + 900 = 1074 is too far, so the width is replaced as well.
    // The order matters: position first, size only if that was not enough.
    QTest::newRow("still past right edge: default width")
        << FormRect{700, 50, 400, 900} << FormRect{174, 50, 400, 527};
    // 500 + 700 = 1200 passes 768, and moving the top to 0 is enough. In the next row a height of
    // 800 is too much even from 0 and becomes 505.
    QTest::newRow("past bottom: default top")
        << FormRect{100, 500, 700, 500} << FormRect{100, 0, 700, 500};
    QTest::newRow("still past bottom: default height")
        << FormRect{100, 500, 800, 500} << FormRect{100, 0, 505, 500};
    // Sums beyond the integer range reach past the screen as well.
    QTest::newRow("left near the integer limit")
        << FormRect{INT_MAX - 10, 50, 400, 500} << FormRect{174, 50, 400, 500};
    // 100 + INT_MAX overflows an int; a sum wrapped to a negative number would look as if it
    // fitted, and both defaults would be missed.
    QTest::newRow("width near the integer limit")
        << FormRect{100, 50, 400, INT_MAX} << FormRect{174, 50, 400, 527};
    QTest::newRow("top and height near the integer limit")
        << FormRect{100, INT_MAX, INT_MAX, 500} << FormRect{100, 0, 505, 500};
  }
  void fitToScreen() {
    QFETCH(FormRect, stored);
    QFETCH(FormRect, fitted);
    // Mind the order of the arguments: screen width before height, but the height divisor before
    // the width divisor, and default height before default width.
    QCOMPARE(FitFormToScreen(stored, 1024, 768, 4, 8, 174, 0, 505, 527), fitted);
  }

  void fonts_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("pitch");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    // The style is a set of bits: 12 is 8 + 4 and gives bold and italic, 3 is 2 + 1 and gives
    // underline without either of them.
    QTest::newRow("style 12") << QByteArray("[FRis]\nFontHkiRisStyle=12\n") << 1 << true << true << false;
    QTest::newRow("style 3") << QByteArray("[FRis]\nFontHkiRisStyle=3\n") << 1 << false << false << true;
    // A pitch outside the known values is replaced by the default 1, while 3 in the next row is
    // accepted.
    QTest::newRow("pitch 7 gives default") << QByteArray("[FRis]\nFontHkiRisPitch=7\n") << 1 << false
                                           << false << false;
    QTest::newRow("pitch 3 kept") << QByteArray("[FRis]\nFontHkiRisPitch=3\n") << 3 << false << false
                                  << false;
  }
  void fonts() {
    QFETCH(QByteArray, file);
    QFETCH(int, pitch);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    writeFile(path(), file);
    IniStore ini(path());
    const FontSpec f = IniReadFont(ini, "FRis", "FontHkiRis");
    QCOMPARE(f.Pitch, pitch);
    QCOMPARE(f.bold(), bold);
    QCOMPARE(f.italic(), italic);
    QCOMPARE(f.underline(), underline);
    // None of the rows stores these four, so each must come back as the default.
    QCOMPARE(f.Name, QStringLiteral("MS Sans Serif"));
    QCOMPARE(f.Size, 8);
    QCOMPARE(f.Height, -11);
    QCOMPARE(f.Color, -2147483640);
  }

  void fontRoundTrip() {
    IniStore ini(path());
    FontSpec f;
    f.Name = QStringLiteral("DejaVu Sans");
    f.Size = 11;
    f.Height = -15;
    f.Style = FontBold | FontUnderline;
    f.Pitch = PitchVariable;
    f.Color = 0x0000FF;
    IniWriteFont(ini, "FRis", "FontMemoId", f);
    QCOMPARE(IniReadFont(ini, "FRis", "FontMemoId"), f);
    // A font never written gives the default one, although another font is stored in the same
    // section: the prefix keeps their keys apart.
    QCOMPARE(IniReadFont(ini, "FRis", "FontAxisRis"), FontSpec());
  }

  void iniFileName() {
    const QString prog = dir_.filePath(QStringLiteral("movarex"));
    QCOMPARE(IniFileNameFor(prog, QStringLiteral("/nonexistent")), dir_.filePath("movarex.ini"));
    // An extension is replaced, not added to: movarex.exe gives movarex.ini.
    QCOMPARE(IniFileNameFor(dir_.filePath("movarex.exe"), QString()), dir_.filePath("movarex.ini"));
    // A folder the program cannot write: the user's configuration folder.
    QTemporaryDir cfg;
    // No file can be created in /proc, not even by root, so this case works for any user, unlike
    // one built on permissions.
    const QString ro = QStringLiteral("/proc/movarex");
    QCOMPARE(IniFileNameFor(ro, cfg.path()), cfg.filePath("movarex.ini"));
  }

  void theFolderDecides_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("файл только для чтения") << "readonly";
    QTest::newRow("файл, который нельзя открыть для записи") << "folder";
  }

  // A settings file beside the program that cannot be written, in a folder
  // that can, stays the settings file: no second one appears elsewhere.
  void theFolderDecides() {
    QFETCH(QString, what);
    QTemporaryDir prog, cfg;
    const QString beside = prog.filePath("movarex.ini");
    if (what == "readonly") {
      writeFile(beside, "[S]\nK=5\n");
      QVERIFY(QFile::setPermissions(beside, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    } else {
      // A folder under the settings file's own name cannot be opened for writing by any user, root
      // included.
      QVERIFY(QDir(prog.path()).mkdir("movarex.ini"));
    }
    QCOMPARE(IniFileNameFor(prog.filePath("movarex"), cfg.filePath("movarex")), beside);
    // The path given as the configuration folder does not exist beforehand, and choosing the file
    // beside the program must not create it.
    QVERIFY(!QFileInfo::exists(cfg.filePath("movarex")));
  }
};


QTEST_GUILESS_MAIN(TestIniStore)
#include "test_inistore.moc"
