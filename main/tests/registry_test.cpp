// The registry classes over the personality's registry: result codes, defaults, cut and
// terminated texts, the user-then-machine fall-back, and the reports of bad calls.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "Lib/ORegistry.h"
#include "UnderWine.h"
#include "Util/Diag.h"

namespace {

// Every test works below a key of its own, under both hives; the fixture removes them all.
const char kBase[] = "Software\\VornRegistryTest";

std::string OwnKey() {
  return std::string(kBase) + "\\" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

void Put(HKEY root, const std::string& path, const char* name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                           nullptr, &key, nullptr));
  EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size));
  RegCloseKey(key);
}

void PutText(HKEY root, const std::string& path, const char* name, const std::string& text) {
  Put(root, path, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

void MakeKey(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                           nullptr, &key, nullptr));
  RegCloseKey(key);
}

bool KeyIsThere(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// The stored text of a value, or "<none>".
std::string Stored(HKEY root, const std::string& path, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return "<none>";
  char text[256] = "";
  DWORD size = sizeof text - 1;
  const LONG rc = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? std::string(text) : "<none>";
}

// The line that an error report makes with the fixture's flags (function and details).
std::string ReportLine(const char* function, const std::string& details) {
  return std::string("Error  -  ") + function + "(...)  -  \"" + details + "\"\n";
}

class RegistryFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = DiagGetSettings();
    DiagSetFlags(0, DIAG_STDOUT | DIAG_FUNCTION, 0, 0);  // error reports go to the standard output only
    path = OwnKey();
  }
  void TearDown() override {
    DiagSetFlags(saved.fatalFlags, saved.errorFlags, saved.warningFlags, saved.traceFlags);
    RegDeleteTreeA(HKEY_CURRENT_USER, kBase);
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kBase);
  }

  // The error reports that a call makes.
  static std::string Reported(const std::function<void()>& call) {
    fflush(stdout);
    ::testing::internal::CaptureStdout();
    call();
    fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
  }

  DiagSettings saved{};
  std::string path;
};

class RegistryTest : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    reg.reset(CreateRegistry());
    ASSERT_NE(nullptr, reg);
  }
  void TearDown() override {
    reg.reset();
    RegistryFixture::TearDown();
  }

  std::unique_ptr<ORegistry> reg;
};

TEST_F(RegistryTest, StartsResetAndOpenResetsFirst) {
  EXPECT_EQ(HKEY_CURRENT_USER, reg->GetRootKey());
  EXPECT_EQ("", reg->GetKeyPath());
  EXPECT_EQ(static_cast<REGSAM>(KEY_QUERY_VALUE), reg->GetAccess());

  ASSERT_EQ(0, reg->SetKeyPath(path.c_str(), true));
  EXPECT_EQ(REGISTRY_OPEN_FAILED, reg->Open(HKEY_LOCAL_MACHINE, path.c_str(), KEY_ALL_ACCESS, false));
  EXPECT_EQ(HKEY_LOCAL_MACHINE, reg->GetRootKey());
  EXPECT_EQ(static_cast<REGSAM>(KEY_ALL_ACCESS), reg->GetAccess());
  EXPECT_EQ("", reg->GetKeyPath()) << "the old key path is gone even though the open failed";
  EXPECT_FALSE(KeyIsThere(HKEY_LOCAL_MACHINE, path)) << "an open without create makes nothing";

  EXPECT_EQ(0, reg->Open(HKEY_LOCAL_MACHINE, path.c_str(), KEY_ALL_ACCESS, true));
  EXPECT_TRUE(KeyIsThere(HKEY_LOCAL_MACHINE, path));
  EXPECT_EQ(path, reg->GetKeyPath());

  EXPECT_EQ(0, reg->Reset());
  EXPECT_EQ(HKEY_CURRENT_USER, reg->GetRootKey());
  EXPECT_EQ("", reg->GetKeyPath());
  EXPECT_EQ(static_cast<REGSAM>(KEY_QUERY_VALUE), reg->GetAccess());
}

