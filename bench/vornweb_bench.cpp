// vornweb under load over loopback, against nginx serving the same bytes as static files on the
// same machine in the same run. Each endpoint (the page, a result, a product file, a choice) is
// driven by wrk with 1 and with 200 connections, in runs of several seconds interleaved between
// the two servers; the medians of the runs are printed with the ratios and the goals: a result
// and a product file at least half of nginx's requests per second with at most twice its 99th
// percentile, the page (rendered and sized for each request) at least a quarter with at most four
// times. The choice, which sizes, renders and writes a result, is shown without a goal, against
// nginx serving the page it answers. First, 200 sessions check that each gets its own result.
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackPort.h"
#include "VornwebProcess.h"

namespace {

namespace fs = std::filesystem;

const char kPagePath[] = "/vh/Dialogs/FamilySelection.aspx";
const std::string kFigures = "&ln=Water&ts=70&tr=50&nh=5%2e1&nv=56%2e7346";
const std::string kSession = "0123456789ABCDEF0123456789ABCDEF";

// 32 hexadecimal digits and the terminating zero fill the 33 bytes exactly. The first and last
// groups depend on i, so session 1 gets B0000001, 00005E55, 00000010 and 00001EEF run together.
// The same ids come back in every round and every drive.
std::string SessionId(int i) {
  char id[33];
  std::snprintf(id, sizeof id, "%08X%08X%08X%08X", 0xB0000000u + unsigned(i), 0x5E55u, 0x10u, unsigned(i) * 7919u);
  return id;
}

// 200 sessions at once, each loading its page, choosing a size of its own and fetching its
// result, which must be its own.
int CheckSessions(int port) {
  std::vector<std::thread> threads;
  std::mutex mutex;
  int failures = 0;
  for (int i = 0; i < 200; ++i) {
    threads.emplace_back([&, i] {
      httplib::Client client("127.0.0.1", port);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      client.set_read_timeout(30, 0);
      const std::string id = SessionId(i);
      const std::string figures = "&ln=Water&ts=90&tr=70&nh=8&nv=" + std::to_string(100 + i * 10);
      const int index = 12 - i % 3;
      auto page = client.Get((std::string(kPagePath) + "?zvsid=" + id + figures).c_str());
      auto chosen = client.Post(kPagePath, "zvsid=" + id + figures + "&choose=VX-EVN%3a" + std::to_string(index),
                                "application/x-www-form-urlencoded");
      auto result = client.Get(("/vh/TempFiles/" + id + ".xml").c_str());
      const bool ok = page && page->status == 200 && chosen && chosen->status == 200 && result && result->status == 200 &&
                      result->body.find("<SizeIndexInFamily>" + std::to_string(index) + "</SizeIndexInFamily>") !=
                          std::string::npos;
      if (!ok) {
        std::lock_guard<std::mutex> lock(mutex);
        ++failures;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  return failures;
}

struct Figures {
  double rps = 0, p50 = 0, p99 = 0;  // requests per second; milliseconds
  long bad = 0;                      // answers other than 2xx/3xx, and socket errors
};

double Milliseconds(const std::string& text) {
  const double value = std::atof(text.c_str());
  if (text.find("us") != std::string::npos) return value / 1000;
  if (text.find("ms") != std::string::npos) return value;
  if (text.find('s') != std::string::npos) return value * 1000;
  return value;
}

// One wrk run; its output parsed.
Figures Wrk(const std::string& url, int connections, int seconds, const std::string& script) {
  const int threads = connections == 1 ? 1 : 4;
  std::string command = std::string(WRK_PATH) + " --latency -t" + std::to_string(threads) + " -c" +
                        std::to_string(connections) + " -d" + std::to_string(seconds) + "s --timeout 10s";
  if (!script.empty()) command += " -s '" + script + "'";
  command += " '" + url + "' 2>&1";
  Figures f;
  FILE* out = popen(command.c_str(), "r");
  if (!out) return f;
  char line[512];
  while (std::fgets(line, sizeof line, out)) {
    std::string text = line;
    char unit[32] = "";
    double value = 0;
    long a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(line, " 50%% %lf%31s", &value, unit) == 2) f.p50 = Milliseconds(std::to_string(value) + unit);
    else if (std::sscanf(line, " 99%% %lf%31s", &value, unit) == 2) f.p99 = Milliseconds(std::to_string(value) + unit);
    else if (std::sscanf(line, "Requests/sec: %lf", &value) == 1) f.rps = value;
    else if (std::sscanf(line, " Non-2xx or 3xx responses: %ld", &a) == 1) f.bad += a;
    else if (std::sscanf(line, " Socket errors: connect %ld, read %ld, write %ld, timeout %ld", &a, &b, &c, &d) == 4)
      f.bad += a + b + c + d;
  }
  if (pclose(out) != 0) f.bad += 1;
  return f;
}

// nginx serving `root` on a free loopback port, as a web server would be set up for static
// files: its workers, sendfile, no access log; the same keep-alive count as vornweb.
class Nginx {
 public:
  explicit Nginx(const fs::path& folder) : folder_(folder) {
    port_ = FreeLoopbackPort();
    std::ofstream(folder / "nginx.conf")
        << "daemon off;\nworker_processes auto;\npid " << (folder / "nginx.pid").string() << ";\n"
        << "error_log " << (folder / "nginx-error.log").string() << ";\n"
        << (geteuid() == 0 ? "user root;\n" : "") << "events { worker_connections 4096; }\n"
        << "http {\n  access_log off;\n  sendfile on;\n  tcp_nodelay on;\n  keepalive_requests 100;\n"
        << "  client_body_temp_path " << (folder / "nginx-body").string() << ";\n"
        << "  proxy_temp_path " << (folder / "nginx-proxy").string() << ";\n"
        << "  fastcgi_temp_path " << (folder / "nginx-fastcgi").string() << ";\n"
        << "  uwsgi_temp_path " << (folder / "nginx-uwsgi").string() << ";\n"
        << "  scgi_temp_path " << (folder / "nginx-scgi").string() << ";\n"
        << "  types { application/xml xml; application/octet-stream qpd; }\n  default_type text/html;\n"
        << "  server {\n    listen 127.0.0.1:" << port_ << ";\n    root " << (folder / "root").string() << ";\n  }\n}\n";
    std::vector<std::string> args = {NGINX_PATH, "-p", folder.string(), "-c", (folder / "nginx.conf").string(),
                                     "-e", (folder / "nginx-error.log").string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, NGINX_PATH, nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    for (int i = 0; pid_ > 0 && i < 200 && !LoopbackAccepts(port_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ~Nginx() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  int Port() const { return LoopbackAccepts(port_) ? port_ : 0; }

 private:
  fs::path folder_;
  pid_t pid_ = -1;
  int port_ = 0;
};

struct Endpoint {
  const char* name;
  std::string vornwebPath, nginxPath, script;  // script: wrk's Lua for the choice
  double minRps, maxP99;                          // the goal against nginx; 0: none
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

bool Fetch(int port, const std::string& path, std::string& body, const std::string& post = "") {
  httplib::Client client("127.0.0.1", port);
  auto res = post.empty() ? client.Get(path.c_str()) : client.Post(path.c_str(), post, "application/x-www-form-urlencoded");
  if (!res || res->status != 200) return false;
  body = res->body;
  return true;
}

void WriteFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
  chmod(path.c_str(), 0644);
}

}  // namespace

int main() {
  const char* secondsText = std::getenv("VORNWEB_BENCH_SECONDS");
  const int seconds = secondsText && std::atoi(secondsText) > 0 ? std::atoi(secondsText) : 5;
  const int runs = 3;
  const fs::path work = fs::temp_directory_path() / ("vornweb-bench-" + std::to_string(getpid()));
  fs::create_directories(work);
  chmod(work.c_str(), 0755);  // nginx's workers read the files under it
  int status = 0;
  {
    VornwebProcess vornweb(VORNWEB_PATH, VORNWEB_DATA, (work / "results").string(), work.string(), "bench",
                           "127.0.0.1:0", {"--quiet", "--per-client", "0"});
    if (vornweb.Port() == 0) {
      std::fprintf(stderr, "vornweb did not start:\n%s", vornweb.Log().c_str());
      return 1;
    }
    const int sessionFailures = CheckSessions(vornweb.Port());
    std::printf("200 sessions (page, choice, result): %d failed or got another's result\n", sessionFailures);
    if (sessionFailures) status = 1;

    // The same bytes for nginx: the page as vornweb renders it, the page after a choice, the
    // result and a product file.
    const std::string page = std::string(kPagePath) + "?zvsid=" + kSession + kFigures;
    const std::string choice = "zvsid=" + kSession + kFigures + "&choose=VX-EVN%3a2";
    std::string pageBytes, chosenBytes, resultBytes, productBytes;
    if (!Fetch(vornweb.Port(), page, pageBytes) || !Fetch(vornweb.Port(), kPagePath, chosenBytes, choice) ||
        !Fetch(vornweb.Port(), "/vh/TempFiles/" + kSession + ".xml", resultBytes) ||
        !Fetch(vornweb.Port(), "/vh/TempFiles/products/VX-EVN.qpd", productBytes)) {
      std::fprintf(stderr, "vornweb did not serve the endpoints\n");
      return 1;
    }
    WriteFile(work / "root/vh/Dialogs/FamilySelection.aspx", pageBytes);
    WriteFile(work / "root/vh/Dialogs/Chosen.html", chosenBytes);
    WriteFile(work / "root/vh/TempFiles" / (kSession + ".xml"), resultBytes);
    WriteFile(work / "root/vh/TempFiles/products/VX-EVN.qpd", productBytes);
    for (const char* d : {"root", "root/vh", "root/vh/Dialogs", "root/vh/TempFiles", "root/vh/TempFiles/products"})
      chmod((work / d).c_str(), 0755);
    // Each choice for a session of its own, so the results folder fills as on a busy day.
    std::ofstream(work / "choose.lua")
        << "local n = 0\nlocal threads = 0\n"
        << "setup = function(thread) threads = threads + 1; thread:set('tid', threads) end\n"
        << "request = function()\n  n = n + 1\n"
        << "  local id = string.format('%08X%08X%08X%08X', tid or 0, n, 0x5E55, n * 7919 % 0x7FFFFFFF)\n"
        << "  return wrk.format('POST', '" << kPagePath
        << "', {['Content-Type'] = 'application/x-www-form-urlencoded'}, 'zvsid=' .. id .. '" << kFigures
        << "&choose=VX-EVN%3a2')\nend\n";

    Nginx nginx(work);
    if (nginx.Port() == 0) {
      std::ifstream log(work / "nginx-error.log");
      std::fprintf(stderr, "nginx did not start:\n%s\n",
                   std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()).c_str());
      return 1;
    }
    const std::vector<Endpoint> endpoints = {
        {"page", page, page, "", 0.25, 4},
        {"result", "/vh/TempFiles/" + kSession + ".xml", "/vh/TempFiles/" + kSession + ".xml", "", 0.5, 2},
        {"product file", "/vh/TempFiles/products/VX-EVN.qpd", "/vh/TempFiles/products/VX-EVN.qpd", "", 0.5, 2},
        {"choose", kPagePath, "/vh/Dialogs/Chosen.html", (work / "choose.lua").string(), 0, 0},
    };
    const int connectionCounts[] = {1, 200};
    // [endpoint][connections][server] -> the runs
    std::vector<std::vector<std::vector<std::vector<Figures>>>> all(
        endpoints.size(), std::vector<std::vector<std::vector<Figures>>>(2, std::vector<std::vector<Figures>>(2)));
    std::printf("%d interleaved runs of %d s per endpoint, connection count and server (wrk)\n", runs, seconds);
    std::fflush(stdout);
    for (int run = 0; run < runs; ++run) {
      for (size_t e = 0; e < endpoints.size(); ++e) {
        for (int c = 0; c < 2; ++c) {
          // Which server goes first alternates, so neither always follows the other's load.
          for (int turn = 0; turn < 2; ++turn) {
            const int server = (turn + run + c) % 2;
            const int port = server == 0 ? vornweb.Port() : nginx.Port();
            const std::string& path = server == 0 ? endpoints[e].vornwebPath : endpoints[e].nginxPath;
            const std::string script = server == 0 ? endpoints[e].script : "";
            all[e][c][server].push_back(
                Wrk("http://127.0.0.1:" + std::to_string(port) + path, connectionCounts[c], seconds, script));
            // The choices' files are written out before the next run, which they would slow.
            if (!script.empty()) sync();
          }
        }
      }
    }

    std::printf("\n%-13s %5s | %10s %8s %8s | %10s %8s %8s | %6s %6s  %s\n", "endpoint", "conns", "vornweb r/s",
                "p50 ms", "p99 ms", "nginx r/s", "p50 ms", "p99 ms", "r/s x", "p99 x", "goal");
    bool allHeld = true;
    std::vector<std::string> ratioLines;
    for (size_t e = 0; e < endpoints.size(); ++e) {
      for (int c = 0; c < 2; ++c) {
        Figures median[2];
        long bad = 0;
        for (int server = 0; server < 2; ++server) {
          std::vector<double> rps, p50, p99;
          for (const Figures& f : all[e][c][server]) {
            rps.push_back(f.rps);
            p50.push_back(f.p50);
            p99.push_back(f.p99);
            bad += f.bad;
          }
          median[server] = {Median(rps), Median(p50), Median(p99), 0};
        }
        const double rpsRatio = median[0].rps / std::max(median[1].rps, 1e-9);
        const double p99Ratio = median[0].p99 / std::max(median[1].p99, 1e-9);
        const bool goal = endpoints[e].minRps > 0;
        const bool held = !goal || (rpsRatio >= endpoints[e].minRps && p99Ratio <= endpoints[e].maxP99);
        allHeld = allHeld && held && bad == 0;
        char verdict[64] = "no goal";
        if (goal)
          std::snprintf(verdict, sizeof verdict, "%s (>= %.2fx, <= %.0fx)", held ? "held" : "MISSED", endpoints[e].minRps,
                        endpoints[e].maxP99);
        std::printf("%-13s %5d | %10.0f %8.2f %8.2f | %10.0f %8.2f %8.2f | %6.2f %6.2f  %s%s\n", endpoints[e].name,
                    connectionCounts[c], median[0].rps, median[0].p50, median[0].p99, median[1].rps, median[1].p50,
                    median[1].p99, rpsRatio, p99Ratio, verdict,
                    bad ? (", " + std::to_string(bad) + " failed requests").c_str() : "");
        char line[160];
        std::snprintf(line, sizeof line, "ratio %s, %d conn., r/s: %.2f (vornweb against nginx%s)", endpoints[e].name,
                      connectionCounts[c], rpsRatio, goal ? (", goal >= " + std::to_string(endpoints[e].minRps).substr(0, 4)).c_str() : "");
        ratioLines.push_back(line);
        std::snprintf(line, sizeof line, "ratio %s, %d conn., p99: %.2f (vornweb against nginx%s)", endpoints[e].name,
                      connectionCounts[c], p99Ratio, goal ? (", goal <= " + std::to_string(int(endpoints[e].maxP99))).c_str() : "");
        ratioLines.push_back(line);
      }
    }
    std::printf("\n");
    for (const std::string& line : ratioLines) std::printf("%s\n", line.c_str());
    std::printf("goals: %s\n", allHeld ? "all held" : "not all held");
  }
  fs::remove_all(work);
  return status;
}
