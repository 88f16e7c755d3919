// The game on the playfield: the play value, and the figures, frame buffer and sounds that
// show it and follow it. Owned by the main window.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "board/Board.h"
#include "board/MapText.h"
#include "board/Types.h"
#include "game/Bitmap.h"
#include "game/Element.h"
#include "game/FrameBuffer.h"
#include "play/Figures.h"
#include "play/Play.h"
#include "services/Dialogs.h"
#include "services/ExceptionHandler.h"
#include "services/WavePlayer.h"
#include "solve/LevelMap.h"
#include "support/Component.h"
#include "support/MemoryStream.h"

namespace tw {

// What the window shows of the game. The base does nothing: it is also the game's view when
// there is no window.
class IGameView {
 public:
  virtual ~IGameView() = default;
  virtual void SetCaption(const std::string& /*Text*/) {}
  virtual void SetMovesCaption(const std::string& /*Text*/) {}
  virtual void SetPushesCaption(const std::string& /*Text*/) {}
  // Box changes and pushing sessions (play/Figures.h).
  virtual void SetFiguresCaptions(const std::string& /*BoxChanges*/,
                                  const std::string& /*Sessions*/) {}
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
  // What is played: board, counts, recording and the way back.
  const TPlay& Play() const { return FPlay; }
  const TBoard& Board() const { return FPlay.Board(); }
  // The board as the level started, before any move.
  const TBoard& LevelStart() const { return FLevelStart; }
  // The moves from the level's start to where the play stands, in the notation.
  std::string MovesText() const;
  // The figures of the moves from the level's start to where the play stands.
  TPathFigures Figures() const;
  // The keys of those moves: the recording up to the move count.
  std::span<const std::uint8_t> KeysSoFar() const;
  std::uint8_t Cell(int X, int Y) const { return Board().Cell(X, Y); }
  const TTollywinder* Keeper() const { return FKeeper.get(); }
  TTollywinder* Keeper() { return FKeeper.get(); }
  const std::vector<std::unique_ptr<TBox>>& Boxes() const { return FBoxes; }
  // The recording of the level in play; null before the first level start. Its figures:
  const TMemoryStream* Recording() const { return FHasRecording ? &FPlay.Recording() : nullptr; }
  int MoveCount() const { return FPlay.Moves(); }
  int PushCount() const { return FPlay.Pushes(); }
  bool InputLocked() const { return FInputLocked; }
  bool Replaying() const { return FReplaying; }
  const TFrameBuffer& Frame() const { return FFrame; }
  int ImageLeft() const { return FServices.ImageLeft; }
  int ImageTop() const { return FServices.ImageTop; }

  // A fresh frame filled with the floor colour.
  void PaintFloor();
  // Creates the player on (X, Y) with its four textures and its step sound.
  void CreateKeeper(int X = 1, int Y = 1);
  // Reads a map file over the board, the frame and the figures; reports its own failures.
  // Play starts again from the board it gives.
  void LoadMap(const std::string& FileName);
  // The reading loop of LoadMap over text already in memory.
  void ApplyMapText(std::string_view Text, const TBitmap& WallTile, const TBitmap& TargetTile);
  void LoadLevel(int Level);
  // The board part of a level start: clear, refill, new boxes and recording, load, unlock.
  void StartLevel(int Level);
  // The same for a level that is no map file of the game (a collection's): its board as it
  // starts, and the caption to show.
  void StartBoard(const TBoard& Start, const std::string& Caption);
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
  bool AllBoxesOnTargets() const { return Board().AllBoxesOnTargets(); }
  // One key (a virtual-key code); says whether the player moved and whether the level is won.
  // A key that continues a gesture (the later steps of a walk the mouse asked for) is taken
  // back and made again with the steps before it.
  TKeyResult PlayKey(std::uint16_t Key, bool ContinuesGesture = false);

  std::string MovesCaption() const { return "moves: " + std::to_string(MoveCount()); }
  std::string PushesCaption() const { return "pushes: " + std::to_string(PushCount()); }

  // Undo takes back the last counted move, or gesture, (and its bytes at the recording's end);
  // redo makes it again. Neither works during a replay, before a level start, or while an
  // opened recording has bytes left to replay. Right after a level was started again with moves
  // made, undo brings back the play from before the start; any move forgets it.
  bool CanUndo() const;
  bool CanRedo() const;
  bool Undo();
  TKeyResult Redo();

  // A box standing here can never reach a target (worked out at each level start).
  bool IsDeadSquare(int X, int Y) const;
  // For each box, in Boxes() order: it can never reach a target, standing on a dead square or
  // frozen with a box off a target. The searches for hints prune by the same test.
  std::vector<bool> LostBoxes() const;
  // Takes back single moves until Moves are left; false when the history does not reach back
  // that far (what it could take back stays taken back).
  bool TakeBackTo(int Moves);
  // Play goes to the position Keys lead to from the level's start (every one a move, none a
  // win) in one step, which undo takes back; false, and nothing changes, when they do not.
  bool GoToPath(std::span<const std::uint8_t> Keys);

  IWavePlayer& WavePlayer() override { return *FWavePlayer; }
  void InvalidateRect(const TRect& R) override;

 private:
  void ApplyChar(TBoard& Board, char Ch, int X, int Y, const TBitmap& WallTile,
                 const TBitmap& TargetTile);
  // Map text read over the board with the game's tiles and figures; failures are reported.
  void LoadMapText(std::string_view Text);
  // The steps of a start shared by the game's levels and other boards: a clean board and
  // recording, Load, then play from what it gave. Id tells the same level started again.
  void Begin(int Id, const std::function<void()>& Load);
  // Play starts again from a board changed outside the rules (a map read over it).
  void Restart(TBoard Board);
  // Undo and redo need a level in play and no replay tick.
  bool MayTakeBack() const;
  // The figures take the places a step gave, or the step taken back had left.
  void ShowStep(const TPlayStep& Step);
  void ShowUndone(const TPlayStep& Step);
  // The figures take the places the board gives them, silently.
  void ShowBoard();
  bool UndoRestart();
  void ShowCounts();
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

  TPlay FPlay;
  TBoard FLevelStart;
  // The level started last: 1 to 21, or a board of another level.
  static constexpr int kBoardLevel = -1, kOtherBoardLevel = -2;
  int FLevel = 0;
  std::optional<TPlay> FBeforeRestart;  // the play a start of the same level threw away
  bool FUndoGoTo = false;      // FBeforeRestart holds the play from before GoToPath: undo brings it
  bool FHasRecording = false;  // a level was started or a recording opened
  std::vector<std::unique_ptr<TBox>> FBoxes;  // one figure per entry of Board().Boxes()
  TBoxLook FBoxLook;                          // shared by the boxes of the level
  std::unique_ptr<TTollywinder> FKeeper;
  bool FInputLocked = false;
  bool FReplaying = false;
  std::optional<TLevelMap> FLevelMap;  // of the level started last
  TFrameBuffer FFrame;
};

}  // namespace tw
