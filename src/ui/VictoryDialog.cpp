#include "VictoryDialog.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "Application.h"
#include "Errors.h"
#include "Icons.h"
#include "Recording.h"
#include "SendPathDialog.h"

namespace tw {

// The colours of the dialog, in one place: the blue scheme of the main window's ribbon.
struct TVictoryColours {
  QColor CaptionTop{227, 239, 255};
  QColor CaptionBottom{175, 210, 255};
  QColor CaptionText{21, 66, 139};
  QColor Line{141, 178, 227};
  QColor PanelTop{255, 255, 255};
  QColor PanelBottom{214, 229, 248};
  QColor Heading{0, 0, 128};  // navy
  QColor Text{32, 32, 32};
};

namespace {

const TVictoryColours kColours;

QFont Font(const char* Family, int Pixels, bool Bold) {
  QFont f(Family);
  f.setPixelSize(Pixels);
  f.setBold(Bold);
  return f;
}

QLabel* NewLabel(QWidget* Parent, const char* Name, const QString& Text, const QFont& Font,
                 const QColor& Colour) {
  auto* l = new QLabel(Text, Parent);
  l->setObjectName(Name);
  l->setFont(Font);
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, Colour);
  l->setPalette(p);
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
  explicit TVictoryPanel(QWidget* Parent) : QWidget(Parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    FillGradient(p, *this, kColours.PanelTop, kColours.PanelBottom);
  }
};

}  // namespace

// The ribbon-styled caption strip along the dialog's top.
class TVictoryCaption : public QWidget {
 public:
  explicit TVictoryCaption(QWidget* Parent) : QWidget(Parent) { setObjectName("Ribbon"); }
  QString ColorScheme = "Blue";
  bool NonClientDrawing = true;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    FillGradient(p, *this, kColours.CaptionTop, kColours.CaptionBottom);
    p.setPen(kColours.Line);
    p.drawLine(0, height() - 1, width(), height() - 1);
    p.setPen(kColours.CaptionText);
    p.setFont(Font("Tahoma", 12, false));
    p.drawText(rect(), Qt::AlignCenter, window()->windowTitle());
  }
};

