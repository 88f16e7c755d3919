// What players expect beyond the original, through the real window: undo and redo keys, the
// push counter, personal bests, the levels menu's marks, and playing with the mouse.
#include <gtest/gtest.h>

#include <filesystem>

#include <QMenu>
#include <QTest>

#include "LevelFlow.h"
#include "QtWait.h"
#include "WindowFixture.h"
#include "progress/Bests.h"

using namespace tw;

namespace {

class Comforts : public test::WindowFixture {
 protected:
  std::string Pushes() { return dxStatusBar()->dxpushes()->text().toStdString(); }
  void KeyMod(Qt::Key K, Qt::KeyboardModifiers M) { QTest::keyClick(W.get(), K, M); }
  std::string Recorded() {
    std::string s;
    for (std::uint8_t b : G().Recording()->Bytes()) s += "LURD"[b - 37];
    return s;
  }
};

TEST_F(Comforts, UndoAndRedoKeysTakeBackAndRemakeMoves) {
  Folder.Write("map/01.map", "11111111\n13002041\n11111111\n");
  Key(Qt::Key_F5);
  Key(Qt::Key_Right);
  Key(Qt::Key_Right);
  Key(Qt::Key_Right);  // the push
  EXPECT_EQ(Moves(), "moves: 3");
  EXPECT_EQ(Pushes(), "pushes: 1");
  KeyMod(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Pushes(), "pushes: 0");
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Moves(), "moves: 1");
  EXPECT_EQ(Recorded(), "R");
  KeyMod(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Recorded(), "RR");
  Modal.Shown.clear();
  KeyMod(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Recorded(), "RRR");
  EXPECT_EQ(Pushes(), "pushes: 1");
  Key(Qt::Key_Right);  // the box onto its target
  EXPECT_EQ(Recorded().size(), 0u) << "the next level started";
  ASSERT_FALSE(Modal.Shown.empty());
  EXPECT_EQ(Modal.Shown[0].substr(0, 18), "victory 001 000004");
}

TEST_F(Comforts, ABestIsKeptForRealWinsShownInTheDialogAndSurvivesARestart) {
  std::string shownBest, shownResult;
  auto answer = [&](QDialog& D) {
    auto* best = static_cast<T_frmVictory&>(D).lblBest;
    shownBest = best->isVisible() || !best->isHidden() ? best->text().toStdString() : "";
    shownResult = static_cast<T_frmVictory&>(D).lblResult->text().toStdString();
  };
  Folder.Write("map/01.map", "1111111\n1300241\n1111111\n");
  Key(Qt::Key_F5);
  // Won with a hint: kept with the wins and marked, but no best.
  Modal.Answers = {answer};
  THintFlow& hints = TMainWindowProbe::Flow(*W).Hints();
  Key(Qt::Key_H);
  ASSERT_TRUE(test::WaitUntil([&] { return hints.Shown() != nullptr; }));
  Key(Qt::Key_H);
  ASSERT_TRUE(test::WaitUntil([&] { return Level() == 2; }));
  EXPECT_EQ(shownResult, "level 001 in 000003 moves, 1 push, 1 hint");
  EXPECT_EQ(shownBest, "");
  EXPECT_FALSE(TMainWindowProbe::Flow(*W).Bests().Of(1).has_value());
  EXPECT_EQ(TMainWindowProbe::Flow(*W).MenuBest(1), "won with hints");
  Item(1)->trigger();
  Modal.Answers = {answer};
  for (Qt::Key k : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right})
    Key(k);
  EXPECT_EQ(shownBest, "your best: 000005") << "the first best is no new one";
  EXPECT_EQ(shownResult, "level 001 in 000005 moves, 1 push");
  ASSERT_EQ(Level(), 2);
  Item(1)->trigger();
  Modal.Answers = {answer};
  for (Qt::Key k : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right}) Key(k);
  EXPECT_EQ(shownBest, "New best: 3 moves (was 5)");
  Item(1)->trigger();
  Modal.Answers = {answer};
  Key(Qt::Key_C);  // the completion key: no best
  EXPECT_EQ(shownBest, "your best: 000003");
  EXPECT_EQ(test::ReadText(Folder.File(kBestsFileName)), "1 3 1\n");
  const TWins wins = TWins::Parse(test::ReadText(Folder.File(kWinsFileName)));
  ASSERT_NE(wins.Of(GameLevelKey(1)), nullptr);
  ASSERT_EQ(wins.Of(GameLevelKey(1))->Last.size(), 3u) << "every real win, the hint's too";
  EXPECT_TRUE(wins.Of(GameLevelKey(1))->Last[0].Hints);
  EXPECT_EQ(wins.Of(GameLevelKey(1))->ByMoves->Figures, (TPathFigures{3, 1, 1, 1}));

  Close();
  Open();
  EXPECT_EQ(TMainWindowProbe::Flow(*W).Bests().Of(1), (TBest{3, 1}));
  EXPECT_EQ(TMainWindowProbe::Flow(*W).MenuBest(1), "best: 3 moves, 1 pushes")
      << "the menu shows it though no level is unlocked in this run";
}

