#pragma once
// The file commands of the three main windows: "Открыть...", "Сохранить",
// "Сохранить как..." and the save of the end-of-program question, with the
// refresh of the windows after an open.
//
// The commands reach the windows only through the small interfaces below,
// which the shell fills in; tests give their own.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "model/rezfile.h"

class Messages;
class Dialogs;
class IniStore;
class QLockFile;
class QMimeData;
class QWidget;

// The calling window of a command, with the codes of the after-open refresh.
enum class FileCaller : int { Hki = 1, Input = 2, Diagram = 3 };

// What the after-open refresh needs of the input window.
class InputRefresh {
 public:
  virtual ~InputRefresh() = default;
  virtual void UpdateCaption() = 0;
  // The impedance calculation with the window's edits and cells.
  virtual void Calculate() = 0;
  // The text of "Кт =" as typed.
  virtual QString KtText() const = 0;
  virtual void ShowKsz() = 0;
  virtual void ClearShownMark() = 0;
  // The one-time part of showing, at once.
  virtual void RunFirstShow() = 0;
  virtual void SetupElementPage() = 0;
  virtual void RefillLineSettings() = 0;
  virtual void RefillAtgSettings() = 0;
  virtual void PadLists() = 0;
  virtual void RefillCellTexts() = 0;
  virtual void RefillCoefficients() = 0;
};

// Forwards the refresh to a window class that has these routines.
template <class W>
class InputRefreshOf : public InputRefresh {
 public:
  explicit InputRefreshOf(W& w) : w_(w) {}
  void UpdateCaption() override { w_.UpdateCaption(); }
  void Calculate() override { w_.Calculate(); }
  QString KtText() const override { return w_.KtText(); }
  void ShowKsz() override { w_.ShowKsz(); }
  void ClearShownMark() override { w_.ClearShownMark(); }
  void RunFirstShow() override { w_.RunFirstShow(); }
  void SetupElementPage() override { w_.SetupElementPage(); }
  void RefillLineSettings() override { w_.RefillLineSettings(); }
  void RefillAtgSettings() override { w_.RefillAtgSettings(); }
  void PadLists() override { w_.PadLists(); }
  void RefillCellTexts() override { w_.RefillCellTexts(); }
  void RefillCoefficients() override { w_.RefillCoefficients(); }

 private:
  W& w_;
};

// The windows as the file commands see them; unset hooks do nothing.
struct FileWindows {
  // The characteristics window: its panel read back before a save of the
  // end-of-program question, its rebuild after an open.
  std::function<bool()> readHkiPanel;
  std::function<void()> refillHkiWindow;
  // Every window's caption after RezFileName changed.
  std::function<void()> updateCaptions;
  // The diagram window after an open from it: shown again, status cleared.
  std::function<void()> diagramOpened;
  // The outline construction of every stage.
  std::function<void()> calcGeometry;
  // The input window, null while there is none; creating makes it hidden.
  std::function<InputRefresh*()> input;
  std::function<InputRefresh*()> createInput;
  // Frees the input window (later, when the command runs inside it).
  std::function<void()> freeInput;
  // The input window closes (LastForm was set to 1): the characteristics
  // window is shown.
  std::function<void()> closeInput;
  // The parent of the dialogs.
  std::function<QWidget*()> dialogParent;
  // A save wrote the work to this file (the windows say so for a while).
  std::function<void(const QString&)> saved;
};

class TFileCommands {
 public:
  TFileCommands(Model& model, Messages& messages, Dialogs& dialogs, FileWindows windows);
  // Gives up the lock of the open file.
  ~TFileCommands();

  // "Открыть..." of a window: the unsaved-work question (the input window
  // asks it itself), the open, the
  // refresh of the windows. True when a file was opened. A `fileName` given
  // (the command line) is opened without the dialog.
  bool Open(FileCaller caller, const QString& fileName = QString());
  // "Сохранить" and "Сохранить как..." of a window whose own preparation
  // (panel read back, calculation) has run. True when the file was written.
  bool Save(FileCaller caller);
  bool SaveAs(FileCaller caller);
  // "Да" of the end-of-program question: the panel read back, then save as.
  // The program ends only on true.
  bool SaveOnClose();

