// The path-sharing protocol as both ends speak it: the form of the verdict request, the verdict
// line and its reading, the status texts, and the upload's file name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tw {

inline constexpr const char* kPostErrorPrefix = "Error encountered during POST: ";
inline constexpr const char* kNoResults = "No Results";
inline constexpr const char* kSendFileFailed =
    "11000|Failed Send File!\r\n\r\nPlease check that your Internet/Local Network connection is "
    "functioning correctly.\r\n\r\n";
inline constexpr const char* kSendingFileFailed =
    "12000|Failed Sending File!\r\n\r\nPlease check that  your Internet/Local Network connection "
    "is functioning correctly.\r\n\r\n";
inline constexpr const char* kUploadContentType = "text/xml";
inline constexpr const char* kUploadExtension = ".wvr";
// A verdict is one short line: more of a reply is never read.
inline constexpr std::size_t kMaxVerdictBytes = 64 * 1024;

// The form encoding of a value: bytes 33 to 128 pass, except * # % < > [ ]; every other byte
// becomes %XX (upper-case hexadecimal).
std::string EncodeFormValue(std::string_view Value);
// The inverse, for the service: %XX becomes the byte; anything else passes (a "%" not followed by
// two hexadecimal digits too).
std::string DecodeFormValue(std::string_view Value);

// "level=…&moves=…&nick=…&email=…", and "&map=…" when Map is not empty (a level not the game's,
// shared as level 000).
std::string VerdictRequestBody(std::string_view LevelText, std::string_view MovesText,
                               std::string_view Nick, std::string_view Email,
                               std::string_view Map = {});

// The fields of a line of comma text (blanks and control characters around fields skipped,
// quoted fields with doubled quotes, an unquoted field ends at a comma or a blank, a comma at
// the end adds an empty field).
std::vector<std::string> SplitCommaText(std::string_view Line);

struct TVerdict {
  bool Accepted = false;
  std::string Status;     // field 1 when accepted
  std::string UploadUrl;  // field 3 when accepted
  std::string Reason;     // field 1 when refused: the service's own words
};

// What became of a share, for the player: "Shared: TEXT" with the service's text, "Not shared:
// REASON" (the service's words without the protocol's fields), "The service did not answer
// (ERROR)", or "Not shared: the recording could not be sent (ERROR)".
std::string ShareAccepted(std::string_view Status);
std::string ShareRefused(std::string_view Reason);
std::string ShareUnanswered(std::string_view Error);
std::string ShareUploadFailed(std::string_view Error);

// The page of a level not the game's (by its id) at the service whose share address is ShareUrl:
// the address with "/maps/ID" in place of its last part.
std::string MapPageUrl(std::string_view ShareUrl, std::string_view MapId);

// Reads a reply: up to its first zero byte, its first line, accepted exactly when that line has
// three fields and the second is "1".
TVerdict EvaluateVerdict(std::string_view Reply);

// The verdict line a service answers with (field 1 quoted, so blanks and commas survive).
std::string FormatVerdictLine(std::string_view Status, bool Accepted, std::string_view UploadUrl);

}  // namespace tw
