#include "Page.h"

#include <cstdio>
#include <ctime>

namespace tw::server {
namespace {

// Valid UTF-8 passes; any other byte becomes U+FFFD, so that a nick typed in another encoding
// can neither break the page nor the JSON.
template <class F>
void ForEachCodePoint(std::string_view Text, F&& Emit) {
  const auto* s = reinterpret_cast<const unsigned char*>(Text.data());
  const std::size_t n = Text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned c = s[i];
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    std::uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    bool ok = len > 0 && i + std::size_t(len) <= n;
    for (int k = 1; ok && k < len; ++k) {
      ok = (s[i + std::size_t(k)] >> 6) == 2;
      cp = (cp << 6) | (s[i + std::size_t(k)] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not valid either.
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    ok = ok && cp >= kMin[len] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    if (ok) {
      Emit(cp, Text.substr(i, std::size_t(len)));
      i += std::size_t(len);
    } else {
      Emit(0xFFFD, std::string_view("\xEF\xBF\xBD"));
      ++i;
    }
  }
}

std::string Escaped(std::string_view Text, bool Json) {
  std::string out;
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
      out += bytes;
    }
  });
  return out;
}

std::string Rank(const TResult& R, int Place) {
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
    out += b == 37 ? 'L' : b == 38 ? 'U' : b == 39 ? 'R' : b == 40 ? 'D' : '?';
  }
  return out;
}

std::string FormatUtc(std::int64_t Ms, const char* Format) {
  const std::time_t t = std::time_t(Ms / 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  return std::string(buf, std::strftime(buf, sizeof buf, Format, &tm));
}

std::string FormatTime(std::int64_t Ms) {
  return FormatUtc(Ms, "%Y-%m-%d %H:%M UTC");
}

std::string RenderIndexPage(const std::vector<TLevelView>& Levels) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Tollywinder: shared paths</title>\n"
      "<link rel=\"stylesheet\" href=\"/style.css\">\n"
      "<script src=\"/viewer.js\" defer></script>\n</head>\n<body>\n"
      "<header><h1>Tollywinder</h1><p>The best paths players shared, fewest moves first. "
      "Press Watch to see one played on its level.</p></header>\n<main>\n";
  for (const TLevelView& l : Levels) {
    const std::string id = std::to_string(l.Level);
    html += "<section class=\"level\" id=\"level-" + id + "\" data-level=\"" + id +
            "\" data-map=\"" + HtmlEscape(l.Map) + "\">\n<h2>Level " + id + "</h2>\n";
    if (l.Best.empty()) {
      html += "<p class=\"none\">No path shared yet.</p>\n</section>\n";
      continue;
    }
    html +=
        "<table><thead><tr><th>#</th><th>Nick</th><th>Moves</th><th>Pushes</th><th>Shared</th>"
        "<th></th></tr></thead><tbody>\n";
    int place = 1;
    for (const TResult& r : l.Best) html += Rank(r, place++);
    html +=
        "</tbody></table>\n<div class=\"viewer\" hidden><canvas></canvas>"
        "<div class=\"controls\"><button class=\"play\" type=\"button\">Play</button>"
        "<button class=\"step\" type=\"button\">Step</button>"
        "<button class=\"restart\" type=\"button\">Restart</button>"
        "<label>Speed <select class=\"speed\"><option value=\"500\">1&times;</option>"
        "<option value=\"250\">2&times;</option><option value=\"125\" selected>4&times;</option>"
        "<option value=\"40\">12&times;</option></select></label>"
        "<span class=\"status\"></span></div></div>\n</section>\n";
  }
  html += "</main>\n</body>\n</html>\n";
  return html;
}

std::string RenderBestJson(int Level, const std::vector<TResult>& Best) {
  std::string json = "{\"level\":" + std::to_string(Level) + ",\"best\":[";
  for (std::size_t i = 0; i < Best.size(); ++i) {
    const TResult& r = Best[i];
    if (i) json += ',';
    json.append("{\"nick\":").append(JsonString(r.Nick));
    json.append(",\"moves\":").append(std::to_string(r.Moves));
    json.append(",\"pushes\":").append(std::to_string(r.Pushes));
    json.append(",\"shared\":").append(JsonString(FormatTime(r.CreatedAt)));
    json.append(",\"path\":").append(JsonString(PathLetters(r.Recording))).append("}");
  }
  return json + "]}";
}

