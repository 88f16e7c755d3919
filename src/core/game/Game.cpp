#include "Game.h"

#include "Errors.h"
#include "FileUtil.h"

namespace tw {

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

void TGame::act_clearMapExecute() {
  FBoard.ClearCells();
}

void TGame::act_load_backgroundExecute() {
  FFrame.Fill(FloorColor);
  FView->FrameChanged();
}

void TGame::CreateKeeper(int X, int Y) {
  const std::array<std::string, 4> files = {
      FAppDir + "texture/wvL.bmp", FAppDir + "texture/wvU.bmp", FAppDir + "texture/wvR.bmp",
      FAppDir + "texture/wvD.bmp"};
  FKeeper = std::make_unique<TTollywinder>(this, files, X, Y, ImageLeft(), ImageTop(), MaskMagenta);
  FKeeper->LoadSound(FAppDir + "sound/steps.wav");
  FBoard.SetPlayer({X, Y});
}

void TGame::FreeFigures() {
  FBoxes.clear();
  FKeeper.reset();
}

void TGame::AddBox(int X, int Y) {
  FBoxes.push_back(std::make_unique<TBox>(this, FBoxLook, X, Y, ImageLeft(), ImageTop()));
}

void TGame::ApplyChar(char Ch, int X, int Y, const TBitmap& WallTile, const TBitmap& TargetTile) {
  // Tiles first: a tile that cannot be drawn stops the map before its cell is written.
  if (Ch == '1') BlitToFrame(WallTile, FFrame.Bits(), X * kCellSize, Y * kCellSize);
  if (Ch == '4' || Ch == '5') BlitToFrame(TargetTile, FFrame.Bits(), X * kCellSize, Y * kCellSize);
  FBoard.ApplyMapChar(Ch, X, Y);
  // A box that starts on its target is drawn and played like one pushed there.
  if (Ch == '2' || Ch == '5') AddBox(X, Y);
  if (Ch == '3' && FKeeper) FKeeper->Walk(X, Y, std::uint8_t(vkUp), true);
}

void TGame::ApplyMapText(std::string_view Text, const TBitmap& WallTile,
                         const TBitmap& TargetTile) {
  ForEachMapChar(Text, [&](char Ch, int X, int Y) { ApplyChar(Ch, X, Y, WallTile, TargetTile); });
}

void TGame::LoadMap(const std::string& FileName) {
  std::string undrawable;  // a tile whose pixel format cannot be drawn, named in the log
  try {
    FBoxLook =
        TBoxLook::Load(FAppDir + "texture/box.bmp", FAppDir + "sound/large-box.wav", FloorColor);
    const std::string wallFile = FAppDir + "texture/wall.bmp";
    const std::string targetFile = FAppDir + "texture/cross.bmp";
    const TBitmap wall = LoadBitmapFromFile(wallFile);
    const TBitmap target = LoadBitmapFromFile(targetFile);
    if (BytesPerPixel(wall.PixelFormat) < 0) undrawable = wallFile;
    if (BytesPerPixel(target.PixelFormat) < 0 && undrawable.empty()) undrawable = targetFile;
    const std::vector<std::uint8_t> text = ReadFileBytes(FileName, kMaxMapBytes);
    ApplyMapText(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), wall,
                 target);
  } catch (const std::exception& e) {
    if (undrawable.empty()) {
      FExceptionHandler->HandleException(FServices.Sender, e);
    } else {
      FExceptionHandler->HandleException(
          FServices.Sender, EProjectError(std::string(e.what()) + " in " + undrawable));
    }
    FDialogs->ShowMessage(std::string("Unexpected error: ") + e.what());
  }
  FView->FrameChanged();
}

void TGame::LoadLevel(int Level) {
  LoadMap(FAppDir + "map/" + ZeroPad(Level, 2) + ".map");
  FView->SetCaption(LevelCaption(Level));
}

