// A loopback https server answering every GET with a fixed text, with the certificate and key
// it is given. Apart from the tests, since the HTTP library and the Windows headers do not mix.
#pragma once

#include <memory>
#include <string>

class TlsServer {
 public:
  TlsServer(const std::string& certificateFile, const std::string& keyFile, const std::string& body);
  ~TlsServer();
  int Port() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
