/*
 * Builds the edit form for one stage of a protection on a given page, shows the active stage's
 * values in it and reads them back into the model. Build lays out one of three templates plus a
 * common lower part and registers the widgets by name; the later steps find them through those
 * names, and labels, blank values and limits come from the stage field tables. FillPanel writes
 * the stage into the widgets and stores their texts in filled_; ReadPanel compares the widgets
 * with that snapshot to choose between an undo step and a quiet settling of blanks. Build must run
 * before FillPanel, and filling or reading does nothing unless the stage's kind equals kind_. Line
 * samples open the style dialog, which works on the model directly and not through the read-back.
 */
#include "ui/stagepanel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>

#include "core/messages.h"
#include "core/numtext.h"
#include "model/limits.h"
#include "model/model.h"
#include "model/stagefields.h"
#include "model/stagerules.h"
#include "diagram/colors.h"
#include "diagram/styles.h"
#include "edit/edit.h"
#include "ui/dialogs.h"
#include "ui/ugraphprim.h"

namespace {

// Last line of the refusal messages, put after a carriage return.
const QString kRetype = QStringLiteral("Вводите внимательнее!");

// Linear search by exact name, the first match winning. An unknown name gives null, and a
// registered entry may hold null too, so callers test the result before using it.
template <class W>
W* lookup(const StagePanel::Registry<W>& list, const QString& name) {
  for (const auto& [n, w] : list)
    if (n == name) return w.data();
  return nullptr;
}

// Measured in the widget's own font, so the column positions computed from it follow the font in
// use.
int textWidth(const QWidget* w, const QString& text) {
  return QFontMetrics(w->font()).horizontalAdvance(text);
}

}  // namespace

// Gives a refused paste the same wording as a value rejected on read-back. Faults other than too
// large and negative fall to the invalid value text.
QString PasteRefusalText(PasteFault fault, const QString& label, const QString& text) {
  switch (fault) {
    case PasteFault::TooLarge: return StagePanel::TooLargeText(label, text);
    case PasteFault::Negative: return StagePanel::NonNegativeText(label);
    default: return StagePanel::InvalidValueText(label, text);
  }
}

// Values strictly between 3.0e-5 and 7.0e-5 appear as an empty edit: 5.0e-5 gives an empty string,
// while 0 and 7.0e-5 are formatted as numbers. A real setting inside this window would therefore
// not be visible.
QString ShowValueText(float value) {
  if (value > 3.0e-5f && value < 7.0e-5f) return QString();
  return FormatGeneral(value, 6);
}

// Caption of an offset or b value label in the given unit. An unknown label name, or a field with
// another kind of unit, gives an empty string, so a misspelt name shows up as a blank label.
QString OffsetCaption(const QString& name, int unit) {
  const StageField* f = StageFieldOfLabel(name);
  if (!f || (f->unit != StageUnit::Offset && f->unit != StageUnit::BValue)) return QString();
  return StageFieldCaption(*f, unit);
}

StagePanel::StagePanel(Model& model, Messages& messages, Dialogs& dialogs, QObject* parent)
    : QObject(parent), model_(model), messages_(messages), dialogs_(dialogs) {}

StagePanel::~StagePanel() = default;

// These two widgets come from outside and are not put in the registries, so Clear leaves them
// attached. Either may be null; the code tests them before use.
void StagePanel::AttachFmch(QLabel* lblFmch, QLineEdit* edtFmch) {
  lblFmch_ = lblFmch;
  edtFmch_ = edtFmch;
}

// Without this callback the panel works with tab 0.
void StagePanel::SetActiveTab(std::function<int()> activeTab) { activeTab_ = std::move(activeTab); }

// Stores the colour without repainting; samples already drawn keep their old background until they
// are drawn again, for example by RedrawSamplesFromModel.
void StagePanel::SetBackground(const QColor& color) { background_ = color; }

// Both tests are needed: page_ turns null by itself when the page widget is destroyed, while kind_
// keeps its value until Clear.
bool StagePanel::IsBuilt() const { return kind_ != 0 && !page_.isNull(); }

int StagePanel::HelpContext() const { return IsBuilt() ? ShablonHelpContext(kind_) : 101; }

// Forgets the widgets without deleting them; they are children of the page and go with it. Each
// builder calls this first, since lookup would otherwise find the old page's widgets of the same
// name before the new ones.
void StagePanel::Clear() {
  lblList_.clear();
  edtList_.clear();
  cboxList_.clear();
  imgList_.clear();
  kind_ = 0;
  page_ = nullptr;
}

QLabel* StagePanel::Lbl(const QString& name) const { return lookup(lblList_, name); }
QLineEdit* StagePanel::Edt(const QString& name) const { return lookup(edtList_, name); }
QComboBox* StagePanel::CBox(const QString& name) const { return lookup(cboxList_, name); }
QLabel* StagePanel::Img(const QString& name) const { return lookup(imgList_, name); }

// ---------------------------------------------------------------- building

QLabel* StagePanel::addLabel(QWidget* page, const QString& name, const QString& caption, int left,
                             int top) {
  auto* l = new QLabel(caption, page);
  l->setObjectName(name);
  // Sized at once because callers use the returned label's width and right edge to place what
  // stands beside it.
  l->adjustSize();
  l->move(left, top + 3);  // the caption's baseline level with the edit's text
  l->show();
  lblList_.emplace_back(name, l);
  return l;
}

