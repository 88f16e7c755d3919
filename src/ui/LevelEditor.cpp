/*
 * TEditCanvas paints the TLevelEdit grid cell by cell and turns left or right drags into strokes
 * on it. TLevelEditorWindow builds the tool buttons, command buttons, labels and shortcuts around
 * the canvas and forwards each command to TLevelEdit. Refresh is the common step after every
 * change: it drops any solve or placement under way, reruns the checks, and enables Play, Watch
 * and Checked from their results. A solve or box placement answers later through a call queued on
 * the window. FSolvedFor holds a copy of the grid its solution belongs to, so any later edit turns
 * Watch and Checked off. Leave stops work and closes the dialog, and Outcome tells the caller what
 * to do next.
 */
#include "LevelEditor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "play/Figures.h"

namespace tw {
namespace {

// The name at k labels the button and the digit key that choose TEditTool(k).
constexpr const char* kToolNames[kEditToolCount] = {"Wall",   "Floor",  "Box",
                                                    "Target", "Player", "Erase"};

}  // namespace

TEditCanvas::TEditCanvas(TLevelEdit& Edit, const TLevelTiles& Tiles, QWidget* Parent)
    : QWidget(Parent), FEdit(Edit), FTiles(Tiles) {
  setObjectName("cnvEdit");
  // One kCell square per cell plus one pixel for the closing grid line; a grid 10 cells wide would
  // be 241 pixels.
  setFixedSize(sizeHint());
  // With tracking off, move events arrive only while a button is held, which is all a stroke
  // needs.
  setMouseTracking(false);
}

void TEditCanvas::SetMarks(std::vector<TCellPos> Dead, std::optional<TCellPos> Fault) {
  FDead = std::move(Dead);
  FFault = Fault;
  update();
}

void TEditCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(60, 60, 60));
  for (int y = 0; y < kEditHeight; ++y) {
    for (int x = 0; x < kEditWidth; ++x) {
      const QRect cell(x * kCell, y * kCell, kCell, kCell);
      const char c = FEdit.At(x, y);
      // Outside cells keep the grey background. The other cells are layered floor, wall, target,
      // box and player, so a box or player on a target shows over it.
      if (c == kOutsideCell) continue;
      p.fillRect(cell, FTiles.Floor);
      if (c == '#') p.drawImage(cell, FTiles.Wall);
      if (c == '.' || c == '*' || c == '+') p.drawImage(cell, FTiles.Target);
      if (c == '$' || c == '*') p.drawImage(cell, FTiles.Box);
      if (c == '@' || c == '+') p.drawImage(cell, FTiles.Player);
    }
  }
  // Dead cells: a box there can never reach a target.
  p.setPen(QPen(QColor(200, 60, 60, 160), 2));
  for (const TCellPos& d : FDead) {
    // A cross 8 pixels across, centred in the cell.
    const int cx = d.X * kCell + kCell / 2, cy = d.Y * kCell + kCell / 2;
    p.drawLine(cx - 4, cy - 4, cx + 4, cy + 4);
    p.drawLine(cx - 4, cy + 4, cx + 4, cy - 4);
  }
  p.setPen(QColor(0, 0, 0, 70));
  // Grid lines are drawn after the cells and crosses so they stay on top: kEditWidth + 1 vertical
  // lines and kEditHeight + 1 horizontal ones.
  for (int x = 0; x <= kEditWidth; ++x) p.drawLine(x * kCell, 0, x * kCell, kEditHeight * kCell);
  for (int y = 0; y <= kEditHeight; ++y) p.drawLine(0, y * kCell, kEditWidth * kCell, y * kCell);
  if (FFault) {
    p.setPen(QPen(Qt::red, 3));
    // Inset by one pixel so the 3-pixel pen stays inside the faulty cell.
    p.drawRect(FFault->X * kCell + 1, FFault->Y * kCell + 1, kCell - 2, kCell - 2);
  }
}

bool TEditCanvas::PaintAt(QPoint P) {
  // Integer division maps pixels to cells: x 50 is column 2 at 24 pixels a cell. The move handler
  // repaints only when Paint reports a change.
  return FEdit.Paint(P.x() / kCell, P.y() / kCell);
}

