/*
 * Keeps a profile file as one string and edits it in place. Every lookup walks the text line by
 * line with LineAt. FindSection takes the first header whose name matches, and FindKey takes the
 * first key line before the next header. Writes either replace a key line's characters, add a line
 * after the section's last non-blank line, or append a new section, so other lines and their line
 * ends stay as they were. Names compare case-insensitively for ASCII letters only.
 */
#include "settings/ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "support/Errors.h"
#include "support/FileUtil.h"

namespace tw {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// "[name]" with optional blanks: the name, or false when the line is no section header.
bool SectionName(std::string_view line, std::string_view& name) {
  // Text after the closing bracket is ignored, so "[general] x" still names the section general.
  line = Trim(line);
  if (line.empty() || line.front() != '[') return false;
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  name = Trim(line.substr(1, close - 1));
  return true;
}

bool KeyLine(std::string_view line, std::string_view& key, std::string_view& value) {
  // The first "=" splits the line, so a value may itself hold "="; the value keeps its blanks
  // until ReadString trims them.
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = Trim(line.substr(0, eq));
  value = line.substr(eq + 1);
  return true;
}

}  // namespace

TProfileDocument::TProfileDocument(std::string_view Text) : FText(Text) {}

TProfileDocument::TLine TProfileDocument::LineAt(std::size_t Begin) const {
  TLine line{Begin, FText.size(), FText.size()};
  const std::size_t end = FText.find_first_of("\r\n", Begin);
  if (end != std::string::npos) {
    line.End = end;
    line.Next = end + 1;
    // A lone "\r", a lone "\n" and "\r\n" each end one line; "\n\r" ends two lines, the second of
    // them empty.
    if (FText[end] == '\r' && line.Next < FText.size() && FText[line.Next] == '\n') ++line.Next;
  }
  return line;
}

std::optional<TProfileDocument::TLine> TProfileDocument::FindSection(
    std::string_view Section) const {
  std::string_view name;
  for (std::size_t at = 0; at < FText.size();) {
    const TLine line = LineAt(at);
    if (SectionName(Text(line), name) && SameName(name, Section)) return line;
    at = line.Next;
  }
  return std::nullopt;
}

std::optional<TProfileDocument::TLine> TProfileDocument::FindKey(const TLine& Header,
                                                                 std::string_view Key) const {
  std::string_view name, key, value;
  for (std::size_t at = Header.Next; at < FText.size();) {
    const TLine line = LineAt(at);
    // A key is looked for only up to the next section header; when a key appears twice, the first
    // wins.
    if (SectionName(Text(line), name)) break;
    if (KeyLine(Text(line), key, value) && SameName(key, Key)) return line;
    at = line.Next;
  }
  return std::nullopt;
}

bool TProfileDocument::HasKey(std::string_view Section, std::string_view Key) const {
  const auto header = FindSection(Section);
  return header && FindKey(*header, Key);
}

std::string TProfileDocument::ReadString(std::string_view Section, std::string_view Key,
                                         const std::string& Default) const {
  const auto header = FindSection(Section);
  if (!header) return Default;
  const auto at = FindKey(*header, Key);
  if (!at) return Default;
  std::string_view key, value;
  KeyLine(Text(*at), key, value);
  value = Trim(value);
  // Only a matching pair of quotes is removed: "'a'" gives a, while "'a"" stays as it is;
  // truncation comes after unquoting.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  if (value.size() > kMaxProfileValue) value = value.substr(0, kMaxProfileValue);
  return std::string(value);
}

void TProfileDocument::WriteString(std::string_view Section, std::string_view Key,
                                   std::string_view Value) {
  std::string text;
  text.reserve(Key.size() + 1 + Value.size());
  text.append(Key).append("=").append(Value);
  // A value holding a line break would become a line of its own; keep it on one line.
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  const auto header = FindSection(Section);
  if (!header) {
    if (!FText.empty() && FText.back() != '\n' && FText.back() != '\r') FText.append("\r\n");
    FText.append("[").append(Section).append("]\r\n").append(text).append("\r\n");
    return;
  }
  if (const auto at = FindKey(*header, Key)) {
    // Only [Begin, End) is replaced, so the line's own ending stays; the key takes the caller's
    // spelling of its name.
    FText.replace(at->Begin, at->End - at->Begin, text);
    return;
  }
  // After the section's last non-blank line.
  TLine last = *header;
  std::string_view name;
  for (std::size_t at = header->Next; at < FText.size();) {
    const TLine line = LineAt(at);
    if (SectionName(Text(line), name)) break;
    // Blank lines between this section and the next stay below the new key.
    if (!Trim(Text(line)).empty()) last = line;
    at = line.Next;
  }
  // Next equals End only for a final line with no line end: for the text "[general]" alone, "\r\n"
  // goes in at 9, Next becomes 11, and the key line goes there.
  if (last.Next == last.End) {  // the file's last line, without a line end
    FText.insert(last.End, "\r\n");
    last.Next += 2;
  }
  FText.insert(last.Next, text.append("\r\n"));
}

std::string FormatProfileValue(std::string_view Value) {
  std::string out(Value);
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  // ReadString strips exactly one pair of quotes, so a value 'a' that carries its own single
  // quotes is wrapped in double quotes and reads back with them.
  const bool quoted =
      out.size() >= 2 && (out.front() == '"' || out.front() == '\'') && out.back() == out.front();
  // Leading or trailing blanks need the quotes too, or ReadString would trim them away.
  if (!out.empty() && (IsBlank(out.front()) || IsBlank(out.back()) || quoted)) {
    out = '"' + out + '"';
  }
  return out;
}

TProfileDocument ReadProfileFile(const std::string& Path) {
  // A missing file and an empty one give the same empty document, from which WriteString builds a
  // fresh text.
  if (!FileExists(Path)) return {};
  const auto bytes = ReadFileBytes(Path, kMaxProfileBytes);
  return TProfileDocument(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace tw
