// The service's routes as functions of a request value and the store, returning a response
// value. The HTTP library only carries requests to them and their answers back.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ShareRules.h"
#include "Store.h"

namespace tw::server {

inline constexpr std::int64_t kUploadLifetimeMs = 10 * 60 * 1000;

// What the server serves from files: the 21 maps and the textures, read once at start.
struct TContent {
  std::array<std::string, kLevelCount + 1> Maps;  // index 1..21
  std::map<std::string, std::string> Textures;    // "box" -> the BMP file's bytes
};

struct TRequest {
  std::string ContentType;                    // as sent, parameters included
  std::string Body;                           // as sent
  std::map<std::string, std::string> Params;  // the query's parameters
};

struct TResponse {
  int Status = 200;
  std::string ContentType;
  std::string Body;
  std::vector<std::pair<std::string, std::string>> Headers;
};

struct TRouteDeps {
  IStore& Store;
  const TContent& Content;
  std::int64_t NowMs = 0;
  std::string PublicUrl;                  // the upload addresses handed out start with it
  std::function<std::string()> NewToken;  // a fresh upload token
  std::function<void(double Seconds)> Judged = nullptr;  // told how long a replay took
  std::string Client = {};                               // the address the request came from
  TShareQuota* Quota = nullptr;  // what one address may add in an hour; none: no bound
};

// A plain-text answer, the reply to every refusal but the share's.
TResponse TextResponse(int Status, const std::string& Text);

// POST /share: the form of the game's first step; always a verdict line unless the request is
// not a form.
TResponse Share(const TRequest& Req, const TRouteDeps& Deps);
// POST /upload/TOKEN: the recording of an accepted share, judged by replaying it.
TResponse Upload(const TRequest& Req, const std::string& Token, const TRouteDeps& Deps);
// GET /: the page of best results.
TResponse Page(const TRouteDeps& Deps);
// GET /maps/ID: the page of a level not the game's.
TResponse MapPage(const std::string& MapId, const TRouteDeps& Deps);
// GET /api/levels/N/best?limit=K, with N as the path gave it.
TResponse Best(const TRequest& Req, const std::string& LevelText, const TRouteDeps& Deps);
// GET /api/maps/ID/best?limit=K.
TResponse BestOfMap(const TRequest& Req, const std::string& MapId, const TRouteDeps& Deps);
// The levels not the game's that the front page lists: most results in the last week.
inline constexpr int kPopularLevels = 10;
inline constexpr std::int64_t kPopularWindowMs = 7LL * 24 * 60 * 60 * 1000;
TResponse Health();
// GET /health/ready: 200 when the database answers with the newest schema, else 503 and why.
TResponse Ready(const TRouteDeps& Deps);
// GET /texture/NAME.bmp, /viewer.js, /style.css.
TResponse Texture(const std::string& Name, const TRouteDeps& Deps);
TResponse Script();
struct TWebAsset;
// GET of a page asset under its hashed name.
TResponse Asset(const TWebAsset& A);
TResponse Style();

// One route's answer to one request.
struct TRouted {
  TResponse Response;
  std::string Cause;  // why a 5xx happened, for the log
};

// The service's routes by method and target (path and query); 404 when none matches, 500
// with the cause when a route throws, 503 when the database fails.
TRouted RouteRequest(const std::string& Method, const std::string& Target, const TRequest& Request,
                     const TRouteDeps& Deps);
// Whether a GET of this path (or target) reads the stored results: the pages and the API.
bool ShowsResults(std::string_view Path);
// Whether the route for this method and path calls the store.
bool NeedsStore(const std::string& Method, std::string_view Path);
// The answer when the database cannot be used now: for a share, a verdict line the game reads.
TResponse StoreUnavailable(std::string_view Path);

}  // namespace tw::server
