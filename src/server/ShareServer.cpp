#include "ShareServer.h"

#include <sys/random.h>
#include <zlib.h>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "Metrics.h"
#include "Page.h"
#include "Proxy.h"
#include "board/MapText.h"
#include "board/Types.h"
#include "sharing/PathProtocol.h"

namespace tw::server {
namespace {

constexpr const char* kTextures[] = {"wall", "cross", "box", "wvL", "wvU", "wvR", "wvD"};
constexpr std::size_t kMaxTextureBytes = 1 << 20;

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

bool AllOf(std::string_view S, std::size_t Min, std::size_t Max, int (*Is)(int)) {
  if (S.size() < Min || S.size() > Max) return false;
  for (unsigned char c : S) {
    if (!Is(c)) return false;
  }
  return true;
}
int IsLowerHex(int C) {
  return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'f');
}
int IsDigit(int C) {
  return C >= '0' && C <= '9';
}
int IsWord(int C) {
  return std::isalnum(C) || C == '_';
}

// The query's parameters, decoded; a name given twice keeps its first value.
std::map<std::string, std::string> QueryParams(std::string_view Query) {
  std::map<std::string, std::string> params;
  while (!Query.empty()) {
    const std::size_t amp = Query.find('&');
    const std::string_view pair = Query.substr(0, amp);
    Query.remove_prefix(amp == std::string_view::npos ? Query.size() : amp + 1);
    const std::size_t eq = pair.find('=');
    params.emplace(DecodeFormValue(pair.substr(0, eq)),
                   eq == std::string_view::npos ? "" : DecodeFormValue(pair.substr(eq + 1)));
  }
  return params;
}

}  // namespace

TRouted RouteRequest(const std::string& Method, const std::string& Target, const TRequest& Request,
                     const TRouteDeps& Deps) {
  const std::size_t q = Target.find('?');
  const std::string_view path = std::string_view(Target).substr(0, q);
  TRequest req = Request;
  if (q != std::string::npos) req.Params = QueryParams(std::string_view(Target).substr(q + 1));
  const bool get = Method == "GET" || Method == "HEAD", post = Method == "POST";
  TRouted r;
  try {
    auto after = [&](std::string_view Prefix,
                     std::string_view Suffix) -> std::optional<std::string_view> {
      if (path.size() < Prefix.size() + Suffix.size() || path.substr(0, Prefix.size()) != Prefix ||
          path.substr(path.size() - Suffix.size()) != Suffix) {
        return std::nullopt;
      }
      return path.substr(Prefix.size(), path.size() - Prefix.size() - Suffix.size());
    };
    if (post && path == "/share") {
      r.Response = Share(req, Deps);
    } else if (const auto token = after("/upload/", "");
               post && token && AllOf(*token, 32, 32, IsLowerHex)) {
      r.Response = Upload(req, std::string(*token), Deps);
    } else if (get && path == "/") {
      r.Response = Page(Deps);
    } else if (const auto level = after("/api/levels/", "/best");
               get && level && AllOf(*level, 1, 2, IsDigit)) {
      r.Response = Best(req, std::string(*level), Deps);
    } else if (const auto name = after("/texture/", ".bmp");
               get && name && AllOf(*name, 1, 64, IsWord)) {
      r.Response = Texture(std::string(*name), Deps);
    } else if (const TWebAsset* asset = get ? FindWebAsset(path) : nullptr) {
      r.Response = Asset(*asset);
    } else if (get && path == "/viewer.js") {
      r.Response = Script();
    } else if (get && path == "/style.css") {
      r.Response = Style();
    } else if (get && path == "/favicon.ico") {
      // Browsers ask for it on every page; there is none, and "none" may be cached.
      r.Response = {204, "text/plain", "", {{"Cache-Control", "max-age=86400"}}};
    } else if (get && path == "/health") {
      r.Response = Health();
    } else if (get && path == "/health/ready") {
      r.Response = Ready(Deps);
    } else {
      r.Response = TextResponse(404, "Not found.");
    }
  } catch (const EStoreError& e) {
    // The database is away: nothing was stored or used up, and saying so is true. The game
    // reads the share's answer as a verdict line.
    r.Response = path == "/share"
                     ? TResponse{503,
                                 "text/plain; charset=utf-8",
                                 FormatVerdictLine("The service cannot take shares just now; "
                                                   "please try again in a minute.",
                                                   false, "") +
                                     "\r\n",
                                 {}}
                     : TextResponse(503,
                                    "The service cannot store results just now; your upload "
                                    "address stays valid: please try again in a minute.");
    r.Response.Headers.emplace_back("Retry-After", "60");
    r.Cause = e.what();
  } catch (const std::exception& e) {
    r.Response = TextResponse(500, "The service could not answer; please try again later.");
    r.Cause = e.what();
  }
  if (r.Response.Status >= 500 && r.Cause.empty())
    r.Cause = "the route answered " + std::to_string(r.Response.Status);
  return r;
}

