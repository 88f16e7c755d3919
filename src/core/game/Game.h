// The game on the playfield: the board and its rule, the figures that show it, the frame
// buffer, the recording and the sounds. Owned by the main window.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Bitmap.h"
#include "Board.h"
#include "Component.h"
#include "Dialogs.h"
#include "Element.h"
#include "ExceptionHandler.h"
#include "FrameBuffer.h"
#include "MapText.h"
#include "MemoryStream.h"
#include "Types.h"
#include "WavePlayer.h"

namespace tw {

// What the window shows of the game. The base does nothing: it is also the game's view when
// there is no window.
class IGameView {
 public:
  virtual ~IGameView() = default;
  virtual void SetCaption(const std::string& /*Text*/) {}
  virtual void SetMovesCaption(const std::string& /*Text*/) {}
  virtual void SetPushesCaption(const std::string& /*Text*/) {}
  // The frame buffer's pixels were replaced or drawn into.
  virtual void FrameChanged() {}
  // A figure's area (window client pixels) must be painted again.
  virtual void InvalidateRect(const TRect& /*R*/) {}
};

struct TKeyResult {
  bool Moved = false;
  bool Won = false;
};

// Anything left null is replaced by a twin that does nothing (errors go to standard error).
struct TGameServices {
  IGameView* View = nullptr;
  IWavePlayer* WavePlayer = nullptr;
  IExceptionHandler* ExceptionHandler = nullptr;
  IDialogs* Dialogs = nullptr;
  const TComponent* Sender = nullptr;  // reported as the sender of the loader's errors
  int ImageLeft = kPlayfieldLeft;      // the playfield's place in the window: figures are
  int ImageTop = kPlayfieldTop;        // drawn at their cell's pixels plus these
};

class TGame final : public IElementHost {
 public:
  // AppDir is the program folder with a trailing "/".
  TGame(std::string AppDir, TGameServices Services);
  ~TGame() override;

  const std::string& AppDir() const { return FAppDir; }
  const TBoard& Board() const { return FBoard; }
  std::uint8_t Cell(int X, int Y) const { return FBoard.Cell(X, Y); }
  const TTollywinder* Keeper() const { return FKeeper.get(); }
  TTollywinder* Keeper() { return FKeeper.get(); }
  const std::vector<std::unique_ptr<TBox>>& Boxes() const { return FBoxes; }
  // The recording; null before the first level start.
  const TMemoryStream* Moves() const { return FMoves.get(); }
  int MoveCount() const { return FMoveCount; }
  int PushCount() const { return FPushCount; }
  bool InputLocked() const { return FInputLocked; }
  bool Replaying() const { return FReplaying; }
  const TFrameBuffer& Frame() const { return FFrame; }
  int ImageLeft() const { return FServices.ImageLeft; }
  int ImageTop() const { return FServices.ImageTop; }

  void act_clearMapExecute();
  void act_load_backgroundExecute();
  // Creates the player on (X, Y) with its four textures and its step sound.
  void CreateKeeper(int X = 1, int Y = 1);
  // Reads a map file into the grid, the frame and the figures; reports its own failures.
  void LoadMap(const std::string& FileName);
  // The reading loop of LoadMap over text already in memory.
  void ApplyMapText(std::string_view Text, const TBitmap& WallTile, const TBitmap& TargetTile);
  void LoadLevel(int Level);
  // The board part of a level start: clear, refill, new boxes and recording, load, unlock.
  void StartLevel(int Level);
  // Frees the figures (the window is closing).
  void FreeFigures();

  // While locked every key is ignored; a level start unlocks.
  void LockInput() { FInputLocked = true; }
  // While set, moves happen but are neither counted nor recorded, and nothing wins.
  void SetReplaying(bool Value) { FReplaying = Value; }
  // Puts Bytes in place of the recording, read from its start.
  void ReplaceRecording(std::vector<std::uint8_t> Bytes);
  // The recorded byte at the recording's position, which then advances; false at its end.
  bool ReadRecordedKey(std::uint8_t& Key);

  TBox* FindBox(int X, int Y) const;
  bool AllBoxesOnTargets() const { return FBoard.AllBoxesOnTargets(); }
  // One key (a virtual-key code); says whether the player moved and whether the level is won.
  TKeyResult FormKeyDown(std::uint16_t& Key);

  std::string MovesCaption() const { return "moves: " + std::to_string(FMoveCount); }
  std::string PushesCaption() const { return "pushes: " + std::to_string(FPushCount); }

  // Undo takes back the last counted move (and its byte at the recording's end); redo makes it
  // again. Neither works during a replay, before a level start, or while an opened recording
  // has bytes left to replay.
  bool CanUndo() const;
  bool CanRedo() const;
  bool Undo();
  TKeyResult Redo();

  // A box standing here can never reach a target (worked out at each level start).
  bool IsDeadSquare(int X, int Y) const {
    return InGrid(X, Y) && !FDeadSquares.empty() && FDeadSquares[std::size_t(CellIndex(X, Y))];
  }

  IWavePlayer& WavePlayer() override { return *FWavePlayer; }
  void InvalidateRect(const TRect& R) override;

 private:
  void ApplyChar(char Ch, int X, int Y, const TBitmap& WallTile, const TBitmap& TargetTile);
  // The moves that can be taken back need the recording's position at its end.
  bool AtRecordingEnd() const;
  // Undo and redo need a level in play, no replay tick, and the recording's position at its end.
  bool MayTakeBack() const;
  void ShowCounts();
  void ForgetHistory();
  void AddBox(int X, int Y);

  std::string FAppDir;
  TGameServices FServices;
  IGameView FNullView;
  TNullWavePlayer FNullWavePlayer;
  TStderrDialogs FNullDialogs;
  IGameView* FView;
  IWavePlayer* FWavePlayer;
  IExceptionHandler* FExceptionHandler;
  IDialogs* FDialogs;

  TBoard FBoard;
  std::vector<std::unique_ptr<TBox>> FBoxes;  // one figure per entry of FBoard.Boxes()
  TBoxLook FBoxLook;                          // shared by the boxes of the level
  std::unique_ptr<TTollywinder> FKeeper;
  bool FInputLocked = false;
  bool FReplaying = false;
  int FMoveCount = 0;
  int FPushCount = 0;
  std::unique_ptr<TMemoryStream> FMoves;
  std::vector<TMoveOutcome> FHistory;  // the counted moves of the level, in order
  std::vector<std::uint8_t> FRedo;     // keys taken back, the next to redo last
  std::vector<bool> FDeadSquares;
  TFrameBuffer FFrame;
};

}  // namespace tw