TEST_F(RegistryTest, SetRootKeyTakesOnlyTheFourRoots) {
  const struct {
    HKEY root;
    int code;
  } cases[] = {
      {HKEY_CLASSES_ROOT, 0},
      {HKEY_USERS, 0},
      {HKEY_LOCAL_MACHINE, 0},
      {HKEY_CURRENT_USER, 0},
      {HKEY_CURRENT_CONFIG, REGISTRY_INVALID_ARGUMENT},
      {HKEY_PERFORMANCE_DATA, REGISTRY_INVALID_ARGUMENT},
      {nullptr, REGISTRY_INVALID_ARGUMENT},
      {reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x1234)), REGISTRY_INVALID_ARGUMENT},
  };
  for (const auto& c : cases) {
    const HKEY before = reg->GetRootKey();
    int code = 0;
    const std::string reports = Reported([&] { code = reg->SetRootKey(c.root); });
    const int handleValue = static_cast<int>(reinterpret_cast<intptr_t>(c.root));
    EXPECT_EQ(c.code, code) << handleValue;
    if (c.code == 0) {
      EXPECT_EQ(c.root, reg->GetRootKey());
      EXPECT_EQ("", reports);
    } else {
      EXPECT_EQ(before, reg->GetRootKey()) << "a refused root keeps the old one";
      EXPECT_EQ(ReportLine("Registry::SetRootKey", "Registry::SetRootKey _RootKey = " + std::to_string(handleValue)),
                reports);
    }
  }
  EXPECT_EQ(ReportLine("Registry::SetRootKey", "Registry::SetRootKey _RootKey = -2147483643"),
            Reported([&] { reg->SetRootKey(HKEY_CURRENT_CONFIG); }))
      << "the handle shows as a signed int";
}

TEST_F(RegistryTest, SetKeyPathCodesAndReports) {
  MakeKey(HKEY_CURRENT_USER, path);
  ASSERT_EQ(0, reg->SetKeyPath(path.c_str(), false));
  const std::string twice = path + "\\\\Twice";
  const struct {
    const char* path;
    bool create;
    int code;
    std::string reports;
    std::string keyPathAfter;
  } cases[] = {
      {nullptr, false, REGISTRY_INVALID_ARGUMENT,
       ReportLine("Registry::SetKeyPath", "Registry::SetKeyPath _KeyPath == NULL"), path},
      {"", true, REGISTRY_INVALID_ARGUMENT, ReportLine("Registry::SetKeyPath", "Registry::SetKeyPath _KeyPath == NULL"),
       path},
      {"Software\\VornRegistryTest\\Missing", false, REGISTRY_OPEN_FAILED, "", path},
      {twice.c_str(), true, REGISTRY_REFUSED,
       ReportLine("Registry::SetKeyPath", "Registry::SetKeyPath can't create key \"" + twice + "\""), path},
      {"Software\\VornRegistryTest\\Made\\Deep", true, 0, "", "Software\\VornRegistryTest\\Made\\Deep"},
      {path.c_str(), false, 0, "", path},
  };
  for (const auto& c : cases) {
    // Windows documents that a key path may not begin with a backslash, not what it does with an
    // empty part inside; Wine makes the key. Ours refuses it.
    if (UnderWine() && c.path == twice.c_str()) continue;
    int code = 0;
    const std::string reports = Reported([&] { code = reg->SetKeyPath(c.path, c.create); });
    const char* shown = c.path != nullptr ? c.path : "(null)";
    EXPECT_EQ(c.code, code) << shown;
    EXPECT_EQ(c.reports, reports) << shown;
    EXPECT_EQ(c.keyPathAfter, reg->GetKeyPath()) << shown;
  }
  EXPECT_TRUE(KeyIsThere(HKEY_CURRENT_USER, "Software\\VornRegistryTest\\Made\\Deep"));
  EXPECT_FALSE(KeyIsThere(HKEY_CURRENT_USER, "Software\\VornRegistryTest\\Missing"));
}

TEST_F(RegistryTest, CreateKeyTakesThePathOrTheCurrentOne) {
  EXPECT_EQ(ReportLine("Registry::CreateKey", "Registry::CreateKey path == NULL"),
            Reported([&] { EXPECT_EQ(REGISTRY_INVALID_ARGUMENT, reg->CreateKey()); }));
  EXPECT_FALSE(reg->KeyPathExists());

  EXPECT_EQ(0, reg->CreateKey(path.c_str()));
  EXPECT_EQ(path, reg->GetKeyPath()) << "a created path becomes the current key";
  EXPECT_TRUE(reg->KeyPathExists());
  EXPECT_EQ(0, reg->CreateKey()) << "the current key again: opened";

  const std::string bad = path + "\\\\Bad";
  // An empty part of the path: refused here, made by Wine (see SetKeyPathCodesAndReports).
  if (!UnderWine()) {
    EXPECT_EQ(ReportLine("Registry::CreateKey", "Registry::CreateKey can't create key \"" + bad + "\""),
              Reported([&] { EXPECT_EQ(REGISTRY_REFUSED, reg->CreateKey(bad.c_str())); }));
  }
  EXPECT_EQ(path, reg->GetKeyPath());
  EXPECT_FALSE(reg->KeyExists(""));
  EXPECT_TRUE(reg->KeyExists(path.c_str()));
}

