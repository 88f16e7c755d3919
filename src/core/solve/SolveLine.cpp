/*
 * Turns one level's solve into a tab-separated line: SolveLine runs Solve on the board and writes
 * the number and listed title, then either the key and push counts with the formatted path, or
 * "unsolved" with UnsolvedReason's words.
 */
#include "solve/SolveLine.h"

#include "board/MoveNotation.h"
#include "collection/Collection.h"

namespace tw {

std::string UnsolvedReason(const TSolveResult& Result) {
  switch (Result.Verdict) {
    case TVerdict::Unsolvable:
      return "proved unsolvable";
    case TVerdict::Stopped:
      return "stopped";
    case TVerdict::OutOfBudget:
      // Only a time limit reads "out of time"; any other limit reads "out of memory".
      return Result.Limit == TLimit::Time ? "out of time" : "out of memory";
    case TVerdict::Solved:
      break;
  }
  return "";
}

std::string SolveLine(int Number, std::string Title, const TBoard& Board,
                      const TSolveOptions& Options) {
  std::string line = std::to_string(Number);
  line.append("\t").append(ListedTitle(std::move(Title))).append("\t");
  const TSolveResult r = Solve(Board, Options);
  if (r.Verdict != TVerdict::Solved)
    return line.append("unsolved\t").append(UnsolvedReason(r)) + "\n";
  // The moves counted are all keys, walks included.
  line.append("solved\t").append(std::to_string(r.Keys.size())).append("\t");
  line.append(std::to_string(r.Pushes)).append("\t").append(FormatMoves(Board, r.Keys));
  return line + "\n";
}

}  // namespace tw
