/*
 * Reads and writes the server's options in two forms: command-line arguments and a "key = value"
 * configuration text. ParseServerArgs walks the arguments into a TServerOptions and checks each
 * numeric value against its range. ParseConfig turns each config line into the matching "--key
 * value" arguments and checks every line through ParseServerArgs, so an error names its line.
 * FormatServerArgs and FormatConfig go the other way; FormatConfig quotes any value that would
 * otherwise read back differently.
 */
#include "ServerOptions.h"

#include <charconv>

namespace tw::server {
namespace {

// std::from_chars must consume the whole text and accepts no '+' or blanks: "80x" fails, "070"
// gives 70, and an overflow fails through its error code before the range check.
bool ReadInt(const std::string& Text, int Min, int Max, int& Out) {
  int v = 0;
  const auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), v);
  if (ec != std::errc() || end != Text.data() + Text.size() || v < Min || v > Max) return false;
  Out = v;
  return true;
}

}  // namespace

// Flags take no value, and every other option takes the next argument. A repeated option
// overwrites the earlier value, except --trusted-proxy, which accumulates.
std::optional<TServerOptions> ParseServerArgs(const std::vector<std::string>& Args,
                                              std::string& Error) {
  TServerOptions o;
  for (std::size_t i = 0; i < Args.size(); ++i) {
    const std::string& a = Args[i];
    if (a == "--help" || a == "-h") {
      o.Help = true;
      continue;
    }
    if (a == "--version") {
      o.Version = true;
      continue;
    }
    if (a == "--migrate-only" || a == "--check") {
      (a == "--check" ? o.Check : o.MigrateOnly) = true;
      continue;
    }
    // A trailing option without a value: names starting with "--" are told they need one, anything
    // else is unknown.
    if (i + 1 >= Args.size()) {
      Error = a.rfind("--", 0) == 0 ? a + " needs a value" : "unknown argument " + a;
      return std::nullopt;
    }
    // The next argument is taken as the value even if it looks like an option: "--bind --port"
    // binds to "--port".
    const std::string& v = Args[++i];
    if (a == "--bind") {
      o.Bind = v;
    } else if (a == "--port") {
      if (!ReadInt(v, 0, 65535, o.Port)) {
        Error = "--port must be 0 to 65535";
        return std::nullopt;
      }
    } else if (a == "--database") {
      o.Database = v;
    } else if (a == "--maps") {
      o.Maps = v;
    } else if (a == "--public-url") {
      o.PublicUrl = v;
      while (!o.PublicUrl.empty() && o.PublicUrl.back() == '/') o.PublicUrl.pop_back();
    } else if (a == "--rate-limit") {
      if (!ReadInt(v, 1, 1000000, o.RatePerMinute)) {
        Error = "--rate-limit must be 1 to 1000000 requests a minute";
        return std::nullopt;
      }
    } else if (a == "--connections-per-address") {
      if (!ReadInt(v, 1, 100000, o.ConnectionsPerAddress)) {
        Error = "--connections-per-address must be 1 to 100000";
        return std::nullopt;
      }
    } else if (a == "--head-timeout" || a == "--body-timeout" || a == "--db-timeout") {
      int& seconds = a == "--head-timeout"   ? o.HeadSeconds
                     : a == "--body-timeout" ? o.BodySeconds
                                             : o.DbSeconds;
      if (!ReadInt(v, 1, 3600, seconds)) {
        Error = a + " must be 1 to 3600 seconds";
        return std::nullopt;
      }
    } else if (a == "--trusted-proxy") {
      const auto cidr = ParseCidr(v);
      if (!cidr) {
        Error = "--trusted-proxy needs an address or a network (CIDR), not " + v;
        return std::nullopt;
      }
      o.TrustedProxies.push_back(*cidr);
    } else if (a == "--keep-best") {
      if (!ReadInt(v, 0, 1000000, o.KeepBest)) {
        Error = "--keep-best must be 0 (all) to 1000000";
        return std::nullopt;
      }
    } else if (a == "--threads") {
      if (!ReadInt(v, 1, 256, o.Threads)) {
        Error = "--threads must be 1 to 256";
        return std::nullopt;
      }
    } else {
      Error = "unknown argument " + a;
      return std::nullopt;
    }
    // Checked after the switch, so an empty value is refused even for text options such as --bind;
    // numeric options have already failed in ReadInt.
    if (v.empty()) {
      Error = a + " needs a value";
      return std::nullopt;
    }
  }
  return o;
}

