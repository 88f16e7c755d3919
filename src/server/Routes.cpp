/*
 * Turns a method, a target and a request into a response. RouteRequest splits off the query into
 * parameters and checks each path piece's shape before matching a handler. It turns a store
 * failure into a 503 and any other exception into a 500, and records a cause for every 5xx. Share
 * checks the game's form and stores a pending share under a fresh token, answering with a verdict
 * line that carries the upload address. Upload redeems that token by replaying the recording
 * against the level before the result is committed. The page and API handlers read best results
 * from the store and render HTML or JSON; the rest serve fixed content with cache headers.
 */
#include "Routes.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>

#include "Multipart.h"
#include "Page.h"
#include "board/Types.h"
#include "collection/Collection.h"
#include "sharing/PathProtocol.h"

namespace tw::server {
namespace {

// Results per level on the front page; a map page shows twice as many.
constexpr int kPageResults = 5;
// Upper bound of the API's limit parameter, checked in Limit.
constexpr int kMaxApiResults = 100;

// The verdict line of the first step, as the game reads it.
TResponse Verdict(const std::string& Status, bool Accepted, const std::string& UploadUrl) {
  // Always HTTP 200: whether the share was accepted travels in the CRLF-ended line itself, not in
  // the status.
  return {200,
          "text/plain; charset=utf-8",
          FormatVerdictLine(Status, Accepted, UploadUrl) + "\r\n",
          {}};
}

// Case-sensitive prefix match that must end at the string's end, a ';' or a blank, so
// "application/x-www-form-urlencoded; charset=utf-8" matches while
// "application/x-www-form-urlencodedX" does not.
bool HasContentType(const TRequest& Req, const std::string& Type) {
  const std::string& t = Req.ContentType;
  return t.size() >= Type.size() && t.compare(0, Type.size(), Type) == 0 &&
         (t.size() == Type.size() || t[Type.size()] == ';' || t[Type.size()] == ' ');
}

// Only 1 to MaxDigits ASCII digits pass, so a later std::stoi can neither throw nor overflow; with
// MaxDigits 3 the largest value is 999.
bool IsDecimal(const std::string& S, std::size_t MaxDigits) {
  return !S.empty() && S.size() <= MaxDigits &&
         S.find_first_not_of("0123456789") == std::string::npos;
}

// Bounds the length on both sides, then tests each byte; reading bytes as unsigned char keeps
// values above 127 valid for std::isalnum.
bool AllOf(std::string_view S, std::size_t Min, std::size_t Max, int (*Is)(int)) {
  if (S.size() < Min || S.size() > Max) return false;
  for (unsigned char c : S) {
    if (!Is(c)) return false;
  }
  return true;
}
// Uppercase hex is refused, so an upload token must be written in lowercase.
int IsLowerHex(int C) {
  return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'f');
}
int IsDigit(int C) {
  return C >= '0' && C <= '9';
}
// std::isalnum follows the C locale in force.
int IsWord(int C) {
  return std::isalnum(C) || C == '_';
}

// The query's parameters, decoded; a name given twice keeps its first value.
std::map<std::string, std::string> QueryParams(std::string_view Query) {
  // std::map::emplace leaves an existing key untouched, so "limit=5&limit=7" keeps 5; a piece
  // without '=' gets an empty value, and "a&&b" also yields an empty name.
  std::map<std::string, std::string> params;
  while (!Query.empty()) {
    const std::size_t amp = Query.find('&');
    const std::string_view pair = Query.substr(0, amp);
    // Without another '&' the whole rest is dropped, which ends the loop.
    Query.remove_prefix(amp == std::string_view::npos ? Query.size() : amp + 1);
    const std::size_t eq = pair.find('=');
    params.emplace(DecodeFormValue(pair.substr(0, eq)),
                   eq == std::string_view::npos ? "" : DecodeFormValue(pair.substr(eq + 1)));
  }
  return params;
}

}  // namespace