T_frmVictory::T_frmVictory(QWidget* Owner, const TComponent* OwnerComponent,
                           const std::string& Caption, const std::string& LevelText,
                           const std::string& MovesText, const std::string& Nick,
                           const std::string& Email, const TMemoryStream& Recording,
                           TVictoryServices Services)
    : QDialog(Owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      TComponent("T_frmVictory", "_frmVictory", OwnerComponent),
      FRecording(Recording),
      FLevelText(LevelText),
      FMovesText(MovesText),
      FNick(Nick),
      FEmail(Email),
      FServices(Services) {
  setObjectName("_frmVictory");
  setWindowTitle(QString::fromLocal8Bit(Caption));
  setFixedSize(kVictoryWidth, kVictoryHeight);
  setFont(Font("Tahoma", 11, false));

  Ribbon = new TVictoryCaption(this);
  Ribbon->setGeometry(0, 0, kVictoryWidth, kVictoryCaptionHeight);
  cxpanBase = new TVictoryPanel(this);
  cxpanBase->setObjectName("cxpanBase");
  cxpanBase->setGeometry(0, kVictoryCaptionHeight, kVictoryWidth,
                         kVictoryHeight - kVictoryCaptionHeight);
  cxpanBase->setFocusPolicy(Qt::NoFocus);  // out of the tab order

  lblCon = NewLabel(cxpanBase, "lblCon", " CONGRATULATION!", Font("Courier New", 30, true),
                    kColours.Heading);
  lblCon->setAlignment(Qt::AlignCenter);
  lblCon->setGeometry(0, 10, kVictoryWidth, 44);

  Image = new QLabel(cxpanBase);
  Image->setObjectName("Image");
  Image->setPixmap(GameIcon(FServices.AppDir, "award", 96).pixmap(96, 96));
  Image->setAutoFillBackground(false);
  Image->setGeometry(3, 78, 112, 112);
  Image->setAlignment(Qt::AlignCenter);

  constexpr int kTextLeft = 132;
  lblWon = NewLabel(cxpanBase, "lblWon", "YOU HAVE WON", Font("Tahoma", 22, true), kColours.Text);
  lblWon->setGeometry(kTextLeft, 70, 290, 30);
  Label1 = NewLabel(cxpanBase, "Label1", "THIS LEVEL", Font("Tahoma", 22, true), kColours.Text);
  Label1->setGeometry(kTextLeft, 100, 290, 30);
  lblResult = NewLabel(cxpanBase, "lblResult",
                       "level " + QString::fromLocal8Bit(LevelText) + " in " +
                           QString::fromLocal8Bit(MovesText) + " moves",
                       Font("Tahoma", 12, false), kColours.Text);
  lblResult->setGeometry(kTextLeft, 134, 290, 18);
  lblpassword =
      NewLabel(cxpanBase, "lblpassword", "Password: ", Font("Tahoma", 13, true), kColours.Text);
  lblpassword->setGeometry(kTextLeft, 164, 86, 24);
  lblpass =
      NewLabel(cxpanBase, "lblpass", "xxxxxxxxxx", Font("Tahoma", 18, true), kColours.Heading);
  lblpass->setGeometry(kTextLeft + 86, 160, 200, 30);
  lblpass->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lblLast = NewLabel(cxpanBase, "lblLast", "That was the last level.", Font("Tahoma", 13, true),
                     kColours.Heading);
  lblLast->setGeometry(kTextLeft, 164, 290, 24);
  lblLast->hide();

  cxRG = new QGroupBox("Winner Action:", cxpanBase);
  cxRG->setObjectName("cxRG");
  cxRG->setAlignment(Qt::AlignHCenter);
  cxRG->setGeometry(12, 200, kVictoryWidth - 24, 96);
  auto* items = new QVBoxLayout(cxRG);
  items->setContentsMargins(16, 8, 16, 6);
  items->setSpacing(2);
  cxRGItems = new QButtonGroup(this);
  const char* captions[] = {"Share My Path with Others", "Save My Path On Disk", "No Action"};
  for (int i = 0; i < 3; ++i) {
    auto* item = new QRadioButton(captions[i], cxRG);
    items->addWidget(item);
    cxRGItems->addButton(item, i);
  }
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
}

void T_frmVictory::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  if (QWidget* owner = parentWidget()) {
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

void T_frmVictory::ShowLastLevel() {
  lblpassword->hide();
  lblpass->hide();
  lblLast->show();
}

void T_frmVictory::CopyLook(const TVictoryLook& Look) {
  Ribbon->NonClientDrawing = Look.NonClientDrawing;
  Ribbon->ColorScheme = QString::fromStdString(Look.ColorScheme);
  LAF = Look.ColorScheme;
  if (Look.PictureBackground.isValid()) {
    QPalette p = Image->palette();
    p.setColor(QPalette::Window, Look.PictureBackground);
    Image->setPalette(p);
    Image->setAutoFillBackground(true);
  }
}

void T_frmVictory::cxOKClick() {
  const int chosen = cxRGItems->checkedId();
  FServices.Settings.LastVictory = chosen;
  if (chosen == waShare) {
    ShareMyPath();
  } else if (chosen == waSave) {
    SaveMyPath();
  }
}

void T_frmVictory::ShareMyPath() {
  std::unique_ptr<T_frmSendPath> sending;
  try {
    sending =
        std::make_unique<T_frmSendPath>(this, this, kSendPathCaption, FLevelText, FMovesText, FNick,
                                        FEmail, FRecording, TSendPathContext{FServices.Http});
    sending->ShowModal(FServices.Modal);
  } catch (const std::exception& e) {
    // The player hears of a failed delivery only here; without a dialog, its own error.
    FServices.Dialogs.ShowMessage(sending ? sending->StatusMessage() : e.what());
  }
}

void T_frmVictory::SaveMyPath() {
  std::string file;
  if (!FServices.Dialogs.SaveFileDialog({kWinnerSaveFilter, "wvr"}, file)) return;
  WriteRecordingFile(file, FRecording);
}

}  // namespace tw
