/*
 * Replays recorded keys on a freshly parsed map and counts moves and pushes. It stops at the first
 * key that wins, is refused, or is a completion key that is not allowed. Describe puts that
 * stopping point into words.
 */
#include "Replay.h"

#include "MapText.h"

namespace tw {

std::string TReplayResult::Describe() const {
  // Consumed is the stopping key's zero-based index; with the second key refused, Consumed is 1
  // and the text reads "move 2".
  const std::string at = "move " + std::to_string(Consumed + 1);
  switch (Stop) {
    case TReplayStop::End:
      return "the recording ends without winning, after " + std::to_string(Moves) + " moves";
    case TReplayStop::Won:
      return "won at move " + std::to_string(Consumed);
    case TReplayStop::Refused:
      return at + " is refused by the rules";
    case TReplayStop::CompletionKey:
      return at + " is the completion key";
  }
  return {};
}

TReplayResult ReplayRecording(std::string_view MapText, std::span<const std::uint8_t> Moves,
                              bool AllowCompletionKey) {
  TBoard board = ParseMap(MapText);
  TReplayResult r;
  for (; r.Consumed < Moves.size(); ++r.Consumed) {
    const std::uint8_t key = Moves[r.Consumed];
    if (key == vkC && !AllowCompletionKey) {
      r.Stop = TReplayStop::CompletionKey;
      return r;
    }
    const TMoveOutcome o = board.ApplyKey(key);
    if (o.Moved()) ++r.Moves;
    if (o.Kind == TMoveKind::Pushed) ++r.Pushes;
    // A blocked push may still complete the level (every box already home): it wins without
    // being a move, as in play.
    if (o.Completes) {
      // Counts the winning key as consumed, so Describe's Won case uses Consumed without adding 1.
      ++r.Consumed;
      r.Stop = TReplayStop::Won;
      return r;
    }
    if (!o.Moved()) {
      r.Stop = TReplayStop::Refused;
      return r;
    }
  }
  return r;
}

}  // namespace tw