// Appends a newline to the text.
TResponse TextResponse(int Status, const std::string& Text) {
  return {Status, "text/plain; charset=utf-8", Text + "\n", {}};
}

// The content type (415) and the size (413) are checked before the body is parsed, so an oversized
// body is never read. Faults in the form itself are reported as a refusing verdict with status
// 200.
TResponse Share(const TRequest& Req, const TRouteDeps& Deps) {
  if (!HasContentType(Req, "application/x-www-form-urlencoded")) {
    return TextResponse(415, "Send the share as application/x-www-form-urlencoded.");
  }
  if (Req.Body.size() > kMaxShareBody) return TextResponse(413, "The share form is too large.");
  std::string why;
  const auto form = ParseShareForm(Req.Body, &why);
  if (!form) return Verdict("Your share could not be read: " + why + ".", false, "");
  const auto claim = CheckShare(*form, &why);
  if (!claim) return Verdict(why, false, "");
  std::string thanks = "Thank you for sharing level " + form->Level + "!";
  // A non-empty Map means the share is for a level not the game's; only then is the quota
  // consulted.
  if (!claim->Map.empty()) {
    const std::string id = MapIdOfText(claim->Map);
    if (Deps.Quota) {
      // The level counts as new when the store has no text under its id yet.
      const bool fresh = !Deps.Store.MapText(id);
      if (std::string no = Deps.Quota->Refusal(Deps.Client, fresh, Deps.NowMs); !no.empty()) {
        return Verdict(no, false, "");
      }
    }
    thanks = "Thank you for sharing this level! Its page: " + Deps.PublicUrl + "/maps/" + id;
  }
  // The pending share expires kUploadLifetimeMs (ten minutes) after now. The token becomes the
  // last segment of the upload address, and RouteRequest accepts only 32 lowercase hex characters
  // there, so NewToken must produce that shape for the address to be redeemable.
  const std::string token = Deps.NewToken();
  Deps.Store.PutPending(token,
                        {claim->Level, claim->Moves, claim->Nick, claim->Email,
                         Deps.NowMs + kUploadLifetimeMs, claim->Map},
                        Deps.NowMs);
  return Verdict(thanks, true, Deps.PublicUrl + "/upload/" + token);
}

