#include "app/filecommands.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMimeData>
#include <QStandardPaths>
#include <QUrl>

#include "app/picture.h"
#include "core/messages.h"
#include "edit/edit.h"
#include "settings/inistore.h"
#include "ui/dialogs.h"

namespace {

const QString kRecent = QStringLiteral("Recent");

QString RecentKey(int i) { return QStringLiteral("File") + QString::number(i + 1); }

// The name a file is known by in the recent list and in the lock: absolute
// and cleaned; links resolved where the file (or its folder) exists, so
// that two ways to one file share one lock.
QString CanonicalName(const QString& fileName) {
  const QFileInfo fi(fileName);
  const QString canonical = fi.canonicalFilePath();
  if (!canonical.isEmpty()) return canonical;
  const QString folder = QFileInfo(fi.absolutePath()).canonicalFilePath();
  return folder.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : QDir(folder).filePath(fi.fileName());
}

// A name the settings file can keep on one line of its own.
bool Storable(const QString& fileName) {
  return !fileName.isEmpty() && fileName.size() <= 2047 && !fileName.contains(QChar('\n')) &&
         !fileName.contains(QChar('\r'));
}

}  // namespace

TFileCommands::TFileCommands(Model& model, Messages& messages, Dialogs& dialogs, FileWindows windows)
    : model_(model), messages_(messages), dialogs_(dialogs), windows_(std::move(windows)) {}

TFileCommands::~TFileCommands() = default;

QString TFileCommands::Filter() { return QStringLiteral("Файлы результатов работы|*.rez"); }

QString TFileCommands::UnsavedOpenText() {
  return MsgLines({QStringLiteral("Вы не записали результаты работы!"),
                   QStringLiteral("Отменить открытие файла?")});
}

QString TFileCommands::MissingRecentText(const QString& fileName) {
  return MsgLines({QStringLiteral("Файл"), QDir::toNativeSeparators(fileName),
                   QStringLiteral("не найден. Он убран из списка последних файлов.")});
}

QString TFileCommands::LockedOpenText(const QString& fileName, const QString& holder) {
  return MsgLines({QStringLiteral("Файл"), QDir::toNativeSeparators(fileName),
                   QStringLiteral("уже открыт в другой копии программы") + holder + QChar('.'),
                   QStringLiteral("Открыть его только для чтения?")});
}

QString TFileCommands::LockedSaveText(const QString& fileName, const QString& holder) {
  return MsgLines({QStringLiteral("Файл"), QDir::toNativeSeparators(fileName),
                   QStringLiteral("открыт в другой копии программы") + holder + QChar('.'),
                   QStringLiteral("Записать поверх него нельзя: сохраните работу под другим именем.")});
}

QString TFileCommands::ReadOnlySaveText(const QString& fileName) {
  return MsgLines({QStringLiteral("Файл"), QDir::toNativeSeparators(fileName),
                   QStringLiteral("открыт только для чтения: его редактирует другая копия программы."),
                   QStringLiteral("Сохраните работу под другим именем (\"Сохранить как...\").")});
}

QString TFileCommands::SavedStatusText(const QString& fileName) {
  return QStringLiteral("Сохранено: ") + QFileInfo(fileName).fileName();
}

QString TFileCommands::DroppedRezFile(const QMimeData* mime) {
  if (!mime || !mime->hasUrls()) return QString();
  const QList<QUrl> urls = mime->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return QString();
  const QFileInfo fi(urls.front().toLocalFile());
  if (!fi.isFile() || fi.suffix().compare(QStringLiteral("rez"), Qt::CaseInsensitive) != 0)
    return QString();
  return fi.absoluteFilePath();
}

