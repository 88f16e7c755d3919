// The service over HTTP on loopback, with the shipped maps: the game's own worker sharing real
// winning paths, every refusal, the limits, the page and the JSON, the log and a clean stop.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <regex>
#include <thread>

#include "CurlHttpClient.h"
#include "Loopback.h"
#include "Multipart.h"
#include "PostQueue.h"
#include "SendPath.h"
#include "ShareServer.h"
#include "TestUtil.h"
#include "collection/Collection.h"
#include "sharing/PathProtocol.h"

using namespace tw;
using namespace tw::server;
using namespace std::chrono_literals;

namespace {

// TW_BIN_DIR and TW_SOURCE_DIR come from the build. The shipped maps are loaded from the bin
// directory's map folder.
const std::string kBin = std::string(TW_BIN_DIR) + "/";

// Reads the shipped winning recording of a level, named with two digits: level 2 reads 02.wvr. It
// holds one byte per move, so its size is the move count the tests claim.
std::vector<std::uint8_t> Solution(int Level) {
  return test::ReadBytes(std::string(TW_SOURCE_DIR) + "/data/solutions/" + ZeroPad(Level, 2) +
                         ".wvr");
}

// Each test starts a real server on loopback and stops it in TearDown. The server's clock is the
// atomic Now, so tests move time by adding to it. Every log line the server writes is kept in Log.
class Service : public ::testing::Test {
 protected:
  void SetUp() override { Start(1000); }
  void TearDown() override { Halt(); }
  // Port 0 lets Bind take a free port and return it, and the server then runs on its own thread
  // until Stop. The clock lambda counts its reads in ClockReads. The log lambda appends under
  // LogMutex and wakes LogWith.
  void Start(int RatePerMinute) {
    Store = OpenStore(Dir.File("shares.db"), 2);
    Store->Migrate();
    TServerOptions o;
    o.Port = 0;
    o.RatePerMinute = RatePerMinute;
    o.Threads = 4;
    Server = std::make_unique<TShareServer>(o, TServerDeps{*Store, Content,
                                                           [this] {
                                                             ++ClockReads;
                                                             return Now.load();
                                                           },
                                                           [this](const std::string& Line) {
                                                             const std::lock_guard lock(LogMutex);
                                                             Log.push_back(Line);
                                                             LogGrew.notify_all();
                                                           }});
    Port = Server->Bind();
    Runner = std::thread([this] { Server->Run(); });
    Public = "http://127.0.0.1:" + std::to_string(Port);
  }
  void Halt() {
    // Returns at once when the server is already gone, so a test that stops and resets it itself
    // leaves TearDown nothing to do. Stop comes first so that Run, on the runner thread, can
    // return before the join.
    if (!Server) return;
    Server->Stop();
    Runner.join();
    Server.reset();
  }
  // A fresh client per request, with a 10-second read timeout, so a hung server fails the test
  // instead of stalling it.
  httplib::Client Client() {
    httplib::Client c("127.0.0.1", Port);
    c.set_read_timeout(10);
    return c;
  }
  // Step 1 with a form; the verdict as the game reads it.
  TVerdict Share(const std::string& Body) {
    // A failed connection is recorded as a failure and answered with a default verdict.
    auto r = Client().Post("/share", Body, "application/x-www-form-urlencoded");
    EXPECT_TRUE(r);
    return r ? EvaluateVerdict(r->body) : TVerdict{};
  }
  // The upload address of an accepted share (the server's own public address is 8480: the
  // path is what counts here).
  std::string UploadPath(const std::string& Level, int Moves) {
    const TVerdict v = Share("level=" + Level + "&moves=" + ZeroPad(Moves, 6) + "&nick=Ann&email=");
    EXPECT_TRUE(v.Accepted) << v.Status;
    return v.UploadUrl.substr(v.UploadUrl.find("/upload/"));
  }
  // httplib writes the items as a multipart body with a boundary of its own. Level goes as a plain
  // field; the recording goes as a file part with a file name and the text/xml type.
  httplib::Result Upload(const std::string& Path, const std::string& Level,
                         const std::vector<std::uint8_t>& Bytes) {
    // httplib orders each item as name, content, file name, content type.
    httplib::MultipartFormDataItems items = {
        {"level", Level, "", ""},
        {"userfile", std::string(Bytes.begin(), Bytes.end()), "/tmp/000003.wvr", "text/xml"}};
    return Client().Post(Path.c_str(), items);
  }

