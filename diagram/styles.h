#pragma once
// Marker and line styles: the two catalogues and the primitives that draw a
// marker or a line by style on any canvas.

#include <QImage>
#include <QPoint>
#include <QString>
#include <cstdint>

#include "diagram/canvas.h"

class Messages;

enum MarkerCode : std::uint8_t {
  MarkerCircle = 0,       // filled circle
  MarkerCircleHollow = 1, // circle with the current brush
  MarkerSquare = 2,
  MarkerSquareHollow = 3,
  MarkerCross = 4,
  MarkerCrossDiag = 5,
  MarkerSnowflake = 6,
};
inline constexpr int MarkerCodeCount = 7;
inline constexpr int LineCodeCount = 5;

// Captions of the marker codes 0..6 and line codes 0..4; empty otherwise.
QString MarkerCaption(int code);
QString LineCaption(int code);

// Draws marker `code` of half-size `size` (times 10 on the printer) centred
// on `centre`. An unknown code is reported and nothing is drawn.
void RisMarker(Canvas& c, int code, int size, QPoint centre, std::int32_t color,
               Messages* messages);

// Sets the pen colour and width and the style of line `code`; an unknown code
// is reported (`messageText`) and leaves the style as it was.
void SetLinePen(Canvas& c, int code, int width, std::int32_t color, Messages* messages,
                const QString& messageText);

// A line from p2 to p1 in line style `code`; the pen is restored afterwards.
void RisLine(Canvas& c, int code, int width, QPoint p1, QPoint p2, std::int32_t color,
             Messages* messages);

// Fills `image` with `background` and draws the horizontal style sample across
// its middle, from 15/16 of its width to 1/16 of it.
void RisLineSample(QImage& image, int code, int width, std::int32_t color,
                   std::int32_t background, Messages* messages);
