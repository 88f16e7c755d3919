// The level editor through the real window: a level pasted into it, drawn on, judged, played to
// a win and back in the editor as it was, then saved into a collection file.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include "LevelEditor.h"
#include "LevelFlow.h"
#include "QtWait.h"
#include "WindowFixture.h"

using namespace tw;

namespace {

class Editor : public test::WindowFixture {
 protected:
  TCollectionFlow& Flow() { return TMainWindowProbe::Flow(*W).Collections(); }
};

TEST_F(Editor, APastedLevelIsJudgedPlayedToAWinAndTheEditorComesBackAsItWas) {
  QGuiApplication::clipboard()->setText("Title: Mine\n######\n#@$ .#\n######\n");
  std::string checks, solved, title;
  Modal.Answers.push_back([&](QDialog& D) {
    auto& e = dynamic_cast<TLevelEditorWindow&>(D);
    EXPECT_EQ(D.windowTitle().toStdString(), "Level Editor");
    e.Paste();
    title = e.Title();
    // A second box: the checks say so at once.
    e.ChooseTool(TEditTool::Box);
    QTest::mouseClick(e.Canvas(), Qt::LeftButton, {}, QPoint(3 * 24 + 5, 1 * 24 + 5));
    checks = e.Checks()->text().toStdString();
    e.Undo();
    e.Solve();
    ASSERT_TRUE(test::WaitUntil([&] { return !e.Solving(); }));
    solved = e.SolveText()->text().toStdString();
    e.PlayLevel();
  });
  QTest::keyClick(W.get(), Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(title, "Mine");
  EXPECT_EQ(checks, "2 boxes but 1 target");
  EXPECT_EQ(solved, "solvable in 2 pushes (2 moves)");
  ASSERT_TRUE(test::WaitUntil([&] { return Flow().Active(); }));
  ASSERT_TRUE(test::WaitUntil([&] {
    return W->windowTitle().toStdString() == std::string("Tollywinder v1.3 - Mine");
  })) << W->windowTitle().toStdString();

  // Won as a collection level, "No Action", and the editor is back with the level as it was.
  std::string result;
  std::vector<std::string> rows;
  bool back = false;
  Modal.Answers.push_back([&](QDialog& D) {
    auto& v = static_cast<T_frmVictory&>(D);
    result = v.lblResult->text().toStdString();
    v.cxRGItems->button(waNothing)->setChecked(true);
    v.cxOK->click();
  });
  Modal.Answers.push_back([&](QDialog& D) {
    auto& e = dynamic_cast<TLevelEditorWindow&>(D);
    back = true;
    rows = TMainWindowProbe::Flow(*W).Editor().Edit()->Level("").Rows;
    EXPECT_TRUE(e.Canvas() != nullptr);
    D.reject();
  });
  Key(Qt::Key_Right);
  Key(Qt::Key_Right);
  ASSERT_TRUE(test::WaitUntil([&] { return back; }));
  EXPECT_EQ(result, "level 1 in 000002 moves, 2 pushes");
  EXPECT_EQ(rows, (std::vector<std::string>{"######", "#@$ .#", "######"}));
  EXPECT_EQ(Moves(), "moves: 0") << "the level starts again under the editor";

  // Saved, checked, into a new collection file; the collection window shows it.
  Dialogs.Files = {Folder.File("mine.txt")};
  std::vector<std::string> listed;
  Modal.Answers.push_back([&](QDialog& D) {
    auto& e = dynamic_cast<TLevelEditorWindow&>(D);
    e.Solve();
    ASSERT_TRUE(test::WaitUntil([&] { return !e.Solving(); }));
    D.findChild<QLineEdit*>("edtAuthor")->setText("Me");
    D.findChild<QCheckBox*>("chkChecked")->setChecked(true);
    e.SaveLevel();
  });
  Modal.Answers.push_back([&](QDialog& D) {
    auto& w = dynamic_cast<TCollectionWindow&>(D);
    auto* model = static_cast<TCollectionModel*>(w.List()->model());
    for (int i = 0; i < model->rowCount(); ++i) listed.push_back(model->Level(i).Title);
    D.reject();
  });
  QTest::keyClick(W.get(), Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(test::ReadText(Folder.File("mine.txt")),
            "Title: Mine\nAuthor: Me\n######\n#@$ .#\n######\nSolution\nRR\n");
  EXPECT_EQ(listed, std::vector<std::string>{"Mine"});
}

// Before any level is started the editor opens on an empty room; targets drawn in it get boxes
// placed by pulling them back, and the level is ready to play.
TEST_F(Editor, AnEmptyRoomGetsItsBoxesPlaced) {
  std::vector<std::string> checks;
  std::string placed;
  int boxes = 0;
  Modal.Answers.push_back([&](QDialog& D) {
    auto& e = dynamic_cast<TLevelEditorWindow&>(D);
    checks.push_back(e.Checks()->text().toStdString());
    e.ChooseTool(TEditTool::Target);
    QTest::mouseClick(e.Canvas(), Qt::LeftButton, {}, QPoint(4 * 24 + 5, 1 * 24 + 5));
    QTest::mouseClick(e.Canvas(), Qt::LeftButton, {}, QPoint(5 * 24 + 5, 3 * 24 + 5));
    e.PlaceBoxes();
    ASSERT_TRUE(test::WaitUntil([&] { return !e.Solving(); }, 30000));
    placed = e.SolveText()->text().toStdString();
    checks.push_back(e.Checks()->text().toStdString());
    boxes = TMainWindowProbe::Flow(*W).Editor().Edit()->Level("").Boxes();
    D.reject();
  });
  QTest::keyClick(W.get(), Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(checks, (std::vector<std::string>{"no box", "Ready to play."}));
  EXPECT_EQ(boxes, 2);
  EXPECT_EQ(placed.rfind("2 boxes placed: solvable in ", 0), 0u) << placed;
}

}  // namespace
