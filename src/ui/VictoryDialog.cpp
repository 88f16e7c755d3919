/*
 * Builds the dialog shown after a level is won: a caption strip, a gradient page with the award,
 * the result texts and the winner-action choice, and an O.K. button that runs the chosen action.
 * The caption and the page hold references to the dialog's FSkin pointer, so once CopyLook
 * repoints it they paint with the new skin. TakeColours then pushes the skin's text colours into
 * the labels. The Show methods fill in the result afterwards, and several of them edit lblResult's
 * text in turn. On O.K. the choice is stored as last_victory, and sharing or saving follows.
 */
#include "VictoryDialog.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "Application.h"
#include "CaptionDrag.h"
#include "Icons.h"
#include "SendPathDialog.h"
#include "progress/RecordingFile.h"
#include "sharing/PathProtocol.h"
#include "support/Errors.h"
#include "support/FileUtil.h"

namespace tw {

// Where the texts beside the award begin.
constexpr int kVictoryTextLeft = 132;

namespace {

QFont Font(const char* Family, int Pixels, bool Bold) {
  QFont f(Family);
  f.setPixelSize(Pixels);
  f.setBold(Bold);
  return f;
}

QLabel* NewLabel(QWidget* Parent, const char* Name, const QString& Text, const QFont& Font) {
  auto* l = new QLabel(Text, Parent);
  l->setObjectName(Name);
  l->setFont(Font);
  return l;
}

// Fills a widget top to bottom from one colour to another.
void FillGradient(QPainter& P, const QWidget& W, const QColor& Top, const QColor& Bottom) {
  QLinearGradient g(0, 0, 0, W.height());
  g.setColorAt(0, Top);
  g.setColorAt(1, Bottom);
  P.fillRect(W.rect(), g);
}

// The page under the caption strip: a soft gradient, as the ribbon's groups have.
class TVictoryPanel : public QWidget {
 public:
  // Holds a reference to the owner's skin pointer, not to the skin itself, so it always paints
  // with whatever skin the dialog currently points at.
  TVictoryPanel(QWidget* Parent, const TSkin*& Skin) : QWidget(Parent), FSkin(Skin) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    FillGradient(p, *this, FSkin->Colours().DialogTop, FSkin->Colours().DialogBottom);
  }

 private:
  const TSkin*& FSkin;
};

}  // namespace

// The ribbon-styled caption strip along the dialog's top. When it draws the window's caption
// (the dialog then has no system frame) it shows the title and a close button, and dragging it
// moves the dialog.
class TVictoryCaption : public QWidget {
 public:
  TVictoryCaption(QWidget* Parent, const TSkin*& Skin) : QWidget(Parent), FSkin(Skin) {
    setObjectName("Ribbon");
    FClose = new QToolButton(this);
    FClose->setObjectName("RibbonClose");
    FClose->setText("x");
    FClose->setToolTip("Close");
    FClose->setAutoRaise(true);
    FClose->setFocusPolicy(Qt::NoFocus);
    // The button sits 28 pixels in from the right edge and is 26 wide, which leaves a 2-pixel
    // margin.
    FClose->setGeometry(kVictoryWidth - 28, 1, 26, kVictoryCaptionHeight - 3);
    FClose->hide();
    connect(FClose, &QToolButton::clicked, this, [this] { window()->close(); });
  }
  QString ColorScheme = kDefaultSkin;
  bool NonClientDrawing() const { return FNonClientDrawing; }
  // Switches three things together: the close button, the frameless window flag, and the title
  // drawn in paintEvent.
  void SetNonClientDrawing(bool On) {
    FNonClientDrawing = On;
    FClose->setVisible(On);
    window()->setWindowFlag(Qt::FramelessWindowHint, On);
    update();
  }
  void TakeColours() {
    QPalette p = FClose->palette();
    p.setColor(QPalette::ButtonText, FSkin->Colours().CaptionText);
    FClose->setPalette(p);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const TSkinColours& c = FSkin->Colours();
    QPainter p(this);
    FillGradient(p, *this, c.CaptionTop, c.CaptionBottom);
    p.setPen(c.Line);
    p.drawLine(0, height() - 1, width(), height() - 1);
    // When the system frame is shown, it draws the title itself, so only the gradient and the
    // bottom line are painted here.
    if (!FNonClientDrawing) return;
    p.setPen(c.CaptionText);
    p.setFont(Font("Tahoma", 12, false));
    p.drawText(rect(), Qt::AlignCenter, window()->windowTitle());
  }
  void mousePressEvent(QMouseEvent* Event) override {
    // A drag starts only on a left press while the strip draws the caption. Moves and releases are
    // always passed on to TCaptionDrag.
    if (FNonClientDrawing && Event->button() == Qt::LeftButton) FDrag.Press(*this, *Event);
  }
  void mouseMoveEvent(QMouseEvent* Event) override { FDrag.Move(*this, *Event); }
  void mouseReleaseEvent(QMouseEvent*) override { FDrag.Release(); }

