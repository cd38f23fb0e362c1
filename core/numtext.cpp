#include "core/numtext.h"

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <system_error>

namespace {

// Decimal digits and exponent of |v| rounded to `precision` significant
// digits: v = 0.d1d2d3... * 10^exponent (the exponent is the count of
// integer digits for |v| >= 1).
struct Decimal {
  std::string digits;  // exactly `precision` digits, no point
  int exponent = 0;
  bool negative = false;
  bool zero = false;
};

Decimal toDecimal(double v, int precision) {
  Decimal d;
  d.negative = std::signbit(v) && v != 0.0;
  if (v == 0.0) {
    d.zero = true;
    d.digits = std::string(precision, '0');
    return d;
  }
  char buf[64];
  // %.*e gives d.ddddde+XX with correct rounding.
  std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(v));
  std::string s(buf);
  const auto e = s.find('e');
  std::string mant = s.substr(0, e);
  const int exp10 = std::stoi(s.substr(e + 1));
  for (char c : mant)
    if (c != '.') d.digits.push_back(c);
  d.exponent = exp10 + 1;
  return d;
}

QString scientific(const Decimal& d, int expDigits) {
  std::string m = d.digits;
  while (m.size() > 1 && m.back() == '0') m.pop_back();
  std::string out;
  if (d.negative) out.push_back('-');
  out.push_back(m[0]);
  if (m.size() > 1) {
    out.push_back('.');
    out.append(m.substr(1));
  }
  int exp = d.exponent - 1;
  out.push_back('E');
  if (exp < 0) {
    out.push_back('-');
    exp = -exp;
  }
  std::string e = std::to_string(exp);
  while (static_cast<int>(e.size()) < expDigits) e.insert(e.begin(), '0');
  out.append(e);
  return QString::fromStdString(out);
}

}  // namespace

QString FormatFixed(double value, int precision, int digits) {
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  if (digits < 0) digits = 0;
  if (digits > 18) digits = 18;
  if (!std::isfinite(value)) return QString::number(value);
  const Decimal d = toDecimal(value, precision);
  if (!d.zero && d.exponent > precision) return scientific(d, 0);
  // The value rounded once, to whichever limit comes first: `digits`
  // decimals, or as many as leave `precision` significant digits; the
  // decimals past the precision read as zeros, as in the original's
  // formatting. Rounding twice (to the precision, then to the decimals)
  // would carry a 5 that the value does not have: 721.5046 would read
  // 721.51.
  //
  // 40 decimals past the last one kept are enough to tell a value from a
  // tie: a double that is not a tie at n <= 18 decimals lies more than
  // 1e-30 (in units of the last decimal) away from it, and the printed
  // digits are correctly rounded. Values here are below 1e18.
  char buf[128];
  std::snprintf(buf, sizeof buf, "%.*f", digits + 40, std::fabs(value));
  std::string all(buf);
  const auto point = all.find('.');
  std::string intPart = all.substr(0, point);
  std::string frac = all.substr(point + 1);
  const int intDigits = intPart == "0" ? 0 : static_cast<int>(intPart.size());
  const int keep = std::max(0, std::min(digits, precision - intDigits));
  // Half away from zero on the exact digits.
  const bool up = frac[std::size_t(keep)] >= '5';
  frac.resize(std::size_t(keep));
  if (up) {
    std::string num = intPart + frac;
    int k = static_cast<int>(num.size()) - 1;
    while (k >= 0 && num[std::size_t(k)] == '9') num[std::size_t(k--)] = '0';
    if (k >= 0)
      ++num[std::size_t(k)];
    else
      num.insert(num.begin(), '1');
    intPart = num.substr(0, num.size() - frac.size());
    frac = num.substr(num.size() - frac.size());
  }
  // A carry into a new integer digit can pass the precision: 999999.7 at
  // precision 6 is 1000000, written in the exponent form.
  if (intPart.size() > std::size_t(precision) && intPart != "0")
    return scientific(toDecimal(value, precision), 0);
  while (static_cast<int>(frac.size()) < digits) frac.push_back('0');
  std::string s;
  if (std::signbit(value)) s.push_back('-');
  s.append(intPart);
  if (digits > 0) {
    s.push_back('.');
    s.append(frac);
  }
  // "-0.00" reads as "0.00".
  if (s[0] == '-' && s.find_first_of("123456789") == std::string::npos) s.erase(0, 1);
  return QString::fromStdString(s);
}

