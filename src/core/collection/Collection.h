// Level collections in the genre's common text notation: "#" wall, " " "-" "_" floor, "$" box,
// "." target, "*" box on a target, "@" player, "+" player on a target; rows may be ragged, a
// number repeats the cell after it and "|" ends a row. Levels are separated by any line that is
// not a row; such a line names the level next to it. Reading never fails: a level that cannot
// be played is refused with its reason, and the others are kept. Below a level's rows, a line
// that starts with "Solution" begins a solution in the move notation (MoveNotation.h) on the
// lines after it, up to the first line that is not moves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "board/Board.h"

namespace tw {

// The playfield a level must fit: the part of the grid on screen.
inline constexpr int kCollectionMaxWidth = kVisibleCols;
inline constexpr int kCollectionMaxHeight = kVisibleRows;
// A collection file is refused above this size, and a collection keeps at most this many levels.
inline constexpr std::size_t kMaxCollectionBytes = std::size_t(16) << 20;
inline constexpr std::size_t kMaxCollectionLevels = 100000;
inline constexpr std::size_t kMaxLevelSolutions = 16;

struct TCollectionLevel {
  std::string Title;
  // The rows in canonical characters: "#", " ", "$", ".", "*", "@", "+"; no trailing blanks.
  std::vector<std::string> Rows;
  // The solutions written below the level, each its moves text with the line ends taken out
  // (a count may be split across them); as written, not yet checked (CheckSolution).
  std::vector<std::string> Solutions = {};
  int Width() const;
  int Height() const { return int(Rows.size()); }
  int Boxes() const;
  bool operator==(const TCollectionLevel&) const = default;
};

struct TRefusedLevel {
  int Number = 0;  // its place among all the levels of the text, from 1
  std::string Title;
  std::string Reason;
  bool operator==(const TRefusedLevel&) const = default;
};

struct TCollection {
  std::vector<TCollectionLevel> Levels;
  std::vector<TRefusedLevel> Refused;
  bool operator==(const TCollection&) const = default;
};

TCollection ParseCollection(std::string_view Text);

// One level as text: its title line ("Title: …" when it has one), then its rows, then each
// solution ("Solution" and its moves in lines of 70), each line ended by LF. A collection is its
// levels separated by a blank line.
std::string FormatLevel(const TCollectionLevel& Level);
std::string FormatCollection(const std::vector<TCollectionLevel>& Levels);

// The levels in the order the text gives them, one line each, for a player or a script:
// "N<TAB>TITLE<TAB>WxH<TAB>B boxes" for a playable level, "N<TAB>TITLE<TAB>refused: REASON"
// for one that is not (a tab in a title is written as a blank); after a level, a line for each
// of its solutions: "N<TAB>TITLE<TAB>solution K<TAB>valid<TAB>MOVES<TAB>PUSHES" (and
// "<TAB>mended: …" when letters' case was wrong) or "N<TAB>TITLE<TAB>solution K<TAB>invalid:
// REASON".
std::string ListCollection(const TCollection& Collection);
// Each level in the order the text gives it, numbered from 1: the level kept or its refusal.
void ForEachLevel(const TCollection& Collection,
                  const std::function<void(int Number, const TCollectionLevel* Kept,
                                           const TRefusedLevel* Refused)>& Visit);
// A title as a listing's line shows it: a tab is written as a blank.
std::string ListedTitle(std::string Title);
// "N<TAB>TITLE<TAB>refused: REASON" and LF: a refused level's line in every listing.
std::string RefusedLine(const TRefusedLevel& Refused);

// A solution's moves played on the level by the rules.
struct TSolutionCheck {
  bool Valid = false;              // the moves win with the last one
  std::vector<std::uint8_t> Keys;  // the moves that could be made
  int Pushes = 0;
  std::size_t Mended = 0;  // pushes written as steps or steps as pushes
  std::string Reason;      // why it is not valid
};
TSolutionCheck CheckSolution(const TCollectionLevel& Level, std::string_view Moves);
// The listing's line of solution K (from 1) of level N, ended by LF.
std::string SolutionLine(int N, const TCollectionLevel& Level, std::size_t K);

// The level as the game plays it, centred on the playfield. Cells outside the walls stay floor
// that no one can reach.
TBoard CollectionBoard(const TCollectionLevel& Level);
// A board as a level in the notation: the part of the grid within its outermost walls.
TCollectionLevel LevelOfBoard(const TBoard& Board, std::string Title);

// The cells outside the level, row by row over its width: those a walk from beyond its rows
// reaches without crossing a wall (what a picture of the level leaves out).
std::vector<std::vector<bool>> OutsideCells(const TCollectionLevel& Level);

// The level's identity: the same rows give the same key, whatever file or title they come with.
std::string LevelKey(const TCollectionLevel& Level);

// The level as the path-sharing service knows it: its rows with outside cells as blanks,
// trailing blanks removed, the blank columns all rows share on the left removed, empty rows
// above and below removed, joined by LF, with no title and no final LF. A level turned or
// mirrored is another level.
std::string CanonicalMapText(const TCollectionLevel& Level);
// Its id there: the first 16 hex digits of the SHA-256 of the canonical text.
std::string MapId(const TCollectionLevel& Level);
std::string MapIdOfText(std::string_view CanonicalText);

}  // namespace tw
