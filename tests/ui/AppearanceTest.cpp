// The window's look through the real window: skins and their legibility, the ribbon's colour
// schemes, the ribbon-drawn frame, the folding ribbon on a small screen, and the help page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "Appearance.h"
#include "Icons.h"
#include "Skins.h"
#include "TestUtil.h"
#include "WindowFixture.h"

using namespace tw;

namespace {

// Pairs each skin button's object name with the scheme name a click on it selects. The button
// "dxXmas" selects "Xmas2008Blue". The Ribbon Form button is not in this table, so loops over it
// touch only the six skin buttons.
const char* const kSkinButtons[][2] = {{"dxBlue", "Blue"},     {"dxBlack", "Black"},
                                       {"dxSilver", "Silver"}, {"dxCaramel", "Caramel"},
                                       {"dxLilian", "Lilian"}, {"dxXmas", "Xmas2008Blue"}};

// The library must return exactly these eleven names in this order. For each skin, every listed
// text colour must reach a contrast ratio of at least 4.5 against each surface it is drawn on.
// Each skin must also have a PageControl/TabPane image and give null for an element name it lacks.
TEST(Skins, ElevenSkinsEachLegibleWithATabPane) {
  QStringList names;
  for (const TSkin& s : TSkinLibrary::Instance().Skins()) names << s.Name();
  EXPECT_EQ(names.join(','),
            "Black,Blue,Caramel,iMaginary,Lilian,MoneyTwins,Office2007Black,Office2007Blue,"
            "Office2007Silver,Silver,Xmas2008Blue");
  QStringList looks;
  for (const TSkin& s : TSkinLibrary::Instance().Skins()) {
    const TSkinColours& c = s.Colours();
    // Every text against every surface it is drawn on.
    const struct {
      const char* Where;
      QColor Text, Back;
    } pairs[] = {{"title/caption top", c.CaptionText, c.CaptionTop},
                 {"title/caption bottom", c.CaptionText, c.CaptionBottom},
                 {"arrow/tab row", c.CaptionText, c.TabRow},
                 {"tab", c.TabText, c.TabFace},
                 {"label/panel top", c.Text, c.PanelTop},
                 {"label/panel bottom", c.Text, c.PanelBottom},
                 {"label/group top", c.Text, c.GroupTop},
                 {"label/group bottom", c.Text, c.GroupBottom},
                 {"group caption/band top", c.Text, c.GroupBandTop},
                 {"group caption/band bottom", c.Text, c.GroupBandBottom},
                 {"status/top", c.Text, c.StatusTop},
                 {"status/bottom", c.Text, c.StatusBottom},
                 {"link/status top", c.Link, c.StatusTop},
                 {"link/status bottom", c.Link, c.StatusBottom},
                 {"edit", c.BaseText, c.Base},
                 {"button", c.ButtonText, c.Button},
                 {"selection", c.HighlightText, c.Highlight},
                 {"dialog/top", c.Text, c.DialogTop},
                 {"dialog/bottom", c.Text, c.DialogBottom},
                 {"heading/top", c.Heading, c.DialogTop},
                 {"heading/bottom", c.Heading, c.DialogBottom}};
    // The failure message names the skin, the place, and both colours in hex, so a failing pair
    // can be found without rerunning.
    for (const auto& p : pairs) {
      EXPECT_GE(ContrastRatio(p.Text, p.Back), 4.5)
          << s.Name().toStdString() << " " << p.Where << " " << p.Text.name().toStdString()
          << " on " << p.Back.name().toStdString();
    }
    const QImage* pane = s.Element("PageControl", "TabPane");
    ASSERT_NE(pane, nullptr) << s.Name().toStdString();
    // Eleven pixels both ways keeps the read at (10, 10) in the victory-dialog test inside the
    // image.
    EXPECT_GE(std::min(pane->width(), pane->height()), 11);
    EXPECT_EQ(s.Element("PageControl", "NoSuchElement"), nullptr);
    // Each skin is keyed by its CaptionBottom and PanelBottom colour names joined. Two skins that
    // differ only in other colours would collapse to one key once duplicates are removed, and the
    // count would fall below 11.
    looks << c.CaptionBottom.name() + c.PanelBottom.name();
  }
  looks.removeDuplicates();
  EXPECT_EQ(looks.size(), 11) << "no two skins look alike";
}

// The ribbon starts on kDefaultSkin and accepts a scheme name only after AddColorScheme has given
// it that skin. Names it does not have, including a wrong-case "caramel" and the empty string,
// change neither its scheme name nor a single pixel.
TEST(Skins, TheRibbonKeepsItsDesignSchemeAndIgnoresUnknownNames) {
  QWidget window;
  TRibbon ribbon(&window);
  EXPECT_EQ(ribbon.ColorScheme(), kDefaultSkin);
  ribbon.SetColorScheme("Caramel");
  EXPECT_EQ(ribbon.ColorScheme(), kDefaultSkin) << "not a scheme of the ribbon yet";
  const TSkin other(kDefaultSkin, TSkinColours{});
  // This skin has empty colours. If it replaced the ribbon's own default, the address check after
  // switching back to kDefaultSkin would fail.
  ribbon.AddColorScheme(other);  // a name the ribbon has: its own scheme stays
  for (const TSkin& s : TSkinLibrary::Instance().Skins()) ribbon.AddColorScheme(s);
  ribbon.SetColorScheme("Black");
  // Comparing addresses checks that the ribbon uses the library's own colour object for the
  // scheme.
  EXPECT_EQ(&ribbon.Colours(), &TSkinLibrary::Instance().Find("Black")->Colours());
  ribbon.SetColorScheme(kDefaultSkin);
  EXPECT_EQ(&ribbon.Colours(), &TSkinLibrary::Instance().Default().Colours());
  ribbon.SetColorScheme("Caramel");
  EXPECT_EQ(ribbon.ColorScheme(), "Caramel");
  // Grabbed before the unknown names are tried, so the later image comparison catches any repaint
  // with other colours.
  const QImage before = ribbon.grab().toImage();
  for (const char* unknown : {"Green", "caramel", ""}) {
    ribbon.SetColorScheme(unknown);
    EXPECT_EQ(ribbon.ColorScheme(), "Caramel") << unknown;
  }
  EXPECT_EQ(ribbon.grab().toImage(), before) << "nothing visible changes";
}

// Worked numbers for each case. Centred: x = (1920 − 1024) / 2 = 448 and y = (1040 − 815) / 2 =
// 112, rounded down. Too tall: x = (1366 − 1024) / 2 = 171 and y = 0, the top. Offset area: x = 64
// + (1302 − 1024) / 2 = 203 and y = 28 + 11 = 39. Larger than the area: its top-left corner.
TEST(Skins, AWindowGoesInsideTheAvailableArea) {
  const struct {
    QRect Area;
    QSize Size;
    QPoint At;
  } cases[] = {
      {{0, 0, 1920, 1040}, {1024, 815}, {448, 112}},  // centred
      {{0, 0, 1366, 740}, {1024, 815}, {171, 0}},     // too tall: its caption stays on screen
      {{64, 28, 1302, 740}, {1024, 717}, {203, 39}},  // a panel on the left and on top
      {{0, 0, 800, 600}, {1024, 815}, {0, 0}},        // larger than the screen both ways
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindowPlace(c.Area, c.Size), c.At) << c.Area.width() << "x" << c.Area.height();
  }
}

