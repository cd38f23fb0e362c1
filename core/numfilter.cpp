#include "core/numfilter.h"

#include "core/numtext.h"

QChar FilterNumberChar(QChar c, KeyFilter filter) {
  if (filter == KeyFilter::None) return c;
  static const QString toPoint = QStringLiteral(",/БЮбю");
  if (toPoint.contains(c)) return QChar('.');
  const bool accepted = (c >= QChar('0') && c <= QChar('9')) || c == QChar('.') ||
                        (filter == KeyFilter::Signed && c == QChar('-'));
  return accepted ? c : QChar();
}

QString FilterNumberText(const QString& text, KeyFilter filter) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const QChar m = FilterNumberChar(c, filter);
    if (!m.isNull()) out += m;
  }
  return out;
}

QString NormalizePastedNumber(const QString& pasted) {
  QString t = pasted.trimmed();
  t.replace(QChar(','), QChar('.'));
  // Spreadsheets write the exponent of a scientific cell with its sign
  // ("1,50E+03"); the "+" is no key of the filters, and the exponent reads the
  // same without it.
  t.replace(QStringLiteral("e+"), QStringLiteral("e"));
  t.replace(QStringLiteral("E+"), QStringLiteral("E"));
  return t;
}

PastedNumber JudgePastedNumber(const QString& result, KeyFilter filter, int maxLength) {
  PastedNumber r;
  r.text = result;
  if (filter == KeyFilter::None) {
    r.fault = maxLength > 0 && result.size() > maxLength ? PasteFault::TooLong : PasteFault::None;
    return r;
  }
  const ParsedFloat p = ParseFloatText(result);
  // A "+" is no key of the filters; the minus of an unsigned edit is refused
  // even on a zero.
  if (p.status == ParseStatus::NotANumber || result.contains(QChar('+')) ||
      result.trimmed() != result) {
    r.fault = PasteFault::NotANumber;
  } else if (p.status == ParseStatus::TooLarge) {
    r.fault = PasteFault::TooLarge;
  } else if (filter == KeyFilter::Unsigned && result.startsWith(QChar('-'))) {
    r.fault = PasteFault::Negative;
  } else if (maxLength > 0 && result.size() > maxLength) {
    r.fault = PasteFault::TooLong;
  } else {
    r.fault = PasteFault::None;
    r.value = p.value;
  }
  return r;
}