// Creates an edit, limits what can be entered and registers it. The name ties it to the stage
// field tables, so it must match the edit name there for filling and reading to reach it.
QLineEdit* StagePanel::addEdit(QWidget* page, const QString& name, const QString& text, int left,
                               int top, int maxLength, KeyFilter filter, int width) {
  auto* e = new QLineEdit(page);
  e->setObjectName(name);
  e->setText(text);
  e->setGeometry(left, top, width, e->sizeHint().height());
  // The refusal handler is bound to the name, from which it finds both the label for the message
  // and the edit to focus.
  InstallKeyFilter(e, filter, model_, maxLength, pasteRefusal(name));
  // Every edit of the panel, the comment too, is unsaved work as it is typed.
  connect(e, &QLineEdit::textEdited, this, [this] { Edit::MarkModified(model_); });
  e->show();
  edtList_.emplace_back(name, e);
  return e;
}

// An empty name stands for the F м.ч. edit, which has no registry name. An edit without a stage
// field, such as the comment, gives an empty label.
QString StagePanel::labelOfEdit(const QString& name) const {
  if (name.isEmpty()) return QString::fromUtf8(StageFmchField().label);
  const StageField* f = StageFieldOfEdit(name);
  return f ? QString::fromUtf8(f->label) : QString();
}

// The edit is looked up when the refusal happens, not when the handler is made. The handler keeps
// a pointer to this panel, so it must not be called after the panel is gone.
PasteRefusal StagePanel::pasteRefusal(const QString& name) {
  return [this, name](PasteFault fault, const QString& text) {
    messages_.error(PasteRefusalText(fault, labelOfEdit(name), text));
    focusBadValue(name.isEmpty() ? edtFmch_.data() : Edt(name));
  };
}

// Adds the direction list with two or three items. Item order is part of the data format here:
// index 0 is Napr 1, index 1 is Napr 2, index 2 is Napr 3, so items can't be reordered without
// changing fillPanel and readInto. The signal used comes from a user's choice, so setting the
// index from code does not mark the model modified.
QComboBox* StagePanel::addNapr(QWidget* page, int items) {
  QLabel* lbl = addLabel(page, QStringLiteral("LblNapr"), QStringLiteral("Направленность:"), 10, 5);
  auto* c = new QComboBox(page);
  c->setObjectName(QStringLiteral("CBoxNapr"));
  c->addItem(QStringLiteral("вперед"));
  c->addItem(QStringLiteral("назад"));
  if (items > 2) c->addItem(QStringLiteral("ненапр."));
  c->setCurrentIndex(0);
  // A direction chosen is unsaved work until the read-back stores it.
  connect(c, &QComboBox::activated, this, [this] { Edit::MarkModified(model_); });
  c->setGeometry(lbl->width() + 20, 5, 87, c->sizeHint().height());
  c->show();
  cboxList_.emplace_back(QStringLiteral("CBoxNapr"), c);
  return c;
}

// An unknown kind builds nothing and leaves any earlier panel in place.
void StagePanel::Build(int kind, QWidget* page) {
  switch (kind) {
    case KindEllipse: BuildEllipsePanel(page); break;
    case KindPDE: BuildPDEPanel(page); break;
    case KindMicro: BuildMicroPanel(page); break;
    default: break;
  }
  // The defaults just put in the edits are the starting point, so reading a freshly built panel
  // does not count as a change.
  filled_ = shownState();
}

void StagePanel::BuildEllipsePanel(QWidget* page) {
  Clear();
  page_ = page;
  kind_ = KindEllipse;
  const int unit = model_.SmeshEllipse;
  // Left edge of the edit column. The 20 covers the labels' left margin of 10 and a gap of 10: a
  // caption 140 wide ends at 150 and the edits start at 160.
  const int c = textWidth(page, QStringLiteral("Смещ. в 3 кв., ОМ/Ф =")) + 20;
  addNapr(page, 3);
  addLabel(page, QStringLiteral("LblZust"), QStringLiteral("Z уст., ОМ/Ф ="), 10, 38);
  addLabel(page, QStringLiteral("LblSm1"), OffsetCaption(QStringLiteral("LblSm1"), unit), 10, 71);
  addLabel(page, QStringLiteral("LblSm3"), OffsetCaption(QStringLiteral("LblSm3"), unit), 10, 104);
  addLabel(page, QStringLiteral("LblKsg"), QStringLiteral("Kсж.эл. ="), 10, 137);
  addEdit(page, QStringLiteral("EdtZust"), QString(), c, 38, 8, KeyFilter::Unsigned);
  addEdit(page, QStringLiteral("EdtSm1"), QStringLiteral("0"), c, 71, 5, KeyFilter::Unsigned);
  addEdit(page, QStringLiteral("EdtSm3"), QStringLiteral("0"), c, 104, 5, KeyFilter::Unsigned);
  addEdit(page, QStringLiteral("EdtKsg"), QStringLiteral("1"), c, 137, 4, KeyFilter::Unsigned);
  // Must come before the picture is loaded, because it creates the label that shows it, and after
  // the rows above, because the picture is placed to the right of them.
  BuildCommonPanel(page);
  LoadTemplatePicture(QStringLiteral("pEllipse.bmp"));
}

