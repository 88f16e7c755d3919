/*
 * Checks the level collection reader. ParseCollection turns text in the common level notation into
 * titled levels with canonical rows, reads the solutions found below each level, and sets aside
 * unplayable levels with their number, title and reason. FormatCollection must write levels that
 * read back the same, and ListCollection reports each level's size and boxes along with the result
 * of replaying each solution. Further tests cover the cells outside the walls, placing a level
 * centred on the playfield, level keys, and the progress file with its versions, play order and
 * bests.
 */
#include <gtest/gtest.h>

#include "collection/Collection.h"
#include "collection/CollectionProgress.h"

namespace tw {

// Defined in namespace tw so googletest finds it by argument lookup when printing a refused level
// in a failure message.
void PrintTo(const TRefusedLevel& R, std::ostream* Os) {
  *Os << R.Number << " " << R.Title << ": " << R.Reason;
}

namespace {

// Texts as players write them, and the levels (title and canonical rows) read from them.
TEST(Collection, ReadsTheNotation) {
  const struct {
    const char* Name;
    std::string Text;
    std::vector<TCollectionLevel> Levels;
  } table[] = {
      {"every cell character, LF",
       "#######\n#@ $.*#\n#-_$. #\n#######\n",
       {{"Level 1", {"#######", "#@ $.*#", "#  $. #", "#######"}}}},
      {"player on a target, CR LF, trailing blanks",
       "#####  \r\n#+$ #\r\n#####\r\n",
       {{"Level 1", {"#####", "#+$ #", "#####"}}}},
      {"ragged rows and outside cells",
       "  ####\n###  #\n#@$. #\n######\n",
       {{"Level 1", {"  ####", "###  #", "#@$. #", "######"}}}},
      {"run-length encoding", "4#|#@$.#|4#\n", {{"Level 1", {"####", "#@$.#", "####"}}}},
      {"run-length rows split over lines, with floor marks",
       "5#\n#@2-#\n#$-.#\n5#\n",
       {{"Level 1", {"#####", "#@  #", "#$ .#", "#####"}}}},
      {"titles before, comments and a collection header",
       "; My collection\n\nTitle: First\nAuthor: Someone\n####\n#@$.#\n####\n\nComment:\n"
       "####\nnot a level\nComment-End:\nTitle: Second\n#####\n#.$@#\n#####\n",
       {{"First", {"####", "#@$.#", "####"}}, {"Second", {"#####", "#.$@#", "#####"}}}},
      {"titles after, as comment lines",
       "####\n#@$.#\n####\n; One\n\n#####\n#.$@#\n#####\n; Two\n",
       {{"One", {"####", "#@$.#", "####"}}, {"Two", {"#####", "#.$@#", "#####"}}}},
      {"plain titles before, levels back to back",
       "Start\n####\n#@$.#\n####\nNext\n#####\n#.$@#\n#####\n",
       {{"Start", {"####", "#@$.#", "####"}}, {"Next", {"#####", "#.$@#", "#####"}}}},
      {"floor marks at a row's end, a count of nothing, a lone CR",
       "-0-#\n#+#\r #$##-",
       {{"Level 1", {" #", "#+#", " #$##"}}}},
      {"no title", "\n\n####\n#@*#\n####\n", {{"Level 1", {"####", "#@*#", "####"}}}},
      // Titles where players put them, each belonging to the level it stands next to.
      {"titles above, one \"Title:\" below its level",
       "One\n####\n#@$.#\n####\n\n####\n#.$@#\n####\nTitle: Two\n\nThree\n####\n#@*#\n####\n",
       {{"One", {"####", "#@$.#", "####"}},
        {"Two", {"####", "#.$@#", "####"}},
        {"Three", {"####", "#@*#", "####"}}}},
      {"\"Title:\" above, levels back to back",
       "Title: A\n####\n#@$.#\n####\nTitle: B\nAuthor: Bo\n####\n#.$@#\n####\n",
       {{"A", {"####", "#@$.#", "####"}}, {"B", {"####", "#.$@#", "####"}}}},
      {"\"Title:\" below, levels back to back",
       "####\n#@$.#\n####\nTitle: A\n####\n#.$@#\n####\nTitle: B\nAuthor: Bo\n",
       {{"A", {"####", "#@$.#", "####"}}, {"B", {"####", "#.$@#", "####"}}}},
      {"below each level: title, author, a comment block",
       "####\n#@$.#\n####\nTitle: A\nAuthor: Al\nComment:\nhard\nComment-End:\n\n"
       "####\n#.$@#\n####\nTitle: B\n",
       {{"A", {"####", "#@$.#", "####"}}, {"B", {"####", "#.$@#", "####"}}}},
      {"titles apart from their levels, after",
       "####\n#@$.#\n####\n\nTitle: A\n\n####\n#.$@#\n####\n\nTitle: B\n",
       {{"A", {"####", "#@$.#", "####"}}, {"B", {"####", "#.$@#", "####"}}}},
      {"titles apart from their levels, before",
       "Title: A\n\n####\n#@$.#\n####\n\nTitle: B\n\n####\n#.$@#\n####\n",
       {{"A", {"####", "#@$.#", "####"}}, {"B", {"####", "#.$@#", "####"}}}},
      {"a free line above, a comment line below",
       "Alpha\n####\n#@$.#\n####\n; by Al\n\nBeta\n####\n#.$@#\n####\n",
       {{"Alpha", {"####", "#@$.#", "####"}}, {"Beta", {"####", "#.$@#", "####"}}}},
      {"a row that begins with cells, not a wall",
       "#####\n #@$.#\n ####\n",
       {{"Level 1", {"#####", " #@$.#", " ####"}}}},
  };
  // Each text must give exactly the listed levels, refuse none, and survive a write and a second
  // read.
  for (const auto& row : table) {
    const TCollection c = ParseCollection(row.Text);
    EXPECT_EQ(c.Levels, row.Levels) << row.Name;
    // The message after << is built only when the check fails, so front() is reached only when
    // Refused is not empty.
    EXPECT_TRUE(c.Refused.empty()) << row.Name << ": " << c.Refused.front().Reason;
    // What the formatter writes reads back as the same levels.
    EXPECT_EQ(ParseCollection(FormatCollection(c.Levels)).Levels, c.Levels) << row.Name;
  }
}

// Solutions as files write them: below the level, wrapped anywhere, counts split across a line
// end, notes after "Solution", several to a level; each read, replayed and listed.
TEST(Collection, SolutionsBelowALevelAreReadCheckedAndListed) {
  // In "#@ $ .#" the player steps once, then pushes the box twice onto the target: 3 moves and 2
  // pushes. So "rRRR" wins at move 3, before its last move.
  const std::string text =
      "Title: One\n"
      "#######\n#@ $ .#\n#######\n"
      "Solution (3 moves, 2 pushes)\n"
      "rR\nR\n"
      "Solution\n"
      "rrr\n"  // pushes written as steps: mended
      "solution: a wrong one\n"
      "rRRR\n"
      "\n"
      "Title: Two\n"
      "########\n#@    .#\n#   $  #\n########\n"
      "Solution\n"
      "1\n"
      "2r\n"  // a count split across a line end
      "Solution\n"
      "lx\n"  // not moves: no solution text at all, and the line is a note
      "\n"
      "Title: Three\n"
      "#####\n#@$.#\n#####\n";
  const TCollection c = ParseCollection(text);
  ASSERT_EQ(c.Levels.size(), 3u);
  // Solution lines are joined: "rR" and "R" give "rRR". The mended "rrr" is kept as written; the
  // mending shows only in the listing.
  EXPECT_EQ(c.Levels[0].Solutions, (std::vector<std::string>{"rRR", "rrr", "rRRR"}));
  // "1" and "2r" join into 12 steps right. In "#@    .#" the fifth step reaches the target, so the
  // sixth walks into the wall.
  EXPECT_EQ(c.Levels[1].Solutions, (std::vector<std::string>{"12r", ""}));
  EXPECT_TRUE(c.Levels[2].Solutions.empty());
  EXPECT_EQ(c.Levels[2].Title, "Three");
  // A level's line holds its number, title, width x height and box count. Each solution line gives
  // valid with moves and pushes, or invalid with the reason.
  EXPECT_EQ(ListCollection(c),
            "1\tOne\t7x3\t1 box\n"
            "1\tOne\tsolution 1\tvalid\t3\t2\n"
            "1\tOne\tsolution 2\tvalid\t3\t2\tmended: 2 moves' case (push or step)\n"
            "1\tOne\tsolution 3\tinvalid: the level is won at move 3, before the last\n"
            "2\tTwo\t8x4\t1 box\n"
            "2\tTwo\tsolution 1\tinvalid: move 6 walks into a wall\n"
            "2\tTwo\tsolution 2\tinvalid: no moves\n"
            "3\tThree\t5x3\t1 box\n");
  // Written out and read again, the solutions come back with their level.
  const TCollection again = ParseCollection(FormatCollection(c.Levels));
  EXPECT_EQ(again.Levels, c.Levels);
}

TEST(Collection, RefusesWhatCannotBePlayedAndKeepsTheRest) {
  std::string tall;
  // 21 rows, with the player, box and target on the second row.
  for (int i = 0; i < 21; ++i) tall += i == 1 ? "#@$.#\n" : "#   #\n";
  const struct {
    const char* Name;
    std::string Level;
    std::string Reason;
  } table[] = {
      {"no player", "####\n# $.#\n####\n", "no player"},
      {"two players", "######\n#@$.@#\n######\n", "2 players, not one"},
      {"boxes and targets", "#####\n#@$$.#\n#####\n", "2 boxes but 1 targets"},
      {"no box", "###\n#@#\n###\n", "no box"},
      {"too wide", "#" + std::string(31, '#') + "#\n#@$.#\n",
       "33 columns, more than the playfield's 32"},
      {"too tall", tall, "21 rows, more than the playfield's 20"},
      {"open", "####\n#@$. \n####\n", "the player can walk off the board"},
      {"ragged hole", "####\n#@$.#\n## \n", "the player can walk off the board"},
      {"foreign character", "#####\n#@$.x#\n#####\n",
       "row 2 holds \"x\", which is not in the notation"},
      {"empty row", "4#||#@$.#|4#\n", "row 2 is empty"},
      {"a box beside the walls", "4#|#@.#|4#|*\n", "row 4 does not begin with a wall"},
      // A row that begins with the player: one level, refused for what it is.
      {"the player at a row's start", "####\n @$.#\n####\n", "the player can walk off the board"},
      {"tab", "#####\n#@$.\t#\n#####\n", "row 2 holds byte 9, which is not in the notation"},
  };
  for (const auto& row : table) {
    // The bad level sits between two good ones. It is refused as number 2 with its title, and the
    // third level is still read as the second kept one.
    const std::string text = "Title: Good\n####\n#@$.#\n####\n\nTitle: Bad\n" + row.Level +
                             "\nTitle: Good too\n####\n#.$@#\n####\n";
    const TCollection c = ParseCollection(text);
    ASSERT_EQ(c.Refused.size(), 1u) << row.Name;
    EXPECT_EQ(c.Refused[0], (TRefusedLevel{2, "Bad", row.Reason})) << row.Name;
    ASSERT_EQ(c.Levels.size(), 2u) << row.Name;
    EXPECT_EQ(c.Levels[1].Title, "Good too");
  }
}

// What a level's picture leaves out: what lies beyond its walls, ragged ends included.
TEST(Collection, CellsOutsideTheWallsAreFound) {
  const struct {
    std::vector<std::string> Rows;
    std::vector<std::string> Outside;  // "o" outside, "." inside or wall
  } table[] = {
      {{"####", "#@$.#", "####"}, {"....o", ".....", "....o"}},
      {{"  ####", "###  #", "#@$. #", "######"}, {"oo....", "......", "......", "......"}},
      {{"#####", "#@$.#", "#####", " #.$#", " ###"}, {".....", ".....", ".....", "o....", "o...o"}},
  };
  for (const auto& row : table) {
    // Each row is compared at the width of the widest row, so a short row's missing end counts as
    // outside. In "####" under "#@$.#", column 4 is outside.
    const auto outside = OutsideCells({"T", row.Rows});
    std::vector<std::string> got;
    for (const auto& line : outside) {
      std::string text;
      for (const bool o : line) text += o ? 'o' : '.';
      got.push_back(text);
    }
    EXPECT_EQ(got, row.Outside) << row.Rows[0];
  }
}

TEST(Collection, BoardsAreCentredAndReadBack) {
  // The player stands on a target ('+'), and one box already sits on a target ('*').
  const TCollection c = ParseCollection("Title: T\n  ####\n###  #\n#+$* #\n######\n");
  ASSERT_EQ(c.Levels.size(), 1u);
  const TBoard b = CollectionBoard(c.Levels[0]);
  // 6 x 4 on 32 x 20: 13 columns and 8 rows to its left and above.
  EXPECT_EQ(b.Cell(15, 8), ccWall);
  // '+' at column 1 of row 2 gives (13 + 1, 8 + 2).
  EXPECT_EQ(b.Player(), (TCellPos{14, 10}));
  EXPECT_EQ(b.Cell(14, 10), ccTarget);
  EXPECT_EQ(b.Boxes().size(), 2u);
  EXPECT_EQ(b.Cell(16, 10), ccBoxOnTarget);
  // Cut back out of the board, the level gives the parsed rows again.
  EXPECT_EQ(LevelOfBoard(b, "T"), c.Levels[0]);
  // The same rows are the same level, whatever the title or the file.
  EXPECT_EQ(LevelKey(c.Levels[0]), LevelKey(LevelOfBoard(b, "other")));
  EXPECT_NE(LevelKey(c.Levels[0]), LevelKey({"T", {"####", "#@$.#", "####"}}));
}

TEST(CollectionProgress, RoundTripsAndRefusesDamage) {
  TCollectionProgress p;
  // The second entry is a level never won, with nothing recorded.
  p["0123456789abcdef"] = {true, 12, 3, {vkLeft, vkUp, vkRight, vkDown}, 7, {vkUp, vkUp}};
  p["fedcba9876543210"] = {false, 0, 0, {}, 0};
  const std::string text = FormatCollectionProgress(p);
  EXPECT_EQ(ParseCollectionProgress(text), p);
  // A header with no lines is read as empty progress, not refused.
  EXPECT_EQ(ParseCollectionProgress("tollywinder collections 1\r\n"), TCollectionProgress{});
  // A file of the first version (no order of play) is still read.
  TCollectionProgress old;
  old["0123456789abcdef"] = {true, 12, 3, {vkLeft}, 0};
  // A version 1 line holds the key, the won flag, moves, pushes and the move letters. Version 2
  // puts the order of play before the letters, and version 3 adds one more field after them.
  EXPECT_EQ(ParseCollectionProgress("tollywinder collections 1\n0123456789abcdef 1 12 3 L\n"), old);
  // And the second (no saved position).
  EXPECT_EQ(ParseCollectionProgress("tollywinder collections 2\n0123456789abcdef 1 12 3 0 L\n"),
            old);
  // Refused: an empty text, an unknown version 4, a key that is not 16 hex digits, a line short of
  // a field, a letter that is not a move, a non-numeric order, a won flag of 2, negative moves,
  // and the same key twice.
  for (const std::string bad :
       {"", "tollywinder collections 4\n", "tollywinder collections 1\nxyz 1 2 3 -\n",
        "tollywinder collections 3\n0123456789abcdef 1 1 1 0 -\n",
        "tollywinder collections 3\n0123456789abcdef 1 1 1 0 - LQ\n",
        "tollywinder collections 2\n0123456789abcdef 1 1 1 -\n",
        "tollywinder collections 2\n0123456789abcdef 1 1 1 x -\n",
        "tollywinder collections 1\n0123456789abcdef 2 1 1 -\n",
        "tollywinder collections 1\n0123456789abcdef 1 1 1 LX\n",
        "tollywinder collections 1\n0123456789abcdef 1 -1 1 -\n",
        "tollywinder collections 1\n0123456789abcdef 1 1 1\n",
        "tollywinder collections 1\n0123456789abcdef 1 1 1 -\n0123456789abcdef 0 0 0 -\n"}) {
    EXPECT_FALSE(ParseCollectionProgress(bad).has_value()) << bad;
  }
}

// The level played last is found again, the order kept when the count is numbered afresh.
TEST(CollectionProgress, TheLevelPlayedLastIsKnown) {
  TCollectionProgress p;
  const std::vector<std::string> keys = {"aaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbb",
                                         "cccccccccccccccc"};
  // With nothing played, there is no latest level.
  EXPECT_EQ(LatestPlayed(p, keys), std::nullopt);
  RecordPlayed(p, keys[2]);
  RecordPlayed(p, keys[0]);
  RecordPlayed(p, keys[1]);
  RecordPlayed(p, keys[0]);
  // After c, a, b and then a again, a is latest: index 0 among the keys given.
  EXPECT_EQ(LatestPlayed(p, keys), 0u);
  // Only the keys passed are compared: b was played after c, so the first of the two is returned.
  EXPECT_EQ(LatestPlayed(p, {keys[1], keys[2]}), 0u) << "of these two, the first";
  p[keys[1]].Played = 999999999;  // as far as the count goes
  // b's count is at its limit, so this call numbers every level afresh.
  RecordPlayed(p, keys[2]);
  EXPECT_EQ(LatestPlayed(p, keys), 2u);
  // Numbered afresh in the order they were played (c, a, b), then c again.
  EXPECT_EQ(p[keys[0]].Played, 2);
  EXPECT_EQ(p[keys[1]].Played, 3);
  EXPECT_EQ(p[keys[2]].Played, 4);
}

TEST(CollectionProgress, ABestIsFewerMovesThenFewerPushes) {
  TLevelRecord r;
  // A first win is always a best.
  EXPECT_TRUE(RecordWin(r, 20, 5));
  // A result is better with fewer moves; with equal moves, fewer pushes decide. More moves lose
  // whatever the pushes, and an equal result is not better.
  EXPECT_FALSE(RecordWin(r, 21, 1));
  EXPECT_FALSE(RecordWin(r, 20, 5));
  EXPECT_TRUE(RecordWin(r, 20, 4));
  EXPECT_TRUE(RecordWin(r, 19, 9));
  EXPECT_EQ(r, (TLevelRecord{true, 19, 9, {}}));
}

}  // namespace
}  // namespace tw
