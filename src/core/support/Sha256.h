// SHA-256 (FIPS 180-4), for the ids of levels a player brings: the same text, the same id, on
// every machine and in the browser.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tw {

std::array<std::uint8_t, 32> Sha256(std::string_view Bytes);
// The digest in lower-case hexadecimal, 64 digits.
std::string Sha256Hex(std::string_view Bytes);

}  // namespace tw
