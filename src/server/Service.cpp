/*
 * Admits requests by a per-minute count per client address, then answers them from one of three
 * places: the metrics, an in-memory copy of a recent result page or API answer, or the routes.
 * Requests that need the store are handed to a database pool with a deadline, and the rest are
 * routed on the caller's thread. Route is the one path into RouteRequest, through a store wrapper
 * that times every call. It keeps successful cacheable answers with their gzip form, and it
 * empties the cache when an upload is stored. TImpl owns all of this shared state, and Answered
 * and Note turn client text into printable log lines.
 */
#include "Service.h"

#include <sys/random.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>

#include "DbPool.h"
#include "Page.h"
#include "sharing/PathProtocol.h"

namespace tw::server {

// Fixed windows, not sliding: the window is NowMs / 60000, so NowMs 119999 falls in window 1 and
// 120000 in window 2. An address can therefore send a full allowance just before a boundary and
// another just after it.
bool TRateLimiter::Allow(const std::string& Address, std::int64_t NowMs) {
  std::lock_guard lock(FMutex);
  const std::int64_t window = NowMs / 60000;
  if (window != FWindow) {  // a new minute: every address starts again
    FWindow = window;
    FCounts.clear();
  }
  // The count is raised even when the answer is no, so refused requests keep counting until the
  // minute turns. With FPerMinute 120, the 120th request is the last allowed; with 0 or less,
  // every request is refused.
  return ++FCounts[Address] <= FPerMinute;
}

namespace {

// getrandom may return fewer bytes than asked or be interrupted by a signal, so it is looped until
// all 16 bytes are filled. Any other error throws, so no token is built from partly filled bytes.
// The token is 32 lowercase hex characters, high nibble first: byte 0xa7 becomes "a7".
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

// FormatUtc gives whole seconds, and the milliseconds are appended: Ms 1234 ends in ".234Z".
std::string LogTime(std::int64_t Ms) {
  char millis[8];
  std::snprintf(millis, sizeof millis, ".%03dZ", int(Ms % 1000));
  return FormatUtc(Ms, "%Y-%m-%dT%H:%M:%S") + millis;
}

// What a client sent, as logged: no control characters from it reach the log.
std::string Printable(const std::string& S) {
  std::string out;
  for (unsigned char c : S.substr(0, 200)) out += (c < 32 || c >= 127) ? '?' : char(c);
  return out;
}

// The store as the routes see it: every call timed and its failures counted.
class TMeasuredStore final : public IStore {
 public:
  // Holds only references: the wrapped store and the metrics must outlive this wrapper, and TImpl
  // declares F and Metrics before Store.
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
  TTake PeekPending(const std::string& Token, std::int64_t Now, TPendingShare& Share) override {
    return Measure([&] { return FStore.PeekPending(Token, Now, Share); });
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
  std::vector<TResult> BestOfMap(const std::string& MapId, int Limit) override {
    return Measure([&] { return FStore.BestOfMap(MapId, Limit); });
  }
  std::optional<std::string> MapText(const std::string& MapId) override {
    return Measure([&] { return FStore.MapText(MapId); });
  }
  std::vector<TMapPlays> MostPlayed(std::int64_t Since, int Limit) override {
    return Measure([&] { return FStore.MostPlayed(Since, Limit); });
  }
  std::int64_t CountResults() override {
    return Measure([&] { return FStore.CountResults(); });
  }

 private:
  // TTell's destructor reports the elapsed seconds whether Work returns or throws. failed starts
  // true and is cleared only after Work returns, so an exception is counted as a failure and then
  // propagates unchanged. The void branch exists because a void result cannot be held in a
  // variable.
  template <class TWork>
  std::invoke_result_t<TWork&> Measure(TWork&& Work) {
    const auto start = std::chrono::steady_clock::now();
    bool failed = true;
    struct TTell {
      TMetrics& Metrics;
      std::chrono::steady_clock::time_point Start;
      // A reference, so the destructor sees the value set after tell was built.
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
  // A window of 15 + 16 asks zlib for a gzip header and trailer instead of the zlib wrapper.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return {};
  }
  // Sized by deflateBound, so one deflate call with Z_FINISH has room for the whole stream; any
  // result but Z_STREAM_END gives an empty string.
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
  // Even with no upload here, an entry answers for at most one second, which bounds how long
  // results stored elsewhere stay unseen.
  static constexpr std::int64_t kFreshMs = 1000;
  static constexpr std::size_t kMaxEntries = 64;
  struct TEntry {
    TResponse Response;
    std::string Gzipped;
  };
  // Misses when the entry is from an older generation, is a second old or more, or was kept at a
  // later time than NowMs (a clock that went back). Kept at 5000, it hits at 5999 and misses at
  // 6000.
  std::optional<TEntry> Find(const std::string& Target, std::int64_t NowMs) {
    const std::lock_guard lock(FMutex);
    const auto it = FEntries.find(Target);
    if (it == FEntries.end() || it->second.Generation != FGeneration ||
        NowMs - it->second.At >= kFreshMs || NowMs < it->second.At) {
      return std::nullopt;
    }
    return it->second.Entry;
  }
  // Generation is the value read before routing. If Changed ran since, the answer may predate a
  // stored result: this client still gets it, but it is not kept. Gzip runs before the lock is
  // taken.
  TEntry Keep(const std::string& Target, TResponse Response, std::int64_t NowMs,
              std::uint64_t Generation) {
    TEntry entry{std::move(Response), {}};
    entry.Gzipped = Gzip(entry.Response.Body);
    const std::lock_guard lock(FMutex);
    if (Generation != FGeneration) return entry;
    // Answers past their second make room: the pages of many levels come and go.
    if (FEntries.size() >= kMaxEntries) {
      std::erase_if(FEntries, [&](const auto& E) {
        return NowMs - E.second.At >= kFreshMs || NowMs < E.second.At;
      });
    }
    if (FEntries.size() < kMaxEntries || FEntries.count(Target) > 0) {
      FEntries[Target] = {entry, Generation, NowMs};
    }
    return entry;
  }
  std::uint64_t Generation() const {
    const std::lock_guard lock(FMutex);
    return FGeneration;
  }
  // Raising the generation also voids any answer being routed now, which Keep then refuses.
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

// The whole target, query included, is the cache key, so each query has its own entry.
bool Cacheable(const std::string& Method, const std::string& Target) {
  return (Method == "GET" || Method == "HEAD") && ShowsResults(Target);
}

// A kept answer as this client takes it.
TRouted Served(TResponseCache::TEntry Entry, bool Gzip) {
  // Vary goes on both forms. The gzip body is used only when the client takes it, zlib succeeded,
  // and it is smaller: a 10-byte body whose gzip is 30 bytes goes out plain.
  TRouted r;
  r.Response = std::move(Entry.Response);
  r.Response.Headers.emplace_back("Vary", "Accept-Encoding");
  if (Gzip && !Entry.Gzipped.empty() && Entry.Gzipped.size() < r.Response.Body.size()) {
    r.Response.Body = std::move(Entry.Gzipped);
    r.Response.Headers.emplace_back("Content-Encoding", "gzip");
  }
  return r;
}

// Work waiting for the database, at most this many at once; more are told to come back.
constexpr std::size_t kMaxDatabaseQueue = 1024;

}  // namespace

struct TService::TImpl {
  // Members are built in declaration order, so Metrics exists before Store takes a reference to
  // it.
  TImpl(const TServerOptions& O, TServerDeps D)
      : Options(O),
        F(std::move(D)),
        Limiter(O.RatePerMinute),
        Store(F.Store, Metrics),
        Quota(kLevelsPerHour, kMapResultsPerHour),
        Pool(O.Threads, kMaxDatabaseQueue) {}
  const TServerOptions Options;
  TServerDeps F;
  TRateLimiter Limiter;
  TMetrics Metrics;
  TMeasuredStore Store;
  TResponseCache Cache;
  TShareQuota Quota;
  TDbPool Pool;  // last: its threads stop before what they use goes

  // Built for each request: the time is read once here, the client and upload base come from the
  // exchange, NewToken makes tokens, and judging times go to the metrics.
  TRouteDeps Deps(const TExchange& X) {
    return {Store,    F.Content, F.NowMs(),
            X.Base,   NewToken,  [this](double Seconds) {
              Metrics.Judge(Seconds); },
            X.Client, &Quota};
  }
  // The time for the log; a line is written even when the clock fails (it may be the fault
  // the line reports).
  std::string Stamp() {
    try {
      return LogTime(F.NowMs());
    } catch (const std::exception&) {
      return "-";
    }
  }
  // The route's answer, with what follows from it: a kept answer, a changed page, a count.
  TRouted Route(const TExchange& X) {
    // now and generation are read before routing, so an entry's age counts from before the store
    // was read, and a Changed during routing keeps this answer out of the cache. Answers other
    // than 200 are never kept.
    if (Cacheable(X.Method, X.Target)) {
      const std::int64_t now = F.NowMs();
      const std::uint64_t generation = Cache.Generation();
      TRouted routed = RouteRequest(X.Method, X.Target, X.Request, Deps(X));
      if (routed.Response.Status != 200) return routed;
      return Served(Cache.Keep(X.Target, std::move(routed.Response), now, generation), X.Gzip);
    }
    TRouted routed = RouteRequest(X.Method, X.Target, X.Request, Deps(X));
    // rfind at position 0 is a prefix test: any POST under /upload/ that returns 200 empties the
    // cache.
    if (X.Method == "POST" && X.Target.rfind("/upload/", 0) == 0 && routed.Response.Status == 200) {
      Cache.Changed();  // a result was stored: the page and the API change
    }
    if (X.Method == "POST" && X.Target == "/share" && routed.Response.Status == 200) {
      // The 200 body is read back as a verdict, to count accepted and refused shares.
      Metrics.Share(EvaluateVerdict(routed.Response.Body).Accepted);
    }
    return routed;
  }
};

TService::TService(const TServerOptions& Options, TServerDeps Deps)
    : FImpl(std::make_unique<TImpl>(Options, std::move(Deps))) {}

TService::~TService() = default;

TMetrics& TService::Metrics() {
  return FImpl->Metrics;
}

bool TService::Admit(const std::string& Client, const std::string& Target) {
  // Exact targets only: "/health?x" is counted against the limit. The health and metrics targets
  // never touch the counter.
  const bool health = Target == "/health" || Target == "/health/ready" || Target == "/metrics";
  return health || FImpl->Limiter.Allow(Client, FImpl->F.NowMs());
}

void TService::Answer(TExchange X, std::function<void(TRouted)> Done) {
  TImpl& s = *FImpl;
  const std::string path = X.Target.substr(0, X.Target.find('?'));
  // Answered on the calling thread from a snapshot; the exact target is compared, so "/metrics?x"
  // goes on to the routes.
  if ((X.Method == "GET" || X.Method == "HEAD") && X.Target == "/metrics") {
    return Done(
        {{200, "text/plain; version=0.0.4; charset=utf-8", RenderMetrics(s.Metrics.Snapshot()), {}},
         {}});
  }
  if (Cacheable(X.Method, X.Target)) {
    if (auto entry = s.Cache.Find(X.Target, s.F.NowMs())) return Done(Served(*entry, X.Gzip));
  }
  // Without the store, Route runs on this thread, so Done is called before Answer returns.
  if (!NeedsStore(X.Method, path)) return Done(s.Route(X));
  const int seconds = s.Options.DbSeconds;
  // X is moved into the task, while path and seconds are copied into the completion. When the pool
  // gives no result by the deadline, Done gets StoreUnavailable(path) and a cause for the log
  // line.
  s.Pool.Submit([&s, X = std::move(X)] { return s.Route(X); },
                std::chrono::steady_clock::now() + std::chrono::seconds(seconds),
                [path, seconds, Done = std::move(Done)](std::optional<TRouted> R) {
                  if (R) return Done(std::move(*R));
                  Done({StoreUnavailable(path),
                        "the database did not answer within " + std::to_string(seconds) + " s"});
                });
}

void TService::Answered(const std::string& Client, const std::string& Method,
                        const std::string& Target, int Status,
                        std::chrono::steady_clock::time_point Start, const std::string& Cause) {
  // Counted even when no log is set. The line holds the path without its query, the status, and
  // the time since Start, such as "12.3ms".
  FImpl->Metrics.Request(RouteLabel(Method, Target), Status);
  if (!FImpl->F.Log) return;
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
  char duration[32];
  std::snprintf(duration, sizeof duration, "%.1fms", ms);
  std::ostringstream line;
  line << FImpl->Stamp() << ' ' << Client << ' ' << Printable(Method) << ' '
       << Printable(Target.substr(0, Target.find('?'))) << ' ' << Status << ' ' << duration;
  if (!Cause.empty()) line << " cause: " << Printable(Cause);
  FImpl->F.Log(line.str());
}

void TService::Note(const std::string& Text) {
  // Text goes through Printable, so a line of its own is cut to 200 bytes.
  if (FImpl->F.Log) FImpl->F.Log(FImpl->Stamp() + " " + Printable(Text));
}

}  // namespace tw::server
