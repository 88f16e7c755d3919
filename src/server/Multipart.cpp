/*
 * Reads and writes multipart/form-data bodies. MultipartBoundary takes the boundary from a
 * Content-Type value. ParseMultipart walks the body from delimiter to delimiter, reading each
 * part's header block through ReadHeaders and Parameter and copying its content. FormatMultipart
 * writes parts back in the same shape, escaping quoted names the way Parameter unescapes them.
 * Failures return false or nothing and, when Error is given, set a fixed message through Fail.
 */
#include "Multipart.h"

#include <algorithm>
#include <cctype>

namespace tw::server {
namespace {

// Returns false so that callers can write return Fail(...); a null Error drops the message.
bool Fail(std::string* Error, const char* Why) {
  if (Error) *Error = Why;
  return false;
}

std::string Lower(std::string_view S) {
  std::string out(S);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Only spaces and tabs count as blanks; CR and LF are kept.
std::string_view Trim(std::string_view S) {
  while (!S.empty() && (S.front() == ' ' || S.front() == '\t')) S.remove_prefix(1);
  while (!S.empty() && (S.back() == ' ' || S.back() == '\t')) S.remove_suffix(1);
  return S;
}

// The standard's boundary characters; no blank at its end.
bool IsBoundary(std::string_view B) {
  // A trailing space is refused although space is allowed elsewhere: "a b" passes, "ab " does not.
  if (B.empty() || B.size() > kMaxBoundary || B.back() == ' ') return false;
  for (char c : B) {
    const bool ok = std::isalnum(static_cast<unsigned char>(c)) ||
                    std::string_view("'()+_,-./:=? ").find(c) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

// A parameter of a header value ("name=\"level\""), unquoted; nothing when it is absent.
std::optional<std::string> Parameter(std::string_view Value, std::string_view Name) {
  // Parameters follow the first ';', so the value's leading token, such as form-data, is never
  // taken as one.
  std::size_t at = Value.find(';');
  while (at != std::string_view::npos) {
    std::string_view rest = Trim(Value.substr(at + 1));
    const std::size_t eq = rest.find('=');
    // A parameter without '=' ends the search, so no later parameter is read.
    if (eq == std::string_view::npos) return std::nullopt;
    // Keys are lowered before the comparison with Name, so matching is case-insensitive only if
    // Name is passed in lower case.
    const std::string key = Lower(Trim(rest.substr(0, eq)));
    rest = Trim(rest.substr(eq + 1));
    std::string value;
    std::size_t used = 0;
    if (!rest.empty() && rest.front() == '"') {
      std::size_t i = 1;
      for (; i < rest.size() && rest[i] != '"'; ++i) {
        // A backslash takes the next character literally, so name="a\"b" yields a"b.
        if (rest[i] == '\\' && i + 1 < rest.size()) ++i;
        value += rest[i];
      }
      if (i >= rest.size()) return std::nullopt;  // an unclosed quote
      used = i + 1;
    } else {
      // An unquoted value ends at the next ';' or at the end; find gives npos there, which min
      // turns into the size.
      used = std::min(rest.find(';'), rest.size());
      value = std::string(Trim(rest.substr(0, used)));
    }
    if (key == Name) return value;
    // The search resumes after the value just read, so a ';' inside a quoted value does not start
    // a parameter.
    const std::size_t next = rest.find(';', used);
    if (next == std::string_view::npos) return std::nullopt;
    // rest is a view into Value, so the next ';' is turned back into an offset in Value; the loop
    // then reads past it.
    at = std::size_t(rest.data() + next - Value.data());
  }
  return std::nullopt;
}

// One part's header block: its name, file name and content type.
bool ReadHeaders(std::string_view Block, TFormPart& Part, std::string* Error) {
  bool named = false;
  while (!Block.empty()) {
    // Header lines end with CR LF; the last line may lack one and then takes the rest of the
    // block.
    const std::size_t eol = Block.find("\r\n");
    const std::string_view line = Block.substr(0, eol);
    Block.remove_prefix(eol == std::string_view::npos ? Block.size() : eol + 2);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return Fail(Error, "a part's header has no colon");
    const std::string name = Lower(Trim(line.substr(0, colon)));
    const std::string_view value = Trim(line.substr(colon + 1));
    if (name == "content-disposition") {
      // Only the disposition type is compared, case-insensitively: "Form-Data; name=x" passes.
      if (Lower(Trim(value.substr(0, value.find(';')))) != "form-data") {
        return Fail(Error, "a part is no form data");
      }
      const std::optional<std::string> field = Parameter(value, "name");
      if (!field) return Fail(Error, "a part has no name");
      Part.Name = *field;
      // A missing filename leaves FileName empty, which the struct reads as a part that is no
      // file.
      Part.FileName = Parameter(value, "filename").value_or("");
      if (Part.Name.size() > kMaxPartValue || Part.FileName.size() > kMaxPartValue)
        return Fail(Error, "a part's name is too long");
      // An escaped line end ("\\" before LF) would give a name no header line can carry.
      if ((Part.Name + Part.FileName).find_first_of("\r\n") != std::string::npos)
        return Fail(Error, "a part's name holds a line break");
      named = true;
    } else if (name == "content-type") {
      if (value.size() > kMaxPartValue) return Fail(Error, "a part's content type is too long");
      Part.ContentType = std::string(value);
    }
  }
  // Fail returns false, so this yields true only when a Content-Disposition named the part.
  return named || Fail(Error, "a part has no Content-Disposition");
}

}  // namespace

std::optional<std::string> MultipartBoundary(std::string_view ContentType) {
  // The media type before any ';' is compared case-insensitively, with blanks trimmed.
  if (Lower(Trim(ContentType.substr(0, ContentType.find(';')))) != "multipart/form-data") {
    return std::nullopt;
  }
  std::optional<std::string> b = Parameter(ContentType, "boundary");
  if (!b || !IsBoundary(*b)) return std::nullopt;
  return b;
}

std::optional<std::vector<TFormPart>> ParseMultipart(std::string_view Body,
                                                     std::string_view Boundary,
                                                     std::string* Error) {
  if (!IsBoundary(Boundary)) {
    Fail(Error, "the boundary is not valid");
    return std::nullopt;
  }
  const std::string dash = "--" + std::string(Boundary);
  const std::string delimiter = "\r\n" + dash;
  // The first delimiter opens the body, or ends a preamble's line.
  std::size_t at = Body.substr(0, dash.size()) == dash ? 0 : Body.find(delimiter);
  if (at == std::string_view::npos) {
    Fail(Error, "the body has no boundary");
    return std::nullopt;
  }
  // at now points just past the boundary text, where either "--" closes the form or the line's end
  // follows.
  at += at == 0 ? dash.size() : delimiter.size();
  std::vector<TFormPart> parts;
  for (;;) {
    if (Body.substr(at, 2) == "--") return parts;  // the closing delimiter; the rest is epilogue
    // Blanks may pad the delimiter's line.
    while (at < Body.size() && (Body[at] == ' ' || Body[at] == '\t')) ++at;
    if (Body.substr(at, 2) != "\r\n") {
      Fail(Error, "a boundary line does not end where it should");
      return std::nullopt;
    }
    at += 2;
    // The limit is checked before a part is read, so a form of exactly kMaxFormParts parts passes
    // and one more part is refused.
    if (parts.size() == kMaxFormParts) {
      Fail(Error, "the form has too many parts");
      return std::nullopt;
    }
    TFormPart part;
    // Only kMaxPartHeaders + 4 bytes are searched. A header block longer than that, with its
    // closing blank line, reads as unending instead of scanning the whole body.
    std::size_t blockEnd = Body.substr(at, kMaxPartHeaders + 4).find("\r\n\r\n");
    std::string_view block;
    if (Body.substr(at, 2) == "\r\n") {
      blockEnd = at;  // a part without headers: refused below for its missing name
    } else if (blockEnd == std::string_view::npos) {
      Fail(Error, "a part's headers do not end");
      return std::nullopt;
    } else {
      block = Body.substr(at, blockEnd);
      // blockEnd turns from an offset in the window into one in Body, at the CR LF closing the
      // last header line. Content starts two bytes further, after the blank line, as it does for a
      // part without headers.
      blockEnd = at + blockEnd + 2;
    }
    if (!ReadHeaders(block, part, Error)) return std::nullopt;
    const std::size_t content = blockEnd + 2;
    // Content runs up to the next CR LF followed by the dash line. That CR LF belongs to the
    // delimiter, not to the content: "x\r\n--b" gives content "x".
    const std::size_t end = Body.find(delimiter, content);
    if (end == std::string_view::npos) {
      Fail(Error, "the body has no closing boundary");
      return std::nullopt;
    }
    part.Content = std::string(Body.substr(content, end - content));
    parts.push_back(std::move(part));
    // at lands after the boundary text again, where the loop looks for "--" or the line end.
    at = end + delimiter.size();
  }
}

std::string FormatMultipart(const std::vector<TFormPart>& Parts, std::string_view Boundary) {
  const std::string dash = "--" + std::string(Boundary);
  // Quotes and backslashes get a backslash, the escape Parameter's quoted loop undoes.
  auto quoted = [](const std::string& S) {
    std::string out = "\"";
    for (char c : S) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    return out + "\"";
  };
  std::string body;
  for (const TFormPart& p : Parts) {
    body += dash + "\r\nContent-Disposition: form-data; name=" + quoted(p.Name);
    if (!p.FileName.empty()) body += "; filename=" + quoted(p.FileName);
    body += "\r\n";
    // The Content-Type is written as it stands, unquoted.
    if (!p.ContentType.empty()) body += "Content-Type: " + p.ContentType + "\r\n";
    // The CR LF after each part's content is counted by ParseMultipart as the start of the next
    // delimiter, not as content.
    body += "\r\n" + p.Content + "\r\n";
  }
  return body + dash + "--\r\n";
}

}  // namespace tw::server