TResponse Upload(const TRequest& Req, const std::string& Token, const TRouteDeps& Deps) {
  const std::optional<std::string> boundary = MultipartBoundary(Req.ContentType);
  if (!boundary) return TextResponse(415, "Send the recording as multipart/form-data.");
  std::string why;
  const auto parts = ParseMultipart(Req.Body, *boundary, &why);
  if (!parts) return TextResponse(400, "The upload could not be read: " + why + ".");
  // Finds the first part with the given name. The pointer points into parts and stays valid only
  // while parts lives.
  auto field = [&](const char* Name) {
    const auto it = std::find_if(parts->begin(), parts->end(),
                                 [&](const TFormPart& P) { return P.Name == Name; });
    return it == parts->end() ? nullptr : &it->Content;
  };
  const std::string* file = field("userfile");
  const std::string* level = field("level");
  if (!file || !level) return TextResponse(400, "The upload needs the fields level and userfile.");
  const std::string& recording = *file;
  if (recording.size() > kMaxRecording) {
    return TextResponse(413, "The recording is larger than 64 KiB.");
  }
  // The replay runs before the transaction, on what the promise holds (a promise never changes
  // once made), so that no database lock waits for it. Taking the address and storing the
  // result then commit together: a store that fails leaves the address usable, so "try again"
  // is true.
  auto judge = [&](const TPendingShare& S, TJudgement& J) -> std::optional<TResponse> {
    // The form's level must equal ZeroPad(S.Level, 3) exactly, as text.
    if (*level != ZeroPad(S.Level, 3)) {
      return TextResponse(400, "The level of the upload is not the level shared.");
    }
    const std::vector<std::uint8_t> bytes(recording.begin(), recording.end());
    const auto start = std::chrono::steady_clock::now();
    // A game level replays on the map loaded at start; a shared map replays on a board built from
    // the text stored with the promise.
    J = S.Map.empty() ? JudgeUpload(Deps.Content.Maps[std::size_t(S.Level)], bytes, S.Moves)
                      : JudgeUpload(MapBoard(S.Map), bytes, S.Moves);
    // Reports the replay's wall time in seconds, measured on the steady clock.
    if (Deps.Judged) {
      Deps.Judged(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (!J.Accepted) return TextResponse(422, J.Reason);
    return std::nullopt;
  };
  // A level new to the service counts against the uploader's hour as well as the result.
  auto bounded = [&](const TPendingShare& S, bool Fresh) -> std::optional<TResponse> {
    // Only shares of a non-game map can be refused here, and only when a quota is configured; a
    // refusal answers 429.
    if (S.Map.empty() || !Deps.Quota) return std::nullopt;
    std::string no = Deps.Quota->Refusal(Deps.Client, Fresh, Deps.NowMs);
    if (no.empty()) return std::nullopt;
    return TextResponse(429, no);
  };
  TPendingShare seen;
  TJudgement j;
  std::optional<TResponse> refusal;
  bool fresh = false;
  // The peek lets the bound and the replay run outside the transaction. When it does not find the
  // promise, seen stays default-constructed, so the check inside the callback below redoes both.
  if (Deps.Store.PeekPending(Token, Deps.NowMs, seen) == TTake::Taken) {
    fresh = !seen.Map.empty() && !Deps.Store.MapText(MapIdOfText(seen.Map));
    refusal = bounded(seen, fresh);
    if (!refusal) refusal = judge(seen, j);
  }
  TPendingShare share;
  // The callback sees the promise as taken inside the transaction. Returning nullopt stores
  // nothing; a TResult is stored together with the taking.
  const TTake take = Deps.Store.TakePendingAndStore(
      Token, Deps.NowMs, share, [&](const TPendingShare& S) -> std::optional<TResult> {
        if (!(S == seen)) {  // not the promise judged: judged now
          // Inside the transaction, any shared map counts as fresh without asking the store.
          refusal = bounded(S, fresh = !S.Map.empty());
          if (!refusal) refusal = judge(S, j);
        }
        if (refusal) return std::nullopt;
        return TResult{0,
                       S.Level,
                       j.Moves,
                       j.Pushes,
                       S.Nick,
                       S.Email,
                       Deps.NowMs,
                       std::vector<std::uint8_t>(recording.begin(), recording.end()),
                       S.Map.empty() ? std::string() : MapIdOfText(S.Map),
                       S.Map};
      });
  // Unknown and Expired answer before any refusal, since the callback and its refusal only matter
  // once the promise was taken.
  switch (take) {
    case TTake::Unknown:
      return TextResponse(404, "This upload address is unknown or was used already.");
    case TTake::Expired:
      return TextResponse(410, "This upload address has expired; please share again.");
    case TTake::Taken:
      break;
  }
  if (refusal) return *refusal;
  // Moves are zero-padded to six digits; pushes are written plainly.
  const std::string moves =
      " in " + ZeroPad(j.Moves, 6) + " moves and " + std::to_string(j.Pushes) + " pushes.";
  if (share.Map.empty())
    return TextResponse(200, "Accepted: level " + ZeroPad(share.Level, 3) + moves);
  // The quota is charged only after a committed result for a shared map, with the freshness found
  // on whichever path judged it.
  if (Deps.Quota) Deps.Quota->Added(Deps.Client, fresh, Deps.NowMs);
  return TextResponse(200, "Accepted: level " + MapIdOfText(share.Map) + moves);
}

namespace {

// no-cache makes caches revalidate before reusing the page.
TResponse Html(std::string Body) {
  // Everything the page uses comes from here; the engine is compiled, not evaluated.
  return {200,
          "text/html; charset=utf-8",
          std::move(Body),
          {{"Cache-Control", "no-cache"},
           {"Content-Security-Policy",
            "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; "
            "img-src 'self'; connect-src 'self'; base-uri 'none'; form-action 'self'; "
            "frame-ancestors 'none'"},
           {"X-Content-Type-Options", "nosniff"}}};
}

// A level not the game's is known once a path for it is stored.
constexpr const char* kNoMapYet = "No path has been shared for this level yet.";

// The limit parameter of the API: 10 when it is left out; nothing when it is not 1 to 100.
std::optional<int> Limit(const TRequest& Req) {
  // Defaults to 10. A value that is not 1 to 3 digits gives nullopt, as do 0 and anything over
  // 100, so "050" gives 50 while "0", "101" and "abc" give nothing.
  int limit = 10;
  if (const auto l = Req.Params.find("limit"); l != Req.Params.end()) {
    if (!IsDecimal(l->second, 3) || (limit = std::stoi(l->second)) < 1 || limit > kMaxApiResults) {
      return std::nullopt;
    }
  }
  return limit;
}

}  // namespace

// Each level from 1 to kLevelCount, with its map and its best results. The popular list counts
// results since seven days before now, up to kPopularLevels.
TResponse Page(const TRouteDeps& Deps) {
  std::vector<TLevelView> levels;
  for (int level = 1; level <= kLevelCount; ++level) {
    levels.push_back(
        {level, Deps.Content.Maps[std::size_t(level)], Deps.Store.Best(level, kPageResults)});
  }
  return Html(RenderIndexPage(
      levels, Deps.Store.MostPlayed(Deps.NowMs - kPopularWindowMs, kPopularLevels)));
}

// Answers 404 when no map text is stored under the id.
TResponse MapPage(const std::string& MapId, const TRouteDeps& Deps) {
  const std::optional<std::string> map = Deps.Store.MapText(MapId);
  if (!map) return TextResponse(404, kNoMapYet);
  return Html(RenderMapPage(MapId, *map, Deps.Store.BestOfMap(MapId, kPageResults * 2)));
}

TResponse Best(const TRequest& Req, const std::string& LevelText, const TRouteDeps& Deps) {
  // Text that is not decimal, or is longer than two digits, becomes 0 and so falls into the 404
  // below.
  const int level = IsDecimal(LevelText, 2) ? std::stoi(LevelText) : 0;
  if (level < 1 || level > kLevelCount) {
    return TextResponse(404, "There are levels 1 to " + std::to_string(kLevelCount) + ".");
  }
  const std::optional<int> limit = Limit(Req);
  if (!limit) return TextResponse(400, "limit must be 1 to 100.");
  return {200,
          "application/json; charset=utf-8",
          RenderBestJson(level, Deps.Store.Best(level, *limit)),
          {}};
}

// The limit is checked first, so a bad limit answers 400 without querying the store.
TResponse BestOfMap(const TRequest& Req, const std::string& MapId, const TRouteDeps& Deps) {
  const std::optional<int> limit = Limit(Req);
  if (!limit) return TextResponse(400, "limit must be 1 to 100.");
  if (!Deps.Store.MapText(MapId)) {
    return TextResponse(404, kNoMapYet);
  }
  return {200,
          "application/json; charset=utf-8",
          RenderMapBestJson(MapId, Deps.Store.BestOfMap(MapId, *limit)),
          {}};
}

// Compares against the newest migration's version; a newer schema also passes. A store error while
// asking answers 503 with its message.
TResponse Ready(const TRouteDeps& Deps) {
  try {
    const int version = Deps.Store.SchemaVersion();
    if (version < Migrations().back().Version) {
      return TextResponse(503, "not ready: the database's schema is " + std::to_string(version) +
                                   ", not " + std::to_string(Migrations().back().Version));
    }
  } catch (const EStoreError& e) {
    return TextResponse(503, std::string("not ready: ") + e.what());
  }
  return TextResponse(200, "ready");
}

TResponse Health() {
  return {200, "text/plain", "ok\n", {}};
}

// Name is looked up without its ".bmp" suffix.
TResponse Texture(const std::string& Name, const TRouteDeps& Deps) {
  const auto it = Deps.Content.Textures.find(Name);
  if (it == Deps.Content.Textures.end()) return TextResponse(404, "No such texture.");
  return {200, "image/bmp", it->second, {{"Cache-Control", "max-age=86400"}}};
}

TResponse Script() {
  return {
      200, "text/javascript; charset=utf-8", ViewerScript(), {{"Cache-Control", "max-age=3600"}}};
}

TResponse Asset(const TWebAsset& A) {
  // The name changes with the content: a copy never goes stale.
  return {200, A.Type, *A.Body, {{"Cache-Control", "public, max-age=31536000, immutable"}}};
}

TResponse Style() {
  return {200, "text/css; charset=utf-8", PageStyle(), {{"Cache-Control", "max-age=3600"}}};
}

// Each answer carries Retry-After: 60. A share gets a verdict line, an upload is told its address
// stays valid, and every other path gets a general message.
TResponse StoreUnavailable(std::string_view Path) {
  // Nothing was stored or used up, and saying so is true. The game reads the share's answer as
  // a verdict line.
  TResponse r =
      Path == "/share"
          ? TResponse{503,
                      "text/plain; charset=utf-8",
                      FormatVerdictLine(
                          "The service cannot take shares just now; please try again in a minute.",
                          false, "") +
                          "\r\n",
                      {}}
      : Path.rfind("/upload/", 0) == 0
          ? TextResponse(503,
                         "The service cannot store results just now; your upload address stays "
                         "valid: please try again in a minute.")
          : TextResponse(503, "The service cannot answer just now; please try again in a minute.");
  r.Headers.emplace_back("Retry-After", "60");
  return r;
}

// Prefix tests, so "/maps/" matches any map id, valid or not.
bool ShowsResults(std::string_view Path) {
  return Path == "/" || Path.rfind("/api/levels/", 0) == 0 || Path.rfind("/api/maps/", 0) == 0 ||
         Path.rfind("/maps/", 0) == 0;
}

// Textures, scripts, styles and /health are left out, so those routes never touch the store.
bool NeedsStore(const std::string& Method, std::string_view Path) {
  if (Method == "POST") return Path == "/share" || Path.rfind("/upload/", 0) == 0;
  return (Method == "GET" || Method == "HEAD") && (Path == "/health/ready" || ShowsResults(Path));
}

TRouted RouteRequest(const std::string& Method, const std::string& Target, const TRequest& Request,
                     const TRouteDeps& Deps) {
  // The path ends at the first '?'. The request is copied so that its Params can be filled from
  // the query.
  const std::size_t q = Target.find('?');
  const std::string_view path = std::string_view(Target).substr(0, q);
  TRequest req = Request;
  if (q != std::string::npos) req.Params = QueryParams(std::string_view(Target).substr(q + 1));
  const bool get = Method == "GET" || Method == "HEAD", post = Method == "POST";
  TRouted r;
  try {
    // Returns the part between Prefix and Suffix: "/api/levels/7/best" with "/api/levels/" and
    // "/best" gives "7". An empty Suffix matches any tail.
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
    } else if (const auto id = after("/maps/", ""); get && id && IsMapId(*id)) {
      r.Response = MapPage(std::string(*id), Deps);
    } else if (const auto map = after("/api/maps/", "/best"); get && map && IsMapId(*map)) {
      r.Response = BestOfMap(req, std::string(*map), Deps);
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
    r.Response = StoreUnavailable(path);
    r.Cause = e.what();
  } catch (const std::exception& e) {
    r.Response = TextResponse(500, "The service could not answer; please try again later.");
    r.Cause = e.what();
  }
  // A 5xx a route returns without throwing, such as Ready's 503, still gets a cause for the log.
  if (r.Response.Status >= 500 && r.Cause.empty())
    r.Cause = "the route answered " + std::to_string(r.Response.Status);
  return r;
}

}  // namespace tw::server
