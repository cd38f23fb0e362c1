/*
 * Runs the input window: one tab per measurement list, each with a table above a strip of
 * controls, all working on one shared Model. FormCreate builds menus, pages and lists while the
 * window is constructed; column layouts and current cells wait for the first showEvent. Choices in
 * the strips are handed to Edit as undo steps, and its changed signal comes back to recalculate
 * results and, after an undo or a redo, to refill the widgets. The calculation commands check the
 * coefficient edits, let CalculateAll read them through this window and then show the results.
 * Saving, printing, help and opening a file are left to others through signals, sent after the
 * pending table entry is stored or the results are calculated.
 */
#include "ui/uvvod.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <limits>

#include "calc/atgcalc.h"
#include "calc/impedance.h"
#include "calc/modeledits.h"
#include "edit/edit.h"
#include "core/messages.h"
#include "core/numtext.h"
#include "diagram/colors.h"
#include "diagram/risettings.h"
#include "diagram/styles.h"
#include "model/model.h"
#include "model/schemecodes.h"
#include "model/zamercsv.h"
#include "settings/inistore.h"
#include "ui/accelerators.h"
#include "ui/dialogs.h"
#include "ui/formgeometry.h"
#include "ui/stagepanel.h"
#include "ui/atscheme.h"
#include "ui/toolicons.h"
#include "ui/wincommands.h"
#include "core/safefile.h"
#include "ui/uabout.h"
#include "ui/unz.h"
#include "ui/ugraphprim.h"

namespace {

// The destructor writes under this section and FormCreate reads from it, so both must use the same
// name.
const QString kSection = QStringLiteral("Fvvod");

// Page control names, strip heights and the names of the page's coefficient
// edit and circle sample, in page order.
struct PageInfo {
  const char* sheet;
  // Only a lower bound: buildPages raises it when the controls need more room with the font in
  // use.
  int stripHeight;
  const char* lblKzam;
  const char* edtKzam;
  const char* lblOkr;
  const char* imgOkr;
};
// Indexed by page kind, so the rows must stay in the order of the Kind constants; a page added to
// them needs its row here.
constexpr PageInfo kPages[TFvvod::PageCount] = {
    {"TabSheetNagrATG", 218, "LblKza", "EdtKza", "LblOkrZa", "ImgOkrZa"},
    {"TabSheetNagrVL", 178, "LblKzl", "EdtKzl", "LblOkrZl", "ImgOkrZl"},
    {"TabSheetSz", 66, "LblKzs", "EdtKzs", "LblOkrZS", "ImgOkrZS"},
    {"TabSheetKZ", 66, "LblKzz", "EdtKzz", "LblOkrZZ", "ImgOkrZZ"},
    {"TabSheetCh", 66, "LblKzch", "EdtKzch", "LblOkrZCh", "ImgOkrZCh"},
    {"TabSheetAhk", 66, "LblKzah", "EdtKzah", "LblOkrZAh", "ImgOkrZAh"},
};

// Used both for the sample label and for the image drawn into it, so the picture fills the label
// without scaling or a gap.
constexpr int kOkrWidth = 169;
constexpr int kOkrHeight = 25;
constexpr int kFixWidth = 97;
constexpr int kFixHeight = 25;

QLabel* NewLabel(QWidget* parent, const char* name, const QString& caption) {
  auto* l = new QLabel(caption, parent);
  l->setObjectName(QLatin1String(name));
  l->adjustSize();
  return l;
}

// An edit wide enough for `chars` digits.
QLineEdit* NewEdit(QWidget* parent, const char* name, int chars) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  // The 14 pixels beyond the digits leave room for the frame and the text margins, and very short
  // edits still get 36 pixels.
  const int w = e->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('0'))) + 14;
  e->resize(std::max(w, 36), e->sizeHint().height());
  return e;
}

QRadioButton* NewRadio(QGroupBox* group, const char* name, const QString& caption) {
  auto* rb = new QRadioButton(caption, group);
  rb->setObjectName(QLatin1String(name));
  // The group needs a layout already, so it must come from NewGroup. Radio buttons with the same
  // parent exclude each other, which is why each question has a group of its own.
  group->layout()->addWidget(rb);
  return rb;
}

QGroupBox* NewGroup(QWidget* parent, const char* name, const QString& title) {
  auto* g = new QGroupBox(title, parent);
  g->setObjectName(QLatin1String(name));
  auto* lay = new QVBoxLayout(g);
  lay->setContentsMargins(8, 4, 8, 4);
  lay->setSpacing(2);
  return g;
}

// Width a group needs for its buttons and for its whole title.
int GroupWidth(const QGroupBox* g) {
  return std::max(g->sizeHint().width(), g->fontMetrics().horizontalAdvance(g->title()) + 24);
}

// A label that shows a pixmap and reports its clicks to the window.
QLabel* NewPicture(QWidget* parent, const char* name, int w, int h) {
  // A plain QLabel has no click handling. For the circle samples the strips install the window as
  // event filter, and eventFilter turns a mouse release into ImgZClick.
  auto* l = new QLabel(parent);
  l->setObjectName(QLatin1String(name));
  l->setFixedSize(w, h);
  return l;
}

// Vertical centre of a row of height `rowHeight` starting at `top`.
void CentreAt(QWidget* w, int x, int top, int rowHeight) {
  // A widget 20 high in a row of 29 goes 4 pixels down; one taller than the row starts at its top
  // instead of above it.
  w->move(x, top + std::max(0, (rowHeight - w->height()) / 2));
}

}  // namespace

TFvvod::TFvvod(Model& model, const DiagramSettings& settings, IniStore& ini, Messages& messages,
               Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent),
      model_(model),
      settings_(settings),
      ini_(ini),
      messages_(messages),
      dialogs_(dialogs) {
  setObjectName(QStringLiteral("Fvvod"));
  setProperty("helpContext", HelpContext());
  setWindowIcon(MakeToolIcon(ToolIcon::Program));
  // Comes before the connections below: their handlers use the tables and edits it creates, and
  // settings made while building do not yet start a recalculation here.
  FormCreate();
  FinishWindowCommands(this);
  connect(&Edit::Of(model_), &Edit::Editor::changed, this,
          [this](Edit::Changes what, bool replay) {
            // The results first, so that what follows shows them.
            recalculateAfter(static_cast<unsigned>(what.toInt()));
            // A fresh edit is shown by the handler that made it; a replayed step has no such
            // handler, so the widgets are refilled here.
            if (replay) followEdit(static_cast<unsigned>(what.toInt()));
          });
  // A pending table entry is stored before an undo or a redo runs.
  connect(&Edit::Of(model_), &Edit::Editor::aboutToStep, this, [this] { commitPending(); });
  // A coefficient is stored when its edit is left, and the rows follow it.
  for (QLineEdit* e : {edtKt_, edtXv_, edtXs_, edtKsz_, kzam_[0], kzam_[1], kzam_[2], kzam_[3],
                       kzam_[4], kzam_[5]})
    if (e) connect(e, &QLineEdit::editingFinished, this, [this, e] { coefficientEdited(e); });
}

// Takes the smallest refresh that is enough: the rows of the named records when nothing but one
// list changed, else the strips of the changed groups and then all tables. Scheme and Coefficients
// may both be set, so they are tested one after the other and not as alternatives.
void TFvvod::followEdit(unsigned what) {
  // After an undo or a redo the tables, the strips and the scheme show the
  // model again; an entry being typed gives way to it.
  if (!model_.Zameri.Exist) return;
  const Edit::Changes changes(static_cast<Edit::Changes::Int>(what));
  const Edit::Detail& detail = Edit::Of(model_).LastDetail();
  // Tested for equality and not by a bit: when Scheme is set along with Lists, the column layout
  // may differ too, and refreshing single rows would not do.
  if (changes == Edit::Changes(Edit::Change::Lists) && detail.kind >= 0 && detail.kind < PageCount &&
      !detail.records.empty()) {
    // Some records of one list: their rows only.
    for (std::size_t i : detail.records) {
      refillRecordTexts(detail.kind, i);
      // Record i stands in table row i + 1, so record 0 is row 1; row 0 holds no record.
      tables_[detail.kind]->RepaintRows(int(i) + 1, int(i) + 1);
    }
    return;
  }
  if (changes & Edit::Change::Scheme) {
    if (model_.FlagAT == FlagATATG) {
      TZamerTable* t = tables_[KindNagrATG];
      const bool both = model_.Zameri.FlagStorona == StoronaBoth;
      // 14 columns are the layout for a load given on both sides. The table is converted only when
      // its columns disagree with the restored FlagStorona.
      if (both && t->ColCount() != 14) t->ToBothSides();
      else if (!both && t->ColCount() == 14) t->ShrinkAtgTable();
      RefillAtgSettings();
      // The whole scheme picture: the marks, the arrow and what they allow.
      image_->FirstShow();
    } else {
      RefillLineSettings();
    }
  }
  if (changes & Edit::Change::Coefficients) {
    RefillCoefficients();
    ShowKsz();
    if (model_.FlagAT == FlagATATG) ShowAtgParamEdits();
  }
  // Done after the scheme part, because the texts go into columns chosen by the layout flags and
  // the column count set there.
  RefillCellTexts();
  for (TZamerTable* t : tables_) t->Repaint();
}

