#include "ShareServer.h"

#include <httplib.h>
#include <sys/random.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

#include "Page.h"
#include "board/MapText.h"
#include "board/Types.h"

namespace tw::server {
namespace {

constexpr const char* kTextures[] = {"wall", "cross", "box", "wvL", "wvU", "wvR", "wvD"};
constexpr std::size_t kMaxTextureBytes = 1 << 20;

// Where a multipart request's content type is kept while the library reads its body as bytes.
constexpr const char* kMultipartType = "X-Tollywinder-Multipart-Type";

std::string ReadSmallFile(const std::string& Path, std::size_t Max) {
  std::ifstream in(Path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + Path);
  std::string bytes;
  bytes.resize(Max + 1);
  in.read(bytes.data(), std::streamsize(bytes.size()));
  bytes.resize(std::size_t(in.gcount()));
  if (bytes.size() > Max) throw std::runtime_error(Path + " is too large");
  return bytes;
}

void SetText(httplib::Response& Res, int Status, const std::string& Text) {
  Res.status = Status;
  Res.set_content(Text + "\n", "text/plain; charset=utf-8");
}

TRequest RequestOf(const httplib::Request& Req) {
  TRequest r;
  r.ContentType = Req.get_header_value("Content-Type");
  r.Body = Req.body;
  if (Req.has_header(kMultipartType)) r.ContentType = Req.get_header_value(kMultipartType);
  for (const auto& [name, value] : Req.params) r.Params.emplace(name, value);
  return r;
}

void Answer(const TResponse& From, httplib::Response& Res) {
  Res.status = From.Status;
  for (const auto& [name, value] : From.Headers) Res.set_header(name, value);
  Res.set_content(From.Body, From.ContentType);
}

std::string LogTime(std::int64_t Ms) {
  char millis[8];
  std::snprintf(millis, sizeof millis, ".%03dZ", int(Ms % 1000));
  return FormatUtc(Ms, "%Y-%m-%dT%H:%M:%S") + millis;
}

// A request line's path as logged: no control characters from the client reach the log.
std::string Printable(const std::string& S) {
  std::string out;
  for (unsigned char c : S.substr(0, 200)) out += (c < 32 || c >= 127) ? '?' : char(c);
  return out;
}

thread_local std::chrono::steady_clock::time_point tRequestStart;

}  // namespace

bool TRateLimiter::Allow(const std::string& Address, std::int64_t NowMs) {
  std::lock_guard lock(FMutex);
  const std::int64_t window = NowMs / 60000;
  if (window != FWindow) {  // a new minute: every address starts again
    FWindow = window;
    FCounts.clear();
  }
  return ++FCounts[Address] <= FPerMinute;
}

TContent LoadContent(const std::string& MapsDir) {
  TContent c;
  for (int level = 1; level <= kLevelCount; ++level) {
    const std::string text =
        ReadSmallFile(MapsDir + "/" + ZeroPad(level, 2) + ".map", kMaxMapBytes);
    // The viewer gets the map as the rules read it, in the plain form.
    c.Maps[std::size_t(level)] = FormatMap(ParseMap(text));
  }
  for (const char* name : kTextures) {
    c.Textures[name] = ReadSmallFile(MapsDir + "/../texture/" + name + ".bmp", kMaxTextureBytes);
  }
  return c;
}

TShareServer::TShareServer(const TServerOptions& Options, TServerDeps Deps)
    : FOptions(Options),
      F(std::move(Deps)),
      FLimiter(Options.RatePerMinute),
      FServer(std::make_unique<httplib::Server>()) {
  const int threads = Options.Threads;
  FServer->new_task_queue = [threads] { return new httplib::ThreadPool(std::size_t(threads)); };
  FServer->set_payload_max_length(kMaxRequestBody);
  FServer->set_read_timeout(10);
  FServer->set_write_timeout(10);
  FServer->set_keep_alive_max_count(100);
  Routes();
}

TShareServer::~TShareServer() = default;

int TShareServer::Bind() {
  // The library listens with a queue of five connections: under load, players' connections
  // would be dropped and retried a second later. The socket is kept to give it a longer queue.
  int listening = -1;
  FServer->set_socket_options([&listening](int Socket) {
    httplib::default_socket_options(Socket);
    listening = Socket;
  });
  int port = FOptions.Port;
  if (port == 0) {
    port = FServer->bind_to_any_port(FOptions.Bind);
    if (port < 0) throw std::runtime_error("cannot listen on " + FOptions.Bind);
  } else if (!FServer->bind_to_port(FOptions.Bind, port)) {
    throw std::runtime_error("cannot listen on " + FOptions.Bind + ":" + std::to_string(port));
  }
  if (listening >= 0) ::listen(listening, SOMAXCONN);
  if (FOptions.PublicUrl.empty()) {
    FOptions.PublicUrl = "http://" + FOptions.Bind + ":" + std::to_string(port);
  }
  return port;
}

void TShareServer::Run() {
  FRunning = true;
  if (!FStopAsked) FServer->listen_after_bind();
  FRunning = false;
}

void TShareServer::Stop() {
  // A stop that comes while Run is starting waits until the server listens, or it would be lost.
  FStopAsked = true;
  while (FRunning && !FServer->is_running()) std::this_thread::yield();
  FServer->stop();
}

namespace {

std::string NewToken() {
  unsigned char bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("no random numbers from the system");
    }
    got += std::size_t(n);
  }
  static const char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  return token;
}

}  // namespace

