/*
 * Sends HTTP POST requests through libcurl, loaded at run time with dlopen by library name instead
 * of being linked in. The first Post for a name loads the library under a mutex and keeps either
 * its function table or the reason it failed, and later Posts reuse that entry. Each request gets
 * a fresh easy handle with timeouts, allowed protocols, a size-capped body sink and an abort
 * check, then a multipart or a plain form body. curl's result code and the HTTP status become the
 * reply. TCurlGlobal's destructor runs global cleanup for every library that loaded and empties
 * the cache.
 */
#include "CurlHttpClient.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace tw {
namespace {

// Where the reply body goes, and the most bytes of it that are kept.
struct TSink {
  std::string* Body;
  std::size_t Max;
};

// Returning fewer bytes than were handed in would make curl end the transfer with an error, so the
// whole count is always returned. Example: with Max 10, a body of 8 and a chunk of 5, only 2 bytes
// are appended and 5 is returned.
std::size_t Write(char* Data, std::size_t Size, std::size_t Count, void* User) {
  auto* sink = static_cast<TSink*>(User);
  const std::size_t n = Size * Count;
  if (sink->Body->size() < sink->Max) {
    sink->Body->append(Data, std::min(n, sink->Max - sink->Body->size()));
  }
  return n;  // the rest is read and dropped
}

// A nonzero return makes curl abort the transfer; with no flag given, the transfer is never
// aborted from here.
int Progress(void* User, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* abort = static_cast<const std::atomic<bool>*>(User);
  return abort && abort->load() ? 1 : 0;
}

}  // namespace

// The functions of libcurl the client calls, looked up in the library loaded by name.
struct TCurlApi {
  decltype(&curl_global_init) global_init;
  decltype(&curl_global_cleanup) global_cleanup;
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_perform) easy_perform;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_strerror) easy_strerror;
  decltype(&curl_slist_append) slist_append;
  decltype(&curl_slist_free_all) slist_free_all;
  decltype(&curl_mime_init) mime_init;
  decltype(&curl_mime_free) mime_free;
  decltype(&curl_mime_addpart) mime_addpart;
  decltype(&curl_mime_name) mime_name;
  decltype(&curl_mime_data) mime_data;
  decltype(&curl_mime_filedata) mime_filedata;
  decltype(&curl_mime_filename) mime_filename;
  decltype(&curl_mime_type) mime_type;
};

namespace {

// Casts the looked-up symbol to the field's own pointer type; false when the library has no such
// name.
template <class F>
bool Find(void* Library, const char* Name, F& Fn) {
  Fn = reinterpret_cast<F>(dlsym(Library, Name));
  return Fn != nullptr;
}

// Null, with the reason in Error, when the library or one of its functions is missing.
std::unique_ptr<TCurlApi> Load(const std::string& Library, std::string& Error) {
  // RTLD_NOW resolves every symbol at load, so a broken library fails here and not in the middle
  // of a request.
  void* lib = dlopen(Library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* why = dlerror();
    Error = "the HTTP library " + Library + " could not be loaded" +
            (why ? std::string(": ") + why : "");
    return nullptr;
  }
  auto api = std::make_unique<TCurlApi>();
  // The && chain stops at the first missing function.
  const bool all =
      Find(lib, "curl_global_init", api->global_init) &&
      Find(lib, "curl_global_cleanup", api->global_cleanup) &&
      Find(lib, "curl_easy_init", api->easy_init) &&
      Find(lib, "curl_easy_cleanup", api->easy_cleanup) &&
      Find(lib, "curl_easy_setopt", api->easy_setopt) &&
      Find(lib, "curl_easy_perform", api->easy_perform) &&
      Find(lib, "curl_easy_getinfo", api->easy_getinfo) &&
      Find(lib, "curl_easy_strerror", api->easy_strerror) &&
      Find(lib, "curl_slist_append", api->slist_append) &&
      Find(lib, "curl_slist_free_all", api->slist_free_all) &&
      Find(lib, "curl_mime_init", api->mime_init) && Find(lib, "curl_mime_free", api->mime_free) &&
      Find(lib, "curl_mime_addpart", api->mime_addpart) &&
      Find(lib, "curl_mime_name", api->mime_name) && Find(lib, "curl_mime_data", api->mime_data) &&
      Find(lib, "curl_mime_filedata", api->mime_filedata) &&
      Find(lib, "curl_mime_filename", api->mime_filename) &&
      Find(lib, "curl_mime_type", api->mime_type);
  // Reached once per library name, because Loaded caches the outcome, failures included.
  if (!all || api->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    Error = "the HTTP library " + Library + " is not one this game can use";
    dlclose(lib);
    return nullptr;
  }
  return api;  // the library stays loaded for as long as the program runs
}

// libcurl and the TLS library under it (together about 6 MB and some thirty libraries) are
// loaded by the first request, on the sharing worker: a player who does not share does not pay.
// Each library name is tried once; what it gave (the functions or the reason) is kept.
struct TLoaded {
  std::unique_ptr<TCurlApi> Api;
  std::string Error;
};

std::mutex gLoadedMutex;
std::map<std::string, TLoaded> gLoaded;  // entries stay in place until libcurl is ended

// try_emplace under the lock means only the first caller loads, and others wait on the mutex. A
// map node does not move, so the returned reference stays valid until the map is cleared.
const TLoaded& Loaded(const std::string& Library) {
  const std::lock_guard lock(gLoadedMutex);
  auto [it, fresh] = gLoaded.try_emplace(Library);
  if (fresh) it->second.Api = Load(Library, it->second.Error);
  return it->second;
}

}  // namespace

