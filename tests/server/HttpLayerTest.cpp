// The service's HTTP layer on raw sockets, as an attacker or a proxy would speak to it: framing,
// limits, deadlines, pipelining and connections that wait.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "Loopback.h"
#include "ShareServer.h"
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
    O.Port = 0;
    Server = std::make_unique<TShareServer>(
        O, TServerDeps{*Store, Content, [] { return std::int64_t{1'765'000'000'000}; },
                       [this](const std::string& Line) {
                         const std::lock_guard lock(LogMutex);
                         Log.push_back(Line);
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
  std::unique_ptr<TShareServer> Server;
  std::thread Runner;
  int Port = 0;
  std::mutex LogMutex;
  std::vector<std::string> Log;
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const int s = Connect();
    // A second request follows: it must not be answered, as the first one's framing is in doubt.
    SendAll(s, c.Head + kHealthThenClose);
    const std::string got = ReadToClose(s);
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
  // A place is free again once one of them has gone.
  std::string got;
  for (int attempt = 0; attempt < 100 && got.empty(); ++attempt) {
    const int s = Connect();
    send(s, kHealthThenClose.data(), kHealthThenClose.size(), MSG_NOSIGNAL);
    got = ReadToClose(s);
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

}  // namespace
