/*
 * Edits the model through undoable commands. A façade function checks its arguments against the
 * model, drops an edit that would change nothing, and pushes a command holding the old and new
 * state or the part taken out. The push runs the command at once, and undo and redo run the same
 * apply step in either direction. After it the editor tells its listeners what changed and keeps
 * the model's modified flag in step with the stack and with marks made outside it. Commands
 * address data by index, which holds because the stack replays them strictly in order. While
 * listeners follow a change, further edits are refused.
 */
#include "edit/edit.h"

#include <algorithm>

#include "model/stagefields.h"
#include "model/smesh_convert.h"

#include <QUndoCommand>
#include <QUndoStack>
#include <algorithm>
#include <type_traits>
#include <cstring>
#include <utility>

namespace Edit {

namespace {

// Compares the bytes, not the values: a NaN equals the same NaN, so an unset or invalid number
// does not look like a change on each comparison, while 0.0 and -0.0 count as different.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Calls `f` with the typed list of `kind`; false for an unknown kind.
template <class F>
bool WithList(ZamerLists& lists, int kind, F&& f) {
  // The lists have different element types, so `f` has to be a generic callable, instantiated once
  // per list. For an unknown kind it is not called at all.
  switch (kind) {
    case KindNagrATG: f(lists.ListNagrATG); return true;
    case KindNagrVL: f(lists.ListNagrVL); return true;
    case KindSZ: f(lists.ListSZ); return true;
    case KindKZ: f(lists.ListKZ); return true;
    case KindCh: f(lists.ListCh); return true;
    case KindAhK: f(lists.ListAhK); return true;
    default: return false;
  }
}

// A field missing from this comparison would make an edit of that field alone look like no change,
// and SetRecords would drop it.
bool SameBase(const TZamer& a, const TZamer& b) {
  return a.Priznak == b.Priznak && a.PriznakText == b.PriznakText && a.Enabled == b.Enabled &&
         a.Calculated == b.Calculated && a.Shown == b.Shown && SameBits(a.U, b.U) &&
         SameBits(a.I, b.I) && SameBits(a.F, b.F) && SameBits(a.R, b.R) && SameBits(a.X, b.X) &&
         SameBits(a.Z, b.Z) && SameBits(a.Fz, b.Fz) && a.MarkerKind == b.MarkerKind &&
         a.MarkerSize == b.MarkerSize && a.MarkerColor == b.MarkerColor && a.Comment == b.Comment &&
         a.CheckAll == b.CheckAll && a.CheckStages == b.CheckStages;
}

bool SameStyle(const GraphPrimStyle& a, const GraphPrimStyle& b) {
  return a.VidStyle == b.VidStyle && a.Size == b.Size && a.Color == b.Color;
}

// `what` is UTF-8 text and `index` counts from zero, while the user sees numbers from one: index 0
// ends the text with " 1".
QString ProtectionText(const char* what, std::size_t index) {
  return QString::fromUtf8(what) + QChar(' ') + QString::number(index + 1);
}

// ---- Commands -------------------------------------------------------------------

// Common part: the editor, the change it reports and whether it ran before.
class Command : public QUndoCommand {
 public:
  Command(Editor& editor, Changes what, const QString& text)
      : QUndoCommand(text), editor_(editor), what_(what) {}

  // QUndoStack::push calls redo at once, so the first run is the edit itself and is announced with
  // replay false; later runs are replays. apply comes before Notify so that listeners read the
  // changed model, and detail() comes after apply because a command may work it out there.
  void redo() final {
    apply(true);
    editor_.Notify(what_, ran_, detail());
    ran_ = true;
  }
  // An undo can only follow a first run, so it is announced as a replay without asking ran_.
  void undo() final {
    apply(false);
    editor_.Notify(what_, true, detail());
  }

 protected:
  // Takes the model to the state after the command (`forward`) or back to the one before. The way
  // back must restore places and counts exactly, because the older commands on the stack find
  // their data by index.
  virtual void apply(bool forward) = 0;
  virtual Detail detail() const { return {}; }
  Model& model() { return editor_.model(); }

 private:
  Editor& editor_;
  Changes what_;
  bool ran_ = false;
};

// Changes the settings of one stage together with its protection's Fmch. Full copies of both
// states are owned here, so either direction is a plain assignment and can be repeated.
class StageCommand : public Command {
 public:
  StageCommand(Editor& e, std::size_t zashita, std::size_t stage,
               std::unique_ptr<TBaseStupenData> before, float fmchBefore,
               std::unique_ptr<TBaseStupenData> after, float fmchAfter,
               const QString& text = QString())
      : Command(e, Change::Stages,
                text.isEmpty() ? ProtectionText("изменение уставок характеристики", zashita)
                               : text),
        zashita_(zashita), stage_(stage), before_(std::move(before)), after_(std::move(after)),
        fmchBefore_(fmchBefore), fmchAfter_(fmchAfter) {}

 protected:
  void apply(bool forward) override {
    if (zashita_ >= model().ZashitaList.size()) return;
    TZashita& z = *model().ZashitaList[zashita_];
    if (stage_ >= z.Stupeni.size() || !z.Stupeni[stage_].Stage) return;
    // Assigns into the existing object instead of replacing it, so pointers to the stage stay good
    // across undo and redo.
    AssignStage(*z.Stupeni[stage_].Stage, forward ? *after_ : *before_);
    z.Fmch = forward ? fmchAfter_ : fmchBefore_;
  }

 private:
  std::size_t zashita_, stage_;
  std::unique_ptr<TBaseStupenData> before_, after_;
  float fmchBefore_, fmchAfter_;
};

// Adds (`adding`) or removes a protection. The one not in the model is held
// here.
class ProtectionCommand : public Command {
 public:
  // `held` is the new protection when adding and null when removing. The current protection is
  // read here, before the push runs the command and changes it.
  ProtectionCommand(Editor& e, bool adding, std::size_t index, std::unique_ptr<TZashita> held)
      : Command(e, Change::Protections | Change::Stages,
                ProtectionText(adding ? "добавление характеристики" : "удаление характеристики",
                               index)),
        adding_(adding), index_(index), held_(std::move(held)),
        curBefore_(e.model().CurZashita) {}

