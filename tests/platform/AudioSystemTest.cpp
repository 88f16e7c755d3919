// The real sound output on SDL's dummy driver (no sound card) and its disk driver, which
// writes what was mixed to a file that the tests measure.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "AudioSystem.h"
#include "PostQueue.h"
#include "TestUtil.h"
#include "audio/MixerState.h"

using namespace tw;
using namespace std::chrono_literals;

namespace {

// Shared game data, music and sounds, read from the source tree; the trailing slash lets names be
// appended directly.
const std::string kData = std::string(TW_SOURCE_DIR) + "/data/";

// One short note: a piece of about a tenth of a second.
std::string ShortPiece() {
  // Values above 0x7F go through char() so the brace list is not a narrowing conversion.
  const std::string track = {0x00, char(0x90), 0x3C, 0x64,       0x60, char(0x80),
                             0x3C, 0x40,       0x00, char(0xFF), 0x2F, 0x00};
  // The header is built with an explicit length of 14 because it holds NUL bytes; the track length
  // is four bytes, three zero and the last the track's size, so the track must stay under 256
  // bytes.
  return std::string("MThd\0\0\0\x06\0\0\0\x01\x01\xE0", 14) + "MTrk" + std::string("\0\0\0", 3) +
         char(track.size()) + track;
}

// Each test builds its own audio system through Start, with a fresh temporary folder for the mixer
// settings file and a queue whose poster the system is given.
struct AudioFixture : ::testing::Test {
  test::TempDir Dir;
  test::TQueue Queue;
  std::unique_ptr<TAudioSystem> Audio;
  std::vector<TMusicNotify> Notified;
  // StartNow runs before the notify handler is set; notifications are collected in Notified, and
  // the tests wait for them with Queue.RunUntil.
  void Start() {
    Audio = std::make_unique<TAudioSystem>(kSoundFont, Dir.File("mixer.ini"), Queue.Poster());
    Audio->StartNow();
    Audio->Music().SetOnNotify([this](TMusicNotify R) { Notified.push_back(R); });
  }
  // Counts the notifications of one kind so far, e.g. 2 for Successful once a piece has ended
  // twice.
  std::size_t Count(TMusicNotify R) const {
    return std::size_t(std::count(Notified.begin(), Notified.end(), R));
  }
};

TEST_F(AudioFixture, APieceThatEndsIsNotifiedAndPlaysAgainFromItsStart) {
  Start();
  EXPECT_TRUE(Audio->Ready());
  Dir.Write("short.mid", ShortPiece());
  Audio->Music().Open(Dir.File("short.mid"));
  EXPECT_EQ(Audio->Music().Mode(), TMusicMode::Stopped);
  Audio->Music().Play();
  EXPECT_EQ(Audio->Music().Mode(), TMusicMode::Playing);
  // The piece lasts about a tenth of a second, so its natural end comes quickly and leaves the
  // mode Stopped.
  ASSERT_TRUE(Queue.RunUntil([&] { return Count(TMusicNotify::Successful) == 1; }));
  EXPECT_EQ(Audio->Music().Mode(), TMusicMode::Stopped);
  Audio->Music().Play();  // at its end: from the beginning
  ASSERT_TRUE(Queue.RunUntil([&] { return Count(TMusicNotify::Successful) == 2; }));
}

TEST_F(AudioFixture, StopCloseAndANewOpenEndAPlayWithoutARestart) {
  Start();
  Audio->Music().Open(kData + "music/level01.mid");
  Audio->Music().Play();
  Audio->Music().Stop();
  EXPECT_EQ(Audio->Music().Mode(), TMusicMode::Stopped);
  Audio->Music().Play();
  Audio->Music().Close();
  EXPECT_EQ(Audio->Music().Mode(), TMusicMode::NotOpen);
  Audio->Music().Open(kData + "music/level02.mid");
  Audio->Music().Play();
  Audio->Music().Open(kData + "music/level03.mid");  // closes the playing piece
  // Three aborts: the Stop while playing, the Close after the second Play, and the Open that
  // replaced a playing piece; none ended on its own.
  ASSERT_TRUE(Queue.RunUntil([&] { return Count(TMusicNotify::Aborted) == 3; }));
  EXPECT_EQ(Count(TMusicNotify::Successful), 0u);
  // Pause and resume.
  Audio->Music().Play();
  Audio->Music().Pause();
  EXPECT_EQ(Audio->Music().Mode(), TMusicMode::Paused);
  Audio->Music().Resume();
  EXPECT_EQ(Audio->Music().Mode(), TMusicMode::Playing);
}

TEST_F(AudioFixture, AMissingOrBrokenPieceIsRefusedAndLeavesNothingOpen) {
  Start();
  Dir.Write("broken.mid", "MThd not really");
  for (const std::string& name : {Dir.File("missing.mid"), Dir.File("broken.mid")}) {
    try {
      Audio->Music().Open(name);
      ADD_FAILURE() << name;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
    EXPECT_EQ(Audio->Music().Mode(), TMusicMode::NotOpen);
    // With nothing open, Stop, Pause and Resume must neither throw nor change the mode.
    Audio->Music().Stop();
    Audio->Music().Pause();
    Audio->Music().Resume();
    EXPECT_EQ(Audio->Music().Mode(), TMusicMode::NotOpen);
  }
  Audio->WavePlayer().PlayWaveFromMemory({'R', 'I', 'F', 'F'});  // plays nothing, no crash
}

TEST_F(AudioFixture, TheMixersVolumesSurviveARestart) {
  Start();
  Audio->Mixer().SetVolume(kWaveLine, 100, 200, 1);
  // Destroying the system and starting another on the same mixer.ini must read the volumes back
  // from that file.
  Audio.reset();
  Start();
  const TLineVolume v = Audio->Mixer().Volume(kWaveLine);
  EXPECT_EQ(v.Left, 100);
  EXPECT_EQ(v.Right, 200);
  EXPECT_TRUE(v.Mute);
  Audio.reset();
  // A file cut off inside its section must give the default state instead of failing to start.
  Dir.Write("mixer.ini", "[mixer]\r\nWave=1");  // truncated
  Start();
  EXPECT_EQ(Audio->Mixer().Volume(kWaveLine).Left, TMixerState().Volume(kWaveLine).Left);
}

// --- What reaches the speakers, through the disk driver.

class DiskOutput : public AudioFixture {
 protected:
  // The driver is chosen through the environment before Start creates the audio system, so every
  // mixed frame goes to out.raw in this test's folder.
  void SetUp() override {
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", Dir.File("out.raw").c_str(), 1);
  }
  // The audio system is destroyed before the driver is set back to dummy, so later tests start on
  // the dummy driver.
  void TearDown() override {
    Audio.reset();
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  std::size_t Written() {
    std::error_code ec;
    return std::size_t(std::filesystem::file_size(Dir.File("out.raw"), ec));
  }
  // Waits until Frames more frames have been written; returns where they start.
  std::size_t Pass(std::size_t Frames) {
    // A frame is four bytes, two channels of 16-bit samples: Pass(22050) waits for 88200 more
    // bytes and returns the offset where they begin, which Rms and Peak then read.
    const std::size_t from = Written();
    while (Written() < from + Frames * 4) std::this_thread::sleep_for(5ms);
    return from;
  }
  // Largest absolute sample over Frames*2 samples from byte From, stopping early at the end of the
  // file; 0 means silence.
  int Peak(std::size_t From, std::size_t Frames) {
    const std::string all = test::ReadText(Dir.File("out.raw"));
    int peak = 0;
    for (std::size_t i = 0; i < Frames * 2 && From + 2 * i + 2 <= all.size(); ++i) {
      std::int16_t s = 0;
      std::memcpy(&s, all.data() + From + 2 * i, 2);
      peak = std::max(peak, std::abs(int(s)));
    }
    return peak;
  }
  double Rms(std::size_t From, std::size_t Frames) {
    const std::string all = test::ReadText(Dir.File("out.raw"));
    double sum = 0;
    for (std::size_t i = 0; i < Frames * 2; ++i) {
      std::int16_t s = 0;
      std::memcpy(&s, all.data() + From + 2 * i, 2);
      sum += double(s) * double(s);
    }
    // Normalised to full scale: silence gives 0.0, and a constant sample of 16384 gives 0.5.
    return std::sqrt(sum / double(Frames * 2)) / 32768.0;
  }
};

TEST_F(DiskOutput, MusicSoundsWhilePlayingIsSilentWhilePausedAndASoundIsHeard) {
  Start();
  ASSERT_EQ(Audio->Driver(), "disk");
  Audio->Music().Open(kData + "music/level01.mid");
  Audio->Music().Play();
  // Lets the music start before the measured window, so the first buffers after Play do not count.
  Pass(8000);
  const std::size_t playing = Pass(22050);
  Audio->Music().Pause();
  Pass(2048);  // what was mixed before the pause
  const std::size_t paused = Pass(22050);
  Audio->Music().Resume();
  Pass(8000);
  const std::size_t resumed = Pass(22050);
  EXPECT_GT(Rms(playing, 22050), 0.005);
  // Paused output must be exactly zero, not merely quiet.
  EXPECT_EQ(Rms(paused, 22050), 0.0);
  EXPECT_GT(Rms(resumed, 22050), 0.005);

  Audio->Music().Stop();
  // Lets the stopped music drain, so the step's window holds only the step.
  Pass(4096);
  const std::string step = test::ReadText(kData + "sound/steps.wav");
  Audio->WavePlayer().PlayWaveFromMemory({step.begin(), step.end()});
  const std::size_t sounding = Pass(2048);
  EXPECT_GT(Rms(sounding, 2048), 0.01) << "the step within a buffer or two";
}

// Every sound of a row plays at the Wave line's volume, not only the first: the channel's gain
// is lost each time the channel is halted for the next sound.
TEST_F(DiskOutput, EverySoundEffectKeepsTheLinesVolume) {
  Start();
  ASSERT_EQ(Audio->Driver(), "disk");
  const std::string step = test::ReadText(kData + "sound/steps.wav");
  // Sets both sides of the Wave line, unmuted, then plays the same step four times, each measured
  // over the 4096 frames written after it starts.
  auto peaksOfARow = [&](int Volume) {
    Audio->Mixer().SetVolume(kWaveLine, Volume, Volume, 0);
    std::vector<int> peaks;
    for (int i = 0; i < 4; ++i) {
      Audio->WavePlayer().PlayWaveFromMemory({step.begin(), step.end()});
      peaks.push_back(Peak(Pass(4096), 4096));
    }
    return peaks;
  };
  for (int peak : peaksOfARow(0)) EXPECT_EQ(peak, 0) << "a line at 0 is silent";
  const std::vector<int> middle = peaksOfARow(16384), full = peaksOfARow(65535);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_GT(middle[i], 0);
    // At 16384 of 65535 a sound must be clearly quieter than at full volume: a full peak of 20000
    // allows a middle peak only below 15000.
    EXPECT_LT(middle[i], full[i] * 3 / 4) << "sound " << i;
    // Each later sound must match the first within a tenth, plus one so a tiny first peak still
    // has some tolerance: a first peak of 5 allows 4 to 6.
    EXPECT_NEAR(middle[i], middle[0], middle[0] / 10 + 1) << "sound " << i;
    EXPECT_NEAR(full[i], full[0], full[0] / 10 + 1) << "sound " << i;
  }
}

}  // namespace
