#pragma once
// Colours as the settings file and the records keep them: 0x00BBGGRR, or a
// negative value naming a system colour (0x80000000 | index).

#include <QColor>
#include <cstdint>

inline constexpr std::int32_t ColorWhite = 0xFFFFFF;
inline constexpr std::int32_t ColorBlack = 0;
inline constexpr std::int32_t ColorWindowText = -2147483640;  // system colour 8

// The QColor of a stored colour; system colours through the application's palette.
QColor ToQColor(std::int32_t color);
// The stored form of an RGB colour.
std::int32_t FromQColor(const QColor& color);
