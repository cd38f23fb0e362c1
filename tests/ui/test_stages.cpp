// Stages of one characteristic in the characteristics window: adding one of
// a chosen template, the limit, removing, renaming, moving, the panel of each
// tab with the read-back of the tab being left, and the undo of each step.

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>
#include <memory>

#include "core/messages.h"
#include "edit/edit.h"
#include "model/model.h"
#include "settings/inistore.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/scripteddialogs.h"
#include "ui/dialogs.h"
#include "ui/uhka.h"

namespace {

struct Fixture {
  QTemporaryDir dir;
  Model model;
  MessageRecorder messages;
  ScriptedDialogs dialogs;
  std::unique_ptr<IniStore> ini;
  std::unique_ptr<TFHk> w;

  Fixture() {
    model.ProgDir = dir.path();
    model.IniFileName = dir.filePath("movarex.ini");
    ini = std::make_unique<IniStore>(model.IniFileName, &messages);
    w = std::make_unique<TFHk>(model, *ini, messages, dialogs);
    w->show();
  }
  QAction* act(const char* name) { return w->findChild<QAction*>(QString::fromLatin1(name)); }
  QTabWidget* pages() { return w->PageControl(); }
  QStringList captions() {
    QStringList l;
    for (int i = 0; i < pages()->count(); ++i) l << pages()->tabText(i);
    return l;
  }
  // An edit of the settings panel, found on the page that carries it.
  QLineEdit* edit(const char* name) {
    QWidget* page = w->PanelPage();
    return page ? page->findChild<QLineEdit*>(QString::fromLatin1(name)) : nullptr;
  }
  TZashita& z() { return *model.ZashitaList.at(model.CurZashita); }
  QUndoStack& stack() { return Edit::Of(model).Stack(); }
  // A characteristic of the ellipse template with stages of `kinds` added.
  void relay(std::initializer_list<const char*> added) {
    act("MShEllipse")->trigger();
    for (const char* a : added) act(a)->trigger();
  }
};

}  // namespace

