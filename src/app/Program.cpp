#include "Program.h"

#include "CommandLine.h"

#include <QTimer>
#include <cstdio>
#include <memory>
#include <utility>

#include "AfterFirstPaint.h"
#include "Appearance.h"
#include "Application.h"
#include "AudioSystem.h"
#include "CurlHttpClient.h"
#include "DesktopShell.h"
#include "MainWindow.h"
#include "QtDialogs.h"
#include "SendPath.h"
#include "audio/MixerState.h"
#include "settings/Globals.h"
#include "support/Errors.h"

namespace tw {
namespace {

// A failure the user must hear of even though the program cannot go on.
void ReportFatal(IDialogs& Dialogs, const std::string& Text) {
  std::fprintf(stderr, "tollywinder: %s\n", Text.c_str());
  Dialogs.MessageDlg(Text, TMsgDlgType::mtError, mbOK, 0);
}

const std::string kSaveFailed = "The settings could not be saved.\n";

}  // namespace

int RunProgram(int Argc, char** Argv, const std::string& AppDir, const TProgramHooks& Hooks) {
  TFolders folders;
  folders.Data = folders.Settings = folders.Progress = folders.Logs = AppDir;
  return RunProgram(Argc, Argv, folders, Hooks);
}

int RunProgram(int Argc, char** Argv, const TFolders& Folders, const TProgramHooks& Hooks) {
  const std::string& AppDir = Folders.Data;
  const TCurlGlobal curl;  // before any thread
  TCurlHttpClient http;
  std::unique_ptr<TGlobals> globals;
  std::string startError;
  try {
    globals = std::make_unique<TGlobals>(Folders);
  } catch (const std::exception& e) {
    startError = e.what();
  }

  TApplication app(Argc, Argv);
  // Ties the window to its desktop entry and launcher icon (Wayland's app id).
  QGuiApplication::setDesktopFileName(TW_APP_ID);
  QtDialogs qtDialogs;
  TDesktopShell shell;
  qtDialogs.SetHelp([&shell, &AppDir](int HelpContext) {
    shell.OpenUrl(HelpPageUrl(AppDir, HelpContext).toString().toStdString());
  });
  IDialogs& dialogs = Hooks.Dialogs ? *Hooks.Dialogs : qtDialogs;
  if (!globals) {
    ReportFatal(dialogs,
                "The settings file could not be used, so the game cannot start.\n" + startError);
    return 1;
  }
  Globals = globals.get();
  globals->Dialogs = &dialogs;
  bool saveFailed = false;
  const bool toldAtStart = !globals->SaveProblem().empty();
  globals->OnSaveError = [&](const std::string& Message) {
    saveFailed = true;
    if (!toldAtStart) ReportFatal(dialogs, kSaveFailed + Message);
  };
  // Said once, before play, so that nothing typed later is lost unannounced.
  if (toldAtStart) ReportFatal(dialogs, kSaveFailed + globals->SaveProblem());
  app.SetExceptionHandler(globals.get());

  int status = 0;
  try {
    // Opened on a worker thread once the first frame is painted: the window does not wait for
    // the sound device and the soundfont (about 70 ms here), nor share the processor with
    // them before it shows; the intro starts when they are ready.
    TAudioSystem audio(kSoundFont, Folders.Settings + kMixerFileName,
                       [&app](std::function<void()> Fn) {
                         QMetaObject::invokeMethod(&app, std::move(Fn), Qt::QueuedConnection);
                       });

    TMainWindowServices services;
    services.ExceptionHandler = globals.get();
    services.Dialogs = Hooks.Dialogs;
    services.WavePlayer = &audio.WavePlayer();
    services.Music = &audio.Music();
    services.Mixer = &audio.Mixer();
    services.Http = &http;
    services.Shell = &shell;
    T_frm_main window(AppDir, &app.Identity(), *globals, services);
    window.AfterFirstFrame([&audio] { audio.StartAsync(); });
    qtDialogs.SetParent(&window);
    if (Hooks.OnCreated) Hooks.OnCreated(window);
    window.show();
    window.activateWindow();
    if (Hooks.OnShown) QTimer::singleShot(0, &window, [&] { Hooks.OnShown(window); });
    // A collection named on the command line (the toolkit has taken its own options out).
    QStringList args = QCoreApplication::arguments();
    std::vector<std::string> rest;
    for (qsizetype i = 1; i < args.size(); ++i) rest.push_back(args[i].toLocal8Bit().toStdString());
    if (const std::string file = ParseCommandLine(rest).Collection; !file.empty()) {
      QTimer::singleShot(0, &window, [&window, file] { window.OpenCollectionFile(file); });
    }
    status = app.exec();
    qtDialogs.SetParent(nullptr);
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    globals->AppException(&app.Identity(), e);
  }

  // A worker that still shares a path after a cancel is asked to stop and waited for, briefly:
  // the program ends promptly and never while one of them uses what it frees.
  TSendPath::EndAll(std::chrono::seconds(2));

  // Freed after the loop: this writes app.ini.
  Globals = nullptr;
  globals->Dialogs = nullptr;
  globals.reset();
  return saveFailed ? 1 : status;
}

}  // namespace tw
