// The main window driven as a player would: keys, actions, menus, dialogs (answered by a fake,
// and a few real ones), timers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>

#include "Fakes.h"
#include "LevelFlow.h"
#include "MainWindow.h"
#include "MainWindowProbe.h"
#include "QtWait.h"
#include "TestUtil.h"
#include "UiFakes.h"
#include "WindowFixture.h"
#include "game/Bitmap.h"
#include "progress/RecordingFile.h"

using namespace tw;
using test::kBin;

namespace {

constexpr std::uint8_t L = 37, U = 38, R = 39, D = 40;

using test::FakeDialogs;
using test::RecordingHandler;

class Window : public test::WindowFixture {};

// The window's drawn frame lies round the playfield: both of its edge columns show the board.
TEST_F(Window, TheFrameLeavesThePlayfieldsEdgeColumnsToTheBoard) {
  Folder.Write("map/01.map", "0000000\n1111111\n1300041\n1111111\n");  // a wall at column 0
  Key(Qt::Key_F5);
  const QImage window = W->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage board = Image()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QPoint at = Image()->pos();
  for (int y = 0; y < 640; y += 7) {
    for (int x : {0, 1023}) {
      ASSERT_EQ(window.pixel(at + QPoint(x, y)), board.pixel(x, y)) << x << ", " << y;
    }
  }
  EXPECT_NE(board.pixel(0, 40), board.pixel(1023, 40)) << "a wall on the left, floor on the right";
}

TEST_F(Window, LayoutAndStateBeforeTheFirstStart) {
  EXPECT_EQ(W->size(), QSize(1 + 1024 + 1, 147 + 640 + 28));
  EXPECT_EQ(Image()->geometry(), QRect(1, 147, 1024, 640));
  EXPECT_EQ(dxStatusBar()->geometry(), QRect(0, 787, 1026, 28));
  EXPECT_EQ(Ribbon()->height(), 147);
  EXPECT_EQ(lblIntro()->pos(), QPoint(59, 191));
  EXPECT_TRUE(lblIntro()->isVisible());
  EXPECT_EQ(W->windowTitle(), "Tollywinder v1.3");
  EXPECT_TRUE(G().InputLocked());
  EXPECT_EQ(G().Recording(), nullptr);
  EXPECT_EQ(act_Refresh()->text(), "&Refresh");
  EXPECT_EQ(act_Refresh()->shortcut(), QKeySequence(Qt::Key_F5));
  EXPECT_EQ(act_minimize()->shortcut(), QKeySequence(Qt::Key_Escape));
  EXPECT_EQ(act_finish()->text(), "&Close");
  EXPECT_EQ(act_open()->text(), "Open Tollywinder Movements");
  EXPECT_EQ(act_Save_File()->text(), "&Save Movements");
  QStringList groups;
  for (auto* g : Ribbon()->Groups()) groups << g->objectName() + ":" + g->Caption();
  EXPECT_EQ(groups.join(","),
            "MainManagerBar4:Apperance,SoundBar:Sound,dxMusic:Music,"
            "dxUserBar:UserBar,MainManagerBar3:Help");
  for (const char* b : {"dxOpen", "dxSave", "dxBarButton4", "dxBarButton7"}) {
    EXPECT_NE(Ribbon()->findChild<QToolButton*>(b), nullptr) << b;
  }
  // The 21 levels, then the other levels: collections and the level as text.
  const QList<QAction*> menu = dxStatusBar()->PopUpMenu2()->actions();
  ASSERT_EQ(menu.size(), 29);
  EXPECT_TRUE(menu[21]->isSeparator());
  EXPECT_EQ(menu[22]->objectName(), "act_open_collection");
  EXPECT_EQ(menu[24]->objectName(), "act_copy_level");
  EXPECT_EQ(menu[25]->objectName(), "act_copy_moves");
  EXPECT_EQ(menu[27]->objectName(), "act_back_to_position");
  EXPECT_EQ(menu[28]->objectName(), "act_level_editor");
  EXPECT_EQ(Item(21)->text(), "Level 21");
  EXPECT_TRUE(Item(1)->isChecked());
  EXPECT_TRUE(Unlocked(1));
  EXPECT_FALSE(Unlocked(2));

  // Arrow keys before F5 do nothing.
  const auto start = Player();
  for (Qt::Key k : {Qt::Key_Right, Qt::Key_Up, Qt::Key_Left, Qt::Key_Down, Qt::Key_C}) Key(k);
  EXPECT_EQ(Player(), start);
  EXPECT_EQ(G().MoveCount(), 0);
  EXPECT_EQ(G().Recording(), nullptr);
}

TEST_F(Window, F5StartsLevelOneAndRestartsIt) {
  Key(Qt::Key_F5);
  EXPECT_EQ(W->windowTitle(), "Tollywinder v1.3 - level 1");
  EXPECT_EQ(Moves(), "moves: 0");
  EXPECT_FALSE(G().InputLocked());
  EXPECT_TRUE(lblIntro()->isHidden());
  EXPECT_TRUE(Item(1)->isChecked());
  EXPECT_EQ(dxStatusBar()->dxLevels()->text(), "Level 1");
  const auto start = Player();
  Key(Qt::Key_Up);  // into the floor above
  Key(Qt::Key_Up);  // into the wall
  EXPECT_EQ(Moves(), "moves: 1");
  EXPECT_EQ(G().Recording()->Bytes(), (std::vector<std::uint8_t>{U}));
  Key(Qt::Key_F5);
  EXPECT_EQ(Moves(), "moves: 0");
  EXPECT_EQ(G().Recording()->Size(), 0u);
  EXPECT_EQ(Player(), start);
  EXPECT_EQ(G().Boxes().at(0)->PosX(), 3);
  EXPECT_TRUE(lblIntro()->isHidden()) << "gone for good";
}

// Level starts let queued messages run; F5 presses queued there must wait, not nest (thousands
// of nested starts overflowed the stack).
TEST_F(Window, QueuedLevelStartsRunOneAfterAnother) {
  for (int i = 0; i < 3000; ++i) {
    QMetaObject::invokeMethod(act_Refresh(), &QAction::trigger, Qt::QueuedConnection);
  }
  Music.Calls.clear();
  act_Refresh()->trigger();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  // Starts queued during a start wait for it and are then done once: the level is started
  // again, not 3000 times inside each other.
  ASSERT_EQ(Music.Calls.size(), 8u);
  for (std::size_t i = 0; i < Music.Calls.size(); i += 4) {
    EXPECT_EQ(Music.Calls[i], "stop") << i;
    EXPECT_EQ(Music.Calls[i + 1], "close") << i;
    EXPECT_EQ(Music.Calls[i + 2], "open " + Folder.Dir() + "music/level01.mid") << i;
    ASSERT_EQ(Music.Calls[i + 3], "play") << "a start ran inside another, at call " << i;
  }
  EXPECT_FALSE(G().InputLocked());
  EXPECT_EQ(Moves(), "moves: 0");
}

// The same for a replay tick arriving while a tick processes its messages: the bytes are
// replayed in their order.
TEST_F(Window, AReplayTickWaitsForTheOneRunning) {
  Key(Qt::Key_F5);
  const auto start = Player();  // (2, 2), the box to its right, floor above both
  Dialogs.Files = {File("ur.wvr", {U, R})};
  act_open()->trigger();
  Timer_replay()->stop();
  QMetaObject::invokeMethod(Timer_replay(), "timeout", Qt::QueuedConnection);
  Timer_replayTimer();
  ASSERT_TRUE(QTest::qWaitFor([&] { return G().Recording()->Position() == 2; }, 5000));
  EXPECT_EQ(Player(), std::make_pair(start.first + 1, start.second - 1));
  EXPECT_EQ(G().Boxes()[0]->PosX(), 3) << "U went first, so R walked above the box";
}

TEST_F(Window, AWinStartsTheNextLevelAndUnlocksIt) {
  Key(Qt::Key_F5);
  Key(Qt::Key_Right);
  EXPECT_EQ(Level(), 2);
  EXPECT_EQ(W->windowTitle(), "Tollywinder v1.3 - level 2");
  EXPECT_TRUE(Unlocked(2));
  EXPECT_TRUE(Item(2)->isChecked());
}

TEST_F(Window, ExitIsConfirmed) {
  Dialogs.Answers = {TModalResult::mrCancel};
  act_finish()->trigger();
  EXPECT_TRUE(W->isVisible());
  ASSERT_EQ(Dialogs.Log.size(), 1u);
  EXPECT_EQ(Dialogs.Log[0], std::string("confirm(yes/cancel) 0: ") + kExitQuestion);
  Dialogs.Answers = {TModalResult::mrYes};
  act_finish()->trigger();
  EXPECT_FALSE(W->isVisible());
  EXPECT_EQ(G().Keeper(), nullptr) << "closing frees the figures";
}

TEST_F(Window, TheFocusComesBackAfterARibbonClick) {
  Key(Qt::Key_F5);
  auto* help = Ribbon()->findChild<QToolButton*>("dxHelp");
  ASSERT_NE(help, nullptr);
  QTest::mouseClick(help, Qt::LeftButton);
  ASSERT_EQ(W->focusWidget(), help);
  EXPECT_TRUE(timer_form()->isActive());
  EXPECT_EQ(timer_form()->interval(), 1200);
  Key(Qt::Key_Up);
  EXPECT_EQ(G().MoveCount(), 0) << "the button holds the keys";
  ASSERT_TRUE(QTest::qWaitFor([&] { return W->focusWidget() == W.get(); }, 5000));
  EXPECT_FALSE(timer_form()->isActive());
  Key(Qt::Key_Up);
  EXPECT_EQ(G().MoveCount(), 1);
}

TEST_F(Window, NickAndEmailGoToTheSettingsOnEveryChange) {
  test::TempDir dir;
  TGlobals settings(dir.Dir(), TSystemClock::Instance(), TDateNames{});
  settings.Nick = "ann\xff";  // not valid in the user's encoding: shown replaced, kept as read
  settings.Email = "ann@example.invalid";
  TMainWindowServices s;
  s.Dialogs = &Dialogs;
  T_frm_main w(Folder.Dir(), nullptr, settings, s);
  QLineEdit* nick = test::Child<QLineEdit>(w, "cxNick");
  QLineEdit* email = test::Child<QLineEdit>(w, "cxEmail");
  EXPECT_EQ(nick->text(), QString::fromUtf8("ann\uFFFD"));
  EXPECT_EQ(settings.Nick, "ann\xff") << "showing the value does not store it back";
  EXPECT_EQ(email->text(), "ann@example.invalid");
  nick->clear();
  QTest::keyClicks(nick, "zed");
  EXPECT_EQ(settings.Nick, "zed");
  email->clear();
  QTest::keyClicks(email, "a b@c!.de");  // the blank and "!" can never match
  EXPECT_EQ(email->text(), "ab@c.de");
  EXPECT_EQ(settings.Email, "ab@c.de");
}

// --- The levels menu and its codes.

TEST_F(Window, ChoosingLevels) {
  const std::string code5 = TMainWindowProbe::Flow(*W).Progress().Code(5);
  const struct {
    const char* Name;
    int Item;
    std::vector<std::string> Typed;
    int LevelAfter;  // 0: no level started (still before F5 or unchanged)
    bool Asked;
  } steps[] = {
      {"the current level does nothing", 1, {}, 0, false},
      {"a wrong code", 5, {"WRONG"}, 0, true},
      {"the code in other case", 5, {"lower"}, 0, true},
      {"the code with a blank before", 5, {" " + code5}, 0, true},
      {"the code with a blank after", 5, {code5 + " "}, 0, true},
      {"cancelled", 5, {""}, 0, true},
      {"the right code before any F5 starts the level", 5, {code5}, 5, true},
      {"unlocked now: no question", 1, {}, 1, false},
      {"and back without a code", 5, {}, 5, false},
      {"level 1 is always open", 1, {}, 1, false},
  };
  int level = 1;
  for (auto step : steps) {
    for (auto& t : step.Typed) {
      if (t == "lower") {
        t = code5;
        for (auto& ch : t) ch = char(std::tolower(static_cast<unsigned char>(ch)));
      }
    }
    Dialogs.Log.clear();
    Dialogs.Inputs.assign(step.Typed.begin(), step.Typed.end());
    const bool lockedBefore = G().InputLocked();
    Item(step.Item)->trigger();
    EXPECT_EQ(!Dialogs.Log.empty(), step.Asked) << step.Name;
    if (step.Asked) {
      EXPECT_EQ(Dialogs.Log[0], "input: Changing Level / Enter level code");
    }
    if (step.LevelAfter) level = step.LevelAfter;
    EXPECT_EQ(Level(), level) << step.Name;
    EXPECT_TRUE(Item(level)->isChecked()) << step.Name << ": the mark is on the current level";
    if (step.LevelAfter) {
      EXPECT_FALSE(G().InputLocked()) << step.Name;
      EXPECT_EQ(W->windowTitle().toStdString(),
                "Tollywinder v1.3 - level " + std::to_string(level));
      EXPECT_EQ(dxStatusBar()->dxLevels()->text().toStdString(), "Level " + std::to_string(level));
    } else {
      EXPECT_EQ(G().InputLocked(), lockedBefore) << step.Name;
    }
  }
  EXPECT_TRUE(Unlocked(5));
  EXPECT_FALSE(Unlocked(6));
  EXPECT_TRUE(lblIntro()->isHidden());
}

// --- Recordings.

TEST_F(Window, SaveAndOpenRoundTripAndReplay) {
  Key(Qt::Key_F5);
  Key(Qt::Key_Up);
  Key(Qt::Key_Down);
  const std::string path = Folder.File("path.wvr");
  Dialogs.Files = {path};
  act_Save_File()->trigger();
  EXPECT_EQ(Dialogs.Log.back(), "save: Tollywinder Movements (*.wvr)|*.WVR .wvr");
  EXPECT_EQ(test::ReadText(path), std::string({char(U), char(D)}));

  // Start again and replay the saved moves: they happen, uncounted and unrecorded.
  Key(Qt::Key_F5);
  Dialogs.Files = {path};
  act_open()->trigger();
  EXPECT_EQ(Dialogs.Log.back(), "open: tollywinder movements (*.wvr)|*.WVR .wvr");
  EXPECT_TRUE(Timer_replay()->isActive());
  EXPECT_EQ(Timer_replay()->interval(), 500);
  const auto start = Player();
  Timer_replayTimer();
  EXPECT_EQ(Player(), std::make_pair(start.first, start.second - 1));
  EXPECT_FALSE(G().Replaying());
  Timer_replayTimer();
  Timer_replayTimer();
  EXPECT_FALSE(Timer_replay()->isActive()) << "no byte left";
  EXPECT_EQ(Player(), start);
  EXPECT_EQ(G().MoveCount(), 0);
  EXPECT_EQ(Moves(), "moves: 0");
  EXPECT_EQ(G().Recording()->Size(), 2u);
  // Afterwards the player's moves are appended to the opened bytes.
  Key(Qt::Key_Up);
  EXPECT_EQ(G().Recording()->Bytes(), (std::vector<std::uint8_t>{U, D, U}));
}

TEST_F(Window, AReplayedWinningPathEndsWonWithoutAWin) {
  Key(Qt::Key_F5);
  Dialogs.Files = {File("win.wvr", {R})};
  act_open()->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Timer_replay()->isActive(); }, 5000));
  EXPECT_EQ(G().Cell(4, 2), ccBoxOnTarget);
  EXPECT_EQ(Level(), 1) << "no completion";
  EXPECT_EQ(G().MoveCount(), 0);
}

