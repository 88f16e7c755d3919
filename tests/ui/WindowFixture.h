// The main window on a program folder with the real textures, sounds and music and 21
// one-push levels (Right wins each), with every service answered by the shared fakes.
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Fakes.h"
#include "MainWindow.h"
#include "MainWindowProbe.h"
#include "TestUtil.h"
#include "UiFakes.h"

namespace tw::test {

// A widget, action or timer of Owner by its object name; a test cannot go on without it.
template <class T>
T* Child(const QObject& Owner, const char* Name) {
  T* found = Owner.findChild<T*>(Name);
  if (!found) {
    ADD_FAILURE() << Owner.objectName().toStdString() << " has no " << Name;
    std::abort();
  }
  return found;
}

inline const std::string kBin = std::string(TW_BIN_DIR) + "/";

class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    test::CopyDataFolders(kBin, Folder, {"texture", "sound", "music"});
    for (int k = 1; k <= 21; ++k) {
      Folder.Write("map/" + ZeroPad(k, 2) + ".map", "111111\n110001\n113241\n111111\n");
    }
    Open();
  }
  // Makes the window (again, after Close) on the same folder and settings file.
  void Open() {
    if (!Settings) Settings = std::make_unique<TGlobals>(Folder.Dir());
    TMainWindowServices s;
    s.Dialogs = &Dialogs;
    s.ExceptionHandler = &Handler;
    s.Music = &Music;
    s.WavePlayer = &Waves;
    s.Modal = &Modal;
    s.Mixer = &Mixer;
    s.Shell = &Shell;
    s.Screen = &Screen;
    s.Http = &Http;
    W = std::make_unique<T_frm_main>(Folder.Dir(), nullptr, *Settings, s);
    W->show();
    W->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W.get()));
  }
  void TearDown() override { W.reset(); }
  // Ends the window and frees the settings, which writes app.ini, as at program exit.
  void Close() {
    W.reset();
    Settings.reset();
  }

  template <class T>
  T* Child(const char* Name) {
    return test::Child<T>(*W, Name);
  }
  // The window's parts, by the names it gives them.
  PlayfieldWidget* Image() { return Child<PlayfieldWidget>("Image"); }
  TRibbon* Ribbon() { return Child<TRibbon>("Ribbon"); }
  TIntroLabel* lblIntro() { return Child<TIntroLabel>("lblIntro"); }
  TStatusBar* dxStatusBar() { return Child<TStatusBar>("dxStatusBar"); }
  QLineEdit* cxNick() { return Child<QLineEdit>("cxNick"); }
  QLineEdit* cxEmail() { return Child<QLineEdit>("cxEmail"); }
  TTrackBar* cxWavControl() { return Child<TTrackBar>("cxWavControl"); }
  TTrackBar* cxSWSynth() { return Child<TTrackBar>("cxSWSynth"); }
  QComboBox* cb_Sound() { return Child<QComboBox>("cb_Sound"); }
  QComboBox* cb_music() { return Child<QComboBox>("cb_music"); }
  QTimer* timer_form() { return Child<QTimer>("timer_form"); }
  QTimer* Timer_replay() { return Child<QTimer>("Timer_replay"); }
  QToolButton* dxQuentavox() { return Child<QToolButton>("dxQuentavox"); }
  QAction* act_open() { return Child<QAction>("act_open"); }
  QAction* act_Save_File() { return Child<QAction>("act_Save_File"); }
  QAction* act_Refresh() { return Child<QAction>("act_Refresh"); }
  QAction* act_finish() { return Child<QAction>("act_finish"); }
  QAction* act_minimize() { return Child<QAction>("act_minimize"); }
  void Timer_replayTimer() { TMainWindowProbe::ReplayTick(*W); }

  TGame& G() { return TMainWindowProbe::Game(*W); }
  int Level() { return TMainWindowProbe::Level(*W); }
  QAction* Item(int Level) { return TMainWindowProbe::LevelItem(*W, Level); }
  // Unlocked, as the progress has it; the menu shows a padlock on the others.
  bool Unlocked(int Level) {
    const bool open = TMainWindowProbe::Flow(*W).Progress().IsUnlocked(Level);
    EXPECT_EQ(Item(Level)->icon().isNull(), open) << "level " << Level;
    return open;
  }
  void Key(Qt::Key k) { QTest::keyClick(W->focusWidget() ? W->focusWidget() : W.get(), k); }
  std::pair<int, int> Player() { return {G().Keeper()->PosX(), G().Keeper()->PosY()}; }
  std::string Moves() { return dxStatusBar()->dxmoves()->text().toStdString(); }
  std::string File(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    Folder.Write(name, bytes);
    return Folder.File(name);
  }

  test::TempDir Folder;
  test::FakeDialogs Dialogs;
  test::RecordingHandler Handler;
  test::FakeMusicPlayer Music;
  test::RecordingWavePlayer Waves;
  test::FakeModalRunner Modal;
  test::FakeAudioMixer Mixer;
  test::RecordingShell Shell;
  test::FakeScreenArea Screen;
  test::FakeHttpClient Http;
  std::unique_ptr<TGlobals> Settings;
  std::unique_ptr<T_frm_main> W;
};

}  // namespace tw::test
