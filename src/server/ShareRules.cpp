/*
 * Parses and checks the two steps of sharing a path. The first is a URL-encoded form that claims a
 * level, a move count, a nick and an optional e-mail and map. The second is an uploaded recording
 * that must prove that claim when replayed. ParseShareForm only splits and decodes fields;
 * CheckShare applies the value rules and turns a passing form into a TSharedPath, with a map in
 * its canonical text. JudgeUpload replays the bytes on the level's board. TShareQuota keeps hourly
 * counts per address under one mutex: Refusal only reads them and Added only raises them.
 */
#include "ShareRules.h"

#include <array>

#include "board/MapText.h"
#include "collection/Collection.h"
#include "play/Replay.h"
#include "sharing/PathProtocol.h"

namespace tw::server {
namespace {

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The value of digits, or -1 beyond Max.
int DigitsValue(std::string_view s, int Max) {
  long long v = 0;
  for (char c : s) {
    v = v * 10 + (c - '0');
    if (v > Max) return -1;
  }
  return int(v);
}

// Returns false so a check can fail in one statement; Error may be null when no text is wanted.
bool Fail(std::string* Error, const std::string& Text) {
  if (Error) *Error = Text;
  return false;
}

}  // namespace

// Every '&' ends a pair, a trailing one included. "level=001&" ends with an empty pair that has no
// '=', and is refused; an empty body is one empty pair and is refused the same way. Names are
// compared undecoded.
std::optional<TShareForm> ParseShareForm(std::string_view Body, std::string* Error) {
  if (Body.size() > kMaxShareBody) {
    Fail(Error, "the form is too long");
    return std::nullopt;
  }
  TShareForm form;
  std::string map;
  std::array<bool, 5> seen{};
  const std::array<std::pair<std::string_view, std::string*>, 5> fields = {{{"level", &form.Level},
                                                                            {"moves", &form.Moves},
                                                                            {"nick", &form.Nick},
                                                                            {"email", &form.Email},
                                                                            {"map", &map}}};
  // Indexes 0 to 3 of fields are required; index 4, the map, is optional.
  constexpr std::size_t kRequired = 4;  // the map is the last field, and may be left out
  std::size_t at = 0;
  while (at <= Body.size()) {
    const std::size_t end = std::min(Body.find('&', at), Body.size());
    const std::string_view pair = Body.substr(at, end - at);
    const std::size_t eq = pair.find('=');
    if (eq == std::string_view::npos) {
      Fail(Error, "a field of the form has no value");
      return std::nullopt;
    }
    const std::string_view name = pair.substr(0, eq);
    bool known = false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].first != name) continue;
      if (seen[i]) {
        Fail(Error, "the field " + std::string(name) + " comes twice");
        return std::nullopt;
      }
      // Only the text after the first '=' is the value, so "nick=a=b" gives "a=b" once decoded.
      seen[i] = known = true;
      *fields[i].second = DecodeFormValue(pair.substr(eq + 1));
    }
    if (!known) {
      Fail(Error, "the form has an unknown field");
      return std::nullopt;
    }
    at = end + 1;
  }
  for (std::size_t i = 0; i < kRequired; ++i) {
    if (!seen[i]) {
      Fail(Error, "the field " + std::string(fields[i].first) + " is missing");
      return std::nullopt;
    }
  }
  // A map field given empty still sets Map, to an empty string; without the field, Map stays
  // unset.
  if (seen[kRequired]) form.Map = std::move(map);
  return form;
}

std::string FormatShareForm(const TShareForm& Form) {
  std::string body = VerdictRequestBody(Form.Level, Form.Moves, Form.Nick, Form.Email);
  // An empty map is a field all the same: the form says what it was given.
  if (Form.Map) body.append("&map=").append(EncodeFormValue(*Form.Map));
  return body;
}

