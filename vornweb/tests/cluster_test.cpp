// Several servers sharing their results in Redis behind a balancer, all on loopback ports: the
// page from one server, the choice posted to the other and the result fetched through the
// balancer; then one server stopped in the middle of a load run, and no session's result lost.
#include <gtest/gtest.h>

#include <hiredis/hiredis.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackPort.h"
#include "VornwebProcess.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char kPage[] = "/vh/Dialogs/FamilySelection.aspx";

// A server program of the system (Redis, the balancer), its output in a log, stopped with
// SIGTERM when the object goes.
class Daemon {
 public:
  Daemon(std::vector<std::string> args, const std::string& log, int port) : log_(log) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (pid_ > 0 && !LoopbackAccepts(port) && Clock::now() < until) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ready_ = pid_ > 0 && LoopbackAccepts(port);
  }
  ~Daemon() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  bool Ready() const { return ready_; }
  std::string Log() const {
    std::ifstream in(log_);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string log_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

std::string SessionId(int i) {
  char id[33];
  std::snprintf(id, sizeof id, "C1A55E5%025X", unsigned(i));
  return id;
}

std::string ChooseBody(const std::string& id, int size) {
  return "zvsid=" + id + "&ln=Water&ts=70&tr=50&nh=5%2e1&nv=56%2e7346&choose=VX-EVN%3a" + std::to_string(size);
}

class Cluster : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("vornweb-cluster-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    ASSERT_TRUE(fs::exists(REDIS_SERVER_PATH) && fs::exists(HAPROXY_PATH))
        << "redis-server and haproxy are missing; scripts/deps installs them";
    redisPort = FreeLoopbackPort();
    redis = std::make_unique<Daemon>(
        std::vector<std::string>{REDIS_SERVER_PATH, "--port", std::to_string(redisPort), "--bind", "127.0.0.1",
                                 "--save", "", "--appendonly", "no", "--dir", folder.string()},
        (folder / "redis.log").string(), redisPort);
    ASSERT_TRUE(redis->Ready()) << redis->Log();
    balancerPort = FreeLoopbackPort();
    const std::string results = "redis://127.0.0.1:" + std::to_string(redisPort);
    const std::vector<std::string> more = {"--public-url", "http://127.0.0.1:" + std::to_string(balancerPort)};
    for (const char* name : {"a", "b"}) {
      servers.push_back(std::make_unique<VornwebProcess>(VORNWEB_PATH, VORNWEB_DATA, results, folder.string(), name,
                                                         "127.0.0.1:0", more));
      ASSERT_GT(servers.back()->Port(), 0) << servers.back()->Log();
    }
    // The sample configuration of the README, with the ports of this run and quicker checks.
    std::ofstream(folder / "haproxy.cfg")
        << "global\n  maxconn 4096\n  log stderr format raw local0 info\n"
        << "defaults\n  mode http\n  log global\n  option httplog\n  timeout connect 2s\n  timeout client 10s\n  timeout server 10s\n"
        << "  retries 3\n  option redispatch\n  retry-on conn-failure empty-response response-timeout\n"
        << "frontend configurator\n  bind 127.0.0.1:" << balancerPort << "\n  default_backend vornweb\n"
        << "backend vornweb\n  balance roundrobin\n  option httpchk GET /vh/static/vornweb.css\n"
        << "  server a 127.0.0.1:" << servers[0]->Port() << " check inter 200ms fall 1 rise 2\n"
        << "  server b 127.0.0.1:" << servers[1]->Port() << " check inter 200ms fall 1 rise 2\n";
    balancer = std::make_unique<Daemon>(
        std::vector<std::string>{HAPROXY_PATH, "-db", "-f", (folder / "haproxy.cfg").string()},
        (folder / "haproxy.log").string(), balancerPort);
    ASSERT_TRUE(balancer->Ready()) << balancer->Log();
  }
  void TearDown() override {
    balancer.reset();
    servers.clear();
    redis.reset();
    fs::remove_all(folder);
  }

  std::unique_ptr<httplib::Client> Client(int port) {
    auto c = std::make_unique<httplib::Client>("127.0.0.1", port);
    c->set_read_timeout(10, 0);
    c->set_keep_alive(true);
    return c;
  }

  fs::path folder;
  int redisPort = 0, balancerPort = 0;
  std::unique_ptr<Daemon> redis, balancer;
  std::vector<std::unique_ptr<VornwebProcess>> servers;
};