TEST_F(RegistryTest, DeleteKeyOfTheCurrentKeyThenAgain) {
  const std::string child = path + "\\Child";
  MakeKey(HKEY_CURRENT_USER, child);
  ASSERT_EQ(0, reg->SetKeyPath(path.c_str(), false));

  EXPECT_EQ(ReportLine("Registry::DeleteKey", "Registry::DeleteKey can't delete key \"" + path + "\""),
            Reported([&] { EXPECT_EQ(REGISTRY_REFUSED, reg->DeleteKey()); }))
      << "a key with subkeys stays";
  EXPECT_EQ(path, reg->GetKeyPath());

  EXPECT_EQ("", Reported([&] { EXPECT_EQ(REGISTRY_NO_KEY, reg->DeleteKey((path + "\\Missing").c_str())); }));
  EXPECT_EQ(0, reg->DeleteKey(child.c_str()));
  EXPECT_EQ(path, reg->GetKeyPath()) << "deleting another key leaves the current one";
  EXPECT_FALSE(KeyIsThere(HKEY_CURRENT_USER, child));

  EXPECT_EQ(0, reg->DeleteKey());
  EXPECT_EQ("", reg->GetKeyPath());
  EXPECT_FALSE(KeyIsThere(HKEY_CURRENT_USER, path));
  EXPECT_EQ(ReportLine("Registry::DeleteKey", "Registry::DeleteKey path == NULL"),
            Reported([&] { EXPECT_EQ(REGISTRY_INVALID_ARGUMENT, reg->DeleteKey()); }));
}

TEST_F(RegistryTest, ValuesRoundTripWithTheirTypesAndSizes) {
  ASSERT_EQ(0, reg->Open(HKEY_CURRENT_USER, path.c_str(), KEY_ALL_ACCESS, true));
  const unsigned char bytes[8] = {1, 2, 3, 0, 0, 250, 251, 252};
  ASSERT_EQ(0, reg->SetDWordValue("Number", 0xDEADBEEFu));
  ASSERT_EQ(0, reg->SetStringValue("Text", "Gr\xFC\xDF"));
  ASSERT_EQ(0, reg->SetStringValue("None", static_cast<const char*>(nullptr)));
  ASSERT_EQ(0, reg->SetStringValue("Object", std::string("object")));
  ASSERT_EQ(0, reg->SetBinaryValue("Bytes", bytes, sizeof bytes));
  const struct {
    const char* name;
    int type;
    int size;
  } cases[] = {
      {"Number", REG_DWORD, 4}, {"Text", REG_SZ, 5}, {"None", REG_SZ, 1}, {"Object", REG_SZ, 7}, {"Bytes", REG_BINARY, 8},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(reg->ValueExists(c.name)) << c.name;
    EXPECT_EQ(c.type, reg->GetValueType(c.name)) << c.name;
    EXPECT_EQ(c.size, reg->GetValueSize(c.name)) << c.name;
  }
  DWORD number = 0;
  EXPECT_EQ(0, reg->GetDWordValue("Number", number, 7));
  EXPECT_EQ(0xDEADBEEFu, number);
  std::string text = "old";
  EXPECT_EQ(0, reg->GetStringValue("None", text, "dflt"));
  EXPECT_EQ("", text) << "a missing text is stored as an empty one";
  unsigned char back[8] = {};
  EXPECT_EQ(0, reg->GetBinaryValue("Bytes", back, sizeof back, nullptr));
  EXPECT_EQ(0, memcmp(bytes, back, sizeof bytes));

  EXPECT_EQ(0, reg->DeleteValue("Number"));
  EXPECT_FALSE(reg->ValueExists("Number"));
  EXPECT_EQ(REGISTRY_NO_VALUE, reg->DeleteValue("Number"));
}

// A read of value "v" and what it handed back, as text.
struct ReadResult {
  int code;
  std::string out;
};

