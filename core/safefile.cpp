#include "core/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/messages.h"

namespace {

// Links followed at most, as the system's own limit on a path.
constexpr int MaxLinks = 40;
// The temporary name keeps this much of the target's name, so that a target
// whose name is at the limit of the file system still gets a temporary file.
constexpr int MaxTempBaseBytes = 200;

// The file a write to `fileName` goes to: the end of its chain of links (a
// link whose target does not exist yet gives that target's name).
QString ResolveTarget(const QString& fileName) {
  QFileInfo info(QDir::cleanPath(QFileInfo(fileName).absoluteFilePath()));
  for (int i = 0; i < MaxLinks && info.isSymLink(); ++i) {
    if (info.exists()) return info.canonicalFilePath();
    info = QFileInfo(info.symLinkTarget());
  }
  return info.absoluteFilePath();
}

QString TempName(const QString& target) {
  const QFileInfo info(target);
  QByteArray base = QFile::encodeName(info.fileName());
  if (base.size() > MaxTempBaseBytes) base.truncate(MaxTempBaseBytes);
  const QString suffix =
      QString::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFull, 36);
  return info.absolutePath() + QChar('/') + QChar('.') + QFile::decodeName(base) +
         QChar('.') + suffix + QStringLiteral(".tmp");
}

long long SystemWrite(int fd, const char* data, long long size) {
  return ::write(fd, data, static_cast<size_t>(size));
}

int SystemSync(int fd) { return ::fsync(fd); }

}  // namespace

QString FolderReason() { return QStringLiteral("это папка"); }

QString NotRegularFileReason() { return QStringLiteral("это не обычный файл"); }

QString FileErrorReason(int err) {
  switch (err) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return QStringLiteral("нет места на диске");
    case EROFS:
      return QStringLiteral("файловая система открыта только для чтения");
    case EACCES:
    case EPERM:
      return QStringLiteral("нет прав на запись");
    case ENOENT:
    case ENOTDIR:
      return QStringLiteral("папка не существует");
    case ENAMETOOLONG:
      return QStringLiteral("слишком длинное имя файла");
    case EISDIR:
      return FolderReason();
    default:
      return QStringLiteral("системная ошибка %1: %2").arg(err).arg(qt_error_string(err));
  }
}

QString SaveFailureText(const QString& fileName, const QString& reason) {
  return MsgLines({QStringLiteral("Не удалось записать файл ") + fileName, reason});
}

bool SafeWriteFile(const QString& fileName, const QByteArray& data, QString* reason,
                   const SafeFileOps& ops) {
  auto fail = [&](const QString& why) {
    if (reason) *reason = why;
    return false;
  };
  if (fileName.isEmpty()) return fail(FileErrorReason(ENOENT));
  const QString target = ResolveTarget(fileName);
  const QByteArray targetPath = QFile::encodeName(target);

  // What is there now decides whether it may be replaced and with which
  // permission bits.
  struct stat old {};
  bool exists = false;
  if (::stat(targetPath.constData(), &old) == 0) {
    exists = true;
    if (S_ISDIR(old.st_mode)) return fail(FolderReason());
    if (!S_ISREG(old.st_mode)) return fail(NotRegularFileReason());
    // A read-only file is not replaced behind its owner's back, even where
    // its folder would allow the rename.
    if (::access(targetPath.constData(), W_OK) != 0) return fail(FileErrorReason(errno));
  } else if (errno != ENOENT) {
    return fail(FileErrorReason(errno));
  }

  QByteArray tempPath;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tempPath = QFile::encodeName(TempName(target));
    fd = ::open(tempPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return fail(FileErrorReason(errno));
  }
  if (fd < 0) return fail(FileErrorReason(EEXIST));

  // From here on every failure closes and removes the temporary file; the
  // error number is taken at the failing call, before the clean-up.
  auto abandon = [&](int err) {
    if (fd >= 0) ::close(fd);
    ::unlink(tempPath.constData());
    return fail(FileErrorReason(err));
  };
  if (exists && ::fchmod(fd, old.st_mode & 07777) != 0) return abandon(errno);

  const auto write = ops.write ? ops.write : SystemWrite;
  const auto sync = ops.sync ? ops.sync : SystemSync;
  const char* p = data.constData();
  long long left = data.size();
  while (left > 0) {
    errno = 0;
    const long long n = write(fd, p, left);
    if (n < 0) {
      const int err = errno;
      if (err == EINTR) continue;
      return abandon(err ? err : EIO);
    }
    // A write that takes nothing and reports nothing: the disk is full.
    if (n == 0) return abandon(ENOSPC);
    p += n;
    left -= n;
  }
  errno = 0;
  if (sync(fd) != 0) {
    const int err = errno;
    return abandon(err ? err : EIO);
  }
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return abandon(errno ? errno : EIO);
  // The folder is not flushed after the rename: a power cut then leaves
  // either the old file or the new one, both complete, and the settings
  // store renames once per key.
  if (::rename(tempPath.constData(), targetPath.constData()) != 0) return abandon(errno);
  return true;
}