TEST_F(Window, ReplayEdgeCases) {
  Key(Qt::Key_F5);
  // An empty file: the first tick stops the timer.
  Dialogs.Files = {File("empty.wvr", {})};
  act_open()->trigger();
  Timer_replayTimer();
  EXPECT_FALSE(Timer_replay()->isActive());

  // Bytes other than the five key codes are used up without effect.
  const auto start = Player();
  Dialogs.Files = {File("odd.wvr", {0, 1, 13, 65, 200, 255, U})};
  act_open()->trigger();
  for (int i = 0; i < 6; ++i) Timer_replayTimer();
  EXPECT_EQ(Player(), start);
  Timer_replayTimer();
  EXPECT_EQ(Player(), std::make_pair(start.first, start.second - 1));

  // A key typed between ticks is counted and written where the next byte would be read.
  Key(Qt::Key_F5);
  Dialogs.Files = {File("three.wvr", {U, D, U})};
  act_open()->trigger();
  Timer_replayTimer();  // U
  Key(Qt::Key_Down);    // the player's own move, over the recorded D
  EXPECT_EQ(G().MoveCount(), 1);
  EXPECT_EQ(G().Recording()->Bytes(), (std::vector<std::uint8_t>{U, D, U}));
  EXPECT_EQ(G().Recording()->Position(), 2u);
  Timer_replayTimer();  // U again
  EXPECT_EQ(Player(), std::make_pair(start.first, start.second - 1));
}

