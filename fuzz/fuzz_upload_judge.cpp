// The judge of uploaded recordings: a map, a zero byte, then the recording.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "ShareRules.h"

using namespace tw::server;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const auto* zero = static_cast<const std::uint8_t*>(std::memchr(Data, 0, Size));
  const std::size_t mapSize = zero ? std::size_t(zero - Data) : Size;
  const std::string_view map(reinterpret_cast<const char*>(Data), mapSize);
  const std::span<const std::uint8_t> recording =
      zero ? std::span<const std::uint8_t>(zero + 1, Data + Size) : std::span<const std::uint8_t>();
  const TJudgement j = JudgeUpload(map, recording, int(recording.size()));
  if (j.Accepted) {
    // An accepted recording is all moves, the pushes among them, and none of them C.
    if (std::size_t(j.Moves) != recording.size() || j.Pushes > j.Moves) std::abort();
    for (std::uint8_t b : recording) {
      if (b < 37 || b > 40) std::abort();
    }
  }
  return 0;
}
