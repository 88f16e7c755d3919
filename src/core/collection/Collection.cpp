#include "collection/Collection.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>

#include "board/MoveNotation.h"
#include "support/Sha256.h"

namespace tw {
namespace {

// A solution's text is cut here: more than the notation's moves with counts take.
constexpr std::size_t kMaxSolutionText = 2 * kMaxNotationMoves;

bool IsCellChar(char C) {
  switch (C) {
    case '#':
    case ' ':
    case '-':
    case '_':
    case '$':
    case '.':
    case '*':
    case '@':
    case '+':
      return true;
    default:
      return false;
  }
}

bool IsDigit(char C) {
  return C >= '0' && C <= '9';
}

std::string_view TrimRight(std::string_view S) {
  while (!S.empty() && (S.back() == ' ' || S.back() == '\t')) S.remove_suffix(1);
  return S;
}

std::string_view Trim(std::string_view S) {
  S = TrimRight(S);
  while (!S.empty() && (S.front() == ' ' || S.front() == '\t')) S.remove_prefix(1);
  return S;
}

bool StartsWithNoCase(std::string_view S, std::string_view Prefix) {
  if (S.size() < Prefix.size()) return false;
  for (std::size_t i = 0; i < Prefix.size(); ++i) {
    const char a = S[i] >= 'A' && S[i] <= 'Z' ? char(S[i] - 'A' + 'a') : S[i];
    if (a != Prefix[i]) return false;
  }
  return true;
}

// A line of a board: one with a wall that is made only of the notation's characters, whatever
// it starts with, or that starts with a wall or a floor mark, or run-length text. A title or a
// comment is not (a line of floor marks alone, as some files draw between levels, neither).
// A line of a solution's moves: letters of the notation, counts and blanks only.
bool IsMovesLine(std::string_view Line) {
  const std::string_view t = Trim(Line);
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) {
    return IsDigit(c) || c == ' ' || c == '\t' ||
           std::string_view("lurdLURD").find(c) != std::string_view::npos;
  });
}

bool IsRowLine(std::string_view Line) {
  const std::string_view t = Trim(Line);
  if (t.empty() || t.find('#') == std::string_view::npos) return false;
  const bool plain = std::all_of(t.begin(), t.end(), IsCellChar);
  const bool runLength = std::all_of(
      t.begin(), t.end(), [](char x) { return IsCellChar(x) || IsDigit(x) || x == '|'; });
  const char c = t.front();
  // A line that starts with a wall or a floor mark is a row even with a stray character in it
  // (the level is refused, naming it); text that starts with a count or a bar is run-length.
  return plain || c == '#' || c == '-' || c == '_' || (runLength && (IsDigit(c) || c == '|'));
}

// Run-length text expanded ("4#" is "####"); "|" ends a row. Nothing when a count is absurd.
std::optional<std::vector<std::string>> Expand(std::string_view Line) {
  std::vector<std::string> rows(1);
  std::size_t count = 0;
  bool counting = false;
  for (const char c : Line) {
    if (IsDigit(c)) {
      count = count * 10 + std::size_t(c - '0');
      counting = true;
      if (count > 1000) return std::nullopt;
      continue;
    }
    if (c == '|') {
      rows.emplace_back();
    } else {
      rows.back().append(counting ? count : 1, c);
      if (rows.back().size() > 1000) return std::nullopt;
    }
    count = 0;
    counting = false;
  }
  return rows;
}

// What a note line says as a title: "Title: x" gives x, "; x" gives x, a meta line ("Author:
// …") nothing, any other line itself.
std::string NoteTitle(std::string_view Line, bool& Explicit) {
  std::string_view t = Trim(Line);
  Explicit = false;
  if (StartsWithNoCase(t, "title:")) {
    Explicit = true;
    return std::string(Trim(t.substr(6)));
  }
  if (!t.empty() && t.front() == ';') return std::string(Trim(t.substr(1)));
  const std::size_t colon = t.find(':');
  if (colon != std::string_view::npos && colon > 0 && colon < 20 &&
      t.substr(0, colon).find(' ') == std::string_view::npos) {
    return "";  // Author:, Comment:, Date: and the like
  }
  return std::string(t);
}

