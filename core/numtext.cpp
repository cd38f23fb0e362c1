#include "core/numtext.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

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
  // The value keeps `precision` significant digits; the decimals past them
  // read as zeros, as in the original's formatting.
  std::string s;
  if (d.negative) s.push_back('-');
  std::string intPart, frac;
  if (d.zero || d.exponent <= 0) {
    intPart = "0";
    frac = d.zero ? std::string() : std::string(-d.exponent, '0') + d.digits;
  } else {
    intPart = d.digits.substr(0, d.exponent);
    frac = d.digits.substr(d.exponent);
  }
  // Round the fraction to `digits` decimals (half away from zero on the
  // decimal digits, as the decimal form is already exact).
  if (static_cast<int>(frac.size()) > digits) {
    const bool up = frac[digits] >= '5';
    frac.resize(digits);
    if (up) {
      std::string all = intPart + frac;
      int k = static_cast<int>(all.size()) - 1;
      while (k >= 0 && all[k] == '9') all[k--] = '0';
      if (k >= 0)
        ++all[k];
      else
        all.insert(all.begin(), '1');
      intPart = all.substr(0, all.size() - frac.size());
      frac = all.substr(all.size() - frac.size());
    }
  }
  while (static_cast<int>(frac.size()) < digits) frac.push_back('0');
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
  bool ok = false;
  const double v = t.toDouble(&ok);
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
  // nearbyint follows the current rounding mode, which is to-nearest-even
  // unless someone changed it; make sure of it.
  const int old = std::fegetround();
  if (old != FE_TONEAREST) std::fesetround(FE_TONEAREST);
  const double r = std::nearbyint(v);
  if (old != FE_TONEAREST) std::fesetround(old);
  return static_cast<long>(r);
}
