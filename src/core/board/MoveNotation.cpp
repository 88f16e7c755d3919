#include "board/MoveNotation.h"

namespace tw {

std::string FormatMoves(TBoard Board, const std::vector<std::uint8_t>& Keys) {
  std::string out;
  out.reserve(Keys.size());
  for (const std::uint8_t key : Keys) {
    if (key < vkLeft || key > vkDown) break;
    const TMoveOutcome o = Board.ApplyKey(key);
    if (!o.Moved()) break;
    const char push = StepLetter(key);
    out += o.Kind == TMoveKind::Pushed ? push : char(push - 'A' + 'a');
  }
  return out;
}

}  // namespace tw
