// The sending dialog: shown modally while the worker shares a winning path; a bar sweeps until
// the worker ends or the player cancels, then the dialog keeps the status text and closes.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <memory>
#include <string>

#include "ModalRunner.h"
#include "SendPath.h"
#include "services/HttpClient.h"
#include "sharing/SharedPath.h"
#include "support/Component.h"

namespace tw {

inline constexpr const char* kSendPathCaption = "Sending My Victory Movements To Server";

// Where the worker posts: fixed when the program is built (TW_SHARE_URL).
const char* ShareUrl();

struct TSendPathContext {
  IHttpClient& Http;
  std::string ShareUrl = tw::ShareUrl();
  long ConnectTimeoutMs = 10000;
  long TimeoutMs = 60000;
};

class T_frmSendPath : public QDialog, public TComponent {
  Q_OBJECT
 public:
  T_frmSendPath(QWidget* Owner, const TComponent* OwnerComponent, const std::string& Caption,
                TSharedPath Path, TSendPathContext Context);
  ~T_frmSendPath() override;

  // Components, by their names.
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QProgressBar* cxPB;
  QPushButton* btnCancel;
  QTimer* Timer;

  // Handlers.
  void TimerTimer();
  void btnCancelClick();
  void FormClose();

  // Shows the dialog modally until the worker ends or the player cancels.
  void ShowModal(IModalRunner& Modal);
  const std::string& StatusMessage() const { return FStatusMessage; }
  // What became of the share when the dialog closed; empty when it was still on its way.
  const std::string& Outcome() const { return FOutcome; }
  // The value of an environment variable, empty when it is unset or empty.
  static std::string GetEnvVariable(const char* Name);
  // The worker's temporary folder: "temp", else TMPDIR, else /tmp, ending in "/".
  static std::string TempFolder();

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* Event) override;

 private:
  std::shared_ptr<TSendPath> FSendPath;
  std::string FStatusMessage;
  std::string FOutcome;
};

}  // namespace tw
