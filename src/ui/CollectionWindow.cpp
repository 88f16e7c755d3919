#include "CollectionWindow.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace tw {
namespace {

constexpr int kRowHeight = kCollectionMaxHeight * kThumbCell + 8;
constexpr int kThumbWidth = kCollectionMaxWidth * kThumbCell;

// A level's picture and its two lines, drawn when its row comes into view.
class TLevelDelegate : public QStyledItemDelegate {
 public:
  explicit TLevelDelegate(TCollectionModel& Model, QObject* Parent)
      : QStyledItemDelegate(Parent), FModel(Model) {}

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
    const QPoint origin(Option.rect.left() + 4 + (kThumbWidth - level.Width() * kThumbCell) / 2,
                        Option.rect.top() + 4 + (kRowHeight - 8 - level.Height() * kThumbCell) / 2);
    for (int y = 0; y < level.Height(); ++y) {
      const std::string& row = level.Rows[std::size_t(y)];
      for (int x = 0; x < int(row.size()); ++x) {
        QColor c;
        switch (row[std::size_t(x)]) {
          case '#':
            c = pal.color(QPalette::WindowText);
            break;
          case '$':
            c = pal.color(QPalette::Link);
            break;
          case '*':
            c = pal.color(QPalette::LinkVisited);
            break;
          case '.':
          case '+':
            c = pal.color(QPalette::Highlight).lighter(130);
            break;
          default:
            c = pal.color(QPalette::AlternateBase);
            break;
        }
        if (row[std::size_t(x)] == '@' || row[std::size_t(x)] == '+') {
          c = pal.color(QPalette::BrightText);
        }
        P->fillRect(origin.x() + x * kThumbCell, origin.y() + y * kThumbCell, kThumbCell,
                    kThumbCell, c);
      }
    }
    const QRect text = Option.rect.adjusted(kThumbWidth + 16, 6, -8, -6);
    P->setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
    QFont bold = Option.font;
    bold.setBold(true);
    P->setFont(bold);
    const QString title = QString::number(Index.row() + 1) + ". " +
                          QString::fromStdString(level.Title) +
                          (FModel.Solved(Index.row()) ? QString::fromUtf8("  \u2714") : QString());
    P->drawText(text, Qt::AlignLeft | Qt::AlignTop,
                P->fontMetrics().elidedText(title, Qt::ElideRight, text.width()));
    P->setFont(Option.font);
    P->drawText(text.adjusted(0, P->fontMetrics().height() + 6, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                FModel.Details(Index.row()));
    P->restore();
  }

 private:
  TCollectionModel& FModel;
};

}  // namespace

TCollectionModel::TCollectionModel(const TCollection& Collection,
                                   const TCollectionProgress& Progress, QObject* Parent)
    : QAbstractListModel(Parent), FCollection(Collection), FProgress(Progress) {}

int TCollectionModel::rowCount(const QModelIndex& Parent) const {
  return Parent.isValid() ? 0 : int(FCollection.Levels.size());
}

const TCollectionLevel& TCollectionModel::Level(int Row) const {
  return FCollection.Levels.at(std::size_t(Row));
}

bool TCollectionModel::Solved(int Row) const {
  const auto it = FProgress.find(LevelKey(Level(Row)));
  return it != FProgress.end() && it->second.Solved;
}

QString TCollectionModel::Details(int Row) const {
  const TCollectionLevel& level = Level(Row);
  QString s = QString("%1 \u00d7 %2, %3 %4")
                  .arg(level.Width())
                  .arg(level.Height())
                  .arg(level.Boxes())
                  .arg(level.Boxes() == 1 ? "box" : "boxes");
  const auto it = FProgress.find(LevelKey(level));
  if (it != FProgress.end() && it->second.Solved) {
    s += " \u2014 solved";
    if (it->second.BestMoves > 0) {
      s += QString(", best: %1 moves, %2 pushes")
               .arg(it->second.BestMoves)
               .arg(it->second.BestPushes);
    }
  } else if (it != FProgress.end() && !it->second.Last.empty()) {
    s += " \u2014 begun";
  }
  return s;
}

QVariant TCollectionModel::data(const QModelIndex& Index, int Role) const {
  if (!Index.isValid()) return {};
  if (Role == Qt::DisplayRole || Role == Qt::AccessibleTextRole) {
    return QString::fromStdString(Level(Index.row()).Title) + ": " + Details(Index.row());
  }
  return {};
}

TCollectionWindow::TCollectionWindow(QWidget* Owner, const QString& Source,
                                     const TCollection& Collection,
                                     const TCollectionProgress& Progress, int Current)
    : QDialog(Owner) {
  setObjectName("frmCollection");
  setWindowTitle("Level Collection - " + Source);
  resize(620, 560);
  auto* column = new QVBoxLayout(this);
  FSummary = new QLabel(this);
  FSummary->setObjectName("lblCollection");
  FSummary->setWordWrap(true);
  QString summary = QString("%1: %2 %3.")
                        .arg(Source)
                        .arg(Collection.Levels.size())
                        .arg(Collection.Levels.size() == 1 ? "level" : "levels");
  if (!Collection.Refused.empty()) {
    summary += QString(" %1 could not be played:").arg(Collection.Refused.size());
    for (std::size_t i = 0; i < Collection.Refused.size() && i < 5; ++i) {
      const TRefusedLevel& r = Collection.Refused[i];
      summary += QString(" level %1 \"%2\": %3;")
                     .arg(r.Number)
                     .arg(QString::fromStdString(r.Title))
                     .arg(QString::fromStdString(r.Reason));
    }
    if (Collection.Refused.size() > 5) summary += " ...";
  }
  FSummary->setText(summary);
  column->addWidget(FSummary);

  FModel = new TCollectionModel(Collection, Progress, this);
  FList = new QListView(this);
  FList->setObjectName("lstLevels");
  FList->setModel(FModel);
  FList->setItemDelegate(new TLevelDelegate(*FModel, FList));
  FList->setUniformItemSizes(true);
  FList->setSelectionMode(QAbstractItemView::SingleSelection);
  FList->setCurrentIndex(FModel->index(std::max(0, Current), 0));
  column->addWidget(FList, 1);
  connect(FList, &QListView::activated, this, [this](const QModelIndex& I) { Choose(I.row()); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* play = new QPushButton("&Play", this);
  play->setObjectName("btnPlay");
  play->setDefault(true);
  auto* close = new QPushButton("&Close", this);
  close->setObjectName("btnClose");
  buttons->addWidget(play);
  buttons->addWidget(close);
  column->addLayout(buttons);
  connect(play, &QPushButton::clicked, this, [this] { Choose(FList->currentIndex().row()); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  FList->setFocus();
}

void TCollectionWindow::Choose(int Row) {
  if (Row < 0 || Row >= FModel->rowCount()) return;
  FChosen = Row;
  accept();
}

}  // namespace tw