void StagePanel::BuildPDEPanel(QWidget* page) {
  Clear();
  page_ = page;
  kind_ = KindPDE;
  const int unit = model_.SmeshPDE;
  const int unitB = model_.SmeshPDEb;
  const int c = textWidth(page, QStringLiteral("Смещ. в 3,4 кв., ОМ/Ф =")) + 20;
  // Left edge of the second column, scaled from the first in integer arithmetic: c = 180 gives 190
  // * 7 / 4 = 332. The b edits then start after the b4 caption and a gap of 10.
  const int c2 = (c + 10) * 7 / 4;
  const int c3 = c2 + 10 + textWidth(page, OffsetCaption(QStringLiteral("Lblb4"), unitB));
  addNapr(page, 2);
  addLabel(page, QStringLiteral("LblZust"), QStringLiteral("Z уст., ОМ/Ф ="), 10, 38);
  addLabel(page, QStringLiteral("LblSm12"), OffsetCaption(QStringLiteral("LblSm12"), unit), 10, 71);
  addLabel(page, QStringLiteral("LblSm34"), OffsetCaption(QStringLiteral("LblSm34"), unit), 10,
           104);
  addLabel(page, QStringLiteral("LblFb2b1"), QStringLiteral("Fb2b1, град. ="), 10, 137);
  addLabel(page, QStringLiteral("LblFb3b4"), QStringLiteral("Fb3b4, град. ="), 10, 170);
  addEdit(page, QStringLiteral("EdtZust"), QString(), c, 38, 8, KeyFilter::Unsigned);
  addEdit(page, QStringLiteral("EdtSm12"), QStringLiteral("0"), c, 71, 5, KeyFilter::Unsigned);
  addEdit(page, QStringLiteral("EdtSm34"), QStringLiteral("0"), c, 104, 5, KeyFilter::Unsigned);
  // The angles take a sign, unlike the impedances and offsets of this panel, hence the other key
  // filter.
  addEdit(page, QStringLiteral("EdtFb2b1"), QStringLiteral("0"), c, 137, 6, KeyFilter::Signed);
  addEdit(page, QStringLiteral("EdtFb3b4"), QStringLiteral("0"), c, 170, 6, KeyFilter::Signed);
  const int tops[4] = {38, 71, 104, 137};
  // Rows b1 to b4 share the heights of the first four rows on the left. The control names are made
  // from the number, Lblb1 with Edtb1 and so on, and must agree with the field tables.
  for (int i = 0; i < 4; ++i) {
    const QString n = QString::number(i + 1);
    addLabel(page, QStringLiteral("Lblb") + n, OffsetCaption(QStringLiteral("Lblb") + n, unitB), c2,
             tops[i]);
    addEdit(page, QStringLiteral("Edtb") + n, QString(), c3, tops[i], 5, KeyFilter::Unsigned);
  }
  BuildCommonPanel(page);
  LoadTemplatePicture(QStringLiteral("pPDE.bmp"));
}

void StagePanel::BuildMicroPanel(QWidget* page) {
  Clear();
  page_ = page;
  kind_ = KindMicro;
  const int unit = model_.SmeshMicro;
  const int c = textWidth(page, QStringLiteral("Хсм. в 3,4 кв., ОМ/Ф =")) + 20;
  const int c2 = (c + 10) * 7 / 4;
  addNapr(page, 3);
  addLabel(page, QStringLiteral("LblR"), QStringLiteral("R, ОМ/Ф ="), 10, 38);
  addLabel(page, QStringLiteral("LblX"), QStringLiteral("X, ОМ/Ф ="), 10, 71);
  addLabel(page, QStringLiteral("LblRL"), QStringLiteral("Rн, ОМ/Ф ="), 10, 104);
  addLabel(page, QStringLiteral("LblXsm12"), OffsetCaption(QStringLiteral("LblXsm12"), unit), 10,
           137);
  addLabel(page, QStringLiteral("LblXsm34"), OffsetCaption(QStringLiteral("LblXsm34"), unit), 10,
           170);
  addEdit(page, QStringLiteral("EdtR"), QString(), c, 38, 8, KeyFilter::Unsigned);
  addEdit(page, QStringLiteral("EdtX"), QString(), c, 71, 8, KeyFilter::Unsigned);
  addEdit(page, QStringLiteral("EdtRL"), QStringLiteral("0"), c, 104, 8, KeyFilter::Unsigned);
  addEdit(page, QStringLiteral("EdtXsm12"), QString(), c, 137, 8, KeyFilter::Unsigned);
  addEdit(page, QStringLiteral("EdtXsm34"), QString(), c, 170, 8, KeyFilter::Unsigned);
  const char* names[5] = {"F1", "F2", "F3", "F4", "FL"};
  const char* captions[5] = {"F1, град. =", "F2, град. =", "F3, град. =", "F4, град. =",
                             "Fн, град. ="};
  const int tops[5] = {38, 71, 104, 137, 170};
  QLabel* lblFL = nullptr;
  // The labels are made in a loop of their own because the edits' left edge depends on the width
  // of the last one, which is known once it exists.
  for (int i = 0; i < 5; ++i) {
    QLabel* l = addLabel(page, QStringLiteral("Lbl") + QLatin1String(names[i]),
                         QString::fromUtf8(captions[i]), c2, tops[i]);
    if (i == 4) lblFL = l;
  }
  const int c3 = c2 + lblFL->width() + 10;
  // F1 and F2 start blank, the other three at 0.
  for (int i = 0; i < 5; ++i)
    addEdit(page, QStringLiteral("Edt") + QLatin1String(names[i]),
            i < 2 ? QString() : QStringLiteral("0"), c3, tops[i], 6, KeyFilter::Signed);
  BuildCommonPanel(page);
  LoadTemplatePicture(QStringLiteral("pMicro.bmp"));
}

