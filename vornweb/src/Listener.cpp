#include "Listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vornweb {

namespace {

using Clock = Connection::Clock;

constexpr std::chrono::seconds kStopGrace{3};

void NoDelay(int fd) {
  int yes = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

std::string AddressText(const sockaddr_storage& address, int& port) {
  char text[INET6_ADDRSTRLEN] = "";
  port = 0;
  if (address.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
    inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    port = ntohs(in->sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address);
    inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    port = ntohs(in6->sin6_port);
  }
  return text;
}

const std::string kBusyBody = "The server is busy; try again in a moment.\n";
const std::string kBusy = "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 5\r\n"
                          "Content-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                          std::to_string(kBusyBody.size()) + "\r\nConnection: close\r\n\r\n" + kBusyBody;

}  // namespace

Listener::Listener(Limits limits, Handler handler) : limits_(limits), handler_(std::move(handler)) {
  if (pipe2(stopPipe_, O_CLOEXEC) != 0) stopPipe_[0] = stopPipe_[1] = -1;
}

Listener::~Listener() {
  Stop();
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
  while (!stopping_) {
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
    Accepted accepted{fd, "", 0};
    accepted.peer = AddressText(address, accepted.peerPort);

    std::unique_lock<std::mutex> lock(mutex_);
    int& fromPeer = perClient_[accepted.peer];
    const bool overClient = limits_.perClient > 0 && fromPeer >= limits_.perClient;
    const bool overQueue = waiting_.size() >= idleWorkers_ + size_t(limits_.queued) &&
                           workers_.size() >= size_t(limits_.threads);
    if (overClient || overQueue) {
      if (fromPeer == 0) perClient_.erase(accepted.peer);
      lock.unlock();
      Refuse(fd);
      continue;
    }
    ++fromPeer;
    waiting_.push_back(std::move(accepted));
    if (waiting_.size() > idleWorkers_ && workers_.size() < size_t(limits_.threads)) {
      workers_.emplace_back([this] { Work(); });
    } else {
      ready_.notify_one();
    }
  }
  Stop();
  // Closed before the requests under way are finished, so new connections are refused at once
  // (a balancer sends them elsewhere) rather than left in the backlog.
  close(listenFd_);
  listenFd_ = -1;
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
    Accepted accepted = std::move(waiting_.front());
    waiting_.pop_front();
    lock.unlock();
    ServeConnection(accepted);
    Release(accepted.peer);
    lock.lock();
  }
}

void Listener::ServeConnection(const Accepted& accepted) {
  Connection connection(accepted.fd, accepted.peer, accepted.peerPort, stopPipe_[0], tls_);
  const auto requestTime = std::chrono::seconds(limits_.requestSeconds);
  if (!connection.Handshake(Clock::now() + requestTime)) return;
  // At a stop, the next request may be on its way already; the wait below answers it.
  for (int served = 0; served < limits_.keepAliveRequests; ++served) {
    // The first request may take the whole deadline; later ones wait at most the idle limit.
    const auto wait = served == 0 ? requestTime : std::chrono::seconds(limits_.idleSeconds);
    if (!connection.AwaitRequest(Clock::now() + wait, true)) {
      // Stopped while the connection was idle: a balancer may have sent a request on it already,
      // or will until its health check sees the server gone, so requests are still answered
      // (each the connection's last) for a short while.
      if (!stopping_ || !connection.AwaitRequest(std::min(Clock::now() + wait, StopGraceEnd()), false)) return;
    }
    connection.SetReadDeadline(Clock::now() + requestTime);
    bool closed = false;
    handler_(connection, served + 1 == limits_.keepAliveRequests || stopping_, closed);
    if (!connection.Flush() || closed || connection.Expired()) return;
  }
}

void Listener::Release(const std::string& peer) {
  // Called with mutex_ not held.
  std::lock_guard<std::mutex> lock(mutex_);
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
