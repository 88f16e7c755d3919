// A level's canonical text and id, as the path-sharing service knows levels a player brings.
#include <gtest/gtest.h>

#include "collection/Collection.h"
#include "support/Sha256.h"

namespace tw {
namespace {

TEST(Sha256, KnownDigests) {
  const struct {
    std::string Text;
    const char* Hex;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits the first block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
  };
  for (const auto& c : cases) EXPECT_EQ(Sha256Hex(c.Text), c.Hex) << c.Text.size();
}

TEST(MapId, TheSameLevelWhateverItsTitleMarksOrIndentAnotherWhenTurned) {
  const TCollection read = ParseCollection(
      "Title: A\n  #####\n  #@$.#\n  #####\n\n"
      "Title: B\n#####\n#@$.#\n#####\n\n"
      "Title: C\n#####\n#.$@#\n#####\n\n"
      "Title: D\n#######\n#@-$_.#\n#######\n");
  ASSERT_EQ(read.Levels.size(), 4u);
  EXPECT_EQ(CanonicalMapText(read.Levels[0]), "#####\n#@$.#\n#####");
  EXPECT_EQ(CanonicalMapText(read.Levels[3]), "#######\n#@ $ .#\n#######");
  EXPECT_EQ(MapId(read.Levels[0]), MapId(read.Levels[1]));
  EXPECT_NE(MapId(read.Levels[0]), MapId(read.Levels[2])) << "mirrored: another level";
  EXPECT_EQ(MapId(read.Levels[1]), Sha256Hex("#####\n#@$.#\n#####").substr(0, 16));
  EXPECT_EQ(MapId(read.Levels[1]).size(), 16u);
  // Rows as a board gives them: empty rows around, floor marks, blanks at the ends.
  TCollectionLevel loose;
  loose.Rows = {"", "   #####  ", "   #@$.#", "   #####", ""};
  EXPECT_EQ(CanonicalMapText(loose), "#####\n#@$.#\n#####");
}

}  // namespace
}  // namespace tw
