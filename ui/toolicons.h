#pragma once
// The images of the tool bar buttons of the main windows, drawn by the
// program itself so that every window shows the same picture for the same
// command.

#include <QIcon>
#include <initializer_list>

class QAction;
class QToolBar;

enum class ToolIcon {
  Open,         // folder
  Save,         // diskette
  SaveAs,       // diskette with a pen
  SavePicture,  // picture frame
  Exit,         // door with an arrow
  Vigr,         // remove a characteristic
  ShEllipse,    // circle template
  ShPDE,        // PDE quadrilateral template
  ShMicro,      // microprocessor quadrilateral template
  NastrPrint,   // printer with a gear
  Print,        // printer
  Zam,          // measurement table
  Ris,          // R-X diagram
  NastrHk,      // characteristic settings
  Help,         // question mark
  Hki,          // characteristics window
  Zoom11,       // scale 1:1
  ZoomOut,      // smaller
  ZoomIn,       // larger
  NastrRis,     // diagram settings
  Comment,      // comment
  Program,      // the program's own icon
  Ras,          // calculation: a calculator
  Nz,           // count of measurements: table rows with a number
  AddStage,     // a tab with a plus: add a stage
  DelStage,     // a tab with a cross: remove a stage
};

QIcon MakeToolIcon(ToolIcon which);

// One tool bar button: its objectName, the menu item it runs, its hint and
// image, and whether a separator follows it.
struct ToolButton {
  const char* name;
  QAction* menuItem;
  const char* hint;
  ToolIcon icon;
  bool separatorAfter;
};

// Adds the buttons in order. Each has an action of its own (image and hint,
// owned by `owner`) that runs its menu item, so the menu keeps its caption;
// the button widget carries the name and its 0-based "imageIndex".
void AddToolButtons(QToolBar* bar, QObject* owner, std::initializer_list<ToolButton> buttons);
