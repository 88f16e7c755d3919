/*
 * Writes and reads the progress file as text: a header line that names the format's version, then
 * one space-separated line per level record, led by its 16-hex-digit key. Parsing takes the field
 * count from the header (7, 6 or 5) and refuses the whole text on any bad field or repeated key,
 * so a damaged file yields no records at all. RecordWin and RecordPlayed change records in place.
 * Played is a counter that rises across the whole map, which lets LatestPlayed find the most
 * recent level by its largest value.
 */
#include "collection/CollectionProgress.h"

#include <algorithm>
#include <charconv>

#include "board/MoveNotation.h"
#include "board/Types.h"

namespace tw {
namespace {

constexpr std::string_view kHeader = "tollywinder collections 3";
constexpr std::string_view kHeaderVersion2 = "tollywinder collections 2";  // no SAVED field
constexpr std::string_view kHeaderVersion1 = "tollywinder collections 1";  // nor PLAYED
constexpr int kMaxCount = 999999;
constexpr int kMaxPlayed = 999999999;

// Takes only a whole field of digits from 0 to Max: at most nine characters keeps the int from
// overflowing, a leading minus gets through from_chars but fails Out >= 0, and "12x" fails because
// the parse stops before the field's end.
bool ReadInt(std::string_view Field, int& Out, int Max = kMaxCount) {
  if (Field.empty() || Field.size() > 9) return false;
  const auto [end, error] = std::from_chars(Field.data(), Field.data() + Field.size(), Out);
  return error == std::errc() && end == Field.data() + Field.size() && Out >= 0 && Out <= Max;
}

// An empty list is written as "-" so the field never vanishes and the reader, which splits on
// spaces, still finds every field.
void PutKeys(std::string& Out, const std::vector<std::uint8_t>& Keys) {
  if (Keys.empty()) Out += "-";
  for (const std::uint8_t k : Keys) Out += StepLetter(k);
}

// A letter's place in kStepLetters, added to vkLeft, gives its key code; any other character
// refuses the field. Keys is appended to, so the caller passes it empty.
bool ReadKeys(std::string_view Field, std::vector<std::uint8_t>& Keys) {
  if (Field.size() > kMaxKeptMoves) return false;
  if (Field == "-") return true;
  for (const char c : Field) {
    const std::size_t d = kStepLetters.find(c);
    if (d == std::string_view::npos) return false;
    Keys.push_back(std::uint8_t(vkLeft + d));
  }
  return true;
}

// Exactly 16 lowercase hex digits; uppercase letters refuse the line.
bool IsKey(std::string_view Field) {
  return Field.size() == 16 &&
         Field.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace

std::string FormatCollectionProgress(const TCollectionProgress& Progress) {
  std::string out(kHeader);
  out += "\n";
  // The map is ordered by key, so the same progress always gives the same text, line for line.
  for (const auto& [key, r] : Progress) {
    out += key + (r.Solved ? " 1 " : " 0 ") + std::to_string(r.BestMoves) + " " +
           std::to_string(r.BestPushes) + " " + std::to_string(r.Played) + " ";
    PutKeys(out, r.Last);
    out += " ";
    PutKeys(out, r.Saved);
    out += "\n";
  }
  return out;
}

std::optional<TCollectionProgress> ParseCollectionProgress(std::string_view Text) {
  if (Text.size() > kMaxCollectionProgressBytes) return std::nullopt;
  TCollectionProgress out;
  std::size_t i = 0;
  bool header = true;
  int fields = 6;
  while (i < Text.size()) {
    std::size_t end = Text.find('\n', i);
    if (end == std::string_view::npos) end = Text.size();
    std::string_view line = Text.substr(i, end - i);
    i = end + 1;
    // A CR before the LF is dropped, so files with CR LF line ends read the same.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (header) {
      if (line != kHeader && line != kHeaderVersion2 && line != kHeaderVersion1) {
        return std::nullopt;
      }
      // Version 3 has seven fields, version 2 six (no SAVED), version 1 five (no PLAYED either).
      fields = line == kHeader ? 7 : line == kHeaderVersion2 ? 6 : 5;
      header = false;
      continue;
    }
    if (line.empty()) continue;
    std::string_view f[7];
    for (int k = 0; k < fields; ++k) {
      // Every field but the last ends at the next space, and the last takes the rest of the line.
      // A line with too few spaces gets npos here and refuses the whole text.
      const std::size_t space = k < fields - 1 ? line.find(' ') : line.size();
      if (space == std::string_view::npos) return std::nullopt;
      f[k] = line.substr(0, space);
      // For the last field space is the line's size, so space + 1 would run past its end; min
      // keeps the removal inside the line.
      line.remove_prefix(std::min(line.size(), space + 1));
    }
    TLevelRecord r;
    // Without PLAYED the LAST keys are the fifth field, and Played stays 0.
    const std::size_t last = fields == 5 ? 4 : 5;
    if (!IsKey(f[0]) || (f[1] != "0" && f[1] != "1") || !ReadInt(f[2], r.BestMoves) ||
        !ReadInt(f[3], r.BestPushes) || (fields >= 6 && !ReadInt(f[4], r.Played, kMaxPlayed)) ||
        !ReadKeys(f[last], r.Last) || (fields == 7 && !ReadKeys(f[6], r.Saved)) ||
        out.count(std::string(f[0]))) {
      return std::nullopt;
    }
    r.Solved = f[1] == "1";
    out.emplace(std::string(f[0]), std::move(r));
  }
  // An empty text never reaches its header and is refused.
  if (header) return std::nullopt;  // not even the first line
  return out;
}

// Fewer moves wins; equal moves then fewer pushes. With a best of 40 moves and 10 pushes, a win of
// 40 and 9 is new, one of 40 and 10 or 41 and 5 is not. A BestMoves of 0 means no best, so any win
// replaces it.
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

void RecordPlayed(TCollectionProgress& Progress, const std::string& Key) {
  int latest = 0;
  // The highest stamp over every record; operator[] then makes the level's record with Played 0
  // when it has none.
  for (const auto& [key, r] : Progress) latest = std::max(latest, r.Played);
  TLevelRecord& record = Progress[Key];
  // Starting the level that is already the latest again adds no stamp, so replays do not raise the
  // counter.
  if (record.Played == latest && latest > 0) return;  // already the latest
  // The played records are sorted by stamp and given 1, 2, 3… in that order, never-played ones
  // staying 0: stamps 5 and 999999999 become 1 and 2, and this level gets 3.
  if (latest >= kMaxPlayed) {
    // Numbered afresh, in the same order, before the count runs out.
    std::vector<TLevelRecord*> order;
    for (auto& [key, r] : Progress) {
      if (r.Played > 0) order.push_back(&r);
    }
    std::sort(order.begin(), order.end(),
              [](const TLevelRecord* A, const TLevelRecord* B) { return A->Played < B->Played; });
    latest = 0;
    for (TLevelRecord* r : order) r->Played = ++latest;
  }
  record.Played = latest + 1;
}

std::optional<std::size_t> LatestPlayed(const TCollectionProgress& Progress,
                                        const std::vector<std::string>& Keys) {
  std::optional<std::size_t> found;
  int latest = 0;
  for (std::size_t i = 0; i < Keys.size(); ++i) {
    const auto it = Progress.find(Keys[i]);
    // Strictly greater, so on equal stamps the earlier index wins, and a never-played level (0) is
    // never found.
    if (it != Progress.end() && it->second.Played > latest) {
      latest = it->second.Played;
      found = i;
    }
  }
  return found;
}

}  // namespace tw
