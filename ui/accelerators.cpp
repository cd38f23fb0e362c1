/*
 * Chooses '&' marks for captions and puts them, together with status bar texts, on menus, tool
 * bars and dialog controls. The choice is made on plain strings: WithAccelerators lists the keys
 * each caption offers and matches captions to keys through Augment. The widget functions gather
 * the captions of one scope, pass them through it and write back those that changed. Each menu
 * level is a scope; a dialog is split by tab page and radio group. Marked captions keep their
 * mark, so repeated runs are possible.
 */
#include "ui/accelerators.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <functional>
#include <vector>

namespace {

// The position of the accelerator mark in `caption` (the '&' before a letter,
// "&&" being a literal ampersand), or -1.
int MarkPos(const QString& caption) {
  // Stopping one short of the end keeps caption[i + 1] in range, here and in AcceleratorOf; a lone
  // '&' as last character is no mark.
  for (int i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != QLatin1Char('&')) continue;
    if (caption[i + 1] == QLatin1Char('&')) {
      // Skips the second half of the pair, so that it is not taken for a mark: "R&&D &x" gives 5.
      ++i;
      continue;
    }
    return i;
  }
  return -1;
}

bool Usable(QChar c) { return c.isLetterOrNumber(); }

// A place for a mark: `pos` is the index at which the '&' would be inserted, `key` the lower case
// letter or digit used for comparing.
struct Candidate {
  int pos;
  QChar key;
};

// The letters a caption offers, word starts first, each key once.
std::vector<Candidate> CandidatesOf(const QString& caption) {
  // "Open file" gives o and f as starts, then p, e, n, i, l; the second e is dropped, its key
  // being seen already.
  std::vector<Candidate> starts, rest;
  QSet<QChar> seen;
  for (int i = 0; i < caption.size(); ++i) {
    const QChar c = caption[i];
    if (!Usable(c)) continue;
    const QChar key = c.toLower();
    if (seen.contains(key)) continue;
    seen.insert(key);
    const bool start = i == 0 || !Usable(caption[i - 1]);
    (start ? starts : rest).push_back({i, key});
  }
  starts.insert(starts.end(), rest.begin(), rest.end());
  return starts;
}

// Kuhn's augmenting paths: item `i` takes its first free key, else one whose
// holder can move to another (which again prefers a free one).
bool Augment(int i, const std::vector<std::vector<Candidate>>& cand, QHash<QChar, int>& holder,
             std::vector<int>& choice, QSet<QChar>& visited) {
  // Free keys go first, so that no other item is moved without need. `visited` is shared by the
  // whole recursion: each key is tried at most once per search, and a chain of holders cannot
  // loop.
  for (const Candidate& c : cand[i]) {
    if (visited.contains(c.key) || holder.contains(c.key)) continue;
    visited.insert(c.key);
    holder[c.key] = i;
    choice[i] = c.pos;
    return true;
  }
  // No untried key of this item is free now, so a holder has to move. If "Ab" holds a and "A"
  // arrives, the recursion moves "Ab" to b and "A" takes a: the results are "A&b" and "&A".
  for (const Candidate& c : cand[i]) {
    if (visited.contains(c.key)) continue;
    visited.insert(c.key);
    // The holder's index is read before the recursive call, which may insert into `holder`; do not
    // use `it` after that call.
    const auto it = holder.constFind(c.key);
    if (it == holder.constEnd() || Augment(it.value(), cand, holder, choice, visited)) {
      holder[c.key] = i;
      choice[i] = c.pos;
      return true;
    }
  }
  // A failed search has changed neither `holder` nor `choice`: items placed earlier keep their
  // keys, this one stays without.
  return false;
}

}  // namespace

QChar AcceleratorOf(const QString& caption) {
  const int p = MarkPos(caption);
  return p < 0 ? QChar() : caption[p + 1].toLower();
}