namespace {

// The store as the routes see it: every call timed and its failures counted.
class TMeasuredStore final : public IStore {
 public:
  TMeasuredStore(IStore& Store, TMetrics& Metrics) : FStore(Store), FMetrics(Metrics) {}
  void Migrate() override {
    Measure([&] { FStore.Migrate(); });
  }
  int SchemaVersion() override {
    return Measure([&] { return FStore.SchemaVersion(); });
  }
  void PutPending(const std::string& Token, const TPendingShare& Share, std::int64_t Now) override {
    Measure([&] { FStore.PutPending(Token, Share, Now); });
  }
  TTake TakePending(const std::string& Token, std::int64_t Now, TPendingShare& Share) override {
    return Measure([&] { return FStore.TakePending(Token, Now, Share); });
  }
  std::int64_t AddResult(const TResult& Result) override {
    return Measure([&] { return FStore.AddResult(Result); });
  }
  TTake TakePendingAndStore(const std::string& Token, std::int64_t Now, TPendingShare& Share,
                            const TDecide& Decide) override {
    return Measure([&] { return FStore.TakePendingAndStore(Token, Now, Share, Decide); });
  }
  std::vector<TResult> Best(int Level, int Limit) override {
    return Measure([&] { return FStore.Best(Level, Limit); });
  }
  std::int64_t CountResults() override {
    return Measure([&] { return FStore.CountResults(); });
  }

 private:
  template <class TWork>
  std::invoke_result_t<TWork&> Measure(TWork&& Work) {
    const auto start = std::chrono::steady_clock::now();
    bool failed = true;
    struct TTell {
      TMetrics& Metrics;
      std::chrono::steady_clock::time_point Start;
      const bool& Failed;
      ~TTell() {
        Metrics.Database(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count(),
            Failed);
      }
    } tell{FMetrics, start, failed};
    if constexpr (std::is_void_v<std::invoke_result_t<TWork&>>) {
      Work();
      failed = false;
    } else {
      auto result = Work();
      failed = false;
      return result;
    }
  }

  IStore& FStore;
  TMetrics& FMetrics;
};

// Bytes in gzip's format, or empty when zlib fails.
std::string Gzip(const std::string& Bytes) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return {};
  }
  std::string out(deflateBound(&z, uLong(Bytes.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Bytes.data()));
  z.avail_in = uInt(Bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return rc == Z_STREAM_END ? out : std::string();
}

// The page and the API's answers, kept until a result is stored here (or, for what servers
// beside this one store, for a second), each with its gzip form.
class TResponseCache {
 public:
  static constexpr std::int64_t kFreshMs = 1000;
  struct TEntry {
    TResponse Response;
    std::string Gzipped;
  };
  std::optional<TEntry> Find(const std::string& Target, std::int64_t NowMs) {
    const std::lock_guard lock(FMutex);
    const auto it = FEntries.find(Target);
    if (it == FEntries.end() || it->second.Generation != FGeneration ||
        NowMs - it->second.At >= kFreshMs || NowMs < it->second.At) {
      return std::nullopt;
    }
    return it->second.Entry;
  }
  TEntry Keep(const std::string& Target, TResponse Response, std::int64_t NowMs,
              std::uint64_t Generation) {
    TEntry entry{std::move(Response), {}};
    entry.Gzipped = Gzip(entry.Response.Body);
    const std::lock_guard lock(FMutex);
    if (Generation == FGeneration && FEntries.size() < 64) {
      FEntries[Target] = {entry, Generation, NowMs};
    }
    return entry;
  }
  std::uint64_t Generation() const {
    const std::lock_guard lock(FMutex);
    return FGeneration;
  }
  void Changed() {
    const std::lock_guard lock(FMutex);
    ++FGeneration;
    FEntries.clear();
  }

 private:
  struct TKept {
    TEntry Entry;
    std::uint64_t Generation = 0;
    std::int64_t At = 0;
  };
  mutable std::mutex FMutex;
  std::uint64_t FGeneration = 0;
  std::map<std::string, TKept> FEntries;
};

bool Cacheable(const std::string& Method, const std::string& Target) {
  return (Method == "GET" || Method == "HEAD") &&
         (Target == "/" || Target.rfind("/api/levels/", 0) == 0);
}

}  // namespace