 protected:
  void apply(bool forward) override {
    Model& m = model();
    // True for the redo of an addition and for the undo of a removal: both put the held protection
    // in. The other two cases take it out.
    if (forward == adding_) {
      if (!held_ || index_ > m.ZashitaList.size()) return;
      m.ZashitaList.insert(m.ZashitaList.begin() + static_cast<std::ptrdiff_t>(index_),
                           std::move(held_));
      // A newly added protection becomes the current one; an undone removal goes back to the one
      // that was current when the command was made.
      m.CurZashita = adding_ ? index_ : curBefore_;
      // The points' chosen check stages as they were before the removal.
      m.RestoreStageRefs(refs_);
    } else {
      if (index_ >= m.ZashitaList.size()) return;
      // The pointer is moved out before the erase, which would otherwise destroy the protection
      // along with its place in the list.
      held_ = std::move(m.ZashitaList[index_]);
      m.ZashitaList.erase(m.ZashitaList.begin() + static_cast<std::ptrdiff_t>(index_));
      // Must come before DropProtectionRefs, which changes the points' references; the saved copy
      // is what the way back restores.
      refs_ = m.SaveStageRefs();
      m.DropProtectionRefs(index_);
      if (adding_) {
        m.CurZashita = curBefore_;
      } else if (m.ZashitaList.empty()) {
        m.CurZashita = 0;
      } else if (m.CurZashita >= m.ZashitaList.size()) {
        // After the last protection is taken out while current, the new last one takes over: with
        // three protections and the current one at 2, the size drops to 2 and the current index
        // becomes 1.
        m.CurZashita = m.ZashitaList.size() - 1;
      }
    }
    // Both directions end here with an index inside the list, or 0 for an empty list.
    if (m.CurZashita >= m.ZashitaList.size()) m.CurZashita = m.ZashitaList.empty() ? 0 : m.ZashitaList.size() - 1;
  }

 private:
  bool adding_;
  std::size_t index_;
  // Owns the protection while it is out of the model and is null while it is in.
  std::unique_ptr<TZashita> held_;
  std::size_t curBefore_;
  std::vector<Model::StageRefs> refs_;  // the points' check stages before the removal
};

// A change of the stage list of one protection: a stage added at the end or
// removed (the one not in the list is held here), or a stage moved to
// another place. The protection becomes current both ways, so that its tabs
// show the change.
// The points' check stages of protection `zashita` after its stage list
// changed: `place` gives a stage's new place, or -1 for a stage that went
// (its references go too).
template <class Place>
void RemapCheckStages(ZamerLists& lists, std::size_t zashita, Place&& place) {
  // Points with CheckAll set are passed over, since they do not go by a list of their own.
  // References to other protections are kept as they are.
  for (int kind = 0; kind < ZamerKindCount; ++kind)
    for (std::size_t i = 0; i < lists.Count(kind); ++i) {
      TZamer* z = lists.At(kind, i);
      if (!z || z->CheckAll) continue;
      // The kept references are gathered in a new vector, in their old order, so that nothing is
      // erased from the list being walked.
      std::vector<StageRef> kept;
      for (StageRef r : z->CheckStages) {
        if (r.zashita == zashita) {
          const int to = place(std::size_t(r.stage));
          if (to < 0) continue;
          r.stage = static_cast<std::uint16_t>(to);
        }
        kept.push_back(r);
      }
      z->CheckStages = std::move(kept);
    }
}

// The check stages of every point that lists its own, to be put back.
struct HeldCheckStages {
  // The point is named by list kind and index, not by pointer, so the entry stays usable if
  // records are recreated in between.
  int kind;
  std::size_t index;
  std::vector<StageRef> refs;
};

// Copies the whole reference list of a point, including references to other protections and empty
// lists, so that PutCheckStages can simply overwrite.
std::vector<HeldCheckStages> TakeCheckStages(ZamerLists& lists) {
  std::vector<HeldCheckStages> held;
  for (int kind = 0; kind < ZamerKindCount; ++kind)
    for (std::size_t i = 0; i < lists.Count(kind); ++i)
      if (const TZamer* z = lists.At(kind, i); z && !z->CheckAll) held.push_back({kind, i, z->CheckStages});
  return held;
}

// Relies on the lists having the same records in the same places as when the references were
// taken, which holds because undo runs in reverse order. An empty `held` changes nothing, as on
// the first run of an addition.
void PutCheckStages(ZamerLists& lists, const std::vector<HeldCheckStages>& held) {
  for (const HeldCheckStages& h : held)
    if (TZamer* z = lists.At(h.kind, h.index)) z->CheckStages = h.refs;
}

class StageListCommand : public Command {
 public:
  enum class Op { Add, Remove, Move };
  // For Add and Remove, `from` is the stage's place and `to` is not used. `held` carries the new
  // stage for Add and is empty for the other two.
  StageListCommand(Editor& e, Op op, std::size_t zashita, std::size_t from, std::size_t to,
                   StupenEntry held, const QString& text)
      : Command(e, Change::Protections | Change::Stages, text),
        op_(op), zashita_(zashita), from_(from), to_(to), held_(std::move(held)),
        curBefore_(e.model().CurZashita) {}

 protected:
  void apply(bool forward) override {
    Model& m = model();
    if (zashita_ >= m.ZashitaList.size()) return;
    auto& list = m.ZashitaList[zashita_]->Stupeni;
    // Works out the iterator afresh for each use, because every insert and erase invalidates
    // earlier ones.
    const auto at = [&list](std::size_t i) { return list.begin() + static_cast<std::ptrdiff_t>(i); };
    // Cleared first so that an early return below does not report the stage of a previous run.
    shown_ = -1;
    switch (op_) {
      case Op::Add:
      case Op::Remove:
        // True when the held stage goes into the list: a redo of Add or an undo of Remove.
        if ((op_ == Op::Add) == forward) {
          if (!held_.Stage || from_ > list.size()) return;
          list.insert(at(from_), std::move(held_));
          // Leaves the held entry plainly empty, so that its Stage test refuses a second
          // insertion.
          held_ = {};
          shown_ = static_cast<int>(from_);
          // The points that named the stage name it again.
          PutCheckStages(m.Zameri, refs_);
          refs_.clear();
        } else {
          if (from_ >= list.size()) return;
          // Moved out first, as the erase would destroy the stage. Afterwards `from_` names the
          // stage that followed it.
          held_ = std::move(list[from_]);
          list.erase(at(from_));
          // The points' references to the stage go, those after it move up;
          // they are kept as they were for the way back.
          refs_ = TakeCheckStages(m.Zameri);
          // Example: when stage 1 goes, references to stages 0, 1 and 2 become 0, none and 1.
          const std::size_t gone = from_;
          RemapCheckStages(m.Zameri, zashita_, [gone](std::size_t s) {
            return s == gone ? -1 : static_cast<int>(s > gone ? s - 1 : s);
          });
          // Shows the stage that moved into the gap, or the new last one: taking stage 2 out of
          // three leaves a size of 2, and min(2, 1) shows stage 1.
          shown_ = list.empty() ? -1 : static_cast<int>(std::min(from_, list.size() - 1));
        }
        break;
      case Op::Move: {
        // The way back is the same move with its ends exchanged.
        const std::size_t a = forward ? from_ : to_, b = forward ? to_ : from_;
        if (a >= list.size() || b >= list.size()) return;
        StupenEntry moved = std::move(list[a]);
        // `b` is the place in the finished list, so it needs no correction after the erase: moving
        // 0 to 2 in A B C D gives B C D, then B C A D.
        list.erase(at(a));
        list.insert(at(b), std::move(moved));
        // The points' references follow the stages to their places.
        RemapCheckStages(m.Zameri, zashita_, [a, b](std::size_t s) {
          // The stage moved goes to `b` and those between the two places shift by one towards the
          // gap. For a = 0 and b = 2 the places 0, 1, 2, 3 become 2, 0, 1, 3; for a = 2 and b = 0
          // they become 1, 2, 0, 3.
          if (s == a) return static_cast<int>(b);
          if (a < b && s > a && s <= b) return static_cast<int>(s - 1);
          if (b < a && s >= b && s < a) return static_cast<int>(s + 1);
          return static_cast<int>(s);
        });
        shown_ = static_cast<int>(b);
        break;
      }
    }
    // The protection whose stages changed becomes current, except when an addition is undone,
    // which goes back to the protection that was current before it.
    m.CurZashita = forward || op_ != Op::Add ? zashita_ : curBefore_;
    // If the remembered index no longer fits the list, the changed protection is used; its index
    // was checked at the top.
    if (m.CurZashita >= m.ZashitaList.size()) m.CurZashita = zashita_;
  }
  Detail detail() const override {
    Detail d;
    // Listeners get stage 0 when there is none to show.
    d.stage = shown_ < 0 ? 0 : shown_;
    return d;
  }

