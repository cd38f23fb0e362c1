#pragma once
// The shell: owns the shared objects (the model, the settings store, the
// message boxes, the file dialogs, the display settings) and the main
// windows, and switches between the windows. The windows never call each
// other: they emit signals, and the shell shows one and hides the others,
// following LastForm.

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/filecommands.h"
#include "diagram/risettings.h"
#include "model/model.h"
#include "settings/inistore.h"
#include "ui/helpviewer.h"

class Messages;
class Dialogs;
class RecoveryKeeper;
struct RecoveryContent;
class TFHk;
class TPrintFlow;

struct ShellOptions {
  // The program file; gives ProgDir and, when iniFileName is empty, the
  // settings file (IniFileNameFor with the user's configuration folder).
  QString programPath;
  // Explicit folder and settings file (tests); empty: from programPath.
  QString progDir;
  QString iniFileName;
  // Message boxes and file dialogs; null: the real ones.
  Messages* messages = nullptr;
  Dialogs* dialogs = nullptr;
  // Folder of the recovery files; empty: DefaultRecoveryDir().
  QString recoveryDir;
};

// The start-up settings of the program: the diagram background, the units
// of the characteristic offsets ("NastrHka") and the print settings.
void ReadStartSettings(const IniStore& ini, Model& model, DiagramSettings& settings);

class TShell : public QObject {
  Q_OBJECT
 public:
  // Sets up the application state and reads the start-up settings, then
  // creates the characteristics window (hidden until Start()).
  explicit TShell(const ShellOptions& options, QObject* parent = nullptr);
  // Frees the windows (the characteristics window writes its settings).
  ~TShell() override;

  Model& model() { return model_; }
  IniStore& ini() { return *ini_; }
  Messages& messages() { return *messages_; }
  Dialogs& dialogs() { return *dialogs_; }
  TFHk& hka() { return *hka_; }
  THelpViewer* helpViewer() const { return help_; }
  QString HelpFileName() const;
  // Display and print settings of the diagram.
  DiagramSettings& diagramSettings() { return diagramSettings_; }
  // "Открыть...", "Сохранить", "Сохранить как..." of the three windows.
  TFileCommands& files() { return *files_; }
  // Opens a results file given on the command line (from the
  // characteristics window, as "Открыть..." does, without the dialog).
  bool OpenAtStart(const QString& fileName);
  // Opens `fileName` through "Открыть..." of `window` (its preparation and
  // its unsaved-work question), without the dialog: a file of
  // "Последние файлы" or one dropped onto the window.
  void OpenFileFrom(QWidget* window, const QString& fileName);
  // Print, preview and PDF export of every main window.
  TPrintFlow& printFlow() { return *printFlow_; }

  // Shows the characteristics window.
  void Start();

  // Recovery of unsaved work (see app/recovery.h).
  RecoveryKeeper& recovery() { return *recovery_; }
  // SIGTERM, SIGHUP and the end of the desktop session end the program
  // through EndKeepingWork(). Once per program.
  void EndOnSignals();
  // Offers the recovery files left by programs that did not end cleanly;
  // true when one was opened as unsaved work.
  bool OfferRecovery();

  // Secondary main windows are made on first use by these factories, which
  // also connect the window's signals to the slots below. A window made by
  // a factory is owned by the shell. Without a factory the command that
  // would show the window does nothing. The diagram window's factory is set
  // by the constructor.
  using WindowFactory = std::function<QWidget*()>;
  void SetDiagramFactory(WindowFactory factory) { diagramFactory_ = std::move(factory); }
  void SetInputFactory(WindowFactory factory) { inputFactory_ = std::move(factory); }
  QWidget* DiagramWindow() const { return diagram_; }
  QWidget* InputWindow() const { return input_; }
  // Frees the input window (the element was chosen anew, or a results file
  // brings none); the next ShowForm(Input) creates a new one.
  void FreeInputWindow();
  // The window of `form`, created when it does not exist yet; null when it
  // cannot be made.
  QWidget* Form(MainForm form);

  // What the file commands of the input window run, with the window that
  // asked; the file commands fill them in. An empty hook does nothing. A
  // hook may replace or free the input window (an open that brings another
  // element): it runs after the window's own handler has returned.
  struct CommandHooks {
    std::function<void(QWidget*)> Open, Save, SaveAs;
  };
  CommandHooks& Hooks() { return hooks_; }

