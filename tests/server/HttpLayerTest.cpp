// The service's HTTP layer on raw sockets, as an attacker or a proxy would speak to it: framing,
// limits, deadlines, pipelining and connections that wait.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Loopback.h"
#include "ShareServer.h"
#include "StoreFakes.h"
#include "TestUtil.h"

using namespace tw;
using namespace tw::server;
using namespace std::chrono_literals;

namespace {

class HttpLayer : public ::testing::Test {
 protected:
  void Start(TServerOptions O) {
    Store = OpenStore(Dir.File("shares.db"), 2);
    Store->Migrate();
    Hanging = std::make_unique<test::THangingStore>(*Store);
    O.Port = 0;
    Server = std::make_unique<TShareServer>(
        O, TServerDeps{*Hanging, Content,
                       [this] {
                         if (ClockBroken) throw std::runtime_error("the clock broke");
                         return Now.load();
                       },
                       [this](const std::string& Line) {
                         {
                           const std::lock_guard lock(LogMutex);
                           Log.push_back(Line);
                         }
                         LogGrew.notify_all();
                       }});
    Port = Server->Bind();
    Runner = std::thread([this] { Server->Run(); });
  }
  // Two threads: far fewer than the connections the tests hold open.
  static TServerOptions Options() {
    TServerOptions o;
    o.Threads = 2;
    return o;
  }
  void SetUp() override { Start(Options()); }
  void TearDown() override {
    Hanging->Hang(false);
    Server->Stop();
    Runner.join();
  }
  void Restart(const TServerOptions& O) {
    TearDown();
    Start(O);
  }

  int Connect() const {
    const int s = test::ConnectLoopback(Port);
    EXPECT_GE(s, 0);
    return s;
  }
  static void SendAll(int S, const std::string& Bytes) {
    ASSERT_EQ(send(S, Bytes.data(), Bytes.size(), MSG_NOSIGNAL), ssize_t(Bytes.size()));
  }
  // Everything the server sends until it closes the connection (or Guard passes: a failure).
  static std::string ReadToClose(int S, std::chrono::milliseconds Guard = 10s) {
    std::string got = ReadUntilClosed(S, Guard);
    close(S);
    return got;
  }
  // The same, leaving the descriptor open (another thread may still be writing to it).
  static std::string ReadUntilClosed(int S, std::chrono::milliseconds Guard) {
    std::string got;
    const auto until = std::chrono::steady_clock::now() + Guard;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      pollfd p{S, POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0) {
        ADD_FAILURE() << "the server kept the connection open; it sent: " << got;
        break;
      }
      char buf[4096];
      const ssize_t n = recv(S, buf, sizeof buf, 0);
      if (n <= 0) break;
      got.append(buf, std::size_t(n));
    }
    return got;
  }
  static int Count(const std::string& Text, const std::string& Part) {
    int n = 0;
    for (std::size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1))
      ++n;
    return n;
  }

  test::TempDir Dir;
  TContent Content = LoadContent(std::string(TW_BIN_DIR) + "/map");
  std::unique_ptr<IStore> Store;
  std::unique_ptr<test::THangingStore> Hanging;
  std::atomic<bool> ClockBroken{false};
  std::atomic<std::int64_t> Now{1'765'000'000'000};
  std::unique_ptr<TShareServer> Server;
  std::thread Runner;
  int Port = 0;
  std::mutex LogMutex;
  std::condition_variable LogGrew;
  std::vector<std::string> Log;
  // Whether a log line holding Part comes within Within.
  bool AwaitLog(const std::string& Part, std::chrono::milliseconds Within = 10s) {
    std::unique_lock lock(LogMutex);
    return LogGrew.wait_for(lock, Within, [&] {
      return std::any_of(Log.begin(), Log.end(),
                         [&](const std::string& L) { return L.find(Part) != std::string::npos; });
    });
  }
  std::string LogText() {
    const std::lock_guard lock(LogMutex);
    std::string all;
    for (const std::string& l : Log) all += l + "\n";
    return all;
  }
  // One GET, closed after; the whole answer.
  std::string Get(const std::string& Path, const std::string& Headers = "") {
    const int s = Connect();
    SendAll(s, "GET " + Path + " HTTP/1.1\r\nHost: t\r\nConnection: close\r\n" + Headers + "\r\n");
    return ReadToClose(s);
  }
};

