#include "ShareServer.h"

#include <atomic>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>

#include "Proxy.h"

namespace tw::server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {
class TSession;
}  // namespace

struct TShareServer::TImpl {
  TImpl(const TServerOptions& O, TServerDeps Deps) : Options(O), Service(O, std::move(Deps)) {}

  const TServerOptions Options;
  asio::io_context Io;
  // The acceptor is used by its accept handler and by the stop, which run on any of the
  // threads: both go through this strand, never at once.
  asio::strand<asio::io_context::executor_type> AcceptStrand{asio::make_strand(Io)};
  tcp::acceptor Acceptor{AcceptStrand};
  asio::steady_timer AcceptPause{AcceptStrand};
  std::chrono::steady_clock::time_point LastPauseNote{};
  std::atomic<bool> Stopping{false};

  std::mutex Mutex;  // guards the two that follow
  std::set<std::shared_ptr<TSession>> Sessions;
  std::unordered_map<std::string, int> PerAddress;

  // Last, so that it goes first: its database threads, which hand answers to the connections
  // through Io, have all ended before anything they reach is destroyed.
  TService Service;

  void Accept();
  void Accepted(tcp::socket Socket);
  void StopNow();
};

namespace {

using TParser = http::request_parser<http::string_body>;

bool IsAcceptStarvation(const beast::error_code& Ec) {
  return Ec == asio::error::no_descriptors || Ec == asio::error::no_buffer_space ||
         Ec == asio::error::no_memory || Ec.value() == ENFILE;
}

// An absolute-form target ("http://host/path?q"): its host, and the path and query it names.
std::optional<std::pair<std::string, std::string>> SplitAbsolute(const std::string& Target) {
  std::size_t start = 0;
  for (const char* scheme : {"http://", "https://"}) {
    const std::size_t n = std::char_traits<char>::length(scheme);
    if (Target.size() >= n && beast::iequals(Target.substr(0, n), scheme)) start = n;
  }
  if (start == 0) return std::nullopt;
  const std::size_t end = Target.find_first_of("/?#", start);
  std::string host = Target.substr(start, end - start);
  std::string rest = end == std::string::npos ? "/" : Target.substr(end);
  if (rest[0] != '/') rest.insert(0, "/");
  return std::make_pair(std::move(host), std::move(rest));
}

// One connection: its requests one after another, in the order they came (pipelined ones
// included), each read within its deadlines and answered in one write. Its bytes are parsed
// here, a read at a time, so that everything it receives is counted against the limits and
// a fault while serving it closes it alone.
class TSession : public std::enable_shared_from_this<TSession> {
 public:
  TSession(TShareServer::TImpl& Server, tcp::socket Socket, std::string Address)
      : FServer(Server), FStream(std::move(Socket)), FAddress(std::move(Address)) {
    FServer.Service.Metrics().Connections(+1);
    // Where the connection came in: the upload address when a request names no host.
    beast::error_code ignored;
    const auto local = FStream.socket().local_endpoint(ignored);
    FLocalAddress = local.address().to_string();
    FLocalPort = local.port();
  }
  ~TSession() {
    FServer.Service.Metrics().Connections(-1);
    const std::lock_guard lock(FServer.Mutex);
    if (--FServer.PerAddress[FAddress] <= 0) FServer.PerAddress.erase(FAddress);
  }

  void Start() {
    asio::dispatch(FStream.get_executor(),
                   [self = shared_from_this()] { self->Guard([&] { self->ReadHead(); }); });
  }
  // From the stop: a connection that waits for a request is closed; one with a request in hand
  // finishes it and closes after the answer.
  void StopIfIdle() {
    asio::post(FStream.get_executor(), [self = shared_from_this()] {
      if (!self->FBusy) self->Close();
    });
  }

 private:
  // Every step of the connection runs through here: whatever it throws is logged with its
  // cause and ends this connection, never the service.
  template <class TStep>
  void Guard(TStep&& Step) {
    try {
      Step();
    } catch (const std::exception& e) {
      Fault(e.what());
    } catch (...) {
      Fault("an exception of no known type");
    }
  }
  void Fault(const std::string& What) {
    try {
      FServer.Service.Note(
          (FClient.empty() ? FAddress : FClient) + " " + (FMethod.empty() ? "-" : FMethod) + " " +
          (FTarget.empty() ? "-" : FTarget) + " connection closed after a fault: " + What);
    } catch (...) {  // the log itself failed: closing is all that is left
    }
    Close();
  }

  void ReadHead() {
    if (FServer.Stopping) return Close();
    FBusy = false;
    FInBody = false;
    FClient.clear();
    FMethod.clear();
    FTarget.clear();
    FHost.clear();
    FParser.emplace();
    FParser->header_limit(std::uint32_t(kMaxHeadBytes));
    FParser->body_limit(kMaxRequestBody);
    FStream.expires_after(std::chrono::seconds(FServer.Options.HeadSeconds));
    Parse();  // a pipelined request may be here already
  }

