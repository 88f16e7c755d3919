// Ini ("profile") files with the rules of the private-profile calls: [sections], key=value
// lines, case-insensitive names, quoted values, in-place updates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

inline constexpr std::size_t kMaxProfileValue = 2047;
inline constexpr std::size_t kMaxProfileBytes = 4u << 20;

class TProfileDocument {
 public:
  TProfileDocument() = default;
  explicit TProfileDocument(std::string_view Text);

  // The value of Key in Section: blanks around it dropped, one pair of enclosing quotes
  // removed, at most 2047 characters; Default when the key is absent.
  std::string ReadString(std::string_view Section, std::string_view Key,
                         const std::string& Default) const;
  bool HasKey(std::string_view Section, std::string_view Key) const;

  // Replaces the key's line in place, or appends it to its section, or appends the section.
  void WriteString(std::string_view Section, std::string_view Key, std::string_view Value);

  const std::string& Text() const { return FText; }

 private:
  // One line of the text: its characters [Begin, End), and where the next line starts.
  struct TLine {
    std::size_t Begin, End, Next;
  };
  TLine LineAt(std::size_t Begin) const;
  std::string_view Text(const TLine& L) const {
    return std::string_view(FText).substr(L.Begin, L.End - L.Begin);
  }
  std::optional<TLine> FindSection(std::string_view Section) const;
  std::optional<TLine> FindKey(const TLine& Header, std::string_view Key) const;

  // The file as it was read, with the writes applied in place: a large file costs no more
  // than its own size.
  std::string FText;
};

// What to write so that ReadString gives Value back: line breaks become blanks (a value is one
// line), and a value that reading would trim or unquote is enclosed in double quotes.
std::string FormatProfileValue(std::string_view Value);

// Reads a profile file; a missing file is an empty document. Throws EProjectError when the file
// exists but cannot be read or is larger than kMaxProfileBytes.
TProfileDocument ReadProfileFile(const std::string& Path);

}  // namespace tw
