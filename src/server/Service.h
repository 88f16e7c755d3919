// Between the connections and the routes: what a request may do (rate limits), what it is
// answered from (the kept page and API answers, the metrics, the routes), and where the
// database is called (a pool of its own, with a deadline for every call).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Metrics.h"
#include "Routes.h"
#include "ServerOptions.h"
#include "Store.h"

namespace tw::server {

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

struct TServerDeps {
  IStore& Store;
  const TContent& Content;
  std::function<std::int64_t()> NowMs;          // the clock
  std::function<void(const std::string&)> Log;  // one line per request, from any thread
};

// One request as its connection read it.
struct TExchange {
  std::string Method;
  std::string Target;  // the path and query
  std::string Base;    // where the upload addresses handed out start
  std::string Client;  // the address it came from
  bool Gzip = false;   // the client takes gzip
  TRequest Request;
};

class TService {
 public:
  TService(const TServerOptions& Options, TServerDeps Deps);
  ~TService();
  TService(const TService&) = delete;
  TService& operator=(const TService&) = delete;

  // Whether Client may make a request of Target now; health checks and metrics always may.
  bool Admit(const std::string& Client, const std::string& Target);
  // The answer: given to Done before this returns when no database is needed (a health check,
  // the metrics, an answer kept, a file); else from the database's threads, and never later
  // than the database deadline (then a 503 with Retry-After).
  void Answer(TExchange Exchange, std::function<void(TRouted)> Done);
  // Once an answer went out: counted, and logged on one line.
  void Answered(const std::string& Client, const std::string& Method, const std::string& Target,
                int Status, std::chrono::steady_clock::time_point Start, const std::string& Cause);
  // A line of its own in the log (a refused connection, a fault), after the time.
  void Note(const std::string& Text);
  TMetrics& Metrics();

  struct TImpl;

 private:
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace tw::server
