#include "Listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace vornweb {

namespace {

using Clock = Connection::Clock;

constexpr std::chrono::seconds kStopGrace{3};

void NoDelay(int fd) {
  int yes = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

const std::string kBusyBody = "The server is busy; try again in a moment.\n";
const std::string kBusy = "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 5\r\n"
                          "Content-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                          std::to_string(kBusyBody.size()) + "\r\nConnection: close\r\n\r\n" + kBusyBody;

}  // namespace

struct Listener::Client {
  std::unique_ptr<Connection> stream;
  std::string peer;
  int served = 0;
  bool closing = false;     // its last answer ends it, once sent
  bool started = false;     // part of a request has come
  Clock::time_point since;  // of the wait it is in: for a request, for its rest, to send
  int epoll = -1;           // of its event thread
  bool watchingOut = false; // told when it can take more of an answer
};

void Listener::Watch(Client& client, bool out) {
  if (client.watchingOut == out) return;
  epoll_event event{};
  event.events = EPOLLIN | EPOLLRDHUP | EPOLLET | (out ? EPOLLOUT : 0u);
  event.data.fd = client.stream->socket();
  epoll_ctl(client.epoll, EPOLL_CTL_MOD, event.data.fd, &event);
  client.watchingOut = out;
}

struct Listener::Loop {
  int epoll = -1;
  std::mutex mutex;  // the map: the loop's own thread adds and takes away, the sweep reads
  std::unordered_map<int, std::unique_ptr<Client>> clients;
  std::thread thread;
  Clock::time_point acceptPausedUntil{};  // out of descriptors: the listener left alone until then
};

Listener::Listener(Limits limits, Handler handler) : limits_(limits), handler_(std::move(handler)) {
  if (pipe2(stopPipe_, O_CLOEXEC) != 0) stopPipe_[0] = stopPipe_[1] = -1;
}

Listener::~Listener() {
  Stop();
  for (auto& loop : loops_) {
    if (loop->thread.joinable()) loop->thread.join();
    if (loop->epoll >= 0) close(loop->epoll);
  }
  if (refuser_.joinable()) refuser_.join();
  for (std::thread& worker : workers_)
    if (worker.joinable()) worker.join();
  if (listenFd_ >= 0) close(listenFd_);
  for (int fd : stopPipe_)
    if (fd >= 0) close(fd);
}

bool Listener::Bind(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
    errno = EADDRNOTAVAIL;
    return false;
  }
  for (addrinfo* a = found; a; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    // Not SO_REUSEPORT: a taken port must fail to bind rather than split its connections.
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    NoDelay(fd);
    if (bind(fd, a->ai_addr, a->ai_addrlen) == 0 && listen(fd, SOMAXCONN) == 0) {
      sockaddr_storage bound{};
      socklen_t length = sizeof bound;
      getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
      AddressText(bound, port_);
      listenFd_ = fd;
      break;
    }
    const int saved = errno;
    close(fd);
    errno = saved;
  }
  freeaddrinfo(found);
  return listenFd_ >= 0;
}

