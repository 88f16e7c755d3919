#include "LevelFlow.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <algorithm>

#include "Application.h"
#include "FileUtil.h"

namespace tw {
namespace {

void SetLevelItemTag(QAction* Item, int Tag) {
  Item->setData(Tag);
}

// The level start lets queued messages run at these points, as the game always did.
void ProcessMessages() {
  QCoreApplication::processEvents();
}

}  // namespace

int LevelItemTag(const QAction* Item) {
  return Item->data().toInt();
}

TLevelFlow::TLevelFlow(TParts Parts) : F(std::move(Parts)), FStart(F.PostStart) {}

void TLevelFlow::CreateLevelItems(QObject* Owner) {
  auto* group = new QActionGroup(Owner);  // one level item down at a time
  group->setExclusive(true);
  for (int k = 1; k <= kLevelCount; ++k) {
    auto* item = new QAction("Level " + QString::number(k), Owner);
    item->setObjectName("LevelItem" + QString::number(k));
    item->setCheckable(true);
    item->setActionGroup(group);
    item->setChecked(k == 1);
    SetLevelItemTag(item, FProgress.IsUnlocked(k) ? 1 : 0);
    F.StatusBar.PopUpMenu2()->addAction(item);
    FItems.push_back(item);
  }
}

void TLevelFlow::Unlock(int Level) {
  FProgress.Unlock(Level);
  SetLevelItemTag(Item(Level), 1);
}

void TLevelFlow::ChangeLevel(QAction* Sender) {
  const auto found = std::find(FItems.begin(), FItems.end(), Sender);
  if (found == FItems.end()) return;
  const int n = int(found - FItems.begin()) + 1;
  if (LevelItemTag(Sender) == 0) {
    const std::string typed = F.Services.Dialogs.InputBox("Changing Level", "Enter level code", "");
    if (FProgress.TryCode(n, typed)) Unlock(n);
  }
  if (n != Level() && LevelItemTag(Sender) == 1) {
    SetLevel(n);
    Start();
  } else {
    Item(Level())->setChecked(true);
  }
}

void TLevelFlow::Start() {
  FStart.Run([this] { StartNow(); });
}

void TLevelFlow::StartNow() {
  if (!F.Intro.isHidden()) F.Intro.hide();
  ProcessMessages();
  // Music that cannot play is told, and the level starts all the same: without this a missing
  // piece would make its level unplayable.
  RunGuarded(&F.Services.ExceptionHandler, &F.WindowComponent,
             [this] { F.Audio.LevelMusic(Level()); });
  F.Game.StartLevel(Level());  // clear, refill, new boxes and recording, count 0, load, unlock
  Item(Level())->setChecked(true);
  F.StatusBar.dxLevels()->setText("Level " + QString::number(Level()));
}

void TLevelFlow::KeyDown(std::uint16_t& Key) {
  if (F.Game.FormKeyDown(Key).Won) Completed();
}

void TLevelFlow::LoadFinishSound(const char* File) {
  // A missing or unreadable sound is skipped: the flow goes on in silence.
  const std::string file = F.AppDir + File;
  FFinishSound.clear();
  try {
    if (FileExists(file)) FFinishSound = ReadFileBytes(file, kMaxSoundBytes);
  } catch (const std::exception&) {
  }
}

void TLevelFlow::Completed() {
  F.Audio.MusicStop();
  if (!FFinishSound.empty()) F.Services.WavePlayer.PlayWaveFromMemory(FFinishSound);
  const int won = Level();
  try {
    ShowVictory(won);
  } catch (const std::exception& e) {
    // Reported, and the next level starts all the same: the won board must not stay in play,
    // where the next key would win it again.
    ReportException(&F.Services.ExceptionHandler, &F.WindowComponent, e);
  }
  F.Services.WavePlayer.Stop();
  if (won < kLevelCount) {
    SetLevel(won + 1);
    Start();
  } else {
    GameWon();
  }
}

void TLevelFlow::ShowVictory(int Won) {
  T_frmVictory dialog(&F.Window, &F.WindowComponent, kVictoryCaption, ZeroPad(Won, 3),
                      ZeroPad(F.Game.MoveCount(), 6), F.Nick.text().toLocal8Bit().toStdString(),
                      F.Email.text().toLocal8Bit().toStdString(), *F.Game.Moves(),
                      {F.AppDir, F.Settings, F.Services.Dialogs, F.Services.Modal,
                       F.Services.ExceptionHandler, F.Services.Http});
  if (Won < kLevelCount) {
    dialog.ShowCode(FProgress.Code(Won + 1));
    Unlock(Won + 1);
  } else {
    dialog.ShowLastLevel();
  }
  dialog.CopyLook(F.Look());
  F.Services.Modal.ShowModal(dialog);
}

void TLevelFlow::GameWon() {
  LoadFinishSound("sound/finish-game.wav");
  if (!FFinishSound.empty()) F.Services.WavePlayer.PlayWaveFromMemory(FFinishSound);
  F.Services.Dialogs.ShowMessage("CONGRATULATION!\r\nYOU WON THE GAME");
  F.Services.WavePlayer.Stop();
  LoadFinishSound("sound/finish-level.wav");
  SetLevel(1);
  Start();
}

}  // namespace tw