void TEditCanvas::mousePressEvent(QMouseEvent* Event) {
  // Other buttons begin no stroke, so their move and release events are ignored too.
  if (Event->button() != Qt::LeftButton && Event->button() != Qt::RightButton) return;
  // The right button erases.
  FEdit.BeginStroke(Event->button() == Qt::RightButton ? TEditTool::Erase : FTool);
  FStroking = true;
  PaintAt(Event->position().toPoint());
  update();
}

void TEditCanvas::mouseMoveEvent(QMouseEvent* Event) {
  // Drags outside the canvas paint nothing; a small negative position would otherwise divide to
  // column 0.
  if (!FStroking || !rect().contains(Event->position().toPoint())) return;
  if (PaintAt(Event->position().toPoint())) update();
}

void TEditCanvas::mouseReleaseEvent(QMouseEvent*) {
  if (!FStroking) return;
  // The stroke is ended before Changed, so the Refresh it triggers sees the finished stroke.
  FStroking = false;
  FEdit.EndStroke();
  emit Changed();
}

TLevelEditorWindow::TLevelEditorWindow(QWidget* Owner, TLevelEdit& Edit, const TLevelTiles& Tiles,
                                       std::function<std::string()> ClipboardText,
                                       TSolveBudget Budget)
    : QDialog(Owner), FEdit(Edit), FClipboardText(std::move(ClipboardText)), FBudget(Budget) {
  setObjectName("frmLevelEditor");
  setWindowTitle(kEditorCaption);
  auto* row = new QHBoxLayout(this);
  FCanvas = new TEditCanvas(FEdit, Tiles, this);
  row->addWidget(FCanvas, 0, Qt::AlignTop);
  auto* side = new QVBoxLayout;
  row->addLayout(side);

  auto* tools = new QGridLayout;
  FTools = new QButtonGroup(this);
  for (int k = 0; k < kEditToolCount; ++k) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString("btnTool") + kToolNames[k]);
    b->setText(QString("%1 %2").arg(k + 1).arg(kToolNames[k]));
    b->setCheckable(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(80);
    FTools->addButton(b, k);
    // Two buttons to a row: tools 0 to 5 fill rows 0 to 2.
    tools->addWidget(b, k / 2, k % 2);
    // The digit keys 1 to 6 choose the tools in the same order as the buttons.
    auto* key = new QShortcut(QKeySequence(Qt::Key_1 + k), this);
    connect(key, &QShortcut::activated, this, [this, k] { ChooseTool(TEditTool(k)); });
  }
  // Wall starts checked, matching the canvas's starting tool.
  FTools->button(0)->setChecked(true);
  connect(FTools, &QButtonGroup::idClicked, this, [this](int Id) { ChooseTool(TEditTool(Id)); });
  side->addLayout(tools);

  auto button = [this, side](const char* Name, const QString& Text, auto Slot) {
    auto* b = new QPushButton(Text, this);
    b->setObjectName(Name);
    // With auto-default off on every button, Enter typed in the title or author field presses none
    // of them.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, Slot);
    side->addWidget(b);
    return b;
  };
  button("btnUndo", "Undo", [this] { Undo(); });
  button("btnRedo", "Redo", [this] { Redo(); });
  button("btnRotate", "Rotate", [this] { Rotate(); });
  button("btnMirror", "Mirror", [this] { Mirror(); });
  button("btnTrim", "Trim to the Walls", [this] { Trim(); });
  button("btnSolve", "Solve", [this] { Solve(); });
  button("btnPlaceBoxes", "Place Boxes", [this] { PlaceBoxes(); });
  FWatch = button("btnWatchSolution", "Watch the Solution", [this] { WatchSolution(); });
  FPlay = button("btnPlayLevel", "Play (F9)", [this] { PlayLevel(); });

  FChecks = new QLabel(this);
  FChecks->setObjectName("lblChecks");
  FChecks->setWordWrap(true);
  FChecks->setMinimumWidth(180);
  side->addWidget(FChecks);
  FSolveText = new QLabel(this);
  FSolveText->setObjectName("lblSolve");
  FSolveText->setWordWrap(true);
  side->addWidget(FSolveText);
  side->addStretch(1);

  FTitle = new QLineEdit(this);
  FTitle->setObjectName("edtTitle");
  FTitle->setPlaceholderText("Title");
  side->addWidget(FTitle);
  FAuthor = new QLineEdit(this);
  FAuthor->setObjectName("edtAuthor");
  FAuthor->setPlaceholderText("Author");
  side->addWidget(FAuthor);
  FChecked = new QCheckBox("Checked: save its solution", this);
  FChecked->setObjectName("chkChecked");
  FChecked->setToolTip("Only a level the solver has solved as it stands can be saved as checked");
  side->addWidget(FChecked);
  FSave = button("btnSaveLevel", "Save into a Collection...", [this] { SaveLevel(); });
  auto* close = button("btnClose", "Close", [this] { Leave(TOutcome::Closed); });
  close->setShortcut(QKeySequence(Qt::Key_Escape));

  // Window-wide shortcuts bound to member functions; Ctrl+V pastes into the grid, not into a text
  // field.
  for (const auto& [keys, fn] :
       std::initializer_list<std::pair<QKeySequence, void (TLevelEditorWindow::*)()>>{
           {QKeySequence(Qt::CTRL | Qt::Key_Z), &TLevelEditorWindow::Undo},
           {QKeySequence(Qt::CTRL | Qt::Key_Y), &TLevelEditorWindow::Redo},
           {QKeySequence(Qt::CTRL | Qt::Key_V), &TLevelEditorWindow::Paste},
           {QKeySequence(Qt::Key_F9), &TLevelEditorWindow::PlayLevel}}) {
    auto* key = new QShortcut(keys, this);
    connect(key, &QShortcut::activated, this, fn);
  }
  connect(FCanvas, &TEditCanvas::Changed, this, [this] { Refresh(); });
  Refresh();
}