  // Sets up the whole run for "." as the decimal separator.
  static void UseDotDecimalSeparator();
  // Text of the missing help file warning.
  static QString MissingHelpText(const QString& fileName);

 public Q_SLOTS:
  // Shows `form` (creating it when needed) and hides the other main windows.
  // False when the window could not be made; nothing changes then.
  bool ShowForm(MainForm form);
  // A secondary window was closed (its close button, "Выход" or a switching
  // command that closes it): the window LastForm names is shown.
  //   diagram closed: LastForm 1 -> characteristics; 2 -> LastForm := 3, input;
  //   input closed:   LastForm 1 -> characteristics; 3 -> LastForm := 2, diagram;
  //   any other LastForm: "Неизвестное значение LastForm", then the
  //   characteristics window, so that a window is always in front.
  void DiagramClosed();
  void InputClosed();

  // "Замеры" of the characteristics window (LastForm 1) and of the diagram
  // window (LastForm 3): without an element the element choice comes first,
  // and a choice replaces any input window by a new one; closing the choice
  // without one opens nothing.
  void HkiZam();
  void DiagramZam();

  // Shared commands of every main window.
  void SavePicture(QWidget* window);
  // "Настройки печати..." of any main window: TFNastrPrint over `window`.
  void NastrPrint(QWidget* window);
  // Opens the help file at `context`; warns when the file is missing.
  bool ShowHelp(int context);
  // The characteristics window accepted its close: the program ends.
  void ProgramEnd();
  // The program ends without the close question: unsaved work goes to the
  // recovery file, the settings are written as at a normal end (by the
  // windows as they go). When the recovery file cannot be written the
  // program stays, with the message, so that the work can still be saved.
  void EndKeepingWork();

 private:
  void ReadStartSettings();
  void SetUpRecovery(const ShellOptions& options);
  void OpenRecovered(RecoveryContent&& content);
  void SetUpFileCommands();
  // What every main window gets from the shell: drops of results files,
  // "Последние файлы", the saved message in its status bar.
  void SetUpMainWindow(QWidget* window);
  void FillRecentMenu(QWidget* window);
  void OpenRecent(QWidget* window, const QString& fileName);
  void ShowSaved(const QString& fileName);
  // The main window `object` belongs to; null for dialogs and the rest.
  QWidget* MainWindowOf(QObject* object) const;
  InputRefresh* InputRefreshOfWindow();
  // The element choice was undone or redone.
  void ElementReplayed();
  void OpenInput(MainForm lastForm, QWidget* from);
  // `window`'s command signal runs `hook` (queued, see CommandHooks).
  template <typename Window>
  void ConnectHook(Window* window, void (Window::*signal)(),
                   std::function<void(QWidget*)> CommandHooks::*hook);
  void ShowOnly(QWidget* window);
  // `closed` was hidden: LastForm Hki brings back the characteristics window,
  // LastForm `handOver` becomes `next` and shows `other`.
  void SecondaryClosed(QWidget* closed, MainForm handOver, MainForm next, MainForm other);

  Model model_;
  std::unique_ptr<Messages> ownMessages_;
  std::unique_ptr<Dialogs> ownDialogs_;
  Messages* messages_ = nullptr;
  Dialogs* dialogs_ = nullptr;
  std::unique_ptr<IniStore> ini_;
  DiagramSettings diagramSettings_;
  std::unique_ptr<TPrintFlow> printFlow_;
  std::unique_ptr<RecoveryKeeper> recovery_;

  // Folder of the last picture export; empty until the first one.
  QString lastPictureDir_;
    WindowFactory diagramFactory_;
  WindowFactory inputFactory_;
  CommandHooks hooks_;
  std::unique_ptr<TFileCommands> files_;
  // The file commands' view of the input window, made for the window it
  // belongs to.
  std::unique_ptr<InputRefresh> inputRefresh_;
  const QWidget* inputRefreshFor_ = nullptr;
  // Declared after the shared objects so that the windows go first.
  std::unique_ptr<TFHk> hka_;
  QPointer<QWidget> diagram_;
  QPointer<QWidget> input_;
  QPointer<THelpViewer> help_;
};
