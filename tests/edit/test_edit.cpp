// The edit layer: a long random run of edits undone to the start and redone
// to the end, the modified flag following the stack, the ownership of removed
// protections, groups, and what a step does when there is nothing to change.

#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>
#include <cstring>
#include <random>

#include "edit/edit.h"
#include "model/rezfile.h"
#include "model/stagefields.h"

namespace {

// Every field of the model as raw bits, derived ones included, so that two
// states compare bit for bit (the results file leaves the outlines out).
class Dump {
 public:
  void f(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    out_ += QByteArray::number(b, 16) + ' ';
  }
  void i(long long v) { out_ += QByteArray::number(v) + ' '; }
  void s(const QString& v) { out_ += v.toUtf8() + '|'; }
  void style(const GraphPrimStyle& v) { i(v.VidStyle), i(v.Size), i(v.Color); }
  QByteArray take() { return std::move(out_); }

 private:
  QByteArray out_;
};

QByteArray DumpModel(const Model& m) {
  Dump d;
  d.i(static_cast<long long>(m.CurZashita));
  d.i(m.FlagAT), d.i(m.Zameri.Exist);
  d.i(m.SmeshEllipse), d.i(m.SmeshPDE), d.i(m.SmeshPDEb), d.i(m.SmeshMicro);
  for (const auto& z : m.ZashitaList) {
    d.s(z->Name), d.f(z->Fmch);
    for (const StupenEntry& e : z->Stupeni) {
      d.s(e.KindCode);
      const TBaseStupenData& s = *e.Stage;
      d.s(s.Name), d.s(s.Comment), d.i(s.Napr), d.f(s.Ksgat), d.f(s.Krassh);
      d.style(s.MainStyle), d.style(s.RasshStyle), d.style(s.SgatStyle);
      if (auto* x = dynamic_cast<const TShablonEllipse*>(&s))
        for (float v : {x->Fmch, x->Zust, x->Sm1, x->Sm3, x->Ksg}) d.f(v);
      if (auto* x = dynamic_cast<const TShablonPDE*>(&s))
        for (float v : {x->Fmch, x->Zust, x->Sm12, x->Sm34, x->b1, x->b2, x->b3, x->b4, x->Fb2b1,
                        x->Fb3b4})
          d.f(v);
      if (auto* x = dynamic_cast<const TShablonMicro*>(&s))
        for (float v : {x->Fmch, x->X, x->R, x->RL, x->F1, x->F2, x->F3, x->F4, x->FL, x->Xsm12,
                        x->Xsm34})
          d.f(v);
    }
  }
  const ZamerLists& l = m.Zameri;
  for (const ZamerListParam& p : l.ZamerListParams)
    d.f(p.Kzam), d.i(p.OkrStyle), d.i(p.OkrWidth), d.i(p.OkrColor);
  for (float v : {l.Ksz, l.Kt, l.Xv, l.Xs, l.KtEntered}) d.f(v);
  for (int v : {l.FlagNagrVid, l.FlagNapr, l.FlagStorona, l.FlagTT, l.FlagTN, l.FlagSum, l.FlagShZam})
    d.i(v);
  for (int k = 0; k < ZamerKindCount; ++k) {
    d.i(static_cast<long long>(l.Count(k)));
    for (std::size_t r = 0; r < l.Count(k); ++r) {
      const TZamer& z = *l.At(k, r);
      d.i(z.Priznak), d.s(z.PriznakText), d.i(z.Enabled), d.i(z.Calculated), d.i(z.Shown);
      for (float v : {z.U, z.I, z.F, z.R, z.X, z.Z, z.Fz}) d.f(v);
      d.i(z.MarkerKind), d.i(z.MarkerSize), d.i(z.MarkerColor), d.s(z.Comment);
      if (k == KindNagrATG || k == KindNagrVL) {
        auto& v = static_cast<const TZamerNagrVL&>(z);
        d.f(v.P), d.f(v.Q);
      }
      if (k == KindNagrATG) {
        auto& a = static_cast<const TZamerNagrATG&>(z);
        for (float v : {a.Us, a.Ps, a.Qs, a.Fv, a.Fs, a.Is}) d.f(v);
      }
      if (k == KindAhK) d.f(static_cast<const TZamerAhK&>(z).T);
    }
  }
  return d.take();
}

// What a new input window does after the element choice: the settings the
// window resets, and the lists of the chosen element.
void MakeInputLists(Model& m) {
  m.Zameri.ResetWindowSettings();
  m.Zameri.CreateLists(m.FlagAT);
}

// A random edit of every kind the façade offers.
class Script {
 public:
  explicit Script(Model& m, unsigned start) : m_(m), rng_(start) {}

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  float value() {
    switch (pick(6)) {
      case 0: return EmptyValue;
      case 1: return 0;
      default: return std::uniform_real_distribution<float>(-500, 500)(rng_);
    }
  }

