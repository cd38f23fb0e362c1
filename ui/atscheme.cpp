/*
 * Keeps a picture of the autotransformer scheme in a QImage and turns clicks on it into changes of
 * the model's flags. MouseUp finds the zone, and the move functions erase the old mark, set the
 * flag and draw the new one. Drawing and erasing of the voltage mark both read its place from the
 * model, so erasing has to come before the flag changes. After a move CheckObeStorony and
 * UpdateFlagSum bring the dependent flags and the host's controls into line, and the change is
 * committed against a snapshot taken beforehand. The last functions supply a separate scheme
 * bitmap or its text substitute.
 */
#include "ui/atscheme.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <array>

#include "core/messages.h"
#include "edit/edit.h"
#include "core/numtext.h"
#include "diagram/canvas.h"
#include "diagram/colors.h"
#include "model/model.h"
#include "model/schemecodes.h"

namespace {

constexpr std::int32_t ColorYellow = 0x00FFFF;
constexpr std::int32_t ColorGreen = 0x008000;
constexpr std::int32_t ColorNavy = 0x800000;

const QString kTT = QStringLiteral("т т");
const QString kTN = QStringLiteral("т н");

// Picture pixels (y down) as canvas units (y up, origin at the top left).
QPoint P(int x, int y) { return QPoint(x, -y); }

// Half a text size, to the nearest whole pixel, an exact half to the even one.
int Half(int size) { return int(RoundHalfEven(size / 2.0)); }

CanvasPen Pen(std::int32_t color, int width, PenMode mode = PenMode::Copy) {
  CanvasPen p;
  p.Color = color;
  p.Width = width;
  p.Mode = mode;
  return p;
}

CanvasBrush Solid(std::int32_t color) { return CanvasBrush{false, color}; }

int MarkCentreY(int flagTT) {
  return flagTT == TTHighLead ? TAtScheme::kTTHighY
                              : flagTT == TTMediumLead ? TAtScheme::kTTMediumY : -1;
}

// The voltage transformer's connection (a polyline) for a FlagTN; empty for
// an unknown value. Its last point is the mark's centre.
std::span<const QPoint> TNConnection(int flagTN) {
  // Static, because the returned span does not own its points. They have been through P, so
  // callers negate y to get picture pixels back.
  static const std::array<QPoint, 3> high{P(75, 17), P(75, 27), P(45, 27)};
  static const std::array<QPoint, 3> medium{P(75, 183), P(75, 173), P(45, 173)};
  static const std::array<QPoint, 3> low{P(17, 115), P(27, 115), P(27, 145)};
  switch (flagTN) {
    case TNHighBus: return high;
    case TNMediumBus: return medium;
    case TNLowBus: return low;
    default: return {};
  }
}

void Apply(const std::function<void(bool)>& show, AtVis v) {
  if (v != AtVis::Keep && show) show(v == AtVis::Show);
}

}  // namespace

std::optional<AtParamsVisibility> FlagSumVisibility(int flagSum, int flagShZam) {
  const AtgSchemeCode* c = FindAtgSchemeCode(flagSum);
  if (!c) return std::nullopt;
  // Without the group the three parameters are left as they are: the whole group is hidden, so
  // their own state can wait.
  if (!c->group) return AtParamsVisibility{AtVis::Hide, AtVis::Keep, AtVis::Keep, AtVis::Keep};
  const auto vis = [&](AtgParamUse use) {
    return AtgParamUsed(use, flagShZam) ? AtVis::Show : AtVis::Hide;
  };
  return AtParamsVisibility{AtVis::Show, vis(c->kt), vis(c->xv), vis(c->xs)};
}

bool ObeStoronyAllowed(int flagTN, int flagTT) {
  return (flagTN == TNHighBus && flagTT == TTMediumLead) ||
         (flagTN == TNMediumBus && flagTT == TTHighLead);
}