// Adds the part shared by the three templates: the two coefficients, the line samples, the picture
// and the comment. The vertical positions from here on are chained, each row taking its top from
// the real height of the one above, so a larger font pushes the lower rows down.
void StagePanel::BuildCommonPanel(QWidget* page) {
  QLabel* krassh =
      addLabel(page, QStringLiteral("LblKrassh"), QStringLiteral("K отст. (расшир.) ="), 10, 219);
  const int w = krassh->width();
  // Left edge at one and a half times the first label's width plus 30, with halves going to the
  // even number: a width of 121 gives 226.5 and so 226.
  QLabel* ksgat = addLabel(page, QStringLiteral("LblKsgat"), QStringLiteral("K чувств. (сжат.) ="),
                           static_cast<int>(RoundHalfEven((w + 30) * 1.5)), 219);
  addEdit(page, QStringLiteral("EdtKrassh"), QStringLiteral("1"), w + 20, 219, 6,
          KeyFilter::Unsigned);
  // QRect::right() is left + width - 1, so the 1 restores the true edge and the 10 is the gap: a
  // label at 226 that is 130 wide has right() 355, and the edit starts at 366.
  QLineEdit* edtKsgat = addEdit(page, QStringLiteral("EdtKsgat"), QStringLiteral("1"),
                                ksgat->geometry().right() + 1 + 10, 219, 6, KeyFilter::Unsigned);

  const int y = 219 + edtKsgat->height();
  // The -3 cancels the 3 that addLabel adds, so this label really stands at y + 12; the other
  // labels below do the same.
  QLabel* lblRis = addLabel(page, QStringLiteral("LblRis"), QStringLiteral("Ступень рисуется линией:"),
                            10, y + 12 - 3);
  const int x = lblRis->geometry().right() + 1 + 10;
  // Makes one clickable sample. Its object name is what SampleFlag later recognises, and the left
  // edge x is common to the three samples.
  auto addImage = [&](const QString& name, int top, int height) {
    auto* img = new QLabel(page);
    img->setObjectName(name);
    img->setGeometry(x, top, 250, height);
    img->setCursor(Qt::PointingHandCursor);
    // Reached by Tab; Enter or Space opens the style dialog as a click does.
    img->setFocusPolicy(Qt::StrongFocus);
    img->setAccessibleName(QStringLiteral("Вид линии"));
    // Clicks, keys and focus changes of the sample arrive in eventFilter through this.
    img->installEventFilter(this);
    img->show();
    imgList_.emplace_back(name, img);
    return img;
  };
  const int h = lblRis->height() + 4;
  QLabel* ris = addImage(QStringLiteral("ImgRis"), y + 10, h);
  const int y1 = y + lblRis->height() + 24;
  QLabel* lblRassh =
      addLabel(page, QStringLiteral("LblRisRassh"), QStringLiteral("Расширенная ступень:"), 10, y1 - 3);
  QLabel* rassh = addImage(QStringLiteral("ImgRisRassh"), y1 - 2, h);
  const int y2 = y1 + lblRassh->height() + 12;
  QLabel* lblSgat =
      addLabel(page, QStringLiteral("LblRisSgat"), QStringLiteral("Сжатая ступень:"), 10, y2 - 3);
  QLabel* sgat = addImage(QStringLiteral("ImgRisSgat"), y2 - 2, h);

  // The picture is registered among the images but is not a sample: it gets no event filter, and
  // SampleFlag gives 0 for its name.
  auto* pic = new QLabel(page);
  pic->setObjectName(QStringLiteral("ImgPicture"));
  pic->setGeometry(sgat->geometry().right() + 1 + 10, 5, 250, 290);
  pic->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  pic->show();
  imgList_.emplace_back(QStringLiteral("ImgPicture"), pic);
  placePicture();

  const int yc = y2 + lblSgat->height() + 12;
  QLabel* lblComment =
      addLabel(page, QStringLiteral("LblComment"), QStringLiteral("Комментарий:"), 10, yc - 3);
  QLineEdit* comment = addEdit(page, QStringLiteral("EdtComment"), QString(),
                               lblComment->geometry().right() + 1 + 10, yc, MaxStageCommentLength,
                               KeyFilter::None, 228);
  // The comment holds what a results file takes. What goes beyond (the end
  // of a long paste, a key typed at the limit) is not taken, and the user is
  // told so; the box opens after the edit has finished the input.
  connect(
      comment, &QLineEdit::inputRejected, this,
      [this] {
        messages_.warning(QStringLiteral("Комментарий ступени может быть не длиннее %1 символов: "
                                         "лишнее не вошло.")
                              .arg(MaxStageCommentLength));
      },
      Qt::QueuedConnection);

  DrawLineSample(ris, LineSolid, 1, 0);
  DrawLineSample(rassh, LineDash, 1, 0);
  DrawLineSample(sgat, LineDot, 1, 0);
}