TFvvod::~TFvvod() {
  // The edits lose the focus while QWidget's destructor takes the window
  // apart, after this class is gone: their editingFinished must not reach
  // the window then.
  for (QLineEdit* e : {edtKt_, edtXv_, edtXs_, edtKsz_, kzam_[0], kzam_[1], kzam_[2], kzam_[3],
                       kzam_[4], kzam_[5]})
    if (e) disconnect(e, nullptr, this, nullptr);
  // The settings are written while the child widgets still exist: Action below finds the tool bar
  // command among them.
  ini_.IniWriteInteger(kSection, QStringLiteral("FlagShZam"), model_.Zameri.FlagShZam);
  // The frame's rectangle is stored because PlaceFrame takes one when the window is made again. A
  // client rectangle here would move the window by the height of its title bar each time.
  IniWriteForm(ini_, kSection, QStringLiteral("F"), FrameRectOf(*this));
  ini_.IniWriteBool(kSection, QStringLiteral("ToolBar"), Action(QStringLiteral("MToolBar"))->isChecked());
  model_.Zameri.FreeLists();
}

QString TFvvod::UnsavedOpenText() {
  return QStringLiteral("Вы не записали результаты работы!") + QChar(13) +
         QStringLiteral("Отменить открытие файла?");
}

// ---------------------------------------------------------------- creation

void TFvvod::FormCreate() {
  resize(794, 551);
  ZamerLists& z = model_.Zameri;
  // The reset comes before the read, so the scheme from the settings is the one that stands. The
  // value is not limited here; SetupElementPage reports one that is neither of the two known
  // schemes.
  z.ResetWindowSettings();
  z.FlagShZam = static_cast<std::uint8_t>(
      ini_.IniReadInteger(kSection, QStringLiteral("FlagShZam"), ShZamKtMedium));

  buildMenuAndToolBar();
  buildPages();

  QStatusBar* sb = statusBar();
  sb->setObjectName(QStringLiteral("StatusBar1"));
  sb->setSizeGripEnabled(false);
  auto* panel = new QLabel(this);
  panel->setObjectName(QStringLiteral("StatusPanel0"));
  panel->setFixedWidth(50);
  panel->setFrameShape(QFrame::StyledPanel);
  sb->addWidget(panel);

  const QSize screen = ScreenSize();
  // With nothing stored the window gets the whole screen. FormRect takes the height before the
  // width.
  const FormRect r = ReadFittedForm(ini_, kSection, FormRect{0, 0, screen.height(), screen.width()});
  // The stored rectangle is the frame's, so the whole window lies on the screen.
  PlaceFrame(*this, r);
  if (!ini_.IniReadBool(kSection, QStringLiteral("ToolBar"), true)) {
    Action(QStringLiteral("MToolBar"))->setChecked(false);
    // setChecked emits toggled, but the command is connected to triggered, which comes from the
    // user alone. The handler must therefore be called by hand to hide the bar.
    MToolBarClick();
  }

  // Lists that exist already, with their records, are kept and not replaced by new ones.
  if (!z.Exist) CreateInitialLists();

  // The self-start strip and those of pages 3 to 5; the coefficient edits
  // take non-negative numbers.
  z.Ksz = EmptyValue;
  // These strips hold a single row, which can be placed here for either element. The load strips
  // get their edits placed in SetupElementPage.
  for (int page = KindSZ; page < PageCount; ++page) layoutSmallStrip(page);
  InstallKeyFilter(edtKsz_, KeyFilter::Unsigned, model_, 5, pasteRefusal(edtKsz_, QStringLiteral("К самоз. =")));
  for (int page = KindSZ; page < PageCount; ++page)
    InstallKeyFilter(kzam_[page], KeyFilter::Unsigned, model_, 5,
                     pasteRefusal(kzam_[page], QStringLiteral("K зам. =")));

  // Needs the pages and FlagShZam from above: it shows the load page of the chosen element and
  // loads the picture of the scheme.
  SetupElementPage();
  ShowKzamEdits();
  ShowCircleSamples();
  UpdateCaption();
}

// Looks a command up by its object name, so the names given when the menus are built serve as
// keys: renaming "MToolBar" or "MNastrPrint" there means changing the lookups too. An unknown name
// gives a null pointer.
QAction* TFvvod::Action(const QString& name) const { return findChild<QAction*>(name); }

void TFvvod::buildMenuAndToolBar() {
  const FileCommands fc = MakeFileCommands(this);
  auto addCommand = [this](const QString& name, const QString& caption) {
    return MakeCommand(this, name, caption);
  };
  QAction* mHki = addCommand(QStringLiteral("MHki"), QStringLiteral("Характеристики"));
  QAction* mRas = addCommand(QStringLiteral("MRas"), QStringLiteral("Расчет"));
  QAction* mRis = addCommand(QStringLiteral("MRis"), QStringLiteral("Диаграмма"));
  QAction* mProverka = addCommand(QStringLiteral("MProverka"),
                                  QStringLiteral("Проверка отстройки и чувствительности"));
  QAction* mToolBar = addCommand(QStringLiteral("MToolBar"), QStringLiteral("Панель кнопок"));
  QAction* mNz = addCommand(QStringLiteral("MNz"), QStringLiteral("Число замеров..."));
  QAction* mHelp = addCommand(QStringLiteral("MHelp"), QStringLiteral("Помощь"));
  QAction* mAbout = addCommand(QStringLiteral("MAbout"), QStringLiteral("О программе"));
  mToolBar->setCheckable(true);
  mToolBar->setChecked(true);

  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  AddFileMenu(bar, fc);
  AddEditMenu(this, bar, model_);
  bar->addAction(mHki);
  bar->addAction(mRas);
  bar->addAction(mRis);
  QMenu* view = bar->addMenu(QStringLiteral("Вид"));
  view->setObjectName(QStringLiteral("MVid"));
  view->addAction(mToolBar);
  view->addAction(mNz);
  view->addSeparator();
  view->addAction(mProverka);
  QMenu* help = bar->addMenu(QStringLiteral("Справка"));
  help->setObjectName(QStringLiteral("MSpravka"));
  help->addAction(mHelp);
  help->addSeparator();
  help->addAction(mAbout);

  toolBar_ = AddMainToolBar(this);
  toolBar_->addSeparator();
  // The buttons are given the same QAction objects as the menus, so each command is connected once
  // below and serves both.
  AddToolButtons(toolBar_, this, {
      {"TBtnOpen", fc.open, "Открыть...", ToolIcon::Open, false},
      {"TBtnSave", fc.save, "Сохранить", ToolIcon::Save, false},
      {"TBtnSaveAs", fc.saveAs, "Сохранить как...", ToolIcon::SaveAs, true},
      {"TBtnSavePicture", fc.savePicture, "Сохранить картинку", ToolIcon::SavePicture, true},
      {"TBtnNastrPrint", fc.nastrPrint, "Настройки печати...", ToolIcon::NastrPrint, false},
      {"TBtnPrint", fc.print, "Печать...", ToolIcon::Print, true},
      {"TBtnHk", mHki, "Характеристики", ToolIcon::Hki, true},
      {"TBtnRas", mRas, "Расчет", ToolIcon::Ras, true},
      {"TBtnRis", mRis, "Диаграмма", ToolIcon::Ris, true},
      {"TBtnNz", mNz, "Число замеров...", ToolIcon::Nz, true},
      {"TBtnHelp", mHelp, "Помощь", ToolIcon::Help, false},
  });

  connect(fc.open, &QAction::triggered, this, &TFvvod::MOpenClick);
  connect(fc.save, &QAction::triggered, this, &TFvvod::MSaveClick);
  connect(fc.saveAs, &QAction::triggered, this, &TFvvod::MSaveAsClick);
  connect(fc.savePicture, &QAction::triggered, this, &TFvvod::MSavePictureClick);
  connect(fc.nastrPrint, &QAction::triggered, this, &TFvvod::MNastrPrintClick);
  connect(fc.print, &QAction::triggered, this, &TFvvod::MPrintClick);
  connect(fc.preview, &QAction::triggered, this, &TFvvod::MPreviewClick);
  connect(fc.exportPdf, &QAction::triggered, this, &TFvvod::MExportPdfClick);
  connect(fc.exit, &QAction::triggered, this, &TFvvod::MExitClick);
  connect(mHki, &QAction::triggered, this, &TFvvod::MHkiClick);
  connect(mRas, &QAction::triggered, this, &TFvvod::MRasClick);
  connect(mRis, &QAction::triggered, this, &TFvvod::MRisClick);
  connect(mProverka, &QAction::triggered, this, &TFvvod::MProverkaClick);
  connect(mToolBar, &QAction::triggered, this, &TFvvod::MToolBarClick);
  connect(mNz, &QAction::triggered, this, &TFvvod::MNzClick);
  connect(mHelp, &QAction::triggered, this, &TFvvod::MHelpClick);
  connect(mAbout, &QAction::triggered, this, &TFvvod::MAboutClick);
  // Must come after the File menu is filled: the CSV items are inserted next to an item found
  // there by name.
  addCsvCommands();
}

