// What the server lets in: one client address holding thousands of slow connections is held to
// its share while another client is served as on an idle server; the connections beyond the
// share are refused at once with 503 and Retry-After; a request that trickles in is cut off at
// its deadline however steadily it trickles.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "VornwebProcess.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kPage =
    "/vh/Dialogs/FamilySelection.aspx?zvsid=0123456789ABCDEF0123456789ABCDEF&ln=Water&ts=70&tr=50&nh=5%2e1&nv=56%2e7346";

// A connection from `from` (any loopback address) to the server; -1 when it cannot be made.
int Connect(const char* from, int port) {
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, from, &local.sin_addr);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(s);
    return -1;
  }
  return s;
}

// What the server sent on `s` until it closed or `wait` passed.
std::string Received(int s, std::chrono::milliseconds wait) {
  std::string got;
  const auto until = Clock::now() + wait;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    pollfd fd{s, POLLIN, 0};
    if (poll(&fd, 1, int(std::max<long long>(left, 0))) <= 0) return got;
    char buffer[4096];
    const ssize_t n = recv(s, buffer, sizeof buffer, 0);
    if (n <= 0) return got + (n == 0 ? "<closed>" : "<reset>");
    got.append(buffer, size_t(n));
  }
}

double P99(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms[std::min(ms.size() - 1, size_t(0.99 * double(ms.size())))];
}

class Connections : public ::testing::Test {
 protected:
  void SetUp() override {
    // Thousands of sockets: as many descriptors as the system allows.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    folder = fs::temp_directory_path() / ("vornweb-connections-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  std::unique_ptr<VornwebProcess> Start(const std::vector<std::string>& more) {
    auto server = std::make_unique<VornwebProcess>(VORNWEB_PATH, VORNWEB_DATA, (folder / "results").string(),
                                                   folder.string(), "c", "127.0.0.1:0", more);
    EXPECT_GT(server->Port(), 0) << server->Log();
    return server;
  }

  // The latencies of `count` page requests on one kept-alive connection from 127.0.0.1.
  static std::vector<double> PageTimes(int port, int count) {
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    client.set_read_timeout(5, 0);
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
      const auto from = Clock::now();
      const auto res = client.Get(kPage.c_str());
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - from).count());
      if (!res || res->status != 200) ADD_FAILURE() << "request " << i << " failed";
    }
    return ms;
  }

  fs::path folder;
};