namespace beast = boost::beast;
namespace http = beast::http;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {
class TSession;
}  // namespace

struct TShareServer::TImpl {
  TImpl(const TServerOptions& Options, TServerDeps Deps)
      : Options(Options), F(std::move(Deps)), Limiter(Options.RatePerMinute) {}

  TServerOptions Options;
  TServerDeps F;
  TRateLimiter Limiter;
  TMetrics Metrics;
  TMeasuredStore Store{F.Store, Metrics};
  TResponseCache Cache;
  asio::io_context Io;
  // The acceptor is used by its accept handler and by the stop, which run on any of the
  // threads: both go through this strand, never at once.
  asio::strand<asio::io_context::executor_type> AcceptStrand{asio::make_strand(Io)};
  tcp::acceptor Acceptor{AcceptStrand};
  std::atomic<bool> Stopping{false};

  std::mutex Mutex;  // guards what follows
  std::set<std::shared_ptr<TSession>> Sessions;
  std::unordered_map<std::string, int> PerAddress;

  TRouteDeps Deps(const std::string& PublicUrl) {
    return {Store,     F.Content, F.NowMs(),
            PublicUrl, NewToken,  [this](double Seconds) { Metrics.Judge(Seconds); }};
  }
  void Accept();
  void StopNow();
  void Log(const std::string& Address, const std::string& Method, const std::string& Target,
           int Status, std::chrono::steady_clock::time_point Start, const std::string& Cause);
};

namespace {

using TParser = http::request_parser<http::string_body>;

// One connection: its requests one after another, in the order they came (pipelined ones
// included), each read within its deadlines and answered in one write.
class TSession : public std::enable_shared_from_this<TSession> {
 public:
  TSession(TShareServer::TImpl& Server, tcp::socket Socket, std::string Address)
      : FServer(Server), FStream(std::move(Socket)), FAddress(std::move(Address)) {
    FServer.Metrics.Connections(+1);
    // Where the connection came in: the upload address when a request names no host.
    beast::error_code ignored;
    const auto local = FStream.socket().local_endpoint(ignored);
    FLocalAddress = local.address().to_string();
    FLocalPort = local.port();
  }
  ~TSession() {
    FServer.Metrics.Connections(-1);
    const std::lock_guard lock(FServer.Mutex);
    if (--FServer.PerAddress[FAddress] <= 0) FServer.PerAddress.erase(FAddress);
  }

  void Start() {
    asio::dispatch(FStream.get_executor(), [self = shared_from_this()] { self->ReadHead(); });
  }
  // From the stop: a connection that waits for a request is closed; one with a request in hand
  // finishes it and closes after the answer.
  void StopIfIdle() {
    asio::post(FStream.get_executor(), [self = shared_from_this()] {
      if (!self->FBusy) self->Close();
    });
  }

 private:
  void ReadHead() {
    if (FServer.Stopping) return Close();
    FBusy = false;
    FClient.clear();
    FMethod.clear();
    FTarget.clear();
    FParser.emplace();
    FParser->header_limit(std::uint32_t(kMaxHeadBytes));
    FParser->body_limit(kMaxRequestBody);
    FStream.expires_after(std::chrono::seconds(FServer.Options.HeadSeconds));
    http::async_read_header(
        FStream, FBuffer, *FParser,
        [self = shared_from_this()](beast::error_code Ec, std::size_t) { self->OnHead(Ec); });
  }