void TFvvod::buildPages() {
  pageControl_ = new QTabWidget(this);
  pageControl_->setObjectName(QStringLiteral("PageControl1"));
  for (int page = 0; page < PageCount; ++page) {
    auto* sheet = new QWidget;
    sheet->setObjectName(QLatin1String(kPages[page].sheet));
    auto* lay = new QVBoxLayout(sheet);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Vertical, sheet);
    splitter->setObjectName(QStringLiteral("Splitter%1").arg(page + 1));
    splitter->setChildrenCollapsible(false);
    lay->addWidget(splitter);
    // The tables share one edit_ record, which remembers the table, cell and text of an entry.
    // MImportCsvClick relies on this when it checks which table the entry belongs to.
    tables_[page] = new TZamerTable(page, model_, settings_, messages_, dialogs_, edit_, splitter);
    auto* strip = new QWidget(splitter);
    strip->setObjectName(QStringLiteral("PanelStrip%1").arg(page));
    switch (page) {
      case KindNagrATG: buildAtgStrip(strip); break;
      case KindNagrVL: buildLineStrip(strip); break;
      default: buildSmallStrip(strip, page); break;
    }
    // The strip keeps at least its design height and whatever its controls
    // need with the font in use; the table takes the rest.
    int need = kPages[page].stripHeight;
    for (QWidget* w : strip->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      need = std::max(need, w->geometry().bottom() + 4);
    strip->setMinimumHeight(need);
    // Table first, strip second: the stretch factors below go by these positions, and exchanging
    // them would make the strip grow with the window in place of the table.
    splitter->addWidget(tables_[page]);
    splitter->addWidget(strip);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    pageControl_->addTab(sheet, ZamerPageCaption(page));
  }
  setCentralWidget(pageControl_);
  // Typing goes to the table of the page just chosen, not to the tab bar.
  connect(pageControl_, &QTabWidget::currentChanged, this, [this] {
    // Page changes made before the window is visible leave the focus alone; showEvent sets it when
    // the window appears.
    if (isVisible()) focusActiveTable();
  });
}

// One "K зам. =" edit with its label and the "Окруж. замера:" sample.
static void AddKzamAndSample(QWidget* strip, const PageInfo& info, QLabel*& lblKzam,
                             QLineEdit*& kzam, QLabel*& lblOkr, QLabel*& okr) {
  // Creates the four widgets and stores them in the caller's members, but does not place them. The
  // strip builders, SetupElementPage or layoutSmallStrip do that once the widths are known.
  lblKzam = NewLabel(strip, info.lblKzam, QStringLiteral("K зам. ="));
  kzam = NewEdit(strip, info.edtKzam, 5);
  lblOkr = NewLabel(strip, info.lblOkr, QStringLiteral("Окруж. замера:"));
  okr = NewPicture(strip, info.imgOkr, kOkrWidth, kOkrHeight);
  okr->setCursor(Qt::PointingHandCursor);
}

void TFvvod::buildAtgStrip(QWidget* strip) {
  auto* panelImage = new QFrame(strip);
  panelImage->setObjectName(QStringLiteral("PanelImage"));
  panelImage->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panelImage->setGeometry(0, 0, 184, 218);
  // The callbacks look at the members when they are called, not now. Most of the controls they
  // name are created further down, so none of them may run before this method has finished.
  TAtSchemeHost host;
  host.ShowGroupATG = [this](bool on) { groupBoxATG_->setVisible(on); };
  host.ShowKt = [this](bool on) {
    lblKt_->setVisible(on);
    edtKt_->setVisible(on);
  };
  host.ShowXv = [this](bool on) {
    lblXv_->setVisible(on);
    edtXv_->setVisible(on);
  };
  host.ShowXs = [this](bool on) {
    lblXs_->setVisible(on);
    edtXs_->setVisible(on);
  };
  host.ShowRBUobe = [this](bool on) { rbUobe_->setVisible(on); };
  // Checking "Со стороны Uв" runs its handler (11 columns, texts cleared).
  host.SelectRBUv = [this] { check(rbUv_); };
  host.RepaintTable = [this] { tables_[KindNagrATG]->Repaint(); };
  host.FocusPage = [this] { commitPending(); };
  host.IsFixed = [this] { return spBtnFix_->isChecked(); };
  image_ = new TAtScheme(model_, messages_, std::move(host), panelImage);
  image_->move(1, 2);

  groupBox1_ = NewGroup(strip, "GroupBox1", QStringLiteral("Нагрузка задана"));
  rbUv_ = NewRadio(groupBox1_, "RBUv", QStringLiteral("Со стороны Uв"));
  rbUs_ = NewRadio(groupBox1_, "RBUs", QStringLiteral("Со стороны Uс"));
  rbUobe_ = NewRadio(groupBox1_, "RBUobe", QStringLiteral("С обеих сторон"));
  // The starting buttons are checked before the toggled signals are connected below, so the
  // initial state runs no handler and makes no undo step.
  rbUv_->setChecked(true);
  groupBox2_ = NewGroup(strip, "GroupBox2", QStringLiteral("Нагрузка в виде"));
  rbPQU_ = NewRadio(groupBox2_, "RBPQU", QStringLiteral("U, P, Q"));
  rbIFU_ = NewRadio(groupBox2_, "RBIFU", QStringLiteral("U, I, F"));
  rbPQU_->setChecked(true);
  const int x0 = 192;
  const int wGroups = std::max(GroupWidth(groupBox1_), GroupWidth(groupBox2_));
  groupBox1_->setGeometry(x0, 4, wGroups, groupBox1_->sizeHint().height());
  // QRect::bottom() is the last row inside the group, so adding 7 leaves a gap of 6: a group at 4
  // with height 70 has its bottom at 73, and the next one starts at 80.
  groupBox2_->setGeometry(x0, groupBox1_->geometry().bottom() + 7, wGroups,
                          groupBox2_->sizeHint().height());

  // The autotransformer parameters: three label and edit rows.
  groupBoxATG_ = new QGroupBox(QStringLiteral("Параметры АТГ "), strip);
  groupBoxATG_->setObjectName(QStringLiteral("GroupBoxATG"));
  lblKt_ = NewLabel(groupBoxATG_, "LblKt", QStringLiteral("Кт ="));
  edtKt_ = NewEdit(groupBoxATG_, "EdtKt", 5);
  lblXv_ = NewLabel(groupBoxATG_, "LblXv", QStringLiteral("Xв ="));
  edtXv_ = NewEdit(groupBoxATG_, "EdtXv", 7);
  lblXs_ = NewLabel(groupBoxATG_, "LblXs", QStringLiteral("Хс ="));
  edtXs_ = NewEdit(groupBoxATG_, "EdtXs", 7);
  {
    // The widest label sets the column for all three edits: with labels 25, 28 and 30 wide each
    // edit starts at 8 + 30 + 5 = 43.
    const int lblW = std::max({lblKt_->width(), lblXv_->width(), lblXs_->width()});
    const int rowH = edtKt_->height() + 4;
    int top = groupBoxATG_->fontMetrics().height() + 6;
    for (auto [lbl, edt] : {std::pair{lblKt_, edtKt_}, {lblXv_, edtXv_}, {lblXs_, edtXs_}}) {
      CentreAt(lbl, 8, top, rowH);
      CentreAt(edt, 8 + lblW + 5, top, rowH);
      top += rowH;
    }
    const int w = 8 + lblW + 5 + edtXv_->width() + 8;
    groupBoxATG_->setGeometry(x0 + wGroups + 8, 4, w, top + 4);
  }

  const int x1 = groupBoxATG_->x();
  AddKzamAndSample(strip, kPages[KindNagrATG], lblKzam_[0], kzam_[0], lblOkr_[0], okr_[0]);
  const int rowH = kzam_[0]->height() + 4;
  int top = groupBoxATG_->geometry().bottom() + 6;
  // Only the labels of this row and the next get their place here. SetupElementPage moves the edit
  // and the sample beside them, with a gap of 5.
  CentreAt(lblKzam_[0], x1, top, rowH);
  top += rowH + 2;
  CentreAt(lblOkr_[0], x1, top, kOkrHeight + 4);
  top += kOkrHeight + 8;
  spBtnFix_ = new QPushButton(QStringLiteral("Зафиксировать!"), strip);
  spBtnFix_->setObjectName(QStringLiteral("SpBtnFix"));
  spBtnFix_->setCheckable(true);
  spBtnFix_->setGeometry(x1, top, kFixWidth, kFixHeight);

  // The scheme bitmap with its button, right of everything else.
  int right = groupBoxATG_->geometry().right();
  // The sample has not been moved yet, so its future right edge is worked out from the label, the
  // same gap of 5 and the sample width. Changing the gap in SetupElementPage means changing it
  // here too, or the scheme picture may overlap the sample.
  right = std::max(right, x1 + lblOkr_[0]->width() + 5 + kOkrWidth);
  imageShZam_ = NewPicture(strip, "ImageShZam", 161, 153);
  imageShZam_->move(right + 12, 4);
  btnShZam_ = new QPushButton(QStringLiteral("Сменить схему"), strip);
  btnShZam_->setObjectName(QStringLiteral("BtnShZam"));
  // Centred under the picture: (161 - 97) / 2 = 32 from its left edge and 8 below its lower one,
  // at 165.
  btnShZam_->setGeometry(imageShZam_->x() + (161 - kFixWidth) / 2, 4 + 153 + 8, kFixWidth,
                         kFixHeight);

  // toggled comes from the button switched off as well as from the one switched on; the test for
  // on runs one handler per choice. Unlike clicked it also comes when code checks the button,
  // which the method check depends on.
  connect(rbUv_, &QRadioButton::toggled, this, [this](bool on) { if (on) RBUvClick(); });
  connect(rbUs_, &QRadioButton::toggled, this, [this](bool on) { if (on) RBUsClick(); });
  connect(rbUobe_, &QRadioButton::toggled, this, [this](bool on) { if (on) RBUobeClick(); });
  connect(rbPQU_, &QRadioButton::toggled, this, [this](bool on) { if (on) RBPQUClick(); });
  connect(rbIFU_, &QRadioButton::toggled, this, [this](bool on) { if (on) RBIFUClick(); });
  connect(spBtnFix_, &QPushButton::clicked, this, &TFvvod::SpBtnFixClick);
  connect(btnShZam_, &QPushButton::clicked, this, &TFvvod::BtnShZamClick);
  okr_[0]->installEventFilter(this);
}

