#include "tls_server.h"

#include <httplib.h>

#include <thread>

struct TlsServer::State {
  State(const std::string& certificateFile, const std::string& keyFile)
      : server(certificateFile.c_str(), keyFile.c_str()) {}
  httplib::SSLServer server;
  std::thread thread;
  int port = 0;
};

TlsServer::TlsServer(const std::string& certificateFile, const std::string& keyFile, const std::string& body)
    : state_(new State(certificateFile, keyFile)) {
  state_->server.Get(".*", [body](const httplib::Request&, httplib::Response& res) { res.set_content(body, "text/plain"); });
  state_->port = state_->server.bind_to_any_port("127.0.0.1");
  httplib::SSLServer* server = &state_->server;
  state_->thread = std::thread([server] { server->listen_after_bind(); });
  while (!server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TlsServer::~TlsServer() {
  state_->server.stop();
  state_->thread.join();
}

int TlsServer::Port() const { return state_->port; }
