// The program block end to end: settings first and last, errors shown and logged.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QGuiApplication>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <fstream>
#include <sstream>

#include "Fakes.h"
#include "Program.h"
#include "TestUtil.h"
#include "settings/Globals.h"
#include "support/Errors.h"

using namespace tw;

namespace {

using test::FakeDialogs;

// A control whose key handler fails.
class ThrowingControl : public QWidget, public TComponent {
 public:
  // The class name "TcxButton" and the name "btnBoom" passed to TComponent are what the exception
  // log must show for this control, in its message line and in its owner chain.
  ThrowingControl(QWidget* parent, const TComponent* owner)
      : QWidget(parent), TComponent("TcxButton", "btnBoom", owner) {}

 protected:
  // Every key press throws. The test expects this text to reach the dialog as "warning+help 11000:
  // The server is away", and to reach the log unchanged.
  void keyPressEvent(QKeyEvent*) override { throw EProjectError("11000|The server is away"); }
};

// Runs the whole program on the folder dir, with every dialog routed to the fake. The shown
// callback gets the main window once it is up, and must close it so that RunProgram returns its
// exit status.
int RunGame(const std::string& dir, FakeDialogs& dialogs, std::function<void(QWidget&)> shown) {
  // Static, so the name and the argv array stay alive for the whole run and for every test that
  // calls this.
  static char name[] = "tollywinder";
  static char* argv[] = {name, nullptr};
  TProgramHooks hooks;
  hooks.Dialogs = &dialogs;
  hooks.OnShown = std::move(shown);
  return RunProgram(1, argv, dir, hooks);
}

TEST(Program, EmptyFolderStartsCreatesSettingsAndWritesThemBack) {
  test::TempDir d;
  FakeDialogs dialogs;
  std::string atStart;
  // Runs while the window is up. It keeps app.ini as it was written at start, changes the nick so
  // the save at exit has something new to write, and makes the level fail to load.
  const int status = RunGame(d.Dir(), dialogs, [&](QWidget& window) {
    ASSERT_NE(Globals, nullptr);
    // A display name of our own would be added to every window title by the window system.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QGuiApplication::applicationName());
    atStart = test::ReadText(d.File("app.ini"));
    Globals->Nick = "zed";
    window.findChild<QAction*>("act_Refresh")->trigger();  // no maps here: the level cannot load
    // Closing the main window is what ends the run, so the settings are written back and the
    // status is returned.
    window.close();
  });
  EXPECT_EQ(status, 0);
  // The settings object exists only while the program runs; it is gone again once RunProgram
  // returns.
  EXPECT_EQ(Globals, nullptr);
  // With no file there, defaults are written before the window shows, in this key order and with
  // CR LF line ends.
  EXPECT_EQ(atStart,
            "[general]\r\nlast_victory=0\r\nMidiDevice=\r\nWavDevice=\r\nMidiVolume=0\r\n"
            "WavVolume=0\r\nNick=\r\nEmail=\r\nSkinName=Blue\r\n");
  EXPECT_NE(test::ReadText(d.File("app.ini")).find("\r\nNick=zed\r\n"), std::string::npos);
  // No maps here: the loader's error was logged with the window as sender, then shown.
  // An empty folder is an incomplete game: said once, before anything else, and logged.
  ASSERT_EQ(dialogs.Log.size(), 2u);
  // rfind(text, 0) == 0 tests whether the entry starts with that text.
  EXPECT_EQ(dialogs.Log[0].rfind("warning 0: The game folder is incomplete", 0), 0u)
      << dialogs.Log[0];
  EXPECT_NE(dialogs.Log[0].find("\ntexture/wall.bmp: missing\n"), std::string::npos);
  EXPECT_EQ(dialogs.Log[1].rfind("message: Unexpected error: Cannot open file", 0), 0u)
      << dialogs.Log[1];
  std::string log;
  // The exception log is the file whose name starts with "Except_". If there were several, the
  // last one listed would win.
  for (const auto& e : std::filesystem::directory_iterator(d.Dir())) {
    if (e.path().filename().string().rfind("Except_", 0) == 0)
      log = test::ReadText(e.path().string());
  }
  EXPECT_NE(log.find("\tT_frm_main\t(_frm_main) Cannot open file"), std::string::npos) << log;
  EXPECT_NE(log.find("map/21.map: missing\r\n"), std::string::npos) << "the whole list is logged";
  EXPECT_NE(log.find("\t\t\t+- TApplication\t()\r\n\t\t\t|- T_frm_main\t(_frm_main)\r\n"),
            std::string::npos);
}

TEST(Program, AnExceptionInAHandlerIsShownAndLogged) {
  test::TempDir d;
  FakeDialogs dialogs;
  std::string logFile;
  RunGame(d.Dir(), dialogs, [&](QWidget& window) {
    // The window is the control's widget parent and also, through the cast, its component owner,
    // which gives the owner chain written to the log.
    auto* control = new ThrowingControl(&window, dynamic_cast<const TComponent*>(&window));
    control->show();
    // Drops the startup warning about the incomplete folder, so that only the key press's dialog
    // is counted.
    dialogs.Log.clear();
    QTest::keyClick(control, Qt::Key_A);
    // Read while the program still runs, since Globals is null once RunProgram returns.
    logFile = Globals->ExceptLogFile;
    window.close();
  });
  ASSERT_EQ(dialogs.Log.size(), 1u);
  EXPECT_EQ(dialogs.Log[0], "warning+help 11000: The server is away");
  const std::string log = test::ReadText(logFile);
  EXPECT_NE(log.find("\tTcxButton\t(btnBoom) 11000|The server is away\r\n"
                     "\t\t\t+- TApplication\t()\r\n"
                     "\t\t\t|- T_frm_main\t(_frm_main)\r\n"
                     "\t\t\t|- TcxButton\t(btnBoom)\r\n"),
            std::string::npos)
      << log;
}

TEST(Program, AFolderThatCannotBeWrittenIsToldAndEndsWithAnError) {
  FakeDialogs dialogs;
  bool shown = false;
  // The settings cannot be written under a folder that does not exist, so the program stops before
  // any window is shown.
  const int status = RunGame("/nonexistent-tollywinder/", dialogs, [&](QWidget&) { shown = true; });
  EXPECT_NE(status, 0);
  EXPECT_FALSE(shown);
  ASSERT_EQ(dialogs.Log.size(), 1u);
  EXPECT_NE(dialogs.Log[0].find("Unable to write to /nonexistent-tollywinder/app.ini"),
            std::string::npos)
      << dialogs.Log[0];
}

TEST(Program, AFailedSaveAtExitIsToldAndEndsWithAnError) {
  test::TempDir d;
  FakeDialogs dialogs;
  const int status = RunGame(d.Dir(), dialogs, [&](QWidget& window) {
    // Points the save at a subfolder that does not exist, so only the write at exit fails.
    Globals->IniFileName = d.File("gone/app.ini");
    dialogs.Log.clear();
    window.close();
  });
  EXPECT_NE(status, 0);
  ASSERT_EQ(dialogs.Log.size(), 1u);
  EXPECT_NE(dialogs.Log[0].find("could not be saved"), std::string::npos) << dialogs.Log[0];
}

}  // namespace

