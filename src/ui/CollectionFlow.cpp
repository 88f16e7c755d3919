/*
 * Plays level collections outside the game's own: opens them from a file, a dialog or the
 * clipboard, lets the player choose in a modal window, starts and resumes levels, and handles a
 * win. The progress of each level, keyed by LevelKey, holds the last moves for resuming, a saved
 * position and the bests. It is read lazily once and rewritten whole after every change. Play sets
 * FIndex and the resume or watch state, which StartCurrent consumes when the level starts. Won
 * then moves to the next level, back to the editor through FBack, or to the chooser after the last
 * level.
 */
#include "CollectionFlow.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>

#include <QFileInfo>
#include <utility>

#include "Application.h"
#include "CollectionWindow.h"
#include "LevelEditor.h"
#include "progress/Bests.h"
#include "progress/LevelCodes.h"
#include "support/FileUtil.h"

namespace tw {

TCollectionFlow::TCollectionFlow(TParts Parts) : F(std::move(Parts)) {}

void TCollectionFlow::OpenFile(const std::string& Path) {
  std::vector<std::uint8_t> bytes;
  try {
    // A read that throws is shown to the player, and the open collection stays as it was.
    bytes = ReadFileBytes(Path, kMaxCollectionBytes);
  } catch (const std::exception& e) {
    F.Services.Dialogs.ShowMessage("The level collection could not be opened: " +
                                   std::string(e.what()));
    return;
  }
  OpenText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
           QFileInfo(QString::fromStdString(Path)).fileName(), Path);
}

void TCollectionFlow::OpenText(std::string_view Text, const QString& Source, std::string Path) {
  TCollection read = ParseCollection(Text);
  // A text with no playable level leaves the current collection untouched. Up to 20 refusals are
  // listed with their reasons and the rest are counted: 25 refusals give 20 lines and "and 5
  // more".
  if (read.Levels.empty()) {
    std::string why = "No level in " + Source.toStdString() + " can be played";
    if (read.Refused.empty()) {
      why += ": it holds no level in the notation.";
    } else {
      why += ":";
      constexpr std::size_t kShown = 20;
      for (std::size_t i = 0; i < read.Refused.size() && i < kShown; ++i) {
        why += "\r\nlevel " + std::to_string(read.Refused[i].Number) + " \"" +
               read.Refused[i].Title + "\": " + read.Refused[i].Reason;
      }
      if (read.Refused.size() > kShown) {
        why += "\r\nand " + std::to_string(read.Refused.size() - kShown) +
               " more (tollywinder --list FILE lists them all).";
      }
    }
    F.Services.Dialogs.ShowMessage(why);
    return;
  }
  // The position in the level being left is kept first; after the replacement, FIndex would point
  // into the new collection.
  if (Active()) KeepPosition();
  ReadProgress();
  FCollection = std::move(read);
  FSource = Source;
  FPath = std::move(Path);
  FBack = nullptr;
  // An FIndex of -1 makes ShowWindow preselect the level played last.
  FIndex = -1;
  ShowWindow();
}

void TCollectionFlow::ShowWindow() {
  if (FCollection.Levels.empty()) return;
  // Where the player was: the level in play, else the one of this collection played last.
  int current = FIndex;
  if (current < 0) {
    std::vector<std::string> keys;
    for (const TCollectionLevel& level : FCollection.Levels) keys.push_back(LevelKey(level));
    // With no level of this collection played yet, the first level is preselected.
    current = int(LatestPlayed(FProgress, keys).value_or(0));
  }
  // The tiles load on the first window and are reused afterwards.
  if (!FTiles) FTiles = TLevelTiles::Load(F.AppDir);
  TCollectionWindow window(&F.Window, FSource, FCollection, FProgress, current, *FTiles, &F.Wins);
  if (F.Services.Modal.ShowModal(window) == QDialog::Accepted && window.Chosen() >= 0) {
    Play(window.Chosen(), window.Watch());
  }
}

void TCollectionFlow::PlayTest(TCollectionLevel Level, std::vector<std::uint8_t> Watch,
                               std::function<void()> Back) {
  if (Active()) KeepPosition();
  ReadProgress();
  // The editor's level becomes a collection of one, with no file path. FBack brings the editor
  // back after a win.
  FCollection = TCollection{{std::move(Level)}, {}};
  FSource = kEditorCaption;
  FPath.clear();
  FIndex = -1;
  FBack = std::move(Back);
  Play(0, std::move(Watch));
}

void TCollectionFlow::Play(int Index, std::vector<std::uint8_t> Watch) {
  // Indexes outside the collection are ignored.
  if (Index < 0 || std::size_t(Index) >= FCollection.Levels.size()) return;
  if (Active()) KeepPosition();
  FIndex = Index;
  // Play resumes from the kept moves only when there is no recording to watch.
  FResume = Watch.empty();
  FWatch = std::move(Watch);
  RecordPlayed(FProgress, LevelKey(FCollection.Levels[std::size_t(Index)]));
  F.Start();
}