  void step() {
    switch (pick(12)) {
      case 0:
        if (m_.ZashitaList.size() < 12) {
          const int kind = 1 + pick(3);
          Edit::AddProtection(m_, ShablonZashitaName(kind), QString::number(kind), NewShablon(kind));
        }
        break;
      case 1:
        if (!m_.ZashitaList.empty())
          Edit::RemoveProtection(m_, static_cast<std::size_t>(pick(int(m_.ZashitaList.size()))));
        break;
      case 2: case 3: stage(); break;
      case 4:
        Edit::ConvertOffsets(m_, pick(2), pick(2), pick(3), pick(2));
        break;
      case 5: case 6: record(); break;
      case 7: {
        const int kind = pick(ZamerKindCount);
        Edit::SetRecordCount(m_, kind, static_cast<std::size_t>(1 + pick(14)));
        break;
      }
      case 8: settings(); break;
      case 9: case 10: stageList(); break;
      case 11:
        // Rarely: another element, whose lists the new input window makes.
        if (pick(8) == 0) {
          const std::uint8_t flagAT = pick(2) ? FlagATATG : FlagATVL;
          Edit::ElementChosen(m_, flagAT);
          MakeInputLists(m_);
        }
        break;
    }
  }

 private:
  void stage() {
    if (m_.ZashitaList.empty()) return;
    const std::size_t zi = static_cast<std::size_t>(pick(int(m_.ZashitaList.size())));
    TZashita& z = *m_.ZashitaList[zi];
    const std::size_t si = static_cast<std::size_t>(pick(int(z.Stupeni.size())));
    auto s = Edit::CloneStage(*z.Stupeni[si].Stage);
    s->Napr = static_cast<std::uint8_t>(1 + pick(3));
    s->Ksgat = value();
    s->Comment = QString::number(pick(1000));
    s->MainStyle.Color = pick(0xFFFFFF);
    if (auto* e = dynamic_cast<TShablonEllipse*>(s.get())) e->Zust = value(), e->Sm1 = value();
    if (auto* p = dynamic_cast<TShablonPDE*>(s.get())) p->b2 = value(), p->Fb3b4 = value();
    if (auto* x = dynamic_cast<TShablonMicro*>(s.get())) x->X = value(), x->Xsm12 = value();
    Edit::SetStageSettings(m_, zi, si, *s, pick(2) ? value() : z.Fmch);
  }

  // A stage added, removed, moved or renamed; refusals (the eleventh stage,
  // the only one) included.
  void stageList() {
    if (m_.ZashitaList.empty()) return;
    const std::size_t zi = static_cast<std::size_t>(pick(int(m_.ZashitaList.size())));
    const int n = int(m_.ZashitaList[zi]->Stupeni.size());
    const auto any = [&] { return static_cast<std::size_t>(pick(n)); };
    switch (pick(4)) {
      case 0: {
        const int kind = 1 + pick(3);
        Edit::AddStage(m_, zi, QString::number(kind), NewShablon(kind));
        break;
      }
      case 1: Edit::RemoveStage(m_, zi, any()); break;
      case 2: Edit::MoveStage(m_, zi, any(), any()); break;
      case 3: Edit::RenameStage(m_, zi, any(), pick(3) ? QStringLiteral("Зона %1").arg(pick(4)) : QString()); break;
    }
  }

