/*
 * Parses, formats and compares network addresses, storing each as 16 IPv6 bytes with IPv4 ones
 * mapped to ::ffff:a.b.c.d, so one bitwise prefix test serves both families. ParseAddress and
 * IsTrusted underlie ClientAddress and PublicBase, which decide how much of a request's forwarded
 * headers to believe. AcceptsGzip reads Accept-Encoding weights separately. Nothing here keeps
 * state between calls.
 */
#include "Proxy.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tw::server {
namespace {

std::string_view Trim(std::string_view S) {
  while (!S.empty() && (S.front() == ' ' || S.front() == '\t')) S.remove_prefix(1);
  while (!S.empty() && (S.back() == ' ' || S.back() == '\t')) S.remove_suffix(1);
  return S;
}

// An address is IPv4-mapped when its first ten bytes are zero and the next two are 0xff.
bool IsV4Mapped(const TAddress& A) {
  return std::all_of(A.begin(), A.begin() + 10, [](std::uint8_t B) { return B == 0; }) &&
         A[10] == 0xff && A[11] == 0xff;
}

}  // namespace

std::optional<TAddress> ParseAddress(std::string_view Text) {
  Text = Trim(Text);
  // Brackets are stripped so that "[::1]", as written in a Host or URL, parses like "::1".
  if (Text.size() >= 2 && Text.front() == '[' && Text.back() == ']') {
    Text = Text.substr(1, Text.size() - 2);
  }
  // 45 characters is the longest text form of an IPv6 address, so longer input is refused before
  // copying.
  if (Text.empty() || Text.size() > 45) return std::nullopt;
  const std::string text(Text);
  TAddress a{};
  in_addr v4{};
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
    a[10] = a[11] = 0xff;
    std::copy_n(reinterpret_cast<const std::uint8_t*>(&v4), 4, a.begin() + 12);
    return a;
  }
  if (inet_pton(AF_INET6, text.c_str(), a.data()) == 1) return a;
  return std::nullopt;
}

std::string FormatAddress(const TAddress& A) {
  char text[INET6_ADDRSTRLEN] = {};
  if (IsV4Mapped(A)) {
    inet_ntop(AF_INET, A.data() + 12, text, sizeof text);
  } else {
    inet_ntop(AF_INET6, A.data(), text, sizeof text);
  }
  return text;
}

std::optional<TCidr> ParseCidr(std::string_view Text) {
  // Written by an operator, exactly: no blanks, no brackets.
  if (Text.find_first_of(" \t[]") != std::string_view::npos) return std::nullopt;
  const std::size_t slash = Text.find('/');
  const auto address = ParseAddress(Text.substr(0, slash));
  if (!address) return std::nullopt;
  const bool v4 = IsV4Mapped(*address) && Text.substr(0, slash).find(':') == std::string_view::npos;
  int bits = v4 ? 32 : 128;
  if (slash != std::string_view::npos) {
    const std::string_view b = Text.substr(slash + 1);
    const auto [end, ec] = std::from_chars(b.data(), b.data() + b.size(), bits);
    if (ec != std::errc() || end != b.data() + b.size() || b.empty() || bits < 0 ||
        bits > (v4 ? 32 : 128)) {
      return std::nullopt;
    }
  }
  TCidr c;
  c.Bits = v4 ? bits + 96 : bits;
  c.Net = *address;
  for (int i = 0; i < 128; ++i) {
    if (i >= c.Bits) c.Net[std::size_t(i / 8)] &= std::uint8_t(~(0x80 >> (i % 8)));
  }
  return c;
}

std::string FormatCidr(const TCidr& C) {
  // A mapped net with a prefix shorter than 96 bits covers more than IPv4, so it is shown in IPv6
  // form.
  const bool v4 = IsV4Mapped(C.Net) && C.Bits >= 96;
  return FormatAddress(C.Net) + "/" + std::to_string(v4 ? C.Bits - 96 : C.Bits);
}

bool Contains(const TCidr& C, const TAddress& A) {
  // Compares the first Bits bits one at a time; with Bits 0 every address matches.
  for (int i = 0; i < C.Bits; ++i) {
    const std::uint8_t mask = std::uint8_t(0x80 >> (i % 8));
    if ((C.Net[std::size_t(i / 8)] & mask) != (A[std::size_t(i / 8)] & mask)) return false;
  }
  return true;
}