TEST_F(RegistryTest, MissingKeyAndMissingValueGiveTheirCodesAndDefaults) {
  const unsigned char fallback[4] = {9, 8, 7, 6};
  const struct {
    const char* read;
    std::function<ReadResult(ORegistry&)> call;
    std::string out;  // what the read hands back in every case here
    int noKey;
    int noValue;
  } reads[] = {
      {"GetDWordValue",
       [](ORegistry& r) {
         DWORD v = 1;
         const int rc = r.GetDWordValue("v", v, 77);
         return ReadResult{rc, std::to_string(v)};
       },
       "77", REGISTRY_NO_KEY, REGISTRY_NO_VALUE},
      {"GetStringValue into a string",
       [](ORegistry& r) {
         std::string v = "old";
         const int rc = r.GetStringValue("v", v, "dflt");
         return ReadResult{rc, v};
       },
       "dflt", REGISTRY_NO_KEY, REGISTRY_NO_VALUE},
      {"GetStringValue into a string without a default",
       [](ORegistry& r) {
         std::string v = "old";
         const int rc = r.GetStringValue("v", v, nullptr);
         return ReadResult{rc, v};
       },
       "old", REGISTRY_NO_KEY, REGISTRY_NO_VALUE},
      {"GetStringValue into a buffer",
       [](ORegistry& r) {
         char v[8] = "old";
         const int rc = r.GetStringValue("v", v, sizeof v, "dflt");
         return ReadResult{rc, v};
       },
       "dflt", REGISTRY_NO_KEY, REGISTRY_NO_VALUE},
      {"GetBinaryValue",
       [&](ORegistry& r) {
         unsigned char v[4] = {};
         const int rc = r.GetBinaryValue("v", v, sizeof v, fallback);
         return ReadResult{rc, std::string(reinterpret_cast<char*>(v), sizeof v)};
       },
       "\x09\x08\x07\x06", REGISTRY_NO_KEY, REGISTRY_NO_KEY},
      {"GetValueSize", [](ORegistry& r) { return ReadResult{r.GetValueSize("v"), ""}; }, "", REGISTRY_NO_KEY,
       REGISTRY_NO_VALUE},
      {"GetValueType", [](ORegistry& r) { return ReadResult{r.GetValueType("v"), ""}; }, "", REGISTRY_NO_KEY,
       REGISTRY_NO_VALUE},
      {"DeleteValue", [](ORegistry& r) { return ReadResult{r.DeleteValue("v"), ""}; }, "", REGISTRY_NO_KEY,
       REGISTRY_NO_VALUE},
      {"ValueExists", [](ORegistry& r) { return ReadResult{r.ValueExists("v") ? 1 : 0, ""}; }, "", 0, 0},
  };
  const std::string gone = path + "\\Gone";
  const struct {
    const char* state;
    std::function<void()> prepare;
    bool keyMissing;
  } states[] = {
      {"no key path", [&] { reg->Reset(); }, true},
      {"key deleted behind the object's back",
       [&] {
         ASSERT_EQ(0, reg->Open(HKEY_CURRENT_USER, gone.c_str(), KEY_ALL_ACCESS, true));
         ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyA(HKEY_CURRENT_USER, gone.c_str()));
       },
       true},
      {"key without the value",
       [&] { ASSERT_EQ(0, reg->Open(HKEY_CURRENT_USER, path.c_str(), KEY_ALL_ACCESS, true)); }, false},
  };
  for (const auto& s : states) {
    s.prepare();
    for (const auto& r : reads) {
      std::string reports;
      ReadResult result{};
      reports = Reported([&] { result = r.call(*reg); });
      EXPECT_EQ(s.keyMissing ? r.noKey : r.noValue, result.code) << r.read << ", " << s.state;
      EXPECT_EQ(r.out, result.out) << r.read << ", " << s.state;
      EXPECT_EQ("", reports) << "missing keys and values are not reported: " << r.read;
    }
  }
}

TEST_F(RegistryTest, WritesNeedAnExistingKeyAndTheRightToWrite) {
  PutText(HKEY_LOCAL_MACHINE, path, "v", "machine");
  const unsigned char bytes[2] = {1, 2};
  const struct {
    const char* write;
    std::function<int(ORegistry&)> call;
  } writes[] = {
      {"SetDWordValue", [](ORegistry& r) { return r.SetDWordValue("v", 5); }},
      {"SetStringValue of text", [](ORegistry& r) { return r.SetStringValue("v", "x"); }},
      {"SetStringValue of a string", [](ORegistry& r) { return r.SetStringValue("v", std::string("x")); }},
      {"SetBinaryValue", [&](ORegistry& r) { return r.SetBinaryValue("v", bytes, sizeof bytes); }},
      {"DeleteValue", [](ORegistry& r) { return r.DeleteValue("v"); }},
  };
  for (const auto& w : writes) {
    reg->Reset();
    EXPECT_EQ(REGISTRY_NO_KEY, w.call(*reg)) << w.write << " without a key path";
    ASSERT_EQ(0, reg->Open(HKEY_LOCAL_MACHINE, path.c_str(), KEY_QUERY_VALUE, false));
    EXPECT_EQ(REGISTRY_REFUSED, w.call(*reg)) << w.write << " with read access only";
    EXPECT_EQ("machine", Stored(HKEY_LOCAL_MACHINE, path, "v")) << w.write;
  }
  std::string text;
  EXPECT_EQ(0, reg->GetStringValue("v", text, nullptr));
  EXPECT_EQ("machine", text) << "reads work with read access";
}