  test::TempDir Dir;
  TContent Content = LoadContent(kBin + "map");
  std::unique_ptr<IStore> Store;
  std::unique_ptr<TShareServer> Server;
  std::thread Runner;
  int Port = 0;
  std::string Public;
  std::atomic<std::int64_t> Now{1'765'000'000'000};
  // The stop test waits for the first read as its sign that the request's head was read.
  std::atomic<int> ClockReads{0};
  // The log once it has Count lines holding Text (a line is written after its answer is sent).
  std::vector<std::string> LogWith(const std::string& Text, int Count) {
    std::unique_lock lock(LogMutex);
    LogGrew.wait_for(lock, 10s, [&] {
      return std::count_if(Log.begin(), Log.end(),
                           [&](const std::string& l) { return l.find(Text) != l.npos; }) >= Count;
    });
    return Log;
  }

  std::mutex LogMutex;
  std::condition_variable LogGrew;
  std::vector<std::string> Log;
};

// The game's own worker, as the sending dialog runs it.
struct GameWorker {
  TCurlHttpClient Http;
  test::TQueue Queue;
  bool Ended = false;
  // The send gets level, moves, nick, e-mail, recording and map, the directory and the URL, and
  // posts its work through Queue. RunUntil drives the queue until the end callback sets Ended or
  // 30 seconds pass. Callers reset Ended before running again, or RunUntil would return at once.
  std::string Run(const test::TempDir& Dir, const std::string& Url, int Level, int Moves,
                  const std::vector<std::uint8_t>& Recording, const std::string& Map = "") {
    auto send = TSendPath::Create({{Level, Moves, "Ann <Lee>", "ann@example.org", Recording, Map},
                                   Dir.Dir(),
                                   Url,
                                   2000,
                                   10000},
                                  Http, Queue.Poster(), [this] { Ended = true; });
    EXPECT_TRUE(Queue.RunUntil([&] { return Ended; }, 30s));
    // Outcome and StatusMessage are read after the end, while send is still alive.
    Outcome = send->Outcome();
    return send->StatusMessage();
  }
  std::string Outcome;  // what the player is told of the last share
};

TEST_F(Service, TheGamesWorkerSharesWinningPathsThatThePageAndTheApiShow) {
  GameWorker game;
  for (int level : {1, 2, 21}) {
    const auto path = Solution(level);
    game.Ended = false;
    EXPECT_EQ(game.Run(Dir, Public + "/share", level, int(path.size()), path),
              "Thank you for sharing level " + ZeroPad(level, 3) + "!");
  }
  EXPECT_EQ(Store->CountResults(), 3);
  const auto best = Store->Best(2, 1);
  ASSERT_EQ(best.size(), 1u);
  EXPECT_EQ(best[0].Recording, Solution(2));
  EXPECT_EQ(best[0].Email, "ann@example.org") << "kept";

  auto json = Client().Get("/api/levels/2/best?limit=5");
  ASSERT_TRUE(json);
  EXPECT_EQ(json->status, 200);
  EXPECT_NE(json->body.find("\"nick\":\"Ann \\u003cLee\\u003e\""), std::string::npos) << json->body;
  EXPECT_EQ(json->body.find("example.org"), std::string::npos) << "never the e-mail address";
  auto page = Client().Get("/");
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("Ann &lt;Lee&gt;"), std::string::npos);
  EXPECT_EQ(page->body.find("example.org"), std::string::npos);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
}

