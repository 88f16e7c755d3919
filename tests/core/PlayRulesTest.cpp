/*
 * Tests the move rules at several levels. One is the pure board's answer to each key, read as a
 * table from a shared data file. Another is the game around the board, which counts, records,
 * plays sounds and moves figures. The rest are board edge cases, map text round trips, replaying a
 * recording as a judge does, and level progress with its unlock codes. Maps are digit texts read
 * by ParseMap, and keys are virtual-key codes, with C as the completion key.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "GameFixture.h"
#include "board/MapText.h"
#include "play/Replay.h"
#include "progress/LevelCodes.h"
#include "progress/LevelProgress.h"

using namespace tw;
using tw::test::GameFixture;

namespace {

constexpr std::uint16_t L = vkLeft, U = vkUp, R = vkRight, D = vkDown, C = vkC;

// The rules on the pure board: Count and Recorded are what normal play would count and record
// (every key that moved).
struct KeyCase {
  std::string Name;
  std::string Map;
  std::vector<std::uint16_t> Keys;
  // Expected after the last key:
  bool Moved, Won;
  int Count;             // moves
  std::string Recorded;  // the moves as key letters: L U R D C
  // The player's column and row after the last key; the row also picks which row Row describes.
  int PlayerX, PlayerY;
  std::string Row;  // the cell codes of the player's row, as digits
};

// Any byte that is not one of the five keys shows as '?'.
std::string Letters(const std::vector<std::uint8_t>& Bytes) {
  std::string out;
  for (std::uint8_t b : Bytes)
    out += b == L ? 'L' : b == U ? 'U' : b == R ? 'R' : b == D ? 'D' : b == C ? 'C' : '?';
  return out;
}

std::string RowCodes(const TBoard& g, int y) {
  std::string out;
  // Only the first 8 cells are compared, each written as '0' plus its code.
  for (int x = 0; x < 8; ++x) out += char('0' + g.Cell(x, y));
  return out;
}

void PrintTo(const KeyCase& k, std::ostream* os) {
  *os << k.Name;
}

class Rules : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Rules, KeyTable) {
  const KeyCase& k = GetParam();
  TBoard board = ParseMap(k.Map);
  TMoveOutcome o;
  int count = 0;
  std::vector<std::uint8_t> recorded;
  // Every key is applied, but only keys that moved are counted and recorded, as in normal play.
  // Moved and Won are checked on the last key's outcome only.
  for (std::uint16_t key : k.Keys) {
    o = board.ApplyKey(key);
    if (o.Moved()) ++count, recorded.push_back(std::uint8_t(key));
  }
  EXPECT_EQ(o.Moved(), k.Moved);
  EXPECT_EQ(o.Completes, k.Won);
  EXPECT_EQ(count, k.Count);
  EXPECT_EQ(Letters(recorded), k.Recorded);
  EXPECT_EQ(board.Player(), (TCellPos{k.PlayerX, k.PlayerY}));
  EXPECT_EQ(RowCodes(board, k.PlayerY), k.Row);
}

// Row 1 of each map is the player's row; everything is enclosed except where a case says not.
// The cases live in a file that the browser engine's test reads too.
std::vector<KeyCase> ReadRuleTable() {
  std::ifstream in(TW_SOURCE_DIR "/tests/data/rules.txt");
  std::vector<KeyCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    // Blank lines and lines starting with '#' are skipped.
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::stringstream fields(line);
    for (std::string s; std::getline(fields, s, '\t');) f.push_back(s);
    // A malformed line throws while the cases are read, so the suite fails before any case runs.
    if (f.size() != 10) throw std::runtime_error("rules.txt: a line without 10 fields: " + line);
    KeyCase k;
    k.Name = f[0];
    k.Map = f[1];
    // A line holds one case, so '|' stands for the map's line breaks.
    std::replace(k.Map.begin(), k.Map.end(), '|', '\n');
    std::stringstream keys(f[2]);
    for (int key; keys >> key;) k.Keys.push_back(std::uint16_t(key));
    // Only "1" is true; any other text is false, and stoi throws on a count or position that is
    // not a number.
    k.Moved = f[3] == "1";
    k.Won = f[4] == "1";
    k.Count = std::stoi(f[5]);
    k.Recorded = f[6];
    k.PlayerX = std::stoi(f[7]);
    k.PlayerY = std::stoi(f[8]);
    k.Row = f[9];
    cases.push_back(std::move(k));
  }
  return cases;
}

// Each case's name becomes its test name, so names must contain only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Moves, Rules, ::testing::ValuesIn(ReadRuleTable()),
                         [](const auto& info) { return info.param.Name; });

// --- The game: figures, sounds, counting and recording around the board's rule.

TEST(GameKeys, CountRecordAndShowEveryMoveAndKeepTheKey) {
  GameFixture f;
  f.Load("1111111\n1302041\n1111111");
  // The player starts at (1,1) with the box at (3,1). R steps, R pushes the box to 4, L steps back
  // and U hits the wall and is not counted. R steps again, and C wins: it is counted and recorded
  // as a fifth move.
  for (std::uint16_t key : {R, R, L, U, R, C}) {
    // PlayKey takes the key by reference, so a copy checks that it is handed back unchanged.
    std::uint16_t copy = key;
    const TKeyResult r = f.Game->PlayKey(copy);
    EXPECT_EQ(copy, key) << "the key is left as it was";
    EXPECT_EQ(r.Won, key == C);
  }
  EXPECT_EQ(f.Game->MoveCount(), 5);
  EXPECT_EQ(Letters(f.Game->Recording()->Bytes()), "RRLRC");
  EXPECT_EQ(f.View.Moves, "moves: 5");
  EXPECT_EQ(f.Game->Keeper()->PosX(), 3);
  EXPECT_EQ(f.Game->Boxes()[0]->PosX(), 4) << "the figure follows the board";
  EXPECT_EQ(f.Game->Cell(4, 1), ccBox);
}

TEST(GameKeys, StepPlaysTheStepSoundAndPushOnlyTheBoxSound) {
  GameFixture f;
  f.Load("111111\n130201\n111111");
  f.Keys({R});
  f.Keys({R});
  ASSERT_EQ(f.Player.Played.size(), 2u);
  EXPECT_EQ(f.Player.PlayedText(0), tw::test::kStepSound);
  // A plain step plays only the step sound, and a push plays only the box sound.
  EXPECT_EQ(f.Player.PlayedText(1), tw::test::kBoxSound);
  EXPECT_EQ(f.Game->Keeper()->Facing(), vkRight);
  EXPECT_EQ(f.Game->Boxes()[0]->PosX(), 4);
}

TEST(GameKeys, InputLockIgnoresEveryKey) {
  GameFixture f;
  f.Load("11111\n13241\n11111");
  f.Game->LockInput();
  EXPECT_FALSE(f.Keys({C}).Won);
  EXPECT_FALSE(f.Keys({R}).Moved);
  f.Game->SetReplaying(true);
  EXPECT_FALSE(f.Keys({R}).Moved) << "a replayed byte is ignored under the lock too";
  EXPECT_EQ(f.Game->MoveCount(), 0);
  EXPECT_EQ(f.Game->Cell(2, 1), ccBox);
}

TEST(GameKeys, ReplayingMovesWithoutCountingRecordingOrWinning) {
  GameFixture f;
  f.Load("11111\n13241\n11111");
  f.View.Moves = "untouched";
  f.Game->SetReplaying(true);
  TKeyResult r = f.Keys({R});
  EXPECT_TRUE(r.Moved);
  EXPECT_FALSE(r.Won);
  EXPECT_FALSE(f.Keys({C}).Won);
  // Under replay the push still reaches the target, but nothing is counted, recorded or shown, and
  // C wins nothing.
  EXPECT_EQ(f.Game->Cell(3, 1), ccBoxOnTarget);
  EXPECT_EQ(f.Game->MoveCount(), 0);
  EXPECT_EQ(f.Game->Recording()->Size(), 0u);
  EXPECT_EQ(f.View.Moves, "untouched");
  // Back in normal play, a blocked push at the box wins: every box is home.
  f.Game->SetReplaying(false);
  // The box sits on the target against the wall, so this push is refused, yet every box is home
  // and the key reports a win.
  const TKeyResult blocked = f.Keys({R});
  EXPECT_FALSE(blocked.Moved);
  EXPECT_TRUE(blocked.Won);
}

TEST(GameKeys, KeysBetweenReplayTicksLandAtTheStreamPosition) {
  GameFixture f;
  f.Load("1111111\n1300001\n1111111");
  f.Game->ReplaceRecording({R, R, R});
  std::uint8_t b = 0;
  // Reading one recorded byte moves the stream position to 1. Later counted moves overwrite from
  // there: R writes R at byte 1 and L writes L at byte 2, while the refused L and D write nothing.
  ASSERT_TRUE(f.Game->ReadRecordedKey(b));
  f.Keys({L});  // into the wall: nothing written
  f.Keys({R});  // a counted move overwrites the next recorded byte
  EXPECT_EQ(Letters(f.Game->Recording()->Bytes()), "RRR");
  f.Keys({L});
  EXPECT_EQ(Letters(f.Game->Recording()->Bytes()), "RRL");
  f.Keys({D});
  f.Keys({R});
  EXPECT_EQ(Letters(f.Game->Recording()->Bytes()), "RRLR") << "past the end the bytes are appended";
}

TEST(GameKeys, TwoBoxesOnOneCellPushTheFirstMade) {
  GameFixture f;
  f.Load("111111\n132001\n111111");
  // The blank first line leaves row 0 alone, and the '2' makes a second box on the cell (2,1) that
  // already holds one.
  f.Folder.Write("over.map", "\n002");
  f.Game->LoadMap(f.Folder.File("over.map"));
  ASSERT_EQ(f.Game->Boxes().size(), 2u);
  EXPECT_EQ(f.Game->FindBox(2, 1), f.Game->Boxes()[0].get());
  f.Keys({R});
  EXPECT_EQ(f.Game->Boxes()[0]->PosX(), 3);
  EXPECT_EQ(f.Game->Boxes()[1]->PosX(), 2);
}

// --- Board details the table does not reach.

TEST(BoardRules, PushAgainstTheGridEdgeIsBlocked) {
  // The player is at column 31 and the box at column 32, the grid's last column, so the cell a
  // push would need lies outside the grid.
  TBoard b = ParseMap(std::string(31, '0') + "32\n" + std::string(32, '0') + "2");
  ASSERT_EQ(b.Player().X, 31);
  EXPECT_EQ(b.ApplyKey(R).Kind, TMoveKind::Refused) << "the cell beyond lies outside the grid";
  EXPECT_EQ(b.Cell(32, 0), ccBox);
  // The player is put on column 32 of row 0, where both right and up lead off the grid.
  b.SetPlayer({32, 0});  // stand on column 32, row 0
  b.SetCell(32, 0, ccFloor);
  EXPECT_EQ(b.ApplyKey(R).Kind, TMoveKind::Refused);
  EXPECT_EQ(b.ApplyKey(U).Kind, TMoveKind::Refused);
  // Row 20 is the last one: a box there cannot be pushed down.
  b = ParseMap(std::string(19, '\n') + "03\n02");
  ASSERT_EQ(b.Player().Y, 19);
  EXPECT_EQ(b.ApplyKey(D).Kind, TMoveKind::Refused);
  EXPECT_EQ(b.Cell(1, 20), ccBox);
}

TEST(BoardRules, AllBoxesOnTargets) {
  // A board with no boxes counts as all home; in "552" the bare box at (2,0) is not on a target.
  EXPECT_TRUE(ParseMap("1").AllBoxesOnTargets()) << "no boxes";
  EXPECT_FALSE(ParseMap("552").AllBoxesOnTargets());
  EXPECT_TRUE(ParseMap("55").AllBoxesOnTargets());
}

TEST(BoardRules, CStandingOnABoxCellWinsWithoutAMoveAndNoPlayerRefusesAll) {
  TBoard b = ParseMap("111\n131\n111");
  b.SetCell(1, 1, ccBox);
  // C is decided by the code of the player's cell: a box code there completes the level without a
  // move.
  TMoveOutcome o = b.ApplyKey(C);
  EXPECT_FALSE(o.Moved());
  EXPECT_TRUE(o.Completes);
  TBoard empty = ParseMap("000\n020\n040");
  EXPECT_EQ(empty.ApplyKey(R).Kind, TMoveKind::Refused);
  // With no player, an arrow is refused, while 32, which is no key, is ignored.
  EXPECT_EQ(empty.ApplyKey(32).Kind, TMoveKind::Ignored);
}

TEST(BoardRules, ABoxCellWithoutABoxMovesItsCodeOnly) {
  TBoard b = ParseMap("11111\n13001\n11111");
  b.SetCell(2, 1, ccBox);
  const TMoveOutcome o = b.ApplyKey(R);
  EXPECT_EQ(o.Kind, TMoveKind::Pushed);
  // Without a box figure on the cell, the push moves only the code and reports box index -1.
  EXPECT_EQ(o.Box, -1);
  EXPECT_EQ(b.Cell(3, 1), ccBox);
  EXPECT_EQ(b.Cell(2, 1), ccFloor);
}

// --- Map text: the reader and its formatter.

TEST(MapText, FormatAndParseRoundTrip) {
  const char* maps[] = {
      "", "1\r\n", "11111\r\n13241\r\n11111\r\n", "\r\n\r\n0001\r\n", "155\r\n1\r\n",
  };
  for (const char* m : maps) {
    // Canonical text uses CR LF line ends and keeps leading blank lines.
    EXPECT_EQ(FormatMap(ParseMap(m)), m) << m;
    EXPECT_EQ(ParseMap(FormatMap(ParseMap(m))), ParseMap(m)) << m;
  }
  // The reader's other line ends and trailing floor are read the same and written canonically.
  EXPECT_EQ(FormatMap(ParseMap("111000\r13\n\n")), "111\r\n13\r\n");
  std::string wide(40, '1');
  // Forty walls are clipped to the grid's 33 columns.
  EXPECT_EQ(FormatMap(ParseMap(wide)), std::string(33, '1') + "\r\n") << "clipped to 33 columns";
}

// --- Replaying a recording as a judge does.

TEST(Replay, StopsAtTheWinTheRefusalOrTheCompletionKey) {
  const std::string map = "1111111\n1320401\n1111111";
  const struct {
    const char* Name;
    std::vector<std::uint8_t> Moves;
    bool AllowC;
    TReplayStop Stop;
    int Moves_;
    int Pushes;
    std::size_t Consumed;
  } cases[] = {
      {"wins with its last byte", {R, R}, false, TReplayStop::Won, 2, 2, 2},
      {"extra bytes after the win are not read", {R, R, L, L}, false, TReplayStop::Won, 2, 2, 2},
      {"ends short of the win", {R}, false, TReplayStop::End, 1, 1, 1},
      {"a wall is no move", {L}, false, TReplayStop::Refused, 0, 0, 0},
      {"a byte that is no key", {R, 13, R}, false, TReplayStop::Refused, 1, 1, 1},
      {"C refused by a judge", {R, C}, false, TReplayStop::CompletionKey, 1, 1, 1},
      {"C allowed in play wins at once", {C}, true, TReplayStop::Won, 1, 0, 1},
      {"the empty recording", {}, false, TReplayStop::End, 0, 0, 0},
      {"a step is no push", {R, L}, false, TReplayStop::End, 2, 1, 2},
  };
  for (const auto& c : cases) {
    // The player starts at (1,1), the box at (2,1) and the target at (4,1). Consumed counts only
    // bytes that took effect: a refused byte or a C refused by a judge is not consumed, and
    // nothing after a win is read.
    const TReplayResult r = ReplayRecording(map, c.Moves, c.AllowC);
    EXPECT_EQ(r.Stop, c.Stop) << c.Name << ": " << r.Describe();
    EXPECT_EQ(r.Moves, c.Moves_) << c.Name;
    EXPECT_EQ(r.Pushes, c.Pushes) << c.Name;
    EXPECT_EQ(r.Consumed, c.Consumed) << c.Name;
  }
  EXPECT_TRUE(ReplayRecording(map, std::vector<std::uint8_t>{R, R}, false).WinsExactly(2));
  // The recording wins after 2 bytes, so it does not win exactly at 3.
  EXPECT_FALSE(ReplayRecording(map, std::vector<std::uint8_t>{R, R, L}, false).WinsExactly(3));
}

// --- Level progress and codes.

TEST(LevelProgress, CodesUnlockExactlyAndTheLevelAfterTheLastIsTheFirst) {
  TLevelProgress p;
  EXPECT_EQ(p.Current(), 1);
  EXPECT_TRUE(p.IsUnlocked(1));
  EXPECT_FALSE(p.IsUnlocked(2));
  EXPECT_EQ(p.Code(2), "CRATE");
  // A code must match exactly, with the same case and no blanks.
  EXPECT_FALSE(p.TryCode(2, "crate"));
  EXPECT_FALSE(p.TryCode(2, " CRATE"));
  EXPECT_FALSE(p.TryCode(3, "CRATE")) << "a code opens its own level only";
  EXPECT_TRUE(p.TryCode(2, "CRATE"));
  EXPECT_TRUE(p.IsUnlocked(2));
  EXPECT_FALSE(p.IsUnlocked(0));
  EXPECT_FALSE(p.IsUnlocked(22));
  p.SetCurrent(22);
  // 22 is past the last level, so the current level stays 1; NextAfter wraps from 21 back to 1.
  EXPECT_EQ(p.Current(), 1) << "no such level";
  EXPECT_EQ(TLevelProgress::NextAfter(1), 2);
  EXPECT_EQ(TLevelProgress::NextAfter(20), 21);
  EXPECT_EQ(TLevelProgress::NextAfter(21), 1);
}

TEST(LevelProgress, CodesAreDecodedDistinctAndEasyToType) {
  const TLevelCodes codes = DecodeLevelCodes();
  // Level 1 is open from the start and has no code.
  EXPECT_EQ(codes[1], "");
  std::set<std::string> seen;
  for (int k = 2; k <= kLevelCount; ++k) {
    const std::string& c = codes[std::size_t(k)];
    EXPECT_GE(c.size(), 3u);
    EXPECT_LE(c.size(), 9u);
    for (char ch : c) {
      EXPECT_TRUE(std::isupper(static_cast<unsigned char>(ch)) ||
                  std::isdigit(static_cast<unsigned char>(ch)))
          << c;
      EXPECT_EQ(std::string("0O1IL").find(ch), std::string::npos) << "look-alike in " << c;
    }
    EXPECT_TRUE(seen.insert(c).second) << c;
  }
}

}  // namespace
