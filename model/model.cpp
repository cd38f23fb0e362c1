/*
 * Adds and removes protections, keeping the current index inside the list. Measurement points
 * refer to protections by position, so removing one also renumbers their stage references; a
 * snapshot taken beforehand lets an undo restore them.
 */
#include "model/model.h"

std::size_t Model::AddZashita(const QString& name, const QString& kindCode,
                              std::unique_ptr<TBaseStupenData> stage) {
  auto z = std::make_unique<TZashita>();
  z->Name = name;
  z->Fmch = EmptyValue;
  z->Stupeni.push_back({kindCode, std::move(stage)});
  ZashitaList.push_back(std::move(z));
  CurZashita = ZashitaList.size() - 1;
  return CurZashita;
}

void Model::FreeZashitaList() {
  ZashitaList.clear();
  CurZashita = 0;
}

bool Model::RemoveZashita(std::size_t index) {
  if (index >= ZashitaList.size()) return false;
  ZashitaList.erase(ZashitaList.begin() + static_cast<std::ptrdiff_t>(index));
  DropProtectionRefs(index);
  // The empty list is handled apart because size() - 1 would wrap. With three protections and
  // index 2 current, a removal leaves index 1.
  if (ZashitaList.empty())
    CurZashita = 0;
  else if (CurZashita >= ZashitaList.size())
    CurZashita = ZashitaList.size() - 1;
  return true;
}

void Model::DropProtectionRefs(std::size_t index) {
  for (int kind = 0; kind < ZamerKindCount; ++kind)
    for (std::size_t i = 0; i < Zameri.Count(kind); ++i) {
      TZamer* z = Zameri.At(kind, i);
      if (!z || z->CheckAll) continue;
      std::vector<StageRef> kept;
      for (StageRef r : z->CheckStages) {
        if (r.zashita == index) continue;
        // Removing protection 1 drops references to it and turns 2 into 1, while 0 stays. r is a
        // copy, so the change reaches the point only through kept.
        if (r.zashita > index) --r.zashita;
        kept.push_back(r);
      }
      z->CheckStages = std::move(kept);
    }
}

std::vector<Model::StageRefs> Model::SaveStageRefs() const {
  std::vector<StageRefs> saved;
  for (int kind = 0; kind < ZamerKindCount; ++kind)
    for (std::size_t i = 0; i < Zameri.Count(kind); ++i)
      if (const TZamer* z = Zameri.At(kind, i); z && !z->CheckAll)
        saved.push_back({kind, i, z->CheckStages});
  return saved;
}

// Points are found by kind and position, so the measurement lists must be ordered as they were
// when saved.
void Model::RestoreStageRefs(const std::vector<StageRefs>& saved) {
  for (const StageRefs& s : saved)
    if (TZamer* z = Zameri.At(s.kind, s.index)) z->CheckStages = s.refs;
}

TZashita* Model::Current() const {
  return CurZashita < ZashitaList.size() ? ZashitaList[CurZashita].get() : nullptr;
}