// The core options are always written. --maps and --public-url are written only when non-empty,
// --keep-best only when not 0, and the flags come last.
std::vector<std::string> FormatServerArgs(const TServerOptions& O) {
  std::vector<std::string> a = {"--bind",
                                O.Bind,
                                "--port",
                                std::to_string(O.Port),
                                "--database",
                                O.Database,
                                "--rate-limit",
                                std::to_string(O.RatePerMinute),
                                "--threads",
                                std::to_string(O.Threads),
                                "--connections-per-address",
                                std::to_string(O.ConnectionsPerAddress),
                                "--head-timeout",
                                std::to_string(O.HeadSeconds),
                                "--body-timeout",
                                std::to_string(O.BodySeconds),
                                "--db-timeout",
                                std::to_string(O.DbSeconds)};
  // Each proxy becomes its own pair, matching how ParseServerArgs accumulates them.
  for (const TCidr& c : O.TrustedProxies) a.insert(a.end(), {"--trusted-proxy", FormatCidr(c)});
  if (!O.Maps.empty()) a.insert(a.end(), {"--maps", O.Maps});
  if (!O.PublicUrl.empty()) a.insert(a.end(), {"--public-url", O.PublicUrl});
  if (O.KeepBest) a.insert(a.end(), {"--keep-best", std::to_string(O.KeepBest)});
  if (O.Help) a.push_back("--help");
  if (O.Version) a.push_back("--version");
  if (O.MigrateOnly) a.push_back("--migrate-only");
  if (O.Check) a.push_back("--check");
  return a;
}

namespace {

// A trailing '\r' is stripped, so CRLF lines read like LF lines; a leading '\r' is kept.
std::string_view Trim(std::string_view S) {
  while (!S.empty() && (S.front() == ' ' || S.front() == '\t')) S.remove_prefix(1);
  while (!S.empty() && (S.back() == ' ' || S.back() == '\t' || S.back() == '\r'))
    S.remove_suffix(1);
  return S;
}

// The four options that take no value.
bool IsFlag(std::string_view Key) {
  return Key == "help" || Key == "version" || Key == "migrate-only" || Key == "check";
}

}  // namespace

