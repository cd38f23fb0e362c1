#pragma once
// Recovery files: the unsaved work, kept in the user's data folder so that
// an end by a signal, the end of the desktop session, a crash or a power cut
// loses at most a minute of it.
//
// A recovery file is one JSON document that wraps a results document:
//
//   { "format": "movarex-recovery", "recoveryOf": <results file or "">,
//     "savedAt": <UTC time, ISO 8601 with milliseconds>,
//     "document": <the results document, as RezToJson writes it> }
//
// so that the results-file reader and writer stay exactly as they are. Each
// running program writes a file of its own, named after its start time and
// process, and holds a lock file beside it (<name>.lock) while it runs; a
// file whose lock is held belongs to a running program and is not offered.

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "model/rezfile.h"

class Messages;
class QLockFile;
class QSocketNotifier;

inline constexpr char RecoveryFormatName[] = "movarex-recovery";
inline constexpr char RecoverySuffix[] = ".recovery";
// The most work, in seconds, that an edit may leave unwritten.
inline constexpr int RecoveryIntervalSeconds = 60;

// The folder of the recovery files: "recovery" in the user's data folder.
QString DefaultRecoveryDir();

// The wrapper document around the results document `document`.
QByteArray RecoveryToJson(const QString& recoveryOf, const QDateTime& savedAt,
                          const QByteArray& document);

// What a recovery file holds.
struct RecoveryContent {
  QString recoveryOf;  // the results file the work belongs to; empty: a new file
  QDateTime savedAt;   // UTC
  RezData data;
};

// Reads and checks a recovery document; on a fault returns false with
// `fault` set to a Russian description.
bool RecoveryFromJson(const QByteArray& text, RecoveryContent& out, QString& fault);
// Reads a recovery file; on failure `error` names the file and the fault.
bool LoadRecoveryFile(const QString& fileName, RecoveryContent& out, QString& error);

// Keeps the recovery file of the running program up to date with the model.
class RecoveryKeeper {
 public:
  using Clock = std::function<QDateTime()>;

  // `messages` reports a failed write of the edit path (once until a write
  // succeeds again); null: not reported.
  RecoveryKeeper(const Model& model, QString folder, Messages* messages = nullptr);
  // Leaves the file (it is the work of a program that did not end cleanly)
  // and releases its lock.
  ~RecoveryKeeper();
  RecoveryKeeper(const RecoveryKeeper&) = delete;
  RecoveryKeeper& operator=(const RecoveryKeeper&) = delete;

  // The clock of the interval and of "savedAt"; the system clock by default.
  void SetClock(Clock clock);

  // Called after every change of the model. Unsaved work is written when the
  // last write (or the moment the work was last saved) is more than
  // RecoveryIntervalSeconds old, or when the clock went back; saved work
  // removes the file.
  void ModelEdited();
  // The program ends without a clean end: unsaved work is written now, saved
  // work removes the file. False (with `error`) when the write failed.
  bool WriteNow(QString* error = nullptr);
  // A clean end, or the work was saved: the file goes.
  void Discard();

  // Takes over an offered recovery file, with its lock: the program's work
  // is now that file's.
  void Adopt(const QString& fileName, std::unique_ptr<QLockFile> lock);

  QString Folder() const { return folder_; }
  // The program's recovery file; it exists only while there is unsaved work.
  QString FileName() const { return fileName_; }
  QDateTime LastWrite() const { return lastWrite_; }

 private:
  bool write(QString& error);
  void ensureFileName();

  const Model& model_;
  QString folder_;
  Messages* messages_;
  Clock clock_;
  QString fileName_;
  std::unique_ptr<QLockFile> lock_;
  QDateTime lastWrite_;
  bool reported_ = false;
};

// A recovery file that may be offered.
struct RecoveryCandidate {
  QString fileName;
  QString recoveryOf;
  QDateTime savedAt;
  // Set when the file cannot be read: the message that names it.
  QString fault;
};

// The recovery files of `folder` that are newer than their results file (or
// have none), and those that cannot be read, newest first.
std::vector<RecoveryCandidate> RecoveryCandidates(const QString& folder);

// The question for one recovery file (lines joined by character 13).
QString RecoveryQuestionText(const RecoveryCandidate& c);

// Offers every candidate of the keeper's folder in turn: "Да" hands its
// content to `open` and the keeper adopts the file (no further ones are
// offered), "Нет" keeps it for the next start, "Удалить" removes it. A file
// that cannot be read is reported and kept. True when one was opened.
bool OfferRecoveryFiles(RecoveryKeeper& keeper, Messages& messages,
                        const std::function<void(RecoveryContent&&)>& open);

// Turns SIGTERM and SIGHUP into the signal `ending` in the event loop: the
// handler only writes a byte to a socket pair, a QSocketNotifier reads it.
// One per program.
class EndSignals : public QObject {
  Q_OBJECT
 public:
  explicit EndSignals(QObject* parent = nullptr);
  ~EndSignals() override;
  // False when the socket pair or the handlers could not be set up.
  bool IsActive() const { return notifier_ != nullptr; }

 Q_SIGNALS:
  void ending(int signalNumber);

 private:
  void readSignal();
  QSocketNotifier* notifier_ = nullptr;
};

