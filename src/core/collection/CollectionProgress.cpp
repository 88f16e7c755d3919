#include "collection/CollectionProgress.h"

#include <charconv>

#include "board/Types.h"

namespace tw {
namespace {

constexpr std::string_view kHeader = "tollywinder collections 1";
constexpr int kMaxCount = 999999;

bool ReadInt(std::string_view Field, int& Out) {
  if (Field.empty() || Field.size() > 6) return false;
  const auto [end, error] = std::from_chars(Field.data(), Field.data() + Field.size(), Out);
  return error == std::errc() && end == Field.data() + Field.size() && Out >= 0 && Out <= kMaxCount;
}

bool IsKey(std::string_view Field) {
  return Field.size() == 16 &&
         Field.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace

std::string FormatCollectionProgress(const TCollectionProgress& Progress) {
  std::string out(kHeader);
  out += "\n";
  for (const auto& [key, r] : Progress) {
    out += key + (r.Solved ? " 1 " : " 0 ") + std::to_string(r.BestMoves) + " " +
           std::to_string(r.BestPushes) + " ";
    if (r.Last.empty()) out += "-";
    for (const std::uint8_t k : r.Last) out += "LURD"[(k - vkLeft) & 3];
    out += "\n";
  }
  return out;
}

std::optional<TCollectionProgress> ParseCollectionProgress(std::string_view Text) {
  if (Text.size() > kMaxCollectionProgressBytes) return std::nullopt;
  TCollectionProgress out;
  std::size_t i = 0;
  bool header = true;
  while (i < Text.size()) {
    std::size_t end = Text.find('\n', i);
    if (end == std::string_view::npos) end = Text.size();
    std::string_view line = Text.substr(i, end - i);
    i = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (header) {
      if (line != kHeader) return std::nullopt;
      header = false;
      continue;
    }
    if (line.empty()) continue;
    std::string_view f[5];
    for (int k = 0; k < 5; ++k) {
      const std::size_t space = k < 4 ? line.find(' ') : line.size();
      if (space == std::string_view::npos) return std::nullopt;
      f[k] = line.substr(0, space);
      line.remove_prefix(std::min(line.size(), space + 1));
    }
    TLevelRecord r;
    if (!IsKey(f[0]) || (f[1] != "0" && f[1] != "1") || !ReadInt(f[2], r.BestMoves) ||
        !ReadInt(f[3], r.BestPushes) || f[4].size() > kMaxKeptMoves ||
        out.count(std::string(f[0]))) {
      return std::nullopt;
    }
    r.Solved = f[1] == "1";
    if (f[4] != "-") {
      for (const char c : f[4]) {
        const std::size_t d = std::string_view("LURD").find(c);
        if (d == std::string_view::npos) return std::nullopt;
        r.Last.push_back(std::uint8_t(vkLeft + d));
      }
    }
    out.emplace(std::string(f[0]), std::move(r));
  }
  if (header) return std::nullopt;  // not even the first line
  return out;
}

bool RecordWin(TLevelRecord& Record, int Moves, int Pushes) {
  Record.Solved = true;
  if (Record.BestMoves > 0 &&
      (Moves > Record.BestMoves || (Moves == Record.BestMoves && Pushes >= Record.BestPushes))) {
    return false;
  }
  Record.BestMoves = Moves;
  Record.BestPushes = Pushes;
  return true;
}

}  // namespace tw
