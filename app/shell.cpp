#include "app/shell.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#ifndef QT_NO_SESSIONMANAGER
#include <QSessionManager>
#endif
#include <QStandardPaths>
#include <QWidget>
#include <clocale>

#include "app/helpkey.h"
#include "app/picture.h"
#include "app/printflow.h"
#include "app/recovery.h"
#include "edit/edit.h"
#include "diagram/printjob.h"
#include "core/messages.h"
#include "diagram/colors.h"
#include "geometry/geometry.h"
#include "ui/dialogs.h"
#include "ui/helpviewer.h"
#include "ui/messagebox.h"
#include "ui/uhka.h"
#include "ui/unastrprint.h"
#include "ui/uris.h"
#include "ui/uvibor.h"
#include "ui/uvvod.h"

namespace {

// Drops onto a main window: a results file is opened by the shell after the
// drop has ended; other files are refused by the drag itself (the cursor
// shows that they cannot be dropped). Texts dragged into an edit pass.
class RezDropFilter : public QObject {
 public:
  RezDropFilter(std::function<QWidget*(QObject*)> windowOf,
                std::function<void(QWidget*, const QString&)> open, QObject* parent)
      : QObject(parent), windowOf_(std::move(windowOf)), open_(std::move(open)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    // QDragEnterEvent and QDragMoveEvent are drop events too.
    auto* drop = static_cast<QDropEvent*>(event);
    if (!drop->mimeData() || !drop->mimeData()->hasUrls()) return false;
    QWidget* window = windowOf_(watched);
    if (!window) return false;
    const QString name = TFileCommands::DroppedRezFile(drop->mimeData());
    if (name.isEmpty()) {
      drop->ignore();
      return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
      // Not inside the drop: the open may ask questions.
      QPointer<QWidget> target(window);
      QMetaObject::invokeMethod(
          parent(), [this, target, name] { open_(target.data(), name); }, Qt::QueuedConnection);
    }
    return true;
  }

 private:
  std::function<QWidget*(QObject*)> windowOf_;
  std::function<void(QWidget*, const QString&)> open_;
};

// A unit setting outside its values counts as unreadable: the default.
int UnitSetting(const IniStore& ini, const QString& key, int def, int max) {
  const int v = ini.IniReadInteger(QStringLiteral("NastrHka"), key, def);
  return v >= 0 && v <= max ? v : def;
}

}  // namespace

void TShell::UseDotDecimalSeparator() {
  // Qt's own conversions and every locale-aware editor, and the C library.
  QLocale::setDefault(QLocale::c());
  std::setlocale(LC_NUMERIC, "C");
}

QString TShell::MissingHelpText(const QString& fileName) {
  return QStringLiteral("Файл ") + fileName + QStringLiteral(" отсутствует!");
}