TEST_F(Window, AFailedOpenKeepsTheRecording) {
  Key(Qt::Key_F5);
  Key(Qt::Key_Up);
  const std::vector<std::uint8_t> before = G().Recording()->Bytes();
  Dialogs.Files = {Folder.File("missing.wvr")};
  act_open()->trigger();
  ASSERT_EQ(Handler.Messages.size(), 1u);
  EXPECT_EQ(Handler.Messages[0].rfind("13000|The recording could not be opened.", 0), 0u);
  EXPECT_EQ(G().Recording()->Bytes(), before);
  EXPECT_FALSE(Timer_replay()->isActive());

  // A file far larger than any recording is refused without being read.
  const std::string big = Folder.File("big.wvr");
  { std::ofstream(big, std::ios::binary); }
  std::filesystem::resize_file(big, kMaxRecordingBytes + 1);
  Dialogs.Files = {big};
  act_open()->trigger();
  ASSERT_EQ(Handler.Messages.size(), 2u);
  EXPECT_NE(Handler.Messages[1].find("is not a recording"), std::string::npos);
  EXPECT_EQ(G().Recording()->Bytes(), before);

  // A cancelled dialog changes nothing either.
  Dialogs.Files = {""};
  act_open()->trigger();
  EXPECT_EQ(G().Recording()->Bytes(), before);
}

