#include "Recordings.h"

#include <QCoreApplication>

#include "progress/RecordingFile.h"

namespace tw {
namespace {

// Sets the game's replay flag for a scope, however it is left.
class TReplayScope {
 public:
  explicit TReplayScope(TGame& Game) : FGame(Game) { FGame.SetReplaying(true); }
  ~TReplayScope() { FGame.SetReplaying(false); }
  TReplayScope(const TReplayScope&) = delete;
  TReplayScope& operator=(const TReplayScope&) = delete;

 private:
  TGame& FGame;
};

}  // namespace

TRecordings::TRecordings(TGame& Game, TServices& Services, QTimer& ReplayTimer,
                         std::function<void(std::uint16_t)> KeyDown, std::function<void()> PostTick)
    : FGame(Game),
      FServices(Services),
      FTimer(ReplayTimer),
      FKeyDown(std::move(KeyDown)),
      FTick(std::move(PostTick)) {}

void TRecordings::Save() {
  if (!FGame.Recording()) {
    FServices.Dialogs.MessageDlg(
        "There are no moves to save yet: start a level with F5 and play first.",
        TMsgDlgType::mtInformation, mbOK, 0);
    return;
  }
  std::string file;
  if (!FServices.Dialogs.SaveFileDialog({kRecordingSaveFilter, "wvr"}, file)) return;
  WriteRecordingFile(file, FGame.Recording()->Bytes());
}

void TRecordings::Open() {
  std::string file;
  if (!FServices.Dialogs.OpenFileDialog({kRecordingOpenFilter, "wvr"}, file)) return;
  // Read first: a file that cannot be read leaves the current recording as it was.
  FGame.ReplaceRecording(ReadRecordingFile(file));
  if (!FTimer.isActive()) FTimer.start();
}

void TRecordings::Watch(std::vector<std::uint8_t> Keys) {
  FGame.ReplaceRecording(std::move(Keys));
  if (!FTimer.isActive()) FTimer.start();
}

void TRecordings::ReplayTick() {
  FTick.Run([this] { TickNow(); });
}

void TRecordings::TickNow() {
  // The whole tick counts as replaying, the messages processed around the key included.
  TReplayScope replaying(FGame);
  std::uint8_t byte = 0;
  if (!FGame.ReadRecordedKey(byte)) {
    FTimer.stop();
    return;
  }
  std::uint16_t key = byte;
  QCoreApplication::processEvents();
  FKeyDown(key);
  QCoreApplication::processEvents();
}

}  // namespace tw
