// vornweb under load over loopback: 200 concurrent sessions, each loading the page, choosing a
// size and fetching its result, which must be its own. Printed: requests per second and the 99th
// percentile latency, against the same clients fetching the page's style sheet (the server's
// cost per request without the sizing) in the same run; then the sessions again while slow
// clients send their requests a byte a second.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "VornwebProcess.h"

namespace {

// Each client thread is one session, so this is also the number of threads and of requests that
// can be in flight at once. With three requests a round, one drive records 200 * 3 * 3 = 1800
// latencies.
constexpr int kSessions = 200;
constexpr int kRounds = 3;  // each session runs its three requests this many times

// Totals of one drive. Failed requests leave their latency in the list too, so its size is the
// number of requests tried, not of those that succeeded.
struct Run {
  double seconds = 0;
  std::vector<double> latencies;  // ms, one a request
  int failures = 0;
};

// 32 hexadecimal digits and the terminating zero fill the 33 bytes exactly. The first and last
// groups depend on i, so session 1 gets B0000001, 00005E55, 00000010 and 00001EEF run together.
// The same ids come back in every round and every drive.
std::string SessionId(int i) {
  char id[33];
  std::snprintf(id, sizeof id, "%08X%08X%08X%08X", 0xB0000000u + unsigned(i), 0x5E55u, 0x10u, unsigned(i) * 7919u);
  return id;
}

// `work(client, i, record)` runs one session's requests; record(ms, ok) counts each.
template <typename Work>
Run Drive(int port, Work work) {
  Run run;
  std::mutex mutex;
  std::vector<std::thread> threads;
  // Start gate: each thread counts itself in and spins until go is set, so the cost of creating
  // 200 threads stays out of the measured time and the load begins at full width.
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kSessions; ++i) {
    threads.emplace_back([&, i] {
      httplib::Client client("127.0.0.1", port);
      client.set_keep_alive(true);
      client.set_read_timeout(30, 0);
      // Samples gather in the thread's own vector, so no lock is taken between requests; they are
      // merged once at the end.
      std::vector<double> mine;
      int failed = 0;
      auto record = [&](const std::chrono::steady_clock::time_point& from, bool ok) {
        mine.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count());
        if (!ok) ++failed;
      };
      ++ready;
      while (!go) std::this_thread::yield();
      for (int round = 0; round < kRounds; ++round) work(client, i, round, record);
      std::lock_guard<std::mutex> lock(mutex);
      run.latencies.insert(run.latencies.end(), mine.begin(), mine.end());
      run.failures += failed;
    });
  }
  while (ready < kSessions) std::this_thread::yield();
  // Taken before the gate opens, so no request can start ahead of the clock.
  const auto begin = std::chrono::steady_clock::now();
  go = true;
  // The threads hold references to this function's locals, so all must be joined before it
  // returns; the join also makes the merged totals complete.
  for (std::thread& t : threads) t.join();
  (void)start;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  return run;
}

// The three requests run in order, since the result fetched last is the one the post before it
// chose. An empty response (no connection, or a timeout) is tested before its status is read, and
// counts as a failure.
void Session(httplib::Client& client, int i, int round, const std::function<void(std::chrono::steady_clock::time_point, bool)>& record) {
  const std::string id = SessionId(i);
  // The last figure differs for each session, from 100 for session 0 to 2090 for session 199.
  const std::string figures = "&ln=Water&ts=90&tr=70&nh=8&nv=" + std::to_string(100 + i * 10);
  auto from = std::chrono::steady_clock::now();
  auto page = client.Get(("/vh/Dialogs/FamilySelection.aspx?zvsid=" + id + figures).c_str());
  record(from, page && page->status == 200);
  // Each session chooses a size of its own among those that fit: the largest few differ.
  const int index = 12 - (i + round) % 3;
  // The index is 10, 11 or 12. Session 1 posts 11, 10 and 12 in its three rounds, so a result left
  // from its previous round fails the check below, as does a neighbour's. The %3a is the colon,
  // encoded for the form body.
  from = std::chrono::steady_clock::now();
  auto chosen = client.Post("/vh/Dialogs/FamilySelection.aspx", "zvsid=" + id + figures + "&choose=VX-EVN%3a" + std::to_string(index),
                            "application/x-www-form-urlencoded");
  record(from, chosen && chosen->status == 200);
  from = std::chrono::steady_clock::now();
  auto result = client.Get(("/vh/TempFiles/" + id + ".xml").c_str());
  record(from, result && result->status == 200 &&
                   result->body.find("<SizeIndexInFamily>" + std::to_string(index) + "</SizeIndexInFamily>") != std::string::npos);
}

