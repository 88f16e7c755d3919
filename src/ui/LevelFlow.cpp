/*
 * Runs the level side of the main window: starting a level, the levels menu with its lock marks
 * and bests, mouse walks, saved positions, pasted moves and what follows a win. A mouse gesture
 * becomes a key list in FWalk, which a QTimer plays one key per tick through KeyDown, the same
 * path typed keys take. A win found in KeyDown or Redo goes either to the collection flow or to
 * RecordWin, which proves and stores the result. Completed then shows the victory dialog and
 * starts the next level through FStart. Bests and wins are read once at construction and written
 * back after each change.
 */
#include "LevelFlow.h"

#include <QMenu>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <QActionGroup>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <utility>

#include "Application.h"
#include "Icons.h"
#include "board/MoveNotation.h"
#include "board/Paths.h"
#include "support/FileUtil.h"

namespace tw {
namespace {

// The level start lets queued messages run at these points, as the game always did.
void ProcessMessages() {
  QCoreApplication::processEvents();
}

// The levels menu's items keep their captions; the best result of a level stands in the
// column on the right, where shortcuts would be.
class TLevelMenuStyle : public QProxyStyle {
 public:
  // FBest maps a menu caption to the text for the right column; an empty answer leaves the item as
  // the base style draws it.
  explicit TLevelMenuStyle(std::function<QString(const QString&)> Best) : FBest(std::move(Best)) {}

  void drawControl(ControlElement Element, const QStyleOption* Option, QPainter* Painter,
                   const QWidget* Widget) const override {
    // Only menu items are changed, and on a copy, so the option the menu passed in keeps its
    // caption. Qt menu styles draw the text after a tab in the shortcut column, and
    // reservedShortcutWidth is raised so that column is wide enough for the best.
    if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(Option);
        item && Element == CE_MenuItem) {
      QStyleOptionMenuItem copy(*item);
      if (const QString best = FBest(item->text); !best.isEmpty()) {
        copy.text += "\t" + best;
        copy.reservedShortcutWidth = std::max(copy.reservedShortcutWidth, BestWidth(copy, best));
      }
      QProxyStyle::drawControl(Element, &copy, Painter, Widget);
      return;
    }
    QProxyStyle::drawControl(Element, Option, Painter, Widget);
  }

  QSize sizeFromContents(ContentsType Type, const QStyleOption* Option, const QSize& Size,
                         const QWidget* Widget) const override {
    QSize size = QProxyStyle::sizeFromContents(Type, Option, Size, Widget);
    // The size hint grows by the same width that drawControl reserves, so the menu is laid out
    // wide enough before it is painted; without it the best would be clipped.
    if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(Option);
        item && Type == CT_MenuItem) {
      if (const QString best = FBest(item->text); !best.isEmpty()) {
        size.rwidth() += BestWidth(*item, best);
      }
    }
    return size;
  }

 private:
  // Width of the best text plus a 24 pixel gap: a best 120 pixels wide takes 144.
  static int BestWidth(const QStyleOptionMenuItem& Item, const QString& Best) {
    return Item.fontMetrics.horizontalAdvance(Best) + 24;
  }
  std::function<QString(const QString&)> FBest;
};

}  // namespace

// Members are built in the header's declaration order, so FHints exists before FCollections takes
// a reference to it, and FCollections exists before FEditor. The hint flow gets Walk, MouseMayPlay
// and Walking, so a hint walks with the same pace and stop rules as a mouse walk. The collection
// flow gets Start and KeepWin, to start its levels and to store its wins under its own keys.
TLevelFlow::TLevelFlow(TParts Parts)
    : F(std::move(Parts)),
      FStart(F.PostStart),
      FBests(ReadBestsFile(F.Settings.Folders.Progress + kBestsFileName)),
      FWins(ReadWinsFile(F.Settings.Folders.Progress + kWinsFileName)),
      FHints({F.Game, F.StatusBar, F.Services.Dialogs, F.Board,
              [this](std::vector<std::uint8_t> Keys) { Walk(std::move(Keys)); },
              [this] { return MouseMayPlay(); }, [this] { return Walking(); }}),
      FCollections({F.AppDir, F.Game, F.Services, F.Settings, F.Audio, F.Window, F.WindowComponent,
                    F.StatusBar, FHints, F.Look, [this] { Start(); },
                    [this](const std::string& Key) { return KeepWin(Key); }, FWins, F.Watch, F.Nick,
                    F.Email}),
      FEditor({F.AppDir, F.Game, F.Services, F.Window, F.WindowComponent, FCollections}) {
  FWalkTimer.setInterval(kWalkStepMs);
  // Each tick runs guarded, so an exception from a step is reported rather than escaping the
  // timer's slot.
  QObject::connect(&FWalkTimer, &QTimer::timeout, [this] {
    RunGuarded(&F.Services.ExceptionHandler, &F.WindowComponent, [this] { WalkStep(); });
  });
}

