// The game's sound output: one SDL audio device with SDL2_mixer for the wave sounds and our own
// FluidSynth player for the music, rendered into the same output, and the game's mixer whose
// line volumes scale both. With no sound device it runs silent on SDL's dummy driver.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "services/AudioMixer.h"
#include "services/MusicPlayer.h"
#include "services/WavePlayer.h"

namespace tw {

// Runs a function on the GUI thread, later (the music's notifications come from the audio
// thread).
using TPoster = std::function<void(std::function<void()>)>;

inline constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
inline constexpr int kAudioRate = 44100;
// Frames per audio buffer: 512 at 44.1 kHz is 11.6 ms, so a sound starts well within 25 ms of
// the key that made it.
inline constexpr int kAudioBufferFrames = 512;

class TAudioSystem {
 public:
  // MixerFile keeps the line volumes across runs.
  TAudioSystem(std::string SoundFont, std::string MixerFile, TPoster Post);
  ~TAudioSystem();
  TAudioSystem(const TAudioSystem&) = delete;
  TAudioSystem& operator=(const TAudioSystem&) = delete;

  // Opens the device and loads the soundfont on a worker thread, off the path to the first
  // frame; what the music was asked to do meanwhile happens when it is ready.
  void StartAsync();
  // The same, on the calling thread.
  void StartNow();
  bool Ready() const;
  // The driver SDL opened ("dummy" when there was no sound device), once ready.
  std::string Driver() const;

  IWavePlayer& WavePlayer();
  IMusicPlayer& Music();
  IAudioMixer& Mixer();

  struct TImpl;

 private:
  std::unique_ptr<TImpl> F;
};

}  // namespace tw
