#pragma once
// "О программе": the About box every main window opens modally.

#include <QDialog>
#include <QString>

// The program's version, as the About box and "--version" show it.
inline QString ProgramVersion() { return QStringLiteral("2.1"); }

class QFrame;
class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  QFrame* Panel() const { return panel_; }
  QPushButton* OKButton() const { return ok_; }

 private:
  QFrame* panel_;
  QPushButton* ok_;
};
