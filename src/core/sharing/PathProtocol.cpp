/*
 * Builds and reads the texts that pass between the game and the sharing service. Form values are
 * percent-encoded into the verdict request body. The service's one-line reply is cut down, split
 * by SplitCommaText and judged by EvaluateVerdict, while FormatVerdictLine writes such a line in
 * the quoting SplitCommaText reads back. The Share functions word each outcome for the player, and
 * MapPageUrl derives a level's page from the share address.
 */
#include "sharing/PathProtocol.h"

#include <algorithm>

namespace tw {
namespace {

bool IsSpaceOrControl(char C) {
  const auto u = static_cast<unsigned char>(C);
  // Zero is left out: a zero byte is neither a blank nor a field end here, and EvaluateVerdict
  // cuts the reply at one before splitting.
  return u >= 1 && u <= 32;
}

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

}  // namespace

std::string EncodeFormValue(std::string_view Value) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(Value.size());
  for (char c : Value) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes are read unsigned, so a byte 200 gives "%C8" and not a negative index into kHex; for
    // example, "a b#" becomes "a%20b%23".
    const bool plain =
        u >= 33 && u <= 128 && std::string_view("*#%<>[]").find(c) == std::string_view::npos;
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

std::string DecodeFormValue(std::string_view Value) {
  std::string out;
  out.reserve(Value.size());
  for (std::size_t i = 0; i < Value.size(); ++i) {
    // A "%" without two hexadecimal digits after it is copied as it is: "%4z" stays "%4z", while
    // "%41x" becomes "Ax".
    if (Value[i] == '%' && i + 2 < Value.size() && HexDigit(Value[i + 1]) >= 0 &&
        HexDigit(Value[i + 2]) >= 0) {
      out += char(HexDigit(Value[i + 1]) * 16 + HexDigit(Value[i + 2]));
      i += 2;
    } else {
      out += Value[i];
    }
  }
  return out;
}

std::string VerdictRequestBody(std::string_view LevelText, std::string_view MovesText,
                               std::string_view Nick, std::string_view Email,
                               std::string_view Map) {
  std::string body = "level=";
  body.append(EncodeFormValue(LevelText)).append("&moves=").append(EncodeFormValue(MovesText));
  body.append("&nick=").append(EncodeFormValue(Nick)).append("&email=");
  body.append(EncodeFormValue(Email));
  if (!Map.empty()) body.append("&map=").append(EncodeFormValue(Map));
  return body;
}

std::string MapPageUrl(std::string_view ShareUrl, std::string_view MapId) {
  const std::size_t slash = ShareUrl.rfind('/');
  const std::size_t scheme = ShareUrl.find("://");
  // An address with no path ("http://host") takes the page's path whole.
  const std::size_t end =
      slash == std::string_view::npos || (scheme != std::string_view::npos && slash < scheme + 3)
          ? ShareUrl.size()
          : slash;
  std::string url(ShareUrl.substr(0, end));
  url.append("/maps/").append(MapId);
  return url;
}

std::vector<std::string> SplitCommaText(std::string_view Line) {
  std::vector<std::string> fields;
  std::size_t i = 0;
  const std::size_t n = Line.size();
  auto skip = [&] {
    while (i < n && IsSpaceOrControl(Line[i])) ++i;
  };
  skip();
  // A line of only blanks and control characters has no fields at all, not one empty field.
  if (i == n) return fields;
  for (;;) {
    std::string field;
    if (i < n && Line[i] == '"') {
      ++i;
      while (i < n) {
        if (Line[i] == '"') {
          if (i + 1 < n && Line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += Line[i++];
      }
    } else {
      while (i < n && Line[i] != ',' && !IsSpaceOrControl(Line[i])) field += Line[i++];
    }
    fields.push_back(std::move(field));
    skip();
    // For example, 'a, "b""c" ,' gives a, b"c and an empty field; "a, " gives only a; ",x" gives
    // an empty field and x.
    if (i < n && Line[i] == ',') {
      ++i;
      if (i == n) {  // a comma that ends the line adds one more, empty, field
        fields.emplace_back();
        break;
      }
      skip();
      if (i == n) break;  // blanks after a comma are no field of their own
      continue;
    }
    if (i >= n) break;
    // Anything else after a field starts the next one (a blank split an unquoted field).
  }
  return fields;
}

TVerdict EvaluateVerdict(std::string_view Reply) {
  // The reply is cut to 64 KiB and then at its first zero byte, so an empty reply, or one that
  // starts with a zero byte, gives a refused verdict with an empty Reason.
  Reply = Reply.substr(0, std::min(Reply.size(), kMaxVerdictBytes));
  const std::size_t zero = Reply.find('\0');
  if (zero != std::string_view::npos) Reply = Reply.substr(0, zero);
  TVerdict v;
  if (Reply.empty()) return v;
  const std::size_t end = Reply.find_first_of("\r\n");
  const std::vector<std::string> fields =
      SplitCommaText(Reply.substr(0, end == std::string_view::npos ? Reply.size() : end));
  if (fields.size() == 3 && fields[1] == "1") {
    v.Accepted = true;
    v.Status = fields[0];
    v.UploadUrl = fields[2];
  } else if (!fields.empty()) {
    v.Reason = fields[0];
  }
  return v;
}

std::string ShareAccepted(std::string_view Status) {
  return Status.empty() ? std::string("Shared") : "Shared: " + std::string(Status);
}

std::string ShareRefused(std::string_view Reason) {
  return Reason.empty() ? std::string("Not shared: the service gave no reason")
                        : "Not shared: " + std::string(Reason);
}

std::string ShareUnanswered(std::string_view Error) {
  return "The service did not answer (" + std::string(Error) + ")";
}

std::string ShareUploadFailed(std::string_view Error) {
  return "Not shared: the recording could not be sent (" + std::string(Error) + ")";
}

std::string FormatVerdictLine(std::string_view Status, bool Accepted, std::string_view UploadUrl) {
  // Both texts quoted (quotes doubled), so blanks, commas and quotes in them survive; line
  // breaks and zero bytes would end the line and become blanks.
  auto quoted = [](std::string_view Text) {
    std::string out = "\"";
    for (char c : Text) {
      if (c == '\r' || c == '\n' || c == '\0') c = ' ';
      if (c == '"') out += '"';
      out += c;
    }
    return out + "\"";
  };
  // Field 2 is written bare, so EvaluateVerdict compares it with "1" exactly; the "\r\n" ends the
  // line that EvaluateVerdict reads.
  return quoted(Status) + (Accepted ? ",1," : ",0,") + quoted(UploadUrl) + "\r\n";
}

}  // namespace tw