class Appearance : public test::WindowFixture {
 protected:
  // Searches the whole window by object name, so it returns null if a button is renamed.
  QToolButton* Button(const char* Name) { return W->findChild<QToolButton*>(Name); }
  QString Scheme() { return Ribbon()->ColorScheme(); }
};

// Each entry of seen is name:text:tooltip, with the '&' of the mnemonic kept, and a star when the
// button is checked. At start only Blue is checked, and Ribbon Form comes last.
TEST_F(Appearance, TheSkinButtonsAreOneGroupAfterWhichComesTheRibbonForm) {
  QStringList seen;
  for (QToolButton* b : W->findChild<QWidget*>("MainManagerBar4")->findChildren<QToolButton*>()) {
    seen << b->objectName() + ":" + b->text() + ":" + b->toolTip() + (b->isChecked() ? "*" : "");
    EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
  }
  EXPECT_EQ(seen.join(' '),
            "dxBlue:&Blue:Blue* dxBlack:Bl&ack:Black dxSilver:&Silver:Silver "
            "dxCaramel:&Caramel:Caramel dxLilian:&Lilian:Lilian dxXmas:&Xmas:Xmas "
            "dxRibon:&Ribbon Form:Ribbon Form");
  for (const auto& [name, scheme] : kSkinButtons) {
    QTest::mouseClick(Button(name), Qt::LeftButton);
    EXPECT_EQ(Scheme(), scheme);
    EXPECT_EQ(Settings->SkinName, scheme);
    EXPECT_TRUE(Button(name)->isChecked());
    // Rechecked after every click, so switching skins must neither add nor remove buttons in the
    // bar.
    EXPECT_EQ(W->findChild<QWidget*>("MainManagerBar4")->findChildren<QToolButton*>().size(), 7);
    int pressed = 0;
    // Adds up the checked states of the six skin buttons only. Exactly one checked means they act
    // as an exclusive group.
    for (const auto& [other, unused] : kSkinButtons) pressed += Button(other)->isChecked();
    EXPECT_EQ(pressed, 1) << "pressing one releases the others";
    // The controls and the status bar take the skin too.
    QCoreApplication::processEvents();  // a new palette reaches the widgets through the loop
    const TSkinColours& c = TSkinLibrary::Instance().Find(scheme)->Colours();
    EXPECT_EQ(cxNick()->palette().color(QPalette::Base), c.Base);
    // Samples the status bar's last pixel row at x = 500. It allows a summed RGB difference of up
    // to 12 against StatusBottom rather than requiring an exact match.
    const QColor status = dxStatusBar()->grab().toImage().pixelColor(500, kStatusBarHeight - 1);
    EXPECT_LE(std::abs(status.red() - c.StatusBottom.red()) +
                  std::abs(status.green() - c.StatusBottom.green()) +
                  std::abs(status.blue() - c.StatusBottom.blue()),
              12)
        << scheme;
    EXPECT_EQ(dxQuentavox()->palette().color(QPalette::ButtonText), c.Link);
  }
}

