/*
 * Keeps unsaved work in a wrapped JSON file that a later start can offer back, and turns end
 * signals into an event-loop signal. Edits reach the keeper through ModelEdited, which writes the
 * model once the interval has passed. At a later start OfferRecoveryFiles goes through the folder,
 * asks about the files no running program holds, and lets the keeper take over the one accepted.
 * The lock beside a file is what tells live work from leftovers. EndSignals stands apart: its
 * handler and its reader share only the descriptor pair g_signalFds.
 */
#include "app/recovery.h"

#include "core/safefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/messages.h"

namespace {

// Recovery files are a few megabytes at most, as results files are.
constexpr qint64 MaxRecoverySize = 256LL * 1024 * 1024;

QString LockName(const QString& fileName) { return fileName + QStringLiteral(".lock"); }

// A lock on a recovery file. A lock is stale only when the program that took
// it is gone, never by its age: a program may run for days.
std::unique_ptr<QLockFile> TryLock(const QString& fileName) {
  auto lock = std::make_unique<QLockFile>(LockName(fileName));
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0)) return nullptr;
  return lock;
}

// QJsonDocument takes only an array or object at its root, so the string is quoted inside a
// one-element array and the brackets are cut off: ["a\"b"] becomes "a\"b".
QString JsonString(const QString& s) {
  QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(a.mid(1, a.size() - 2));
}

QString SavedAtText(const QDateTime& t) { return t.toUTC().toString(Qt::ISODateWithMs); }

}  // namespace

// The fallback applies when Qt names no application data folder; the program's own subfolder is
// then added by hand.
QString DefaultRecoveryDir() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (base.isEmpty())
    base = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
               .filePath(QStringLiteral("movarex"));
  return QDir(base).filePath(QStringLiteral("recovery"));
}

QByteArray RecoveryToJson(const QString& recoveryOf, const QDateTime& savedAt,
                          const QByteArray& document) {
  // The results document goes in as written, byte for byte.
  QByteArray out;
  out += "{\n\"format\": \"";
  out += RecoveryFormatName;
  out += "\",\n\"recoveryOf\": ";
  out += JsonString(recoveryOf).toUtf8();
  out += ",\n\"savedAt\": ";
  out += JsonString(SavedAtText(savedAt)).toUtf8();
  out += ",\n\"document\": ";
  out += document;
  out += "\n}\n";
  return out;
}

bool RecoveryFromJson(const QByteArray& text, RecoveryContent& out, QString& fault) {
  QJsonParseError parse{};
  const QJsonDocument doc = QJsonDocument::fromJson(text, &parse);
  if (parse.error != QJsonParseError::NoError) {
    fault = QStringLiteral("текст JSON нарушен в позиции %1").arg(parse.offset);
    return false;
  }
  // For a root that is an array, object() gives an empty object, so the format test below fails as
  // well and nothing is read from it.
  const QJsonObject root = doc.object();
  if (!doc.isObject() || root.value(QLatin1String("format")).toString() != QLatin1String(RecoveryFormatName)) {
    fault = QStringLiteral("нет описания формата \"%1\"").arg(QLatin1String(RecoveryFormatName));
    return false;
  }
  const QJsonValue of = root.value(QLatin1String("recoveryOf"));
  if (!of.isString()) {
    fault = QStringLiteral("recoveryOf: нет имени файла результатов");
    return false;
  }
  const QDateTime savedAt =
      QDateTime::fromString(root.value(QLatin1String("savedAt")).toString(), Qt::ISODateWithMs);
  if (!savedAt.isValid()) {
    fault = QStringLiteral("savedAt: недопустимое время записи");
    return false;
  }
  const QJsonValue document = root.value(QLatin1String("document"));
  if (!document.isObject()) {
    fault = QStringLiteral("document: нет документа результатов");
    return false;
  }
  // Qt writes every number as the shortest text of its double, and a float
  // widened to a double reads back as the same float.
  QString inner;
  // The nested object is turned back into text because RezFromJson reads bytes; its fault gets a
  // prefix that places it inside the wrapper.
  if (!RezFromJson(QJsonDocument(document.toObject()).toJson(QJsonDocument::Compact), out.data, inner)) {
    fault = QStringLiteral("document: ") + inner;
    return false;
  }
  out.recoveryOf = of.toString();
  out.savedAt = savedAt.toUTC();
  return true;
}

bool LoadRecoveryFile(const QString& fileName, RecoveryContent& out, QString& error) {
  auto failure = [&](const QString& reason) {
    error = MsgLines({QStringLiteral("Не удалось прочитать файл восстановления ") + fileName, reason});
    return false;
  };
  QFile file(fileName);
  // Tested before opening, because opening a named pipe for reading can block until a writer
  // appears.
  if (!QFileInfo(fileName).isFile()) return failure(NotRegularFileReason());
  if (!file.open(QIODevice::ReadOnly)) return failure(file.errorString());
  // The size is checked before readAll() so that an oversized file is not pulled into memory.
  if (file.size() > MaxRecoverySize) return failure(QStringLiteral("файл слишком велик"));
  QString fault;
  if (!RecoveryFromJson(file.readAll(), out, fault)) return failure(fault);
  return true;
}

