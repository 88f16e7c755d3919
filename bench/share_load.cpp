// A load client for the path-sharing service: CLIENTS players share winning paths at once
// (both steps, as the game sends them: a new connection a request), against a static GET of
// the same server as the ceiling. With --database it counts afterwards what was stored, and
// every tenth upload address is tried a second time, which must be refused.
//   tw_share_load URL SOLUTIONS_DIR [--clients N] [--seconds S] [--database DB] [--no-ceiling]
//                 [--routes health,page,best,share] [--keep-alive] [--idle N] [--slow N]
// --routes measures only those ("health" is the ceiling); --keep-alive reuses each client's
// connection; --idle and --slow first open N connections that send nothing, and N that send
// a request's head a byte every half second, and keep them while the rest runs.
#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Loopback.h"
#include "Store.h"
#include "board/Types.h"
#include "sharing/PathProtocol.h"

namespace {

using Clock = std::chrono::steady_clock;

struct TTally {
  std::mutex Mutex;
  std::vector<double> LatencyMs;
  std::atomic<long> Accepted{0}, Failed{0}, ReusedAccepted{0}, ReusedRefused{0};
  std::atomic<long> Unacknowledged{0};  // uploads sent whose answer never said "accepted"
  void Add(double Ms) {
    std::lock_guard lock(Mutex);
    LatencyMs.push_back(Ms);
  }
};

std::vector<std::uint8_t> ReadFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Report(const char* What, TTally& T, double Seconds) {
  auto& l = T.LatencyMs;
  std::sort(l.begin(), l.end());
  auto at = [&](double q) { return l.empty() ? 0.0 : l[std::size_t(q * double(l.size() - 1))]; };
  std::printf("%-22s %8.0f/s  p50 %6.2f ms  p99 %6.2f ms  max %7.2f ms  (%zu done, %ld failed)\n",
              What, double(l.size()) / Seconds, at(0.5), at(0.99), at(1.0), l.size(),
              T.Failed.load());
  if (T.ReusedAccepted + T.ReusedRefused > 0) {
    std::printf("upload addresses tried twice: %ld, accepted twice: %ld\n",
                T.ReusedAccepted + T.ReusedRefused, T.ReusedAccepted.load());
  }
}

}  // namespace