// Needs a keeper, unlocked input, no replay running and a recording to add to; FormCreate locks
// input until the first level start, so clicks do nothing before it.
bool TLevelFlow::MouseMayPlay() const {
  return F.Game.Keeper() && !F.Game.InputLocked() && !F.Game.Replaying() && F.Game.Recording();
}

// Stopping first means a new click replaces any walk in progress; when ClickKeys finds no keys for
// the cell, nothing happens.
void TLevelFlow::ClickCell(int X, int Y) {
  StopWalk();
  if (!MouseMayPlay()) return;
  if (auto keys = ClickKeys(F.Game.Board(), {X, Y})) Walk(std::move(*keys));
}

// Asked while a box is dragged, so the playfield can tell whether a drop would land; it runs the
// same path search that DropBox runs.
bool TLevelFlow::CanDrop(TCellPos From, TCellPos To) const {
  return MouseMayPlay() && BoxPath(F.Game.Board(), From, To).has_value();
}

void TLevelFlow::DropBox(TCellPos From, TCellPos To) {
  StopWalk();
  if (!MouseMayPlay()) return;
  if (auto keys = BoxPath(F.Game.Board(), From, To)) Walk(std::move(*keys));
}

// Keys are reversed so the next one sits at the back and each step pops it. FWalkBegun is reset so
// the first key starts a new gesture and the rest join it, which lets one undo take back the whole
// walk. An empty list only clears the old walk.
void TLevelFlow::Walk(std::vector<std::uint8_t> Keys) {
  std::reverse(Keys.begin(), Keys.end());
  FWalk = std::move(Keys);
  FWalkBegun = false;
  if (FWalk.empty()) return;
  WalkStep();  // the first step at once, the others at a walking pace
  if (!FWalk.empty()) FWalkTimer.start();
}

void TLevelFlow::WalkStep() {
  if (FWalk.empty() || !MouseMayPlay()) {
    StopWalk();
    return;
  }
  // FWalk holds bytes; the key widens to the 16-bit code KeyDown takes.
  std::uint16_t key = FWalk.back();
  FWalk.pop_back();
  // Level and move count taken before the step let the check below see a win or a key that was
  // refused.
  const int level = Level(), moves = F.Game.MoveCount();
  // Not a tick while this step runs: a win shows its dialog from here.
  FWalkTimer.stop();
  // exchange passes false for the first step and true for every later one.
  KeyDown(key, std::exchange(FWalkBegun, true));
  // A win (a new level) or a key that did not move ends the walk.
  if (Level() != level || F.Game.MoveCount() == moves || FWalk.empty()) {
    StopWalk();
  } else {
    FWalkTimer.start();
  }
}

void TLevelFlow::StopWalk() {
  FWalk.clear();
  FWalkTimer.stop();
}

// Each item goes into the status bar's pop-up menu and into FItems in level order, so Item(k) is
// FItems[k-1]. The exclusive group unchecks the previous item when another is chosen; ChangeLevel
// checks the current one again when a choice is refused.
void TLevelFlow::CreateLevelItems(QObject* Owner) {
  auto* group = new QActionGroup(Owner);  // one level item down at a time
  group->setExclusive(true);
  for (int k = 1; k <= kLevelCount; ++k) {
    auto* item = new QAction("Level " + QString::number(k), Owner);
    item->setObjectName("LevelItem" + QString::number(k));
    item->setCheckable(true);
    item->setActionGroup(group);
    item->setChecked(k == 1);
    F.StatusBar.PopUpMenu2()->addAction(item);
    FItems.push_back(item);
    ShowItemState(k);
  }
  QMenu* menu = F.StatusBar.PopUpMenu2();
  // The level number is read from the caption: "Level 12" gives 12. Any other caption gives 0, and
  // so does "Level Editor...", whose remainder does not read as a number. Parented to the menu,
  // the style is deleted with it.
  auto* style = new TLevelMenuStyle([this](const QString& Caption) {
    return MenuBest(Caption.startsWith("Level ") ? Caption.mid(6).toInt() : 0);
  });
  style->setParent(menu);
  menu->setStyle(style);
}

