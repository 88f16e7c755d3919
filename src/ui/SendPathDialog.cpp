#include "SendPathDialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <cstdlib>

#include "Application.h"
#include "Icons.h"

#ifndef TW_SHARE_URL
#define TW_SHARE_URL "http://127.0.0.1:8480/share"
#endif

namespace tw {

const char* ShareUrl() {
  return TW_SHARE_URL;
}

std::string T_frmSendPath::GetEnvVariable(const char* Name) {
  const char* v = std::getenv(Name);
  return v ? std::string(v) : std::string();
}

std::string T_frmSendPath::TempFolder() {
  // "temp" names the folder on the original's system; unset here, the root folder would be
  // unwritable for an ordinary user, so the system's temporary folder is taken instead.
  std::string dir = GetEnvVariable("temp");
  if (dir.empty()) dir = GetEnvVariable("TMPDIR");
  if (dir.empty()) dir = "/tmp";
  if (dir.back() != '/') dir += '/';
  return dir;
}

T_frmSendPath::T_frmSendPath(QWidget* Owner, const TComponent* OwnerComponent,
                             const std::string& Caption, TSharedPath Path, TSendPathContext Context)
    : QDialog(Owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      TComponent("T_frmSendPath", "_frmSendPath", OwnerComponent) {
  setObjectName("_frmSendPath");
  setWindowTitle(QString::fromLocal8Bit(Caption));
  setFixedSize(396, 84);
  QFont font("Tahoma");
  font.setPointSize(8);
  setFont(font);
  Label1 = new QLabel("Status: ", this);
  Label1->setObjectName("Label1");
  Label1->move(8, 8);
  Label2 = new QLabel("Delivering path...", this);
  Label2->setObjectName("Label2");
  Label2->move(63, 8);
  Label3 = new QLabel("Progress:", this);
  Label3->setObjectName("Label3");
  Label3->move(8, 31);
  cxPB = new QProgressBar(this);
  cxPB->setObjectName("cxPB");
  cxPB->setGeometry(60, 27, 330, 18);
  cxPB->setRange(0, 6000);
  cxPB->setTextVisible(false);
  btnCancel = new QPushButton("&Cancel", this);
  btnCancel->setObjectName("btnCancel");
  btnCancel->setGeometry(315, 54, 75, 25);
  // One picture, drawn by Qt in its normal and disabled states.
  btnCancel->setIcon(QIcon(QPixmap::fromImage(DrawGameIcon("close", 16))));
  Timer = new QTimer(this);
  Timer->setObjectName("Timer");
  Timer->setInterval(100);
  connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

  cxPB->setValue(0);
  QCoreApplication::processEvents();
  Timer->start();
  TSendPathJob job{std::move(Path), TempFolder(), Context.ShareUrl, Context.ConnectTimeoutMs,
                   Context.TimeoutMs};
  // The end is connected before the worker starts, and never reaches a dialog that has gone.
  QPointer<T_frmSendPath> self(this);
  FSendPath = TSendPath::Create(
      std::move(job), Context.Http,
      [](std::function<void()> Fn) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(Fn),
                                  Qt::QueuedConnection);
      },
      [self] {
        if (self) self->btnCancelClick();
      });
}

T_frmSendPath::~T_frmSendPath() {
  if (FSendPath) FSendPath->Disconnect();
}

void T_frmSendPath::ShowModal(IModalRunner& Modal) {
  Modal.ShowModal(*this);
}

void T_frmSendPath::TimerTimer() {
  if (cxPB->value() >= cxPB->maximum()) cxPB->setValue(0);
  cxPB->setValue(cxPB->value() + Timer->interval());
}

void T_frmSendPath::btnCancelClick() {
  if (!FSendPath) return;
  Timer->stop();
  cxPB->setValue(cxPB->maximum());
  QCoreApplication::processEvents();
  if (!FSendPath) return;  // ended meanwhile, by the messages just processed
  FStatusMessage = FSendPath->StatusMessage();
  FOutcome = FSendPath->Outcome();
  FSendPath->Disconnect();
  FSendPath->Terminate();
  FSendPath.reset();
  QDialog::reject();  // ends the modal loop with Cancel
}

void T_frmSendPath::FormClose() {
  btnCancelClick();
}

void T_frmSendPath::reject() {
  btnCancelClick();  // Esc
}

void T_frmSendPath::closeEvent(QCloseEvent* Event) {
  FormClose();
  Event->accept();
}

}  // namespace tw
