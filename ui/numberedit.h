#pragma once
// The key filter of a number edit (a QLineEdit of the stage settings panel,
// a coefficient edit of the input window, the editor of a quantity cell of a
// measurement table): every way text gets into the edit goes through the
// character rule of core/numfilter.h, and a pasted text is judged whole.

#include <QString>
#include <functional>

#include "core/numfilter.h"

class Model;
class QLineEdit;

// Installs `filter` on `edit` (replacing a previous one). The filter object is
// a child of the edit. Every accepted key sets Model::FlagModified. Keys
// without a character (arrows, Delete), the dialog keys Tab, Enter and Escape
// and the edit's shortcuts (Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+Z ...) pass.
// `maxLength` (> 0) limits what can be typed; it is kept by the filter rather
// than by QLineEdit::setMaxLength, which would also cut a longer stored value
// shown by the program (0.333333 in a 5-character edit). Pasted text (Ctrl+V,
// Shift+Insert, the context menu, the middle button, a drop) replaces the
// selection as one undo step and sets Model::FlagModified; so do cutting,
// undoing and deleting. The None filter only sets QLineEdit::maxLength.
//
// A pasted text (not a typed one) is judged as a whole instead: the edit's
// text with the paste in place of the selection must be a number the filter
// takes (a decimal comma or point, an exponent as in "1.5e3", blanks and a
// line end around it ignored) within the length limit; otherwise nothing
// changes and `refused` is called with the fault and the pasted text, so
// that the owner shows the message of a typed value it would refuse.
// A typed "." (or a character that becomes one) is dropped when the text
// keeps a point outside the selection: a number has one decimal separator.
using PasteRefusal = std::function<void(PasteFault fault, const QString& text)>;
void InstallKeyFilter(QLineEdit* edit, KeyFilter filter, Model& model, int maxLength = 0,
                      PasteRefusal refused = {});
// The typing limit of an edit: its filter's, else QLineEdit::maxLength.
int TypingMaxLength(const QLineEdit* edit);