// After a restart the remembered Xmas scheme is applied, yet the Blue button is the checked one
// and Xmas is not.
TEST_F(Appearance, XmasIsRestoredAfterARestartWhileBlueStaysPressed) {
  QTest::mouseClick(Button("dxXmas"), Qt::LeftButton);
  Close();
  EXPECT_NE(test::ReadText(Folder.File("app.ini")).find("SkinName=Xmas2008Blue"),
            std::string::npos);
  Open();
  EXPECT_EQ(Scheme(), "Xmas2008Blue");
  EXPECT_TRUE(Button("dxBlue")->isChecked());
  EXPECT_FALSE(Button("dxXmas")->isChecked());
}

// SkinName is set before Close, then the settings are rebuilt from the folder and "Green" is set
// again. The window then opens on Blue and leaves the unknown name in Settings as it was.
TEST_F(Appearance, AnUnknownRememberedNameChangesNothingAndIsKept) {
  Settings->SkinName = "Green";
  Close();
  Settings = std::make_unique<TGlobals>(Folder.Dir());
  Settings->SkinName = "Green";  // as a settings file of another version could leave it
  Open();
  EXPECT_EQ(Scheme(), "Blue");
  EXPECT_EQ(Settings->SkinName, "Green");
}

// The window starts frameless, with the ribbon's own close button shown. A checked Ribbon Form
// button means the system frame: the window stays visible and the ribbon's close button is hidden.
TEST_F(Appearance, TheRibbonFormButtonSwitchesTheFrameAndIsNotRemembered) {
  auto frameless = [&] { return bool(W->windowFlags() & Qt::FramelessWindowHint); };
  EXPECT_TRUE(frameless());
  EXPECT_TRUE(Ribbon()->SupportNonClientDrawing());
  EXPECT_TRUE(Ribbon()->findChild<QToolButton*>("RibbonClose")->isVisibleTo(W.get()));
  QTest::mouseClick(Button("dxRibon"), Qt::LeftButton);
  EXPECT_FALSE(frameless());
  EXPECT_TRUE(Button("dxRibon")->isChecked());
  EXPECT_TRUE(W->isVisible()) << "the window comes back with the system's frame";
  EXPECT_FALSE(Ribbon()->findChild<QToolButton*>("RibbonClose")->isVisibleTo(W.get()));
  QTest::mouseClick(Button("dxRibon"), Qt::LeftButton);
  EXPECT_TRUE(frameless());
  EXPECT_FALSE(Button("dxRibon")->isChecked());
  // This third click leaves the system frame on at Close. The frameless window after Open
  // therefore shows the choice is not stored.
  QTest::mouseClick(Button("dxRibon"), Qt::LeftButton);
  Close();
  Open();
  EXPECT_TRUE(frameless()) << "every start has the ribbon-drawn frame";
}

