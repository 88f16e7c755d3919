// The play of one level as a value: the board, the counts, the recording and the positions the
// player can go back and forth between. Copy it, compare it, hand it to a worker: it owns no
// figure, file or view. The game, the judge of shared paths and the level tools all play on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "board/Board.h"
#include "support/MemoryStream.h"

namespace tw {

// Where play stands: the board and the counts that led there.
struct TPosition {
  TBoard Board;
  int Moves = 0;
  int Pushes = 0;
  bool operator==(const TPosition&) const = default;
};

// One counted move as the history keeps it: its key and what the rule did.
struct TPlayStep {
  std::uint8_t Key = 0;
  TMoveOutcome Move;
  // Made in one gesture with the step before it (a walk the mouse asked for): undone and redone
  // together with it.
  bool JoinsPrevious = false;
  // The move completes the level (a counted move that does is a win).
  bool Wins() const { return Move.Completes; }
  bool operator==(const TPlayStep&) const = default;
};

class TPlay {
 public:
  // A player can go back and forth and has a recording; a judge replays bytes it already holds
  // once, and keeps neither.
  enum class TMode { Player, Judge };

  TPlay() : TPlay(TBoard()) {}
  explicit TPlay(TBoard Start, TMode Mode = TMode::Player);

  const TPosition& Position() const { return FNow; }
  const TBoard& Board() const { return FNow.Board; }
  int Moves() const { return FNow.Moves; }
  int Pushes() const { return FNow.Pushes; }
  // Every counted move's key; an opened recording in place of them until it is played through.
  const TMemoryStream& Recording() const { return FRecording; }

  // A counted move: applied, counted, and its key written at the recording's position. It may be
  // taken back when that position was the recording's end. (Inline: the judge's loop over a
  // recording is this and the rule, nothing more.)
  TPlayStep Play(std::uint16_t Key, bool JoinsPrevious = false) {
    const TPlayStep step{std::uint8_t(Key & 0xFF), FNow.Board.ApplyKey(Key), JoinsPrevious};
    if (!step.Move.Moved()) return step;
    ++FNow.Moves;
    if (step.Move.Kind == TMoveKind::Pushed) ++FNow.Pushes;
    if (FMode == TMode::Player) Remember(step);
    return step;
  }
  // A move of a replay: the board follows it; nothing is counted or recorded and nothing wins.
  TMoveOutcome Follow(std::uint16_t Key);

  // Puts Bytes in place of the recording, to be read from its start; the history is forgotten.
  void OpenRecording(std::vector<std::uint8_t> Bytes);
  // The recorded key at the recording's position, which then advances; nothing at its end.
  std::optional<std::uint8_t> NextRecordedKey();
  bool AtRecordingEnd() const { return FRecording.Position() == FRecording.Size(); }

  // Steps back and forth through the positions of the counted moves. Nothing to step through
  // while an opened recording has bytes left: the bytes after its position are not this path.
  bool CanUndo() const { return FAt > 0 && AtRecordingEnd(); }
  bool CanRedo() const { return FAt < FSteps.size() && AtRecordingEnd(); }
  // The step taken back or made again, or nothing.
  std::optional<TPlayStep> Undo();
  std::optional<TPlayStep> Redo();
  // A whole gesture: the steps taken back, the last made first; or made again, in order, up to
  // the first that wins.
  std::vector<TPlayStep> UndoGesture();
  std::vector<TPlayStep> RedoGesture();

  // The positions right before each push that undo can go back to, oldest first.
  std::vector<TPosition> PositionsBeforePushes() const;

  bool operator==(const TPlay&) const = default;

 private:
  // A position of the history. Walls and targets never change in play, so a position is the
  // player, the counts and where the boxes stand; a step that pushes nothing shares the box
  // layout of the position before it.
  struct TMark {
    TCellPos Player;
    int Moves = 0;
    int Pushes = 0;
    std::size_t Layout = 0;  // where its boxes start in FLayouts
    bool operator==(const TMark&) const = default;
  };

  // Records a counted move made on FNow, and keeps its position to come back to.
  void Remember(const TPlayStep& Step);
  TMark MarkOfNow(std::size_t Layout) const {
    return {Board().Player(), Moves(), Pushes(), Layout};
  }
  // FNow becomes the position of mark At.
  void GoTo(std::size_t At);
  // The current position becomes the only one: what came before cannot be reached any more.
  void ForgetHistory();

  TPosition FNow;
  TMode FMode = TMode::Player;
  // FMarks[0] is where the history starts; FSteps[i] leads from FMarks[i] to FMarks[i + 1];
  // FAt is the current position. Positions after FAt can be redone.
  std::vector<TMark> FMarks;
  std::vector<TCellPos> FLayouts;  // the box layouts of the marks, one box count each
  std::vector<TPlayStep> FSteps;
  std::size_t FAt = 0;
  TMemoryStream FRecording;
};

}  // namespace tw