// Three requests a round, as a session makes, so both drives send the same number over the same
// pattern of connections.
void StyleSheet(httplib::Client& client, int, int, const std::function<void(std::chrono::steady_clock::time_point, bool)>& record) {
  for (int k = 0; k < 3; ++k) {
    const auto from = std::chrono::steady_clock::now();
    auto res = client.Get("/vh/static/vornweb.css");
    record(from, res && res->status == 200);
  }
}

// Takes its own copy to sort. For 1800 values and p = 0.99 the index is 1782, which leaves 17
// larger values; the min keeps p = 1 inside the vector.
double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

void Print(const char* name, const Run& run) {
  std::printf("%-34s%8.0f requests/s, p99 %7.1f ms, %zu requests, %d failed\n", name,
              double(run.latencies.size()) / run.seconds, Percentile(run.latencies, 0.99), run.latencies.size(),
              run.failures);
}

// Clients that have sent the start of a request and add one byte a second.
class SlowClients {
 public:
  // The sockets are all connected before the thread starts, and the list does not change after
  // that, so the thread reads it without a lock.
  SlowClients(int port, int count) {
    for (int i = 0; i < count; ++i) {
      const int s = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(uint16_t(port));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) sockets_.push_back(s);
    }
    dripper_ = std::thread([this] {
      const char request[] = "GET /vh/static/vornweb.css HTTP/1.1\r\nHost: x\r\n\r\n";
      // The terminating zero is not sent. The request is 48 bytes, so finishing it takes about 48
      // seconds.
      for (size_t at = 0; !stop_ && at < sizeof request - 1; ++at) {
        // MSG_NOSIGNAL turns a connection the server has closed into an error return; without it
        // SIGPIPE would end the benchmark.
        for (int s : sockets_) send(s, request + at, 1, MSG_NOSIGNAL);
        // The second is slept in tenths so that the destructor waits for about one tenth at most.
        for (int t = 0; t < 10 && !stop_; ++t) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
  }
  // The thread is joined before the sockets are closed, since it could otherwise send on a closed
  // descriptor.
  ~SlowClients() {
    stop_ = true;
    dripper_.join();
    for (int s : sockets_) close(s);
  }
  size_t Count() const { return sockets_.size(); }

 private:
  std::vector<int> sockets_;
  std::atomic<bool> stop_{false};
  std::thread dripper_;
};

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path work = fs::temp_directory_path() / ("vornweb-bench-" + std::to_string(getpid()));
  fs::create_directories(work);
  int status = 0;
  {
    // The inner block destroys the server object before its working folder is removed below.
    VornwebProcess server(VORNWEB_PATH, VORNWEB_DATA, (work / "results").string(), work.string(), "bench");
    if (server.Port() == 0) {
      std::fprintf(stderr, "vornweb did not start:\n%s", server.Log().c_str());
      return 1;
    }
    const Run reference = Drive(server.Port(), StyleSheet);
    const Run sessions = Drive(server.Port(), Session);
    Print("style sheet (reference):", reference);
    Print("sessions (page, choose, result):", sessions);
    std::printf("%-34s%.2f (requests/s of the sessions against the reference)\n", "ratio:",
                (double(sessions.latencies.size()) / sessions.seconds) /
                    (double(reference.latencies.size()) / reference.seconds));
    Run slowed;
    size_t slowCount = 0;
    {
      SlowClients slow(server.Port(), 100);
      slowCount = slow.Count();
      // Gives the slow clients time to send their first byte before the sessions start.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      slowed = Drive(server.Port(), Session);
    }
    char name[64];
    std::snprintf(name, sizeof name, "sessions, %zu slow clients:", slowCount);
    Print(name, slowed);
    // The floor of 0.001 ms keeps the division defined when the first p99 is 0.
    std::printf("%-34s%.2f (p99 with slow clients against without)\n", "ratio:",
                Percentile(slowed.latencies, 0.99) / std::max(Percentile(sessions.latencies, 0.99), 0.001));
    if (reference.failures || sessions.failures || slowed.failures) {
      std::fprintf(stderr, "vornweb_bench: requests failed or sessions got another's result\n");
      status = 1;
    }
  }
  fs::remove_all(work);
  return status;
}
