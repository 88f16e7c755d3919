// The share form of the path-sharing service, and the escaping of what it stores.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Page.h"
#include "ShareRules.h"

using namespace tw::server;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string_view body(reinterpret_cast<const char*>(Data), Size);
  std::string why;
  if (const auto form = ParseShareForm(body, &why)) {
    // What the formatter writes reads back as the same form, unless a value holds the
    // separators the game's encoding lets through.
    const auto again = ParseShareForm(FormatShareForm(*form));
    if (again && !(*again == *form)) {
      const std::string map = form->Map.value_or("");
      const std::string_view all[] = {form->Level, form->Moves, form->Nick, form->Email, map};
      bool separators = false;
      for (std::string_view v : all) separators |= v.find_first_of("&=") != v.npos;
      if (!separators) std::abort();
    }
    if (const auto claim = CheckShare(*form, &why)) {
      if (claim->Moves < 1) std::abort();
      if (claim->Map.empty() ? claim->Level < 1 || claim->Level > tw::kLevelCount
                             : claim->Level != 0) {
        std::abort();
      }
      // A level accepted by its text is read again from its canonical text as the same level.
      if (!claim->Map.empty()) {
        const TShareForm canonical{"000", form->Moves, form->Nick, form->Email, claim->Map};
        const auto back = CheckShare(canonical, &why);
        if (!back || back->Map != claim->Map) std::abort();
        (void)MapBoard(claim->Map);
      }
    }
  }
  const std::string html = HtmlEscape(body);
  if (html.find_first_of("<>\"'") != std::string::npos) std::abort();
  const std::string json = JsonString(body);
  if (json.find_first_of("<>") != std::string::npos) std::abort();
  return 0;
}
