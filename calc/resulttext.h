#pragma once
// The text of a calculation result: the same text as FormatValue2 (fixed,
// 2 decimals, at most 6 significant digits, empty for the empty value),
// made without the general decimal conversion for the values a result
// usually takes.

#include <QString>

QString ResultText(double value);