// For every skin, the window's tab colour must equal pixel (10, 10) of that skin's TabPane image.
TEST_F(Appearance, TheVictoryDialogTakesTheSchemeTheFrameAndTheTabColour) {
  for (const auto& [name, scheme] : kSkinButtons) {
    QTest::mouseClick(Button(name), Qt::LeftButton);
    const QImage* pane = TSkinLibrary::Instance().Find(scheme)->Element("PageControl", "TabPane");
    EXPECT_EQ(TMainWindowProbe::SkinTabColor(*W), pane->pixelColor(10, 10)) << scheme;
  }
  QTest::mouseClick(Button("dxCaramel"), Qt::LeftButton);
  QTest::mouseClick(Button("dxRibon"), Qt::LeftButton);
  std::string seen;
  // Replaces any queued answers with one that only records and clicks nothing. It notes the
  // dialog's LAF, the Window colour of its Image palette, and whether it is framed.
  Modal.Answers = {[&](QDialog& D) {
    auto& v = static_cast<T_frmVictory&>(D);
    seen = v.LAF + " " + v.Image->palette().color(QPalette::Window).name().toStdString() +
           ((v.windowFlags() & Qt::FramelessWindowHint) ? " frameless" : " framed");
  }};
  W->setFocus();
  // F5 restarts the level and Right then wins it, which opens the victory dialog through Modal. It
  // should come up Caramel and framed, because the Ribbon Form button was pressed.
  Key(Qt::Key_F5);
  Key(Qt::Key_Right);
  EXPECT_EQ(seen, "Caramel " + TMainWindowProbe::SkinTabColor(*W).name().toStdString() + " framed");
}

// The Help button and the status-bar link both hand the same file URL of help/index.html to Shell.
// When Shell refuses, with Accept set to false, no dialog is logged.
TEST_F(Appearance, HelpAndTheLinkOpenTheHelpPage) {
  QTest::mouseClick(Button("dxHelp"), Qt::LeftButton);
  QTest::mouseClick(dxQuentavox(), Qt::LeftButton);
  const std::string page =
      QUrl::fromLocalFile(QString::fromStdString(Folder.File("help/index.html")))
          .toString()
          .toStdString();
  EXPECT_EQ(Shell.Opened, (std::vector<std::string>{page, page}));
  EXPECT_EQ(dxQuentavox()->text(), kHelpLinkCaption);
  EXPECT_EQ(dxQuentavox()->width(), 240);
  EXPECT_TRUE(dxQuentavox()->font().underline());
  Shell.Accept = false;  // no browser: nothing is said
  QTest::mouseClick(Button("dxHelp"), Qt::LeftButton);
  EXPECT_TRUE(Dialogs.Log.empty());
}

