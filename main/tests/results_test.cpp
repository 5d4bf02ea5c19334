// The configurator's result: fetching it, the error and warning boxes, taking it over as the
// session's document, and the product database and dictionary downloads, plain or gzip.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdlib.h>

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <win32personality.h>

#include "HostFixture.h"
#include "Util/FileUtils.h"
#include "ZV_Conn.h"
#include "GzipText.h"

#ifdef VORN_HAVE_LOOPSERVE
#include <LoopServer.h>
#endif

namespace {

const std::string kTitle = "Vornhale Zentivo plugin";
const std::string kErrorBox = "\n** Vornhale Zentivo plugin **\nError: ";
const std::string kWarningBox = "\n** Vornhale Zentivo plugin **\nWarning: ";
const char kSettingsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
const char kPluginKey[] = "Software\\Vornhale\\Vornweb\\General\\Settings";

std::string Unix(const std::string& windowsPath) {
  std::string unix;
  DWORD error = 0;
  EXPECT_TRUE(win32p::ToUnixPath(windowsPath.c_str(), unix, &error)) << windowsPath;
  return unix;
}

std::string ReadUnix(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteUnix(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Records(const char* kind, size_t size) {
  std::string data;
  for (unsigned i = 0; data.size() < size; ++i) data += std::string(kind) + " record " + std::to_string(i * 40503u) + "\n";
  data.resize(size);
  return data;
}

void SetReceiveTimeout(DWORD milliseconds) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                           &key, nullptr));
  RegSetValueExA(key, "ReceiveTimeout", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&milliseconds), sizeof milliseconds);
  RegCloseKey(key);
}

void SetPluginSetting(const char* name, DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, kPluginKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                                           nullptr));
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

void ClearReceiveTimeout() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueA(key, "ReceiveTimeout");
  RegCloseKey(key);
}

TEST(ResultsWithoutASession, NeedAWorkingFolder) {
  ASSERT_TRUE(arxp::Start());
  std::string printed;
  arxp::SetOutputSink([&printed](const std::string& text, unsigned) { printed += text; });
  {
    ZvConn session;  // not initialized: no working folder
    EXPECT_EQ(-1, session.GetResultsFromConfigurator("http://127.0.0.1:9/r.xml"));
    EXPECT_EQ(-1, session.GetResultsFromConfigurator(nullptr));
  }
  EXPECT_NE(std::string::npos, printed.find(kTitle + ": There is no working folder")) << printed;
  arxp::Stop();
}

#ifdef VORN_HAVE_LOOPSERVE