// A line that is no row: a title, a meta line ("Author: ..."), a comment.
struct TNote {
  std::string Text;
  std::size_t Line = 0;  // its number in the text
  bool Comment = false;  // a line of a comment block: it names nothing
};

struct TBlock {
  std::vector<std::string> Rows;  // as written, expanded
  std::vector<std::string> Solutions;
  std::size_t First = 0, Last = 0;  // the line numbers of the first and the last row
  std::vector<TNote> NotesBefore;   // since the level before
  std::vector<TNote> NotesAfter;    // up to the level after
};

bool IsTitleLine(const TNote& N) {
  return !N.Comment && StartsWithNoCase(Trim(N.Text), "title:");
}

// A note that belongs below a level: "Title:", "Author:" and such, comments (";" lines and
// comment blocks); not free text, which names the level below it.
bool IsMetaNote(const TNote& N) {
  if (N.Comment) return true;
  const std::string_view t = Trim(N.Text);
  if (!t.empty() && t.front() == ';') return true;
  bool isTitle = false;
  return NoteTitle(t, isTitle).empty() || isTitle;
}

// The title candidate nearest the level among notes before it (the last) or after it (the
// first); Explicit tells a "Title:" line.
std::string Nearest(const std::vector<TNote>& Notes, bool Last, bool& Explicit) {
  Explicit = false;
  std::string found;
  for (std::size_t k = 0; k < Notes.size(); ++k) {
    const TNote& note = Notes[Last ? Notes.size() - 1 - k : k];
    if (note.Comment) continue;
    bool isTitle = false;
    std::string title = NoteTitle(note.Text, isTitle);
    if (title.empty()) continue;
    if (isTitle) {
      Explicit = true;
      return title;
    }
    if (found.empty()) found = title;
  }
  return found;
}

// The rows checked and made canonical, or the reason the level cannot be played.
std::optional<std::string> Check(std::vector<std::string>& Rows) {
  if (int(Rows.size()) > kCollectionMaxHeight) {
    return std::to_string(Rows.size()) + " rows, more than the playfield's " +
           std::to_string(kCollectionMaxHeight);
  }
  int players = 0, boxes = 0, targets = 0;
  std::size_t width = 0;
  std::size_t noWall = 0;  // the first row that begins with something else than a wall, from 1
  for (std::size_t y = 0; y < Rows.size(); ++y) {
    std::string& row = Rows[y];
    // Floor marks are floor, and floor at a row's end is no cell of it.
    std::replace_if(
        row.begin(), row.end(), [](char c) { return c == '-' || c == '_'; }, ' ');
    row = std::string(TrimRight(row));
    for (char& c : row) {
      if (!IsCellChar(c)) {
        const unsigned char u = static_cast<unsigned char>(c);
        char shown[16];
        std::snprintf(shown, sizeof shown, u >= 32 && u < 127 ? "\"%c\"" : "byte %u",
                      u >= 32 && u < 127 ? unsigned(c) : unsigned(u));
        return std::string("row ") + std::to_string(y + 1) + " holds " + shown +
               ", which is not in the notation";
      }
      players += c == '@' || c == '+';
      boxes += c == '$' || c == '*';
      targets += c == '.' || c == '*' || c == '+';
    }
    // Written out, such a row could not be told from a note or a gap between levels.
    const std::size_t first = row.find_first_not_of(' ');
    if (first == std::string::npos) return "row " + std::to_string(y + 1) + " is empty";
    if (row[first] != '#' && noWall == 0) noWall = y + 1;
    width = std::max(width, row.size());
  }
  if (int(width) > kCollectionMaxWidth) {
    return std::to_string(width) + " columns, more than the playfield's " +
           std::to_string(kCollectionMaxWidth);
  }
  if (players != 1) {
    return players == 0 ? "no player" : std::to_string(players) + " players, not one";
  }
  // The player must stay within walls: a cell beyond a row's end is outside.
  const int h = int(Rows.size());
  auto at = [&](int X, int Y) -> char {
    if (Y < 0 || Y >= h || X < 0 || X >= int(Rows[std::size_t(Y)].size())) return 0;
    return Rows[std::size_t(Y)][std::size_t(X)];
  };
  std::vector<std::vector<bool>> seen(static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) seen[std::size_t(y)].assign(Rows[std::size_t(y)].size(), false);
  std::vector<std::pair<int, int>> todo;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < int(Rows[std::size_t(y)].size()); ++x) {
      if (at(x, y) == '@' || at(x, y) == '+') {
        todo.push_back({x, y});
        seen[std::size_t(y)][std::size_t(x)] = true;
      }
    }
  }
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      const int nx = x + dx, ny = y + dy;
      const char c = at(nx, ny);
      if (c == 0) return std::string("the player can walk off the board");
      if (c == '#' || seen[std::size_t(ny)][std::size_t(nx)]) continue;
      seen[std::size_t(ny)][std::size_t(nx)] = true;
      todo.push_back({nx, ny});
    }
  }
  // Something outside the walls (a box, a target) that the player never reaches.
  if (noWall) return "row " + std::to_string(noWall) + " does not begin with a wall";
  if (boxes == 0) return "no box";
  if (boxes != targets) {
    return std::to_string(boxes) + " boxes but " + std::to_string(targets) + " targets";
  }
  return std::nullopt;
}

