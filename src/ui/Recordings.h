// Recordings in the main window: saving the moves of the level, opening a file and replaying
// it on the board, one move a tick.
#pragma once

#include <QTimer>
#include <cstdint>
#include <functional>

#include "SerialStep.h"
#include "WindowServices.h"
#include "game/Game.h"

namespace tw {

inline constexpr const char* kRecordingSaveFilter = "Tollywinder Movements (*.wvr)|*.WVR";
inline constexpr const char* kRecordingOpenFilter = "tollywinder movements (*.wvr)|*.WVR";

class TRecordings {
 public:
  // KeyDown is the window's key handler: a replayed byte goes the way a typed key goes.
  // PostTick queues a tick for after the current event.
  TRecordings(TGame& Game, TServices& Services, QTimer& ReplayTimer,
              std::function<void(std::uint16_t)> KeyDown, std::function<void()> PostTick);

  void Save();
  void Open();
  // Replays Keys on the board from where it stands, as an opened recording.
  void Watch(std::vector<std::uint8_t> Keys);
  void ReplayTick();

 private:
  void TickNow();

  TGame& FGame;
  TServices& FServices;
  QTimer& FTimer;
  std::function<void(std::uint16_t)> FKeyDown;
  TSerialStep FTick;  // a tick that arrives during a tick waits for it
};

}  // namespace tw