// The largest level the game plays, in the notation's costliest encoding, fits the share form.
TEST_F(Service, TheGamesWorkerSharesALevelOfItsOwnThatItsPageThenShows) {
  // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on a chain of +.
  const std::string wall(32, '#');
  // A 32-by-20 map: a wall row, then a row with kMap's "@$." followed by 27 blanks, then 17 rows
  // of blanks between side walls, then a wall row. Every row is 32 characters.
  std::string map = wall;
  map.append("\n#@$.").append(27, ' ').append("#");
  for (int row = 2; row < 19; ++row) map.append("\n#").append(30, ' ').append("#");
  map.append("\n").append(wall);
  const std::string id = MapIdOfText(map);
  GameWorker game;
  // Level 0 is sent with a one-byte recording and the map. The verdict names the page under the
  // server's public base, and the JSON later shows the path as R.
  EXPECT_EQ(game.Run(Dir, Public + "/share", 0, 1, {39}, map),
            "Thank you for sharing this level! Its page: " + Public + "/maps/" + id);
  EXPECT_EQ(Store->MapText(id), map);
  auto page = Client().Get("/maps/" + id);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("Ann &lt;Lee&gt;"), std::string::npos);
  auto json = Client().Get("/api/maps/" + id + "/best");
  ASSERT_TRUE(json);
  EXPECT_NE(json->body.find("\"path\":\"R\""), std::string::npos) << json->body;
  // An id in the right form that no level has gives 404.
  auto unknown = Client().Get("/maps/0000000000000000");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 404);
}

// The first run replaces the last byte of level 1's win with 67 and claims its length. The second
// sends the true win but claims one move more. Both uploads are refused with 422, and only the
// second run's Outcome is checked.
TEST_F(Service, TheGamesWorkerSharingAnUnfairPathStoresNothing) {
  GameWorker game;
  const auto path = Solution(1);
  std::vector<std::uint8_t> withC(path.begin(), path.end() - 1);
  withC.push_back(67);
  // The upload's answer is not the game's business: the verdict's text stays its status.
  game.Run(Dir, Public + "/share", 1, int(withC.size()), withC);
  game.Ended = false;
  game.Run(Dir, Public + "/share", 1, int(path.size()) + 1, path);
  EXPECT_EQ(game.Outcome, "Not shared: The recording has " + std::to_string(path.size()) +
                              " moves, not the " + std::to_string(path.size() + 1) + " claimed.")
      << "the judge's reason reaches the player";
  EXPECT_EQ(Store->CountResults(), 0);
  // A log line is written after its answer is sent, so the count waits for both 422 lines.
  const auto log = LogWith(" 422 ", 2);
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& l) { return l.find(" 422 ") != l.npos; }),
            2);
}