 private:
  Op op_;
  std::size_t zashita_, from_, to_;
  StupenEntry held_;
  std::vector<HeldCheckStages> refs_;  // while a stage is held
  std::size_t curBefore_;
  // The stage to show after the last run; -1 for none.
  int shown_ = -1;
};

// One stage touched by a conversion, with both its states owned here.
struct StageChange {
  std::size_t zashita = 0, stage = 0;
  std::unique_ptr<TBaseStupenData> before, after;
};

// Changes the four offset units together with the settings of the stages that the conversion
// altered. Both states are stored rather than computed, so an undo gives back the exact numbers
// without the rounding of a conversion back.
class UnitsCommand : public Command {
 public:
  UnitsCommand(Editor& e, std::array<int, 4> before, std::array<int, 4> after,
               std::vector<StageChange> stages)
      : Command(e, Change::Units | Change::Stages,
                QStringLiteral("пересчет смещений")),
        before_(before), after_(after), stages_(std::move(stages)) {}

 protected:
  void apply(bool forward) override {
    Model& m = model();
    const std::array<int, 4>& u = forward ? after_ : before_;
    // The array order is ellipse, PDE, PDEb, micro, the same as in ConvertOffsets; the two have to
    // agree.
    m.SmeshEllipse = u[0];
    m.SmeshPDE = u[1];
    m.SmeshPDEb = u[2];
    m.SmeshMicro = u[3];
    for (const StageChange& c : stages_) {
      // A stage that cannot be found is passed over, and the rest are still assigned.
      if (c.zashita >= m.ZashitaList.size()) continue;
      TZashita& z = *m.ZashitaList[c.zashita];
      if (c.stage >= z.Stupeni.size() || !z.Stupeni[c.stage].Stage) continue;
      AssignStage(*z.Stupeni[c.stage].Stage, forward ? *c.after : *c.before);
    }
  }

 private:
  std::array<int, 4> before_, after_;
  std::vector<StageChange> stages_;
};

// A changed record's place in its list, with its full old and new states.
struct HeldRecord {
  std::size_t index = 0;
  RecordPtr before, after;
};

// Replaces the contents of several records of one list as one step. The list keeps its length and
// its record objects.
class RecordsCommand : public Command {
 public:
  RecordsCommand(Editor& e, int kind, std::vector<HeldRecord> records, const QString& text)
      : Command(e, Change::Lists, text), kind_(kind), records_(std::move(records)) {}

 protected:
  void apply(bool forward) override {
    ZamerLists& lists = model().Zameri;
    for (const HeldRecord& r : records_)
      if (TZamer* z = lists.At(kind_, r.index)) AssignRecord(kind_, *z, forward ? *r.after : *r.before);
  }
  Detail detail() const override {
    Detail d{kind_, {}};
    // Names the records concerned, whereas the commands that change a list's length give only its
    // kind.
    for (const HeldRecord& r : records_) d.records.push_back(r.index);
    return d;
  }

 private:
  int kind_;
  std::vector<HeldRecord> records_;
};

// A list grows to or shrinks to a count; the records not in the list are
// held here, last first.
class CountCommand : public Command {
 public:
  CountCommand(Editor& e, int kind, std::size_t before, std::size_t after)
      : Command(e, Change::Lists, QStringLiteral("изменение числа замеров")),
        kind_(kind), before_(before), after_(after) {}

 protected:
  void apply(bool forward) override {
    // Without existing lists there is nothing to resize.
    if (!model().Zameri.Exist) return;
    const std::size_t target = forward ? after_ : before_;
    WithList(model().Zameri, kind_, [&](auto& list) {
      using Record = typename std::remove_reference_t<decltype(list)>::value_type::element_type;
      // Shrinking takes records from the end: from 5 to 3 it holds record 4, then record 3.
      // Growing takes from the back of held_, so 3 returns before 4 and the order is as it was.
      while (list.size() > target) {
        // The typed pointer gives up ownership to a RecordPtr whose deleter remembers the kind, so
        // one vector can hold records of any list and still free them as their own type.
        held_.push_back(RecordPtr(list.back().release(), RecordDeleter{kind_}));
        list.pop_back();
      }
      while (list.size() < target) {
        if (!held_.empty()) {
          // The cast is sound because held_ gets its records from the list of the same kind_.
          list.push_back(std::unique_ptr<Record>(static_cast<Record*>(held_.back().release())));
          held_.pop_back();
        } else {
          // Needed on the first growth, when nothing is held. An undo then holds the records made
          // here, so a redo brings back the same objects. The loop ends because the new record
          // goes to the end of this very list.
          model().Zameri.AppendNew(kind_);
        }
      }
    });
  }
  Detail detail() const override { return {kind_, {}}; }

 private:
  int kind_;
  std::size_t before_, after_;
  std::vector<RecordPtr> held_;
};

// Records put into a list at given places or taken out of them: `insert`
// true puts them in on the first run (new records, made as the list makes
// them), false takes them out. The records out of the list are held here.
class RowsCommand : public Command {
 public:
  // `indices` must be ascending and without duplicates, which apply relies on in both directions.
  RowsCommand(Editor& e, int kind, std::vector<std::size_t> indices, bool insert,
              const QString& text)
      : Command(e, Change::Lists, text), kind_(kind), indices_(std::move(indices)),
        insert_(insert) {
    // One slot per index, in the same order. A null slot means that no record is held for it yet.
    held_.resize(indices_.size());
  }