TAtScheme::TAtScheme(Model& model, Messages& messages, TAtSchemeHost host, QWidget* parent)
    : QWidget(parent),
      model_(model),
      messages_(messages),
      host_(std::move(host)),
      image_(kWidth, kHeight, QImage::Format_RGB32) {
  setObjectName(QStringLiteral("Image"));
  setFixedSize(kWidth, kHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
  image_.fill(Qt::white);
  font_ = font();
  // Nothing is drawn here; paint is used for its Canvas, which measures the text. MouseUp needs
  // the width for the arrow's zone, outside any painting.
  paint([this](Canvas& c) { ttHalf_ = Half(c.TextWidth(kTT)); });
}

// Each call makes a new canvas, so pen and brush do not carry over from one drawing to the next
// and `draw` sets its own. Do not call paint from inside `draw`: an image can have one active
// painter at a time. The inner block ends the painter before the repaint is requested.
void TAtScheme::paint(const std::function<void(Canvas&)>& draw) {
  {
    QPainter painter(&image_);
    PainterCanvas c(painter, CanvasTarget::Screen);
    c.SetScreenMapping(0, 0);
    c.SetFont(CanvasFont{font_, ColorBlack});
    draw(c);
  }
  update();
}

void TAtScheme::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, image_);
}

void TAtScheme::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  const QPoint pos = event->position().toPoint();
  MouseUp(pos.x(), pos.y(), host_.IsFixed && host_.IsFixed());
}

// ---------------------------------------------------------------- drawing

void TAtScheme::FirstShow() {
  UpdateFlagSum();
  // The clearing is needed before DrawTN: its connection is drawn in not-xor, and over a copy left
  // from an earlier show it would vanish instead of appearing.
  image_.fill(Qt::white);
  DrawAtSymbol();
  DrawTT();
  DrawTN();
  if (host_.ShowRBUobe)
    host_.ShowRBUobe(ObeStoronyAllowed(model_.Zameri.FlagTN, model_.Zameri.FlagTT));
}

void TAtScheme::DrawAtSymbol() {
  paint([](Canvas& c) {
    // Common winding (filled white) and the low-voltage winding.
    c.SetPen(Pen(ColorBlack, 2));
    c.SetBrush(Solid(ColorWhite));
    c.Ellipse(P(70, 80), P(110, 120));
    c.SetBrush(CanvasBrush{true, ColorWhite});
    c.Ellipse(P(55, 90), P(75, 110));
    // Series winding up to the high-voltage lead.
    c.Arc(P(70, 70), P(110, 130), P(110, 100), P(90, 70));
    // Leads to the HV, MV and LV buses.
    c.Line(P(90, 70), P(90, 17));
    c.Line(P(90, 120), P(90, 183));
    c.Line(P(55, 100), P(17, 100));
    // Bus bars.
    c.SetPen(Pen(ColorBlack, 4));
    c.Line(P(70, 17), P(110, 17));
    c.Line(P(70, 183), P(110, 183));
    c.Line(P(17, 80), P(17, 120));
    const QString vn = QStringLiteral("ВН"), sn = QStringLiteral("СН"), nn = QStringLiteral("НН");
    c.TextOut(P(115, 17 - c.TextHeight(vn) / 2), vn);
    c.TextOut(P(115, 183 - c.TextHeight(sn) / 2), sn);
    c.TextOut(P(17 - c.TextWidth(nn) / 2, 75 - c.TextHeight(nn)), nn);
  });
}

// Draws with the caller's pen and brush. EraseTN and EraseTT work out their rectangles from the
// same margins of 4 and 2, so change them together.
void TAtScheme::markBox(Canvas& c, int x, int y, const QString& text) {
  const int a = Half(c.TextWidth(text)), b = Half(c.TextHeight(text));
  c.Rectangle(P(x - a - 4, y - b - 2), P(x + a + 4, y + b + 2));
  c.TextOut(P(x - a, y - b), text);
}