std::optional<std::vector<std::string>> ParseConfig(std::string_view Text, std::string& Error) {
  // The size limit is checked before any line is scanned.
  if (Text.size() > kMaxConfigBytes) {
    Error = "the configuration is larger than " + std::to_string(kMaxConfigBytes) + " bytes";
    return std::nullopt;
  }
  std::vector<std::string> args;
  // number counts every line, blank and comment lines included, so an error names the line as it
  // stands in the file.
  for (int number = 1; !Text.empty(); ++number) {
    const std::size_t eol = Text.find('\n');
    const std::string_view line = Trim(Text.substr(0, eol));
    Text.remove_prefix(eol == std::string_view::npos ? Text.size() : eol + 1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t eq = line.find('=');
    const std::string_view key = Trim(line.substr(0, eq));
    // A line without '=' has an empty value; below, only flags may lack the '='.
    std::string_view value = eq == std::string_view::npos ? "" : Trim(line.substr(eq + 1));
    const std::string where = "line " + std::to_string(number) + ": ";
    if (!value.empty() && value.front() == '"') {
      // Quoted: everything up to the next quote, blanks and "#" included; a comment may follow.
      const std::size_t close = value.find('"', 1);
      const std::string_view after =
          close == std::string_view::npos ? "" : Trim(value.substr(close + 1));
      // "a b" # note gives a b; "x" y is refused as text after the closing quote.
      if (close == std::string_view::npos || (!after.empty() && after.front() != '#')) {
        Error = where + (close == std::string_view::npos ? "a quote that is not closed"
                                                         : "text after the closing quote");
        return std::nullopt;
      }
      value = value.substr(1, close - 1);
    } else {
      // A "#" after a blank (or as the value's first sign) starts a comment.
      for (std::size_t i = 0; i < value.size(); ++i) {
        // "url#frag" keeps its '#', while "a #c" becomes "a".
        if (value[i] == '#' && (i == 0 || value[i - 1] == ' ' || value[i - 1] == '\t')) {
          value = Trim(value.substr(0, i));
          break;
        }
      }
    }
    const bool keyOk = !key.empty() && key.find_first_not_of("abcdefghijklmnopqrstuvwxyz-") ==
                                           std::string_view::npos;
    // Flags must have no '=' and every other key must have one. The key "config" is refused, so a
    // configuration cannot name another.
    if (!keyOk || (eq == std::string_view::npos) != IsFlag(key) || key == "config") {
      Error = where + "not \"key = value\" with a known key";
      return std::nullopt;
    }
    if (value.find('\0') != std::string_view::npos) {
      Error = where + "a zero byte";
      return std::nullopt;
    }
    // Becomes "--key" for a flag, else "--key" followed by the value.
    std::vector<std::string> pair = {"--" + std::string(key)};
    if (!IsFlag(key)) pair.emplace_back(value);
    // Each value is checked here, so that a wrong one is reported with its line.
    std::string why;
    if (!ParseServerArgs(pair, why)) {
      Error = where + why;
      return std::nullopt;
    }
    args.insert(args.end(), pair.begin(), pair.end());
  }
  return args;
}

// Strips a leading "--" from each key and writes flags alone. A final key without a value is
// dropped.
std::string FormatConfig(const std::vector<std::string>& Args) {
  std::string text;
  for (std::size_t i = 0; i < Args.size(); ++i) {
    const std::string key = Args[i].substr(Args[i].rfind("--", 0) == 0 ? 2 : 0);
    if (IsFlag(key)) {
      text += key + "\n";
    } else if (i + 1 < Args.size()) {
      const std::string& value = Args[++i];
      // Quoted where it would otherwise read differently: blanks at an end, a "#", a leading
      // quote, nothing at all.
      bool quote = value.empty() || value.front() == '"' || value.front() == ' ' ||
                   value.front() == '\t' || value.back() == ' ' || value.back() == '\t' ||
                   value.back() == '\r';
      for (std::size_t k = 0; k < value.size(); ++k) {
        quote =
            quote || (value[k] == '#' && (k == 0 || value[k - 1] == ' ' || value[k - 1] == '\t'));
      }
      text += key + " = " + (quote ? "\"" + value + "\"" : value) + "\n";
    }
  }
  return text;
}

std::string ServerUsage() {
  return "Usage: tollywinder-server [options]\n"
         "The path-sharing service of Tollywinder: judges every shared winning path by replaying\n"
         "it on the level, keeps the best results and shows them on a web page.\n\n"
         "  --bind ADDR         address to listen on (default 127.0.0.1)\n"
         "  --port N            port to listen on, 0 for any free one (default 8480)\n"
         "  --database DB       a SQLite file (default tollywinder.db in the working folder), or\n"
         "                      postgresql://USER@HOST:PORT/NAME to share one PostgreSQL\n"
         "                      database among several servers\n"
         "  --maps DIR          the level maps 01.map to 21.map (default: the map folder beside\n"
         "                      the executable, else ../share/tollywinder/map from it); the\n"
         "                      textures are read from DIR/../texture\n"
         "  --public-url URL    the address players reach this server at, used in upload\n"
         "                      addresses (default: the Host the request names)\n"
         "  --rate-limit N      requests a minute one address may make (default 120)\n"
         "  --threads N         threads carrying requests, and as many calling the database\n"
         "                      (default 8); waiting connections hold no thread\n"
         "  --connections-per-address N\n"
         "                      connections one address may hold open at once (default 64)\n"
         "  --head-timeout S    seconds a client has to send a request's head, and to send the\n"
         "                      next one on a kept-alive connection (default 10)\n"
         "  --body-timeout S    seconds a client has to send a request's body (default 20)\n"
         "  --db-timeout S      seconds a request waits for the database, and PostgreSQL has\n"
         "                      to connect or to answer a statement (default 5); then the\n"
         "                      request is answered 503 with Retry-After\n"
         "  --trusted-proxy NET a proxy (an address, or a network as 10.0.0.0/8) whose\n"
         "                      X-Forwarded-For and X-Forwarded-Proto are believed; the rate\n"
         "                      limit and the log then use the client's address; repeatable\n"
         "  --keep-best K       keep only the best K results of each level and nick (default 0:\n"
         "                      all)\n"
         "  --config FILE       read options from FILE, one \"key = value\" a line (keys as\n"
         "                      the options without their dashes); the command line wins\n"
         "  --migrate-only      bring the database's schema up to date and exit\n"
         "  --check             say whether the schema is up to date; exit 0 if so, else 1\n"
         "  --help              this text\n"
         "  --version           the version\n\n"
         "The game posts to PUBLIC-URL/share. The page of best results is at PUBLIC-URL/.\n";
}

}  // namespace tw::server