// ---- The keeper -------------------------------------------------------------

RecoveryKeeper::RecoveryKeeper(const Model& model, QString folder, Messages* messages)
    : model_(model),
      folder_(std::move(folder)),
      messages_(messages),
      clock_([] { return QDateTime::currentDateTimeUtc(); }) {
  // Counting from construction, the first edits of a run are not written until the interval has
  // passed.
  lastWrite_ = clock_();
}

// Defined here, where QLockFile is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
RecoveryKeeper::~RecoveryKeeper() = default;

void RecoveryKeeper::SetClock(Clock clock) {
  clock_ = std::move(clock);
  // The interval counts on the new clock.
  lastWrite_ = clock_();
}

// The name is fixed at the first write and kept afterwards, so later writes replace the same file.
// The process number separates programs that write in the same millisecond: process 4321 gives a
// name ending in "-4321.recovery".
void RecoveryKeeper::ensureFileName() {
  if (!fileName_.isEmpty()) return;
  const QString stamp = clock_().toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
  fileName_ = QDir(folder_).filePath(stamp + QLatin1Char('-') +
                                     QString::number(QCoreApplication::applicationPid()) +
                                     QLatin1String(RecoverySuffix));
}

bool RecoveryKeeper::write(QString& error) {
  ensureFileName();
  const QDateTime now = clock_();
  auto failure = [&](const QString& reason) {
    error = MsgLines({QStringLiteral("Не удалось записать файл восстановления ") + fileName_, reason});
    return false;
  };
  // The folder must exist before TryLock, since the lock file is created in it too.
  if (!QDir().mkpath(folder_)) return failure(QStringLiteral("Не удалось создать папку ") + folder_);
  // The lock tells another program started meanwhile that this work is not
  // left over; without it the work is still worth writing.
  if (!lock_) lock_ = TryLock(fileName_);
  QString reason;
  if (!SafeWriteFile(fileName_, RecoveryToJson(model_.RezFileName, now, RezToJson(model_)), &reason))
    return failure(reason);
  // Moved on only after success, so a failed write leaves the interval expired and the next edit
  // tries again.
  lastWrite_ = now;
  return true;
}

void RecoveryKeeper::ModelEdited() {
  const QDateTime now = clock_();
  if (!model_.FlagModified) {
    Discard();
    lastWrite_ = now;
    return;
  }
  const qint64 age = lastWrite_.msecsTo(now);
  // Exactly 60000 ms still waits and 60001 ms writes. A negative age means the clock went back;
  // waiting for it to catch up could leave work unwritten far longer than the interval.
  if (age >= 0 && age <= qint64(RecoveryIntervalSeconds) * 1000) return;
  QString error;
  if (write(error)) {
    reported_ = false;
  } else if (messages_ && !reported_) {
    // Once until a write succeeds again: the next edits would repeat it.
    reported_ = true;
    messages_->warning(error);
  }
}

// Ignores the interval and shows no message; the caller gets the reason through `error`, which may
// be null.
bool RecoveryKeeper::WriteNow(QString* error) {
  if (!model_.FlagModified) {
    Discard();
    return true;
  }
  QString e;
  const bool ok = write(e);
  if (!ok && error) *error = e;
  return ok;
}

// The name and the lock are kept, so work that becomes unsaved again goes into the same file under
// the same lock.
void RecoveryKeeper::Discard() {
  if (!fileName_.isEmpty() && QFileInfo::exists(fileName_)) QFile::remove(fileName_);
}

// The keeper's previous file is removed first, while fileName_ still names it; replacing lock_
// then releases the previous lock. The interval starts afresh because the adopted file already
// holds this work.
void RecoveryKeeper::Adopt(const QString& fileName, std::unique_ptr<QLockFile> lock) {
  Discard();
  fileName_ = fileName;
  lock_ = std::move(lock);
  lastWrite_ = clock_();
}

// ---- Offering ---------------------------------------------------------------