QString TFileCommands::StartFolder() const {
  const QString last = storedFolder();
  if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
  const QFileInfo prog(model_.ProgDir);
  if (!model_.ProgDir.isEmpty() && prog.isDir() && prog.isWritable()) return model_.ProgDir;
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString TFileCommands::storedFolder() const {
  return ini_ ? ini_->IniReadString(kRecent, QStringLiteral("Folder"), QString()) : lastFolder_;
}

void TFileCommands::rememberFolder(const QString& fileName) {
  const QString folder = QFileInfo(fileName).absolutePath();
  lastFolder_ = folder;
  if (ini_ && Storable(folder) && storedFolder() != folder)
    ini_->IniWriteString(kRecent, QStringLiteral("Folder"), folder);
}

// ---- Recent files -------------------------------------------------------------

QStringList TFileCommands::RecentFiles() const {
  if (!ini_) return recent_;
  QStringList files;
  for (int i = 0; i < RecentMax; ++i) {
    const QString name = ini_->IniReadString(kRecent, RecentKey(i), QString());
    if (!name.isEmpty() && !files.contains(name)) files << name;
  }
  return files;
}

void TFileCommands::writeRecent(const QStringList& files) {
  if (!ini_) {
    recent_ = files;
    return;
  }
  // Only the keys that change are written; the first failed write is
  // reported and ends the update.
  for (int i = 0; i < RecentMax; ++i) {
    const QString value = i < files.size() ? files[i] : QString();
    if (ini_->IniReadString(kRecent, RecentKey(i), QString()) == value) continue;
    if (!ini_->IniWriteString(kRecent, RecentKey(i), value)) return;
  }
}

void TFileCommands::addRecent(const QString& fileName) {
  const QString name = CanonicalName(fileName);
  if (!Storable(name)) return;
  QStringList files = RecentFiles();
  files.removeAll(name);
  files.prepend(name);
  while (files.size() > RecentMax) files.removeLast();
  writeRecent(files);
}

bool TFileCommands::CheckRecent(const QString& fileName) {
  if (QFileInfo(fileName).isFile()) return true;
  QStringList files = RecentFiles();
  files.removeAll(fileName);
  writeRecent(files);
  messages_.warning(MissingRecentText(fileName));
  return false;
}

// ---- Lock of the open file ------------------------------------------------------

QString TFileCommands::LockFileName(const QString& rezFileName) {
  const QFileInfo fi(CanonicalName(rezFileName));
  return QDir(fi.path()).filePath(QChar('.') + fi.fileName() + QStringLiteral(".lock"));
}

TFileCommands::LockState TFileCommands::takeLock(const QString& fileName,
                                                 std::unique_ptr<QLockFile>& lock,
                                                 QString* holder) {
  auto l = std::make_unique<QLockFile>(LockFileName(fileName));
  // Held for as long as the file is open: never stale by age, only when
  // its program has ended.
  l->setStaleLockTime(0);
  if (l->tryLock(0)) {
    lock = std::move(l);
    return LockState::Taken;
  }
  if (l->error() != QLockFile::LockFailedError) return LockState::Unavailable;
  qint64 pid = 0;
  QString host, app;
  if (holder && l->getLockInfo(&pid, &host, &app))
    *holder = QStringLiteral(" (процесс ") + QString::number(pid) +
              (host.isEmpty() ? QString() : QStringLiteral(", компьютер ") + host) + QChar(')');
  return LockState::Busy;
}

bool TFileCommands::holdsLock(const QString& fileName) const {
  return lock_ && CanonicalName(fileName) == CanonicalName(lockedFile_);
}

bool TFileCommands::isReadOnlyFile(const QString& fileName) const {
  return !readOnlyFile_.isEmpty() && CanonicalName(fileName) == CanonicalName(readOnlyFile_);
}

void TFileCommands::keepLock(const QString& fileName, std::unique_ptr<QLockFile> lock) {
  if (holdsLock(fileName)) return;  // held already
  lock_ = std::move(lock);
  lockedFile_ = lock_ ? fileName : QString();
}

void TFileCommands::ReleaseFile() {
  lock_.reset();
  lockedFile_.clear();
  readOnlyFile_.clear();
  model_.RezReadOnly = false;
}

bool TFileCommands::saveRefused(const QString& fileName) {
  if (isReadOnlyFile(fileName)) {
    messages_.error(ReadOnlySaveText(fileName));
    return true;
  }
  if (holdsLock(fileName)) return false;
  std::unique_ptr<QLockFile> probe;
  QString holder;
  if (takeLock(fileName, probe, &holder) == LockState::Busy) {
    messages_.error(LockedSaveText(fileName, holder));
    return true;
  }
  return false;
}

// ---- Open -------------------------------------------------------------------

bool TFileCommands::Open(FileCaller caller, const QString& fileName) {
  if (caller != FileCaller::Input && model_.FlagAT == FlagATNone && windows_.input && windows_.input() &&
      windows_.freeInput)
    windows_.freeInput();
  const std::uint8_t old = model_.FlagAT;
  // The input window asks this itself before it hands the command on.
  if (caller != FileCaller::Input && model_.FlagModified &&
      messages_.show(MsgKind::Warning, UnsavedOpenText(), MsgYes | MsgNo) != MsgNo)
    return false;
  if (!OpenRezFile(fileName)) return false;

  // The outlines are not in the file: the construction builds them when a
  // window needs them (switching from the characteristics window, the
  // refresh below, the diagram).
  switch (caller) {
    case FileCaller::Hki:
      if (windows_.refillHkiWindow) windows_.refillHkiWindow();
      RefreshAfterOpen(caller, old);
      break;
    case FileCaller::Input:
      if (windows_.updateCaptions) windows_.updateCaptions();
      if (windows_.refillHkiWindow) windows_.refillHkiWindow();
      RefreshAfterOpen(caller, old);
      break;
    case FileCaller::Diagram:
      if (windows_.refillHkiWindow) windows_.refillHkiWindow();
      RefreshAfterOpen(caller, old);
      if (windows_.calcGeometry) windows_.calcGeometry();
      if (model_.FlagAT != FlagATNone && windows_.input)
        if (InputRefresh* w = windows_.input()) w->Calculate();
      if (windows_.diagramOpened) windows_.diagramOpened();
      break;
  }
  // The work is the file's: nothing to undo, nothing unsaved (rebuilding the
  // windows marked it as changed).
  Edit::Reset(model_);
  if (windows_.updateCaptions) windows_.updateCaptions();
  return true;
}

bool TFileCommands::OpenRezFile(const QString& fileName) {
  QWidget* parent = windows_.dialogParent ? windows_.dialogParent() : nullptr;
  QString name = fileName;
  if (name.isEmpty()) std::swap(name, nextFile_);
  if (name.isEmpty())
    name = dialogs_.openFileName(parent, Filter(), StartFolder(), QStringLiteral("rez"));
  if (name.isEmpty()) return false;
  rememberFolder(name);
  // The file's lock first: a file another program has open is opened
  // read-only or not at all. The lock of the file open so far is given up
  // only when the new one is read.
  std::unique_ptr<QLockFile> lock;
  bool readOnly = false;
  if (!holdsLock(name)) {
    QString holder;
    if (takeLock(name, lock, &holder) == LockState::Busy) {
      if (messages_.show(MsgKind::Warning, LockedOpenText(name, holder), MsgReadOnly | MsgCancel) !=
          MsgReadOnly)
        return false;
      readOnly = true;
    }
  }
  RezData data;
  QString error;
  if (!LoadRezData(name, data, error)) {
    messages_.error(error);
    return false;
  }
  ApplyRezData(model_, std::move(data));
  model_.RezFileName = name;
  if (readOnly) {
    lock_.reset();
    lockedFile_.clear();
  } else {
    keepLock(name, std::move(lock));
  }
  readOnlyFile_ = readOnly ? name : QString();
  model_.RezReadOnly = readOnly;
  addRecent(name);
  return true;
}

TFileCommands::KeptSettings TFileCommands::keep() const {
  const ZamerLists& l = model_.Zameri;
  return {l.FlagNagrVid, l.FlagNapr, l.FlagStorona, l.FlagTT, l.FlagTN, l.FlagSum, l.FlagShZam,
          l.Ksz,         l.Kt,       l.KtEntered,   l.Xv,     l.Xs};
}

void TFileCommands::restore(const KeptSettings& k) {
  ZamerLists& l = model_.Zameri;
  l.FlagNagrVid = k.FlagNagrVid, l.FlagNapr = k.FlagNapr, l.FlagStorona = k.FlagStorona;
  l.FlagTT = k.FlagTT, l.FlagTN = k.FlagTN, l.FlagSum = k.FlagSum, l.FlagShZam = k.FlagShZam;
  l.Ksz = k.Ksz, l.Kt = k.Kt, l.KtEntered = k.KtEntered, l.Xv = k.Xv, l.Xs = k.Xs;
}

// The settings of the page in use, then the table sizes, the cell texts and
// the coefficients.
void TFileCommands::refillElement(InputRefresh& w) {
  if (model_.FlagAT == FlagATATG)
    w.RefillAtgSettings();
  else
    w.RefillLineSettings();
  w.PadLists();
  w.RefillCellTexts();
  w.RefillCoefficients();
}

void TFileCommands::RefreshAfterOpen(FileCaller caller, std::uint8_t old) {
  const std::uint8_t now = model_.FlagAT;
  InputRefresh* w = windows_.input ? windows_.input() : nullptr;
  if (now == FlagATNone) {
    if (old == FlagATNone && !w) return;
    // The file brings no element: the input window goes.
    if (caller == FileCaller::Input) {
      model_.SetLastForm(MainForm::Hki);
      if (windows_.closeInput) windows_.closeInput();
    }
    if (windows_.freeInput) windows_.freeInput();
    return;
  }
  if (!w) {
    // No input window so far: made hidden, keeping what its creation resets.
    const KeptSettings kept = keep();
    w = windows_.createInput ? windows_.createInput() : nullptr;
    restore(kept);
    if (!w) return;
    w->ShowKsz();
    refillElement(*w);
    return;
  }
  if (now == old) {
    w->ShowKsz();
    w->PadLists();
    // The cleared mark makes the next show draw the scheme picture from
    // white for the flags of the opened model.
    w->ClearShownMark();
    if (now == FlagATATG) {
      w->RefillAtgSettings();
    } else {
      w->RefillLineSettings();
    }
    if (caller == FileCaller::Input) {
      if (windows_.calcGeometry) windows_.calcGeometry();
      w->RunFirstShow();
    }
    w->RefillCellTexts();
    w->RefillCoefficients();
    return;
  }
  // The element changed: the pages are prepared for the new one.
  w->ClearShownMark();
  if (caller == FileCaller::Input) {
    model_.SetLastForm(MainForm::Hki);
    if (windows_.closeInput) windows_.closeInput();
  }
  w->ShowKsz();
  const KeptSettings kept = keep();
  w->SetupElementPage();
  restore(kept);
  refillElement(*w);
}

// ---- Save -------------------------------------------------------------------

bool TFileCommands::SaveRezFile(const QString& fileName) {
  // The ratio the engineer typed, from its edit: the model may hold the
  // working reciprocal of the last calculation.
  if (model_.FlagAT == FlagATATG && windows_.input)
    if (InputRefresh* w = windows_.input()) {
      const ParsedFloat kt = ParseFloatText(w->KtText());
      model_.Zameri.KtEntered = kt.status == ParseStatus::Ok ? kt.value : EmptyValue;
    }
  if (saveRefused(fileName)) return false;
  std::unique_ptr<QLockFile> lock;
  if (!holdsLock(fileName)) {
    QString holder;
    // Taken after the check above, unless another program took it meanwhile.
    if (takeLock(fileName, lock, &holder) == LockState::Busy) {
      messages_.error(LockedSaveText(fileName, holder));
      return false;
    }
  }
  QString error;
  if (!SaveRezData(model_, fileName, error, writeStep_)) {
    messages_.error(error);
    return false;
  }
  keepLock(fileName, std::move(lock));
  readOnlyFile_.clear();
  model_.RezReadOnly = false;
  addRecent(fileName);
  model_.RezFileName = fileName;
  Edit::MarkSaved(model_);
  if (windows_.updateCaptions) windows_.updateCaptions();
  if (windows_.saved) windows_.saved(fileName);
  return true;
}

bool TFileCommands::SaveRezFileAs() {
  QWidget* parent = windows_.dialogParent ? windows_.dialogParent() : nullptr;
  // The dialog starts with the current file's name, in the last folder used.
  const QString start = model_.RezFileName.isEmpty()
                            ? StartFolder()
                            : QDir(StartFolder()).filePath(QFileInfo(model_.RezFileName).fileName());
  QString name = dialogs_.saveFileName(parent, Filter(), start, QStringLiteral("rez"));
  if (name.isEmpty()) return false;
  if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".rez");
  // No question about a file that cannot be written over.
  if (saveRefused(name)) return false;
  // The dialog leaves the overwrite question to the program.
  if (QFileInfo::exists(name) &&
      messages_.show(MsgKind::Warning, PictureOverwriteText(name), MsgYes | MsgNo) != MsgYes)
    return false;
  if (!SaveRezFile(name)) return false;
  // Only a folder the work went to is worth starting in again: a folder the
  // save failed in may be one no file dialog should list (a system folder
  // whose entries block when read).
  rememberFolder(name);
  return true;
}

bool TFileCommands::Save(FileCaller) {
  if (!model_.RezFileName.isEmpty()) return SaveRezFile(model_.RezFileName);
  return SaveRezFileAs();
}

bool TFileCommands::SaveAs(FileCaller) { return SaveRezFileAs(); }

bool TFileCommands::SaveOnClose() {
  // Values typed into the panel but not yet read back belong to the work.
  if (windows_.readHkiPanel && !windows_.readHkiPanel()) return false;
  return SaveRezFileAs();
}
