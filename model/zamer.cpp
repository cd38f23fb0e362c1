/*
 * Keeps the measurement records of six kinds, their default forms and the Russian texts shown for
 * them. ZamerLists routes each call by kind to one of six typed vectors through small templates,
 * and hands records out as base pointers while the list keeps ownership. A new record takes its
 * form from NewRecordPriznak and its label from the current FlagNagrVid, so that flag has to be
 * set before records are appended. Switches on kind answer an unknown one with empty text, 0, null
 * or false.
 */
#include "model/zamer.h"

#include <cmath>

void ZamerListParam::SetKzamEntered(float kzam) {
  const float stored = kzam - 1.0f;
  // Entering 1.25 stores 0.25 and entering 1 stores 0; 0.8 gives about -0.2, so the coefficient
  // becomes empty.
  Kzam = stored < 0.0f ? EmptyValue : stored;
}

QString ZamerListParam::KzamText() const {
  if (IsEmptyValue(Kzam)) return QString();
  // The shortest text of K зам. that SetKzamEntered turns back into the
  // stored value, so that a calculation after an open draws the same circle.
  const double k = static_cast<double>(Kzam) + 1.0;
  // With 0.25 stored, k is 1.25: one or two digits read back as another value, three digits give
  // 1.25 and match.
  for (int digits = 1; digits <= 9; ++digits) {
    const QString t = FormatGeneral(k, digits);
    const ParsedFloat p = ParseFloatText(t);
    if (p.status != ParseStatus::Ok) continue;
    // The trial goes through SetKzamEntered itself, so it meets the same float rounding as a typed
    // value.
    ZamerListParam back;
    back.SetKzamEntered(p.value);
    if (back.Kzam == Kzam) return t;
  }
  // Reached when no trial matched, for example for a stored 1e-9, which is lost once 1 is added in
  // float.
  return FormatGeneral(k, 9);
}

QString PriznakLabel(int kind, std::uint8_t priznak, std::uint8_t flagNagrVid) {
  // Also guards the priznak - 1 indexing of the three-entry tables below.
  if (priznak < 1 || priznak > 3) return QString();
  switch (kind) {
    case KindNagrATG:
    case KindNagrVL: {
      // Entry 0 is a filler that keeps the index at priznak - 1; the measured form returns before
      // the table is read, as its label depends on the load form.
      static const char* const load[3] = {"", "Rн,Xн", "Zн,Fн"};
      if (priznak == PriznakMeasured)
        return flagNagrVid == NagrVidUPQ ? QStringLiteral("U,P,Q") : QStringLiteral("U,I,F");
      return QString::fromUtf8(load[priznak - 1]);
    }
    case KindSZ: {
      static const char* const sz[3] = {"Самоз.", "Rсз,Xсз", "Zсз,Fсз"};
      return QString::fromUtf8(sz[priznak - 1]);
    }
    case KindKZ: {
      static const char* const kz[3] = {"Up,Ip,Fp", "Rз,Xз", "Zз,Fз"};
      return QString::fromUtf8(kz[priznak - 1]);
    }
    case KindCh:
    case KindAhK: {
      static const char* const ch[3] = {"Up,Ip,Fp", "R,X", "Z,F"};
      return QString::fromUtf8(ch[priznak - 1]);
    }
    default:
      return QString();
  }
}

std::uint8_t NewRecordPriznak(int kind) {
  switch (kind) {
    case KindNagrATG:
    case KindNagrVL:
    case KindSZ:
      return PriznakMeasured;
    case KindKZ:
    case KindCh:
      return PriznakZF;
    case KindAhK:
      return PriznakRX;
    default:
      return 0;
  }
}

// The label is derived text: writing Priznak alone would leave the old one on show. A load
// record's label also stays as it was when FlagNagrVid changes, until this is called again.
void SetPriznak(TZamer& z, int kind, std::uint8_t priznak, std::uint8_t flagNagrVid) {
  z.Priznak = priznak;
  z.PriznakText = PriznakLabel(kind, priznak, flagNagrVid);
}

QString ZamerListTitle(int kind) {
  switch (kind) {
    case KindNagrATG: return QStringLiteral("Отстройка от нагрузок АТГ");
    case KindNagrVL: return QStringLiteral("Отстройка от нагрузок ВЛ");
    case KindSZ: return QStringLiteral("Отстройка от самозапуска");
    case KindKZ: return QStringLiteral("Отстройка от замера");
    case KindCh: return QStringLiteral("Чувствительность");
    case KindAhK: return QStringLiteral("А. х. и качания");
    default: return QString();
  }
}

QString ZamerPageCaption(int kind) {
  switch (kind) {
    case KindNagrATG:
    case KindNagrVL:
      return QStringLiteral("Отстройка от нагр.");
    case KindSZ:
      return QStringLiteral("Отстройка от самоз.");
    case KindKZ:
      return QStringLiteral("Отстройка от замера");
    case KindCh:
      return QStringLiteral("Чувствительность");
    case KindAhK:
      return QStringLiteral("А. х. и качания");
    default:
      return QString();
  }
}

// Both load kinds share "н", so the prefix alone does not tell them apart.
QString ZamerPrefix(int kind) {
  switch (kind) {
    case KindNagrATG:
    case KindNagrVL: return QStringLiteral("н");
    case KindSZ: return QStringLiteral("с");
    case KindKZ: return QStringLiteral("з");
    case KindCh: return QStringLiteral("ч");
    case KindAhK: return QStringLiteral("а");
    default: return QString();
  }
}

