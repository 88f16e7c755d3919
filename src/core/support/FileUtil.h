// Small, bounded file access used by every loader of outside data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

bool FileExists(const std::string& Path);

// Reads a whole file; throws EProjectError when it cannot be opened or read,
// or when it is larger than MaxBytes.
std::vector<std::uint8_t> ReadFileBytes(const std::string& Path, std::size_t MaxBytes);

// Writes all of Bytes to an open descriptor, going on after interrupted writes; false (with
// errno set) when the system refuses.
bool WriteAll(int Fd, std::string_view Bytes);

// Writes Bytes to Path through a new temporary file in the same folder that is then renamed
// over it, so the old file stays whole if anything fails. Throws EProjectError naming Path.
// Links: Follow writes the file a link at Path names (a link the user made is kept); Replace
// puts the new file in the link's place (a link planted at a predictable name is never followed).
enum class TLinks { Follow, Replace };
void WriteFileAtomically(const std::string& Path, std::string_view Bytes,
                         TLinks Links = TLinks::Follow);

// Throws what WriteFileAtomically would throw before writing: Path (or what a link there names)
// is no regular file or is read-only, or no file can be made in its folder.
void CheckWritable(const std::string& Path);

// True for the name of a temporary file that WriteFileAtomically makes for FileName
// (".NAME.XXXXXX"); one left behind by an interrupted save is stale.
bool IsStaleTemporaryOf(const std::string& Name, const std::string& FileName);

}  // namespace tw
