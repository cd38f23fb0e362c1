#include "app/filecommands.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/picture.h"
#include "core/messages.h"
#include "edit/edit.h"
#include "ui/dialogs.h"

TFileCommands::TFileCommands(Model& model, Messages& messages, Dialogs& dialogs, FileWindows windows)
    : model_(model), messages_(messages), dialogs_(dialogs), windows_(std::move(windows)) {}

QString TFileCommands::Filter() { return QStringLiteral("Файлы результатов работы|*.rez"); }

QString TFileCommands::UnsavedOpenText() {
  return MsgLines({QStringLiteral("Вы не записали результаты работы!"),
                   QStringLiteral("Отменить открытие файла?")});
}

QString TFileCommands::StartFolder() const {
  if (!lastFolder_.isEmpty() && QFileInfo(lastFolder_).isDir()) return lastFolder_;
  const QFileInfo prog(model_.ProgDir);
  if (!model_.ProgDir.isEmpty() && prog.isDir() && prog.isWritable()) return model_.ProgDir;
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void TFileCommands::rememberFolder(const QString& fileName) {
  lastFolder_ = QFileInfo(fileName).absolutePath();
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
  const QString name = !fileName.isEmpty()
                           ? fileName
                           : dialogs_.openFileName(parent, Filter(), StartFolder(), QStringLiteral("rez"));
  if (name.isEmpty()) return false;
  rememberFolder(name);
  RezData data;
  QString error;
  if (!LoadRezData(name, data, error)) {
    messages_.error(error);
    return false;
  }
  ApplyRezData(model_, std::move(data));
  model_.RezFileName = name;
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
    w->ClearShownMark();
    if (now == FlagATATG) {
      w->ClearSchemePicture();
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
  if (now == FlagATATG) w->ClearSchemePicture();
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
  QString error;
  if (!SaveRezData(model_, fileName, error, writeStep_)) {
    messages_.error(error);
    return false;
  }
  model_.RezFileName = fileName;
  Edit::MarkSaved(model_);
  if (windows_.updateCaptions) windows_.updateCaptions();
  return true;
}

bool TFileCommands::SaveRezFileAs() {
  QWidget* parent = windows_.dialogParent ? windows_.dialogParent() : nullptr;
  QString name = dialogs_.saveFileName(parent, Filter(), StartFolder(), QStringLiteral("rez"));
  if (name.isEmpty()) return false;
  if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".rez");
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
