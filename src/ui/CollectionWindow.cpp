/*
 * Builds the dialog for an opened collection: a summary line, a short list of the levels that were
 * refused, and a list of the playable ones. The list is a model over the collection, its progress
 * and the wins, drawn by a delegate that paints a row only when the view asks. The model holds the
 * collection and the progress by reference, so both must outlive the window. The tiles are read
 * once with the floor and mask colours keyed out, and the delegate scales them per cell size when
 * first needed. Play, activation or Watch record the chosen row (and, for Watch, the moves) and
 * accept the dialog, so callers read Chosen and Watch after it closes.
 */
#include "CollectionWindow.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "game/DataFiles.h"

namespace tw {
namespace {

// The thumbnail plus a 4-pixel margin above and below it, which matches the origin's +4 in paint.
constexpr int kRowHeight = kThumbHeight + 8;

// A level's picture and its two lines, drawn when its row comes into view.
class TLevelDelegate : public QStyledItemDelegate {
 public:
  // Model and Tiles are kept by reference, so both must live as long as the delegate; the window
  // passes its own model and its own copy of the tiles.
  TLevelDelegate(TCollectionModel& Model, const TLevelTiles& Tiles, QObject* Parent)
      : QStyledItemDelegate(Parent), FModel(Model), FTiles(Tiles) {}

  // No width of its own: a row spans the list however wide it is (asking for the list's width
  // made the rows wider than the list once its scroll bar came, and a sideways bar with them).
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {0, kRowHeight};
  }

