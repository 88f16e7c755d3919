// The window of an opened level collection: each level with a small picture, its title, size
// and box count, a mark on the solved ones and the player's best. Enter or a double-click
// starts the level chosen. The list draws only the rows in view, so a collection of thousands
// opens at once.
#pragma once

#include <QAbstractListModel>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <string>

#include "collection/Collection.h"
#include "collection/CollectionProgress.h"
#include "progress/Wins.h"

namespace tw {

// A level's picture: at most this size, each cell as large as the level lets it be there.
inline constexpr int kThumbWidth = 192;
inline constexpr int kThumbHeight = 120;

// The game's own pictures the levels are drawn with.
struct TLevelTiles {
  QImage Wall, Target, Box, Player;  // transparent where the game's pictures are
  QColor Floor;
  // From the game's folder (the floor and the mask colour made transparent); a picture that
  // cannot be read is drawn as a plain square.
  static TLevelTiles Load(const std::string& AppDir);
};

class TCollectionModel : public QAbstractListModel {
  Q_OBJECT
 public:
  TCollectionModel(const TCollection& Collection, const TCollectionProgress& Progress,
                   const TWins* Wins, QObject* Parent);
  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  const TCollectionLevel& Level(int Row) const;
  // The line under a level's title: size, boxes, the solutions it comes with, solved and the
  // bests (by moves, and by pushes when another win has fewer).
  QString Details(int Row) const;
  bool Solved(int Row) const;
  // The first solution of the level that wins by the rules: its moves, or none.
  std::vector<std::uint8_t> WatchableSolution(int Row) const;

 private:
  const TCollection& FCollection;
  const TCollectionProgress& FProgress;
  const TWins* FWins;
};

class TCollectionWindow : public QDialog {
  Q_OBJECT
 public:
  TCollectionWindow(QWidget* Owner, const QString& Source, const TCollection& Collection,
                    const TCollectionProgress& Progress, int Current, const TLevelTiles& Tiles,
                    const TWins* Wins = nullptr);
  // The level chosen when the window was accepted.
  int Chosen() const { return FChosen; }
  // The moves of the solution to watch on the level chosen; empty to play it.
  const std::vector<std::uint8_t>& Watch() const { return FWatch; }
  QPushButton* WatchButton() const { return FWatchButton; }
  // Watches the level's solution: the level is chosen, and its solution is played on it.
  void WatchSolution(int Row);
  QListView* List() const { return FList; }
  QLabel* Summary() const { return FSummary; }
  // The levels that cannot be played, one line each: number, title and reason.
  QListWidget* Refused() const { return FRefused; }
  void Choose(int Row);

 private:
  TCollectionModel* FModel;
  QListView* FList;
  QLabel* FSummary;
  QListWidget* FRefused;
  QPushButton* FWatchButton;
  TLevelTiles FTiles;
  int FChosen = -1;
  std::vector<std::uint8_t> FWatch;
};

}  // namespace tw