void TAtScheme::arrow(Canvas& c, int y) {
  // The left edge of the shaft. With a text width of 13 it is 108 and the arrow spans x 106 to
  // 114, inside the band from 102 to 118 that ToggleNapr clears.
  const int d = Half(c.TextWidth(kTT)) + 102;
  // The group lies below the HV lead and above the MV lead, so the same direction points down on
  // one and up on the other. That is why each shape serves two sums; any other sum draws no arrow.
  const int sum = model_.Zameri.FlagNapr + model_.Zameri.FlagTT;
  std::array<QPoint, 7> pts;
  if (sum == 5 || sum == 10) {  // down: into the group on HV, out of it on MV
    pts = {P(d, y - 8), P(d + 4, y - 8), P(d + 4, y + 2), P(d + 6, y + 2), P(d + 2, y + 8),
           P(d - 2, y + 2), P(d, y + 2)};
  } else if (sum == 6 || sum == 9) {  // up: into the group on MV, out of it on HV
    pts = {P(d, y + 8), P(d + 4, y + 8), P(d + 4, y - 2), P(d + 6, y - 2), P(d + 2, y - 8),
           P(d - 2, y - 2), P(d, y - 2)};
  } else {
    return;
  }
  const CanvasBrush saved = c.Brush();
  c.SetPen(Pen(ColorBlack, 1));
  c.SetBrush(Solid(ColorNavy));
  c.Polygon(pts);
  c.SetBrush(saved);
}

void TAtScheme::DrawTT() {
  paint([this](Canvas& c) {
    const int y = MarkCentreY(model_.Zameri.FlagTT);
    if (y >= 0) {
      c.SetPen(Pen(ColorBlack, 1));
      c.SetBrush(Solid(ColorYellow));
      markBox(c, 90, y, kTT);
      arrow(c, y);
    }
    c.SetBrush(Solid(ColorWhite));
  });
}

void TAtScheme::DrawTN() {
  paint([this](Canvas& c) {
    const auto line = TNConnection(model_.Zameri.FlagTN);
    if (!line.empty()) {
      // A black not-xor pen inverts the pixels, so a second pass restores them. The connection
      // starts on a bus bar, and erasing it in white would cut into the bar. The box is drawn
      // afterwards with an ordinary pen and covers the connection's end.
      c.SetPen(Pen(ColorBlack, 1, PenMode::NotXor));
      c.SetBrush(Solid(ColorGreen));
      c.Polyline(line);
      c.SetPen(Pen(ColorBlack, 1));
      const QPoint end = line.back();
      markBox(c, end.x(), -end.y(), kTN);
    }
    c.SetBrush(Solid(ColorWhite));
  });
}

void TAtScheme::EraseTN() {
  paint([this](Canvas& c) {
    const auto line = TNConnection(model_.Zameri.FlagTN);
    if (line.empty()) return;
    // The same connection once more in not-xor removes it.
    c.SetPen(Pen(ColorBlack, 1, PenMode::NotXor));
    c.Polyline(line);
    // The box is cleared after the connection: the second not-xor pass also inverted pixels
    // beneath the box, and the white rectangle wipes those out.
    c.SetPen(Pen(ColorWhite, 1));
    c.SetBrush(Solid(ColorWhite));
    const int x = line.back().x(), y = -line.back().y();
    const int a = Half(c.TextWidth(kTN)), b = Half(c.TextHeight(kTN));
    c.Rectangle(P(x - a - 4, y - b - 2), P(x + a + 4, y + b + 2));
  });
}

void TAtScheme::EraseTT(int y) {
  paint([y](Canvas& c) {
    c.SetPen(Pen(ColorWhite, 1));
    c.SetBrush(Solid(ColorWhite));
    const int a = Half(c.TextWidth(kTT)), b = Half(c.TextHeight(kTT));
    // The mark and the arrow right of it.
    c.Rectangle(P(90 - a - 4, y - b - 2), P(90 + a + 20, y + b + 3));
  });
}

