// The parts every main window shares: the message boxes, the About box and
// the help file with its viewer.

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <functional>

#include "ui/helpviewer.h"
#include "ui/messagebox.h"
#include "ui/uabout.h"

namespace {

// Runs `inspect` on the modal widget that `open` shows, then lets it close.
void WithModal(const std::function<void(QWidget*)>& inspect, const std::function<void()>& open) {
  // Set from inside the callback, so the final check also fails when open returns without any
  // modal widget having been shown.
  bool seen = false;
  // Has to be queued before open, which blocks in the event loop of the modal widget; the timer
  // then fires inside that loop, once the widget is up.
  QTimer::singleShot(0, [&] {
    QWidget* w = QApplication::activeModalWidget();
    // A failed QVERIFY leaves just this lambda and not the test, so seen stays false and the check
    // after open reports it as well.
    QVERIFY(w);
    seen = true;
    // Nothing here closes the widget: inspect has to press a button or a key, or open does not
    // return.
    inspect(w);
  });
  open();
  QVERIFY(seen);
}

}  // namespace

class TestCommonUi : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void messageBox_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<int>("answer");
    // The columns are declared as int, and Qt Test requires the streamed type to match. Joining
    // flags with | already gives an int, while a single flag or a MsgKind needs the cast.
    QTest::newRow("question, Нет") << int(MsgKind::Confirmation) << (MsgYes | MsgNo | MsgCancel)
                                   << "Нет" << int(QMessageBox::Question)
                                   << QStringList{"Да", "Нет", "Отмена"} << int(MsgNo);
    QTest::newRow("question, Отмена") << int(MsgKind::Confirmation) << (MsgYes | MsgNo | MsgCancel)
                                      << "Отмена" << int(QMessageBox::Question)
                                      << QStringList{"Да", "Нет", "Отмена"} << int(MsgCancel);
    QTest::newRow("warning, Да") << int(MsgKind::Warning) << (MsgYes | MsgNo) << "Да"
                                 << int(QMessageBox::Warning) << QStringList{"Да", "Нет"}
                                 << int(MsgYes);
    QTest::newRow("error, OK") << int(MsgKind::Error) << int(MsgOk) << "OK"
                               << int(QMessageBox::Critical) << QStringList{"OK"} << int(MsgOk);
    QTest::newRow("information") << int(MsgKind::Information) << int(MsgOk) << "OK"
                                 << int(QMessageBox::Information) << QStringList{"OK"}
                                 << int(MsgOk);
  }
  void messageBox() {
    QFETCH(int, kind);
    QFETCH(int, buttons);
    QFETCH(QString, press);
    QFETCH(int, icon);
    QFETCH(QStringList, captions);
    QFETCH(int, answer);
    QtMessages messages;
    // Starts as MsgNone, which no row expects, so an answer that was never delivered cannot pass.
    MsgButton result = MsgNone;
    WithModal(
        [&](QWidget* w) {
          auto* box = qobject_cast<QMessageBox*>(w);
          QVERIFY(box);
          // Character 13 separates the lines.
          QCOMPARE(box->text(), QStringLiteral("Первая строка\nВторая строка"));
          QCOMPARE(int(box->icon()), icon);
          QCOMPARE(box->windowTitle(), QStringLiteral("Ламирон"));
          QStringList shown;
          QAbstractButton* target = nullptr;
          // Collects the captions and finds the button to press by its text, so the row also
          // proves that the caption belongs to the answer it returns.
          for (QAbstractButton* b : box->buttons()) {
            shown << b->text();
            if (b->text() == press) target = b;
          }
          // Both lists are sorted because the order of a message box's buttons depends on the
          // platform style.
          shown.sort();
          QStringList expected = captions;
          expected.sort();
          QCOMPARE(shown, expected);
          QVERIFY(target);
          // The click ends the box's event loop, so show returns and fills result.
          target->click();
        },
        [&] {
          result = messages.show(static_cast<MsgKind>(kind),
                                 QStringLiteral("Первая строка\rВторая строка"), buttons);
        });
    QCOMPARE(int(result), answer);
  }

  // Closing the question without a button answers "Отмена".
  void messageBoxEscape() {
    QtMessages messages;
    MsgButton result = MsgNone;
    WithModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); },
              [&] { result = messages.confirm("?", MsgYes | MsgNo | MsgCancel); });
    QCOMPARE(result, MsgCancel);
  }

  void aboutBox() {
    TAboutBox box;
    QCOMPARE(box.windowTitle(), QStringLiteral("О программе"));
    QCOMPARE(box.findChild<QLabel*>("ProductName")->text(), QStringLiteral("Ламирон"));
    QCOMPARE(box.findChild<QLabel*>("Version")->text(), QStringLiteral("Версия 2.1"));
    QVERIFY(box.findChild<QLabel*>("Comments4")->text().isEmpty());
    // Panel: twice the margin of the longest lower line plus its width;
    // dialog: the panel + 25; OK centred.
    int longest = 0, margin = 0;
    // Finds the widest of the four lines and takes its x as the margin. On equal widths the first
    // one wins.
    for (const char* n : {"Comments1", "Comments2", "Comments3", "Comments4"}) {
      const QLabel* l = box.findChild<QLabel*>(n);
      if (l->width() > longest) {
        longest = l->width();
        margin = l->x();
      }
    }
    // For example, a widest line of 200 pixels at x 20 needs a panel of 2 * 20 + 200 = 240, and
    // then a dialog of 265.
    QCOMPARE(box.Panel()->width(), 2 * margin + longest);
    QCOMPARE(box.width(), box.Panel()->width() + 25);
    // Rounds halves up where integer division would cut them: a 265 pixel dialog with an 80 pixel
    // button gives 92.5, so x is 93.
    QCOMPARE(box.OKButton()->x(),
             int(std::lround((box.width() - box.OKButton()->width()) / 2.0)));
    QCOMPARE(box.minimumSize(), box.maximumSize());  // a fixed dialog
    WithModal([](QWidget* w) { QTest::mouseClick(w->findChild<QPushButton*>("OKButton"), Qt::LeftButton); },
              [&] { QCOMPARE(box.exec(), int(QDialog::Accepted)); });
  }

  void parseHelpText() {
    // One text holds the awkward cases: a line before the first topic, a Windows line end, a
    // heading without a number, spaces around a title and blank lines at the end.
    const QString text = QStringLiteral(
        "# comment before the topics\n"
        "== 101 Первый\r\n"
        "Строка один\n"
        "строка два.\n"
        "\n"
        "## Раздел\n"
        "- пункт\n"
        "== abc Без номера\n"
        "пропускается\n"
        "== 122   Второй  \n"
        "Текст\n"
        "\n\n");
    const std::vector<HelpTopic> t = ParseHelpText(text);
    // Of three headings just 101 and 122 count, because abc is not a number.
    QCOMPARE(t.size(), std::size_t(2));
    QCOMPARE(t[0].Context, 101);
    // Equality also shows that the carriage return before the line feed did not stay in the title.
    QCOMPARE(t[0].Title, QStringLiteral("Первый"));
    // The text under the heading without a number is dropped and must not run on into topic 101
    // before it.
    QVERIFY(!t[0].Body.contains(QStringLiteral("пропускается")));
    QCOMPARE(t[1].Context, 122);
    QCOMPARE(t[1].Title, QStringLiteral("Второй"));
    // The blank lines at the end of the input are trimmed to a single line feed.
    QCOMPARE(t[1].Body, QStringLiteral("Текст\n"));
    const QString html = HelpTopicHtml(t[0]);
    // Neighbouring lines join with a space into one paragraph, and the blank line ends it.
    QVERIFY(html.contains(QStringLiteral("<p>Строка один строка два.</p>")));
    QVERIFY(html.contains(QStringLiteral("<h3>Раздел</h3>")));
    QVERIFY(html.contains(QStringLiteral("<li>пункт</li>")));
  }

  void viewerAtContext_data() {
    QTest::addColumn<int>("context");
    QTest::addColumn<int>("shown");
    QTest::newRow("first topic") << 101 << 101;
    QTest::newRow("later topic") << 141 << 141;
    // A context the file does not have still succeeds and falls back to topic 101, unlike a
    // missing file, for which ShowContext returns false.
    QTest::newRow("unknown: the first topic") << 999 << 101;
  }
  void viewerAtContext() {
    QFETCH(int, context);
    QFETCH(int, shown);
    QTemporaryDir dir;
    const QString file = dir.filePath("movarex.hlp");
    {
      // The inner block destroys the QFile, which closes it and writes its buffer out before the
      // viewer opens the same path.
      QFile f(file);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("== 101 Окно характеристик\nТекст 101\n== 141 Окно ввода\nТекст 141\n");
    }
    THelpViewer viewer;
    QVERIFY(viewer.ShowContext(file, context));
    QVERIFY(viewer.isVisible());
    QCOMPARE(viewer.CurrentContext(), shown);
    QVERIFY(viewer.findChild<QTextBrowser*>("TextHelp")->toPlainText().contains(
        QStringLiteral("Текст %1").arg(shown)));
    // Choosing another topic in the list shows it.
    viewer.findChild<QListWidget*>("ListTopics")->setCurrentRow(shown == 101 ? 1 : 0);
    // The row picked is the one not on show, 1 for topic 101 and 0 for 141, so the list's
    // selection really changes and the viewer has to follow.
    QCOMPARE(viewer.CurrentContext(), shown == 101 ? 141 : 101);
    QVERIFY(!viewer.ShowContext(dir.filePath("missing.hlp"), 101));
  }

  // Long topic titles are never cut: the list widens for them, up to half
  // the viewer, and wraps what is longer still. The viewer can be resized.
  void viewerShowsWholeTitles_data() {
    QTest::addColumn<QString>("title");
    QTest::newRow("short") << QStringLiteral("Окно");
    QTest::newRow("longer than the old list") << QStringLiteral("Характеристика «Четырехугольник ПДЭ» (шаблон)");
    QTest::newRow("longer than half the viewer")
        << QStringLiteral("Очень длинное название раздела справки, которое не помещается даже в половину окна просмотра");
  }
  void viewerShowsWholeTitles() {
    QFETCH(QString, title);
    QTemporaryDir dir;
    const QString file = dir.filePath("movarex.hlp");
    {
      QFile f(file);
      QVERIFY(f.open(QIODevice::WriteOnly));
      // The title varies from row to row, so the text is built as a QString and encoded as UTF-8,
      // like the literal written in viewerAtContext.
      f.write(("== 101 " + title + "\nТекст\n== 102 Второй\nТекст\n").toUtf8());
    }
    THelpViewer viewer;
    QVERIFY(viewer.ShowContext(file, 101));
    // Sizes can still change until the window is laid out and on screen, so the measuring below
    // waits for that.
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QVERIFY(viewer.minimumSize() != viewer.maximumSize());
    auto* list = viewer.findChild<QListWidget*>("ListTopics");
    // The first item is topic 101, the one that carries the title under test.
    QListWidgetItem* item = list->item(0);
    const QRect shown = list->visualItemRect(item);
    const QFontMetrics fm = list->fontMetrics();
    const int needed = fm.horizontalAdvance(title);
    // Half a font height is added so that a slightly short item still rounds to the right count,
    // while padding adds no line: with height and spacing 16, an item 34 high gives 42 / 16 = 2.
    const int lines = (shown.height() + fm.height() / 2) / fm.lineSpacing();
    // Inside the list's visible width (no horizontal scrolling to read it),
    // whole on one line or wrapped onto as many lines as it needs.
    QVERIFY(shown.left() >= 0 && shown.right() < list->viewport()->width());
    // The title fits on one line, or the lines together are at least as wide as it: 600 pixels of
    // text in a 200 pixel item need 3 lines.
    QVERIFY2(needed <= shown.width() || lines * shown.width() >= needed,
             qPrintable(QStringLiteral("%1 px shown on %2 line(s) of %3 px")
                            .arg(needed).arg(lines).arg(shown.width())));
    // The extra pixel allows for rounding when the viewer's width is odd.
    QVERIFY(list->width() <= viewer.width() / 2 + 1);
  }
};

QTEST_MAIN(TestCommonUi)
#include "test_commonui.moc"