char CellChar(const TBoard& B, int X, int Y) {
  const std::uint8_t c = B.CellOrWall(X, Y);
  const bool player = B.HasPlayer() && B.Player() == TCellPos{X, Y};
  switch (c) {
    case ccWall:
      return '#';
    case ccBox:
      return '$';
    case ccBoxOnTarget:
      return '*';
    case ccTarget:
      return player ? '+' : '.';
    default:
      return player ? '@' : ' ';
  }
}

}  // namespace

int TCollectionLevel::Width() const {
  std::size_t w = 0;
  for (const std::string& r : Rows) w = std::max(w, r.size());
  return int(w);
}

int TCollectionLevel::Boxes() const {
  int n = 0;
  for (const std::string& r : Rows)
    n += int(std::count_if(r.begin(), r.end(), [](char c) { return c == '$' || c == '*'; }));
  return n;
}

TCollection ParseCollection(std::string_view Text) {
  std::vector<TBlock> blocks;
  std::vector<TNote> notes;  // since the last level
  bool inRows = false, inComment = false, inSolution = false;
  std::size_t i = 0, number = 0;
  while (i < Text.size() && blocks.size() < kMaxCollectionLevels) {
    std::size_t end = i;
    while (end < Text.size() && Text[end] != '\n' && Text[end] != '\r') ++end;
    const std::string_view line = Text.substr(i, end - i);
    i = end;
    if (i < Text.size() && Text[i] == '\r') ++i;
    if (i < Text.size() && Text[i] == '\n') ++i;
    ++number;

    const std::string_view t = Trim(line);
    if (inComment || StartsWithNoCase(t, "comment:")) {
      // A comment block, rows and all, until its end mark (or a one-line comment).
      if (!inComment)
        inComment = Trim(t.substr(8)).empty();
      else if (StartsWithNoCase(t, "comment-end:") || StartsWithNoCase(t, "comment_end:")) {
        inComment = false;
      }
      inRows = false;
      notes.push_back({std::string(t.substr(0, 200)), number, true});
      continue;
    }
    // A solution belongs to the level above it; its lines are no notes.
    if (StartsWithNoCase(t, "solution")) {
      inRows = false;
      inSolution = !blocks.empty() && blocks.back().Solutions.size() < kMaxLevelSolutions;
      if (inSolution) blocks.back().Solutions.emplace_back();
      continue;
    }
    if (inSolution && IsMovesLine(line)) {
      std::string& moves = blocks.back().Solutions.back();
      for (const char c : t) {
        if (c != ' ' && c != '\t' && moves.size() < kMaxSolutionText) moves.push_back(c);
      }
      continue;
    }
    inSolution = false;
    if (IsRowLine(line)) {
      const auto rows = Expand(line);
      if (!inRows) {
        blocks.push_back({});
        blocks.back().First = number;
        blocks.back().NotesBefore = std::move(notes);
        notes.clear();
        if (blocks.size() > 1) blocks[blocks.size() - 2].NotesAfter = blocks.back().NotesBefore;
        inRows = true;
      }
      blocks.back().Last = number;
      if (rows) {
        for (const std::string& r : *rows) blocks.back().Rows.push_back(r);
      } else {
        blocks.back().Rows.push_back(std::string(1, '\x01'));  // refused below: not a cell
      }
      continue;
    }
    inRows = false;
    if (!t.empty() && notes.size() < 1000) notes.push_back({std::string(t), number, false});
  }
  if (!blocks.empty()) blocks.back().NotesAfter = std::move(notes);

  // Before or after: a "Title:" line that stands next to one level alone says how this file
  // writes them; else, where every title stands apart from its level, the first "Title:" line
  // says it, and otherwise a note after the last level says after.
  auto touchesNext = [&](std::size_t K, const TNote& N) {
    return K + 1 < blocks.size() && N.Line + 1 == blocks[K + 1].First;
  };
  auto touchesPrevious = [&](std::size_t K, const TNote& N) {
    return K > 0 && N.Line == blocks[K - 1].Last + 1;
  };
  std::optional<bool> after;
  for (std::size_t k = 0; k < blocks.size() && !after; ++k) {
    for (const TNote& n : blocks[k].NotesAfter) {
      if (IsTitleLine(n) && n.Line == blocks[k].Last + 1 && !touchesNext(k, n)) after = true;
    }
    for (const TNote& n : blocks[k].NotesBefore) {
      if (IsTitleLine(n) && n.Line + 1 == blocks[k].First && !touchesPrevious(k, n)) after = false;
    }
  }
  for (const TBlock& b : blocks) {
    if (after) break;
    bool before = false, behind = false;
    Nearest(b.NotesBefore, true, before);
    Nearest(b.NotesAfter, false, behind);
    if (before || behind) after = !before;
  }
  if (!after && !blocks.empty()) {
    bool unused = false;
    after = !Nearest(blocks.back().NotesAfter, false, unused).empty();
  }

  // A title belongs to the level it stands next to, level by level: "Title:" and comment lines
  // directly below a level's last row (no blank line between), and notes directly above its
  // first row. Where such lines touch two levels, the file's way decides between them. A level
  // with no note next to it takes the file's way among the notes apart.
  std::vector<std::string> titles(blocks.size());  // empty: no note next to the level
  std::set<std::size_t> claimed;                   // the lines of notes that named a level
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    const TBlock& b = blocks[k];
    std::vector<TNote> below;  // the meta notes touching the last row
    for (const TNote& note : b.NotesAfter) {
      if (note.Line != b.Last + 1 + below.size() || !IsMetaNote(note)) break;
      // Titles first, in a file that writes them before: this one names the next level.
      if (!*after && touchesNext(k, note) && IsTitleLine(note)) break;
      below.push_back(note);
    }
    std::vector<TNote> above;  // the notes touching the first row, not another level's
    for (std::size_t n = b.NotesBefore.size(); n-- > 0;) {
      const TNote& note = b.NotesBefore[n];
      if (note.Line != b.First - 1 - above.size() || claimed.count(note.Line)) break;
      above.insert(above.begin(), note);
    }
    bool isTitle = false;
    const std::string fromBelow = Nearest(below, false, isTitle);
    const std::string fromAbove = Nearest(above, true, isTitle);
    const bool useBelow = !fromBelow.empty() && (*after || fromAbove.empty());
    titles[k] = useBelow ? fromBelow : fromAbove;
    if (titles[k].empty()) continue;
    for (const TNote& n : useBelow ? below : above) claimed.insert(n.Line);
  }

  TCollection out;
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    TBlock& b = blocks[k];
    bool unused = false;
    std::string title = titles[k];
    if (title.empty()) {
      // The notes that named no level.
      auto loose = [&](const std::vector<TNote>& Notes) {
        std::vector<TNote> unclaimed;
        for (const TNote& n : Notes) {
          if (claimed.count(n.Line) == 0) unclaimed.push_back(n);
        }
        return unclaimed;
      };
      title = *after ? Nearest(loose(b.NotesAfter), false, unused)
                     : Nearest(loose(b.NotesBefore), true, unused);
    }
    if (title.size() > 200) title.resize(200);
    if (title.empty()) title = "Level " + std::to_string(k + 1);
    std::vector<std::string> rows = std::move(b.Rows);
    // A run-length row may have begun with blanks that belong to no row.
    while (!rows.empty() && Trim(rows.back()).empty()) rows.pop_back();
    if (const auto why = Check(rows)) {
      out.Refused.push_back({int(k + 1), title, *why});
    } else {
      out.Levels.push_back({std::move(title), std::move(rows), std::move(b.Solutions)});
    }
  }
  return out;
}