  void record() {
    const int kind = pick(ZamerKindCount);
    const std::size_t n = m_.Zameri.Count(kind);
    if (n == 0) return;
    std::vector<Edit::RecordChange> changes;
    for (int c = 1 + pick(3); c > 0; --c) {
      const std::size_t i = static_cast<std::size_t>(pick(int(n)));
      auto r = Edit::CloneRecord(kind, *m_.Zameri.At(kind, i));
      r->U = value();
      r->R = value();  // a result, as the calculation writes it
      r->Comment = QStringLiteral("з%1").arg(pick(50));
      SetPriznak(*r, kind, static_cast<std::uint8_t>(1 + pick(3)), m_.Zameri.FlagNagrVid);
      changes.push_back({i, std::move(r)});
    }
    Edit::SetRecords(m_, kind, std::move(changes), QStringLiteral("ввод"));
  }

  void settings() {
    Edit::ListSettings s = Edit::ListSettings::Of(m_.Zameri);
    s.FlagNagrVid = pick(2) ? NagrVidUPQ : NagrVidUIF;
    s.FlagNapr = pick(2) ? NaprIntoElement : NaprIntoNetwork;
    s.Kt = value();
    s.Ksz = value();
    s.Params[std::size_t(pick(ZamerKindCount))].OkrColor = pick(1000);
    Edit::SetListSettings(m_, s, Edit::Change::Scheme, QStringLiteral("настройки"));
  }

  Model& m_;
  std::mt19937 rng_;
};

void StartModel(Model& m) {
  m.AddZashita(ShablonZashitaName(KindPDE), "2", NewShablon(KindPDE));
  m.Zameri.CreateLists(FlagATATG);
}

}  // namespace

