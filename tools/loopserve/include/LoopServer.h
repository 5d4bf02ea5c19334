// A loopback HTTP file server for tests, demos and benchmarks.
//
// GET and HEAD of the files below the root folder, one request per connection ("Connection:
// close"), bodies sent as they are on disk (never compressed). A request target may be a path or an absolute URL, as a
// proxy receives it; only its path is served. 404 for a missing file, 400 for a malformed request
// or a path with "..", 405 for other methods; nothing outside the root is ever served.
// Paths that misbehave on purpose, each followed by a file path below the root:
//   /status/<code>/<file>  answers with that status code and a small HTML page (the file need
//                          not exist)
//   /cut/<file>            headers with the full Content-Length, half the body, then closes
//   /stall/<file>          headers and half the body, then nothing more until the client goes
//                          away or the server stops
//   /silent/<file>         reads the request and never answers
//   /drip/<file>           headers with the full Content-Length, then one byte of the body
//                          every 100 ms
//   /endless/<file>        headers without a Content-Length, then the file over and over until
//                          the client goes away or the server stops
#pragma once

#include <memory>
#include <string>

namespace loopserve {

class Engine;

class Server {
 public:
  explicit Server(std::string rootFolder);   // serves the files below rootFolder (Unix path)
  ~Server();                                  // stops
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  bool Start(std::string* error = nullptr);   // binds 127.0.0.1 on a free port, serves on threads
  void Stop();                                // ends every connection, stalled ones too
  int Port() const;                           // 0 while stopped
  std::string Url(const std::string& path) const;  // "http://127.0.0.1:<port>/" + path (no leading '/')
  long Requests() const;                      // requests received in full so far, silent ones too

 private:
  std::unique_ptr<Engine> engine_;
};

}  // namespace loopserve