QStringList WithAccelerators(const QStringList& captions, const QSet<QChar>& takenIn) {
  // Marks already present are blocked before anything is chosen, so an unmarked caption cannot
  // take the letter of a marked one further down the list.
  QSet<QChar> taken = takenIn;
  for (const QString& c : captions)
    if (const QChar a = AcceleratorOf(c); !a.isNull()) taken.insert(a);
  const int n = int(captions.size());
  std::vector<std::vector<Candidate>> cand(n);
  for (int i = 0; i < n; ++i) {
    // A marked caption gets no candidates, so its choice stays -1 and its text is returned
    // unchanged.
    if (MarkPos(captions[i]) >= 0) continue;
    for (const Candidate& c : CandidatesOf(captions[i]))
      if (!taken.contains(c.key)) cand[i].push_back(c);
  }
  QHash<QChar, int> holder;
  std::vector<int> choice(n, -1);
  for (int i = 0; i < n; ++i) {
    QSet<QChar> visited;
    Augment(i, cand, holder, choice, visited);
  }
  // At most one mark goes into each caption, so `pos` still fits when it is used. "R&&D" marked at
  // its D becomes "R&&&D": a literal ampersand, then the mark.
  QStringList out = captions;
  for (int i = 0; i < n; ++i)
    if (choice[i] >= 0) out[i].insert(choice[i], QLatin1Char('&'));
  return out;
}

namespace {

void AssignActions(const QList<QAction*>& actions) {
  QList<QAction*> items;
  QStringList captions;
  for (QAction* a : actions) {
    // Skipped actions neither get a letter nor block one. `items` and `captions` grow together, so
    // one index serves both below.
    if (a->isSeparator() || !a->isVisible() || a->text().isEmpty()) continue;
    items << a;
    captions << a->text();
  }
  const QStringList marked = WithAccelerators(captions);
  for (int i = 0; i < items.size(); ++i)
    if (marked[i] != captions[i]) items[i]->setText(marked[i]);
}

}  // namespace

void AssignMenuAccelerators(QMenu* menu) {
  if (!menu) return;
  AssignActions(menu->actions());
  for (QAction* a : menu->actions())
    if (a->menu()) AssignMenuAccelerators(a->menu());
  // Once per menu: items added or renamed later are marked when it opens.
  if (!menu->property("acceleratorsHooked").toBool()) {
    menu->setProperty("acceleratorsHooked", true);
    // The slot marks this menu's own items; submenus reached by the recursion above have their own
    // hook. With the menu as context object, the connection ends with it.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { AssignActions(menu->actions()); });
  }
}

void AssignMenuBarAccelerators(QMenuBar* bar) {
  if (!bar) return;
  AssignActions(bar->actions());
  for (QAction* a : bar->actions())
    if (a->menu()) AssignMenuAccelerators(a->menu());
}

namespace {

// The tab page `w` lies on, or `dialog` when it lies on none.
QWidget* PageOf(QWidget* w, QWidget* dialog) {
  // QTabWidget keeps its pages in an inner QStackedWidget, so a page is a widget whose parent is
  // that stack. The climb stops at the innermost page; a QStackedWidget outside a tab widget is
  // passed by.
  for (QWidget* p = w; p && p != dialog; p = p->parentWidget()) {
    QWidget* parent = p->parentWidget();
    if (qobject_cast<QStackedWidget*>(parent) && qobject_cast<QTabWidget*>(parent->parentWidget()))
      return p;
  }
  return dialog;
}

// The group box a radio button is an item of, or null.
QGroupBox* RadioGroupOf(QWidget* w) {
  if (!qobject_cast<QRadioButton*>(w)) return nullptr;
  // The direct parent alone counts: a radio button in a further container inside the box is
  // treated as an ordinary control.
  return qobject_cast<QGroupBox*>(w->parentWidget());
}

bool HoldsRadios(QGroupBox* g) { return !g->findChildren<QRadioButton*>().isEmpty(); }

// What gets a letter: buttons of every kind with a caption, labels that lead
// to a control, and the titles of radio groups (the letter takes the focus
// to the group's checked item).
bool Takes(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return !b->text().isEmpty();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->buddy() != nullptr && !l->text().isEmpty();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return !g->title().isEmpty() && HoldsRadios(g);
  return false;
}

// Call this for widgets that Takes accepts: after the two casts a QLabel is the one type left, and
// the static_cast here and in SetTextOf relies on that.
QString TextOf(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
  return static_cast<QLabel*>(w)->text();
}

void SetTextOf(QWidget* w, const QString& t) {
  if (auto* b = qobject_cast<QAbstractButton*>(w))
    b->setText(t);
  else if (auto* g = qobject_cast<QGroupBox*>(w))
    g->setTitle(t);
  else
    static_cast<QLabel*>(w)->setText(t);
}

// `taken` goes in as the letters to avoid and comes out with this scope's letters added, older
// marks included; the caller decides which later scopes see them.
void AssignScope(const QList<QWidget*>& controls, QSet<QChar>& taken) {
  QStringList captions;
  for (QWidget* w : controls) captions << TextOf(w);
  const QStringList marked = WithAccelerators(captions, taken);
  for (int i = 0; i < controls.size(); ++i) {
    if (marked[i] != captions[i]) SetTextOf(controls[i], marked[i]);
    if (const QChar a = AcceleratorOf(marked[i]); !a.isNull()) taken.insert(a);
  }
}

}  // namespace

