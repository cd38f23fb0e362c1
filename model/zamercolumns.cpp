/*
 * Describes the table layouts as data and ties each quantity column to a float in a record. The
 * layouts are built once in Maps and handed out as const pointers into that single object, so
 * callers don't own them. To reach a cell, a caller picks a layout with ColumnMapFor, asks
 * Quantity for the column's field and rule, and passes the field to ZamerFieldPtr. Reading a CSV
 * file instead goes through ColumnMapsOf, so that captions of any layout of the page are
 * recognised.
 */
#include "model/zamercolumns.h"

#include <cmath>

#include "model/schemecodes.h"

namespace {

using F = ZamerField;
using Rule = ColumnRule;

ZamerColumn Col(const char* header, F field, Rule rule) {
  return ZamerColumn{QString::fromUtf8(header), field, rule};
}

// R, X, Z, Fz as the load tables caption them.
std::vector<ZamerColumn> LoadTail() {
  return {Col("Rн,Ом", F::R, Rule::Signed), Col("Xн,Ом", F::X, Rule::Signed),
          Col("Zн,Ом", F::Z, Rule::NonNegative), Col("Fн,град", F::Fz, Rule::Angle)};
}

ColumnMap Fixed(const char* u, const char* i, const char* f, const char* r, const char* x,
                const char* z, const char* fz) {
  // 11 columns are the seven quantities here plus four service columns. The order of the list is
  // the order on the grid, starting at column 2.
  return ColumnMap{11,
                   {Col(u, F::U, Rule::NonNegative), Col(i, F::I, Rule::NonNegative),
                    Col(f, F::F, Rule::Angle), Col(r, F::R, Rule::Signed),
                    Col(x, F::X, Rule::Signed), Col(z, F::Z, Rule::NonNegative),
                    Col(fz, F::Fz, Rule::Angle)}};
}

ColumnMap OneSide(ZamerColumn c2, ZamerColumn c3, ZamerColumn c4) {
  // Three columns of its own and the four of LoadTail make seven quantities, again 11 columns with
  // the service ones. The parameters are named after the grid columns they land in.
  ColumnMap m{11, {std::move(c2), std::move(c3), std::move(c4)}};
  for (auto& c : LoadTail()) m.quantities.push_back(std::move(c));
  return m;
}

ColumnMap BothSides(ZamerColumn c6, ZamerColumn c7) {
  // Six columns here, four from LoadTail and four service columns make 14. The voltages and their
  // angles take grid columns 2 to 5, so c6 and c7 land in 6 and 7.
  ColumnMap m{14,
              {Col("Uв,кВ", F::U, Rule::NonNegative), Col("Fв,град", F::Fv, Rule::Angle),
               Col("Uс,кВ", F::Us, Rule::NonNegative), Col("Fс,град", F::Fs, Rule::Angle),
               std::move(c6), std::move(c7)}};
  for (auto& c : LoadTail()) m.quantities.push_back(std::move(c));
  return m;
}

// Every layout, built once.
struct Maps {
  ColumnMap sz = Fixed("Uмин,кВ", "Iмакс,кА", "F,град", "Rсам,Ом", "Xсам,Ом", "Zсам,Ом",
                       "Fсам,град");
  ColumnMap kz = Fixed("Uр,кВ", "Iр,кА", "Fр,град", "Rзам,Ом", "Xзам,Ом", "Zзам,Ом",
                       "Fзам,град");
  ColumnMap ch = Fixed("Uр,кВ", "Iр,кА", "Fр,град", "R,Ом", "X,Ом", "Z,Ом", "F,град");
  ColumnMap ahk = [] {
    ColumnMap m = Fixed("Uр,кВ", "Iр,кА", "Fр,град", "R,Ом", "X,Ом", "Z,Ом", "F,град");
    // The time is the eighth quantity, at grid column 9. Quantity refuses columns above columns -
    // 3, so with the count left at 11 the limit would be 8 and the time could not be reached.
    m.columns = 12;
    m.quantities.push_back(Col("t,c", F::T, Rule::Signed));
    return m;
  }();
  ColumnMap vlUPQ = OneSide(Col("U,кВ", F::U, Rule::NonNegative), Col("P,МВт", F::P, Rule::Signed),
                            Col("Q,МВар", F::Q, Rule::Signed));
  ColumnMap vlUIF = OneSide(Col("U,кВ", F::U, Rule::NonNegative),
                            Col("I,кА", F::I, Rule::NonNegative), Col("F,град", F::F, Rule::Angle));
  // One side: [form][side], form 0 U,P,Q / 1 U,I,F, side 0 HV / 1 MV.
  ColumnMap one[2][2] = {
      {OneSide(Col("Uв,кВ", F::U, Rule::NonNegative), Col("Pв,МВт", F::P, Rule::Signed),
               Col("Qв,МВар", F::Q, Rule::Signed)),
       OneSide(Col("Uс,кВ", F::Us, Rule::NonNegative), Col("Pс,МВт", F::Ps, Rule::Signed),
               Col("Qс,МВар", F::Qs, Rule::Signed))},
      {OneSide(Col("Uв,кВ", F::U, Rule::NonNegative), Col("Iв,кА", F::I, Rule::NonNegative),
               Col("F,град", F::F, Rule::Angle)),
       OneSide(Col("Uс,кВ", F::Us, Rule::NonNegative), Col("Iс,кА", F::Is, Rule::NonNegative),
               Col("F,град", F::F, Rule::Angle))}};
  // Both sides: [form][current transformer], 0 on the HV lead / 1 on the MV lead.
  ColumnMap both[2][2] = {
      {BothSides(Col("Pв,МВт", F::P, Rule::Signed), Col("Qв,МВар", F::Q, Rule::Signed)),
       BothSides(Col("Pс,МВт", F::Ps, Rule::Signed), Col("Qс,МВар", F::Qs, Rule::Signed))},
      {BothSides(Col("Iв,кА", F::I, Rule::NonNegative), Col("F,град", F::F, Rule::Angle)),
       BothSides(Col("Iс,кА", F::Is, Rule::NonNegative), Col("F,град", F::F, Rule::Angle))}};
};

const Maps& AllMaps() {
  // Built on the first call, which the language makes thread-safe and which avoids depending on
  // the initialisation order of other files' statics.
  static const Maps maps;
  return maps;
}

// The autotransformer layout of a FlagSum, by its scheme.
const ColumnMap* AtgMap(std::uint8_t flagSum) {
  const AtgSchemeCode* c = FindAtgSchemeCode(flagSum);
  if (!c) return nullptr;
  // The load form is taken from the combined code itself, so the flagNagrVid given to ColumnMapFor
  // has no effect on page 0.
  const int form = AtgCodeNagrVid(flagSum) == NagrVidUIF ? 1 : 0;
  switch (c->layout) {
    case AtgLayout::OneSideHigh: return &AllMaps().one[form][0];
    case AtgLayout::OneSideMedium: return &AllMaps().one[form][1];
    case AtgLayout::BothHighLead: return &AllMaps().both[form][0];
    case AtgLayout::BothMediumLead: return &AllMaps().both[form][1];
  }
  return nullptr;
}

}  // namespace

