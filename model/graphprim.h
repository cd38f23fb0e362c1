#pragma once
// A marker or line style, stored inline wherever a style is used.

#include <cstdint>

struct GraphPrimStyle {
  // Marker code 0..6 or line code 0..4 (0 solid, 1 dash, 2 dot, 3 dash-dot,
  // 4 dash-dot-dot), by use.
  std::uint8_t VidStyle = 0;
  // 1..9: a marker's half-size in pixels or a line's width.
  std::uint8_t Size = 1;
  // Colour in the toolkit encoding 0x00BBGGRR (negative: a system colour).
  std::int32_t Color = 0;

  bool operator==(const GraphPrimStyle&) const = default;
};

// Line style codes.
enum LineStyleCode : std::uint8_t {
  LineSolid = 0,
  LineDash = 1,
  LineDot = 2,
  LineDashDot = 3,
  LineDashDotDot = 4,
};