  // Lets the user choose a file (unless `fileName` is given) and reads it
  // into the model; false when cancelled or refused (the model untouched).
  bool OpenRezFile(const QString& fileName = QString());
  bool SaveRezFile(const QString& fileName);
  bool SaveRezFileAs();
  void RefreshAfterOpen(FileCaller caller, std::uint8_t oldFlagAT);

  // The folder the dialogs start in: the last one used (kept in the
  // settings file, so also after a restart), else ProgDir when it can be
  // written, else the user's documents folder.
  QString StartFolder() const;

  // The settings file that keeps the recent files and the last folder
  // (section "Recent": "File1" newest to "File8", "Folder"); without one
  // they last as long as the program.
  void SetSettings(IniStore* ini) { ini_ = ini; }
  static constexpr int RecentMax = 8;
  // "Последние файлы": the files opened or saved last, newest first.
  QStringList RecentFiles() const;
  // True when `fileName` of the recent list still exists; otherwise it is
  // taken off the list, with a message.
  bool CheckRecent(const QString& fileName);
  // The next Open without a file name opens `fileName` instead of asking
  // the dialog: a recent or a dropped file goes through the window's own
  // "Открыть..." (its preparation and its unsaved-work question). An empty
  // name gives the dialog back.
  void SetNextFile(const QString& fileName) { nextFile_ = fileName; }

  // One file, one editor: the open results file is locked by a lock file
  // beside it (LockFileName) while this program has it open. A file that
  // another running program holds is opened read-only or not at all, a save
  // onto it is refused. A lock whose program has ended is taken over.
  static QString LockFileName(const QString& rezFileName);
  // True when the open file was opened read-only (another program has it).
  bool ReadOnly() const { return !readOnlyFile_.isEmpty(); }
  // The file this program holds locked; empty when none.
  const QString& LockedFile() const { return lockedFile_; }
  // The work is no longer that of a file opened here (recovered work): the
  // lock is given up, the read-only mark goes.
  void ReleaseFile();

  // The write step of every save; tests make it fail.
  void SetWriteStep(RezWriteStep step) { writeStep_ = std::move(step); }

  static QString Filter();
  static QString UnsavedOpenText();
  static QString MissingRecentText(const QString& fileName);
  // `holder`: who has the file, as LockHolder() tells it.
  static QString LockedOpenText(const QString& fileName, const QString& holder);
  static QString LockedSaveText(const QString& fileName, const QString& holder);
  static QString ReadOnlySaveText(const QString& fileName);
  static QString SavedStatusText(const QString& fileName);
  // The results file a drag brings: one local *.rez file; empty otherwise.
  static QString DroppedRezFile(const QMimeData* mime);

 private:
  void rememberFolder(const QString& fileName);
  void addRecent(const QString& fileName);
  void writeRecent(const QStringList& files);
  QString storedFolder() const;
  // The lock of `fileName` for this program. Taken: in `lock`; Busy:
  // another running program has it (`holder` says which); Unavailable: its
  // folder takes no lock file (a read-only medium), the file goes unlocked.
  enum class LockState { Taken, Busy, Unavailable };
  static LockState takeLock(const QString& fileName, std::unique_ptr<QLockFile>& lock,
                            QString* holder);
  bool holdsLock(const QString& fileName) const;
  bool isReadOnlyFile(const QString& fileName) const;
  // Refuses (with its message) a save onto a file opened read-only or held
  // by another program.
  bool saveRefused(const QString& fileName);
  void keepLock(const QString& fileName, std::unique_ptr<QLockFile> lock);
  // The list-wide settings that creating or setting up an input window
  // resets (and FlagShZam, which its creation reads from the settings), kept
  // across it so that the file's values stay.
  struct KeptSettings {
    std::uint8_t FlagNagrVid, FlagNapr, FlagStorona, FlagTT, FlagTN, FlagSum, FlagShZam;
    float Ksz, Kt, KtEntered, Xv, Xs;
  };
  KeptSettings keep() const;
  void restore(const KeptSettings& kept);
  void refillElement(InputRefresh& w);

  Model& model_;
  Messages& messages_;
  Dialogs& dialogs_;
  FileWindows windows_;
  RezWriteStep writeStep_;
  IniStore* ini_ = nullptr;
  QString lastFolder_;
  QStringList recent_;  // without a settings file
  QString nextFile_;
  std::unique_ptr<QLockFile> lock_;
  QString lockedFile_;
  QString readOnlyFile_;
};
