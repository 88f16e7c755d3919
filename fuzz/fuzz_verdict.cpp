// Verdict replies of any bytes: a bounded reading, and the line a service writes reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sharing/PathProtocol.h"

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string_view reply(reinterpret_cast<const char*>(Data), Size);
  const TVerdict v = EvaluateVerdict(reply);
  if (v.Accepted) {
    const TVerdict again = EvaluateVerdict(FormatVerdictLine(v.Status, true, v.UploadUrl));
    if (!again.Accepted || again.Status != v.Status || again.UploadUrl != v.UploadUrl) std::abort();
  }
  if (DecodeFormValue(EncodeFormValue(reply)) != reply) std::abort();
  return 0;
}
