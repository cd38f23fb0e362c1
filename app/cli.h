#pragma once
// The command line of the program: "--help", "--version", the check of
// detuning and sensitivity of results files ("--check", with "--csv"), and
// the print job and the diagram picture of a results file ("--pdf",
// "--png"). It runs the very code of the windows (the outline construction,
// the calculation, the check, the print job, the diagram) without opening
// one: no dialog, no settings written, output on standard output and errors
// on standard error.

#include <QString>
#include <QStringList>

// Exit status of a command-line run.
enum CliStatus : int {
  CliOk = 0,        // every file done, every assigned cell passes
  CliFailed = 1,    // a cell of the check fails
  CliError = 2,     // a file could not be read or written, or a wrong argument
};

// True when the arguments (argv[1]...) hold an option: the run is a
// command-line run. A results file alone opens the windows.
bool IsCliRun(int argc, char** argv);

// The print job and the picture draw with fonts and need the application of
// the windows; the check and the texts need the core alone, which starts
// quicker.
bool CliNeedsGui(int argc, char** argv);

// Before the application object exists: a command-line run draws on the
// offscreen platform unless one is given, and keeps Qt's own diagnostics off
// its output.
void PrepareCliRun();

// Runs the command line `args` (args[0] is the program) and returns the exit
// status.
int RunCli(const QStringList& args);

// The help text ("--help").
QString CliHelpText();
