// Sockets and threads of the server: accepting, reading a request head, answering it.
#include "Engine.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <system_error>
#include <utility>

#include "Request.h"

namespace loopserve {

namespace {

constexpr size_t kMaxHead = 64 * 1024;
constexpr size_t kMaxConnections = 1024;
constexpr int kDrainMilliseconds = 2000;
constexpr int kDripMilliseconds = 100;

bool SendAll(int fd, const char* data, size_t size, int flags) {
  while (size > 0) {
    ssize_t sent = send(fd, data, size, flags | MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data += sent;
    size -= size_t(sent);
  }
  return true;
}

enum class Head { Complete, TooLong, Gone };

// Reads up to the blank line that ends the head.
Head ReadHead(int fd, std::string& head) {
  char buffer[4096];
  while (head.size() < kMaxHead) {
    ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return Head::Gone;
    size_t searchFrom = head.size() > 3 ? head.size() - 3 : 0;
    head.append(buffer, size_t(got));
    if (head.find("\r\n\r\n", searchFrom) != std::string::npos || head.find("\n\n", searchFrom) != std::string::npos)
      return Head::Complete;
  }
  return Head::TooLong;
}

// Waits until the client closes or the server stops (shutdown makes recv return 0).
void WaitForClose(int fd) {
  char buffer[4096];
  for (;;) {
    ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
  }
}

// Ends the answer with a FIN, then reads what the client still sends for a while, so that
// closing with unread input does not turn into a reset that destroys the answer in flight.
void Finish(int fd) {
  shutdown(fd, SHUT_WR);
  char buffer[4096];
  for (;;) {
    struct pollfd p = {fd, POLLIN, 0};
    int ready = poll(&p, 1, kDrainMilliseconds);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
  }
}

std::string ResponseHead(int status, const char* type, long long length, const char* extra = "") {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status) + "\r\n";
  head += "Server: loopserve\r\n";
  if (type) head += std::string("Content-Type: ") + type + "\r\n";
  if (length >= 0) head += "Content-Length: " + std::to_string(length) + "\r\n";
  head += extra;
  head += "Connection: close\r\n\r\n";
  return head;
}

void AnswerPage(int fd, int status, bool headOnly, const char* extra = "") {
  if (status == 204 || status == 304) {  // answers that never carry a body
    std::string head = ResponseHead(status, nullptr, -1, extra);
    SendAll(fd, head.data(), head.size(), 0);
    return;
  }
  std::string title = std::to_string(status) + " " + ReasonPhrase(status);
  std::string body = "<!DOCTYPE html>\n<html><head><title>" + title + "</title></head><body><h1>" + title +
                     "</h1></body></html>\n";
  std::string answer = ResponseHead(status, "text/html; charset=utf-8", (long long)body.size(), extra);
  if (!headOnly) answer += body;
  SendAll(fd, answer.data(), answer.size(), 0);
}

const char* ContentType(const std::string& file) {
  size_t dot = file.rfind('.');
  std::string ext = dot == std::string::npos ? "" : file.substr(dot + 1);
  if (ext == "html" || ext == "htm") return "text/html; charset=utf-8";
  if (ext == "txt") return "text/plain; charset=utf-8";
  if (ext == "xml") return "application/xml";
  if (ext == "json") return "application/json";
  if (ext == "gz" || ext == "qpdz" || ext == "ddqz") return "application/gzip";
  return "application/octet-stream";
}

// Opens a regular file below the root; -1 when there is none (symbolic links that lead out of
// the root included).
int OpenBelow(const std::string& realRoot, const std::string& relative, struct stat& info) {
  if (relative.empty() || realRoot.empty()) return -1;
  std::string path = realRoot + "/" + relative;
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return -1;
  std::string resolved = real;
  free(real);
  if (resolved.compare(0, realRoot.size() + 1, realRoot + "/") != 0) return -1;
  int file = open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return -1;
  if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(file);
    return -1;
  }
  return file;
}

bool SendFileBytes(int fd, int file, off_t size) {
  off_t offset = 0;
  while (offset < size) {
    size_t chunk = size_t(std::min<off_t>(size - offset, off_t(1) << 30));
    ssize_t sent = sendfile(fd, file, &offset, chunk);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
  }
  return true;
}

// One byte at a time with a pause after each; false once the client has gone or the server stops.
bool DripFileBytes(int fd, int file, off_t size) {
  for (off_t offset = 0; offset < size; ++offset) {
    char byte = 0;
    if (pread(file, &byte, 1, offset) != 1 || !SendAll(fd, &byte, 1, 0)) return false;
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, kDripMilliseconds) != 0) return false;  // a close, a shutdown or more input
  }
  return true;
}

// The file again and again, as a body that never ends; an empty file gives an empty body.
void SendEndlessly(int fd, int file, off_t size) {
  while (size > 0 && SendFileBytes(fd, file, size)) {
  }
}

}  // namespace

Engine::Engine(std::string rootFolder) : root_(std::move(rootFolder)) {}

Engine::~Engine() { Stop(); }