// Moves the picture 10 pixels clear of the rightmost widget, keeping its top. It starts from the
// sample's edge and takes the maximum: a sample with right() 480 gives 491, and an edit with
// right() 520 raises that to 531. The image list is left out, as the picture is in it and would
// push itself further at each call.
void StagePanel::placePicture() {
  QLabel* pic = Img(QStringLiteral("ImgPicture"));
  QLabel* sgat = Img(QStringLiteral("ImgRisSgat"));
  if (!pic || !sgat) return;
  int left = sgat->geometry().right() + 1 + 10;
  auto clear = [&left](const QWidget* w) {
    if (w) left = std::max(left, w->geometry().right() + 1 + 10);
  };
  for (const auto& [name, w] : lblList_) clear(w.data());
  for (const auto& [name, w] : edtList_) clear(w.data());
  for (const auto& [name, w] : cboxList_) clear(w.data());
  pic->move(left, pic->y());
}

// Looks for the file in the program directory. A missing file and one that fails to load both end
// in a drawn notice, so the panel stays usable without its picture.
void StagePanel::LoadTemplatePicture(const QString& fileName) {
  QLabel* img = Img(QStringLiteral("ImgPicture"));
  if (!img) return;
  const QString path = QDir(model_.ProgDir).filePath(fileName);
  QPixmap pm;
  if (QFileInfo::exists(path) && pm.load(path)) {
    img->setPixmap(pm);
    return;
  }
  QPixmap blank(img->size());
  // A new QPixmap has undefined contents, so it is filled before the text is drawn.
  blank.fill(Qt::white);
  QPainter p(&blank);
  p.setFont(img->font());
  p.setPen(Qt::black);
  // Wrapped inside the picture, whatever its width and the font.
  p.drawText(QRect(10, 10, blank.width() - 20, blank.height() - 20),
             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
             QStringLiteral("Файл шаблона отсутствует или поврежден!"));
  // Painting has to be finished before the pixmap is handed to the label.
  p.end();
  img->setPixmap(blank);
}

// ---------------------------------------------------------------- line samples

void StagePanel::DrawLineSample(QLabel* image, int code, int width, std::int32_t color) {
  if (!image) return;
  // Cleared with the diagram background, then the sample across the middle.
  QImage pm(image->size(), QImage::Format_RGB32);
  RisLineSample(pm, code, width, color, FromQColor(background_), &messages_);
  image->setPixmap(QPixmap::fromImage(pm));
  // Recorded for the main sample alone, which Build and RedrawSamples draw together with the other
  // two.
  if (image->objectName() == QLatin1String("ImgRis")) sampleBackground_ = background_;
}

void StagePanel::RedrawSamples(const TBaseStupenData& s) {
  DrawLineSample(Img(QStringLiteral("ImgRis")), s.MainStyle.VidStyle, s.MainStyle.Size,
                 s.MainStyle.Color);
  DrawLineSample(Img(QStringLiteral("ImgRisRassh")), s.RasshStyle.VidStyle, s.RasshStyle.Size,
                 s.RasshStyle.Color);
  DrawLineSample(Img(QStringLiteral("ImgRisSgat")), s.SgatStyle.VidStyle, s.SgatStyle.Size,
                 s.SgatStyle.Color);
}

// Does nothing when no stage is active.
void StagePanel::RedrawSamplesFromModel() {
  if (TBaseStupenData* s = ActiveStage()) RedrawSamples(*s);
}

// Null when there is no current protection, when the tab is out of range (-1 included) or when the
// tab's entry holds no stage. The pointer is not owned, so fetch it again after any step that may
// replace the stage.
TBaseStupenData* StagePanel::ActiveStage() const {
  TZashita* z = model_.Current();
  if (!z) return nullptr;
  const int tab = activeTab_ ? activeTab_() : 0;
  if (tab < 0 || static_cast<std::size_t>(tab) >= z->Stupeni.size()) return nullptr;
  return z->Stupeni[static_cast<std::size_t>(tab)].Stage.get();
}

// A left click is acted on when the button is released and then passed on, while a key that opened
// the dialog is consumed.
bool StagePanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    if (const int flag = SampleFlag(watched)) sampleClicked(flag);
  if (sampleKey(watched, event)) return true;
  return QObject::eventFilter(watched, event);
}

// The numbers 10, 11 and 12 are passed to the style dialog and chosen on again in sampleClicked,
// so the places must agree; 0 means the object is not a sample.
int StagePanel::SampleFlag(const QObject* sample) {
  const QString name = sample ? sample->objectName() : QString();
  if (name == QLatin1String("ImgRis")) return 10;
  if (name == QLatin1String("ImgRisRassh")) return 11;
  if (name == QLatin1String("ImgRisSgat")) return 12;
  return 0;
}

// Returns true when the event is used up. Focus events are reported as unused, so the label still
// gets them after its frame has changed.
bool StagePanel::sampleKey(QObject* watched, QEvent* event) {
  const int flag = SampleFlag(watched);
  if (!flag) return false;
  // A sample being destroyed is a QLabel no more (its focus-out comes from
  // QWidget's destructor): qobject_cast then gives null.
  auto* img = qobject_cast<QLabel*>(watched);
  if (!img) return false;
  switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      // The focused sample is framed like a focused button.
      img->setFrameStyle(event->type() == QEvent::FocusIn ? QFrame::Box | QFrame::Plain
                                                          : QFrame::NoFrame);
      img->setLineWidth(2);
      return false;
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(event);
      // Both Enter keys and Space count, with or without Shift; combinations with Ctrl or Alt are
      // left to others.
      const bool open = (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ||
                         k->key() == Qt::Key_Space) &&
                        !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
      if (!open) return false;
      sampleClicked(flag);
      return true;
    }
    default: return false;
  }
}