TEST_F(RegistryTest, BinaryReadsNeedTheStoredSize) {
  const unsigned char stored[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const unsigned char fallback[16] = {0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7,
                                      0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF};
  Put(HKEY_CURRENT_USER, path, "Bytes", REG_BINARY, stored, sizeof stored);
  ASSERT_EQ(0, reg->SetKeyPath(path.c_str(), false));
  const struct {
    int size;
    bool withDefault;
    int code;
    const unsigned char* expected;  // the first `size` bytes; null: untouched (all 0xEE)
  } cases[] = {
      {8, true, 0, stored},
      {4, true, REGISTRY_NO_KEY, fallback},
      {16, true, REGISTRY_NO_KEY, fallback},
      {4, false, REGISTRY_NO_KEY, nullptr},
  };
  for (const auto& c : cases) {
    unsigned char buffer[20];
    memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(c.code, reg->GetBinaryValue("Bytes", buffer, c.size, c.withDefault ? fallback : nullptr)) << c.size;
    for (int i = 0; i < c.size; ++i) EXPECT_EQ(c.expected ? c.expected[i] : 0xEE, buffer[i]) << c.size << " at " << i;
    for (int i = c.size; i < 20; ++i) EXPECT_EQ(0xEE, buffer[i]) << "written past the size " << c.size;
  }
}

TEST_F(RegistryTest, BinaryCallsWithoutNameDataOrSizeAreReported) {
  ASSERT_EQ(0, reg->Open(HKEY_CURRENT_USER, path.c_str(), KEY_ALL_ACCESS, true));
  unsigned char buffer[4] = {};
  const struct {
    const char* name;
    void* buffer;
    int size;
    const char* shownName;
  } cases[] = {
      {nullptr, buffer, 4, "NULL"}, {"", buffer, 4, ""}, {"b", nullptr, 4, "b"}, {"b", buffer, 0, "b"}, {"b", buffer, -1, "b"},
  };
  for (const auto& c : cases) {
    int code = 0;
    std::string reports = Reported([&] { code = reg->GetBinaryValue(c.name, c.buffer, c.size, nullptr); });
    EXPECT_EQ(REGISTRY_INVALID_ARGUMENT, code) << c.shownName << " " << c.size;
    EXPECT_EQ(ReportLine("Registry::GetBinaryValue",
                         FormatString("Registry::GetBinaryValue ValueName=\"%s\", Value=\"%p\", ValueSize=%d, "
                                      "DefaultValue=\"%p\"",
                                      c.shownName, c.buffer, c.size, static_cast<void*>(nullptr))),
              reports);
    if (c.name != nullptr && *c.name == '\0') continue;  // an empty name names the key's default value
    reports = Reported([&] { code = reg->SetBinaryValue(c.name, c.buffer, c.size); });
    EXPECT_EQ(REGISTRY_INVALID_ARGUMENT, code) << c.shownName << " " << c.size;
    EXPECT_NE(std::string::npos, reports.find("Registry::SetBinaryValue(...)")) << reports;
  }
  EXPECT_FALSE(reg->ValueExists("b"));
}

TEST_F(RegistryTest, StringBufferIsCutAndAlwaysTerminated) {
  ASSERT_EQ(0, reg->Open(HKEY_CURRENT_USER, path.c_str(), KEY_ALL_ACCESS, true));
  ASSERT_EQ(0, reg->SetStringValue("Ten", "0123456789"));
  Put(HKEY_CURRENT_USER, path, "Bare", REG_SZ, "abcde", 5);  // no terminator
  const struct {
    const char* name;
    int size;
    const char* defaultValue;
    int code;
    const char* text;
  } cases[] = {
      {"Ten", 11, "dflt", 0, "0123456789"},
      {"Ten", 5, "dflt", REGISTRY_NO_VALUE, "dflt"},
      {"Ten", 10, "dflt", REGISTRY_NO_VALUE, "dflt"},
      {"Ten", 5, "a long default", REGISTRY_NO_VALUE, "a lo"},
      {"Ten", 5, nullptr, REGISTRY_NO_VALUE, ""},
      {"Missing", 3, "dflt", REGISTRY_NO_VALUE, "df"},
      {"Bare", 6, nullptr, 0, "abcde"},
      {"Bare", 5, nullptr, 0, "abcd"},
      {"Bare", 1, "dflt", REGISTRY_NO_VALUE, ""},
  };
  for (const auto& c : cases) {
    // Wine stores "abcde" with a terminator when the byte after the 5 given is one, so the value
    // is 6 bytes; Windows stores the bytes as given.
    if (UnderWine() && std::string(c.name) == "Bare" && c.size == 5) continue;
    char buffer[24];
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(c.code, reg->GetStringValue(c.name, buffer, c.size, c.defaultValue)) << c.name << " " << c.size;
    ASSERT_NE(nullptr, memchr(buffer, '\0', c.size)) << "not terminated within the size: " << c.name << " " << c.size;
    EXPECT_STREQ(c.text, buffer) << c.name << " " << c.size;
    for (int i = c.size; i < 24; ++i) EXPECT_EQ('x', buffer[i]) << "written past the size " << c.size;
  }
}

TEST_F(RegistryTest, StringBufferCallsWithoutNameBufferOrSizeAreReported) {
  ASSERT_EQ(0, reg->Open(HKEY_CURRENT_USER, path.c_str(), KEY_ALL_ACCESS, true));
  char buffer[4] = "abc";
  char unterminated[3] = {'x', 'y', 'z'};
  const struct {
    const char* name;
    char* buffer;
    int size;
    const char* defaultValue;
    const char* details;
  } cases[] = {
      {nullptr, buffer, 4, "d", "ValueName=\"NULL\", Value=\"abc\", ValueSize=4, DefaultValue=\"d\""},
      {"", buffer, 4, nullptr, "ValueName=\"\", Value=\"abc\", ValueSize=4, DefaultValue=\"NULL\""},
      {"", unterminated, 3, nullptr, "ValueName=\"\", Value=\"xyz\", ValueSize=3, DefaultValue=\"NULL\""},
      {"s", nullptr, 4, "d", "ValueName=\"s\", Value=\"NULL\", ValueSize=4, DefaultValue=\"d\""},
      {"s", buffer, 0, "d", "ValueName=\"s\", Value=\"\", ValueSize=0, DefaultValue=\"d\""},
      {"s", buffer, -5, "d", "ValueName=\"s\", Value=\"\", ValueSize=-5, DefaultValue=\"d\""},
  };
  for (const auto& c : cases) {
    int code = 0;
    const std::string reports = Reported([&] { code = reg->GetStringValue(c.name, c.buffer, c.size, c.defaultValue); });
    EXPECT_EQ(REGISTRY_INVALID_ARGUMENT, code) << c.details;
    EXPECT_EQ(ReportLine("Registry::GetStringValue", std::string("Registry::GetStringValue ") + c.details), reports);
  }
  EXPECT_STREQ("abc", buffer) << "a refused call leaves the buffer";
}

TEST_F(RegistryTest, TextsReadBackUnchangedWithEitherForm) {
  ASSERT_EQ(0, reg->Open(HKEY_CURRENT_USER, path.c_str(), KEY_ALL_ACCESS, true));
  const struct {
    const char* how;
    std::function<void(const std::string&)> store;
    std::string text;
  } cases[] = {
      {"SetStringValue of text", [&](const std::string& t) { ASSERT_EQ(0, reg->SetStringValue("s", t.c_str())); },
       "Gr\xFC\xDF Gott"},
      {"SetStringValue of a string", [&](const std::string& t) { ASSERT_EQ(0, reg->SetStringValue("s", t)); },
       "http://host:1/path?a=1"},
      {"stored without a terminator",
       [&](const std::string& t) { Put(HKEY_CURRENT_USER, path, "s", REG_SZ, t.data(), static_cast<DWORD>(t.size())); },
       "unterminated"},
      {"stored empty without a terminator",
       [&](const std::string& t) { Put(HKEY_CURRENT_USER, path, "s", REG_SZ, "", 0); }, ""},
      {"stored empty", [&](const std::string& t) { PutText(HKEY_CURRENT_USER, path, "s", t); }, ""},
      {"stored with two terminators",
       [&](const std::string& t) { Put(HKEY_CURRENT_USER, path, "s", REG_SZ, (t + '\0').c_str(), t.size() + 2); },
       "two"},
  };
  for (const auto& c : cases) {
    c.store(c.text);
    std::string asString = "old";
    EXPECT_EQ(0, reg->GetStringValue("s", asString, "dflt")) << c.how;
    EXPECT_EQ(c.text, asString) << c.how;
    char buffer[64];
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(0, reg->GetStringValue("s", buffer, sizeof buffer, "dflt")) << c.how;
    EXPECT_EQ(c.text, std::string(buffer)) << c.how;
  }
}

// The handles of the personality count upwards: between two probes every handle made must have
// been closed again.
TEST_F(RegistryTest, NoHandleStaysOpen) {
  MakeKey(HKEY_CURRENT_USER, path);
  const auto probe = [&] {
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &key));
    RegCloseKey(key);
    return reinterpret_cast<uintptr_t>(key);
  };
  const uintptr_t first = probe();
  {
    ORegistry& r = *reg;
    const std::string sub = path + "\\Sub";
    char buffer[4];
    std::string text;
    DWORD number = 0;
    unsigned char bytes[4] = {};
    Reported([&] {
      r.Open(HKEY_CURRENT_USER, path.c_str(), KEY_ALL_ACCESS, true);
      r.SetStringValue("s", "0123456789");
      r.GetStringValue("s", buffer, sizeof buffer, "d");  // too short
      r.GetStringValue("s", text, nullptr);
      r.GetValueSize("s");
      r.GetValueType("s");
      r.SetDWordValue("n", 1);
      r.GetDWordValue("s", number, 0);  // too long for a number
      r.SetBinaryValue("b", bytes, 4);
      r.GetBinaryValue("b", bytes, 4, nullptr);
      r.GetBinaryValue("b", bytes, 2, nullptr);
      r.DeleteValue("s");
      r.DeleteValue("s");
      r.CreateKey(sub.c_str());
      r.SetKeyPath(path.c_str(), false);
      r.DeleteKey();  // refused: it has a subkey
      r.DeleteKey(sub.c_str());
      r.KeyExists((path + "\\Missing").c_str());
      r.Open(HKEY_LOCAL_MACHINE, path.c_str(), KEY_QUERY_VALUE, true);
      r.SetStringValue("s", "refused");
      r.DeleteKey();
    });
  }
  const uintptr_t last = probe();
  ASSERT_LT(last - first, 100000u);
  for (uintptr_t h = first + 1; h < last; ++h)
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(reinterpret_cast<HKEY>(h))) << "handle " << h << " was left open";
}

