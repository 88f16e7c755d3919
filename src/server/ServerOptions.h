// The server's command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Proxy.h"

namespace tw::server {

struct TServerOptions {
  std::string Bind = "127.0.0.1";
  int Port = 8480;
  std::string Database = "tollywinder.db";
  std::string Maps;       // empty: the map folder beside the executable
  std::string PublicUrl;  // empty: http://BIND:PORT
  int RatePerMinute = 120;
  int Threads = 8;
  int ConnectionsPerAddress = 64;     // open at once from one client address
  int HeadSeconds = 10;               // to send a request's head (and to wait between requests)
  int BodySeconds = 20;               // to send its body
  int DbSeconds = 5;                  // for PostgreSQL to connect or answer a statement
  std::vector<TCidr> TrustedProxies;  // whose X-Forwarded-For and X-Forwarded-Proto count
  int KeepBest = 0;  // results kept per level and nick, the best first; 0 keeps all
  bool Help = false;
  bool Version = false;
  bool MigrateOnly = false;  // apply the migrations and exit
  bool Check = false;        // say whether migrations are pending and exit
  bool operator==(const TServerOptions&) const = default;
};

// Reads "--name value" pairs; Error says what is wrong.
std::optional<TServerOptions> ParseServerArgs(const std::vector<std::string>& Args,
                                              std::string& Error);
// The arguments that give these options (every one written out).
std::vector<std::string> FormatServerArgs(const TServerOptions& Options);
std::string ServerUsage();

// A configuration file: one "key = value" a line, the keys those of the options without their
// dashes ("port = 8480", "trusted-proxy = 10.0.0.0/8", a key given again adds or replaces as
// the option does); blank lines and lines starting with "#" are skipped. The arguments they
// stand for, or nothing with the line and the reason in Error.
inline constexpr std::size_t kMaxConfigBytes = 64 * 1024;
std::optional<std::vector<std::string>> ParseConfig(std::string_view Text, std::string& Error);
// Arguments as "--key value" pairs (and lone flags), written as a configuration file.
std::string FormatConfig(const std::vector<std::string>& Args);

}  // namespace tw::server
