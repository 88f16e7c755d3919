// HTTP requests over libcurl, as path sharing makes them: HTTP/1.0 POSTs, time-outs, a bounded
// reply. Each request uses its own handle, so requests may run on several threads at once.
#pragma once

#include "services/HttpClient.h"

namespace tw {

// libcurl's global set-up, once, in the program block before any thread starts.
class TCurlGlobal {
 public:
  TCurlGlobal();
  ~TCurlGlobal();
  TCurlGlobal(const TCurlGlobal&) = delete;
  TCurlGlobal& operator=(const TCurlGlobal&) = delete;
};

class TCurlHttpClient final : public IHttpClient {
 public:
  THttpReply Post(const THttpRequest& Request) override;
};

}  // namespace tw