  void paint(QPainter* P, const QStyleOptionViewItem& Option,
             const QModelIndex& Index) const override {
    const QPalette& pal = Option.palette;
    const bool selected = Option.state & QStyle::State_Selected;
    P->save();
    P->fillRect(Option.rect, selected ? pal.highlight() : pal.base());
    const TCollectionLevel& level = FModel.Level(Index.row());
    // The game's look, as large as the row lets the level be; what lies outside the walls is
    // not drawn.
    const int cell = std::clamp(std::min(kThumbWidth / std::max(1, level.Width()),
                                         kThumbHeight / std::max(1, level.Height())),
                                2, kCellSize);
    // The cell is the smaller of the two fits, kept between 2 and kCellSize, and max(1, …) keeps
    // an empty level from dividing by zero. A level 10 wide and 6 high gets min(192/10, 120/6) =
    // min(19, 20) = 19 (within the clamp), and the picture is centred by (192 - 190) / 2 = 1 pixel
    // sideways and (120 - 114) / 2 = 3 down.
    const QPoint origin(Option.rect.left() + 4 + (kThumbWidth - level.Width() * cell) / 2,
                        Option.rect.top() + 4 + (kThumbHeight - level.Height() * cell) / 2);
    // Indexed [y][x] over the level's height and width; the cells it marks are skipped, so the
    // row's background shows there.
    const auto outside = OutsideCells(level);
    // The reference stays valid while later sizes are added, because std::map never moves its
    // entries.
    const TScaled& t = Scaled(cell);
    for (int y = 0; y < level.Height(); ++y) {
      const std::string& row = level.Rows[std::size_t(y)];
      for (int x = 0; x < level.Width(); ++x) {
        if (outside[std::size_t(y)][std::size_t(x)]) continue;
        // Rows may be shorter than the level's width, and a missing cell counts as blank floor.
        const char c = x < int(row.size()) ? row[std::size_t(x)] : ' ';
        const QPoint at = origin + QPoint(x * cell, y * cell);
        // Every inside cell gets floor, then the layers go on top: the target goes under the box
        // and the player, so '*' shows a box on a target and '+' shows the player on one.
        P->fillRect(QRect(at, QSize(cell, cell)), FTiles.Floor);
        if (c == '#') P->drawPixmap(at, t.Wall);
        if (c == '.' || c == '*' || c == '+') P->drawPixmap(at, t.Target);
        if (c == '$' || c == '*') P->drawPixmap(at, t.Box);
        if (c == '@' || c == '+') P->drawPixmap(at, t.Player);
      }
    }
    // The text starts past the thumbnail and its margins, inset 6 pixels at the top and bottom and
    // 8 at the right.
    const QRect text = Option.rect.adjusted(kThumbWidth + 16, 6, -8, -6);
    P->setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
    QFont bold = Option.font;
    bold.setBold(true);
    P->setFont(bold);
    // Row numbers count from 1; the check mark is added only for a solved level, and the whole
    // title is cut with an ellipsis to fit the width.
    const QString title = QString::number(Index.row() + 1) + ". " +
                          QString::fromStdString(level.Title) +
                          (FModel.Solved(Index.row()) ? QString::fromUtf8("  \u2714") : QString());
    P->drawText(text, Qt::AlignLeft | Qt::AlignTop,
                P->fontMetrics().elidedText(title, Qt::ElideRight, text.width()));
    P->setFont(Option.font);
    // The details line sits one font height plus 6 pixels under the bold title, in the row's own
    // font, and is not cut.
    P->drawText(text.adjusted(0, P->fontMetrics().height() + 6, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                FModel.Details(Index.row()));
    // Restoring returns the pen and font to what the view set, since the same painter draws the
    // next rows.
    P->restore();
  }

 private:
  // The tiles at one cell size, made once.
  struct TScaled {
    QPixmap Wall, Target, Box, Player;
  };
  // One set of scaled tiles per cell size, made on first use; the map is mutable because paint is
  // const. A null image stays null rather than being scaled.
  const TScaled& Scaled(int Cell) const {
    auto it = FScaled.find(Cell);
    if (it == FScaled.end()) {
      auto scale = [Cell](const QImage& I) {
        return QPixmap::fromImage(
            I.isNull() ? I : I.scaled(Cell, Cell, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
      };
      it = FScaled
               .emplace(Cell, TScaled{scale(FTiles.Wall), scale(FTiles.Target), scale(FTiles.Box),
                                      scale(FTiles.Player)})
               .first;
    }
    return it->second;
  }

  TCollectionModel& FModel;
  const TLevelTiles& FTiles;
  // Grows by one entry for each cell size painted and is never emptied.
  mutable std::map<int, TScaled> FScaled;
};

// A picture of the game with its floor and mask colours transparent; a plain square of
// Fallback when it cannot be read.
QImage Keyed(const std::string& File, const QColor& Fallback) {
  QImage image(QString::fromLocal8Bit(File));
  if (image.isNull()) {
    // The fallback is one cell of kCellSize, so it scales like a real tile.
    image = QImage(kCellSize, kCellSize, QImage::Format_ARGB32);
    image.fill(Fallback);
    return image;
  }
  // In ARGB32 each scan line is a row of QRgb words, which the loop below reads and writes in
  // place.
  image = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb floor = qRgb(RedOf(FloorColor), GreenOf(FloorColor), BlueOf(FloorColor));
  const QRgb mask = qRgb(RedOf(MaskMagenta), GreenOf(MaskMagenta), BlueOf(MaskMagenta));
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // Alpha is forced to full before comparing, so a pixel matches by its colour alone; a match
      // becomes 0, fully transparent.
      const QRgb c = line[x] | 0xff000000u;
      if (c == floor || c == mask) line[x] = 0;
    }
  }
  return image;
}

}  // namespace

// AppDir is joined to each data path as it stands, with no separator added. Floor is kept as a
// plain colour that paint fills each cell with, not as an image.
TLevelTiles TLevelTiles::Load(const std::string& AppDir) {
  TLevelTiles t;
  t.Floor = QColor(RedOf(FloorColor), GreenOf(FloorColor), BlueOf(FloorColor));
  t.Wall = Keyed(AppDir + data::kWallTile, Qt::darkGray);
  t.Target = Keyed(AppDir + data::kTargetTile, Qt::red);
  t.Box = Keyed(AppDir + data::kBoxImage, QColor(150, 90, 30));
  t.Player = Keyed(AppDir + data::kKeeperImages[3], Qt::blue);  // facing the player
  return t;
}

TCollectionModel::TCollectionModel(const TCollection& Collection,
                                   const TCollectionProgress& Progress, const TWins* Wins,
                                   QObject* Parent)
    : QAbstractListModel(Parent), FCollection(Collection), FProgress(Progress), FWins(Wins) {}

// Each stored solution is replayed by CheckSolution in file order, and the keys of the first valid
// one are returned; none, or none valid, gives an empty vector. This runs on every change of the
// current row, so its cost grows with the solutions a level carries.
std::vector<std::uint8_t> TCollectionModel::WatchableSolution(int Row) const {
  const TCollectionLevel& level = Level(Row);
  for (const std::string& moves : level.Solutions) {
    TSolutionCheck c = CheckSolution(level, moves);
    if (c.Valid) return std::move(c.Keys);
  }
  return {};
}

int TCollectionModel::rowCount(const QModelIndex& Parent) const {
  // A flat list: any valid parent has no children.
  return Parent.isValid() ? 0 : int(FCollection.Levels.size());
}

const TCollectionLevel& TCollectionModel::Level(int Row) const {
  // at() throws std::out_of_range for a row outside the collection.
  return FCollection.Levels.at(std::size_t(Row));
}

bool TCollectionModel::Solved(int Row) const {
  const auto it = FProgress.find(LevelKey(Level(Row)));
  return it != FProgress.end() && it->second.Solved;
}

QString TCollectionModel::Details(int Row) const {
  const TCollectionLevel& level = Level(Row);
  // For example "10 × 6, 3 boxes", then ", 1 solution" when the level carries one.
  QString s = QString("%1 \u00d7 %2, %3 %4")
                  .arg(level.Width())
                  .arg(level.Height())
                  .arg(level.Boxes())
                  .arg(level.Boxes() == 1 ? "box" : "boxes");
  if (!level.Solutions.empty()) {
    s += QString(", %1 %2")
             .arg(level.Solutions.size())
             .arg(level.Solutions.size() == 1 ? "solution" : "solutions");
  }
  const std::string key = LevelKey(level);
  const auto it = FProgress.find(key);
  const TLevelWins* wins = FWins ? FWins->Of(key) : nullptr;
  // Among solved levels: wins kept by moves come first, then the progress's own bests when
  // BestMoves is above 0, and otherwise "with hints", since no best was kept. An unsolved level
  // with a kept last position is "begun". For example: "10 × 6, 3 boxes — solved, best: 52 moves,
  // 14 pushes".
  if (it != FProgress.end() && it->second.Solved) {
    s += " \u2014 solved";
    if (wins && wins->ByMoves) {
      s += ", " + QString::fromStdString(BestsText(wins));
    } else if (it->second.BestMoves > 0) {
      s += QString(", best: %1 moves, %2 pushes")
               .arg(it->second.BestMoves)
               .arg(it->second.BestPushes);
    } else {
      s += " with hints";
    }
  } else if (it != FProgress.end() && !it->second.Last.empty()) {
    s += " \u2014 begun";
  }
  return s;
}

QVariant TCollectionModel::data(const QModelIndex& Index, int Role) const {
  if (!Index.isValid()) return {};
  // Accessible text carries the title and details that the delegate paints, because the view's own
  // text is not drawn.
  if (Role == Qt::DisplayRole || Role == Qt::AccessibleTextRole) {
    return QString::fromStdString(Level(Index.row()).Title) + ": " + Details(Index.row());
  }
  return {};
}

// The tiles are copied into FTiles, and the delegate refers to that copy.
TCollectionWindow::TCollectionWindow(QWidget* Owner, const QString& Source,
                                     const TCollection& Collection,
                                     const TCollectionProgress& Progress, int Current,
                                     const TLevelTiles& Tiles, const TWins* Wins)
    : QDialog(Owner), FTiles(Tiles) {
  setObjectName("frmCollection");
  setWindowTitle("Level Collection - " + Source);
  resize(620, 560);
  auto* column = new QVBoxLayout(this);
  FSummary = new QLabel(this);
  FSummary->setObjectName("lblCollection");
  FSummary->setWordWrap(true);
  // For example "clipboard: 12 levels." followed by " 2 could not be played:" when there are
  // refused levels.
  QString summary = QString("%1: %2 %3.")
                        .arg(Source)
                        .arg(Collection.Levels.size())
                        .arg(Collection.Levels.size() == 1 ? "level" : "levels");
  if (!Collection.Refused.empty()) {
    summary += QString(" %1 could not be played:").arg(Collection.Refused.size());
  }
  FSummary->setText(summary);
  column->addWidget(FSummary);
  // Every refused level with its title and reason, as many as there are.
  FRefused = new QListWidget(this);
  FRefused->setObjectName("lstRefused");
  for (const TRefusedLevel& r : Collection.Refused) {
    FRefused->addItem(QString("level %1 \"%2\": %3")
                          .arg(r.Number)
                          .arg(QString::fromStdString(r.Title))
                          .arg(QString::fromStdString(r.Reason)));
  }
  // Sized to about five rows plus frames, and it scrolls past that; it is hidden when no level was
  // refused.
  FRefused->setMaximumHeight(FRefused->sizeHintForRow(0) * 5 + 2 * FRefused->frameWidth() + 4);
  FRefused->setVisible(!Collection.Refused.empty());
  column->addWidget(FRefused);

  // Parented to the dialog, so it is deleted with it; it refers to Collection and Progress as
  // passed, which must stay alive as long as the window.
  FModel = new TCollectionModel(Collection, Progress, Wins, this);
  FList = new QListView(this);
  FList->setObjectName("lstLevels");
  FList->setModel(FModel);
  FList->setItemDelegate(new TLevelDelegate(*FModel, FTiles, FList));
  // With uniform sizes and the delegate's fixed height, the view does not measure each row, which
  // keeps a long collection quick to lay out.
  FList->setUniformItemSizes(true);
  FList->setSelectionMode(QAbstractItemView::SingleSelection);
  // A Current of -1 (no level in play) selects the first row.
  FList->setCurrentIndex(FModel->index(std::max(0, Current), 0));
  column->addWidget(FList, 1);
  connect(FList, &QListView::activated, this, [this](const QModelIndex& I) { Choose(I.row()); });

  auto* buttons = new QHBoxLayout;
  FWatchButton = new QPushButton("&Watch a Solution", this);
  FWatchButton->setObjectName("btnWatch");
  FWatchButton->setToolTip("Plays the level's solution from its file, a move every half second");
  buttons->addWidget(FWatchButton);
  buttons->addStretch(1);
  auto* play = new QPushButton("&Play", this);
  play->setObjectName("btnPlay");
  play->setDefault(true);
  auto* close = new QPushButton("&Close", this);
  close->setObjectName("btnClose");
  buttons->addWidget(play);
  buttons->addWidget(close);
  column->addLayout(buttons);
  // With no current row, row() is -1, which Choose ignores.
  connect(play, &QPushButton::clicked, this, [this] { Choose(FList->currentIndex().row()); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(FWatchButton, &QPushButton::clicked, this,
          [this] { WatchSolution(FList->currentIndex().row()); });
  // Offered for a level that comes with a solution that wins.
  auto offer = [this] {
    const int row = FList->currentIndex().row();
    // Replays the solutions each time the current row moves, so the button reflects one that
    // actually wins.
    FWatchButton->setEnabled(row >= 0 && !FModel->WatchableSolution(row).empty());
  };
  connect(FList->selectionModel(), &QItemSelectionModel::currentChanged, this, offer);
  // Called once now, because currentChanged fires only on later moves.
  offer();
  FList->setFocus();
}

// A row that is out of range, or one with no winning solution, leaves the dialog open and FChosen
// unchanged.
void TCollectionWindow::WatchSolution(int Row) {
  if (Row < 0 || Row >= FModel->rowCount()) return;
  FWatch = FModel->WatchableSolution(Row);
  if (FWatch.empty()) return;
  FChosen = Row;
  accept();
}

// Out-of-range rows, including -1 when there is no current row, are ignored.
void TCollectionWindow::Choose(int Row) {
  if (Row < 0 || Row >= FModel->rowCount()) return;
  FChosen = Row;
  accept();
}

}  // namespace tw