void TAtScheme::ToggleNapr(int y) {
  const Edit::ListSettings before = Edit::ListSettings::Of(model_.Zameri);
  paint([this, y](Canvas& c) {
    const int a = Half(c.TextWidth(kTT));
    c.SetPen(Pen(ColorWhite, 1));
    c.SetBrush(Solid(ColorWhite));
    c.Rectangle(P(a + 96, y - 12), P(a + 112, y + 12));
    std::uint8_t& napr = model_.Zameri.FlagNapr;
    napr = napr == NaprIntoElement ? NaprIntoNetwork : NaprIntoElement;
    arrow(c, y);
  });
  // `before` was taken ahead of the flag change, so the commit can tell old from new. FlagSum
  // needs no update, as FlagNapr is not part of it.
  Edit::CommitListSettings(model_, before, Edit::Change::Scheme,
                           QStringLiteral("смена направления"));
}

// ---------------------------------------------------------------- flags

void TAtScheme::CheckObeStorony() {
  ZamerLists& z = model_.Zameri;
  const bool allowed = ObeStoronyAllowed(z.FlagTN, z.FlagTT);
  if (!allowed && z.FlagStorona == StoronaBoth) {
    z.FlagStorona = StoronaHigh;
    if (host_.SelectRBUv) host_.SelectRBUv();
  }
  if (host_.ShowRBUobe) host_.ShowRBUobe(allowed);
  // Comes last because FlagStorona, one of the terms of the sum, may just have been changed above.
  UpdateFlagSum();
}

void TAtScheme::UpdateFlagSum() {
  ZamerLists& z = model_.Zameri;
  // In whole numbers, so that flags outside their values cannot wrap round
  // to a valid code.
  const int sum = int(z.FlagNagrVid) + z.FlagStorona + z.FlagTT + z.FlagTN;
  // The stored value is cut to a byte, but the lookup below gets the full sum: 306 would be stored
  // as 50 and still be looked up as 306.
  z.FlagSum = std::uint8_t(sum);
  if (const auto vis = FlagSumVisibility(sum, z.FlagShZam)) {
    Apply(host_.ShowGroupATG, vis->Group);
    Apply(host_.ShowKt, vis->Kt);
    Apply(host_.ShowXv, vis->Xv);
    Apply(host_.ShowXs, vis->Xs);
  } else {
    messages_.error(QStringLiteral("Неизвестное значение FlagSUM"));
  }
  if (host_.RepaintTable) host_.RepaintTable();
}

// ---------------------------------------------------------------- clicks

void TAtScheme::moveTN(int flagTN) {
  EraseTN();
  // Set between the two calls: EraseTN has to see the old place, DrawTN the new one.
  model_.Zameri.FlagTN = std::uint8_t(flagTN);
  DrawTN();
}

void TAtScheme::moveTT(int flagTT) {
  const int oldY = MarkCentreY(model_.Zameri.FlagTT);
  // `oldY` has to be a real centre, not -1; MouseUp ensures this by testing for one of the two
  // leads before it calls.
  EraseTT(oldY);
  // The part of the lead the mark covered.
  paint([oldY](Canvas& c) {
    c.SetPen(Pen(ColorBlack, 2));
    if (oldY == kTTMediumY)
      c.Line(P(90, 120), P(90, 183));
    else
      c.Line(P(90, 70), P(90, 17));
  });
  model_.Zameri.FlagTT = std::uint8_t(flagTT);
  DrawTT();
}