// Watching a solution and then finishing the level by hand wins, but proves no best.
TEST_F(Comforts, AReplayedPathIsNoBest) {
  Folder.Write("map/01.map", "1111111\n1300241\n1111111\n");
  Key(Qt::Key_F5);
  Key(Qt::Key_Right);
  Key(Qt::Key_Right);
  // The solution, replayed from where the player stands: its first push wins the level, uncounted.
  Dialogs.Files = {File("path.wvr", {vkRight, vkRight, vkRight})};
  act_open()->trigger();
  while (Timer_replay()->isActive()) Timer_replayTimer();
  Key(Qt::Key_Right);  // a blocked push with the box home: a win with 2 counted moves
  EXPECT_EQ(Level(), 2);
  EXPECT_FALSE(TMainWindowProbe::Flow(*W).Bests().Of(1).has_value());
  EXPECT_FALSE(std::filesystem::exists(Folder.File(kBestsFileName)));
}

TEST_F(Comforts, AGarbageBestsFileGivesNoBests) {
  Folder.Write(kBestsFileName, std::string("\x01\xff"
                                           "1 x 2\n99 1 1\n",
                                           14));
  Close();
  Open();
  EXPECT_FALSE(TMainWindowProbe::Flow(*W).Bests().Of(1).has_value());
  EXPECT_EQ(G().MoveCount(), 0);
}

TEST_F(Comforts, TheLevelsMenuMarksLockedLevels) {
  EXPECT_TRUE(Item(1)->icon().isNull());
  EXPECT_FALSE(Item(2)->icon().isNull()) << "a lock";
  Key(Qt::Key_F5);
  Key(Qt::Key_Right);  // wins level 1, unlocks level 2
  EXPECT_TRUE(Item(2)->icon().isNull());
  EXPECT_EQ(Item(2)->text(), "Level 2") << "the caption stays";
}

TEST_F(Comforts, ABoxOnACellWhereItIsLostWearsAMark) {
  Folder.Write("map/01.map", "1111111\n1000001\n1320041\n1000001\n1111111\n");
  Key(Qt::Key_F5);
  Key(Qt::Key_Right);
  const QColor mark = Image()->palette().color(QPalette::Active, QPalette::Highlight);
  auto badge = [&] {  // the middle of the badge in the box's top right corner
    const QPoint box(G().Boxes()[0]->PosX() * 32, G().Boxes()[0]->PosY() * 32);
    return Image()->grab().toImage().pixelColor(box + QPoint(32 - 10, 6));
  };
  EXPECT_NE(badge(), mark) << "a box that can still reach its target";
  for (Qt::Key k : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Up}) Key(k);  // up against the wall
  ASSERT_TRUE(G().IsDeadSquare(3, 1));
  EXPECT_EQ(badge(), mark);
}

