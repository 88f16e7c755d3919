// The service's configuration file: any bytes. What it reads, written again, reads back the
// same, and the options it gives are read without a crash.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ServerOptions.h"

using namespace tw::server;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  std::string error;
  const auto args = ParseConfig(std::string_view(reinterpret_cast<const char*>(Data), Size), error);
  if (!args) return 0;
  const auto again = ParseConfig(FormatConfig(*args), error);
  if (!again || *again != *args) std::abort();
  (void)ParseServerArgs(*args, error);
  return 0;
}
