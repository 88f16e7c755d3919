/*
 * Qt versions of the game's dialog calls: plain and typed message boxes, a text prompt, and open
 * and save file choosers. Each one builds a Qt dialog parented to FParent and runs it through
 * ExecModal, so the keyboard goes back to the window underneath. The outcome is then mapped back
 * to the game's own types: TModalResult, std::string or bool. Text is converted between
 * std::string and QString in the local 8-bit encoding in both directions. The message boxes share
 * MakeRoomForTitle and KindIcon, and both file dialogs go through FileDialog and QtNameFilters.
 */
#include "QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>

#include "ModalRunner.h"

namespace tw {
namespace {

// Written as 0xRRGGBB with no alpha byte; a QColor made from a QRgb takes only red, green and
// blue, so the faces come out opaque.
constexpr QRgb kWarningFace = 0xf6be28, kWarningInk = 0x3c2800;
constexpr QRgb kErrorFace = 0xd03028, kNoticeFace = 0x286ec8;

// The icon of a message's kind, drawn here so that it shows on any desktop and icon theme.
QPixmap KindIcon(TMsgDlgType Type) {
  struct TKind {
    QColor Face, Ink;
    const char* Mark;
    bool Triangle;
  };
  TKind kind;
  switch (Type) {
    case TMsgDlgType::mtWarning:
      kind = {QColor(kWarningFace), QColor(kWarningInk), "!", true};
      break;
    case TMsgDlgType::mtError:
      kind = {QColor(kErrorFace), Qt::white, "\u00d7", false};
      break;
    case TMsgDlgType::mtInformation:
      kind = {QColor(kNoticeFace), Qt::white, "i", false};
      break;
    case TMsgDlgType::mtConfirmation:
      kind = {QColor(kNoticeFace), Qt::white, "?", false};
      break;
    // No icon for a custom kind; MessageDlg never asks for one, because mtCustom leaves its icon
    // at NoIcon.
    case TMsgDlgType::mtCustom:
      return {};
  }
  // The pixmap is sized in device pixels but painted in 40x40 logical units: at a ratio of 2 it
  // holds 80x80 pixels, and the coordinates below stay the same.
  const qreal ratio = qApp->devicePixelRatio();
  QPixmap pixmap(QSize(40, 40) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kind.Face.darker(130), 1.5));
  p.setBrush(kind.Face);
  if (kind.Triangle) {
    p.drawPolygon(QPolygonF({QPointF(20, 3), QPointF(38, 36), QPointF(2, 36)}));
  } else {
    p.drawEllipse(QRectF(2, 2, 36, 36));
  }
  QFont font("DejaVu Sans");
  font.setPixelSize(24);
  font.setBold(true);
  p.setFont(font);
  p.setPen(kind.Ink);
  // For the triangle the text box spans y 8 to 38, so the mark's centre sits at 23 instead of 20,
  // down in the triangle's wider lower part.
  p.drawText(QRectF(0, kind.Triangle ? 8 : 0, 40, kind.Triangle ? 30 : 40), Qt::AlignCenter,
             QString::fromUtf8(kind.Mark));
  return pixmap;
}

// A message box is as wide as its text; a window manager then cuts a longer title ("tolly…").
// Room for the title, the title bar's buttons and its margins keeps it whole.
void MakeRoomForTitle(QMessageBox& Box) {
  auto* grid = qobject_cast<QGridLayout*>(Box.layout());
  if (!grid) return;
  const int width = Box.fontMetrics().horizontalAdvance(Box.windowTitle()) + kTitleBarExtras;
  // The spacer takes a new row under everything else and spans every column, so the grid cannot
  // shrink below the title's width plus kTitleBarExtras.
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

void QtDialogs::ShowMessage(const std::string& Text) {
  QMessageBox box(QMessageBox::NoIcon, kGameName, QString::fromLocal8Bit(Text), QMessageBox::Ok,
                  FParent);
  box.setObjectName("Message");
  MakeRoomForTitle(box);
  ExecModal(box);
}

TModalResult QtDialogs::MessageDlg(const std::string& Text, TMsgDlgType Type, unsigned Buttons,
                                   int HelpContext) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString title = kGameName;
  switch (Type) {
    case TMsgDlgType::mtWarning:
      // The comma operator sets the icon and the title in one statement.
      icon = QMessageBox::Warning, title = "Warning";
      break;
    case TMsgDlgType::mtError:
      icon = QMessageBox::Critical, title = "Error";
      break;
    case TMsgDlgType::mtInformation:
      icon = QMessageBox::Information, title = "Information";
      break;
    case TMsgDlgType::mtConfirmation:
      icon = QMessageBox::Question, title = "Confirm";
      break;
    case TMsgDlgType::mtCustom:
      break;
  }
  QMessageBox box(icon, title, QString::fromLocal8Bit(Text), QMessageBox::NoButton, FParent);
  box.setObjectName("Message");
  MakeRoomForTitle(box);
  if (icon != QMessageBox::NoIcon) box.setIconPixmap(KindIcon(Type));
  struct Map {
    unsigned Flag;
    QMessageBox::StandardButton Button;
    TModalResult Result;
  };
  // One table serves both directions: game flags to the buttons added, and the button pressed back
  // to a result.
  static const Map kMap[] = {{mbYes, QMessageBox::Yes, TModalResult::mrYes},
                             {mbNo, QMessageBox::No, TModalResult::mrNo},
                             {mbOK, QMessageBox::Ok, TModalResult::mrOk},
                             {mbCancel, QMessageBox::Cancel, TModalResult::mrCancel},
                             {mbHelp, QMessageBox::Help, TModalResult::mrHelp}};
  for (const Map& m : kMap) {
    if (Buttons & m.Flag) box.addButton(m.Button);
  }
  if (Buttons & mbHelp) {
    // Help opens the topic and leaves the message open, as help buttons do.
    QPushButton* help = qobject_cast<QPushButton*>(box.button(QMessageBox::Help));
    // With every receiver of clicked removed, a press on Help no longer reaches the box's own
    // button handling, so the box stays open.
    QObject::disconnect(help, &QAbstractButton::clicked, nullptr, nullptr);
    QObject::connect(help, &QPushButton::clicked, &box, [this, &box, HelpContext] {
      if (FOnHelp) {
        FOnHelp(HelpContext);
      } else {
        QMessageBox::information(
            &box, "Help",
            QString("No help is installed for this topic (help context %1).").arg(HelpContext));
      }
    });
  }
  ExecModal(box);
  // Closing the window without a button can leave clickedButton null; standardButton then gives
  // NoButton and no entry matches.
  const auto pressed = box.standardButton(box.clickedButton());
  for (const Map& m : kMap) {
    if (m.Button == pressed) return m.Result;
  }
  // With Buttons = mbYes | mbNo and the window closed, the result is mrNone; if mbCancel is added,
  // it is mrCancel.
  return (Buttons & mbCancel) ? TModalResult::mrCancel : TModalResult::mrNone;
}

std::string QtDialogs::InputBox(const std::string& Caption, const std::string& Prompt,
                                const std::string& Default) {
  QInputDialog dialog(FParent);
  dialog.setObjectName("InputBox");
  // A plain dialog: a title and a close button, wide enough for its caption and its prompt.
  dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowCloseButtonHint);
  dialog.setWindowTitle(QString::fromLocal8Bit(Caption));
  dialog.setLabelText(QString::fromLocal8Bit(Prompt));
  dialog.setTextValue(QString::fromLocal8Bit(Default));
  // The dialog sizes itself to its edit: a wider edit makes room for the title bar's caption.
  if (auto* edit = dialog.findChild<QLineEdit*>()) edit->setMinimumWidth(300);
  // A dialog of fixed size: a window manager offers no maximise button for it.
  dialog.setFixedSize(dialog.sizeHint());
  // A cancelled dialog and an accepted empty entry both return an empty string, so the caller
  // cannot tell them apart.
  if (ExecModal(dialog) != QDialog::Accepted) return "";
  return dialog.textValue().toLocal8Bit().toStdString();
}