class Mouse : public Comforts {
 protected:
  void SetUp() override {
    Comforts::SetUp();
    Folder.Write("map/01.map", "1111111\n1300001\n1000201\n1000041\n1111111\n");
    Key(Qt::Key_F5);
  }
  static QPoint At(int X, int Y) { return {X * 32 + 16, Y * 32 + 16}; }
  bool WaitForMoves(int N) {
    return QTest::qWaitFor([&] { return G().MoveCount() == N; }, 5000);
  }
};

TEST_F(Mouse, AClickWalksTheShortestPathStepByStepAndAKeyStopsIt) {
  QTest::mouseClick(Image(), Qt::LeftButton, {}, At(5, 1));
  EXPECT_EQ(G().MoveCount(), 1) << "the first step at once";
  EXPECT_TRUE(TMainWindowProbe::Flow(*W).Walking());
  ASSERT_TRUE(WaitForMoves(4));
  EXPECT_EQ(Recorded(), "RRRR");
  EXPECT_FALSE(TMainWindowProbe::Flow(*W).Walking());

  QTest::mouseClick(Image(), Qt::LeftButton, {}, At(1, 3));  // far: six steps
  QTest::keyClick(W.get(), Qt::Key_Shift);
  EXPECT_FALSE(TMainWindowProbe::Flow(*W).Walking()) << "any key stops the walk";
  EXPECT_EQ(G().MoveCount(), 5);
  QTest::mouseClick(Image(), Qt::LeftButton, {}, At(0, 0));  // a wall: nothing
  EXPECT_EQ(G().MoveCount(), 5);
}

TEST_F(Mouse, AWalkIsTakenBackAndMadeAgainInOneAndARestartToo) {
  Key(Qt::Key_Down);
  QTest::mouseClick(Image(), Qt::LeftButton, {}, At(5, 2));  // right of the box: 6 steps round
  ASSERT_TRUE(WaitForMoves(7));
  KeyMod(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(G().MoveCount(), 1) << "one Ctrl+Z for the walk";
  EXPECT_EQ(Player(), std::make_pair(1, 2));
  KeyMod(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(G().MoveCount(), 7);
  EXPECT_EQ(Recorded().size(), 7u);

  Key(Qt::Key_F5);
  EXPECT_EQ(G().MoveCount(), 0);
  KeyMod(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(G().MoveCount(), 7) << "the restart taken back";
  EXPECT_EQ(Player(), std::make_pair(5, 2));
}

TEST_F(Mouse, AClickOnABoxNextToThePlayerPushesIt) {
  QTest::mouseClick(Image(), Qt::LeftButton, {}, At(3, 2));
  ASSERT_TRUE(WaitForMoves(3));  // R R D: now left of the box
  QTest::mouseClick(Image(), Qt::LeftButton, {}, At(4, 2));
  EXPECT_EQ(G().PushCount(), 1);
  EXPECT_EQ(G().Board().Boxes()[0].X, 5);
  QTest::mouseClick(Image(), Qt::LeftButton, {}, At(5, 2));  // not next to the player now
  EXPECT_EQ(G().PushCount(), 1);
}

TEST_F(Mouse, DraggingABoxOntoItsTargetTakesItThereAndWins) {
  QTest::mousePress(Image(), Qt::LeftButton, {}, At(4, 2));
  QTest::mouseMove(Image(), At(0, 2));  // a wall
  EXPECT_EQ(Image()->cursor().shape(), Qt::ForbiddenCursor);
  EXPECT_TRUE(TMainWindowProbe::Flow(*W).CanDrop({4, 2}, {5, 3}));
  QTest::mouseMove(Image(), At(5, 3));
  EXPECT_EQ(Image()->cursor().shape(), Qt::ClosedHandCursor);
  QTest::mouseRelease(Image(), Qt::LeftButton, {}, At(5, 3));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Modal.Shown.empty(); }, 5000));
  EXPECT_EQ(Modal.Shown[0].substr(0, 18), "victory 001 000007") << "two pushes, five steps";
}

}  // namespace

