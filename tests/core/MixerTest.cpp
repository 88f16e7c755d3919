/*
 * Tests the mixer state: the names of its lines, each line's left and right volume and mute, the
 * gain each line gets once the master is applied, and the text file that saves and restores them.
 */
#include <gtest/gtest.h>

#include "audio/MixerState.h"

using namespace tw;

namespace {

TEST(Mixer, LinesVolumesAndGains) {
  TMixerState m;
  EXPECT_EQ(m.LineNames(), (std::vector<std::string>{"Wave", "SW Synth"}));
  EXPECT_TRUE(m.Volume(2).Disabled) << "no such line";
  EXPECT_FALSE(m.Volume(kMasterLine).Disabled);
  m.SetVolume(kWaveLine, 65535, 0, 0);
  m.SetVolume(kMasterLine, 32768, -1, -1);  // -1 leaves the right channel and the mute
  // Passing -1 for the right channel leaves the master's right at its starting value.
  EXPECT_EQ(m.Volume(kMasterLine).Right, 49151);
  // The wave line is at full left, so its gain is the master's share: 65535/65535 × 32768/65535,
  // which is 32768/65535.
  EXPECT_NEAR(m.Gain(kWaveLine).Left, 32768.0 / 65535.0, 1e-9);
  EXPECT_EQ(m.Gain(kWaveLine).Right, 0.0);
  // Out-of-range values are clamped: 70000 becomes 65535 and -5 becomes 0.
  m.SetVolume(kSynthLine, 70000, -5, 1);  // clamped; muted
  EXPECT_EQ(m.Volume(kSynthLine).Left, 65535);
  EXPECT_EQ(m.Volume(kSynthLine).Right, 0);
  EXPECT_EQ(m.Gain(kSynthLine).Left, 0.0) << "a muted line is silent";
  m.SetVolume(kSynthLine, -1, -1, 0);
  m.SetVolume(kMasterLine, -1, -1, 1);
  // The synth line is unmuted again, but muting the master still silences it.
  EXPECT_EQ(m.Gain(kSynthLine).Left, 0.0) << "so is every line under a muted master";
}

TEST(Mixer, FileRoundTripAndBadFilesGiveTheDefaults) {
  TMixerState m;
  m.SetVolume(kMasterLine, 1, 2, 1);
  m.SetVolume(kWaveLine, 65535, 0, 0);
  m.SetVolume(kSynthLine, 12345, 54321, 1);
  const std::string text = FormatMixerFile(m);
  // The file is a [mixer] header followed by one name=left,right,mute line per line, master first,
  // each ending in CR LF.
  EXPECT_EQ(text, "[mixer]\r\nmaster=1,2,1\r\nWave=65535,0,0\r\nSW Synth=12345,54321,1\r\n");
  EXPECT_EQ(ParseMixerFile(text), m);
  const TMixerState defaults;
  const std::string bad[] = {"",
                             "garbage\x01\xff",
                             "[mixer]\r\nWave=1,2",
                             "[mixer]\r\nWave=1,2,3",
                             "[mixer]\r\nWave=-1,2,0",
                             "[mixer]\r\nWave=70000,2,0",
                             "[mixer]\r\nWave=a,b,c",
                             text.substr(0, 9)};
  // Each bad file here has at most one line and that line is bad (missing field, mute of 3,
  // negative or too-large volume, non-number, header only), so every case parses to the defaults.
  for (const std::string& b : bad) EXPECT_EQ(ParseMixerFile(b), defaults) << b;
  // A good line among bad ones is kept.
  TMixerState one;
  one.SetVolume(kWaveLine, 5, 6, 0);
  // The bad master line is dropped on its own and the good Wave line is kept.
  EXPECT_EQ(ParseMixerFile("[mixer]\r\nmaster=x\r\nWave=5,6,0\r\n"), one);
}

}  // namespace