 protected:
  void apply(bool forward) override {
    if (!model().Zameri.Exist) return;
    // Redo of an insertion and undo of a removal put records in; the other two take them out.
    const bool putIn = forward == insert_;
    WithList(model().Zameri, kind_, [&](auto& list) {
      using Record = typename std::remove_reference_t<decltype(list)>::value_type::element_type;
      if (putIn) {
        // In ascending order, each at its place in the list as it grows.
        for (std::size_t k = 0; k < indices_.size(); ++k) {
          // Example: B and D were taken from A B C D at 1 and 3. B goes into A C at 1, giving A B
          // C, and D then fits at 3. In another order the places would not match. A place past the
          // end becomes the end.
          const std::size_t at = std::min(indices_[k], list.size());
          if (held_[k]) {
            list.insert(list.begin() + std::ptrdiff_t(at),
                        std::unique_ptr<Record>(static_cast<Record*>(held_[k].release())));
          } else {
            // The list makes its new record at its end, and the rotation carries it to its place
            // with the others keeping their order: A B C N with `at` = 1 becomes A N B C.
            model().Zameri.AppendNew(kind_);
            std::rotate(list.begin() + std::ptrdiff_t(at), list.end() - 1, list.end());
          }
        }
      } else {
        // Goes from the highest index down, so that an erase does not shift the places still to be
        // handled. The test with k-- lets the unsigned counter stop after index 0.
        for (std::size_t k = indices_.size(); k-- > 0;) {
          const std::size_t at = indices_[k];
          if (at >= list.size()) continue;
          // Stored in the slot of its index, so the way back pairs each record with its place even
          // if some were passed over.
          held_[k] = RecordPtr(list[at].release(), RecordDeleter{kind_});
          list.erase(list.begin() + std::ptrdiff_t(at));
        }
      }
    });
  }
  Detail detail() const override { return {kind_, {}}; }

 private:
  int kind_;
  std::vector<std::size_t> indices_;  // ascending
  bool insert_;
  std::vector<RecordPtr> held_;
};

// Rewrites the text of measured points in both load lists to fit the current FlagNagrVid. Points
// with another Priznak keep their text.
void RelabelLoad(ZamerLists& lists) {
  for (int kind : {int(KindNagrATG), int(KindNagrVL)}) {
    const QString label = PriznakLabel(kind, PriznakMeasured, lists.FlagNagrVid);
    for (std::size_t i = 0; i < lists.Count(kind); ++i)
      if (TZamer* z = lists.At(kind, i); z && z->Priznak == PriznakMeasured) z->PriznakText = label;
  }
}

// Changes the list-wide settings as a whole. `what` comes from the caller, which knows which parts
// of the program its change concerns.
class SettingsCommand : public Command {
 public:
  SettingsCommand(Editor& e, const ListSettings& before, const ListSettings& after, Changes what,
                  const QString& text)
      : Command(e, what, text), before_(before), after_(after),
        relabel_(before.FlagNagrVid != after.FlagNagrVid) {}

 protected:
  void apply(bool forward) override {
    ZamerLists& lists = model().Zameri;
    (forward ? after_ : before_).ApplyTo(lists);
    // After ApplyTo, because the labels are made from the FlagNagrVid now in the lists. It runs on
    // undo too, so the old labels return with the old flag.
    if (relabel_) RelabelLoad(lists);
  }

 private:
  ListSettings before_, after_;
  bool relabel_;
};

// The element choice. The element not in the model (FlagAT, the lists with
// their records, the list-wide settings) is held here: before the first run
// nothing, after it the element it replaced, after an undo the chosen one as
// it was then. Each way is a swap, so no record is copied or freed.
class ElementCommand : public Command {
 public:
  ElementCommand(Editor& e, std::uint8_t flagAT)
      : Command(e, Change::Element | Change::Lists | Change::Coefficients | Change::Scheme,
                QStringLiteral("выбор элемента ") +
                    (flagAT == FlagATATG ? QStringLiteral("АТГ") : QStringLiteral("ВЛ"))),
        flagAT_(flagAT) {}

 protected:
  void apply(bool forward) override {
    Model& m = model();
    // Happens once in the command's life. A redo after an undo takes the swap below instead, and
    // so brings back the chosen element with the records it had got by then.
    if (forward && !chosen_) {
      // The first choice: the model keeps the list-wide settings (the new
      // input window resets those the choice resets) and gets no lists.
      chosen_ = true;
      ZamerLists none;
      // The settings must be copied before the next line moves the lists away.
      ListSettings::Of(m.Zameri).ApplyTo(none);
      held_ = std::move(m.Zameri);
      m.Zameri = std::move(none);
      heldFlagAT_ = m.FlagAT;
      m.FlagAT = flagAT_;
      return;
    }
    std::swap(m.Zameri, held_);
    std::swap(m.FlagAT, heldFlagAT_);
  }

 private:
  std::uint8_t flagAT_;
  // Whether the first run is done, and so whether held_ and heldFlagAT_ have something to swap in.
  bool chosen_ = false;
  ZamerLists held_;
  std::uint8_t heldFlagAT_ = FlagATNone;
};

// Trajectories `index`.. of the list put in (`adding`) or taken out: the
// ones not in the model are held here, whole, and handed back as they were.
class TrajectoryListCommand : public Command {
 public:
  TrajectoryListCommand(Editor& e, bool adding, std::size_t index, std::size_t count,
                        std::vector<Trajectory> held, const QString& text)
      : Command(e, Change::Trajectories, text), adding_(adding), index_(index), count_(count),
        held_(std::move(held)) {}

 protected:
  void apply(bool forward) override {
    std::vector<Trajectory>& list = model().Trajectories;
    const auto at = list.begin() + static_cast<std::ptrdiff_t>(index_);
    if (forward == adding_) {
      // The held count must match: if the trajectories are not here, because they are already in
      // the list, nothing is inserted.
      if (index_ > list.size() || held_.size() != count_) return;
      // Moves the trajectories, so their points are not copied. The emptied ones left in held_ are
      // then cleared away.
      list.insert(at, std::make_move_iterator(held_.begin()), std::make_move_iterator(held_.end()));
      held_.clear();
    } else {
      if (index_ + count_ > list.size()) return;
      // Moves the range out before the erase removes the emptied places.
      held_.assign(std::make_move_iterator(at), std::make_move_iterator(at + static_cast<std::ptrdiff_t>(count_)));
      list.erase(at, at + static_cast<std::ptrdiff_t>(count_));
    }
  }

 private:
  bool adding_;
  std::size_t index_, count_;
  std::vector<Trajectory> held_;
};

// The line style, width and colour of one trajectory.
struct TrajectoryStyle {
  // Also serves as the test for no change in SetTrajectoryStyle.
  int style = 0, width = 1, color = 0;
  bool operator==(const TrajectoryStyle&) const = default;
};

class TrajectoryStyleCommand : public Command {
 public:
  TrajectoryStyleCommand(Editor& e, std::size_t index, TrajectoryStyle before, TrajectoryStyle after)
      : Command(e, Change::Trajectories, QStringLiteral("стиль траектории %1").arg(index + 1)),
        index_(index), before_(before), after_(after) {}

 protected:
  void apply(bool forward) override {
    // A trajectory that is not in the list is left alone.
    if (index_ >= model().Trajectories.size()) return;
    Trajectory& t = model().Trajectories[index_];
    const TrajectoryStyle& s = forward ? after_ : before_;
    t.Style = s.style;
    t.Width = s.width;
    t.Color = s.color;
  }