namespace {

// Characters (in UTF-8) that show nothing themselves but turn or hide the text around them, so
// that a nick can pass for another's on the page: zero-width spaces and joiners, the direction
// marks, embeddings, overrides and isolates, the word joiner and invisible operators, the byte
// order mark.
bool HasInvisibleFormatting(std::string_view Text) {
  // Returns 0 past the end, which matches none of the lead bytes tested, so a sequence cut short
  // at the end of Text is never read beyond it.
  auto at = [&](std::size_t I) { return I < Text.size() ? (unsigned char)Text[I] : 0u; };
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const unsigned a = at(i), b = at(i + 1), c = at(i + 2);
    if (a == 0xd8 && b == 0x9c) return true;               // U+061C
    if (a == 0xef && b == 0xbb && c == 0xbf) return true;  // U+FEFF
    if (a != 0xe2) continue;
    if (b == 0x80 && ((c >= 0x8b && c <= 0x8f) || (c >= 0xaa && c <= 0xae)))  // U+200B-200F,
      return true;                                                            // U+202A-202E
    if (b == 0x81 && c >= 0xa0 && c <= 0xaf) return true;                     // U+2060-206F
  }
  return false;
}

}  // namespace

// With a map, the level must be exactly "000" and the map must read as one level. Without a map,
// the level must be three digits from 001 up to kLevelCount; "000" fails at DigitsValue's 0 and
// gets its own message.
std::optional<TSharedPath> CheckShare(const TShareForm& Form, std::string* Reason) {
  TSharedPath claim;
  if (Form.Map) {
    if (Form.Level != "000") {
      Fail(Reason, "A level's map goes with level 000 only.");
      return std::nullopt;
    }
    const TCollection read = ParseCollection(*Form.Map);
    // Levels and refused ones are counted together: a map with one good and one refused level gets
    // "not 2".
    if (read.Levels.size() + read.Refused.size() != 1) {
      Fail(Reason, read.Levels.empty() && read.Refused.empty()
                       ? "The map holds no level."
                       : "The map must hold one level, not " +
                             std::to_string(read.Levels.size() + read.Refused.size()) + ".");
      return std::nullopt;
    }
    if (!read.Refused.empty()) {
      Fail(Reason, "The map is not a level the game plays: " + read.Refused[0].Reason + ".");
      return std::nullopt;
    }
    claim.Map = CanonicalMapText(read.Levels[0]);
  } else if (Form.Level.size() != 3 || !AllDigits(Form.Level) ||
             (claim.Level = DigitsValue(Form.Level, kLevelCount)) < 1) {
    Fail(Reason, Form.Level == "000" ? "A share of level 000 needs the level's map."
                                     : "The level must be 001 to 021.");
    return std::nullopt;
  }
  // At least six digits, leading zeros allowed: "000042" and "0000042" both give 42. "1000000"
  // passes kMaxMoves and gives -1, and "000000" gives 0; both are refused.
  if (Form.Moves.size() < 6 || !AllDigits(Form.Moves) ||
      (claim.Moves = DigitsValue(Form.Moves, kMaxMoves)) < 1) {
    Fail(Reason, "The moves must be six digits, 000001 to 999999.");
    return std::nullopt;
  }
  // Length is counted in bytes, so 32 bytes holds fewer multibyte letters. Bytes from 128 up pass
  // the loop below, so UTF-8 text is allowed apart from the invisible characters.
  bool printable =
      !Form.Nick.empty() && Form.Nick.size() <= kMaxNick && !HasInvisibleFormatting(Form.Nick);
  for (unsigned char c : Form.Nick) printable = printable && c >= 32 && c != 127;
  if (!printable) {
    Fail(Reason, "Please type a nick of 1 to 32 letters, digits or signs before you share.");
    return std::nullopt;
  }
  if (!Form.Email.empty() && (Form.Email.size() > kMaxEmail || !EmailMaskAccepts(Form.Email))) {
    Fail(Reason, "The e-mail address is not valid; leave it empty or correct it.");
    return std::nullopt;
  }
  claim.Nick = Form.Nick;
  claim.Email = Form.Email;
  return claim;
}

