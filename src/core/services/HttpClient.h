// HTTP requests as path sharing makes them: blocking, on the caller's (worker) thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tw {

struct THttpReply {
  bool Ok = false;  // a reply arrived (any status)
  int Status = 0;
  std::string Body;   // at most the bytes the request allowed
  std::string Error;  // why no reply arrived
};

struct TMultipartFile {
  std::string FieldName;
  std::string FileName;  // sent as the part's filename parameter, as given
  std::string ContentType;
  std::string Bytes;
};

struct THttpRequest {
  std::string Url;
  std::vector<std::pair<std::string, std::string>> Headers;  // added to the library's own
  // A form body ("application/x-www-form-urlencoded") or, when Parts or Files is not empty,
  // a multipart body.
  std::string FormBody;
  std::vector<std::pair<std::string, std::string>> Parts;
  std::vector<TMultipartFile> Files;
  std::size_t MaxReplyBytes = 64 * 1024;
};

class IHttpClient {
 public:
  virtual ~IHttpClient() = default;
  virtual THttpReply Post(const THttpRequest& Request) = 0;
};

// No network: every request fails at once.
class TNullHttpClient final : public IHttpClient {
 public:
  THttpReply Post(const THttpRequest&) override { return {false, 0, {}, "no HTTP client"}; }
};

}  // namespace tw
