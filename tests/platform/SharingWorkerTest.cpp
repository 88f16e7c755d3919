// The path-sharing worker against a loopback server.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "CurlHttpClient.h"
#include "LoopbackServer.h"
#include "PostQueue.h"
#include "SendPath.h"
#include "TestUtil.h"
#include "sharing/PathProtocol.h"

using namespace tw;
using namespace std::chrono_literals;

namespace {

// Runs a worker to its end, with its end posted to the test's queue.
struct Worker {
  TCurlHttpClient Http;
  test::TQueue Queue;
  bool Ended = false;
  // The end callback sets Ended; the returned pointer is what the tests read the status from after
  // the end.
  std::shared_ptr<TSendPath> Send(TSendPathJob Job) {
    return TSendPath::Create(std::move(Job), Http, Queue.Poster(), [this] { Ended = true; });
  }
  // Runs the queue until Ended is set or 20 seconds pass, returning false on time-out.
  bool Wait() {
    return Queue.RunUntil([&] { return Ended; }, 20s);
  }
};

TSendPathJob Job(const test::TempDir& Dir, const std::string& Url) {
  // Level 3, 45 moves, nick Ann Lee, no email and a five-byte recording; in the form these become
  // level=003, moves=000045, nick=Ann%20Lee and an empty email.
  return {{3, 45, "Ann Lee", "", {37, 38, 39, 40, 67}}, Dir.Dir(), Url, 2000, 5000};
}

TEST(SharingWorker, TheVerdictRequestIsExactAndARefusalGivesNoResults) {
  test::TempDir dir;
  test::LoopbackServer server({test::LoopbackServer::Reply("Sorry,0,x")});
  Worker w;
  auto send = w.Send(Job(dir, server.Url("/share")));
  ASSERT_TRUE(w.Wait());
  ASSERT_EQ(server.Requests().size(), 1u);
  // The body is 44 bytes: level=003 (9), moves=000045 (12), nick=Ann%20Lee (14), email= (6) and
  // three ampersands; the space in the nick is percent-encoded.
  EXPECT_EQ(server.Requests()[0],
            "POST /share HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) +
                "\r\nAccept: */*\r\nContent-Length: 44\r\n"
                "Content-Type: application/x-www-form-urlencoded\r\n\r\n"
                "level=003&moves=000045&nick=Ann%20Lee&email=");
  EXPECT_EQ(send->StatusMessage(), kNoResults);
  // A refusal, 0 in the verdict's second field, writes no recording file; the file is named by the
  // moves padded to six digits.
  EXPECT_FALSE(std::filesystem::exists(dir.File("000045.wvr")));
}

TEST(SharingWorker, AnAcceptedVerdictUploadsTheRecordingAsMultipartData) {
  test::TempDir dir;
  // Two verdict-and-upload pairs, one pair for each of the two workers below; each accepting
  // verdict names the upload address.
  test::LoopbackServer server(
      {test::LoopbackServer::Reply("\"Thanks, Ann\",1,http://127.0.0.1:{PORT}/up/1\r\n"),
       test::LoopbackServer::Reply("stored"),
       test::LoopbackServer::Reply("\"Again\",1,http://127.0.0.1:{PORT}/up/2"),
       test::LoopbackServer::Reply("stored")});
  const std::string path = dir.File("000045.wvr");
  // A link planted at the predictable name is replaced, not followed.
  dir.Write("victim", "precious");
  std::filesystem::create_symlink(dir.File("victim"), path);
  Worker w;
  auto send = w.Send(Job(dir, server.Url("/share")));
  ASSERT_TRUE(w.Wait());
  EXPECT_EQ(send->StatusMessage(), "Thanks, Ann");
  // One worker makes exactly two requests: the verdict, then the upload to the address the verdict
  // gave.
  ASSERT_EQ(server.Requests().size(), 2u);
  const std::string upload = server.Requests()[1];
  EXPECT_EQ(upload.rfind("POST /up/1 HTTP/1.0\r\n", 0), 0u) << upload;
  // The recording's path also goes in a userfile header line of the upload.
  EXPECT_NE(upload.find("\r\nuserfile: " + path + "\r\n"), std::string::npos) << upload;
  EXPECT_NE(upload.find("\r\nContent-Type: multipart/form-data; boundary="), std::string::npos);
  const std::string level = "Content-Disposition: form-data; name=\"level\"\r\n\r\n003\r\n";
  // The file part carries the path as its filename, a text/xml type and the recording bytes
  // unchanged.
  const std::string file = "Content-Disposition: form-data; name=\"userfile\"; filename=\"" + path +
                           "\"\r\nContent-Type: text/xml\r\n\r\n" +
                           std::string({37, 38, 39, 40, 67}) + "\r\n";
  ASSERT_NE(upload.find(level), std::string::npos) << upload;
  EXPECT_NE(upload.find(file), std::string::npos) << upload;
  EXPECT_LT(upload.find(level), upload.find(file)) << "the level field comes first";
  EXPECT_EQ(test::ReadText(path), std::string({37, 38, 39, 40, 67}));
  // The planted link is gone and its target keeps its contents, so the write replaced the link
  // rather than writing through it.
  EXPECT_FALSE(std::filesystem::is_symlink(path));
  EXPECT_EQ(test::ReadText(dir.File("victim")), "precious");

  // The same move count again: the file is replaced.
  Worker again;
  TSendPathJob job = Job(dir, server.Url("/share"));
  // Same 45 moves, so the same file name; the new two bytes must replace the old five entirely.
  job.Path.Recording = {40, 40};
  auto second = again.Send(job);
  ASSERT_TRUE(again.Wait());
  EXPECT_EQ(second->StatusMessage(), "Again");
  EXPECT_EQ(test::ReadText(path), std::string({40, 40}));
}

TEST(SharingWorker, FailuresLeaveTheirStatus) {
  test::TempDir dir;
  {  // Refused connection (nobody listens on port 1): the POST error, then "No Results".
    Worker w;
    auto send = w.Send(Job(dir, "http://127.0.0.1:1/share"));
    ASSERT_TRUE(w.Wait());
    EXPECT_EQ(send->StatusMessage(), kNoResults);
  }
  {  // A server that accepts and never answers: the time-out ends the request.
    test::LoopbackServer hang({"HANG"});
    Worker w;
    TSendPathJob job = Job(dir, hang.Url("/share"));
    // 300 ms against a server that never answers: the 5-second bound below shows the time-out
    // ended the request, not the 20-second wait.
    job.TimeoutMs = 300;
    const auto start = std::chrono::steady_clock::now();
    auto send = w.Send(job);
    ASSERT_TRUE(w.Wait());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(send->StatusMessage(), kNoResults);
  }
  {  // Accepted, but the upload fails: the 12000 text.
    test::LoopbackServer server({test::LoopbackServer::Reply("OK,1,http://127.0.0.1:{PORT}/up"),
                                 test::LoopbackServer::Reply("no", 500)});
    Worker w;
    auto send = w.Send(Job(dir, server.Url("/share")));
    ASSERT_TRUE(w.Wait());
    // rfind at position 0 matches only at the start, so the status must begin with the fixed text,
    // with the HTTP status 500 inside it.
    EXPECT_EQ(send->StatusMessage().rfind(kSendingFileFailed, 0), 0u) << send->StatusMessage();
    EXPECT_NE(send->StatusMessage().find("500"), std::string::npos);
  }
  {  // Accepted, but the file cannot be written: the 11000 text.
    test::LoopbackServer server({test::LoopbackServer::Reply("OK,1,http://127.0.0.1:{PORT}/up")});
    Worker w;
    TSendPathJob job = Job(dir, server.Url("/share"));
    // A temporary folder that does not exist, so the accepted recording cannot be written.
    job.TempDir = dir.File("no-such-folder") + "/";
    auto send = w.Send(job);
    ASSERT_TRUE(w.Wait());
    EXPECT_EQ(send->StatusMessage().rfind(kSendFileFailed, 0), 0u) << send->StatusMessage();
  }
}

// What the player is told: the service's own words when it refused with an error status and
// said why in text, else that it did not answer or that the recording could not be sent.
TEST(SharingWorker, AnErrorStatusWithTheServicesWordsIsARefusal) {
  using test::LoopbackServer;
  const std::string line = "\"Thanks\",1,http://127.0.0.1:{PORT}/up";
  const std::string accepted = LoopbackServer::Reply(line);
  // Each case lists the server's replies in request order; cases with one reply end before any
  // upload, while cases starting with the accepting line go on to the upload.
  const struct {
    const char* Name;
    std::deque<std::string> Replies;
    const char* Outcome;
  } cases[] = {
      {"the share's verdict line with 503",
       {LoopbackServer::Reply("\"Try again in a minute.\",0,\r\n", 503)},
       "Not shared: Try again in a minute."},
      {"an accepting line with an error status",
       {LoopbackServer::Reply(line, 500)},
       "Not shared: the service gave no reason"},
      {"a proxy's page",
       {LoopbackServer::Reply("<html>Bad gateway</html>", 502)},
       "The service did not answer (The requested URL returned error: 502)"},
      {"the judge's reason",
       {accepted, LoopbackServer::Reply("The recording does not win.\n", 422)},
       "Not shared: The recording does not win."},
      {"an upload refused without words",
       {accepted, LoopbackServer::Reply("", 500)},
       "Not shared: the recording could not be sent (The requested URL returned error: 500)"},
  };
  // A fresh folder, server and worker for each case, so no reply or file carries over.
  for (const auto& c : cases) {
    test::TempDir dir;
    LoopbackServer server(c.Replies);
    Worker w;
    auto send = w.Send(Job(dir, server.Url("/share")));
    ASSERT_TRUE(w.Wait()) << c.Name;
    // Outcome is checked here, the text the player is told, rather than StatusMessage.
    EXPECT_EQ(send->Outcome(), c.Outcome) << c.Name;
  }
}

}  // namespace

TEST(SharingWorker, WithoutTheHttpLibraryARequestFailsAndSaysWhy) {
  test::LoopbackServer server({test::LoopbackServer::Reply("unused")});
  // The client is given a library name that cannot load, so the request must fail before any
  // connection is made and say which library was missing.
  TCurlHttpClient http("libtollywinder-no-such-library.so.0");
  THttpRequest request;
  request.Url = server.Url("/share");
  const THttpReply reply = http.Post(request);
  EXPECT_FALSE(reply.Ok);
  EXPECT_NE(reply.Error.find("libtollywinder-no-such-library.so.0 could not be loaded"),
            std::string::npos)
      << reply.Error;
  // The server saw nothing, so the failure came before anything was sent.
  EXPECT_TRUE(server.Requests().empty());
}
