/*
 * A master line and two source lines, each with left and right volumes and a mute. The stored
 * volumes are clamped to 0..kMixerMax, and each source's playing gain is derived as master times
 * line. ParseMixerFile starts from a default state and overwrites only the lines whose value
 * parses completely. FormatMixerFile writes all three lines in the same "left,right,mute" form.
 */
#include "audio/MixerState.h"

#include <algorithm>

#include "settings/IntText.h"
#include "settings/ProfileFile.h"

namespace tw {
namespace {

constexpr const char* kSectionName = "mixer";
constexpr const char* kMasterKey = "master";

int Clamp(int V) {
  return std::clamp(V, 0, kMixerMax);
}

}  // namespace

TMixerState::TMixerState() = default;

std::vector<std::string> TMixerState::LineNames() const {
  return {kMixerLineNames[0], kMixerLineNames[1]};
}

// -1 is the master and 0 and 1 are the sources; any other number gives nullptr, so Volume,
// SetVolume and Gain ignore it.
TMixerState::TLine* TMixerState::Find(int Line) {
  if (Line == kMasterLine) return &FMaster;
  if (Line >= 0 && Line < int(FLines.size())) return &FLines[std::size_t(Line)];
  return nullptr;
}

const TMixerState::TLine* TMixerState::Find(int Line) const {
  return const_cast<TMixerState*>(this)->Find(Line);
}

TLineVolume TMixerState::Volume(int Line) const {
  const TLine* l = Find(Line);
  if (!l) return {};
  return {l->Left, l->Right, l->Mute, false};
}

void TMixerState::SetVolume(int Line, int Left, int Right, int Mute) {
  TLine* l = Find(Line);
  if (!l) return;
  if (Left != -1) l->Left = Clamp(Left);
  if (Right != -1) l->Right = Clamp(Right);
  // Any value but -1 and 0 mutes the line.
  if (Mute != -1) l->Mute = Mute != 0;
}

TGain TMixerState::Gain(int Line) const {
  const TLine* l = Find(Line);
  // A muted line or a muted master gives silence whatever the volumes.
  if (!l || l->Mute || FMaster.Mute) return {0.0, 0.0};
  const double m = 1.0 / (double(kMixerMax) * double(kMixerMax));
  return {double(FMaster.Left) * double(l->Left) * m, double(FMaster.Right) * double(l->Right) * m};
}

TMixerState ParseMixerFile(std::string_view Text) {
  TMixerState state;
  const TProfileDocument doc(Text);
  auto read = [&](const char* Key, int Line) {
    const std::string v = doc.ReadString(kSectionName, Key, "");
    int parts[3] = {0, 0, 0};
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
      // The first two parts end at a comma and the last runs to the end of the value; a missing
      // key reads as "", finds no comma and returns.
      const std::size_t comma = i < 2 ? v.find(',', at) : v.size();
      if (comma == std::string::npos) return;
      const auto n = ParseInt32(std::string_view(v).substr(at, comma - at));
      // Left and right must lie in 0..kMixerMax and mute must be 0 or 1. Any bad part returns
      // before SetVolume, so "70000,0,0" leaves the line at its defaults.
      if (!n || *n < 0 || *n > (i < 2 ? kMixerMax : 1)) return;
      parts[i] = *n;
      at = comma + 1;
    }
    state.SetVolume(Line, parts[0], parts[1], parts[2]);
  };
  read(kMasterKey, kMasterLine);
  // The source lines are keyed by their names, in line order 0 then 1.
  for (int i = 0; i < 2; ++i) read(kMixerLineNames[i], i);
  return state;
}

std::string FormatMixerFile(const TMixerState& State) {
  TProfileDocument doc;
  auto write = [&](const char* Key, int Line) {
    const TLineVolume v = State.Volume(Line);
    doc.WriteString(
        kSectionName, Key,
        std::to_string(v.Left) + "," + std::to_string(v.Right) + "," + (v.Mute ? "1" : "0"));
  };
  write(kMasterKey, kMasterLine);
  for (int i = 0; i < 2; ++i) write(kMixerLineNames[i], i);
  return doc.Text();
}

}  // namespace tw
