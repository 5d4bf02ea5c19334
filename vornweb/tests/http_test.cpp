// The server over HTTP on loopback: the page, the choice and its result, product files, what it
// refuses, and several processes sharing one results folder.
#include <gtest/gtest.h>

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "VornwebProcess.h"
#include "configurator/UrlEncode.h"

namespace {

namespace fs = std::filesystem;

// Each test starts a real server process on a free port with an empty folder of its own, and talks
// to it as the browser and the plug-in do: a page request or a posted form, then a request for the
// session's result file. The results folder is the state that servers started within one test
// share, so tests also look into it directly to see what was or was not written. Responses are
// asserted non-null before use, because a failed connection or a timeout gives an empty result
// rather than a status.
const char kPage[] = "/vh/Dialogs/FamilySelection.aspx";
const std::string kIdA = "0123456789ABCDEF0123456789ABCDEF";
const std::string kIdB = "FEDCBA9876543210FEDCBA9876543210";

// Binary mode keeps the bytes as they are for comparison with a response body; a file that cannot
// be opened gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The query the plug-in sends for the sample's pipe (network HS1).
std::string SampleQuery(const std::string& id) {
  return std::string("?zvsid=") + UrlEncode(id.c_str()) + "&c=" + UrlEncode("VORN_expves") + "&ln=" + UrlEncode("Water") +
         "&ts=" + UrlEncode("70") + "&tr=" + UrlEncode("50") + "&nh=" + UrlEncode("5.1") + "&nv=" + UrlEncode("56.7346");
}

// Nothing is encoded here, so callers pass the id, size and volume already percent-encoded:
// "VX-EVN%3a2" reaches the server as VX-EVN:2. The default volume is the one in SampleQuery, so
// both describe the same network.
std::string ChooseBody(const std::string& id, const std::string& size, const std::string& volume = "56.7346") {
  return "zvsid=" + id + "&c=VORN%5fexpves&ln=Water&ts=70&tr=50&nh=5%2e1&nv=" + volume + "&choose=" + size;
}

class Http : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time apart; removing the folder first
    // clears what an earlier process with the same id may have left.
    folder = fs::temp_directory_path() / ("vornweb-http-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    results = (folder / "results").string();
    server = Start("a");
    // A fatal failure here skips the test's body, while TearDown still runs, so the log is printed
    // and the folder is removed.
    ASSERT_GT(server->Port(), 0) << server->Log();
    client = Client(*server);
  }
  void TearDown() override {
    client.reset();
    // Destroying the process object waits for the server to exit, so nothing is writing results or
    // log lines when the folder is removed.
    server.reset();
    fs::remove_all(folder);
  }

  // Every server started here gets the same results folder; only the port file and the log differ,
  // by name.
  std::unique_ptr<VornwebProcess> Start(const std::string& name, const std::string& listen = "127.0.0.1:0") {
    return std::make_unique<VornwebProcess>(VORNWEB_PATH, VORNWEB_DATA, results, folder.string(), name, listen);
  }
  static std::unique_ptr<httplib::Client> Client(const VornwebProcess& process) {
    auto c = std::make_unique<httplib::Client>("127.0.0.1", process.Port());
    // A server that stalls makes the request fail after ten seconds instead of hanging the whole
    // run.
    c->set_read_timeout(10, 0);
    return c;
  }
  static std::string ResultPath(const std::string& id) { return "/vh/TempFiles/" + id + ".xml"; }

  fs::path folder;
  std::string results;
  std::unique_ptr<VornwebProcess> server;
  std::unique_ptr<httplib::Client> client;
};

TEST_F(Http, ThePageSizesTheSamplesNetwork) {
  const auto res = client->Get((kPage + SampleQuery(kIdA)).c_str());
  ASSERT_TRUE(res);
  EXPECT_EQ(200, res->status);
  EXPECT_EQ("text/html; charset=utf-8", res->get_header_value("Content-Type"));
  for (const char* part : {"id=\"n\">2.24 %", "id=\"ve\">1.3 l", "id=\"vwr\">3.0 l", "id=\"pst\">0.50 bar",
                           "id=\"p0\">0.70 bar", "id=\"pe\">2.50 bar", "id=\"vn\">8.3 l", "<svg",
                           "id=\"pa\">1.27 bar … 1.87 bar", "<tr class=\"fits recommended\" data-size=\"VX-EVN:2\">",
                           "id=\"not-chosen\">No size selected yet",
                           "<strong id=\"rec-size\">EV-N 12</strong>",
                           "name=\"choose\" value=\"VX-EVN:2\" class=\"primary\" id=\"choose-recommended\">Choose",
                           "value=\"56.7346\"", "<td>270 mm</td><td>260 mm</td><td>R 3/4</td>"}) {
    EXPECT_NE(std::string::npos, res->body.find(part)) << part;
  }
  // The recommendation and its button come before the network's form; no size is preselected.
  EXPECT_LT(res->body.find("id=\"choose-recommended\""), res->body.find("<h2>The network</h2>"));
  EXPECT_EQ(std::string::npos, res->body.find("type=\"radio\""));
  // The 8 l size is too small and offers no choice.
  EXPECT_EQ(std::string::npos, res->body.find("value=\"VX-EVN:1\""));
}

