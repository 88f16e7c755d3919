#include "sharing/EmailMask.h"

namespace tw {
namespace {

bool IsWord(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsAlnum(char c) {
  return IsWord(c) && c != '_';
}

}  // namespace

bool EmailMaskAccepts(std::string_view Email) {
  // local@domain: the local part starts with a word character, ends with a letter or digit and
  // has word characters or dots between; the domain starts with a word character, ends with two
  // and has word characters or dots between.
  const std::size_t at = Email.find('@');
  if (at == std::string_view::npos || Email.find('@', at + 1) != std::string_view::npos) {
    return false;
  }
  const std::string_view local = Email.substr(0, at), domain = Email.substr(at + 1);
  auto middle = [](std::string_view s) {
    for (char c : s) {
      if (!IsWord(c) && c != '.') return false;
    }
    return true;
  };
  return local.size() >= 2 && IsWord(local.front()) && IsAlnum(local.back()) &&
         middle(local.substr(1, local.size() - 2)) && domain.size() >= 3 &&
         IsWord(domain.front()) && IsWord(domain[domain.size() - 2]) && IsWord(domain.back()) &&
         middle(domain.substr(1, domain.size() - 3));
}

}  // namespace tw