void TFvvod::buildLineStrip(QWidget* strip) {
  groupBox3_ = NewGroup(strip, "GroupBox3", QStringLiteral("Защита направлена"));
  rbInVL_ = NewRadio(groupBox3_, "RBinVL", QStringLiteral("В линию"));
  rbInSet_ = NewRadio(groupBox3_, "RBinSet", QStringLiteral("В сеть"));
  rbInVL_->setChecked(true);
  groupBox4_ = NewGroup(strip, "GroupBox4", QStringLiteral("Нагрузка в виде"));
  rbPQU_VL_ = NewRadio(groupBox4_, "RBPQU_VL", QStringLiteral("P, Q, U"));
  rbIFU_VL_ = NewRadio(groupBox4_, "RBIFU_VL", QStringLiteral("I, F, U"));
  rbPQU_VL_->setChecked(true);
  const int w = std::max(GroupWidth(groupBox3_), GroupWidth(groupBox4_));
  groupBox3_->setGeometry(8, 4, w, groupBox3_->sizeHint().height());
  groupBox4_->setGeometry(8, groupBox3_->geometry().bottom() + 7, w,
                          groupBox4_->sizeHint().height());

  // The right column starts 16 pixels after the wider of the two groups, so it moves along with a
  // larger font.
  const int x1 = 8 + w + 16;
  AddKzamAndSample(strip, kPages[KindNagrVL], lblKzam_[1], kzam_[1], lblOkr_[1], okr_[1]);
  const int rowH = kzam_[1]->height() + 4;
  int top = 10;
  CentreAt(lblKzam_[1], x1, top, rowH);
  top += rowH + 2;
  CentreAt(lblOkr_[1], x1, top, kOkrHeight + 4);
  top += kOkrHeight + 10;
  spBtnFix_VL_ = new QPushButton(QStringLiteral("Зафиксировать!"), strip);
  spBtnFix_VL_->setObjectName(QStringLiteral("SpBtnFix_VL"));
  spBtnFix_VL_->setCheckable(true);
  spBtnFix_VL_->setGeometry(x1, top, kFixWidth, kFixHeight);

  connect(rbInVL_, &QRadioButton::toggled, this, [this](bool on) { if (on) RBinVLClick(); });
  connect(rbInSet_, &QRadioButton::toggled, this, [this](bool on) { if (on) RBinSetClick(); });
  connect(rbPQU_VL_, &QRadioButton::toggled, this, [this](bool on) { if (on) RBPQU_VLClick(); });
  connect(rbIFU_VL_, &QRadioButton::toggled, this, [this](bool on) { if (on) RBIFU_VLClick(); });
  connect(spBtnFix_VL_, &QPushButton::clicked, this, &TFvvod::SpBtnFix_VLClick);
  okr_[1]->installEventFilter(this);
}

void TFvvod::buildSmallStrip(QWidget* strip, int page) {
  // The self-start coefficient exists on this page alone, so its label and edit are made just
  // once.
  if (page == KindSZ) {
    lblKsz_ = NewLabel(strip, "LblKsz", QStringLiteral("К самоз. ="));
    edtKsz_ = NewEdit(strip, "EdtKsz", 5);
  }
  AddKzamAndSample(strip, kPages[page], lblKzam_[page], kzam_[page], lblOkr_[page], okr_[page]);
  okr_[page]->installEventFilter(this);
}

void TFvvod::placeBeside(QWidget* left, QWidget* right, int gap) {
  // Moves sideways only and keeps the height where it was, so the vertical place must be set
  // separately. Call it once the left widget has its final width: x = 10 and width 50 with a gap
  // of 5 give 65.
  right->move(left->x() + left->width() + gap, right->y());
}

void TFvvod::layoutSmallStrip(int page) {
  // One row across the strip: [К самоз. = edit] K зам. = edit, then the
  // sample; an edit 5 pixels after its label, the next label 20 after it.
  const int rowH = std::max(kOkrHeight, kzam_[page]->height()) + 4;
  const int top = 16;
  QWidget* last = nullptr;
  // Places one label and its widget and remembers that widget as the left neighbour of the next
  // pair. CentreAt sets the height with a provisional x, then placeBeside sets x. With a first
  // label 60 wide and an edit 50 wide, the label is at 10, the edit at 75 and the next label at
  // 145.
  auto pair = [&](QWidget* lbl, QWidget* edt) {
    if (last) {
      CentreAt(lbl, 0, top, rowH);
      placeBeside(last, lbl, 20);
    } else {
      CentreAt(lbl, 10, top, rowH);
    }
    CentreAt(edt, 0, top, rowH);
    placeBeside(lbl, edt, 5);
    last = edt;
  };
  if (page == KindSZ) pair(lblKsz_, edtKsz_);
  pair(lblKzam_[page], kzam_[page]);
  pair(lblOkr_[page], okr_[page]);
}

// ---------------------------------------------------------------- routines

TZamerTable* TFvvod::Table(int page) const {
  // Gives null for a page out of range. This covers the -1 that QTabWidget returns when no page is
  // current, so callers can pass ActivePage() and test the result.
  return page >= 0 && page < PageCount ? tables_[page] : nullptr;
}

int TFvvod::ActivePage() const { return pageControl_->currentIndex(); }

QLineEdit* TFvvod::KzamEdit(int page) const {
  return page >= 0 && page < PageCount ? kzam_[page] : nullptr;
}

QLabel* TFvvod::CircleSample(int page) const {
  return page >= 0 && page < PageCount ? okr_[page] : nullptr;
}

void TFvvod::UpdateCaption() {
  setWindowTitle(FileCaption(QStringLiteral("Ввод исходных данных "), model_));
}

void TFvvod::CreateInitialLists() { model_.Zameri.CreateLists(model_.FlagAT); }

void TFvvod::widenToCaption(QPushButton* button) {
  // Grows the button but never shrinks it, so a short caption keeps the design width.
  const int need = button->fontMetrics().horizontalAdvance(button->text()) + 8;
  if (button->width() < need) button->resize(need, button->height());
}

void TFvvod::SetupElementPage() {
  ZamerLists& z = model_.Zameri;
  // The two load pages are alternatives. The other one is hidden and not removed, so page numbers
  // stay equal to the Kind constants and its table and edits still exist for loops over all pages.
  if (model_.FlagAT == FlagATATG) {
    pageControl_->setTabVisible(KindNagrATG, true);
    pageControl_->setTabVisible(KindNagrVL, false);
    // The values in the model and the texts in the edits are emptied together so that they agree.
    // clear() does not emit editingFinished, so this is no undo step.
    z.Xv = EmptyValue;
    z.Xs = EmptyValue;
    z.Kt = EmptyValue;
    z.KtEntered = EmptyValue;
    edtKt_->clear();
    edtXv_->clear();
    edtXs_->clear();
    InstallKeyFilter(edtKt_, KeyFilter::Unsigned, model_, 5, pasteRefusal(edtKt_, QStringLiteral("Кт =")));
    // The reactances may be negative, so these two edits accept a sign; CheckCoefficients sets no
    // lower limit for them either.
    InstallKeyFilter(edtXv_, KeyFilter::Signed, model_, 7, pasteRefusal(edtXv_, QStringLiteral("Xв =")));
    InstallKeyFilter(edtXs_, KeyFilter::Signed, model_, 7, pasteRefusal(edtXs_, QStringLiteral("Хс =")));
    widenToCaption(btnShZam_);
    widenToCaption(spBtnFix_);
    placeBeside(lblKzam_[0], kzam_[0], 5);
    // Centres the edit on its label: a label at 100 and 16 high with an edit 24 high puts the edit
    // at 96.
    kzam_[0]->move(kzam_[0]->x(), lblKzam_[0]->y() + (lblKzam_[0]->height() - kzam_[0]->height()) / 2);
    InstallKeyFilter(kzam_[0], KeyFilter::Unsigned, model_, 5,
                     pasteRefusal(kzam_[0], QStringLiteral("K зам. =")));
    placeBeside(lblOkr_[0], okr_[0], 5);
    okr_[0]->move(okr_[0]->x(), lblOkr_[0]->y() + (lblOkr_[0]->height() - kOkrHeight) / 2);
    switch (z.FlagShZam) {
      case ShZamKtMedium: LoadSchemeBitmap(QStringLiteral("Kts.bmp")); break;
      case ShZamKtHigh: LoadSchemeBitmap(QStringLiteral("Ktv.bmp")); break;
      default: messages_.error(QStringLiteral("Неизвестное значение FlagShZam")); break;
    }
  } else {
    pageControl_->setTabVisible(KindNagrVL, true);
    pageControl_->setTabVisible(KindNagrATG, false);
    placeBeside(lblKzam_[1], kzam_[1], 5);
    kzam_[1]->move(kzam_[1]->x(), lblKzam_[1]->y() + (lblKzam_[1]->height() - kzam_[1]->height()) / 2);
    InstallKeyFilter(kzam_[1], KeyFilter::Unsigned, model_, 5,
                     pasteRefusal(kzam_[1], QStringLiteral("K зам. =")));
    placeBeside(lblOkr_[1], okr_[1], 5);
    okr_[1]->move(okr_[1]->x(), lblOkr_[1]->y() + (lblOkr_[1]->height() - kOkrHeight) / 2);
    widenToCaption(spBtnFix_VL_);
  }
}

