#include "Connection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vornweb {

namespace {

int MillisecondsUntil(Connection::Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Connection::Clock::now()).count();
  if (left <= 0) return 0;
  return left > 60000 ? 60000 : int(left);
}

}  // namespace

Connection::Connection(int fd, std::string peer, int peerPort, int stopFd, SSL_CTX* tls)
    : fd_(fd), peer_(std::move(peer)), peerPort_(peerPort), stopFd_(stopFd), readDeadline_(Clock::now()) {
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  if (tls) {
    ssl_ = SSL_new(tls);
    if (ssl_) SSL_set_fd(ssl_, fd_);
  }
}

Connection::~Connection() {
  if (ssl_) {
    SSL_shutdown(ssl_);  // one close-notify, not waited for
    SSL_free(ssl_);
  }
  close(fd_);
}

bool Connection::Wait(short events, Clock::time_point deadline, bool stoppable) const {
  for (;;) {
    pollfd fds[2] = {{fd_, events, 0}, {stopFd_, POLLIN, 0}};
    const int wait = MillisecondsUntil(deadline);
    const int n = poll(fds, stoppable ? 2 : 1, wait);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || (stoppable && fds[1].revents)) return false;
    if (fds[0].revents & (events | POLLHUP | POLLERR)) return true;
    if (wait == 0) return false;
  }
}

bool Connection::Handshake(Clock::time_point deadline) {
  if (!ssl_) return true;
  for (;;) {
    const int r = SSL_accept(ssl_);
    if (r == 1) return true;
    const int reason = SSL_get_error(ssl_, r);
    ERR_clear_error();
    if (reason == SSL_ERROR_WANT_READ) {
      if (!Wait(POLLIN, deadline)) return false;
    } else if (reason == SSL_ERROR_WANT_WRITE) {
      if (!Wait(POLLOUT, deadline)) return false;
    } else {
      SSL_free(ssl_);  // a failed handshake gets no close-notify
      ssl_ = nullptr;
      return false;
    }
  }
}

bool Connection::AwaitRequest(Clock::time_point deadline, bool stoppable) {
  if (receivedAt_ < received_.size() || (ssl_ && SSL_pending(ssl_) > 0)) return true;
  return Wait(POLLIN, deadline, stoppable);
}

bool Connection::is_readable() const {
  if (receivedAt_ < received_.size() || (ssl_ && SSL_pending(ssl_) > 0)) return true;
  if (Wait(POLLIN, readDeadline_)) return true;
  expired_ = true;
  return false;
}

bool Connection::is_writable() const { return Wait(POLLOUT, Clock::now() + writeStall_); }

namespace {
// Where bytes are received before they are kept: a connection keeps only what it was sent.
thread_local char scratch[96 * 1024];
}