 private:
  std::size_t index_;
  TrajectoryStyle before_, after_;
};

}  // namespace

// ---- Values -----------------------------------------------------------------------

ListSettings ListSettings::Of(const ZamerLists& z) {
  // This function, ApplyTo and Same list the same fields. A new setting has to be added to all
  // three, or it will be lost on undo or its change will go unnoticed.
  ListSettings s;
  s.Params = z.ZamerListParams;
  s.Ksz = z.Ksz;
  s.FlagNagrVid = z.FlagNagrVid;
  s.FlagNapr = z.FlagNapr;
  s.FlagStorona = z.FlagStorona;
  s.FlagTT = z.FlagTT;
  s.FlagTN = z.FlagTN;
  s.FlagSum = z.FlagSum;
  s.FlagShZam = z.FlagShZam;
  s.Kt = z.Kt;
  s.Xv = z.Xv;
  s.Xs = z.Xs;
  s.KtEntered = z.KtEntered;
  return s;
}

// Writes the settings only: the records and Exist stay as they are in `z`.
void ListSettings::ApplyTo(ZamerLists& z) const {
  z.ZamerListParams = Params;
  z.Ksz = Ksz;
  z.FlagNagrVid = FlagNagrVid;
  z.FlagNapr = FlagNapr;
  z.FlagStorona = FlagStorona;
  z.FlagTT = FlagTT;
  z.FlagTN = FlagTN;
  z.FlagSum = FlagSum;
  z.FlagShZam = FlagShZam;
  z.Kt = Kt;
  z.Xv = Xv;
  z.Xs = Xs;
  z.KtEntered = KtEntered;
}

// Floating-point settings are compared by their bits, so an unchanged NaN does not count as an
// edit.
bool ListSettings::Same(const ListSettings& o) const {
  for (int k = 0; k < ZamerKindCount; ++k) {
    const ZamerListParam &a = Params[k], &b = o.Params[k];
    if (!SameBits(a.Kzam, b.Kzam) || a.OkrStyle != b.OkrStyle || a.OkrWidth != b.OkrWidth ||
        a.OkrColor != b.OkrColor)
      return false;
  }
  return SameBits(Ksz, o.Ksz) && FlagNagrVid == o.FlagNagrVid && FlagNapr == o.FlagNapr &&
         FlagStorona == o.FlagStorona && FlagTT == o.FlagTT && FlagTN == o.FlagTN &&
         FlagSum == o.FlagSum && FlagShZam == o.FlagShZam && SameBits(Kt, o.Kt) &&
         SameBits(Xv, o.Xv) && SameBits(Xs, o.Xs) && SameBits(KtEntered, o.KtEntered);
}

// Deletes a record as the type it was made with, so the base pointer is enough whatever the base's
// destructor is. `kind` must therefore be the kind of the record's list.
void RecordDeleter::operator()(TZamer* r) const {
  switch (kind) {
    case KindNagrATG: delete static_cast<TZamerNagrATG*>(r); return;
    case KindNagrVL: delete static_cast<TZamerNagrVL*>(r); return;
    case KindSZ: delete static_cast<TZamerSZ*>(r); return;
    case KindKZ: delete static_cast<TZamerKZ*>(r); return;
    case KindCh: delete static_cast<TZamerCh*>(r); return;
    case KindAhK: delete static_cast<TZamerAhK*>(r); return;
    default: delete r; return;
  }
}

// `r` must really be a record of `kind`, because the casts do not check it.
RecordPtr CloneRecord(int kind, const TZamer& r) {
  const RecordDeleter d{kind};
  switch (kind) {
    case KindNagrATG: return RecordPtr(new TZamerNagrATG(static_cast<const TZamerNagrATG&>(r)), d);
    case KindNagrVL: return RecordPtr(new TZamerNagrVL(static_cast<const TZamerNagrVL&>(r)), d);
    case KindSZ: return RecordPtr(new TZamerSZ(static_cast<const TZamerSZ&>(r)), d);
    case KindKZ: return RecordPtr(new TZamerKZ(static_cast<const TZamerKZ&>(r)), d);
    case KindCh: return RecordPtr(new TZamerCh(static_cast<const TZamerCh&>(r)), d);
    case KindAhK: return RecordPtr(new TZamerAhK(static_cast<const TZamerAhK&>(r)), d);
    // For an unknown kind only the base part is copied, and the deleter gets -1 so that it frees a
    // plain TZamer.
    default: return RecordPtr(new TZamer(r), RecordDeleter{-1});
  }
}

// Both records must be of `kind`. The object stays in place and only its contents change.
void AssignRecord(int kind, TZamer& to, const TZamer& from) {
  switch (kind) {
    case KindNagrATG:
      static_cast<TZamerNagrATG&>(to) = static_cast<const TZamerNagrATG&>(from);
      return;
    case KindNagrVL:
      static_cast<TZamerNagrVL&>(to) = static_cast<const TZamerNagrVL&>(from);
      return;
    case KindAhK: static_cast<TZamerAhK&>(to) = static_cast<const TZamerAhK&>(from); return;
    // The other kinds have their base part assigned, which is also all that SameRecord compares
    // for them.
    default: to = from; return;
  }
}

bool SameRecord(int kind, const TZamer& a, const TZamer& b) {
  if (!SameBase(a, b)) return false;
  // The ATG load record is also read through the VL type, so P and Q are compared for both kinds
  // before the fields that only ATG has.
  if (kind == KindNagrATG || kind == KindNagrVL) {
    const auto &x = static_cast<const TZamerNagrVL&>(a), &y = static_cast<const TZamerNagrVL&>(b);
    if (!SameBits(x.P, y.P) || !SameBits(x.Q, y.Q)) return false;
  }
  if (kind == KindNagrATG) {
    const auto &x = static_cast<const TZamerNagrATG&>(a), &y = static_cast<const TZamerNagrATG&>(b);
    return SameBits(x.Us, y.Us) && SameBits(x.Ps, y.Ps) && SameBits(x.Qs, y.Qs) &&
           SameBits(x.Fv, y.Fv) && SameBits(x.Fs, y.Fs) && SameBits(x.Is, y.Is);
  }
  if (kind == KindAhK)
    return SameBits(static_cast<const TZamerAhK&>(a).T, static_cast<const TZamerAhK&>(b).T);
  return true;
}

// A deep copy of the stage's own type, chosen by Kind(). An unknown kind gives null, on which
// RenameStage gives up.
std::unique_ptr<TBaseStupenData> CloneStage(const TBaseStupenData& s) {
  switch (s.Kind()) {
    case KindEllipse: return std::make_unique<TShablonEllipse>(static_cast<const TShablonEllipse&>(s));
    case KindPDE: return std::make_unique<TShablonPDE>(static_cast<const TShablonPDE&>(s));
    case KindMicro: return std::make_unique<TShablonMicro>(static_cast<const TShablonMicro&>(s));
    default: return nullptr;
  }
}

void AssignStage(TBaseStupenData& to, const TBaseStupenData& from) {
  // Stages of different kinds are not converted; the target then stays unchanged.
  if (to.Kind() != from.Kind()) return;
  switch (from.Kind()) {
    case KindEllipse:
      static_cast<TShablonEllipse&>(to) = static_cast<const TShablonEllipse&>(from);
      return;
    case KindPDE: static_cast<TShablonPDE&>(to) = static_cast<const TShablonPDE&>(from); return;
    case KindMicro:
      static_cast<TShablonMicro&>(to) = static_cast<const TShablonMicro&>(from);
      return;
    default: return;
  }
}

bool SameStage(const TBaseStupenData& a, const TBaseStupenData& b) {
  if (a.Kind() != b.Kind()) return false;
  // Names, styles and comments are compared first; the numeric settings follow through the field
  // descriptions, so a setting added there takes part without a change here.
  if (a.Name != b.Name || a.Napr != b.Napr || !SameStyle(a.MainStyle, b.MainStyle) ||
      !SameStyle(a.RasshStyle, b.RasshStyle) || !SameStyle(a.SgatStyle, b.SgatStyle) ||
      a.Comment != b.Comment)
    return false;
  // The settings by the templates' field description: the common ones (the
  // copy of F м. ч. only in a stage of a known template, which has one), then
  // the template's own.
  const StageTemplate* t = StageTemplateOf(a.Kind());
  for (const StageField& f : StageCommonFields())
    if ((t || f.role != StageRole::Fmch) && !SameBits(f.get(a), f.get(b))) return false;
  if (t)
    for (const StageField& f : t->fields)
      if (!SameBits(f.get(a), f.get(b))) return false;
  return true;
}

// ---- Editor -----------------------------------------------------------------------

Editor::Editor(Model& model) : model_(model), stack_(new QUndoStack(this)) {
  // Any move of the stack takes over from an earlier mark: from then on the stack's clean position
  // decides whether the model is modified.
  connect(stack_, &QUndoStack::indexChanged, this, [this] {
    marked_ = false;
    follow();
  });
  // Needed as well, because the clean state can change while the index stays, as when the model is
  // saved.
  connect(stack_, &QUndoStack::cleanChanged, this, [this] { follow(); });
}

Editor::~Editor() {
  // The commands go before the model's data they refer to; the model is
  // going, so nothing is announced to those who follow it.
  blockSignals(true);
  stack_->blockSignals(true);
  // Frees the commands, with all they hold, without undoing them.
  stack_->clear();
}

void Editor::BeginGroup(const QString& text) {
  // Groups may nest: the outermost one names the step, and the texts of the inner ones are not
  // used.
  if (groupDepth_++ == 0) {
    groupText_ = text;
    groupOpen_ = false;
  }
}

void Editor::EndGroup() {
  // An end without a beginning is ignored, and an inner end only lowers the depth.
  if (groupDepth_ == 0 || --groupDepth_ > 0) return;
  // A macro is closed only if an edit opened it, since beginMacro and endMacro have to come in
  // pairs.
  if (groupOpen_) stack_->endMacro();
  groupOpen_ = false;
}

void Editor::Push(QUndoCommand* command) {
  // Takes ownership of the command in every case, so a refused one is freed here.
  if (following_) {
    delete command;
    return;
  }
  // A group becomes a step with its first edit, so that a group without one
  // leaves nothing behind.
  if (groupDepth_ > 0 && !groupOpen_) {
    stack_->beginMacro(groupText_);
    groupOpen_ = true;
  }
  // Runs the command's redo before returning, listeners included. The stack owns the command from
  // here on, and the caller must not use it again.
  stack_->push(command);
  // A push onto a stack whose index stays (a full stack) still is an edit.
  marked_ = false;
  follow();
}

void Editor::Undo() {
  // Sent while the model is still in its old state, so a listener can finish what it has pending
  // before the stack moves.
  Q_EMIT aboutToStep();
  stack_->undo();
}

void Editor::Redo() {
  Q_EMIT aboutToStep();
  stack_->redo();
}

// For a change that has no command: the model counts as modified though the stack may be clean.
// Such a change cannot be undone.
void Editor::Mark() {
  if (following_) return;
  marked_ = true;
  follow();
  Q_EMIT edited();
}

void Editor::MarkSaved() {
  marked_ = false;
  stack_->setClean();
  // Called directly because setClean sends no signal if the stack was clean already, and dropping
  // the mark alone may have changed the result.
  follow();
}

// Forgets the whole history and takes the model as it is now for the saved state.
void Editor::Reset() {
  marked_ = false;
  stack_->clear();
  stack_->setClean();
  follow();
}

void Editor::Notify(Changes what, bool replay, Detail detail) {
  // What the views do to their controls while they follow is no new edit.
  const bool outer = !following_;
  // Raised for as long as listeners handle the change; Push, Mark and the façade functions that
  // test it refuse edits meanwhile.
  following_ = true;
  detail_ = std::move(detail);
  Q_EMIT changed(what, replay);
  // The detail is there only while `changed` is being handled; listeners have to read it then.
  detail_ = {};
  // Only the outermost call lowers the flag and sends `edited`, so a nested notification neither
  // reopens editing too early nor repeats the signal.
  if (outer) following_ = false;
  if (outer) Q_EMIT edited();
}

void Editor::follow() {
  const bool modified = marked_ || !stack_->isClean();
  // The signal goes out only when the state really turns, so this may be called after any step at
  // no cost.
  if (modified == model_.FlagModified) return;
  model_.FlagModified = modified;
  Q_EMIT modifiedChanged(modified);
}

// The editor is made on first use and belongs to the model's EditSlot, so it lasts as long as the
// slot keeps it. A slot that is empty or holds another type gets a new editor.
Editor& Of(Model& model) {
  if (auto* e = dynamic_cast<Editor*>(model.EditSlot.get())) return *e;
  auto editor = std::make_unique<Editor>(model);
  // Taken before the move; the object itself does not move, so the reference stays good.
  Editor& e = *editor;
  model.EditSlot = std::move(editor);
  return e;
}

// ---- Façade -----------------------------------------------------------------------

bool SetStageSettings(Model& model, std::size_t zashita, std::size_t stage,
                      const TBaseStupenData& after, float fmch) {
  // Push would drop the command anyway, but the caller would then be told that the edit was made.
  if (Of(model).Following()) return false;
  if (zashita >= model.ZashitaList.size()) return false;
  TZashita& z = *model.ZashitaList[zashita];
  if (stage >= z.Stupeni.size() || !z.Stupeni[stage].Stage) return false;
  const TBaseStupenData& now = *z.Stupeni[stage].Stage;
  // Settings of another kind cannot be assigned to this stage, so this is refused before a command
  // is made.
  if (now.Kind() != after.Kind()) return false;
  // Fmch belongs to the protection, not to the stage, and is compared on its own: a change of it
  // alone is still an edit.
  if (SameStage(now, after) && SameBits(z.Fmch, fmch)) return false;
  Editor& e = Of(model);
  // Both states are cloned: `now` will be overwritten by the command, and `after` belongs to the
  // caller.
  e.Push(new StageCommand(e, zashita, stage, CloneStage(now), z.Fmch, CloneStage(after), fmch));
  return true;
}

// Writes straight to the model: no undo step, no notification and no modified mark come of it.
void SettleStage(Model& model, std::size_t zashita, std::size_t stage,
                 const TBaseStupenData& after, float fmch) {
  if (Of(model).Following()) return;
  if (zashita >= model.ZashitaList.size()) return;
  TZashita& z = *model.ZashitaList[zashita];
  if (stage >= z.Stupeni.size() || !z.Stupeni[stage].Stage) return;
  AssignStage(*z.Stupeni[stage].Stage, after);
  z.Fmch = fmch;
}

std::size_t AddProtection(Model& model, const QString& name, const QString& kindCode,
                          std::unique_ptr<TBaseStupenData> stage) {
  auto z = std::make_unique<TZashita>();
  z->Name = name;
  z->Fmch = EmptyValue;
  z->Stupeni.push_back({kindCode, std::move(stage)});
  // The present size is the place after the last protection, where the command inserts. It has to
  // be read before the push makes the list longer.
  const std::size_t index = model.ZashitaList.size();
  Editor& e = Of(model);
  e.Push(new ProtectionCommand(e, true, index, std::move(z)));
  return index;
}

bool RemoveProtection(Model& model, std::size_t index) {
  if (Of(model).Following()) return false;
  if (index >= model.ZashitaList.size()) return false;
  Editor& e = Of(model);
  e.Push(new ProtectionCommand(e, false, index, nullptr));
  return true;
}

bool AddStage(Model& model, std::size_t zashita, const QString& kindCode,
              std::unique_ptr<TBaseStupenData> stage) {
  if (Of(model).Following() || !stage) return false;
  if (zashita >= model.ZashitaList.size()) return false;
  const std::size_t count = model.ZashitaList[zashita]->Stupeni.size();
  // A protection with MaxStages stages takes no more.
  if (count >= MaxStages) return false;
  Editor& e = Of(model);
  e.Push(new StageListCommand(e, StageListCommand::Op::Add, zashita, count, count,
                              {kindCode, std::move(stage)},
                              ProtectionText("добавление ступени характеристики", zashita)));
  return true;
}

bool RemoveStage(Model& model, std::size_t zashita, std::size_t stage) {
  if (Of(model).Following()) return false;
  if (zashita >= model.ZashitaList.size()) return false;
  const std::size_t count = model.ZashitaList[zashita]->Stupeni.size();
  // The last stage cannot be removed, so a protection keeps at least one.
  if (count < 2 || stage >= count) return false;
  Editor& e = Of(model);
  e.Push(new StageListCommand(e, StageListCommand::Op::Remove, zashita, stage, stage, {},
                              ProtectionText("удаление ступени характеристики", zashita)));
  return true;
}

bool MoveStage(Model& model, std::size_t zashita, std::size_t from, std::size_t to) {
  if (Of(model).Following()) return false;
  if (zashita >= model.ZashitaList.size()) return false;
  const std::size_t count = model.ZashitaList[zashita]->Stupeni.size();
  // A move to the same place would leave an empty step in the history.
  if (from >= count || to >= count || from == to) return false;
  Editor& e = Of(model);
  e.Push(new StageListCommand(e, StageListCommand::Op::Move, zashita, from, to, {},
                              ProtectionText("перемещение ступени характеристики", zashita)));
  return true;
}

bool RenameStage(Model& model, std::size_t zashita, std::size_t stage, const QString& name) {
  if (Of(model).Following()) return false;
  if (zashita >= model.ZashitaList.size()) return false;
  TZashita& z = *model.ZashitaList[zashita];
  if (stage >= z.Stupeni.size() || !z.Stupeni[stage].Stage) return false;
  const TBaseStupenData& now = *z.Stupeni[stage].Stage;
  if (now.Name == name) return false;
  // The name is part of the stage's data, so renaming is a change of settings in which only the
  // name differs. Fmch goes in unchanged on both sides.
  std::unique_ptr<TBaseStupenData> after = CloneStage(now);
  if (!after) return false;
  after->Name = name;
  Editor& e = Of(model);
  e.Push(new StageCommand(e, zashita, stage, CloneStage(now), z.Fmch, std::move(after), z.Fmch,
                          ProtectionText("переименование ступени характеристики", zashita)));
  return true;
}

bool ConvertOffsets(Model& model, int ellipse, int pde, int pdeb, int micro) {
  if (Of(model).Following()) return false;
  const std::array<int, 4> before{model.SmeshEllipse, model.SmeshPDE, model.SmeshPDEb,
                                  model.SmeshMicro};
  const std::array<int, 4> after{ellipse, pde, pdeb, micro};
  // With equal units nothing needs converting, and no step is made.
  if (before == after) return false;
  // The conversion runs on the model, then the model goes back to where it
  // was so that the command makes the change.
  std::vector<StageChange> stages;
  // One slot per stage over all protections in order, null for an entry without a stage, so that a
  // single running number finds each of them again.
  std::vector<std::unique_ptr<TBaseStupenData>> saved;
  for (const auto& z : model.ZashitaList)
    for (const StupenEntry& s : z->Stupeni) saved.push_back(s.Stage ? CloneStage(*s.Stage) : nullptr);
  ConvertSmesh(model, ellipse, pde, pdeb, micro);
  std::size_t n = 0;
  for (std::size_t zi = 0; zi < model.ZashitaList.size(); ++zi) {
    TZashita& z = *model.ZashitaList[zi];
    // `n` advances in the loop header, so a `continue` does not break the pairing with `saved`.
    // With two stages in the first protection, stage 1 of the second is saved[3].
    for (std::size_t si = 0; si < z.Stupeni.size(); ++si, ++n) {
      TBaseStupenData* now = z.Stupeni[si].Stage.get();
      if (!now || !saved[n]) continue;
      if (!SameStage(*now, *saved[n])) {
        StageChange c;
        c.zashita = zi;
        c.stage = si;
        // The converted state must be copied before the next line puts the old one back, and the
        // saved copy can be given away only after that.
        c.after = CloneStage(*now);
        AssignStage(*now, *saved[n]);
        c.before = std::move(saved[n]);
        stages.push_back(std::move(c));
      }
    }
  }
  // ConvertSmesh may have set the units; the old ones go back so that the command makes the whole
  // change itself.
  model.SmeshEllipse = before[0];
  model.SmeshPDE = before[1];
  model.SmeshPDEb = before[2];
  model.SmeshMicro = before[3];
  Editor& e = Of(model);
  // `stages` may be empty: a change of units that alters no stage is still an edit.
  e.Push(new UnitsCommand(e, before, after, std::move(stages)));
  return true;
}

bool SetRecord(Model& model, int kind, std::size_t index, const TZamer& after,
               const QString& what) {
  std::vector<RecordChange> one;
  // `after` must be of `kind`. The index is checked in SetRecords.
  one.push_back({index, CloneRecord(kind, after)});
  return SetRecords(model, kind, std::move(one), what);
}

bool SetRecords(Model& model, int kind, std::vector<RecordChange> changes, const QString& what) {
  if (Of(model).Following()) return false;
  std::vector<HeldRecord> held;
  for (RecordChange& c : changes) {
    const TZamer* now = model.Zameri.At(kind, c.index);
    // Missing records, empty changes and changes that change nothing are left out one by one; the
    // rest still form a step.
    if (!now || !c.after || SameRecord(kind, *now, *c.after)) continue;
    // The old state is read from the model before anything is applied. If an index comes twice
    // with different new states, both entries keep the same old one and the later new one wins.
    held.push_back({c.index, CloneRecord(kind, *now), std::move(c.after)});
  }
  if (held.empty()) return false;
  Editor& e = Of(model);
  e.Push(new RecordsCommand(e, kind, std::move(held), what));
  return true;
}

bool SetRecordCount(Model& model, int kind, std::size_t count) {
  if (Of(model).Following()) return false;
  if (kind < 0 || kind >= ZamerKindCount) return false;
  // The number of records now is kept in the command, so an undo knows what to return to; records
  // cut off are held, not lost.
  const std::size_t now = model.Zameri.Count(kind);
  if (now == count) return false;
  Editor& e = Of(model);
  e.Push(new CountCommand(e, kind, now, count));
  return true;
}

bool FillRecords(Model& model, int kind, std::size_t first, std::size_t count,
                 const std::function<void(std::size_t, TZamer&)>& fill, const QString& what) {
  if (Of(model).Following()) return false;
  if (kind < 0 || kind >= ZamerKindCount || !model.Zameri.Exist) return false;
  // `first` may be at most the present count, so no gap of unfilled records arises. A result of no
  // records at all is refused.
  if (first > model.Zameri.Count(kind) || first + count == 0) return false;
  // Joins the change of length and the change of values into one undo step; if neither happens, no
  // step is left.
  Group group(model, what);
  // Sets the length to exactly first + count, so records beyond it go: ten records filled from 2
  // with a count of 3 leave five.
  bool changed = SetRecordCount(model, kind, first + count);
  std::vector<RecordChange> changes;
  changes.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const TZamer* now = model.Zameri.At(kind, first + i);
    if (!now) return changed;
    // `fill` works on a copy, so SetRecords can still compare with the untouched record and the
    // command can keep the old state.
    RecordPtr after = CloneRecord(kind, *now);
    fill(i, *after);
    changes.push_back({first + i, std::move(after)});
  }
  // SetRecords has to stand on the left: after a true `changed` the call would be skipped and the
  // values never written.
  return SetRecords(model, kind, std::move(changes), what) || changed;
}

