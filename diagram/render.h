#pragma once
// Headless drawing of the diagram: onto an image of a given size, into a PNG
// file, and onto a printer page or a one-page PDF. One paint routine,
// RisDiagram, serves every target.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <span>
#include <vector>

#include "diagram/risettings.h"
#include "diagram/scale.h"

class Model;
class Messages;
class QFontMetricsF;
class QPainter;
struct TZamer;

// Clears the target and draws the layers: axes, comment, measurements,
// characteristics. On the screen the state gives the centre (CalcCenter runs
// first), the zoom and the scroll offsets; on the printer the origin is the
// page centre and `printerRadius` (0.01 mm) the half axis.
void RisDiagram(Canvas& c, DiagramState& st, const Model& model, const DiagramSettings& s,
                int printerRadius = 0, Messages* messages = nullptr);

// Makes `st` describe a drawing panel of `size` at 1:1 with the extent of the
// model, as the diagram window does when it is shown.
void PrepareDiagramState(DiagramState& st, const Model& model, QSize size);

// Draws the diagram of `st` (its panel size, zoom and scroll) onto `image`.
void RenderDiagram(QImage& image, DiagramState& st, const Model& model, const DiagramSettings& s,
                   Messages* messages = nullptr);
// Draws the part of that drawing at `topLeft` (pixels of the whole image)
// onto `part`, the size of the part: the same pixels as the crop of the
// whole image (the drawing's origin shifted by the part's corner). False
// when the drawing has a figure whose pixels depend on the image's extent
// (PainterCanvas::ExtentDependent): the part may differ from the crop then,
// and the whole image is to be drawn instead.
bool RenderDiagramPart(QImage& part, QPoint topLeft, DiagramState& st, const Model& model,
                       const DiagramSettings& s, Messages* messages = nullptr);
// The same for several parts at once (part i at corners[i]), in one pass
// over the figures: each figure is drawn on the parts it can reach.
bool RenderDiagramParts(std::span<QImage> parts, std::span<const QPoint> corners, DiagramState& st,
                        const Model& model, const DiagramSettings& s, Messages* messages = nullptr);
// What the measurements layer draws of a point, as far as its pixels go:
// its place, whether it is drawn, and its marker.
struct ZamerLook {
  float R = 0, X = 0;
  std::int32_t MarkerColor = 0;
  std::uint8_t MarkerKind = 0, MarkerSize = 0;
  bool Drawn = false;
  // The same numbers bit for bit (a NaN equals itself).
  bool operator==(const ZamerLook& o) const;
};
ZamerLook ZamerLookOf(const TZamer& z);

// The pixels of the screen drawing of `st` that point `index` of list
// `kind`, drawn as `look`, covers (its vector from the origin as boxes along
// it, its K зам. circle, its marker and its label), as boxes with a margin,
// cut to `bounds` and added to `boxes`; none when the point is not drawn.
// `labels` are the metrics of the points' font (s.FontZameriRis) on the
// image. False when the pixels cannot be held in a few small boxes (a point
// far beyond the image, a circle larger than it): then only the whole image
// can be drawn again.
bool ZamerBoxes(std::vector<QRect>& boxes, QRect bounds, const DiagramState& st, const Model& model,
                const DiagramSettings& s, int kind, std::size_t index, const ZamerLook& look,
                const QFontMetricsF& labels);

// A new image of `size` with the diagram; `st` keeps its zoom and scroll,
// and takes `size` as the panel size.
QImage RenderDiagramImage(QSize size, DiagramState& st, const Model& model,
                          const DiagramSettings& s, Messages* messages = nullptr);
bool SaveDiagramPng(const QString& fileName, QSize size, DiagramState& st, const Model& model,
                    const DiagramSettings& s, Messages* messages = nullptr);

// Radius of the half axes on a page of this device, in 0.01 mm: 45 % of the
// page's smaller side.
int PageRadius(const QPaintDevice& device);
// Draws the diagram under the print settings on the page `painter` is active
// on: origin at the page centre, no zoom, no scroll. `radius` is the half
// axis in 0.01 mm; 0 takes PageRadius.
void PrintDiagramPage(QPainter& painter, DiagramState& st, const Model& model,
                      const DiagramSettings& s, Messages* messages = nullptr, int radius = 0);
// A one-page PDF of the diagram (A4 portrait). False when the file could not
// be written.
bool PrintDiagramPdf(const QString& fileName, DiagramState& st, const Model& model,
                     const DiagramSettings& s, Messages* messages = nullptr);