class RegistryAppTest : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    app.reset(CreateRegistryApp());
    ASSERT_NE(nullptr, app);
  }
  void TearDown() override {
    app.reset();
    RegistryFixture::TearDown();
  }

  std::unique_ptr<ORegistryApp> app;
};

TEST_F(RegistryAppTest, OpenCreatesTheUserKeyOnly) {
  std::string text = "old";
  EXPECT_EQ(REGISTRY_NO_KEY, app->GetStringValue("v", text, "dflt")) << "before Open";
  EXPECT_EQ("dflt", text);

  EXPECT_EQ(0, app->Open(path.c_str()));
  EXPECT_TRUE(KeyIsThere(HKEY_CURRENT_USER, path));
  EXPECT_FALSE(KeyIsThere(HKEY_LOCAL_MACHINE, path));
  EXPECT_EQ(1, app->UserKeyExists(nullptr));
  EXPECT_TRUE(app->KeyPathExists());
  EXPECT_EQ("", app->GetKeyPath()) << "the key path is the machine's, which has none";

  text = "old";
  EXPECT_EQ(REGISTRY_NO_KEY, app->GetStringValue("v", text, "dflt"))
      << "the user's key answers -4006, then the machine without a key path -4005";
  EXPECT_EQ("dflt", text);

  MakeKey(HKEY_LOCAL_MACHINE, path);
  EXPECT_EQ(0, app->Open(path.c_str()));
  EXPECT_EQ(path, app->GetKeyPath());
  EXPECT_EQ(REGISTRY_NO_VALUE, app->GetStringValue("v", text, "dflt")) << "both keys, neither value";
}

