// What a client may write in the proxy headers: X-Forwarded-For through a trusted proxy, a
// Host, an Accept-Encoding, and a network as an operator writes it. A network read is written back
// the same, and a client found is always an address.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Proxy.h"

using namespace tw::server;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string_view all(reinterpret_cast<const char*>(Data), Size);
  if (const auto cidr = ParseCidr(all)) {
    if (ParseCidr(FormatCidr(*cidr)) != cidr) std::abort();
  }
  static const std::vector<TCidr> kTrusted = {*ParseCidr("10.0.0.0/8"), *ParseCidr("::1")};
  const std::string client = ClientAddress("10.0.0.1", all, kTrusted);
  if (!ParseAddress(client)) std::abort();
  (void)PublicBase("", all, all, true, "10.0.0.1", 8480);
  // Accept-Encoding, as any client writes it: named twice, it reads the same.
  const std::string twice = std::string(all) + "," + std::string(all);
  if (AcceptsGzip(all) != AcceptsGzip(twice)) std::abort();
  return 0;
}
