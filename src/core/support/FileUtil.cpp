#include "FileUtil.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "Errors.h"

namespace tw {

bool FileExists(const std::string& Path) {
  struct stat st {};
  return ::stat(Path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& Path, std::size_t MaxBytes) {
  errno = 0;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(Path.c_str(), "rb"), &std::fclose);
  if (!f) {
    throw EProjectError("Cannot open file \"" + Path + "\". " +
                        std::strerror(errno ? errno : ENOENT));
  }
  std::vector<std::uint8_t> data;
  std::uint8_t buf[65536];
  for (;;) {
    std::size_t n = std::fread(buf, 1, sizeof buf, f.get());
    if (n > 0) {
      if (data.size() + n > MaxBytes) {
        throw EProjectError("File \"" + Path + "\" is too large (more than " +
                            std::to_string(MaxBytes) + " bytes)");
      }
      data.insert(data.end(), buf, buf + n);
    }
    if (n < sizeof buf) {
      if (std::ferror(f.get())) {
        throw EProjectError("Read error in file \"" + Path + "\". " + std::strerror(errno));
      }
      break;
    }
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

void WriteFileAtomically(const std::string& Path, std::string_view Bytes) {
  // A link the user made at Path is kept: the file it names is the one replaced.
  std::error_code ec;
  std::filesystem::path target(Path);
  if (std::filesystem::is_symlink(target, ec)) {
    const auto resolved = std::filesystem::weakly_canonical(target, ec);
    if (!ec) target = resolved;
  }
  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  std::string tmpl = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  auto fail = [&](const char* what) {
    const int err = errno;
    throw EProjectError("Unable to write to " + Path + " (" + what + ": " + std::strerror(err) +
                        ")");
  };
  // mkstemp creates a new file with a random name (O_EXCL): nothing planted there is followed.
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) fail("cannot create a temporary file");
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0)
    ::fchmod(fd, st.st_mode & 07777);
  else
    ::fchmod(fd, 0644);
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
