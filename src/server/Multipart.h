// multipart/form-data bodies, as browsers, curl and Node.js write them: the game's upload of a
// recording. Read by the service itself, whatever ends the body after its closing delimiter
// (Node.js 18 ends it with the delimiter alone, which the standard allows).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw::server {

inline constexpr std::size_t kMaxFormParts = 16;
inline constexpr std::size_t kMaxPartHeaders = 2048;  // the header block of one part
inline constexpr std::size_t kMaxBoundary = 70;       // as the standard limits it
// A part's name, file name and content type: short enough that the part's headers, written
// again with every quote escaped, stay within kMaxPartHeaders.
inline constexpr std::size_t kMaxPartValue = 256;

struct TFormPart {
  std::string Name;
  std::string FileName;     // empty when the part is no file
  std::string ContentType;  // empty when the part gives none
  std::string Content;
  bool operator==(const TFormPart&) const = default;
};

// The boundary of a "multipart/form-data; boundary=…" content type (quoted or not), or nothing
// when the type is another or the boundary is missing or malformed.
std::optional<std::string> MultipartBoundary(std::string_view ContentType);

// The parts of a body, in order; nothing when it is no well-formed form (Error says why).
std::optional<std::vector<TFormPart>> ParseMultipart(std::string_view Body,
                                                     std::string_view Boundary,
                                                     std::string* Error = nullptr);
// The body for the parts, every line ended by CR LF, the closing delimiter too.
std::string FormatMultipart(const std::vector<TFormPart>& Parts, std::string_view Boundary);

}  // namespace tw::server