void AssignDialogAccelerators(QWidget* dialog) {
  // `dialog` has to be a window itself, because the window() test below drops each control that
  // belongs to another window.
  if (!dialog) return;
  QList<QWidget*> outside;
  // The lists keep pages and groups in the order they are first met; the iteration order of a
  // QHash is not defined.
  QList<QWidget*> pages;
  QHash<QWidget*, QList<QWidget*>> onPage;
  QList<QGroupBox*> groups;
  QHash<QGroupBox*, QList<QWidget*>> inGroup;
  for (QWidget* w : dialog->findChildren<QWidget*>()) {
    if (!Takes(w)) continue;
    // Parts of other controls (the scroll buttons of a tab bar) have no
    // caption; a window of its own is not this dialog's.
    if (w->window() != dialog) continue;
    // The items of a radio group are told apart within their group: groups
    // of the same items ("в %", "в ОМ/Ф") repeat their letters, and the
    // group's title has a letter of its own.
    if (QGroupBox* g = RadioGroupOf(w)) {
      if (!inGroup.contains(g)) groups << g;
      inGroup[g] << w;
      continue;
    }
    QWidget* page = PageOf(w, dialog);
    if (page == dialog) {
      outside << w;
    } else {
      if (!onPage.contains(page)) pages << page;
      onPage[page] << w;
    }
  }
  // Controls outside the pages can be reached whichever page is open, so their letters are settled
  // first and collected here.
  QSet<QChar> common;
  AssignScope(outside, common);
  for (QWidget* page : pages) {
    // A copy for each page: two pages may both use a letter, but neither may use one from
    // `common`.
    QSet<QChar> taken = common;
    AssignScope(onPage[page], taken);
  }
  for (QGroupBox* g : groups) {
    QSet<QChar> taken;
    AssignScope(inGroup[g], taken);
  }
}

