#include "CommandLine.h"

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

}  // namespace tw
