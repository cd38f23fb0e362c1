#pragma once
// The autotransformer scheme codes. FlagSum is the sum of the load form
// (FlagNagrVid: 0 for U,P,Q, 100 for U,I,F), the side the load is given on
// (FlagStorona), the current transformer's place (FlagTT) and the voltage
// transformer's place (FlagTN); each of the 14 schemes below has a sum of
// its own, in either form. The table says for each scheme which quantities
// the autotransformer table shows, which parameter edits ("Кт =", "Xв =",
// "Хс =") the window shows and the calculation reads, and how a stored code
// splits into its parts; every user reads it from here.

#include <cstdint>

#include "model/zamer.h"

// Which measured quantities the autotransformer table shows in its
// quantity columns (the U,I,F form puts I, F in place of P, Q).
enum class AtgLayout : std::uint8_t {
  OneSideHigh,     // Uв, Pв, Qв: the load given on the HV side
  OneSideMedium,   // Uс, Pс, Qс: the load given on the MV side
  BothHighLead,    // Uв, Fв, Uс, Fс, Pв, Qв: both sides, the current in the HV lead
  BothMediumLead,  // Uв, Fв, Uс, Fс, Pс, Qс: both sides, the current in the MV lead
};

// When a parameter is shown by the window and read by the calculation:
// never, always, or only under one equivalent scheme (FlagShZam).
enum class AtgParamUse : std::uint8_t { Never, Always, WithKtHigh, WithKtMedium };

struct AtgSchemeCode {
  std::uint8_t code;  // FlagStorona + FlagTT + FlagTN, form U,P,Q
  std::uint8_t storona;
  std::uint8_t tn;
  std::uint8_t tt;
  AtgLayout layout;
  // The parameter group is shown; without it no parameter is shown or read
  // and the edits keep their visibility.
  bool group;
  AtgParamUse kt;
  AtgParamUse xv;
  AtgParamUse xs;
};

inline constexpr AtgSchemeCode AtgSchemeCodes[] = {
    // clang-format off
    {42, StoronaHigh,   TNHighBus,   TTHighLead,   AtgLayout::OneSideHigh,    false, AtgParamUse::Never,        AtgParamUse::Never,  AtgParamUse::Never},
    {43, StoronaHigh,   TNHighBus,   TTMediumLead, AtgLayout::OneSideHigh,    true,  AtgParamUse::Always,       AtgParamUse::Always, AtgParamUse::Always},
    {46, StoronaHigh,   TNMediumBus, TTHighLead,   AtgLayout::OneSideHigh,    true,  AtgParamUse::Always,       AtgParamUse::Always, AtgParamUse::Always},
    {47, StoronaHigh,   TNMediumBus, TTMediumLead, AtgLayout::OneSideHigh,    true,  AtgParamUse::Always,       AtgParamUse::Always, AtgParamUse::Always},
    {50, StoronaHigh,   TNLowBus,    TTHighLead,   AtgLayout::OneSideHigh,    true,  AtgParamUse::WithKtHigh,   AtgParamUse::Always, AtgParamUse::Never},
    {51, StoronaHigh,   TNLowBus,    TTMediumLead, AtgLayout::OneSideHigh,    true,  AtgParamUse::Always,       AtgParamUse::Always, AtgParamUse::Always},
    {52, StoronaMedium, TNHighBus,   TTHighLead,   AtgLayout::OneSideMedium,  true,  AtgParamUse::Always,       AtgParamUse::Always, AtgParamUse::Always},
    {53, StoronaMedium, TNHighBus,   TTMediumLead, AtgLayout::OneSideMedium,  true,  AtgParamUse::Always,       AtgParamUse::Always, AtgParamUse::Always},
    {56, StoronaMedium, TNMediumBus, TTHighLead,   AtgLayout::OneSideMedium,  true,  AtgParamUse::Always,       AtgParamUse::Always, AtgParamUse::Always},
    {57, StoronaMedium, TNMediumBus, TTMediumLead, AtgLayout::OneSideMedium,  false, AtgParamUse::Never,        AtgParamUse::Never,  AtgParamUse::Never},
    {60, StoronaMedium, TNLowBus,    TTHighLead,   AtgLayout::OneSideMedium,  true,  AtgParamUse::Always,       AtgParamUse::Always, AtgParamUse::Always},
    {61, StoronaMedium, TNLowBus,    TTMediumLead, AtgLayout::OneSideMedium,  true,  AtgParamUse::WithKtMedium, AtgParamUse::Never,  AtgParamUse::Always},
    {63, StoronaBoth,   TNHighBus,   TTMediumLead, AtgLayout::BothMediumLead, true,  AtgParamUse::Always,       AtgParamUse::Never,  AtgParamUse::Never},
    {66, StoronaBoth,   TNMediumBus, TTHighLead,   AtgLayout::BothHighLead,   true,  AtgParamUse::Always,       AtgParamUse::Never,  AtgParamUse::Never},
    // clang-format on
};

// The load form of a code: U,I,F from 100 up.
inline std::uint8_t AtgCodeNagrVid(int flagSum) {
  return flagSum >= NagrVidUIF ? NagrVidUIF : NagrVidUPQ;
}

// The scheme of a FlagSum of either form; null for a sum that is none of
// the 28 codes.
const AtgSchemeCode* FindAtgSchemeCode(int flagSum);

// Whether a parameter of this use is shown and read under the equivalent
// scheme flagShZam.
bool AtgParamUsed(AtgParamUse use, int flagShZam);
