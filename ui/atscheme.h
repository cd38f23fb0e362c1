#pragma once
// The autotransformer scheme picture of the input window's autotransformer
// load page: the group with its HV, MV and LV buses, the current transformer
// mark "т т" with the direction arrow and the voltage transformer mark "т н".
// Clicks on the picture move the marks and reverse the arrow; they set
// FlagTT, FlagTN and FlagNapr of Model::Zameri, keep the "С обеих сторон"
// choice consistent with the marks and recompute FlagSum, which decides
// which autotransformer parameters the window shows.
//
// The picture is a 182 x 214 QImage drawn through the diagram Canvas in
// picture pixels (x right, y down). Nothing is redrawn on its own: every
// operation changes only what it names, and the voltage transformer's
// connection is drawn with the not-xor pen, so that drawing it a second time
// removes it again.
//
// The widget itself is the control `Image`: it shows the picture at its top
// left corner and handles the mouse (a left button release runs MouseUp).
// What it needs of the input window goes through TAtSchemeHost; it never
// sees the window.
//
// How the input window uses it:
//
//   TAtSchemeHost host;
//   host.ShowGroupATG = [=](bool on) { GroupBoxATG->setVisible(on); };
//   host.ShowKt = [=](bool on) { LblKt->setVisible(on); EdtKt->setVisible(on); };
//   host.ShowXv = ...;  host.ShowXs = ...;      // "Xв =", "Хс =" with their labels
//   host.ShowRBUobe = [=](bool on) { RBUobe->setVisible(on); };
//   host.SelectRBUv = [=] { RBUv->setChecked(true); RBUvClick(); };
//   host.RepaintTable = [=] { StringGridNagrATG->viewport()->update(); };
//   host.FocusPage = [=] { TabSheetNagrATG->setFocus(); };  // commits a pending cell
//   host.IsFixed = [=] { return SpBtnFix->isChecked(); };   // "Зафиксировать!" down
//   Image = new TAtScheme(model, messages, host, panelOfTheImage);
//
//   FormShow, first show for an autotransformer (and after a refresh that
//   asks for it):                       Image->FirstShow();
//   RBUvClick, RBUsClick, RBUobeClick, RBPQUClick, RBIFUClick (after setting
//   their flag), BtnShZamClick:          Image->UpdateFlagSum();
//   The picture's clicks need nothing more: the widget calls MouseUp itself.
//
// "Зафиксировать!" down: a click does nothing at all. Otherwise the page
// takes the focus first (FocusPage), then the first zone that holds the point
// acts; a move of a mark runs CheckObeStorony and sets Model::FlagModified,
// reversing the arrow sets FlagModified.
//
// Every callback may be left empty; the picture and the model flags still
// follow.

#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class Canvas;
class Messages;
class Model;

struct TAtSchemeHost {
  // The group "Параметры АТГ ".
  std::function<void(bool)> ShowGroupATG;
  // "Кт =", "Xв =", "Хс =": each label with its edit.
  std::function<void(bool)> ShowKt;
  std::function<void(bool)> ShowXv;
  std::function<void(bool)> ShowXs;
  // The radio button "С обеих сторон" (RBUobe).
  std::function<void(bool)> ShowRBUobe;
  // A both-sides choice is no longer allowed: check "Со стороны Uв" and run
  // its click handler (11 columns, cell texts cleared). FlagStorona is
  // already 30 when it is called.
  std::function<void()> SelectRBUv;
  // The autotransformer table's column captions follow FlagSum.
  std::function<void()> RepaintTable;
  // Page 0 takes the focus before a click acts (a pending entry is committed).
  std::function<void()> FocusPage;
  // "Зафиксировать!" is down.
  std::function<bool()> IsFixed;
};

// Visibility of one parameter for a FlagSum code.
enum class AtVis { Keep, Show, Hide };

struct AtParamsVisibility {
  AtVis Group = AtVis::Keep;
  AtVis Kt = AtVis::Keep;
  AtVis Xv = AtVis::Keep;
  AtVis Xs = AtVis::Keep;
  bool operator==(const AtParamsVisibility&) const = default;
};

// The parameters a FlagSum code shows ("Кт =" of the codes 50, 150 and 61,
// 161 by the scheme flagShZam); nullopt for a code that is none of the 28.
std::optional<AtParamsVisibility> FlagSumVisibility(int flagSum, int flagShZam);

// Both sides at once are possible only with the voltage transformer on the
// HV bus and the current transformer in the MV lead, or the other way round.
bool ObeStoronyAllowed(int flagTN, int flagTT);

class TAtScheme : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 182;
  static constexpr int kHeight = 214;
  // Centres of the current transformer mark on the HV and MV leads.
  static constexpr int kTTHighY = 44;
  static constexpr int kTTMediumY = 152;

  // The picture's font is the widget's font at creation (from `parent`).
  TAtScheme(Model& model, Messages& messages, TAtSchemeHost host, QWidget* parent = nullptr);

  const QImage& Picture() const { return image_; }
  const QFont& PictureFont() const { return font_; }
  // Half the width of "т т" in the picture's font (the arrow's place and
  // its click zone follow it).
  int TTHalfWidth() const { return ttHalf_; }

  // The picture cleared and drawn whole for the current flags, after
  // UpdateFlagSum; "С обеих сторон" shown exactly when allowed.
  void FirstShow();

  void DrawAtSymbol();
  void DrawTT();
  void DrawTN();
  void EraseTT(int y);
  void EraseTN();
  void ToggleNapr(int y);
  void CheckObeStorony();
  // FlagSum := FlagNagrVid + FlagStorona + FlagTT + FlagTN and the parameter
  // visibility of its code; a code outside the 28 is reported as
  // "Неизвестное значение FlagSUM" and changes no visibility. The table is
  // repainted in every case.
  void UpdateFlagSum();

  // What a click did.
  enum class Click { None, Fixed, MoveTN, MoveTT, Arrow };
  // A click at (x, y) in picture pixels; `fixed`: "Зафиксировать!" is down.
  Click MouseUp(int x, int y, bool fixed);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void paint(const std::function<void(Canvas&)>& draw);
  void markBox(Canvas& c, int x, int y, const QString& text);
  void arrow(Canvas& c, int y);
  void tnConnection(Canvas& c);
  void moveTN(int flagTN);
  void moveTT(int flagTT);

  Model& model_;
  Messages& messages_;
  TAtSchemeHost host_;
  QImage image_;
  QFont font_;
  int ttHalf_ = 0;
};

// The scheme bitmap of FlagShZam: "Kts.bmp" (1, the ratio on the MV side),
// "Ktv.bmp" (2, on the HV side), empty for any other value.
QString SchemeBitmapFileName(int flagShZam);
// The two lines written when the scheme bitmap is missing:
// "Файл схемы отсутствует!" and "Схема: Кт на средней" / "Схема: Кт на
// высокой" / "Схема: Кт ?" by flagShZam.
QStringList SchemeMissingLines(int flagShZam);
// What `ImageShZam` shows: the file `fileName` of the program folder as it
// is, or, when it is missing (or cannot be read as a picture), a white
// picture of `size` with the two lines at (10, 10) and (10, 40) in `font`.
QImage SchemeBitmapImage(const QString& progDir, const QString& fileName, int flagShZam,
                         QSize size, const QFont& font);