void TCollectionFlow::StartCurrent() {
  const TCollectionLevel& level = FCollection.Levels[std::size_t(FIndex)];
  // The game's pieces in turn; music that cannot play is said, and the level starts anyway.
  RunGuarded(&F.Services.ExceptionHandler, &F.WindowComponent,
             [this] { F.Audio.LevelMusic(FIndex % kLevelCount + 1); });
  F.Game.StartBoard(CollectionBoard(level), std::string(kCaption) + " - " + level.Title);
  // The title is elided to 160 pixels in the status bar's font.
  F.StatusBar.dxLevels()->setText(F.StatusBar.dxLevels()->fontMetrics().elidedText(
      QString::fromStdString(level.Title), Qt::ElideRight, 160));
  if (!FWatch.empty()) {
    // std::exchange empties FWatch, so a restart does not play the recording again.
    F.Watch(std::exchange(FWatch, {}));
    return;
  }
  // Back where play stood when the level was left; F5 starts it from the beginning.
  if (!std::exchange(FResume, false)) return;
  const auto it = FProgress.find(LevelKey(level));
  if (it == FProgress.end()) return;
  // The kept keys are replayed through the game. Replay stops at the first key that does not move
  // or that wins, so a record never finishes the level by itself.
  for (const std::uint8_t key : it->second.Last) {
    const TKeyResult r = F.Game.PlayKey(key);
    if (!r.Moved || r.Won) break;
  }
}

void TCollectionFlow::Won(bool Real) {
  const TCollectionLevel& level = FCollection.Levels[std::size_t(FIndex)];
  // operator[] creates the record on a first win.
  TLevelRecord& record = FProgress[LevelKey(level)];
  TFallenBests fallen;
  if (Real) {
    // Only a recording that wins from the level's start with exactly its moves is a best, and
    // only one played without hints.
    if (const auto proven =
            ProvenBest(F.Game.LevelStart(), F.Game.Recording()->Bytes(), F.Game.MoveCount())) {
      // A solution played with hints only marks the level solved and records no best; KeepWin runs
      // in both cases.
      if (F.Hints.Used() == 0) {
        RecordWin(record, proven->Moves, proven->Pushes);
      } else {
        record.Solved = true;
      }
      fallen = F.KeepWin(LevelKey(level));
    }
  }
  // Clearing the kept moves makes the next start of this level begin from its start.
  record.Last.clear();
  WriteProgress();
  F.Audio.MusicStop();
  try {
    // A victory dialog that throws is reported, and play still goes on to the next step.
    ShowVictory(fallen);
  } catch (const std::exception& e) {
    ReportException(&F.Services.ExceptionHandler, &F.WindowComponent, e);
  }
  F.Services.WavePlayer.Stop();
  if (FBack) {
    // The editor's level: again from its start, and the editor comes back.
    FResume = false;
    F.Start();
    // The call is queued, so the editor comes back only after Won has returned.
    QMetaObject::invokeMethod(&F.Window, FBack, Qt::QueuedConnection);
    return;
  }
  // After the last level, the chooser opens again.
  if (std::size_t(FIndex) + 1 < FCollection.Levels.size()) {
    ++FIndex;
    FResume = true;
    RecordPlayed(FProgress, LevelKey(FCollection.Levels[std::size_t(FIndex)]));
    F.Start();
  } else {
    ShowWindow();
  }
}

void TCollectionFlow::ShowVictory(const TFallenBests& Fallen) {
  const TCollectionLevel& level = FCollection.Levels[std::size_t(FIndex)];
  // Shared as level 000 with its text: the service keeps any level by its id.
  TSharedPath path{0,
                   F.Game.MoveCount(),
                   F.Nick.text().toLocal8Bit().toStdString(),
                   F.Email.text().toLocal8Bit().toStdString(),
                   F.Game.Recording()->Bytes(),
                   CanonicalMapText(level)};
  T_frmVictory dialog(&F.Window, &F.WindowComponent, kVictoryCaption, std::move(path),
                      {F.AppDir, F.Settings, F.Services.Dialogs, F.Services.Modal,
                       F.Services.ExceptionHandler, F.Services.Http, F.Services.Shell});
  dialog.ShowPushes(F.Game.PushCount());
  dialog.ShowHints(F.Hints.Used());
  dialog.ShowCollectionLevel(FIndex + 1, level.Title);
  dialog.ShowLevelPage(MapId(level));
  TCollectionLevel saved = level;
  // The copy offered for saving carries this win's moves as its only solution.
  saved.Solutions = {F.Game.MovesText()};
  dialog.SaveAsLevel(FormatLevel(saved));
  const auto it = FProgress.find(LevelKey(level));
  // A new best takes precedence over the stored one. A BestMoves of 0 means there is none, and
  // ZeroPad turns 42 into "000042".
  if (const std::string fell = FallenBestsText(Fallen, F.Game.Figures()); !fell.empty()) {
    dialog.ShowNewBest(fell);
  } else if (it != FProgress.end() && it->second.BestMoves > 0) {
    dialog.ShowBest(ZeroPad(it->second.BestMoves, 6));
  }
  dialog.CopyLook(F.Look());
  F.Services.Modal.ShowModal(dialog);
  // What the service answered, said without stopping play.
  if (!dialog.ShareOutcome().empty()) F.Hints.Tell(QString::fromStdString(dialog.ShareOutcome()));
}

