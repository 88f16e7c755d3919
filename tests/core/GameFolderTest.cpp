/*
 * These tests check CheckGameFolder and GameFolderMessage against a copy of the shipped data
 * folders with faults planted in it. They also check how a game treats figure files too large to
 * use, and that a recording which is a pipe is refused. The first test depends on the problems
 * coming back in a fixed order, one line per damaged file. The second builds two GameFixture
 * games: one with an oversized box texture and sound, and one with the fixture's normal assets.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "GameFixture.h"
#include "game/GameFolder.h"
#include "progress/RecordingFile.h"

using namespace tw;
using tw::test::GameFixture;

namespace {

// TW_SOURCE_DIR is a build-time definition naming the source tree, so the data read here is the
// folder shipped beside the code.
const std::string kData = std::string(TW_SOURCE_DIR) + "/data/";

TEST(GameFolder, TheShippedFolderIsCompleteAndEachFaultIsNamed) {
  test::TempDir d;
  test::CopyDataFolders(kData, d, {"texture", "sound", "music", "map"});
  EXPECT_TRUE(CheckGameFolder(d.Dir()).empty());

  std::filesystem::remove(d.File("texture/box.bmp"));
  d.Write("texture/cross.bmp", EncodeBmp(TBitmap::Create(32, 32, TPixelFormat::pf4bit)));
  d.Write("texture/wvU.bmp", EncodeBmp(TBitmap::Create(300, 20, TPixelFormat::pf24bit)));
  d.Write("sound/steps.wav", "RIFF, but not much of it");
  d.Write("music/level07.mid", "MThd");
  d.Write("map/05.map", "111\n101\n111\n");
  std::filesystem::remove(d.File("map/21.map"));
  ASSERT_EQ(::mkfifo(d.File("map/21.map").c_str(), 0644), 0);
  // There are seven faults, one per damaged file, reported in this order: textures, then sound,
  // music and maps. Within the textures, cross.bmp comes before box.bmp.
  const std::vector<std::string> problems = CheckGameFolder(d.Dir());
  ASSERT_EQ(problems.size(), 7u);
  EXPECT_EQ(problems[0], "texture/cross.bmp: unknown pixel format");
  EXPECT_EQ(problems[1], "texture/box.bmp: missing");
  EXPECT_EQ(problems[2], "texture/wvU.bmp: larger than 256 x 256 pixels");
  EXPECT_EQ(problems[3].rfind("sound/steps.wav: ", 0), 0u);
  EXPECT_EQ(problems[4].rfind("music/level07.mid: ", 0), 0u);
  EXPECT_EQ(problems[5], "map/05.map: no player start (\"3\")");
  EXPECT_EQ(problems[6], "map/21.map: not a regular file")
      << "a pipe is no map, and is never opened";

  // With a limit of 3, the message lists the first three problems and counts the other four in a
  // closing line.
  const std::string message = GameFolderMessage(problems, 3);
  EXPECT_EQ(message.rfind("The game folder is incomplete", 0), 0u);
  EXPECT_NE(message.find("\ntexture/wvU.bmp: larger"), std::string::npos);
  EXPECT_NE(message.find("... and 4 more (see the log)"), std::string::npos);
}

// A texture or sound too large for a figure counts as missing; the level still plays, and the
// boxes share what was read once.
TEST(GameFolder, OversizedFigureFilesAreLeftOutAndBoxesShareTheirLook) {
  GameFixture f;
  // A 512 x 512 texture is over the 256-pixel limit the folder check names, and the sound is one
  // byte over kMaxSoundBytes.
  f.Folder.Write("texture/box.bmp", EncodeBmp(TBitmap::Create(512, 512, TPixelFormat::pf24bit)));
  f.Folder.Write("sound/large-box.wav", std::string(kMaxSoundBytes + 1, 'w'));
  f.Load("1111111\n1320201\n1040401\n1111111");
  ASSERT_EQ(f.Game->Boxes().size(), 2u);
  EXPECT_EQ(f.Game->Boxes()[0]->PaintImage(), nullptr);
  EXPECT_TRUE(f.Game->Boxes()[0]->Sound().empty());
  EXPECT_TRUE(f.Log.empty()) << "a missing figure image is no error";
  GameFixture g;
  g.Load("1111111\n1320201\n1040401\n1111111");
  // Comparing pointers shows that both boxes use the same image object, not equal copies; the same
  // holds for the sound on the next line.
  EXPECT_EQ(g.Game->Boxes()[0]->PaintImage(), g.Game->Boxes()[1]->PaintImage())
      << "one image for the level's boxes";
  EXPECT_EQ(&g.Game->Boxes()[0]->Sound(), &g.Game->Boxes()[1]->Sound());
}

TEST(GameFolder, ARecordingThatIsAPipeIsRefusedAtOnceNamingTheFile) {
  test::TempDir d;
  // Opening a FIFO for reading blocks until a writer appears. The error must therefore come from
  // checking the file type before any open, and it carries the code 13000 before the bar.
  ASSERT_EQ(::mkfifo(d.File("moves.wvr").c_str(), 0644), 0);
  try {
    ReadRecordingFile(d.File("moves.wvr"));
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "13000|The recording could not be opened.\nCannot open file \"" +
                  d.File("moves.wvr") + "\". It is not a regular file.");
  }
}

}  // namespace
