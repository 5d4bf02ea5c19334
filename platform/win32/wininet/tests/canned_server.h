// A loopback server that gives every request one fixed answer and keeps the last request's head,
// for answers the file server does not make: redirects, bodies without a length, cut chunks.
// Apart from the tests, since the HTTP library and the Windows headers do not mix.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct CannedAnswer {
  enum class Body {
    Sized,     // with a Content-Length
    ToClose,   // without one: the body ends with the connection
    CutChunk,  // chunked, the body one chunk, the connection closed without the last chunk
    Paused,    // with a Content-Length; up to each pause in turn, each time on after a Release()
  };
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  Body kind = Body::Sized;
};

class CannedServer {
 public:
  // Spoken to with TLS, it answers in plain text or closes, which no TLS client accepts.
  // `pauses`: the offsets where a Paused body waits.
  explicit CannedServer(CannedAnswer answer, std::vector<size_t> pauses = {});
  ~CannedServer();

  std::string Url(const std::string& path) const;  // "http://127.0.0.1:<port>/" + path
  std::string LastRequest();                        // the request line and the header lines
  void Release();                                   // a paused body goes on (after 10 s without)

 private:
  struct State;
  std::unique_ptr<State> state_;
};