 private:
  const TSkin*& FSkin;
  QToolButton* FClose;
  bool FNonClientDrawing = false;
  TCaptionDrag FDrag;
};

T_frmVictory::T_frmVictory(QWidget* Owner, const TComponent* OwnerComponent,
                           const std::string& Caption, TSharedPath Path, TVictoryServices Services)
    : QDialog(Owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      TComponent("T_frmVictory", "_frmVictory", OwnerComponent),
      FPath(std::move(Path)),
      FServices(Services) {
  setObjectName("_frmVictory");
  setWindowTitle(QString::fromLocal8Bit(Caption));
  setFixedSize(kVictoryWidth, kVictoryHeight);
  setFont(Font("Tahoma", 11, false));

  // Both children get FSkin by reference. FSkin must already point at a skin here, because
  // TakeColours at the end of the constructor reads it.
  Ribbon = new TVictoryCaption(this, FSkin);
  Ribbon->setGeometry(0, 0, kVictoryWidth, kVictoryCaptionHeight);
  cxpanBase = new TVictoryPanel(this, FSkin);
  cxpanBase->setObjectName("cxpanBase");
  cxpanBase->setGeometry(0, kVictoryCaptionHeight, kVictoryWidth,
                         kVictoryHeight - kVictoryCaptionHeight);
  cxpanBase->setFocusPolicy(Qt::NoFocus);  // out of the tab order

  lblCon = NewLabel(cxpanBase, "lblCon", " CONGRATULATION!", Font("Courier New", 30, true));
  lblCon->setAlignment(Qt::AlignCenter);
  lblCon->setGeometry(0, 10, kVictoryWidth, 44);

  Image = new QLabel(cxpanBase);
  Image->setObjectName("Image");
  // A 96-pixel award icon centred in a 112-pixel box.
  Image->setPixmap(GameIcon(FServices.AppDir, "award", 96).pixmap(96, 96));
  Image->setAutoFillBackground(false);
  Image->setGeometry(3, 78, 112, 112);
  Image->setAlignment(Qt::AlignCenter);

  lblWon = NewLabel(cxpanBase, "lblWon", "YOU HAVE WON", Font("Tahoma", 22, true));
  lblWon->setGeometry(kVictoryTextLeft, 70, 290, 30);
  Label1 = NewLabel(cxpanBase, "Label1", "THIS LEVEL", Font("Tahoma", 22, true));
  Label1->setGeometry(kVictoryTextLeft, 100, 290, 30);
  lblResult = NewLabel(cxpanBase, "lblResult",
                       "level " + QString::fromLocal8Bit(FPath.LevelText()) + " in " +
                           QString::fromLocal8Bit(FPath.MovesText()) + " moves",
                       Font("Tahoma", 12, false));
  lblResult->setGeometry(kVictoryTextLeft, 134, 290, 18);
  lblpassword = NewLabel(cxpanBase, "lblpassword", "Password: ", Font("Tahoma", 13, true));
  lblpassword->setGeometry(kVictoryTextLeft, 164, 86, 24);
  // Holds placeholder text until ShowCode is called, and is selectable so the code can be copied.
  // It starts right after the 86-pixel "Password: " label.
  lblpass = NewLabel(cxpanBase, "lblpass", "xxxxxxxxxx", Font("Tahoma", 18, true));
  lblpass->setGeometry(kVictoryTextLeft + 86, 160, 200, 30);
  lblpass->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lblLast = NewLabel(cxpanBase, "lblLast", "That was the last level.", Font("Tahoma", 13, true));
  // Shares its place with the password pair. ShowLastLevel and ShowCollectionLevel hide that pair
  // and show this label instead.
  lblLast->setGeometry(kVictoryTextLeft, 164, 290, 24);
  lblLast->hide();
  lblBest = NewLabel(cxpanBase, "lblBest", "", Font("Tahoma", 11, false));
  // Starts on the right, beside "THIS LEVEL"; ShowNewBest moves it under the result.
  lblBest->setGeometry(kVictoryTextLeft + 180, 110, 110, 16);
  lblBest->hide();
  lblPage = NewLabel(cxpanBase, "lblPage", "", Font("Tahoma", 9, false));
  lblPage->setGeometry(kVictoryTextLeft, 186, 290, 14);
  lblPage->setTextInteractionFlags(Qt::TextBrowserInteraction);
  connect(lblPage, &QLabel::linkActivated, this,
          [this](const QString& Url) { FServices.Shell.OpenUrl(Url.toStdString()); });
  lblPage->hide();

  cxRG = new QGroupBox("Winner Action:", cxpanBase);
  cxRG->setObjectName("cxRG");
  cxRG->setAlignment(Qt::AlignHCenter);
  cxRG->setGeometry(12, 200, kVictoryWidth - 24, 96);
  auto* items = new QVBoxLayout(cxRG);
  items->setContentsMargins(16, 8, 16, 6);
  items->setSpacing(2);
  cxRGItems = new QButtonGroup(this);
  const char* captions[] = {"Share My Path with Others", "Save My Path On Disk", "No Action"};
  // Button ids 0, 1 and 2 follow the captions' order, and cxOKClick compares the checked id with
  // waShare and waSave.
  for (int i = 0; i < 3; ++i) {
    auto* item = new QRadioButton(captions[i], cxRG);
    items->addWidget(item);
    cxRGItems->addButton(item, i);
  }
  // A stored choice outside 0–2 finds no button, so no item is checked.
  if (QAbstractButton* chosen = cxRGItems->button(FServices.Settings.LastVictory)) {
    chosen->setChecked(true);
  }

  cxOK = new QPushButton("O.K.", cxpanBase);
  cxOK->setObjectName("cxOK");
  cxOK->setDefault(true);
  cxOK->setGeometry(kVictoryWidth - 12 - 88, 304, 88, 26);
  connect(cxOK, &QPushButton::clicked, this, [this] {
    RunGuarded(&FServices.ExceptionHandler, this, [this] { cxOKClick(); });
    accept();  // the button's modal result closes the dialog whatever the action did
  });
  // Starts with caption drawing on, so the dialog is frameless, with its own title and close
  // button, until CopyLook says otherwise.
  Ribbon->SetNonClientDrawing(true);
  TakeColours();
}

void T_frmVictory::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  if (QWidget* owner = parentWidget()) {
    // Centres the dialog over its owner, or otherwise on the screen's available area. With an
    // owner centred at (500, 400) and a dialog rect centred at (210, 170), the dialog moves to
    // (290, 230). This runs on every show.
    move(owner->geometry().center() - rect().center());
  } else if (QScreen* s = screen()) {
    move(s->availableGeometry().center() - rect().center());
  }
  FormShow();
}

