/*
 * TGame keeps the play value (FPlay) and the figures, frame buffer and view that show it in step
 * with each other. Every level start goes through Begin: it clears the board and the box figures
 * and runs a loader that reads map text over the board, blits tiles and creates box figures. It
 * then records the start board and level map. Keys pass through PlayKey into TPlay, and ShowStep,
 * ShowUndone and ShowBoard move the figures to match. FBoxes is indexed like Board().Boxes(),
 * because steps and FindBox name boxes by that index.
 */
#include "game/Game.h"

#include "board/MoveNotation.h"
#include "game/DataFiles.h"
#include "support/Errors.h"
#include "support/FileUtil.h"

namespace tw {

// Each null service is replaced by a do-nothing member of this object, so later calls never test
// for null; errors fall back to the shared standard-error handler.
TGame::TGame(std::string AppDir, TGameServices Services)
    : FAppDir(std::move(AppDir)),
      FServices(Services),
      FView(Services.View ? Services.View : &FNullView),
      FWavePlayer(Services.WavePlayer ? Services.WavePlayer : &FNullWavePlayer),
      FExceptionHandler(Services.ExceptionHandler ? Services.ExceptionHandler
                                                  : &TStderrExceptionHandler::Instance()),
      FDialogs(Services.Dialogs ? Services.Dialogs : &FNullDialogs) {}

TGame::~TGame() {
  // Figures report their hiding to the view; it may already be gone.
  FView = &FNullView;
}

void TGame::InvalidateRect(const TRect& R) {
  FView->InvalidateRect(R);
}

void TGame::PaintFloor() {
  FFrame.Fill(FloorColor);
  FView->FrameChanged();
}

// A new TPlay is built from the board alone, so the old play's counts, recording and undo history
// are dropped.
void TGame::Restart(TBoard Board) {
  FPlay = TPlay(std::move(Board));
}

// Placing the player on the board restarts the play, so creating the keeper also drops any moves
// made.
void TGame::CreateKeeper(int X, int Y) {
  std::array<std::string, 4> files;
  for (std::size_t i = 0; i < files.size(); ++i) files[i] = FAppDir + data::kKeeperImages[i];
  FKeeper = std::make_unique<TTollywinder>(this, files, X, Y, ImageLeft(), ImageTop(), MaskMagenta);
  FKeeper->LoadSound(FAppDir + data::kStepSound);
  TBoard board = Board();
  board.SetPlayer({X, Y});
  Restart(std::move(board));
}

void TGame::FreeFigures() {
  FBoxes.clear();
  FKeeper.reset();
}

void TGame::AddBox(int X, int Y) {
  FBoxes.push_back(std::make_unique<TBox>(this, FBoxLook, X, Y, ImageLeft(), ImageTop()));
}

void TGame::ApplyChar(TBoard& Board, char Ch, int X, int Y, const TBitmap& WallTile,
                      const TBitmap& TargetTile) {
  // Tiles first: a tile that cannot be drawn stops the map before its cell is written.
  if (Ch == '1') BlitToFrame(WallTile, FFrame.Bits(), X * kCellSize, Y * kCellSize);
  if (Ch == '4' || Ch == '5') BlitToFrame(TargetTile, FFrame.Bits(), X * kCellSize, Y * kCellSize);
  // The board cell is written whether or not a keeper exists; only the figures depend on it.
  Board.ApplyMapChar(Ch, X, Y);
  // A box that starts on its target is drawn and played like one pushed there.
  if (Ch == '2' || Ch == '5') AddBox(X, Y);
  // A '3' only moves an existing keeper, facing up.
  if (Ch == '3' && FKeeper) FKeeper->Walk(X, Y, std::uint8_t(vkUp), true);
}

void TGame::ApplyMapText(std::string_view Text, const TBitmap& WallTile,
                         const TBitmap& TargetTile) {
  // Map text is read over a copy of the current board, which Begin has already cleared of cells
  // and boxes.
  TBoard board = Board();
  try {
    ForEachMapChar(
        Text, [&](char Ch, int X, int Y) { ApplyChar(board, Ch, X, Y, WallTile, TargetTile); });
  } catch (...) {
    // What was read before the failure stands, figures and board alike.
    Restart(std::move(board));
    // Rethrown so that LoadMapText can report the failure.
    throw;
  }
  Restart(std::move(board));
}

void TGame::LoadMap(const std::string& FileName) {
  std::vector<std::uint8_t> text;
  try {
    text = ReadFileBytes(FileName, kMaxMapBytes);
  } catch (const std::exception& e) {
    // A file that cannot be read is logged and shown, and the frame is still announced because
    // Begin has already painted the floor.
    FExceptionHandler->HandleException(FServices.Sender, e);
    FDialogs->ShowMessage(std::string("Unexpected error: ") + e.what());
    FView->FrameChanged();
    return;
  }
  LoadMapText(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

void TGame::LoadMapText(std::string_view Text) {
  std::string undrawable;  // a tile whose pixel format cannot be drawn, named in the log
  try {
    FBoxLook = TBoxLook::Load(FAppDir + data::kBoxImage, FAppDir + data::kBoxSound, FloorColor);
    const std::string wallFile = FAppDir + data::kWallTile;
    const std::string targetFile = FAppDir + data::kTargetTile;
    const TBitmap wall = LoadBitmapFromFile(wallFile);
    const TBitmap target = LoadBitmapFromFile(targetFile);
    // The wall tile is checked first, so when both tiles are undrawable only the wall's file is
    // named in the log.
    if (BytesPerPixel(wall.PixelFormat) < 0) undrawable = wallFile;
    if (BytesPerPixel(target.PixelFormat) < 0 && undrawable.empty()) undrawable = targetFile;
    ApplyMapText(Text, wall, target);
  } catch (const std::exception& e) {
    if (undrawable.empty()) {
      FExceptionHandler->HandleException(FServices.Sender, e);
    } else {
      FExceptionHandler->HandleException(
          FServices.Sender, EProjectError(std::string(e.what()) + " in " + undrawable));
    }
    FDialogs->ShowMessage(std::string("Unexpected error: ") + e.what());
  }
  // Announced on success and failure alike, since tiles may have been drawn before a failure.
  FView->FrameChanged();
}

void TGame::LoadLevel(int Level) {
  LoadMap(FAppDir + data::LevelMap(Level));
  FView->SetCaption(LevelCaption(Level));
}

void TGame::StartLevel(int Level) {
  Begin(Level, [&] { LoadLevel(Level); });
}

void TGame::StartBoard(const TBoard& Start, const std::string& Caption) {
  // The game's map digits, but for a player on a target, whom they cannot write: he is placed
  // after the cells are read.
  std::string text;
  for (int y = 0; y < kGridRows; ++y) {
    for (int x = 0; x < kGridCols; ++x) {
      const std::uint8_t c = Start.Cell(x, y);
      const bool player = Start.HasPlayer() && Start.Player() == TCellPos{x, y};
      text += c == ccWall          ? '1'
              : c == ccBox         ? '2'
              : c == ccTarget      ? '4'
              : c == ccBoxOnTarget ? '5'
              : player             ? '3'
                                   : '0';
    }
    text += "\r\n";
  }
  // Boards of other levels than the game's share one id: their start tells them apart.
  const bool same = FLevel == kBoardLevel && FLevelStart == Start;
  // The lambda captures text by reference; Begin runs it before returning.
  Begin(same ? kBoardLevel : kOtherBoardLevel, [&] {
    LoadMapText(text);
    if (Start.HasPlayer() && Start.Cell(Start.Player().X, Start.Player().Y) == ccTarget) {
      TBoard board = Board();
      board.SetPlayer(Start.Player());
      Restart(std::move(board));
      if (FKeeper) FKeeper->Walk(Start.Player().X, Start.Player().Y, std::uint8_t(vkUp), true);
    }
    FView->SetCaption(Caption);
  });
  // Begin stored the id it was given; this resets it so the next StartBoard compares against
  // kBoardLevel.
  FLevel = kBoardLevel;
}

void TGame::Begin(int Id, const std::function<void()>& Load) {
  // Starting a level again must not throw away work for good: the play is kept to come back to.
  std::optional<TPlay> before;
  // The old play is saved only when the same level is started again with a recording and at least
  // one move.
  if (Id == FLevel && FHasRecording && FPlay.Moves() > 0) before = FPlay;
  PaintFloor();
  FBoxes.clear();
  TBoard board = Board();
  board.ClearCells();
  board.ClearBoxes();
  Restart(std::move(board));
  // Set before Load, so ShowCounts already reports the fresh play's zero counts.
  FHasRecording = true;
  ShowCounts();
  Load();
  FLevelStart = Board();
  // The level map, used by IsDeadSquare and LostBoxes, is built from the board the loader
  // produced.
  FLevelMap.emplace(Board());
  FInputLocked = false;
  FLevel = Id;
  // A map changed meanwhile has other boxes: the old play cannot come back on it.
  FUndoGoTo = false;
  // The old play returns only if it has as many boxes as the new figures, since figures are
  // indexed like its boxes.
  if (before && before->Board().Boxes().size() == FBoxes.size()) {
    FBeforeRestart = std::move(before);
  } else {
    FBeforeRestart.reset();
  }
}

void TGame::ReplaceRecording(std::vector<std::uint8_t> Bytes) {
  FPlay.OpenRecording(std::move(Bytes));  // the board now follows the opened recording
  FBeforeRestart.reset();
  FUndoGoTo = false;
  FHasRecording = true;
}

void TGame::ShowCounts() {
  FView->SetMovesCaption(MovesCaption());
  FView->SetPushesCaption(PushesCaption());
  const TPathFigures figures = Figures();
  FView->SetFiguresCaptions(BoxChangesCaption(figures), SessionsCaption(figures));
}

bool TGame::MayTakeBack() const {
  return !FReplaying && !FInputLocked && FKeeper && FHasRecording;
}

// Undo is also possible with no move to undo, as long as a play from before a restart is waiting.
bool TGame::CanUndo() const {
  return MayTakeBack() && (FPlay.CanUndo() || FBeforeRestart);
}

bool TGame::CanRedo() const {
  return MayTakeBack() && FPlay.CanRedo();
}

bool TGame::Undo() {
  if (!MayTakeBack()) return false;
  // After GoToPath the jump counts as one step, so undo restores the earlier play even when the
  // current play has moves of its own.
  if (!FPlay.CanUndo() || FUndoGoTo) return UndoRestart();
  for (const TPlayStep& step : FPlay.UndoGesture()) ShowUndone(step);
  ShowCounts();
  return true;
}

// For example, with 10 moves and Moves 7 it undoes three single moves; if the history ends at 8 it
// returns false with 8 moves left.
bool TGame::TakeBackTo(int Moves) {
  if (!MayTakeBack()) return false;
  while (MoveCount() > Moves) {
    const std::optional<TPlayStep> step = FPlay.Undo();
    if (!step) break;
    ShowUndone(*step);
  }
  ShowCounts();
  return MoveCount() == Moves;
}

bool TGame::IsDeadSquare(int X, int Y) const {
  if (!FLevelMap) return false;
  // A negative number means the cell has no number in the level map, and such a cell is not dead.
  const int c = FLevelMap->Number({X, Y});
  return c >= 0 && FLevelMap->Dead(c);
}

std::vector<bool> TGame::LostBoxes() const {
  // Before any level start, no box counts as lost.
  if (!FLevelMap) return std::vector<bool>(Board().Boxes().size(), false);
  return tw::LostBoxes(*FLevelMap, Board());
}

bool TGame::GoToPath(std::span<const std::uint8_t> Keys) {
  if (!MayTakeBack()) return false;
  // The keys are tried on a separate play from the level start, so failing halfway leaves the game
  // untouched.
  TPlay play(FLevelStart);
  for (const std::uint8_t k : Keys) {
    const TPlayStep step = play.Play(k);
    if (!step.Move.Moved() || step.Wins()) return false;
  }
  FBeforeRestart = std::move(FPlay);
  FPlay = std::move(play);
  FUndoGoTo = true;
  ShowBoard();
  ShowCounts();
  return true;
}

bool TGame::UndoRestart() {
  // Cleared first, so the GoTo state ends even when there is nothing to restore.
  FUndoGoTo = false;
  if (!FBeforeRestart) return false;
  FPlay = std::move(*FBeforeRestart);
  FBeforeRestart.reset();
  ShowBoard();
  ShowCounts();
  return true;
}

TKeyResult TGame::Redo() {
  if (!MayTakeBack()) return {};
  const std::vector<TPlayStep> steps = FPlay.RedoGesture();
  if (steps.empty()) return {};
  for (const TPlayStep& step : steps) ShowStep(step);
  ShowCounts();
  // Won comes from the last step of the redone gesture.
  return {true, steps.back().Wins()};
}

bool TGame::ReadRecordedKey(std::uint8_t& Key) {
  if (!FHasRecording) return false;
  const std::optional<std::uint8_t> next = FPlay.NextRecordedKey();
  if (next) Key = *next;
  return next.has_value();
}

TBox* TGame::FindBox(int X, int Y) const {
  const int i = Board().FindBox({X, Y});
  return i < 0 ? nullptr : FBoxes[std::size_t(i)].get();
}

// Taking back a push returns the box to o.To, the cell the player entered, and the keeper to
// o.From.
void TGame::ShowUndone(const TPlayStep& Step) {
  const TMoveOutcome& o = Step.Move;
  if (o.Kind == TMoveKind::Pushed) {
    if (o.Box >= 0) FBoxes[std::size_t(o.Box)]->Push(o.To.X, o.To.Y, false);
    FKeeper->Walk(o.From.X, o.From.Y, Step.Key, true);
  } else {
    FKeeper->Walk(o.From.X, o.From.Y, Step.Key, false);
  }
}

void TGame::ShowBoard() {
  const std::vector<TCellPos>& boxes = Board().Boxes();
  // The loop is bounded by both sizes, and only figures standing elsewhere than their board box
  // are moved.
  for (std::size_t i = 0; i < boxes.size() && i < FBoxes.size(); ++i) {
    if (FBoxes[i]->PosX() != boxes[i].X || FBoxes[i]->PosY() != boxes[i].Y) {
      FBoxes[i]->Push(boxes[i].X, boxes[i].Y, true);
    }
  }
  if (!FKeeper) return;
  // The player faces the way of the last move that brought him there.
  const std::vector<std::uint8_t>& keys = FPlay.Recording().Bytes();
  std::uint8_t facing = FKeeper->Facing();
  // The last byte of the recording gives the facing only when it is an arrow key; otherwise the
  // keeper keeps its current facing.
  if (!keys.empty() && keys.back() >= vkLeft && keys.back() <= vkDown) facing = keys.back();
  const TCellPos p = Board().Player();
  FKeeper->Walk(p.X, p.Y, facing, true);
}

void TGame::ShowStep(const TPlayStep& Step) {
  const TMoveOutcome& o = Step.Move;
  if (o.Kind == TMoveKind::Stepped) {
    FKeeper->Walk(o.To.X, o.To.Y, Step.Key, false);
  } else if (o.Kind == TMoveKind::Pushed) {
    if (o.Box >= 0) FBoxes[std::size_t(o.Box)]->Push(o.BoxTo.X, o.BoxTo.Y, false);
    // On a push the keeper's position is set directly rather than walked.
    FKeeper->SetPosX(o.To.X);
    FKeeper->SetPosY(o.To.Y);
  }
}

TKeyResult TGame::PlayKey(std::uint16_t Key, bool ContinuesGesture) {
  TKeyResult result;
  if (!IsGameKey(Key) || FInputLocked || !FKeeper) return result;
  // While replaying, the step follows the recording, counts are not shown and Won stays false.
  if (FReplaying) {
    const TPlayStep step{std::uint8_t(Key & 0xFF), FPlay.Follow(Key)};
    ShowStep(step);
    result.Moved = step.Move.Moved();
    if (result.Moved) {
      FBeforeRestart.reset();
      FUndoGoTo = false;
    }
    return result;
  }
  const TPlayStep step = FPlay.Play(Key, ContinuesGesture);
  ShowStep(step);
  result.Moved = step.Move.Moved();
  if (result.Moved) {
    FBeforeRestart.reset();  // a new move: the restart stands
    FUndoGoTo = false;
    ShowCounts();
  }
  result.Won = step.Wins();
  return result;
}

std::span<const std::uint8_t> TGame::KeysSoFar() const {
  const std::vector<std::uint8_t>& bytes = FPlay.Recording().Bytes();
  // The recording can hold bytes beyond the move count, so the span is cut there; for example, 12
  // bytes with 9 moves gives the first 9, and a negative count gives none.
  return {bytes.data(), std::min(bytes.size(), std::size_t(std::max(0, FPlay.Moves())))};
}

std::string TGame::MovesText() const {
  const std::span<const std::uint8_t> keys = KeysSoFar();
  return FormatMoves(FLevelStart, {keys.begin(), keys.end()});
}

TPathFigures TGame::Figures() const {
  return PathFigures(FLevelStart, KeysSoFar());
}

}  // namespace tw
