#include "canned_server.h"

#include <httplib.h>

#include <chrono>
#include <mutex>
#include <thread>

struct CannedServer::State {
  httplib::Server server;
  int port = 0;
  std::thread thread;
  std::mutex mutex;
  std::string last;
};

CannedServer::CannedServer(CannedAnswer answer) : state_(new State) {
  State& state = *state_;
  state.server.set_keep_alive_max_count(1);
  state.server.set_read_timeout(0, 100000);  // a TLS hello is no request line: closed soon
  state.server.Get(".*", [&state, answer](const httplib::Request& req, httplib::Response& res) {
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
    }
  });
  state.port = state.server.bind_to_any_port("127.0.0.1");
  if (state.port <= 0) return;
  state.thread = std::thread([&state] { state.server.listen_after_bind(); });
  while (!state.server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

CannedServer::~CannedServer() {
  if (!state_->thread.joinable()) return;
  state_->server.stop();
  state_->thread.join();
}

std::string CannedServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(state_->port) + "/" + path;
}

std::string CannedServer::LastRequest() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->last;
}