class TestStages : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // A stage of each template is appended with that template's defaults, its
  // tab active with the panel, the picture's help context and the samples
  // of its own template; the undo takes it away, the redo brings it back.
  void addStageOfTemplate_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("own");    // an edit only that template's panel has
    QTest::addColumn<QString>("other");  // an edit of the first stage's panel
    QTest::newRow("ellipse") << "MAddStageEllipse" << int(KindEllipse) << "EdtSm1" << "EdtSm1";
    QTest::newRow("PDE") << "MAddStagePDE" << int(KindPDE) << "EdtSm12" << "EdtSm1";
    QTest::newRow("micro") << "MAddStageMicro" << int(KindMicro) << "EdtXsm12" << "EdtSm1";
  }
  void addStageOfTemplate() {
    QFETCH(QString, action);
    QFETCH(int, kind);
    QFETCH(QString, own);
    QFETCH(QString, other);
    Fixture f;
    f.act("MShEllipse")->trigger();
    f.act(action.toLatin1().constData())->trigger();
    QCOMPARE(f.z().Stupeni.size(), std::size_t(2));
    QCOMPARE(f.z().Stupeni[1].KindCode, QString::number(kind));
    {
      // The defaults the template command gives a new characteristic.
      Fixture g;
      const char* command[] = {"", "MShEllipse", "MShPDE", "MShMicro"};
      g.act(command[kind])->trigger();
      QVERIFY(Edit::SameStage(*f.z().Stupeni[1].Stage, *g.z().Stupeni[0].Stage));
    }
    QCOMPARE(f.captions(), (QStringList{"Ступень 1", "Ступень 2"}));
    QCOMPARE(f.pages()->currentIndex(), 1);
    QCOMPARE(f.w->ActiveStage(), 1);
    QCOMPARE(f.w->PanelPage(), f.pages()->widget(1)->findChild<QWidget*>("TabSheet2"));
    QVERIFY(f.edit(own.toLatin1().constData()));
    QCOMPARE(f.w->HelpContext(), ShablonHelpContext(kind));
    // The first tab's page holds no controls any more.
    QVERIFY(f.pages()->widget(0)->findChildren<QLineEdit*>().isEmpty());
    QCOMPARE(f.messages.count(), 0);

    f.stack().undo();
    QCOMPARE(f.z().Stupeni.size(), std::size_t(1));
    QCOMPARE(f.pages()->count(), 1);
    QCOMPARE(f.w->ActiveStage(), 0);
    QVERIFY(f.edit(other.toLatin1().constData()));
    QCOMPARE(f.w->HelpContext(), 122);
    f.stack().redo();
    QCOMPARE(f.z().Stupeni.size(), std::size_t(2));
    QCOMPARE(f.pages()->currentIndex(), 1);
    QVERIFY(f.edit(own.toLatin1().constData()));
    QCOMPARE(f.w->HelpContext(), ShablonHelpContext(kind));
  }

  // The three template commands are offered by the menu "Характеристики",
  // the tool bar's button and the tabs' context menu alike.
  void addStageOffersTheTemplates() {
    Fixture f;
    QVERIFY(!f.act("MAddStageAction")->isEnabled());  // no characteristic yet
    f.act("MShPDE")->trigger();
    auto* button = f.w->findChild<QToolButton*>("TBtnAddStage");
    QVERIFY(button && button->isEnabled() && button->menu());
    QStringList names;
    for (QAction* a : button->menu()->actions()) names << a->text().remove(QLatin1Char('&'));
    QCOMPARE(names, (QStringList{"Окружность (эллипс)", "Четырехугольник ПДЭ", "Микропроцессорная"}));
    QVERIFY(f.w->TabMenu()->actions().contains(f.act("MAddStageAction")));
    QVERIFY(f.w->TabMenu()->actions().contains(f.act("MDelStage")));
    QVERIFY(f.w->TabMenu()->actions().contains(f.act("MMoveStageLeft")));
    QVERIFY(f.w->TabMenu()->actions().contains(f.act("MMoveStageRight")));
    QVERIFY(f.w->TabMenu()->actions().contains(f.act("MRenameStage")));
    auto* menu = f.w->findChild<QMenu*>("MHarakteristiki");
    QVERIFY(menu && menu->actions().contains(f.act("MAddStageAction")));
  }

  // Ten stages are the most a characteristic holds: the eleventh is refused
  // with a message and nothing changes.
  void tenStagesAtMost() {
    Fixture f;
    f.act("MShMicro")->trigger();
    for (int i = 1; i < 10; ++i) f.act("MAddStagePDE")->trigger();
    QCOMPARE(f.z().Stupeni.size(), std::size_t(10));
    QCOMPARE(f.messages.count(), 0);
    const int steps = f.stack().count();
    f.act("MAddStageEllipse")->trigger();
    QCOMPARE(f.z().Stupeni.size(), std::size_t(10));
    QCOMPARE(f.messages.texts(), QStringList{TFHk::TooManyStagesText()});
    QCOMPARE(f.stack().count(), steps);
    QCOMPARE(f.pages()->count(), 10);
    QCOMPARE(f.pages()->tabText(9), QStringLiteral("Ступень 10"));
  }

  // "Удалить ступень" asks first and removes the active stage; "Нет" keeps
  // it; the only stage is not removed. The undo hands the same stage back.
  void removeStage() {
    Fixture f;
    f.relay({"MAddStagePDE", "MAddStageMicro"});
    f.pages()->setCurrentIndex(1);
    TBaseStupenData* middle = f.z().Stupeni[1].Stage.get();
    f.messages.answers = {MsgNo};
    f.act("MDelStage")->trigger();
    QCOMPARE(f.messages.texts(), QStringList{TFHk::RemoveStageQuestionText(1)});
    QCOMPARE(f.z().Stupeni.size(), std::size_t(3));
    f.messages.clear();
    f.messages.answers = {MsgYes};
    f.act("MDelStage")->trigger();
    QCOMPARE(f.z().Stupeni.size(), std::size_t(2));
    QCOMPARE(f.z().Stupeni[1].KindCode, QStringLiteral("3"));
    QCOMPARE(f.w->ActiveStage(), 1);  // the stage that took its place
    QVERIFY(f.edit("EdtXsm12"));
    QCOMPARE(f.captions(), (QStringList{"Ступень 1", "Ступень 2"}));
    f.stack().undo();
    QCOMPARE(f.z().Stupeni.size(), std::size_t(3));
    QCOMPARE(f.z().Stupeni[1].Stage.get(), middle);
    QCOMPARE(f.w->ActiveStage(), 1);
    QVERIFY(f.edit("EdtSm12"));
    f.stack().redo();
    QCOMPARE(f.z().Stupeni.size(), std::size_t(2));

    // Down to one stage: that one stays, with a message and no question.
    f.messages.answers = {MsgYes};
    f.act("MDelStage")->trigger();
    QCOMPARE(f.z().Stupeni.size(), std::size_t(1));
    f.messages.clear();
    f.act("MDelStage")->trigger();
    QCOMPARE(f.z().Stupeni.size(), std::size_t(1));
    QCOMPARE(f.messages.texts(), QStringList{TFHk::LastStageText()});
    QCOMPARE(f.messages.entries.front().kind, MsgKind::Warning);
  }

  // A double click on a tab opens an edit of at most 60 characters over it;
  // Enter takes the name (an undo step), Escape drops it, an empty name
  // numbers the tab again.
  void renameStage() {
    Fixture f;
    f.relay({"MAddStagePDE"});
    QTest::mouseDClick(f.pages()->tabBar(), Qt::LeftButton, {},
                       f.pages()->tabBar()->tabRect(0).center());
    QCOMPARE(f.w->ActiveStage(), 0);
    QLineEdit* name = f.w->NameEditor();
    QVERIFY(name);
    QCOMPARE(name->maxLength(), TFHk::MaxStageNameTyped);
    QTest::keyClicks(name, QString(70, QLatin1Char('z')));
    QCOMPARE(name->text().size(), 60);
    name->setText(QStringLiteral("Зона I"));
    QTest::keyClick(name, Qt::Key_Return);
    QVERIFY(!f.w->NameEditor());
    QCOMPARE(f.z().Stupeni[0].Stage->Name, QStringLiteral("Зона I"));
    QCOMPARE(f.captions(), (QStringList{"Зона I", "Ступень 2"}));
    QCOMPARE(f.stack().undoText(), QStringLiteral("переименование ступени характеристики 1"));

    f.act("MRenameStage")->trigger();
    QTest::keyClicks(f.w->NameEditor(), QStringLiteral("xx"));
    QTest::keyClick(f.w->NameEditor(), Qt::Key_Escape);
    QCOMPARE(f.z().Stupeni[0].Stage->Name, QStringLiteral("Зона I"));

    f.stack().undo();
    QCOMPARE(f.z().Stupeni[0].Stage->Name, QString());
    QCOMPARE(f.captions(), (QStringList{"Ступень 1", "Ступень 2"}));
    f.stack().redo();
    QCOMPARE(f.captions(), (QStringList{"Зона I", "Ступень 2"}));
  }

  // "Сдвинуть влево"/"Сдвинуть вправо" move the active stage, which keeps
  // its tab and panel; the ends disable the command; undo moves it back.
  void moveStage() {
    Fixture f;
    f.relay({"MAddStagePDE", "MAddStageMicro"});
    TBaseStupenData* micro = f.z().Stupeni[2].Stage.get();
    QVERIFY(!f.act("MMoveStageRight")->isEnabled());
    f.act("MMoveStageLeft")->trigger();
    QCOMPARE(f.z().Stupeni[1].Stage.get(), micro);
    QCOMPARE(f.z().Stupeni[2].KindCode, QStringLiteral("2"));
    QCOMPARE(f.w->ActiveStage(), 1);
    QVERIFY(f.edit("EdtXsm12"));
    f.act("MMoveStageLeft")->trigger();
    QCOMPARE(f.z().Stupeni[0].Stage.get(), micro);
    QVERIFY(!f.act("MMoveStageLeft")->isEnabled());
    QCOMPARE(f.z().Stupeni[1].KindCode, QStringLiteral("1"));
    f.stack().undo();
    f.stack().undo();
    QCOMPARE(f.z().Stupeni[2].Stage.get(), micro);
    QCOMPARE(f.w->ActiveStage(), 2);
    QVERIFY(f.edit("EdtXsm12"));
  }

  // Leaving a tab reads its panel back: an accepted value is stored in its
  // own stage, a refused one shows the message and keeps the tab, its text
  // still there to be mended.
  void switchReadsBack() {
    Fixture f;
    f.relay({"MAddStagePDE"});
    f.pages()->setCurrentIndex(0);
    QVERIFY(f.edit("EdtZust"));
    QVERIFY(f.edit("EdtSm1"));  // the ellipse panel on the first tab
    f.edit("EdtZust")->setText(QStringLiteral("12.5"));
    f.pages()->setCurrentIndex(1);
    QCOMPARE(f.messages.count(), 0);
    QCOMPARE(static_cast<TShablonEllipse&>(*f.z().Stupeni[0].Stage).Zust, 12.5f);
    QVERIFY(f.edit("Edtb1"));  // the PDE panel on the second
    f.edit("EdtZust")->setText(QStringLiteral("1e60"));
    f.pages()->setCurrentIndex(0);
    QCOMPARE(f.messages.count(), 1);
    QCOMPARE(f.pages()->currentIndex(), 1);
    QCOMPARE(f.w->ActiveStage(), 1);
    QCOMPARE(f.edit("EdtZust")->text(), QStringLiteral("1e60"));
    QVERIFY(f.edit("Edtb1"));
    f.edit("EdtZust")->setText(QStringLiteral("30"));
    f.pages()->setCurrentIndex(0);
    QCOMPARE(f.pages()->currentIndex(), 0);
    QCOMPARE(static_cast<TShablonPDE&>(*f.z().Stupeni[1].Stage).Zust, 30.0f);
    QCOMPARE(f.edit("EdtZust")->text(), QStringLiteral("12.5"));

    // A right click or a double click on the other tab reads back the same
    // way: refused, the tab, its panel and the text stay, and neither the
    // menu nor the name's edit opens.
    f.messages.clear();
    f.edit("EdtZust")->setText(QStringLiteral("-3"));
    QTabBar* bar = f.pages()->tabBar();
    QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    QCOMPARE(f.messages.count(), 1);
    Q_EMIT bar->customContextMenuRequested(bar->tabRect(1).center());
    QCOMPARE(f.messages.count(), 2);
    QCOMPARE(f.pages()->currentIndex(), 0);
    QVERIFY(!f.w->TabMenu()->isVisible());
    QVERIFY(!f.w->NameEditor());
    QCOMPARE(f.edit("EdtZust")->text(), QStringLiteral("-3"));
    f.edit("EdtZust")->setText(QStringLiteral("3"));
    Q_EMIT bar->customContextMenuRequested(bar->tabRect(1).center());
    QCOMPARE(f.pages()->currentIndex(), 1);
    QVERIFY(f.w->TabMenu()->isVisible());
    f.w->TabMenu()->hide();
  }
};

QTEST_MAIN(TestStages)
#include "test_stages.moc"
