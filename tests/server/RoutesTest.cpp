// The service's routes as plain functions over request and response values, on a real store
// and no socket.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "Multipart.h"
#include "Routes.h"
#include "ShareServer.h"
#include "TestUtil.h"
#include "collection/Collection.h"
#include "sharing/PathProtocol.h"

using namespace tw;
using namespace tw::server;

namespace {

// A recording is one byte per key. A recording of a single R is the one push right that wins the
// fixture's level 1.
constexpr char R = char(vkRight), L = char(vkLeft);

// Each test gets its own SQLite file in a temporary directory, migrated in SetUp, with level 1's
// map set in Content. Routes are called directly with Deps.
struct Routes : ::testing::Test {
  test::TempDir Dir;
  std::unique_ptr<IStore> Store = OpenSqliteStore(Dir.File("routes.db"));
  TContent Content;
  std::string Token;  // the last upload address handed out
  // The clock starts at 1000 ms and the public base is fixed. The issuer returns 31 'a's then 'a'
  // + (++Issued % 6): the first token ends in 'b', the sixth in 'a', and they repeat every six.
  // Each one is stored in Token. Issued is read only when the issuer runs, after construction, so
  // declaring it after Deps is harmless.
  TRouteDeps Deps{*Store, Content, 1000, "https://share.example",
                  [this] { return Token = std::string(31, 'a') + char('a' + ++Issued % 6); }};
  int Issued = 0;

