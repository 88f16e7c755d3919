// Hints on the board: the H key and the Hint button ask the core's search, on a worker, for
// the next push from where play stands; the board shows it until play moves, and asking again
// plays it. The window never waits for the search.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "StatusBar.h"
#include "game/Game.h"
#include "services/Dialogs.h"
#include "solve/Hint.h"

namespace tw {

// The search is said after this long, and its progress shown.
inline constexpr int kHintProgressAfterMs = 500;

class THintFlow {
 public:
  struct TParts {
    TGame& Game;
    TStatusBar& StatusBar;
    IDialogs& Dialogs;
    QWidget& Board;  // painted again when the hint shown changes
    // Plays keys as one gesture, at a walking pace.
    std::function<void(std::vector<std::uint8_t>)> PlayKeys;
    // Whether play may move now (a level in play, no replay).
    std::function<bool()> MayPlay;
    // Whether keys played by PlayKeys are still being played.
    std::function<bool()> Playing;
  };
  explicit THintFlow(TParts Parts);
  ~THintFlow();

  // The H key and the Hint button: plays the hint shown, or looks for one.
  void Request();
  // The S key: the whole way to win from here, played step by step (any key or click stops
  // it, and play goes on from there); looked for first unless a hint shown has it. Counts as
  // one hint.
  void Solve();
  // A word in the hints' place of the status bar, for what the player did there (a copy, a
  // paste).
  void Tell(const QString& Text) { Say(Text); }
  // Play moved or a level started: the search stops, the hint goes.
  void PositionChanged();
  // A new level: no hint used yet.
  void LevelStarted();
  // Hints shown on the level since it started.
  int Used() const { return FUsed; }
  // The hint to draw: only while play stands where it was found.
  const THint* Shown() const;
  bool Searching() const { return FSearch != nullptr; }
  // The search's limits.
  void SetBudget(const TSolveBudget& Budget) { FBudget = Budget; }

 private:
  void Found(THint Hint);
  void Progress(double Share);
  void Say(const QString& Text);
  void StopSearch();
  void PlayWhole(const THint& Hint);
  // Plays keys of a hint (one push, or all): counted as one hint; Text is said meanwhile.
  void Play(std::vector<std::uint8_t> Keys, const QString& Text);

  TParts F;
  TSolveBudget FBudget;
  std::unique_ptr<THintSearch> FSearch;
  std::optional<THint> FHint;
  TPosition FFor;  // where the hint or the search started
  int FUsed = 0;
  QTimer FSlow;
  double FShare = 0;
  bool FWhole = false;    // the search under way was asked for by Solve
  bool FSolving = false;  // a solution is being played
};

}  // namespace tw
