#include "support/FileUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "support/Errors.h"

namespace tw {

bool FileExists(const std::string& Path) {
  struct stat st {};
  return ::stat(Path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& Path, std::size_t MaxBytes) {
  // Without O_NONBLOCK, opening a named pipe waits for a writer for ever.
  const int fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    throw EProjectError("Cannot open file \"" + Path + "\". " + std::strerror(errno));
  }
  struct TCloser {
    int Fd;
    ~TCloser() { ::close(Fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    throw EProjectError("Cannot open file \"" + Path + "\". " + std::strerror(errno));
  }
  if (!S_ISREG(st.st_mode)) {
    throw EProjectError("Cannot open file \"" + Path + "\". It is not a regular file.");
  }
  auto tooLarge = [&] {
    return EProjectError("File \"" + Path + "\" is too large (more than " +
                         std::to_string(MaxBytes) + " bytes)");
  };
  if (std::uintmax_t(st.st_size) > MaxBytes) throw tooLarge();
  std::vector<std::uint8_t> data;
  data.reserve(std::size_t(st.st_size));
  std::vector<std::uint8_t> buf(64 * 1024);  // on the heap: level starts may nest in a loop
  for (;;) {
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EProjectError("Read error in file \"" + Path + "\". " + std::strerror(errno));
    }
    if (n == 0) break;
    if (data.size() + std::size_t(n) > MaxBytes) throw tooLarge();
    data.insert(data.end(), buf.begin(), buf.begin() + n);
  }
  return data;
}

bool WriteAll(int Fd, std::string_view Bytes) {
  std::size_t done = 0;
  while (done < Bytes.size()) {
    const ssize_t n = ::write(Fd, Bytes.data() + done, Bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += std::size_t(n);
  }
  return true;
}

namespace {

// Where an atomic write of Path lands: the file a link the user made at Path names (the link is
// kept), with the temporary file's name pattern beside it.
struct TAtomicTarget {
  std::filesystem::path Target;
  bool Exists = false;
  mode_t Mode = 0644;
  std::string Template;
};

TAtomicTarget ResolveAtomicTarget(const std::string& Path, TLinks Links = TLinks::Follow) {
  TAtomicTarget t;
  std::error_code ec;
  t.Target = Path;
  if (Links == TLinks::Replace && std::filesystem::is_symlink(t.Target, ec)) {
    // The link itself is replaced; what it points at is not looked at.
    const std::filesystem::path folder =
        t.Target.has_parent_path() ? t.Target.parent_path() : std::filesystem::path(".");
    std::string name = ".";
    name.append(t.Target.filename().string()).append(".XXXXXX");
    t.Template = (folder / name).string();
    return t;
  }
  if (std::filesystem::is_symlink(t.Target, ec)) {
    const auto resolved = std::filesystem::weakly_canonical(t.Target, ec);
    if (!ec) t.Target = resolved;
  }
  struct stat existing {};
  t.Exists = ::stat(t.Target.c_str(), &existing) == 0;
  if (t.Exists) {
    // A link to a device, a pipe or a folder is never replaced by a file of ours.
    if (!S_ISREG(existing.st_mode)) {
      throw EProjectError("Unable to write to " + Path + " (it is not a regular file)");
    }
    // Renaming over a file needs only the folder: honour a file the user made read-only (by
    // its mode bits too, which the super-user's access check ignores).
    if ((existing.st_mode & 0222) == 0 || ::access(t.Target.c_str(), W_OK) != 0) {
      throw EProjectError("Unable to write to " + Path + " (the file is read-only)");
    }
    t.Mode = existing.st_mode & 07777;
  }
  const std::filesystem::path folder =
      t.Target.has_parent_path() ? t.Target.parent_path() : std::filesystem::path(".");
  std::string name = ".";  // appended: g++ 12 warns falsely on "." + a temporary string
  name.append(t.Target.filename().string()).append(".XXXXXX");
  t.Template = (folder / name).string();
  return t;
}

[[noreturn]] void ThrowWriteError(const std::string& Path, const char* What) {
  const int err = errno;
  throw EProjectError("Unable to write to " + Path + " (" + What + ": " + std::strerror(err) + ")");
}

}  // namespace

void CheckWritable(const std::string& Path) {
  TAtomicTarget t = ResolveAtomicTarget(Path);
  const int fd = ::mkstemp(t.Template.data());
  if (fd < 0) ThrowWriteError(Path, "cannot create a temporary file");
  ::close(fd);
  ::unlink(t.Template.c_str());
}

bool IsStaleTemporaryOf(const std::string& Name, const std::string& FileName) {
  const std::string prefix = "." + FileName + ".";
  return Name.size() == prefix.size() + 6 && Name.compare(0, prefix.size(), prefix) == 0;
}

void WriteFileAtomically(const std::string& Path, std::string_view Bytes, TLinks Links) {
  TAtomicTarget t = ResolveAtomicTarget(Path, Links);
  std::string& tmpl = t.Template;
  const auto& target = t.Target;
  auto fail = [&](const char* what) { ThrowWriteError(Path, what); };
  // mkstemp creates a new file with a random name (O_EXCL): nothing planted there is followed.
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) fail("cannot create a temporary file");
  ::fchmod(fd, t.Mode);
  if (!WriteAll(fd, Bytes)) {
    const int err = errno;
    ::close(fd);
    ::unlink(tmpl.c_str());
    errno = err;
    fail("write failed");
  }
  const bool synced = ::fsync(fd) == 0;
  const int syncErr = errno;
  const bool closed = ::close(fd) == 0;
  const int closeErr = errno;
  if (!synced || !closed) {
    ::unlink(tmpl.c_str());
    errno = synced ? closeErr : syncErr;
    fail("write failed");
  }
  if (::rename(tmpl.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmpl.c_str());
    errno = err;
    fail("cannot replace the file");
  }
}

}  // namespace tw
