// The configurator's web server: the page, the results of the sessions, the product files and
// the page's static files, each from its own folder and nothing else of the file system.
#pragma once

#include <memory>
#include <string>

#include "Listener.h"
#include "catalogue.h"

namespace vornweb {

struct Options {
  std::string host = "127.0.0.1";
  int port = 8460;                // 0: any free port
  std::string dataFolder;         // catalogue/, products/, vornweb/ (static files)
  std::string results;            // a folder, or redis://HOST:PORT[/DB]
  std::string tlsCertificate;     // with tlsKey: serve https (PEM files)
  std::string tlsKey;
  Limits limits;
  std::string publicUrl;          // how clients reach the server ("http://host:port"); default the
                                  // listening address
  std::string portFile;           // where the bound port is written, for scripts and tests
  bool quiet = false;             // no request log
};

class Site;

class Server {
 public:
  Server(Options options, productdb::Catalogue catalogue);
  ~Server();

  // Binds the address; false with a sentence when it cannot.
  bool Bind(std::string& error);
  int Port() const;
  bool Tls() const;
  std::string ResultsDescription() const;
  // Serves until Stop; true when it stopped normally.
  bool Serve();
  void Stop();

 private:
  std::unique_ptr<Site> site_;
};

}  // namespace vornweb