QString FixedColumnHeader(int col, int n) {
  if (col == 0) return QStringLiteral("№");
  if (col == 1) return QStringLiteral("Призн.");
  if (col == n - 2) return QStringLiteral("Вид");
  if (col == n - 1) return QStringLiteral("Комментарий");
  return QString();
}

QString ColumnMap::Header(int col) const {
  if (col < 0 || col >= columns) return QString();
  // Quantity returns null for the service columns, which then get their common captions.
  if (const ZamerColumn* q = Quantity(col)) return q->header;
  return FixedColumnHeader(col, columns);
}

const ZamerColumn* ColumnMap::Quantity(int col) const {
  const int i = col - 2;
  // In an 11-column layout columns 2 to 8 give indices 0 to 6. The size test keeps the index
  // valid; the test against columns - 3 keeps the last two columns for "Вид" and "Комментарий"
  // even if the list were longer.
  if (i < 0 || i >= static_cast<int>(quantities.size()) || col > columns - 3) return nullptr;
  return &quantities[static_cast<std::size_t>(i)];
}

const ColumnMap* ColumnMapFor(int page, std::uint8_t flagNagrVid, std::uint8_t flagSum) {
  const Maps& m = AllMaps();
  switch (page) {
    case KindNagrATG: return AtgMap(flagSum);
    case KindNagrVL: return flagNagrVid == NagrVidUIF ? &m.vlUIF : &m.vlUPQ;
    case KindSZ: return &m.sz;
    case KindKZ: return &m.kz;
    case KindCh: return &m.ch;
    case KindAhK: return &m.ahk;
    default: return nullptr;
  }
}

