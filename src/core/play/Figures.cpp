#include "play/Figures.h"

namespace tw {

TPathFigures PathFigures(TBoard Start, std::span<const std::uint8_t> Keys) {
  TPathFigures f;
  int lastBox = -1;
  bool pushing = false;
  for (const std::uint8_t key : Keys) {
    const TMoveOutcome o = Start.ApplyKey(key);
    if (!o.Moved()) continue;
    ++f.Moves;
    const bool push = o.Kind == TMoveKind::Pushed;
    if (push) {
      ++f.Pushes;
      // A box keeps its place in Boxes() as it is pushed, so the index names it.
      f.BoxChanges += o.Box != lastBox;
      f.Sessions += !pushing;
      lastBox = o.Box;
    }
    pushing = push;
  }
  return f;
}

std::string BoxChangesCaption(const TPathFigures& Figures) {
  return "box changes: " + std::to_string(Figures.BoxChanges);
}

std::string SessionsCaption(const TPathFigures& Figures) {
  return "sessions: " + std::to_string(Figures.Sessions);
}

}  // namespace tw
