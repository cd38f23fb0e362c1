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
  if (ZashitaList.empty())
    CurZashita = 0;
  else if (CurZashita >= ZashitaList.size())
    CurZashita = ZashitaList.size() - 1;
  return true;
}

TZashita* Model::Current() const {
  return CurZashita < ZashitaList.size() ? ZashitaList[CurZashita].get() : nullptr;
}