TEST_F(Window, SavingBeforeAnyRecordingAndAFailedSave) {
  act_Save_File()->trigger();
  ASSERT_EQ(Dialogs.Log.size(), 1u);
  EXPECT_NE(Dialogs.Log[0].find("no moves to save yet"), std::string::npos);
  Key(Qt::Key_F5);
  Key(Qt::Key_Up);
  Dialogs.Files = {Folder.File("no-such-folder/x.wvr")};
  act_Save_File()->trigger();
  ASSERT_EQ(Handler.Messages.size(), 1u);
  EXPECT_EQ(Handler.Messages[0].rfind("13001|The recording could not be saved.", 0), 0u);
  // An existing file is replaced whole.
  const std::string path = File("old.wvr", {1, 2, 3, 4, 5, 6});
  Dialogs.Files = {path};
  act_Save_File()->trigger();
  EXPECT_EQ(test::ReadText(path), std::string(1, char(U)));
}

// --- The real Qt dialogs.

// Without a window manager nobody gives the keyboard back when a dialog ends: the window takes
// it, or its shortcuts (undo, hint, F5) stay dead while the arrows still work.
TEST_F(Window, TakesTheKeyboardBackWhenADialogEnds) {
  QtDialogs real(W.get());
  QWidget elsewhere;  // where the keyboard went when the dialog closed
  elsewhere.show();
  W->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(W.get()));
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QInputDialog*>(w)) box->accept();
    }
    elsewhere.activateWindow();
  });
  real.InputBox("Changing Level", "Enter level code", "");
  ASSERT_TRUE(test::WaitUntil([&] { return QApplication::activeWindow() == W.get(); }))
      << QApplication::activeWindow();
}