std::vector<RecoveryCandidate> RecoveryCandidates(const QString& folder) {
  std::vector<RecoveryCandidate> out;
  const QFileInfoList files =
      QDir(folder).entryInfoList({QStringLiteral("*") + QLatin1String(RecoverySuffix)}, QDir::Files);
  for (const QFileInfo& f : files) {
    RecoveryCandidate c;
    c.fileName = f.absoluteFilePath();
    RecoveryContent content;
    QString error;
    if (LoadRecoveryFile(c.fileName, content, error)) {
      c.recoveryOf = content.recoveryOf;
      c.savedAt = content.savedAt;
      // Work saved to its file later than this is not offered.
      const QFileInfo rez(c.recoveryOf);
      // Equal times count as saved. A results file that no longer exists does not hide the
      // candidate, as the recovery file may be the only copy left.
      if (!c.recoveryOf.isEmpty() && rez.exists() && rez.lastModified().toUTC() >= c.savedAt) continue;
    } else {
      c.fault = error;
      // The time inside an unreadable file is unknown, so its modification time gives it a place
      // in the order.
      c.savedAt = f.lastModified().toUTC();
    }
    out.push_back(std::move(c));
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const RecoveryCandidate& a, const RecoveryCandidate& b) { return a.savedAt > b.savedAt; });
  return out;
}

QString RecoveryQuestionText(const RecoveryCandidate& c) {
  QStringList lines{QStringLiteral("Восстановить несохраненную работу от ") +
                    c.savedAt.toLocalTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")) +
                    QLatin1Char('?')};
  if (!c.recoveryOf.isEmpty()) lines << QStringLiteral("Файл результатов: ") + c.recoveryOf;
  return MsgLines(lines);
}

bool OfferRecoveryFiles(RecoveryKeeper& keeper, Messages& messages,
                        const std::function<void(RecoveryContent&&)>& open) {
  for (const RecoveryCandidate& c : RecoveryCandidates(keeper.Folder())) {
    if (c.fileName == keeper.FileName()) continue;
    // Held: the work of a program that is still running.
    std::unique_ptr<QLockFile> lock = TryLock(c.fileName);
    if (!lock) continue;
    // Checked after the lock, so a file held by a running program is not reported as faulty.
    if (!c.fault.isEmpty()) {
      messages.error(c.fault);
      continue;
    }
    const MsgButton answer = messages.confirm(RecoveryQuestionText(c), MsgYes | MsgNo | MsgDelete);
    if (answer == MsgDelete) {
      QFile::remove(c.fileName);
      continue;
    }
    if (answer != MsgYes) continue;
    RecoveryContent content;
    QString error;
    // Read again because the candidate carries only the file's description, not its data, and the
    // file may have changed while the question was open.
    if (!LoadRecoveryFile(c.fileName, content, error)) {
      messages.error(error);
      continue;
    }
    open(std::move(content));
    // Moving the lock into the keeper leaves no moment at which the opened file is unlocked.
    keeper.Adopt(c.fileName, std::move(lock));
    return true;
  }
  return false;
}

// ---- Signals ----------------------------------------------------------------

namespace {

int g_signalFds[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls such as write() are allowed. errno is
// restored because the interrupted code may be about to test it.
extern "C" void OnEndSignal(int signalNumber) {
  const int saved = errno;
  const char byte = static_cast<char>(signalNumber);
  // Non-blocking: a full pipe already holds an end request.
  [[maybe_unused]] const ssize_t n = ::write(g_signalFds[0], &byte, 1);
  errno = saved;
}

constexpr int kEndSignals[] = {SIGTERM, SIGHUP};

}  // namespace

EndSignals::EndSignals(QObject* parent) : QObject(parent) {
  // A second object leaves the first one's descriptors and handlers alone; its notifier_ stays
  // null, so it is inactive and its destructor does nothing.
  if (g_signalFds[0] != -1) return;  // one per program
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalFds) != 0) {
    g_signalFds[0] = g_signalFds[1] = -1;
    return;
  }
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls that can be restarted resume instead of failing with EINTR in code
  // that does not expect it.
  action.sa_flags = SA_RESTART;
  for (int s : kEndSignals) ::sigaction(s, &action, nullptr);
  notifier_ = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &EndSignals::readSignal);
}

EndSignals::~EndSignals() {
  if (!notifier_) return;
  // The order matters: default handling returns before the sockets close, so the handler cannot
  // write to a closed or reused descriptor, and the notifier goes before the descriptor it
  // watches.
  for (int s : kEndSignals) ::signal(s, SIG_DFL);
  delete notifier_;
  ::close(g_signalFds[0]);
  ::close(g_signalFds[1]);
  g_signalFds[0] = g_signalFds[1] = -1;
}

// Empties the socket until read() finds nothing more, then emits once. Signals that arrived
// together merge into the latest: bytes 1 and 15 give a single ending(15).
void EndSignals::readSignal() {
  char bytes[16];
  int last = 0;
  for (;;) {
    const ssize_t n = ::read(g_signalFds[1], bytes, sizeof bytes);
    if (n <= 0) break;
    // The last byte of each block is the newest in it, so after the loop `last` holds the newest
    // signal; 0 means nothing was read.
    last = static_cast<unsigned char>(bytes[n - 1]);
  }
  if (last != 0) Q_EMIT ending(last);
}

