// The measurement tables: column maps of every layout, the commit of a cell
// with its checks and messages, key filters, selection rules, the mouse
// actions on "Призн." and "Вид", layout changes and the rows that follow
// the list.

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolTip>
#include <QUndoStack>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

#include "edit/edit.h"
#include "model/limits.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/scripteddialogs.h"
#include "ui/ugraphprim.h"
#include "ui/zamertable.h"

namespace {

const QChar CR(13);

// A record field read by its member name, so that the test names the field
// a column must write independently of the table's own field table.
float* FieldByName(TZamer* z, int page, const QString& name) {
  if (name == "U") return &z->U;
  if (name == "I") return &z->I;
  if (name == "F") return &z->F;
  if (name == "R") return &z->R;
  if (name == "X") return &z->X;
  if (name == "Z") return &z->Z;
  if (name == "Fz") return &z->Fz;
  if (name == "T") return &static_cast<TZamerAhK*>(z)->T;
  if (page == KindNagrATG || page == KindNagrVL) {
    auto* vl = static_cast<TZamerNagrVL*>(z);
    if (name == "P") return &vl->P;
    if (name == "Q") return &vl->Q;
  }
  if (page == KindNagrATG) {
    auto* a = static_cast<TZamerNagrATG*>(z);
    if (name == "Us") return &a->Us;
    if (name == "Ps") return &a->Ps;
    if (name == "Qs") return &a->Qs;
    if (name == "Fv") return &a->Fv;
    if (name == "Fs") return &a->Fs;
    if (name == "Is") return &a->Is;
  }
  return nullptr;
}

QStringList AllFieldNames(int page) {
  QStringList l{"U", "I", "F", "R", "X", "Z", "Fz"};
  if (page == KindAhK) l << "T";
  if (page == KindNagrATG || page == KindNagrVL) l << "P" << "Q";
  if (page == KindNagrATG) l << "Us" << "Ps" << "Qs" << "Fv" << "Fs" << "Is";
  return l;
}

// Key clicks of any characters (QTest::keyClicks takes Latin-1 only).
void TypeKeys(QWidget* w, const QString& text) {
  for (QChar ch : text) {
    if (ch.unicode() < 128)
      QTest::keyClick(w, ch.toLatin1());
    else
      QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }
}

// A recorder that, like a real message box, takes the focus while it shows.
struct FocusTakingRecorder : MessageRecorder {
  QWidget* takesFocus = nullptr;
  MsgButton show(MsgKind kind, const QString& text, int buttons) override {
    if (takesFocus) takesFocus->setFocus();
    return MessageRecorder::show(kind, text, buttons);
  }
};

// A model with the lists of one element, a window holding one table and an
// edit to move the focus to.
struct Fixture {
  Model model;
  DiagramSettings settings;
  FocusTakingRecorder messages;
  ScriptedDialogs dialogs;
  ZamerEditState edit;
  QWidget host;
  QLineEdit* other = nullptr;
  std::unique_ptr<TZamerTable> owned;
  TZamerTable* table = nullptr;

  explicit Fixture(int page, std::uint8_t nagrVid = NagrVidUPQ,
                   std::uint8_t storona = StoronaHigh, std::uint8_t tt = TTHighLead,
                   std::uint8_t tn = TNHighBus) {
    model.FlagAT = page == KindNagrATG ? FlagATATG : FlagATVL;
    ZamerLists& z = model.Zameri;
    z.FlagNagrVid = nagrVid;
    z.FlagStorona = storona;
    z.FlagTT = tt;
    z.FlagTN = tn;
    z.FlagSum = z.ComposeFlagSum();
    z.CreateLists(model.FlagAT);
    auto* lay = new QVBoxLayout(&host);
    table = new TZamerTable(page, model, settings, messages, dialogs, edit, &host);
    other = new QLineEdit(&host);
    other->setObjectName("other");
    lay->addWidget(table);
    lay->addWidget(other);
    host.resize(900, 500);
    table->SetColumnWidths();
    table->SetMarkerDialog([](int, int, int) { return int(GraphPrimCancel); });
  }

  TZamerNagrATG* atg(int row) { return static_cast<TZamerNagrATG*>(rec(row)); }
  TZamer* rec(int row) { return model.Zameri.At(table->Page(), static_cast<std::size_t>(row - 1)); }

  // Makes (col, row) the reference cell, as entering the table there does.
  void reference(int col, int row) {
    table->SetCurrentCell(col, row);
    table->GridEnter();
  }
  // Types `text` into the reference cell (the editor's text is the cell text).
  void type(const QString& text) {
    QAbstractItemModel* m = table->model();
    m->setData(m->index(edit.predRow - 1, edit.predCol), text, Qt::EditRole);
  }
  // Reference at (col, row), the text typed, the cell left.
  bool enter(int col, int row, const QString& text) {
    reference(col, row);
    type(text);
    return table->CommitPending();
  }
  QString painted(int col, int row) {
    return table->model()->index(row - 1, col).data(Qt::DisplayRole).toString();
  }
  QStringList headers() {
    QStringList l;
    for (int c = 0; c < table->ColCount(); ++c)
      l << table->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return l;
  }
  bool activate() {
    host.show();
    host.activateWindow();
    return QTest::qWaitForWindowActive(&host);
  }
  QPoint cellCentre(int col, int row) {
    return table->visualRect(table->model()->index(row - 1, col)).center();
  }
};

}  // namespace