// A session with its working folder, a loopback web server with the product files, and the
// result files that a test publishes there.
class Results : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    server->SetOpenProject();
    server->Publish();
    session.reset(new ZvConn);
    ASSERT_EQ(0, session->Initialize("VORN_expves")) << printed;
    char temp[MAX_PATH];
    ASSERT_NE(0u, GetTempPathA(MAX_PATH, temp));
    tempFolder = Unix(temp);
    www = tempFolder + "/www";
    WriteUnix(www + "/db.qpd", database);
    WriteUnix(www + "/db.ddq", dictionary);
    WriteUnix(www + "/db.qpdz", Gzip(database));
    WriteUnix(www + "/db.ddqz", Gzip(dictionary));
    web.reset(new loopserve::Server(www));
    std::string error;
    ASSERT_TRUE(web->Start(&error)) << error;
    // Something of the run before the result, which the result replaces.
    session->XmlDocument().FirstChildElement()->InsertEndChild(ticpp::Element("pipe"));
    printed.clear();
  }
  void TearDown() override {
    session.reset();
    web.reset();
    ClearReceiveTimeout();
    RegDeleteTreeA(HKEY_CURRENT_USER, kPluginKey);
    std::filesystem::remove_all(www);
    HostFixture::TearDown();
  }

  std::string Url(const std::string& path) const { return web->Url(path); }
  // A device that points at the two product files.
  std::string Device(const std::string& databasePath = "db.qpd", const std::string& dictionaryPath = "db.ddq") const {
    return "<device><QPDClassName>hOtherComponentType</QPDClassName><ZVProductDatabaseUrl>" + Url(databasePath) +
           "</ZVProductDatabaseUrl><ZVProductDatabaseDictionaryUrl>" + Url(dictionaryPath) +
           "</ZVProductDatabaseDictionaryUrl></device>";
  }
  // Publishes `xml` as a result file; its address.
  std::string Publish(const std::string& xml) {
    const std::string name = "results/r" + std::to_string(++published) + ".xml";
    WriteUnix(www + "/" + name, xml);
    return Url(name);
  }
  void Answer(std::vector<std::string> lines) { arxp::SetTerminal(arxp::ReaderOfLines(std::move(lines)), true); }
  std::string WorkFile(const std::string& name) const { return ReadUnix(Unix(session->WorkFolder()) + "/" + name); }
  bool WorkFileExists(const std::string& name) const {
    return std::filesystem::exists(Unix(session->WorkFolder()) + "/" + name);
  }
  std::string RootName() { return session->XmlDocument().FirstChildElement()->Value(); }
  // The temporary files of the gzip downloads are gone again (the session's folder is named alike).
  void ExpectNoPackedFilesLeft() {
    for (const auto& entry : std::filesystem::directory_iterator(tempFolder)) {
      if (entry.is_directory()) continue;
      const std::string name = entry.path().filename().string();
      EXPECT_FALSE(name.rfind("Vor", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".tmp") << name;
    }
  }

  // What the product files begin with, then records of a sort.
  const std::string database = std::string("RBDB\r\n\x1a\n", 8) + Records("database", 40000);
  const std::string dictionary = "RECBASE DICTIONARY 1\n" + Records("dictionary", 3000);
  std::unique_ptr<ZvConn> session;
  std::unique_ptr<loopserve::Server> web;
  std::string tempFolder;
  std::string www;
  int published = 0;
};