const std::string& PageStyle() {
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
td.nick { overflow-wrap: anywhere; }
button, select { font: inherit; padding: 3px 10px; border: 1px solid #8db2e3; border-radius: 4px;
                 background: linear-gradient(#fff, #d6e4f6); color: #15346e; cursor: pointer; }
.viewer { margin-top: 8px; }
.viewer canvas { display: block; max-width: 100%; height: auto; image-rendering: pixelated;
                 border: 1px solid #8db2e3; background: #feefb6; }
.controls { display: flex; flex-wrap: wrap; gap: 6px; align-items: center; margin-top: 6px; }
.status { font-weight: bold; }
@media (max-width: 560px) { td.when, th:nth-child(5) { display: none; } }
)css";
  return kStyle;
}

const std::string& ViewerScript() {
  static const std::string kScript = R"js("use strict";
// The replay viewer: the level drawn with the game's textures, the path played by the rules.
const CELL = 32, COLS = 33, ROWS = 21;
const FLOOR = [254, 239, 182], MAGENTA = [255, 0, 255];
const KEYS = { L: [-1, 0, "wvL"], U: [0, -1, "wvU"], R: [1, 0, "wvR"], D: [0, 1, "wvD"] };
const textures = {};

function keyed(img) {
  // Floor colour and magenta are transparent, as in the game.
  const c = document.createElement("canvas");
  c.width = img.width; c.height = img.height;
  const g = c.getContext("2d");
  g.drawImage(img, 0, 0);
  const d = g.getImageData(0, 0, c.width, c.height), p = d.data;
  for (let i = 0; i < p.length; i += 4) {
    const r = p[i], gr = p[i + 1], b = p[i + 2];
    if ((r === FLOOR[0] && gr === FLOOR[1] && b === FLOOR[2]) ||
        (r === MAGENTA[0] && gr === MAGENTA[1] && b === MAGENTA[2])) p[i + 3] = 0;
  }
  g.putImageData(d, 0, 0);
  return c;
}

function loadTextures() {
  const names = ["wall", "cross", "box", "wvL", "wvU", "wvR", "wvD"];
  return Promise.all(names.map(n => new Promise((ok, fail) => {
    const img = new Image();
    img.onload = () => { textures[n] = keyed(img); ok(); };
    img.onerror = () => fail(new Error("texture " + n));
    img.src = "/texture/" + n + ".bmp";
  })));
}

function parseMap(text) {
  const cells = new Uint8Array(COLS * ROWS), boxes = [];
  let player = [1, 1];
  text.split(/\r\n|\r|\n/).slice(0, ROWS).forEach((line, y) => {
    for (let x = 0; x < Math.min(line.length, COLS); ++x) {
      const ch = line[x];
      if (ch === "1") cells[y * COLS + x] = 1;
      if (ch === "4" || ch === "5") cells[y * COLS + x] = 4;
      if (ch === "2" || ch === "5") boxes.push([x, y]);
      if (ch === "3") player = [x, y];
    }
  });
  return { cells, boxes, player, face: "wvD" };
}

function cell(b, x, y) {
  return x < 0 || y < 0 || x >= COLS || y >= ROWS ? 1 : b.cells[y * COLS + x];
}
function boxAt(b, x, y) {
  return b.boxes.findIndex(p => p[0] === x && p[1] === y);
}
function move(b, key) {
  const [dx, dy, face] = KEYS[key];
  const x = b.player[0] + dx, y = b.player[1] + dy;
  b.face = face;
  if (cell(b, x, y) === 1) return false;
  const i = boxAt(b, x, y);
  if (i >= 0) {
    if (cell(b, x + dx, y + dy) === 1 || boxAt(b, x + dx, y + dy) >= 0) return false;
    b.boxes[i] = [x + dx, y + dy];
  }
  b.player = [x, y];
  return true;
}
function won(b) {
  return b.boxes.length > 0 && b.boxes.every(p => cell(b, p[0], p[1]) === 4);
}

// The part of the grid the level uses, so that a phone shows the level, not the empty floor.
function bounds(b) {
  let x0 = COLS, y0 = ROWS, x1 = 0, y1 = 0;
  for (let y = 0; y < ROWS; ++y)
    for (let x = 0; x < COLS; ++x)
      if (b.cells[y * COLS + x]) {
        x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
      }
  return x0 > x1 ? [0, 0, 1, 1] : [x0, y0, x1 - x0 + 1, y1 - y0 + 1];
}

function draw(canvas, b) {
  const [x0, y0, w, h] = bounds(b);
  if (canvas.width !== w * CELL || canvas.height !== h * CELL) {
    canvas.width = w * CELL; canvas.height = h * CELL;
  }
  const g = canvas.getContext("2d");
  g.setTransform(1, 0, 0, 1, -x0 * CELL, -y0 * CELL);
  g.fillStyle = "rgb(" + FLOOR.join(",") + ")";
  g.fillRect(x0 * CELL, y0 * CELL, w * CELL, h * CELL);
  for (let y = y0; y < y0 + h; ++y)
    for (let x = x0; x < x0 + w; ++x) {
      const c = b.cells[y * COLS + x];
      if (c === 1) g.drawImage(textures.wall, x * CELL, y * CELL);
      if (c === 4) g.drawImage(textures.cross, x * CELL, y * CELL);
    }
  g.drawImage(textures[b.face], b.player[0] * CELL, b.player[1] * CELL);
  for (const p of b.boxes) g.drawImage(textures.box, p[0] * CELL, p[1] * CELL);
}

class Viewer {
  constructor(section) {
    this.section = section;
    this.box = section.querySelector(".viewer");
    this.canvas = this.box.querySelector("canvas");
    this.status = this.box.querySelector(".status");
    this.playButton = this.box.querySelector(".play");
    this.speed = this.box.querySelector(".speed");
    this.timer = null;
    this.playButton.addEventListener("click", () => this.timer ? this.pause() : this.play());
    this.box.querySelector(".step").addEventListener("click", () => { this.pause(); this.step(); });
    this.box.querySelector(".restart").addEventListener("click", () => this.load(this.path));
    this.speed.addEventListener("change", () => { if (this.timer) { this.pause(); this.play(); } });
  }
  load(path) {
    this.pause();
    this.path = path;
    this.at = 0;
    this.board = parseMap(this.section.dataset.map);
    this.box.hidden = false;
    this.show();
  }
  show() {
    draw(this.canvas, this.board);
    const done = this.at >= this.path.length;
    const state = done ? (won(this.board) ? "won" : "ended") : (this.timer ? "playing" : "paused");
    this.box.dataset.state = state;
    this.status.textContent = "move " + this.at + " of " + this.path.length +
        (state === "won" ? ": won!" : "");
  }
  step() {
    if (this.at >= this.path.length) return;
    move(this.board, this.path[this.at++]);
    if (this.at >= this.path.length) this.pause();
    this.show();
  }
  play() {
    if (this.at >= this.path.length) this.load(this.path);
    this.timer = setInterval(() => this.step(), Number(this.speed.value));
    this.playButton.textContent = "Pause";
    this.show();
  }
  pause() {
    if (this.timer) clearInterval(this.timer);
    this.timer = null;
    this.playButton.textContent = "Play";
  }
}

document.addEventListener("DOMContentLoaded", () => {
  const ready = loadTextures();
  for (const section of document.querySelectorAll("section.level")) {
    if (!section.querySelector(".viewer")) continue;
    const viewer = new Viewer(section);
    for (const row of section.querySelectorAll("tr[data-path]")) {
      row.querySelector(".watch").addEventListener("click", () =>
        ready.then(() => { viewer.load(row.dataset.path); viewer.play(); }));
    }
  }
});
)js";
  return kScript;
}

}  // namespace tw::server
