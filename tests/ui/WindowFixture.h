// The main window on a program folder with the real textures, sounds and music and 21
// one-push levels (Right wins each), with every service answered by the shared fakes.
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "Fakes.h"
#include "MainWindow.h"
#include "MainWindowProbe.h"
#include "TestUtil.h"
#include "UiFakes.h"

namespace tw::test {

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

  TGame& G() { return TMainWindowProbe::Game(*W); }
  int Level() { return TMainWindowProbe::Level(*W); }
  QAction* Item(int Level) { return TMainWindowProbe::LevelItem(*W, Level); }
  void Key(Qt::Key k) { QTest::keyClick(W->focusWidget() ? W->focusWidget() : W.get(), k); }
  std::pair<int, int> Player() { return {G().Keeper()->PosX(), G().Keeper()->PosY()}; }
  std::string Moves() { return W->dxStatusBar->dxmoves()->text().toStdString(); }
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
  std::unique_ptr<TGlobals> Settings;
  std::unique_ptr<T_frm_main> W;
};

}  // namespace tw::test