// Contexts 11000 and 12000 share one section, and 13000 and 13001 share another. Context 0 and an
// unknown context give no fragment. Every URL must still point to an existing file.
TEST(HelpPage, EachHelpContextHasItsSectionOnTheShippedPage) {
  const std::string bin = std::string(TW_BIN_DIR);
  QFile file(QString::fromStdString(bin + "/help/index.html"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(file.readAll());
  const struct {
    int Context;
    const char* Section;
  } cases[] = {{11000, "sharing-troubleshooting"},
               {12000, "sharing-troubleshooting"},
               {13000, "recordings"},
               {13001, "recordings"},
               {0, ""},
               {4711, ""}};
  for (const auto& c : cases) {
    const QUrl url = HelpPageUrl(bin, c.Context);
    EXPECT_EQ(url.fragment(), c.Section) << c.Context;
    EXPECT_TRUE(QFile::exists(url.toLocalFile()));
    // An empty Section has a zero first character, so the id check is skipped for contexts without
    // a section.
    if (*c.Section) {
      EXPECT_TRUE(html.contains(QString("id=\"%1\"").arg(c.Section)));
    }
  }
  // Every picture the page shows is shipped beside it.
  const QRegularExpression src("src=\"([^\"]+)\"");
  int pictures = 0;
  // The ++pictures in the loop header counts one picture per src match after its existence check.
  for (auto m = src.globalMatch(html); m.hasNext(); ++pictures) {
    const QString path = QString::fromStdString(bin + "/help/") + m.next().captured(1);
    EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
  }
  // More than three pictures guards against the pattern silently matching nothing.
  EXPECT_GT(pictures, 3);
}

// The singleShot(0) timer is queued before MessageDlg and runs inside its modal loop. That is why
// activeModalWidget finds the box.
TEST(HelpPage, TheHelpButtonOfAWarningOpensItsTopicAndKeepsTheMessage) {
  QtDialogs dialogs;
  std::vector<int> asked;
  dialogs.SetHelp([&](int Context) { asked.push_back(Context); });
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->iconPixmap().isNull()) << "a warning shows its icon";
    // Help must call the SetHelp callback with the message's context, 11000, and leave the box
    // open. Ok then ends the call with mrOk.
    box->button(QMessageBox::Help)->click();
    EXPECT_TRUE(box->isVisible()) << "help leaves the message open";
    box->button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(dialogs.MessageDlg("Failed", TMsgDlgType::mtWarning, mbOK | mbHelp, 11000),
            TModalResult::mrOk);
  EXPECT_EQ(asked, std::vector<int>{11000});
}

// The input box must have no minimise or maximise buttons. It must be at least 120 pixels wider
// than its caption text, and accepting it returns the typed text.
TEST(HelpPage, TheLevelCodeBoxIsAPlainDialogWideEnoughForItsTexts) {
  QtDialogs dialogs;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    const Qt::WindowFlags f = box->windowFlags();
    EXPECT_FALSE(f & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance("Changing Level") + 120);
    box->setTextValue("CODE");
    box->accept();
  });
  EXPECT_EQ(dialogs.InputBox("Changing Level", "Enter level code", ""), "CODE");
}

class SmallScreen : public test::WindowFixture {
 protected:
  // Screen.Area is set before the base SetUp, so the window is placed and its ribbon folded for
  // this area when it opens.
  void SetUp() override {
    Screen.Area = QRect(0, 0, 1366, 740);  // a laptop, under a panel of 28 pixels
    WindowFixture::SetUp();
  }
};

// Folded, the ribbon is 49 pixels high and the board starts at (1, 49), just inside the one-pixel
// frame. The status bar ends at the window's bottom edge.
TEST_F(SmallScreen, TheRibbonStartsFoldedAndTheWindowFitsTheScreen) {
  EXPECT_TRUE(Ribbon()->Minimized());
  EXPECT_EQ(Ribbon()->height(), 49);
  EXPECT_EQ(Image()->pos(), QPoint(1, 49));
  EXPECT_EQ(dxStatusBar()->geometry().bottom() + 1, W->height());
  EXPECT_TRUE(Screen.Area.contains(W->geometry())) << "caption and status bar on the screen";
}

TEST_F(SmallScreen, FoldingMovesTheBoardWithItsFiguresAndTheTabShowsTheGroups) {
  Ribbon()->SetMinimized(false);
  Key(Qt::Key_F5);
  const QImage board = Image()->grab().toImage();
  QTest::keyClick(W.get(), Qt::Key_F1, Qt::ControlModifier);
  ASSERT_TRUE(Ribbon()->Minimized());
  // 49 for the folded ribbon, plus 640 for the board, plus 28 below it.
  EXPECT_EQ(W->height(), 49 + 640 + 28);
  // The whole board: the window's one-pixel frame lies round it.
  EXPECT_EQ(W->grab().toImage().copy(1, 49, 1024, 640).convertToFormat(board.format()), board)
      << "the board and its figures drawn where the playfield now stands";
  Key(Qt::Key_Up);
  EXPECT_EQ(G().MoveCount(), 1) << "the keys still play";

  // A click on the folded tab shows the groups over the board, which stays where it is.
  QWidget* tab = Ribbon()->findChild<QWidget*>("RibbonTab1");
  // A single click shows the groups at 147 pixels over the board, without moving the board. A
  // click on the board folds them again.
  QTest::mouseClick(tab, Qt::LeftButton);
  EXPECT_EQ(Ribbon()->height(), 147);
  EXPECT_TRUE(W->findChild<QWidget*>("SoundBar")->isVisible());
  EXPECT_EQ(Image()->pos(), QPoint(1, 49));
  QTest::mouseClick(Image(), Qt::LeftButton);
  EXPECT_EQ(Ribbon()->height(), 49) << "a click elsewhere folds them again";

  // Unfolding for good would push the status bar off this screen: the board stays put.
  QTest::mouseDClick(tab, Qt::LeftButton);
  EXPECT_TRUE(Ribbon()->Minimized());
  EXPECT_EQ(Image()->pos(), QPoint(1, 49));
  QTest::mouseClick(Ribbon()->findChild<QToolButton*>("RibbonFold"), Qt::LeftButton);
  EXPECT_TRUE(Ribbon()->Minimized());
  EXPECT_EQ(W->height(), 49 + 640 + 28);
}

