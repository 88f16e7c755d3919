/*
 * Builds the service's HTML pages, its JSON lists of best paths, its stylesheet, and the embedded
 * scripts and engine served as assets. Text from players, such as nicks, map ids and level text,
 * passes through Escaped. Escaped first repairs UTF-8 with ForEachCodePoint and then escapes for
 * HTML or for a JSON string. The assets are built once and named after a content hash, and
 * FindWebAsset and AssetPath look them up. PageHead links the assets by those names, so a changed
 * script or style gets a new URL. RenderIndexPage and RenderMapPage assemble PageHead, PlaySection
 * and LevelSection into whole documents.
 */
#include "Page.h"

#include <cstdio>
#include <ctime>

#include "collection/Collection.h"

namespace tw::server {
namespace web {
// The page's scripts and the game's engine, embedded by the build.
extern const unsigned char kEngineScript[], kViewerScript[], kPlayScript[], kEngineWasm[];
// Each array is read by its size, as in ViewerScript, never up to a terminating zero.
extern const std::size_t kEngineScriptSize, kViewerScriptSize, kPlayScriptSize, kEngineWasmSize;
}  // namespace web

namespace {

// Valid UTF-8 passes; any other byte becomes U+FFFD, so that a nick typed in another encoding
// can neither break the page nor the JSON.
template <class F>
void ForEachCodePoint(std::string_view Text, F&& Emit) {
  // Unsigned bytes make 0x80 to 0xFF compare and shift as large values, not as negative chars.
  const auto* s = reinterpret_cast<const unsigned char*>(Text.data());
  const std::size_t n = Text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned c = s[i];
    // The lead byte fixes the length: 0xxxxxxx is 1 byte, 110xxxxx 2, 1110xxxx 3 and 11110xxx 4.
    // Anything else, a lone continuation byte 10xxxxxx included, gets 0 and is invalid.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // The lead byte keeps only its payload bits; for length 0 the value is never used.
    std::uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    // A sequence cut off by the end of the text is invalid.
    bool ok = len > 0 && i + std::size_t(len) <= n;
    for (int k = 1; ok && k < len; ++k) {
      // Each following byte must be 10xxxxxx and adds six bits. C3 A9 gives (0x03 << 6) | 0x29 =
      // 0xE9.
      ok = (s[i + std::size_t(k)] >> 6) == 2;
      cp = (cp << 6) | (s[i + std::size_t(k)] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not valid either.
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin holds the smallest value each length may encode. C0 80 decodes to 0, which is below
    // 0x80, so it is refused.
    ok = ok && cp >= kMin[len] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    if (ok) {
      Emit(cp, Text.substr(i, std::size_t(len)));
      i += std::size_t(len);
    } else {
      Emit(0xFFFD, std::string_view("\xEF\xBF\xBD"));
      // Only one byte is skipped on failure. Each bad byte becomes its own U+FFFD, and a valid
      // sequence right after it is still read.
      ++i;
    }
  }
}

std::string Escaped(std::string_view Text, bool Json) {
  std::string out;
  // Leaves room for a few escapes beyond the input; longer output just grows the string.
  out.reserve(Text.size() + 8);
  ForEachCodePoint(Text, [&](std::uint32_t cp, std::string_view bytes) {
    char buf[16];
    if (Json && (cp < 0x20 || cp == '"' || cp == '\\' || cp == '<' || cp == '>' || cp == '&' ||
                 cp == 0x2028 || cp == 0x2029)) {
      std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(cp));
      out += buf;
    } else if (!Json && cp == '&') {
      out += "&amp;";
    } else if (!Json && cp == '<') {
      out += "&lt;";
    } else if (!Json && cp == '>') {
      out += "&gt;";
    } else if (!Json && cp == '"') {
      out += "&quot;";
    } else if (!Json && cp == '\'') {
      out += "&#39;";
    } else if (!Json && cp < 0x20 && cp != '\n' && cp != '\r' && cp != '\t') {
      out += "&#xFFFD;";  // control characters have no place in the page
    } else {
      // Everything else is copied as its original bytes, or as the repaired U+FFFD.
      out += bytes;
    }
  });
  return out;
}

std::string Rank(const TResult& R, int Place) {
  // Only the nick is escaped. Place, moves and pushes are numbers, the date comes from strftime,
  // and the path holds only the letters PathLetters writes.
  return "<tr data-path=\"" + PathLetters(R.Recording) + "\"><td>" + std::to_string(Place) +
         "</td><td class=\"nick\">" + HtmlEscape(R.Nick) + "</td><td>" + std::to_string(R.Moves) +
         "</td><td>" + std::to_string(R.Pushes) + "</td><td class=\"when\">" +
         FormatTime(R.CreatedAt) +
         "</td><td><button class=\"watch\" type=\"button\">Watch</button></td></tr>\n";
}

}  // namespace

std::string HtmlEscape(std::string_view Text) {
  return Escaped(Text, false);
}

std::string JsonString(std::string_view Text) {
  std::string out(1, '"');
  out.append(Escaped(Text, true)).push_back('"');
  return out;
}

std::string PathLetters(const std::vector<std::uint8_t>& Recording) {
  std::string out;
  out.reserve(Recording.size());
  for (std::uint8_t b : Recording) {
    // Each byte maps to one letter: 37 to L, 38 to U, 39 to R, 40 to D, any other to '?'. The
    // string's length therefore equals the recording's.
    out += b == 37 ? 'L' : b == 38 ? 'U' : b == 39 ? 'R' : b == 40 ? 'D' : '?';
  }
  return out;
}

std::string FormatUtc(std::int64_t Ms, const char* Format) {
  // Integer division truncates milliseconds to whole seconds.
  const std::time_t t = std::time_t(Ms / 1000);
  std::tm tm{};
  // gmtime_r is the POSIX re-entrant form, so concurrent requests do not share one static tm.
  gmtime_r(&t, &tm);
  char buf[64];
  // strftime returns the count of bytes written, or 0 when the result does not fit in 64 bytes,
  // which gives an empty string.
  return std::string(buf, std::strftime(buf, sizeof buf, Format, &tm));
}

std::string FormatTime(std::int64_t Ms) {
  return FormatUtc(Ms, "%Y-%m-%d %H:%M UTC");
}

namespace {

// The board to play on: its script fills the level list and draws the level. Single: the page
// of one level, which has no list and nothing to paste.
std::string PlaySection(bool Single) {
  // The one-level page gets no paste box; the index gets the form to paste or open levels.
  const std::string paste =
      Single ? std::string()
             : "<details class=\"paste\"><summary>Play a level or a collection of your "
               "own</summary>\n<p class=\"help\">Paste levels in the common notation (# wall, $ "
               "box, . target, @ keeper, * box on a target, + keeper on a target), or open a "
               "file; a collection's levels join the list.</p>\n"
               "<textarea class=\"paste-text\" rows=\"8\" spellcheck=\"false\" "
               "aria-label=\"Levels to play\"></textarea>\n<div class=\"bar\"><button "
               "class=\"paste-play\" type=\"button\">Play these levels</button><label "
               "class=\"file\">Open a file <input class=\"paste-file\" type=\"file\" "
               "accept=\".txt,.sok,.xsb,text/plain\"></label></div></details>\n";
  // data-single and the hidden level label mark the one-level page; the rest of the board is the
  // same in both.
  return std::string("<section id=\"play\" aria-labelledby=\"play-title\"") +
         (Single ? " data-single=\"1\"" : "") +
         ">\n<h2 id=\"play-title\">Play in your browser</h2>\n"
         "<p class=\"help\">Play with the arrow keys; Backspace or Ctrl+Z takes a move back, "
         "Ctrl+Y makes it again, Esc starts the level again. Or click or tap a square to walk "
         "there and a box beside the keeper to push it.</p>\n" +
         paste + "<div class=\"bar\"><label" + (Single ? " hidden" : "") +
         ">Level <select class=\"level-choice\"></select></label>"
         "<button class=\"undo\" type=\"button\">Undo</button>"
         "<button class=\"redo\" type=\"button\">Redo</button>"
         "<button class=\"restart\" type=\"button\">Restart</button>"
         "<button class=\"say\" type=\"button\">Describe the board</button>"
         "<span class=\"counters\" aria-live=\"polite\">Loading the game&hellip;</span></div>\n"
         "<form class=\"code\" hidden><label><span>Code</span> <input class=\"code-input\" "
         "autocomplete=\"off\" maxlength=\"32\"></label> <button type=\"submit\">Open the "
         "level</button></form>\n"
         "<canvas class=\"board\" tabindex=\"0\" role=\"img\" aria-label=\"The board\"></canvas>\n"
         "<p class=\"message\" role=\"status\"></p><p class=\"spoken\" aria-live=\"polite\"></p>\n"
         "<div class=\"won\" hidden><p class=\"won-text\" role=\"status\"></p>\n"
         "<form class=\"share-form\"><label>Nick <input name=\"nick\" maxlength=\"30\" "
         "required></label> <label>E-mail (never shown) <input name=\"email\" type=\"email\" "
         "maxlength=\"100\"></label> <button type=\"submit\">Share my path</button></form>\n"
         "<p class=\"share-result\" role=\"status\"></p></div>\n</section>\n";
}

std::string PageHead(const std::string& Title) {
  // Asset URLs come from AssetPath and carry their content hash, so the links change whenever
  // their bytes do. Only the title needs escaping here; the asset paths are built from fixed stems
  // and hex digits.
  return "<!DOCTYPE html>\n<html lang=\"en\" data-engine=\"" + AssetPath("engine") +
         "\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         HtmlEscape(Title) + "</title>\n<link rel=\"stylesheet\" href=\"" + AssetPath("style") +
         "\">\n<script src=\"" + AssetPath("viewer") + "\" defer></script>\n</head>\n<body>\n";
}

// A level's best paths with their viewer; Map: the level's text, as the game's map files write
// it or (Notation) in the common notation.
std::string LevelSection(const std::string& Id, const std::string& Attributes,
                         const std::string& Heading, const std::string& Map, bool Notation,
                         const std::vector<TResult>& Best) {
  // Only Map is escaped here. Id, Attributes and Heading go in as given, so callers pass them
  // escaped or built from numbers, as RenderIndexPage and RenderMapPage do.
  std::string html = "<section class=\"level\" id=\"" + Id + "\"" + Attributes + " data-map=\"" +
                     HtmlEscape(Map) + "\"" + (Notation ? " data-notation=\"1\"" : "") + ">\n<h2>" +
                     Heading + "</h2>\n";
  // A level without results closes its section at once, with no table and no viewer.
  if (Best.empty()) return html + "<p class=\"none\">No path shared yet.</p>\n</section>\n";
  html +=
      "<div class=\"scroll\"><table><thead><tr><th>#</th><th>Nick</th><th>Moves</th>"
      "<th>Pushes</th><th>Shared</th><th></th></tr></thead><tbody>\n";
  int place = 1;
  // Places count from 1 in the order Best comes in; nothing is sorted here.
  for (const TResult& r : Best) html += Rank(r, place++);
  html +=
      "</tbody></table></div>\n<div class=\"viewer\" hidden><canvas></canvas>"
      "<div class=\"controls\"><button class=\"play\" type=\"button\">Play</button>"
      "<button class=\"back\" type=\"button\" aria-label=\"One move back\">&#9664;</button>"
      "<button class=\"step\" type=\"button\">Step</button>"
      "<button class=\"restart\" type=\"button\">Restart</button>"
      "<input class=\"position\" type=\"range\" min=\"0\" max=\"0\" value=\"0\" "
      "aria-label=\"Position in the path\">"
      "<label>Speed <select class=\"speed\"><option value=\"500\">1&times;</option>"
      "<option value=\"250\">2&times;</option><option value=\"125\" selected>4&times;</option>"
      "<option value=\"40\">12&times;</option></select></label>"
      "<span class=\"status\"></span></div></div>\n</section>\n";
  return html;
}

// "7 × 5, 3 boxes" of a level in the notation; empty when it is none.
std::string LevelFigures(const std::string& Map) {
  // A text holding two or more levels yields nothing, just as one holding none does.
  const TCollection read = ParseCollection(Map);
  if (read.Levels.size() != 1) return {};
  const TCollectionLevel& l = read.Levels[0];
  return std::to_string(l.Width()) + " &times; " + std::to_string(l.Height()) + ", " +
         std::to_string(l.Boxes()) + (l.Boxes() == 1 ? " box" : " boxes");
}

}  // namespace

std::string RenderIndexPage(const std::vector<TLevelView>& Levels,
                            const std::vector<TMapPlays>& Popular) {
  std::string html =
      PageHead("Tollywinder: shared paths") +
      "<header><h1>Tollywinder</h1><p>The best paths players shared, fewest moves first. "
      "Press Watch to see one played on its level.</p></header>\n<main>\n" +
      PlaySection(false);
  // The popular list is left out entirely when nothing was played.
  if (!Popular.empty()) {
    html +=
        "<section class=\"popular\" aria-labelledby=\"popular-title\">\n<h2 "
        "id=\"popular-title\">Levels played most this week</h2>\n<ol>\n";
    for (const TMapPlays& m : Popular) {
      // The map id is escaped both in the link and in its text. The figures need no escaping,
      // being built from numbers and a fixed entity.
      html += "<li><a href=\"/maps/" + HtmlEscape(m.Id) + "\">Level " + HtmlEscape(m.Id) +
              "</a> <span class=\"figures\">" + LevelFigures(m.Map) + "</span> &middot; " +
              std::to_string(m.Results) + (m.Results == 1 ? " path" : " paths") + "</li>\n";
    }
    html += "</ol>\n</section>\n";
  }
  for (const TLevelView& l : Levels) {
    // Game levels are keyed by number, so the id, attributes and heading are built from digits
    // alone.
    const std::string id = std::to_string(l.Level);
    html += LevelSection("level-" + id, " data-level=\"" + id + "\"", "Level " + id, l.Map, false,
                         l.Best);
  }
  html += "</main>\n</body>\n</html>\n";
  return html;
}

std::string RenderMapPage(const std::string& MapId, const std::string& Map,
                          const std::vector<TResult>& Best) {
  // The id is escaped once and reused in the heading, section id and data attribute. The title
  // gets the raw MapId because PageHead escapes it itself, which avoids escaping twice.
  const std::string id = HtmlEscape(MapId);
  std::string html =
      PageHead("Tollywinder: level " + MapId) + "<header><h1>Tollywinder: level " + id +
      "</h1><p><span class=\"figures\">" + LevelFigures(Map) +
      "</span>. Play it here and share your path, or watch the best paths players shared. "
      "<a href=\"/\">All levels</a></p></header>\n<main>\n" +
      PlaySection(true) +
      LevelSection("map-" + id, " data-map-id=\"" + id + "\"", "Best paths", Map, true, Best) +
      "</main>\n</body>\n</html>\n";
  return html;
}

namespace {

std::string BestList(const std::vector<TResult>& Best) {
  std::string json = "[";
  for (std::size_t i = 0; i < Best.size(); ++i) {
    const TResult& r = Best[i];
    // A comma goes before every object but the first.
    if (i) json += ',';
    json.append("{\"nick\":").append(JsonString(r.Nick));
    json.append(",\"moves\":").append(std::to_string(r.Moves));
    json.append(",\"pushes\":").append(std::to_string(r.Pushes));
    // The date is sent already formatted, as the page shows it, not as milliseconds.
    json.append(",\"shared\":").append(JsonString(FormatTime(r.CreatedAt)));
    json.append(",\"path\":").append(JsonString(PathLetters(r.Recording))).append("}");
  }
  return json + "]";
}

}  // namespace

std::string RenderBestJson(int Level, const std::vector<TResult>& Best) {
  // Level is a number and goes in unquoted; the map form passes its id through JsonString.
  return "{\"level\":" + std::to_string(Level) + ",\"best\":" + BestList(Best) + "}";
}

std::string RenderMapBestJson(const std::string& MapId, const std::vector<TResult>& Best) {
  return "{\"map\":" + JsonString(MapId) + ",\"best\":" + BestList(Best) + "}";
}

const std::string& PageStyle() {
  // Built once on the first call. Its bytes feed ContentHash, so any edit here changes the
  // stylesheet's URL.
  static const std::string kStyle = R"css(
body { margin: 0; font: 15px/1.45 Tahoma, "DejaVu Sans", Verdana, sans-serif; color: #15346e;
       background: #eef4fc; }
header { background: linear-gradient(#e3eefb, #c7daf3); border-bottom: 1px solid #8db2e3;
         padding: 12px 16px; }
header h1 { margin: 0; font-size: 24px; }
header p { margin: 4px 0 0; }
main { max-width: 1060px; margin: 0 auto; padding: 8px 12px 32px; }
.level { background: #fff; border: 1px solid #8db2e3; border-radius: 6px; margin: 12px 0;
         padding: 4px 12px 10px; }
.level h2 { font-size: 18px; margin: 6px 0; }
.none { color: #4a5a80; margin: 4px 0; }
table { border-collapse: collapse; width: 100%; }
th, td { text-align: left; padding: 3px 6px; border-bottom: 1px solid #d6e4f6; }
td.nick { overflow-wrap: normal; word-break: normal; }
.scroll { overflow-x: auto; }
a { color: #0b3d91; }
.popular { background: #fff; border: 1px solid #8db2e3; border-radius: 6px; margin: 12px 0;
           padding: 4px 12px 10px; }
.popular h2 { font-size: 18px; margin: 6px 0; }
.popular ol { margin: 4px 0; padding-left: 24px; }
.figures { color: #33466e; }
.paste { margin: 4px 0 8px; }
.paste summary { cursor: pointer; font-weight: bold; }
.paste-text { display: block; width: 100%; box-sizing: border-box; margin: 4px 0 6px;
              font: 14px/1.2 "DejaVu Sans Mono", monospace; }
.file input { max-width: 100%; }
button, select { font: inherit; padding: 3px 10px; border: 1px solid #8db2e3; border-radius: 4px;
                 background: linear-gradient(#fff, #d6e4f6); color: #15346e; cursor: pointer; }
.viewer { margin-top: 8px; }
.viewer canvas { display: block; max-width: 100%; height: auto; image-rendering: pixelated;
                 border: 1px solid #8db2e3; background: #feefb6; }
.controls { display: flex; flex-wrap: wrap; gap: 6px; align-items: center; margin-top: 6px; }
.status { font-weight: bold; }
#play { background: #fff; border: 1px solid #8db2e3; border-radius: 6px; margin: 12px 0;
        padding: 4px 12px 10px; }
#play h2 { font-size: 18px; margin: 6px 0; }
#play .help { margin: 2px 0 6px; }
.bar { display: flex; flex-wrap: wrap; gap: 6px; align-items: center; }
.counters { font-weight: bold; margin-left: 6px; }
.board { display: block; max-width: 100%; height: auto; image-rendering: pixelated; margin-top: 8px;
         border: 1px solid #8db2e3; background: #feefb6; touch-action: manipulation; }
.board:focus { outline: 3px solid #15346e; outline-offset: 2px; }
input { font: inherit; padding: 2px 6px; border: 1px solid #5a7fb8; border-radius: 4px; }
.won { margin-top: 8px; padding: 6px 10px; background: #e3f3e3; border: 1px solid #3d7a3d;
       border-radius: 4px; color: #173d17; }
.share-form { display: flex; flex-wrap: wrap; gap: 8px; align-items: center; }
button:focus-visible, select:focus-visible, input:focus-visible { outline: 3px solid #15346e; }
@media (max-width: 560px) { td.when, th:nth-child(5) { display: none; } }
)css";
  return kStyle;
}

const std::string& ViewerScript() {
  // The three scripts are joined into one asset in this order: engine, viewer, play.
  static const std::string kScript =
      std::string(reinterpret_cast<const char*>(web::kEngineScript), web::kEngineScriptSize) +
      std::string(reinterpret_cast<const char*>(web::kViewerScript), web::kViewerScriptSize) +
      std::string(reinterpret_cast<const char*>(web::kPlayScript), web::kPlayScriptSize);
  return kScript;
}

const std::string& EngineWasm() {
  // Copied by size, since the engine's binary bytes may include zeros.
  static const std::string kWasm(reinterpret_cast<const char*>(web::kEngineWasm),
                                 web::kEngineWasmSize);
  return kWasm;
}

const std::vector<TWebAsset>& WebAssets() {
  // An immediately invoked lambda builds the list once. Each entry points at the static string it
  // was hashed from, so the pointer stays valid for the program's life.
  static const std::vector<TWebAsset> kAssets = [] {
    std::vector<TWebAsset> assets;
    auto add = [&](const char* Stem, const char* Ext, const char* Type, const std::string& Body) {
      std::string path = "/";
      path.append(Stem).append("-").append(ContentHash(Body)).append(Ext);
      assets.push_back({std::move(path), Type, &Body});
    };
    add("viewer", ".js", "text/javascript; charset=utf-8", ViewerScript());
    add("style", ".css", "text/css; charset=utf-8", PageStyle());
    // The engine asset exists only when the build embedded a non-empty engine; otherwise
    // AssetPath("engine") falls back to its -missing path.
    if (!EngineWasm().empty()) add("engine", ".wasm", "application/wasm", EngineWasm());
    return assets;
  }();
  return kAssets;
}

const TWebAsset* FindWebAsset(std::string_view Path) {
  // A linear scan over at most three assets.
  for (const TWebAsset& a : WebAssets()) {
    if (a.Path == Path) return &a;
  }
  return nullptr;
}

std::string AssetPath(std::string_view Stem) {
  for (const TWebAsset& a : WebAssets()) {
    // Matches the stem right after the leading '/' and requires a '-' after it, so "engine" does
    // not match a longer stem that merely starts with it.
    if (a.Path.compare(1, Stem.size(), Stem) == 0 && a.Path[Stem.size() + 1] == '-') return a.Path;
  }
  // With no asset of that stem, the result is /stem-missing, which FindWebAsset never matches.
  std::string missing = "/";
  missing.append(Stem).append("-missing");
  return missing;
}

std::string ContentHash(std::string_view Bytes) {
  // 64-bit FNV-1a: start from the offset basis, then for each byte XOR it in and multiply by the
  // FNV prime.
  std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
  for (const unsigned char c : Bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  char out[17];
  // Printed as exactly 16 lowercase hex digits with leading zeros, which with the terminator fills
  // the 17-byte buffer.
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

}  // namespace tw::server