TEST_F(Http, AChoicePublishesTheResultOfItsSessionOnly) {
  const std::string before = ResultPath(kIdA);
  auto res = client->Get(before.c_str());
  ASSERT_TRUE(res);
  EXPECT_EQ(404, res->status);

  // The Host header a client sends does not name the server in the product addresses.
  res = client->Post(kPage, {{"Host", "elsewhere.example"}}, ChooseBody(kIdA, "VX-EVN%3a2"),
                     "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  EXPECT_EQ(200, res->status);
  EXPECT_NE(std::string::npos, res->body.find("Chosen: EV-N 12 (VX-EVN-12). Press OK in the plug-in's dialog to take it."));

  res = client->Get(before.c_str());
  ASSERT_TRUE(res);
  EXPECT_EQ(200, res->status);
  const std::string base = "http://127.0.0.1:" + std::to_string(server->Port()) + "/vh/TempFiles/products/";
  for (const std::string& part : {std::string("<?xml version=\"1.0\" encoding=\"windows-1252\"?>"), std::string("<error/>"),
                                 std::string("<warning>Set the pre-charge to 0.70 bar before filling.</warning>"),
                                 std::string("<QPDClassName>hOtherComponentType</QPDClassName>"),
                                 std::string("<ProductFamilyKey>VX-EVN</ProductFamilyKey>"),
                                 std::string("<SizeIndexInFamily>2</SizeIndexInFamily>"),
                                 std::string("<shape_diameter>270</shape_diameter>"),
                                 "<ZVProductDatabaseUrl>" + base + "VX-EVN.qpd</ZVProductDatabaseUrl>",
                                 "<ZVProductDatabaseDictionaryUrl>" + base + "VX-EVN.ddqz</ZVProductDatabaseDictionaryUrl>"}) {
    EXPECT_NE(std::string::npos, res->body.find(part)) << part << "\nin: " << res->body;
  }
  // Another size, with its own button; the figures with decimal commas as a person types them.
  res = client->Post(kPage, "zvsid=" + kIdB + "&ln=Water&ts=70&tr=50&nh=5%2c1&nv=56%2c7346&choose=VX-EVH%3a1",
                     "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  EXPECT_NE(std::string::npos, res->body.find("Chosen: EV-H 12 (VX-EVH-12)."));
  // Another session has nothing; the same id in lower case is the same session.
  res = client->Get(ResultPath("0000000000000000FFFFFFFFFFFFFFFF").c_str());
  ASSERT_TRUE(res);
  EXPECT_EQ(404, res->status);
  res = client->Get(ResultPath(kIdB).c_str());
  ASSERT_TRUE(res);
  EXPECT_NE(std::string::npos, res->body.find("<ProductFamilyKey>VX-EVH</ProductFamilyKey>"));
  std::string lower = kIdA;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  res = client->Get(ResultPath(lower).c_str());
  ASSERT_TRUE(res);
  EXPECT_EQ(200, res->status);
  // Two results, each in the folder of its id's first two digits.
  EXPECT_EQ(2, std::distance(fs::directory_iterator(results), fs::directory_iterator()));
  EXPECT_TRUE(fs::is_regular_file(fs::path(results) / "01" / (kIdA + ".xml")));
  EXPECT_TRUE(fs::is_regular_file(fs::path(results) / "FE" / (kIdB + ".xml")));
}

TEST_F(Http, RefusedChoicesWriteNothing) {
  const struct {
    const char* what;
    std::string body;
    int status;
    const char* says;
  } cases[] = {
      {"no session", "c=VORN_expves&ln=Water&ts=70&tr=50&nh=5.1&nv=56.7&choose=VX-EVN%3a2", 400,
       "The address carries no session id"},
      {"a short id", ChooseBody("0123", "VX-EVN%3a2"), 400, "is not 32 hexadecimal characters"},
      {"an id naming a path", ChooseBody("..%2f..%2f..%2f..%2ftmp%2fx0000000000000000", "VX-EVN%3a2"), 400,
       "is not 32 hexadecimal characters"},
      {"a size too small", ChooseBody(kIdA, "VX-EVN%3a1"), 400, "does not fit this network, so nothing was chosen."},
      {"an unknown size", ChooseBody(kIdA, "VX-EVN%3a99"), 400, "does not fit this network"},
      {"bad figures", ChooseBody(kIdA, "VX-EVN%3a2", "-5"), 400, "The figures are not all good"},
      {"no size", "zvsid=" + kIdA + "&ln=Water&ts=70&tr=50&nh=5.1&nv=56.7", 400, "Choose one of the sizes that fit."},
      {"a size without its button", "zvsid=" + kIdA + "&ln=Water&ts=70&tr=50&nh=5.1&nv=56.7&size=VX-EVN%3a2&selected=1",
       400, "Choose one of the sizes that fit."},
      {"a liquid not read", "zvsid=" + kIdA + "&ln=Glycol+30%25&ts=70&tr=50&nh=5.1&nv=56.7&choose=VX-EVN%3a2", 400,
       "does not fit this network"},
      {"a bad number of vessels", ChooseBody(kIdA, "VX-EVN%3a2") + "&nq=2.5", 400, "The figures are not all good"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto res = client->Post(kPage, c.body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(c.status, res->status);
    EXPECT_NE(std::string::npos, res->body.find(c.says)) << res->body;
    EXPECT_TRUE(fs::is_empty(results));
  }
  const auto page = client->Get(kPage);
  ASSERT_TRUE(page);
  EXPECT_EQ(400, page->status);
  EXPECT_NE(std::string::npos, page->body.find("The address carries no session id (zvsid)"));
}

TEST_F(Http, ANetworkTooLargeTellsThePlugInOfTheError) {
  const auto res = client->Post(kPage, "zvsid=" + kIdB + "&ln=Water&ts=90&tr=70&nh=8&nv=100000&nothing=1",
                                "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  EXPECT_EQ(200, res->status);
  const auto result = client->Get(ResultPath(kIdB).c_str());
  ASSERT_TRUE(result);
  EXPECT_NE(std::string::npos,
            result->body.find("<error>No vessel of the catalogue holds the expansion volume of this network, not even 4 of "
                              "its largest size.</error>"))
      << result->body;
  EXPECT_EQ(std::string::npos, result->body.find("<device>"));
}

// A name the page cannot read is not sized as water: the page asks for the liquid and offers no
// choice until it is given.
TEST_F(Http, AnUnreadLiquidIsAskedFor) {
  const std::string query = "?zvsid=" + kIdA + "&ln=Glycol%2030%25&ts=90&tr=70&nh=8&nv=2100";
  auto res = client->Get((kPage + query).c_str());
  ASSERT_TRUE(res);
  EXPECT_EQ(200, res->status);
  for (const char* part : {"id=\"liquid-list\"", "The liquid &quot;Glycol 30%&quot; cannot be read",
                           "<option value=\"pg\">propylene glycol</option>"})
    EXPECT_NE(std::string::npos, res->body.find(part)) << part;
  for (const char* absent : {">Choose</button>", "id=\"recommendation\"", "Tell the plug-in"})
    EXPECT_EQ(std::string::npos, res->body.find(absent)) << absent;
  // Chosen in the list: sized, the recommendation and its button on top.
  res = client->Get((kPage + query + "&lk=pg&lp=35").c_str());
  ASSERT_TRUE(res);
  EXPECT_EQ(std::string::npos, res->body.find("id=\"liquid-list\""));
  EXPECT_NE(std::string::npos, res->body.find("id=\"choose-recommended\""));
  EXPECT_NE(std::string::npos, res->body.find("for propylene glycol 35 % by volume"));
}

// Where no single size holds Vn the result names the number of vessels; one vessel writes none.
TEST_F(Http, SeveralVesselsInTheResult) {
  auto res = client->Post(kPage, "zvsid=" + kIdA + "&ln=Water&ts=90&tr=70&nh=8&nv=8000&choose=VX-EVH%3a10",
                          "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  EXPECT_EQ(200, res->status) << res->body;
  EXPECT_NE(std::string::npos, res->body.find("Chosen: 2 × EV-H 500 (VX-EVH-500)"));
  res = client->Get(ResultPath(kIdA).c_str());
  ASSERT_TRUE(res);
  EXPECT_NE(std::string::npos, res->body.find("<Quantity>2</Quantity>")) << res->body;
  res = client->Post(kPage, ChooseBody(kIdB, "VX-EVN%3a2"), "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  res = client->Get(ResultPath(kIdB).c_str());
  ASSERT_TRUE(res);
  EXPECT_EQ(std::string::npos, res->body.find("Quantity"));
}

// The report of a choice: named in the result, a PDF for a fitting size, refused otherwise.
TEST_F(Http, TheSizingReport) {
  auto res = client->Post(kPage, ChooseBody(kIdA, "VX-EVN%3a2"), "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  const size_t link = res->body.find("<a id=\"report\" href=\"/vh/Dialogs/Report.aspx?zvsid=" + kIdA);
  EXPECT_NE(std::string::npos, link) << res->body;
  res = client->Get(ResultPath(kIdA).c_str());
  ASSERT_TRUE(res);
  const std::string base = "http://127.0.0.1:" + std::to_string(server->Port());
  EXPECT_NE(std::string::npos, res->body.find("<SizingReportUrl>" + base + "/vh/Dialogs/Report.aspx?zvsid=" + kIdA +
                                              "&amp;c=VORN_expves&amp;ln=Water&amp;ts=70&amp;tr=50&amp;nh=5.1&amp;"
                                              "nv=56.7346&amp;choose=VX-EVN%3A2</SizingReportUrl>"))
      << res->body;
  const std::string report = "/vh/Dialogs/Report.aspx?zvsid=" + kIdA + "&ln=Water&ts=70&tr=50&nh=5.1&nv=56.7346";
  res = client->Get((report + "&choose=VX-EVN%3A2").c_str());
  ASSERT_TRUE(res);
  EXPECT_EQ(200, res->status);
  EXPECT_EQ("application/pdf", res->get_header_value("Content-Type"));
  EXPECT_EQ(0u, res->body.find("%PDF-"));
  const struct {
    const char* what;
    std::string path;
    int status;
  } refused[] = {
      {"a size too small", report + "&choose=VX-EVN%3A1", 404},
      {"no size", report, 404},
      {"no session", "/vh/Dialogs/Report.aspx?ln=Water&ts=70&tr=50&nh=5.1&nv=56.7346&choose=VX-EVN%3A2", 400},
      {"bad figures", report + "&nv=-1&choose=VX-EVN%3A2", 200},  // the first nv counts
      {"bad figures first", "/vh/Dialogs/Report.aspx?nv=-1&zvsid=" + kIdA + "&ts=70&tr=50&nh=5&choose=VX-EVN%3A2", 400},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    res = client->Get(c.path.c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(c.status, res->status);
  }
}

TEST_F(Http, ProductFilesAndNothingElse) {
  const std::string products = std::string(VORNWEB_DATA) + "/products/";
  for (const char* name : {"VX-EVN.qpd", "VX-EVN.ddq", "VX-EVH.qpdz", "VX-EVN.ddqz"}) {
    SCOPED_TRACE(name);
    const auto res = client->Get((std::string("/vh/TempFiles/products/") + name).c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(200, res->status);
    EXPECT_EQ(ReadFile(products + name), res->body);
  }
  const auto css = client->Get("/vh/static/vornweb.css");
  ASSERT_TRUE(css);
  EXPECT_EQ(200, css->status);
  EXPECT_EQ("text/css; charset=utf-8", css->get_header_value("Content-Type"));

  // The paths try plain and encoded parent folders, an unknown product, an extension that is not
  // served, a leading dot, a doubled slash and an encoded NUL before a second extension. The three
  // bad ids have 31 characters, 33 characters, and 32 with a G that is not hexadecimal.
  const char* refused[] = {
      "/vh/TempFiles/products/../../catalogue/expansion_vessels.xml",
      "/vh/TempFiles/products/%2e%2e%2f%2e%2e%2fcatalogue%2fexpansion_vessels.xml",
      "/vh/TempFiles/products/..%2F..%2Fproducts%2FVX-EVN.qpd",
      "/vh/TempFiles/products/VX-NONE.qpd",
      "/vh/TempFiles/products/VX-EVN.xml",
      "/vh/TempFiles/products/.VX-EVN.qpd",
      "/vh/TempFiles/products//etc/passwd",
      "/vh/static/../catalogue/expansion_vessels.xml",
      "/vh/static/%2e%2e/catalogue/expansion_vessels.xml",
      "/vh/static/vornweb.css%00.png",
      "/vh/TempFiles/../../../../etc/passwd",
      "/vh/TempFiles/0123456789ABCDEF0123456789ABCDE.xml",
      "/vh/TempFiles/0123456789ABCDEF0123456789ABCDEF0.xml",
      "/vh/TempFiles/0123456789ABCDEF0123456789ABCDEG.xml",
      "/vh/TempFiles/%2e%2e%2f%2e%2e%2f%2e%2e%2fetc%2fpasswd",
      "/etc/passwd",
      "/data/catalogue/expansion_vessels.xml",
  };
  for (const char* path : refused) {
    SCOPED_TRACE(path);
    const auto res = client->Get(path);
    ASSERT_TRUE(res);
    // Either status will do, since a path may be refused as malformed or simply not found; what
    // counts is that no file content comes back. "root:" would give away /etc/passwd.
    EXPECT_TRUE(res->status == 404 || res->status == 400) << res->status;
    EXPECT_EQ(std::string::npos, res->body.find("catalogue maker"));
    EXPECT_EQ(std::string::npos, res->body.find("root:"));
  }
}

TEST_F(Http, ProcessesSharingTheResultsFolderServeOneSite) {
  auto other = Start("b");
  ASSERT_GT(other->Port(), 0) << other->Log();
  auto otherClient = Client(*other);
  const auto res = client->Post(kPage, ChooseBody(kIdA, "VX-EVN%3a3"), "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  ASSERT_EQ(200, res->status);
  auto fetched = otherClient->Get(ResultPath(kIdA).c_str());
  ASSERT_TRUE(fetched);
  EXPECT_EQ(200, fetched->status);
  EXPECT_NE(std::string::npos, fetched->body.find("<SizeIndexInFamily>3</SizeIndexInFamily>"));

  // A restart keeps it; a day later it is gone.
  EXPECT_EQ(0, server->Stop());
  client.reset();
  other->Stop();
  other = Start("c");
  otherClient = Client(*other);
  fetched = otherClient->Get(ResultPath(kIdA).c_str());
  ASSERT_TRUE(fetched);
  EXPECT_EQ(200, fetched->status);
  // Each result in the folder of its id's first two digits.
  const fs::path file = fs::path(results) / kIdA.substr(0, 2) / (kIdA + ".xml");
  ASSERT_TRUE(fs::is_regular_file(file));
  fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(25));
  fetched = otherClient->Get(ResultPath(kIdA).c_str());
  ASSERT_TRUE(fetched);
  EXPECT_EQ(404, fetched->status);
  EXPECT_FALSE(fs::exists(file));
  // One log line a request, without the query and its session id; a line is written after its
  // answer, so the server is stopped first.
  EXPECT_EQ(0, other->Stop());
  const std::string log = other->Log();
  EXPECT_NE(std::string::npos, log.find(" GET /vh/TempFiles/" + kIdA + ".xml 404 "));
}

// A second server on a port that one already serves gives up, rather than sharing the port and
// getting half of its connections (a choice posted to one, its result asked of the other).
TEST_F(Http, ATakenPortIsNotShared) {
  auto second = Start("taken", "127.0.0.1:" + std::to_string(server->Port()));
  EXPECT_EQ(0, second->Port());
  // The constructor has already reaped the child, so Stop sends no signal and returns the stored
  // exit status, which is 1 when main cannot bind.
  EXPECT_NE(0, second->Stop());
  EXPECT_NE(std::string::npos, second->Log().find("Cannot listen on 127.0.0.1:" + std::to_string(server->Port())))
      << second->Log();
}

// Clients that send their request a byte at a time hold only their own connections.
TEST_F(Http, SlowClientsDoNotStopOthers) {
  std::vector<int> slow;
  for (int i = 0; i < 40; ++i) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(server->Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address));
    ASSERT_EQ(1, send(s, "G", 1, 0));
    slow.push_back(s);
  }
  for (int round = 0; round < 3; ++round) {
    // The server may drop a slow connection at any time, so the result is not checked, and
    // MSG_NOSIGNAL keeps a closed one from ending the test program with SIGPIPE.
    for (int s : slow) send(s, "E", 1, MSG_NOSIGNAL);
    const auto res = client->Get((kPage + SampleQuery(kIdA)).c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(200, res->status);
  }
  for (int s : slow) close(s);
}

}  // namespace
