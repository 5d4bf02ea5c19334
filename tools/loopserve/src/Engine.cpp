// The server on the HTTP library: every answer is a body provider, so bytes go out as they are
// (no compression, whatever the client accepts) and an answer can stop, wait or trickle midway.
#include "Engine.h"

#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <list>
#include <system_error>
#include <utility>

namespace loopserve {

namespace {

constexpr std::chrono::milliseconds kDripPause{100};
constexpr std::chrono::milliseconds kWatchPause{50};
constexpr size_t kChunk = 64 * 1024;

// A thread for each connection, so answers that wait on purpose never hold up another client.
class ThreadPerConnection : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> serve) override {
    std::list<Worker> finished;
    std::unique_lock<std::mutex> lock(mutex_);
    for (auto it = workers_.begin(); it != workers_.end();) {
      auto next = std::next(it);
      if (it->done) finished.splice(finished.end(), workers_, it);
      it = next;
    }
    workers_.emplace_back();
    Worker* worker = &workers_.back();
    try {
      worker->thread = std::thread([this, worker, serve] {
        // A client that leaves mid-answer must not end the process.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        serve();
        std::lock_guard<std::mutex> done(mutex_);
        worker->done = true;
      });
    } catch (const std::system_error&) {  // no thread to be had: served on the listening thread
      workers_.pop_back();
      lock.unlock();
      serve();
    }
    if (lock.owns_lock()) lock.unlock();
    for (Worker& done : finished) done.thread.join();
  }

  void shutdown() override {
    // The listening thread has ended, so nothing adds workers any more.
    for (Worker& worker : workers_) worker.thread.join();
    workers_.clear();
  }

 private:
  struct Worker {
    std::thread thread;
    bool done = false;
  };
  std::mutex mutex_;
  std::list<Worker> workers_;
};

// The library listens with a backlog of 5; a burst of connections beyond it waits a second for
// a retry. The bound socket is set to listen with the system's largest backlog.
class HttpServer : public httplib::Server {
 public:
  void WidenBacklog() { ::listen(svr_sock_, SOMAXCONN); }
};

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

void SetBody(httplib::Response& res, std::string body, const char* type) {
  if (body.empty()) {  // the library says "Content-Length: 0" for an empty body of its own
    res.set_header("Content-Type", type);
    return;
  }
  auto text = std::make_shared<std::string>(std::move(body));
  res.set_content_provider(text->size(), type, [text](size_t offset, size_t length, httplib::DataSink& sink) {
    return sink.write(text->data() + offset, length);
  });
}

void AnswerPage(httplib::Response& res, int status) {
  res.status = status;
  if (status == 204 || status == 304) return;  // answers that never carry a body
  std::string title = std::to_string(status) + " " + ReasonPhrase(status);
  SetBody(res,
          "<!DOCTYPE html>\n<html><head><title>" + title + "</title></head><body><h1>" + title +
              "</h1></body></html>\n",
          "text/html; charset=utf-8");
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

// Up to `length` bytes of the file from `offset` into the sink; false when the file gives none or
// the client has gone.
bool SendFrom(int file, size_t offset, size_t length, httplib::DataSink& sink) {
  char buffer[kChunk];
  ssize_t got = pread(file, buffer, std::min(length, sizeof buffer), off_t(offset));
  return got > 0 && sink.write(buffer, size_t(got));
}

// The connection's socket, found by its two addresses: the library gives the answer no other hold
// on it, and a silent answer has nothing to write by which to notice a client that has gone.
int ConnectionSocket(const httplib::Request& req) {
  DIR* folder = opendir("/proc/self/fd");
  if (!folder) return -1;
  int found = -1;
  while (struct dirent* entry = readdir(folder)) {
    char* end = nullptr;
    long fd = std::strtol(entry->d_name, &end, 10);
    if (*end || end == entry->d_name || fd == dirfd(folder)) continue;
    sockaddr_in local = {}, peer = {};
    socklen_t localLength = sizeof local, peerLength = sizeof peer;
    if (getsockname(int(fd), reinterpret_cast<sockaddr*>(&local), &localLength) != 0 || local.sin_family != AF_INET ||
        ntohs(local.sin_port) != req.local_port)
      continue;
    if (getpeername(int(fd), reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 ||
        ntohs(peer.sin_port) != req.remote_port)
      continue;
    found = int(fd);
    break;
  }
  closedir(folder);
  return found;
}

}  // namespace

Engine::Engine(std::string rootFolder) : root_(std::move(rootFolder)) {}

Engine::~Engine() { Stop(); }

bool Engine::Pause(std::chrono::milliseconds pause) {
  std::unique_lock<std::mutex> lock(mutex_);
  return !wake_.wait_for(lock, pause, [this] { return stopping_; });
}

bool Engine::Start(int port, std::string* error) {
  std::lock_guard<std::mutex> guard(startStop_);
  if (server_) {
    if (error) *error = "the server is already running on port " + std::to_string(Port());
    return false;
  }
  if (port < 0 || port > 65535) {
    if (error) *error = "cannot listen on port " + std::to_string(port) + ": " + std::strerror(EINVAL);
    return false;
  }
  auto server = std::make_unique<HttpServer>();
  server->new_task_queue = [] { return new ThreadPerConnection; };
  server->set_keep_alive_max_count(1);  // one request per connection, answered with "Connection: close"
  server->set_read_timeout(1);          // a connection without a request holds up Stop no longer
  server->set_default_headers({{"Server", "loopserve"}});
  // Set on the listening socket, which the accepted ones inherit: an answer written in parts
  // would otherwise wait for the client's delayed acknowledgement.
  server->set_tcp_nodelay(true);
  // The library's default would share a taken port with its holder (SO_REUSEPORT).
  server->set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  server->Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Answer(req, res); });
  // What the library refuses itself (a malformed request, another method) arrives here without
  // a body; the pages this server answers have one already.
  server->set_error_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (res.content_provider_ || !res.body.empty()) return;
    Count();
    const bool otherMethod = !req.method.empty() && req.method != "GET" && req.method != "HEAD";
    AnswerPage(res, otherMethod ? 405 : res.status);
    if (otherMethod) res.set_header("Allow", "GET, HEAD");
  });
  errno = 0;
  int bound = port == 0 ? server->bind_to_any_port("127.0.0.1") : server->bind_to_port("127.0.0.1", port) ? port : -1;
  if (bound <= 0) {
    if (error) *error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno ? errno : EADDRINUSE);
    return false;
  }
  server->WidenBacklog();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = false;
  }
  auto ended = std::make_shared<std::atomic<bool>>(false);
  HttpServer* running = server.get();
  listener_ = std::thread([running, ended] {
    running->listen_after_bind();
    *ended = true;
  });
  // Stop() has no effect on a server that is not running yet.
  while (!running->is_running() && !*ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (*ended) {
    listener_.join();
    if (error) *error = "cannot serve on 127.0.0.1:" + std::to_string(bound);
    return false;
  }
  server_ = std::move(server);
  port_ = bound;
  return true;
}