void ForEachLevel(const TCollection& C,
                  const std::function<void(int Number, const TCollectionLevel* Kept,
                                           const TRefusedLevel* Refused)>& Visit) {
  std::size_t kept = 0, refused = 0;
  const std::size_t total = C.Levels.size() + C.Refused.size();
  for (std::size_t n = 1; n <= total; ++n) {
    if (refused < C.Refused.size() && std::size_t(C.Refused[refused].Number) == n) {
      Visit(int(n), nullptr, &C.Refused[refused++]);
    } else if (kept < C.Levels.size()) {
      Visit(int(n), &C.Levels[kept++], nullptr);
    }
  }
}

std::string ListedTitle(std::string Title) {
  std::replace(Title.begin(), Title.end(), '\t', ' ');
  return Title;
}

std::string RefusedLine(const TRefusedLevel& R) {
  return std::to_string(R.Number) + "\t" + ListedTitle(R.Title) + "\trefused: " + R.Reason + "\n";
}

std::string ListCollection(const TCollection& C) {
  std::string out;
  ForEachLevel(C, [&](int N, const TCollectionLevel* L, const TRefusedLevel* R) {
    if (R) {
      out += RefusedLine(*R);
      return;
    }
    out += std::to_string(N) + "\t" + ListedTitle(L->Title) + "\t" + std::to_string(L->Width()) +
           "x" + std::to_string(L->Height()) + "\t" + std::to_string(L->Boxes()) +
           (L->Boxes() == 1 ? " box" : " boxes") + "\n";
    for (std::size_t k = 1; k <= L->Solutions.size(); ++k) out += SolutionLine(N, *L, k);
  });
  return out;
}