TLevelEditorWindow::~TLevelEditorWindow() = default;

// A key press must check the button itself; a click has already checked it.
void TLevelEditorWindow::ChooseTool(TEditTool Tool) {
  FCanvas->SetTool(Tool);
  FTools->button(int(Tool))->setChecked(true);
}

void TLevelEditorWindow::Undo() {
  // Each command refreshes only when the edit reports a change.
  if (FEdit.Undo()) Refresh();
}

void TLevelEditorWindow::Redo() {
  if (FEdit.Redo()) Refresh();
}

void TLevelEditorWindow::Rotate() {
  if (FEdit.Rotate()) Refresh();
}

void TLevelEditorWindow::Mirror() {
  if (FEdit.Mirror()) Refresh();
}

void TLevelEditorWindow::Trim() {
  if (FEdit.Trim()) Refresh();
}

void TLevelEditorWindow::Paste() {
  // Only the first level read is taken. With none, the first refusal's reason is shown, or a note
  // that no level was found.
  const TCollection read = ParseCollection(FClipboardText());
  if (read.Levels.empty()) {
    FSolveText->setText(read.Refused.empty()
                            ? "The clipboard holds no level in the notation."
                            : QString::fromStdString("The clipboard's level cannot be played: " +
                                                     read.Refused[0].Reason));
    return;
  }
  FEdit.Load(read.Levels[0]);  // one step of undo, like any other change
  FTitle->setText(QString::fromStdString(read.Levels[0].Title));
  Refresh();
}

void TLevelEditorWindow::Refresh() {
  // Any change drops a solve or placement under way along with its object, so an answer found for
  // the old grid is not kept.
  FSearch.reset();
  FPlacing.reset();
  const std::vector<TEditProblem> problems = FEdit.Problems();
  QStringList lines;
  std::optional<TCellPos> fault;
  for (const TEditProblem& p : problems) {
    lines << QString::fromStdString(p.Text);
    // Only the first problem that names a cell is marked on the canvas.
    if (!fault && p.Cell) fault = p.Cell;
  }
  FChecks->setText(problems.empty() ? QString("Ready to play.") : lines.join("\n"));
  FCanvas->SetMarks(FEdit.DeadCells(), fault);
  FPlay->setEnabled(problems.empty());
  // Solved only when the saved grid equals the current one and a solution exists. Between Solve
  // and its answer, FSolution is empty, so Watch stays off.
  const bool solved = FSolvedFor && *FSolvedFor == FEdit && !FSolution.empty();
  FWatch->setEnabled(solved);
  FChecked->setEnabled(solved);
  if (!solved) {
    FChecked->setChecked(false);
    // The solver's text is cleared only when the grid has moved on. A paste error or a "not
    // solvable" result for the same grid stays.
    if (FSolvedFor && !(*FSolvedFor == FEdit)) FSolveText->clear();
  }
}

