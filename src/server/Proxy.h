// Who a request comes from behind a proxy, and where players reach the service: plain code on
// the request's header values, so that a client's claim is believed only from a trusted proxy.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw::server {

// An IPv6 address; IPv4 ones are kept IPv4-mapped (::ffff:a.b.c.d).
using TAddress = std::array<std::uint8_t, 16>;

// "a.b.c.d", "a.b.c.d/n" (n up to 32), "x:y::z" or "x:y::z/n" (up to 128); bits past the
// prefix are cleared.
struct TCidr {
  TAddress Net{};
  int Bits = 128;  // of the IPv6 form
  bool operator==(const TCidr&) const = default;
};
std::optional<TAddress> ParseAddress(std::string_view Text);
std::string FormatAddress(const TAddress& Address);
std::optional<TCidr> ParseCidr(std::string_view Text);
std::string FormatCidr(const TCidr& Cidr);
bool Contains(const TCidr& Cidr, const TAddress& Address);

// The client's address: Remote itself, unless Remote is a trusted proxy; then the rightmost
// address of X-Forwarded-For that is not a trusted proxy (a client may write what it likes on
// the left). What cannot be read leaves the last address known.
std::string ClientAddress(const std::string& Remote, std::string_view ForwardedFor,
                          const std::vector<TCidr>& Trusted);
bool IsTrusted(const std::string& Remote, const std::vector<TCidr>& Trusted);

// The start of the upload addresses handed out: the configured public URL; else "http://" (or
// a trusted proxy's X-Forwarded-Proto: "http" or "https") with the request's Host when it is a
// plain host name or address with an optional port; else the address and port the connection
// came in on.
std::string PublicBase(const std::string& Configured, std::string_view Host,
                       std::string_view ForwardedProto, bool FromTrustedProxy,
                       const std::string& LocalAddress, int LocalPort);

// Whether an Accept-Encoding value lets the answer be gzipped: "gzip" (or "x-gzip") or "*"
// with a weight above zero, "gzip" itself deciding where both are named.
bool AcceptsGzip(std::string_view AcceptEncoding);

}  // namespace tw::server
