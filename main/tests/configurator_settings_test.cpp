// The configurator's addresses: defaults, the per-user key before the machine's, and the
// command-line lines for addresses found in neither.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include <windows.h>

#include "CadRuntimeTest.h"
#include "configurator/ConfiguratorSettings.h"

namespace {

// Checks where the two configurator addresses come from. Each case writes registry values under
// the user's or the machine's key, builds a ConfiguratorSettings, which loads at construction, and
// compares the addresses and the printed lines. The two addresses are resolved separately, so one
// can come from the user, the other from the machine or a default. The fixture clears both keys
// around every test, because loading itself creates the user's key and a leftover value would
// change the next result.
const char kKey[] = "Software\\Vornhale\\Vornweb\\General\\Settings";
const char kMissingUrl[] =
    "Vornhale Zentivo plugin: Registry settings is missing: Software\\Vornhale\\Vornweb\\General\\Settings\\"
    "ConfiguratorUrl";
const char kMissingResponseUrl[] =
    "Vornhale Zentivo plugin: Registry settings is missing: Software\\Vornhale\\Vornweb\\General\\Settings\\"
    "ConfiguratorResponseUrl";

// Opens the key or creates it when missing, so several values can be put one after another. The
// stored length includes the terminating zero; an empty text is thus a value of one byte and not
// an absent one.
void PutText(HKEY root, const char* name, const char* text) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS,
            RegCreateKeyExA(root, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr));
  EXPECT_EQ(ERROR_SUCCESS,
            RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(strlen(text) + 1)));
  RegCloseKey(key);
}

// How many values the key holds, or -1 when it does not exist.
int ValueCount(HKEY root) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, kKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return -1;
  DWORD values = 0;
  const LONG rc = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                                   nullptr, nullptr, nullptr);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? static_cast<int>(values) : -1;
}

class ConfiguratorSettingsTest : public CadRuntimeTest {
 protected:
  void SetUp() override {
    CadRuntimeTest::SetUp();
    Clear();
  }
  void TearDown() override {
    Clear();
    CadRuntimeTest::TearDown();
  }
  // Results are ignored because a missing key is the usual case. The whole subtree goes, including
  // the parent keys created on the way to the settings key.
  static void Clear() {
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Vornhale");
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Vornhale");
  }
};

TEST_F(ConfiguratorSettingsTest, TakesEachAddressFromTheUserThenTheMachineThenTheDefault) {
  const char* const none = nullptr;
  // A null pointer means that the value is not written, while "" writes an empty one. An empty
  // value under the user counts as found: the machine's address is not consulted, no default is
  // used and nothing is printed. A line is printed only for an address found in neither key, the
  // page address before the response address.
  const struct {
    const char* what;
    const char* userUrl;
    const char* userResponse;
    const char* machineUrl;
    const char* machineResponse;
    std::string url;
    std::string response;
    std::string printed;
  } cases[] = {
      {"nowhere", none, none, none, none, kDefaultConfiguratorUrl, kDefaultConfiguratorResponseUrl,
       std::string(kMissingUrl) + kMissingResponseUrl},
      {"machine only", none, none, "http://m/page", "http://m/files/", "http://m/page", "http://m/files/", ""},
      {"both", "http://u/page", "http://u/files/", "http://m/page", "http://m/files/", "http://u/page",
       "http://u/files/", ""},
      {"empty under the user", "", "", "http://m/page", "http://m/files/", "", "", ""},
      {"one under each", none, "http://u/files/", "http://m/page", none, "http://m/page", "http://u/files/", ""},
      {"response address only", none, "http://u/files/", none, none, kDefaultConfiguratorUrl, "http://u/files/",
       kMissingUrl},
      {"page address only", none, none, "http://m/page", none, "http://m/page", kDefaultConfiguratorResponseUrl,
       kMissingResponseUrl},
  };
  for (const auto& c : cases) {
    // Needed for each row, since the values of the previous row would otherwise still be found.
    Clear();
    if (c.userUrl != nullptr) PutText(HKEY_CURRENT_USER, "ConfiguratorUrl", c.userUrl);
    if (c.userResponse != nullptr) PutText(HKEY_CURRENT_USER, "ConfiguratorResponseUrl", c.userResponse);
    if (c.machineUrl != nullptr) PutText(HKEY_LOCAL_MACHINE, "ConfiguratorUrl", c.machineUrl);
    if (c.machineResponse != nullptr) PutText(HKEY_LOCAL_MACHINE, "ConfiguratorResponseUrl", c.machineResponse);
    printed.clear();
    const ConfiguratorSettings settings(nullptr);
    EXPECT_EQ(c.url, settings.configuratorUrl) << c.what;
    EXPECT_EQ(c.response, settings.configuratorResponseUrl) << c.what;
    EXPECT_EQ(c.printed, printed) << c.what;
  }
}

