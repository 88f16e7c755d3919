/*
 * Replays recorded key bytes on a judge-mode play, which keeps no history and no recording. The
 * result says where and why the replay stopped, with the moves and pushes counted so far, and
 * Describe puts that result into words for the player.
 */
#include "play/Replay.h"

#include "board/MapText.h"
#include "play/Play.h"

namespace tw {

std::string TReplayResult::Describe() const {
  // For Refused and CompletionKey, Consumed is the zero-based index of the stopping byte, so
  // adding one names it as a move numbered from 1.
  const std::string at = "move " + std::to_string(Consumed + 1);
  switch (Stop) {
    case TReplayStop::End:
      return "the recording ends without winning, after " + std::to_string(Moves) + " moves";
    case TReplayStop::Won:
      // For Won, Consumed already counts the winning byte: if the third of five bytes wins,
      // Consumed is 3 and the text is "won at move 3".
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
  return ReplayRecording(ParseMap(MapText), Moves, AllowCompletionKey);
}

TReplayResult ReplayRecording(TBoard Start, std::span<const std::uint8_t> Moves,
                              bool AllowCompletionKey) {
  TPlay play(std::move(Start), TPlay::TMode::Judge);
  TReplayResult r;
  for (; r.Consumed < Moves.size(); ++r.Consumed) {
    const std::uint8_t key = Moves[r.Consumed];
    // The completion key is checked before Play, so when it is not allowed it never reaches the
    // rules.
    if (key == vkC && !AllowCompletionKey) {
      r.Stop = TReplayStop::CompletionKey;
      break;
    }
    const TPlayStep step = play.Play(key);
    // A blocked push may still complete the level (every box already home): it wins without
    // being a move, as in play.
    if (step.Wins()) {
      ++r.Consumed;
      r.Stop = TReplayStop::Won;
      break;
    }
    if (!step.Move.Moved()) {
      r.Stop = TReplayStop::Refused;
      break;
    }
  }
  // A winning blocked push counts no move, so Moves can be less than Consumed.
  r.Moves = play.Moves();
  r.Pushes = play.Pushes();
  return r;
}

}  // namespace tw