TShell::TShell(const ShellOptions& options, QObject* parent) : QObject(parent) {
  if (options.messages) {
    messages_ = options.messages;
  } else {
    ownMessages_ = std::make_unique<QtMessages>();
    messages_ = ownMessages_.get();
  }
  if (options.dialogs) {
    dialogs_ = options.dialogs;
  } else {
    ownDialogs_ = std::make_unique<QtDialogs>();
    dialogs_ = ownDialogs_.get();
  }

  // Application state.
  QString programPath = options.programPath;
  if (programPath.isEmpty()) programPath = QCoreApplication::applicationFilePath();
  model_.ProgDir = options.progDir.isEmpty() ? QFileInfo(programPath).absolutePath()
                                             : QDir::cleanPath(options.progDir);
  model_.IniFileName =
      options.iniFileName.isEmpty()
          ? IniFileNameFor(programPath,
                           QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
          : options.iniFileName;
  model_.RezFileName.clear();
  ini_ = std::make_unique<IniStore>(model_.IniFileName, messages_);

  ReadStartSettings();
  UseDotDecimalSeparator();
  Edit::Reset(model_);
  model_.Zameri.ResetListParams();
  model_.FlagAT = FlagATNone;
  model_.FreeZashitaList();
  model_.CurZashita = 0;
  model_.SetLastForm(MainForm::Hki);

  printFlow_ = std::make_unique<TPrintFlow>(model_, diagramSettings_, *messages_, *dialogs_);
  printFlow_->SetDiagramState([this]() -> const DiagramState* {
    auto* ris = qobject_cast<TFris*>(diagram_.data());
    return ris ? &ris->State() : nullptr;
  });

  hka_ = std::make_unique<TFHk>(model_, *ini_, *messages_, *dialogs_);
  ConnectPrintCommands(hka_.get(), *printFlow_, PrintFromHki);
  hka_->SetDiagramBackground([this] { return ToQColor(diagramSettings_.DiagrammaBrush); });
  if (auto* boxes = dynamic_cast<QtMessages*>(messages_)) boxes->setFallbackParent(hka_.get());
  connect(hka_.get(), &TFHk::showDiagramRequested, this, [this] { ShowForm(MainForm::Diagram); });
  connect(hka_.get(), &TFHk::showInputRequested, this, &TShell::HkiZam);
  connect(hka_.get(), &TFHk::savePictureRequested, this, &TShell::SavePicture);
  connect(hka_.get(), &TFHk::nastrPrintRequested, this, [this] { NastrPrint(hka_.get()); });
  connect(hka_.get(), &TFHk::helpRequested, this, &TShell::ShowHelp);
  connect(hka_.get(), &TFHk::programEnding, this, &TShell::ProgramEnd);
  // F1 opens the help at the context of the window or dialog in front.
  QCoreApplication::instance()->installEventFilter(
      new HelpKeyFilter([this](int context) { ShowHelp(context); }, this));

  SetUpFileCommands();
  SetUpRecovery(options);
  // An undo or redo of the element choice.
  connect(&Edit::Of(model_), &Edit::Editor::changed, this, [this](Edit::Changes what, bool replay) {
    if (replay && (what & Edit::Change::Element)) ElementReplayed();
  });
  // The characteristics window shows the saved message in a status bar of
  // its own.
  QStatusBar* status = hka_->statusBar();
  status->setObjectName(QStringLiteral("StatusBarHk"));
  status->setSizeGripEnabled(false);
  SetUpMainWindow(hka_.get());
  QCoreApplication::instance()->installEventFilter(new RezDropFilter(
      [this](QObject* o) { return MainWindowOf(o); },
      [this](QWidget* window, const QString& name) { OpenFileFrom(window, name); }, this));

  diagramFactory_ = [this]() -> QWidget* {
    auto* ris = new TFris(model_, diagramSettings_, *ini_, *messages_, *dialogs_);
    connect(ris, &TFris::openRequested, this, [this] { files_->Open(FileCaller::Diagram); });
    connect(ris, &TFris::saveRequested, this, [this] { files_->Save(FileCaller::Diagram); });
    connect(ris, &TFris::saveAsRequested, this, [this] { files_->SaveAs(FileCaller::Diagram); });
    connect(ris, &TFris::closed, this, &TShell::DiagramClosed);
    connect(ris, &TFris::zamRequested, this, &TShell::DiagramZam);
    connect(ris, &TFris::savePictureRequested, this, [this, ris] { SavePicture(ris); });
    connect(ris, &TFris::nastrPrintRequested, this, [this, ris] { NastrPrint(ris); });
    connect(ris, &TFris::helpRequested, this, &TShell::ShowHelp);
    return ris;
  };
  inputFactory_ = [this]() -> QWidget* {
    auto* vvod = new TFvvod(model_, diagramSettings_, *ini_, *messages_, *dialogs_);
    connect(vvod, &TFvvod::closed, this, &TShell::InputClosed);
    connect(vvod, &TFvvod::savePictureRequested, this, [this, vvod] { SavePicture(vvod); });
    connect(vvod, &TFvvod::helpRequested, this, &TShell::ShowHelp);
    // The diagram window opens with its check panel; it is shown when the
    // input window has closed.
    connect(vvod, &TFvvod::proverkaRequested, this, [this] {
      if (auto* ris = qobject_cast<TFris*>(Form(MainForm::Diagram))) ris->ShowProverka();
    });
    ConnectHook(vvod, &TFvvod::openRequested, &CommandHooks::Open);
    ConnectHook(vvod, &TFvvod::saveRequested, &CommandHooks::Save);
    ConnectHook(vvod, &TFvvod::saveAsRequested, &CommandHooks::SaveAs);
    connect(vvod, &TFvvod::nastrPrintRequested, this, [this, vvod] { NastrPrint(vvod); });
    return vvod;
  };
}

TShell::~TShell() {
  // The help viewer quits with the program.
  delete help_.data();
  delete diagram_.data();
  delete input_.data();
  hka_.reset();
}

void ReadStartSettings(const IniStore& ini, Model& model, DiagramSettings& settings) {
  // The diagram background first; the rest of the display settings is read
  // when the diagram window is made.
  ReadDiagrammaBrush(ini, settings);

  // Units of the characteristic offsets.
  model.NastrHkaRemember = ini.IniReadBool(QStringLiteral("NastrHka"), QStringLiteral("Remember"), false);
  model.SmeshEllipse = UnitSetting(ini, QStringLiteral("SmeshEllipse"), SmeshOhm, SmeshOhm);
  model.SmeshPDE = UnitSetting(ini, QStringLiteral("SmeshPDE"), SmeshOhm, SmeshOhm);
  model.SmeshPDEb = UnitSetting(ini, QStringLiteral("SmeshPDEb"), SmeshFraction, SmeshFraction);
  model.SmeshMicro = UnitSetting(ini, QStringLiteral("SmeshMicro"), SmeshOhm, SmeshOhm);

  ReadPrintSettings(ini, settings);
}

void TShell::ReadStartSettings() { ::ReadStartSettings(*ini_, model_, diagramSettings_); }

void TShell::Start() { ShowOnly(hka_.get()); }

// ---- File commands ------------------------------------------------------------

InputRefresh* TShell::InputRefreshOfWindow() {
  auto* vvod = qobject_cast<TFvvod*>(input_.data());
  if (!vvod) return nullptr;
  if (inputRefreshFor_ != vvod) {
    inputRefresh_ = std::make_unique<InputRefreshOf<TFvvod>>(*vvod);
    inputRefreshFor_ = vvod;
  }
  return inputRefresh_.get();
}

void TShell::SetUpFileCommands() {
  FileWindows w;
  w.readHkiPanel = [this] { return hka_->ReadPanelBack(); };
  w.refillHkiWindow = [this] { hka_->RefillHkiWindow(); };
  w.updateCaptions = [this] {
    hka_->UpdateCaption();
    if (auto* ris = qobject_cast<TFris*>(diagram_.data())) ris->FileSaved();
    if (InputRefresh* in = InputRefreshOfWindow()) in->UpdateCaption();
  };
  w.diagramOpened = [this] {
    if (auto* ris = qobject_cast<TFris*>(diagram_.data())) ris->FileOpened();
  };
  w.calcGeometry = [this] { CalcHkiGeometry(model_, *messages_); };
  w.input = [this] { return InputRefreshOfWindow(); };
  w.createInput = [this]() -> InputRefresh* {
    Form(MainForm::Input);  // made hidden
    return InputRefreshOfWindow();
  };
  // The input window's commands reach here queued, after its own handler
  // returned, so it can go at once.
  w.freeInput = [this] { FreeInputWindow(); };
  w.closeInput = [this] { InputClosed(); };
  w.dialogParent = [this]() -> QWidget* {
    for (QWidget* win : {diagram_.data(), input_.data()})
      if (win && win->isVisible()) return win;
    return hka_.get();
  };
  w.saved = [this](const QString& name) { ShowSaved(name); };
  files_ = std::make_unique<TFileCommands>(model_, *messages_, *dialogs_, std::move(w));
  files_->SetSettings(ini_.get());

  connect(hka_.get(), &TFHk::openRequested, this, [this] { files_->Open(FileCaller::Hki); });
  connect(hka_.get(), &TFHk::saveRequested, this, [this] { files_->Save(FileCaller::Hki); });
  connect(hka_.get(), &TFHk::saveAsRequested, this, [this] { files_->SaveAs(FileCaller::Hki); });
  hka_->SetSaveAs([this] { return files_->SaveOnClose(); });
  // The input window has asked about unsaved work and calculated already.
  hooks_.Open = [this](QWidget* from) {
    if (from) files_->Open(FileCaller::Input);
  };
  hooks_.Save = [this](QWidget* from) {
    if (from) files_->Save(FileCaller::Input);
  };
  hooks_.SaveAs = [this](QWidget* from) {
    if (from) files_->SaveAs(FileCaller::Input);
  };
}

bool TShell::OpenAtStart(const QString& fileName) {
  return files_->Open(FileCaller::Hki, QFileInfo(fileName).absoluteFilePath());
}

QWidget* TShell::MainWindowOf(QObject* object) const {
  if (!object || !object->isWidgetType()) return nullptr;
  QWidget* window = static_cast<QWidget*>(object)->window();
  for (QWidget* w : {static_cast<QWidget*>(hka_.get()), diagram_.data(), input_.data()})
    if (w && w == window) return w;
  return nullptr;
}

void TShell::SetUpMainWindow(QWidget* window) {
  if (!window) return;
  // Drops anywhere on the window reach the drop filter.
  window->setAcceptDrops(true);
  if (auto* file = window->findChild<QMenu*>(QStringLiteral("MFile")))
    connect(file, &QMenu::aboutToShow, this, [this, w = QPointer<QWidget>(window)] {
      if (w) FillRecentMenu(w);
    });
  FillRecentMenu(window);
}

void TShell::FillRecentMenu(QWidget* window) {
  auto* menu = window->findChild<QMenu*>(QStringLiteral("MRecent"));
  if (!menu) return;
  menu->clear();
  const QStringList files = files_->RecentFiles();
  for (int i = 0; i < files.size(); ++i) {
    QString text = QDir::toNativeSeparators(files[i]);
    // A long path keeps its start and its file name.
    if (text.size() > 70) text = text.left(20) + QStringLiteral("…") + text.right(49);
    text.replace(QChar('&'), QStringLiteral("&&"));
    auto* a = new QAction(QChar('&') + QString::number(i + 1) + QChar(' ') + text, menu);
    a->setObjectName(QStringLiteral("MRecent") + QString::number(i + 1));
    a->setStatusTip(QDir::toNativeSeparators(files[i]));
    a->setData(files[i]);
    // Queued: the open may refill this menu, which frees the action.
    connect(a, &QAction::triggered, this,
            [this, w = QPointer<QWidget>(window), name = files[i]] {
              QMetaObject::invokeMethod(
                  this, [this, w, name] { OpenRecent(w.data(), name); }, Qt::QueuedConnection);
            });
    menu->addAction(a);
  }
  menu->setEnabled(!files.isEmpty());
}

void TShell::OpenRecent(QWidget* window, const QString& fileName) {
  if (!files_->CheckRecent(fileName)) return;
  OpenFileFrom(window, fileName);
}

void TShell::OpenFileFrom(QWidget* window, const QString& fileName) {
  if (!window) window = hka_.get();
  auto* open = window->findChild<QAction*>(QStringLiteral("MOpen"));
  if (!open) return;
  files_->SetNextFile(fileName);
  open->trigger();
  // The input window hands its open on queued; the name waits for it and
  // goes after it, so that a declined open leaves the dialog to the next.
  QMetaObject::invokeMethod(this, [this] { files_->SetNextFile(QString()); }, Qt::QueuedConnection);
}

void TShell::ShowSaved(const QString& fileName) {
  const QString text = TFileCommands::SavedStatusText(fileName);
  for (QWidget* w : {static_cast<QWidget*>(hka_.get()), diagram_.data(), input_.data()})
    if (auto* main = qobject_cast<QMainWindow*>(w)) main->statusBar()->showMessage(text, 5000);
}

QString TShell::HelpFileName() const {
  return QDir(model_.ProgDir).filePath(QStringLiteral("movarex.hlp"));
}

QWidget* TShell::Form(MainForm form) {
  switch (form) {
    case MainForm::Hki: return hka_.get();
    case MainForm::Diagram:
      if (!diagram_ && diagramFactory_) {
        diagram_ = diagramFactory_();
        ConnectPrintCommands(diagram_, *printFlow_, PrintFromDiagram);
        SetUpMainWindow(diagram_);
      }
      return diagram_;
    case MainForm::Input:
      if (!input_ && inputFactory_) {
        input_ = inputFactory_();
        ConnectPrintCommands(input_, *printFlow_, PrintFromInput);
        SetUpMainWindow(input_);
      }
      return input_;
  }
  return nullptr;
}

void TShell::FreeInputWindow() {
  delete input_.data();
  input_ = nullptr;
}

void TShell::ShowOnly(QWidget* window) {
  if (!window) return;
  window->show();
  window->raise();
  window->activateWindow();
  for (QWidget* other : {static_cast<QWidget*>(hka_.get()), diagram_.data(), input_.data()})
    if (other && other != window) other->hide();
}

bool TShell::ShowForm(MainForm form) {
  QWidget* window = Form(form);
  if (!window) return false;
  ShowOnly(window);
  return true;
}

void TShell::DiagramClosed() { SecondaryClosed(diagram_.data(), MainForm::Input, MainForm::Diagram, MainForm::Input); }

void TShell::InputClosed() { SecondaryClosed(input_.data(), MainForm::Diagram, MainForm::Input, MainForm::Diagram); }

void TShell::SecondaryClosed(QWidget* closed, MainForm handOver, MainForm next,
                             MainForm other) {
  if (closed) closed->hide();
  if (model_.LastFormIs(MainForm::Hki)) {
    ShowForm(MainForm::Hki);
  } else if (model_.LastFormIs(handOver)) {
    model_.SetLastForm(next);
    if (!ShowForm(other)) ShowForm(MainForm::Hki);
  } else {
    // The closed window is gone; the main window comes back so that the
    // program is never left without a visible window.
    messages_->error(QStringLiteral("Неизвестное значение LastForm"));
    ShowForm(MainForm::Hki);
  }
}

template <typename Window>
void TShell::ConnectHook(Window* window, void (Window::*signal)(),
                         std::function<void(QWidget*)> CommandHooks::*hook) {
  // Queued: the window's handler returns before the hook may free it; a
  // window gone by then is passed as null.
  QPointer<QWidget> from(window);
  connect(window, signal, this,
          [this, from, hook] {
            if (const auto& run = hooks_.*hook) run(from.data());
          },
          Qt::QueuedConnection);
}

void TShell::HkiZam() { OpenInput(MainForm::Hki, hka_.get()); }

void TShell::DiagramZam() { OpenInput(MainForm::Diagram, diagram_.data()); }

void TShell::OpenInput(MainForm lastForm, QWidget* from) {
  if (model_.FlagAT > FlagATVL) {
    messages_->error(QStringLiteral("Неизвестное значение FlagAT"));
    return;
  }
  if (model_.FlagAT == FlagATNone) {
    {
      TFvibor choice(model_, from);
      choice.exec();
    }
    if (model_.FlagAT == FlagATNone) return;
    model_.SetLastForm(lastForm);
    // A new element: the input window and its lists are made anew, hidden.
    FreeInputWindow();
    if (!Form(MainForm::Input)) return;
  } else {
    model_.SetLastForm(lastForm);
  }
  ShowForm(MainForm::Input);
}

void TShell::ElementReplayed() {
  if (model_.FlagAT != FlagATNone) {
    // Redone after the input window went (an open that freed it was given
    // up): the window is made hidden as after an open, keeping the settings
    // its creation resets, so that it shows what the redo gave back.
    if (!input_ && inputFactory_) files_->RefreshAfterOpen(FileCaller::Hki, FlagATNone);
    return;
  }
  // The choice was undone: no window leads to the input window any more,
  // and a shown input window gives way to the characteristics window, as
  // after opening a file without an element. The window stays, hidden: a
  // redo gives its element back with the lists and settings it showed.
  model_.SetLastForm(MainForm::Hki);
  if (input_ && input_->isVisible()) ShowForm(MainForm::Hki);
}

void TShell::SavePicture(QWidget* window) {
  QString chosen;
  ::SavePicture(window, *dialogs_, *messages_, PictureStartDir(lastPictureDir_), &chosen);
  // The next picture dialog opens where the user saved, or meant to save.
  if (!chosen.isEmpty()) lastPictureDir_ = QFileInfo(chosen).absolutePath();
}

void TShell::NastrPrint(QWidget* window) {
  TFNastrPrint dlg(diagramSettings_, *ini_, window);
  dlg.exec();
}

bool TShell::ShowHelp(int context) {
  const QString file = HelpFileName();
  if (!QFileInfo(file).isFile()) {
    messages_->warning(MissingHelpText(file));
    return false;
  }
  if (!help_) help_ = new THelpViewer;
  // Opened from a modal dialog, the viewer is modal above it, or the dialog
  // would block it; opened from a main window it stays beside it.
  QWidget* modal = QApplication::activeModalWidget();
  const Qt::WindowModality modality =
      modal && modal != help_ ? Qt::ApplicationModal : Qt::NonModal;
  if (help_->windowModality() != modality) {
    help_->hide();
    help_->setWindowModality(modality);
  }
  if (!help_->ShowContext(file, context)) {
    messages_->warning(MissingHelpText(file));
    return false;
  }
  return true;
}

void TShell::ProgramEnd() {
  if (help_) help_->close();
  // A clean end: the work was saved or given up.
  recovery_->Discard();
  QCoreApplication::quit();
}

// ---- Recovery -----------------------------------------------------------------

void TShell::SetUpRecovery(const ShellOptions& options) {
  recovery_ = std::make_unique<RecoveryKeeper>(
      model_, options.recoveryDir.isEmpty() ? DefaultRecoveryDir() : options.recoveryDir, messages_);
  // The edit layer reports every edit, and the saved state (which removes
  // the file); this is the one place that calls ModelEdited().
  Edit::Editor& editor = Edit::Of(model_);
  connect(&editor, &Edit::Editor::edited, this, [this] { recovery_->ModelEdited(); });
  connect(&editor, &Edit::Editor::modifiedChanged, this, [this] { recovery_->ModelEdited(); });
}

void TShell::EndOnSignals() {
  auto* end = new EndSignals(this);
  connect(end, &EndSignals::ending, this, &TShell::EndKeepingWork);
#ifndef QT_NO_SESSIONMANAGER
  // The desktop session ends: the work is committed at once, the program
  // leaves its event loop after the session manager has its answer.
  connect(qApp, &QGuiApplication::commitDataRequest, this,
          [this](QSessionManager&) { EndKeepingWork(); });
#endif
}

void TShell::EndKeepingWork() {
  QString error;
  if (!recovery_->WriteNow(&error)) {
    messages_->error(error);
    return;
  }
  if (help_) help_->close();
  // exit(), not quit(): no window is asked to close, every event loop
  // (a modal dialog's too) ends. exit() is lost when the program's own loop
  // has not started yet (a signal during a question at start): the queued
  // call ends that one.
  QCoreApplication::exit(0);
  QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); },
                            Qt::QueuedConnection);
}

bool TShell::OfferRecovery() {
  return OfferRecoveryFiles(*recovery_, *messages_,
                            [this](RecoveryContent&& content) { OpenRecovered(std::move(content)); });
}

void TShell::OpenRecovered(RecoveryContent&& content) {
  // As "Открыть..." of the characteristics window, but the work stays unsaved
  // work of its results file.
  const std::uint8_t old = model_.FlagAT;
  ApplyRezData(model_, std::move(content.data));
  // New work here: the lock of a file opened before goes; a save takes the
  // lock of the file it writes.
  files_->ReleaseFile();
  model_.RezFileName = content.recoveryOf;
  hka_->RefillHkiWindow();
  files_->RefreshAfterOpen(FileCaller::Hki, old);
  // A history that starts here, with the work unsaved.
  Edit::Reset(model_);
  Edit::MarkModified(model_);
  hka_->UpdateCaption();
  if (InputRefresh* in = InputRefreshOfWindow()) in->UpdateCaption();
}
