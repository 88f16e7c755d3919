// The program block: settings first, then the application and its window, settings last.
#pragma once

#include <functional>
#include <string>

#include "settings/Folders.h"

class QWidget;

namespace tw {

class IDialogs;

// What tests put in place of the user.
struct TProgramHooks {
  std::function<void(QWidget&)> OnCreated;  // runs when the window exists, before it is shown
  std::function<void(QWidget&)> OnShown;    // runs once the window is shown
  IDialogs* Dialogs = nullptr;              // answers every dialog instead of Qt's boxes
};

// Runs the game: its data read from Folders.Data, its files written to the other folders;
// returns the exit status.
int RunProgram(int Argc, char** Argv, const TFolders& Folders, const TProgramHooks& Hooks = {});
// The same with everything in AppDir, as a portable copy keeps it.
int RunProgram(int Argc, char** Argv, const std::string& AppDir, const TProgramHooks& Hooks = {});

}  // namespace tw
