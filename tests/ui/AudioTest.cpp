// Music and the mixer lines through the real window, with the music player and the mixer
// answered by the shared fakes.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>

#include "AudioFlow.h"
#include "WindowFixture.h"

using namespace tw;

namespace {

class Audio : public test::WindowFixture {
 protected:
  std::string MusicOf(const std::string& Piece) {
    return "open " + Folder.Dir() + "music/" + Piece;
  }
};

TEST_F(Audio, TheIntroThenEachLevelsPieceLoopsAndAWinSilencesIt) {
  EXPECT_EQ(Music.Calls, (std::vector<std::string>{MusicOf("intro.mid"), "play"}));
  Music.End();  // the intro played to its end: it starts again
  EXPECT_EQ(Music.Calls.back(), "play");
  Music.Calls.clear();
  Key(Qt::Key_F5);
  EXPECT_EQ(Music.Calls,
            (std::vector<std::string>{"stop", "close", MusicOf("level01.mid"), "play"}));
  for (TMusicNotify other :
       {TMusicNotify::Aborted, TMusicNotify::Superseded, TMusicNotify::Failure}) {
    Music.Calls.clear();
    Music.End(other);
    EXPECT_TRUE(Music.Calls.empty()) << "only a piece played to its end starts again";
  }
  Music.Calls.clear();
  Key(Qt::Key_F5);  // the level's piece from its beginning
  EXPECT_EQ(Music.Calls,
            (std::vector<std::string>{"stop", "close", MusicOf("level01.mid"), "play"}));
  Modal.Answers = {[&](QDialog& D) {
    EXPECT_EQ(Music.Current, TMusicMode::Stopped) << "silent while the dialog is open";
    static_cast<T_frmVictory&>(D).cxOK->click();
  }};
  Music.Calls.clear();
  Settings->LastVictory = waNothing;
  Key(Qt::Key_Right);
  ASSERT_GE(Music.Calls.size(), 1u);
  EXPECT_EQ(Music.Calls[0], "stop");
  EXPECT_EQ(Music.Calls.back(), "play") << "the next level's piece";
}

TEST_F(Audio, AMissingPieceIsToldOnceAndTheLevelStartsAnyway) {
  std::filesystem::remove(Folder.File("music/level01.mid"));
  QCoreApplication::processEvents();  // the game folder's check has run: its report aside
  Handler.Messages.clear();
  Key(Qt::Key_F5);
  ASSERT_EQ(Handler.Messages.size(), 1u);
  EXPECT_EQ(Handler.Messages[0],
            "The music file " + Folder.Dir() + "music/level01.mid is missing.");
  EXPECT_FALSE(G().InputLocked()) << "the level started";
  EXPECT_EQ(Music.Current, TMusicMode::NotOpen);
  // Minimise and restore with nothing open: nothing to pause or resume, and nothing told.
  W->showMinimized();
  W->showNormal();
  EXPECT_EQ(Handler.Messages.size(), 1u);
}

TEST_F(Audio, EscAndTheMinimiseButtonPauseAndRestoreResumes) {
  Key(Qt::Key_F5);
  Music.Calls.clear();
  act_minimize()->trigger();  // Esc
  EXPECT_TRUE(W->isMinimized());
  EXPECT_EQ(Music.Calls, std::vector<std::string>{"pause"})
      << "paused once, not again by the event";
  W->showNormal();
  EXPECT_EQ(Music.Calls.back(), "resume");
  EXPECT_EQ(Music.Current, TMusicMode::Playing);
  Music.Calls.clear();
  W->showMinimized();  // the window's own button
  W->showNormal();
  EXPECT_EQ(Music.Calls, (std::vector<std::string>{"pause", "resume"}));
}

TEST_F(Audio, TheDeviceSetupShowsTheLinesAndSetsTheirVolumes) {
  EXPECT_EQ(cb_Sound()->count(), 2);
  EXPECT_EQ(cb_Sound()->itemText(0), "Wave");
  EXPECT_EQ(cb_music()->itemText(1), "SW Synth");
  // A first run (empty names in app.ini): the defaults, each line's volume written to both
  // channels and unmuted, and remembered.
  EXPECT_EQ(cb_Sound()->currentText(), "Wave");
  EXPECT_EQ(cb_music()->currentText(), "SW Synth");
  EXPECT_EQ(Mixer.Calls, (std::vector<std::string>{"set 0 49151 49151 0", "set 1 49151 49151 0"}));
  EXPECT_EQ(Settings->WavDevice, "Wave");
  EXPECT_EQ(Settings->MidiVolume, 49151);
  EXPECT_EQ(cxWavControl()->maximum(), 65535);
  EXPECT_EQ(cxWavControl()->tickInterval(), 6000);

  // Moving a track bar sets both channels of its line at once; the remembered volume stays.
  Mixer.Calls.clear();
  cxWavControl()->setValue(1000);
  EXPECT_EQ(Mixer.Calls, std::vector<std::string>{"set 0 1000 1000 0"});
  EXPECT_EQ(Settings->WavVolume, 49151);

  // Choosing a line moves the track bar to its volume and unmutes it.
  Mixer.State.SetVolume(kSynthLine, 300, 700, 1);
  Mixer.Calls.clear();
  cb_Sound()->setCurrentIndex(1);
  EXPECT_EQ(cxWavControl()->value(), 300);
  EXPECT_EQ(Mixer.Calls, std::vector<std::string>{"set 1 300 300 0"});
  EXPECT_EQ(Settings->WavDevice, "SW Synth");
  EXPECT_EQ(Settings->WavVolume, 300);

  // A typed name that is no line addresses the master line.
  Mixer.Calls.clear();
  cb_music()->setEditText("Speakers");
  EXPECT_EQ(Settings->MidiDevice, "Speakers");
  EXPECT_EQ(cxSWSynth()->value(), 49151);
  cxSWSynth()->setValue(2000);
  EXPECT_EQ(Mixer.Calls.back(), "set -1 2000 2000 0");
}

TEST_F(Audio, ARememberedLineTheMixerLacksShowsTheFallbackAndNoMixerDisablesAll) {
  Close();
  Settings = std::make_unique<TGlobals>(Folder.Dir());
  Settings->MidiDevice = "Gone Synth";
  Settings.reset();
  Open();
  EXPECT_EQ(cb_music()->currentText(), "SW Synth");
  Close();
  Mixer.Names.clear();  // no mixer device at all
  Open();
  EXPECT_EQ(cb_Sound()->count(), 0);
  EXPECT_FALSE(cb_Sound()->isEnabled());
  EXPECT_FALSE(cxSWSynth()->isEnabled());
}

}  // namespace
