// The volumes of the game's sound lines, by device and line name.
#pragma once

#include <string>
#include <vector>

namespace tw {

struct TLineVolume {
  int Left = 0;   // 0..65535
  int Right = 0;  // 0..65535
  bool Mute = false;
  bool Disabled = true;  // the line has no volume control
};

class IAudioMixer {
 public:
  virtual ~IAudioMixer() = default;
  // The source lines of destination 0, in order.
  virtual std::vector<std::string> LineNames() const = 0;
  // Line -1 is the destination's master line.
  virtual TLineVolume Volume(int Line) const = 0;
  // -1 in a part leaves it unchanged (Mute: -1 unchanged, 0 off, 1 on).
  virtual void SetVolume(int Line, int Left, int Right, int Mute) = 0;
};

// No mixer device: no lines, nothing to set.
class TNullAudioMixer final : public IAudioMixer {
 public:
  std::vector<std::string> LineNames() const override { return {}; }
  TLineVolume Volume(int) const override { return {}; }
  void SetVolume(int, int, int, int) override {}
};

}  // namespace tw
