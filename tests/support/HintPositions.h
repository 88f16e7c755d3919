// Positions with the verdict a hint must give, shared by the tests and the hint benchmark.
// Maps in the game's digits (0 floor, 1 wall, 2 box, 3 player, 4 target, 5 box on a target);
// Moves are letters L U R D played from the map's start.
#pragma once

#include <string_view>
#include <vector>

#include "board/MoveNotation.h"
#include "board/Types.h"
#include "solve/Hint.h"

namespace tw {

struct THintCase {
  const char* Name;
  std::string_view Map;
  const char* Moves;
  THintKind Expect;
  int TakeBack;  // for Lost: the moves back to the last position that can be won
};

inline std::uint16_t KeyOfLetter(char L) {
  return std::uint16_t(vkLeft + kStepLetters.find(L));
}

inline const std::vector<THintCase>& HintCases() {
  static const std::vector<THintCase> cases = {
      {"open", "11111111\r\n10000001\r\n13020041\r\n10000001\r\n11111111\r\n", "", THintKind::Push,
       -1},
      // Against the left wall a box only slides up and down; no target is there.
      {"wall", "1111111\r\n1000001\r\n1020301\r\n1000041\r\n1111111\r\n", "LL", THintKind::Lost, 1},
      // Two boxes side by side against the top wall hold each other, though a box alone could
      // slide along it to the target.
      {"pair", "11111111\r\n10020401\r\n10200001\r\n10300041\r\n11111111\r\n", "U", THintKind::Lost,
       1},
      // No box is stuck on its own, but both can now only reach the target at the bottom right:
      // the level is lost though nothing shows it for several pushes.
      {"later",
       "00000111111\r\n11111140001\r\n13000020001\r\n11111102001\r\n00000100041\r\n"
       "00000111111\r\n",
       "RRRRRRRLD", THintKind::Lost, 1},
      // Lost by the third push (a box against the top wall), then played on for two more:
      // the last winnable position lies two pushes before the end and one after the start.
      {"played on",
       "1111111111\r\n1000000001\r\n1002000001\r\n1000000041\r\n1030020041\r\n"
       "1111111111\r\n",
       "RRRRULLLUDDRRRRUULLLLLUR", THintKind::Lost, 16},
      {"solved", "1111\r\n1351\r\n1001\r\n1111\r\n", "", THintKind::Solved, -1},
  };
  return cases;
}

}  // namespace tw
