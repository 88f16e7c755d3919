// Handing an address to the desktop (a browser, a file viewer).
#pragma once

#include <string>

namespace tw {

class IShell {
 public:
  virtual ~IShell() = default;
  // True when the desktop took the address; the game ignores the answer.
  virtual bool OpenUrl(const std::string& Url) = 0;
};

class TNullShell final : public IShell {
 public:
  bool OpenUrl(const std::string&) override { return false; }
};

}  // namespace tw