void TCollectionFlow::Leave() {
  // FBack is cleared even when no level is in play.
  FBack = nullptr;
  if (!Active()) return;
  KeepPosition();
  FIndex = -1;
}

void TCollectionFlow::KeepPosition() {
  // Nothing is kept without a level in play and a recording.
  if (!Active() || !F.Game.Recording()) return;
  TLevelRecord& record = FProgress[LevelKey(FCollection.Levels[std::size_t(FIndex)])];
  record.Last.clear();
  for (const std::uint8_t k : F.Game.Recording()->Bytes()) {
    // Only keys in the range vkLeft to vkDown are kept, up to kMaxKeptMoves; any other key is
    // dropped.
    if (k >= vkLeft && k <= vkDown && record.Last.size() < kMaxKeptMoves) record.Last.push_back(k);
  }
  WriteProgress();
}

const std::vector<std::uint8_t>* TCollectionFlow::SavedPosition() const {
  if (!Active()) return nullptr;
  const auto it = FProgress.find(LevelKey(FCollection.Levels[std::size_t(FIndex)]));
  // nullptr is returned both when there is no record and when the saved position is empty.
  return it == FProgress.end() || it->second.Saved.empty() ? nullptr : &it->second.Saved;
}

void TCollectionFlow::SavePosition(std::vector<std::uint8_t> Keys) {
  if (!Active()) return;
  // A longer position is cut to kMaxKeptMoves keys.
  if (Keys.size() > kMaxKeptMoves) Keys.resize(kMaxKeptMoves);
  FProgress[LevelKey(FCollection.Levels[std::size_t(FIndex)])].Saved = std::move(Keys);
  WriteProgress();
}

std::string TCollectionFlow::LevelText() const {
  const std::string title =
      Active() ? FCollection.Levels[std::size_t(FIndex)].Title : std::string("Tollywinder");
  return FormatLevel(LevelOfBoard(F.Game.Board(), title));
}

void TCollectionFlow::ReadProgress() {
  // The file is read at most once per run, even after a failure, so later calls never overwrite
  // progress held in memory.
  if (FProgressRead) return;
  FProgressRead = true;
  const std::string file = F.Settings.Folders.Progress + kCollectionProgressFileName;
  // A missing file means a fresh start, not a damaged one.
  if (!FileExists(file)) return;
  std::optional<TCollectionProgress> read;
  try {
    const auto bytes = ReadFileBytes(file, kMaxCollectionProgressBytes);
    read = ParseCollectionProgress(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } catch (const std::exception&) {
  }
  if (read) {
    FProgress = std::move(*read);
  } else {
    // Said once; the file is written anew with what is played from now on.
    F.Services.Dialogs.ShowMessage("The progress of your level collections (" + file +
                                   ") is damaged: it starts again from nothing.");
  }
}

void TCollectionFlow::WriteProgress() {
  try {
    // The whole progress is written each time, replacing the file in one step.
    WriteFileAtomically(F.Settings.Folders.Progress + kCollectionProgressFileName,
                        FormatCollectionProgress(FProgress));
  } catch (const std::exception& e) {
    // Said, and play goes on: the progress is kept for this run.
    ReportException(&F.Services.ExceptionHandler, &F.WindowComponent, e);
  }
}

void TCollectionFlow::OpenFromDialog() {
  // Where the player's collections are, not the program's folder with its own text files.
  const std::string folder =
      FLastFolder.empty() ? QDir::homePath().toLocal8Bit().toStdString() : FLastFolder;
  std::string file;
  if (!F.Services.Dialogs.OpenFileDialog({kCollectionFilter, "txt", folder}, file)) return;
  // The chosen file's folder is offered the next time.
  FLastFolder = QFileInfo(QString::fromLocal8Bit(file)).absolutePath().toLocal8Bit().toStdString();
  OpenFile(file);
}

void TCollectionFlow::PasteLevels() {
  // The source is named "the clipboard" in messages about the text.
  OpenText(QGuiApplication::clipboard()->text().toStdString(), "the clipboard");
}

void TCollectionFlow::CopyLevel() const {
  QGuiApplication::clipboard()->setText(QString::fromStdString(LevelText()));
}

}  // namespace tw
