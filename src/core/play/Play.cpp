#include "play/Play.h"

#include <algorithm>

namespace tw {
namespace {

// A cell's code with a box put on it or taken off it; walls and what is not a box stay.
std::uint8_t WithBox(std::uint8_t Code) {
  if (Code == ccFloor) return ccBox;
  if (Code == ccTarget) return ccBoxOnTarget;
  return Code;
}
std::uint8_t WithoutBox(std::uint8_t Code) {
  if (Code == ccBox) return ccFloor;
  if (Code == ccBoxOnTarget) return ccTarget;
  return Code;
}

constexpr std::size_t kRoom = 512;

}  // namespace

TPlay::TPlay(TBoard Start, TMode Mode) : FNow{std::move(Start), 0, 0}, FMode(Mode) {
  if (FMode == TMode::Judge) return;
  // Room for a level's worth of moves from the start, so that playing allocates nothing.
  FMarks.reserve(kRoom);
  FSteps.reserve(kRoom);
  FLayouts.reserve(kRoom);
  ForgetHistory();
}

void TPlay::Remember(const TPlayStep& Step) {
  // Only a move at the recording's end can be taken back: inside an opened recording the bytes
  // after it are not the board's path.
  const bool atEnd = AtRecordingEnd();
  FRecording.WriteByte(Step.Key);
  if (!atEnd) {
    ForgetHistory();
    return;
  }
  // A new move forgets what could be redone.
  const std::size_t boxes = Board().Boxes().size();
  std::size_t layout = FMarks[FAt].Layout;
  FMarks.resize(FAt + 1);
  FSteps.resize(FAt);
  FLayouts.resize(layout + boxes);
  if (Step.Move.Kind == TMoveKind::Pushed) {
    layout = FLayouts.size();
    FLayouts.insert(FLayouts.end(), Board().Boxes().begin(), Board().Boxes().end());
  }
  FMarks.push_back(MarkOfNow(layout));
  FSteps.push_back(Step);
  ++FAt;
}

TMoveOutcome TPlay::Follow(std::uint16_t Key) {
  const TMoveOutcome o = FNow.Board.ApplyKey(Key);
  if (o.Moved() && FMode == TMode::Player) ForgetHistory();
  return o;
}

void TPlay::OpenRecording(std::vector<std::uint8_t> Bytes) {
  FRecording = TMemoryStream(std::move(Bytes));
  if (FMode == TMode::Player) ForgetHistory();
}

std::optional<std::uint8_t> TPlay::NextRecordedKey() {
  std::uint8_t key = 0;
  if (!FRecording.ReadByte(key)) return std::nullopt;
  return key;
}

std::optional<TPlayStep> TPlay::Undo() {
  if (!CanUndo()) return std::nullopt;
  GoTo(FAt - 1);
  FRecording.Truncate(FRecording.Size() - 1);
  return FSteps[FAt];
}

std::optional<TPlayStep> TPlay::Redo() {
  if (!CanRedo()) return std::nullopt;
  const TPlayStep step = FSteps[FAt];
  GoTo(FAt + 1);
  FRecording.WriteByte(step.Key);
  return step;
}

std::vector<TPlayStep> TPlay::UndoGesture() {
  std::vector<TPlayStep> steps;
  while (const std::optional<TPlayStep> step = Undo()) {
    steps.push_back(*step);
    if (!step->JoinsPrevious) break;
  }
  return steps;
}

std::vector<TPlayStep> TPlay::RedoGesture() {
  std::vector<TPlayStep> steps;
  while (const std::optional<TPlayStep> step = Redo()) {
    steps.push_back(*step);
    if (step->Wins() || !CanRedo() || !FSteps[FAt].JoinsPrevious) break;
  }
  return steps;
}

std::vector<TPosition> TPlay::PositionsBeforePushes() const {
  std::vector<TPosition> out;
  if (!AtRecordingEnd()) return out;
  TPlay walker = *this;
  for (std::size_t i = FAt; i-- > 0;) {
    if (FSteps[i].Move.Kind != TMoveKind::Pushed) continue;
    walker.GoTo(i);
    out.push_back(walker.FNow);
  }
  std::reverse(out.begin(), out.end());
  return out;
}

void TPlay::GoTo(std::size_t At) {
  const TMark& to = FMarks[At];
  const std::size_t from = FMarks[FAt].Layout;
  if (to.Layout != from) {
    // Lift the boxes that stand elsewhere in the other layout, then set them down there.
    TBoard& b = FNow.Board;
    const std::size_t n = b.Boxes().size();
    for (std::size_t i = 0; i < n; ++i) {
      const TCellPos p = FLayouts[from + i];
      if (p != FLayouts[to.Layout + i]) b.SetCell(p.X, p.Y, WithoutBox(b.Cell(p.X, p.Y)));
    }
    for (std::size_t i = 0; i < n; ++i) {
      const TCellPos p = FLayouts[to.Layout + i];
      if (p != FLayouts[from + i]) {
        b.SetCell(p.X, p.Y, WithBox(b.Cell(p.X, p.Y)));
        b.MoveBox(int(i), p);
      }
    }
  }
  FNow.Board.SetPlayer(to.Player);
  FNow.Moves = to.Moves;
  FNow.Pushes = to.Pushes;
  FAt = At;
}

void TPlay::ForgetHistory() {
  FMarks.assign(1, MarkOfNow(0));
  FLayouts.assign(Board().Boxes().begin(), Board().Boxes().end());
  FSteps.clear();
  FAt = 0;
}

}  // namespace tw