QString StatusTipFor(const QString& objectName, const QString& caption) {
  static const QHash<QString, QString> byName{
      {QStringLiteral("MOpen"), QStringLiteral("Открыть файл результатов")},
      {QStringLiteral("MSave"), QStringLiteral("Сохранить результаты в файл")},
      {QStringLiteral("MSaveAs"), QStringLiteral("Сохранить результаты в файл с другим именем")},
      {QStringLiteral("MSavePicture"), QStringLiteral("Сохранить картинку окна в файл")},
      {QStringLiteral("MVigr"), QStringLiteral("Выгрузить выбранную характеристику")},
      {QStringLiteral("MShEllipse"),
       QStringLiteral("Добавить характеристику по шаблону окружности (эллипса)")},
      {QStringLiteral("MShPDE"), QStringLiteral("Добавить характеристику по шаблону четырехугольника ПДЭ")},
      {QStringLiteral("MShMicro"),
       QStringLiteral("Добавить характеристику по шаблону микропроцессорной защиты")},
      {QStringLiteral("MNastrPrint"), QStringLiteral("Выбрать, что печатать")},
      {QStringLiteral("MPrint"), QStringLiteral("Напечатать диаграмму и таблицы")},
      {QStringLiteral("MPreview"), QStringLiteral("Показать страницы печати перед печатью")},
      {QStringLiteral("MExportPdf"), QStringLiteral("Сохранить страницы печати в файл PDF")},
      {QStringLiteral("MImportCsv"),
       QStringLiteral("Загрузить замеры открытой страницы из файла CSV (таблицы)")},
      {QStringLiteral("MExportCsv"), QStringLiteral("Сохранить замеры открытой страницы в файл CSV")},
      {QStringLiteral("MExit"), QStringLiteral("Завершить работу программы")},
      {QStringLiteral("MZam"), QStringLiteral("Перейти к окну ввода замеров")},
      {QStringLiteral("MRis"), QStringLiteral("Перейти к окну диаграммы")},
      {QStringLiteral("MHki"), QStringLiteral("Перейти к окну характеристик")},
      {QStringLiteral("MRas"), QStringLiteral("Рассчитать сопротивления замеров")},
      {QStringLiteral("MToolBar"), QStringLiteral("Показать или скрыть панель кнопок")},
      {QStringLiteral("MNastrHk"), QStringLiteral("Единицы смещения характеристик")},
      {QStringLiteral("MHelp"), QStringLiteral("Открыть справку по этому окну")},
      {QStringLiteral("MAbout"), QStringLiteral("Название и версия программы")},
      {QStringLiteral("MM11"), QStringLiteral("Показать диаграмму в масштабе 1:1")},
      {QStringLiteral("MMmelche"), QStringLiteral("Уменьшить масштаб диаграммы")},
      {QStringLiteral("MMkrupnee"), QStringLiteral("Увеличить масштаб диаграммы")},
      {QStringLiteral("MPanelId"), QStringLiteral("Показать или скрыть панель исходных данных")},
      {QStringLiteral("MProverka"),
       QStringLiteral("Показать или скрыть проверку отстройки и чувствительности")},
      {QStringLiteral("MNastrRis"),
       QStringLiteral("Выбрать, что показывать на диаграмме, шрифты и цвета")},
      {QStringLiteral("MComment"), QStringLiteral("Ввести комментарий к диаграмме")},
      {QStringLiteral("MNz"), QStringLiteral("Задать число замеров в таблице")},
      {QStringLiteral("MUndo"), QStringLiteral("Отменить последнее изменение")},
      {QStringLiteral("MRedo"), QStringLiteral("Повторить отменённое изменение")},
  };
  static const QHash<QString, QString> byCaption{
      {QStringLiteral("Файл"), QStringLiteral("Открытие, сохранение и печать результатов")},
      {QStringLiteral("Правка"), QStringLiteral("Отмена и повтор изменений")},
      {QStringLiteral("Вид"), QStringLiteral("Панели и настройки окна")},
      {QStringLiteral("Справка"), QStringLiteral("Справка и сведения о программе")},
      {QStringLiteral("Масштаб"), QStringLiteral("Масштаб диаграммы")},
      {QStringLiteral("Последние файлы"), QStringLiteral("Открыть один из последних файлов")},
      {QStringLiteral("Выбрать характеристику из шаблона"),
       QStringLiteral("Добавить характеристику по одному из шаблонов")},
      {QStringLiteral("Отменить"), QStringLiteral("Отменить последнее изменение")},
      {QStringLiteral("Повторить"), QStringLiteral("Повторить отменённое изменение")},
  };
  if (const auto it = byName.constFind(objectName); it != byName.constEnd()) return it.value();
  QString plain = caption;
  // The caption may already carry a mark, while the table's keys have none: "&Файл" has to find
  // "Файл".
  plain.remove(QLatin1Char('&'));
  if (const auto it = byCaption.constFind(plain); it != byCaption.constEnd()) return it.value();
  // An undo item names what it undoes after its verb.
  for (const QString& verb : {QStringLiteral("Отменить"), QStringLiteral("Повторить")})
    if (plain.startsWith(verb)) return byCaption.value(verb);
  return {};
}

namespace {

void GiveStatusTip(QAction* a) {
  // A tip that is already set wins, so a second run over the same action leaves it alone.
  if (!a || a->isSeparator() || !a->statusTip().isEmpty()) return;
  QString tip = StatusTipFor(a->objectName(), a->text());
  if (tip.isEmpty()) {
    // A command not in the table: its caption says what it does.
    tip = a->text();
    tip.remove(QLatin1Char('&'));
    if (tip.endsWith(QStringLiteral("..."))) tip.chop(3);
  }
  a->setStatusTip(tip);
}

void GiveStatusTips(QMenu* menu) {
  // For a submenu added through addMenu this is the action its parent's loop has just handled;
  // with its tip set, the call returns at once.
  GiveStatusTip(menu->menuAction());
  for (QAction* a : menu->actions()) {
    GiveStatusTip(a);
    if (a->menu()) GiveStatusTips(a->menu());
  }
}

}  // namespace

void FinishWindowCommands(QMainWindow* window) {
  if (!window) return;
  // QMainWindow::menuBar() creates an empty bar when there is none, so `bar` needs no null test.
  QMenuBar* bar = window->menuBar();
  for (QAction* a : bar->actions()) {
    GiveStatusTip(a);
    if (a->menu()) GiveStatusTips(a->menu());
  }
  AssignMenuBarAccelerators(bar);
  // The tool bar items take the status tip of their menu item (AddToolButtons
  // follows it), or their hint.
  for (QToolBar* tb : window->findChildren<QToolBar*>())
    for (QAction* a : tb->actions())
      if (!a->isSeparator() && a->statusTip().isEmpty()) a->setStatusTip(a->toolTip());
}
