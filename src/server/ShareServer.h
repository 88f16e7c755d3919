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

// The limits of one request. Its head and its body each have one deadline for the whole part
// (the options' HeadSeconds and BodySeconds), not a time-out that a trickle of bytes restarts.
inline constexpr std::size_t kMaxHeadBytes = 8 * 1024;
inline constexpr std::size_t kMaxHeaderFields = 64;
inline constexpr std::size_t kMaxTargetBytes = 2048;
inline constexpr int kWriteSeconds = 20;

// One route's answer to one request.
struct TRouted {
  TResponse Response;
  std::string Cause;  // why a 5xx happened, for the log
};

// The service's routes by method and target (path and query); 404 when none matches, 500
// with the cause when a route throws.
TRouted RouteRequest(const std::string& Method, const std::string& Target, const TRequest& Request,
                     const TRouteDeps& Deps);

// The HTTP server: event-driven (Boost.Beast on Asio), so that a waiting connection costs memory
// and no thread; Options.Threads threads run the I/O and the routes.
class TShareServer {
 public:
  TShareServer(const TServerOptions& Options, TServerDeps Deps);
  ~TShareServer();
  // Binds the address and port; the port it got (for port 0). Throws when it cannot.
  int Bind();
  // Serves until Stop; requests in flight are finished, waiting connections closed.
  void Run();
  // From any thread, before, during or after Run.
  void Stop();

  struct TImpl;

 private:
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace tw::server
