// One accepted connection as the HTTP library's stream, plain or TLS, with a deadline for what
// the client sends: a client that trickles its request is cut off when the deadline passes,
// however steadily it trickles.
#pragma once

#include <httplib.h>

#include <chrono>
#include <string>
#include <string_view>

struct sockaddr_storage;
typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace vornweb {

// An IPv4 or IPv6 address as text; `port` receives its port.
std::string AddressText(const sockaddr_storage& address, int& port);

class Connection : public httplib::Stream {
 public:
  using Clock = std::chrono::steady_clock;

  // Takes `fd` (non-blocking from here on) and closes it when it goes; `stopFd` becomes readable
  // when the server stops, which ends a stoppable wait for a request.
  Connection(int fd, std::string peer, int peerPort, int stopFd, SSL_CTX* tls);
  ~Connection() override;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // The TLS handshake, when the connection has TLS, within the deadline.
  bool Handshake(Clock::time_point deadline);
  // Waits until a request's first bytes arrive; false at the deadline or the peer's close, and
  // at stop when `stoppable`.
  bool AwaitRequest(Clock::time_point deadline, bool stoppable);
  // Reads until this time (the request's headers and body).
  void SetReadDeadline(Clock::time_point deadline) { readDeadline_ = deadline; }
  // A write that makes no progress this long fails.
  void SetWriteStall(std::chrono::milliseconds stall) { writeStall_ = stall; }

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  int socket() const override { return fd_; }

  // Whether a read ran past the deadline; the connection is then closed, nothing more sent.
  bool Expired() const { return expired_; }

  // Sends what the writes of an answer gathered (its head and body go out together, in one
  // segment when small); false when the connection failed.
  bool Flush();

  // For a thread that serves many connections: Take receives what has come without waiting
  // (the bytes received, 0 at the peer's end, -1 with errno); Received is what reads will give
  // first; Allow limits reads to one request's bytes, so the next one stays (NoLimit ends it).
  ssize_t Take(size_t most);
  std::string_view Received() const { return std::string_view(received_).substr(receivedAt_); }
  void Allow(size_t bytes) {
    limited_ = true;
    allowed_ = bytes;
  }
  void NoLimit() { limited_ = false; }
  // Writes gather the whole answer, never waiting, and TrySend sends what the connection takes
  // now.
  enum class Sent { All, Part, Failed };
  void GatherWhole(bool whole) { gatherWhole_ = whole; }
  Sent TrySend();
  bool Pending() const { return sentOf_ < gathered_.size(); }

 private:
  // Polls for `events` until `deadline`; false on time-out or error, and on stop when
  // `stoppable` (a request under way is finished when the server stops, within its deadline).
  bool Wait(short events, Clock::time_point deadline, bool stoppable = false) const;

  ssize_t Send(const char* ptr, size_t size);
  ssize_t Fill();
  ssize_t Expire() {
    expired_ = true;
    return -1;
  }

  int fd_;
  std::string peer_;
  int peerPort_;
  int stopFd_;
  SSL* ssl_ = nullptr;
  Clock::time_point readDeadline_;
  mutable bool expired_ = false;
  std::string received_;  // taken from the socket, not yet read from [receivedAt_]
  size_t receivedAt_ = 0;
  bool limited_ = false;
  size_t allowed_ = 0;
  std::string gathered_;
  size_t sentOf_ = 0;  // of gathered_, by TrySend
  bool gatherWhole_ = false;
  std::chrono::milliseconds writeStall_{10000};
  mutable bool localKnown_ = false;
  mutable std::string localIp_;
  mutable int localPort_ = 0;
};

}  // namespace vornweb
