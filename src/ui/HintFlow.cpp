/*
 * Searches in the background for a hint or a whole solution from the position in play, and shows
 * its state in the status bar. Request starts a THintSearch for the current position, FFor; the
 * result comes back through a queued call into Found, which plays the whole solution when Solve
 * asked for it and otherwise shows the hint, possibly offering a take-back. A change of position
 * or a new level drops both the search and the hint in PositionChanged, and a result for a
 * position no longer on the board is thrown away. FUsed counts the hints played in the current
 * level.
 */
#include "HintFlow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QWidget>
#include <utility>

namespace tw {

THintFlow::THintFlow(TParts Parts) : F(std::move(Parts)) {
  // The bar appears only for a search that outlasts kHintProgressAfterMs, starting from the last
  // share kept in FShare.
  FSlow.setSingleShot(true);
  FSlow.setInterval(kHintProgressAfterMs);
  QObject::connect(&FSlow, &QTimer::timeout, &F.Board, [this] {
    if (!FSearch) return;
    F.StatusBar.dxHintProgress()->setValue(int(FShare * 100));
    F.StatusBar.dxHintProgress()->show();
  });
}

THintFlow::~THintFlow() = default;

const THint* THintFlow::Shown() const {
  if (!FHint || FHint->Kind != THintKind::Push) return nullptr;
  // Only a push hint is shown, and only while the board stands where it was found.
  return F.Game.Play().Position() == FFor ? &*FHint : nullptr;
}

void THintFlow::Request() {
  if (!F.MayPlay()) return;
  // Asking again while a hint is shown plays it.
  if (const THint* shown = Shown()) {
    Play(shown->Keys, {});
    return;
  }
  if (FSearch && F.Game.Play().Position() == FFor) {
    FWhole = false;  // already looking from here: now for the next push only
    return;
  }
  StopSearch();
  FWhole = false;
  FHint.reset();
  FFor = F.Game.Play().Position();
  THintRequest request{FFor, F.Game.Play().PositionsBeforePushes(), FBudget};
  QObject* context = &F.Board;
  // Results are queued onto the board's thread with the board as context, so Found and Progress
  // run in the event loop and are dropped if the board is gone.
  auto post = [context](std::function<void()> Fn) {
    QMetaObject::invokeMethod(context, std::move(Fn), Qt::QueuedConnection);
  };
  FShare = 0;
  FSearch = std::make_unique<THintSearch>(
      std::move(request), post, [this](THint Hint) { Found(std::move(Hint)); },
      [this](double Share) { Progress(Share); });
  Say("Looking for a hint...");
  FSlow.start();
}

void THintFlow::Solve() {
  if (!F.MayPlay()) return;
  if (const THint* shown = Shown()) {
    PlayWhole(*shown);
    return;
  }
  const bool searching = FSearch && F.Game.Play().Position() == FFor;
  if (!searching) Request();
  // FWhole stays set only when a search is actually running; Found reads it and clears it.
  FWhole = FSearch != nullptr;
  if (FWhole) Say("Looking for a solution...");
}

void THintFlow::PlayWhole(const THint& Hint) {
  FSolving = true;
  Play(Hint.Solution, "Solving: any key or click takes over");
}

void THintFlow::Play(std::vector<std::uint8_t> Keys, const QString& Text) {
  ++FUsed;        // a hint counts once, when it is played
  FHint.reset();  // Keys may have come from it: they are a copy
  F.Board.update();
  Say(Text);
  F.PlayKeys(std::move(Keys));
}

void THintFlow::Found(THint Hint) {
  StopSearch();
  if (!(F.Game.Play().Position() == FFor)) return;  // play moved meanwhile
  // Only a push hint can be played whole; any other kind is shown as text even after Solve.
  if (std::exchange(FWhole, false) && Hint.Kind == THintKind::Push) {
    PlayWhole(Hint);
    return;
  }
  const QString text = QString::fromStdString(HintText(Hint));
  Say(text);
  const bool offerTakeBack = Hint.Kind == THintKind::Lost && Hint.TakeBack > 0;
  // Said in full: what the status bar cannot show whole comes as a message (the take-back's
  // question says it itself).
  QLabel* status = F.StatusBar.dxHintStatus();
  if (!offerTakeBack && status->fontMetrics().horizontalAdvance(text) > status->width()) {
    F.Dialogs.ShowMessage(text.toStdString());
  }
  const int back = Hint.TakeBack;
  FHint = std::move(Hint);
  F.Board.update();
  if (!offerTakeBack) return;
  const std::string question = "This position can no longer be won.\r\nTake back " +
                               std::to_string(back) + (back == 1 ? " move" : " moves") +
                               " to the last position from which it can?";
  if (F.Dialogs.MessageDlg(question, TMsgDlgType::mtConfirmation, mbYes | mbNo, 0) !=
      TModalResult::mrYes) {
    return;
  }
  // The position is checked again because play could have moved while the question was open.
  if (F.Game.Play().Position() == FFor) F.Game.TakeBackTo(FFor.Moves - back);
  PositionChanged();
}

void THintFlow::Progress(double Share) {
  FShare = Share;
  // Until the bar shows, only the share is kept; the timer starts the bar from it.
  if (F.StatusBar.dxHintProgress()->isVisible()) {
    F.StatusBar.dxHintProgress()->setValue(int(Share * 100));
  }
}

void THintFlow::PositionChanged() {
  // Solving ends once the played keys have run out, and its status text is cleared then.
  if (FSolving && !F.Playing()) {
    FSolving = false;
    Say({});
  }
  if (FSearch) {
    StopSearch();
    Say({});
  }
  if (FHint) {
    FHint.reset();
    Say({});
    F.Board.update();
  }
}

void THintFlow::LevelStarted() {
  PositionChanged();
  // Reset after PositionChanged, so the count starts afresh for the new level.
  FUsed = 0;
}

void THintFlow::Say(const QString& Text) {
  F.StatusBar.dxHintStatus()->setText(Text);
  F.StatusBar.dxHintStatus()->setToolTip(Text);
}

void THintFlow::StopSearch() {
  FSlow.stop();
  F.StatusBar.dxHintProgress()->hide();
  FSearch.reset();  // cancels it; the worker stops within milliseconds
}

}  // namespace tw