bool IsTrusted(const std::string& Remote, const std::vector<TCidr>& Trusted) {
  const auto a = ParseAddress(Remote);
  return a && std::any_of(Trusted.begin(), Trusted.end(),
                          [&](const TCidr& C) { return Contains(C, *a); });
}

std::string ClientAddress(const std::string& Remote, std::string_view ForwardedFor,
                          const std::vector<TCidr>& Trusted) {
  // A peer that is not a trusted proxy cannot vouch for anything, so its header is ignored.
  if (!IsTrusted(Remote, Trusted)) return Remote;
  std::string client = Remote;
  // From the right: each hop a trusted proxy wrote, until the first address it did not vouch for.
  for (int hops = 0; hops < 32 && !ForwardedFor.empty(); ++hops) {
    const std::size_t comma = ForwardedFor.rfind(',');
    const std::string_view item =
        comma == std::string_view::npos ? ForwardedFor : ForwardedFor.substr(comma + 1);
    ForwardedFor =
        comma == std::string_view::npos ? std::string_view() : ForwardedFor.substr(0, comma);
    const auto a = ParseAddress(item);
    if (!a) break;
    client = FormatAddress(*a);
    if (!IsTrusted(client, Trusted)) break;
  }
  return client;
}

std::string PublicBase(const std::string& Configured, std::string_view Host,
                       std::string_view ForwardedProto, bool FromTrustedProxy,
                       const std::string& LocalAddress, int LocalPort) {
  if (!Configured.empty()) return Configured;
  // The forwarded scheme counts only from a trusted proxy and only when it is exactly "http" or
  // "https".
  const std::string scheme =
      FromTrustedProxy && (ForwardedProto == "https" || ForwardedProto == "http")
          ? std::string(ForwardedProto)
          : "http";
  // Host is used only when it holds nothing but name, address and port characters, so no other
  // text reaches the upload addresses.
  const bool plain =
      !Host.empty() && Host.size() <= 255 &&
      std::all_of(Host.begin(), Host.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
      });
  // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on a chain of +.
  std::string base = scheme;
  base.append("://");
  if (plain) return base.append(Host);
  const auto local = ParseAddress(LocalAddress);
  if (!local) {
    base.append("127.0.0.1");
  } else if (IsV4Mapped(*local)) {
    base.append(FormatAddress(*local));
  } else {
    base.append("[").append(FormatAddress(*local)).append("]");
  }
  return base.append(":").append(std::to_string(LocalPort));
}

bool AcceptsGzip(std::string_view Value) {
  auto trim = [](std::string_view S) {
    while (!S.empty() && (S.front() == ' ' || S.front() == '\t')) S.remove_prefix(1);
    while (!S.empty() && (S.back() == ' ' || S.back() == '\t')) S.remove_suffix(1);
    return S;
  };
  auto lower = [](std::string_view S) {
    std::string out(S);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  // Repeated entries keep their highest value, so one accepting entry outweighs a refusing one for
  // the same coding.
  int gzip = -1, any = -1;  // -1 not named, 0 refused, 1 taken
  while (!Value.empty()) {
    const std::size_t comma = Value.find(',');
    std::string_view item = Value.substr(0, comma);
    Value.remove_prefix(comma == std::string_view::npos ? Value.size() : comma + 1);
    const std::size_t semi = item.find(';');
    const std::string coding = lower(trim(item.substr(0, semi)));
    bool weighted = true;
    std::string_view params = semi == std::string_view::npos ? "" : item.substr(semi + 1);
    while (!params.empty()) {
      const std::size_t next = params.find(';');
      const std::string param = lower(trim(params.substr(0, next)));
      params.remove_prefix(next == std::string_view::npos ? params.size() : next + 1);
      // Only the q parameter matters; rfind at position 0 tests for the prefix.
      if (param.rfind("q=", 0) != 0) continue;
      // A weight of zero ("0", "0.", "0.000") refuses the coding; anything else takes it.
      const std::string q = param.substr(2);
      // A weight with any character other than 0 or a dot, such as "1" or "0.5", takes the coding;
      // an empty weight also takes it.
      weighted = q.empty() || q.find_first_not_of("0.") != std::string::npos;
    }
    if (coding == "gzip" || coding == "x-gzip") {
      gzip = std::max(gzip, int(weighted));
    } else if (coding == "*") {
      any = std::max(any, int(weighted));
    }
  }
  // Where gzip is named, its own weight decides: "gzip;q=0, *" refuses gzip, while "*" alone
  // accepts it.
  return gzip >= 0 ? gzip == 1 : any == 1;
}

}  // namespace tw::server