  void OnHead(beast::error_code Ec) {
    FStart = std::chrono::steady_clock::now();
    if (Ec) {
      if (Ec == http::error::body_limit) {  // a declared length above the limit
        return Refuse(413, "The request is too large.", "body too large");
      }
      if (Ec == http::error::header_limit)
        return Refuse(431, "The request's head is too large.", "head too large");
      // A client that left, waited too long or never finished its head gets no answer.
      if (Ec == http::error::end_of_stream || Ec == beast::error::timeout ||
          Ec == asio::error::operation_aborted || Ec == asio::error::connection_reset ||
          Ec == asio::error::eof) {
        return Close();
      }
      return Refuse(400, "The request could not be read.", "bad head: " + Ec.message());
    }
    FBusy = true;
    const auto& req = FParser->get();
    FMethod = std::string(req.method_string());
    FTarget = std::string(req.target());
    if (FTarget.size() > kMaxTargetBytes)
      return Refuse(414, "The address is too long.", "target too long");
    if (FTarget.empty() || FTarget[0] != '/')
      return Refuse(400, "The request could not be read.", "not a path");
    std::size_t fields = 0, lengths = 0;
    for (const auto& f : req) {
      ++fields;
      if (f.name() == http::field::content_length) {
        ++lengths;
        if (!AllOf(std::string_view(f.value().data(), f.value().size()), 1, 18, IsDigit))
          lengths = 99;  // a list, a sign, an exponent
      }
      // Only "chunked" is a transfer coding a request may have here (with no length).
      if (f.name() == http::field::transfer_encoding && !beast::iequals(f.value(), "chunked"))
        lengths = 99;
    }
    if (fields > kMaxHeaderFields)
      return Refuse(431, "The request has too many header lines.", "too many fields");
    if (lengths > 1) return Refuse(400, "The request could not be read.", "ambiguous length");
    // Behind a trusted proxy the client is the address it forwards; nobody else is believed.
    const auto& trusted = FServer.Options.TrustedProxies;
    FFromProxy = IsTrusted(FAddress, trusted);
    const auto forwarded = req["X-Forwarded-For"];
    FClient =
        ClientAddress(FAddress, std::string_view(forwarded.data(), forwarded.size()), trusted);
    const bool health = FTarget == "/health" || FTarget == "/health/ready" || FTarget == "/metrics";
    if (!health && !FServer.Limiter.Allow(FClient, FServer.F.NowMs())) {
      return Refuse(429, "Too many requests from your address; please wait a minute.", "",
                    {{"Retry-After", "60"}});
    }
    if (beast::iequals(req[http::field::expect], "100-continue") && req.version() == 11) {
      static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      FStream.expires_after(std::chrono::seconds(kWriteSeconds));
      return asio::async_write(FStream, asio::buffer(kContinue),
                               [self = shared_from_this()](beast::error_code E, std::size_t) {
                                 if (E) return self->Close();
                                 self->ReadBody();
                               });
    }
    ReadBody();
  }

  void ReadBody() {
    FStream.expires_after(std::chrono::seconds(FServer.Options.BodySeconds));
    http::async_read(
        FStream, FBuffer, *FParser,
        [self = shared_from_this()](beast::error_code Ec, std::size_t) { self->OnBody(Ec); });
  }