// A broken share still gets 200. Its body is a verdict line of three comma-separated fields, with
// the text first and 0 in the second for a refusal; only the text up to the first CR is split.
TEST_F(Service, AShareThatBreaksARuleIsRefusedWithItsReason) {
  const struct {
    const char* Body;
    const char* Why;
  } cases[] = {
      {"level=022&moves=000045&nick=Ann&email=", "level must be 001 to 021"},
      {"level=000&moves=000045&nick=Ann&email=", "needs the level's map"},
      {"level=003&moves=45&nick=Ann&email=", "six digits"},
      {"level=003&moves=000045&nick=&email=", "nick"},
      {"level=003&moves=000045&nick=Ann&email=x@", "e-mail"},
      {"level=003&moves=000045&nick=Ann", "could not be read"},
  };
  for (const auto& c : cases) {
    auto r = Client().Post("/share", c.Body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << "a verdict is an answer";
    const auto fields = SplitCommaText(r->body.substr(0, r->body.find('\r')));
    ASSERT_EQ(fields.size(), 3u) << r->body;
    EXPECT_EQ(fields[1], "0");
    EXPECT_NE(fields[0].find(c.Why), std::string::npos) << fields[0];
  }
  auto wrongType = Client().Post("/share", "level=003", "text/plain");
  ASSERT_TRUE(wrongType);
  EXPECT_EQ(wrongType->status, 415);
  auto tooLong = Client().Post("/share", std::string(kMaxShareBody + 1, 'a'),
                               "application/x-www-form-urlencoded");
  ASSERT_TRUE(tooLong);
  EXPECT_EQ(tooLong->status, 413);
}

// Each case shares level 001 claiming Claimed moves, then uploads. The extra-byte case claims the
// longer length, so only the trailing byte is at fault. The two large recordings hit the
// recording's limit and the whole request's limit.
TEST_F(Service, AnUploadIsJudgedAndEveryRefusalStoresNothing) {
  const auto win = Solution(1);
  const int moves = int(win.size());
  std::vector<std::uint8_t> withC(win.begin(), win.end() - 1);
  withC.push_back(67);
  std::vector<std::uint8_t> extra = win;
  extra.push_back(37);
  const struct {
    const char* Name;
    std::string Level;  // the level field of the upload
    std::vector<std::uint8_t> Bytes;
    int Claimed;
    int Status;
  } cases[] = {
      {"the completion key", "001", withC, moves, 422},
      {"bytes after the win", "001", extra, moves + 1, 422},
      {"moves that differ from the claim", "001", win, moves + 1, 422},
      {"another level's field", "002", win, moves, 400},
      {"a recording larger than 64 KiB", "001", std::vector<std::uint8_t>(kMaxRecording + 1, 39),
       moves, 413},
      {"a recording larger than any request", "001",
       std::vector<std::uint8_t>(kMaxRequestBody + 1, 39), moves, 413},
  };
  for (const auto& c : cases) {
    auto r = Upload(UploadPath("001", c.Claimed), c.Level, c.Bytes);
    ASSERT_TRUE(r) << c.Name;
    EXPECT_EQ(r->status, c.Status) << c.Name << ": " << r->body;
  }
  // Parts missing, or no multipart at all.
  httplib::MultipartFormDataItems onlyLevel = {{"level", "001", "", ""}};
  // Only the level part gives 400; a URL-encoded body gives 415.
  auto r = Client().Post(UploadPath("001", moves).c_str(), onlyLevel);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 400);
  r = Client().Post(UploadPath("001", moves).c_str(), "level=001",
                    "application/x-www-form-urlencoded");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 415);
  // A token never issued still gets 400 here, while a well-formed upload to it gets 404 below. So
  // the body is judged before the token is looked up.
  r = Client().Post("/upload/0123456789abcdef0123456789abcdef", "--x--",
                    "multipart/form-data; boundary=x");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 400) << "malformed multipart";
  EXPECT_EQ(Store->CountResults(), 0);

  // Tokens: once, and for ten minutes.
  const std::string path = UploadPath("001", moves);
  ASSERT_EQ(Upload(path, "001", win)->status, 200);
  EXPECT_EQ(Upload(path, "001", win)->status, 404) << "a token is used once";
  const std::string late = UploadPath("001", moves);
  // The fake clock moves 1 ms past the lifetime after the token was issued, so the token counts as
  // expired, not unknown.
  Now += kUploadLifetimeMs + 1;
  EXPECT_EQ(Upload(late, "001", win)->status, 410);
  EXPECT_EQ(Upload("/upload/0123456789abcdef0123456789abcdef", "001", win)->status, 404);
  EXPECT_EQ(Store->CountResults(), 1);

  // The closing delimiter with no line end after it, as Node.js 18 ends a form.
  const std::string node18 = FormatMultipart(
      {{"level", "", "", "001"},
       {"userfile", "000004.wvr", "application/octet-stream", std::string(win.begin(), win.end())}},
      "----formdata-undici-0123");
  // Dropping the last two characters removes the line end that FormatMultipart writes after the
  // closing delimiter.
  r = Client().Post(UploadPath("001", moves).c_str(), node18.substr(0, node18.size() - 2),
                    "multipart/form-data; boundary=----formdata-undici-0123");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(Store->CountResults(), 2);
}

