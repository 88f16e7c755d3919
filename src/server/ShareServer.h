// The path-sharing service over HTTP: the connections, their bytes and their deadlines. What a
// request is answered with is the service layer's (Service.h) and the routes' (Routes.h).
#pragma once

#include <memory>

#include "Content.h"
#include "Routes.h"
#include "ServerOptions.h"
#include "Service.h"
#include "Store.h"

namespace tw::server {

// The limits of one request. Its head and its body each have one deadline for the whole part
// (the options' HeadSeconds and BodySeconds), not a time-out that a trickle of bytes restarts.
inline constexpr std::size_t kMaxRequestBody = 256 * 1024;
inline constexpr std::size_t kMaxHeadBytes = 8 * 1024;
inline constexpr std::size_t kMaxHeaderFields = 64;
inline constexpr std::size_t kMaxTargetBytes = 2048;
// A chunked body's framing (chunk sizes, extensions, the trailer) in all, over its content.
inline constexpr std::size_t kMaxFramingBytes = kMaxHeadBytes;
// What a connection holds unread at most: a chunk's head line, or the trailer, must fit.
inline constexpr std::size_t kMaxBufferedBytes = 2 * kMaxHeadBytes;
inline constexpr int kWriteSeconds = 20;

// The HTTP server: event-driven (Boost.Beast on Asio), so that a waiting connection costs memory
// and no thread; Options.Threads threads carry the bytes, as many more call the database.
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
