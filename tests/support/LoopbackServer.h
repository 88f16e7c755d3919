// A tiny HTTP server on 127.0.0.1 for tests: it records each request's exact bytes and answers
// from a script ("" closes at once, "HANG" never answers until the server stops; "{PORT}" in a
// reply becomes the server's port).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tw::test {

// A single worker thread serves one connection at a time: it reads a request until its head and
// any Content-Length body have arrived, records it, sends the next scripted reply and closes; once
// the script runs out, replies are "" and the connection closes at once.
class LoopbackServer {
 public:
  // Binding with sin_port left zero lets the kernel choose a free port, which getsockname reads
  // back; FPort is set before the thread starts because Serve substitutes it into replies.
  explicit LoopbackServer(std::deque<std::string> Replies) : FReplies(std::move(Replies)) {
    FListen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(FListen, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(FListen, 8);
    socklen_t n = sizeof a;
    ::getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &n);
    FPort = ntohs(a.sin_port);
    FThread = std::thread([this] { Serve(); });
  }
  // FStop makes Wait give up within about 20 ms, so join returns even while a HANG connection is
  // held; the listening socket is closed only after the thread is done with it.
  ~LoopbackServer() {
    FStop = true;
    FThread.join();
    ::close(FListen);
  }

  int Port() const { return FPort; }
  std::string Url(const std::string& Path) const {
    return "http://127.0.0.1:" + std::to_string(FPort) + Path;
  }
  // The requests received so far.
  std::vector<std::string> Requests() {
    std::lock_guard lock(FMutex);
    return FRequests;
  }
  // An HTTP/1.0 reply with a body.
  static std::string Reply(const std::string& Body, int Status = 200) {
    return "HTTP/1.0 " + std::to_string(Status) +
           " X\r\nContent-Length: " + std::to_string(Body.size()) + "\r\n\r\n" + Body;
  }

 private:
  // Polls in 20 ms slices so a stop is noticed promptly; true once Fd is readable, false when
  // stopping.
  bool Wait(int Fd) {
    pollfd p{Fd, POLLIN, 0};
    while (!FStop) {
      if (::poll(&p, 1, 20) > 0) return true;
    }
    return false;
  }
  void Serve() {
    while (!FStop) {
      if (!Wait(FListen)) return;
      const int c = ::accept(FListen, nullptr, nullptr);
      if (c < 0) continue;
      std::string request;
      char buf[4096];
      // need stays npos until the blank line ending the head is seen, then becomes head plus body:
      // a head ending at offset 100 with Content-Length: 5 gives 100 + 4 + 5 = 109 bytes.
      std::size_t need = std::string::npos;
      while (request.size() < need && Wait(c)) {
        const ssize_t got = ::read(c, buf, sizeof buf);
        if (got <= 0) break;
        request.append(buf, std::size_t(got));
        const std::size_t head = request.find("\r\n\r\n");
        if (head != std::string::npos && need == std::string::npos) {
          std::size_t length = 0;
          const std::size_t at = request.find("Content-Length: ");
          // A Content-Length found after the head lies in the body and is ignored; stoul stops at
          // the "\r" after the digits.
          if (at != std::string::npos && at < head) length = std::stoul(request.substr(at + 16));
          need = head + 4 + length;
        }
      }
      std::string reply;
      {
        // Requests() reads FRequests from the test's thread, hence the lock.
        std::lock_guard lock(FMutex);
        FRequests.push_back(request);
        if (!FReplies.empty()) {
          reply = FReplies.front();
          FReplies.pop_front();
        }
      }
      // Every occurrence is replaced, so a reply can name this server's own address.
      for (std::size_t at; (at = reply.find("{PORT}")) != std::string::npos;) {
        reply.replace(at, 6, std::to_string(FPort));
      }
      // The connection stays open and unanswered, and no later client is accepted until the server
      // stops.
      if (reply == "HANG") {
        while (!FStop) Wait(c);
      } else if (!reply.empty()) {
        // All of it, however the kernel splits the writes; a client that left ends it.
        for (std::size_t sent = 0; sent < reply.size();) {
          const ssize_t n = ::write(c, reply.data() + sent, reply.size() - sent);
          if (n <= 0) break;
          sent += std::size_t(n);
        }
      }
      ::close(c);
    }
  }

  std::deque<std::string> FReplies;
  int FListen = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::mutex FMutex;
  std::vector<std::string> FRequests;
  std::thread FThread;
};

}  // namespace tw::test
