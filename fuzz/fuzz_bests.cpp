// The bests file: whatever it holds reads without harm, and what is read writes back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "progress/Bests.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const tw::TBests b =
      tw::TBests::Parse(std::string_view(reinterpret_cast<const char*>(Data), Size));
  if (!(tw::TBests::Parse(b.Format()) == b)) std::abort();
  return 0;
}