std::string FormatLevel(const TCollectionLevel& Level) {
  std::string out = "Title: " + Level.Title + "\n";
  for (const std::string& r : Level.Rows) out += r + "\n";
  for (const std::string& moves : Level.Solutions) {
    out += "Solution\n";
    for (std::size_t i = 0; i < moves.size(); i += 70) out.append(moves, i, 70).push_back('\n');
  }
  return out;
}

TSolutionCheck CheckSolution(const TCollectionLevel& Level, std::string_view Moves) {
  TSolutionCheck out;
  const TParsedMoves parsed = ParseMoves(Moves);
  if (!parsed.Error.empty()) {
    out.Reason = parsed.Error;
    return out;
  }
  TMovesPlay play = PlayMoves(CollectionBoard(Level), parsed.Letters);
  out.Valid = play.Wins;
  out.Keys = std::move(play.Keys);
  out.Pushes = play.Pushes;
  out.Mended = play.Mended;
  out.Reason = std::move(play.Error);
  return out;
}

std::string SolutionLine(int N, const TCollectionLevel& Level, std::size_t K) {
  std::string line = std::to_string(N);
  line.append("\t").append(ListedTitle(Level.Title)).append("\tsolution ");
  line.append(std::to_string(K)).append("\t");
  const TSolutionCheck c = CheckSolution(Level, Level.Solutions[K - 1]);
  if (!c.Valid) return line.append("invalid: ").append(c.Reason).append("\n");
  line.append("valid\t").append(std::to_string(c.Keys.size())).append("\t");
  line.append(std::to_string(c.Pushes));
  if (c.Mended) {
    line.append("\tmended: ").append(std::to_string(c.Mended));
    line.append(c.Mended == 1 ? " move's" : " moves'").append(" case (push or step)");
  }
  return line.append("\n");
}

std::string FormatCollection(const std::vector<TCollectionLevel>& Levels) {
  std::string out;
  for (std::size_t k = 0; k < Levels.size(); ++k) {
    if (k) out += "\n";
    out += FormatLevel(Levels[k]);
  }
  return out;
}

