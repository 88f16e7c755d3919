/*
 * Checks a level's text and builds the solver's puzzle from it. CheckLevel first scans the raw
 * text line by line for width, characters and counts. Only when those pass does it parse the map
 * through ParseMap into a TPuzzle on the kW x kH playfield. It then floods outward from the player
 * to test enclosure and fills Inside. ReplayWins runs key codes through ReplayRecording and
 * accepts only a win on the very last code, and KeyCodes produces such codes from move letters.
 */
#include "LevelFile.h"

#include <deque>

#include "board/MapText.h"
#include "play/Replay.h"

namespace tw::levels {
namespace {

constexpr int kW = kVisibleCols, kH = kVisibleRows;  // the playfield on screen

}  // namespace

// Each character yields exactly one byte; any letter other than L, U, R or D becomes 0, so "LRx"
// gives {vkLeft, vkRight, 0}.
std::vector<unsigned char> KeyCodes(const std::string& Letters) {
  std::vector<unsigned char> out;
  for (char c : Letters) {
    out.push_back((unsigned char)(c == 'L'   ? vkLeft
                                  : c == 'U' ? vkUp
                                  : c == 'R' ? vkRight
                                  : c == 'D' ? vkDown
                                             : 0));
  }
  return out;
}

TLevelCheck CheckLevel(const std::string& Text) {
  TLevelCheck r;
  auto error = [&](const std::string& e) { r.Errors.push_back(e); };
  int lines = 0, players = 0, boxes = 0, targets = 0;
  std::size_t i = 0;
  // A trailing newline does not count as an extra empty line: for "ab\n", i becomes 3, equal to
  // the size, and the loop ends with one line.
  while (i < Text.size()) {
    std::size_t end = Text.find('\n', i);
    if (end == std::string::npos) end = Text.size();
    std::string line = Text.substr(i, end - i);
    // Dropping the '\r' lets CRLF files pass the same width check as LF files.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++lines;
    if (line.size() > std::size_t(kW))
      error("line " + std::to_string(lines) + " is longer than " + std::to_string(kW));
    for (char c : line) {
      // Only the first bad character of a line is reported, and counting stops for the rest of
      // that line.
      if (c < '0' || c > '5') {
        error("line " + std::to_string(lines) + " holds a character other than 0-5");
        break;
      }
      players += c == '3';
      // A '5' is counted both as a box and as a target.
      boxes += c == '2' || c == '5';
      targets += c == '4' || c == '5';
    }
    i = end + 1;
  }
  if (lines > kH) error("more than " + std::to_string(kH) + " lines");
  if (players != 1) error("exactly one player (3) needed, found " + std::to_string(players));
  if (boxes == 0) error("no boxes");
  if (boxes != targets) {
    error(std::to_string(boxes) + " boxes but " + std::to_string(targets) + " targets");
  }
  // Parsing waits until the counts pass, so ParseMap and Player() only ever see one player and
  // matching boxes and targets.
  if (!r.Errors.empty()) return r;

  const TBoard board = ParseMap(Text);
  TPuzzle& p = r.Puzzle;
  p.W = kW;
  p.H = kH;
  // The vectors span the whole grid even though only the playfield is filled, so every CellIndex
  // value can be used as an index.
  p.Wall.assign(kGridCells, false);
  p.Target.assign(kGridCells, false);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const auto code = board.Cell(x, y);
      p.Wall[std::size_t(CellIndex(x, y))] = code == ccWall;
      p.Target[std::size_t(CellIndex(x, y))] = code == ccTarget || code == ccBoxOnTarget;
    }
  }
  for (const TCellPos& b : board.Boxes()) p.Boxes.push_back(CellIndex(b.X, b.Y));
  p.Player = CellIndex(board.Player().X, board.Player().Y);

  // Enclosure: the player's region, walking through boxes, must not touch the screen's edge.
  std::vector<bool>& inside = r.Inside;
  // Only walls stop the flood, so boxes never split the player's area. The flood keeps going after
  // an edge cell is found, so Inside is complete.
  inside.assign(kGridCells, false);
  std::deque<int> q{p.Player};
  inside[std::size_t(p.Player)] = true;
  bool open = false;
  while (!q.empty()) {
    const int c = q.front();
    q.pop_front();
    const int x = CellX(c), y = CellY(c);
    if (x == 0 || y == 0 || x == kW - 1 || y == kH - 1) open = true;
    const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
    for (int d = 0; d < 4; ++d) {
      if (nx[d] < 0 || ny[d] < 0 || nx[d] >= kW || ny[d] >= kH) continue;
      const int n = CellIndex(nx[d], ny[d]);
      if (p.Wall[std::size_t(n)] || inside[std::size_t(n)]) continue;
      inside[std::size_t(n)] = true;
      q.push_back(n);
    }
  }
  if (open) error("the player's area is not enclosed by walls");
  for (int b : p.Boxes) {
    if (!inside[std::size_t(b)]) error("a box lies outside the player's area");
  }
  // A misplaced target is reported at most once, while each outside box gets its own error.
  for (int c = 0; c < kGridCells; ++c) {
    if (p.Target[std::size_t(c)] && !inside[std::size_t(c)]) {
      error("a target lies outside the player's area");
      break;
    }
  }
  return r;
}

bool ReplayWins(const std::string& MapText, const std::vector<unsigned char>& Codes,
                std::string* Why) {
  const TReplayResult r = ReplayRecording(MapText, Codes, false);
  // Both conditions are required: the win must fall exactly at the last code, and every code must
  // have counted as a move.
  if (r.WinsExactly(Codes.size()) && r.Moves == int(Codes.size())) return true;
  // Why is filled only when given. An empty recording is reported first, then an early win with
  // its position, and otherwise the replay's own stop reason.
  if (Why) {
    if (Codes.empty()) {
      *Why = "empty recording";
    } else if (r.Won()) {
      *Why = "won early, at move " + std::to_string(r.Consumed);
    } else {
      *Why = r.Stop == TReplayStop::End ? "the last move does not win" : r.Describe();
    }
  }
  return false;
}

}  // namespace tw::levels