void Listener::Serve() {
  refuser_ = std::thread([this] { Refusals(); });
  if (!tls_) {
    const unsigned cores = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    for (unsigned i = 0; i < cores; ++i) {
      auto loop = std::make_unique<Loop>();
      loop->epoll = epoll_create1(EPOLL_CLOEXEC);
      if (loop->epoll < 0) break;
      loops_.push_back(std::move(loop));
    }
    // Each event thread accepts its own connections: the listener is in every thread's epoll,
    // and the kernel wakes only one waiting thread for a connection, so a connection goes to a
    // thread that is idle now rather than in turn to one that may be busy or off its core.
    // Connections end after their keep-alive count, so load moves to the threads that keep up.
    fcntl(listenFd_, F_SETFL, fcntl(listenFd_, F_GETFL) | O_NONBLOCK);
    for (auto& loop : loops_) {
      epoll_event event{};
      event.events = EPOLLIN | EPOLLEXCLUSIVE;
      event.data.fd = listenFd_;
      epoll_ctl(loop->epoll, EPOLL_CTL_ADD, listenFd_, &event);
    }
    for (auto& loop : loops_) loop->thread = std::thread([this, l = loop.get()] { RunLoop(*l); });
    while (!stopping_ && !loops_.empty()) {
      pollfd stop = {stopPipe_[0], POLLIN, 0};
      if (poll(&stop, 1, -1) < 0 && errno != EINTR) break;
      if (stop.revents) break;
    }
  }
  while (!stopping_ && loops_.empty()) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0 && errno != EINTR) break;
    if (stopping_ || fds[1].revents) break;
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC);
    if (fd < 0) {
      // Out of descriptors: the waiting connections stay in the backlog until some close.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    NoDelay(fd);
    int peerPort = 0;
    std::string peer = AddressText(address, peerPort);
    Admit(fd, std::move(peer), peerPort, nullptr);
  }
  Stop();
  // Closed before the requests under way are finished, so new connections are refused at once
  // (a balancer sends them elsewhere) rather than left in the backlog. Closing it takes it out of
  // the event threads' epolls; the lock keeps it from closing under an accept.
  {
    std::lock_guard<std::mutex> lock(acceptMutex_);
    close(listenFd_);
    listenFd_ = -1;
  }
  for (auto& loop : loops_) loop->thread.join();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ready_.notify_all();
  }
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
  {
    std::lock_guard<std::mutex> lock(refusedMutex_);
    refusedReady_.notify_all();
  }
  refuser_.join();
}

void Listener::Admit(int fd, std::string peer, int peerPort, Loop* into) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    int& fromPeer = perClient_[peer];
    const bool overClient = limits_.perClient > 0 && fromPeer >= limits_.perClient;
    const bool overAll = open_ >= limits_.connections ||
                         (loops_.empty() && waiting_.size() >= idleWorkers_ + size_t(limits_.queued) &&
                          workers_.size() >= size_t(limits_.threads));
    if (overClient || overAll) {
      if (fromPeer == 0) perClient_.erase(peer);
      Refuse(fd);
      return;
    }
    ++fromPeer;
    ++open_;
  }
  auto client = std::make_unique<Client>();
  client->stream = std::make_unique<Connection>(fd, peer, peerPort, stopPipe_[0], tls_);
  client->peer = std::move(peer);
  client->since = Clock::now();
  if (!into) return HandToThread(std::move(client));
  Loop& loop = *into;
  std::lock_guard<std::mutex> lock(loop.mutex);
  epoll_event event{};
  event.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
  event.data.fd = fd;
  client->epoll = loop.epoll;
  if (epoll_ctl(loop.epoll, EPOLL_CTL_ADD, fd, &event) != 0) {
    const std::string gone = client->peer;
    client.reset();
    Release(gone);
    return;
  }
  loop.clients.emplace(fd, std::move(client));
}

void Listener::HandToThread(std::unique_ptr<Client> client) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (waiting_.size() >= idleWorkers_ + size_t(limits_.queued) && workers_.size() >= size_t(limits_.threads)) {
    const std::string peer = client->peer;
    client.reset();
    --open_;
    auto it = perClient_.find(peer);
    if (it != perClient_.end() && --it->second <= 0) perClient_.erase(it);
    return;
  }
  waiting_.push_back(std::move(client));
  if (waiting_.size() > idleWorkers_ && workers_.size() < size_t(limits_.threads)) {
    workers_.emplace_back([this] { Work(); });
  } else {
    ready_.notify_one();
  }
}

