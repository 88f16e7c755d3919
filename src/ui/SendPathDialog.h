// The sending dialog of a shared winning path. Until the path-sharing service is wired in, it
// only reports that sharing is not available, through the failure path its callers handle.
#pragma once

#include <QDialog>
#include <string>

#include "Component.h"
#include "MemoryStream.h"
#include "ModalRunner.h"

namespace tw {

inline constexpr const char* kSendPathCaption = "Sending My Victory Movements To Server";

class T_frmSendPath : public QDialog, public TComponent {
  Q_OBJECT
 public:
  T_frmSendPath(QWidget* Owner, const TComponent* OwnerComponent, const std::string& Caption,
                const std::string& LevelText, const std::string& MovesText, const std::string& Nick,
                const std::string& Email, const TMemoryStream& Recording);

  // Shows the dialog modally while the path is delivered; throws when it cannot be delivered
  // at all, with the reason in StatusMessage.
  void ShowModal(IModalRunner& Modal);
  const std::string& StatusMessage() const { return FStatusMessage; }

 private:
  std::string FStatusMessage;
};

}  // namespace tw