void TFvvod::ShowKzamEdits() {
  for (int page = 0; page < PageCount; ++page) {
    const ZamerListParam& p = model_.Zameri.ZamerListParams[page];
    // setText does not emit editingFinished, so filling the edits does not go through
    // coefficientEdited.
    kzam_[page]->setText(KzamEditText(p));
  }
}

void TFvvod::drawCircleSample(int page) {
  const ZamerListParam& p = model_.Zameri.ZamerListParams[page];
  QImage img(kOkrWidth, kOkrHeight, QImage::Format_RGB32);
  RisLineSample(img, p.OkrStyle, p.OkrWidth, p.OkrColor, settings_.DiagrammaBrush, &messages_);
  okr_[page]->setPixmap(QPixmap::fromImage(img));
}

void TFvvod::ShowCircleSamples() {
  // The load page of the other element is hidden, so its sample is not drawn.
  const int unused = model_.FlagAT == FlagATATG ? KindNagrVL : KindNagrATG;
  for (int page = 0; page < PageCount; ++page)
    if (page != unused) drawCircleSample(page);
}

void TFvvod::LoadSchemeBitmap(const QString& fileName) {
  // FlagShZam is passed along with the file name, so callers must set the flag before they call
  // this. The image is made to the size of the label.
  imageShZam_->setPixmap(QPixmap::fromImage(SchemeBitmapImage(
      model_.ProgDir, fileName, model_.Zameri.FlagShZam, imageShZam_->size(), imageShZam_->font())));
}

void TFvvod::syncRows(int page) {
  tables_[page]->SyncRows();
}

void TFvvod::RunFirstShow() {
  // Set before the work and not after it, so that another show event arriving meanwhile does not
  // start it again.
  shownMark_ = true;
  for (int page = KindSZ; page < PageCount; ++page) {
    syncRows(page);
    tables_[page]->SetColumnWidths();
    // Column 2 is the first one with an entered quantity and row 1 the first record. The rows are
    // brought up to date before this, so that the cell has a record behind it.
    tables_[page]->SetCurrentCell(2, 1);
  }
  if (model_.FlagAT == FlagATATG) {
    // FlagSum, the whole scheme picture and "С обеих сторон" as allowed.
    image_->FirstShow();
    TZamerTable* t = tables_[KindNagrATG];
    syncRows(KindNagrATG);
    // The table is given the layout of the stored side before its widths are set, because the
    // widths belong to the columns of that layout.
    const bool both = model_.Zameri.FlagStorona == StoronaBoth;
    if (both && t->ColCount() != 14)
      t->ToBothSides();
    else if (!both && t->ColCount() == 14)
      t->ShrinkAtgTable();
    t->SetColumnWidths();
    t->SetCurrentCell(2, 1);
    pageControl_->setCurrentIndex(KindNagrATG);
  } else {
    TZamerTable* t = tables_[KindNagrVL];
    syncRows(KindNagrVL);
    t->SetColumnWidths();
    t->SetCurrentCell(2, 1);
    pageControl_->setCurrentIndex(KindNagrVL);
  }
}

// ---------------------------------------------------------------- refilling

void TFvvod::ShowKsz() {
  // The shortest text that reads back as the stored coefficient, so that a
  // calculation after an open gives what it gave before the save.
  edtKsz_->setText(ParamText(model_.Zameri.Ksz));
}

void TFvvod::setFixed(QPushButton* button, bool down) {
  // Nothing to do when the button is in the wanted state already: the enabled state of the groups
  // was set when it got there.
  if (button->isChecked() == down) return;
  // setChecked does not emit clicked, to which the handlers are connected, so the matching one is
  // called by hand. Without it the button would look pressed while the groups stayed enabled.
  button->setChecked(down);
  if (button == spBtnFix_)
    SpBtnFixClick();
  else
    SpBtnFix_VLClick();
}

void TFvvod::check(QRadioButton* rb) {
  // toggled(true) runs the handler, as a click on an unchecked button does.
  if (!rb->isChecked()) rb->setChecked(true);
}

void TFvvod::RefillLineSettings() {
  const ZamerLists& z = model_.Zameri;
  check(z.FlagNapr == NaprIntoElement ? rbInVL_ : rbInSet_);
  check(z.FlagNagrVid != NagrVidUPQ ? rbIFU_VL_ : rbPQU_VL_);
  // Refilled settings are shown locked: the groups stay disabled until the user releases the
  // button.
  setFixed(spBtnFix_VL_, true);
}

void TFvvod::RefillAtgSettings() {
  ZamerLists& z = model_.Zameri;
  // FlagSum is the sum of load form, side, TT and TN, as atgFormChosen composes it. Here it is
  // taken apart again, and the parts are stored before the buttons are checked, because the
  // handlers this starts read them back from the model.
  if (const AtgSchemeCode* c = FindAtgSchemeCode(z.FlagSum)) {
    z.FlagNagrVid = AtgCodeNagrVid(z.FlagSum);
    z.FlagTT = c->tt;
    z.FlagTN = c->tn;
    z.FlagStorona = c->storona;
    check(z.FlagNagrVid == NagrVidUPQ ? rbPQU_ : rbIFU_);
    check(c->storona == StoronaHigh ? rbUv_ : c->storona == StoronaMedium ? rbUs_ : rbUobe_);
    // Every parameter edit gets its stored value, also one the scheme does
    // not show: the calculation and the next save read the edits, and a
    // hidden edit left blank would drop the value from the file.
    ShowAtgParamEdits();
  } else {
    messages_.error(QStringLiteral("Неверное значение FlagSum"));
  }
  // Anything other than the high side scheme becomes the medium side one, so the flag and the
  // picture agree from here on.
  if (z.FlagShZam == ShZamKtHigh) {
    LoadSchemeBitmap(QStringLiteral("Ktv.bmp"));
  } else {
    z.FlagShZam = ShZamKtMedium;
    LoadSchemeBitmap(QStringLiteral("Kts.bmp"));
  }
  setFixed(spBtnFix_, true);
}

void TFvvod::ShowAtgParamEdits() {
  const ZamerLists& z = model_.Zameri;
  edtXv_->setText(ParamText(z.Xv));
  edtXs_->setText(ParamText(z.Xs));
  // Shows the ratio as entered and not the working value Kt. If 4 was entered and a calculation
  // left 0.25 in Kt, the edit must still say 4.
  edtKt_->setText(ParamText(z.KtEntered));
}

void TFvvod::PadLists() {
  ZamerLists& z = model_.Zameri;
  const int load = model_.FlagAT == FlagATATG ? KindNagrATG : KindNagrVL;
  for (int page = 0; page < PageCount; ++page) {
    // The list of the load in use and the lists after the two load kinds are filled up to 10
    // records: one with 7 gets three more, one with 15 stays as it is. The load list of the other
    // element is not padded.
    const bool inUse = page == load || page >= KindSZ;
    if (inUse)
      while (z.Count(page) < 10) z.AppendNew(page);
    // Every table keeps one row per record, so that no cell points past
    // the end of its list.
    syncRows(page);
  }
}

void TFvvod::RefillCellTexts() {
  // The tables paint from the records; what is written here are the texts
  // the in-cell editor starts from, in the columns of each table's layout.
  const ZamerLists& z = model_.Zameri;
  for (int page = 0; page < PageCount; ++page) {
    // A row per record first, so that no record's texts are left out.
    syncRows(page);
    // Asked for once here to skip the whole page when there is no layout; refillRecordTexts looks
    // it up again for its own use.
    const ColumnMap* map = ColumnMapFor(page, z.FlagNagrVid, z.FlagSum);
    if (!map) continue;  // an autotransformer code outside the layouts
    const std::size_t count = z.Count(page);
    for (std::size_t i = 0; i < count; ++i) refillRecordTexts(page, i);
  }
}

void TFvvod::refillRecordTexts(int page, std::size_t index) {
  const ZamerLists& z = model_.Zameri;
  TZamerTable* t = tables_[page];
  const ColumnMap* map = ColumnMapFor(page, z.FlagNagrVid, z.FlagSum);
  TZamer* r = z.At(page, index);
  const int row = static_cast<int>(index) + 1;
  // Without a layout, a record or a row for it nothing is written, so the rows must be
  // synchronised before this is called.
  if (!map || !r || row >= t->RowCount()) return;
  // The smaller of the two counts, so that a table not yet converted to the layout of the flags is
  // not written beyond its last column.
  const int cols = std::min(map->columns, t->ColCount());
  // The first two columns and the one before the last get no text here, and the last one takes the
  // comment. With 14 columns the quantities are in 2 to 11, 12 is passed over and 13 is the
  // comment.
  for (int col = 2; col < cols - 2; ++col)
    if (const ZamerColumn* q = map->Quantity(col))
      if (const float* v = ZamerFieldPtr(*r, page, q->field))
        t->SetCellText(col, row, t->TableModel().ValueText(*v));
  t->SetCellText(cols - 1, row, r->Comment);
}