TBoard CollectionBoard(const TCollectionLevel& Level) {
  TBoard b;
  const int ox = std::max(0, (kCollectionMaxWidth - Level.Width()) / 2);
  const int oy = std::max(0, (kCollectionMaxHeight - Level.Height()) / 2);
  for (int y = 0; y < Level.Height(); ++y) {
    const std::string& row = Level.Rows[std::size_t(y)];
    for (int x = 0; x < int(row.size()); ++x) {
      const int gx = ox + x, gy = oy + y;
      if (!InGrid(gx, gy)) continue;
      switch (row[std::size_t(x)]) {
        case '#':
          b.SetCell(gx, gy, ccWall);
          break;
        case '$':
          b.AddBox({gx, gy});
          b.SetCell(gx, gy, ccBox);
          break;
        case '*':
          b.AddBox({gx, gy});
          b.SetCell(gx, gy, ccBoxOnTarget);
          break;
        case '.':
          b.SetCell(gx, gy, ccTarget);
          break;
        case '+':
          b.SetCell(gx, gy, ccTarget);
          b.SetPlayer({gx, gy});
          break;
        case '@':
          b.SetPlayer({gx, gy});
          break;
        default:
          break;
      }
    }
  }
  return b;
}

TCollectionLevel LevelOfBoard(const TBoard& Board, std::string Title) {
  int x0 = kGridCols, y0 = kGridRows, x1 = -1, y1 = -1;
  for (int x = 0; x < kGridCols; ++x) {
    for (int y = 0; y < kGridRows; ++y) {
      if (Board.Cell(x, y) != ccWall) continue;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  TCollectionLevel level{std::move(Title), {}, {}};
  for (int y = y0; y <= y1; ++y) {
    std::string row;
    for (int x = x0; x <= x1; ++x) row += CellChar(Board, x, y);
    level.Rows.emplace_back(TrimRight(row));
  }
  return level;
}

std::vector<std::vector<bool>> OutsideCells(const TCollectionLevel& Level) {
  const int w = Level.Width(), h = Level.Height();
  // A ring of nothing round the rows, from which the walk starts.
  std::vector<std::vector<bool>> seen(std::size_t(h + 2),
                                      std::vector<bool>(std::size_t(w + 2), false));
  auto wall = [&](int X, int Y) {  // in ring coordinates
    if (Y < 1 || Y > h) return false;
    const std::string& row = Level.Rows[std::size_t(Y - 1)];
    return X >= 1 && X <= int(row.size()) && row[std::size_t(X - 1)] == '#';
  };
  std::vector<std::pair<int, int>> todo = {{0, 0}};
  seen[0][0] = true;
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      const int nx = x + dx, ny = y + dy;
      if (nx < 0 || ny < 0 || nx > w + 1 || ny > h + 1) continue;
      if (seen[std::size_t(ny)][std::size_t(nx)] || wall(nx, ny)) continue;
      seen[std::size_t(ny)][std::size_t(nx)] = true;
      todo.push_back({nx, ny});
    }
  }
  std::vector<std::vector<bool>> outside(std::size_t(h), std::vector<bool>(std::size_t(w), false));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      outside[std::size_t(y)][std::size_t(x)] = seen[std::size_t(y + 1)][std::size_t(x + 1)];
  }
  return outside;
}

std::string CanonicalMapText(const TCollectionLevel& Level) {
  std::vector<std::string> rows;
  for (const std::string& r : Level.Rows) {
    std::string row = r;
    for (char& c : row) c = c == '-' || c == '_' ? ' ' : c;
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(std::move(row));
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  while (!rows.empty() && rows.front().empty()) rows.erase(rows.begin());
  std::size_t left = std::string::npos;
  for (const std::string& r : rows) {
    if (!r.empty()) left = std::min(left, r.find_first_not_of(' '));
  }
  std::string text;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if (k) text.push_back('\n');
    if (rows[k].size() > left) text.append(rows[k], left);
  }
  return text;
}

std::string MapId(const TCollectionLevel& Level) {
  return MapIdOfText(CanonicalMapText(Level));
}

std::string MapIdOfText(std::string_view CanonicalText) {
  return Sha256Hex(CanonicalText).substr(0, 16);
}

std::string LevelKey(const TCollectionLevel& Level) {
  std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a over the rows, each ended by LF
  for (const std::string& r : Level.Rows) {
    for (const char c : r + "\n") {
      h ^= static_cast<unsigned char>(c);
      h *= 0x100000001b3ull;
    }
  }
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

}  // namespace tw