void T_frmVictory::FormShow() {
  cxOK->setFocus();
}

void T_frmVictory::ShowCode(const std::string& Code) {
  lblpass->setText(QString::fromLocal8Bit(Code));
}

void T_frmVictory::ShowPushes(int Pushes) {
  // Appends to the current result, so each call adds another part. Only a count of 1 reads "push";
  // every other count, 0 included, reads "pushes".
  lblResult->setText(lblResult->text() + ", " + QString::number(Pushes) +
                     (Pushes == 1 ? " push" : " pushes"));
}

void T_frmVictory::ShowHints(int Hints) {
  // Zero or negative counts add nothing, unlike ShowPushes, which always appends.
  if (Hints <= 0) return;
  lblResult->setText(lblResult->text() + ", " + QString::number(Hints) +
                     (Hints == 1 ? " hint" : " hints"));
}

void T_frmVictory::ShowNewBest(const std::string& Text) {
  // What fell and from what takes a line of its own, under the result.
  lblBest->setGeometry(kVictoryTextLeft, 150, 290, 14);
  // Elided at the right to 290 pixels to fit one line; the full text stays in the tooltip.
  lblBest->setText(
      lblBest->fontMetrics().elidedText(QString::fromStdString(Text), Qt::ElideRight, 290));
  lblBest->setToolTip(QString::fromStdString(Text));
  lblBest->show();
}

void T_frmVictory::ShowBest(const std::string& MovesText) {
  // Keeps the label's current position: beside "THIS LEVEL" unless ShowNewBest has already moved
  // it.
  lblBest->setText("your best: " + QString::fromLocal8Bit(MovesText));
  lblBest->show();
}

void T_frmVictory::ShowLastLevel() {
  lblpassword->hide();
  lblpass->hide();
  lblLast->show();
}