const std::string kHealthThenClose = "GET /health HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n";

TEST_F(HttpLayer, ARefusedBodyIsNeverReadAsTheNextRequest) {
  // A form refused for its type, whose body is a request of someone else's: the body belongs to
  // the refused request, and the next request on the connection is answered as itself.
  const std::string smuggled = "GET /style.css HTTP/1.1\r\nHost: t\r\n\r\n";
  const int s = Connect();
  SendAll(s,
          "POST /share HTTP/1.1\r\nHost: t\r\nContent-Type: multipart/form-data\r\n"
          "Content-Length: " +
              std::to_string(smuggled.size()) + "\r\n\r\n" + smuggled + kHealthThenClose);
  const std::string got = ReadToClose(s);
  EXPECT_EQ(Count(got, "HTTP/1.1 "), 2) << got;
  EXPECT_EQ(Count(got, "text/css"), 0) << got;
  EXPECT_EQ(got.rfind("ok"), got.size() - 3) << got;  // the last answer is the health check's
}

TEST_F(HttpLayer, PipelinedRequestsAreAllAnsweredInOrder) {
  const int s = Connect();
  SendAll(s,
          "GET /style.css HTTP/1.1\r\nHost: t\r\n\r\nGET /viewer.js HTTP/1.1\r\nHost: t\r\n\r\n" +
              kHealthThenClose);
  const std::string got = ReadToClose(s);
  ASSERT_EQ(Count(got, "HTTP/1.1 200"), 3) << got;
  const std::size_t css = got.find("text/css"), js = got.find("javascript"), ok = got.rfind("ok");
  EXPECT_LT(css, js);
  EXPECT_LT(js, ok);
}

