// The level editor in the main window: opening it (Ctrl+E) on the level in play or on an empty
// room, playing its level as a collection level and coming back, and saving into a collection
// file. The editing itself is TLevelEdit's; the window is TLevelEditorWindow.
#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "CollectionFlow.h"
#include "CollectionWindow.h"
#include "HintFlow.h"
#include "WindowServices.h"
#include "editor/LevelEdit.h"
#include "game/Game.h"

namespace tw {

class TEditorFlow {
 public:
  struct TParts {
    std::string AppDir;
    TGame& Game;
    TServices& Services;
    QWidget& Window;
    const TComponent& WindowComponent;
    TCollectionFlow& Collections;
  };
  explicit TEditorFlow(TParts Parts) : F(std::move(Parts)) {}

  // The editor on the level being tried from it, else on the level in play (as it started;
  // GameLevel names one of the game's), else on an empty room.
  void Open(int GameLevel);
  // The level being edited, while the editor has one.
  const TLevelEdit* Edit() const { return FEdit ? &*FEdit : nullptr; }

 private:
  void Run();
  void Save(const std::string& Title, const std::string& Author, bool Checked,
            const std::vector<std::uint8_t>& Solution);

  TParts F;
  std::optional<TLevelEdit> FEdit;
  std::optional<TLevelTiles> FTiles;
  std::string FTitle;
  std::string FPath;  // the collection file the level came from, and its place there
  int FIndex = -1;
};

}  // namespace tw
