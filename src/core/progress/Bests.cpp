/*
 * Reads and writes the best-results file. Parse sends each valid "LEVEL MOVES PUSHES" line through
 * Record, so a file that lists a level twice keeps the better line. Format writes the bests back
 * in level order. ProvenBest replays a recording to decide whether a win may be kept as a best.
 */
#include "progress/Bests.h"

#include <charconv>

#include "play/Replay.h"
#include "support/FileUtil.h"

namespace tw {
namespace {

constexpr int kMaxCount = 999999;

// A whole number from 0 to kMaxCount at the start of Text, which then begins after it.
bool ReadCount(std::string_view& Text, int& Out) {
  while (!Text.empty() && (Text.front() == ' ' || Text.front() == '\t')) Text.remove_prefix(1);
  // from_chars also reads a leading minus sign; a negative value, one over kMaxCount, or one too
  // large for int fails the line.
  const auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), Out);
  if (ec != std::errc() || Out < 0 || Out > kMaxCount) return false;
  Text.remove_prefix(std::size_t(end - Text.data()));
  return true;
}

}  // namespace

TBests TBests::Parse(std::string_view Text) {
  TBests bests;
  while (!Text.empty()) {
    const std::size_t eol = Text.find('\n');
    std::string_view line = Text.substr(0, eol);
    // The last line needs no newline: when none is found, the whole rest of the text is taken as
    // the line.
    Text.remove_prefix(eol == std::string_view::npos ? Text.size() : eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    int level = 0, moves = 0, pushes = 0;
    if (!ReadCount(line, level) || !ReadCount(line, moves) || !ReadCount(line, pushes)) continue;
    if (level < 1 || level > kLevelCount || moves < 1 || pushes > moves ||
        line.find_first_not_of(" \t") != std::string_view::npos) {
      continue;
    }
    bests.Record(level, {moves, pushes});
  }
  return bests;
}

std::string TBests::Format() const {
  std::string text;
  for (int level = 1; level <= kLevelCount; ++level) {
    if (const auto& b = FLevels[std::size_t(level)]) {
      text += std::to_string(level) + " " + std::to_string(b->Moves) + " " +
              std::to_string(b->Pushes) + "\n";
    }
  }
  return text;
}

const std::optional<TBest>& TBests::Of(int Level) const {
  static const std::optional<TBest> kNone;
  // An out-of-range level gets a reference to a static empty optional, so the returned reference
  // always stays valid.
  return Level >= 1 && Level <= kLevelCount ? FLevels[std::size_t(Level)] : kNone;
}

bool TBests::Record(int Level, TBest Result) {
  if (Level < 1 || Level > kLevelCount || Result.Moves < 1) return false;
  auto& best = FLevels[std::size_t(Level)];
  // A tie on both counts keeps the old best, and the call returns false.
  if (best && (best->Moves < Result.Moves ||
               (best->Moves == Result.Moves && best->Pushes <= Result.Pushes))) {
    return false;
  }
  best = Result;
  return true;
}

std::optional<TBest> ProvenBest(const TBoard& Start, std::span<const std::uint8_t> Recording,
                                int Moves) {
  // Passing false means a recording that contains the completion key stops as CompletionKey and
  // can never become a best.
  const TReplayResult r = ReplayRecording(Start, Recording, false);
  if (!r.WinsExactly(Recording.size()) || r.Moves != Moves) return std::nullopt;
  return TBest{r.Moves, r.Pushes};
}

TBests ReadBestsFile(const std::string& Path) {
  try {
    // A missing file is not an error: it only means there are no bests yet.
    if (!FileExists(Path)) return {};
    const std::vector<std::uint8_t> bytes = ReadFileBytes(Path, kMaxBestsBytes);
    return TBests::Parse(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } catch (const std::exception&) {
    return {};  // a damaged or foreign file: no bests yet, the next win writes a good one
  }
}

void WriteBestsFile(const std::string& Path, const TBests& Bests) {
  const std::string text = Bests.Format();
  WriteFileAtomically(Path, text, TLinks::Replace);
}

}  // namespace tw