// The first source that has something is used. The wins file's bests come first when it keeps one
// by moves, then the bests file, where 120 moves and 35 pushes give "best: 120 moves, 35 pushes".
// Then comes a win with no best, and otherwise an empty string.
QString TLevelFlow::MenuBest(int Level) const {
  // Shown for locked levels too: a best was won on the level, whatever this run unlocked.
  const TLevelWins* wins = FWins.Of(GameLevelKey(Level));
  if (wins && wins->ByMoves) return QString::fromStdString(BestsText(wins));
  // A best kept before wins were kept has no fewest pushes of its own.
  if (const auto& best = FBests.Of(Level)) {
    return QString("best: %1 moves, %2 pushes").arg(best->Moves).arg(best->Pushes);
  }
  return wins ? QString("won with hints") : QString();
}

void TLevelFlow::ShowItemState(int Level) {
  // Item uses vector::at, so a level outside the created items throws std::out_of_range.
  QAction* item = Item(Level);
  const bool locked = !FProgress.IsUnlocked(Level);
  item->setIcon(locked ? LockIcon() : QIcon());
  item->setToolTip(locked ? "Locked: its code opens it" : QString());
}

TFallenBests TLevelFlow::RecordWin() {
  // ProvenBest checks the recording against the level start and the move count. A win it cannot
  // prove returns no fallen bests and stores nothing, neither a best nor a win. A failed bests
  // write still lets the win be kept below.
  const std::optional<TBest> proven =
      ProvenBest(F.Game.LevelStart(), F.Game.Recording()->Bytes(), F.Game.MoveCount());
  if (!proven) return {};
  // A win made with hints is kept with the others, and is no personal best.
  if (FHints.Used() == 0 && FBests.Record(Level(), *proven)) {
    try {
      WriteBestsFile(F.Settings.Folders.Progress + kBestsFileName, FBests);
    } catch (const std::exception& e) {
      // Said, and play goes on: the best is kept for this run.
      ReportException(&F.Services.ExceptionHandler, &F.WindowComponent, e);
    }
  }
  return KeepWin(GameLevelKey(Level()));
}

TFallenBests TLevelFlow::KeepWin(const std::string& Key) {
  // The win carries the figures, the clock's date and whether any hint was used. It is recorded in
  // memory before the write, so a failed write is reported but the fallen bests still reach the
  // victory dialog.
  const TWin win{F.Game.Figures(), WinDate(F.Services.Clock.Now()), FHints.Used() > 0};
  const TFallenBests fallen = FWins.Record(Key, win);
  try {
    WriteWinsFile(F.Settings.Folders.Progress + kWinsFileName, FWins);
  } catch (const std::exception& e) {
    ReportException(&F.Services.ExceptionHandler, &F.WindowComponent, e);
  }
  return fallen;
}

// Senders that are not level items are ignored. A locked level asks for its code, and a right code
// unlocks it and clears its lock mark at once.
void TLevelFlow::ChangeLevel(QAction* Sender) {
  const auto found = std::find(FItems.begin(), FItems.end(), Sender);
  if (found == FItems.end()) return;
  const int n = int(found - FItems.begin()) + 1;
  if (!FProgress.IsUnlocked(n)) {
    const std::string typed = F.Services.Dialogs.InputBox("Changing Level", "Enter level code", "");
    if (FProgress.TryCode(n, typed)) ShowItemState(n);
  }
  // The level in play is started again only when a collection level is in play, in which case
  // choosing it leaves the collection for the game's own level.
  if ((n != Level() || FCollections.Active()) && FProgress.IsUnlocked(n)) {
    FCollections.Leave();
    SetLevel(n);
    Start();
  } else {
    // A refused, cancelled or repeated choice puts the check back on the current level's item,
    // because the exclusive group has already moved it to the chosen one.
    Item(Level())->setChecked(true);
  }
}

void TLevelFlow::Start() {
  FStart.Run([this] { StartNow(); });
}