TEST_F(ConfiguratorSettingsTest, FirstRunLeavesAnEmptyUserKeyAndTouchesNoMachineKey) {
  ASSERT_EQ(-1, ValueCount(HKEY_CURRENT_USER));
  // The address of a plain int serves as the session pointer: the test only compares it with the
  // one kept in the settings, so no real session is needed.
  int marker = 0;
  ZvConn* session = reinterpret_cast<ZvConn*>(&marker);
  const ConfiguratorSettings settings(session);
  EXPECT_EQ(session, settings.session);
  // The defaults are spelled out here instead of using the constants, so a change to either
  // constant is noticed.
  EXPECT_EQ("http://localhost:8460/vh/Dialogs/FamilySelection.aspx", settings.configuratorUrl);
  EXPECT_EQ("http://localhost:8460/vh/TempFiles/", settings.configuratorResponseUrl);
  // Loading opens the user's key by creating it, but does not store the defaults there; a machine
  // value added later is therefore still found.
  EXPECT_EQ(0, ValueCount(HKEY_CURRENT_USER)) << "the per-user key exists and holds no values";
  EXPECT_EQ(-1, ValueCount(HKEY_LOCAL_MACHINE));
}

TEST_F(ConfiguratorSettingsTest, AValueOfAnotherTypeIsReadAsItsBytes) {
  // The stored type is not examined: a number's bytes read as text, up to the first zero byte.
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                           KEY_ALL_ACCESS, nullptr, &key, nullptr));
  // Stored low byte first, this is 41 41 41 00, which reads as "AAA" followed by the zero that
  // ends the text.
  const DWORD number = 0x00414141;
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "ConfiguratorUrl", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                                          sizeof number));
  // Nine bytes are exactly the characters of the text without its zero, so the loader has to end
  // the string from the stored length.
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "ConfiguratorResponseUrl", 0, REG_BINARY,
                                          reinterpret_cast<const BYTE*>("http://b/"), 9));
  RegCloseKey(key);
  printed.clear();
  const ConfiguratorSettings settings(nullptr);
  EXPECT_EQ("AAA", settings.configuratorUrl);
  EXPECT_EQ("http://b/", settings.configuratorResponseUrl) << "a value without terminator ends where it ends";
  EXPECT_EQ("", printed);
}

TEST_F(ConfiguratorSettingsTest, EveryLoadReadsTheRegistryAgain) {
  // Built while both keys are empty, so it starts with the defaults; the values written afterwards
  // can only arrive through the explicit load.
  ConfiguratorSettings settings(nullptr);
  PutText(HKEY_CURRENT_USER, "ConfiguratorUrl", "http://later/page");
  PutText(HKEY_LOCAL_MACHINE, "ConfiguratorResponseUrl", "http://later/files/");
  // Drops the two lines about missing settings that the constructor printed, so the check below
  // sees only the second load.
  printed.clear();
  EXPECT_EQ(0, LoadConfiguratorSettings(&settings));
  EXPECT_EQ("http://later/page", settings.configuratorUrl);
  EXPECT_EQ("http://later/files/", settings.configuratorResponseUrl);
  EXPECT_EQ("", printed);
  // A null target is accepted and also gives 0, so the return value does not show whether anything
  // was filled in.
  EXPECT_EQ(0, LoadConfiguratorSettings(nullptr));
}

}  // namespace