ssize_t Connection::Take(size_t most) {
  if (receivedAt_ == received_.size()) {
    received_.clear();
    receivedAt_ = 0;
  }
  const size_t had = received_.size() - receivedAt_;
  if (had >= most) return 0;
  ssize_t n;
  do {
    n = recv(fd_, scratch, std::min(most - had, sizeof scratch), MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n > 0) received_.append(scratch, size_t(n));
  return n;
}

// Receives what comes next into the buffer, waiting until the read deadline; the bytes, 0 at
// the peer's end, -1 on failure or time-out.
ssize_t Connection::Fill() {
  for (;;) {
    if (ssl_) {
      const int n = SSL_read(ssl_, scratch, int(sizeof scratch));
      if (n > 0) {
        received_.append(scratch, size_t(n));
        return n;
      }
      const int reason = SSL_get_error(ssl_, n);
      ERR_clear_error();
      if (reason == SSL_ERROR_ZERO_RETURN) return 0;
      if (reason == SSL_ERROR_WANT_READ) {
        if (!Wait(POLLIN, readDeadline_)) return Expire();
      } else if (reason == SSL_ERROR_WANT_WRITE) {
        if (!Wait(POLLOUT, readDeadline_)) return Expire();
      } else {
        return -1;
      }
      continue;
    }
    const ssize_t n = recv(fd_, scratch, sizeof scratch, MSG_DONTWAIT);
    if (n > 0) {
      received_.append(scratch, size_t(n));
      return n;
    }
    if (n == 0) return 0;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    if (!Wait(POLLIN, readDeadline_)) return Expire();
  }
}

// The library reads a request's head a byte at a time: it is served from the buffer.
ssize_t Connection::read(char* ptr, size_t size) {
  if (!gathered_.empty() && !Flush()) return -1;
  if (limited_ && allowed_ == 0) return 0;  // the request is read whole; the next one stays
  if (receivedAt_ == received_.size()) {
    received_.clear();
    receivedAt_ = 0;
    const ssize_t n = Fill();
    if (n <= 0) return n;
  }
  size = std::min(size, received_.size() - receivedAt_);
  if (limited_) size = std::min(size, allowed_);
  std::memcpy(ptr, received_.data() + receivedAt_, size);
  receivedAt_ += size;
  if (limited_) allowed_ -= size;
  return ssize_t(size);
}

namespace {
constexpr size_t kGatherLimit = 32 * 1024;
}

ssize_t Connection::write(const char* ptr, size_t size) {
  // The library answers a request it could not read whole; one that ran out of time gets none.
  if (expired_) return -1;
  if (gatherWhole_ || gathered_.size() + size <= kGatherLimit) {
    gathered_.append(ptr, size);
    return ssize_t(size);
  }
  if (!Flush()) return -1;
  if (size <= kGatherLimit) {
    gathered_.assign(ptr, size);
    return ssize_t(size);
  }
  return Send(ptr, size);
}

bool Connection::Flush() {
  while (sentOf_ < gathered_.size()) {
    const ssize_t n = Send(gathered_.data() + sentOf_, gathered_.size() - sentOf_);
    if (n <= 0) {
      gathered_.clear();
      sentOf_ = 0;
      return false;
    }
    sentOf_ += size_t(n);
  }
  gathered_.clear();
  sentOf_ = 0;
  return true;
}

Connection::Sent Connection::TrySend() {
  while (sentOf_ < gathered_.size()) {
    const size_t left = std::min<size_t>(gathered_.size() - sentOf_, 0x7fffffff);
    const ssize_t n = send(fd_, gathered_.data() + sentOf_, left, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Sent::Part;
    if (n <= 0) return Sent::Failed;
    sentOf_ += size_t(n);
  }
  gathered_.clear();
  sentOf_ = 0;
  return Sent::All;
}

ssize_t Connection::Send(const char* ptr, size_t size) {
  if (size > 0x7fffffff) size = 0x7fffffff;
  for (;;) {
    if (ssl_) {
      const int n = SSL_write(ssl_, ptr, int(size));
      if (n > 0) return n;
      const int reason = SSL_get_error(ssl_, n);
      ERR_clear_error();
      if (reason == SSL_ERROR_WANT_WRITE) {
        if (!Wait(POLLOUT, Clock::now() + writeStall_)) return -1;
      } else if (reason == SSL_ERROR_WANT_READ) {
        if (!Wait(POLLIN, Clock::now() + writeStall_)) return -1;
      } else {
        return -1;
      }
      continue;
    }
    const ssize_t n = send(fd_, ptr, size, MSG_NOSIGNAL);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    if (!Wait(POLLOUT, Clock::now() + writeStall_)) return -1;
  }
}

void Connection::get_remote_ip_and_port(std::string& ip, int& port) const {
  ip = peer_;
  port = peerPort_;
}

// Asked for every request; a connection's own address does not change, so it is asked of the
// socket once.
void Connection::get_local_ip_and_port(std::string& ip, int& port) const {
  if (!localKnown_) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) localIp_ = AddressText(address, localPort_);
    localKnown_ = true;
  }
  ip = localIp_;
  port = localPort_;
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

}  // namespace vornweb
