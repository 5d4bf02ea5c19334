#include "canned_server.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

struct CannedServer::State {
  httplib::Server server;
  int port = 0;
  std::thread thread;
  std::mutex mutex;
  std::string last;
  std::condition_variable released;
  size_t releases = 0;
};

CannedServer::CannedServer(CannedAnswer answer, std::vector<size_t> pauses) : state_(new State) {
  State& state = *state_;
  state.server.set_keep_alive_max_count(1);
  state.server.set_read_timeout(0, 100000);  // a TLS hello is no request line: closed soon
  state.server.Get(".*", [&state, answer, pauses](const httplib::Request& req, httplib::Response& res) {
    std::string head = req.method + " " + req.target + " " + req.version + "\r\n";
    for (const auto& header : req.headers) head += header.first + ": " + header.second + "\r\n";
    {
      std::lock_guard<std::mutex> lock(state.mutex);
      state.last = head + "\r\n";
    }
    res.status = answer.status;
    for (const auto& header : answer.headers) res.set_header(header.first, header.second);
    const std::string body = answer.body;
    switch (answer.kind) {
      case CannedAnswer::Body::Sized:
        res.set_content(body, "text/plain");
        break;
      case CannedAnswer::Body::ToClose:
        res.set_content_provider("text/plain", [body](size_t offset, httplib::DataSink& sink) {
          if (offset == 0) return sink.write(body.data(), body.size());
          sink.done();
          return true;
        });
        break;
      case CannedAnswer::Body::CutChunk:
        res.set_chunked_content_provider("text/plain", [body](size_t offset, httplib::DataSink& sink) {
          return offset == 0 && sink.write(body.data(), body.size());  // then false: no last chunk
        });
        break;
      case CannedAnswer::Body::Paused: {
        res.set_content_provider(body.size(), "text/plain",
                                 [&state, body, pauses](size_t offset, size_t, httplib::DataSink& sink) {
          // The pauses passed so far, and the next point to send up to.
          size_t passed = 0;
          while (passed < pauses.size() && pauses[passed] <= offset) ++passed;
          if (passed > 0 && offset == pauses[passed - 1]) {
            std::unique_lock<std::mutex> lock(state.mutex);
            state.released.wait_for(lock, std::chrono::seconds(10), [&] { return state.releases >= passed; });
          }
          const size_t end = passed < pauses.size() ? pauses[passed] : body.size();
          return sink.write(body.data() + offset, end - offset);
        });
        break;
      }
    }
  });
  state.port = state.server.bind_to_any_port("127.0.0.1");
  if (state.port <= 0) return;
  state.thread = std::thread([&state] { state.server.listen_after_bind(); });
  while (!state.server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

CannedServer::~CannedServer() {
  if (!state_->thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->releases = ~size_t(0);
    state_->released.notify_all();
  }
  state_->server.stop();
  state_->thread.join();
}

std::string CannedServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(state_->port) + "/" + path;
}

void CannedServer::Release() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  ++state_->releases;
  state_->released.notify_all();
}

std::string CannedServer::LastRequest() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->last;
}