// H shows the next push on the board until play moves; H again plays it as ordinary moves; the
// victory dialog counts the hints.
TEST_F(Comforts, AHintIsShownUntilAMoveAndPlayedByAskingAgain) {
  Folder.Write("map/01.map", "11111111\n13002041\n11111111\n");
  Key(Qt::Key_F5);
  THintFlow& hints = TMainWindowProbe::Flow(*W).Hints();
  QLabel* status = dxStatusBar()->dxHintStatus();
  Key(Qt::Key_H);
  ASSERT_TRUE(test::WaitUntil([&] { return hints.Shown() != nullptr; }));
  EXPECT_EQ(hints.Shown()->Box, (TCellPos{4, 1}));
  EXPECT_EQ(hints.Shown()->Push, vkRight);
  EXPECT_EQ(hints.Shown()->Walk.size(), 2u);
  EXPECT_EQ(status->text().toStdString(), "Hint: push the marked box right (H plays it)");
  Key(Qt::Key_Right);
  EXPECT_EQ(hints.Shown(), nullptr);
  EXPECT_TRUE(status->text().isEmpty());

  dxStatusBar()->dxHint()->click();  // the button does what H does
  ASSERT_TRUE(test::WaitUntil([&] { return hints.Shown() != nullptr; }));
  EXPECT_EQ(hints.Shown()->Walk.size(), 1u);
  Key(Qt::Key_H);
  ASSERT_TRUE(test::WaitUntil([&] { return Pushes() == std::string("pushes: 1"); })) << Pushes();
  EXPECT_EQ(Recorded(), "RRR");
  std::string result;
  Modal.Answers.push_back([&](QDialog& D) {
    result = static_cast<T_frmVictory&>(D).lblResult->text().toStdString();
    static_cast<T_frmVictory&>(D).cxOK->click();
  });
  Key(Qt::Key_Right);
  EXPECT_NE(result.find(", 1 hint"), std::string::npos)
      << "only the hint played counts: " << result;
}

// S plays the whole way to win step by step; a key stops it and play goes on from there by
// hand; S again from there wins, and counts as one hint more.
TEST_F(Comforts, SolvePlaysTheWholeSolutionUntilAKeyTakesOver) {
  Folder.Write("map/01.map", "111111111\n130200041\n111111111\n");
  Key(Qt::Key_F5);
  THintFlow& hints = TMainWindowProbe::Flow(*W).Hints();
  QLabel* status = dxStatusBar()->dxHintStatus();
  Key(Qt::Key_S);
  ASSERT_TRUE(test::WaitUntil([&] { return G().MoveCount() >= 2; }));
  EXPECT_EQ(status->text().toStdString(), "Solving: any key or click takes over");
  QTest::keyClick(W.get(), Qt::Key_Shift);
  const int stopped = G().MoveCount();
  EXPECT_FALSE(TMainWindowProbe::Flow(*W).Walking()) << "any key stops it";
  EXPECT_LT(stopped, 6);
  Key(Qt::Key_Left);  // taken over: a move of the player's own
  EXPECT_EQ(G().MoveCount(), stopped + 1);
  EXPECT_TRUE(status->text().isEmpty());
  std::string result, recorded;
  Modal.Answers.push_back([&](QDialog& D) {
    result = static_cast<T_frmVictory&>(D).lblResult->text().toStdString();
    recorded = Recorded();
    EXPECT_EQ(hints.Used(), 2);
    static_cast<T_frmVictory&>(D).cxOK->click();
  });
  Key(Qt::Key_S);
  ASSERT_TRUE(test::WaitUntil([&] { return !result.empty(); }, 10000));
  const std::string prefix = std::string(std::size_t(stopped), 'R') + "L";
  EXPECT_EQ(recorded.substr(0, prefix.size()), prefix);
  EXPECT_EQ(recorded.find_first_not_of('R', prefix.size()), std::string::npos) << recorded;
  EXPECT_NE(result.find(", 2 hints"), std::string::npos) << result;
}