// The page must be that of the list the record came from: the downcasts below are unchecked, and a
// wrong page would be undefined behaviour. The pointer refers into the record and lives no longer
// than it.
float* ZamerFieldPtr(TZamer& z, int page, ZamerField f) {
  switch (f) {
    case F::U: return &z.U;
    case F::I: return &z.I;
    case F::F: return &z.F;
    case F::R: return &z.R;
    case F::X: return &z.X;
    case F::Z: return &z.Z;
    case F::Fz: return &z.Fz;
    default: break;
  }
  if (f == F::T) return page == KindAhK ? &static_cast<TZamerAhK&>(z).T : nullptr;
  if (f == F::P || f == F::Q) {
    if (page != KindNagrATG && page != KindNagrVL) return nullptr;
    // One cast serves both load pages, because the autotransformer record derives from the line
    // record.
    auto& vl = static_cast<TZamerNagrVL&>(z);
    return f == F::P ? &vl.P : &vl.Q;
  }
  // The fields left belong to the autotransformer record alone; None also ends in null.
  if (page != KindNagrATG) return nullptr;
  auto& a = static_cast<TZamerNagrATG&>(z);
  switch (f) {
    case F::Us: return &a.Us;
    case F::Ps: return &a.Ps;
    case F::Qs: return &a.Qs;
    case F::Fv: return &a.Fv;
    case F::Fs: return &a.Fs;
    case F::Is: return &a.Is;
    default: return nullptr;
  }
}

void NormalizeAngle(float& angle) {
  // The whole turns are taken off with fmod, exact in floating point, so that
  // a huge angle cannot keep a loop of subtractions going for ever.
  float a = angle;
  // NaN and infinity are left unchanged, since fmod of an infinity would give NaN.
  if (!std::isfinite(a)) return;
  if (a >= 0) {
    // 725 becomes 5; 270 skips this step and becomes -90 in the next; 540 becomes 180 and stays,
    // as only values above 180 are shifted.
    if (a >= 360) a = std::fmod(a, 360.0f);
    if (a > 180) a -= 360;
  } else {
    // fmod keeps the sign of the angle, so -540 becomes -180 and stays, while -270 becomes 90.
    if (-a >= 360) a = std::fmod(a, 360.0f);
    if (a < -180) a += 360;
  }
  angle = a;
}

// Within a page equal captions must mean the same field and rule in all layouts: KnownColumns
// merges them into one table, where a later caption replaces an equal earlier one.
std::vector<const ColumnMap*> ColumnMapsOf(int page) {
  const Maps& m = AllMaps();
  switch (page) {
    case KindNagrATG: {
      std::vector<const ColumnMap*> all;
      for (int form = 0; form < 2; ++form)
        for (int k = 0; k < 2; ++k) {
          // Gives eight layouts. The one-side U,P,Q layout of the high side comes first, and
          // ZamerCsvParse lists the captions of the first layout when a file has no known column.
          all.push_back(&m.one[form][k]);
          all.push_back(&m.both[form][k]);
        }
      return all;
    }
    case KindNagrVL: return {&m.vlUPQ, &m.vlUIF};
    case KindSZ: return {&m.sz};
    case KindKZ: return {&m.kz};
    case KindCh: return {&m.ch};
    case KindAhK: return {&m.ahk};
    default: return {};
  }
}