bool InsertRecord(Model& model, int kind, std::size_t index) {
  if (Of(model).Following()) return false;
  if (kind < 0 || kind >= ZamerKindCount || !model.Zameri.Exist) return false;
  // An index equal to the count is allowed and puts the record at the end.
  if (index > model.Zameri.Count(kind)) return false;
  Editor& e = Of(model);
  e.Push(new RowsCommand(e, kind, {index}, true, QStringLiteral("вставка строки")));
  return true;
}

bool RemoveRecords(Model& model, int kind, std::vector<std::size_t> indices) {
  if (Of(model).Following()) return false;
  if (kind < 0 || kind >= ZamerKindCount || !model.Zameri.Exist) return false;
  // RowsCommand needs ascending indexes without repeats: a repeated one would take out the
  // neighbour as well. With six records, 5, 2, 2, 9 becomes 2, 5, as 9 is beyond the list.
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  const std::size_t count = model.Zameri.Count(kind);
  while (!indices.empty() && indices.back() >= count) indices.pop_back();
  if (indices.empty()) return false;
  Editor& e = Of(model);
  e.Push(new RowsCommand(e, kind, std::move(indices), false,
                         QStringLiteral("удаление строк")));
  return true;
}

bool AddTrajectories(Model& model, std::vector<Trajectory> added) {
  if (Of(model).Following() || added.empty()) return false;
  Editor& e = Of(model);
  // Counted before the call, because `added` is moved from among the same arguments.
  const std::size_t count = added.size();
  e.Push(new TrajectoryListCommand(e, true, model.Trajectories.size(), count, std::move(added),
                                   QStringLiteral("импорт осциллограммы")));
  return true;
}

