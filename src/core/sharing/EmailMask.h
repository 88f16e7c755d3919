// The e-mail address a player may give: the mask of the game's edit, which the sharing service
// applies again to what it is sent.
#pragma once

#include <string_view>

namespace tw {

// As a regular expression, for the edit's validator; a whole-text match.
inline constexpr const char* kEmailMask =
    "[0-9_a-zA-Z]([0-9_a-zA-Z]*|[0-9_.a-zA-Z]*)[0-9a-zA-Z]+\\@[0-9_a-zA-Z]+([0-9_a-zA-Z]*|[0-9_.a-"
    "zA-Z]*)[0-9_a-zA-Z]{2,}";

// The same mask without a regular-expression engine (none runs on untrusted text in the
// service); the tests hold it to kEmailMask.
bool EmailMaskAccepts(std::string_view Email);

}  // namespace tw
