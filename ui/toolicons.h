#pragma once
// The images of the tool bar buttons of the main windows, drawn by the
// program itself so that every window shows the same picture for the same
// command.

#include <QIcon>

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
};

QIcon MakeToolIcon(ToolIcon which);