  void ReadMore() {
    const std::size_t room = FBuffer.max_size() - FBuffer.size();
    if (room == 0) {
      // A head line or a trailer longer than a connection may hold unread.
      return FInBody ? Refuse(413, "The request is too large.", "chunk framing too large")
                     : Refuse(431, "The request's head is too large.", "head too large");
    }
    FStream.async_read_some(FBuffer.prepare(room),
                            [self = shared_from_this()](beast::error_code Ec, std::size_t N) {
                              self->Guard([&] { self->OnRead(Ec, N); });
                            });
  }

  void OnRead(beast::error_code Ec, std::size_t N) {
    FBuffer.commit(N);
    if (!Ec) return Parse();
    if (!FInBody) return Close();  // a client that left, waited too long or never finished
    FServer.Service.Answered(FClient, FMethod, FTarget, 408, FStart,
                             "the body did not come: " + Ec.message());
    Close();
  }

  // Feeds what was read to the parser until it needs more, has a whole head or body, or fails.
  void Parse() {
    for (;;) {
      if (FBuffer.size() == 0) return ReadMore();
      beast::error_code ec;
      const std::size_t used = FParser->put(FBuffer.data(), ec);
      FBuffer.consume(used);
      if (FInBody) {
        // What a chunked body sends beyond its content: sizes, extensions, the trailer.
        FBodyBytes += used;
        if (FBodyBytes - std::min(FBodyBytes, FParser->get().body().size()) > kMaxFramingBytes)
          return Refuse(413, "The request is too large.", "chunk framing too large");
      }
      if (ec == http::error::need_more) return ReadMore();
      if (ec) return FInBody ? OnBadBody(ec) : OnBadHead(ec);
      if (!FInBody && FParser->is_header_done()) return OnHead();
      if (FInBody && FParser->is_done()) return OnBody();
      if (used == 0) return ReadMore();
    }
  }

  void OnBadHead(beast::error_code Ec) {
    FStart = std::chrono::steady_clock::now();
    if (Ec == http::error::body_limit)  // a declared length above the limit
      return Refuse(413, "The request is too large.", "body too large");
    if (Ec == http::error::header_limit)
      return Refuse(431, "The request's head is too large.", "head too large");
    Refuse(400, "The request could not be read.", "bad head: " + Ec.message());
  }

  void OnBadBody(beast::error_code Ec) {
    if (Ec == http::error::body_limit)
      return Refuse(413, "The request is too large.", "body too large");
    Refuse(400, "The request could not be read.", "bad body: " + Ec.message());
  }

  void OnHead() {
    FStart = std::chrono::steady_clock::now();
    FBusy = true;
    const auto& req = FParser->get();
    FMethod = std::string(req.method_string());
    FTarget = std::string(req.target());
    if (FTarget.size() > kMaxTargetBytes)
      return Refuse(414, "The address is too long.", "target too long");
    // A request may name the whole address; its host then stands for the Host line.
    if (auto absolute = SplitAbsolute(FTarget)) std::tie(FHost, FTarget) = std::move(*absolute);
    if (FTarget.empty() || FTarget[0] != '/')
      return Refuse(400, "The request could not be read.", "not a path");
    std::size_t fields = 0, lengths = 0, hosts = 0;
    std::string forwarded;
    for (const auto& f : req) {
      ++fields;
      const std::string_view value(f.value().data(), f.value().size());
      if (f.name() == http::field::content_length) {
        ++lengths;
        if (value.empty() || value.size() > 18 ||
            value.find_first_not_of("0123456789") != std::string_view::npos)
          lengths = 99;  // a list, a sign, an exponent
      }
      // Only "chunked" is a transfer coding a request may have here (with no length).
      if (f.name() == http::field::transfer_encoding && !beast::iequals(f.value(), "chunked"))
        lengths = 99;
      if (f.name() == http::field::host) {
        ++hosts;
        if (FHost.empty()) FHost = value;  // an address's own host comes first
      }
      // Every line, in order, as one list: a proxy appends its own line after the client's.
      if (beast::iequals(f.name_string(), "X-Forwarded-For"))
        forwarded.append(forwarded.empty() ? "" : ", ").append(value);
    }
    if (fields > kMaxHeaderFields)
      return Refuse(431, "The request has too many header lines.", "too many fields");
    if (lengths > 1) return Refuse(400, "The request could not be read.", "ambiguous length");
    if (hosts > 1) return Refuse(400, "The request could not be read.", "more than one Host");
    // Behind a trusted proxy the client is the address it forwards; nobody else is believed.
    const auto& trusted = FServer.Options.TrustedProxies;
    FFromProxy = IsTrusted(FAddress, trusted);
    FClient = ClientAddress(FAddress, forwarded, trusted);
    if (!FServer.Service.Admit(FClient, FTarget)) {
      return Refuse(429, "Too many requests from your address; please wait a minute.", "",
                    {{"Retry-After", "60"}});
    }
    if (beast::iequals(req[http::field::expect], "100-continue") && req.version() == 11) {
      static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      FStream.expires_after(std::chrono::seconds(kWriteSeconds));
      return asio::async_write(FStream, asio::buffer(kContinue),
                               [self = shared_from_this()](beast::error_code E, std::size_t) {
                                 self->Guard([&] {
                                   if (E) return self->Close();
                                   self->ReadBody();
                                 });
                               });
    }
    ReadBody();
  }