// Opens the style dialog for the sample's line on the active tab and redraws that one sample from
// the model when the dialog ends with Yes or All. With any other result nothing is redrawn or
// signalled.
void StagePanel::sampleClicked(int flag) {
  if (!model_.Current()) return;
  const int tab = activeTab_ ? activeTab_() : 0;
  QWidget* parent = page_ ? page_->window() : nullptr;
  int result = GraphPrimCancel;
  {
    TFGraphPrim dlg(model_, messages_, dialogs_, flag, tab, 0, FromQColor(background_), parent);
    result = dlg.exec();
  }
  if (result != GraphPrimYes && result != GraphPrimAll) return;
  // Fetched after the dialog has closed, so the sample shows the stage as the dialog left it.
  TBaseStupenData* s = ActiveStage();
  if (!s) return;
  switch (flag) {
    case 10:
      DrawLineSample(Img(QStringLiteral("ImgRis")), s->MainStyle.VidStyle, s->MainStyle.Size,
                     s->MainStyle.Color);
      break;
    case 11:
      DrawLineSample(Img(QStringLiteral("ImgRisRassh")), s->RasshStyle.VidStyle,
                     s->RasshStyle.Size, s->RasshStyle.Color);
      break;
    case 12:
      DrawLineSample(Img(QStringLiteral("ImgRisSgat")), s->SgatStyle.VidStyle, s->SgatStyle.Size,
                     s->SgatStyle.Color);
      break;
    default:
      messages_.error(QStringLiteral("Неизвестное значение вида линии характеристики"));
      return;
  }
  // Sent for Yes and All alike, after the sample has been redrawn.
  Q_EMIT stylesChanged();
}

// ---------------------------------------------------------------- F м.ч.

void StagePanel::ShowFmch() {
  if (lblFmch_) lblFmch_->show();
  if (edtFmch_) {
    // The empty name makes pasteRefusal use the F м.ч. label and edit.
    InstallKeyFilter(edtFmch_, KeyFilter::Unsigned, model_, 0, pasteRefusal(QString()));
    edtFmch_->show();
  }
}

// The text is cleared as well as hidden. readInto does not look at visibility and takes an empty
// edit as the field's blank value, so the panel has to be filled again before the next read-back.
void StagePanel::HideFmch() {
  if (lblFmch_) lblFmch_->hide();
  if (edtFmch_) {
    edtFmch_->hide();
    edtFmch_->clear();
  }
}

// ---------------------------------------------------------------- fill

QStringList StagePanel::shownState() const {
  // Lists the raw texts and the direction index in a fixed order, so two snapshots of the same
  // panel can be compared item by item. The comparison is textual: retyping 1 as 1.0 counts as a
  // change. Line styles are not included, since they don't pass through the read-back.
  QStringList state;
  if (edtFmch_) state << edtFmch_->text();
  for (const auto& [name, e] : edtList_)
    if (e) state << e->text();
  for (const auto& [name, c] : cboxList_)
    if (c) state << QString::number(c->currentIndex());
  return state;
}

// The snapshot is taken after filling, and also when fillPanel had nothing to show.
void StagePanel::FillPanel() {
  fillPanel();
  filled_ = shownState();
}

// Leaves the widgets alone unless the active stage has the template the panel was built for. None
// of the setters used here emits the signals that mark the model modified, so showing a stage is
// not unsaved work.
void StagePanel::fillPanel() {
  TZashita* z = model_.Current();
  if (!z || z->Stupeni.empty() || !IsBuilt()) return;
  TBaseStupenData* s = ActiveStage();
  if (!s || s->Kind() != kind_) return;
  ShowFmch();
  // Taken from the protection, not from the copy kept in the stage.
  if (edtFmch_) edtFmch_->setText(ShowValueText(z->Fmch));
  if (QLineEdit* e = Edt(QStringLiteral("EdtComment"))) e->setText(s->Comment);
  if (QComboBox* c = CBox(QStringLiteral("CBoxNapr")))
    c->setCurrentIndex(s->Napr >= 1 && s->Napr <= c->count() ? s->Napr - 1 : -1);
  RedrawSamples(*s);
  for (const StageField* f : StageShownFields(kind_))
    if (QLineEdit* e = Edt(QLatin1String(f->edit))) e->setText(ShowValueText(f->get(*s)));
}