  void SetUp() override {
    Store->Migrate();
    Content.Maps[1] = "11111\r\n13241\r\n11111\r\n";  // one push right wins
  }
  // Posts the URL-encoded share form for level 001, with Moves padded to six digits. An accepted
  // share leaves its upload token in Token.
  TResponse ShareLevel1(int Moves) {
    TRequest r;
    r.ContentType = "application/x-www-form-urlencoded";
    r.Body = FormatShareForm({"001", ZeroPad(Moves, 6), "Ann", ""});
    return Share(r, Deps);
  }
  // A level not the game's, as the game sends it (one push right wins), and its id.
  static constexpr const char* kMap = "#####\n#@$.#\n#####";
  // Level 000 carries the map text as the form's fifth field. Nick lets a second player share the
  // same level.
  TResponse ShareMap(const std::string& Map, int Moves, const std::string& Nick = "Ann") {
    TRequest r;
    r.ContentType = "application/x-www-form-urlencoded";
    r.Body = FormatShareForm({"000", ZeroPad(Moves, 6), Nick, "", Map});
    return Share(r, Deps);
  }
  // Gives the text the player would see whether the verdict accepts or refuses, so tests can check
  // its wording either way.
  static std::string VerdictText(const TResponse& R) {
    const TVerdict v = EvaluateVerdict(R.Body);
    return v.Accepted ? v.Status : v.Reason;
  }
  // Builds a multipart upload with the level field and the recording as the file part userfile,
  // under the boundary named in the content type. Params stay empty.
  static TRequest UploadOf(const std::string& Level, const std::string& Recording) {
    return {"multipart/form-data; boundary=b0undary",
            FormatMultipart({{"level", "", "", Level}, {"userfile", "p.wvr", "", Recording}},
                            "b0undary"),
            {}};
  }
};

// The verdict line carries the public base, then /upload/ and the token, then CRLF. The one-move
// recording matches the claim of 1 and is stored. The same token then gives 404, because an upload
// uses it up.
TEST_F(Routes, AShareAndItsUploadStoreOneResultAndTheAddressServesOnce) {
  const TResponse shared = ShareLevel1(1);
  EXPECT_EQ(shared.Status, 200);
  EXPECT_EQ(shared.Body, FormatVerdictLine("Thank you for sharing level 001!", true,
                                           "https://share.example/upload/" + Token) +
                             "\r\n");
  const TResponse up = Upload(UploadOf("001", std::string(1, R)), Token, Deps);
  EXPECT_EQ(up.Status, 200) << up.Body;
  EXPECT_EQ(up.Body, "Accepted: level 001 in 000001 moves and 1 pushes.\n");
  EXPECT_EQ(Store->CountResults(), 1);
  EXPECT_EQ(Upload(UploadOf("001", std::string(1, R)), Token, Deps).Status, 404);
  EXPECT_NE(Page(Deps).Body.find("Ann"), std::string::npos);
}

// Each case shares afresh, so it has its own token. The expired case lands 1 ms past
// kUploadLifetimeMs after the share at 1000. The last case claims 2 moves for a 1-move recording.
TEST_F(Routes, EveryRefusalStoresNothing) {
  struct Case {
    const char* Name;
    int Moves;              // claimed at the share
    std::int64_t UploadAt;  // the clock at the upload
    TRequest Upload;
    int Status;
  } cases[] = {
      {"not multipart", 1, 1000, TRequest{}, 415},
      {"no recording", 1, 1000,
       TRequest{
           "multipart/form-data; boundary=b", FormatMultipart({{"level", "", "", "001"}}, "b"), {}},
       400},
      {"expired", 1, 1000 + kUploadLifetimeMs + 1, UploadOf("001", std::string(1, R)), 410},
      {"another level", 1, 1000, UploadOf("002", std::string(1, R)), 400},
      {"does not win", 1, 1000, UploadOf("001", std::string(1, L)), 422},
      {"other moves than claimed", 2, 1000, UploadOf("001", std::string(1, R)), 422},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(ShareLevel1(c.Moves).Status, 200);
    // A copy with its own clock, so the fixture's Deps stays at 1000 for the next case's share.
    TRouteDeps at = Deps;
    at.NowMs = c.UploadAt;
    EXPECT_EQ(Upload(c.Upload, Token, at).Status, c.Status) << c.Name;
  }
  // 32 'b's is never issued, since every issued token starts with 31 'a's.
  EXPECT_EQ(Upload(UploadOf("001", std::string(1, R)), std::string(32, 'b'), Deps).Status, 404);
  TRequest notAForm;
  notAForm.ContentType = "text/plain";
  EXPECT_EQ(Share(notAForm, Deps).Status, 415);
  EXPECT_EQ(Store->CountResults(), 0);
}

// MapIdOfText gives the id under which the level is stored and served.
TEST_F(Routes, AnyLevelIsSharedByItsTextJudgedOnItAndFoundUnderItsId) {
  const std::string id = MapIdOfText(kMap);
  TRequest none;
  EXPECT_EQ(MapPage(id, Deps).Status, 404) << "no level before a winning path";
  EXPECT_EQ(BestOfMap(none, id, Deps).Status, 404);

  // Refused uploads store neither a result nor the level.
  ASSERT_TRUE(EvaluateVerdict(ShareMap(kMap, 1).Body).Accepted);
  // A left move does not win, so the upload gets 422.
  EXPECT_EQ(Upload(UploadOf("000", std::string(1, L)), Token, Deps).Status, 422);
  ASSERT_TRUE(EvaluateVerdict(ShareMap(kMap, 1).Body).Accepted);
  // An upload naming level 001 after a share of 000 gets 400.
  EXPECT_EQ(Upload(UploadOf("001", std::string(1, R)), Token, Deps).Status, 400);
  // Neither refusal stored the map text.
  EXPECT_FALSE(Store->MapText(id).has_value());
  EXPECT_EQ(Store->CountResults(), 0);

  // The same level written otherwise (indented, a title, floor marks) is the same level.
  const TResponse shared = ShareMap("Title: x\n  #####\n  #@$.#\n  #####\n", 1);
  // The title, the indentation and the trailing line end give the same id, so the page address is
  // that of kMap.
  EXPECT_EQ(VerdictText(shared),
            "Thank you for sharing this level! Its page: https://share.example/maps/" + id);
  const TResponse up = Upload(UploadOf("000", std::string(1, R)), Token, Deps);
  EXPECT_EQ(up.Status, 200) << up.Body;
  EXPECT_EQ(up.Body, "Accepted: level " + id + " in 000001 moves and 1 pushes.\n");
  // The stored text is the plain form kMap, not the text as shared.
  EXPECT_EQ(Store->MapText(id), std::string(kMap));

  const TResponse api = BestOfMap(none, id, Deps);
  EXPECT_EQ(api.Status, 200);
  // rfind at position 0 matches only at the start, so this checks the JSON's prefix.
  EXPECT_EQ(api.Body.rfind("{\"map\":\"" + id + "\",\"best\":[{\"nick\":\"Ann\",\"moves\":1,", 0),
            0u)
      << api.Body;
  const TResponse page = MapPage(id, Deps);
  EXPECT_EQ(page.Status, 200);
  // The page embeds the map text and the path; the single right move is written as R.
  EXPECT_NE(page.Body.find("data-map=\"#####\n#@$.#\n#####\" data-notation=\"1\""),
            std::string::npos);
  EXPECT_NE(page.Body.find("data-path=\"R\""), std::string::npos);
  EXPECT_NE(Page(Deps).Body.find("<a href=\"/maps/" + id + "\">"), std::string::npos)
      << "the front page lists the level played this week";
  // One millisecond past kPopularWindowMs, the level drops off the front page's list.
  TRouteDeps weekLater = Deps;
  weekLater.NowMs += kPopularWindowMs + 1;
  EXPECT_EQ(Page(weekLater).Body.find("/maps/" + id), std::string::npos);
  // The game's levels keep their own lists.
  EXPECT_EQ(Best(none, "1", Deps).Body, "{\"level\":1,\"best\":[]}");

  // Through the router: ids are 16 lower-case hex digits, nothing else reaches the store.
  EXPECT_EQ(RouteRequest("GET", "/maps/" + id, {}, Deps).Response.Status, 200);
  // limit=1 lies within range.
  EXPECT_EQ(RouteRequest("GET", "/api/maps/" + id + "/best?limit=1", {}, Deps).Response.Status,
            200);
  // limit=0 is refused with 400.
  EXPECT_EQ(RouteRequest("GET", "/api/maps/" + id + "/best?limit=0", {}, Deps).Response.Status,
            400);
  // An encoded slash before the id's tail is no id, so the router answers 404.
  EXPECT_EQ(RouteRequest("GET", "/maps/..%2F" + id.substr(4), {}, Deps).Response.Status, 404);
}

// With TShareQuota(1, 2), traced: Ann's share and upload add a new level and its first path. A
// second new level is refused at the share. Bob's path is the second for a known level and passes,
// and a third path is refused. Shares of level 001 are not counted, and address .8 starts afresh.
TEST_F(Routes, OneAddressAddsABoundedNumberOfLevelsAndPathsAnHour) {
  TShareQuota quota(1, 2);
  Deps.Quota = &quota;
  Deps.Client = "192.0.2.7";
  const std::string other = "#######\n#@$ . #\n#######";
  ASSERT_TRUE(EvaluateVerdict(ShareMap(kMap, 1).Body).Accepted);
  ASSERT_EQ(Upload(UploadOf("000", std::string(1, R)), Token, Deps).Status, 200);
  // A second new level is refused at the share; a path for the known level is not.
  const TResponse second = ShareMap(other, 2);
  EXPECT_FALSE(EvaluateVerdict(second.Body).Accepted);
  EXPECT_NE(VerdictText(second).find("new levels this hour"), std::string::npos);
  ASSERT_TRUE(EvaluateVerdict(ShareMap(kMap, 1, "Bob").Body).Accepted);
  ASSERT_EQ(Upload(UploadOf("000", std::string(1, R)), Token, Deps).Status, 200);
  EXPECT_NE(VerdictText(ShareMap(kMap, 1)).find("paths of such levels this hour"),
            std::string::npos);
  // The game's levels are not bounded by it, and another address has its own hour.
  EXPECT_TRUE(EvaluateVerdict(ShareLevel1(1).Body).Accepted);
  Deps.Client = "192.0.2.8";
  EXPECT_TRUE(EvaluateVerdict(ShareMap(other, 2).Body).Accepted);
  // The two results are Ann's and Bob's; the later accepted shares had no upload.
  EXPECT_EQ(Store->CountResults(), 2);
}

// Level 22 lies outside the game's levels, so it gets 404. A limit that is zero, over 100, in
// exponent form, empty or negative gets 400.
TEST_F(Routes, TheBestOfALevelAndTheHealth) {
  TRequest r;
  EXPECT_EQ(Best(r, "22", Deps).Status, 404);
  EXPECT_EQ(Best(r, "1", Deps).Status, 200);
  EXPECT_EQ(Best(r, "1", Deps).ContentType, "application/json; charset=utf-8");
  for (const char* limit : {"0", "101", "1e2", "", "-1"}) {
    r.Params = {{"limit", limit}};
    EXPECT_EQ(Best(r, "1", Deps).Status, 400) << limit;
  }
  EXPECT_EQ(Health().Body, "ok\n");
  // An unknown texture name gives 404.
  EXPECT_EQ(Texture("nothing", Deps).Status, 404);
}

}  // namespace