void TLevelEditorWindow::Solve() {
  if (!FEdit.Problems().empty()) {
    // A grid that fails its checks is not sent to the solver; the checks' text is given as the
    // reason.
    FSolveText->setText("Not solvable: " + FChecks->text());
    return;
  }
  const TBoard board = CollectionBoard(FEdit.Level(""));
  THintRequest request{TPosition{board, 0, 0}, {}, FBudget};
  QObject* context = this;
  // Queues Fn on the window's event loop, so the search's answer runs on the window's thread.
  auto post = [context](std::function<void()> Fn) {
    QMetaObject::invokeMethod(context, std::move(Fn), Qt::QueuedConnection);
  };
  FSolveText->setText("Solving...");
  // The grid is recorded now, and the old solution cleared, so the answer is tied to the grid it
  // was asked about.
  FSolvedFor = FEdit;
  FSolution.clear();
  FSearch = std::make_unique<THintSearch>(std::move(request), post,
                                          [this](THint Hint) { Solved(std::move(Hint)); });
}

void TLevelEditorWindow::Solved(THint Hint) {
  FSearch.reset();
  switch (Hint.Kind) {
    case THintKind::Push: {
      FSolution = Hint.Solution;
      // The push and move counts come from replaying the solution on the level's board.
      const TPathFigures f = PathFigures(CollectionBoard(FEdit.Level("")), FSolution);
      FSolveText->setText(QString("solvable in %1 pushes (%2 moves)").arg(f.Pushes).arg(f.Moves));
      break;
    }
    case THintKind::Solved:
      FSolveText->setText("Every box stands on a target already.");
      break;
    case THintKind::Lost:
      FSolveText->setText("not solvable");
      break;
    case THintKind::OutOfBudget:
    // Running out of budget and being stopped read the same to the user.
    case THintKind::Stopped:
      FSolveText->setText("not found within the limits");
      break;
    case THintKind::Failed:
      FSolveText->setText(QString::fromStdString("The solver failed: " + Hint.Error));
      break;
  }
  // Refresh runs after FSolution is set, so Watch and Checked see the new answer.
  Refresh();
}

void TLevelEditorWindow::PlaceBoxes() {
  // A second press while placing is ignored; a solve under way is dropped.
  if (FPlacing) return;
  FSearch.reset();
  QObject* context = this;
  auto post = [context](std::function<void()> Fn) {
    QMetaObject::invokeMethod(context, std::move(Fn), Qt::QueuedConnection);
  };
  FSolveText->setText("Placing boxes...");
  FPlacing = std::make_unique<TPlaceBoxesWork>(
      FEdit.Level(Title()), FSeed++, kPlaceSeconds, post, [this](std::optional<TPlacement> Placed) {
        FPlacing.reset();
        if (!Placed) {
          FSolveText->setText(
              "No start found: a room needs a player and targets, and room "
              "to pull boxes away from them.");
          return;
        }
        // The grid copy is taken after Load, so it is the placed grid the known solution belongs
        // to.
        FEdit.Load(Placed->Level);
        // Its solution is known: watching it or saving it checked needs no solve.
        FSolvedFor = FEdit;
        FSolution = Placed->Keys;
        Refresh();
        FSolveText->setText(QString("%1 boxes placed: solvable in %2 pushes (%3 moves), %4 box "
                                    "changes")
                                .arg(Placed->Level.Boxes())
                                .arg(Placed->Figures.Pushes)
                                .arg(Placed->Figures.Moves)
                                .arg(Placed->Figures.BoxChanges));
      });
}

void TLevelEditorWindow::PlayLevel() {
  // F9 does nothing while the checks find problems.
  if (FEdit.Problems().empty()) Leave(TOutcome::Play);
}

void TLevelEditorWindow::WatchSolution() {
  // The same test Refresh uses to enable Watch.
  if (FSolvedFor && *FSolvedFor == FEdit && !FSolution.empty()) Leave(TOutcome::Watch);
}

void TLevelEditorWindow::SaveLevel() {
  Leave(TOutcome::Save);
}

void TLevelEditorWindow::Leave(TOutcome Outcome) {
  FSearch.reset();
  // Ends any stroke in progress, such as Escape pressed mid-drag, before the dialog closes.
  FEdit.EndStroke();
  // The outcome is stored before accept or reject, so the caller can read it once the dialog
  // returns. Only Closed rejects.
  FOutcome = Outcome;
  if (Outcome == TOutcome::Closed) {
    reject();
  } else {
    accept();
  }
}

}  // namespace tw
