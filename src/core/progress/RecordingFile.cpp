/*
 * Reads and writes recording files. Any failure becomes an EProjectError whose text starts with a
 * help context number and a bar.
 */
#include "progress/RecordingFile.h"

#include <sys/stat.h>

#include "settings/ProfileFile.h"
#include "support/Errors.h"
#include "support/FileUtil.h"

namespace tw {

std::vector<std::uint8_t> ReadRecordingFile(const std::string& Path) {
  const std::string code = std::to_string(kRecordingReadError) + "|";
  struct stat st {};
  // A regular file over the limit is reported with its size before any read; if stat fails, the
  // read below reports the problem instead.
  if (::stat(Path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      std::size_t(st.st_size) > kMaxRecordingBytes) {
    throw EProjectError(code + "\"" + Path + "\" is not a recording: it is " +
                        std::to_string(st.st_size) + " bytes long, and a recording has at most " +
                        std::to_string(kMaxRecordingBytes) + ".");
  }
  try {
    return ReadFileBytes(Path, kMaxRecordingBytes);
  } catch (const std::exception& e) {
    // Any exception from the read is rethrown under the read error's context, with its own message
    // on the next line.
    throw EProjectError(code + "The recording could not be opened.\n" + e.what());
  }
}

void WriteRecordingFile(const std::string& Path, const std::vector<std::uint8_t>& Moves) {
  const auto& bytes = Moves;
  try {
    // The bytes are passed as a string_view over the vector's storage and written whole.
    WriteFileAtomically(
        Path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } catch (const std::exception& e) {
    throw EProjectError(std::to_string(kRecordingWriteError) +
                        "|The recording could not be saved.\n" + e.what());
  }
}

}  // namespace tw