void TLevelFlow::StartNow() {
  // The walk stops before the board is rebuilt, so no pending step lands on the new level. Hints
  // hear of the start before either branch, so collection levels get it too.
  StopWalk();
  if (!F.Intro.isHidden()) F.Intro.hide();
  ProcessMessages();
  FHints.LevelStarted();
  if (FCollections.Active()) {
    FCollections.StartCurrent();
    return;
  }
  // Music that cannot play is told, and the level starts all the same: without this a missing
  // piece would make its level unplayable.
  RunGuarded(&F.Services.ExceptionHandler, &F.WindowComponent,
             [this] { F.Audio.LevelMusic(Level()); });
  F.Game.StartLevel(Level());  // clear, refill, new boxes and recording, count 0, load, unlock
  // The item and the status bar caption follow the level, also when the start came from a win or a
  // code rather than from the menu.
  Item(Level())->setChecked(true);
  F.StatusBar.dxLevels()->setText("Level " + QString::number(Level()));
}

void TLevelFlow::KeyDown(std::uint16_t Key, bool ContinuesGesture) {
  // A win made with vkC records nothing: the collection flow gets false, and the game's own level
  // completes with no fallen bests.
  const TKeyResult result = F.Game.PlayKey(Key, ContinuesGesture);
  if (result.Moved) FHints.PositionChanged();
  if (!result.Won) return;
  if (FCollections.Active()) return FCollections.Won(Key != vkC);
  Completed(Key != vkC ? RecordWin() : TFallenBests{});
}

void TLevelFlow::CopyMoves() {
  // The clipboard is set even when there are no moves, and the count told is the length of the
  // notation text.
  const std::string text = F.Game.MovesText();
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
  FHints.Tell(text.empty() ? QString("No moves to copy yet")
                           : QString("Copied %1 moves in the notation").arg(text.size()));
}

void TLevelFlow::OpenEditor() {
  StopWalk();
  FEditor.Open(Level());
}

void TLevelFlow::SavePosition() {
  if (!MouseMayPlay()) return;
  StopWalk();
  // The keys are copied because the span views the game's own list, which later play changes. A
  // second save on the same level replaces the first.
  const std::span<const std::uint8_t> keys = F.Game.KeysSoFar();
  std::vector<std::uint8_t> saved(keys.begin(), keys.end());
  if (FCollections.Active()) {
    FCollections.SavePosition(std::move(saved));
  } else {
    FSaved[Level()] = std::move(saved);
  }
  FHints.Tell(QString("Position saved at move %1 (Ctrl+B comes back to it)").arg(keys.size()));
}

void TLevelFlow::BackToSavedPosition() {
  if (!MouseMayPlay()) return;
  StopWalk();
  const std::vector<std::uint8_t>* saved = nullptr;
  if (FCollections.Active()) {
    saved = FCollections.SavedPosition();
  } else if (const auto it = FSaved.find(Level()); it != FSaved.end()) {
    saved = &it->second;
  }
  if (!saved) return FHints.Tell("No position saved on this level (Ctrl+P saves one)");
  // When GoToPath refuses, the refusal is told and the hints are not told of a new position.
  if (!F.Game.GoToPath(*saved)) return FHints.Tell("The saved position cannot be reached");
  FHints.PositionChanged();
  FHints.Tell(
      QString("Back to the saved position at move %1 (Ctrl+Z undoes it)").arg(saved->size()));
}

void TLevelFlow::Paste() {
  const std::string text = QGuiApplication::clipboard()->text().toStdString();
  // Text that does not look like moves goes to the collection flow as levels, and the walk goes
  // on. PlayMoves finds how many of the parsed moves can be made on the board: play.Keys holds
  // those, and play.Blocked and play.Error tell why the rest cannot.
  if (!LooksLikeMoves(text)) return FCollections.PasteLevels();
  StopWalk();
  const TParsedMoves parsed = ParseMoves(text);
  const TMovesPlay play = PlayMoves(F.Game.Board(), parsed.Letters);
  const int before = F.Game.Play().Moves();
  // One gesture: one undo takes the pasted moves back.
  for (std::size_t i = 0; i < play.Keys.size(); ++i) {
    // Each key should add one move: with before at 10, the count must be 13 for the fourth key to
    // play. Any other count means a key before it ended the level.
    if (F.Game.Play().Moves() != before + int(i)) break;  // a win ended the level
    KeyDown(play.Keys[i], i > 0);
  }
  QString said = QString("Pasted %1 of %2 moves").arg(play.Keys.size()).arg(parsed.Letters.size());
  if (play.Blocked) said += QString(": ") + QString::fromStdString(play.Error);
  FHints.Tell(said);
}