// Levels 0 and 22 lie outside the game's levels. An encoded path out of the texture folder and an
// unknown texture name both give 404.
TEST_F(Service, TheApiChecksItsArguments) {
  const struct {
    const char* Path;
    int Status;
  } cases[] = {{"/api/levels/1/best", 200},
               {"/api/levels/21/best?limit=100", 200},
               {"/api/levels/0/best", 404},
               {"/api/levels/22/best", 404},
               {"/api/levels/1/best?limit=0", 400},
               {"/api/levels/1/best?limit=101", 400},
               {"/api/levels/1/best?limit=x", 400},
               {"/texture/box.bmp", 200},
               {"/texture/..%2Fmap%2F01.bmp", 404},
               {"/texture/passwd.bmp", 404},
               {"/viewer.js", 200},
               {"/nothing", 404}};
  for (const auto& c : cases) {
    auto r = Client().Get(c.Path);
    ASSERT_TRUE(r) << c.Path;
    EXPECT_EQ(r->status, c.Status) << c.Path;
  }
  EXPECT_EQ(Client().Get("/api/levels/1/best")->body, "{\"level\":1,\"best\":[]}");
}

// Both requests are awaited by status before the format check, and the second wait returns both
// lines. Each line holds an ISO 8601 UTC time with milliseconds, the client address, method, path,
// status, and the duration in milliseconds with one decimal.
TEST_F(Service, EachRequestIsLoggedOnOneLine) {
  Client().Get("/health");
  Client().Post("/share", "x", "text/plain");
  // A line is written once its answer has gone out, which can be after the client has it.
  LogWith(" 200 ", 1);
  ASSERT_EQ(LogWith(" 415 ", 1).size(), 2u);
  const std::lock_guard lock(LogMutex);
  const std::regex line(
      R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z 127\.0\.0\.1 (GET /health 200|POST /share 415) \d+\.\dms)");
  for (const std::string& l : Log) EXPECT_TRUE(std::regex_match(l, line)) << l;
}

// The server restarts with 3 requests a minute per address, and the fourth style request gets 429
// with Retry-After 60. Health checks pass meanwhile. Moving the fake clock on by 60000 ms opens
// the next minute.
TEST_F(Service, TooManyRequestsFromOneAddressAreRefusedForTheMinuteButNeverTheHealthCheck) {
  Halt();
  Start(3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Client().Get("/style.css")->status, 200);
  auto r = Client().Get("/style.css");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 429);
  EXPECT_EQ(r->get_header_value("Retry-After"), "60");
  // A load balancer asks far more often than a player: its checks are never counted.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Client().Get("/health")->status, 200);
  Now += 60000;
  EXPECT_EQ(Client().Get("/style.css")->status, 200);
}

// Over a raw HTTP/1.0 connection the server closes after its answer, so reading until recv returns
// 0 collects the whole reply. Only the first 10 bytes of the body go before the stop.
TEST_F(Service, StoppingFinishesTheRequestInFlight) {
  const std::string body = "level=001&moves=000003&nick=Ann&email=";
  const int s = test::ConnectLoopback(Port);
  ASSERT_GE(s, 0);
  const std::string head =
      "POST /share HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded"
      "\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\n\r\n";
  const std::string first = head + body.substr(0, 10);
  ASSERT_EQ(send(s, first.data(), first.size(), 0), ssize_t(first.size()));
  // The server has read the request's head (its rate limit asked the clock) when the stop
  // comes, and has stopped taking connections when the rest of the body arrives.
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (ClockReads == 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  ASSERT_GT(ClockReads, 0);
  // Stop runs on its own thread so the test can go on sending while it is under way. Connections
  // are then tried until one is refused, the sign that the listener has closed.
  std::thread stopper([this] { Server->Stop(); });
  for (bool refused = false; !refused && std::chrono::steady_clock::now() < until;) {
    const int probe = test::ConnectLoopback(Port);
    refused = probe < 0;
    if (!refused) close(probe);
  }
  const std::string rest = body.substr(10);
  ASSERT_EQ(send(s, rest.data(), rest.size(), 0), ssize_t(rest.size()));
  std::string reply;
  char buf[4096];
  for (ssize_t n; (n = recv(s, buf, sizeof buf, 0)) > 0;) reply.append(buf, std::size_t(n));
  close(s);
  stopper.join();
  Runner.join();
  // Server is reset here, so TearDown's Halt returns at once.
  Server.reset();
  EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
  // An accepted verdict has 1 between the quoted text and the next quoted field.
  EXPECT_NE(reply.find("\",1,\""), std::string::npos) << reply;
}

}  // namespace
