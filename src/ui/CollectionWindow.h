// The window of an opened level collection: each level with a small picture, its title, size
// and box count, a mark on the solved ones and the player's best. Enter or a double-click
// starts the level chosen. The list draws only the rows in view, so a collection of thousands
// opens at once.
#pragma once

#include <QAbstractListModel>
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <string>

#include "collection/Collection.h"
#include "collection/CollectionProgress.h"

namespace tw {

inline constexpr int kThumbCell = 4;  // pixels per cell of a level's picture

class TCollectionModel : public QAbstractListModel {
  Q_OBJECT
 public:
  TCollectionModel(const TCollection& Collection, const TCollectionProgress& Progress,
                   QObject* Parent);
  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  const TCollectionLevel& Level(int Row) const;
  // The line under a level's title: size, boxes, solved and best.
  QString Details(int Row) const;
  bool Solved(int Row) const;

 private:
  const TCollection& FCollection;
  const TCollectionProgress& FProgress;
};

class TCollectionWindow : public QDialog {
  Q_OBJECT
 public:
  TCollectionWindow(QWidget* Owner, const QString& Source, const TCollection& Collection,
                    const TCollectionProgress& Progress, int Current);
  // The level chosen when the window was accepted.
  int Chosen() const { return FChosen; }
  QListView* List() const { return FList; }
  QLabel* Summary() const { return FSummary; }
  void Choose(int Row);

 private:
  TCollectionModel* FModel;
  QListView* FList;
  QLabel* FSummary;
  int FChosen = -1;
};

}  // namespace tw