// Refreshes the captions and values that depend on changed unit settings, each flag standing for
// one setting. Text typed in those edits is replaced by the stage's value, while the other edits
// keep theirs. The labels are updated first because the b edits are then placed by the new label
// width.
void StagePanel::FollowUnits(const TBaseStupenData& stage, bool ellipse, bool pde, bool pdeb,
                             bool micro) {
  if (!IsBuilt() || stage.Kind() != kind_) return;
  // The offsets and b values whose unit setting changed: relabelled, and
  // shown again as the offset units dialog leaves them (an empty offset
  // shows the text of a blank edit).
  auto follows = [&](const StageField& f) {
    if (f.unit == StageUnit::BValue) return pdeb;
    if (f.unit != StageUnit::Offset) return false;
    return kind_ == KindEllipse ? ellipse : kind_ == KindPDE ? pde : micro;
  };
  const std::span<const StageField* const> fields = StageShownFields(kind_);
  for (const StageField* f : fields)
    if (follows(*f))
      if (QLabel* l = Lbl(QLatin1String(f->labelControl))) {
        l->setText(StageFieldCaption(*f, StageFieldUnitSetting(*f, kind_, model_)));
        l->adjustSize();
      }
  // The b edits stand right of the widest b label.
  QLabel* lblb4 = pdeb ? Lbl(QStringLiteral("Lblb4")) : nullptr;
  // 0 means the b edits stay where they are.
  const int left = lblb4 ? lblb4->geometry().right() + 1 + 10 : 0;
  for (const StageField* f : fields) {
    if (!follows(*f)) continue;
    QLineEdit* e = Edt(QLatin1String(f->edit));
    if (!e) continue;
    if (f->unit == StageUnit::BValue && left > 0) e->move(left, e->y());
    const float v = f->get(stage);
    e->setText(IsPresent(v) ? FormatGeneral(v, 6) : QString::fromUtf8(f->blankText));
  }
  // The b edits may have moved right, so the picture has to clear them again.
  if (pdeb && kind_ == KindPDE) placePicture();
  filled_ = shownState();
}

// ---------------------------------------------------------------- read back

QString StagePanel::InvalidValueText(const QString& label, const QString& text) {
  // Three lines separated by carriage returns: the complaint, the label with the text exactly as
  // typed, and the request to retype.
  return QStringLiteral("Введено недопустимое значение \r") + label + text + QChar(13) + kRetype;
}

QString StagePanel::TooLargeText(const QString& label, const QString& text) {
  return QStringLiteral("Введено слишком большое значение \r") + label + text + QChar(13) + kRetype;
}

QString StagePanel::RangeText(const QString& label, double min, double max) {
  return QStringLiteral("Величина может принимать значения в диапазоне \r") + label +
         FormatGeneral(min, 6) + QStringLiteral("..") + FormatGeneral(max, 6) + QChar(13) + kRetype;
}

QString StagePanel::NonNegativeText(const QString& label) {
  return QStringLiteral("Величина ") + label +
         QStringLiteral(" может принимать только положительные значения.") + QChar(13) + kRetype;
}

// Reports its own error, so callers need not show another. The value is written on success and
// left alone on failure.
bool StagePanel::ParseFloat(const QString& label, const QString& text, float& value) {
  const ParsedFloat r = ParseFloatText(text);
  switch (r.status) {
    case ParseStatus::Ok: value = r.value; return true;
    case ParseStatus::TooLarge: messages_.error(TooLargeText(label, text)); return false;
    case ParseStatus::NotANumber: break;
  }
  messages_.error(InvalidValueText(label, text));
  return false;
}

bool StagePanel::CheckRange(const QString& label, double min, double max, float value) {
  if (InStageRange(min, max, value)) return true;
  messages_.error(RangeText(label, min, max));
  return false;
}

// Zero passes. The test is written as value >= 0, so a NaN is refused too.
bool StagePanel::CheckNonNegative(const QString& label, float value) {
  if (value >= 0) return true;
  messages_.error(NonNegativeText(label));
  return false;
}

// Reads one edit into one field and returns false after a rejected value, with the message shown
// and the edit focused. The field is written when the value is accepted or the edit is blank,
// otherwise it keeps what it had. The checks are chained through ok, so one bad value gives one
// message.
bool StagePanel::readEdit(const QString& edit, const QString& label, Check check, double min,
                          double max, float blank, const QString& blankText, float& field) {
  QLineEdit* e = Edt(edit);
  if (!e) return true;  // a control this panel does not have: nothing to read
  const QString text = e->text();
  // Spaces alone count as blank. The blank value is stored without the range or sign check, and
  // the default text, if there is one, is put in the edit so that the user sees what was taken.
  if (text.trimmed().isEmpty()) {
    field = blank;
    if (!blankText.isEmpty()) e->setText(blankText);
    return true;
  }
  float v = 0;
  bool ok = ParseFloat(label, text, v);
  if (ok && check == Check::NonNegative) ok = CheckNonNegative(label, v);
  if (ok && check == Check::Range) ok = CheckRange(label, min, max, v);
  if (!ok) {
    focusBadValue(e);
    return false;
  }
  field = v;
  return true;
}

void StagePanel::focusBadValue(QLineEdit* edit) {
  // The user corrects the value where it is: focus on its edit, text selected.
  if (!edit) return;
  edit->setFocus(Qt::OtherFocusReason);
  edit->selectAll();
}

// Applies the rule that links two offsets to a base value. CheckStageOffsets also tells through
// second which of the two is at fault, and that edit gets the focus.
bool StagePanel::checkOffsets(int kind, float a, float b, float base, int unit,
                              const QString& editA, const QString& editB) {
  bool second = false;
  const OffsetFault fault = CheckStageOffsets(kind, a, b, base, unit, &second);
  if (fault == OffsetFault::None) return true;
  messages_.error(OffsetFaultText(kind, fault) + QChar(13) + kRetype);
  focusBadValue(Edt(second ? editB : editA));
  return false;
}