class TestZamerTable : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Header texts, the field each quantity column writes and the rule of
  // each column, for every layout.
  void columnMaps_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("nagrVid");
    QTest::addColumn<int>("storona");
    QTest::addColumn<int>("tt");
    QTest::addColumn<int>("tn");
    QTest::addColumn<QStringList>("headers");  // quantity columns 2..n-3
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("rules");  // n non-negative, s signed, a angle

    QTest::newRow("self-start") << 2 << 0 << 30 << 1 << 11
        << QStringList{"Uмин,кВ", "Iмакс,кА", "F,град", "Rсам,Ом", "Xсам,Ом", "Zсам,Ом", "Fсам,град"}
        << QStringList{"U", "I", "F", "R", "X", "Z", "Fz"} << "nnassna";
    QTest::newRow("detuning") << 3 << 0 << 30 << 1 << 11
        << QStringList{"Uр,кВ", "Iр,кА", "Fр,град", "Rзам,Ом", "Xзам,Ом", "Zзам,Ом", "Fзам,град"}
        << QStringList{"U", "I", "F", "R", "X", "Z", "Fz"} << "nnassna";
    QTest::newRow("sensitivity") << 4 << 0 << 30 << 1 << 11
        << QStringList{"Uр,кВ", "Iр,кА", "Fр,град", "R,Ом", "X,Ом", "Z,Ом", "F,град"}
        << QStringList{"U", "I", "F", "R", "X", "Z", "Fz"} << "nnassna";
    QTest::newRow("swings") << 5 << 0 << 30 << 1 << 11
        << QStringList{"Uр,кВ", "Iр,кА", "Fр,град", "R,Ом", "X,Ом", "Z,Ом", "F,град", "t,c"}
        << QStringList{"U", "I", "F", "R", "X", "Z", "Fz", "T"} << "nnassnas";
    QTest::newRow("line U,P,Q") << 1 << 0 << 30 << 1 << 11
        << QStringList{"U,кВ", "P,МВт", "Q,МВар", "Rн,Ом", "Xн,Ом", "Zн,Ом", "Fн,град"}
        << QStringList{"U", "P", "Q", "R", "X", "Z", "Fz"} << "nssssna";
    QTest::newRow("line U,I,F") << 1 << 100 << 30 << 1 << 11
        << QStringList{"U,кВ", "I,кА", "F,град", "Rн,Ом", "Xн,Ом", "Zн,Ом", "Fн,град"}
        << QStringList{"U", "I", "F", "R", "X", "Z", "Fz"} << "nnassna";
    QTest::newRow("ATG HV U,P,Q") << 0 << 0 << 30 << 2 << 19
        << QStringList{"Uв,кВ", "Pв,МВт", "Qв,МВар", "Rн,Ом", "Xн,Ом", "Zн,Ом", "Fн,град"}
        << QStringList{"U", "P", "Q", "R", "X", "Z", "Fz"} << "nssssna";
    QTest::newRow("ATG MV U,P,Q") << 0 << 0 << 40 << 1 << 15
        << QStringList{"Uс,кВ", "Pс,МВт", "Qс,МВар", "Rн,Ом", "Xн,Ом", "Zн,Ом", "Fн,град"}
        << QStringList{"Us", "Ps", "Qs", "R", "X", "Z", "Fz"} << "nssssna";
    QTest::newRow("ATG HV U,I,F") << 0 << 100 << 30 << 1 << 11
        << QStringList{"Uв,кВ", "Iв,кА", "F,град", "Rн,Ом", "Xн,Ом", "Zн,Ом", "Fн,град"}
        << QStringList{"U", "I", "F", "R", "X", "Z", "Fz"} << "nnassna";
    QTest::newRow("ATG MV U,I,F") << 0 << 100 << 40 << 2 << 19
        << QStringList{"Uс,кВ", "Iс,кА", "F,град", "Rн,Ом", "Xн,Ом", "Zн,Ом", "Fн,град"}
        << QStringList{"Us", "Is", "F", "R", "X", "Z", "Fz"} << "nnassna";
    QTest::newRow("ATG both U,P,Q, TT on MV") << 0 << 0 << 50 << 2 << 11
        << QStringList{"Uв,кВ", "Fв,град", "Uс,кВ", "Fс,град", "Pс,МВт", "Qс,МВар", "Rн,Ом",
                       "Xн,Ом", "Zн,Ом", "Fн,град"}
        << QStringList{"U", "Fv", "Us", "Fs", "Ps", "Qs", "R", "X", "Z", "Fz"} << "nanassssna";
    QTest::newRow("ATG both U,P,Q, TT on HV") << 0 << 0 << 50 << 1 << 15
        << QStringList{"Uв,кВ", "Fв,град", "Uс,кВ", "Fс,град", "Pв,МВт", "Qв,МВар", "Rн,Ом",
                       "Xн,Ом", "Zн,Ом", "Fн,град"}
        << QStringList{"U", "Fv", "Us", "Fs", "P", "Q", "R", "X", "Z", "Fz"} << "nanassssna";
    QTest::newRow("ATG both U,I,F, TT on MV") << 0 << 100 << 50 << 2 << 11
        << QStringList{"Uв,кВ", "Fв,град", "Uс,кВ", "Fс,град", "Iс,кА", "F,град", "Rн,Ом",
                       "Xн,Ом", "Zн,Ом", "Fн,град"}
        << QStringList{"U", "Fv", "Us", "Fs", "Is", "F", "R", "X", "Z", "Fz"} << "nananassna";
    QTest::newRow("ATG both U,I,F, TT on HV") << 0 << 100 << 50 << 1 << 15
        << QStringList{"Uв,кВ", "Fв,град", "Uс,кВ", "Fс,град", "Iв,кА", "F,град", "Rн,Ом",
                       "Xн,Ом", "Zн,Ом", "Fн,град"}
        << QStringList{"U", "Fv", "Us", "Fs", "I", "F", "R", "X", "Z", "Fz"} << "nananassna";
  }
  void columnMaps() {
    QFETCH(int, page);
    QFETCH(int, nagrVid);
    QFETCH(int, storona);
    QFETCH(int, tt);
    QFETCH(int, tn);
    QFETCH(QStringList, headers);
    QFETCH(QStringList, fields);
    QFETCH(QString, rules);
    Fixture f(page, nagrVid, storona, tt, tn);
    const int n = headers.size() + 4;
    QCOMPARE(f.table->ColCount(), n);
    const QStringList all = QStringList{"№", "Призн."} + headers + QStringList{"Вид", "Комментарий"};
    QCOMPARE(f.headers(), all);

    for (int i = 0; i < fields.size(); ++i) {
      const int col = i + 2;
      // "7" lands in exactly the named field of record 2.
      QVERIFY(f.enter(col, 2, "7"));
      for (const QString& name : AllFieldNames(page)) {
        const float v = *FieldByName(f.rec(2), page, name);
        if (name == fields[i]) QCOMPARE(v, 7.0f);
        else QVERIFY2(IsEmptyValue(v), qPrintable(headers[i] + " wrote " + name));
      }
      QCOMPARE(f.painted(col, 2), QString("7.00"));
      *FieldByName(f.rec(2), page, fields[i]) = EmptyValue;

      // The minus key and a negative value by the column's rule.
      f.reference(col, 2);
      const bool nonNeg = rules[i] == 'n';
      QCOMPARE(f.table->FilterKey('-').isNull(), nonNeg);
      f.messages.clear();
      QCOMPARE(f.enter(col, 2, "-200"), !nonNeg);
      const float v = *FieldByName(f.rec(2), page, fields[i]);
      if (rules[i] == 'n') {
        QVERIFY(IsEmptyValue(v));
        QCOMPARE(f.messages.count(), 1);
      } else {
        QCOMPARE(v, rules[i] == 'a' ? 160.0f : -200.0f);
        QCOMPARE(f.messages.count(), 0);
      }
      *FieldByName(f.rec(2), page, fields[i]) = EmptyValue;
    }
  }

  // The codes outside the layouts paint empty quantity cells and report on
  // a commit; both sides exist only with the transformers on HV and MV.
  void unknownFlagSum() {
    Fixture f(KindNagrATG, NagrVidUPQ, StoronaBoth, TTHighLead, TNHighBus);
    QCOMPARE(ColumnMapFor(KindNagrATG, 0, f.model.Zameri.FlagSum), nullptr);
    f.rec(1)->U = 3;
    QCOMPARE(f.painted(2, 1), QString());
    QCOMPARE(f.headers().at(2), QString());
    QVERIFY(f.enter(2, 1, "5"));
    QCOMPARE(f.messages.texts(), QStringList{"Неизвестное значение FlagSum"});
    QCOMPARE(f.rec(1)->U, 3.0f);
  }

  void commit_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message");
    QTest::addColumn<float>("stored");  // the field of column `col` of row 3 afterwards

    const QString restored = "Восстановлено старое значение. Повторите ввод.";
    QTest::newRow("decimal") << 7 << "1.5" << true << "" << 1.5f;
    QTest::newRow("empty text stores the empty value") << 7 << "" << true << "" << EmptyValue;
    QTest::newRow("negative in a non-negative column")
        << 7 << "-5" << false
        << "Неверное значение в ячейке [ 7 , 3 ] !" + QString(CR) + "-5" + CR +
               "Данное должно быть не отрицательным." + CR + restored
        << 2.0f;
    QTest::newRow("minus alone") << 5 << "-" << false
        << "Неверное значение в ячейке [ 5 , 3 ] !" + QString(CR) + "-" + CR + restored << 2.0f;
    QTest::newRow("1-2") << 5 << "1-2" << false
        << "Неверное значение в ячейке [ 5 , 3 ] !" + QString(CR) + "1-2" + CR + restored << 2.0f;
    const QString digits40(40, '9');
    QTest::newRow("40 digits") << 5 << digits40 << false
        << "Слишком большое значение в ячейке [ 5 , 3 ] !" + QString(CR) + digits40 + CR + restored
        << 2.0f;
    QTest::newRow("angle -200") << 4 << "-200" << true << "" << 160.0f;
    QTest::newRow("angle 360") << 8 << "360" << true << "" << 0.0f;
    QTest::newRow("negative signed") << 6 << "-3.25" << true << "" << -3.25f;
  }
  void commit() {
    QFETCH(int, col);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QString, message);
    QFETCH(float, stored);
    Fixture f(KindKZ);
    const QStringList names{"", "", "U", "I", "F", "R", "X", "Z", "Fz"};
    float* field = FieldByName(f.rec(3), KindKZ, names[col]);
    *field = 2.0f;
    f.table->SetCellText(col, 3, "2.00");
    f.reference(col, 3);
    f.type(text);
    QCOMPARE(f.table->CommitPending(), accepted);
    QCOMPARE(*field, stored);
    QVERIFY(f.model.FlagModified);
    if (accepted) {
      QCOMPARE(f.messages.count(), 0);
      QCOMPARE(f.table->CellText(col, 3), text);
      // A committed entry is not stored again by the next command.
      *field = 99.0f;
      QVERIFY(f.table->CommitPending());
      QCOMPARE(*field, 99.0f);
    } else {
      QCOMPARE(f.messages.texts(), QStringList{message});
      QCOMPARE(f.messages.entries[0].kind, MsgKind::Error);
      QCOMPARE(f.table->CellText(col, 3), QString("2.00"));
    }
  }

  // Leaving a cell whose text is as it was touches nothing, whatever the
  // record holds; the comment column stores text as it is.
  void unchangedAndComment() {
    Fixture f(KindCh);
    f.rec(1)->U = 1.234f;
    f.table->SetCellText(2, 1, "1.2");
    f.reference(2, 1);
    QVERIFY(f.table->GridSelectCell(3, 1));
    QCOMPARE(f.rec(1)->U, 1.234f);
    QVERIFY(!f.model.FlagModified);
    QCOMPARE(f.painted(2, 1), QString("1.23"));

    // The program writing the reference cell (a refill, the results) is not
    // an entry: the record keeps its full value.
    f.reference(2, 1);
    f.table->SetCellText(2, 1, "1.23");
    QVERIFY(f.table->GridSelectCell(3, 1));
    QCOMPARE(f.rec(1)->U, 1.234f);
    QVERIFY(!f.model.FlagModified);

    QVERIFY(f.enter(10, 4, "точка 1, 5 кВ"));
    QCOMPARE(f.rec(4)->Comment, QString("точка 1, 5 кВ"));
    QCOMPARE(f.painted(10, 4), QString("точка 1, 5 кВ"));
  }

  // A comment the results file could not hold is refused with a message
  // naming the limit, and the record keeps its comment; one at the limit is
  // stored.
  void commentLimit_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("stored");
    QTest::newRow("1000") << 1000 << true;
    QTest::newRow("1001") << 1001 << false;
  }
  void commentLimit() {
    QFETCH(int, length);
    QFETCH(bool, stored);
    Fixture f(KindCh);
    f.rec(1)->Comment = "old";
    const QString text(length, QChar(0x0436));
    QCOMPARE(f.enter(10, 1, text), stored);
    QCOMPARE(f.rec(1)->Comment, stored ? text : QString("old"));
    QCOMPARE(f.messages.count(), stored ? 0 : 1);
    if (!stored) QVERIFY2(f.messages.texts().value(0).contains("длиннее 1000 символов"), qPrintable(f.messages.texts().value(0)));
  }

  void normalizeAngle_data() {
    QTest::addColumn<float>("in");
    QTest::addColumn<float>("out");
    QTest::newRow("-540") << -540.0f << -180.0f;
    QTest::newRow("-200") << -200.0f << 160.0f;
    QTest::newRow("-180") << -180.0f << -180.0f;
    QTest::newRow("180") << 180.0f << 180.0f;
    QTest::newRow("200") << 200.0f << -160.0f;
    QTest::newRow("360") << 360.0f << 0.0f;
    QTest::newRow("540") << 540.0f << 180.0f;
    QTest::newRow("-720.5") << -720.5f << -0.5f;
    QTest::newRow("empty value") << EmptyValue << EmptyValue;
  }
  void normalizeAngle() {
    QFETCH(float, in);
    QFETCH(float, out);
    NormalizeAngle(in);
    QCOMPARE(in, out);
  }

  // A huge angle, which whole turns taken off one by one would never bring
  // down, ends in range.
  void normalizeHugeAngle() {
    float a = 1e30f;
    NormalizeAngle(a);
    QVERIFY(a >= -180 && a <= 180);
    a = -3e38f;
    NormalizeAngle(a);
    QVERIFY(a >= -180 && a <= 180);
  }

  // The key filter of a cell, by the rule of its column (page "Сам.":
  // column 2 U non-negative, 4 F an angle, 5 R signed, 10 the comment).
  void keyFilter_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("out");  // empty: dropped
    for (const char* k : {",", "/", "Б", "Ю", "б", "ю"})
      QTest::newRow(k) << QString::fromUtf8(k) << 2 << ".";
    QTest::newRow("digit") << "7" << 2 << "7";
    QTest::newRow("backspace") << QString(QChar(8)) << 2 << QString(QChar(8));
    QTest::newRow("minus, non-negative") << "-" << 2 << "";
    QTest::newRow("minus, signed") << "-" << 5 << "-";
    QTest::newRow("minus, angle") << "-" << 4 << "-";
    QTest::newRow("letter") << "e" << 5 << "";
    QTest::newRow("plus") << "+" << 5 << "";
    QTest::newRow("letter, comment") << "e" << 10 << "e";
  }
  void keyFilter() {
    QFETCH(QString, key);
    QFETCH(int, col);
    QFETCH(QString, out);
    Fixture f(KindSZ);
    f.table->SetCurrentCell(col, 1);
    const QChar r = f.table->FilterKey(key[0]);
    QCOMPARE(r.isNull() ? QString() : QString(r), out);
  }

  // Real keys into a real table: the decimal key of either layout, keys
  // dropped in a non-negative column, everything passing in the comment.
  void typing() {
    Fixture f(KindSZ);
    QVERIFY(f.activate());
    f.table->setFocus();
    f.table->SetCurrentCell(3, 2);
    QVERIFY(!f.model.FlagModified);
    QTest::keyClicks(f.table, "1");
    QVERIFY(f.model.FlagModified);  // the key that opens the editor counts
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(qobject_cast<QLineEdit*>(editor));
    TypeKeys(editor, "-ю5x");
    QCOMPARE(f.table->CellText(3, 2), QString("1.5"));
    QVERIFY(f.model.FlagModified);
    // Leaving the table stores the value and the cell paints it.
    f.other->setFocus();
    QCOMPARE(f.rec(2)->I, 1.5f);
    QCOMPARE(f.painted(3, 2), QString("1.50"));
    QCOMPARE(f.messages.count(), 0);

    // Typing over a cell replaces its text; Escape gives the entry up.
    f.table->setFocus();
    f.table->SetCurrentCell(3, 2);
    QTest::keyClicks(f.table, "7");
    QCOMPARE(f.table->CellText(3, 2), QString("7"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(f.table->CellText(3, 2), QString("1.5"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.table));
    f.other->setFocus();
    QCOMPARE(f.rec(2)->I, 1.5f);

    f.table->setFocus();
    f.table->SetCurrentCell(10, 2);
    QTest::keyClicks(f.table, "a");
    TypeKeys(QApplication::focusWidget(), "-б,");
    QCOMPARE(f.table->CellText(10, 2), QString("a-б,"));
  }

  // Keys typed at once after a click on the current cell reach its editor
  // (the click opens it), and the entry is stored on leaving the cell.
  void typingRightAfterAClick() {
    Fixture f(KindKZ);
    QVERIFY(f.activate());
    f.other->setFocus();
    f.table->SetCurrentCell(2, 1);
    QTest::mouseClick(f.table->viewport(), Qt::LeftButton, {}, f.cellCentre(2, 1));
    TypeKeys(QApplication::focusWidget(), "57");
    QCOMPARE(f.table->CellText(2, 1), QString("57"));
    f.other->setFocus();
    QCOMPARE(f.rec(1)->U, 57.0f);
    // A click on another cell moves there; typing replaces its text.
    QTest::mouseClick(f.table->viewport(), Qt::LeftButton, {}, f.cellCentre(3, 2));
    TypeKeys(QApplication::focusWidget(), "2");
    QCOMPARE(f.table->CellText(3, 2), QString("2"));
    f.other->setFocus();
    QCOMPARE(f.rec(2)->I, 2.0f);
    QCOMPARE(f.messages.count(), 0);
  }

  // Enter closes the editor and stores the entry, so the cell paints it; a
  // bad entry is rejected there as on leaving the cell.
  void enterStoresTheEntry() {
    Fixture f(KindCh);
    QVERIFY(f.activate());
    f.table->setFocus();
    f.table->SetCurrentCell(4, 2);
    QTest::keyClicks(f.table, "2");
    QTest::keyClicks(QApplication::focusWidget(), "00");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(f.rec(2)->F, -160.0f);
    QCOMPARE(f.painted(4, 2), QString("-160.00"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.table));
    // Leaving afterwards stores nothing again.
    f.rec(2)->F = 5;
    f.other->setFocus();
    QCOMPARE(f.rec(2)->F, 5.0f);

    f.table->setFocus();
    f.table->SetCurrentCell(6, 2);
    QTest::keyClicks(f.table, "1");
    QTest::keyClicks(QApplication::focusWidget(), "-2");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(f.messages.count(), 1);
    QVERIFY(f.messages.texts()[0].startsWith("Неверное значение в ячейке [ 6 , 2 ] !"));
    QCOMPARE(f.table->CellText(6, 2), QString());
    QVERIFY(IsEmptyValue(f.rec(2)->X));
    QCOMPARE(f.table->CurrentCol(), 6);
  }

  // A rejected entry gives one message, also when the message box takes
  // the focus out of the table (which is a leaving of the table too).
  void oneMessagePerRejection() {
    Fixture f(KindKZ);
    QVERIFY(f.activate());
    f.messages.takesFocus = f.other;
    f.rec(3)->R = 4;
    f.table->setFocus();
    f.table->SetCurrentCell(5, 3);
    QTest::keyClicks(f.table, "1");
    QTest::keyClicks(QApplication::focusWidget(), "-2");
    QTest::mouseClick(f.table->viewport(), Qt::LeftButton, {}, f.cellCentre(6, 6));
    QCOMPARE(f.messages.count(), 1);
    QCOMPARE(f.table->CellText(5, 3), QString());
    QCOMPARE(f.rec(3)->R, 4.0f);
    QCOMPARE(f.table->CurrentCol(), 5);
    QCOMPARE(f.table->CurrentRow(), 3);
  }

  // Dragging the pointer with the button down moves the current cell as a
  // click does: the pending entry is stored first and the next one goes to
  // the cell where the drag ended; a rejected entry keeps the cell.
  void dragMovesTheCell() {
    Fixture f(KindKZ);
    QVERIFY(f.activate());
    f.table->setFocus();
    f.table->SetCurrentCell(2, 1);
    QTest::keyClicks(f.table, "4");
    QTest::mousePress(f.table->viewport(), Qt::LeftButton, {}, f.cellCentre(3, 1));
    QMouseEvent move(QEvent::MouseMove, QPointF(f.cellCentre(3, 2)), QPointF(), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.table->viewport(), &move);
    QTest::mouseRelease(f.table->viewport(), Qt::LeftButton, {}, f.cellCentre(3, 2));
    QCOMPARE(f.rec(1)->U, 4.0f);
    QCOMPARE(f.table->CurrentCol(), 3);
    QCOMPARE(f.table->CurrentRow(), 2);
    TypeKeys(QApplication::focusWidget(), "6");
    f.other->setFocus();
    QCOMPARE(f.rec(2)->I, 6.0f);
    QCOMPARE(f.messages.count(), 0);
  }

  // A click never makes "Призн." or "Вид" the current cell (it acts on the
  // point there); a rejected entry keeps the cell where it is.
  void selection() {
    Fixture f(KindKZ);
    QVERIFY(f.activate());
    f.table->setFocus();
    f.table->SetCurrentCell(2, 3);
    QTest::mouseClick(f.table->viewport(), Qt::LeftButton, {}, f.cellCentre(1, 5));
    QCOMPARE(f.table->CurrentCol(), 2);
    QCOMPARE(f.table->CurrentRow(), 3);
    f.table->SetCurrentCell(8, 3);
    QTest::mouseClick(f.table->viewport(), Qt::LeftButton, {}, f.cellCentre(9, 4));
    QCOMPARE(f.table->CurrentCol(), 8);
    QTest::mouseClick(f.table->viewport(), Qt::LeftButton, {}, f.cellCentre(10, 4));
    QCOMPARE(f.table->CurrentCol(), 10);

    // "1-2" in column 5 of row 3, then a click elsewhere: message, no move.
    f.table->SetCurrentCell(5, 3);
    QTest::keyClicks(f.table, "1");
    QTest::keyClicks(QApplication::focusWidget(), "-2");
    f.rec(3)->R = 4;
    QTest::mouseClick(f.table->viewport(), Qt::LeftButton, {}, f.cellCentre(6, 6));
    QCOMPARE(f.messages.count(), 1);
    QVERIFY(f.messages.texts()[0].startsWith("Неверное значение в ячейке [ 5 , 3 ] !"));
    QCOMPARE(f.table->CurrentCol(), 5);
    QCOMPARE(f.table->CurrentRow(), 3);
    QCOMPARE(f.table->CellText(5, 3), QString());
    QCOMPARE(f.rec(3)->R, 4.0f);
    QVERIFY(f.table->isAncestorOf(QApplication::focusWidget()) ||
            QApplication::focusWidget() == f.table);
  }

  // The keyboard reaches every column but "№", "Призн." and "Вид" included;
  // the cell stays at the edges.
  void arrowKeys_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("toCol");
    QTest::addColumn<int>("toRow");
    QTest::newRow("Left onto Призн.") << 2 << 3 << "Left" << 1 << 3;
    QTest::newRow("Left stops before №") << 1 << 3 << "Left" << 1 << 3;
    QTest::newRow("Right onto Вид") << 8 << 3 << "Right" << 9 << 3;
    QTest::newRow("Right from Вид") << 9 << 3 << "Right" << 10 << 3;
    QTest::newRow("Right stops at the comment") << 10 << 3 << "Right" << 10 << 3;
    QTest::newRow("Home") << 5 << 3 << "Home" << 1 << 3;
    QTest::newRow("End") << 3 << 3 << "End" << 10 << 3;
    QTest::newRow("Up stops at row 1") << 4 << 1 << "Up" << 4 << 1;
    QTest::newRow("Down stops at the last row") << 4 << 10 << "Down" << 4 << 10;
    QTest::newRow("Down on Вид") << 9 << 3 << "Down" << 9 << 4;
  }
  void arrowKeys() {
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, key);
    QFETCH(int, toCol);
    QFETCH(int, toRow);
    Fixture f(KindSZ);
    QVERIFY(f.activate());
    f.table->setFocus();
    f.reference(col, row);
    if (col == 1 || col == 9) QVERIFY(f.table->KeySelectCell(col, row));
    if (col == 1 || col == 9)
      f.table->selectionModel()->setCurrentIndex(f.table->model()->index(row - 1, col),
                                                 QItemSelectionModel::ClearAndSelect);
    QCOMPARE(f.table->CurrentCol(), col);
    const QKeyCombination k = QKeySequence::fromString(key)[0];
    QTest::keyClick(f.table, k.key(), k.keyboardModifiers());
    QCOMPARE(f.table->CurrentCol(), toCol);
    QCOMPARE(f.table->CurrentRow(), toRow);
    QCOMPARE(f.edit.predCol, toCol);
    QCOMPARE(f.edit.predRow, toRow);
  }

  // Keyboard-only entry: a script of typed texts ("type:...") and keys
  // (as QKeySequence names them) from a start cell; afterwards the current
  // cell, the open editor's text ("-" for none, "out" when the focus left
  // the table; "undo" undoes a step), the records and the undo steps
  // made. Record 2 holds I =
  // 1.234 (painted "1.23") and the comment "ab".
  void entryKeys_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("toCol");
    QTest::addColumn<int>("toRow");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QStringList>("expect");  // "row field value", C the comment, e empty
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("messages");
    const QString none = "-";
    QTest::newRow("typed, Right stores and moves")
        << 3 << 3 << "type:5 Right" << 4 << 3 << none << QStringList{"3 I 5"} << 1 << 0;
    QTest::newRow("typed, Left") << 3 << 3 << "type:5 Left" << 2 << 3 << none
                                 << QStringList{"3 I 5"} << 1 << 0;
    QTest::newRow("typed, Up") << 3 << 3 << "type:5 Up" << 3 << 2 << none << QStringList{"3 I 5"}
                               << 1 << 0;
    QTest::newRow("typed, Down") << 3 << 3 << "type:5 Down" << 3 << 4 << none
                                 << QStringList{"3 I 5"} << 1 << 0;
    QTest::newRow("typed, Enter goes down") << 3 << 3 << "type:5,5 Return" << 3 << 4 << none
                                            << QStringList{"3 I 5.5"} << 1 << 0;
    QTest::newRow("typed, keypad Enter") << 3 << 3 << "type:5 Enter" << 3 << 4 << none
                                         << QStringList{"3 I 5"} << 1 << 0;
    QTest::newRow("typed, Shift+Enter goes up") << 3 << 3 << "type:5 Shift+Return" << 3 << 2
                                                << none << QStringList{"3 I 5"} << 1 << 0;
    QTest::newRow("Enter on the last row stays") << 3 << 10 << "type:5 Return" << 3 << 10 << none
                                                 << QStringList{"10 I 5"} << 1 << 0;
    QTest::newRow("Enter after Enter moves on") << 3 << 3 << "type:5 Return Return" << 3 << 5
                                                << none << QStringList{"3 I 5", "4 I e"} << 1 << 0;
    QTest::newRow("a row typed with Tab")
        << 2 << 3 << "type:110 Tab type:2 Tab type:-30 Tab" << 5 << 3 << none
        << QStringList{"3 U 110", "3 I 2", "3 F -30"} << 3 << 0;
    QTest::newRow("typed, Shift+Tab goes left") << 3 << 3 << "type:5 Shift+Tab" << 2 << 3 << none
                                                << QStringList{"3 I 5"} << 1 << 0;
    QTest::newRow("F2, Left and Home move the caret")
        << 3 << 2 << "F2 Left type:7 Home type:2" << 3 << 2 << "21.2374"
        << QStringList{"2 I 1.234"} << 0 << 0;
    QTest::newRow("F2, Enter stores and goes down") << 3 << 2 << "F2 Left type:7 Return" << 3 << 3
                                                    << none << QStringList{"2 I 1.2374"} << 1 << 0;
    QTest::newRow("F2, Up stores and moves") << 3 << 2 << "F2 type:5 Up" << 3 << 1 << none
                                             << QStringList{"2 I 1.2345"} << 1 << 0;
    QTest::newRow("F2 unchanged stores nothing") << 3 << 2 << "F2 Return" << 3 << 3 << none
                                                 << QStringList{"2 I 1.234"} << 0 << 0;
    QTest::newRow("F2 after an undo edits what the record holds")
        << 3 << 3 << "type:5 Return Up undo F2" << 3 << 3 << "" << QStringList{"3 I e"} << 0 << 0;
    QTest::newRow("F2 on an empty cell") << 2 << 2 << "F2 type:3 Return" << 2 << 3 << none
                                         << QStringList{"2 U 3"} << 1 << 0;
    QTest::newRow("comment, typed: Left and Home move the caret")
        << 10 << 2 << "type:cd Left type:x Home type:y" << 10 << 2 << "ycxd"
        << QStringList{"2 C ab"} << 0 << 0;
    QTest::newRow("comment, F2: the text kept, Enter stores")
        << 10 << 2 << "F2 Home type:x Return" << 10 << 3 << none << QStringList{"2 C xab"} << 1 << 0;
    QTest::newRow("comment, Tab leaves the table") << 10 << 3 << "type:z Tab" << 10 << 3 << "out"
                                                   << QStringList{"3 C z"} << 1 << 0;
    QTest::newRow("Tab onto Вид and on") << 8 << 3 << "Tab" << 9 << 3 << none << QStringList{}
                                         << 0 << 0;
    QTest::newRow("Tab from Вид") << 8 << 3 << "Tab Tab" << 10 << 3 << none << QStringList{} << 0
                                  << 0;
    QTest::newRow("Shift+Tab onto Призн., then out")
        << 2 << 3 << "Shift+Tab Shift+Tab" << 1 << 3 << "out" << QStringList{} << 0 << 0;
    QTest::newRow("rejected: the cell and the editor stay")
        << 5 << 3 << "type:1-2 Right" << 5 << 3 << none << QStringList{"3 R e"} << 0 << 1;
    QTest::newRow("a letter opens no entry") << 5 << 3 << "type:x Right" << 6 << 3 << none
                                             << QStringList{"3 R e"} << 0 << 0;
  }
  void entryKeys() {
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, script);
    QFETCH(int, toCol);
    QFETCH(int, toRow);
    QFETCH(QString, editor);
    QFETCH(QStringList, expect);
    QFETCH(int, steps);
    QFETCH(int, messages);
    Fixture f(KindSZ);
    QVERIFY(f.activate());
    f.rec(2)->I = 1.234f;
    f.rec(2)->Comment = "ab";
    f.table->Repaint();
    QCOMPARE(f.painted(3, 2), QString("1.23"));
    f.table->setFocus();
    f.reference(col, row);
    const int before = Edit::Of(f.model).Stack().index();
    for (const QString& step : script.split(' ')) {
      QWidget* w = QApplication::focusWidget();
      QVERIFY(w == f.table || f.table->isAncestorOf(w));
      if (step == "undo") {
        Edit::Of(f.model).Undo();
      } else if (step.startsWith("type:")) {
        // Each key to the focus widget: the first opens the editor.
        for (const QChar c : step.mid(5)) TypeKeys(QApplication::focusWidget(), QString(c));
      } else {
        const QKeyCombination k = QKeySequence::fromString(step)[0];
        QVERIFY2(k.key() != Qt::Key_unknown, qPrintable(step));
        QTest::keyClick(w, k.key(), k.keyboardModifiers());
      }
    }
    QWidget* focus = QApplication::focusWidget();
    auto* le = qobject_cast<QLineEdit*>(focus);
    if (editor == "out") {
      QCOMPARE(focus, static_cast<QWidget*>(f.other));
    } else if (editor == "-") {
      QCOMPARE(focus, static_cast<QWidget*>(f.table));
    } else {
      QVERIFY(le && f.table->isAncestorOf(le));
      QCOMPARE(le->text(), editor);
    }
    QCOMPARE(f.table->CurrentCol(), toCol);
    QCOMPARE(f.table->CurrentRow(), toRow);
    for (const QString& e : expect) {
      const QStringList p = e.split(' ');
      TZamer* z = f.rec(p[0].toInt());
      if (p[1] == "C")
        QCOMPARE(z->Comment, e.section(' ', 2));
      else if (p[2] == "e")
        QVERIFY2(IsEmptyValue(*FieldByName(z, KindSZ, p[1])), qPrintable(e));
      else
        QCOMPARE(*FieldByName(z, KindSZ, p[1]), p[2].toFloat());
    }
    QCOMPARE(Edit::Of(f.model).Stack().index() - before, steps);
    QCOMPARE(f.messages.count(), messages);
  }

  // Space and Enter on "Призн." and "Вид" do what the mouse does there,
  // through the same edit layer: one undo step each.
  void serviceKeys() {
    Fixture f(KindSZ);
    QVERIFY(f.activate());
    QList<QList<int>> calls;
    f.table->SetMarkerDialog([&](int flag, int index, int page) {
      calls << QList<int>{flag, index, page};
      return int(GraphPrimCancel);
    });
    f.table->setFocus();
    f.reference(2, 3);
    QTest::keyClick(f.table, Qt::Key_Left);
    QCOMPARE(f.table->CurrentCol(), 1);
    QUndoStack& stack = Edit::Of(f.model).Stack();
    QStringList labels;
    for (int i = 0; i < 3; ++i) {
      QTest::keyClick(f.table, Qt::Key_Space);
      labels << f.painted(1, 3);
    }
    QCOMPARE(labels, (QStringList{"Rсз,Xсз", "Zсз,Fсз", "Самоз."}));
    QCOMPARE(f.rec(3)->Priznak, std::uint8_t(1));
    QCOMPARE(stack.count(), 3);
    QTest::keyClick(f.table, Qt::Key_Space, Qt::ShiftModifier);
    QCOMPARE(f.rec(3)->Enabled, std::uint8_t(0));
    QCOMPARE(f.rec(3)->Shown, std::uint8_t(0));
    QCOMPARE(stack.count(), 4);
    Edit::Of(f.model).Undo();
    QCOMPARE(f.rec(3)->Enabled, std::uint8_t(1));
    Edit::Of(f.model).Undo();
    QCOMPARE(f.rec(3)->Priznak, std::uint8_t(3));
    // Typed characters change nothing there; Enter goes down.
    TypeKeys(f.table, "5x");
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.table));
    QCOMPARE(f.rec(3)->Priznak, std::uint8_t(3));
    QTest::keyClick(f.table, Qt::Key_Return);
    QCOMPARE(f.table->CurrentCol(), 1);
    QCOMPARE(f.table->CurrentRow(), 4);
    QCOMPARE(f.rec(4)->Priznak, std::uint8_t(1));

    // "Вид": Enter and Space open the marker's dialog, the cell stays.
    f.reference(8, 3);
    QTest::keyClick(f.table, Qt::Key_Right);
    QCOMPARE(f.table->CurrentCol(), 9);
    QTest::keyClick(f.table, Qt::Key_Return);
    QTest::keyClick(f.table, Qt::Key_Space);
    QTest::keyClick(f.table, Qt::Key_Enter, Qt::KeypadModifier);
    const QList<int> point{0, 2, KindSZ};
    QCOMPARE(calls, (QList<QList<int>>{point, point, point}));
    QCOMPARE(f.table->CurrentCol(), 9);
    QCOMPARE(f.table->CurrentRow(), 3);
    QCOMPARE(f.messages.count(), 0);
  }

  // The current "Призн." or "Вид" cell is framed, so the keyboard's place
  // shows on their own colours.
  void serviceFocusFrame_data() {
    QTest::addColumn<int>("col");
    QTest::newRow("Призн.") << 1;
    QTest::newRow("Вид") << 9;
  }
  void serviceFocusFrame() {
    QFETCH(int, col);
    Fixture f(KindSZ);
    QVERIFY(f.activate());
    f.table->setFocus();
    f.reference(col == 1 ? 2 : 8, 3);
    auto pixel = [&](int row) {
      const QImage img = f.table->viewport()->grab().toImage();
      const QRect r = f.table->visualRect(f.table->model()->index(row - 1, col));
      return img.pixelColor(r.left() + 1, r.center().y());
    };
    const QColor plain = pixel(3);
    QTest::keyClick(f.table, col == 1 ? Qt::Key_Left : Qt::Key_Right);
    QCOMPARE(f.table->CurrentCol(), col);
    QCOMPARE(pixel(3), QColor(0, 0, 128));
    QCOMPARE(pixel(4), plain);
    if (qEnvironmentVariableIsSet("MOVAREX_SHOTS_DIR"))
      f.host.grab().save(qEnvironmentVariable("MOVAREX_SHOTS_DIR") +
                         QStringLiteral("/table-focus-%1.png").arg(col));
  }

  // The clipboard keys on a chosen cell, its editor not open: the paste
  // replaces the cell text when it is a number of the column as a whole and
  // is stored on leaving; anything else is refused with the message of a
  // typed value; Ctrl+C copies the cell text.
  void clipboardOnChosenCell_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("shiftInsert");
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("message");
    QTest::newRow("Ctrl+V, decimal comma") << 3 << false << "2,5" << "2.5" << "";
    QTest::newRow("Ctrl+V, exponent") << 3 << false << "1.5e3" << "1.5e3" << "";
    QTest::newRow("Ctrl+V, a unit") << 3 << false << "2,5x" << "9"
                                    << CellFaultText(3, 2, "2,5x", PasteFault::NotANumber);
    QTest::newRow("Shift+Insert, negative") << 2 << true << "-40" << "9"
                                            << CellFaultText(2, 2, "-40", PasteFault::Negative);
    QTest::newRow("Ctrl+V, comment") << 10 << false << "a,b" << "a,b" << "";
  }
  void clipboardOnChosenCell() {
    QFETCH(int, col);
    QFETCH(bool, shiftInsert);
    QFETCH(QString, clip);
    QFETCH(QString, cell);
    QFETCH(QString, message);
    Fixture f(KindSZ);
    QVERIFY(f.activate());
    QVERIFY(f.enter(col, 2, "9"));
    f.model.FlagModified = false;
    QApplication::clipboard()->setText(clip);
    f.table->setFocus();
    f.table->SetCurrentCell(col, 2);
    if (shiftInsert)
      QTest::keyClick(f.table, Qt::Key_Insert, Qt::ShiftModifier);
    else
      QTest::keySequence(f.table, QKeySequence::Paste);
    QCOMPARE(f.table->CellText(col, 2), cell);
    QCOMPARE(f.messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    f.other->setFocus();
    QCOMPARE(f.table->CellText(col, 2), cell);
    QCOMPARE(f.model.FlagModified, message.isEmpty());

    f.table->setFocus();
    f.table->SetCurrentCell(col, 2);
    QApplication::clipboard()->clear();
    QTest::keySequence(f.table, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), cell);
  }

  void priznakClicks() {
    Fixture f(KindSZ);
    QVERIFY(f.activate());
    QStringList labels;
    for (int i = 0; i < 3; ++i) {
      QTest::mouseClick(f.table->viewport(), i == 1 ? Qt::MiddleButton : Qt::LeftButton, {},
                        f.cellCentre(1, 2));
      labels << f.painted(1, 2);
    }
    QCOMPARE(labels, (QStringList{"Rсз,Xсз", "Zсз,Fсз", "Самоз."}));
    QCOMPARE(f.rec(2)->Priznak, std::uint8_t(1));
    QVERIFY(f.model.FlagModified);

    auto pixel = [&] {
      const QImage img = f.table->viewport()->grab().toImage();
      const QRect r = f.table->visualRect(f.table->model()->index(1, 1));
      return img.pixelColor(r.right() - 2, r.bottom() - 2);
    };
    QCOMPARE(pixel(), QColor(0, 128, 0));
    QTest::mouseClick(f.table->viewport(), Qt::RightButton, {}, f.cellCentre(1, 2));
    QCOMPARE(f.rec(2)->Enabled, std::uint8_t(0));
    QCOMPARE(f.rec(2)->Shown, std::uint8_t(0));
    QCOMPARE(pixel(), QColor(255, 0, 0));
    QTest::mouseClick(f.table->viewport(), Qt::RightButton, {}, f.cellCentre(1, 2));
    QCOMPARE(f.rec(2)->Enabled, std::uint8_t(1));
    QCOMPARE(f.rec(2)->Shown, std::uint8_t(1));

    // A Priznak outside 1..3 after the step is reported and keeps its label.
    f.rec(3)->Priznak = 5;
    f.rec(3)->PriznakText = "old";
    QTest::mouseClick(f.table->viewport(), Qt::LeftButton, {}, f.cellCentre(1, 3));
    QCOMPARE(f.messages.texts(), QStringList{"Неизвестное значение Priznak"});
    QCOMPARE(f.rec(3)->PriznakText, QString("old"));
  }

  // "Вид" opens the style dialog for the point in mode 0 and shows the
  // marker in the record's colour.
  void markerColumn() {
    Fixture f(KindAhK);
    QVERIFY(f.activate());
    QList<QList<int>> calls;
    f.table->SetMarkerDialog([&](int flag, int index, int page) {
      calls << QList<int>{flag, index, page};
      f.rec(index + 1)->MarkerColor = 0x0000FF;
      return int(GraphPrimYes);
    });
    QTest::mouseClick(f.table->viewport(), Qt::LeftButton, {}, f.cellCentre(10, 4));
    QCOMPARE(calls, (QList<QList<int>>{{0, 3, KindAhK}}));
    QVERIFY(f.table->CurrentCol() != 10);
    const QImage img = f.table->viewport()->grab().toImage();
    const QRect r = f.table->visualRect(f.table->model()->index(3, 10));
    QCOMPARE(img.pixelColor(r.topLeft() + QPoint(1, 1)), QColor(Qt::white));
    QCOMPARE(img.pixelColor(r.left() + qRound(r.width() / 2.0), r.top() + qRound(r.height() / 2.0)),
             QColor(255, 0, 0));
  }

  // Without a replacement the click opens the real style dialog, modal, for
  // one point; cancelling it changes nothing.
  void markerStyleDialog() {
    Fixture f(KindCh);
    f.table->SetMarkerDialog(nullptr);
    QVERIFY(f.activate());
    const TZamer before = *f.rec(2);
    int flag = -1;
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<TFGraphPrim*>(QApplication::activeModalWidget());
      if (!d) return;
      flag = d->FlagGraphPrim();
      d->reject();
    });
    QTest::mouseClick(f.table->viewport(), Qt::LeftButton, {}, f.cellCentre(9, 2));
    QCOMPARE(flag, 0);
    QCOMPARE(f.rec(2)->MarkerKind, before.MarkerKind);
    QCOMPARE(f.rec(2)->MarkerColor, before.MarkerColor);
    QVERIFY(!f.model.FlagModified);
  }

  // The load form: labels of form-1 records follow, others stay, the HV
  // current shows in column 3, and a cleared reference commits nothing.
  void loadForm() {
    Fixture f(KindNagrATG);
    f.rec(2)->Priznak = PriznakRX;
    f.rec(2)->PriznakText = "Rн,Xн";
    f.rec(3)->Priznak = PriznakZF;
    f.rec(3)->PriznakText = "Zн,Fн";
    f.rec(1)->I = 0.5f;
    f.atg(1)->P = 80;
    f.table->SetCellText(3, 1, "80.00");
    f.reference(3, 1);
    f.model.Zameri.FlagNagrVid = NagrVidUIF;
    f.table->LoadFormChanged();
    QCOMPARE(f.painted(1, 1), QString("U,I,F"));
    QCOMPARE(f.painted(1, 2), QString("Rн,Xн"));
    QCOMPARE(f.painted(1, 3), QString("Zн,Fн"));
    QCOMPARE(f.headers().at(3), QString("Iв,кА"));
    QCOMPARE(f.painted(3, 1), QString("0.50"));
    QCOMPARE(f.table->CellText(3, 1), QString());
    QVERIFY(f.table->GridSelectCell(2, 1));
    QCOMPARE(f.rec(1)->I, 0.5f);
    QCOMPARE(f.atg(1)->P, 80.0f);
  }

  // 11 -> 14 -> 11 columns keeps the record fields; the comment reference
  // moves from 13 to 10.
  void sides() {
    Fixture f(KindNagrATG, NagrVidUPQ, StoronaHigh, TTMediumLead, TNHighBus);
    f.atg(1)->Fv = 30;
    f.rec(1)->U = 110;
    f.model.Zameri.FlagStorona = StoronaBoth;
    f.table->ToBothSides();
    QCOMPARE(f.table->ColCount(), 14);
    QCOMPARE(f.model.Zameri.FlagSum, std::uint8_t(63));
    QCOMPARE(f.painted(3, 1), QString("30.00"));
    QVERIFY(f.enter(13, 1, "both"));
    QCOMPARE(f.rec(1)->Comment, QString("both"));
    f.table->SetCellText(9, 1, "1");

    f.model.Zameri.FlagStorona = StoronaHigh;
    f.table->ShrinkAtgTable();
    QCOMPARE(f.table->ColCount(), 11);
    QCOMPARE(f.edit.predCol, 10);
    QCOMPARE(f.model.Zameri.FlagSum, std::uint8_t(43));
    QCOMPARE(f.table->CellText(9, 1), QString());
    QCOMPARE(f.painted(2, 1), QString("110.00"));
    QCOMPARE(f.painted(10, 1), QString("both"));
    QVERIFY(f.table->CommitPending());
    QCOMPARE(f.rec(1)->Comment, QString("both"));

    f.model.Zameri.FlagStorona = StoronaBoth;
    f.table->ToBothSides();
    QCOMPARE(f.atg(1)->Fv, 30.0f);
    QCOMPARE(f.painted(3, 1), QString("30.00"));
  }

  // Every header and every "Призн." label fits its column (text drawn 4
  // pixels in), whatever the width of the font's "M".
  void captionsFit_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("storona");
    for (int page = 0; page < ZamerKindCount; ++page)
      QTest::addRow("%s", qPrintable(ZamerTableName(page))) << page << int(StoronaHigh);
    QTest::newRow("both sides") << int(KindNagrATG) << int(StoronaBoth);
  }
  void captionsFit() {
    QFETCH(int, page);
    QFETCH(int, storona);
    Fixture f(page, NagrVidUPQ, std::uint8_t(storona), TTMediumLead, TNHighBus);
    f.table->SetColumnWidths();
    const QFontMetrics fm = f.table->fontMetrics();
    for (int c = 0; c < f.table->ColCount(); ++c) {
      const QString h = f.headers().at(c);
      QVERIFY2(f.table->columnWidth(c) >= fm.horizontalAdvance(h) + 4, qPrintable(h));
    }
    for (std::uint8_t p = 1; p <= 3; ++p)
      for (std::uint8_t form : {NagrVidUPQ, NagrVidUIF}) {
        const QString label = PriznakLabel(page, p, form);
        QVERIFY2(f.table->columnWidth(1) >= fm.horizontalAdvance(label) + 4, qPrintable(label));
      }
  }

  // Six-digit results and long inputs fit their columns after the records
  // change; a comment wider than its column shows whole in its tooltip.
  void numbersFit_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<float>("value");
    QTest::newRow("R six digits negative") << 5 << -137852.0f;
    QTest::newRow("X six digits negative") << 6 << -999999.0f;
  }
  void numbersFit() {
    QFETCH(int, col);
    QFETCH(float, value);
    Fixture f(KindKZ);
    QVERIFY(f.activate());
    float* field = FieldByName(f.rec(2), KindKZ, col == 5 ? "R" : "X");
    *field = value;
    f.table->Repaint();
    QCoreApplication::processEvents();
    const QString shown = f.painted(col, 2);
    QVERIFY(!shown.isEmpty());
    QVERIFY2(f.table->columnWidth(col) >= f.table->fontMetrics().horizontalAdvance(shown) + 4,
             qPrintable(shown));
    if (const QByteArray dir = qgetenv("MOVAREX_SHOTS_DIR"); !dir.isEmpty())
      f.host.grab().save(QString::fromLocal8Bit(dir) + "/table_fit_" + QString::number(col) + ".png");
  }
  // The kept texts of quantity cells: each value's text as FormatCellValue
  // makes it, the first time and again from the cache, for values whose
  // texts differ only by the bits (0 and -0), the empty value and values
  // rounded to the same text; a cell whose value changes shows the new text
  // and, changed back, the old one; a cache emptied at its limit still
  // answers right.
  void cellTextCache_data() {
    QTest::addColumn<float>("a");
    QTest::addColumn<float>("b");
    QTest::newRow("zero and minus zero") << 0.0f << -0.0f;
    QTest::newRow("empty and a number") << EmptyValue << 1.5f;
    QTest::newRow("same text, other bits") << 2.004f << 2.001f;
    QTest::newRow("six digits") << -137852.0f << 999999.0f;
    QTest::newRow("fraction rounding") << 721.5046f << 0.125f;
    QTest::newRow("huge") << 3.0e20f << -1.0e-20f;
  }
  void cellTextCache() {
    QFETCH(float, a);
    QFETCH(float, b);
    CellTextCache cache;
    for (int round = 0; round < 2; ++round) {
      QCOMPARE(cache.Text(a), FormatCellValue(a));
      QCOMPARE(cache.Text(b), FormatCellValue(b));
    }
    Fixture f(KindKZ);
    float* u = FieldByName(f.rec(2), KindKZ, "U");
    for (float v : {a, b, a}) {
      *u = v;
      f.table->RepaintRows(2, 2);
      QCOMPARE(f.painted(2, 2), FormatCellValue(v));
    }
    for (int i = 0; i < CellTextCache::kLimit + 10; ++i) cache.Text(float(i) + 0.25f);
    QVERIFY(cache.Size() <= CellTextCache::kLimit);
    QCOMPARE(cache.Text(a), FormatCellValue(a));
    QCOMPARE(cache.Text(float(CellTextCache::kLimit - 1) + 0.25f), FormatCellValue(float(CellTextCache::kLimit - 1) + 0.25f));
  }
  void longCommentTooltip() {
    Fixture f(KindKZ);
    QVERIFY(f.activate());
    const QString comment = QString(80, QChar('x')) + QStringLiteral(" конец");
    f.rec(1)->Comment = comment;
    f.table->Repaint();
    QCoreApplication::processEvents();
    const QRect r = f.table->visualRect(f.table->model()->index(0, 10));
    QVERIFY(f.table->fontMetrics().horizontalAdvance(comment) > r.width());
    QHelpEvent help(QEvent::ToolTip, r.center(), f.table->viewport()->mapToGlobal(r.center()));
    QCoreApplication::sendEvent(f.table->viewport(), &help);
    QTRY_COMPARE(QToolTip::text(), comment);
    QToolTip::hideText();
  }

  // A block from a spreadsheet pasted at the current cell: to the right
  // (over "Вид") and down, rows added as needed, each value by its column's
  // rule, one undo step; one bad value refuses it all with one message.
  void blockPaste_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("padTo");  // records before the paste, 0 as made
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QStringList>("expect");  // "row field value" after the paste
    QTest::addColumn<int>("count");           // records after the paste
    QTest::addColumn<QString>("message");
    QTest::newRow("LF, decimal comma")
        << 2 << 1 << 0 << "1,5\t2\n3\t4,25\n" << QStringList{"1 U 1.5", "1 I 2", "2 U 3", "2 I 4.25"}
        << 10 << "";
    QTest::newRow("CRLF, point, over Вид into the comment")
        << 8 << 2 << 0 << QStringLiteral("45\tпервый\r\n-30.5\t\"a\tb\"\r\n")
        << QStringList{"2 Fz 45", "2 C первый", "3 Fz -30.5", "3 C a\tb"} << 10 << "";
    QTest::newRow("exponent, angle brought into range, blank cell empties")
        << 4 << 1 << 0 << "1.5e2\t\n190\t-2E1\n" << QStringList{"1 F 150", "1 R e", "2 F -170", "2 R -20"}
        << 10 << "";
    QTest::newRow("rows added") << 5 << 9 << 0 << "1\n2\n3\n4"
                                << QStringList{"9 R 1", "12 R 4"} << 12 << "";
    QTest::newRow("up to the limit") << 2 << 998 << 998 << "1\n2" << QStringList{"999 U 2"} << 999
                                     << "";
    QTest::newRow("bad value names its cell")
        << 2 << 1 << 0 << "1\t2\n3\tx\n" << QStringList{"1 U e", "2 U e"} << 10
        << CellFaultText(3, 2, "x", PasteFault::NotANumber);
    QTest::newRow("negative in a non-negative column")
        << 6 << 3 << 0 << "-1\t-5\n" << QStringList{"3 X e"} << 10
        << CellFaultText(7, 3, "-5", PasteFault::Negative);
    QTest::newRow("too wide") << 8 << 1 << 0 << "1\tx\ty\n" << QStringList{"1 Fz e"} << 10
                              << QStringLiteral("Вставляемый блок не помещается в таблицу: в нём 3 "
                                                "столбцов, а от ячейки [ 8 , 1 ] вправо их 2.");
    QTest::newRow("past the limit") << 2 << 998 << 998 << "1\n2\n3" << QStringList{"998 U e"}
                                    << 998
                                    << QStringLiteral("Вставка не выполнена: Замеров в списке стало "
                                                      "бы больше 999.");
  }
  void blockPaste() {
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(int, padTo);
    QFETCH(QString, clip);
    QFETCH(QStringList, expect);
    QFETCH(int, count);
    QFETCH(QString, message);
    Fixture f(KindKZ);
    QVERIFY(f.activate());
    if (padTo > 0) {
      Edit::SetRecordCount(f.model, KindKZ, std::size_t(padTo));
      f.table->SyncRows();
    }
    const int steps = Edit::Of(f.model).Stack().count();
    const std::size_t before = f.model.Zameri.Count(KindKZ);
    f.table->setFocus();
    f.table->SetCurrentCell(col, row);
    QApplication::clipboard()->setText(clip);
    QTest::keySequence(f.table, QKeySequence::Paste);
    QCOMPARE(f.messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(int(f.model.Zameri.Count(KindKZ)), count);
    QCOMPARE(f.table->RowCount(), count + 1);
    for (const QString& e : expect) {
      const QStringList p = e.split(' ');
      TZamer* z = f.rec(p[0].toInt());
      QVERIFY2(z, qPrintable(e));
      if (p[1] == "C") {
        QCOMPARE(z->Comment, e.section(' ', 2));
      } else if (p[2] == "e") {
        QVERIFY2(IsEmptyValue(*FieldByName(z, KindKZ, p[1])), qPrintable(e));
      } else {
        QCOMPARE(*FieldByName(z, KindKZ, p[1]), p[2].toFloat());
      }
    }
    QCOMPARE(Edit::Of(f.model).Stack().count(), steps + (message.isEmpty() ? 1 : 0));
    if (!message.isEmpty()) return;
    // One undo gives the list back as it was.
    Edit::Of(f.model).Undo();
    QCOMPARE(f.model.Zameri.Count(KindKZ), before);
    const QStringList first = expect.front().split(' ');
    if (first[1] != "C" && std::size_t(first[0].toInt()) <= before)
      QVERIFY(IsEmptyValue(*FieldByName(f.rec(first[0].toInt()), KindKZ, first[1])));
  }

  // Ctrl+A and Ctrl+C: the whole table as a tab-separated block with the
  // header row, the numbers as shown; a copied block pasted elsewhere gives
  // the same values (its header row skipped).
  void copyBlock() {
    Fixture f(KindKZ);
    QVERIFY(f.activate());
    f.rec(1)->U = 110.0f;
    f.rec(1)->R = -137852.0f;
    f.rec(1)->Comment = QStringLiteral("a\tb");
    f.rec(2)->I = 0.25f;
    f.table->Repaint();
    f.table->setFocus();
    f.table->SetCurrentCell(2, 1);
    QTest::keySequence(f.table, QKeySequence::SelectAll);
    QApplication::clipboard()->clear();
    QTest::keySequence(f.table, QKeySequence::Copy);
    const QStringList lines = QApplication::clipboard()->text().split('\n');
    QCOMPARE(lines.size(), 1 + 10 + 1);  // header, ten rows, the final line end
    QCOMPARE(lines[0], QStringLiteral("Uр,кВ\tIр,кА\tFр,град\tRзам,Ом\tXзам,Ом\tZзам,Ом\tFзам,"
                                      "град\tКомментарий"));
    QCOMPARE(lines[1], QStringLiteral("110.00\t\t\t-137852.00\t\t\t\t\"a\tb\""));
    QCOMPARE(lines[2], QStringLiteral("\t0.25\t\t\t\t\t\t"));

    // The block pasted at row 5 gives the same records there.
    f.table->SetCurrentCell(2, 5);
    QTest::keySequence(f.table, QKeySequence::Paste);
    QCOMPARE(f.messages.texts(), QStringList());
    QCOMPARE(int(f.model.Zameri.Count(KindKZ)), 14);
    QCOMPARE(f.rec(5)->U, 110.0f);
    QCOMPARE(f.rec(5)->R, -137852.0f);
    QCOMPARE(f.rec(5)->Comment, QStringLiteral("a\tb"));
    QCOMPARE(f.rec(6)->I, 0.25f);
  }

  // Ctrl++ puts a row in above the current one, Ctrl+- takes the selected
  // rows out; each is one undo step, and the numbers follow the rows.
  void insertAndDeleteRows() {
    Fixture f(KindKZ);
    QVERIFY(f.activate());
    auto values = [&] {
      QList<float> l;
      for (std::size_t i = 0; i < f.model.Zameri.Count(KindKZ); ++i)
        l << (IsEmptyValue(f.model.Zameri.At(KindKZ, i)->U) ? 0.0f : f.model.Zameri.At(KindKZ, i)->U);
      return l;
    };
    for (int row = 1; row <= 10; ++row) f.rec(row)->U = float(row);
    QUndoStack& stack = Edit::Of(f.model).Stack();
    f.table->setFocus();
    f.table->SetCurrentCell(3, 3);
    QTest::keyClick(f.table, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(values(), (QList<float>{1, 2, 0, 3, 4, 5, 6, 7, 8, 9, 10}));
    QCOMPARE(f.table->RowCount(), 12);
    QCOMPARE(f.painted(0, 11), QStringLiteral("11"));
    QCOMPARE(f.table->CurrentRow(), 3);
    QCOMPARE(stack.count(), 1);

    // Rows 2 to 4 selected (a click, then Shift with a click).
    QTest::mouseClick(f.table->viewport(), Qt::LeftButton, {}, f.cellCentre(3, 2));
    QTest::mouseClick(f.table->viewport(), Qt::LeftButton, Qt::ShiftModifier, f.cellCentre(4, 4));
    QTest::keyClick(f.table, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(values(), (QList<float>{1, 4, 5, 6, 7, 8, 9, 10}));
    QCOMPARE(f.table->RowCount(), 9);
    QCOMPARE(stack.count(), 2);
    Edit::Of(f.model).Undo();
    QCOMPARE(values(), (QList<float>{1, 2, 0, 3, 4, 5, 6, 7, 8, 9, 10}));
    Edit::Of(f.model).Undo();
    QCOMPARE(values(), (QList<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    Edit::Of(f.model).Redo();
    Edit::Of(f.model).Redo();
    QCOMPARE(values(), (QList<float>{1, 4, 5, 6, 7, 8, 9, 10}));
    QCOMPARE(f.messages.count(), 0);

    // Every row selected: refused, nothing changes.
    f.table->SyncRows();
    f.table->SetCurrentCell(2, 1);
    QTest::keySequence(f.table, QKeySequence::SelectAll);
    QTest::keyClick(f.table, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(f.messages.count(), 1);
    QCOMPARE(values().size(), 8);
    // A list at its limit takes no new row.
    f.messages.clear();
    Edit::SetRecordCount(f.model, KindKZ, std::size_t(MaxRecordsPerList));
    f.table->SyncRows();
    f.table->SetCurrentCell(2, 1);
    QTest::keyClick(f.table, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(f.messages.count(), 1);
    QCOMPARE(int(f.model.Zameri.Count(KindKZ)), MaxRecordsPerList);
  }

  // The current cell survives the switch from 14 to 11 columns: column 9
  // goes to 6, a column the narrow layout lacks to its comment column.
  void currentCellAfterShrink_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("Uс") << 4 << 4;
    QTest::newRow("Xн") << 9 << 6;
    QTest::newRow("Fн") << 11 << 10;
    QTest::newRow("comment") << 13 << 10;
  }
  void currentCellAfterShrink() {
    QFETCH(int, before);
    QFETCH(int, after);
    Fixture f(KindNagrATG, NagrVidUPQ, StoronaBoth, TTMediumLead, TNHighBus);
    QCOMPARE(f.table->ColCount(), 14);
    f.reference(before, 3);
    f.model.Zameri.FlagStorona = StoronaHigh;
    f.table->ShrinkAtgTable();
    QCOMPARE(f.table->CurrentCol(), after);
    QCOMPARE(f.table->CurrentRow(), 3);
  }

  // Rows are records + 1 after the list changed; a reference past the list after
  // records were freed writes nothing.
  void rowsFollowList() {
    Fixture f(KindKZ);
    QCOMPARE(f.table->RowCount(), 11);
    f.model.Zameri.AppendNew(KindKZ);
    f.model.Zameri.AppendNew(KindKZ);
    f.model.Zameri.At(KindKZ, 11)->Comment = "12th";
    f.table->SyncRows();
    QCOMPARE(f.table->RowCount(), 13);
    QCOMPARE(f.table->model()->rowCount(), 12);
    QCOMPARE(f.painted(10, 12), QString("12th"));
    QCOMPARE(f.painted(0, 12), QString("12"));

    f.reference(2, 12);
    f.type("5");
    for (int i = 0; i < 8; ++i) f.model.Zameri.RemoveLast(KindKZ);
    f.table->SyncRows();
    QCOMPARE(f.table->RowCount(), 5);
    QVERIFY(f.table->CommitPending());
    QCOMPARE(f.model.Zameri.Count(KindKZ), std::size_t(4));
    f.table->SetCellText(2, 12, "x");
    QCOMPARE(f.table->CellText(2, 12), QString());
  }

  // A pending entry is committed into its own table when another table takes
  // the reference, never into the other table's cell.
  void sharedReference() {
    Model model;
    DiagramSettings settings;
    MessageRecorder messages;
    ScriptedDialogs dialogs;
    ZamerEditState edit;
    model.FlagAT = FlagATVL;
    model.Zameri.CreateLists(FlagATVL);
    TZamerTable kz(KindKZ, model, settings, messages, dialogs, edit);
    TZamerTable ch(KindCh, model, settings, messages, dialogs, edit);
    auto typeInto = [](TZamerTable& t, int col, int row, const QString& text) {
      t.model()->setData(t.model()->index(row - 1, col), text, Qt::EditRole);
    };
    kz.SetCurrentCell(2, 1);
    typeInto(kz, 2, 1, "7");  // pending in the detuning table
    ch.SetCellText(2, 1, "9");
    QVERIFY(ch.CommitPending());
    QVERIFY(IsEmptyValue(model.Zameri.At(KindCh, 0)->U));
    QVERIFY(ch.GridSelectCell(3, 1));
    QCOMPARE(model.Zameri.At(KindKZ, 0)->U, 7.0f);
    QVERIFY(IsEmptyValue(model.Zameri.At(KindCh, 0)->U));
    QCOMPARE(edit.predTable, &ch);

    // A rejected entry of the other table keeps the reference there.
    kz.SetCurrentCell(2, 2);
    typeInto(kz, 2, 2, "-1");
    QVERIFY(!ch.GridSelectCell(2, 1));
    QCOMPARE(messages.count(), 1);
    QCOMPARE(edit.predTable, &kz);
    QCOMPARE(kz.CellText(2, 2), QString());
    QVERIFY(IsEmptyValue(model.Zameri.At(KindCh, 0)->U));
  }

  // The focus going straight from one table into another commits the
  // entry of the first into its own record, whichever table hears of the
  // change first.
  void focusBetweenTables() {
    Fixture f(KindSZ);
    auto* second = new TZamerTable(KindCh, f.model, f.settings, f.messages, f.dialogs, f.edit,
                                   &f.host);
    f.host.layout()->addWidget(second);
    QVERIFY(f.activate());
    second->SetCurrentCell(2, 1);
    f.table->setFocus();
    f.table->SetCurrentCell(2, 1);
    QTest::keyClicks(f.table, "6");
    second->setFocus();
    QCOMPARE(f.rec(1)->U, 6.0f);
    QVERIFY(IsEmptyValue(f.model.Zameri.At(KindCh, 0)->U));
    QCOMPARE(f.edit.predTable, second);
    QTest::keyClicks(second, "3");
    f.table->setFocus();
    QCOMPARE(f.model.Zameri.At(KindCh, 0)->U, 3.0f);
    QCOMPARE(f.rec(1)->U, 6.0f);
  }

  void columnWidths() {
    Fixture f(KindAhK);
    const int u = f.table->fontMetrics().horizontalAdvance('M') & 0xFF;
    const QList<int> units{3, 5, 7, 7, 7, 7, 7, 7, 7, 7, 4, 10};
    // The unit width, or wider only when the column's caption needs it.
    const QFontMetrics fm = f.table->fontMetrics();
    for (int c = 0; c < f.table->ColCount(); ++c) {
      int need = fm.horizontalAdvance(f.headers().at(c)) + 12;
      if (c == 1)
        for (std::uint8_t p = 1; p <= 3; ++p)
          need = std::max(need, fm.horizontalAdvance(PriznakLabel(KindAhK, p, NagrVidUPQ)) + 8);
      const int w = f.table->columnWidth(c);
      if (need <= units[c] * u)
        QCOMPARE(w, units[c] * u);
      else
        QVERIFY(w > units[c] * u && w <= need);
    }
  }
};

QTEST_MAIN(TestZamerTable)
#include "test_zamertable.moc"
