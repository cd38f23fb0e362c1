#pragma once
// Window geometry of the main windows and dialogs: read from the settings
// file, kept on the screen, and written back.
//
// Under a window manager a window's inner area is sized while its frame is
// placed, so a window given the screen's size would reach past the screen by
// its frame. The main windows therefore store, fit and restore their frame
// (border and title bar included): FrameRectOf to store, PlaceFrame to
// restore.

#include <QMargins>
#include <QSize>
#include <QString>

#include "settings/inistore.h"

class QWidget;

// The usable area of the primary screen (1024 x 768 without a screen).
QSize ScreenSize();

// The form stored under `section` with the prefix "F", each value falling
// back to `def`, then fitted to the screen with the divisors 4 (height) and
// 8 (width) that every window uses.
FormRect ReadFittedForm(const IniStore& ini, const QString& section, const FormRect& def);

// The window's current position and size.
FormRect FormRectOf(const QWidget& w);

// The window's frame: position and size with the window manager's border.
// Without a window manager (or before the window was framed) the frame is
// the window itself.
FormRect FrameRectOf(const QWidget& w);

// The frame margins of top-level `w` (zero while it has none).
QMargins FrameMarginsOf(const QWidget& w);

// The frame margins `w` has or, before it is framed, those of another
// framed window of the program (zero when none is).
QMargins ExpectedFrameMargins(const QWidget& w);

// Places top-level `w` so that its frame has the position and size `frame`.
// The margins are those of `w` when known, otherwise those of another framed
// window of the program; when the window manager frames `w` with other
// margins after it is shown, the placement is made once more with them.
void PlaceFrame(QWidget& w, const FormRect& frame);

// A dialog of fixed size: a caption, the system menu and the close button,
// no maximise button, and the hint that the border cannot be dragged.
void MakeFixedDialog(QWidget& w);

// The width a window needs so that the window manager shows its caption
// whole: the caption in the title bar's (bold) font, the icon and the frame
// buttons beside it.
int CaptionMinWidth(const QWidget& w);

// Gives fixed-size dialog `w` the client size `need` (grown to the stored
// frame's size less the frame, and to the caption's width), and places its
// frame at the frame stored under `section` (prefix "F", defaults `def`),
// fitted so that the whole frame lies on the screen. The stored rectangle is
// the frame's, written by FrameRectOf as the main windows do.
void PlaceFixedDialog(QWidget& w, const IniStore& ini, const QString& section, const FormRect& def,
                      QSize need);