void TLevelFlow::Undo() {
  StopWalk();
  if (F.Game.Undo()) FHints.PositionChanged();
}

void TLevelFlow::Redo() {
  // A redo can make the win and is treated as a real one, unlike a win by vkC in KeyDown.
  StopWalk();
  const TKeyResult result = F.Game.Redo();
  if (result.Moved) FHints.PositionChanged();
  if (!result.Won) return;
  if (FCollections.Active()) return FCollections.Won(true);
  Completed(RecordWin());
}

void TLevelFlow::LoadFinishSound(const char* File) {
  // A missing or unreadable sound is skipped: the flow goes on in silence.
  const std::string file = F.AppDir + File;
  // Cleared first so a missing file leaves no old sound behind; the read is capped at
  // kMaxSoundBytes.
  FFinishSound.clear();
  try {
    if (FileExists(file)) FFinishSound = ReadFileBytes(file, kMaxSoundBytes);
  } catch (const std::exception&) {
  }
}

void TLevelFlow::Completed(const TFallenBests& Fallen) {
  // The won level is read before the dialog and the level change. The wave player stops once the
  // dialog closes, so the finish sound ends with it. NextAfter gives a level above the won one
  // unless the last level was won.
  F.Audio.MusicStop();
  if (!FFinishSound.empty()) F.Services.WavePlayer.PlayWaveFromMemory(FFinishSound);
  const int won = Level();
  try {
    ShowVictory(won, Fallen);
  } catch (const std::exception& e) {
    // Reported, and the next level starts all the same: the won board must not stay in play,
    // where the next key would win it again.
    ReportException(&F.Services.ExceptionHandler, &F.WindowComponent, e);
  }
  F.Services.WavePlayer.Stop();
  const int next = TLevelProgress::NextAfter(won);
  if (next > won) {
    SetLevel(next);
    Start();
  } else {
    GameWon();  // it leads back to the first level
  }
}

void TLevelFlow::ShowVictory(int Won, const TFallenBests& Fallen) {
  // Nick and email go to the dialog in the local 8-bit encoding in which they are kept in
  // settings. Fallen bests take the place of the kept best in the dialog; with none, the level's
  // best from the bests file is shown padded to six places.
  TSharedPath path{Won, F.Game.MoveCount(), F.Nick.text().toLocal8Bit().toStdString(),
                   F.Email.text().toLocal8Bit().toStdString(), F.Game.Recording()->Bytes()};
  T_frmVictory dialog(&F.Window, &F.WindowComponent, kVictoryCaption, std::move(path),
                      {F.AppDir, F.Settings, F.Services.Dialogs, F.Services.Modal,
                       F.Services.ExceptionHandler, F.Services.Http, F.Services.Shell});
  dialog.ShowPushes(F.Game.PushCount());
  dialog.ShowHints(FHints.Used());
  if (const std::string fell = FallenBestsText(Fallen, F.Game.Figures()); !fell.empty()) {
    dialog.ShowNewBest(fell);
  } else if (const auto& best = FBests.Of(Won)) {
    dialog.ShowBest(ZeroPad(best->Moves, 6));
  }
  // FProgress.Won gives the next level's code, and that level's item loses its lock mark while the
  // dialog is being built.
  const TAfterWin after = FProgress.Won(Won);
  if (after.GameWon) {
    dialog.ShowLastLevel();
  } else {
    dialog.ShowCode(after.Code);
    ShowItemState(after.Next);
  }
  dialog.CopyLook(F.Look());
  F.Services.Modal.ShowModal(dialog);
  // What the service answered, said without stopping play.
  if (!dialog.ShareOutcome().empty()) FHints.Tell(QString::fromStdString(dialog.ShareOutcome()));
}

void TLevelFlow::GameWon() {
  // The game-finished sound stands in FFinishSound only for this message. The level-finished sound
  // is read back afterwards so the next Completed plays it, and the level NextAfter gives after
  // the last one starts.
  LoadFinishSound(data::kGameFinishedSound);
  if (!FFinishSound.empty()) F.Services.WavePlayer.PlayWaveFromMemory(FFinishSound);
  F.Services.Dialogs.ShowMessage("CONGRATULATION!\r\nYOU WON THE GAME");
  F.Services.WavePlayer.Stop();
  LoadFinishSound(data::kLevelFinishedSound);
  SetLevel(TLevelProgress::NextAfter(kLevelCount));
  Start();
}

}  // namespace tw
