/*
 * Finds the scheme behind a summed flag code, tells whether a parameter applies to it, and checks
 * at compile time that the scheme table is unambiguous.
 */
#include "model/schemecodes.h"

const AtgSchemeCode* FindAtgSchemeCode(int flagSum) {
  if (flagSum < 0) return nullptr;
  // Both load forms share one row: 152 less 100 finds row 52, while 242 leaves 142 and matches
  // none.
  const int rest = flagSum - AtgCodeNagrVid(flagSum);
  for (const AtgSchemeCode& c : AtgSchemeCodes)
    if (c.code == rest) return &c;
  return nullptr;
}

bool AtgParamUsed(AtgParamUse use, int flagShZam) {
  switch (use) {
    case AtgParamUse::Always: return true;
    case AtgParamUse::WithKtHigh: return flagShZam == ShZamKtHigh;
    case AtgParamUse::WithKtMedium: return flagShZam == ShZamKtMedium;
    case AtgParamUse::Never: break;
  }
  return false;
}

namespace {
// Each code is the sum of its parts, and no two schemes share a code.
constexpr bool TableConsistent() {
  for (const AtgSchemeCode& c : AtgSchemeCodes) {
    if (c.storona + c.tn + c.tt != c.code) return false;
    for (const AtgSchemeCode& o : AtgSchemeCodes)
      if (&o != &c && o.code == c.code) return false;
  }
  return true;
}
static_assert(TableConsistent());
}  // namespace
