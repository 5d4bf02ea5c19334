// The public face of the server: a fixed port-0 start over the engine.
#include "LoopServer.h"

#include <utility>

#include "Engine.h"

namespace loopserve {

Server::Server(std::string rootFolder) : engine_(new Engine(std::move(rootFolder))) {}

Server::~Server() = default;

bool Server::Start(std::string* error) { return engine_->Start(0, error); }

void Server::Stop() { engine_->Stop(); }

int Server::Port() const { return engine_->Port(); }

std::string Server::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(Port()) + "/" + path;
}

long Server::Requests() const { return engine_->Requests(); }

}  // namespace loopserve