bool RemoveTrajectory(Model& model, std::size_t index) {
  if (Of(model).Following() || index >= model.Trajectories.size()) return false;
  Editor& e = Of(model);
  // Starts with nothing held; the command's first run takes the trajectory out of the list.
  e.Push(new TrajectoryListCommand(e, false, index, 1, {},
                                   QStringLiteral("удаление траектории %1").arg(index + 1)));
  return true;
}

bool SetTrajectoryStyle(Model& model, std::size_t index, int style, int width, int color) {
  if (Of(model).Following() || index >= model.Trajectories.size()) return false;
  const Trajectory& t = model.Trajectories[index];
  const TrajectoryStyle before{t.Style, t.Width, t.Color}, after{style, width, color};
  if (before == after) return false;
  Editor& e = Of(model);
  e.Push(new TrajectoryStyleCommand(e, index, before, after));
  return true;
}

bool SetListSettings(Model& model, const ListSettings& after, Changes what, const QString& text) {
  if (Of(model).Following()) return false;
  const ListSettings before = ListSettings::Of(model.Zameri);
  // Equal settings make no step, and the false result lets CommitListSettings tell this case
  // apart.
  if (before.Same(after)) return false;
  Editor& e = Of(model);
  e.Push(new SettingsCommand(e, before, after, what, text));
  return true;
}