TEST_F(RegistryAppTest, ReadsTheUserValueElseTheMachineValue) {
  const char* const none = nullptr;
  const struct {
    const char* user;
    const char* machine;
    bool machineKey;
    int code;
    const char* text;
  } cases[] = {
      {none, none, false, REGISTRY_NO_KEY, "dflt"},
      {none, none, true, REGISTRY_NO_VALUE, "dflt"},
      {none, "machine", true, 0, "machine"},
      {"user", none, false, 0, "user"},
      {"user", "machine", true, 0, "user"},
      {"", "machine", true, 0, ""},
  };
  int index = 0;
  for (const auto& c : cases) {
    const std::string key = path + "\\" + std::to_string(index++);
    if (c.user != nullptr) PutText(HKEY_CURRENT_USER, key, "v", c.user);
    if (c.machine != nullptr) PutText(HKEY_LOCAL_MACHINE, key, "v", c.machine);
    if (c.machineKey) MakeKey(HKEY_LOCAL_MACHINE, key);
    ASSERT_EQ(0, app->Open(key.c_str()));
    const std::string shown = std::string(c.user ? c.user : "-") + "/" + (c.machine ? c.machine : "-");

    std::string text = "old";
    EXPECT_EQ(c.code, app->GetStringValue("v", text, "dflt")) << shown;
    EXPECT_EQ(c.text, text) << shown;
    char buffer[16] = "old";
    EXPECT_EQ(c.code, app->GetStringValue("v", buffer, sizeof buffer, "dflt")) << shown;
    EXPECT_STREQ(c.text, buffer) << shown;
    EXPECT_EQ(c.code == 0 ? static_cast<int>(strlen(c.text)) + 1 : c.code, app->GetValueSize("v")) << shown;
    EXPECT_EQ(c.code == 0 ? REG_SZ : c.code, app->GetValueType("v")) << shown;
    EXPECT_EQ(c.code == 0, app->ValueExists("v")) << shown;
  }
}