TEST_F(Cluster, APageFromOneServerAChoiceToTheOtherTheResultThroughTheBalancer) {
  const std::string id = SessionId(1);
  const auto page = Client(servers[0]->Port())->Get(
      (std::string(kPage) + "?zvsid=" + id + "&ln=Water&ts=70&tr=50&nh=5%2e1&nv=56%2e7346").c_str());
  ASSERT_TRUE(page);
  EXPECT_NE(std::string::npos, page->body.find("name=\"choose\" value=\"VX-EVN:2\""));
  const auto chosen = Client(servers[1]->Port())->Post(kPage, ChooseBody(id, 3), "application/x-www-form-urlencoded");
  ASSERT_TRUE(chosen);
  ASSERT_EQ(200, chosen->status) << chosen->body;
  auto through = Client(balancerPort);
  for (int i = 0; i < 4; ++i) {  // from each server in turn
    const auto result = through->Get(("/vh/TempFiles/" + id + ".xml").c_str());
    ASSERT_TRUE(result);
    EXPECT_EQ(200, result->status);
    EXPECT_NE(std::string::npos, result->body.find("<SizeIndexInFamily>3</SizeIndexInFamily>"));
    EXPECT_NE(std::string::npos, result->body.find("http://127.0.0.1:" + std::to_string(balancerPort) +
                                                   "/vh/TempFiles/products/VX-EVN.qpd"));
  }
  // Redis keeps it for a day and lets it go by itself.
  redisContext* redisClient = redisConnect("127.0.0.1", redisPort);
  ASSERT_TRUE(redisClient && !redisClient->err);
  auto* ttl = static_cast<redisReply*>(redisCommand(redisClient, "TTL vornweb:result:%s", id.c_str()));
  ASSERT_TRUE(ttl);
  EXPECT_GT(ttl->integer, 86000);
  EXPECT_LE(ttl->integer, 86400);
  freeReplyObject(ttl);
  redisFree(redisClient);

  // Without Redis nothing is lost silently: the result cannot be read just now, a choice fails
  // with its reason.
  redis.reset();
  const auto unread = Client(servers[0]->Port())->Get(("/vh/TempFiles/" + id + ".xml").c_str());
  ASSERT_TRUE(unread);
  EXPECT_EQ(503, unread->status);
  const auto unchosen = Client(servers[0]->Port())->Post(kPage, ChooseBody(id, 2), "application/x-www-form-urlencoded");
  ASSERT_TRUE(unchosen);
  EXPECT_EQ(500, unchosen->status);
  EXPECT_NE(std::string::npos, unchosen->body.find("Redis at redis://127.0.0.1:")) << unchosen->body;
}

TEST_F(Cluster, AServerStoppedUnderLoadLosesNoSession) {
  std::mutex mutex;
  std::vector<std::pair<std::string, int>> chosen;  // session, size
  std::atomic<int> failed{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> clients;
  for (int t = 0; t < 8; ++t) {
    clients.emplace_back([&, t] {
      auto client = Client(balancerPort);
      for (int i = 0; !stop; ++i) {
        const std::string id = SessionId(t * 100000 + i);
        const int size = 2 + i % 3;
        const auto res = client->Post(kPage, ChooseBody(id, size), "application/x-www-form-urlencoded");
        if (!res || res->status != 200) {
          ++failed;
          std::printf("a choice failed: %s\n", res ? std::to_string(res->status).c_str() : httplib::to_string(res.error()).c_str());
          continue;
        }
        std::lock_guard<std::mutex> lock(mutex);
        chosen.emplace_back(id, size);
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  kill(servers[0]->Pid(), SIGTERM);
  std::this_thread::sleep_for(std::chrono::milliseconds(900));
  stop = true;
  for (std::thread& c : clients) c.join();
  EXPECT_EQ(0, servers[0]->Stop());

  EXPECT_EQ(0, failed.load()) << balancer->Log();
  ASSERT_GT(chosen.size(), 100u);
  std::atomic<size_t> lost{0};
  std::vector<std::thread> checkers;
  for (size_t t = 0; t < 8; ++t) {
    checkers.emplace_back([&, t] {
      auto client = Client(balancerPort);
      for (size_t k = t; k < chosen.size(); k += 8) {
        const auto& [id, size] = chosen[k];
        const auto res = client->Get(("/vh/TempFiles/" + id + ".xml").c_str());
        if (!res || res->status != 200 ||
            res->body.find("<SizeIndexInFamily>" + std::to_string(size) + "</SizeIndexInFamily>") == std::string::npos)
          ++lost;
      }
    });
  }
  for (std::thread& c : checkers) c.join();
  std::printf("%zu sessions chosen, %d requests failed, %zu results lost\n", chosen.size(), failed.load(), lost.load());
  EXPECT_EQ(0u, lost.load());
  // The stopped server's log shows it served its share before it went.
  EXPECT_NE(std::string::npos, servers[0]->Log().find(" POST /vh/Dialogs/FamilySelection.aspx 200 "));
}

}  // namespace