// Whether the bytes received hold a whole request the library can read without waiting (its
// length in `wholeLength`); 1 yes, 0 not yet, -1 one for a thread of its own (larger than
// `capacity`, a chunked body, a body that waits for "100 Continue", or lines ended by LF alone).
static int WholeRequest(const char* data, size_t size, size_t capacity, size_t* wholeLength) {
  const std::string_view text(data, size);
  const size_t end = text.find("\r\n\r\n");
  if (end == std::string_view::npos) return size >= capacity || text.find("\n\n") != std::string_view::npos ? -1 : 0;
  size_t length = 0;
  size_t at = text.find("\r\n");
  while (at < end) {
    const size_t next = text.find("\r\n", at + 2);
    const std::string_view line = text.substr(at + 2, next - at - 2);
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
      std::string name(line.substr(0, colon));
      for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      if (name == "transfer-encoding" || name == "expect") return -1;
      if (name == "content-length") {
        length = 0;
        for (char c : value) {
          if (c < '0' || c > '9') break;
          length = length * 10 + size_t(c - '0');
          if (length > capacity) return -1;
        }
      }
    }
    at = next;
  }
  const size_t whole = end + 4 + length;
  if (whole > capacity) return -1;
  if (wholeLength) *wholeLength = whole;
  return whole <= size ? 1 : 0;
}

constexpr size_t kRequestBufferSize = 96 * 1024;  // the largest request body (64 KiB) with its head

void Listener::RunLoop(Loop& loop) {
  epoll_event events[64];
  // Connections that had their turn with more to do: one request a turn, so that a client
  // sending its next request at once cannot keep the others of the thread waiting.
  std::vector<epoll_event> again, turns;
  auto lastSweep = Clock::now();
  const int listening = listenFd_;
  bool acceptPaused = false;
  for (;;) {
    const int wait = !again.empty() ? 0 : acceptPaused ? 10 : 100;
    const int n = epoll_wait(loop.epoll, events, 64, wait);
    const auto now = Clock::now();
    const bool graceOver = stopping_ && now >= StopGraceEnd();
    if (acceptPaused && now >= loop.acceptPausedUntil) {
      std::lock_guard<std::mutex> lock(acceptMutex_);
      if (listenFd_ >= 0) {
        epoll_event event{};
        event.events = EPOLLIN | EPOLLEXCLUSIVE;
        event.data.fd = listenFd_;
        epoll_ctl(loop.epoll, EPOLL_CTL_ADD, listenFd_, &event);
      }
      acceptPaused = false;
    }
    turns.clear();
    for (int i = 0; i < n; ++i) {
      if (events[i].data.fd == listening) {
        if (Accept(loop)) continue;
        // Out of descriptors: the waiting connections stay in the backlog until some close.
        std::lock_guard<std::mutex> lock(acceptMutex_);
        if (listenFd_ >= 0) epoll_ctl(loop.epoll, EPOLL_CTL_DEL, listenFd_, nullptr);
        loop.acceptPausedUntil = now + std::chrono::milliseconds(10);
        acceptPaused = true;
        continue;
      }
      turns.push_back(events[i]);
    }
    turns.insert(turns.end(), again.begin(), again.end());
    again.clear();
    for (size_t i = 0; i < turns.size() && !graceOver; ++i) {
      Client* client = nullptr;
      {
        std::lock_guard<std::mutex> lock(loop.mutex);
        auto it = loop.clients.find(turns[i].data.fd);
        if (it != loop.clients.end()) client = it->second.get();
      }
      if (!client) continue;
      const Next next = Drive(*client, (turns[i].events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0);
      if (next == Next::Keep) continue;
      if (next == Next::Again) {
        again.push_back(turns[i]);
        continue;
      }
      const int fd = turns[i].data.fd;
      epoll_ctl(loop.epoll, EPOLL_CTL_DEL, fd, nullptr);
      std::unique_ptr<Client> taken;
      {
        std::lock_guard<std::mutex> lock(loop.mutex);
        auto it = loop.clients.find(fd);
        taken = std::move(it->second);
        loop.clients.erase(it);
      }
      if (next == Next::HandOff) {
        HandToThread(std::move(taken));
      } else {
        const std::string peer = taken->peer;
        taken.reset();
        Release(peer);
      }
    }
    if (graceOver || now - lastSweep >= std::chrono::milliseconds(100)) {
      lastSweep = now;
      std::vector<std::unique_ptr<Client>> ended;
      {
        std::lock_guard<std::mutex> lock(loop.mutex);
        for (auto it = loop.clients.begin(); it != loop.clients.end();) {
          if (graceOver || TimedOut(*it->second, now)) {
            epoll_ctl(loop.epoll, EPOLL_CTL_DEL, it->first, nullptr);
            ended.push_back(std::move(it->second));
            it = loop.clients.erase(it);
          } else {
            ++it;
          }
        }
      }
      for (auto& client : ended) {
        const std::string peer = client->peer;
        client.reset();
        Release(peer);
      }
      std::lock_guard<std::mutex> lock(loop.mutex);
      if (stopping_ && (graceOver || loop.clients.empty())) return;
    }
  }
}

bool Listener::TimedOut(const Client& client, Clock::time_point now) const {
  const auto requestTime = std::chrono::seconds(limits_.requestSeconds);
  if (client.stream->Pending()) return now - client.since > std::chrono::seconds(10);
  if (client.started || client.served == 0) return now - client.since > requestTime;
  return now - client.since > std::chrono::seconds(limits_.idleSeconds);
}

bool Listener::Accept(Loop& loop) {
  // A few at a time, so the thread's own connections are not kept waiting by a rush of new
  // ones; the rest wake it (or another thread) again.
  for (int i = 0; i < 8; ++i) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    int fd;
    {
      std::lock_guard<std::mutex> lock(acceptMutex_);
      if (listenFd_ < 0 || stopping_) return true;
      fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC);
    }
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return !(errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM);
    }
    NoDelay(fd);
    int peerPort = 0;
    std::string peer = AddressText(address, peerPort);
    Admit(fd, std::move(peer), peerPort, &loop);
  }
  return true;
}

