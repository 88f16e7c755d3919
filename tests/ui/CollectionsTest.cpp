// Level collections through the real window: a file dropped on it and levels pasted, the
// collection's window, a level played to a win by keys, and its progress after a restart.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include "CollectionWindow.h"
#include "LevelFlow.h"
#include "QtWait.h"
#include "WindowFixture.h"

using namespace tw;

namespace {

const char* const kCollection =
    "; Two small rooms\n"
    "Title: One push\n"
    "####\n#@$.#\n####\n"
    "\n"
    "Title: Round the box\n"
    "######\n#    #\n#@$ .#\n######\n"
    "\n"
    "Title: Broken\n####\n# $.#\n####\n";

class Collections : public test::WindowFixture {
 protected:
  TCollectionFlow& Flow() { return TMainWindowProbe::Flow(*W).Collections(); }
  // The collection's window answered: what it listed is kept, and Row is started.
  void AnswerWith(int Row) {
    Modal.Answers.push_back([this, Row](QDialog& D) {
      auto& w = dynamic_cast<TCollectionWindow&>(D);
      Listed.clear();
      auto* model = static_cast<TCollectionModel*>(w.List()->model());
      for (int i = 0; i < model->rowCount(); ++i) Listed.push_back(model->Details(i).toStdString());
      Summary = w.Summary()->text().toStdString();
      Refused.clear();
      for (int i = 0; i < w.Refused()->count(); ++i) {
        Refused.push_back(w.Refused()->item(i)->text().toStdString());
      }
      Current = w.List()->currentIndex().row();
      w.Choose(Row);
    });
  }
  // Levels pasted with Ctrl+V, the collection's window answered with Row: whether play began.
  bool PasteLevels(const std::string& Text, int Row) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(Text));
    AnswerWith(Row);
    QTest::keyClick(W.get(), Qt::Key_V, Qt::ControlModifier);
    return test::WaitUntil([&] { return Flow().Active(); });
  }
  void Drop(const std::string& File) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(File))});
    QDragEnterEvent enter(QPoint(400, 400), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(W.get(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(400, 400), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(W.get(), &drop);
  }
  std::vector<std::string> Listed;
  std::string Summary;
  std::vector<std::string> Refused;  // the window's list of levels that cannot be played
  int Current = -1;                  // the level the window stood on when it opened
};

// A collection level's win shared: level 000 with the level's canonical text, the recording
// uploaded as 000, and the service's answer said in the status bar.
TEST_F(Collections, AWonLevelIsSharedWithItsTextAndTheAnswerIsSaid) {
  ASSERT_TRUE(PasteLevels("Title: Mine\n  ####\n  #@$.#\n  ####\n", 0));
  cxNick()->setText("Ann");
  {
    std::lock_guard lock(Http.Mutex);
    Http.Replies = {{true, 200,
                     "\"Thank you for sharing this level! Its page: x\",1,"
                     "http://127.0.0.1:8480/upload/t\r\n",
                     ""},
                    {true, 200, "Accepted", ""}};
  }
  Modal.Answers.push_back(test::FakeModalRunner::Choose(waShare));
  Key(Qt::Key_Right);
  ASSERT_TRUE(test::WaitUntil([&] {
    return dxStatusBar()->dxHintStatus()->text().startsWith("Shared: ");
  })) << dxStatusBar()->dxHintStatus()->text().toStdString();
  EXPECT_EQ(dxStatusBar()->dxHintStatus()->text().toStdString(),
            "Shared: Thank you for sharing this level! Its page: x");
  std::lock_guard lock(Http.Mutex);
  ASSERT_EQ(Http.Sent.size(), 2u);
  EXPECT_EQ(Http.Sent[0].FormBody,
            "level=000&moves=000001&nick=Ann&email=&map=%23%23%23%23%0A%23@$.%23%0A%23%23%23%23");
  EXPECT_EQ(Http.Sent[1].Url, "http://127.0.0.1:8480/upload/t");
  EXPECT_EQ(Http.Sent[1].Parts,
            (std::vector<std::pair<std::string, std::string>>{{"level", "000"}}));
}

TEST_F(Collections, DroppedPlayedWonAndKeptAcrossARestart) {
  const std::string file =
      File("rooms.txt", std::vector<std::uint8_t>(kCollection, kCollection + strlen(kCollection)));
  AnswerWith(0);
  Drop(file);
  ASSERT_TRUE(test::WaitUntil([&] { return Flow().Active(); }));
  EXPECT_EQ(Summary, "rooms.txt: 2 levels. 1 could not be played:");
  EXPECT_EQ(Refused, std::vector<std::string>{"level 3 \"Broken\": no player"});
  ASSERT_EQ(Listed.size(), 2u);
  EXPECT_EQ(Listed[0], "5 \u00d7 3, 1 box");
  ASSERT_TRUE(test::WaitUntil([&] {
    return W->windowTitle().toStdString() == std::string("Tollywinder v1.3 - One push");
  })) << W->windowTitle().toStdString();
  EXPECT_EQ(G().Board().Boxes().size(), 1u);

  // The victory dialog offers sharing, with a link to the level's page; the next level of the
  // collection follows.
  std::string shown, result, page;
  Modal.Answers.push_back([&](QDialog& D) {
    auto& v = static_cast<T_frmVictory&>(D);
    shown = v.cxRGItems->button(waShare)->isHidden() ? "no share" : "share";
    result = v.lblResult->text().toStdString() + " / " + v.lblLast->text().toStdString();
    page = v.lblPage->isHidden() ? "" : v.lblPage->text().toStdString();
    v.cxRGItems->button(waNothing)->setChecked(true);
    v.cxOK->click();
  });
  Key(Qt::Key_Right);
  EXPECT_EQ(shown, "share");
  const std::string url =
      "http://127.0.0.1:8480/maps/" + MapId(ParseCollection(kCollection).Levels[0]);
  EXPECT_EQ(page, "<a href=\"" + url + "\">" + url + "</a>");
  // Named as the player knows it: its number in the collection, and its title.
  EXPECT_EQ(result, "level 1 in 000001 moves, 1 push / One push");
  ASSERT_TRUE(test::WaitUntil([&] {
    return W->windowTitle().toStdString() == std::string("Tollywinder v1.3 - Round the box");
  })) << W->windowTitle().toStdString();
  Key(Qt::Key_Up);  // a position to come back to
  W->close();
  Close();

  // Pasted, the same levels are the same levels: solved, with the best, and play resumes.
  Open();
  ASSERT_TRUE(PasteLevels(kCollection, 1));
  EXPECT_EQ(Current, 1) << "the window opens on the level played last";
  ASSERT_EQ(Listed.size(), 2u);
  EXPECT_EQ(Listed[0], "5 \u00d7 3, 1 box \u2014 solved, best: 1 moves, 1 pushes");
  EXPECT_EQ(Listed[1], "6 \u00d7 4, 1 box \u2014 begun");
  ASSERT_TRUE(test::WaitUntil([&] { return Moves() == std::string("moves: 1"); })) << Moves();

  // The level as it stands goes to the clipboard in the notation.
  Child<QAction>("act_copy_level")->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
            "Title: Round the box\n######\n#@   #\n# $ .#\n######\n");
  // F5 starts the level from its beginning, as for the game's levels.
  Key(Qt::Key_F5);
  ASSERT_TRUE(test::WaitUntil([&] { return Moves() == std::string("moves: 0"); })) << Moves();
  EXPECT_EQ(G().Board().Player(), (G().LevelStart().Player()));
}