QString FormatGeneral(double value, int precision, int expDigits) {
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  if (!std::isfinite(value)) return QString::number(value);
  const Decimal d = toDecimal(value, precision);
  if (d.zero) return QStringLiteral("0");
  if (d.exponent > precision || std::fabs(value) < 0.00001) return scientific(d, expDigits);
  std::string out;
  if (d.negative) out.push_back('-');
  std::string intPart, frac;
  if (d.exponent <= 0) {
    intPart = "0";
    frac = std::string(-d.exponent, '0') + d.digits;
  } else {
    intPart = d.digits.substr(0, d.exponent);
    frac = d.digits.substr(d.exponent);
  }
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  out.append(intPart);
  if (!frac.empty()) {
    out.push_back('.');
    out.append(frac);
  }
  return QString::fromStdString(out);
}

QString FormatValue2(double value) {
  if (IsEmptyValue(value)) return QString();
  return FormatFixed(value, 6, 2);
}

QString FormatSetting(double value) {
  if (IsEmptyValue(value)) return QString();
  return FormatGeneral(value, 6);
}

ParsedFloat ParseFloatText(const QString& text) {
  ParsedFloat r;
  const QString t = text.trimmed();
  if (t.isEmpty()) return r;
  // Accept only [sign] digits [. digits] [e|E [sign] digits]; QString::toDouble
  // would also take "inf", "nan" and hexadecimal forms.
  int i = 0;
  const int n = t.size();
  auto isDigit = [&](int k) { return k < n && t[k] >= QLatin1Char('0') && t[k] <= QLatin1Char('9'); };
  if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
  int mantDigits = 0;
  while (isDigit(i)) ++i, ++mantDigits;
  if (i < n && t[i] == QLatin1Char('.')) {
    ++i;
    while (isDigit(i)) ++i, ++mantDigits;
  }
  if (mantDigits == 0) return r;
  if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
    ++i;
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
    if (!isDigit(i)) return r;
    while (isDigit(i)) ++i;
  }
  if (i != n) return r;
  // The syntax is checked, so the text is ASCII: the standard conversion
  // (correctly rounded, as toDouble is, and much faster) reads it, and only
  // a number out of the range of a double is left to toDouble below.
  {
    char buf[128];
    if (n < int(sizeof buf)) {
      int len = 0;
      for (int k = t[0] == QLatin1Char('+') ? 1 : 0; k < n; ++k) buf[len++] = char(t[k].unicode());
      double d = 0.0;
      const std::from_chars_result fr = std::from_chars(buf, buf + len, d);
      if (fr.ec == std::errc() && fr.ptr == buf + len) {
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
          r.status = ParseStatus::TooLarge;
          return r;
        }
        r.status = ParseStatus::Ok;
        r.value = static_cast<float>(d);
        return r;
      }
    }
  }
  bool ok = false;
  const double v = t.toDouble(&ok);
  // An underflow is reported as a failure with a value of zero (or the
  // nearest denormal); such a number reads as zero, as a float would hold
  // "1e-50".
  if (!ok && std::fabs(v) < 1.0) {
    r.status = ParseStatus::Ok;
    r.value = t.startsWith(QLatin1Char('-')) ? -0.0f : 0.0f;
    return r;
  }
  if (!ok && !std::isinf(v)) {
    // toDouble reports overflow as failure with an infinite or zero value;
    // the syntax was checked above, so a failure here is a range problem.
    r.status = ParseStatus::TooLarge;
    return r;
  }
  if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) {
    r.status = ParseStatus::TooLarge;
    return r;
  }
  r.status = ParseStatus::Ok;
  r.value = static_cast<float>(v);
  return r;
}

long RoundHalfEven(double v) {
  // No whole number stands for NaN: it reads as 0. Beyond the range of a
  // long the value is held at its end (2^63 itself is already beyond it).
  constexpr double kTop = -double(std::numeric_limits<long>::min());
  if (std::isnan(v)) return 0;
  if (v >= kTop) return std::numeric_limits<long>::max();
  if (v < -kTop) return std::numeric_limits<long>::min();
  // nearbyint follows the current rounding mode, which is to-nearest-even
  // unless someone changed it; make sure of it.
  const int old = std::fegetround();
  if (old != FE_TONEAREST) std::fesetround(FE_TONEAREST);
  const double r = std::nearbyint(v);
  if (old != FE_TONEAREST) std::fesetround(old);
  return static_cast<long>(r);
}

QString ParamText(float value) {
  if (IsEmptyValue(value)) return QString();
  // Plain decimals first (the edits take no exponent); the exponent form
  // only for a value that needs it.
  QString withExponent;
  for (int digits = 1; digits <= 9; ++digits) {
    const QString t = FormatGeneral(value, digits);
    const ParsedFloat p = ParseFloatText(t);
    if (p.status != ParseStatus::Ok || p.value != value) continue;
    if (!t.contains(QLatin1Char('E'))) return t;
    if (withExponent.isEmpty()) withExponent = t;
  }
  return withExponent.isEmpty() ? FormatGeneral(value, 9) : withExponent;
}