bool Engine::Start(int port, std::string* error) {
  std::lock_guard<std::mutex> guard(startStop_);
  auto fail = [&](const std::string& what) {
    int code = errno;
    if (error) *error = what + ": " + std::strerror(code);
    if (listenFd_ >= 0) close(listenFd_);
    listenFd_ = -1;
    for (int& end : wakePipe_) {
      if (end >= 0) close(end);
      end = -1;
    }
    return false;
  };
  if (listenFd_ >= 0) {
    if (error) *error = "the server is already running on port " + std::to_string(Port());
    return false;
  }
  if (port < 0 || port > 65535) {
    errno = EINVAL;
    return fail("cannot listen on port " + std::to_string(port));
  }
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return fail("cannot create a socket");
  int on = 1;
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  struct sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(uint16_t(port));
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    return fail("cannot listen on 127.0.0.1:" + std::to_string(port));
  if (listen(listenFd_, 128) != 0) return fail("cannot listen on 127.0.0.1:" + std::to_string(port));
  socklen_t length = sizeof address;
  if (getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return fail("cannot read the listening port");
  if (pipe2(wakePipe_, O_CLOEXEC) != 0) return fail("cannot create a pipe");
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread(&Engine::AcceptLoop, this);
  return true;
}

void Engine::Stop() {
  std::lock_guard<std::mutex> guard(startStop_);
  if (listenFd_ < 0) return;
  char wake = 1;
  while (write(wakePipe_[1], &wake, 1) < 0 && errno == EINTR) {
  }
  acceptor_.join();
  close(listenFd_);
  listenFd_ = -1;
  for (int& end : wakePipe_) {
    close(end);
    end = -1;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Connection& connection : connections_) {
      if (connection.fd >= 0) shutdown(connection.fd, SHUT_RDWR);
    }
  }
  // No thread adds connections any more, so the list can be walked without the lock; the
  // threads themselves only take it to close their sockets.
  for (Connection& connection : connections_) connection.thread.join();
  connections_.clear();
  port_ = 0;
}

void Engine::AcceptLoop() {
  for (;;) {
    struct pollfd waits[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    int ready = poll(waits, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || waits[1].revents) return;
    if (!(waits[0].revents & POLLIN)) continue;
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;  // the client left already, or descriptors ran out for a moment
    ReapFinished();
    std::lock_guard<std::mutex> lock(mutex_);
    if (connections_.size() >= kMaxConnections) {
      close(fd);
      continue;
    }
    connections_.emplace_back();
    Connection* connection = &connections_.back();
    connection->fd = fd;
    try {
      connection->thread = std::thread(&Engine::Serve, this, connection);
    } catch (const std::system_error&) {  // no thread to be had: this client is turned away
      close(fd);
      connections_.pop_back();
    }
  }
}

void Engine::ReapFinished() {
  std::list<Connection> finished;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
      auto next = std::next(it);
      if (it->done) finished.splice(finished.end(), connections_, it);
      it = next;
    }
  }
  for (Connection& connection : finished) connection.thread.join();
}

void Engine::Serve(Connection* connection) {
  // A client that leaves mid-answer must not end the process; sendfile has no MSG_NOSIGNAL.
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

  int fd = connection->fd;
  std::string text;
  Head head = ReadHead(fd, text);
  if (head != Head::Gone) {
    ++requests_;
    Request request = head == Head::Complete ? ParseRequest(text) : Request();
    if (head == Head::TooLong) request.refusal = 400;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (request.refusal == 405) {
      AnswerPage(fd, 405, false, "Allow: GET, HEAD\r\n");
    } else if (request.refusal) {
      AnswerPage(fd, request.refusal, false);
    } else if (request.mode == Mode::Silent) {
      WaitForClose(fd);
    } else if (request.mode == Mode::Status) {
      AnswerPage(fd, request.status, request.head);
    } else {
      char* real = realpath(root_.c_str(), nullptr);
      std::string realRoot = real ? real : "";
      free(real);
      struct stat info = {};
      int file = OpenBelow(realRoot, request.file, info);
      if (file < 0) {
        AnswerPage(fd, 404, request.head);
      } else {
        off_t size = info.st_size;
        bool whole = request.mode == Mode::File || request.mode == Mode::Drip || request.mode == Mode::Endless;
        off_t body = whole ? size : size / 2;
        long long length = request.mode == Mode::Endless ? -1 : (long long)size;
        std::string answer = ResponseHead(200, ContentType(request.file), length);
        bool sent = SendAll(fd, answer.data(), answer.size(), request.head || body == 0 ? 0 : MSG_MORE);
        if (sent && !request.head && request.mode == Mode::Drip) {
          sent = DripFileBytes(fd, file, body);
        } else if (sent && !request.head && request.mode == Mode::Endless) {
          SendEndlessly(fd, file, body);
          sent = false;
        } else if (sent && !request.head) {
          sent = SendFileBytes(fd, file, body);
        }
        close(file);
        if (sent && request.mode == Mode::Stall) WaitForClose(fd);
      }
    }
    Finish(fd);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  close(fd);
  connection->fd = -1;
  connection->done = true;
}

}  // namespace loopserve