// Turns "Description|patterns" pairs into Qt filters. For example, "Levels (*.sok)|*.sok;*.txt"
// becomes "Levels (*.sok *.SOK *.txt *.TXT)": the old bracket is stripped, and each pattern is
// given in lower and upper case with duplicates dropped. A description with no pattern after it
// gets "*".
QStringList QtNameFilters(const std::string& Filter) {
  const QStringList parts = QString::fromLocal8Bit(Filter).split('|');
  QStringList filters;
  for (qsizetype i = 0; i < parts.size(); i += 2) {
    QString description = parts[i];
    const QString patterns = i + 1 < parts.size() ? parts[i + 1] : QString("*");
    // The trailing parenthesised list is removed, because the patterns are written out again from
    // the second part.
    description.remove(QRegularExpression("\\s*\\([^)]*\\)\\s*$"));
    QStringList both;
    for (const QString& p : patterns.split(';', Qt::SkipEmptyParts)) {
      for (const QString& v : {p.toLower(), p.toUpper()}) {
        if (!both.contains(v)) both << v;
      }
    }
    filters << description + " (" + both.join(' ') + ")";
  }
  return filters;
}

// Save mode accepts a file that does not exist yet; open mode requires an existing one. On cancel
// FileName is left as it was and false is returned.
bool QtDialogs::FileDialog(bool Save, const TFileDialogOptions& Options, std::string& FileName) {
  QFileDialog dialog(FParent);
  dialog.setObjectName(Save ? "SaveDialog" : "OpenDialog");
  // Qt's own dialog on every desktop: the same look everywhere, and tests can type into it.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilters(QtNameFilters(Options.Filter));
  // An empty folder leaves the dialog in Qt's default directory.
  if (!Options.Folder.empty()) dialog.setDirectory(QString::fromLocal8Bit(Options.Folder));
  dialog.setDefaultSuffix(QString::fromLocal8Bit(Options.DefaultExt));
  if (ExecModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  // Only the first selected file is returned; in these file modes the user can pick just one.
  FileName = dialog.selectedFiles().first().toLocal8Bit().toStdString();
  return true;
}

bool QtDialogs::OpenFileDialog(const TFileDialogOptions& Options, std::string& FileName) {
  return FileDialog(false, Options, FileName);
}

bool QtDialogs::SaveFileDialog(const TFileDialogOptions& Options, std::string& FileName) {
  return FileDialog(true, Options, FileName);
}

}  // namespace tw
