// HTTP requests as path sharing makes them: blocking, on the caller's (worker) thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace tw {

struct THttpReply {
  bool Ok = false;  // the request succeeded (a reply with a success status arrived)
  int Status = 0;
  std::string Body;   // at most the bytes the request allowed, an error status's too
  std::string Error;  // why it failed
};

struct TMultipartFile {
  std::string FieldName;
  std::string Path;      // the file whose bytes are sent
  std::string FileName;  // sent as the part's filename parameter, as given
  std::string ContentType;
};

struct THttpRequest {
  std::string Url;
  std::vector<std::pair<std::string, std::string>> Headers;  // added to the library's own
  // A form body ("application/x-www-form-urlencoded") or, when Parts or Files is not empty,
  // a multipart body.
  std::string FormBody;
  std::vector<std::pair<std::string, std::string>> Parts;
  std::vector<TMultipartFile> Files;
  std::size_t MaxReplyBytes = 64 * 1024;  // the rest of a reply is read and dropped
  long ConnectTimeoutMs = 10000;          // a dead server never holds a worker for ever
  long TimeoutMs = 60000;
  const std::atomic<bool>* Abort = nullptr;  // set: the request ends as soon as it can
};

class IHttpClient {
 public:
  virtual ~IHttpClient() = default;
  // Safe to call from several threads at once.
  virtual THttpReply Post(const THttpRequest& Request) = 0;
};

// No network: every request fails at once.
class TNullHttpClient final : public IHttpClient {
 public:
  THttpReply Post(const THttpRequest&) override { return {false, 0, {}, "no HTTP client"}; }
};

}  // namespace tw