// For settings already written into the model by the caller, with `before` as they were earlier;
// it turns them into an undoable step after the fact.
void CommitListSettings(Model& model, const ListSettings& before, Changes what,
                        const QString& text, bool markUnchanged) {
  if (Of(model).Following()) return;
  const ListSettings after = ListSettings::Of(model.Zameri);
  // The old settings go back first. Otherwise SetListSettings would compare the new ones with
  // themselves and find no change.
  before.ApplyTo(model.Zameri);
  // With nothing changed, `markUnchanged` still has the model counted as modified, though without
  // an undo step.
  if (!SetListSettings(model, after, what, text) && markUnchanged) MarkModified(model);
}

void ElementChosen(Model& model, std::uint8_t flagAT) {
  Editor& e = Of(model);
  if (e.Following()) return;
  // Pushed even when the same element is chosen again, since a choice also starts with fresh
  // lists.
  e.Push(new ElementCommand(e, flagAT));
}

Group::Group(Model& model, const QString& text) : editor_(Of(model)) {
  editor_.BeginGroup(text);
}

// Closes the group on every way out of the scope, early returns included.
Group::~Group() { editor_.EndGroup(); }

void MarkModified(Model& model) { Of(model).Mark(); }
void MarkSaved(Model& model) { Of(model).MarkSaved(); }
void Reset(Model& model) { Of(model).Reset(); }

}  // namespace Edit