TEST_F(Results, ErrorsAndWarningsAreShownAndDecide) {
  const struct {
    const char* what;
    std::string body;  // the root's children, before the device
    std::vector<std::string> answers;
    int code;
    std::vector<std::string> boxes;  // shown, in this order
  } cases[] = {
      {"no texts", "", {}, 0, {}},
      {"empty texts", "<error/><warning></warning>", {}, 0, {}},
      {"an error", "<error>Out of stock</error>", {}, -6, {kErrorBox + "Out of stock\n[OK]: "}},
      {"a warning, No", "<warning>Oversized</warning>", {"No"}, -5, {kWarningBox + "Oversized\n  Continue?\n[Yes/No]: No"}},
      {"a warning, no answer", "<warning>Oversized</warning>", {}, -5, {kWarningBox + "Oversized\n  Continue?\n[Yes/No]: No"}},
      {"a warning, Yes", "<warning>Oversized</warning>", {"y"}, 0, {kWarningBox + "Oversized\n  Continue?\n[Yes/No]: y"}},
      {"both, Yes", "<warning>W</warning><error>E</error>", {"ok", "Yes"}, -6,
       {kErrorBox + "E\n[OK]: ok", kWarningBox + "W\n  Continue?\n[Yes/No]: Yes"}},
      {"both, No", "<error>E</error><warning>W</warning>", {"ok", "No"}, -5,
       {kErrorBox + "E\n[OK]: ok", kWarningBox + "W\n  Continue?\n[Yes/No]: No"}},
      // Only the root's first element of each name counts, and only its text.
      {"a second error", "<error/><error>later</error>", {}, 0, {}},
      {"an attribute", "<error text='x'/><warning text='y'/>", {}, 0, {}},
      {"deeper down", "<info><error>inner</error></info>", {}, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Answer(c.answers);
    printed.clear();
    const long requests = web->Requests();
    EXPECT_EQ(c.code, session->GetResultsFromConfigurator(Publish("<result>" + c.body + Device() + "</result>").c_str()));
    size_t at = 0;
    for (const std::string& box : c.boxes) {
      at = printed.find(box, at);
      EXPECT_NE(std::string::npos, at) << box << "\nin: " << printed;
    }
    if (c.boxes.empty()) {
      EXPECT_EQ("", printed);
    }
    // The products are fetched only when the result is taken over.
    EXPECT_EQ(requests + (c.code == 0 ? 3 : 1), web->Requests());
  }
}

TEST_F(Results, TheResultBecomesTheDocumentAndTheFilesArrive) {
  ASSERT_EQ(0, session->GetResultsFromConfigurator(Publish("<configurator>" + Device() + "</configurator>").c_str()));
  EXPECT_EQ("configurator", RootName());
  EXPECT_EQ(nullptr, session->XmlDocument().FirstChildElement()->FirstChildElement("pipe", false));
  ASSERT_NE(nullptr, session->Device());
  EXPECT_EQ("device", session->Device()->Value());
  EXPECT_EQ("hOtherComponentType", session->Device()->FirstChildElement("QPDClassName")->GetText());
  EXPECT_EQ(database, WorkFile("output.qpd"));
  EXPECT_EQ(dictionary, WorkFile("output.ddq"));
  EXPECT_NE(std::string::npos, WorkFile("output.xml").find("<configurator>"));
  EXPECT_EQ("", printed);

  // A second call fetches everything anew and replaces the root again.
  const std::string again = "<second><device><ZVProductDatabaseUrl>" + Url("db.qpdz") +
                            "</ZVProductDatabaseUrl><ZVProductDatabaseDictionaryUrl>" + Url("db.ddq") +
                            "</ZVProductDatabaseDictionaryUrl><SizeIndexInFamily>3</SizeIndexInFamily></device></second>";
  ASSERT_EQ(0, session->GetResultsFromConfigurator(Publish(again).c_str()));
  EXPECT_EQ("second", RootName());
  EXPECT_EQ("3", session->Device()->FirstChildElement("SizeIndexInFamily")->GetText());
  EXPECT_EQ(database, WorkFile("output.qpd"));

  // Without an address the result already in the working folder is read.
  printed.clear();
  const long requests = web->Requests();
  ASSERT_EQ(0, session->GetResultsFromConfigurator(nullptr));
  EXPECT_EQ("second", RootName());
  EXPECT_EQ(requests + 2, web->Requests()) << "the two product files only";
  EXPECT_EQ("", printed);
}

TEST_F(Results, UnreadableResultsAndMissingElements) {
  std::string deep;
  for (int i = 0; i < 200; ++i) deep += "<n>";
  for (int i = 0; i < 200; ++i) deep += "</n>";
  const std::string parseFailure = kTitle + ": Can't parse xml data ";
  const std::string noDevice = "\n" + kTitle + ": Can not find product data in output.xml";
  const struct {
    const char* what;
    std::string xml;
    int code;
    std::string printed;  // the start of what is printed
  } cases[] = {
      {"empty", "", -2, ""},
      {"not XML", "this is not XML", -2, ""},
      {"no root", "<?xml version=\"1.0\"?>", -2, ""},
      {"not well-formed", "<result>" + Device() + "<result>", -2, ""},
      {"nested too deep", "<result>" + Device() + deep + "</result>", -2, kTitle + ": The result file "},
      {"no device", "<result><devices/></result>", -1, noDevice},
      {"a device deeper down", "<result><list>" + Device() + "</list></result>", -1, noDevice},
      {"no database address", "<result><device><ZVProductDatabaseDictionaryUrl>" + Url("db.ddq") +
                                  "</ZVProductDatabaseDictionaryUrl></device></result>",
       -2, parseFailure},
      {"an empty database address", "<result><device><ZVProductDatabaseUrl/><ZVProductDatabaseDictionaryUrl>" +
                                        Url("db.ddq") + "</ZVProductDatabaseDictionaryUrl></device></result>",
       -2, parseFailure},
      {"an address in an attribute", "<result><device><ZVProductDatabaseUrl href='" + Url("db.qpd") +
                                         "'/></device></result>",
       -2, parseFailure},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    printed.clear();
    EXPECT_EQ(c.code, session->GetResultsFromConfigurator(Publish(c.xml).c_str()));
    EXPECT_EQ(0u, printed.find(c.printed)) << printed;
    if (c.printed.empty()) {
      EXPECT_EQ("", printed);
    } else if (c.printed == parseFailure) {
      EXPECT_EQ(".\n", printed.substr(printed.size() - 2)) << "the library's message, then the end";
      EXPECT_GT(printed.size(), parseFailure.size() + 2);
    }
  }
  // The database is fetched before the dictionary's address is looked for.
  printed.clear();
  EXPECT_EQ(-2, session->GetResultsFromConfigurator(
                    Publish("<result><device><ZVProductDatabaseUrl>" + Url("db.qpd") +
                            "</ZVProductDatabaseUrl></device></result>")
                        .c_str()));
  EXPECT_EQ(database, WorkFile("output.qpd"));
  EXPECT_EQ(0u, printed.find(parseFailure)) << printed;
}

// A result larger than the result size limit is refused before it is read, downloaded or found
// in the working folder; the limit is a setting.
TEST_F(Results, AResultOverTheSizeLimitIsRefused) {
  const auto padded = [this](size_t size) {
    std::string xml = "<result>" + Device() + "<padding>";
    xml.append(size, 'x');
    return xml + "</padding></result>";
  };
  const std::string tooLarge = kTitle + ": The result file " + std::string(session->WorkFolder()) +
                               "/output.xml is larger than 256 KiB (the setting ResultSizeLimitKiB raises it).\n";
  const struct {
    const char* what;
    size_t size;
    DWORD limit;  // ResultSizeLimitMiB, 0: the default
    bool download;
    int code;
    std::string printed;
  } cases[] = {
      {"a large result under a raised limit", 100u << 20, 128, true, 0, ""},
      {"over the default limit", 256u << 10, 0, true, -1, kTitle + ": Error DownloadFile: Can't write to file\n"},
      {"over the default limit, already in the folder", 256u << 10, 0, false, -2, tooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RegDeleteTreeA(HKEY_CURRENT_USER, kPluginKey);
    if (c.limit != 0) SetPluginSetting("ResultSizeLimitMiB", c.limit);
    const std::string url = Publish(padded(c.size));
    if (!c.download) WriteUnix(Unix(session->WorkFolder()) + "/output.xml", padded(c.size));
    printed.clear();
    EXPECT_EQ(c.code, session->GetResultsFromConfigurator(c.download ? url.c_str() : nullptr));
    EXPECT_EQ(c.printed, printed);
    EXPECT_EQ(c.code == 0 ? database : "", WorkFile("output.qpd"));
    std::filesystem::remove(Unix(session->WorkFolder()) + "/output.qpd");
  }
  EXPECT_EQ("result", RootName()) << "only the result within the limit was read";
}

// Results built to take the XML library's time and memory: at each limit the result is read,
// just over it refused before it is parsed, with a sentence that names what it holds too much of,
// whether it came from the configurator or lies in the folder already.
TEST_F(Results, ResultBombsAreReadUpToEachLimitAndRefusedJustOverIt) {
  const std::string head = "<result>" + Device();
  const size_t headElements = 5;  // the result, the device and its three children
  const auto elements = [&](size_t count) {
    std::string xml = head;
    for (size_t i = headElements; i < count; ++i) xml += "<a/>";
    return xml + "</result>";
  };
  const auto attributes = [&](size_t count) {
    std::string xml = head + "<a";
    for (size_t i = 0; i < count; ++i) xml += " n" + std::to_string(i) + "='v>/'";
    return xml + "/></result>";
  };
  const auto levels = [&](size_t count) {
    std::string xml = head;
    for (size_t i = 1; i < count; ++i) xml += "<a x='1'>";
    for (size_t i = 1; i < count; ++i) xml += "</a>";
    return xml + "</result>";
  };
  const auto sized = [&](size_t size) {
    std::string xml = head + "<!-- <a><a><a> -->";
    const std::string tail = "</result>";
    xml.append(size - xml.size() - tail.size(), 'x');
    return xml + tail;
  };
  const std::string refused = kTitle + ": The result file " + std::string(session->WorkFolder()) + "/output.xml ";
  const std::string tooLarge = refused + "is larger than 256 KiB (the setting ResultSizeLimitKiB raises it).\n";
  const struct {
    const char* what;
    std::string xml;
    std::string printed;  // empty: read
  } cases[] = {
      {"10000 elements", elements(10000), ""},
      {"10001 elements", elements(10001), refused + "has more than 10000 elements, more than any result holds.\n"},
      {"64 attributes", attributes(64), ""},
      {"65 attributes", attributes(65), refused + "has more than 64 attributes on one element, more than any result holds.\n"},
      {"32 levels", levels(32), ""},
      {"33 levels", levels(33), refused + "has more than 32 levels of elements, more than any result holds.\n"},
      {"256 KiB", sized(256 << 10), ""},
      {"256 KiB and a byte", sized((256 << 10) + 1), tooLarge},
  };
  for (const auto& c : cases) {
    for (const bool download : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (download ? ", downloaded" : ", in the folder"));
      const std::string url = Publish(c.xml);
      if (!download) WriteUnix(Unix(session->WorkFolder()) + "/output.xml", c.xml);
      printed.clear();
      const int code = session->GetResultsFromConfigurator(download ? url.c_str() : nullptr);
      if (c.printed.empty()) {
        EXPECT_EQ(0, code) << printed;
        EXPECT_EQ("", printed);
        EXPECT_EQ(database, WorkFile("output.qpd"));
      } else if (download && c.printed == tooLarge) {
        EXPECT_EQ(-1, code);
        EXPECT_EQ(kTitle + ": Error DownloadFile: Can't write to file\n", printed);
      } else {
        EXPECT_EQ(-2, code);
        EXPECT_EQ(c.printed, printed);
      }
      std::filesystem::remove(Unix(session->WorkFolder()) + "/output.qpd");
    }
  }
}

// Addresses in a pretty-printed result stand between blanks and line breaks.
TEST_F(Results, AddressesAreUsedWithoutTheBlanksAroundThem) {
  const std::string xml = "<?xml version=\"1.0\"?>\r\n<result>\r\n  <device>\r\n    <ZVProductDatabaseUrl>\r\n      " +
                          Url("db.qpdz") + "\r\n    </ZVProductDatabaseUrl>\r\n    <ZVProductDatabaseDictionaryUrl>\t" +
                          Url("db.ddq") + " \n</ZVProductDatabaseDictionaryUrl>\r\n  </device>\r\n</result>\r\n";
  EXPECT_EQ(0, session->GetResultsFromConfigurator(Publish(xml).c_str())) << printed;
  EXPECT_EQ(database, WorkFile("output.qpd"));
  EXPECT_EQ(dictionary, WorkFile("output.ddq"));
  EXPECT_EQ("", printed);
}

TEST_F(Results, TheResultCannotBeFetched) {
  SetReceiveTimeout(300);
  // Long enough that half of it is no document.
  std::string xml = "<result>" + Device();
  for (int i = 0; i < 2000; ++i) xml += "<entry>" + std::to_string(i) + "</entry>";
  xml += "</result>";
  WriteUnix(www + "/big.xml", xml);
  const std::string downloadFailure = kTitle + ": Error DownloadFile: Can't open file from internet\n";
  std::string down;
  {
    loopserve::Server other(www);
    ASSERT_TRUE(other.Start());
    down = other.Url("big.xml");
  }
  const struct {
    const char* what;
    std::string url;
    int code;
    std::string printed;
  } cases[] = {
      {"missing", Url("missing.xml"), -1, downloadFailure},
      {"a server error", Url("status/500/big.xml"), -1, downloadFailure},
      {"no server", down, -1, downloadFailure},
      {"no answer", Url("silent/big.xml"), -1, downloadFailure},
      {"not a web address", "file://" + www + "/big.xml", -1, downloadFailure},
      {"no content", Url("status/204/big.xml"), -1, downloadFailure},
      {"not modified", Url("status/304/big.xml"), -1, downloadFailure},
      {"a redirect to nowhere", Url("status/301/big.xml"), -1, downloadFailure},
      // A result cut short is no result, as a database cut short is no database.
      {"closed midway", Url("cut/big.xml"), -1, ""},
      {"stalled midway", Url("stall/big.xml"), -1, ""},
      {"trickling", Url("drip/big.xml"), -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteUnix(Unix(session->WorkFolder()) + "/output.xml", "<old>" + Device() + "</old>");
    printed.clear();
    EXPECT_EQ(c.code, session->GetResultsFromConfigurator(c.url.c_str()));
    EXPECT_EQ(c.printed, printed);
    EXPECT_EQ(std::string::npos, WorkFile("output.xml").find("<old>")) << "an earlier result is never read";
  }
  EXPECT_EQ("VornhaleZentivo", RootName()) << "the document is only replaced by a result";
}

TEST_F(Results, ProductFilesPlainOrPacked) {
  const std::string packed = Gzip(database);
  WriteUnix(www + "/cut.qpdz", packed.substr(0, packed.size() / 2));
  std::string corrupt = packed;
  corrupt[corrupt.size() / 2] ^= 0x5A;
  WriteUnix(www + "/corrupt.qpdz", corrupt);
  WriteUnix(www + "/plain.qpdz", database);
  WriteUnix(www + "/db.QPDZ", packed);
  WriteUnix(www + "/empty.qpd", "");
  WriteUnix(www + "/empty.qpdz", Gzip(""));
  WriteUnix(www + "/page.ddq", "<html><body>Not found</body></html>");
  WriteUnix(www + "/magicless.qpd", database.substr(8));
  const std::string refused = "\n" + kTitle + ": The file downloaded from '";
  const std::string noDatabase = "\n" + kTitle + ": Can not download product database '";
  const std::string noDictionary = "\n" + kTitle + ": Can not download product database data dictionary '";
  const std::string notOpened = kTitle + ": Error DownloadFile: Can't open file from internet\n";
  const struct {
    const char* what;
    std::string databasePath, dictionaryPath;
    int code;
    std::string databaseFile;  // output.qpd afterwards
    std::string printed;
  } cases[] = {
      {"plain", "db.qpd", "db.ddq", 0, database, ""},
      {"packed", "db.qpdz", "db.ddqz", 0, database, ""},
      {"packed, with a query", "db.qpdz?v=2", "db.ddqz?lang=de", 0, database, ""},
      // Packed bytes taken as they are are no record database.
      {"upper case is not packed", "db.QPDZ", "db.ddq", -1, "", refused + Url("db.QPDZ") + "' is not a record database."},
      // An answer of success that is no product file never reaches the host.
      {"an empty database", "empty.qpd", "db.ddq", -1, "", refused + Url("empty.qpd") + "' is empty, not a record database."},
      {"an empty packed database", "empty.qpdz", "db.ddq", -1, "",
       refused + Url("empty.qpdz") + "' is empty, not a record database."},
      {"records without the magic", "magicless.qpd", "db.ddq", -1, "",
       refused + Url("magicless.qpd") + "' is not a record database."},
      {"a page for the dictionary", "db.qpd", "page.ddq", -1, database,
       refused + Url("page.ddq") + "' is not a data dictionary."},
      {"plain data behind a packed address", "plain.qpdz", "db.ddq", 0, database, ""},
      // A packed file cut short fails to unpack, and nothing of it stays.
      {"a cut packed file", "cut.qpdz", "db.ddq", -1, "", kTitle + ": Failed to fogzreadpen file "},
      {"a corrupt packed file", "corrupt.qpdz", "db.ddq", -1, "", kTitle + ": Failed to fogzreadpen file "},
      {"no database", "missing.qpd", "db.ddq", -1, "", notOpened + noDatabase + Url("missing.qpd") + "'"},
      {"no packed database", "missing.qpdz", "db.ddq", -1, "",
       notOpened + noDatabase + Url("missing.qpdz") + "'"},
      {"a server error for the dictionary", "db.qpd", "status/500/db.ddq", -1, database,
       notOpened + noDictionary + Url("status/500/db.ddq") + "'"},
      {"neither", "status/404/db.qpd", "missing.ddqz", -1, "",
       notOpened + noDatabase + Url("status/404/db.qpd") + "'" + notOpened + noDictionary + Url("missing.ddqz") + "'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteUnix(Unix(session->WorkFolder()) + "/output.qpd", "earlier database");
    WriteUnix(Unix(session->WorkFolder()) + "/output.ddq", "earlier dictionary");
    printed.clear();
    EXPECT_EQ(c.code, session->GetResultsFromConfigurator(
                          Publish("<result>" + Device(c.databasePath, c.dictionaryPath) + "</result>").c_str()));
    const std::string got = WorkFile("output.qpd");
    EXPECT_TRUE(got == c.databaseFile) << got.size() << " bytes";
    // The dictionary is fetched whatever became of the database.
    const std::string dictionaryGot = WorkFile("output.ddq");
    EXPECT_EQ(c.printed.find(noDictionary) == std::string::npos && c.printed.find("data dictionary.") == std::string::npos,
              dictionaryGot == dictionary)
        << dictionaryGot.size();
    EXPECT_EQ(0u, printed.find(c.printed)) << printed;
    if (c.code == 0) {
      EXPECT_EQ("", printed);
    }
    ExpectNoPackedFilesLeft();
  }
}

// Links planted under names that a download might take are neither followed nor removed, and
// each packed download gets a file of its own that is gone afterwards.
TEST_F(Results, PackedDownloadsTakeNamesOfTheirOwn) {
  WriteUnix(tempFolder + "/victim", "precious");
  const std::vector<std::string> links = {"/Vor1.tmp", "/Vor2.tmp"};
  std::filesystem::create_symlink(tempFolder + "/victim", tempFolder + links[0]);
  std::filesystem::create_symlink(tempFolder + "/planted", tempFolder + links[1]);
  const std::string result = Publish("<result>" + Device("db.qpdz", "db.ddqz") + "</result>");
  EXPECT_EQ(0, session->GetResultsFromConfigurator(result.c_str())) << printed;
  EXPECT_EQ("", printed);
  EXPECT_TRUE(WorkFile("output.qpd") == database);
  EXPECT_TRUE(WorkFile("output.ddq") == dictionary);
  EXPECT_TRUE(ReadUnix(tempFolder + "/victim") == "precious");
  EXPECT_FALSE(std::filesystem::exists(tempFolder + "/planted"));
  for (const std::string& link : links) {
    EXPECT_TRUE(std::filesystem::is_symlink(tempFolder + link)) << link;
    std::filesystem::remove(tempFolder + link);
  }
  ExpectNoPackedFilesLeft();
  std::filesystem::remove(tempFolder + "/victim");
}

// What the result says is shown, but no line of it can pass for one of the command line, and an
// address named in a report stays on the report's line.
TEST_F(Results, TextsOfTheResultCannotForgeCommandLines) {
  printed.clear();
  const std::string forged = "<error>Out of stock&#10;Command: QUIT&#27;[2J</error>";
  EXPECT_EQ(-6, session->GetResultsFromConfigurator(Publish("<result>" + forged + Device() + "</result>").c_str()));
  EXPECT_NE(std::string::npos, printed.find(kErrorBox + "Out of stock\n  Command: QUIT\\x1b[2J\n[OK]: ")) << printed;
  EXPECT_EQ(std::string::npos, printed.find("\nCommand:")) << printed;

  printed.clear();
  const std::string device = Device("db.qpd&#10;Command: QUIT", "db.ddq");
  EXPECT_EQ(-1, session->GetResultsFromConfigurator(Publish("<result>" + device + "</result>").c_str()));
  EXPECT_NE(std::string::npos,
            printed.find(": Can not download product database '" + Url("db.qpd") + "\\x0aCommand: QUIT'"))
      << printed;
  EXPECT_EQ(std::string::npos, printed.find("\nCommand:")) << printed;
}

TEST_F(Results, ProductFilesFromAServerThatGoesQuiet) {
  SetReceiveTimeout(300);
  // A transfer that breaks off is a failed download: a part of a database is no database, and
  // nothing of it stays. A server that trickles is given up at the low-speed limit.
  const struct {
    const char* what;
    std::string databasePath;
  } cases[] = {
      {"closed midway", "cut/db.qpd"},
      {"stalled midway", "stall/db.qpd"},
      {"no answer", "silent/db.qpd"},
      {"trickling", "drip/db.qpd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    printed.clear();
    EXPECT_EQ(-1, session->GetResultsFromConfigurator(Publish("<result>" + Device(c.databasePath) + "</result>").c_str()));
    EXPECT_NE(std::string::npos, printed.find(": Can not download product database '" + Url(c.databasePath) + "'"))
        << printed;
    EXPECT_EQ("", WorkFile("output.qpd"));
    EXPECT_EQ(dictionary, WorkFile("output.ddq"));
  }
}

TEST_F(Results, AWorkingFolderThatCannotBeWritten) {
  const std::string cannotCreate = kTitle + ": Error DownloadFile: Can't create file\n";
  // Product files whose names are taken by folders.
  ASSERT_TRUE(CreateDirectoryA((std::string(session->WorkFolder()) + "\\output.qpd").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((std::string(session->WorkFolder()) + "\\output.ddq").c_str(), nullptr));
  EXPECT_EQ(-1, session->GetResultsFromConfigurator(Publish("<result>" + Device() + "</result>").c_str()));
  EXPECT_EQ(cannotCreate + "\n" + kTitle + ": Can not download product database '" + Url("db.qpd") + "'" +
                cannotCreate + "\n" + kTitle + ": Can not download product database data dictionary '" +
                Url("db.ddq") + "'",
            printed);

  // The working folder itself is gone.
  printed.clear();
  const std::string folder = session->WorkFolder();
  ASSERT_NE(0, RemoveFolderTree(folder.c_str()));
  EXPECT_EQ(-1, session->GetResultsFromConfigurator(Publish("<result>" + Device() + "</result>").c_str()));
  EXPECT_EQ(cannotCreate, printed);
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << "for the session to remove";
}

// The main module loaded from a folder of the test's own, with a "Vornweb" folder beside it.
TEST_F(Results, LocalDataIsReadWithoutAskingTheConfigurator) {
  if (GetModuleHandleA("Vornhale_R19_x64.arx") != nullptr) {
    GTEST_SKIP() << "the build's main module is loaded in this process already";
  }
  const std::string plugin = tempFolder + "/localplugin";
  std::filesystem::create_directories(plugin + "/Vornweb");
  const char* build = getenv("VORN_BUILD_DIR");
  ASSERT_NE(nullptr, build);
  std::filesystem::copy_file(std::string(build) + "/plugin/Vornhale_R19_x64.arx", plugin + "/Vornhale_R19_x64.arx");
  HMODULE module = LoadLibraryA((win32p::ToWindowsPath(plugin) + "\\Vornhale_R19_x64.arx").c_str());
  ASSERT_NE(nullptr, module);
  {
    ZvConn local;
    ASSERT_EQ(0, local.Initialize("VORN_expves"));
    ASSERT_STREQ(local.LocalDataFolder(), local.WorkFolder());
    WriteUnix(plugin + "/Vornweb/output.xml", "<local>" + Device("db.qpdz") + "</local>");
    const std::string elsewhere = Publish("<remote>" + Device() + "</remote>");
    printed.clear();
    const long requests = web->Requests();
    EXPECT_EQ(0, local.GetResultsFromConfigurator(elsewhere.c_str()));
    EXPECT_EQ(kTitle + ": Local data used.\n", printed);
    EXPECT_EQ("local", local.XmlDocument().FirstChildElement()->Value());
    EXPECT_EQ(requests + 2, web->Requests()) << "the product files are fetched anew, the result is not";
    EXPECT_EQ(database, ReadUnix(plugin + "/Vornweb/output.qpd"));

    // Without a result in the folder the address is used, and the result stays there.
    std::filesystem::remove(plugin + "/Vornweb/output.xml");
    printed.clear();
    EXPECT_EQ(0, local.GetResultsFromConfigurator(elsewhere.c_str()));
    EXPECT_EQ("", printed);
    EXPECT_EQ("remote", local.XmlDocument().FirstChildElement()->Value());
    EXPECT_NE(std::string::npos, ReadUnix(plugin + "/Vornweb/output.xml").find("<remote>"));
  }
  EXPECT_TRUE(std::filesystem::exists(plugin + "/Vornweb/output.qpd")) << "the local data folder stays";
  FreeLibrary(module);
  std::filesystem::remove_all(plugin);
}

#endif  // VORN_HAVE_LOOPSERVE

}  // namespace
