// Another running program that has a results file open, as the lock tests
// need it: holds the lock file given as its argument, prints "locked", and
// keeps it until its standard input closes (or it is killed, which leaves
// the lock behind as a crash does).
//
//   lock_holder <lock file>

#include <QCoreApplication>
#include <QLockFile>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) return 2;
  QLockFile lock(QString::fromLocal8Bit(argv[1]));
  lock.setStaleLockTime(0);
  if (!lock.tryLock(0)) return 1;
  std::fputs("locked\n", stdout);
  std::fflush(stdout);
  char line[64];
  while (std::fgets(line, sizeof line, stdin)) {
  }
  return 0;
}
