// Who a request comes from behind a proxy, and the address players are sent to upload at.
#include <gtest/gtest.h>

#include "Proxy.h"

using namespace tw::server;

namespace {

// Each parse is dereferenced without a check, so every text passed in must be a valid network.
std::vector<TCidr> Nets(std::initializer_list<const char*> Texts) {
  std::vector<TCidr> nets;
  for (const char* t : Texts) nets.push_back(*ParseCidr(t));
  return nets;
}

}  // namespace

TEST(Proxy, NetworksReadBackAsTheyAreWritten) {
  const struct {
    const char* Text;
    const char* Formatted;
  } good[] = {{"10.0.0.0/8", "10.0.0.0/8"},
              {"10.1.2.3/8", "10.0.0.0/8"},
              {"127.0.0.1", "127.0.0.1/32"},
              {"0.0.0.0/0", "0.0.0.0/0"},
              {"::1", "::1/128"},
              {"fd00::/8", "fd00::/8"},
              {"2001:db8::7/32", "2001:db8::/32"}};
  for (const auto& g : good) {
    const auto c = ParseCidr(g.Text);
    ASSERT_TRUE(c) << g.Text;
    EXPECT_EQ(FormatCidr(*c), g.Formatted);
    EXPECT_EQ(ParseCidr(FormatCidr(*c)), c) << g.Text;
  }
  // Refused: an empty text, a prefix beyond the address's bits, a short IPv4 address, a prefix
  // that is empty, negative or followed by text, a host name, a blank before the slash, and a
  // bracketed IPv6 address.
  for (const char* bad : {"", "10.0.0.0/33", "10.0.0/8", "::1/129", "10.0.0.0/", "10.0.0.0/-1",
                          "10.0.0.0/8x", "host.example", "1.2.3.4 /8", "[::1]/8x"}) {
    EXPECT_FALSE(ParseCidr(bad)) << bad;
  }
}

TEST(Proxy, TheClientIsBelievedOnlyFromATrustedProxy) {
  const auto trusted = Nets({"10.0.0.0/8", "::1"});
  const struct {
    const char* Remote;
    const char* ForwardedFor;
    const char* Client;
  } cases[] = {
      {"203.0.113.9", "198.51.100.1", "203.0.113.9"},  // not a proxy: its claim is ignored
      {"10.0.0.5", "198.51.100.1", "198.51.100.1"},
      {"10.0.0.5", "", "10.0.0.5"},
      {"10.0.0.5", "6.6.6.6, 198.51.100.1", "198.51.100.1"},   // the left part is the client's
      {"10.0.0.5", "198.51.100.1, 10.0.0.7", "198.51.100.1"},  // two proxies of ours
      {"10.0.0.5", "not an address", "10.0.0.5"},
      {"10.0.0.5", "1.2.3.4, junk", "10.0.0.5"},
      {"::1", "2001:db8::5", "2001:db8::5"},
      {"::ffff:10.0.0.5", "198.51.100.1", "198.51.100.1"},  // IPv4 on an IPv6 socket
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClientAddress(c.Remote, c.ForwardedFor, trusted), c.Client)
        << c.Remote << " | " << c.ForwardedFor;
  }
}

// The arguments are the configured base, the Host value, the forwarded protocol, whether the peer
// is a trusted proxy, and the address and port the request came in on. A configured base wins
// outright. Otherwise Host is used with http unless a trusted proxy says https; any other protocol
// is ignored. A Host that is empty or no host name falls back to the incoming address and port.
TEST(Proxy, UploadAddressesNeverUseTheAddressBoundTo) {
  const struct {
    const char* Configured;
    const char* Host;
    const char* Proto;
    bool Trusted;
    const char* Base;
  } cases[] = {
      {"https://share.example", "evil.example", "http", true, "https://share.example"},
      {"", "share.example:8480", "", false, "http://share.example:8480"},
      {"", "share.example", "https", true, "https://share.example"},
      {"", "share.example", "https", false, "http://share.example"},  // only a proxy says so
      {"", "share.example", "gopher", true, "http://share.example"},
      {"", "a b/c", "", false, "http://192.0.2.7:8480"},  // not a host: where it came in
      {"", "", "", false, "http://192.0.2.7:8480"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PublicBase(c.Configured, c.Host, c.Proto, c.Trusted, "192.0.2.7", 8480), c.Base)
        << c.Host;
  }
  // An IPv6 address is put in brackets in the URL, and the port is written even when it is 80.
  EXPECT_EQ(PublicBase("", "", "", false, "::1", 80), "http://[::1]:80");
}
