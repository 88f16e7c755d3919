// The mixer's file of any bytes: a state within its ranges, which its own text gives back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "audio/MixerState.h"

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const TMixerState state =
      ParseMixerFile(std::string_view(reinterpret_cast<const char*>(Data), Size));
  for (int line = -1; line < 2; ++line) {
    const TLineVolume v = state.Volume(line);
    if (v.Left < 0 || v.Left > kMixerMax || v.Right < 0 || v.Right > kMixerMax) std::abort();
  }
  if (!(ParseMixerFile(FormatMixerFile(state)) == state)) std::abort();
  return 0;
}
