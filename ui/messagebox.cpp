/*
 * Asks the user a question in a modal box and returns the code of the button that answered it. The
 * wanted buttons come as bits in one integer; show() creates a push button for each known bit,
 * remembers which code it stands for, and after the box closes looks the clicked button up in that
 * list.
 */
#include "ui/messagebox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <utility>
#include <vector>

QString QtMessages::DisplayText(const QString& text) {
  QString t = text;
  // The pair goes first; otherwise its two characters would become two line breaks.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QChar(13), QChar(10));
  return t;
}

QString QtMessages::Title() { return QStringLiteral("Ламирон"); }

MsgButton QtMessages::show(MsgKind kind, const QString& text, int buttons) {
  QMessageBox::Icon icon = QMessageBox::Information;
  switch (kind) {
    case MsgKind::Error: icon = QMessageBox::Critical; break;
    case MsgKind::Warning: icon = QMessageBox::Warning; break;
    case MsgKind::Information: icon = QMessageBox::Information; break;
    case MsgKind::Confirmation: icon = QMessageBox::Question; break;
  }
  QWidget* parent = QApplication::activeWindow();
  // The fallback pointer turns null when its widget is destroyed, and the box then has no parent.
  if (!parent) parent = fallbackParent_;
  QMessageBox box(icon, Title(), DisplayText(text),
                  QMessageBox::NoButton, parent);
  // Text that looks like markup, such as a "<" in a file name, is shown literally.
  box.setTextFormat(Qt::PlainText);

  // At least one button must be made, since made.front() is used below.
  if (buttons == MsgNone) buttons = MsgOk;
  // Buttons in the order the boxes have always shown them, with Russian captions.
  const std::vector<std::pair<MsgButton, std::pair<QMessageBox::ButtonRole, QString>>> order = {
      {MsgYes, {QMessageBox::YesRole, QStringLiteral("Да")}},
      {MsgNo, {QMessageBox::NoRole, QStringLiteral("Нет")}},
      {MsgOk, {QMessageBox::AcceptRole, QStringLiteral("OK")}},
      {MsgAll, {QMessageBox::YesRole, QStringLiteral("Все")}},
      {MsgReadOnly, {QMessageBox::AcceptRole, QStringLiteral("Только чтение")}},
      {MsgCancel, {QMessageBox::RejectRole, QStringLiteral("Отмена")}},
      {MsgDelete, {QMessageBox::DestructiveRole, QStringLiteral("Удалить")}},
  };
  std::vector<std::pair<QPushButton*, MsgButton>> made;
  for (const auto& [code, roleText] : order) {
    if (!(buttons & code)) continue;
    QPushButton* b = box.addButton(roleText.second, roleText.first);
    made.push_back({b, code});
  }
  // Enter picks the first button made: Yes for Yes, No and Cancel.
  box.setDefaultButton(made.front().first);
  // Escape answers Cancel when offered, otherwise No, otherwise OK.
  for (MsgButton esc : {MsgCancel, MsgNo, MsgOk}) {
    bool found = false;
    for (const auto& [b, code] : made)
      if (code == esc) {
        box.setEscapeButton(b);
        found = true;
        break;
      }
    if (found) break;
  }
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  for (const auto& [b, code] : made)
    if (b == clicked) return code;
  // Closed without a button: as Escape.
  if (box.escapeButton())
    for (const auto& [b, code] : made)
      if (b == box.escapeButton()) return code;
  // Reached without a click and without an escape button, as can happen with just Yes and All: the
  // first one, Yes, is the answer.
  return made.front().second;
}
