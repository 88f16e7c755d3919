// The level editor's window: it draws the level being edited (TLevelEdit) with the game's tiles,
// grid lines, dead cells and the cell at fault, forwards clicks and keys to it, and says what
// the checks and the solver found. It holds no rule of its own.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CollectionWindow.h"
#include "editor/LevelEdit.h"
#include "editor/PlaceBoxes.h"
#include "solve/Hint.h"

namespace tw {

inline constexpr const char* kEditorCaption = "Level Editor";
inline constexpr double kPlaceSeconds = 5;

class TEditCanvas : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCell = 24;
  TEditCanvas(TLevelEdit& Edit, const TLevelTiles& Tiles, QWidget* Parent);
  void SetTool(TEditTool Tool) { FTool = Tool; }
  // What the checks found: dead cells, and the cell at fault.
  void SetMarks(std::vector<TCellPos> Dead, std::optional<TCellPos> Fault);
  QSize sizeHint() const override { return {kEditWidth * kCell + 1, kEditHeight * kCell + 1}; }

 signals:
  void Changed();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

 private:
  bool PaintAt(QPoint P);

  TLevelEdit& FEdit;
  const TLevelTiles& FTiles;
  TEditTool FTool = TEditTool::Wall;
  bool FStroking = false;
  std::vector<TCellPos> FDead;
  std::optional<TCellPos> FFault;
};

class TLevelEditorWindow : public QDialog {
  Q_OBJECT
 public:
  enum class TOutcome { Closed, Play, Watch, Save };
  // Text: what the clipboard holds; Post: runs a function on this thread later (the solver's
  // answer comes back through it).
  TLevelEditorWindow(QWidget* Owner, TLevelEdit& Edit, const TLevelTiles& Tiles,
                     std::function<std::string()> ClipboardText, TSolveBudget Budget);
  ~TLevelEditorWindow() override;

  TOutcome Outcome() const { return FOutcome; }
  // The solution found for the level as it stands, to watch or to save with it.
  const std::vector<std::uint8_t>& Solution() const { return FSolution; }
  std::string Title() const { return FTitle->text().toStdString(); }
  std::string Author() const { return FAuthor->text().toStdString(); }
  bool SaveChecked() const { return FChecked->isChecked(); }
  void SetTitle(const std::string& Title) { FTitle->setText(QString::fromStdString(Title)); }

  // The window's commands, as its buttons and keys give them.
  void ChooseTool(TEditTool Tool);
  void Undo();
  void Redo();
  void Rotate();
  void Mirror();
  void Trim();
  void Paste();
  void Solve();
  // The room's targets kept, boxes placed by pulling them back from them (another start at each
  // press), within kPlaceSeconds.
  void PlaceBoxes();
  void PlayLevel();
  void WatchSolution();
  void SaveLevel();

  QLabel* Checks() const { return FChecks; }
  QLabel* SolveText() const { return FSolveText; }
  TEditCanvas* Canvas() const { return FCanvas; }
  // Whether a solve, or a placing of boxes, is running.
  bool Solving() const { return FSearch != nullptr || FPlacing != nullptr; }

 private:
  void Refresh();
  void Solved(THint Hint);
  void Leave(TOutcome Outcome);

  TLevelEdit& FEdit;
  std::function<std::string()> FClipboardText;
  TSolveBudget FBudget;
  TEditCanvas* FCanvas;
  QButtonGroup* FTools;
  QLabel* FChecks;
  QLabel* FSolveText;
  QLineEdit* FTitle;
  QLineEdit* FAuthor;
  QCheckBox* FChecked;
  QPushButton* FPlay;
  QPushButton* FWatch;
  QPushButton* FSave;
  std::unique_ptr<THintSearch> FSearch;
  std::unique_ptr<TPlaceBoxesWork> FPlacing;
  std::uint32_t FSeed = 1;
  std::vector<std::uint8_t> FSolution;
  std::optional<TLevelEdit> FSolvedFor;  // the grid the solution is for
  TOutcome FOutcome = TOutcome::Closed;
};

}  // namespace tw