void TFvvod::RefillCoefficients() {
  ShowKzamEdits();
  ShowCircleSamples();
}

// ---------------------------------------------------------------- calculation

bool TFvvod::CheckCoefficients() {
  // Each edit the calculation reads, on the page it is shown on; a blank
  // edit is a coefficient not given.
  auto bad = [&](QLineEdit* e, int page, const QString& label, double least) {
    if (!e) return false;
    const QString text = e->text();
    if (text.trimmed().isEmpty()) return false;
    const ParsedFloat p = ParseFloatText(text);
    QString message;
    // The value is compared with the limit only when the text was read as a number. So "0.5" for K
    // зам. is refused as less than 1, "-1" for Кт as less than 0, and an empty edit has passed
    // already.
    if (p.status == ParseStatus::NotANumber)
      message = StagePanel::InvalidValueText(label, text);
    else if (p.status == ParseStatus::TooLarge)
      message = StagePanel::TooLargeText(label, text);
    else if (p.value < least)
      message = QStringLiteral("Величина может принимать значения не меньше %1 \r")
                    .arg(FormatGeneral(least, 6)) +
                label + text + QStringLiteral("\rВводите внимательнее!");
    if (message.isEmpty()) return false;
    messages_.error(message);
    // The page is switched before the focus is set, because an edit on a hidden page cannot take
    // it. The selected text is then replaced by the next typing.
    if (pageControl_ && page >= 0) pageControl_->setCurrentIndex(page);
    e->setFocus(Qt::OtherFocusReason);
    e->selectAll();
    return true;
  };
  // No number is less than minus infinity, so the limit test never refuses a reactance.
  const double any = -std::numeric_limits<double>::infinity();
  const int loadKind = model_.FlagAT == FlagATATG ? KindNagrATG : KindNagrVL;
  if (loadKind == KindNagrATG) {
    bool known = true;
    // Only the parameters this scheme uses are checked; a value in a hidden edit does not hold up
    // the calculation.
    const AtgNeeds needs =
        AtgNeededParams(model_.Zameri.FlagSum, model_.Zameri.FlagShZam, known);
    // The || stops at the first edit refused, so the user gets one message and the focus stays in
    // the edit it is about.
    if ((needs.kt && bad(edtKt_, KindNagrATG, QStringLiteral("Кт ="), 0)) ||
        (needs.xv && bad(edtXv_, KindNagrATG, QStringLiteral("Xв ="), any)) ||
        (needs.xs && bad(edtXs_, KindNagrATG, QStringLiteral("Хс ="), any)))
      return false;
  }
  // K зам. widens the zone around a point: a coefficient below 1 would
  // draw no circle.
  for (int kind : {loadKind, int(KindSZ), int(KindKZ), int(KindCh), int(KindAhK)})
    if (bad(kzam_[kind], kind, QStringLiteral("K зам. ="), 1)) return false;
  return !bad(edtKsz_, KindSZ, QStringLiteral("К самоз. ="), 0);
}

PasteRefusal TFvvod::pasteRefusal(QLineEdit* edit, const QString& label) {
  // The returned function is kept and called later. QPointer turns null when the edit is
  // destroyed, so the focus is then not given to a widget that is gone.
  QPointer<QLineEdit> guarded(edit);
  return [this, guarded, label](PasteFault fault, const QString& text) {
    messages_.error(PasteRefusalText(fault, label, text));
    if (guarded) {
      guarded->setFocus(Qt::OtherFocusReason);
      guarded->selectAll();
    }
  };
}

void TFvvod::Calculate() {
  // The coefficients the calculation takes from the edits (Кт, Xв, Хс,
  // К самоз., K зам.) become an undo step; the results it writes into the
  // records are derived from them and the records, and are no step.
  const Edit::ListSettings before = Edit::ListSettings::Of(model_.Zameri);
  // The window passes itself as the source of the coefficient texts, so what counts is what the
  // edits show now, even if the one being typed in has not been left yet.
  CalculateAll(model_, *this, messages_);
  for (TZamerTable* t : tables_) t->ShowResults(1, t->RowCount() - 1);
  Edit::CommitListSettings(model_, before, Edit::Change::Coefficients,
                           QStringLiteral("ввод коэффициентов"), false);
}

void TFvvod::recalculateAfter(unsigned what) {
  ZamerLists& z = model_.Zameri;
  if (!z.Exist) return;
  const Edit::Changes changes(static_cast<Edit::Changes::Int>(what));
  const Edit::Detail& detail = Edit::Of(model_).LastDetail();
  const int load = model_.FlagAT == FlagATATG ? KindNagrATG : KindNagrVL;
  auto inUse = [load](int kind) { return kind == load || (kind >= KindSZ && kind < PageCount); };
  // Marks the lists to calculate as a whole. Each is done once at the end, however many of the
  // tests below ask for it.
  std::array<bool, PageCount> whole{};
  // The load form, side, direction and scheme are read by the load list;
  // Кт, Xв, Хс by the autotransformer load, К самоз. by the self-start.
  if (changes & (Edit::Change::Scheme | Edit::Change::Coefficients)) whole[load] = whole[KindSZ] = true;
  if (changes & Edit::Change::Lists) {
    // No valid kind means that the change names no single list, so all lists are marked; the ones
    // not in use are passed over below.
    if (detail.kind < 0 || detail.kind >= PageCount) {
      whole.fill(true);
    } else if (detail.records.empty()) {
      whole[detail.kind] = true;
    } else if (!whole[detail.kind] && inUse(detail.kind)) {
      // Only the named records are calculated: for record 3 of a list, row 4 alone gets new
      // results. A list already marked as a whole is left to the last loop, which covers these
      // records too.
      TZamerTable* t = tables_[detail.kind];
      t->SyncRows();
      for (std::size_t i : detail.records) {
        RecalculateRecord(z, detail.kind, i);
        t->ShowResults(static_cast<int>(i) + 1, static_cast<int>(i) + 1);
      }
    }
  }
  for (int kind = 0; kind < PageCount; ++kind) {
    if (!whole[kind] || !inUse(kind)) continue;
    RecalculateList(z, kind);
    TZamerTable* t = tables_[kind];
    // An undo or a redo may have changed the number of records, so the rows are matched to them
    // before the results are written up to the last row.
    t->SyncRows();
    t->ShowResults(1, t->RowCount() - 1);
  }
}

void TFvvod::coefficientEdited(QLineEdit* edit) {
  ZamerLists& z = model_.Zameri;
  if (!z.Exist || !edit) return;
  const Edit::ListSettings before = Edit::ListSettings::Of(z);
  // Starts as a copy, so that exactly the coefficient of the edit just left can differ from what
  // is stored.
  Edit::ListSettings after = before;
  // Read as the calculation reads it: a text that is no number is no value.
  float v = EmptyValue;
  const bool ok = ParseReal(edit->text(), v);
  if (edit == edtKsz_) {
    after.Ksz = v;
  } else if (edit == edtKt_) {
    // Kt starts again from the entry even when a calculation left its reciprocal there. With 4
    // entered and 0.25 in Kt, leaving the edit untouched alters Kt alone, and the comparison
    // further down then makes no step of it.
    after.Kt = after.KtEntered = v;
  } else if (edit == edtXv_) {
    after.Xv = v;
  } else if (edit == edtXs_) {
    after.Xs = v;
  } else {
    // The place of the edit in the array is its page. find gives the end for an edit that is not
    // there, which the next line turns away.
    const int page = int(std::find(kzam_.begin(), kzam_.end(), edit) - kzam_.begin());
    if (page >= PageCount) return;
    // The edit shows "1" for a coefficient never set: left as it is, it
    // stays unset.
    if (edit->text() == KzamEditText(z.ZamerListParams[page])) return;
    ZamerListParam& p = after.Params[page];
    if (ok)
      p.SetKzamEntered(v);
    else
      p.Kzam = EmptyValue;
  }
  // The working ratio of the calculation is no value of its own: only the
  // entry counts as a change.
  if (edit == edtKt_ && std::memcmp(&before.KtEntered, &after.KtEntered, sizeof(float)) == 0) return;
  Edit::SetListSettings(model_, after, Edit::Change::Coefficients, QStringLiteral("ввод коэффициентов"));
}

QString TFvvod::KzamText(int kind) const {
  // A kind out of range gives an empty text, which reads like a coefficient not given.
  return kind >= 0 && kind < PageCount ? kzam_[kind]->text() : QString();
}
QString TFvvod::KszText() const { return edtKsz_->text(); }
// More than a getter, although it is const: it writes KtEntered through the model reference. Text
// that is no number, or a number too large, leaves the entry empty.
QString TFvvod::KtText() const {
  // The ratio as entered is kept whenever the edit is read: the calculation
  // may leave its reciprocal in Kt, and a results file stores this one.
  const QString text = edtKt_->text();
  const ParsedFloat kt = ParseFloatText(text);
  model_.Zameri.KtEntered = kt.status == ParseStatus::Ok ? kt.value : EmptyValue;
  return text;
}
QString TFvvod::XvText() const { return edtXv_->text(); }
QString TFvvod::XsText() const { return edtXs_->text(); }