namespace {

// Settings that cannot be saved are told before play, once, and the game goes on.
TEST(Program, SettingsThatCannotBeSavedAreToldAtStartOnce) {
  test::TempDir d;
  d.Write("app.ini", "[general]\r\nNick=ann\r\n");
  ::chmod(d.File("app.ini").c_str(), 0444);
  FakeDialogs dialogs;
  std::size_t atStart = 0;
  bool played = false;
  const int status = RunGame(d.Dir(), dialogs, [&](QWidget& window) {
    // The count taken once the window is up proves the error was told before play.
    atStart = dialogs.Log.size();
    played = window.isVisible();
    window.close();
  });
  // The game is played through, yet the run still ends with status 1.
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(played);
  ASSERT_GE(atStart, 1u);
  EXPECT_EQ(dialogs.Log[0], "error 0: The settings could not be saved.\nUnable to write to " +
                                d.File("app.ini") + " (the file is read-only)");
  std::size_t told = 0;
  // Adds 1 for each dialog line that mentions the failed save.
  for (const auto& line : dialogs.Log) told += line.find("could not be saved") != std::string::npos;
  EXPECT_EQ(told, 1u) << "not again at exit";
  // The read-only file keeps its bytes; nothing was written over it.
  EXPECT_EQ(test::ReadText(d.File("app.ini")), "[general]\r\nNick=ann\r\n");
}

}  // namespace
