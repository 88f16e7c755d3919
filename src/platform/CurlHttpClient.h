// HTTP requests over libcurl, as path sharing makes them: HTTP/1.0 POSTs, time-outs, a bounded
// reply. Each request uses its own handle, so requests may run on several threads at once.
#pragma once

#include <string>

#include "services/HttpClient.h"

namespace tw {

// libcurl's lifetime: declared in the program block before any thread starts, it ends libcurl
// (when a request loaded it) after every request.
class TCurlGlobal {
 public:
  TCurlGlobal();
  ~TCurlGlobal();
  TCurlGlobal(const TCurlGlobal&) = delete;
  TCurlGlobal& operator=(const TCurlGlobal&) = delete;
};

inline constexpr const char* kCurlLibrary = "libcurl.so.4";

struct TCurlApi;

// Loads libcurl by its name with the first request; without it every request fails and says why.
class TCurlHttpClient final : public IHttpClient {
 public:
  explicit TCurlHttpClient(std::string Library = kCurlLibrary);
  THttpReply Post(const THttpRequest& Request) override;

 private:
  static THttpReply Post(const TCurlApi& Api, const THttpRequest& Request);
  std::string FLibrary;
};

}  // namespace tw
