// The game's own mixer: destination 0 with its master line and the source lines "Wave" (sound
// effects) and "SW Synth" (music). Volumes are 0..65535 per channel; what reaches the speakers
// is master x line, and a muted line is silent.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "services/AudioMixer.h"

namespace tw {

inline constexpr int kMixerMax = 65535;
inline constexpr int kWaveLine = 0;
inline constexpr int kSynthLine = 1;
inline constexpr int kMasterLine = -1;
inline constexpr const char* kMixerLineNames[] = {"Wave", "SW Synth"};
inline constexpr const char* kMixerFileName = "mixer.ini";

struct TGain {
  double Left = 1.0;
  double Right = 1.0;
};

class TMixerState {
 public:
  TMixerState();

  std::vector<std::string> LineNames() const;
  // Line -1 is the master; an unknown line reports its volume disabled.
  TLineVolume Volume(int Line) const;
  // -1 in a part leaves it unchanged; values are clamped to 0..65535.
  void SetVolume(int Line, int Left, int Right, int Mute);

  // The factor each channel of a source line is played with.
  TGain Gain(int Line) const;

  bool operator==(const TMixerState&) const = default;

 private:
  struct TLine {
    int Left = 49151;  // three quarters, as a fresh system mixer might hold
    int Right = 49151;
    bool Mute = false;
    bool operator==(const TLine&) const = default;
  };
  TLine* Find(int Line);
  const TLine* Find(int Line) const;

  TLine FMaster;
  std::array<TLine, 2> FLines;
};

// The mixer's file: "[mixer]" with "master", "Wave" and "SW Synth" as "left,right,mute". Anything
// missing, malformed or out of range leaves that line as it was.
TMixerState ParseMixerFile(std::string_view Text);
std::string FormatMixerFile(const TMixerState& State);

}  // namespace tw
