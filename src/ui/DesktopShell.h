// The shell service on a desktop: addresses go to the desktop's URL handler.
#pragma once

#include <QDesktopServices>
#include <QUrl>

#include "services/Shell.h"

namespace tw {

class TDesktopShell final : public IShell {
 public:
  bool OpenUrl(const std::string& Url) override {
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(Url)));
  }
};

}  // namespace tw