Listener::Next Listener::Drive(Client& client, bool peerDone) {
  Connection& stream = *client.stream;
  bool drained = false;
  bool servedOne = false;
  for (;;) {
    if (stream.Pending()) {
      const Connection::Sent sent = stream.TrySend();
      if (sent == Connection::Sent::Failed) return Next::Close;
      Watch(client, sent == Connection::Sent::Part);
      if (sent == Connection::Sent::Part) return Next::Keep;
      if (client.closing) return Next::Close;
      client.since = Clock::now();
    }
    // One request a turn: the next one, if it has come, in the connection's next turn.
    if (servedOne) return Next::Again;
    // What has come so far, and whether it holds a whole request.
    int whole = WholeRequest(stream.Received().data(), stream.Received().size(), kRequestBufferSize, nullptr);
    if (whole == 0 && !drained) {
      const size_t room = kRequestBufferSize - stream.Received().size();
      const ssize_t n = stream.Take(kRequestBufferSize);
      if (n == 0 && room > 0) return Next::Close;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Next::Close;
      // Less than there was room for: the socket holds no more until its next event.
      drained = n < ssize_t(room);
      whole = WholeRequest(stream.Received().data(), stream.Received().size(), kRequestBufferSize, nullptr);
    }
    if (whole < 0) return Next::HandOff;
    if (whole == 0) {
      if (peerDone) return Next::Close;  // the rest will never come
      // The rest comes later; the sweep holds it to the request's deadline.
      if (!client.started) client.since = Clock::now();
      client.started = true;
      return Next::Keep;
    }
    size_t length = 0;
    WholeRequest(stream.Received().data(), stream.Received().size(), kRequestBufferSize, &length);
    stream.Allow(length);
    stream.SetReadDeadline(Clock::now() + std::chrono::seconds(limits_.requestSeconds));
    stream.GatherWhole(true);
    bool closed = false;
    ++client.served;
    handler_(stream, client.served >= limits_.keepAliveRequests || stopping_, closed);
    stream.GatherWhole(false);
    stream.NoLimit();
    client.started = false;
    client.since = Clock::now();
    if (stream.Expired()) return Next::Close;
    client.closing = closed;
    if (!stream.Pending() && closed) return Next::Close;
    servedOne = true;
  }
}

Clock::time_point Listener::StopGraceEnd() const {
  return Clock::time_point(Clock::duration(stoppedAt_.load())) + kStopGrace;
}

void Listener::Stop() {
  if (stopping_.exchange(true)) return;
  stoppedAt_ = Clock::now().time_since_epoch().count();
  if (stopPipe_[1] >= 0) {
    const char byte = 0;
    (void)!::write(stopPipe_[1], &byte, 1);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ready_.notify_all();
  }
  std::lock_guard<std::mutex> lock(refusedMutex_);
  refusedReady_.notify_all();
}

