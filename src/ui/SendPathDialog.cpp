#include "SendPathDialog.h"

#include "Errors.h"

namespace tw {

T_frmSendPath::T_frmSendPath(QWidget* Owner, const TComponent* OwnerComponent,
                             const std::string& Caption, const std::string&, const std::string&,
                             const std::string&, const std::string&, const TMemoryStream&)
    : QDialog(Owner), TComponent("T_frmSendPath", "_frmSendPath", OwnerComponent) {
  setObjectName("_frmSendPath");
  setWindowTitle(QString::fromLocal8Bit(Caption));
}

void T_frmSendPath::ShowModal(IModalRunner&) {
  FStatusMessage = "Sharing winning paths is not available in this version of the game.";
  throw EProjectError(FStatusMessage);
}

}  // namespace tw