  void OnBody(beast::error_code Ec) {
    if (Ec == http::error::body_limit)
      return Refuse(413, "The request is too large.", "body too large");
    if (Ec == beast::error::timeout || Ec == http::error::partial_message ||
        Ec == asio::error::connection_reset || Ec == asio::error::eof) {
      FServer.Log(FClient, FMethod, FTarget, 408, FStart, "the body did not come: " + Ec.message());
      return Close();
    }
    if (Ec) return Refuse(400, "The request could not be read.", "bad body: " + Ec.message());
    auto& req = FParser->get();
    TRequest request;
    request.ContentType = std::string(req[http::field::content_type]);
    request.Body = std::move(req.body());
    const auto host = req[http::field::host];
    const auto proto = req["X-Forwarded-Proto"];
    const std::string base = PublicBase(
        FServer.Options.PublicUrl, std::string_view(host.data(), host.size()),
        std::string_view(proto.data(), proto.size()), FFromProxy, FLocalAddress, FLocalPort);
    const auto encodings = req[http::field::accept_encoding];
    const bool gzip =
        std::string_view(encodings.data(), encodings.size()).find("gzip") != std::string_view::npos;
    TRouted routed;
    if ((FMethod == "GET" || FMethod == "HEAD") && FTarget == "/metrics") {
      routed.Response = {200,
                         "text/plain; version=0.0.4; charset=utf-8",
                         RenderMetrics(FServer.Metrics.Snapshot()),
                         {}};
    } else if (Cacheable(FMethod, FTarget)) {
      const std::int64_t now = FServer.F.NowMs();
      auto entry = FServer.Cache.Find(FTarget, now);
      if (!entry) {
        const std::uint64_t generation = FServer.Cache.Generation();
        routed = RouteRequest(FMethod, FTarget, request, FServer.Deps(base));
        if (routed.Response.Status == 200) {
          entry = FServer.Cache.Keep(FTarget, std::move(routed.Response), now, generation);
        }
      }
      if (entry) {
        routed.Response = std::move(entry->Response);
        routed.Response.Headers.emplace_back("Vary", "Accept-Encoding");
        if (gzip && !entry->Gzipped.empty() &&
            entry->Gzipped.size() < routed.Response.Body.size()) {
          routed.Response.Body = std::move(entry->Gzipped);
          routed.Response.Headers.emplace_back("Content-Encoding", "gzip");
        }
      }
    } else {
      routed = RouteRequest(FMethod, FTarget, request, FServer.Deps(base));
      if (FMethod == "POST" && FTarget.rfind("/upload/", 0) == 0 && routed.Response.Status == 200) {
        FServer.Cache.Changed();  // a result was stored: the page and the API change
      }
      if (FMethod == "POST" && FTarget == "/share" && routed.Response.Status == 200) {
        FServer.Metrics.Share(EvaluateVerdict(routed.Response.Body).Accepted);
      }
    }
    const bool keep = req.keep_alive() && !FServer.Stopping;
    Send(std::move(routed.Response), keep, routed.Cause, req.method() == http::verb::head);
  }

  void Refuse(int Status, const std::string& Text, const std::string& Cause,
              std::vector<std::pair<std::string, std::string>> Headers = {}) {
    TResponse r = TextResponse(Status, Text);
    r.Headers = std::move(Headers);
    // What follows the head on this connection can no longer be told apart from a request.
    Send(std::move(r), false, Cause, false);
  }

  void Send(TResponse Response, bool Keep, const std::string& Cause, bool Head) {
    auto res = std::make_shared<http::response<http::string_body>>(
        http::status(unsigned(Response.Status)), 11);  // our version, whatever the client's
    res->set(http::field::content_type, Response.ContentType);
    for (const auto& [name, value] : Response.Headers) res->set(name, value);
    res->body() = std::move(Response.Body);
    res->prepare_payload();
    if (Response.Status == 204) res->erase(http::field::content_length);  // none is allowed
    if (Head) res->body().clear();  // the length of what GET would send, and no body
    res->keep_alive(Keep);
    FStream.expires_after(std::chrono::seconds(kWriteSeconds));
    const int status = Response.Status;
    http::async_write(
        FStream, *res,
        [self = shared_from_this(), res, Keep, status, Cause](beast::error_code Ec, std::size_t) {
          self->FServer.Metrics.Request(RouteLabel(self->FMethod, self->FTarget), status);
          self->FServer.Log(self->FClient.empty() ? self->FAddress : self->FClient,
                            self->FMethod.empty() ? "-" : self->FMethod,
                            self->FTarget.empty() ? "-" : self->FTarget, status, self->FStart,
                            Cause);
          if (Ec || !Keep) return self->Close();
          self->ReadHead();
        });
  }

  void Close() {
    beast::error_code ec;
    FStream.socket().shutdown(tcp::socket::shutdown_both, ec);
    FStream.close();
    const std::shared_ptr<TSession> self = shared_from_this();  // outlives the lock
    const std::lock_guard lock(FServer.Mutex);
    FServer.Sessions.erase(self);
  }