TAtScheme::Click TAtScheme::MouseUp(int x, int y, bool fixed) {
  if (fixed) return Click::Fixed;
  if (host_.FocusPage) host_.FocusPage();
  ZamerLists& z = model_.Zameri;
  // Taken after FocusPage, so that whatever this callback commits does not count as part of the
  // click's own change.
  const Edit::ListSettings before = Edit::ListSettings::Of(z);
  Click done = Click::None;
  auto toTN = [&](int flagTN) {
    if (z.FlagTN == flagTN) return;
    moveTN(flagTN);
    done = Click::MoveTN;
  };
  // The bus zones are the drawn bars widened by 3 pixels each way: this bar runs from 70 to 110 at
  // y 17, giving 67 to 113 and 14 to 20.
  if (x >= 67 && x <= 113 && y >= 14 && y <= 20) {
    toTN(TNHighBus);
  } else if (x >= 67 && x <= 113 && y >= 180 && y <= 186) {
    toTN(TNMediumBus);
  } else if (x >= 14 && x <= 20 && y >= 77 && y <= 123) {
    toTN(TNLowBus);
  } else if (z.FlagTT == TTMediumLead && x >= 87 && x <= 93 && y >= 22 && y <= 69) {
    moveTT(TTHighLead);
    done = Click::MoveTT;
  } else if (z.FlagTT == TTHighLead && x >= 87 && x <= 93 && y >= 121 && y <= 178) {
    moveTT(TTMediumLead);
    done = Click::MoveTT;
  } else if (x > ttHalf_ + 96 && x < ttHalf_ + 112 &&
             ((z.FlagTT == TTHighLead && y > 32 && y < 56) ||
              (z.FlagTT == TTMediumLead && y > 140 && y < 164))) {
    // The zone is the mark's centre plus or minus 12, so 32 to 56 around 44 and 140 to 164 around
    // 152. ToggleNapr commits on its own, hence the early return.
    ToggleNapr(MarkCentreY(z.FlagTT));
    return Click::Arrow;
  }
  if (done != Click::None) {
    // Runs before the commit, so that a changed FlagStorona and the new FlagSum belong to the same
    // edit as the move.
    CheckObeStorony();
    Edit::CommitListSettings(model_, before, Edit::Change::Scheme,
                             done == Click::MoveTT ? QStringLiteral("перенос ТТ")
                                                   : QStringLiteral("перенос ТН"));
  }
  return done;
}

// ---------------------------------------------------------------- scheme bitmap

QString SchemeBitmapFileName(int flagShZam) {
  switch (flagShZam) {
    case ShZamKtMedium: return QStringLiteral("Kts.bmp");
    case ShZamKtHigh: return QStringLiteral("Ktv.bmp");
    default: return QString();
  }
}

QStringList SchemeMissingLines(int flagShZam) {
  QString scheme = QStringLiteral("Схема: Кт ?");
  if (flagShZam == ShZamKtMedium) scheme = QStringLiteral("Схема: Кт на средней");
  if (flagShZam == ShZamKtHigh) scheme = QStringLiteral("Схема: Кт на высокой");
  return {QStringLiteral("Файл схемы отсутствует!"), scheme};
}

QImage SchemeBitmapImage(const QString& progDir, const QString& fileName, int flagShZam,
                         QSize size, const QFont& font) {
  if (!fileName.isEmpty()) {
    const QString path = QDir(progDir).filePath(fileName);
    if (QFileInfo(path).isFile()) {
      QImage file(path);
      if (!file.isNull()) return file;
    }
  }
  // A QImage with a zero or negative side is null and cannot be painted on, so an empty size is
  // replaced.
  if (size.isEmpty()) size = QSize(161, 153);
  QImage img(size, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter painter(&img);
  PainterCanvas c(painter, CanvasTarget::Screen);
  c.SetScreenMapping(0, 0);
  c.SetBrush(Solid(ColorWhite));
  const QStringList lines = SchemeMissingLines(flagShZam);
  // A font too wide for the picture is made smaller until both lines fit.
  QFont f = font;
  for (int step = 0; step < 12; ++step) {
    c.SetFont(CanvasFont{f, ColorBlack});
    // The 10 is the left margin at which both lines are written below.
    if (10 + std::max(c.TextWidth(lines[0]), c.TextWidth(lines[1])) <= size.width()) break;
    // pixelSize() is -1 for a font set in points, so such a font goes to the second branch. From 9
    // points it reaches 5 after eight steps, and the loop then ends even if the text is still too
    // wide.
    if (f.pixelSize() > 6)
      f.setPixelSize(f.pixelSize() - 1);
    else if (f.pointSizeF() > 5)
      f.setPointSizeF(f.pointSizeF() - 0.5);
    else
      break;
  }
  c.TextOut(P(10, 10), lines[0]);
  c.TextOut(P(10, 40), lines[1]);
  return img;
}
