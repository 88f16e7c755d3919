// Winning a level through the real window and keys: the completion flow, the victory dialog
// and its winner actions, the game-won ending.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>

#include "LevelFlow.h"
#include "WindowFixture.h"

using namespace tw;

namespace {

// These are the bytes a recording stores for Right and Left. The saved recording below shows 38
// and 40 for Up and Down.
constexpr std::uint8_t R = 39, L = 37;

class Victory : public test::WindowFixture {
 protected:
  // On the fixture's maps a single Right push wins the level.
  void Win() { Key(Qt::Key_Right); }
};

TEST_F(Victory, AWinShowsTheDialogWithTheTextsAndUnlocksTheNextLevel) {
  // Level 7 takes 123 moves here: 60 times right and left, then the push.
  Folder.Write("map/07.map", "1111111\n1300241\n1111111\n");
  // Choosing level 7 asks for its code, and this queued input answers that prompt.
  Dialogs.Inputs = {TMainWindowProbe::Flow(*W).Progress().Code(7)};
  Item(7)->trigger();
  ASSERT_EQ(Level(), 7);
  // Cleared so that the first music call checked below comes from the win.
  Music.Calls.clear();
  for (int i = 0; i < 60; ++i) {
    Key(Qt::Key_Right);
    Key(Qt::Key_Left);
  }
  Key(Qt::Key_Right);
  Key(Qt::Key_Right);
  // After 122 moves (120 in the loop, then two more) no dialog is shown yet. The 123rd move wins,
  // and the dialog text pads the level to three digits and the moves to six.
  EXPECT_TRUE(Modal.Shown.empty());
  Key(Qt::Key_Right);
  const std::string code8 = TMainWindowProbe::Flow(*W).Progress().Code(8);
  ASSERT_GE(Modal.Shown.size(), 1u);
  EXPECT_EQ(Modal.Shown[0], "victory 007 000123 code=" + code8 + " action=0");
  EXPECT_EQ(Music.Calls.at(0), "stop") << "the music stops first";
  ASSERT_GE(Waves.Played.size(), 1u);
  EXPECT_EQ(Waves.Played.back(), test::ReadBytes(test::kBin + "sound/finish-level.wav"));
  EXPECT_GE(Waves.Stops, 1) << "the finish sound is stopped after the dialog";
  EXPECT_EQ(Level(), 8);
  EXPECT_EQ(Moves(), "moves: 0");
  EXPECT_TRUE(Unlocked(8));
  // Level 8 is now chosen without its code.
  Dialogs.Log.clear();
  // Choosing another level and then 8 again shows that level 8 now opens without a code prompt.
  Item(1)->trigger();
  Item(8)->trigger();
  EXPECT_EQ(Level(), 8);
  EXPECT_TRUE(Dialogs.Log.empty());
}

TEST_F(Victory, TheLastActionIsPreselectedAndSurvivesARestart) {
  Settings->LastVictory = 0;
  Key(Qt::Key_F5);
  Modal.Answers = {test::FakeModalRunner::Choose(waNothing)};
  Win();
  // The chosen action is saved in the settings, and the next dialog preselects it, shown as
  // action=2.
  EXPECT_EQ(Settings->LastVictory, waNothing);
  Win();
  ASSERT_EQ(Modal.Shown.size(), 2u);
  EXPECT_NE(Modal.Shown[1].find("action=2"), std::string::npos) << Modal.Shown[1];
  // Close frees the settings, which writes app.ini, and Open reads them back into new settings.
  Close();
  Open();
  Modal.Shown.clear();
  Key(Qt::Key_F5);
  Win();
  ASSERT_EQ(Modal.Shown.size(), 1u);
  EXPECT_NE(Modal.Shown[0].find("action=2"), std::string::npos) << "read back from app.ini";
}

TEST_F(Victory, SaveMyPathWritesTheRecordingAndACancelWritesNothing) {
  Key(Qt::Key_F5);
  Key(Qt::Key_Up);
  Key(Qt::Key_Down);
  const std::string path = Folder.File("won.wvr");
  Dialogs.Files = {path};
  Modal.Answers = {test::FakeModalRunner::Choose(waSave)};
  // The save prompt's filter is checked first. The file then holds the three moves Up, Down,
  // Right.
  Win();
  EXPECT_EQ(Dialogs.Log.back(), "save: tollywinder movements (*.wvr)|*.WVR .wvr");
  EXPECT_EQ(test::ReadText(path), std::string({char(38), char(40), char(R)}));
  EXPECT_EQ(Settings->LastVictory, waSave);

  // An empty file name from the save prompt counts as a cancel.
  Dialogs.Files = {""};  // cancelled
  Modal.Answers = {test::FakeModalRunner::Choose(waSave)};
  Win();
  EXPECT_EQ(Level(), 3) << "the next level starts anyway";
  EXPECT_EQ(Moves(), "moves: 0");
  EXPECT_FALSE(std::filesystem::exists(Folder.File("won.wvr.wvr")));
}

TEST_F(Victory, ShareShowsTheSendingDialogAndTheGameGoesOnWithoutAReport) {
  Key(Qt::Key_F5);
  Dialogs.Log.clear();
  Modal.Answers = {test::FakeModalRunner::Choose(waShare)};
  Win();  // no service answers: the delivery fails
  ASSERT_EQ(Modal.Shown.size(), 2u);
  // The second modal shown is the sending dialog, which comes after the victory dialog.
  EXPECT_EQ(Modal.Shown[1], "_frmSendPath");
  EXPECT_TRUE(Dialogs.Log.empty()) << "no message stops play";
  EXPECT_EQ(Level(), 2);
  EXPECT_EQ(dxStatusBar()->dxHintStatus()->text().toStdString(),
            "The service did not answer (Could not connect to server)");
}

// What the service answered is said in the status bar once the sending window closes: its
// thanks, or its reason without the protocol's fields.
TEST_F(Victory, TheServicesAnswerIsSaidInTheStatusBar) {
  // Each case queues the fake client's replies: the service's answer line, then the upload. With 0
  // in the second field the status gives only the quoted reason. With 1 it depends on the upload,
  // and a failed upload puts its error in brackets.
  const struct {
    std::vector<THttpReply> Replies;
    const char* Said;
  } cases[] = {
      {{{true, 200, "\"Thanks, Ann\",1,http://127.0.0.1:8480/upload/x\r\n", ""},
        {true, 200, "", ""}},
       "Shared: Thanks, Ann"},
      {{{true, 200, "\"The e-mail address is not valid.\",0,\r\n", ""}},
       "Not shared: The e-mail address is not valid."},
      {{{true, 200, "\"Thanks\",1,http://127.0.0.1:8480/upload/x\r\n", ""},
        {false, 0, "", "Connection reset"}},
       "Not shared: the recording could not be sent (Connection reset)"},
  };
  Key(Qt::Key_F5);
  for (const auto& c : cases) {
    {
      // Http.Mutex guards Replies, so they are replaced while it is held.
      std::lock_guard lock(Http.Mutex);
      Http.Replies.assign(c.Replies.begin(), c.Replies.end());
    }
    Modal.Answers = {test::FakeModalRunner::Choose(waShare)};
    Win();
    EXPECT_EQ(dxStatusBar()->dxHintStatus()->text().toStdString(), c.Said);
  }
}

TEST_F(Victory, CWinsAtOnce) {
  Key(Qt::Key_F5);
  // C wins the level at once, and it counts as one move.
  Key(Qt::Key_C);
  ASSERT_GE(Modal.Shown.size(), 1u);
  // rfind from position 0 returns 0 only when the text begins with this prefix.
  EXPECT_EQ(Modal.Shown[0].rfind("victory 001 000001 ", 0), 0u) << Modal.Shown[0];
  EXPECT_EQ(Level(), 2);
}

TEST_F(Victory, TheLastLevelLeadsToTheGameWonEndingAndLevelOne) {
  Dialogs.Inputs = {TMainWindowProbe::Flow(*W).Progress().Code(21)};
  Item(21)->trigger();
  ASSERT_EQ(Level(), 21);
  Dialogs.Log.clear();
  Waves.Played.clear();
  Modal.Answers = {test::FakeModalRunner::Choose(waNothing)};
  Win();
  ASSERT_EQ(Modal.Shown.size(), 1u);
  // The last level's dialog carries no code. After the game-won message, play goes back to level
  // 1.
  EXPECT_EQ(Modal.Shown[0], "victory 021 000001 last action=0");
  EXPECT_EQ(Dialogs.Log, std::vector<std::string>{"message: CONGRATULATION!\r\nYOU WON THE GAME"});
  ASSERT_EQ(Waves.Played.size(), 3u) << "the push, the level's jingle, the game's";
  EXPECT_EQ(Waves.Played[2], test::ReadBytes(test::kBin + "sound/finish-game.wav"));
  EXPECT_EQ(Level(), 1);
  EXPECT_EQ(Moves(), "moves: 0");
  // The level-finished sound is back for the next win.
  Win();
  EXPECT_EQ(Waves.Played.back(), test::ReadBytes(test::kBin + "sound/finish-level.wav"));
}

TEST_F(Victory, AReplayedWinShowsNoDialogAndPlaysNoSound) {
  Key(Qt::Key_F5);
  Waves.Played.clear();
  // A one-move recording holding a single Right is opened and played back by the replay timer.
  Dialogs.Files = {File("win.wvr", {R})};
  act_open()->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Timer_replay()->isActive(); }, 5000));
  // The box reaches its target, yet the replay shows no dialog and plays only the push.
  EXPECT_EQ(G().Cell(4, 2), ccBoxOnTarget);
  EXPECT_TRUE(Modal.Shown.empty());
  ASSERT_EQ(Waves.Played.size(), 1u) << "only the box's push";
  EXPECT_EQ(Waves.Played[0], test::ReadBytes(test::kBin + "sound/large-box.wav"));
  EXPECT_EQ(Level(), 1);
}

TEST_F(Victory, AFailingDialogIsReportedAndTheNextLevelStartsAllTheSame) {
  Key(Qt::Key_F5);
  // Modal.Fail makes showing the victory dialog fail. The handler gets one message, and play goes
  // on at level 2 with input unlocked.
  Modal.Fail = true;
  Win();
  ASSERT_EQ(Handler.Messages.size(), 1u);
  EXPECT_EQ(Handler.Messages[0], "the dialog could not be shown");
  EXPECT_EQ(Level(), 2);
  EXPECT_FALSE(G().InputLocked());
  Key(Qt::Key_Left);  // no longer the won board
  EXPECT_EQ(Level(), 2);
}

TEST_F(Victory, AMissingFinishSoundIsSkipped) {
  // The window is closed before the sound is removed and opened again afterwards, so the new
  // window finds the folder without that sound.
  Close();
  std::filesystem::remove(Folder.File("sound/finish-level.wav"));
  Open();
  Key(Qt::Key_F5);
  Waves.Played.clear();
  Win();
  ASSERT_EQ(Waves.Played.size(), 1u) << "the push only";
  EXPECT_EQ(Level(), 2);
}

}  // namespace
