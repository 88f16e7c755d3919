#include "SendPath.h"

#include <thread>

#include "sharing/PathProtocol.h"
#include "support/FileUtil.h"

namespace tw {
namespace {

// The running workers, so that the program's end can stop and wait for them.
struct TRegistry {
  std::mutex Mutex;
  std::condition_variable Changed;
  int Running = 0;
  std::atomic<bool> Abort{false};
};

TRegistry& Registry() {
  // Never destroyed: a worker may still be leaving it while the process ends.
  static TRegistry* const registry = new TRegistry;
  return *registry;
}

// What a service refusing with an error status said, as one line of text; empty when its body
// is none (a page of a proxy, or nothing).
std::string RefusalText(const THttpReply& Reply) {
  if (Reply.Status < 400) return {};
  std::string line = Reply.Body.substr(0, Reply.Body.find_first_of("\r\n"));
  while (!line.empty() && line.back() == ' ') line.pop_back();
  if (line.empty() || line.front() == '<' || line.size() > 300) return {};
  return line;
}

}  // namespace

TSendPath::TSendPath(TSendPathJob Job, IHttpClient& Http, TOwnerLink::TPost Post)
    : F(std::move(Job)), FHttp(Http), FLink(std::move(Post)) {}

std::shared_ptr<TSendPath> TSendPath::Create(TSendPathJob Job, IHttpClient& Http,
                                             std::function<void(std::function<void()>)> Post,
                                             std::function<void()> OnEnd) {
  std::shared_ptr<TSendPath> worker(new TSendPath(std::move(Job), Http, std::move(Post)));
  {
    std::lock_guard lock(Registry().Mutex);
    ++Registry().Running;
  }
  std::thread([self = worker, onEnd = std::move(OnEnd)] {
    self->Execute();
    if (onEnd) self->FLink.Report(onEnd);
    std::lock_guard lock(Registry().Mutex);
    --Registry().Running;
    Registry().Changed.notify_all();
  }).detach();
  return worker;
}

std::string TSendPath::StatusMessage() const {
  std::lock_guard lock(FMutex);
  return FStatusMessage;
}

void TSendPath::Disconnect() {
  FLink.LetGo();
}

void TSendPath::SetStatus(std::string Text) {
  std::lock_guard lock(FMutex);
  FStatusMessage = std::move(Text);
}

std::string TSendPath::Outcome() const {
  std::lock_guard lock(FMutex);
  return FOutcome;
}

void TSendPath::SetOutcome(std::string Text) {
  std::lock_guard lock(FMutex);
  FOutcome = std::move(Text);
}

bool TSendPath::EndAll(std::chrono::milliseconds Limit) {
  TRegistry& r = Registry();
  r.Abort = true;
  std::unique_lock lock(r.Mutex);
  const bool none = r.Changed.wait_for(lock, Limit, [&] { return r.Running == 0; });
  if (none) r.Abort = false;  // nothing left to stop: later workers run as usual
  return none;
}

int TSendPath::Running() {
  std::lock_guard lock(Registry().Mutex);
  return Registry().Running;
}

THttpRequest TSendPath::Request(const std::string& Url) const {
  THttpRequest r;
  r.Url = Url;
  r.MaxReplyBytes = kMaxVerdictBytes;
  r.ConnectTimeoutMs = F.ConnectTimeoutMs;
  r.TimeoutMs = F.TimeoutMs;
  r.Abort = &Registry().Abort;
  return r;
}

void TSendPath::Execute() {
  try {
    THttpRequest request = Request(F.ShareUrl);
    request.FormBody = VerdictRequestBody(F.Path.LevelText(), F.Path.MovesText(), F.Path.Nick,
                                          F.Path.Email, F.Path.Map);
    const THttpReply reply = FHttp.Post(request);
    if (!reply.Ok) SetStatus(kPostErrorPrefix + reply.Error);
    TVerdict verdict = EvaluateVerdict(reply.Body);
    // An error status accepts nothing, whatever it says (a reply cut short is read as before).
    if (reply.Status >= 400) verdict.Accepted = false;
    if (!verdict.Accepted) {
      SetStatus(kNoResults);
      // A service that cannot take shares says why in a verdict line, with an error status.
      const std::string said = RefusalText(reply);
      const bool answered = reply.Ok || (!said.empty() && SplitCommaText(said).size() == 3);
      SetOutcome(answered ? ShareRefused(verdict.Reason) : ShareUnanswered(reply.Error));
      return;
    }
    SetStatus(verdict.Status);
    SendFile(verdict.UploadUrl);
  } catch (const std::exception& e) {
    SetStatus(kSendFileFailed + std::string(e.what()));
    SetOutcome(ShareUploadFailed(e.what()));
  }
}

void TSendPath::SendFile(const std::string& UploadUrl) {
  const std::string path = F.TempDir + F.Path.MovesText() + kUploadExtension;
  // A private file renamed into place: a link planted at the predictable name is replaced,
  // never followed. A failure here is the 11000 text of Execute.
  WriteFileAtomically(path,
                      std::string_view(reinterpret_cast<const char*>(F.Path.Recording.data()),
                                       F.Path.Recording.size()),
                      TLinks::Replace);
  THttpRequest request = Request(UploadUrl);
  request.Headers = {{"userfile", path}};
  request.Parts = {{"level", F.Path.LevelText()}};
  request.Files = {{"userfile", path, path, kUploadContentType}};
  const THttpReply reply = FHttp.Post(request);
  if (!reply.Ok) {
    SetStatus(kSendingFileFailed + reply.Error);
    // The judge's reason when the service gave one (a path that does not win, a bound reached).
    const std::string why = RefusalText(reply);
    SetOutcome(why.empty() ? ShareUploadFailed(reply.Error) : ShareRefused(why));
    return;
  }
  SetOutcome(ShareAccepted(StatusMessage()));
}

}  // namespace tw
