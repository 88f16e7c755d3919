/*
 * Keeps, for each level key, the win with the fewest moves, the win with the fewest pushes and the
 * last few wins. They live in a tab-separated text file where each line holds the key, the kind,
 * the four path figures, a date, and "own" or "hints". Parse checks every line and passes over any
 * that fail. Record adds a new win and reports which bests it beat, and the text helpers turn
 * those results into status lines.
 */
#include "progress/Wins.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "support/FileUtil.h"

namespace tw {
namespace {

constexpr std::string_view kHeader = "tollywinder wins 1";
constexpr int kMaxCount = 99'999'999;
constexpr std::size_t kMaxKeyBytes = 4096;

// Fewer moves wins, with pushes breaking a tie; FewerPushes below is the same with the counts
// swapped. Both are strict, so an equal win never replaces the kept one.
bool FewerMoves(const TPathFigures& A, const TPathFigures& B) {
  return A.Moves != B.Moves ? A.Moves < B.Moves : A.Pushes < B.Pushes;
}

bool FewerPushes(const TPathFigures& A, const TPathFigures& B) {
  return A.Pushes != B.Pushes ? A.Pushes < B.Pushes : A.Moves < B.Moves;
}

// The next tab-separated field of Line, which then begins after it.
std::string_view Field(std::string_view& Line) {
  const std::size_t tab = Line.find('\t');
  const std::string_view f = Line.substr(0, tab);
  Line.remove_prefix(tab == std::string_view::npos ? Line.size() : tab + 1);
  return f;
}

// The whole field must be the number: "12x", "" and " 12" all fail.
bool Count(std::string_view Text, int& Out) {
  const auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), Out);
  return ec == std::errc() && end == Text.data() + Text.size() && Out >= 0 && Out <= kMaxCount;
}

bool IsDate(std::string_view D) {
  if (D.size() != 10 || D[4] != '-' || D[7] != '-') return false;
  for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (D[i] < '0' || D[i] > '9') return false;
  }
  return true;
}

// Figures no real path can have, such as more pushes than moves or more box changes or sessions
// than pushes, make the line invalid.
bool Sensible(const TPathFigures& F) {
  return F.Moves >= 1 && F.Pushes <= F.Moves && F.BoxChanges <= F.Pushes && F.Sessions <= F.Pushes;
}

std::string Line(const std::string& Key, const char* Kind, const TWin& W) {
  std::string line = Key;
  line.append("\t").append(Kind);
  for (const int n :
       {W.Figures.Moves, W.Figures.Pushes, W.Figures.BoxChanges, W.Figures.Sessions}) {
    line.append("\t").append(std::to_string(n));
  }
  return line.append("\t").append(W.Date).append(W.Hints ? "\thints\n" : "\town\n");
}

}  // namespace

std::string GameLevelKey(int Level) {
  return "level " + std::to_string(Level);
}

// Each part is clamped, so the text always has the four-two-two digit form that IsDate accepts.
std::string WinDate(const TDateTime& Now) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", std::clamp(Now.Year, 0, 9999),
                std::clamp(Now.Month, 1, 12), std::clamp(Now.Day, 1, 31));
  return text;
}