TEST_F(HttpLayer, AmbiguousOrOversizedRequestsAreRefusedAndTheConnectionClosed) {
  const std::string form = "POST /share HTTP/1.1\r\nHost: t\r\nContent-Type: text/plain\r\n";
  std::string manyLines = "GET /health HTTP/1.1\r\nHost: t\r\n";
  for (int i = 0; i < 200; ++i) manyLines += "X-" + std::to_string(i) + ": 1\r\n";
  const struct {
    const char* Name;
    std::string Head;
    int Status;
  } cases[] = {
      {"two different lengths", form + "Content-Length: 2\r\nContent-Length: 40\r\n\r\nab", 400},
      {"two equal lengths", form + "Content-Length: 2\r\nContent-Length: 2\r\n\r\nab", 400},
      {"a length in another notation", form + "Content-Length: 1e9\r\n\r\nab", 400},
      {"a list for a length", form + "Content-Length: 2, 2\r\n\r\nab", 400},
      {"a length and chunks", form + "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\nab",
       400},
      {"chunks and a length", form + "Transfer-Encoding: chunked\r\nContent-Length: 2\r\n\r\nab",
       400},
      {"a coding other than chunked", form + "Transfer-Encoding: gzip\r\n\r\nab", 400},
      {"a length above the limit", form + "Content-Length: 999999999\r\n\r\nab", 413},
      {"too many header lines", manyLines + "\r\n", 431},
      {"a head above its size", "GET /health HTTP/1.1\r\nX: " + std::string(9000, 'a') + "\r\n\r\n",
       431},
      {"an address above its length", "GET /" + std::string(3000, 'a') + " HTTP/1.1\r\n\r\n", 414},
      {"no request line", "\x16\x03\x01 hello\r\n\r\n", 400},
      {"two Host lines", "GET /health HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
      // A chunked body's framing counts: a trailer line above what a head may hold (once it
      // ended the process), extensions above it, in one chunk or spread over many.
      {"a trailer above the head's size",
       form + "Transfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\nX: " + std::string(65600, 'a') +
           "\r\n\r\n",
       413},
      {"a trailer of many lines",
       form + "Transfer-Encoding: chunked\r\n\r\n0\r\n" +
           [] {
             std::string t;
             for (int i = 0; i < 40; ++i)
               t += "X-" + std::to_string(i) + ": " + std::string(300, 'a') + "\r\n";
             return t;
           }() +
           "\r\n",
       413},
      {"a chunk extension above it",
       form + "Transfer-Encoding: chunked\r\n\r\n2;x=" + std::string(200000, 'a') +
           "\r\nab\r\n0\r\n\r\n",
       413},
      {"extensions spread over many chunks",
       form + "Transfer-Encoding: chunked\r\n\r\n" +
           [] {
             std::string c;
             for (int i = 0; i < 100; ++i) c += "1;e=" + std::string(100, 'a') + "\r\nx\r\n";
             return c;
           }() +
           "0\r\n\r\n",
       413},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const int s = Connect();
    // A second request follows: it must not be answered, as the first one's framing is in doubt.
    // Sent beside the reading: the server may close before it has all of it.
    std::thread sender([s, bytes = c.Head + kHealthThenClose] {
      for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = send(s, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += std::size_t(n);
      }
    });
    const std::string got = ReadUntilClosed(s, 10s);
    sender.join();
    close(s);
    EXPECT_EQ(got.rfind("HTTP/1.1 " + std::to_string(c.Status), 0), 0u) << got;
    EXPECT_EQ(Count(got, "HTTP/1.1 "), 1) << got;
    EXPECT_NE(got.find("Connection: close"), std::string::npos) << got;
  }
  EXPECT_EQ(Store->CountResults(), 0);
}

TEST_F(HttpLayer, WaitingConnectionsHoldNoThreadAndASlowHeadMeetsItsDeadline) {
  TServerOptions o = Options();
  o.HeadSeconds = 1;
  Restart(o);
  // Far more waiting connections than threads: idle ones, and one trickling its head.
  std::vector<int> idle;
  for (int i = 0; i < 20; ++i) idle.push_back(Connect());
  const int slow = Connect();
  SendAll(slow, "GET /health HTTP/1.1\r\n");
  std::atomic<bool> trickling{true};
  std::thread trickle([&] {
    while (trickling) {
      if (send(slow, "X", 1, MSG_NOSIGNAL) != 1) break;
      std::this_thread::sleep_for(100ms);  // the client's pace, not a wait for the server
    }
  });
  // Served while they all wait.
  const std::string got = ReadToClose([&] {
    const int s = Connect();
    SendAll(s, kHealthThenClose);
    return s;
  }());
  EXPECT_EQ(got.rfind("HTTP/1.1 200", 0), 0u) << got;
  // The trickle restarts no time-out: the head's deadline closes the connection, unanswered.
  EXPECT_EQ(ReadUntilClosed(slow, 5s), "");
  trickling = false;
  trickle.join();
  close(slow);  // only now: a descriptor closed under the trickle could be another's by then
  for (int s : idle) EXPECT_EQ(ReadToClose(s, 5s), "");  // and the idle ones likewise
}

TEST_F(HttpLayer, OneAddressHoldsOnlyItsShareOfConnections) {
  TServerOptions o = Options();
  o.ConnectionsPerAddress = 3;
  Restart(o);
  std::vector<int> held;
  for (int i = 0; i < 3; ++i) held.push_back(Connect());
  const int extra = Connect();  // accepted by the kernel, closed by the server unanswered
  SendAll(extra, kHealthThenClose);
  EXPECT_EQ(ReadToClose(extra), "");
  close(held.back());
  held.pop_back();
  // A place is free again once the server has seen one of them go: asked again until then
  // (within a deadline, not a count of tries, which a loaded machine can use up first).
  std::string got;
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (got.empty() && std::chrono::steady_clock::now() < until) {
    const int s = Connect();
    send(s, kHealthThenClose.data(), kHealthThenClose.size(), MSG_NOSIGNAL);
    got = ReadToClose(s);
    if (got.empty()) std::this_thread::sleep_for(5ms);  // the client's pace between tries
  }
  EXPECT_EQ(got.rfind("HTTP/1.1 200", 0), 0u) << got;
  for (int s : held) close(s);
}

TEST_F(HttpLayer, BehindATrustedProxyEachPlayerHasABudgetAndTheHealthChecksNone) {
  TServerOptions o = Options();
  o.RatePerMinute = 2;
  o.TrustedProxies = {*ParseCidr("127.0.0.0/8")};
  Restart(o);
  auto get = [&](const std::string& Path, const std::string& Forwarded) {
    const int s = Connect();
    SendAll(s, "GET " + Path + " HTTP/1.1\r\nHost: t\r\nConnection: close\r\n" +
                   (Forwarded.empty() ? "" : "X-Forwarded-For: " + Forwarded + "\r\n") + "\r\n");
    const std::string got = ReadToClose(s);
    return std::atoi(got.substr(9, 3).c_str());
  };
  EXPECT_EQ(get("/style.css", "198.51.100.1"), 200);
  EXPECT_EQ(get("/style.css", "198.51.100.1"), 200);
  EXPECT_EQ(get("/style.css", "198.51.100.1"), 429);
  EXPECT_EQ(get("/style.css", "198.51.100.2"), 200) << "another player, another budget";
  for (int i = 0; i < 5; ++i) EXPECT_EQ(get("/health", "198.51.100.1"), 200);
  EXPECT_EQ(get("/health/ready", "198.51.100.1"), 200);
  // Each logged under the player's address, and the one refused says so.
  EXPECT_NE(LogText().find(" 198.51.100.1 GET /style.css 429 "), std::string::npos) << LogText();
  EXPECT_EQ(LogText().find(" 127.0.0.1 "), std::string::npos) << LogText();
}

TEST_F(HttpLayer, WithoutATrustedProxyAForwardedAddressChangesNothing) {
  TServerOptions o = Options();
  o.RatePerMinute = 2;
  Restart(o);
  for (int i = 0; i < 3; ++i) {
    const int s = Connect();
    SendAll(
        s,
        "GET /style.css HTTP/1.1\r\nHost: t\r\nConnection: close\r\nX-Forwarded-For: 198.51.100." +
            std::to_string(i) + "\r\n\r\n");
    EXPECT_EQ(ReadToClose(s).substr(0, 12), i < 2 ? "HTTP/1.1 200" : "HTTP/1.1 429") << i;
  }
}

TEST_F(HttpLayer, TheUploadAddressFollowsTheHostAskedForNotTheAddressBound) {
  const std::string form = "level=001&moves=000003&nick=Ann&email=";
  const int s = Connect();
  SendAll(s,
          "POST /share HTTP/1.1\r\nHost: share.example:8480\r\nConnection: close\r\n"
          "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
              std::to_string(form.size()) + "\r\n\r\n" + form);
  const std::string got = ReadToClose(s);
  EXPECT_NE(got.find(",1,\"http://share.example:8480/upload/"), std::string::npos) << got;
}

TEST_F(HttpLayer, ThePageIsKeptGzippedUntilAResultIsStoredAndTheMetricsCountIt) {
  const std::string plain = Get("/");
  const std::string zipped = Get("/", "Accept-Encoding: gzip, br\r\n");
  ASSERT_EQ(plain.rfind("HTTP/1.1 200", 0), 0u);
  EXPECT_EQ(plain.find("Content-Encoding"), std::string::npos);
  EXPECT_NE(zipped.find("Content-Encoding: gzip"), std::string::npos) << zipped.substr(0, 300);
  EXPECT_LT(zipped.size() * 3, plain.size()) << "the page compresses well";
  EXPECT_NE(zipped.find("\r\n\r\n\x1f\x8b"), std::string::npos) << "a gzip body";
  // A stored result shows at once: the kept page is dropped.
  Store->AddResult({0, 1, 4, 3, "Zed", "", 1, {1, 1, 1, 1}});
  EXPECT_EQ(Get("/").find("Zed"), std::string::npos) << "kept: this server stored nothing";
  const std::string form = "level=001&moves=000004&nick=Ann&email=";
  const int s = Connect();
  SendAll(s,
          "POST /share HTTP/1.1\r\nHost: t\r\nConnection: close\r\n"
          "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
              std::to_string(form.size()) + "\r\n\r\n" + form);
  EXPECT_NE(ReadToClose(s).find(",1,"), std::string::npos);
  const std::string metrics = Get("/metrics");
  for (const char* line :
       {"tollywinder_requests_total{route=\"GET /\",status=\"200\"} 3",
        "tollywinder_shares_total{result=\"accepted\"} 1", "tollywinder_open_connections ",
        "tollywinder_database_errors_total 0"}) {
    EXPECT_NE(metrics.find(line), std::string::npos) << line << "\n" << metrics;
  }
}

TEST_F(HttpLayer, AnswersPastTheirSecondMakeRoomForNewOnesToBeKept) {
  TServerOptions o = Options();
  o.DbSeconds = 1;
  o.RatePerMinute = 1000;
  Restart(o);
  // As many kept answers as there is room for, the level pages of a crawl, then a second later.
  for (int limit = 1; limit <= 64; ++limit) {
    ASSERT_EQ(Get("/api/levels/1/best?limit=" + std::to_string(limit)).rfind("HTTP/1.1 200", 0),
              0u);
  }
  Now += 2000;
  ASSERT_EQ(Get("/").rfind("HTTP/1.1 200", 0), 0u);
  // Kept: it is answered while the database hangs.
  Hanging->Hang(true);
  EXPECT_EQ(Get("/").rfind("HTTP/1.1 200", 0), 0u);
  Hanging->Hang(false);
}

TEST_F(HttpLayer, AFaultWhileServingOneConnectionClosesItAloneAndIsLogged) {
  ClockBroken = true;  // the rate limit reads the clock: the request's own step throws
  EXPECT_EQ(Get("/style.css"), "");
  EXPECT_TRUE(AwaitLog("connection closed after a fault: the clock broke")) << LogText();
  ClockBroken = false;
  EXPECT_EQ(Get("/style.css").rfind("HTTP/1.1 200", 0), 0u) << "the service serves on";
}

TEST_F(HttpLayer, AHungDatabaseHoldsOnlyTheRequestsThatNeedItAndThoseForTheirDeadline) {
  TServerOptions o = Options();
  o.DbSeconds = 1;
  Restart(o);
  ASSERT_EQ(Get("/").rfind("HTTP/1.1 200", 0), 0u);  // the page is kept from here on
  Hanging->Hang(true);
  // More shares waiting for the database than the server has threads.
  const std::string form = "level=001&moves=000004&nick=Ann&email=";
  std::vector<int> shares;
  for (int i = 0; i < 4; ++i) {
    shares.push_back(Connect());
    SendAll(shares.back(),
            "POST /share HTTP/1.1\r\nHost: t\r\nConnection: close\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                std::to_string(form.size()) + "\r\n\r\n" + form);
  }
  ASSERT_TRUE(Hanging->AwaitWaiting(2, 10s));
  // Answered while they wait: the health check, the metrics, the kept page, a file.
  for (const char* path : {"/health", "/metrics", "/", "/style.css"}) {
    EXPECT_EQ(Get(path).rfind("HTTP/1.1 200", 0), 0u) << path;
  }
  // Each share is told to come back once its deadline passes, as a verdict the game reads.
  for (int s : shares) {
    const std::string got = ReadToClose(s);
    EXPECT_EQ(got.rfind("HTTP/1.1 503", 0), 0u) << got;
    EXPECT_NE(got.find("Retry-After: 60"), std::string::npos) << got;
    EXPECT_NE(got.find("please try again"), std::string::npos) << got;
  }
  EXPECT_TRUE(AwaitLog("the database did not answer within 1 s")) << LogText();
}

TEST_F(HttpLayer, BehindHAProxyTheForgedFirstForwardedLineChoosesNothing) {
  TServerOptions o = Options();
  o.RatePerMinute = 2;
  o.TrustedProxies = {*ParseCidr("127.0.0.0/8")};
  Restart(o);
  // The client's own line first, then the one HAProxy's "option forwardfor" appends.
  for (int i = 0; i < 3; ++i) {
    const int s = Connect();
    std::string request = "GET /style.css HTTP/1.1\r\nhost: t\r\nX-Forwarded-For: 203.0.113.";
    request.append(std::to_string(i))
        .append("\r\nconnection: close\r\nx-forwarded-for: 198.51.100.7\r\n\r\n");
    SendAll(s, request);
    EXPECT_EQ(ReadToClose(s).substr(0, 12), i < 2 ? "HTTP/1.1 200" : "HTTP/1.1 429") << i;
  }
  EXPECT_NE(LogText().find(" 198.51.100.7 GET /style.css 429 "), std::string::npos) << LogText();
  EXPECT_EQ(LogText().find("203.0.113."), std::string::npos) << LogText();
}

TEST_F(HttpLayer, TheMetricsHaveABoundedNumberOfSeriesWhateverMethodsClientsInvent) {
  for (int i = 0; i < 30; ++i) {
    const int s = Connect();
    std::string request = "M";  // appended: g++ 12 warns falsely (-Wrestrict) on a chain of +
    request.append(std::to_string(i)).append(" /health HTTP/1.1\r\nConnection: close\r\n\r\n");
    SendAll(s, request);
    ReadToClose(s);
  }
  const std::string metrics = Get("/metrics");
  EXPECT_EQ(metrics.find("M1"), std::string::npos) << metrics;
  EXPECT_NE(metrics.find("route=\"other\",status=\"404\"} 30"), std::string::npos) << metrics;
}

TEST_F(HttpLayer, RequestsNamingTheWholeAddressAreServedAndGzipCanBeRefused) {
  EXPECT_EQ(Get("http://t/health").rfind("HTTP/1.1 200", 0), 0u);
  EXPECT_NE(Get("HTTP://t:8480/style.css?x=1").find("text/css"), std::string::npos);
  const std::string form = "level=001&moves=000003&nick=Ann&email=";
  const int s = Connect();
  SendAll(s,
          "POST http://share.example:8480/share HTTP/1.1\r\nHost: other\r\nConnection: close\r\n"
          "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
              std::to_string(form.size()) + "\r\n\r\n" + form);
  EXPECT_NE(ReadToClose(s).find(",1,\"http://share.example:8480/upload/"), std::string::npos)
      << "the address's host stands for the Host line";
  EXPECT_EQ(Get("/", "Accept-Encoding: gzip;q=0, br\r\n").find("Content-Encoding"),
            std::string::npos);
}

TEST_F(HttpLayer, OutOfDescriptorsTheServiceWaitsInsteadOfSpinningAndRecovers) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The sanitizers' runtime opens descriptors of its own to check memory (a pipe), and takes a
  // check it cannot make for a fault: out of descriptors, it reports what is not there.
  GTEST_SKIP() << "not under a sanitizer";
#endif
  rlimit was{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &was), 0);
  // The clients' sockets first, then a limit that leaves the server two descriptors: it
  // accepts two of the clients and runs out at the third.
  constexpr int kClients = 6;
  std::vector<int> clients;
  for (int i = 0; i < kClients; ++i) clients.push_back(socket(AF_INET, SOCK_STREAM, 0));
  int limit = 0;
  for (int free = 0; free < 2; ++limit) {
    if (fcntl(limit, F_GETFD) == -1) ++free;
  }
  rlimit low = was;
  low.rlim_cur = rlim_t(limit);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(std::uint16_t(Port));
  for (int c : clients) EXPECT_EQ(connect(c, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  const bool said = AwaitLog("not accepting for 100 ms");
  for (int c : clients) close(c);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &was), 0);
  EXPECT_TRUE(said) << LogText();
  EXPECT_EQ(Get("/health").rfind("HTTP/1.1 200", 0), 0u);
}

}  // namespace