TEST_F(Window, TheRealInputBoxAndSaveDialog) {
  QtDialogs real(W.get());
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QInputDialog*>(w)) {
        EXPECT_EQ(box->windowTitle(), "Changing Level");
        EXPECT_EQ(box->labelText(), "Enter level code");
        box->setTextValue("CRATE");
        box->accept();
      }
    }
  });
  EXPECT_EQ(real.InputBox("Changing Level", "Enter level code", ""), "CRATE");

  // A plain message carries the game's name, with room for it beside the title bar's buttons.
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(w)) {
        EXPECT_EQ(box->windowTitle(), "Tollywinder");
        EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance("Tollywinder") + 120);
        box->accept();
      }
    }
  });
  real.ShowMessage("OK");

  const std::string target = Folder.File("typed");
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<QFileDialog*>(w)) {
        EXPECT_EQ(d->nameFilters().join(";"), "Tollywinder Movements (*.wvr *.WVR)");
        auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromStdString(target));
        QTest::keyClick(edit, Qt::Key_Return);
      }
    }
  });
  std::string chosen;
  ASSERT_TRUE(real.SaveFileDialog({"Tollywinder Movements (*.wvr)|*.WVR", "wvr"}, chosen));
  EXPECT_EQ(chosen, target + ".wvr") << "the default extension is added";
}