TRouteDeps TShareServer::Deps() const {
  return {F.Store, F.Content, F.NowMs(), FOptions.PublicUrl, NewToken};
}

void TShareServer::Routes() {
  httplib::Server& s = *FServer;

  s.set_pre_routing_handler([this](const httplib::Request& Req, httplib::Response& Res) {
    tRequestStart = std::chrono::steady_clock::now();
    // The library's own reading of a multipart body refuses what the standard allows (no line
    // end after the closing delimiter, as Node.js 18 sends it); the route reads it instead. The
    // request is the server's own object, handed over as const.
    if (Req.is_multipart_form_data()) {
      auto& req = const_cast<httplib::Request&>(Req);
      const std::string type = req.get_header_value("Content-Type");
      req.headers.erase("Content-Type");
      req.headers.emplace(kMultipartType, type);
    }
    if (FLimiter.Allow(Req.remote_addr, F.NowMs()))
      return httplib::Server::HandlerResponse::Unhandled;
    Res.set_header("Retry-After", "60");
    SetText(Res, 429, "Too many requests from your address; please wait a minute.");
    return httplib::Server::HandlerResponse::Handled;
  });

  s.set_error_handler([](const httplib::Request&, httplib::Response& Res) {
    if (!Res.body.empty()) return;
    switch (Res.status) {
      case 400:
        SetText(Res, 400, "The request could not be read.");
        break;
      case 404:
        SetText(Res, 404, "Not found.");
        break;
      case 413:
        SetText(Res, 413, "The request is too large.");
        break;
      default:
        SetText(Res, Res.status, "The request failed.");
        break;
    }
  });

  s.set_exception_handler([](const httplib::Request&, httplib::Response& Res, std::exception_ptr) {
    SetText(Res, 500, "The service could not answer; please try again later.");
  });

  s.set_logger([this](const httplib::Request& Req, const httplib::Response& Res) {
    if (!F.Log) return;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tRequestStart)
            .count();
    char duration[32];
    std::snprintf(duration, sizeof duration, "%.1fms", ms);
    std::ostringstream line;
    line << LogTime(F.NowMs()) << ' ' << Req.remote_addr << ' ' << Printable(Req.method) << ' '
         << Printable(Req.path) << ' ' << Res.status << ' ' << duration;
    F.Log(line.str());
  });

  s.Post("/share", [this](const httplib::Request& Req, httplib::Response& Res) {
    Answer(Share(RequestOf(Req), Deps()), Res);
  });
  s.Post(R"(/upload/([0-9a-f]{32}))", [this](const httplib::Request& Req, httplib::Response& Res) {
    Answer(Upload(RequestOf(Req), Req.matches[1], Deps()), Res);
  });
  s.Get("/",
        [this](const httplib::Request&, httplib::Response& Res) { Answer(Page(Deps()), Res); });
  s.Get(R"(/api/levels/(\d{1,2})/best)",
        [this](const httplib::Request& Req, httplib::Response& Res) {
          Answer(Best(RequestOf(Req), Req.matches[1], Deps()), Res);
        });
  s.Get(R"(/texture/(\w+)\.bmp)", [this](const httplib::Request& Req, httplib::Response& Res) {
    Answer(Texture(Req.matches[1], Deps()), Res);
  });
  s.Get("/viewer.js",
        [](const httplib::Request&, httplib::Response& Res) { Answer(Script(), Res); });
  s.Get("/style.css",
        [](const httplib::Request&, httplib::Response& Res) { Answer(Style(), Res); });
  s.Get("/health", [](const httplib::Request&, httplib::Response& Res) { Answer(Health(), Res); });
}

}  // namespace tw::server