  void ReadBody() {
    FInBody = true;
    FBodyBytes = 0;
    FParser->eager(true);
    FStream.expires_after(std::chrono::seconds(FServer.Options.BodySeconds));
    if (FParser->is_done()) return OnBody();
    Parse();
  }

  void OnBody() {
    auto& req = FParser->get();
    TExchange x;
    x.Method = FMethod;
    x.Target = FTarget;
    x.Client = FClient;
    x.Request.ContentType = std::string(req[http::field::content_type]);
    x.Request.Body = std::move(req.body());
    const auto proto = req["X-Forwarded-Proto"];
    x.Base =
        PublicBase(FServer.Options.PublicUrl, FHost, std::string_view(proto.data(), proto.size()),
                   FFromProxy, FLocalAddress, FLocalPort);
    const auto encodings = req[http::field::accept_encoding];
    x.Gzip = AcceptsGzip(std::string_view(encodings.data(), encodings.size()));
    const bool keep = req.keep_alive();
    const bool head = req.method() == http::verb::head;
    // The answer may come from the database's threads: the service keeps running until it
    // is sent, and it is sent from this connection's strand.
    auto work = asio::make_work_guard(FServer.Io);
    // The connection and the guard move on with the answer: what called back (a database
    // thread) keeps no hold on them, so the connection always ends on its own strand.
    FServer.Service.Answer(
        std::move(x), [self = shared_from_this(), keep, head, work](TRouted R) mutable {
          const auto strand = self->FStream.get_executor();
          asio::dispatch(strand, [self = std::move(self), keep, head, work = std::move(work),
                                  R = std::move(R)]() mutable {
            self->Guard([&] {
              self->Send(std::move(R.Response), keep && !self->FServer.Stopping, R.Cause, head);
            });
          });
        });
  }

  void Refuse(int Status, const std::string& Text, const std::string& Cause,
              std::vector<std::pair<std::string, std::string>> Headers = {}) {
    TResponse r = TextResponse(Status, Text);
    r.Headers = std::move(Headers);
    // What follows on this connection can no longer be told apart from a request.
    Send(std::move(r), false, Cause, false);
  }

  void Send(TResponse Response, bool Keep, const std::string& Cause, bool Head) {
    auto res = std::make_shared<http::response<http::string_body>>(
        http::status(unsigned(Response.Status)), 11);  // our version, whatever the client's
    res->set(http::field::content_type, Response.ContentType);
    for (const auto& [name, value] : Response.Headers) res->set(name, value);
    res->body() = std::move(Response.Body);
    res->prepare_payload();
    if (Response.Status == 204) res->erase(http::field::content_length);  // none is allowed
    if (Head) res->body().clear();  // the length of what GET would send, and no body
    res->keep_alive(Keep);
    FStream.expires_after(std::chrono::seconds(kWriteSeconds));
    const int status = Response.Status;
    http::async_write(
        FStream, *res,
        [self = shared_from_this(), res, Keep, status, Cause](beast::error_code Ec, std::size_t) {
          self->Guard([&] {
            self->FServer.Service.Answered(self->FClient.empty() ? self->FAddress : self->FClient,
                                           self->FMethod.empty() ? "-" : self->FMethod,
                                           self->FTarget.empty() ? "-" : self->FTarget, status,
                                           self->FStart, Cause);
            if (Ec || !Keep) return self->Close();
            self->ReadHead();
          });
        });
  }

  void Close() {
    beast::error_code ec;
    FStream.socket().shutdown(tcp::socket::shutdown_both, ec);
    FStream.close();
    const std::shared_ptr<TSession> self = shared_from_this();  // outlives the lock
    const std::lock_guard lock(FServer.Mutex);
    FServer.Sessions.erase(self);
  }