void TFvvod::FinishEditing() {
  // Does nothing while the window is hidden; closeEvent has stored a pending entry by the time the
  // window goes.
  if (isVisible()) commitPending();
}

void TFvvod::commitPending() {
  // Commands that read the records or open a dialog call this first, since a value still in the
  // cell editor would otherwise be missing from what they work with. Only the table of the current
  // page is asked.
  if (TZamerTable* t = Table(ActivePage())) t->CommitPending();
}

// ---------------------------------------------------------------- strips

void TFvvod::updateFlagSum() {
  // FlagSum, the parameter edits it shows and the table's repaint.
  image_->UpdateFlagSum();
}

void TFvvod::atgSideChosen(int storona) {
  ZamerLists& z = model_.Zameri;
  // A copy taken before the flag is changed, so that the step can be found as the difference to
  // the state at the end.
  const Edit::ListSettings before = Edit::ListSettings::Of(z);
  z.FlagStorona = static_cast<std::uint8_t>(storona);
  // The table follows at once; the step is made when FlagSum is composed.
  struct Commit {
    Model& m;
    const Edit::ListSettings& b;
    // Runs on both ways out of the method, after updateFlagSum, so the side and the FlagSum that
    // goes with it form one undo step. The copy it refers to is declared earlier and therefore
    // outlives it.
    ~Commit() { Edit::CommitListSettings(m, b, Edit::Change::Scheme, QStringLiteral("выбор стороны нагрузки")); }
  } commit{model_, before};
  TZamerTable* t = tables_[KindNagrATG];
  if (storona == StoronaBoth) {
    // The columns are converted before updateFlagSum, which repaints the table, so it is not
    // painted with the code of one layout and the columns of another.
    t->ToBothSides();
    updateFlagSum();
    t->SetColumnWidths();
    return;
  }
  // Going from one single side to the other keeps the number of columns; only the layout for both
  // sides has to shrink.
  if (t->ColCount() == 14) t->ShrinkAtgTable();
  t->ClearCellTexts();
  updateFlagSum();
}

void TFvvod::RBUvClick() { atgSideChosen(StoronaHigh); }
void TFvvod::RBUsClick() { atgSideChosen(StoronaMedium); }
void TFvvod::RBUobeClick() { atgSideChosen(StoronaBoth); }

void TFvvod::atgFormChosen(int nagrVid) {
  Edit::ListSettings after = Edit::ListSettings::Of(model_.Zameri);
  after.FlagNagrVid = static_cast<std::uint8_t>(nagrVid);
  // The code is composed here together with the form, so that a recalculation started by this step
  // finds the two in agreement.
  after.FlagSum = static_cast<std::uint8_t>(after.FlagNagrVid + after.FlagStorona + after.FlagTT + after.FlagTN);
  // When the editor reports that no step was made, the model is still marked as modified, as the
  // user did make a choice.
  if (!Edit::SetListSettings(model_, after, Edit::Change::Scheme | Edit::Change::Lists,
                             QStringLiteral("выбор вида нагрузки")))
    Edit::MarkModified(model_);
  tables_[KindNagrATG]->LoadFormChanged();
  updateFlagSum();
}

void TFvvod::RBPQUClick() { atgFormChosen(NagrVidUPQ); }
void TFvvod::RBIFUClick() { atgFormChosen(NagrVidUIF); }

void TFvvod::lineFormChosen(int nagrVid) {
  Edit::ListSettings after = Edit::ListSettings::Of(model_.Zameri);
  after.FlagNagrVid = static_cast<std::uint8_t>(nagrVid);
  if (!Edit::SetListSettings(model_, after, Edit::Change::Scheme | Edit::Change::Lists,
                             QStringLiteral("выбор вида нагрузки")))
    Edit::MarkModified(model_);
  tables_[KindNagrVL]->LoadFormChanged();
  // The line has no FlagSum to compose, so the table is repainted directly; for the
  // autotransformer updateFlagSum does that.
  tables_[KindNagrVL]->Repaint();
}

void TFvvod::RBPQU_VLClick() { lineFormChosen(NagrVidUPQ); }
void TFvvod::RBIFU_VLClick() { lineFormChosen(NagrVidUIF); }

void TFvvod::naprChosen(int napr) {
  Edit::ListSettings after = Edit::ListSettings::Of(model_.Zameri);
  after.FlagNapr = static_cast<std::uint8_t>(napr);
  // The direction changes no column, so the table's layout is left alone. The Scheme flag makes
  // recalculateAfter renew the line load and the self-start list.
  if (!Edit::SetListSettings(model_, after, Edit::Change::Scheme,
                             QStringLiteral("выбор направления")))
    Edit::MarkModified(model_);
}

void TFvvod::RBinVLClick() { naprChosen(NaprIntoElement); }

void TFvvod::RBinSetClick() { naprChosen(NaprIntoNetwork); }

void TFvvod::SpBtnFixClick() {
  // A pressed button means locked. The load groups, the parameters and the scheme button are
  // disabled, while K зам. and the circle sample stay usable. The scheme picture learns of the
  // lock through the IsFixed callback.
  const bool free = !spBtnFix_->isChecked();
  groupBox1_->setEnabled(free);
  groupBox2_->setEnabled(free);
  groupBoxATG_->setEnabled(free);
  btnShZam_->setEnabled(free);
}

void TFvvod::SpBtnFix_VLClick() {
  const bool free = !spBtnFix_VL_->isChecked();
  groupBox3_->setEnabled(free);
  groupBox4_->setEnabled(free);
}

void TFvvod::BtnShZamClick() {
  ZamerLists& z = model_.Zameri;
  const Edit::ListSettings before = Edit::ListSettings::Of(z);
  // Switches between the two schemes; any value other than the medium side one leads back to it.
  // The flag is set before the picture is loaded, as the loading uses it.
  if (z.FlagShZam == ShZamKtMedium) {
    z.FlagShZam = ShZamKtHigh;
    LoadSchemeBitmap(QStringLiteral("Ktv.bmp"));
  } else {
    z.FlagShZam = ShZamKtMedium;
    LoadSchemeBitmap(QStringLiteral("Kts.bmp"));
  }
  // Comes before the commit, so that whatever it changes in the settings belongs to the same undo
  // step as the scheme.
  updateFlagSum();
  Edit::CommitListSettings(model_, before, Edit::Change::Scheme, QStringLiteral("смена схемы"));
}

void TFvvod::ImageMouseUp(int x, int y) { image_->MouseUp(x, y, spBtnFix_->isChecked()); }

void TFvvod::ImgZClick(int page) {
  commitPending();
  int result = GraphPrimCancel;
  {
    // The inner block destroys the dialog before any sample is redrawn. Its answer decides how
    // much is drawn: this page for Yes, the pages in use for All, nothing for any other answer.
    TFGraphPrim dlg(model_, messages_, dialogs_, 20 + page, 0, page, settings_.DiagrammaBrush, this);
    result = dlg.exec();
  }
  if (result == GraphPrimYes) {
    drawCircleSample(page);
  } else if (result == GraphPrimAll) {
    ShowCircleSamples();
  }
}

bool TFvvod::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    auto* me = static_cast<QMouseEvent*>(event);
    for (int page = 0; page < PageCount; ++page)
      if (watched == okr_[page] && me->button() == Qt::LeftButton) {
        ImgZClick(page);
        return true;
      }
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- showing and closing

void TFvvod::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // A spontaneous event comes from the window system, for example when a minimised window is
  // restored. Page, cell and focus then stay as the user left them.
  if (event->spontaneous()) return;
  UpdateCaption();
  if (!shownMark_) RunFirstShow();
  focusActiveTable();
}

void TFvvod::focusActiveTable() {
  TZamerTable* t = Table(ActivePage());
  if (!t) return;
  // A cell chosen earlier is kept, so coming back to a page continues where the user was.
  if (!t->currentIndex().isValid()) t->SetCurrentCell(2, 1);
  t->setFocus(Qt::OtherFocusReason);
}

void TFvvod::closeEvent(QCloseEvent* event) {
  // A pending table entry is stored before the window goes.
  commitPending();
  event->accept();
  Q_EMIT closed();
}

// ---------------------------------------------------------------- commands

void TFvvod::MRasClick() {
  Edit::MarkModified(model_);
  // A refused coefficient has already been reported and focused by the check, so the command just
  // ends and the records keep their results.
  if (!CheckCoefficients()) return;
  Calculate();
}

void TFvvod::MHkiClick() {
  Edit::MarkModified(model_);
  if (!CheckCoefficients()) return;
  Calculate();
  // Set before close(), because closeEvent sends closed() and its receiver must be able to see
  // which form was asked for.
  model_.SetLastForm(MainForm::Hki);
  close();
}

void TFvvod::MRisClick() {
  Edit::MarkModified(model_);
  if (!CheckCoefficients()) return;
  Calculate();
  model_.SetLastForm(MainForm::Diagram);
  close();
}

