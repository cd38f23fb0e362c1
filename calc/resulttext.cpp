#include "calc/resulttext.h"

#include <cmath>

#include "core/numtext.h"

namespace {

constexpr double kPow10[] = {1e0, 1e1, 1e2};
// 10^(e−1) for e = −2 to 5, at index e + 2.
constexpr double kLow[] = {1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4};
constexpr long kPow10L[] = {1, 10, 100};

}  // namespace

QString ResultText(double value) {
  if (IsEmptyValue(value)) return QString();
  const double a = std::fabs(value);
  // Every value below 0.001 shows as "0.00" (the third decimal is 0).
  if (a < 1e-3) return QStringLiteral("0.00");
  // Large values take the exponent form; NaN and infinities fail the test.
  if (!(a < 1e5)) return FormatValue2(value);

  // Count of integer digits e (−2 to 5): 10^(e−1) <= a < 10^e.
  int e = 5;
  while (e > -2 && a < kLow[e + 2]) --e;
  // Rounded once, to two decimals, or to one when five integer digits
  // leave room for one decimal only. The product is exact to a relative
  // 1e-16, so only a value next to a tie needs the general conversion.
  const int decimals = e == 5 ? 1 : 2;
  const double t = a * kPow10[decimals];
  const double fl = std::floor(t);
  if (std::fabs(t - fl - 0.5) < 1e-6) return FormatValue2(value);
  // Hundredths.
  const long m = static_cast<long>(t - fl < 0.5 ? fl : fl + 1) * kPow10L[2 - decimals];

  char buf[24];
  int len = 0;
  if (value < 0 && m != 0) buf[len++] = '-';
  char digits[20];
  int nd = 0;
  long ip = m / 100;
  do {
    digits[nd++] = static_cast<char>('0' + ip % 10);
    ip /= 10;
  } while (ip != 0);
  while (nd > 0) buf[len++] = digits[--nd];
  buf[len++] = '.';
  buf[len++] = static_cast<char>('0' + (m / 10) % 10);
  buf[len++] = static_cast<char>('0' + m % 10);
  return QString::fromLatin1(buf, len);
}
