// A level's solution as one line for a script: what tollywinder --solve prints.
#pragma once

#include <string>

#include "board/Board.h"
#include "solve/Solver.h"

namespace tw {

// "N<TAB>TITLE<TAB>solved<TAB>MOVES<TAB>PUSHES<TAB>PATH" with PATH in the move notation, or
// "N<TAB>TITLE<TAB>unsolved<TAB>REASON": "out of time", "out of memory", "proved unsolvable",
// "stopped". A tab in the title is written as a blank. Ends with LF.
std::string SolveLine(int Number, std::string Title, const TBoard& Board,
                      const TSolveOptions& Options);

// Why a search ended without a solution, in words.
std::string UnsolvedReason(const TSolveResult& Result);

}  // namespace tw