void T_frmVictory::ShowCollectionLevel(int Number, const std::string& Title) {
  // The level as the player knows it: its number in the collection, and its title below.
  QString result = lblResult->text();
  const QString game = "level " + QString::fromLocal8Bit(FPath.LevelText());
  // Replaces only the leading "level <game level>" with the collection number, so parts already
  // appended by ShowPushes or ShowHints stay. For example, "level 12 in 340 moves, 95 pushes" with
  // number 3 becomes "level 3 in 340 moves, 95 pushes". Text that no longer starts that way is
  // left unchanged.
  if (result.startsWith(game)) result.replace(0, game.size(), "level " + QString::number(Number));
  lblResult->setText(result);
  lblpassword->hide();
  lblpass->hide();
  // The title takes the last-level label's place and is elided to that label's width.
  lblLast->setText(Label1->fontMetrics().elidedText(QString::fromStdString(Title), Qt::ElideRight,
                                                    lblLast->width()));
  lblLast->show();
}

void T_frmVictory::ShowLevelPage(const std::string& MapId) {
  // The URL is escaped once and used both as the link target and as the visible text, which is
  // elided in the middle to the label's width.
  const QString url = QString::fromStdString(MapPageUrl(ShareUrl(), MapId)).toHtmlEscaped();
  lblPage->setText("<a href=\"" + url + "\">" +
                   lblPage->fontMetrics().elidedText(url, Qt::ElideMiddle, lblPage->width()) +
                   "</a>");
  lblPage->setToolTip("The level's page at the service, to send a friend");
  lblPage->show();
}

void T_frmVictory::TakeColours() {
  const TSkinColours& c = FSkin->Colours();
  for (QLabel* l : {lblCon, lblpass, lblLast}) SetTextColour(*l, c.Heading);
  for (QLabel* l : {lblWon, Label1, lblResult, lblpassword, lblBest, lblPage}) {
    SetTextColour(*l, c.Text);
  }
  Ribbon->TakeColours();
  // Repaints the page so its gradient takes the current skin.
  cxpanBase->update();
}

void T_frmVictory::CopyLook(const TVictoryLook& Look) {
  Ribbon->SetNonClientDrawing(Look.NonClientDrawing);
  Ribbon->ColorScheme = QString::fromStdString(Look.ColorScheme);
  LAF = Look.ColorScheme;
  const TSkin* skin = TSkinLibrary::Instance().Find(QString::fromStdString(LAF));
  // An unknown scheme name falls back to the default skin, so FSkin is never left null here.
  FSkin = skin ? skin : &TSkinLibrary::Instance().Default();
  TakeColours();
  // An invalid colour leaves the award's background unfilled, as the constructor set it.
  if (Look.PictureBackground.isValid()) {
    QPalette p = Image->palette();
    p.setColor(QPalette::Window, Look.PictureBackground);
    Image->setPalette(p);
    Image->setAutoFillBackground(true);
  }
}

void T_frmVictory::cxOKClick() {
  // Returns -1 when no button is checked; that value is still stored, and neither action runs.
  const int chosen = cxRGItems->checkedId();
  // Stored before the action runs, so the choice is kept even when the action throws.
  FServices.Settings.Set("last_victory", std::to_string(chosen));
  if (chosen == waShare) {
    ShareMyPath();
  } else if (chosen == waSave) {
    SaveMyPath();
  }
}

void T_frmVictory::ShareMyPath() {
  std::unique_ptr<T_frmSendPath> sending;
  try {
    // If construction throws, sending is still null and the exception's own text is shown; if
    // ShowModal throws, the dialog's status message is shown instead. FShareOutcome changes only
    // when the dialog returns normally.
    sending = std::make_unique<T_frmSendPath>(this, this, kSendPathCaption, FPath,
                                              TSendPathContext{FServices.Http});
    sending->ShowModal(FServices.Modal);
    FShareOutcome = sending->Outcome();
  } catch (const std::exception& e) {
    // The player hears of a failed delivery only here; without a dialog, its own error.
    FServices.Dialogs.ShowMessage(sending ? sending->StatusMessage() : e.what());
  }
}

void T_frmVictory::SaveMyPath() {
  std::string file;
  // A non-empty FLevelText means the level itself is saved as text; otherwise the recording is
  // saved. Cancelling either save dialog writes nothing.
  if (!FLevelText.empty()) {
    if (!FServices.Dialogs.SaveFileDialog({kLevelSaveFilter, "txt"}, file)) return;
    WriteFileAtomically(file, FLevelText);
    return;
  }
  if (!FServices.Dialogs.SaveFileDialog({kWinnerSaveFilter, "wvr"}, file)) return;
  WriteRecordingFile(file, FPath.Recording);
}

}  // namespace tw