// On a screen too low for the unfolded window, Ctrl+F1 shows the groups over the board, and
// Esc folds them before it would minimise anything.
TEST_F(SmallScreen, UnfoldingKeepsTheWindowOnTheScreenAndEscClosesWhatIsOnTopFirst) {
  // With the ribbon folded, Ctrl+F1 floats the groups over the board instead of growing the
  // window.
  const QRect before = W->geometry();
  QTest::keyClick(W.get(), Qt::Key_F1, Qt::ControlModifier);
  EXPECT_TRUE(Ribbon()->Minimized());
  EXPECT_TRUE(Ribbon()->GroupsFloating());
  EXPECT_EQ(Ribbon()->height(), 147) << "the groups shown";
  EXPECT_EQ(W->geometry(), before) << "over the board: the window did not grow";
  EXPECT_TRUE(Screen.Area.contains(W->geometry()));

  // Each trigger closes the topmost thing first: the floating groups, then the open combo list.
  // Only when nothing is open does it minimise the window.
  act_minimize()->trigger();  // Esc
  EXPECT_FALSE(Ribbon()->GroupsFloating());
  EXPECT_FALSE(W->isMinimized());

  cb_Sound()->showPopup();
  ASSERT_NE(QApplication::activePopupWidget(), nullptr);
  act_minimize()->trigger();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the list closed";
  EXPECT_FALSE(W->isMinimized());
  act_minimize()->trigger();
  EXPECT_TRUE(W->isMinimized()) << "nothing open: now it minimises";
}

}  // namespace

// A 20 × 12 ARGB picture saved by Qt must read back pixel for pixel. A truncated file, text, a
// picture one pixel wider than kMaxIconSide, and a missing file must each give a null image.
TEST(Icons, APngReadsBackAsQtWroteItAndABadOneGivesTheDrawing) {
  test::TempDir dir;
  // A picture with every kind of pixel: opaque, half and fully transparent, as Qt saves it.
  QImage picture(20, 12, QImage::Format_ARGB32);
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      // x ≤ 19 and y ≤ 11 keep every channel in range: red ≤ 228, green ≤ 220, blue ≥ 27. The
      // alpha cycles through 0, 127 and 254.
      picture.setPixel(x, y, qRgba(x * 12, y * 20, 255 - x * 12, (x % 3) * 127));
    }
  }
  const std::string good = dir.File("good.png");
  ASSERT_TRUE(picture.save(QString::fromStdString(good), "PNG"));
  const QImage read = ReadPngFile(good);
  ASSERT_EQ(read.size(), picture.size());
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) ASSERT_EQ(read.pixel(x, y), picture.pixel(x, y));
  }

  QFile file(QString::fromStdString(good));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // Only the first half of a valid PNG is written, so the header is intact but the data ends
  // early.
  dir.Write("truncated.png", bytes.left(bytes.size() / 2).toStdString());
  dir.Write("text.png", "not a picture");
  ASSERT_TRUE(QImage(int(kMaxIconSide) + 1, 1, QImage::Format_ARGB32)
                  .save(QString::fromStdString(dir.File("wide.png")), "PNG"));
  for (const char* bad : {"truncated.png", "text.png", "wide.png", "missing.png"}) {
    EXPECT_TRUE(ReadPngFile(dir.File(bad)).isNull()) << bad;
  }
  // A damaged icon file: the game draws the icon instead.
  dir.Write("icons/open.png", "not a picture");
  // GameIcon reads icons/open.png from the folder it is given. Because that file is unreadable,
  // the 32-pixel icon must match DrawGameIcon once both are converted to ARGB32.
  const QImage shown = GameIcon(dir.Dir(), "open").pixmap(32, 32).toImage();
  EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32),
            DrawGameIcon("open", 32).convertToFormat(QImage::Format_ARGB32));
}
