// The server's command line.
#pragma once

#include <optional>
#include <string>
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
  bool Help = false;
  bool Version = false;
  bool operator==(const TServerOptions&) const = default;
};

// Reads "--name value" pairs; Error says what is wrong.
std::optional<TServerOptions> ParseServerArgs(const std::vector<std::string>& Args,
                                              std::string& Error);
// The arguments that give these options (every one written out).
std::vector<std::string> FormatServerArgs(const TServerOptions& Options);
std::string ServerUsage();

}  // namespace tw::server
