/*
 * Tests how the game reads a map file into cell codes, box and player figures, and the drawn
 * frame. It works through GameFixture, which loads map text and exposes the game, its view
 * caption, the sound player, the folder of files and the log. Each character acts on one cell, and
 * the drawn ink is checked by sampling frame pixels. The cases cover line endings, maps larger
 * than the grid, where the player is placed, a second map loaded over the first, level file names,
 * and how a missing or unreadable file is reported as a handler entry followed by a message in the
 * log.
 */
#include <gtest/gtest.h>

#include "GameFixture.h"

using namespace tw;
using tw::test::GameFixture;

namespace {

TColor FramePixel(TGame& g, int px, int py) {
  return g.Frame().Pixel(px, py);
}
// Samples 5 pixels in from the top-left corner of a 32-pixel cell. For example, cell (3,2) reads
// pixel (101,69), which is inside the cell's texture and away from its edge.
TColor CellInk(TGame& g, int x, int y) {
  return FramePixel(g, x * 32 + 5, y * 32 + 5);
}

TEST(Map, EachCharacterActsOnItsCell) {
  GameFixture f;
  f.Load("0123452a #9");
  TGame& g = *f.Game;
  const struct {
    int X;
    std::uint8_t Code;
    TColor Ink;
  } want[] = {{0, ccFloor, FloorColor},
              {1, ccWall, tw::test::kWallInk},
              {2, ccBox, FloorColor},
              {3, ccFloor, FloorColor},  // the player's cell
              {4, ccTarget, tw::test::kTargetInk},
              {5, ccBoxOnTarget, tw::test::kTargetInk},
              {6, ccBox, FloorColor},
              {7, ccFloor, FloorColor},
              {8, ccFloor, FloorColor},
              {9, ccFloor, FloorColor},
              {10, ccFloor, FloorColor}};
  // In "0123452a #9", '0' is floor, '1' is wall, '2' is a box, '3' places the player on floor, '4'
  // is a target and '5' is a box on a target. Every other character ('a', blank, '#', '9') leaves
  // floor.
  for (const auto& w : want) {
    EXPECT_EQ(g.Cell(w.X, 0), w.Code) << "x=" << w.X;
    EXPECT_EQ(CellInk(g, w.X, 0), w.Ink) << "x=" << w.X;
  }
  // Boxes in reading order, including the one that starts on its target.
  ASSERT_EQ(g.Boxes().size(), 3u);
  EXPECT_EQ(g.Boxes()[0]->PosX(), 2);
  EXPECT_EQ(g.Boxes()[1]->PosX(), 5);
  EXPECT_EQ(g.Boxes()[2]->PosX(), 6);
  EXPECT_EQ(g.Keeper()->PosX(), 3);
  EXPECT_EQ(g.Keeper()->Facing(), vkUp);
  EXPECT_EQ(g.Board().Player().X, 3);
  EXPECT_EQ(g.Board().Player().Y, 0);
  EXPECT_TRUE(f.Player.Played.empty()) << "placing the player is silent";
  EXPECT_EQ(g.Boxes()[0]->SoundFile(), f.Folder.Dir() + "sound/large-box.wav");
  EXPECT_EQ(g.Boxes()[0]->OffsetY(), 147);
}

TEST(Map, BlankLinesAndLineEndings) {
  // The same map is spelled four ways: LF, CRLF, CR alone, and with no final line end. In each,
  // the blank second line leaves row 1 as floor.
  for (const char* text :
       {"1111\n\n1001\n", "1111\r\n\r\n1001\r\n", "1111\r\r1001", "1111\n\n1001"}) {
    GameFixture f;
    f.Load(text);
    TGame& g = *f.Game;
    for (int x = 0; x < 4; ++x) EXPECT_EQ(g.Cell(x, 0), ccWall) << text;
    for (int x = 0; x < 4; ++x) EXPECT_EQ(g.Cell(x, 1), ccFloor) << "row 1 untouched";
    EXPECT_EQ(g.Cell(0, 2), ccWall);
    EXPECT_EQ(g.Cell(1, 2), ccFloor);
    EXPECT_EQ(g.Cell(2, 2), ccFloor);
    EXPECT_EQ(g.Cell(3, 2), ccWall);
    EXPECT_EQ(CellInk(g, 3, 2), tw::test::kWallInk);
    EXPECT_EQ(CellInk(g, 0, 1), FloorColor);
  }
}

TEST(Map, OversizeMapsStayInsideGridAndFrame) {
  GameFixture f;
  std::string map;
  // The map is 40 columns by 25 lines of walls, and only the last line holds boxes.
  for (int row = 0; row < 25; ++row) map += std::string(40, row == 24 ? '2' : '1') + "\n";
  f.Load(map);
  TGame& g = *f.Game;
  // The grid holds columns 0 to 32 and rows 0 to 20, so (32,0) and (0,20) are read while later
  // columns and lines are dropped.
  EXPECT_EQ(g.Cell(31, 19), ccWall);
  EXPECT_EQ(g.Cell(32, 0), ccWall) << "column 32 exists in the grid";
  EXPECT_EQ(g.Cell(0, 20), ccWall) << "row 20 exists in the grid";
  EXPECT_TRUE(g.Boxes().empty()) << "the 25th line lies past the grid";
  // The frame's bottom-right pixel (1023,639) is wall ink, which places the frame's edge at 32
  // cells of 32 pixels across and 20 down.
  EXPECT_EQ(FramePixel(g, 1023, 639), tw::test::kWallInk);
}

TEST(Map, PlayerPlacement) {
  GameFixture f;
  f.Load("103\n310");
  // A '3' appears at (2,0) and again at (0,1); the one read later decides where the player stands.
  EXPECT_EQ(f.Game->Keeper()->PosX(), 0) << "the later 3 wins";
  EXPECT_EQ(f.Game->Keeper()->PosY(), 1);
  // A map with no '3' leaves the keeper at (0,1), the position from the previous load, with its
  // pixel position unchanged: one 32-pixel row below the row-0 top.
  f.Load("111");
  EXPECT_EQ(f.Game->Keeper()->PosX(), 0) << "no 3: the player stays";
  EXPECT_EQ(f.Game->Keeper()->PosY(), 1);
  EXPECT_EQ(f.Game->Keeper()->Left(), 0);
  EXPECT_EQ(f.Game->Keeper()->Top(), 147 + 32);
}

TEST(Map, OverlayLoadKeepsWhatWasThere) {
  GameFixture f;
  f.Load("12\n04");
  f.Folder.Write("extra.map", "0\n\n002");
  // The second map only writes cells its characters reach. Its '0' turns (0,0) to floor without
  // redrawing the wall, the blank line leaves the target at (1,1), and its '2' adds a second box
  // at (2,2).
  f.Game->LoadMap(f.Folder.File("extra.map"));
  TGame& g = *f.Game;
  EXPECT_EQ(g.Cell(0, 0), ccFloor) << "named cells change";
  EXPECT_EQ(CellInk(g, 0, 0), tw::test::kWallInk) << "but drawn walls stay";
  EXPECT_EQ(g.Cell(1, 1), ccTarget);
  ASSERT_EQ(g.Boxes().size(), 2u);
  EXPECT_EQ(g.Boxes()[1]->PosY(), 2);
}

TEST(Map, LevelPathAndCaption) {
  GameFixture f;
  f.Folder.Write("map/07.map", "1");
  f.Folder.Write("map/12.map", "11");
  // Level numbers are written with two digits in the file name (7 reads map/07.map), and the
  // caption shows the number.
  f.Game->StartLevel(7);
  EXPECT_EQ(f.View.Caption, "Tollywinder v1.3 - level 7");
  EXPECT_EQ(f.Game->Cell(0, 0), ccWall);
  EXPECT_EQ(f.Game->Cell(1, 0), ccFloor);
  f.Game->StartLevel(12);
  EXPECT_EQ(f.View.Caption, "Tollywinder v1.3 - level 12");
  EXPECT_EQ(f.Game->Cell(1, 0), ccWall);
  EXPECT_TRUE(f.Log.empty());
}

TEST(Map, MissingMapGoesToTheHandlerThenTheMessage) {
  GameFixture f;
  f.Game->LockInput();
  f.Game->StartLevel(3);
  ASSERT_EQ(f.Log.size(), 2u);
  EXPECT_EQ(f.Log[0].rfind("handler: ", 0), 0u);
  EXPECT_NE(f.Log[0].find("map/03.map"), std::string::npos);
  // The message repeats the handler's text after its 9-character "handler: " prefix. The input
  // lock set above is released, and the caption is still set.
  EXPECT_EQ(f.Log[1], "message: Unexpected error: " + f.Log[0].substr(9));
  EXPECT_EQ(f.Handler.LastSender, &f.Sender);
  EXPECT_EQ(f.View.Caption, "Tollywinder v1.3 - level 3");
  EXPECT_FALSE(f.Game->InputLocked());
}

TEST(Map, MissingWallTextureFailsBeforeTheMapIsRead) {
  GameFixture f;
  // Without the wall texture the load fails before any character is read, so no cells change, no
  // boxes are made and two log entries appear.
  std::filesystem::remove(f.Folder.File("texture/wall.bmp"));
  f.Load("12");
  EXPECT_EQ(f.Game->Cell(0, 0), ccFloor);
  EXPECT_TRUE(f.Game->Boxes().empty());
  EXPECT_EQ(f.Log.size(), 2u);
}

TEST(Map, FourBitTargetTileStopsTheReadWhereItIs) {
  GameFixture f;
  f.Folder.Write("texture/cross.bmp", EncodeBmp(TBitmap::Create(32, 32, TPixelFormat::pf4bit)));
  // In "12410", the wall and box are made; the '4' needs the 4-bit target tile, which cannot be
  // read, so the read stops there. The handler entry names the file, but the message does not.
  f.Load("12410");
  TGame& g = *f.Game;
  EXPECT_EQ(g.Cell(0, 0), ccWall);
  EXPECT_EQ(g.Boxes().size(), 1u);
  EXPECT_EQ(g.Cell(2, 0), ccFloor) << "the failing character writes nothing";
  EXPECT_EQ(g.Cell(3, 0), ccFloor) << "the rest is not read";
  EXPECT_EQ(f.Log.at(0), "handler: Unknown pixel format in " + f.Folder.Dir() + "texture/cross.bmp")
      << "the log names the file";
  EXPECT_EQ(f.Log.at(1), "message: Unexpected error: Unknown pixel format");
}

TEST(Map, MissingBoxImageAndSoundAreNoFailure) {
  GameFixture f;
  std::filesystem::remove(f.Folder.File("texture/box.bmp"));
  std::filesystem::remove(f.Folder.File("sound/large-box.wav"));
  f.Load("2");
  ASSERT_EQ(f.Game->Boxes().size(), 1u);
  // A box with no image or sound is still made, with a null paint image and an empty sound, and
  // nothing is logged.
  EXPECT_EQ(f.Game->Boxes()[0]->PaintImage(), nullptr);
  EXPECT_TRUE(f.Game->Boxes()[0]->Sound().empty());
  EXPECT_TRUE(f.Log.empty());
}

}  // namespace
