// vornweb: the expansion-vessel maker's web configurator.
//   vornweb [--listen ADDR:PORT] [--data DIR] [--results DIR|redis://HOST:PORT[/DB]] [--public-url URL]
//           [--tls-cert FILE --tls-key FILE] [--threads N] [--per-client N] [--request-timeout SECONDS]
//           [--port-file FILE] [--quiet]
// Serves the sizing page, the results of the sessions, the product files and the page's static
// files until it is sent SIGINT or SIGTERM.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "Server.h"
#include "catalogue.h"

namespace {

const char kUsage[] =
    "Usage: vornweb [--listen ADDR:PORT] [--data DIR] [--results DIR|redis://HOST:PORT[/DB]] [--public-url URL]\n"
    "               [--tls-cert FILE --tls-key FILE] [--threads N] [--per-client N] [--request-timeout SECONDS]\n"
    "               [--port-file FILE] [--quiet]";

int Failed(const std::string& sentence) {
  std::fprintf(stderr, "vornweb: %s\n", sentence.c_str());
  return 1;
}

// The staged data beside the program: <prefix>/bin/vornweb serves <prefix>/data.
std::string DefaultData() {
  std::error_code failure;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
  return failure ? std::string("data") : (self.parent_path().parent_path() / "data").string();
}

// The user's state folder, as the desktop's conventions place it.
std::string DefaultResults() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && *state == '/') return std::string(state) + "/vornweb/results";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/state/vornweb/results";
}

// "127.0.0.1:8460", "[::1]:8460", ":8460" (loopback); port 0 takes a free one.
bool ParseListen(const std::string& text, std::string& host, int& port) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (host.empty()) host = "127.0.0.1";
  const std::string digits = text.substr(colon + 1);
  if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  port = std::atoi(digits.c_str());
  return port <= 65535;
}

// A count of the command line, within bounds.
bool ParseCount(const char* text, int low, int high, int& value) {
  const std::string digits = text;
  if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::atoi(digits.c_str());
  return value >= low && value <= high;
}

// Each connection is a descriptor: as many as the system lets this process have.
void RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace

int main(int argc, char** argv) {
  vornweb::Options options;
  options.dataFolder = DefaultData();
  options.results = DefaultResults();
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--listen" && hasValue) {
      if (!ParseListen(argv[++i], options.host, options.port)) return Failed(std::string("bad address ") + argv[i] + ". " + kUsage);
    } else if (argument == "--data" && hasValue) {
      options.dataFolder = argv[++i];
    } else if (argument == "--results" && hasValue) {
      options.results = argv[++i];
    } else if (argument == "--tls-cert" && hasValue) {
      options.tlsCertificate = argv[++i];
    } else if (argument == "--tls-key" && hasValue) {
      options.tlsKey = argv[++i];
    } else if (argument == "--threads" && hasValue) {
      if (!ParseCount(argv[++i], 1, 100000, options.limits.threads)) return Failed(std::string("bad thread count. ") + kUsage);
    } else if (argument == "--per-client" && hasValue) {
      if (!ParseCount(argv[++i], 0, 100000, options.limits.perClient)) return Failed(std::string("bad connection count. ") + kUsage);
    } else if (argument == "--request-timeout" && hasValue) {
      if (!ParseCount(argv[++i], 1, 3600, options.limits.requestSeconds)) return Failed(std::string("bad time-out. ") + kUsage);
    } else if (argument == "--public-url" && hasValue) {
      options.publicUrl = argv[++i];
      while (!options.publicUrl.empty() && options.publicUrl.back() == '/') options.publicUrl.pop_back();
      if (options.publicUrl.compare(0, 7, "http://") != 0 && options.publicUrl.compare(0, 8, "https://") != 0)
        return Failed("the public address must start with http:// or https://. " + std::string(kUsage));
    } else if (argument == "--port-file" && hasValue) {
      options.portFile = argv[++i];
    } else if (argument == "--quiet") {
      options.quiet = true;
    } else {
      return Failed(kUsage);
    }
  }

  productdb::Catalogue catalogue;
  std::string error;
  const std::string cataloguePath = options.dataFolder + "/catalogue/expansion_vessels.xml";
  if (!productdb::LoadCatalogue(cataloguePath, catalogue, error)) return Failed(error);

  // The signals are taken by a thread of their own, which stops the server.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);
  RaiseDescriptorLimit();

  vornweb::Server server(options, std::move(catalogue));
  if (!server.Bind(error)) return Failed(error);
  std::printf("vornweb: serving %s://%s:%d/vh/Dialogs/FamilySelection.aspx (data %s, results %s)\n",
              server.Tls() ? "https" : "http", options.host.c_str(), server.Port(), options.dataFolder.c_str(),
              server.ResultsDescription().c_str());
  std::fflush(stdout);
  if (!options.portFile.empty()) {
    const std::string temp = options.portFile + ".tmp";
    std::ofstream(temp) << server.Port() << "\n";
    std::rename(temp.c_str(), options.portFile.c_str());
  }
  std::thread stopper([&server, &stopSignals] {
    int signalNumber = 0;
    sigwait(&stopSignals, &signalNumber);
    server.Stop();
  });
  const bool ok = server.Serve();
  // Serve may also end without a signal; wake the stopper so it can be joined.
  kill(getpid(), SIGTERM);
  stopper.join();
  return ok ? 0 : 1;
}