void TFvvod::MProverkaClick() {
  // Sent first, because MRisClick ends by closing the window, and the request has to be known
  // before that.
  Q_EMIT proverkaRequested();
  MRisClick();
}

void TFvvod::MExitClick() { close(); }

void TFvvod::MOpenClick() {
  // Comes before the test of FlagModified, so that storing an entry still being typed can count as
  // a change.
  commitPending();
  // The question is whether to cancel the opening, so the answers are reversed: No goes on to
  // open, while Yes or any other result stays here. An unmodified model is not asked about.
  if (model_.FlagModified &&
      messages_.show(MsgKind::Warning, UnsavedOpenText(), MsgYes | MsgNo) != MsgNo)
    return;
  Q_EMIT openRequested();
}

void TFvvod::MSaveClick() {
  // The results are renewed first, so that what is saved fits the coefficients in the edits.
  // CheckCoefficients is not called, so its limits do not hold up a save.
  Calculate();
  Q_EMIT saveRequested();
}

void TFvvod::MSaveAsClick() {
  Calculate();
  Q_EMIT saveAsRequested();
}

void TFvvod::MSavePictureClick() {
  commitPending();
  Q_EMIT savePictureRequested();
}

void TFvvod::MNastrPrintClick() {
  commitPending();
  Q_EMIT nastrPrintRequested();
}

void TFvvod::MPrintClick() {
  commitPending();
  Q_EMIT printRequested();
}

void TFvvod::MPreviewClick() {
  commitPending();
  Q_EMIT previewRequested();
}

void TFvvod::MExportPdfClick() {
  commitPending();
  Q_EMIT pdfRequested();
}

// Reads the check mark and does not flip it, so it serves both the menu command and the call in
// FormCreate.
void TFvvod::MToolBarClick() { toolBar_->setVisible(Action(QStringLiteral("MToolBar"))->isChecked()); }

void TFvvod::MNzClick() {
  commitPending();
  const int page = ActivePage();
  // The dialog gets the table as well as the model, both for the same page, and the entry being
  // typed is stored before it opens.
  TFNz dlg(page, model_, Table(page), messages_, this);
  dlg.exec();
}

void TFvvod::MHelpClick() {
  commitPending();
  Q_EMIT helpRequested(HelpContext());
}

void TFvvod::MAboutClick() {
  commitPending();
  TAboutBox box(this);
  box.exec();
}

// ---------------------------------------------------------------- CSV files

namespace {

// "caption|pattern" pairs, as the file dialogs take them.
const QString kCsvFilter = QStringLiteral("Файлы CSV|*.csv *.CSV *.txt|Все файлы|*");

// The folder the CSV dialogs start in: the last CSV file's, else the results
// file's.
QString CsvStartFolder(const QString& last, const QString& rezFileName) {
  // The last CSV folder wins. Without one, a results file D:/work/a.rez gives D:/work, and with
  // neither the result is empty and no folder is suggested.
  if (!last.isEmpty() || rezFileName.isEmpty()) return last;
  return QFileInfo(rezFileName).absolutePath();
}

}  // namespace

void TFvvod::addCsvCommands() {
  QMenu* file = menuBar()->findChild<QMenu*>(QStringLiteral("MFile"));
  QAction* before = Action(QStringLiteral("MNastrPrint"));
  // Without the menu or the item to insert before, the two commands are not made at all.
  if (!file || !before) return;
  // Letters of their own, so that the items of the menu keep theirs
  // ("Экспорт в PDF..." its "Э", "Выход" its "В").
  QAction* import = MakeCommand(this, QStringLiteral("MImportCsv"), QStringLiteral("&Импорт из CSV..."));
  QAction* exportCsv = MakeCommand(this, QStringLiteral("MExportCsv"), QStringLiteral("Экспор&т в CSV..."));
  // Each insertion goes directly before the same item, so the order on the menu is import, export,
  // separator and then the print settings.
  file->insertAction(before, import);
  file->insertAction(before, exportCsv);
  file->insertSeparator(before);
  connect(import, &QAction::triggered, this, &TFvvod::MImportCsvClick);
  connect(exportCsv, &QAction::triggered, this, &TFvvod::MExportCsvClick);
}

void TFvvod::MExportCsvClick() {
  commitPending();
  const int page = ActivePage();
  const ColumnMap* map = ColumnMapFor(page, model_.Zameri.FlagNagrVid, model_.Zameri.FlagSum);
  // An autotransformer code outside the known layouts has no column map, and without one there is
  // nothing to arrange the file by.
  if (!map || !model_.Zameri.Exist) return;
  const QString folder = CsvStartFolder(csvFolder_, model_.RezFileName);
  const QString suggested = folder.isEmpty() ? ZamerListTitle(page) + QStringLiteral(".csv")
                                             : QDir(folder).filePath(ZamerListTitle(page) + QStringLiteral(".csv"));
  QString name = dialogs_.exportFileName(this, QStringLiteral("Экспорт в CSV"), kCsvFilter, suggested,
                                         QStringLiteral("csv"));
  if (name.isEmpty()) return;
  // A name typed without an extension gets one: "list" becomes "list.csv", while "list.txt" stays
  // as it is.
  if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".csv");
  csvFolder_ = QFileInfo(name).absolutePath();
  QString reason;
  // The text is complete before the write begins; a failure comes back with its reason, which goes
  // into the message.
  if (!SafeWriteFile(name, ZamerCsvWrite(model_.Zameri, page, *map), &reason))
    messages_.error(SaveFailureText(name, reason));
}

void TFvvod::MImportCsvClick() {
  commitPending();
  const int page = ActivePage();
  if (page < 0 || page >= PageCount || !model_.Zameri.Exist) return;
  const QString name = dialogs_.openFileName(this, kCsvFilter, CsvStartFolder(csvFolder_, model_.RezFileName),
                                             QStringLiteral("csv"));
  if (name.isEmpty()) return;
  csvFolder_ = QFileInfo(name).absolutePath();
  QFile f(name);
  // A file the size of many lists is no list (999 records take well under 1 MB).
  constexpr qint64 kMaxCsvBytes = 16LL * 1024 * 1024;
  // isFile turns away folders, and the || then spares the attempt to open them.
  if (!QFileInfo(name).isFile() || !f.open(QIODevice::ReadOnly)) {
    messages_.error(QStringLiteral("Не удалось открыть файл ") + name + QChar(13) + f.errorString());
    return;
  }
  // Tested before readAll, so that a huge file is not loaded into memory just to be refused.
  if (f.size() > kMaxCsvBytes) {
    messages_.error(QStringLiteral("Файл ") + name + QChar(13) +
                    QStringLiteral("больше %1 МБ: это не таблица замеров.").arg(kMaxCsvBytes / (1024 * 1024)));
    return;
  }
  const QByteArray bytes = f.readAll();
  // readAll returns what it got even when reading breaks off, so only the error state tells a cut
  // file from a whole one.
  if (f.error() != QFileDevice::NoError) {
    messages_.error(QStringLiteral("Не удалось прочитать файл ") + name + QChar(13) + f.errorString());
    return;
  }
  // The whole file is parsed before the model is touched; an error in it leaves the list as it
  // was.
  const ZamerCsvRead read = ZamerCsvParse(bytes, page);
  if (!read.error.isEmpty()) {
    messages_.error(QStringLiteral("Файл ") + name + QChar(13) + read.error);
    return;
  }
  const std::size_t count = model_.Zameri.Count(page);
  const MsgButton answer = messages_.confirm(
      QStringLiteral("В файле замеров: %1. Заменить ими замеры списка \"%2\" (%3)?")
              .arg(read.rows.size())
              .arg(ZamerListTitle(page))
              .arg(count) +
          QChar(13) + QStringLiteral("Да - заменить, Нет - добавить после имеющихся, Отмена - не загружать."),
      MsgYes | MsgNo | MsgCancel);
  if (answer != MsgYes && answer != MsgNo) return;
  // The index of the first record to fill. With 10 records in the list and 5 in the file, Yes
  // starts at 0 and No at 10, which would make 15 records.
  const std::size_t first = answer == MsgYes ? 0 : count;
  // Checked before the first record is written, so a list that would grow too long is refused as a
  // whole and not filled in part.
  if (first + read.rows.size() > std::size_t(MaxRecordsPerList)) {
    messages_.error(QStringLiteral("Замеры не загружены: ") +
                    TooManyText(QStringLiteral("Замеров в списке стало бы"), MaxRecordsPerList));
    return;
  }
  // Taken once, so that all rows are applied in the same load form.
  const std::uint8_t form = model_.Zameri.FlagNagrVid;
  Edit::FillRecords(
      model_, page, first, read.rows.size(),
      [&](std::size_t i, TZamer& z) { ZamerCsvApply(read.rows[i], z, page, form); },
      QStringLiteral("импорт из CSV"));
  TZamerTable* t = tables_[page];
  // The number of records may have changed, so the rows come first. The old cell texts belong to
  // the records before the import and are cleared, so that the editor does not start from them.
  syncRows(page);
  t->ClearCellTexts();
  // The remembered text of the current entry is read again after the clearing, but only if that
  // entry belongs to this table; the old text would no longer match the cell.
  if (edit_.predTable == t) edit_.predText = t->CellText(edit_.predCol, edit_.predRow);
  t->Repaint();
}