namespace {

template <class T>
T* AppendTo(ZamerList<T>& list, int kind, std::uint8_t flagNagrVid) {
  auto z = std::make_unique<T>();
  SetPriznak(*z, kind, NewRecordPriznak(kind), flagNagrVid);
  // Taken before the move, which leaves z null. The pointer survives growth of the vector, since
  // only the unique_ptr moves, and dangles once the record is removed.
  T* raw = z.get();
  list.push_back(std::move(z));
  return raw;
}

template <class T>
bool PopLast(ZamerList<T>& list) {
  // pop_back on an empty vector is undefined behaviour.
  if (list.empty()) return false;
  list.pop_back();
  return true;
}

template <class T>
void FreeAll(ZamerList<T>& list) {
  // The explicit resets fix the order of destruction from index 0 up, which clear alone does not
  // promise.
  for (auto& z : list) z.reset();
  list.clear();
  list.shrink_to_fit();
}

}  // namespace

void ZamerLists::CreateLists(std::uint8_t flagAT) {
  // Without this a second call would add ten more records to each list. It also clears Exist, so
  // the flag is set after it.
  FreeLists();
  Exist = true;
  const int loadKind = flagAT == 1 ? KindNagrATG : KindNagrVL;
  // Leaves ten records in each of five lists, 50 in all; the load list not in use stays empty.
  for (int pass = 0; pass < 10; ++pass) {
    AppendNew(loadKind);
    AppendNew(KindSZ);
    AppendNew(KindKZ);
    AppendNew(KindCh);
    AppendNew(KindAhK);
  }
}

// Pointers obtained from At or AppendNew dangle after this. The settings are kept, and a repeated
// call does no harm.
void ZamerLists::FreeLists() {
  FreeAll(ListNagrATG);
  FreeAll(ListNagrVL);
  FreeAll(ListSZ);
  FreeAll(ListKZ);
  FreeAll(ListCh);
  FreeAll(ListAhK);
  Exist = false;
}

void ZamerLists::ResetListParams() {
  for (auto& p : ZamerListParams) p = ZamerListParam{};
}

void ZamerLists::ResetWindowSettings() {
  Ksz = EmptyValue;
  FlagNagrVid = NagrVidUPQ;
  FlagNapr = NaprIntoElement;
  FlagStorona = StoronaHigh;
  FlagTT = TTHighLead;
  FlagTN = TNHighBus;
  // Has to follow the four flags it adds up.
  FlagSum = ComposeFlagSum();
  Kt = EmptyValue;
  Xv = EmptyValue;
  Xs = EmptyValue;
  KtEntered = EmptyValue;
}

std::uint8_t ZamerLists::ComposeFlagSum() const {
  // The largest sum of the declared codes is 100 + 50 + 2 + 19 = 171, which fits the byte.
  // FlagNapr takes no part.
  return static_cast<std::uint8_t>(FlagNagrVid + FlagStorona + FlagTT + FlagTN);
}

TZamer* ZamerLists::AppendNew(int kind) {
  switch (kind) {
    case KindNagrATG: return AppendTo(ListNagrATG, kind, FlagNagrVid);
    case KindNagrVL: return AppendTo(ListNagrVL, kind, FlagNagrVid);
    case KindSZ: return AppendTo(ListSZ, kind, FlagNagrVid);
    case KindKZ: return AppendTo(ListKZ, kind, FlagNagrVid);
    case KindCh: return AppendTo(ListCh, kind, FlagNagrVid);
    case KindAhK: return AppendTo(ListAhK, kind, FlagNagrVid);
    default: return nullptr;
  }
}

bool ZamerLists::RemoveLast(int kind) {
  switch (kind) {
    case KindNagrATG: return PopLast(ListNagrATG);
    case KindNagrVL: return PopLast(ListNagrVL);
    case KindSZ: return PopLast(ListSZ);
    case KindKZ: return PopLast(ListKZ);
    case KindCh: return PopLast(ListCh);
    case KindAhK: return PopLast(ListAhK);
    default: return false;
  }
}

std::size_t ZamerLists::Count(int kind) const {
  switch (kind) {
    case KindNagrATG: return ListNagrATG.size();
    case KindNagrVL: return ListNagrVL.size();
    case KindSZ: return ListSZ.size();
    case KindKZ: return ListKZ.size();
    case KindCh: return ListCh.size();
    case KindAhK: return ListAhK.size();
    default: return 0;
  }
}

TZamer* ZamerLists::At(int kind, std::size_t index) const {
  // Count gives 0 for an unknown kind, so this refuses every index there and keeps the indexing
  // below in range.
  if (index >= Count(kind)) return nullptr;
  switch (kind) {
    case KindNagrATG: return ListNagrATG[index].get();
    case KindNagrVL: return ListNagrVL[index].get();
    case KindSZ: return ListSZ[index].get();
    case KindKZ: return ListKZ[index].get();
    case KindCh: return ListCh[index].get();
    case KindAhK: return ListAhK[index].get();
    default: return nullptr;
  }
}

bool ZamerHasPoint(const TZamer& z) {
  return std::isfinite(z.R) && std::isfinite(z.X) && !IsEmptyValue(z.R) && !IsEmptyValue(z.X);
}

// Enabled is not tested here; ZamerCsvApply, for one, carries it over into Shown.
bool ZamerIsDrawn(const TZamer& z) { return z.Calculated && z.Shown && ZamerHasPoint(z); }
