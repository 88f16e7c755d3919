// The service's rules over values: the share form, its checks, the judge of a recording, the
// escaping of stored texts, the command line and the rate limit.
#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "Page.h"
#include "ServerOptions.h"
#include "ShareRules.h"
#include "ShareServer.h"
#include "collection/Collection.h"

using namespace tw::server;

namespace {

// Bytes of a recording for the judge tests: R steps right and L steps left on the test map, and C
// is the byte the judge refuses as "completion key".
constexpr std::uint8_t L = 37, R = 39, C = 67;

TEST(ShareForm, ReadsBackWhatTheGameWrites) {
  // Each form is formatted and parsed back, and must come back equal. The cases cover markup and
  // reserved characters in a nick, a byte that is not UTF-8, all fields empty, and a map holding
  // newlines.
  const TShareForm cases[] = {
      {"003", "000045", "Ann Lee", ""},
      {"021", "999999", "x", "ann.lee@example.org"},
      {"001", "000003", "100% <b>#1</b> [ok] *", "a_b@c.de"},
      {"010", "000100", "J\xC3\xBCrgen \xFF", ""},  // UTF-8 and a byte of another encoding
      {"", "", "", ""},
      {"000", "000012", "Ann", "", "  #####\n###@$.#\n#  +*$#\n#######"},
      {"000", "000012", "Ann", "", ""},  // an empty map is still a field
  };
  for (const TShareForm& f : cases) {
    const std::string body = FormatShareForm(f);
    const auto back = ParseShareForm(body);
    ASSERT_TRUE(back.has_value()) << body;
    EXPECT_EQ(*back, f) << body;
  }
  // Fields are matched by name, not by position, so any order parses.
  const auto reordered = ParseShareForm("email=&nick=Ann&moves=000045&level=003");
  ASSERT_TRUE(reordered.has_value());
  EXPECT_EQ(reordered->Nick, "Ann");
}

TEST(ShareForm, RefusesWhatIsNoShareForm) {
  // Each body must be refused, and the reason must contain Why. In the "A&B" case the raw "&" cuts
  // the nick short and leaves a piece "B" with no "=", which is reported as having no value.
  const struct {
    const char* Body;
    const char* Why;
  } cases[] = {
      {"", "has no value"},
      {"level=003&moves=000045&nick=Ann", "email is missing"},
      {"level=003&moves=000045&nick=Ann&email=&", "has no value"},
      {"level=003&level=004&moves=000045&nick=Ann&email=", "comes twice"},
      {"level=003&moves=000045&nick=A&B&email=", "has no value"},  // a nick with "&"
      {"level=003&moves=000045&nick=Ann&email=&admin=1", "unknown field"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(ParseShareForm(c.Body, &why).has_value()) << c.Body;
    EXPECT_NE(why.find(c.Why), std::string::npos) << c.Body << ": " << why;
  }
  // The body limit is checked on length alone: kMaxShareBody + 1 bytes of 'a' are refused.
  EXPECT_FALSE(ParseShareForm(std::string(kMaxShareBody + 1, 'a')).has_value());
}

TEST(ShareForm, ChecksLevelMovesNickAndEmail) {
  const struct {
    TShareForm Form;
    // Zero marks a refusal, since no accepted form yields level 0 or 0 moves here. As these cases
    // bound them, a level is three digits from 001 to 021. Moves are at least six digits with a
    // value from 1 to 999999, so "0000012" gives 12. A nick has 1 to 32 characters, with no line
    // break or invisible formatting. An e-mail is empty or a valid address; 250 + 5 = 255
    // characters is refused.
    int Level, Moves;  // 0: refused
  } cases[] = {
      {{"001", "000001", "A", ""}, 1, 1},
      {{"021", "999999", std::string(32, 'n'), "a1@bc.de"}, 21, 999999},
      {{"012", "0000012", "Ann", ""}, 12, 12},  // more than six digits
      {{"000", "000045", "Ann", ""}, 0, 0},
      {{"022", "000045", "Ann", ""}, 0, 0},
      {{"3", "000045", "Ann", ""}, 0, 0},
      {{"00a", "000045", "Ann", ""}, 0, 0},
      {{"003", "00045", "Ann", ""}, 0, 0},
      {{"003", "000000", "Ann", ""}, 0, 0},
      {{"003", "1000000", "Ann", ""}, 0, 0},
      {{"003", "-00045", "Ann", ""}, 0, 0},
      {{"003", "000045", "", ""}, 0, 0},
      {{"003", "000045", std::string(33, 'n'), ""}, 0, 0},
      {{"003", "000045", "A\nB", ""}, 0, 0},
      // Invisible formatting that makes a nick look like another's: right-to-left override,
      // isolates, zero-width space and joiners, marks, the byte order mark.
      {{"003", "000045", "Ann\u202Eyx", ""}, 0, 0},
      {{"003", "000045", "\u2066Ann\u2069", ""}, 0, 0},
      {{"003", "000045", "A\u200Bnn", ""}, 0, 0},
      {{"003", "000045", "Ann\u200F", ""}, 0, 0},
      {{"003", "000045", "\uFEFFAnn", ""}, 0, 0},
      {{"003", "000045", "Ann\u2060", ""}, 0, 0},
      {{"003", "000045", "J\u00F6rg \u2192 \u0410\u043D\u043D", ""}, 3, 45},  // letters
      {{"003", "000045", "Ann", "not an address"}, 0, 0},
      {{"003", "000045", "Ann", std::string(250, 'a') + "@b.cd"}, 0, 0},
  };
  for (const auto& c : cases) {
    std::string why;
    const auto claim = CheckShare(c.Form, &why);
    EXPECT_EQ(claim.has_value(), c.Level != 0)
        << c.Form.Level << " " << c.Form.Moves << " " << c.Form.Nick << " " << c.Form.Email;
    if (claim) {
      EXPECT_EQ(claim->Level, c.Level);
      EXPECT_EQ(claim->Moves, c.Moves);
    } else {
      // A refusal must always say why.
      EXPECT_FALSE(why.empty());
    }
  }
}

TEST(ShareForm, AMapIsOneLevelTheGamesReaderTakesAndComesBackCanonical) {
  // The wall is 40 characters, and so is the row "#@$." plus 35 blanks plus "#". That makes the
  // last case's level wider than the game's playfield.
  const std::string wall(40, '#');
  const struct {
    const char* Name;
    std::string Level;
    std::optional<std::string> Map;
    // Only level "000" carries a map, and it must have one. An accepted map comes back in
    // canonical form. In the second case, the title line and blank rows are dropped, the shared
    // indentation and trailing blanks are cut, and the floor marks '-' and '_' become blanks.
    // "#-_-#" turns into "#   #".
    const char* Canonical;  // null: refused
    const char* Why;
  } cases[] = {
      {"canonical", "000", "#####\n#@$.#\n#####", "#####\n#@$.#\n#####", ""},
      {"indented, floor marks, blank rows around, a title", "000",
       "Title: Mine\n\n   #####  \n   #@$.#\n   #-_-#\n   #####\n\n", "#####\n#@$.#\n#   #\n#####",
       ""},
      {"a map with a game level", "003", "#####\n#@$.#\n#####", nullptr, "level 000 only"},
      {"level 000 without a map", "000", std::nullopt, nullptr, "needs the level's map"},
      {"an empty map", "000", "", nullptr, "no level"},
      {"two levels", "000", "#####\n#@$.#\n#####\n\n#####\n#@$.#\n#####", nullptr,
       "one level, not 2"},
      {"no player", "000", "#####\n# $.#\n#####", nullptr, "not a level the game plays"},
      {"more boxes than targets", "000", "######\n#@$$.#\n######", nullptr,
       "not a level the game plays"},
      {"wider than the playfield", "000", wall + "\n#@$." + std::string(35, ' ') + "#\n" + wall,
       nullptr, "not a level the game plays"},
  };
  for (const auto& c : cases) {
    std::string why;
    // Moves, nick and e-mail are the same in every case, so only the level and the map decide.
    const auto claim = CheckShare({c.Level, "000012", "Ann", "", c.Map}, &why);
    ASSERT_EQ(claim.has_value(), c.Canonical != nullptr) << c.Name << ": " << why;
    if (claim) {
      EXPECT_EQ(claim->Level, 0) << c.Name;
      EXPECT_EQ(claim->Map, c.Canonical) << c.Name;
    } else {
      EXPECT_NE(why.find(c.Why), std::string::npos) << c.Name << ": " << why;
    }
  }
  // An id made by MapIdOfText passes IsMapId. Each refused id differs from a 16-character
  // lowercase hex string by its length, its case, a non-hex letter or path characters.
  EXPECT_TRUE(IsMapId(tw::MapIdOfText("#####\n#@$.#\n#####")));
  for (const char* id : {"", "0123456789abcde", "0123456789abcdef0", "0123456789ABCDEF",
                         "0123456789abcdeg", "../../etc/passw"}) {
    EXPECT_FALSE(IsMapId(id)) << id;
  }
}

TEST(ShareQuota, BoundsNewLevelsAndResultsPerAddressAndHour) {
  // The quota allows 2 new levels and 3 paths per address and hour. A new level counts toward both
  // limits. After two new levels and one path on a known level, the address has used 3 paths.
  TShareQuota quota(2, 3);
  // hour is an exact multiple of 3600000 ms. So hour through hour + 5 fall in one window, and hour
  // + 3600000 starts the next.
  const std::int64_t hour = 3600000LL * 500;
  EXPECT_EQ(quota.Refusal("10.0.0.1", true, hour), "");
  quota.Added("10.0.0.1", true, hour);
  quota.Added("10.0.0.1", true, hour + 1);
  EXPECT_NE(quota.Refusal("10.0.0.1", true, hour + 2).find("2 new levels"), std::string::npos);
  EXPECT_EQ(quota.Refusal("10.0.0.1", false, hour + 2), "") << "a known level may still get paths";
  quota.Added("10.0.0.1", false, hour + 3);
  EXPECT_NE(quota.Refusal("10.0.0.1", false, hour + 4).find("3 paths"), std::string::npos);
  EXPECT_EQ(quota.Refusal("10.0.0.2", true, hour + 5), "") << "another address has its own count";
  EXPECT_EQ(quota.Refusal("10.0.0.1", true, hour + 3600000), "") << "the next hour starts again";
}

TEST(ShareForm, TheEmailCheckIsTheGamesMask) {
  // The mask of the game's e-mail edit, matched whole.
  const std::regex mask(tw::kEmailMask);
  for (const char* e : {"ab@cde", "a.b@c.de", "a_@b.cd", "_a@b.cd", "a@b.cd", "ab@c.d", "ab@.cd",
                        ".a@b.cd", "ab@cd", "a..b@c..de", "ab@c_.de", "ab@@cd.e", ""}) {
    EXPECT_EQ(tw::EmailMaskAccepts(e), std::regex_match(e, mask)) << e;
  }
  // A fixed seed makes any failing string come back on the next run.
  std::mt19937 random(8480);
  const std::string alphabet = "ab_.@1";
  for (int i = 0; i < 20000; ++i) {
    std::string e;
    // The length runs from 0 to 8. The alphabet holds '@', '.' and '_', so the edge cases around
    // them come up often.
    for (int n = int(random() % 9); n > 0; --n) e += alphabet[random() % alphabet.size()];
    ASSERT_EQ(tw::EmailMaskAccepts(e), std::regex_match(e, mask)) << e;
  }
}

// A recording is accepted only when it wins at its last byte and its move count equals the claim.
// The step back counts: {R, L, R, R} is 4 moves.
TEST(UploadJudge, AcceptsOnlyAnExactWinWithTheClaimedMoves) {
  // The box goes right twice onto the target; the player can also step back left.
  const std::string map = "1111111\n1320401\n1111111\n";
  const struct {
    const char* Name;
    std::vector<std::uint8_t> Bytes;
    int Claimed;
    bool Accepted;
    const char* Why;
  } cases[] = {
      {"an exact win", {R, R}, 2, true, ""},
      {"a step back and forth first", {R, L, R, R}, 4, true, ""},
      {"moves that differ from the claim", {R, R}, 3, false, "not the 3 claimed"},
      {"the completion key", {R, C}, 2, false, "completion key"},
      {"bytes after the win", {R, R, L}, 3, false, "after the level is won"},
      {"no win", {R}, 1, false, "does not win"},
      {"a move into a wall", {L, R, R}, 3, false, "does not win"},
      {"a byte that is no key", {R, 0, R}, 3, false, "does not win"},
      {"nothing", {}, 0, false, "empty"},
  };
  for (const auto& c : cases) {
    const TJudgement j = JudgeUpload(map, c.Bytes, c.Claimed);
    EXPECT_EQ(j.Accepted, c.Accepted) << c.Name << ": " << j.Reason;
    EXPECT_NE(j.Reason.find(c.Why), std::string::npos) << c.Name << ": " << j.Reason;
    if (j.Accepted) {
      // Every accepted recording pushes the box exactly twice, whatever steps come before.
      EXPECT_EQ(j.Pushes, 2) << c.Name;
    }
  }
  // A recording one byte over kMaxRecording is refused by length alone.
  EXPECT_FALSE(JudgeUpload(map, std::vector<std::uint8_t>(kMaxRecording + 1, R), 1).Accepted);
  // A level in the notation is judged on the board the game plays it on.
  const std::vector<std::uint8_t> win = {R, R};
  // In "#@$ . #" the box starts at column 2 and the target is at column 4, so two R moves land it.
  // In the second map the target is at column 5, and the box stops one short.
  EXPECT_TRUE(JudgeUpload(MapBoard("#######\n#@$ . #\n#######"), win, 2).Accepted);
  EXPECT_FALSE(JudgeUpload(MapBoard("#######\n#@$  .#\n#######"), win, 2).Accepted);
}

TEST(Page, StoredTextsAreEscaped) {
  const struct {
    const char* Text;
    const char* Html;
    const char* Json;
  } cases[] = {
      {"Ann", "Ann", "\"Ann\""},
      {"<script>alert('x')</script>", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;",
       "\"\\u003cscript\\u003ealert('x')\\u003c/script\\u003e\""},
      {"a&b \"q\"", "a&amp;b &quot;q&quot;", "\"a\\u0026b \\u0022q\\u0022\""},
      {"J\xC3\xBCrgen", "J\xC3\xBCrgen", "\"J\xC3\xBCrgen\""},
      {"bad \xFF\xC3", "bad \xEF\xBF\xBD\xEF\xBF\xBD", "\"bad \xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},  // overlong "/"
      {"tab\there\x01", "tab\there&#xFFFD;", "\"tab\\u0009here\\u0001\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HtmlEscape(c.Text), c.Html) << c.Text;
    EXPECT_EQ(JsonString(c.Text), c.Json) << c.Text;
  }
  // The nick carries markup and the result carries an e-mail address. The page must show the nick
  // only escaped, write the recording {R, R} as the path "RR", and leave the address out of both
  // the page and the JSON.
  TResult evil{1, 3, 2, 1, "<img src=x onerror=alert(1)>", "secret@mail.org", 0, {R, R}};
  const std::string page = RenderIndexPage({{3, "1111\r\n1321\r\n", {evil}}});
  EXPECT_EQ(page.find("<img src=x"), std::string::npos);
  EXPECT_NE(page.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
  EXPECT_NE(page.find("data-path=\"RR\""), std::string::npos);
  EXPECT_EQ(page.find("secret"), std::string::npos) << "the e-mail address is never shown";
  EXPECT_EQ(RenderBestJson(3, {evil}).find("secret"), std::string::npos);
}

TEST(ServerOptions, AConfigurationFileReadsBackAsTheOptionsItWrites) {
  TServerOptions o;
  o.Port = 9100;
  o.PublicUrl = "https://share.example";
  o.TrustedProxies = {*ParseCidr("10.0.0.0/8"), *ParseCidr("192.168.0.0/16")};
  o.MigrateOnly = true;
  // The round trip goes options to arguments to configuration text and back to arguments. It must
  // give the same arguments again.
  const std::vector<std::string> args = FormatServerArgs(o);
  std::string error;
  const auto back = ParseConfig(FormatConfig(args), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, args);
  // Comment lines, CRLF endings, blank lines and blanks around "=" are ignored. A key with no "="
  // becomes a flag, so "check" gives "--check".
  const auto read = ParseConfig(
      "# the service\r\n\n  port = 9200 \r\ndatabase=postgresql://tw@db/tw?sslmode=require\n"
      "check\n",
      error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(*read, (std::vector<std::string>{"--port", "9200", "--database",
                                             "postgresql://tw@db/tw?sslmode=require", "--check"}));
  // Comments after a value, and quoted values (which keep a "#" and blanks, not their quotes).
  const auto commented = ParseConfig(
      "port = 9300 # the public port\nmaps = \"/srv/my maps #2 \"  # quoted\n"
      "public-url = 'x'\nbind = a#b\n",
      error);
  ASSERT_TRUE(commented) << error;
  EXPECT_EQ(*commented, (std::vector<std::string>{"--port", "9300", "--maps", "/srv/my maps #2 ",
                                                  "--public-url", "'x'", "--bind", "a#b"}));
  // Values holding blanks and '#' survive being written out and read back.
  EXPECT_EQ(*ParseConfig(FormatConfig(*commented), error), *commented);
  const struct {
    const char* Text;
    const char* Error;
  } bad[] = {{"port 9200\n", "line 1: "},
             {"\nPort = 1\n", "line 2: "},
             {"config = x\n", "line 1: "},
             {"check = yes\n", "line 1: "},
             {"= 5\n", "line 1: "},
             {"version\nport\n", "line 2: "},
             // A wrong value is reported with its line and the option's own words.
             {"# service\nport = 99999\n", "line 2: --port must be 0 to 65535"},
             {"port = \"8480\" x\n", "line 1: text after the closing quote"},
             {"maps = \"/srv\n", "line 1: a quote that is not closed"},
             {"port = # nothing\n", "line 1: --port"}};
  for (const auto& b : bad) {
    EXPECT_FALSE(ParseConfig(b.Text, error)) << b.Text;
    // rfind(x, 0) == 0 tests that the error begins with x.
    EXPECT_EQ(error.rfind(b.Error, 0), 0u) << b.Text << " -> " << error;
  }
  // A file one byte over kMaxConfigBytes is refused by size alone.
  EXPECT_FALSE(ParseConfig(std::string(kMaxConfigBytes + 1, '#'), error));
}

TEST(ServerOptions, ReadsBackWhatItWritesAndRefusesBadValues) {
  TServerOptions custom;
  custom.Bind = "0.0.0.0";
  custom.Port = 9000;
  custom.Database = "postgresql://tw@db:5432/tw";
  custom.Maps = "/srv/map";
  custom.PublicUrl = "https://tollywinder.example";
  custom.RatePerMinute = 600;
  custom.Threads = 16;
  custom.ConnectionsPerAddress = 500;
  custom.HeadSeconds = 3;
  custom.BodySeconds = 60;
  custom.DbSeconds = 2;
  custom.TrustedProxies = {*ParseCidr("10.0.0.0/8"), *ParseCidr("::1")};
  custom.KeepBest = 5;
  custom.Check = true;
  custom.Version = true;
  // Both the defaults and a value for every option must survive formatting and parsing.
  for (const TServerOptions& o : {TServerOptions{}, custom}) {
    std::string error;
    const auto back = ParseServerArgs(FormatServerArgs(o), error);
    ASSERT_TRUE(back.has_value()) << error;
    EXPECT_EQ(*back, o);
  }
  const struct {
    std::vector<std::string> Args;
    const char* Error;
  } bad[] = {
      {{"--port"}, "--port needs a value"},
      {{"--port", "70000"}, "--port must be 0 to 65535"},
      {{"--port", "80x"}, "--port must be 0 to 65535"},
      {{"--rate-limit", "0"}, "--rate-limit must be"},
      {{"--threads", "-1"}, "--threads must be"},
      {{"--connections-per-address", "0"}, "--connections-per-address must be"},
      {{"--head-timeout", "0"}, "--head-timeout must be 1 to 3600 seconds"},
      {{"--trusted-proxy", "10.0.0.0/40"}, "--trusted-proxy needs an address or a network"},
      {{"--database", ""}, "--database needs a value"},
      {{"--verbose", "1"}, "unknown argument --verbose"},
      {{"stray"}, "unknown argument stray"},
  };
  for (const auto& b : bad) {
    std::string error;
    EXPECT_FALSE(ParseServerArgs(b.Args, error).has_value()) << b.Error;
    EXPECT_NE(error.find(b.Error), std::string::npos) << error;
  }
  std::string error;
  EXPECT_TRUE(ParseServerArgs({"--help"}, error)->Help);
  EXPECT_EQ(ParseServerArgs({"--public-url", "http://x:1//"}, error)->PublicUrl, "http://x:1");
  EXPECT_EQ(ParseServerArgs({}, error)->PublicUrl, "") << "from the address and port";
}

TEST(RateLimit, CountsEachAddressWithinItsMinute) {
  // Three requests per address per minute are allowed. minute is a multiple of 60000 ms, so minute
  // + 0 through minute + 4 share one window.
  TRateLimiter limiter(3);
  const std::int64_t minute = 60000 * 1000;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Allow("10.0.0.1", minute + i));
  EXPECT_FALSE(limiter.Allow("10.0.0.1", minute + 3));
  EXPECT_TRUE(limiter.Allow("10.0.0.2", minute + 4)) << "another address has its own count";
  EXPECT_TRUE(limiter.Allow("10.0.0.1", minute + 60000)) << "the next minute starts again";
}

}  // namespace

namespace {

TEST(AcceptEncoding, GzipOnlyWhereTheClientTakesIt) {
  const struct {
    const char* Value;
    bool Gzip;
  } cases[] = {
      {"gzip", true},
      {"gzip, deflate, br", true},
      {"br;q=1.0, GZIP;q=0.5", true},
      {"x-gzip", true},
      {"*", true},
      {"", false},
      {"br", false},
      {"gzip;q=0", false},
      {"gzip; q=0.000, br", false},
      {"gzip;q=0.", false},
      {"*;q=0", false},
      {"*, gzip;q=0", false},  // named, it decides
      {"gzip;q=0, *", false},
      {"*;q=0, gzip", true},
      {"gzipped", false},
      {"identity;q=1, *;q=0.1", true},
  };
  // An empty header or one without gzip or "*" gives plain text.
  for (const auto& c : cases) EXPECT_EQ(AcceptsGzip(c.Value), c.Gzip) << c.Value;
}

}  // namespace