// --- The playfield's pixels after F5 with the real data.

QRgb Rgb(TColor c) {
  return qRgb(RedOf(c), GreenOf(c), BlueOf(c));
}

// The real textures on a small level with a box on the floor and one on its target; every
// figure must be drawn where the board says it stands, with its transparent colour clear.
TEST(Playfield, ShowsEachFigureWhereTheBoardHasItWithItsTransparentColours) {
  test::TempDir folder;
  test::CopyDataFolders(kBin, folder, {"texture", "sound", "music", "map"});
  folder.Write("map/01.map", "1111111\n1302051\n1000041\n1111111\n");
  FakeDialogs dialogs;
  TGlobals settings(folder.Dir());
  TMainWindowServices s;
  s.Dialogs = &dialogs;
  T_frm_main w(folder.Dir(), nullptr, settings, s);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  test::Child<QAction>(w, "act_Refresh")->trigger();
  TMainWindowProbe::KeyDown(w, D);  // the player moves: the board, not the start, says where it is
  const TBoard& board = TMainWindowProbe::Game(w).Board();
  ASSERT_EQ(board.Boxes().size(), 2u);
  EXPECT_TRUE(dialogs.Log.empty());
  const QImage shot = test::Child<PlayfieldWidget>(w, "Image")
                          ->grab()
                          .toImage()
                          .convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shot.size(), QSize(1024, 640));

  const TBitmap wall = LoadBitmapFromFile(kBin + "texture/wall.bmp");
  const TBitmap cross = LoadBitmapFromFile(kBin + "texture/cross.bmp");
  const TBitmap box = LoadBitmapFromFile(kBin + "texture/box.bmp");
  const TBitmap down_ = LoadBitmapFromFile(kBin + "texture/wvD.bmp");
  // What a cell must show: the figure's opaque pixels over the tile under it.
  auto expectCell = [&](TCellPos c, const TBitmap* under, const TBitmap* figure, TColor clear,
                        const char* what) {
    int seeThrough = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const TColor ground = under ? under->Pixel(x, y) : FloorColor;
        TColor want = ground;
        if (figure && figure->Pixel(x, y) != clear) want = figure->Pixel(x, y);
        seeThrough += figure && figure->Pixel(x, y) == clear && ground != FloorColor;
        if (shot.pixel(c.X * 32 + x, c.Y * 32 + y) != Rgb(want)) {
          ADD_FAILURE() << what << " on cell " << c.X << "," << c.Y << ": pixel " << x << "," << y;
          return -1;
        }
      }
    }
    return seeThrough;
  };
  expectCell({0, 0}, &wall, nullptr, 0, "wall");
  expectCell({5, 2}, &cross, nullptr, 0, "target");
  expectCell({4, 1}, nullptr, nullptr, 0, "floor");
  const TCellPos player = board.Player();
  EXPECT_EQ(player, (TCellPos{1, 2}));
  expectCell(player, nullptr, &down_, MaskMagenta, "player");
  for (const TCellPos& b : board.Boxes()) {
    const bool home = board.Cell(b.X, b.Y) == ccBoxOnTarget;
    const int shown = expectCell(b, home ? &cross : nullptr, &box, FloorColor, "box");
    if (home) {
      EXPECT_GT(shown, 0) << "the target must show through the box's clear pixels";
    }
  }
}

}  // namespace
