// A second program on the same settings file, for the tests of the store:
//   inistore_writer write <file> <prefix> <count>  writes keys <prefix>0 ..
//                                                   in section [Keys], each
//                                                   by its own write
//   inistore_writer hold <file>                     takes the store's lock,
//                                                   says "locked" and waits
//                                                   to be killed
#include <QCoreApplication>
#include <QLockFile>
#include <QThread>
#include <cstdio>

#include "core/messages.h"
#include "settings/inistore.h"
#include "tests/common/messagerecorder.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() == 5 && args[1] == QLatin1String("write")) {
    MessageRecorder rec;
    IniStore ini(args[2], &rec);
    const int count = args[4].toInt();
    for (int i = 0; i < count; ++i)
      if (!ini.IniWriteInteger(QStringLiteral("Keys"), args[3] + QString::number(i), i)) {
        std::fprintf(stderr, "%s\n", qPrintable(rec.texts().join(QChar('\n'))));
        return 1;
      }
    return 0;
  }
  if (args.size() == 3 && args[1] == QLatin1String("hold")) {
    QLockFile lock(IniStore::LockFileName(args[2]));
    if (!lock.lock()) return 1;
    std::printf("locked\n");
    std::fflush(stdout);
    for (;;) QThread::sleep(1);
  }
  return 2;
}
