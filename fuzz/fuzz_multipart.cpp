// The service's reader of multipart bodies: any bytes, the boundary taken from the first line.
// What it reads, written again, reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Multipart.h"

using namespace tw::server;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string_view all(reinterpret_cast<const char*>(Data), Size);
  const std::size_t eol = all.find('\n');
  if (eol == std::string_view::npos) return 0;
  const std::string_view boundary = all.substr(0, eol), body = all.substr(eol + 1);
  (void)MultipartBoundary(all.substr(0, eol));
  const auto parts = ParseMultipart(body, boundary);
  if (!parts) return 0;
  const auto again = ParseMultipart(FormatMultipart(*parts, boundary), boundary);
  if (!again || *again != *parts) std::abort();
  return 0;
}
