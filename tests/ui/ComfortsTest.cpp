// What players expect beyond the original, through the real window: undo and redo keys, the
// push counter, personal bests, the levels menu's marks, and playing with the mouse.
#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>

#include "Bests.h"
#include "LevelFlow.h"
#include "WindowFixture.h"

using namespace tw;

namespace {

class Comforts : public test::WindowFixture {
 protected:
  std::string Pushes() { return W->dxStatusBar->dxpushes()->text().toStdString(); }
  void KeyMod(Qt::Key K, Qt::KeyboardModifiers M) { QTest::keyClick(W.get(), K, M); }
  std::string Recorded() {
    std::string s;
    for (std::uint8_t b : G().Moves()->Bytes()) s += "LURD"[b - 37];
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
  std::string shownBest;
  auto answer = [&](QDialog& D) {
    auto* best = static_cast<T_frmVictory&>(D).lblBest;
    shownBest = best->isVisible() || !best->isHidden() ? best->text().toStdString() : "";
  };
  Folder.Write("map/01.map", "1111111\n1300241\n1111111\n");
  Key(Qt::Key_F5);
  Modal.Answers = {answer};
  for (Qt::Key k : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right})
    Key(k);
  EXPECT_EQ(shownBest, "your best: 000005");
  ASSERT_EQ(Level(), 2);
  Item(1)->trigger();
  Modal.Answers = {answer};
  for (Qt::Key k : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right}) Key(k);
  EXPECT_EQ(shownBest, "your best: 000003");
  Item(1)->trigger();
  Modal.Answers = {answer};
  Key(Qt::Key_C);  // the completion key: no best
  EXPECT_EQ(shownBest, "your best: 000003");
  EXPECT_EQ(test::ReadText(Folder.File(kBestsFileName)), "1 3 1\n");

  Close();
  Open();
  EXPECT_EQ(TMainWindowProbe::Flow(*W).Bests().Of(1), (TBest{3, 1}));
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

}  // namespace