TEST_F(Routes, WhileTheDatabaseFailsTheAnswerIs503AndNothingIsUsedUp) {
  // The database refuses every write, as with a full disk.
  auto breakDatabase = [&](const char* Sql) {
    // A second connection to the same file; the SQL runs there and the store's own connection sees
    // its effect.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Dir.File("routes.db").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, Sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  };
  const TResponse shared = ShareLevel1(1);
  ASSERT_EQ(shared.Status, 200);
  // The token from before the break, kept for the upload tried while writes fail.
  const std::string token = Token;
  // Each trigger aborts any insert into its table with the message full, while reads keep working.
  breakDatabase(
      "CREATE TRIGGER no_shares BEFORE INSERT ON pending_shares BEGIN SELECT RAISE(ABORT, 'full'); "
      "END;"
      "CREATE TRIGGER no_results BEFORE INSERT ON results BEGIN SELECT RAISE(ABORT, 'full'); END;");
  TRequest form;
  form.ContentType = "application/x-www-form-urlencoded";
  form.Body = FormatShareForm({"001", "000001", "Ann", ""});
  // The request goes through the router so its Cause can be checked. The verdict refuses, and the
  // body starts with its quoted message.
  const TRouted share = RouteRequest("POST", "/share", form, Deps);
  EXPECT_EQ(share.Response.Status, 503);
  EXPECT_FALSE(EvaluateVerdict(share.Response.Body).Accepted);
  EXPECT_EQ(
      share.Response.Body.rfind("\"The service cannot take shares just now; please try again", 0),
      0u)
      << share.Response.Body;
  // Cause carries the SQLite error text for the log line.
  EXPECT_NE(share.Cause.find("full"), std::string::npos) << "the log says why: " << share.Cause;

  const TRouted upload =
      RouteRequest("POST", "/upload/" + token, UploadOf("001", std::string(1, R)), Deps);
  EXPECT_EQ(upload.Response.Status, 503);
  // The 503 tells the player the upload address stays valid. The retry after the triggers are
  // dropped succeeds with the same token, so the failed attempt used nothing up.
  EXPECT_NE(upload.Response.Body.find("stays valid"), std::string::npos);
  // Once the database is back, the same address is accepted: the retry the player was told of.
  breakDatabase("DROP TRIGGER no_shares; DROP TRIGGER no_results;");
  EXPECT_EQ(RouteRequest("POST", "/upload/" + token, UploadOf("001", std::string(1, R)), Deps)
                .Response.Status,
            200);
  EXPECT_EQ(Store->CountResults(), 1);
}

// Dropping schema_migrations makes Ready answer 503, with a body that starts "not ready: ".
TEST_F(Routes, ReadyOnlyWithTheDatabaseAnsweringAtTheNewestSchema) {
  EXPECT_EQ(Ready(Deps).Status, 200);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(Dir.File("routes.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "DROP TABLE schema_migrations", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  const TResponse r = Ready(Deps);
  EXPECT_EQ(r.Status, 503);
  EXPECT_EQ(r.Body.rfind("not ready: ", 0), 0u) << r.Body;
}