TWins TWins::Parse(std::string_view Text) {
  TWins wins;
  while (!Text.empty()) {
    const std::size_t eol = Text.find('\n');
    std::string_view line = Text.substr(0, eol);
    Text.remove_prefix(eol == std::string_view::npos ? Text.size() : eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The header line that Format writes has no tab, so its kind is empty and its moves field
    // fails Count: it is passed over like any malformed line.
    const std::string_view key = Field(line), kind = Field(line);
    TWin w;
    TPathFigures& f = w.Figures;
    if (key.empty() || key.size() > kMaxKeyBytes || !Count(Field(line), f.Moves) ||
        !Count(Field(line), f.Pushes) || !Count(Field(line), f.BoxChanges) ||
        !Count(Field(line), f.Sessions) || !Sensible(f)) {
      continue;
    }
    const std::string_view date = Field(line), how = Field(line);
    if (!IsDate(date) || (how != "own" && how != "hints") || !line.empty()) continue;
    w.Date = std::string(date);
    w.Hints = how == "hints";
    // operator[] makes an entry for the key even when the kind below keeps nothing; the check
    // after the branches removes that entry again if it is left empty.
    TLevelWins& level = wins.FLevels[std::string(key)];
    // Each kind as the file has it, checked against its rule: a best is never a hint's win.
    if (kind == "moves" && !w.Hints && (!level.ByMoves || FewerMoves(f, level.ByMoves->Figures))) {
      level.ByMoves = w;
    } else if (kind == "pushes" && !w.Hints &&
               (!level.ByPushes || FewerPushes(f, level.ByPushes->Figures))) {
      level.ByPushes = w;
    } else if (kind == "last") {
      level.Last.push_back(w);
      // Only the last kLastWinsKept lines of kind "last" survive, in file order, with the oldest
      // dropped first.
      if (level.Last.size() > kLastWinsKept) level.Last.erase(level.Last.begin());
    }
    if (!level.ByMoves && !level.ByPushes && level.Last.empty())
      wins.FLevels.erase(std::string(key));
  }
  return wins;
}

std::string TWins::Format() const {
  std::string text = std::string(kHeader) + "\n";
  for (const auto& [key, level] : FLevels) {
    if (level.ByMoves) text += Line(key, "moves", *level.ByMoves);
    if (level.ByPushes) text += Line(key, "pushes", *level.ByPushes);
    for (const TWin& w : level.Last) text += Line(key, "last", w);
  }
  return text;
}

const TLevelWins* TWins::Of(const std::string& Key) const {
  const auto it = FLevels.find(Key);
  return it == FLevels.end() ? nullptr : &it->second;
}

TFallenBests TWins::Record(const std::string& Key, const TWin& Win) {
  TLevelWins& level = FLevels[Key];
  // Every win joins Last, including wins with hints; only a win without hints and with at least
  // one move can become a best.
  level.Last.push_back(Win);
  if (level.Last.size() > kLastWinsKept) level.Last.erase(level.Last.begin());
  TFallenBests fallen;
  if (Win.Hints || Win.Figures.Moves < 1) return fallen;
  // The two bests are judged separately, so one win can beat one, both or neither. For example, 40
  // moves and 9 pushes beats a kept 40/10 on moves but not a kept 45/8 on pushes.
  if (!level.ByMoves || FewerMoves(Win.Figures, level.ByMoves->Figures)) {
    fallen.Moves = true;
    if (level.ByMoves) fallen.WasMoves = level.ByMoves->Figures.Moves;
    level.ByMoves = Win;
  }
  if (!level.ByPushes || FewerPushes(Win.Figures, level.ByPushes->Figures)) {
    fallen.Pushes = true;
    if (level.ByPushes) fallen.WasPushes = level.ByPushes->Figures.Pushes;
    level.ByPushes = Win;
  }
  return fallen;
}

std::string FallenBestsText(const TFallenBests& Fallen, const TPathFigures& Figures) {
  // WasMoves and WasPushes are set only when a best that already existed fell, so a level's first
  // win shows nothing.
  if (!Fallen.WasMoves && !Fallen.WasPushes) return "";  // none fell, or a level's first
  std::vector<std::string> parts;
  // A count equal to the old one is not named: if 40/10 was the moves best and 40/9 is won, the
  // moves part is skipped.
  if (Fallen.Moves && Fallen.WasMoves && *Fallen.WasMoves != Figures.Moves) {
    parts.push_back(std::to_string(Figures.Moves) + " moves (was " +
                    std::to_string(*Fallen.WasMoves) + ")");
  }
  if (Fallen.Pushes && Fallen.WasPushes && *Fallen.WasPushes != Figures.Pushes) {
    parts.push_back(std::to_string(Figures.Pushes) + " pushes (was " +
                    std::to_string(*Fallen.WasPushes) + ")");
  }
  // A best that fell on its second count (as many moves, fewer pushes) names both.
  if (parts.empty()) {
    parts.push_back(std::to_string(Figures.Moves) + " moves, " + std::to_string(Figures.Pushes) +
                    " pushes");
  }
  std::string text = "New best: " + parts[0];
  if (parts.size() > 1) text.append(", ").append(parts[1]);
  return text;
}

std::string BestsText(const TLevelWins* Wins) {
  if (!Wins || !Wins->ByMoves) return "";
  const TPathFigures& m = Wins->ByMoves->Figures;
  std::string text =
      "best: " + std::to_string(m.Moves) + " moves, " + std::to_string(m.Pushes) + " pushes";
  // The fewest-pushes win is shown only when it needs fewer pushes than the fewest-moves win.
  if (Wins->ByPushes && Wins->ByPushes->Figures.Pushes < m.Pushes) {
    const TPathFigures& p = Wins->ByPushes->Figures;
    text +=
        "; fewest pushes: " + std::to_string(p.Pushes) + " (" + std::to_string(p.Moves) + " moves)";
  }
  return text;
}

TWins ReadWinsFile(const std::string& Path) {
  try {
    if (!FileExists(Path)) return {};
    const std::vector<std::uint8_t> bytes = ReadFileBytes(Path, kMaxWinsBytes);
    return TWins::Parse(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } catch (const std::exception&) {
    // Any failure to read or parse gives empty wins rather than an error.
    return {};
  }
}

void WriteWinsFile(const std::string& Path, const TWins& Wins) {
  WriteFileAtomically(Path, Wins.Format());
}

}  // namespace tw