TCurlGlobal::TCurlGlobal() = default;

// Cleans up under the same lock Loaded takes; libraries that failed to load have no Api and are
// skipped.
TCurlGlobal::~TCurlGlobal() {
  const std::lock_guard lock(gLoadedMutex);
  for (auto& [name, loaded] : gLoaded) {
    if (loaded.Api) loaded.Api->global_cleanup();
  }
  gLoaded.clear();
}

TCurlHttpClient::TCurlHttpClient(std::string Library) : FLibrary(std::move(Library)) {}

THttpReply TCurlHttpClient::Post(const THttpRequest& R) {
  const TLoaded& curl = Loaded(FLibrary);
  if (curl.Api) return Post(*curl.Api, R);
  THttpReply reply;
  reply.Error = curl.Error;
  return reply;
}

THttpReply TCurlHttpClient::Post(const TCurlApi& Api, const THttpRequest& R) {
  THttpReply reply;
  std::unique_ptr<CURL, void (*)(CURL*)> curl(Api.easy_init(), Api.easy_cleanup);
  if (!curl) {
    reply.Error = "the HTTP client could not be created";
    return reply;
  }
  CURL* c = curl.get();
  // Filled by curl with a specific message on failure; it must outlive easy_perform below.
  char error[CURL_ERROR_SIZE] = {};
  Api.easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  Api.easy_setopt(c, CURLOPT_URL, R.Url.c_str());
  Api.easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
  // Keeps curl from using signals for its timeouts, since requests run on a worker thread.
  Api.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  Api.easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, R.ConnectTimeoutMs);
  Api.easy_setopt(c, CURLOPT_TIMEOUT_MS, R.TimeoutMs);
  Api.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  TSink sink{&reply.Body, R.MaxReplyBytes};
  Api.easy_setopt(c, CURLOPT_WRITEFUNCTION, &Write);
  Api.easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  // Progress reports are off unless this is 0, and Progress is the only place the abort flag is
  // read.
  Api.easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  Api.easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Progress);
  // setopt takes a plain pointer; Progress only loads through it.
  Api.easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(R.Abort));

  std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(nullptr, Api.slist_free_all);
  for (const auto& [name, value] : R.Headers) {
    curl_slist* more = Api.slist_append(headers.get(), (name + ": " + value).c_str());
    // On a null return the old list is kept and this header is skipped. release comes before reset
    // because the new head can equal the old one, and reset would then free the list still in use.
    if (more) {
      headers.release();
      headers.reset(more);
    }
  }
  if (headers) Api.easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

  std::unique_ptr<curl_mime, void (*)(curl_mime*)> mime(nullptr, Api.mime_free);
  // Any part or file makes a multipart form; otherwise FormBody is sent as a plain form body.
  if (!R.Parts.empty() || !R.Files.empty()) {
    mime.reset(Api.mime_init(c));
    for (const auto& [name, value] : R.Parts) {
      curl_mimepart* part = Api.mime_addpart(mime.get());
      Api.mime_name(part, name.c_str());
      Api.mime_data(part, value.data(), value.size());
    }
    for (const TMultipartFile& f : R.Files) {
      curl_mimepart* part = Api.mime_addpart(mime.get());
      Api.mime_name(part, f.FieldName.c_str());
      Api.mime_filedata(part, f.Path.c_str());
      Api.mime_filename(part, f.FileName.c_str());  // after filedata, which sets the base name
      Api.mime_type(part, f.ContentType.c_str());
    }
    Api.easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
  } else {
    // Setting the size first means FormBody is sent by its length and not up to its first zero
    // byte.
    Api.easy_setopt(c, CURLOPT_POSTFIELDSIZE, long(R.FormBody.size()));
    Api.easy_setopt(c, CURLOPT_POSTFIELDS, R.FormBody.c_str());
  }

  const CURLcode rc = Api.easy_perform(c);
  long status = 0;
  // status stays 0 when no response arrived, for example when the connection failed.
  Api.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  reply.Status = int(status);
  // An error status is a failed request, in curl's own words; its body is kept, for the
  // service's reason.
  reply.Ok = rc == CURLE_OK && status < 400;
  if (rc != CURLE_OK) {
    // curl's specific message is preferred; the generic text for the code is used only when the
    // buffer is empty.
    reply.Error = error[0] ? error : Api.easy_strerror(rc);
  } else if (!reply.Ok) {
    reply.Error = "The requested URL returned error: " + std::to_string(status);
  }
  return reply;
}

}  // namespace tw
