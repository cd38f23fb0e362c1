// What a user of desktop programs expects, on the real windows offscreen:
// Qt's own texts in Russian, F1 at the context of the window in front, Esc
// closing the help, the wheel scrolling and zooming the diagram, the picture
// dialog opening outside the program's folder and writing PNG beside BMP,
// and the focus on the bad value after an error box.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QWheelEvent>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/picture.h"
#include "app/qttranslations.h"
#include "app/tempshell.h"
#include "ui/helpviewer.h"
#include "ui/uhka.h"
#include "ui/uris.h"
#include "ui/zamertable.h"

namespace {

void Click(QWidget* window, const char* button) {
  auto* b = window->findChild<QToolButton*>(QString::fromLatin1(button));
  QVERIFY2(b, button);
  QTest::mouseClick(b, Qt::LeftButton);
}

// A temporary program folder with the real help file, and a shell on it.
struct Fixture : TempShell {
  void start() {
    copyRuntime("movarex.hlp");
    TempShell::start();
  }
  QLineEdit* edit(const char* name) { return hka().findChild<QLineEdit*>(QLatin1String(name)); }
  // The measurement input window for an autotransformer group.
  QWidget* input() {
    shell->model().FlagAT = 1;
    return shell->ShowForm(MainForm::Input) ? shell->InputWindow() : nullptr;
  }
  // A circle of Z уст. 10 at 90° shown in the diagram window.
  TFris* diagram() {
    Click(&hka(), "TBtnShEllipse");
    edit("EdtZust")->setText(QStringLiteral("10"));
    edit("EdtFmch")->setText(QStringLiteral("90"));
    Click(&hka(), "TBtnRis");
    return qobject_cast<TFris*>(shell->DiagramWindow());
  }
};

// Runs `f` when the scope is left, however it is left.
struct Finally {
  std::function<void()> f;
  ~Finally() { f(); }
};

bool Activate(QWidget* w) {
  w->activateWindow();
  return QTest::qWaitForWindowActive(w);
}

// The scroll and zoom numbers of the diagram.
QList<double> Numbers(TFris& ris) {
  const DiagramState& s = ris.State();
  return {s.Masshtab, double(s.SdvigX), double(s.SdvigY), double(s.HorPos),
          double(s.VerPos), double(s.HorMax), double(s.VerMax)};
}

void Wheel(QWidget* target, QPoint angle, Qt::KeyboardModifiers modifiers) {
  const QPointF at(target->width() / 4.0, target->height() / 4.0);
  QWheelEvent e(at, target->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &e);
}

}  // namespace

