#include "LevelFlow.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <algorithm>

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

TLevelFlow::TLevelFlow(std::string AppDir, TGame& Game, TServices& Services, TStatusBar& StatusBar,
                       TIntroLabel& Intro, std::function<void()> PostStart)
    : FPostStart(std::move(PostStart)),
      FAppDir(std::move(AppDir)),
      FGame(Game),
      FServices(Services),
      FStatusBar(StatusBar),
      FIntro(Intro) {}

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
    FStatusBar.PopUpMenu2()->addAction(item);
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
    const std::string typed = FServices.Dialogs.InputBox("Changing Level", "Enter level code", "");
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
  // The start lets queued messages run; a start among them (a queued F5, a win) waits until
  // this one has finished, instead of nesting one start in another without end.
  if (FStarting) {
    FStartPending = true;
    return;
  }
  FStarting = true;
  struct TDone {
    TLevelFlow& Flow;
    ~TDone() {
      Flow.FStarting = false;
      if (Flow.FStartPending) {
        Flow.FStartPending = false;
        Flow.FPostStart();
      }
    }
  } done{*this};
  if (!FIntro.isHidden()) FIntro.hide();
  ProcessMessages();
  FServices.Music.Stop();
  FServices.Music.Close();
  ProcessMessages();
  FServices.Music.Open(FAppDir + "music/level" + ZeroPad(Level(), 2) + ".mid");
  FServices.Music.Play();
  ProcessMessages();
  FGame.StartLevel(Level());  // clear, refill, new boxes and recording, count 0, load, unlock
  Item(Level())->setChecked(true);
  FStatusBar.dxLevels()->setText("Level " + QString::number(Level()));
}

void TLevelFlow::KeyDown(std::uint16_t& Key) {
  if (FGame.FormKeyDown(Key).Won) Completed();
}

void TLevelFlow::LoadFinishSound() {
  const std::string file = FAppDir + "sound/finish-level.wav";
  if (FileExists(file)) FFinishSound = ReadFileBytes(file, kMaxSoundBytes);
}

void TLevelFlow::Completed() {
  const int next = TLevelProgress::NextAfter(Level());
  Unlock(next);
  SetLevel(next);
  Start();
}

}  // namespace tw