// Moves in the notation on the clipboard are played from where the play stands, up to the first
// that cannot be made, as one gesture; the moves played go back to the clipboard.
TEST_F(Collections, MovesArePastedAndCopiedInTheNotation) {
  ASSERT_TRUE(PasteLevels(kCollection, 1));
  QLabel* status = dxStatusBar()->dxHintStatus();
  QGuiApplication::clipboard()->setText("u 2r\nd d");
  QTest::keyClick(W.get(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Moves(), "moves: 4");
  EXPECT_EQ(status->text().toStdString(), "Pasted 4 of 5 moves: move 5 walks into a wall");
  QTest::keyClick(W.get(), Qt::Key_Left);  // a push of my own
  QTest::keyClick(W.get(), Qt::Key_M, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "urrdL");
  EXPECT_EQ(status->text().toStdString(), "Copied 5 moves in the notation");
  Key(Qt::Key_Backspace);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Moves(), "moves: 0") << "the pasted moves go back in one step";
  // Pasted to a win, the win follows as for keys.
  bool won = false;
  Modal.Answers.push_back([&](QDialog& D) {
    won = true;
    static_cast<T_frmVictory&>(D).cxOK->click();
  });
  QGuiApplication::clipboard()->setText("RR");
  QTest::keyClick(W.get(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(won);
}

// A level that comes with a solution says so in the window, and the solution can be watched;
// a win of a collection level is saved as the level with the path as its solution.
TEST_F(Collections, ASolutionInTheFileIsMarkedWatchedAndAWinSavedAsOne) {
  QGuiApplication::clipboard()->setText(
      "Title: Round the box\n######\n#    #\n#@$ .#\n######\nSolution\nRR\n\n"
      "Title: Wrong\n####\n#@$.#\n####\nSolution\nl\n");
  bool offered = false, wrongOffered = true;
  Modal.Answers.push_back([&](QDialog& D) {
    auto& w = dynamic_cast<TCollectionWindow&>(D);
    auto* model = static_cast<TCollectionModel*>(w.List()->model());
    Listed = {model->Details(0).toStdString(), model->Details(1).toStdString()};
    w.List()->setCurrentIndex(model->index(1, 0));
    wrongOffered = w.WatchButton()->isEnabled();
    w.List()->setCurrentIndex(model->index(0, 0));
    offered = w.WatchButton()->isEnabled();
    w.WatchButton()->click();
  });
  QTest::keyClick(W.get(), Qt::Key_V, Qt::ControlModifier);
  ASSERT_TRUE(test::WaitUntil([&] { return Flow().Active(); }));
  EXPECT_EQ(Listed, (std::vector<std::string>{"6 \u00d7 4, 1 box, 1 solution",
                                              "5 \u00d7 3, 1 box, 1 solution"}));
  EXPECT_TRUE(offered);
  EXPECT_FALSE(wrongOffered) << "a solution that does not win is not offered";
  ASSERT_TRUE(Timer_replay()->isActive());
  while (Timer_replay()->isActive()) Timer_replayTimer();
  EXPECT_TRUE(G().Board().AllBoxesOnTargets());
  EXPECT_EQ(Moves(), "moves: 0") << "watched, not played";

  // Won by hand and saved: the level with the path as its solution, in the notation.
  Key(Qt::Key_F5);
  Dialogs.Files = {Folder.File("won.txt")};
  Modal.Answers.push_back([&](QDialog& D) {
    auto& v = static_cast<T_frmVictory&>(D);
    v.cxRGItems->button(waSave)->click();
    v.cxOK->click();
  });
  for (Qt::Key k :
       {Qt::Key_Up, Qt::Key_Right, Qt::Key_Left, Qt::Key_Down, Qt::Key_Right, Qt::Key_Right}) {
    Key(k);
  }
  EXPECT_EQ(test::ReadText(Folder.File("won.txt")),
            "Title: Round the box\n######\n#    #\n#@$ .#\n######\nSolution\nurldRR\n");
}

// A saved position comes back in one step that undo takes back, and is kept across a restart.
TEST_F(Collections, ASavedPositionComesBackInOneStepAndIsKept) {
  ASSERT_TRUE(PasteLevels(kCollection, 1));
  QLabel* status = dxStatusBar()->dxHintStatus();
  QTest::keyClick(W.get(), Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(status->text().toStdString(), "No position saved on this level (Ctrl+P saves one)");
  Key(Qt::Key_Up);
  QTest::keyClick(W.get(), Qt::Key_P, Qt::ControlModifier);
  Key(Qt::Key_Right);
  Key(Qt::Key_Right);
  Key(Qt::Key_Down);
  QTest::keyClick(W.get(), Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(Moves(), "moves: 1");
  EXPECT_EQ(status->text().toStdString(),
            "Back to the saved position at move 1 (Ctrl+Z undoes it)");
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Moves(), "moves: 4") << "one undo: where play stood";
  W->close();
  Close();
  Open();
  ASSERT_TRUE(PasteLevels(kCollection, 1));
  ASSERT_TRUE(test::WaitUntil([&] { return Moves() == std::string("moves: 4"); })) << Moves();
  QTest::keyClick(W.get(), Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(Moves(), "moves: 1") << "kept across the restart";
}

TEST_F(Collections, ATextWithoutAPlayableLevelIsSaidAndChangesNothing) {
  QGuiApplication::clipboard()->setText("just some words\n####\n# $.#\n####\n");
  QTest::keyClick(W.get(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_FALSE(Flow().Active());
  ASSERT_FALSE(Dialogs.Shows.empty());
  EXPECT_EQ(Dialogs.Shows.back().Text,
            "No level in the clipboard can be played:\r\nlevel 1 \"just some words\": no player");
}

// Rows span the list: more levels than fit bring the up-and-down bar, never a sideways one.
TEST(CollectionWindow, RowsSpanTheListWithoutASidewaysBar) {
  std::string text;
  for (int i = 0; i < 20; ++i) text += "####\n#@$.#\n####\n\n";
  const TCollection collection = ParseCollection(text);
  const TCollectionProgress progress;
  TCollectionWindow w(nullptr, "rooms.txt", collection, progress, 0, TLevelTiles{});
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QListView& list = *w.List();
  ASSERT_TRUE(test::WaitUntil([&] { return list.verticalScrollBar()->isVisible(); }));
  EXPECT_FALSE(list.horizontalScrollBar()->isVisible());
  EXPECT_EQ(list.horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(list.visualRect(list.model()->index(0, 0)).width(), list.viewport()->width());
}

// A level's picture is the game's look, as large as the row lets it be: the game's tiles (here
// plain colours), and nothing drawn outside the walls.
TEST(CollectionWindow, PicturesUseTheGamesTilesAndLeaveOutWhatIsOutside) {
  auto solid = [](QColor C) {
    QImage i(kCellSize, kCellSize, QImage::Format_ARGB32);
    i.fill(C);
    return i;
  };
  const TLevelTiles tiles{solid(Qt::green), solid(Qt::red), solid(Qt::yellow), solid(Qt::blue),
                          QColor(254, 239, 182)};
  const TCollection collection = ParseCollection("####\n#@$.#\n####\n");
  const TCollectionProgress progress;
  TCollectionWindow w(nullptr, "room.txt", collection, progress, 0, tiles);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  const QImage shot = w.List()->viewport()->grab().toImage();
  const QRect row = w.List()->visualRect(w.List()->model()->index(0, 0));
  // 5 x 3 cells in a 192 x 120 picture: each cell 32 pixels, the picture centred.
  const int cell = 32, left = row.left() + 4 + (kThumbWidth - 5 * cell) / 2,
            top = row.top() + 4 + (kThumbHeight - 3 * cell) / 2;
  auto at = [&](int X, int Y) {
    return shot.pixelColor(left + X * cell + cell / 2, top + Y * cell + cell / 2);
  };
  EXPECT_EQ(at(0, 0), QColor(Qt::green)) << "a wall";
  EXPECT_EQ(at(1, 1), QColor(Qt::blue)) << "the player";
  EXPECT_EQ(at(2, 1), QColor(Qt::yellow)) << "a box";
  EXPECT_EQ(at(3, 1), QColor(Qt::red)) << "a target";
  EXPECT_NE(at(4, 0), QColor(254, 239, 182)) << "beyond the short top row: outside, not floor";
  EXPECT_EQ(at(4, 0), shot.pixelColor(row.left() + 1, top + cell / 2)) << "the row's own ground";
}

}  // namespace
