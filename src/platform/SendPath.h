// The path-sharing worker: posts the won level's result, and when the service accepts it,
// uploads the recording. It runs once on a thread of its own, works on its own copies of
// everything it reads, and ends itself; its end reaches the GUI thread through a queued call.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "services/HttpClient.h"
#include "sharing/SharedPath.h"
#include "support/OwnerLink.h"

namespace tw {

struct TSendPathJob {
  TSharedPath Path;     // a copy: the window may start the next level meanwhile
  std::string TempDir;  // ends in "/"
  std::string ShareUrl;
  long ConnectTimeoutMs = 10000;
  long TimeoutMs = 60000;
};

class TSendPath : public std::enable_shared_from_this<TSendPath> {
 public:
  // Starts the worker. OnEnd is connected before the thread starts; Post runs it on the GUI
  // thread. The worker keeps itself alive until it has finished.
  static std::shared_ptr<TSendPath> Create(TSendPathJob Job, IHttpClient& Http,
                                           std::function<void(std::function<void()>)> Post,
                                           std::function<void()> OnEnd);

  // Safe to read while the worker runs.
  std::string StatusMessage() const;
  // What became of the share, in words for the player (PathProtocol.h); empty until it ended.
  std::string Outcome() const;
  // Accepted and ignored: a started worker runs both steps to their end.
  void Terminate() {}
  // On the owner's thread: the end is no longer reported (the dialog has stopped following).
  void Disconnect();

  // At program exit: asks every running worker to stop its transfers and waits for them, at
  // most Limit; true when none is left.
  static bool EndAll(std::chrono::milliseconds Limit);
  static int Running();

 private:
  TSendPath(TSendPathJob Job, IHttpClient& Http, TOwnerLink::TPost Post);
  void Execute();
  void SendFile(const std::string& UploadUrl);
  void SetStatus(std::string Text);
  void SetOutcome(std::string Text);
  THttpRequest Request(const std::string& Url) const;

  TSendPathJob F;
  IHttpClient& FHttp;
  TOwnerLink FLink;  // how the end reaches the dialog
  mutable std::mutex FMutex;
  std::string FStatusMessage;
  std::string FOutcome;
};

}  // namespace tw