TEST_F(Connections, ThousandsOfSlowConnectionsFromOneAddressLeaveOthersServed) {
  // The requests' own deadline is not what this is about: it stays far off for the whole case.
  auto server = Start({"--per-client", "32", "--request-timeout", "120"});
  ASSERT_GT(server->Port(), 0);
  PageTimes(server->Port(), 50);  // warm

  // 2,000 connections from 127.0.0.2, each sending its request a header line at a time. Those
  // beyond the address's share are told at once to come back later; the others are held.
  std::vector<int> held;
  int refused = 0;
  {
    std::vector<int> slow;
    for (int i = 0; i < 2000; ++i) {
      const int s = Connect("127.0.0.2", server->Port());
      ASSERT_GE(s, 0) << i;
      send(s, "GET /vh/static/vornweb.css HTTP/1.1\r\n", 37, MSG_NOSIGNAL);
      slow.push_back(s);
    }
    // Until every connection past the share has had its answer (a loaded machine takes longer
    // to accept 2,000), for at most 20 s.
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (!slow.empty()) {
      std::vector<int> waiting;
      for (int s : slow) {
        const std::string got = Received(s, std::chrono::milliseconds(0));
        if (got.empty()) {
          waiting.push_back(s);
          continue;
        }
        EXPECT_EQ(0u, got.find("HTTP/1.1 503 Service Unavailable\r\n")) << got;
        EXPECT_NE(std::string::npos, got.find("\r\nRetry-After: 5\r\n")) << got;
        ++refused;
        close(s);
      }
      slow.swap(waiting);
      if (slow.size() <= 32 || Clock::now() > until) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A moment more, in which a held one must not be answered either.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (int s : slow) {
      if (Received(s, std::chrono::milliseconds(0)).empty()) {
        held.push_back(s);
      } else {
        ++refused;
        close(s);
      }
    }
  }
  EXPECT_EQ(32u, held.size());
  EXPECT_EQ(2000 - 32, refused);

  // While the held ones trickle and the address keeps trying 2,000 more connections a second,
  // another client is served as before.
  std::atomic<bool> stop{false}, attacking{false};
  std::thread attacker([&] {
    std::vector<int> trying;
    for (int round = 0; !stop; ++round) {
      if (round % 5 == 0)
        for (int s : held) send(s, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL);
      for (int s : trying) close(s);
      trying.clear();
      for (int i = 0; attacking && i < 200; ++i) {
        const int s = Connect("127.0.0.2", server->Port());
        if (s >= 0) trying.push_back(s);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (int s : trying) close(s);
  });
  // Idle and attacked, one after the other: scheduling on a busy machine adds a few milliseconds
  // now and then to either, so a round whose figures that noise spoiled is measured again (at
  // most three). Without the share the requests wait seconds or time out in every round.
  double idle = 0, loaded = 0;
  for (int round = 0; round < 3; ++round) {
    attacking = false;
    idle = P99(PageTimes(server->Port(), 300));
    attacking = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    loaded = P99(PageTimes(server->Port(), 300));
    std::printf("page p99: idle %.2f ms, with 2,000 slow connections %.2f ms\n", idle, loaded);
    if (loaded <= 2 * idle + 5.0) break;
  }
  stop = true;
  attacker.join();
  for (int s : held) {
    EXPECT_EQ("", Received(s, std::chrono::milliseconds(0))) << "a held connection was answered or closed early";
    close(s);
  }
  EXPECT_LE(loaded, 2 * idle + 5.0);
}

TEST_F(Connections, ARequestThatTricklesInIsCutOffAtItsDeadline) {
  auto server = Start({"--request-timeout", "1"});
  ASSERT_GT(server->Port(), 0);
  const int s = Connect("127.0.0.1", server->Port());
  ASSERT_GE(s, 0);
  const auto start = Clock::now();
  const std::string request = "GET /vh/static/vornweb.css HTTP/1.1\r\nHost: x\r\n";
  std::string got;
  // A byte every 50 ms: each arrives well within any time-out between bytes.
  for (size_t at = 0; Clock::now() - start < std::chrono::seconds(4); at = (at + 1) % request.size()) {
    if (send(s, &request[at], 1, MSG_NOSIGNAL) != 1) break;
    got += Received(s, std::chrono::milliseconds(50));
    if (got.find("<closed>") != std::string::npos || got.find("<reset>") != std::string::npos) break;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  close(s);
  EXPECT_TRUE(got.find("<closed>") != std::string::npos || got.find("<reset>") != std::string::npos) << got;
  EXPECT_GE(seconds, 0.9);
  EXPECT_LT(seconds, 3.0);
  // The server goes on serving.
  httplib::Client client("127.0.0.1", server->Port());
  const auto res = client.Get("/vh/static/vornweb.css");
  ASSERT_TRUE(res);
  EXPECT_EQ(200, res->status);
}

// However a request arrives (pipelined with the next, in pieces, its body after its head, lines
// ended by LF alone, a body announced with "Expect: 100-continue" or sent in chunks), it is
// answered, and a request's bytes are never taken for the next one's.
TEST_F(Connections, RequestsAreAnsweredHoweverTheyCome) {
  auto server = Start({});
  ASSERT_GT(server->Port(), 0);
  const std::string css = "GET /vh/static/vornweb.css HTTP/1.1\r\nHost: x\r\n\r\n";
  const std::string body = "zvsid=0123456789ABCDEF0123456789ABCDEF&ln=Water&ts=70&tr=50&nh=5%2e1&nv=56%2e7346&choose=VX-EVN%3a2";
  const std::string post = "POST /vh/Dialogs/FamilySelection.aspx HTTP/1.1\r\nHost: x\r\n"
                           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\n";
  char chunkSize[16];
  std::snprintf(chunkSize, sizeof chunkSize, "%zx\r\n", body.size());
  const struct {
    const char* what;
    std::vector<std::string> pieces;  // sent 50 ms apart
    std::vector<std::string> answers;  // in this order
  } cases[] = {
      {"two requests in one piece", {css + css}, {"HTTP/1.1 200", "HTTP/1.1 200"}},
      {"a head in two pieces", {css.substr(0, 20), css.substr(20)}, {"HTTP/1.1 200"}},
      {"a body after its head", {post + "\r\n", body}, {"HTTP/1.1 200", "Chosen: EV-N 12"}},
      {"a choice and a request behind it", {post + "\r\n" + body + css}, {"Chosen: EV-N 12", "HTTP/1.1 200"}},
      {"lines ended by LF alone", {"GET /vh/static/vornweb.css HTTP/1.1\nHost: x\n\n"}, {"HTTP/1.1 "}},
      {"a body that waits for 100 Continue", {post + "Expect: 100-continue\r\n\r\n", body},
       {"HTTP/1.1 100 Continue", "HTTP/1.1 200", "Chosen: EV-N 12"}},
      {"a body in chunks",
       {"POST /vh/Dialogs/FamilySelection.aspx HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        "Transfer-Encoding: chunked\r\n\r\n" + std::string(chunkSize) + body + "\r\n0\r\n\r\n"},
       {"HTTP/1.1 200", "Chosen: EV-N 12"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int s = Connect("127.0.0.1", server->Port());
    ASSERT_GE(s, 0);
    std::string got;
    for (const std::string& piece : c.pieces) {
      ASSERT_EQ(ssize_t(piece.size()), send(s, piece.data(), piece.size(), MSG_NOSIGNAL));
      got += Received(s, std::chrono::milliseconds(50));
    }
    size_t at = 0;
    for (const std::string& answer : c.answers) {
      for (auto until = Clock::now() + std::chrono::seconds(5); got.find(answer, at) == std::string::npos && Clock::now() < until;)
        got += Received(s, std::chrono::milliseconds(20));
      const size_t found = got.find(answer, at);
      ASSERT_NE(std::string::npos, found) << answer << " not in:\n" << got;
      at = found + answer.size();
    }
    close(s);
  }
}

}  // namespace
