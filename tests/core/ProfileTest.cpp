/*
 * Checks the profile layer on text and on real files. A TProfileDocument built from text answers
 * ReadString by section and key, and WriteString edits that same text in place, so Text() shows
 * each change. A value passed through FormatProfileValue must survive a write, Text() and a fresh
 * parse. ParseInt32 is checked alone on the number forms it accepts. WriteFileAtomically and
 * ReadFileBytes run in a test::TempDir against links, pipes, folders and read-only files, and
 * ReadProfileFile reads the results back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "TestUtil.h"
#include "settings/IntText.h"
#include "settings/ProfileFile.h"
#include "support/Errors.h"
#include "support/FileUtil.h"

using namespace tw;

namespace {

TEST(Profile, ReadingRules) {
  // Longer than the 2047 characters a value keeps, as checked below.
  const std::string longValue(3000, 'v');
  // Lines end in CRLF up to "long" and in LF after it, so both endings must read alike; the Nick
  // under [other] must never answer for general.
  const TProfileDocument doc(
      "; a comment\r\n"
      "[other]\r\n"
      "Nick=wrong section\r\n"
      "  [ General ]  \r\n"
      "plain=value\r\n"
      "  blanks  =   around it   \r\n"
      "dq=\"quoted\"\r\n"
      "sq=' single '\r\n"
      "mixed=\"half'\r\n"
      "lonequote=\"\r\n"
      "inner=a \"b\" c\r\n"
      "empty=\r\n"
      "NICK=first\r\n"
      "nick=second\r\n"
      "noequals\r\n"
      "long=" +
      longValue +
      "\n"
      "eq=a=b\n"
      "[next]\n"
      "after=x");
  const struct {
    const char* Key;
    const char* Want;
  } cases[] = {
      {"plain", "value"},        {"blanks", "around it"},
      {"dq", "quoted"},          {"sq", " single "},
      {"mixed", "\"half'"},      {"lonequote", "\""},
      {"inner", "a \"b\" c"},    {"empty", ""},
      {"Nick", "first"},         {"missing", "<default>"},
      {"noequals", "<default>"}, {"eq", "a=b"},
      {"after", "<default>"},
  };
  for (const auto& c : cases) {
    // "general" finds "  [ General ]  " because section names are trimmed and compared without
    // case. Nick gets "first" because the earliest of NICK and nick wins. "after" lies in [next],
    // and "noequals" has no '=', so both give the default. Quotes go only when the same kind
    // closes the value, which is why mixed and lonequote keep theirs.
    EXPECT_EQ(doc.ReadString("general", c.Key, "<default>"), c.Want) << c.Key;
  }
  // An over-long value is cut to 2047 characters, not refused.
  EXPECT_EQ(doc.ReadString("general", "long", ""), longValue.substr(0, 2047));
  EXPECT_EQ(doc.ReadString("NEXT", "after", ""), "x");
  EXPECT_EQ(doc.ReadString("absent", "plain", "d"), "d");
}

TEST(Profile, IntegerText) {
  const struct {
    const char* Text;
    std::optional<std::int32_t> Want;
  } cases[] = {
      {"0", 0},
      {"42", 42},
      {"  -17", -17},
      {"+5", 5},
      {"0x10", 16},
      {"0X1f", 31},
      {"$FF", 255},
      {"$FFFFFFFF", -1},
      {"-$10", -16},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"$100000000", std::nullopt},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"12a", std::nullopt},
      {"0x", std::nullopt},
      {"$", std::nullopt},
      {"1 ", std::nullopt},
      {"- 1", std::nullopt},
      {"1.5", std::nullopt},
      {"0x1G", std::nullopt},
  };
  // The text may start with blanks and a sign, and then be decimal or hex after 0x, 0X or $. Hex
  // wraps at 32 bits, so $FFFFFFFF gives -1, while decimal past the int32 range and nine hex
  // digits are refused. Any trailing character refuses the text, a blank included.
  for (const auto& c : cases) EXPECT_EQ(ParseInt32(c.Text), c.Want) << '"' << c.Text << '"';
}

TEST(Profile, WritesUpdateInPlaceAndKeepEverythingElse) {
  TProfileDocument doc(
      "; keep me\r\n"
      "[general]\r\n"
      "Nick=old\r\n"
      "unrelated = 1\n"
      "\r\n"
      "[other]\r\n"
      "Nick=other section\r\n");
  // The whole line is rewritten, key spelling too, while the LF ending of the next line stays as
  // it was.
  doc.WriteString("general", "nick", "new");  // names compare without case
  // A new key goes after the section's last non-blank line, ahead of the blank line before
  // [other], and ends in CRLF.
  doc.WriteString("general", "Email", "a@b.cd");
  // A missing section is added at the end, followed by its key.
  doc.WriteString("third", "x", "1");
  EXPECT_EQ(doc.Text(),
            "; keep me\r\n"
            "[general]\r\n"
            "nick=new\r\n"
            "unrelated = 1\n"
            "Email=a@b.cd\r\n"
            "\r\n"
            "[other]\r\n"
            "Nick=other section\r\n"
            "[third]\r\n"
            "x=1\r\n");
}

TEST(Profile, FirstWriteCreatesTheSectionAndALastLineGetsItsEnding) {
  TProfileDocument empty;
  empty.WriteString("general", "a", "1");
  EXPECT_EQ(empty.Text(), "[general]\r\na=1\r\n");
  TProfileDocument unterminated("[general]\r\nb=2");
  // The unterminated last line gets CRLF before the new line, and each CR and each LF in the value
  // becomes one blank.
  unterminated.WriteString("general", "c", "line\r\nbreak");
  EXPECT_EQ(unterminated.Text(), "[general]\r\nb=2\r\nc=line  break\r\n");
}

TEST(Profile, AtomicWriteReplacesWholeAndLeavesNoTemporaryFile) {
  test::TempDir dir;
  const std::string path = dir.File("app.ini");
  WriteFileAtomically(path, "first");
  WriteFileAtomically(path, "second");
  EXPECT_EQ(ReadProfileFile(path).Text(), "second");
  std::size_t files = 0;
  // A single entry shows that the write's temporary file does not stay behind.
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.Dir())) ++files;
  EXPECT_EQ(files, 1u);
  // A missing folder makes the write throw instead of creating it.
  EXPECT_THROW(WriteFileAtomically("/nonexistent-folder/app.ini", "x"), std::exception);
  // A link the user made at app.ini stays a link; the file it names gets the new content.
  const std::string real = dir.File("real.ini");
  WriteFileAtomically(real, "old");
  std::filesystem::remove(path);
  std::filesystem::create_symlink(real, path);
  // Writing through the link fills real.ini and keeps the link itself.
  WriteFileAtomically(path, "new");
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_EQ(ReadProfileFile(real).Text(), "new");
}

}  // namespace

namespace {

TEST(Profile, ValuesComeBackAsTheyWereWritten) {
  const char* values[] = {"plain",  "",           " leading", "trailing ", " both ",
                          "\t tab", "\"quoted\"", "'single'", "\"",        "'",
                          "\"half", "a \"b\" c",  "\"\"",     "  \"x\"  ", "\xff\xfe bytes"};
  for (const char* v : values) {
    TProfileDocument doc("[general]\r\nNick=old\r\n");
    // FormatProfileValue must encode each value so that the reader's trimming and unquoting give
    // it back byte for byte.
    doc.WriteString("general", "Nick", FormatProfileValue(v));
    EXPECT_EQ(TProfileDocument(doc.Text()).ReadString("general", "Nick", "?"), v)
        << "[" << v << "] written as " << doc.Text();
  }
  // Line breaks cannot live in a one-line value: they come back as blanks.
  TProfileDocument doc;
  doc.WriteString("general", "Nick", FormatProfileValue("two\r\nlines\n"));
  // Read back without reparsing, "\r\n" becomes two blanks and the final "\n" one.
  EXPECT_EQ(doc.ReadString("general", "Nick", "?"), "two  lines ");
}

TEST(Profile, AtomicWriteRefusesWhatMustNotBeReplaced) {
  test::TempDir d;
  // A read-only file is kept (the rename would only need the folder).
  d.Write("ro.ini", "keep");
  ::chmod(d.File("ro.ini").c_str(), 0444);
  // The write is refused with EProjectError, and the old content stays.
  EXPECT_THROW(WriteFileAtomically(d.File("ro.ini"), "new"), EProjectError);
  EXPECT_EQ(test::ReadText(d.File("ro.ini")), "keep");
  // A link to a pipe or a folder is never turned into a file.
  ASSERT_EQ(::mkfifo(d.File("pipe").c_str(), 0644), 0);
  std::filesystem::create_directory(d.File("folder"));
  for (const char* target : {"pipe", "folder"}) {
    const std::string link = d.File(std::string("link-") + target);
    std::filesystem::create_symlink(d.File(target), link);
    try {
      WriteFileAtomically(link, "x");
      ADD_FAILURE() << target;
    } catch (const EProjectError& e) {
      // The refusal names the cause, and the target is left as it was.
      EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
    }
  }
  EXPECT_TRUE(std::filesystem::is_fifo(d.File("pipe")));
  EXPECT_TRUE(std::filesystem::is_directory(d.File("folder")));
  // A stale temporary name is a dot, the file name, a dot and six characters; five characters or
  // no leading dot do not match.
  EXPECT_TRUE(IsStaleTemporaryOf(".app.ini.a1B2c3", "app.ini"));
  EXPECT_FALSE(IsStaleTemporaryOf(".app.ini.a1B2c", "app.ini"));
  EXPECT_FALSE(IsStaleTemporaryOf("app.ini.a1B2c3", "app.ini"));
}

TEST(Files, OnlyRegularFilesAreReadAndAPipeNeverBlocks) {
  test::TempDir d;
  ASSERT_EQ(::mkfifo(d.File("pipe").c_str(), 0644), 0);
  std::filesystem::create_directory(d.File("folder"));
  for (const char* name : {"pipe", "folder"}) {
    try {
      // A pipe must fail at once instead of waiting for a writer.
      ReadFileBytes(d.File(name), 100);
      ADD_FAILURE() << name;
    } catch (const EProjectError& e) {
      EXPECT_EQ(std::string(e.what()),
                "Cannot open file \"" + d.File(name) + "\". It is not a regular file.");
    }
  }
  d.Write("big", std::string(101, 'x'));
  // The limit is inclusive: 101 bytes throw with a limit of 100 and pass with 101.
  EXPECT_THROW(ReadFileBytes(d.File("big"), 100), EProjectError);
  EXPECT_EQ(ReadFileBytes(d.File("big"), 101).size(), 101u);
}

}  // namespace