// H asked again and again, with the player moving between: only the hints played count.
TEST_F(Comforts, HintsCountWhenPlayedNotWhenShown) {
  Folder.Write("map/01.map", "11111111\n13002041\n11111111\n");
  Key(Qt::Key_F5);
  THintFlow& hints = TMainWindowProbe::Flow(*W).Hints();
  for (int i = 0; i < 3; ++i) {
    Key(Qt::Key_H);
    ASSERT_TRUE(test::WaitUntil([&] { return hints.Shown() != nullptr; }));
    Key(i % 2 ? Qt::Key_Left : Qt::Key_Right);  // moved by hand: the hint is gone, unplayed
  }
  EXPECT_EQ(hints.Used(), 0);
  Key(Qt::Key_H);
  ASSERT_TRUE(test::WaitUntil([&] { return hints.Shown() != nullptr; }));
  Key(Qt::Key_H);
  EXPECT_EQ(hints.Used(), 1);
}

// A hint too long for the status bar is said in full in a message.
TEST_F(Comforts, AHintTooLongForTheStatusBarIsSaidInFull) {
  Folder.Write("map/01.map", "11111111\n13002041\n11111111\n");
  Key(Qt::Key_F5);
  THintFlow& hints = TMainWindowProbe::Flow(*W).Hints();
  TSolveBudget tiny;
  tiny.MaxStates = 1;
  hints.SetBudget(tiny);
  Key(Qt::Key_H);
  ASSERT_TRUE(test::WaitUntil([&] { return !hints.Searching(); }));
  ASSERT_TRUE(test::WaitUntil([&] { return !Dialogs.Shows.empty(); }));
  EXPECT_EQ(Dialogs.Shows.back().Text,
            "No hint found within the search's limits: the position may still be won");
}

// A move made while the search runs cancels it: nothing is shown for the old position.
TEST_F(Comforts, AMoveDuringTheSearchCancelsIt) {
  Folder.Write("map/01.map", "11111111\n13002041\n11111111\n");
  Key(Qt::Key_F5);
  THintFlow& hints = TMainWindowProbe::Flow(*W).Hints();
  Key(Qt::Key_H);
  Key(Qt::Key_Right);
  EXPECT_FALSE(hints.Searching());
  QCoreApplication::processEvents();
  EXPECT_EQ(hints.Shown(), nullptr);
  EXPECT_TRUE(dxStatusBar()->dxHintStatus()->text().isEmpty());
  EXPECT_EQ(Recorded(), "R");
}

// A lost position says so and offers to take back the moves to the last one that can be won.
TEST_F(Comforts, ALostPositionOffersToTakeBackToTheLastWinnableOne) {
  Folder.Write("map/01.map", "1111111\n1000001\n1020301\n1000041\n1111111\n");
  Key(Qt::Key_F5);
  Key(Qt::Key_Left);
  Key(Qt::Key_Left);  // the box against the left wall
  EXPECT_EQ(Moves(), "moves: 2");
  Dialogs.Answers.push_back(TModalResult::mrYes);
  Key(Qt::Key_H);
  ASSERT_TRUE(test::WaitUntil([&] { return Moves() == std::string("moves: 1"); })) << Moves();
  EXPECT_EQ(Pushes(), "pushes: 0");
  ASSERT_FALSE(Dialogs.Shows.empty());
  EXPECT_NE(Dialogs.Shows.back().Text.find("Take back 1 move"), std::string::npos);
}
