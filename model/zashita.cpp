/*
 * Maps the stage kind codes 1 to 3 to the name, help context and template object that go with
 * them. KindFromCode brings a stored code into that range first, and 0 takes the default branch of
 * each switch.
 */
#include "model/zashita.h"

TShablonEllipse::TShablonEllipse() = default;
TShablonPDE::TShablonPDE() = default;
TShablonMicro::TShablonMicro() = default;

QString ShablonZashitaName(int kind) {
  switch (kind) {
    case KindEllipse: return QStringLiteral("Окружность (эллипс)");
    case KindPDE: return QStringLiteral("4-угольник ПДЭ");
    case KindMicro: return QStringLiteral("4-угольник микропроц.");
    default: return QString();
  }
}

int ShablonHelpContext(int kind) {
  switch (kind) {
    case KindEllipse: return 122;
    case KindPDE: return 123;
    case KindMicro: return 124;
    default: return 101;
  }
}

// A text that is not a number, or a number such as 4, gives 0, which NewShablon answers with null.
int KindFromCode(const QString& code) {
  bool ok = false;
  const int k = code.toInt(&ok);
  return ok && k >= KindEllipse && k <= KindMicro ? k : 0;
}

std::unique_ptr<TBaseStupenData> NewShablon(int kind) {
  switch (kind) {
    case KindEllipse: return std::make_unique<TShablonEllipse>();
    case KindPDE: return std::make_unique<TShablonPDE>();
    case KindMicro: return std::make_unique<TShablonMicro>();
    default: return nullptr;
  }
}

QString ZashitaItemText(std::size_t index, const QString& name) {
  return QString::number(index + 1) + QStringLiteral(". ") + name;
}
