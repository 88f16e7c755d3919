// The wins file of any bytes: what is read formats and reads back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "progress/Wins.h"

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const TWins wins = TWins::Parse(std::string_view(reinterpret_cast<const char*>(Data), Size));
  if (TWins::Parse(wins.Format()) != wins) std::abort();
  return 0;
}
