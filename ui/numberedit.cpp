#include "ui/numberedit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include "edit/edit.h"
#include "model/model.h"

namespace {

// The key filter of one number edit. Every way text gets into the edit goes
// through the same filter: typed keys, Ctrl+V and Shift+Insert, the context
// menu's "Paste", the X11 selection pasted by the middle button, a dropped
// text and a text committed by an input method.
class KeyFilterObject : public QObject {
 public:
  KeyFilterObject(QLineEdit* edit, KeyFilter filter, Model& model, int maxLength,
                  PasteRefusal refused)
      : QObject(edit),
        edit_(edit),
        filter_(filter),
        model_(model),
        maxLength_(maxLength),
        refused_(std::move(refused)) {
    // Cut, undo, redo and deleting change the value as typing does.
    connect(edit, &QLineEdit::textEdited, this, [this] { Edit::MarkModified(model_); });
  }

  KeyFilter filter() const { return filter_; }
  int maxLength() const { return maxLength_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != edit_) return false;
    switch (event->type()) {
      case QEvent::KeyPress: return keyPress(static_cast<QKeyEvent*>(event));
      case QEvent::ContextMenu: return contextMenu(static_cast<QContextMenuEvent*>(event));
      case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection())
          return false;
        edit_->deselect();
        insertPasted(QGuiApplication::clipboard()->text(QClipboard::Selection));
        return true;
      }
      case QEvent::Drop: return drop(static_cast<QDropEvent*>(event));
      case QEvent::InputMethod: {
        auto* im = static_cast<QInputMethodEvent*>(event);
        if (im->commitString().isEmpty()) return false;
        insertFiltered(im->commitString());
        return true;
      }
      default: return false;
    }
  }

 private:
  bool keyPress(QKeyEvent* key) {
    if (key->matches(QKeySequence::Paste) ||
        (key->key() == Qt::Key_Insert && key->modifiers() == Qt::ShiftModifier)) {
      insertPasted(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
      return true;
    }
    switch (key->key()) {
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Escape:
        return false;
      case Qt::Key_Backspace:
        Edit::MarkModified(model_);
        return false;
      default:
        break;
    }
    // Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+Z and the other shortcuts are the edit's
    // own; with Alt as well the key may be AltGr and gives a character.
    const Qt::KeyboardModifiers mods = key->modifiers();
    if ((mods & (Qt::ControlModifier | Qt::MetaModifier)) && !(mods & Qt::AltModifier))
      return false;
    const QString text = key->text();
    // Arrows, Home, Delete and the like: no character to insert.
    if (text.isEmpty() || !text.at(0).isPrint()) return false;
    if (text.size() != 1) {
      insertFiltered(text);
      return true;
    }
    const QChar c = text.at(0);
    const QChar mapped = FilterNumberChar(c, filter_);
    if (mapped.isNull()) return true;
    if (!fitsTyped(mapped)) return true;
    if (mapped != c) {
      // The replacement goes through the edit as a typed ".".
      QKeyEvent point(QEvent::KeyPress, Qt::Key_Period, Qt::NoModifier, QString(mapped));
      QCoreApplication::sendEvent(edit_, &point);
      return true;
    }
    Edit::MarkModified(model_);
    return room() <= 0;  // full: the character is not inserted
  }

  // The standard menu of the edit, its "Paste" going through the filter.
  bool contextMenu(QContextMenuEvent* e) {
    QMenu* menu = edit_->createStandardContextMenu();
    menu->setObjectName(QStringLiteral("EditContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString paste = QLineEdit::tr("&Paste");
    for (QAction* a : menu->actions()) {
      if (a->text().section(QChar('\t'), 0, 0) != paste) continue;
      a->setObjectName(QStringLiteral("edit-paste"));
      disconnect(a, &QAction::triggered, nullptr, nullptr);
      connect(a, &QAction::triggered, this, [this] {
        insertPasted(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
      });
    }
    menu->popup(e->globalPos());
    return true;
  }

  bool drop(QDropEvent* e) {
    if (!e->mimeData()->hasText() || edit_->isReadOnly()) return false;
    // Text moved inside the edit has passed the filter already.
    if (e->source() == edit_) return false;
    edit_->setCursorPosition(edit_->cursorPositionAt(e->position().toPoint()));
    insertPasted(e->mimeData()->text());
    e->acceptProposedAction();
    edit_->setFocus(Qt::MouseFocusReason);
    return true;
  }

  // Characters the edit can still take in place of its selection.
  int room() const {
    const int limit = maxLength_ > 0 ? maxLength_ : edit_->maxLength();
    return limit - static_cast<int>(edit_->text().size() - edit_->selectedText().size());
  }

  // The edit's text with `part` in place of the selection (or at the caret).
  QString withInserted(const QString& part) const {
    QString t = edit_->text();
    if (edit_->hasSelectedText()) {
      const int start = edit_->selectionStart();
      t.replace(start, static_cast<int>(edit_->selectedText().size()), part);
    } else {
      t.insert(edit_->cursorPosition(), part);
    }
    return t;
  }

  // A number takes one decimal point: a second one typed is dropped (a
  // point in the selection is replaced and does not count).
  bool fitsTyped(QChar c) const {
    if (c != QChar('.')) return true;
    QString rest = edit_->text();
    if (edit_->hasSelectedText())
      rest.remove(edit_->selectionStart(), static_cast<int>(edit_->selectedText().size()));
    return !rest.contains(QChar('.'));
  }

  // Text from an input method: taken as typed keys are.
  void insertFiltered(const QString& raw) {
    if (edit_->isReadOnly()) return;
    QString text;
    for (const QChar c : raw) {
      const QChar m = FilterNumberChar(c, filter_);
      if (m.isNull()) continue;
      if (m == QChar('.') && (text.contains(m) || !fitsTyped(m))) continue;
      text += m;
    }
    if (text.isEmpty()) return;
    Edit::MarkModified(model_);
    const int n = room();
    if (n <= 0) return;
    text.truncate(n);
    edit_->insert(text);
  }

  // A pasted text, judged as a whole: stored as the number it is, or
  // refused without a change.
  void insertPasted(const QString& raw) {
    if (edit_->isReadOnly()) return;
    const QString part = NormalizePastedNumber(raw);
    if (part.isEmpty()) return;
    const int limit = maxLength_ > 0 ? maxLength_ : edit_->maxLength();
    PastedNumber judged = JudgePastedNumber(part, filter_);
    if (judged.fault == PasteFault::None) judged = JudgePastedNumber(withInserted(part), filter_, limit);
    if (judged.fault != PasteFault::None) {
      if (refused_) refused_(judged.fault, raw.trimmed());
      else QApplication::beep();
      return;
    }
    Edit::MarkModified(model_);
    edit_->insert(part);
  }

  QLineEdit* edit_;
  KeyFilter filter_;
  Model& model_;
  int maxLength_;
  PasteRefusal refused_;
};

}  // namespace

void InstallKeyFilter(QLineEdit* edit, KeyFilter filter, Model& model, int maxLength,
                      PasteRefusal refused) {
  for (QObject* child : edit->children())
    if (auto* old = dynamic_cast<KeyFilterObject*>(child)) {
      edit->removeEventFilter(old);
      delete old;
    }
  if (filter == KeyFilter::None) {
    if (maxLength > 0) edit->setMaxLength(maxLength);
    return;
  }
  edit->installEventFilter(new KeyFilterObject(edit, filter, model, maxLength, std::move(refused)));
}

int TypingMaxLength(const QLineEdit* edit) {
  for (QObject* child : edit->children())
    if (auto* f = dynamic_cast<KeyFilterObject*>(child)) return f->maxLength();
  return edit->maxLength();
}