// Exactly 16 characters, lowercase hex only: "ABCDEF..." fails.
bool IsMapId(std::string_view Text) {
  return Text.size() == 16 && Text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Refused levels are not counted here; the text must read as exactly one level, or this throws.
TBoard MapBoard(std::string_view CanonicalMap) {
  const TCollection read = ParseCollection(CanonicalMap);
  if (read.Levels.size() != 1) throw std::runtime_error("a stored map is no level");
  return CollectionBoard(read.Levels[0]);
}

// Called with FMutex held. Hours are counted from the epoch, and a new one empties the counts of
// every address at once.
void TShareQuota::Roll(std::int64_t NowMs) {
  const std::int64_t hour = NowMs / (60 * 60 * 1000);
  if (hour != FHour) {  // a new hour: every address starts again
    FHour = hour;
    FCounts.clear();
  }
}

// Uses find, so asking never creates an entry. The level limit is checked only for NewLevel: an
// address at 20 new levels may still share a result on a known level until it reaches its result
// limit.
std::string TShareQuota::Refusal(const std::string& Address, bool NewLevel, std::int64_t NowMs) {
  const std::lock_guard lock(FMutex);
  Roll(NowMs);
  const auto it = FCounts.find(Address);
  const TCount c = it == FCounts.end() ? TCount{} : it->second;
  if (NewLevel && c.Levels >= FLevelsPerHour) {
    return "You have added " + std::to_string(c.Levels) +
           " new levels this hour, as many as one address may; please share this one later.";
  }
  if (c.Results >= FResultsPerHour) {
    return "You have shared " + std::to_string(c.Results) +
           " paths of such levels this hour, as many as one address may; please try again later.";
  }
  return {};
}

// Each call counts one result and, with NewLevel, one level; entries go only when the hour rolls.
void TShareQuota::Added(const std::string& Address, bool NewLevel, std::int64_t NowMs) {
  const std::lock_guard lock(FMutex);
  Roll(NowMs);
  TCount& c = FCounts[Address];
  c.Levels += NewLevel ? 1 : 0;
  ++c.Results;
}

TJudgement JudgeUpload(std::string_view MapText, std::span<const std::uint8_t> Recording,
                       int ClaimedMoves) {
  return JudgeUpload(ParseMap(MapText), Recording, ClaimedMoves);
}

// Moves and Pushes are filled from the replay even when the upload is refused. The order of checks
// decides the one reason the player sees: the completion key comes first, then a recording that
// does not win exactly at its end, then a byte that is no move, and the claimed count last.
TJudgement JudgeUpload(const TBoard& Start, std::span<const std::uint8_t> Recording,
                       int ClaimedMoves) {
  TJudgement j;
  if (Recording.empty()) {
    j.Reason = "The recording is empty.";
    return j;
  }
  if (Recording.size() > kMaxRecording) {
    j.Reason = "The recording is too large.";
    return j;
  }
  const TReplayResult r = ReplayRecording(Start, Recording, false);
  j.Moves = r.Moves;
  j.Pushes = r.Pushes;
  if (r.Stop == TReplayStop::CompletionKey) {
    j.Reason = "The recording uses the completion key.";
  } else if (!r.WinsExactly(Recording.size())) {
    j.Reason = r.Won() ? "The recording goes on after the level is won."
                       : "The recording does not win the level: " + r.Describe() + ".";
  } else if (std::size_t(r.Moves) != Recording.size()) {
    j.Reason = "The recording holds a key that is no move.";
  } else if (r.Moves != ClaimedMoves) {
    j.Reason = "The recording has " + std::to_string(r.Moves) + " moves, not the " +
               std::to_string(ClaimedMoves) + " claimed.";
  } else {
    j.Accepted = true;
  }
  return j;
}

}  // namespace tw::server
