// The path-sharing service over HTTP: the game's two steps, the page of best results, the JSON
// of a level's best, the textures the page draws with.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Routes.h"
#include "ServerOptions.h"
#include "ShareRules.h"
#include "Store.h"

namespace httplib {
class Server;
}

namespace tw::server {

inline constexpr std::size_t kMaxRequestBody = 256 * 1024;

// Requests per address in the current minute.
class TRateLimiter {
 public:
  explicit TRateLimiter(int PerMinute) : FPerMinute(PerMinute) {}
  bool Allow(const std::string& Address, std::int64_t NowMs);

 private:
  int FPerMinute;
  std::mutex FMutex;
  std::int64_t FWindow = -1;
  std::unordered_map<std::string, int> FCounts;
};

// Reads MapsDir/01.map … 21.map and MapsDir/../texture/*.bmp; throws with the missing file.
TContent LoadContent(const std::string& MapsDir);

struct TServerDeps {
  IStore& Store;
  const TContent& Content;
  std::function<std::int64_t()> NowMs;          // the clock
  std::function<void(const std::string&)> Log;  // one line per request, from any thread
};

class TShareServer {
 public:
  TShareServer(const TServerOptions& Options, TServerDeps Deps);
  ~TShareServer();
  // Binds the address and port; the port it got (for port 0). Throws when it cannot.
  int Bind();
  // Serves until Stop; requests in flight are finished.
  void Run();
  void Stop();

 private:
  void Routes();
  // The routes' view of this request: the store, the content, the clock and the upload address.
  TRouteDeps Deps() const;

  TServerOptions FOptions;
  TServerDeps F;
  TRateLimiter FLimiter;
  std::unique_ptr<httplib::Server> FServer;
  std::atomic<bool> FRunning{false};
  std::atomic<bool> FStopAsked{false};
};

}  // namespace tw::server
