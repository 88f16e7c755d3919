#include "CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace tw {
namespace {

struct TSink {
  std::string* Body;
  std::size_t Max;
};

std::size_t Write(char* Data, std::size_t Size, std::size_t Count, void* User) {
  auto* sink = static_cast<TSink*>(User);
  const std::size_t n = Size * Count;
  if (sink->Body->size() < sink->Max) {
    sink->Body->append(Data, std::min(n, sink->Max - sink->Body->size()));
  }
  return n;  // the rest is read and dropped
}

int Progress(void* User, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* abort = static_cast<const std::atomic<bool>*>(User);
  return abort && abort->load() ? 1 : 0;
}

}  // namespace

TCurlGlobal::TCurlGlobal() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
}

TCurlGlobal::~TCurlGlobal() {
  curl_global_cleanup();
}

THttpReply TCurlHttpClient::Post(const THttpRequest& R) {
  THttpReply reply;
  std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) {
    reply.Error = "the HTTP client could not be created";
    return reply;
  }
  CURL* c = curl.get();
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_URL, R.Url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);  // an error status is a failed request
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, R.ConnectTimeoutMs);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, R.TimeoutMs);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  TSink sink{&reply.Body, R.MaxReplyBytes};
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(R.Abort));

  std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(nullptr, &curl_slist_free_all);
  for (const auto& [name, value] : R.Headers) {
    curl_slist* more = curl_slist_append(headers.get(), (name + ": " + value).c_str());
    if (more) {
      headers.release();
      headers.reset(more);
    }
  }
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

  std::unique_ptr<curl_mime, void (*)(curl_mime*)> mime(nullptr, &curl_mime_free);
  if (!R.Parts.empty() || !R.Files.empty()) {
    mime.reset(curl_mime_init(c));
    for (const auto& [name, value] : R.Parts) {
      curl_mimepart* part = curl_mime_addpart(mime.get());
      curl_mime_name(part, name.c_str());
      curl_mime_data(part, value.data(), value.size());
    }
    for (const TMultipartFile& f : R.Files) {
      curl_mimepart* part = curl_mime_addpart(mime.get());
      curl_mime_name(part, f.FieldName.c_str());
      curl_mime_filedata(part, f.Path.c_str());
      curl_mime_filename(part, f.FileName.c_str());  // after filedata, which sets the base name
      curl_mime_type(part, f.ContentType.c_str());
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
  } else {
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, long(R.FormBody.size()));
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, R.FormBody.c_str());
  }

  const CURLcode rc = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  reply.Status = int(status);
  reply.Ok = rc == CURLE_OK;
  if (!reply.Ok) reply.Error = error[0] ? error : curl_easy_strerror(rc);
  return reply;
}

}  // namespace tw