int main(int Argc, char** Argv) {
  if (Argc < 3) {
    std::fprintf(stderr,
                 "usage: %s URL SOLUTIONS_DIR [--clients N] [--seconds S] [--database DB]\n",
                 Argv[0]);
    return 2;
  }
  const std::string url = Argv[1];
  const std::string solutions = Argv[2];
  int clients = 50;
  double seconds = 10;
  std::string database;
  bool ceiling = true, keepAlive = false;
  std::string routes = "health,share";
  int idle = 0, slow = 0;
  for (int i = 3; i < Argc; ++i) {
    const std::string a = Argv[i];
    if (a == "--no-ceiling") {
      ceiling = false;
      continue;
    }
    if (a == "--keep-alive") {
      keepAlive = true;
      continue;
    }
    if (i + 1 >= Argc) break;
    if (a == "--clients") clients = std::stoi(Argv[i + 1]);
    if (a == "--seconds") seconds = std::stod(Argv[i + 1]);
    if (a == "--database") database = Argv[i + 1];
    if (a == "--routes") routes = Argv[i + 1];
    if (a == "--idle") idle = std::stoi(Argv[i + 1]);
    if (a == "--slow") slow = std::stoi(Argv[i + 1]);
    ++i;
  }
  if (!ceiling) routes = "share";
  auto wanted = [&](const std::string& Route) {
    return ("," + routes + ",").find("," + Route + ",") != std::string::npos;
  };
  std::vector<std::vector<std::uint8_t>> paths;
  for (int level = 1; level <= 21; ++level) {
    paths.push_back(ReadFile(solutions + "/" + tw::ZeroPad(level, 2) + ".wvr"));
  }
  const auto base = url.substr(0, url.find('/', url.find("//") + 2));

  long unacknowledged = 0;
  auto run = [&](const char* What, auto&& Request) {
    TTally tally;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::thread> players;
    for (int c = 0; c < clients; ++c) {
      players.emplace_back([&, c] {
        httplib::Client client(base);
        client.set_keep_alive(keepAlive);
        client.set_tcp_nodelay(true);  // as curl and browsers do: a body is not held back
        client.set_read_timeout(30);
        for (long n = 0; Clock::now() < end; ++n) {
          const auto start = Clock::now();
          if (Request(client, c, n, tally)) {
            tally.Add(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
          } else {
            ++tally.Failed;
          }
        }
      });
    }
    for (auto& p : players) p.join();
    Report(What, tally, seconds);
    unacknowledged += tally.Unacknowledged.load();
    return std::pair<long, long>(tally.Accepted.load(), tally.ReusedAccepted.load());
  };

  // Connections that wait: idle ones, and ones whose head comes a byte every half second.
  const std::string host = base.substr(base.find("//") + 2);
  const int port = std::stoi(host.substr(host.rfind(':') + 1));
  std::vector<int> waiting;
  for (int i = 0; i < idle; ++i) waiting.push_back(tw::test::ConnectLoopback(port));
  std::vector<int> trickling;
  for (int i = 0; i < slow; ++i) trickling.push_back(tw::test::ConnectLoopback(port));
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    for (std::size_t n = 0; !stop; ++n) {
      for (int s : trickling) {
        if (s >= 0)
          (void)!send(s, n == 0 ? "GET /health HTTP/1.1\r\n" : "X", n == 0 ? 22 : 1, MSG_NOSIGNAL);
      }
      for (int i = 0; i < 5 && !stop; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  if (idle + slow > 0)
    std::printf("waiting connections: %d idle, %d sending their head slowly\n", idle, slow);

  if (wanted("health")) {
    run("GET /health (ceiling)", [](httplib::Client& C, int, long, TTally&) {
      auto r = C.Get("/health");
      return r && r->status == 200;
    });
  }
  if (wanted("page")) {
    run("GET /", [](httplib::Client& C, int, long, TTally&) {
      auto r = C.Get("/", {{"Accept-Encoding", "gzip"}});
      return r && r->status == 200;
    });
  }
  if (wanted("best")) {
    run("GET /api/levels/N/best", [](httplib::Client& C, int Player, long N, TTally&) {
      auto r = C.Get("/api/levels/" + std::to_string((Player + N) % 21 + 1) + "/best");
      return r && r->status == 200;
    });
  }
  std::pair<long, long> shares{0, 0};
  if (wanted("share"))
    shares = run("full share (2 steps)", [&](httplib::Client& C, int Player, long N, TTally& T) {
      const int level = int((Player + N) % 21) + 1;
      const auto& path = paths[std::size_t(level - 1)];
      const std::string body =
          tw::VerdictRequestBody(tw::ZeroPad(level, 3), tw::ZeroPad(int(path.size()), 6),
                                 "player" + std::to_string(Player), "");
      auto verdict = C.Post("/share", body, "application/x-www-form-urlencoded");
      if (!verdict || verdict->status != 200) return false;
      const tw::TVerdict v = tw::EvaluateVerdict(verdict->body);
      if (!v.Accepted) return false;
      const std::string upload = v.UploadUrl.substr(v.UploadUrl.find("/upload/"));
      const httplib::MultipartFormDataItems items = {
          {"level", tw::ZeroPad(level, 3), "", ""},
          {"userfile", std::string(path.begin(), path.end()), "/tmp/x.wvr", "text/xml"}};
      auto done = C.Post(upload.c_str(), items);
      if (!done || done->status != 200) {
        // Judged and stored or not: a server killed after its commit never answers.
        if (!done || done->status >= 500) ++T.Unacknowledged;
        return false;
      }
      ++T.Accepted;
      if (N % 10 == 0) {  // the same address again: never accepted twice
        auto again = C.Post(upload.c_str(), items);
        ++((again && again->status == 200) ? T.ReusedAccepted : T.ReusedRefused);
      }
      return true;
    });
  stop = true;
  trickle.join();
  for (int s : waiting) close(s);
  for (int s : trickling) close(s);
  if (!wanted("share")) return 0;
  const auto [accepted, twice] = shares;
  std::printf("accepted uploads: %ld\n", accepted);
  if (twice > 0) return 1;
  if (!database.empty()) {
    const long stored = long(tw::server::OpenStore(database, 1)->CountResults());
    // Every acknowledged upload is stored, once; one whose answer was lost may be stored too.
    const bool ok = stored >= accepted && stored <= accepted + unacknowledged;
    std::printf("results stored: %ld (%s; %ld uploads unanswered)\n", stored,
                ok ? "every accepted upload, once" : "MISMATCH", unacknowledged);
    if (!ok) return 1;
  }
  return 0;
}