class TestDesktop : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void cleanup() {
    for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
      QCoreApplication::removeTranslator(t);
      delete t;
    }
  }

  void qtTranslations_data() {
    QTest::addColumn<bool>("installed");
    QTest::newRow("Qt's catalogue") << true;
    QTest::newRow("no catalogue in the folder: English, no harm") << false;
  }
  void qtTranslations() {
    QFETCH(bool, installed);
    QTemporaryDir empty;
    QCOMPARE(InstallQtTranslations(installed ? QtTranslationsDir() : empty.path()), installed);
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Cancel | QMessageBox::Save);
    const QString cancel = box.button(QMessageBox::Cancel)->text().remove(QChar('&'));
    QCOMPARE(cancel == QStringLiteral("Отмена"), installed);
  }

  // F1 opens the help at the context of the window or the modal box in
  // front; Esc closes the help again.
  void f1OpensTheContextInFront_data() {
    QTest::addColumn<QString>("front");
    QTest::addColumn<int>("context");
    QTest::newRow("characteristics window, empty") << "hka" << 101;
    QTest::newRow("characteristics window, PDE") << "pde" << 123;
    QTest::newRow("diagram window") << "diagram" << 106;
    QTest::newRow("offset units dialog") << "nastrhka" << 103;
    QTest::newRow("message box over the diagram") << "box" << 106;
    QTest::newRow("input window") << "input" << 141;
    QTest::newRow("diagram settings dialog") << "nastrris" << 107;
    QTest::newRow("print settings dialog") << "nastrprint" << 108;
  }
  void f1OpensTheContextInFront() {
    QFETCH(QString, front);
    QFETCH(int, context);
    Fixture f;
    f.start();
    QWidget* window = &f.hka();
    if (front == "pde") Click(&f.hka(), "TBtnShPDE");
    if (front == "diagram" || front == "box" || front == "nastrris") window = f.diagram();
    if (front == "input") window = f.input();
    QVERIFY(window && Activate(window));

    const bool modal =
        front == "nastrhka" || front == "box" || front == "nastrris" || front == "nastrprint";
    bool pressed = false;
    bool helpModal = false;
    auto pressF1 = [&] {
      QWidget* target = modal ? QApplication::activeModalWidget() : window;
      // A failed check must not leave the modal box open.
      const Finally closeBox{[&] {
        if (f.shell->helpViewer()) f.shell->helpViewer()->close();
        if (auto* d = qobject_cast<QDialog*>(modal ? target : nullptr)) d->done(QDialog::Rejected);
      }};
      QVERIFY(target);
      QTest::keyClick(target, Qt::Key_F1);
      pressed = true;
      THelpViewer* help = f.shell->helpViewer();
      QVERIFY(help && help->isVisible());
      QCOMPARE(help->CurrentContext(), context);
      // Above a modal box the help must take input, so it is modal itself.
      helpModal = help->isModal();
      QVERIFY(Activate(help));
      QTest::keyClick(help, Qt::Key_Escape);
      QVERIFY(!help->isVisible());
    };
    if (front == "nastrhka" || front == "nastrris" || front == "nastrprint") {
      QTimer::singleShot(0, pressF1);
      if (front == "nastrhka") Click(&f.hka(), "TBtnNastrHk");
      if (front == "nastrris") Click(window, "TBtnNastrRis");
      if (front == "nastrprint") Click(&f.hka(), "TBtnNastrPrint");
    } else if (front == "box") {
      QTimer::singleShot(0, pressF1);
      QMessageBox box(QMessageBox::Information, "?", "?", QMessageBox::Ok, window);
      box.exec();
    } else {
      pressF1();
    }
    QVERIFY(pressed);
    QCOMPARE(helpModal, modal);
    QCOMPARE(f.messages.count(), 0);
  }

  // The usual shortcuts run the menu commands of the window in front, and
  // the menus show them.
  void shortcuts_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("action");
    const int ctrl = Qt::ControlModifier, ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    for (const char* w : {"hka", "diagram", "input"}) {
      const QString win = QString::fromLatin1(w);
      QTest::addRow("%s Ctrl+O", w) << win << int(Qt::Key_O) << ctrl << "MOpen";
      QTest::addRow("%s Ctrl+S", w) << win << int(Qt::Key_S) << ctrl << "MSave";
      QTest::addRow("%s Ctrl+Shift+S", w) << win << int(Qt::Key_S) << ctrlShift << "MSaveAs";
      QTest::addRow("%s Ctrl+P", w) << win << int(Qt::Key_P) << ctrl << "MPrint";
    }
    QTest::newRow("diagram Ctrl++") << "diagram" << int(Qt::Key_Plus) << ctrl << "MMkrupnee";
    QTest::newRow("diagram Ctrl+=") << "diagram" << int(Qt::Key_Equal) << ctrl << "MMkrupnee";
    QTest::newRow("diagram Ctrl+-") << "diagram" << int(Qt::Key_Minus) << ctrl << "MMmelche";
    QTest::newRow("diagram Ctrl+0") << "diagram" << int(Qt::Key_0) << ctrl << "MM11";
  }
  void shortcuts() {
    QFETCH(QString, window);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, action);
    Fixture f;
    f.start();
    QWidget* w = window == "hka"     ? static_cast<QWidget*>(&f.hka())
                 : window == "input" ? f.input()
                                     : f.diagram();
    QVERIFY(w && Activate(w));
    auto* a = w->findChild<QAction*>(action);
    QVERIFY(a);
    // Shown beside the item in the menu.
    QVERIFY(!a->shortcut().isEmpty());
    // Nothing the command would open may block the test.
    QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
    QSignalSpy triggered(a, &QAction::triggered);
    QTest::keyClick(w, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(triggered.count(), 1);
  }

  // The wheel scrolls a tenth of the view per notch (Shift or a sideways
  // wheel: left and right); Ctrl+wheel is the step of "Крупнее" / "Мельче".
  void wheelOverTheDiagram_data() {
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<int>("down");     // tenths of the view moved down
    QTest::addColumn<int>("right");    // tenths moved right
    QTest::addColumn<QString>("zoom");  // the zoom command it equals
    const int none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
    QTest::newRow("wheel down") << none << QPoint(0, -120) << 1 << 0 << QString();
    QTest::newRow("wheel up, two notches") << none << QPoint(0, 240) << -2 << 0 << QString();
    QTest::newRow("Shift+wheel: sideways") << shift << QPoint(0, -120) << 0 << 1 << QString();
    QTest::newRow("sideways wheel") << none << QPoint(120, 0) << 0 << -1 << QString();
    QTest::newRow("half a notch waits") << none << QPoint(0, -60) << 0 << 0 << QString();
    QTest::newRow("Ctrl+wheel up") << ctrl << QPoint(0, 120) << 0 << 0 << "MMkrupnee";
    QTest::newRow("Ctrl+wheel down") << ctrl << QPoint(0, -120) << 0 << 0 << "MMmelche";
  }
  void wheelOverTheDiagram() {
    QFETCH(int, modifiers);
    QFETCH(QPoint, angle);
    QFETCH(int, down);
    QFETCH(int, right);
    QFETCH(QString, zoom);
    Fixture f;
    f.start();
    TFris* ris = f.diagram();
    QVERIFY(ris);
    ris->resize(760, 560);
    QVERIFY(QTest::qWaitForWindowExposed(ris));
    auto zoomedIn = [ris] {
      ris->MM11Click();
      for (int i = 0; i < 4; ++i) ris->MMkrupneeClick();
    };
    zoomedIn();
    const DiagramState& st = ris->State();
    QVERIFY(st.HorVisible && st.VerVisible);
    const QList<double> before = Numbers(*ris);

    QWidget* image = ris->findChild<QWidget*>("ImageRis");
    QWidget* panel = ris->findChild<QWidget*>("PanelRis");
    auto* hor = ris->findChild<QScrollBar*>("ScrollBarHor");
    auto* ver = ris->findChild<QScrollBar*>("ScrollBarVer");
    const int viewW = panel->width() - st.ScrollBarVerWidth;
    const int viewH = panel->height() - st.PanelDecorHeight;
    // A click in the trough moves a whole view.
    QCOMPARE(hor->pageStep(), viewW);
    QCOMPARE(ver->pageStep(), viewH);

    Wheel(image, angle, Qt::KeyboardModifiers(modifiers));
    const QList<double> after = Numbers(*ris);
    if (!zoom.isEmpty()) {
      zoomedIn();
      ris->Action(zoom)->trigger();
      // The zoom step of the menu item; the scroll keeps the point under the
      // cursor instead of re-centring.
      const QList<double> menu = Numbers(*ris);
      QCOMPARE(after[0], menu[0]);
      QCOMPARE(after[5], menu[5]);
      QCOMPARE(after[6], menu[6]);
      QVERIFY(after[0] != before[0]);
      return;
    }
    QCOMPARE(after[0], before[0]);
    QCOMPARE(int(after[4] - before[4]), down * (viewH / 10));
    QCOMPARE(int(after[3] - before[3]), right * (viewW / 10));
  }

  // The picture dialog opens outside the program's folder (the pictures or
  // home folder, then the folder used last); ".png" writes PNG, anything
  // else the 16-bit BMP, which stays the first filter.
  void pictureExport_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("bmp") << "picture.bmp" << QByteArray("BM");
    QTest::newRow("png") << "picture.png" << QByteArray("\x89PNG");
    QTest::newRow("PNG in capitals") << "Picture.PNG" << QByteArray("\x89PNG");
  }
  void pictureExport() {
    QFETCH(QString, name);
    QFETCH(QByteArray, magic);
    Fixture f;
    f.start();
    QTemporaryDir out;
    const QString file = QDir(out.path()).filePath(name);
    f.dialogs.fileNames = {file};
    Click(&f.hka(), "TBtnSavePicture");
    QCOMPARE(f.dialogs.calls, 1);
    QVERIFY(f.dialogs.lastFilter.startsWith(QStringLiteral("bmp|*.bmp|")));
    QVERIFY(f.dialogs.lastFilter.contains(QStringLiteral("*.png")));
    const QString first = QDir::cleanPath(f.dialogs.lastDir);
    QVERIFY(!first.isEmpty());
    QVERIFY(first != QDir::cleanPath(f.shell->model().ProgDir));
    QCOMPARE(first, QDir::cleanPath(PictureStartDir()));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.read(magic.size()), magic);
    QCOMPARE(f.messages.count(), 0);
    // The next export starts where this one went, even when cancelled.
    Click(&f.hka(), "TBtnSavePicture");
    QCOMPARE(QDir::cleanPath(f.dialogs.lastDir), QDir::cleanPath(out.path()));
  }

  // After the error box about a value the focus is on its edit, the text
  // selected, so that typing replaces it.
  void focusOnTheBadValue_data() {
    QTest::addColumn<QStringList>("texts");  // edit, text, edit, text ...
    QTest::addColumn<QString>("bad");
    QTest::newRow("not a number") << QStringList{"EdtZust", "1.2.3"} << "EdtZust";
    QTest::newRow("out of range") << QStringList{"EdtKsgat", "9"} << "EdtKsgat";
    QTest::newRow("F м.ч. in the top panel") << QStringList{"EdtFmch", "95"} << "EdtFmch";
    QTest::newRow("two offsets: the first")
        << QStringList{"EdtSm1", "1", "EdtSm3", "2"} << "EdtSm1";
    QTest::newRow("second offset too large")
        << QStringList{"EdtSm1", "0", "EdtSm3", "20"} << "EdtSm3";
  }
  void focusOnTheBadValue() {
    QFETCH(QStringList, texts);
    QFETCH(QString, bad);
    Fixture f;
    f.start();
    Click(&f.hka(), "TBtnShEllipse");
    QVERIFY(Activate(&f.hka()));
    f.edit("EdtZust")->setText(QStringLiteral("10"));
    for (int i = 0; i + 1 < texts.size(); i += 2)
      f.hka().findChild<QLineEdit*>(texts[i])->setText(texts[i + 1]);
    f.edit("EdtComment")->setFocus();
    f.hka().findChild<QAction*>("MRis")->trigger();
    QCOMPARE(f.messages.count(), 1);
    QVERIFY(!f.shell->DiagramWindow() || !f.shell->DiagramWindow()->isVisible());
    auto* edit = f.hka().findChild<QLineEdit*>(bad);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
    QCOMPARE(edit->selectedText(), edit->text());
    QVERIFY(!edit->text().isEmpty());
  }

  // A quantity cell of a measurement table takes pasted text as a number
  // edit does: a number of the column as a whole ("-" only where negative
  // values are allowed) sets the modified flag, anything else is refused
  // with a message; the edit shortcuts work.
  void pasteIntoAQuantityCell_data() {
    QTest::addColumn<bool>("signedColumn");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("cell");
    QTest::newRow("non-negative column") << false << "-1,5" << "";
    QTest::newRow("signed column") << true << "-1,5\r\n" << "-1.5";
    QTest::newRow("exponent") << true << "1.5e3" << "1.5e3";
    QTest::newRow("with a unit") << true << "-1,5 кВ" << "";
  }
  void pasteIntoAQuantityCell() {
    QFETCH(bool, signedColumn);
    QFETCH(QString, clipboard);
    QFETCH(QString, cell);
    Fixture f;
    f.start();
    QWidget* input = f.input();
    QVERIFY(input && Activate(input));
    TZamerTable* table = nullptr;
    for (TZamerTable* t : input->findChildren<TZamerTable*>())
      if (t->isVisible()) table = t;
    QVERIFY(table);
    int col = -1;
    for (int c = 2; c <= table->ColCount() - 3 && col < 0; ++c) {
      const ZamerColumn* q = table->TableModel().Map()->Quantity(c);
      if (q && (q->rule != ColumnRule::NonNegative) == signedColumn) col = c;
    }
    QVERIFY(col >= 0);
    table->SetCurrentCell(col, 1);
    table->edit(table->currentIndex());
    auto* delegate = qobject_cast<TZamerCellDelegate*>(table->itemDelegate());
    QVERIFY(delegate && delegate->Editor());
    QLineEdit* editor = delegate->Editor();
    f.shell->model().FlagModified = false;
    QGuiApplication::clipboard()->setText(clipboard);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(editor->text(), cell);
    QCOMPARE(f.shell->model().FlagModified, !cell.isEmpty());
    QCOMPARE(f.messages.count(), cell.isEmpty() ? 1 : 0);
    if (cell.isEmpty())
      QVERIFY(f.messages.texts().front().startsWith(QStringLiteral("Неверное значение в ячейке")));
    // Select all and cut: the cell is empty, the text on the clipboard.
    if (cell.isEmpty()) return;
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
    QVERIFY(editor->text().isEmpty());
    QCOMPARE(QGuiApplication::clipboard()->text(), cell);
  }

  // The count dialog keeps the rejected count selected in its edit.
  void countDialogFocusesTheBadCount() {
    Fixture f;
    f.start();
    QWidget* input = f.input();
    QVERIFY(input && Activate(input));
    // The dialog is freed when it closes: only results are kept.
    bool seen = false, stayed = false, focusOnEdit = false;
    QString selected;
    QTimer::singleShot(0, [&] {
      auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dlg) return;
      seen = true;
      auto* edit = dlg->findChild<QLineEdit*>("EdtNz");
      auto* yes = dlg->findChild<QPushButton*>("BitBtnYes");
      if (edit && yes) {
        edit->setText(QStringLiteral("0"));
        yes->setFocus();
        yes->click();
        stayed = dlg->isVisible();
        focusOnEdit = dlg->focusWidget() == edit;
        selected = edit->selectedText();
      }
      dlg->reject();
    });
    input->findChild<QAction*>("MNz")->trigger();
    QVERIFY(seen);
    QCOMPARE(f.messages.count(), 1);
    QVERIFY(stayed);
    QVERIFY(focusOnEdit);
    QCOMPARE(selected, QStringLiteral("0"));
  }

  // Without the template picture its message is wrapped inside the
  // picture's place: no text reaches the right margin, and it takes more
  // than one line.
  void missingPictureMessageWraps() {
    Fixture f;  // the program folder holds no template pictures
    f.start();
    Click(&f.hka(), "TBtnShPDE");
    auto* img = f.hka().findChild<QLabel*>("ImgPicture");
    QVERIFY(img);
    const QImage pic = img->pixmap().toImage();
    QVERIFY(!pic.isNull());
    auto dark = [&pic](int x, int y) { return qGray(pic.pixel(x, y)) < 128; };
    QSet<int> rows;
    for (int y = 0; y < pic.height(); ++y)
      for (int x = 0; x < pic.width(); ++x)
        if (dark(x, y)) {
          QVERIFY2(x < pic.width() - 8, qPrintable(QStringLiteral("text at x=%1").arg(x)));
          rows.insert(y / img->fontMetrics().lineSpacing());
        }
    QVERIFY(rows.size() >= 2);
  }

  // In a small window the stage panel scrolls: every control, down to the
  // comment row and the template picture, can be reached.
  void stagePanelScrolls_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("ellipse") << "TBtnShEllipse";
    QTest::newRow("PDE") << "TBtnShPDE";
    QTest::newRow("microprocessor") << "TBtnShMicro";
  }
  void stagePanelScrolls() {
    QFETCH(QString, button);
    Fixture f;
    f.start();
    Click(&f.hka(), button.toLatin1().constData());
    f.hka().resize(420, 260);
    QVERIFY(QTest::qWaitForWindowExposed(&f.hka()));
    QApplication::processEvents();
    QWidget* page = f.hka().PanelPage();
    QVERIFY(page);
    auto* scroll = qobject_cast<QScrollArea*>(f.hka().PageControl()->widget(0));
    QVERIFY(scroll);
    QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
    QVERIFY(scroll->horizontalScrollBar()->maximum() > 0);
    for (const char* name : {"EdtComment", "ImgPicture", "EdtKsgat"}) {
      auto* w = page->findChild<QWidget*>(QLatin1String(name));
      QVERIFY2(w, name);
      // Inside the page, so the scroll area can bring it into view.
      QVERIFY2(page->rect().contains(w->geometry()), name);
      scroll->ensureWidgetVisible(w, 0, 0);
      const QRect shown(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
      QVERIFY2(scroll->viewport()->rect().intersects(shown), name);
    }
  }
};

QTEST_MAIN(TestDesktop)
#include "test_desktop.moc"
