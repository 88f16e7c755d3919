// What a player did with each collection level, by the level's key (its rows), so the same level
// in two files is one level: solved or not, the best win, and where play last stood (the keys
// from the start).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

inline constexpr const char* kCollectionProgressFileName = "collections.txt";
inline constexpr std::size_t kMaxCollectionProgressBytes = std::size_t(64) << 20;
inline constexpr std::size_t kMaxKeptMoves = 100000;

struct TLevelRecord {
  bool Solved = false;
  int BestMoves = 0;  // 0: no best
  int BestPushes = 0;
  std::vector<std::uint8_t> Last;  // arrow keys from the level's start to where play stood
  int Played = 0;                  // when it was last played: the highest is the latest (0: never)
  std::vector<std::uint8_t> Saved = {};  // keys to the position the player saved, if any
  bool operator==(const TLevelRecord&) const = default;
};

using TCollectionProgress = std::map<std::string, TLevelRecord>;

// "tollywinder collections 3", then one line per level: KEY SOLVED BEST-MOVES BEST-PUSHES
// PLAYED LAST SAVED (the keys as L U R D letters, "-" for none). Files of version 2 (no SAVED)
// and 1 (no PLAYED either) are read too.
std::string FormatCollectionProgress(const TCollectionProgress& Progress);
// Nothing when the text is damaged anywhere: then nothing of it is believed.
std::optional<TCollectionProgress> ParseCollectionProgress(std::string_view Text);

// A win recorded: solved, and the best when it has fewer moves (then pushes) than the one kept.
// Says whether it is a new best.
bool RecordWin(TLevelRecord& Record, int Moves, int Pushes);

// The level started now becomes the latest played.
void RecordPlayed(TCollectionProgress& Progress, const std::string& Key);
// Of these levels' keys, the index of the one played latest; nothing when none was played.
std::optional<std::size_t> LatestPlayed(const TCollectionProgress& Progress,
                                        const std::vector<std::string>& Keys);

}  // namespace tw
