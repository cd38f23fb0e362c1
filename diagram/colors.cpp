/*
 * Converts between stored colour integers and QColor. The sign picks the path: a negative value
 * has its low byte looked up in the palette, any other is split into bytes with red lowest. The
 * way back packs plain RGB, so a system colour sent through both returns as the fixed colour it
 * had at that moment.
 */
#include "diagram/colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

QColor SystemColor(int index) {
  // Read anew on each call, so a changed palette shows at the next conversion; a
  // default-constructed one serves while no application object exists.
  const QPalette pal = QGuiApplication::instance() ? QGuiApplication::palette() : QPalette();
  switch (index) {
    case 0: return pal.color(QPalette::Button);            // scroll bar
    case 1: return pal.color(QPalette::Window);            // desktop
    case 2: return pal.color(QPalette::Highlight);         // active caption
    case 3: return pal.color(QPalette::Inactive, QPalette::Highlight);
    case 4: return pal.color(QPalette::Window);            // menu
    case 5: return pal.color(QPalette::Base);              // window
    case 6: return pal.color(QPalette::Shadow);            // window frame
    case 7: return pal.color(QPalette::WindowText);        // menu text
    case 8: return pal.color(QPalette::Text);              // window text
    case 9: return pal.color(QPalette::HighlightedText);   // caption text
    case 10: case 11: return pal.color(QPalette::Mid);     // borders
    case 12: return pal.color(QPalette::Dark);             // application workspace
    case 13: return pal.color(QPalette::Highlight);
    case 14: return pal.color(QPalette::HighlightedText);
    case 15: return pal.color(QPalette::Button);           // button face
    case 16: return pal.color(QPalette::Dark);             // button shadow
    case 17: return pal.color(QPalette::Disabled, QPalette::Text);  // grey text
    case 18: return pal.color(QPalette::ButtonText);
    case 19: return pal.color(QPalette::Inactive, QPalette::HighlightedText);
    case 20: return pal.color(QPalette::Light);            // button highlight
    case 21: return pal.color(QPalette::Shadow);           // 3D dark shadow
    case 22: return pal.color(QPalette::Midlight);         // 3D light
    case 23: return pal.color(QPalette::ToolTipText);      // info text
    case 24: return pal.color(QPalette::ToolTipBase);      // info background
    // Indices 25 to 255 land here and get the same colour as 8.
    default: return pal.color(QPalette::Text);
  }
}

}  // namespace

QColor ToQColor(std::int32_t color) {
  // For example -2147483640 is 0x80000008, which gives index 8; bits 8 to 30 are ignored.
  if (color < 0) return SystemColor(color & 0xFF);
  const auto v = static_cast<std::uint32_t>(color);
  return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// Alpha is dropped and the top byte stays zero, so the result is never negative: red 255, green
// 128, blue 0 gives 0x0080FF.
std::int32_t FromQColor(const QColor& c) {
  return std::int32_t(c.red()) | (std::int32_t(c.green()) << 8) | (std::int32_t(c.blue()) << 16);
}