void TGame::StartLevel(int Level) {
  act_clearMapExecute();
  act_load_backgroundExecute();
  FBoxes.clear();
  FBoard.ClearBoxes();
  FMoves = std::make_unique<TMemoryStream>();
  FMoveCount = 0;
  FPushCount = 0;
  ForgetHistory();
  ShowCounts();
  LoadLevel(Level);
  FDeadSquares = DeadSquares(FBoard);
  FInputLocked = false;
}

void TGame::ReplaceRecording(std::vector<std::uint8_t> Bytes) {
  FMoves = std::make_unique<TMemoryStream>(std::move(Bytes));
  ForgetHistory();  // the board now follows the opened recording
}

void TGame::ForgetHistory() {
  FHistory.clear();
  FRedo.clear();
}

void TGame::ShowCounts() {
  FView->SetMovesCaption(MovesCaption());
  FView->SetPushesCaption(PushesCaption());
}

bool TGame::AtRecordingEnd() const {
  return FMoves && FMoves->Position() == FMoves->Size();
}

bool TGame::MayTakeBack() const {
  return !FReplaying && !FInputLocked && FKeeper && AtRecordingEnd();
}

bool TGame::CanUndo() const {
  return !FHistory.empty() && MayTakeBack();
}

bool TGame::CanRedo() const {
  return !FRedo.empty() && MayTakeBack();
}

bool TGame::Undo() {
  if (!CanUndo()) return false;
  const TMoveOutcome o = FHistory.back();
  FHistory.pop_back();
  FBoard.UndoMove(o);
  const std::uint8_t key = FMoves->Bytes()[FMoves->Size() - 1];
  if (o.Kind == TMoveKind::Pushed) {
    if (o.Box >= 0) FBoxes[std::size_t(o.Box)]->Push(o.To.X, o.To.Y, false);
    FKeeper->Walk(o.From.X, o.From.Y, key, true);
    --FPushCount;
  } else {
    FKeeper->Walk(o.From.X, o.From.Y, key, false);
  }
  --FMoveCount;
  FMoves->Truncate(FMoves->Size() - 1);
  FRedo.push_back(key);
  ShowCounts();
  return true;
}

TKeyResult TGame::Redo() {
  if (!CanRedo()) return {};
  std::uint16_t key = FRedo.back();
  FRedo.pop_back();
  std::vector<std::uint8_t> rest = std::move(FRedo);
  const TKeyResult r = FormKeyDown(key);  // a new move clears what could be redone: not this one
  FRedo = std::move(rest);
  return r;
}

bool TGame::ReadRecordedKey(std::uint8_t& Key) {
  return FMoves && FMoves->ReadByte(Key);
}

TBox* TGame::FindBox(int X, int Y) const {
  const int i = FBoard.FindBox({X, Y});
  return i < 0 ? nullptr : FBoxes[std::size_t(i)].get();
}

TKeyResult TGame::FormKeyDown(std::uint16_t& Key) {
  TKeyResult result;
  if (!IsGameKey(Key) || FInputLocked || !FKeeper) return result;

  const TMoveOutcome o = FBoard.ApplyKey(Key);
  if (o.Kind == TMoveKind::Stepped) {
    FKeeper->Walk(o.To.X, o.To.Y, std::uint8_t(Key & 0xFF), false);
  } else if (o.Kind == TMoveKind::Pushed) {
    if (o.Box >= 0) FBoxes[std::size_t(o.Box)]->Push(o.BoxTo.X, o.BoxTo.Y, false);
    FKeeper->SetPosX(o.To.X);
    FKeeper->SetPosY(o.To.Y);
  }
  result.Moved = o.Moved();

  if (!FReplaying && result.Moved) {
    ++FMoveCount;
    if (o.Kind == TMoveKind::Pushed) ++FPushCount;
    // A move written into an opened recording that is still being replayed cannot be taken
    // back: the bytes after it are not the board's path.
    const bool atEnd = AtRecordingEnd();
    if (FMoves) FMoves->WriteByte(std::uint8_t(Key & 0xFF));
    if (atEnd) {
      FHistory.push_back(o);
      FRedo.clear();
    } else {
      ForgetHistory();
    }
    ShowCounts();
  }
  result.Won = !FReplaying && o.Completes;
  return result;
}

}  // namespace tw