void Listener::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idleWorkers_;
    ready_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    --idleWorkers_;
    // Connections accepted before the stop are still served: their requests may be on the way.
    if (waiting_.empty()) return;
    std::unique_ptr<Client> client = std::move(waiting_.front());
    waiting_.pop_front();
    lock.unlock();
    ServeConnection(*client);
    const std::string peer = client->peer;
    client.reset();
    Release(peer);
    lock.lock();
  }
}

void Listener::ServeConnection(Client& client) {
  Connection& connection = *client.stream;
  const auto requestTime = std::chrono::seconds(limits_.requestSeconds);
  if (!connection.Handshake(Clock::now() + requestTime)) return;
  // What an event thread could not send at once.
  if (!connection.Flush() || client.closing) return;
  // At a stop, the next request may be on its way already; the wait below answers it.
  for (int& served = client.served; served < limits_.keepAliveRequests;) {
    // A first request, or one begun, may take the whole deadline; a next one waits at most the
    // idle limit.
    const auto wait = served == 0 || client.started ? requestTime : std::chrono::seconds(limits_.idleSeconds);
    const auto from = client.started ? client.since : Clock::now();
    client.started = false;
    if (!connection.AwaitRequest(from + wait, true)) {
      // Stopped while the connection was idle: a balancer may have sent a request on it already,
      // or will until its health check sees the server gone, so requests are still answered
      // (each the connection's last) for a short while.
      if (!stopping_ || !connection.AwaitRequest(std::min(from + wait, StopGraceEnd()), false)) return;
    }
    connection.SetReadDeadline(from + requestTime);
    bool closed = false;
    ++served;
    handler_(connection, served >= limits_.keepAliveRequests || stopping_, closed);
    if (!connection.Flush() || closed || connection.Expired()) return;
  }
}

void Listener::Release(const std::string& peer) {
  // Called with mutex_ not held.
  std::lock_guard<std::mutex> lock(mutex_);
  --open_;
  auto it = perClient_.find(peer);
  if (it != perClient_.end() && --it->second <= 0) perClient_.erase(it);
}

void Listener::Refuse(int fd) {
  std::lock_guard<std::mutex> lock(refusedMutex_);
  if (refused_.size() >= 4096 || stopping_) {
    close(fd);
    return;
  }
  refused_.push_back(fd);
  refusedReady_.notify_one();
}

void Listener::Refusals() {
  struct Draining {
    int fd;
    Clock::time_point until;
  };
  std::vector<Draining> draining;
  for (;;) {
    std::deque<int> arrived;
    {
      std::unique_lock<std::mutex> lock(refusedMutex_);
      if (draining.empty()) refusedReady_.wait(lock, [this] { return stopping_ || !refused_.empty(); });
      arrived.swap(refused_);
    }
    for (int fd : arrived) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      if (!tls_) (void)!send(fd, kBusy.data(), kBusy.size(), MSG_NOSIGNAL);
      shutdown(fd, SHUT_WR);
      draining.push_back({fd, Clock::now() + std::chrono::milliseconds(500)});
    }
    if (stopping_ && draining.empty()) {
      std::lock_guard<std::mutex> lock(refusedMutex_);
      for (int fd : refused_) close(fd);
      refused_.clear();
      return;
    }
    std::vector<pollfd> fds;
    for (const Draining& d : draining) fds.push_back({d.fd, POLLIN, 0});
    poll(fds.data(), fds.size(), 20);
    const auto now = Clock::now();
    std::vector<Draining> still;
    for (size_t i = 0; i < draining.size(); ++i) {
      bool done = now >= draining[i].until || stopping_;
      if (!done && fds[i].revents) {
        char sink[4096];
        const ssize_t n = recv(draining[i].fd, sink, sizeof sink, 0);
        done = n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
      }
      if (done) {
        close(draining[i].fd);
      } else {
        still.push_back(draining[i]);
      }
    }
    draining.swap(still);
  }
}

}  // namespace vornweb