// Turns a table entry into a readEdit call. Any check other than NonNegative is treated as a
// range, so such a field needs valid min and max. field.value gives a reference into the stage,
// which readEdit writes through.
bool StagePanel::readRule(const StageField& field, TBaseStupenData& stage) {
  const auto S = [](const char* t) { return QString::fromUtf8(t); };
  return readEdit(S(field.edit), S(field.label),
                  field.check == StageCheck::NonNegative ? Check::NonNegative : Check::Range,
                  field.min, field.max, field.blank, S(field.blankText), field.value(stage));
}

// Returns false when a value was rejected, and true also when there was nothing to read, so true
// does not mean that something was stored. The protection is given by index and need not be the
// current one, while the stage comes from the active tab.
bool StagePanel::ReadPanel(std::size_t zashitaIndex) {
  if (model_.ZashitaList.empty()) return true;
  if (zashitaIndex >= model_.ZashitaList.size()) return true;
  TZashita& z = *model_.ZashitaList[zashitaIndex];
  const int tab = activeTab_ ? activeTab_() : 0;
  if (tab < 0 || static_cast<std::size_t>(tab) >= z.Stupeni.size()) return true;
  StupenEntry& entry = z.Stupeni[static_cast<std::size_t>(tab)];
  // Only a panel built for the stage's own template reads into it.
  if (!entry.Stage || entry.Stage->Kind() != kind_ || !IsBuilt()) return true;
  // The panel is read into a copy of the stage, which then becomes one undo
  // step; values read before a rejected one are stored as well.
  const std::unique_ptr<TBaseStupenData> copy = Edit::CloneStage(*entry.Stage);
  if (!copy) return true;
  float fmch = z.Fmch;
  // Taken before the read-back, which writes the defaults into blank edits.
  const bool changed = shownState() != filled_;
  // The template now comes from the entry's code, not from the stage; readInto compares the two
  // and falls back to the common fields when they differ.
  const bool ok = readInto(KindFromCode(entry.KindCode), *copy, fmch);
  // What the engineer changed since the panel was filled is an undo step; a
  // panel showing what it was filled with only settles blank edits on their
  // defaults, which is no change of the work.
  if (changed)
    Edit::SetStageSettings(model_, zashitaIndex, static_cast<std::size_t>(tab), *copy, fmch);
  else
    Edit::SettleStage(model_, zashitaIndex, static_cast<std::size_t>(tab), *copy, fmch);
  // After a rejection the old snapshot stays, so the corrected panel is still compared with what
  // was last filled in.
  if (ok) filled_ = shownState();
  return ok;
}

// Reads the widgets into the given stage in a fixed order and stops at the first rejected value.
// What was read before it remains in the stage, and the caller stores that too.
bool StagePanel::readInto(int kind, TBaseStupenData& stage, float& zFmch) {
  TBaseStupenData* s = &stage;

  if (QLineEdit* e = Edt(QStringLiteral("EdtComment"))) s->Comment = e->text();
  // With nothing selected the stage keeps its direction.
  if (QComboBox* c = CBox(QStringLiteral("CBoxNapr")))
    if (c->currentIndex() >= 0) s->Napr = static_cast<std::uint8_t>(c->currentIndex() + 1);

  // F м.ч. of the protection, then its copy in the stage.
  const StageField& fmch = StageFmchField();
  if (edtFmch_) {
    const QString text = edtFmch_->text();
    if (text.trimmed().isEmpty()) {
      zFmch = fmch.blank;
    } else {
      const QString label = QString::fromUtf8(fmch.label);
      float v = 0;
      // The range is checked after a successful parse, so a text that is no number gives one
      // message, not two.
      if (!ParseFloat(label, text, v) || !CheckRange(label, fmch.min, fmch.max, v)) {
        focusBadValue(edtFmch_);
        return false;
      }
      zFmch = v;
    }
  }

  // The values in the panel's order, the offset rule right after the second
  // offset; a stage of another template than `kind` gets the common ones.
  const StageTemplate* t = StageTemplateOf(kind);
  // The stage's copy is updated just when the template matches; zFmch goes back to the caller in
  // either case.
  if (t && s->Kind() == kind) fmch.value(*s) = zFmch;
  // Kind 0 asks for the common fields.
  for (const StageField* f : StageReadFields(t && s->Kind() == kind ? kind : 0)) {
    if (!readRule(*f, *s)) return false;
    if (f->role != StageRole::OffsetB) continue;
    // The rule sees offset A and the base as they stand in the stage at this moment, so both must
    // come before the second offset in the field list for newly typed values to be checked. A
    // template with an OffsetB field must define the other two roles as well, because both
    // pointers are used directly.
    const StageField* a = StageFieldOfRole(kind, StageRole::OffsetA);
    const StageField* base = StageFieldOfRole(kind, StageRole::OffsetBase);
    // offsetUnit is a pointer to a member of Model, so each template names the unit setting its
    // offsets are judged by.
    if (!checkOffsets(kind, a->value(*s), f->value(*s), base->value(*s), model_.*(t->offsetUnit),
                      QString::fromUtf8(a->edit), QString::fromUtf8(f->edit)))
      return false;
  }
  return true;
}
