// Modal dialogs shown with Qt's own dialogs.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "services/Dialogs.h"

namespace tw {

// The title of plain messages: the game's name.
inline constexpr const char* kGameName = "Tollywinder";
// What a title bar needs beside its title: an icon, the close button and margins (pixels).
inline constexpr int kTitleBarExtras = 120;

class QtDialogs final : public IDialogs {
 public:
  explicit QtDialogs(QWidget* Parent = nullptr) : FParent(Parent) {}
  void SetParent(QWidget* Parent) { FParent = Parent; }
  // What a message's Help button does with its help context; unset, it says no help is there.
  void SetHelp(std::function<void(int HelpContext)> OnHelp) { FOnHelp = std::move(OnHelp); }

  void ShowMessage(const std::string& Text) override;
  TModalResult MessageDlg(const std::string& Text, TMsgDlgType Type, unsigned Buttons,
                          int HelpContext) override;
  std::string InputBox(const std::string& Caption, const std::string& Prompt,
                       const std::string& Default) override;
  bool OpenFileDialog(const TFileDialogOptions& Options, std::string& FileName) override;
  bool SaveFileDialog(const TFileDialogOptions& Options, std::string& FileName) override;

 private:
  bool FileDialog(bool Save, const TFileDialogOptions& Options, std::string& FileName);
  QPointer<QWidget> FParent;
  std::function<void(int)> FOnHelp;
};

// "Description (*.ext)|*.EXT" as a Qt name filter matching either case: "Description (*.ext
// *.EXT)"; several pairs, one filter each.
QStringList QtNameFilters(const std::string& Filter);

}  // namespace tw