  TShareServer::TImpl& FServer;
  beast::tcp_stream FStream;
  std::string FAddress;
  std::string FLocalAddress;
  int FLocalPort = 0;
  beast::flat_buffer FBuffer;
  std::optional<TParser> FParser;
  bool FBusy = false;
  bool FFromProxy = false;
  std::string FMethod, FTarget, FClient;
  std::chrono::steady_clock::time_point FStart;
};

}  // namespace

void TShareServer::TImpl::Log(const std::string& Address, const std::string& Method,
                              const std::string& Target, int Status,
                              std::chrono::steady_clock::time_point Start,
                              const std::string& Cause) {
  if (!F.Log) return;
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
  char duration[32];
  std::snprintf(duration, sizeof duration, "%.1fms", ms);
  std::ostringstream line;
  line << LogTime(F.NowMs()) << ' ' << Address << ' ' << Printable(Method) << ' '
       << Printable(Target.substr(0, Target.find('?'))) << ' ' << Status << ' ' << duration;
  if (!Cause.empty()) line << " cause: " << Printable(Cause);
  F.Log(line.str());
}

void TShareServer::TImpl::Accept() {
  Acceptor.async_accept(asio::make_strand(Io), [this](beast::error_code Ec, tcp::socket Socket) {
    if (Ec == asio::error::operation_aborted || !Acceptor.is_open()) return;
    if (!Ec) {
      beast::error_code ignored;
      Socket.set_option(tcp::no_delay(true), ignored);  // an answer is one write: send it now
      const std::string address = Socket.remote_endpoint(ignored).address().to_string();
      std::shared_ptr<TSession> session;
      {
        const std::lock_guard lock(Mutex);
        int& open = PerAddress[address];
        // A trusted proxy carries many players' connections: it is not held to one's share.
        const bool proxy = IsTrusted(address, Options.TrustedProxies);
        if ((proxy || open < Options.ConnectionsPerAddress) && !Stopping) {
          ++open;
          session = std::make_shared<TSession>(*this, std::move(Socket), address);
          Sessions.insert(session);
        }
      }
      if (session) {
        session->Start();
      } else {
        if (F.Log) F.Log(LogTime(F.NowMs()) + " " + address + " - - refused: too many connections");
        Socket.close(ignored);
      }
    }
    Accept();
  });
}

void TShareServer::TImpl::StopNow() {
  Stopping = true;
  beast::error_code ignored;
  Acceptor.close(ignored);
  std::set<std::shared_ptr<TSession>> sessions;
  {
    const std::lock_guard lock(Mutex);
    sessions = Sessions;
  }
  for (const auto& s : sessions) s->StopIfIdle();
}

TShareServer::TShareServer(const TServerOptions& Options, TServerDeps Deps)
    : FImpl(std::make_unique<TImpl>(Options, std::move(Deps))) {}

TShareServer::~TShareServer() = default;

int TShareServer::Bind() {
  TImpl& s = *FImpl;
  tcp::resolver resolver(s.Io);
  beast::error_code ec;
  const auto found = resolver.resolve(s.Options.Bind, std::to_string(s.Options.Port),
                                      tcp::resolver::passive | tcp::resolver::numeric_service, ec);
  const std::string where = s.Options.Bind + ":" + std::to_string(s.Options.Port);
  if (ec || found.empty()) throw std::runtime_error("cannot listen on " + where);
  const tcp::endpoint endpoint = found.begin()->endpoint();
  s.Acceptor.open(endpoint.protocol(), ec);
  if (!ec) s.Acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) s.Acceptor.bind(endpoint, ec);
  if (!ec) s.Acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) throw std::runtime_error("cannot listen on " + where + ": " + ec.message());
  return s.Acceptor.local_endpoint().port();
}

void TShareServer::Run() {
  TImpl& s = *FImpl;
  if (!s.Acceptor.is_open()) return;
  asio::post(s.AcceptStrand, [&s] { s.Accept(); });
  std::vector<std::thread> more;
  for (int i = 1; i < s.Options.Threads; ++i) more.emplace_back([&s] { s.Io.run(); });
  s.Io.run();
  for (auto& t : more) t.join();
}

void TShareServer::Stop() {
  // Queued: a stop that comes before Run is carried out as soon as Run starts.
  asio::post(FImpl->AcceptStrand, [impl = FImpl.get()] { impl->StopNow(); });
}

}  // namespace tw::server
