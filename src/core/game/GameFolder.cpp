/*
 * Checks every data file the game lists against what the game needs from it. CheckGameFolder walks
 * data::GameDataFiles and asks Problem about each path. Problem tests existence, then loads or
 * parses the file by its kind and turns any thrown exception into its message. GameFolderMessage
 * joins those lines into one text, cut at a line limit.
 */
#include "game/GameFolder.h"

#include <filesystem>
#include <string_view>

#include "board/MapText.h"
#include "board/Types.h"
#include "game/Bitmap.h"
#include "game/DataFiles.h"
#include "game/Element.h"
#include "game/FrameBuffer.h"
#include "game/MediaFiles.h"
#include "support/FileUtil.h"

namespace tw {
namespace {

// 4 MiB, the most a music file may be for it to be read.
constexpr std::size_t kMaxMusicBytes = 4u << 20;

using data::TKind;

// Why a file cannot be used, or empty when it can.
std::string Problem(const std::string& Path, TKind Kind) {
  if (!FileExists(Path)) {
    // Something else by that name (a folder, a named pipe) is said as what it is; it is never
    // opened.
    std::error_code ec;
    // With an error_code, status does not throw; an unreadable status counts as missing.
    return std::filesystem::exists(std::filesystem::status(Path, ec)) ? "not a regular file"
                                                                      : "missing";
  }
  try {
    switch (Kind) {
      case TKind::Tile: {
        const TBitmap b = LoadBitmapFromFile(Path);
        // The same test LoadMapText applies to the wall and target tiles.
        if (BytesPerPixel(b.PixelFormat) < 0) return "unknown pixel format";
        return {};
      }
      case TKind::Figure: {
        const TBitmap b = LoadBitmapFromFile(Path);
        if (b.Width > kMaxFigureSide || b.Height > kMaxFigureSide) {
          return "larger than " + std::to_string(kMaxFigureSide) + " x " +
                 std::to_string(kMaxFigureSide) + " pixels";
        }
        return {};
      }
      case TKind::Sound: {
        // The sound is parsed only to see whether it throws; its information is discarded.
        const auto bytes = ReadFileBytes(Path, kMaxSoundBytes);
        (void)ParseWave(bytes);
        return {};
      }
      case TKind::Music: {
        const auto bytes = ReadFileBytes(Path, kMaxMusicBytes);
        (void)ParseMidi(bytes);
        return {};
      }
      case TKind::Map: {
        const auto bytes = ReadFileBytes(Path, kMaxMapBytes);
        const TBoard board =
            ParseMap(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        // A map that parses but has no '3' could not have a keeper placed.
        if (!board.HasPlayer()) return "no player start (\"3\")";
        return {};
      }
    }
  } catch (const std::exception& e) {
    // Any load or parse failure becomes the problem text, for example EMediaError's reason.
    return e.what();
  }
  return {};
}

}  // namespace

std::vector<std::string> CheckGameFolder(const std::string& AppDir) {
  std::vector<std::string> problems;
  for (const auto& [rel, kind] : data::GameDataFiles()) {
    const std::string why = Problem(AppDir + rel, kind);
    if (!why.empty()) problems.push_back(rel + ": " + why);
  }
  return problems;
}

std::string GameFolderMessage(const std::vector<std::string>& Problems, std::size_t MaxLines) {
  std::string text =
      "The game folder is incomplete: these files are missing or cannot be used, so parts of "
      "the game will not show or sound as they should.";
  // For example, 7 problems with MaxLines 5 show 5 lines and then "... and 2 more".
  const std::size_t shown = Problems.size() > MaxLines ? MaxLines : Problems.size();
  for (std::size_t i = 0; i < shown; ++i) text += "\n" + Problems[i];
  if (shown < Problems.size()) {
    text += "\n... and " + std::to_string(Problems.size() - shown) + " more (see the log)";
  }
  return text;
}

}  // namespace tw
