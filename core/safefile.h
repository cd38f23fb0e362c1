#pragma once
// Writing a whole file so that no failure loses anything: the bytes go into a
// temporary file beside the target, every write, the flush to the disk and
// the close are checked, and only then is the temporary file renamed over the
// target. On any failure the temporary file is removed and an old file stays
// byte for byte as it was.
//
// The writer calls the system directly (no user-space buffer in between):
// with a buffered device a small file is written only by the flush inside the
// commit, and QSaveFile::commit() of Qt 6.4 can report success after that
// flush failed, so a nearly full disk left an empty file behind.

#include <QByteArray>
#include <QString>
#include <functional>

// The calls made on the descriptor of the temporary file, with the meaning of
// write(2) and fsync(2): a negative result with errno set is a failure. An
// empty function is the system call itself. Tests replace one to fail as a
// full disk does: at a write, or only when the data reach the disk.
struct SafeFileOps {
  std::function<long long(int fd, const char* data, long long size)> write;
  std::function<int(int fd)> sync;
};

// The Russian reason for the system error number `err` (errno), without the
// file name: full disk, read-only file system, no permission, missing folder,
// name too long; any other error as the system's own text after a Russian
// lead-in.
QString FileErrorReason(int err);

// The reasons for a target that is not a regular file; the reader of results
// files refuses such a name with the same words.
QString FolderReason();
QString NotRegularFileReason();

// Writes `data` to `fileName` as described above. A symbolic link to a
// regular file is followed (the link stays, its target gets the data); a
// target that is a folder, a device, a pipe or a link to one is refused
// without being touched, as is an existing file without write permission.
// An existing file keeps its permission bits. On failure returns false with
// `reason` (when given) set to the Russian reason, without the file name.
bool SafeWriteFile(const QString& fileName, const QByteArray& data, QString* reason = nullptr,
                   const SafeFileOps& ops = {});

// "Не удалось записать файл <name>" and the reason on the next line
// (character 13 between them), the message of a failed save.
QString SaveFailureText(const QString& fileName, const QString& reason);
