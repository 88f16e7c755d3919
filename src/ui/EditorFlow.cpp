/*
 * Shows the level editor as a modal window and acts on how it was closed: by test-playing or
 * watching the level through the collection flow, or by saving it into a collection file. The edit
 * in FEdit survives between runs, so coming back from a test play reopens the same work. FPath and
 * FIndex remember the file and the level the edit came from, so saving to that file replaces that
 * level instead of adding one.
 */
#include "EditorFlow.h"

#include <QClipboard>
#include <QGuiApplication>

#include "Application.h"
#include "LevelEditor.h"
#include "board/MoveNotation.h"
#include "support/FileUtil.h"

namespace tw {

void TEditorFlow::Open(int GameLevel) {
  // While a test play from the editor is running, the edit is reopened as it stands. Otherwise a
  // new edit is made from the starting board in play, or an empty one when there is no keeper or
  // no player on that board.
  if (!(F.Collections.Testing() && FEdit)) {
    FPath.clear();
    FIndex = -1;
    if (F.Game.Keeper() && F.Game.LevelStart().HasPlayer()) {
      const bool collection = F.Collections.Active();
      FTitle = collection
                   ? F.Collections.Collection().Levels[std::size_t(F.Collections.Index())].Title
                   : "Level " + std::to_string(GameLevel);
      // Only a collection read from a file records its place; one from the clipboard or the editor
      // has an empty Path, so saving it adds a level.
      if (collection && !F.Collections.Path().empty()) {
        FPath = F.Collections.Path();
        FIndex = F.Collections.Index();
      }
      FEdit.emplace(LevelOfBoard(F.Game.LevelStart(), FTitle));
    } else {
      FTitle = "My level";
      FEdit.emplace();
    }
  }
  Run();
}

void TEditorFlow::Run() {
  if (!FEdit) return;
  // The tiles are read once and reused on every reopening.
  if (!FTiles) FTiles = TLevelTiles::Load(F.AppDir);
  TLevelEditorWindow window(
      &F.Window, *FEdit, *FTiles, [] { return QGuiApplication::clipboard()->text().toStdString(); },
      TSolveBudget{});
  window.SetTitle(FTitle);
  F.Services.Modal.ShowModal(window);
  FTitle = window.Title();
  const TCollectionLevel level = FEdit->Level(FTitle.empty() ? "My level" : FTitle);
  // Coming back after a win: queued, so the victory's flow has ended first.
  auto back = [this] {
    // An exception from the reopened editor goes to the handler instead of out of the queued call.
    RunGuarded(&F.Services.ExceptionHandler, &F.WindowComponent, [this] { Run(); });
  };
  switch (window.Outcome()) {
    case TLevelEditorWindow::TOutcome::Play:
      F.Collections.PlayTest(level, {}, back);
      break;
    case TLevelEditorWindow::TOutcome::Watch:
      F.Collections.PlayTest(level, window.Solution(), back);
      break;
    case TLevelEditorWindow::TOutcome::Save:
      Save(FTitle, window.Author(), window.SaveChecked(), window.Solution());
      break;
    case TLevelEditorWindow::TOutcome::Closed:
      break;
  }
}

void TEditorFlow::Save(const std::string& Title, const std::string& Author, bool Checked,
                       const std::vector<std::uint8_t>& Solution) {
  std::string file;
  // Cancelling returns to the editor with the edit kept; FPath is offered as the starting file.
  if (!F.Services.Dialogs.SaveFileDialog({kCollectionFilter, "txt", FPath}, file)) return Run();
  TCollectionLevel level = FEdit->Level(Title.empty() ? "My level" : Title);
  if (Checked && !Solution.empty())
    level.Solutions = {FormatMoves(CollectionBoard(level), Solution)};
  std::string text = FormatLevel(level);
  // The author line goes after the first line of text; if there is no newline, npos + 1 wraps to 0
  // and the line goes first.
  if (!Author.empty()) text.insert(text.find('\n') + 1, "Author: " + Author + "\n");
  try {
    std::string existing;
    if (FileExists(file)) {
      const std::vector<std::uint8_t> bytes = ReadFileBytes(file, kMaxCollectionBytes);
      existing.assign(bytes.begin(), bytes.end());
    }
    if (!existing.empty() && file == FPath && FIndex >= 0) {
      // The level it was opened from is replaced; the file is written in the game's own way.
      TCollection read = ParseCollection(existing);
      // If the file now has fewer levels than FIndex, nothing is replaced and the level is added
      // at the end instead.
      if (std::size_t(FIndex) < read.Levels.size()) {
        read.Levels[std::size_t(FIndex)] = level;
        existing = FormatCollection(read.Levels);
        text.clear();
      }
    }
    // When a level is added, a blank line separates it from the file's last level.
    if (!text.empty() && !existing.empty()) {
      if (existing.back() != '\n') existing += "\n";
      existing += "\n";
    }
    WriteFileAtomically(file, existing + text);
  } catch (const std::exception& e) {
    F.Services.Dialogs.ShowMessage("The level could not be saved: " + std::string(e.what()));
    return Run();
  }
  FPath = file;
  // The saved file is opened as the collection, which shows its window.
  F.Collections.OpenFile(file);
}

}  // namespace tw
