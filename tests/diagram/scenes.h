#pragma once
// The views of the largest diagram the drawing tests look at: what is shown
// (everything, no texts, every marker and circle pen, labels alone), the
// image's size, the zoom steps and the scroll position. The reference images
// are made of these views, and a part of the drawing is checked against the
// same views.

#include <QSize>
#include <cmath>

#include "bigscene.h"
#include "diagram/render.h"
#include "diagram/risettings.h"
#include "diagram/scale.h"

namespace scenes {

// Random: a scene the test makes itself, shown as Everything.
enum class Look { Everything, NoText, Styles, LabelsOnly, Random };

inline bigscene::BigModel& Big() {
  static bigscene::BigModel big;
  return big;
}

// Every marker kind and size, and circle pens of every style and of two
// widths, one per list.
inline bigscene::BigModel& Styled() {
  static bigscene::BigModel* big = [] {
    auto* b = new bigscene::BigModel;
    const int kinds[] = {KindNagrVL, KindSZ, KindKZ, KindCh, KindAhK};
    for (int k = 0; k < 5; ++k) {
      ZamerListParam& par = b->m.Zameri.ZamerListParams[std::size_t(kinds[k])];
      par.OkrStyle = std::uint8_t(k);
      par.OkrWidth = std::uint8_t(k == 2 ? 2 : 1);
      par.OkrColor = 0x20 * k;
      par.Kzam = 0.05f + 0.05f * k;
      for (std::size_t i = 0; i < 999; ++i) {
        TZamer& z = *b->m.Zameri.At(kinds[k], i);
        z.MarkerKind = std::uint8_t((i + std::size_t(k)) % 7);
        z.MarkerSize = std::uint8_t(1 + i % 5);
        z.MarkerColor = std::int32_t((i * 0x3F1D7) & 0xFFFFFF);
      }
    }
    return b;
  }();
  return *big;
}

inline DiagramSettings SettingsFor(Look look) {
  DiagramSettings s;
  switch (look) {
    case Look::Everything:
    case Look::Styles:
    case Look::Random: s.Ris.Flags.ZamerVektor = true; break;
    case Look::NoText:
      s.Ris.Flags.ALLText = false;
      s.Ris.Flags.ZamerVektor = false;
      s.Ris.Flags.ZamerKzam = false;
      break;
    case Look::LabelsOnly:
      s.Ris.Flags.ZamerKzam = false;
      s.Ris.Flags.ALLHki = false;
      break;
  }
  return s;
}

struct View {
  const char* name;
  Look look;
  QSize size;
  int zoomSteps;
  double horAt, verAt;  // scroll position as a part of the range
};

// The views of the reference images (their file names).
inline constexpr View kReferenceViews[] = {
    {"everything_1920", Look::Everything, {1920, 1080}, 0, 0.5, 0.5},
    {"notext_1920", Look::NoText, {1920, 1080}, 0, 0.5, 0.5},
    {"everything_400", Look::Everything, {400, 300}, 0, 0.5, 0.5},
    {"everything_zoom2", Look::Everything, {400, 300}, 2, 0.3, 0.6},
    {"everything_zoom5", Look::Everything, {400, 300}, 5, 0.55, 0.45},
    {"everything_zoom8_side", Look::Everything, {400, 300}, 8, 0.3, 0.7},
    {"notext_zoom3", Look::NoText, {400, 300}, 3, 0.8, 0.2},
    {"styles_400", Look::Styles, {400, 300}, 0, 0.5, 0.5},
    {"styles_zoom3", Look::Styles, {400, 300}, 3, 0.4, 0.5},
    {"styles_zoom6", Look::Styles, {400, 300}, 6, 0.5, 0.5},
    {"labels_zoom1", Look::LabelsOnly, {400, 300}, 1, 0.5, 0.5},
    {"labels_zoom4_edge", Look::LabelsOnly, {400, 300}, 4, 0.99, 0.01},
};

// The state of a view of `model`: fitted to the size, zoomed and scrolled.
// False when a zoom step is refused.
inline bool PrepareView(DiagramState& st, const Model& model, QSize size, int zoomSteps,
                        double horAt, double verAt) {
  PrepareDiagramState(st, model, size);
  for (int i = 0; i < zoomSteps; ++i)
    if (!ZoomLarger(st)) return false;
  if (zoomSteps > 0) {
    UpdateScrollBars(st);
    ScrollHor(st, int(std::lround(horAt * st.HorMax)));
    ScrollVer(st, int(std::lround(verAt * st.VerMax)));
  }
  return true;
}

}  // namespace scenes