  TShareServer::TImpl& FServer;
  beast::tcp_stream FStream;
  std::string FAddress;
  std::string FLocalAddress;
  int FLocalPort = 0;
  beast::flat_buffer FBuffer{kMaxBufferedBytes};
  std::optional<TParser> FParser;
  bool FBusy = false;
  bool FInBody = false;
  std::size_t FBodyBytes = 0;  // read since the head, framing included
  bool FFromProxy = false;
  std::string FMethod, FTarget, FClient, FHost;
  std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
};

}  // namespace

void TShareServer::TImpl::Accept() {
  Acceptor.async_accept(asio::make_strand(Io), [this](beast::error_code Ec, tcp::socket Socket) {
    if (Ec == asio::error::operation_aborted || !Acceptor.is_open()) return;
    if (IsAcceptStarvation(Ec)) {
      // Out of descriptors: the waiting connection stays in the queue and accepting again at
      // once would only spin. A pause lets connections close; said at most once a second.
      const auto now = std::chrono::steady_clock::now();
      if (now - LastPauseNote >= std::chrono::seconds(1)) {
        LastPauseNote = now;
        Service.Note("- - - not accepting for 100 ms: " + Ec.message());
      }
      AcceptPause.expires_after(std::chrono::milliseconds(100));
      AcceptPause.async_wait([this](beast::error_code E) {
        if (!E && !Stopping) Accept();
      });
      return;
    }
    if (!Ec) {
      try {
        Accepted(std::move(Socket));
      } catch (const std::exception& e) {
        Service.Note(std::string("- - - a connection dropped at its start: ") + e.what());
      }
    }
    Accept();
  });
}

void TShareServer::TImpl::Accepted(tcp::socket Socket) {
  beast::error_code ignored;
  Socket.set_option(tcp::no_delay(true), ignored);  // an answer is one write: send it now
  const std::string address = Socket.remote_endpoint(ignored).address().to_string();
  std::shared_ptr<TSession> session;
  {
    const std::lock_guard lock(Mutex);
    int& open = PerAddress[address];
    // A trusted proxy carries many players' connections: it is not held to one's share.
    const bool proxy = IsTrusted(address, Options.TrustedProxies);
    if ((proxy || open < Options.ConnectionsPerAddress) && !Stopping) {
      ++open;
      session = std::make_shared<TSession>(*this, std::move(Socket), address);
      Sessions.insert(session);
    } else if (open == 0) {
      PerAddress.erase(address);
    }
  }
  if (session) {
    session->Start();
  } else {
    Service.Note(address + " - - refused: too many connections");
    Socket.close(ignored);
  }
}

void TShareServer::TImpl::StopNow() {
  Stopping = true;
  beast::error_code ignored;
  Acceptor.close(ignored);
  AcceptPause.cancel();
  std::set<std::shared_ptr<TSession>> sessions;
  {
    const std::lock_guard lock(Mutex);
    sessions = Sessions;
  }
  for (const auto& s : sessions) s->StopIfIdle();
}

TShareServer::TShareServer(const TServerOptions& Options, TServerDeps Deps)
    : FImpl(std::make_unique<TImpl>(Options, std::move(Deps))) {}

TShareServer::~TShareServer() = default;

int TShareServer::Bind() {
  TImpl& s = *FImpl;
  tcp::resolver resolver(s.Io);
  beast::error_code ec;
  const auto found = resolver.resolve(s.Options.Bind, std::to_string(s.Options.Port),
                                      tcp::resolver::passive | tcp::resolver::numeric_service, ec);
  const std::string where = s.Options.Bind + ":" + std::to_string(s.Options.Port);
  if (ec || found.empty()) throw std::runtime_error("cannot listen on " + where);
  const tcp::endpoint endpoint = found.begin()->endpoint();
  s.Acceptor.open(endpoint.protocol(), ec);
  if (!ec) s.Acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) s.Acceptor.bind(endpoint, ec);
  if (!ec) s.Acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) throw std::runtime_error("cannot listen on " + where + ": " + ec.message());
  return s.Acceptor.local_endpoint().port();
}

void TShareServer::Run() {
  TImpl& s = *FImpl;
  if (!s.Acceptor.is_open()) return;
  asio::post(s.AcceptStrand, [&s] { s.Accept(); });
  // A handler that throws past its connection's guard is logged and the thread serves on.
  auto serve = [&s] {
    for (;;) {
      try {
        s.Io.run();
        return;
      } catch (const std::exception& e) {
        s.Service.Note(std::string("- - - a fault outside any connection: ") + e.what());
      }
    }
  };
  std::vector<std::thread> more;
  for (int i = 1; i < s.Options.Threads; ++i) more.emplace_back(serve);
  serve();
  for (auto& t : more) t.join();
}

void TShareServer::Stop() {
  // Queued: a stop that comes before Run is carried out as soon as Run starts.
  asio::post(FImpl->AcceptStrand, [impl = FImpl.get()] { impl->StopNow(); });
}

}  // namespace tw::server