class TestEdit : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Undone to the start and redone to the end, the model is bit for bit what
  // it was at both ends, and so is the results file.
  void randomScriptUndoneAndRedone_data() {
    QTest::addColumn<unsigned>("start");
    QTest::addColumn<int>("steps");
    QTest::newRow("run 1") << 20261225u << 3000;
    QTest::newRow("run 2") << 7u << 800;
  }
  void randomScriptUndoneAndRedone() {
    QFETCH(unsigned, start);
    QFETCH(int, steps);
    Model m;
    StartModel(m);
    QUndoStack& stack = Edit::Of(m).Stack();
    const QByteArray first = DumpModel(m), firstFile = RezToJson(m);
    Script script(m, start);
    for (int i = 0; i < steps; ++i) script.step();
    QVERIFY(stack.count() > steps / 2);
    const QByteArray last = DumpModel(m), lastFile = RezToJson(m);
    QVERIFY(last != first);
    while (stack.canUndo()) stack.undo();
    QCOMPARE(DumpModel(m), first);
    QCOMPARE(RezToJson(m), firstFile);
    QVERIFY(!m.FlagModified);
    while (stack.canRedo()) stack.redo();
    QCOMPARE(DumpModel(m), last);
    QCOMPARE(RezToJson(m), lastFile);
    QVERIFY(m.FlagModified);
  }

  // A save marks the present state clean; undoing back to it means nothing
  // unsaved, redoing past it sets the flag again. A mark lasts until the
  // next step, undo, redo or save.
  void modifiedFollowsTheCleanState() {
    Model m;
    StartModel(m);
    Edit::Editor& e = Edit::Of(m);
    QSignalSpy spy(&e, &Edit::Editor::modifiedChanged);
    Edit::SetRecordCount(m, KindSZ, 5);
    QVERIFY(m.FlagModified);
    Edit::MarkSaved(m);
    QVERIFY(!m.FlagModified);
    Edit::SetRecordCount(m, KindSZ, 3);
    QVERIFY(m.FlagModified);
    e.Stack().undo();
    QVERIFY(!m.FlagModified);
    e.Stack().undo();
    QVERIFY(m.FlagModified);  // before the saved state
    e.Stack().redo();
    QVERIFY(!m.FlagModified);
    Edit::MarkModified(m);
    QVERIFY(m.FlagModified);
    e.Stack().redo();
    QVERIFY(m.FlagModified);
    e.Stack().undo();
    QVERIFY(!m.FlagModified);  // the mark went with the step
    QCOMPARE(spy.count(), 8);
    // An open clears the history: nothing to undo, nothing unsaved.
    Edit::MarkModified(m);
    Edit::Reset(m);
    QVERIFY(!m.FlagModified);
    QVERIFY(!e.Stack().canUndo() && !e.Stack().canRedo());
  }

  // The element choice is one step: its undo gives back the element it
  // replaced with the same records and settings, and the record steps made
  // before it undo and redo as before; its redo gives the chosen element's
  // lists back as they were.
  void elementChoiceIsAStep_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("chosen");
    QTest::newRow("первый выбор, ВЛ") << int(FlagATNone) << int(FlagATVL);
    QTest::newRow("первый выбор, АТГ") << int(FlagATNone) << int(FlagATATG);
    QTest::newRow("АТГ вместо ВЛ") << int(FlagATVL) << int(FlagATATG);
    QTest::newRow("ВЛ вместо АТГ") << int(FlagATATG) << int(FlagATVL);
  }
  void elementChoiceIsAStep() {
    QFETCH(int, before);
    QFETCH(int, chosen);
    Model m;
    m.AddZashita(ShablonZashitaName(KindPDE), "2", NewShablon(KindPDE));
    m.FlagAT = std::uint8_t(before);
    QUndoStack& stack = Edit::Of(m).Stack();
    const TZamer* held = nullptr;
    if (before != FlagATNone) {
      MakeInputLists(m);
      Edit::SetRecordCount(m, KindCh, 4);
      auto r = Edit::CloneRecord(KindKZ, *m.Zameri.At(KindKZ, 2));
      r->U = 110.5f;
      r->Comment = QStringLiteral("до выбора");
      QVERIFY(Edit::SetRecord(m, KindKZ, 2, *r, QStringLiteral("ввод")));
      Edit::ListSettings s = Edit::ListSettings::Of(m.Zameri);
      s.Ksz = 2.5f;
      s.FlagNapr = NaprIntoNetwork;
      QVERIFY(Edit::SetListSettings(m, s, Edit::Change::Coefficients, QStringLiteral("К самоз.")));
      held = m.Zameri.At(KindKZ, 2);
    }
    const int stepsBefore = stack.count();
    const QByteArray first = DumpModel(m), firstFile = RezToJson(m);

    Edit::ElementChosen(m, std::uint8_t(chosen));
    QCOMPARE(int(m.FlagAT), chosen);
    QVERIFY(!m.Zameri.Exist);
    QCOMPARE(stack.count(), stepsBefore + 1);
    QCOMPARE(stack.undoText(), chosen == FlagATATG ? QStringLiteral("выбор элемента АТГ")
                                                   : QStringLiteral("выбор элемента ВЛ"));
    MakeInputLists(m);
    auto r = Edit::CloneRecord(KindSZ, *m.Zameri.At(KindSZ, 0));
    r->I = 3.25f;
    QVERIFY(Edit::SetRecord(m, KindSZ, 0, *r, QStringLiteral("ввод")));
    QVERIFY(Edit::SetRecordCount(m, KindAhK, 12));
    const QByteArray last = DumpModel(m), lastFile = RezToJson(m);

    // Back over the choice: the old element, its very records.
    stack.undo();
    stack.undo();
    stack.undo();
    QCOMPARE(stack.index(), stepsBefore);
    QCOMPARE(DumpModel(m), first);
    QCOMPARE(RezToJson(m), firstFile);
    QCOMPARE(int(m.FlagAT), before);
    if (held) QCOMPARE(static_cast<const TZamer*>(m.Zameri.At(KindKZ, 2)), held);
    // The steps before the choice still work on those records.
    while (stack.canUndo()) stack.undo();
    if (before != FlagATNone) {
      QCOMPARE(m.Zameri.Count(KindCh), std::size_t(10));
      QCOMPARE(m.Zameri.At(KindKZ, 2)->Comment, QString());
    }
    while (stack.canRedo()) stack.redo();
    QCOMPARE(DumpModel(m), last);
    QCOMPARE(RezToJson(m), lastFile);
    QCOMPARE(int(m.FlagAT), chosen);
    // And back once more: both ways hold the same state each time.
    for (int i = 0; i < 3; ++i) stack.undo();
    QCOMPARE(DumpModel(m), first);
    for (int i = 0; i < 3; ++i) stack.redo();
    QCOMPARE(DumpModel(m), last);
  }

  // A removed protection is held by its command and handed back on undo:
  // the same object, at its place, CurZashita as before; the points checked
  // against chosen stages lose and get back their references to it, and
  // those to the protections after it follow their place.
  void removedProtectionComesBack() {
    Model m;
    for (int k : {1, 2, 3}) m.AddZashita(ShablonZashitaName(k), QString::number(k), NewShablon(k));
    m.Zameri.CreateLists(FlagATVL);
    m.Zameri.AppendNew(KindKZ);
    TZamer& z = *m.Zameri.At(KindKZ, 0);
    z.CheckAll = false;
    const std::vector<StageRef> chosen = {{0, 0}, {1, 0}, {2, 0}};
    z.CheckStages = chosen;
    m.CurZashita = 1;
    TZashita* middle = m.ZashitaList[1].get();
    QVERIFY(Edit::RemoveProtection(m, 1));
    QCOMPARE(Edit::Of(m).Stack().undoText(), QStringLiteral("удаление характеристики 2"));
    QCOMPARE(m.ZashitaList.size(), std::size_t(2));
    QCOMPARE(m.CurZashita, std::size_t(1));
    QVERIFY((z.CheckStages == std::vector<StageRef>{{0, 0}, {1, 0}}));
    Edit::Of(m).Stack().undo();
    QCOMPARE(m.ZashitaList[1].get(), middle);
    QCOMPARE(m.CurZashita, std::size_t(1));
    QVERIFY(z.CheckStages == chosen);
    Edit::Of(m).Stack().redo();
    QVERIFY((z.CheckStages == std::vector<StageRef>{{0, 0}, {1, 0}}));
    Edit::Of(m).Stack().undo();
    QVERIFY(!Edit::RemoveProtection(m, 3));  // no such protection: no step
    QCOMPARE(Edit::Of(m).Stack().count(), 1);
  }

  // A step that changes nothing is not made; a group is one step, and a
  // group without an edit leaves none.
  // The stage list's steps: at most MaxStages stages, the only stage kept,
  // a removed stage handed back itself, a move undone to its place, and no
  // step for what changes nothing.
  void stageListSteps() {
    Model m;
    StartModel(m);
    QUndoStack& stack = Edit::Of(m).Stack();
    TZashita& z = *m.ZashitaList[0];
    QVERIFY(!Edit::RemoveStage(m, 0, 0));
    for (std::size_t i = 1; i < Edit::MaxStages; ++i)
      QVERIFY(Edit::AddStage(m, 0, "1", NewShablon(KindEllipse)));
    QVERIFY(!Edit::AddStage(m, 0, "3", NewShablon(KindMicro)));
    QCOMPARE(z.Stupeni.size(), Edit::MaxStages);
    QCOMPARE(stack.count(), int(Edit::MaxStages) - 1);
    stack.setIndex(1);
    QCOMPARE(z.Stupeni.size(), std::size_t(2));
    TBaseStupenData* pde = z.Stupeni[0].Stage.get();
    const QByteArray before = DumpModel(m);
    QVERIFY(Edit::RemoveStage(m, 0, 0));
    QCOMPARE(z.Stupeni.size(), std::size_t(1));
    QCOMPARE(z.Stupeni[0].KindCode, QStringLiteral("1"));
    QVERIFY(!Edit::RemoveStage(m, 0, 0));
    stack.undo();
    QCOMPARE(z.Stupeni[0].Stage.get(), pde);
    QCOMPARE(DumpModel(m), before);
    QVERIFY(!Edit::MoveStage(m, 0, 1, 1));
    QVERIFY(!Edit::MoveStage(m, 0, 0, 2));
    QVERIFY(Edit::MoveStage(m, 0, 0, 1));
    QCOMPARE(z.Stupeni[1].Stage.get(), pde);
    QVERIFY(Edit::RenameStage(m, 0, 1, QStringLiteral("Зона II")));
    QVERIFY(!Edit::RenameStage(m, 0, 1, QStringLiteral("Зона II")));
    QCOMPARE(pde->Name, QStringLiteral("Зона II"));
    stack.undo();
    stack.undo();
    QCOMPARE(DumpModel(m), before);
  }

  // The points that list their own check stages follow the stages: a removed
  // stage's references go and come back with it, a moved stage's follow it.
  void checkStagesFollowTheStages() {
    Model m;
    StartModel(m);
    for (int k : {KindEllipse, KindMicro, KindPDE}) Edit::AddStage(m, 0, QString::number(k), NewShablon(k));
    m.AddZashita(ShablonZashitaName(KindPDE), "2", NewShablon(KindPDE));
    m.Zameri.AppendNew(KindKZ);
    TZamer& point = *m.Zameri.At(KindKZ, m.Zameri.Count(KindKZ) - 1);
    point.CheckAll = false;
    point.CheckStages = {{0, 1}, {0, 3}, {1, 0}};
    QUndoStack& stack = Edit::Of(m).Stack();
    const auto refs = [&] { return point.CheckStages; };
    const std::vector<StageRef> start = refs();
    QVERIFY(Edit::RemoveStage(m, 0, 1));
    QCOMPARE(refs(), (std::vector<StageRef>{{0, 2}, {1, 0}}));
    QVERIFY(Edit::MoveStage(m, 0, 2, 0));
    QCOMPARE(refs(), (std::vector<StageRef>{{0, 0}, {1, 0}}));
    QVERIFY(Edit::MoveStage(m, 0, 0, 1));
    QCOMPARE(refs(), (std::vector<StageRef>{{0, 1}, {1, 0}}));
    stack.undo();
    stack.undo();
    QCOMPARE(refs(), (std::vector<StageRef>{{0, 2}, {1, 0}}));
    stack.undo();
    QCOMPARE(refs(), start);
    stack.redo();
    QCOMPARE(refs(), (std::vector<StageRef>{{0, 2}, {1, 0}}));
  }

  // A change of any one setting of a stage is a step; the same settings are
  // none. Every field the templates describe counts.
  void everyStageSettingIsAStep_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("circle or ellipse") << int(KindEllipse);
    QTest::newRow("PDE quadrilateral") << int(KindPDE);
    QTest::newRow("microprocessor quadrilateral") << int(KindMicro);
  }
  void everyStageSettingIsAStep() {
    QFETCH(int, kind);
    Model m;
    m.AddZashita(ShablonZashitaName(kind), QString::number(kind), NewShablon(kind));
    const TZashita& z = *m.ZashitaList[0];
    const TBaseStupenData& now = *z.Stupeni[0].Stage;
    QVERIFY(!Edit::SetStageSettings(m, 0, 0, *Edit::CloneStage(now), z.Fmch));
    std::vector<const StageField*> fields;
    for (const StageField& f : StageCommonFields()) fields.push_back(&f);
    for (const StageField& f : StageTemplateOf(kind)->fields) fields.push_back(&f);
    for (const StageField* f : fields) {
      std::unique_ptr<TBaseStupenData> after = Edit::CloneStage(*z.Stupeni[0].Stage);
      float& v = f->value(*after);
      v = v == 7.25f ? 8.5f : 7.25f;
      QVERIFY2(Edit::SetStageSettings(m, 0, 0, *after, z.Fmch), f->key);
      QVERIFY2(f->get(*z.Stupeni[0].Stage) == v, f->key);
    }
    QCOMPARE(Edit::Of(m).Stack().count(), int(fields.size()));
  }

  void noStepWithoutAChange() {
    Model m;
    StartModel(m);
    QUndoStack& stack = Edit::Of(m).Stack();
    const TZashita& z = *m.ZashitaList[0];
    QVERIFY(!Edit::SetStageSettings(m, 0, 0, *z.Stupeni[0].Stage, z.Fmch));
    QVERIFY(!Edit::SetRecord(m, KindKZ, 0, *m.Zameri.At(KindKZ, 0), QString()));
    QVERIFY(!Edit::SetRecordCount(m, KindKZ, m.Zameri.Count(KindKZ)));
    QVERIFY(!Edit::SetListSettings(m, Edit::ListSettings::Of(m.Zameri), Edit::Change::Scheme, {}));
    QVERIFY(!Edit::ConvertOffsets(m, m.SmeshEllipse, m.SmeshPDE, m.SmeshPDEb, m.SmeshMicro));
    QCOMPARE(stack.count(), 0);
    QVERIFY(!m.FlagModified);
    { const Edit::Group g(m, QStringLiteral("пусто")); }
    QCOMPARE(stack.count(), 0);
    {
      const Edit::Group g(m, QStringLiteral("два шага"));
      Edit::SetRecordCount(m, KindKZ, 3);
      Edit::SetRecordCount(m, KindCh, 3);
    }
    QCOMPARE(stack.count(), 1);
    QCOMPARE(stack.undoText(), QStringLiteral("два шага"));
    stack.undo();
    QCOMPARE(m.Zameri.Count(KindKZ), std::size_t(10));
    QCOMPARE(m.Zameri.Count(KindCh), std::size_t(10));
  }

  // The offset conversion is one step over every stage it changed; undone,
  // the units and the values are back.
  void offsetConversionIsOneStep() {
    Model m;
    m.AddZashita(ShablonZashitaName(1), "1", NewShablon(1));
    auto* e = static_cast<TShablonEllipse*>(m.ZashitaList[0]->Stupeni[0].Stage.get());
    e->Zust = 10;
    e->Sm1 = 2;
    QVERIFY(Edit::ConvertOffsets(m, SmeshPercent, m.SmeshPDE, m.SmeshPDEb, m.SmeshMicro));
    QCOMPARE(e->Sm1, 20.f);
    QVERIFY(m.FlagModified);
    Edit::Of(m).Stack().undo();
    QCOMPARE(e->Sm1, 2.f);
    QCOMPARE(m.SmeshEllipse, int(SmeshOhm));
    QVERIFY(!m.FlagModified);
  }

  // A change of the load form relabels the load records given by measured
  // quantities, and its undo labels them back.
  void loadFormRelabelsTheLoadRecords() {
    Model m;
    StartModel(m);
    const QString before = m.Zameri.At(KindNagrATG, 0)->PriznakText;
    Edit::ListSettings s = Edit::ListSettings::Of(m.Zameri);
    s.FlagNagrVid = NagrVidUIF;
    QVERIFY(Edit::SetListSettings(m, s, Edit::Change::Scheme, QStringLiteral("вид")));
    QCOMPARE(m.Zameri.At(KindNagrATG, 0)->PriznakText,
             PriznakLabel(KindNagrATG, PriznakMeasured, NagrVidUIF));
    QVERIFY(before != m.Zameri.At(KindNagrATG, 0)->PriznakText);
    Edit::Of(m).Stack().undo();
    QCOMPARE(m.Zameri.At(KindNagrATG, 0)->PriznakText, before);
  }
};

QTEST_GUILESS_MAIN(TestEdit)
#include "test_edit.moc"
