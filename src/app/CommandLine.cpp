#include "CommandLine.h"

#include <cstdio>

#include "collection/Collection.h"
#include "support/FileUtil.h"

namespace tw {
namespace {

bool Empty(const char* S) {
  return !S || !*S;
}

// The toolkit's options that take the next argument as their value.
bool TakesValue(const std::string& A) {
  static const char* const kOptions[] = {
      "-platform",   "-platformpluginpath", "-platformtheme", "-plugin",       "-qwindowgeometry",
      "-geometry",   "-qwindowicon",        "-icon",          "-qwindowtitle", "-title",
      "-style",      "-stylesheet",         "-session",       "-display",      "-name",
      "-fontengine", "-qmljsdebugger"};
  for (const char* o : kOptions) {
    if (A == o) return true;
  }
  return false;
}

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& Args) {
  TCommandLine c;
  bool options = true;
  for (std::size_t i = 0; i < Args.size(); ++i) {
    const std::string& a = Args[i];
    if (!options || a.empty() || a[0] != '-') {
      if (c.Collection.empty()) c.Collection = a;
      continue;
    }
    if (a == "--") {
      options = false;
    } else if (TakesValue(a)) {
      ++i;
    } else if (a == "--help" || a == "-h") {
      c.Help = true;
    } else if (a == "--version") {
      c.Version = true;
    } else if (a == "--list" && i + 1 < Args.size() && c.List.empty()) {
      c.List = Args[++i];
    } else if (a.rfind("--", 0) == 0 && c.Unknown.empty()) {
      c.Unknown = a;
    }
  }
  return c;
}

std::string GameUsage() {
  return "Usage: tollywinder [options] [COLLECTION]\n"
         "Tollywinder, a box-pushing puzzle game: push every box onto a target.\n"
         "COLLECTION: a file of levels in the common notation (# $ . * @ +) to open.\n\n"
         "  --list FILE  list the levels of FILE, one a line (number, title, size and boxes,\n"
         "               or the reason it is refused), and exit: 0 when the file could be\n"
         "               read, 1 when not; no display is needed\n"
         "  --help     this text\n"
         "  --version  the version\n\n"
         "The toolkit's own options (-platform NAME, -style NAME, ...) are passed on to it.\n";
}

std::optional<std::string> MissingDisplay(const char* QtPlatform, const char* X11Display,
                                          const char* WaylandDisplay) {
  const std::string platform = Empty(QtPlatform) ? "" : QtPlatform;
  // A platform named outright (offscreen, vnc, eglfs, ...) needs no desktop display.
  const bool desktop =
      platform.empty() || platform.rfind("xcb", 0) == 0 || platform.rfind("wayland", 0) == 0;
  if (!desktop) return std::nullopt;
  const bool x11 = !Empty(X11Display), wayland = !Empty(WaylandDisplay);
  if (platform.rfind("xcb", 0) == 0 && !x11) return "DISPLAY is not set";
  if (platform.rfind("wayland", 0) == 0 && !wayland) return "WAYLAND_DISPLAY is not set";
  if (!x11 && !wayland) return "neither DISPLAY nor WAYLAND_DISPLAY is set";
  return std::nullopt;
}

int ListLevels(const std::string& File) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = ReadFileBytes(File, kMaxCollectionBytes);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tollywinder: %s cannot be read: %s\n", File.c_str(), e.what());
    return 1;
  }
  const std::string text = ListCollection(
      ParseCollection(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace tw
