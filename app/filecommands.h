#pragma once
// The file commands of the three main windows: "Открыть...", "Сохранить",
// "Сохранить как..." and the save of the end-of-program question, with the
// refresh of the windows after an open.
//
// The commands reach the windows only through the small interfaces below,
// which the shell fills in; tests give their own.

#include <QString>
#include <cstdint>
#include <functional>

#include "model/rezfile.h"

class Messages;
class Dialogs;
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
  virtual void ClearSchemePicture() = 0;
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
  void ClearSchemePicture() override { w_.ClearSchemePicture(); }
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
};

class TFileCommands {
 public:
  TFileCommands(Model& model, Messages& messages, Dialogs& dialogs, FileWindows windows);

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

  // The folder the dialogs start in: the last one used, else ProgDir when
  // it can be written, else the user's documents folder.
  QString StartFolder() const;

  // The write step of every save; tests make it fail.
  void SetWriteStep(RezWriteStep step) { writeStep_ = std::move(step); }

  static QString Filter();
  static QString UnsavedOpenText();

 private:
  void rememberFolder(const QString& fileName);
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
  QString lastFolder_;
};
