/*
 * Translates between recorded keys and the letters of the notation, and plays letters on a board.
 * FormatMoves replays keys on its own copy of the board to learn whether each one pushes.
 * ParseMoves expands counts and rejects anything else. PlayMoves applies letters through ApplyKey,
 * so the board, not the letter's case, decides between step and push. Both take the board by
 * value, so the caller's board stays as it was.
 */
#include "board/MoveNotation.h"

namespace tw {
namespace {

bool IsBlank(char C) {
  return C == ' ' || C == '\t' || C == '\r' || C == '\n';
}

int LetterKey(char C) {
  const char upper = C >= 'a' && C <= 'z' ? char(C - 'a' + 'A') : C;
  const std::size_t k = kStepLetters.find(upper);
  // The letter is upper-cased and its place in "LURD" is added to vkLeft: "r" becomes "R", place
  // 2, vkLeft + 2.
  return k == std::string_view::npos ? -1 : int(vkLeft + k);
}

std::string Shown(char C) {
  const auto u = static_cast<unsigned char>(C);
  // Printable ASCII is quoted and anything else is shown as its byte number, so the message stays
  // one readable line.
  if (u >= 32 && u < 127) return std::string("\"") + C + "\"";
  return "byte " + std::to_string(unsigned(u));
}

}  // namespace

std::string FormatMoves(TBoard Board, const std::vector<std::uint8_t>& Keys) {
  std::string out;
  out.reserve(Keys.size());
  for (const std::uint8_t key : Keys) {
    // C, any other non-arrow key or a refused move ends the text; later keys are dropped.
    if (key < vkLeft || key > vkDown) break;
    const TMoveOutcome o = Board.ApplyKey(key);
    if (!o.Moved()) break;
    const char push = StepLetter(key);
    out += o.Kind == TMoveKind::Pushed ? push : char(push - 'A' + 'a');
  }
  return out;
}

std::string FormatMoveText(std::string_view Letters, bool RunLength, std::size_t Width) {
  std::string out, line;
  auto put = [&](const std::string& Token) {
    // A line breaks before a token that would overflow it, and only if the line holds something.
    // With Width 4, "3r", "2U" and "l" give "3r2U" then "l" on a new line, and a token longer than
    // Width stands alone.
    if (Width && !line.empty() && line.size() + Token.size() > Width) {
      out.append(line).push_back('\n');
      line.clear();
    }
    line.append(Token);
  };
  for (std::size_t i = 0; i < Letters.size();) {
    std::size_t run = 1;
    while (RunLength && i + run < Letters.size() && Letters[i + run] == Letters[i]) ++run;
    std::string token = run > 1 ? std::to_string(run) : std::string();
    token.push_back(Letters[i]);
    put(token);
    i += run;
  }
  out.append(line);
  return out;
}

TParsedMoves ParseMoves(std::string_view Text) {
  TParsedMoves out;
  std::size_t count = 0;
  bool counting = false;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    if (IsBlank(c)) continue;
    if (c >= '0' && c <= '9') {
      // Blanks are skipped before this, so "1 2r" is a count of 12. The limit check after each
      // digit keeps count bounded.
      count = count * 10 + std::size_t(c - '0');
      counting = true;
      if (count > kMaxNotationMoves) {
        out.Error = "the count before character " + std::to_string(i + 1) + " is too large";
        out.Letters.clear();
        return out;
      }
      continue;
    }
    if (LetterKey(c) < 0) {
      out.Error = "character " + std::to_string(i + 1) + ", " + Shown(c) + ", is not a move";
      out.Letters.clear();
      return out;
    }
    // "0r" is refused, while a written "1r" is one move.
    if (counting && count == 0) {
      out.Error = "a count of 0 before character " + std::to_string(i + 1);
      out.Letters.clear();
      return out;
    }
    const std::size_t n = counting ? count : 1;
    // The total, not just this run, is held to kMaxNotationMoves.
    if (out.Letters.size() + n > kMaxNotationMoves) {
      out.Error = "more than " + std::to_string(kMaxNotationMoves) + " moves";
      out.Letters.clear();
      return out;
    }
    out.Letters.append(n, c);
    count = 0;
    counting = false;
  }
  if (counting) {
    out.Error = "a count with no move after it at the end";
    out.Letters.clear();
  } else if (out.Letters.empty()) {
    out.Error = "no moves";
  }
  return out;
}

bool LooksLikeMoves(std::string_view Text) {
  return ParseMoves(Text).Error.empty();
}

TMovesPlay PlayMoves(TBoard Board, std::string_view Letters) {
  TMovesPlay out;
  for (std::size_t i = 0; i < Letters.size(); ++i) {
    const int key = LetterKey(Letters[i]);
    const std::string move = "move " + std::to_string(i + 1);
    if (key < 0) {
      out.Error = move + " is no move";
      out.Blocked = true;
      return out;
    }
    // Wins still set from the letter before means a letter follows the win: for "Rl" with R
    // winning, the message names move 1.
    if (out.Wins) {
      out.Wins = false;
      out.Error = "the level is won at move " + std::to_string(i) + ", before the last";
      return out;
    }
    const TMoveOutcome o = Board.ApplyKey(std::uint8_t(key));
    if (!o.Moved()) {
      // A refused move leaves the player in place, so the cell ahead is read again to tell a wall
      // from a blocked box.
      const TCellPos d = KeyDelta(std::uint8_t(key));
      const TCellPos p = Board.Player();
      const std::uint8_t next = Board.CellOrWall(p.X + d.X, p.Y + d.Y);
      out.Error = move + (next == ccBox || next == ccBoxOnTarget
                              ? " pushes a box into a wall or another box"
                              : " walks into a wall");
      out.Blocked = true;
      return out;
    }
    const bool pushed = o.Kind == TMoveKind::Pushed;
    const bool written = Letters[i] >= 'A' && Letters[i] <= 'Z';
    // An "r" that pushes or an "R" that only steps each count once.
    out.Mended += pushed != written;
    out.Pushes += pushed;
    out.Keys.push_back(std::uint8_t(key));
    out.Wins = o.Completes;
  }
  // Every letter was played, but the last one did not complete the level.
  if (!out.Wins) out.Error = "the moves end before the level is won";
  return out;
}

}  // namespace tw