TEST_F(RegistryAppTest, NumbersAndBytesFallBackToo) {
  const DWORD seven = 7;
  const unsigned char userBytes[4] = {1, 1, 1, 1};
  const unsigned char machineBytes[8] = {2, 2, 2, 2, 2, 2, 2, 2};
  Put(HKEY_LOCAL_MACHINE, path, "n", REG_DWORD, &seven, sizeof seven);
  Put(HKEY_CURRENT_USER, path, "b", REG_BINARY, userBytes, sizeof userBytes);
  Put(HKEY_LOCAL_MACHINE, path, "b", REG_BINARY, machineBytes, sizeof machineBytes);
  ASSERT_EQ(0, app->Open(path.c_str()));

  DWORD number = 0;
  EXPECT_EQ(0, app->GetDWordValue("n", number, 99));
  EXPECT_EQ(7u, number);
  unsigned char bytes[8] = {};
  EXPECT_EQ(0, app->GetBinaryValue("b", bytes, sizeof bytes, nullptr)) << "the user's value has another size";
  EXPECT_EQ(0, memcmp(machineBytes, bytes, sizeof bytes));
  EXPECT_EQ(0, app->GetBinaryValue("b", bytes, 4, nullptr));
  EXPECT_EQ(0, memcmp(userBytes, bytes, 4));
}

TEST_F(RegistryAppTest, WritesAndDeletionsReachTheUserKeyOnly) {
  PutText(HKEY_LOCAL_MACHINE, path, "v", "machine");
  MakeKey(HKEY_LOCAL_MACHINE, path + "\\Sub");
  ASSERT_EQ(0, app->Open(path.c_str()));
  const unsigned char bytes[2] = {5, 6};
  EXPECT_EQ(0, app->SetStringValue("v", "user"));
  EXPECT_EQ(0, app->SetStringValue("w", std::string("w")));
  EXPECT_EQ(0, app->SetDWordValue("n", 3));
  EXPECT_EQ(0, app->SetBinaryValue("b", bytes, sizeof bytes));
  EXPECT_EQ("user", Stored(HKEY_CURRENT_USER, path, "v"));
  EXPECT_EQ("machine", Stored(HKEY_LOCAL_MACHINE, path, "v"));
  EXPECT_EQ("<none>", Stored(HKEY_LOCAL_MACHINE, path, "w"));

  std::string text;
  EXPECT_EQ(0, app->DeleteValue("v"));
  EXPECT_EQ(0, app->GetStringValue("v", text, nullptr));
  EXPECT_EQ("machine", text) << "with the user's value gone the machine's shows";
  EXPECT_EQ(REGISTRY_NO_VALUE, app->DeleteValue("v")) << "the machine's value is never deleted";

  EXPECT_EQ(REGISTRY_NO_KEY, app->DeleteKey((path + "\\Sub").c_str())) << "only under the machine";
  EXPECT_TRUE(app->KeyExists((path + "\\Sub").c_str()));
  EXPECT_EQ(0, app->UserKeyExists((path + "\\Sub").c_str()));

  EXPECT_EQ(0, app->DeleteKey(nullptr)) << "a key that holds values can go";
  EXPECT_FALSE(KeyIsThere(HKEY_CURRENT_USER, path));
  EXPECT_TRUE(KeyIsThere(HKEY_LOCAL_MACHINE, path));
  EXPECT_EQ(0, app->UserKeyExists(path.c_str()));
  EXPECT_TRUE(app->KeyPathExists()) << "the machine still has the key";
}

TEST_F(RegistryAppTest, SetKeyPathCreatesOnlyWhenAsked) {
  EXPECT_EQ(REGISTRY_OPEN_FAILED, app->SetKeyPath(path.c_str(), false));
  EXPECT_FALSE(KeyIsThere(HKEY_CURRENT_USER, path));
  EXPECT_EQ(0, app->SetKeyPath(path.c_str(), true));
  EXPECT_TRUE(KeyIsThere(HKEY_CURRENT_USER, path));
  EXPECT_FALSE(KeyIsThere(HKEY_LOCAL_MACHINE, path));
  EXPECT_EQ(0, app->Reset());
  EXPECT_FALSE(app->KeyPathExists());
}

}  // namespace