void Engine::Stop() {
  std::lock_guard<std::mutex> guard(startStop_);
  if (!server_) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  server_->stop();
  listener_.join();  // after every connection's thread
  server_.reset();
  port_ = 0;
}

void Engine::Count() {
  const long count = ++requests_;
  if (counted_) counted_(count);
}

void Engine::Answer(const httplib::Request& req, httplib::Response& res) {
  Count();
  Request request = ParseRequest(req.method, req.target);
  if (request.refusal == 405) {
    AnswerPage(res, 405);
    res.set_header("Allow", "GET, HEAD");
  } else if (request.refusal) {
    AnswerPage(res, request.refusal);
  } else if (request.mode == Mode::Silent) {
    KeepSilent(req);
  } else if (request.mode == Mode::Status) {
    AnswerPage(res, request.status);
  } else {
    AnswerFile(request, res);
  }
}

// Waits until the client goes away or the server stops, then closes the connection so that
// nothing is ever sent on it.
void Engine::KeepSilent(const httplib::Request& req) {
  const int fd = ConnectionSocket(req);
  while (Pause(kWatchPause)) {
    if (fd < 0) continue;
    struct pollfd p = {fd, POLLRDHUP, 0};
    if (poll(&p, 1, 0) > 0) break;  // the client has closed, or the connection has failed
  }
  if (fd >= 0) shutdown(fd, SHUT_RDWR);
}

void Engine::AnswerFile(const Request& request, httplib::Response& res) {
  char* real = realpath(root_.c_str(), nullptr);
  std::string realRoot = real ? real : "";
  free(real);
  struct stat info = {};
  int opened = OpenBelow(realRoot, request.file, info);
  if (opened < 0) return AnswerPage(res, 404);
  auto file = std::shared_ptr<int>(new int(opened), [](int* fd) {
    close(*fd);
    delete fd;
  });
  const size_t size = size_t(info.st_size);
  const char* type = ContentType(request.file);
  res.status = 200;
  if (size == 0) return SetBody(res, "", type);
  switch (request.mode) {
    case Mode::Cut:  // half the body, then the provider fails and the library closes
      res.set_content_provider(size, type, [file, size](size_t offset, size_t length, httplib::DataSink& sink) {
        return offset < size / 2 && SendFrom(*file, offset, size / 2 - offset, sink);
      });
      break;
    case Mode::Stall:
      res.set_content_provider(size, type, [this, file, size](size_t offset, size_t length, httplib::DataSink& sink) {
        if (offset < size / 2) return SendFrom(*file, offset, size / 2 - offset, sink);
        while (Pause(kWatchPause) && sink.is_writable()) {
        }
        return false;
      });
      break;
    case Mode::Drip:
      res.set_content_provider(size, type, [this, file](size_t offset, size_t length, httplib::DataSink& sink) {
        return SendFrom(*file, offset, 1, sink) && Pause(kDripPause) && sink.is_writable();
      });
      break;
    case Mode::Endless:  // no length: the body ends with the connection
      res.set_content_provider(type, [this, file, size](size_t offset, httplib::DataSink& sink) {
        const size_t at = offset % size;
        return SendFrom(*file, at, size - at, sink) && Pause(std::chrono::milliseconds(0));
      });
      break;
    default:
      res.set_content_provider(size, type, [file](size_t offset, size_t length, httplib::DataSink& sink) {
        return SendFrom(*file, offset, length, sink);
      });
  }
}

}  // namespace loopserve
