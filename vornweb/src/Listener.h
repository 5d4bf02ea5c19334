// The listening socket and what it lets in: every connection without Nagle's delay, a bounded
// number of connections per client address and in all, and the rest refused at once with 503
// and Retry-After. Plain connections wait in a few event threads, each serving the requests of
// its connections as they arrive whole, so an idle or trickling client holds no thread; a
// request must arrive whole within its deadline, a kept-alive connection is closed after its
// idle limit. TLS connections, and requests too large or too odd to be seen whole, are served by
// a bounded number of threads of their own, with the same deadlines. When stopped, the server
// takes no more connections and answers the requests that still come on open ones for a few
// seconds, so that a balancer moves its clients without losing a request.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Connection.h"

namespace vornweb {

struct Limits {
  int threads = 512;            // connections served by threads of their own at once
  int queued = 1024;            // waiting for such a thread; more are refused
  int connections = 8192;       // open connections in all; more are refused
  int perClient = 64;           // connections at once from one address; 0: no bound
  int requestSeconds = 10;      // a request's headers and body arrive within this
  int idleSeconds = 5;          // a kept-alive connection waits this long for the next request
  int keepAliveRequests = 100;  // requests on one connection
};

class Listener {
 public:
  // Serves one request read from the stream; `closeConnection` asks for the last one, and the
  // handler sets `connectionClosed` when the connection is to end.
  using Handler = std::function<bool(Connection& stream, bool closeConnection, bool& connectionClosed)>;

  Listener(Limits limits, Handler handler);
  ~Listener();

  // `tls` (kept by the caller) makes every connection TLS; null for plain HTTP.
  void UseTls(SSL_CTX* tls) { tls_ = tls; }
  // Binds and listens; false with errno set when it cannot. Port 0 takes a free port.
  bool Bind(const std::string& host, int port);
  int Port() const { return port_; }
  // Accepts until Stop; the connections being served end with it.
  void Serve();
  void Stop();

 private:
  struct Client;
  struct Loop;
  // After a connection's turn: wait for its next event, drive it again after the others, close
  // it, or hand it to a thread.
  enum class Next { Keep, Again, Close, HandOff };

  // Counts the connection and hands it to `into`'s event thread, or to a thread of its own when
  // null; or refuses it.
  void Admit(int fd, std::string peer, int peerPort, Loop* into);
  // Accepts what waits on the listener into the loop; false when out of descriptors.
  bool Accept(Loop& loop);
  void HandToThread(std::unique_ptr<Client> client);
  void Work();
  void ServeConnection(Client& client);
  void RunLoop(Loop& loop);
  // Sends what waits to be sent and serves the requests that have come whole; `peerDone` when
  // the peer has closed its side.
  Next Drive(Client& client, bool peerDone);
  bool TimedOut(const Client& client, Connection::Clock::time_point now) const;
  // An event thread hears of a connection's requests always, of room to send only while an
  // answer waits for it (else every acknowledgement would wake the thread).
  static void Watch(Client& client, bool out);
  void Release(const std::string& peer);
  void Refuse(int fd);
  void Refusals();
  Connection::Clock::time_point StopGraceEnd() const;

  const Limits limits_;
  const Handler handler_;
  SSL_CTX* tls_ = nullptr;
  int listenFd_ = -1;
  int port_ = 0;
  int stopPipe_[2] = {-1, -1};
  std::atomic<bool> stopping_{false};
  std::atomic<Connection::Clock::rep> stoppedAt_{0};
  std::atomic<int> open_{0};

  std::vector<std::unique_ptr<Loop>> loops_;
  std::mutex acceptMutex_;  // the listener is not closed under an event thread's accept

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::unique_ptr<Client>> waiting_;
  std::vector<std::thread> workers_;
  size_t idleWorkers_ = 0;
  std::map<std::string, int> perClient_;

  // Refused connections: the 503 sent, their requests drained for a moment so that the close
  // does not reset the answer away, then closed.
  std::mutex refusedMutex_;
  std::condition_variable refusedReady_;
  std::deque<int> refused_;
  std::thread refuser_;
};

}  // namespace vornweb
