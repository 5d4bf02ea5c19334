// The registry: keys, values, handles and access rights, the merged classes root, and several
// processes sharing a hive.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#ifndef _WIN32  // the tests of several processes sharing a hive fork
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch_prefix.h"
#include "windows.h"
#include "winreg.h"

namespace {

// Handles from Create and Open are collected in opened_ and closed in TearDown before the base
// class cleans up, so tests can use them inline without closing them. A test that closes such a
// handle itself takes it out of opened_.
class Registry : public ScratchPrefix {
 protected:
  void SetUp() override {
    ScratchPrefix::SetUp();
    folder_ = Prefix();
  }
  void TearDown() override {
    // A failed Create or Open leaves a null in the list; closing that is merely refused with
    // ERROR_INVALID_HANDLE.
    for (HKEY key : opened_) RegCloseKey(key);
    ScratchPrefix::TearDown();
  }

  HKEY Create(HKEY root, const char* path, REGSAM access = KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    // EXPECT records a failure with the path but lets the test go on, with a null handle that
    // later calls refuse.
    EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, access, nullptr, &key, nullptr), ERROR_SUCCESS) << path;
    opened_.push_back(key);
    return key;
  }
  HKEY Open(HKEY root, const char* path, REGSAM access = KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(root, path, 0, access, &key), ERROR_SUCCESS) << path;
    opened_.push_back(key);
    return key;
  }

  std::string folder_;
  std::vector<HKEY> opened_;
};

LONG SetString(HKEY key, const char* name, const std::string& text, DWORD type = REG_SZ) {
  // The size includes the terminator, as is usual for string values: "yes" is stored as 4 bytes.
  return RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(text.size() + 1));
}

// The string value, or "<error N>".
std::string QueryString(HKEY key, const char* name) {
  // Values of more than 512 bytes do not fit and come back as an error text.
  char buffer[512];
  DWORD size = sizeof buffer;
  DWORD type = 0;
  LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  if (rc != ERROR_SUCCESS) return "<error " + std::to_string(rc) + ">";
  // Drops one stored terminator if there is one: five bytes of "user" with its null give "user",
  // and three bytes "abc" without one stay whole. The test for size > 0 keeps an empty value from
  // indexing before the buffer.
  return std::string(buffer, size > 0 && buffer[size - 1] == '\0' ? size - 1 : size);
}

std::vector<std::string> SubkeyNames(HKEY key) {
  std::vector<std::string> names;
  for (DWORD i = 0;; ++i) {
    // Room for the longest key name, 255 characters, and its terminator.
    char name[256];
    // Set again in each round, because the call overwrites it with the length of the name it
    // returned.
    DWORD size = sizeof name;
    LONG rc = RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (rc != ERROR_SUCCESS) {
      // The listing must end with this code; another error fails the test but still leaves the
      // loop.
      EXPECT_EQ(rc, ERROR_NO_MORE_ITEMS);
      break;
    }
    // On return the size excludes the terminator, though on entry it includes room for it.
    EXPECT_EQ(size, std::strlen(name));
    names.push_back(name);
  }
  return names;
}

std::vector<std::string> ValueNames(HKEY key) {
  std::vector<std::string> names;
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD size = sizeof name;
    LONG rc = RegEnumValueA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (rc != ERROR_SUCCESS) {
      EXPECT_EQ(rc, ERROR_NO_MORE_ITEMS);
      break;
    }
    names.push_back(name);
  }
  return names;
}

#ifndef _WIN32
// Runs `body` in a forked child and gives its exit status (the child's own result).
template <typename Body>
int InChild(Body body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
#endif

TEST_F(Registry, CreateOpensExistingAndMakesIntermediateKeys) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Vorn\\Deep\\Leaf", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  RegCloseKey(key);
  // The same path in another case and with a trailing backslash must find the key just made, not
  // create a second one.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "software\\VORN\\deep\\leaf\\", 0, nullptr, 0, KEY_READ, nullptr, &key,
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  RegCloseKey(key);
  HKEY middle = Open(HKEY_CURRENT_USER, "Software\\Vorn\\Deep", KEY_READ);
  // The differently spelled second call has neither added a key nor changed the spelling.
  EXPECT_EQ(SubkeyNames(middle), std::vector<std::string>{"Leaf"});
  // The hives are separate.
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Vorn", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, KeyPathsAreCheckedAsWindowsDoes) {
  std::string longest(255, 'k'), tooLong(256, 'k');
  // For each path the creation runs before the opening, so the rows that expect success open the
  // key that was just made.
  struct Case {
    std::string path;
    LONG create;
    LONG open;
  } cases[] = {
      {"\\Software\\Lead", ERROR_BAD_PATHNAME, ERROR_BAD_PATHNAME},
      {"Software\\\\Twice", ERROR_BAD_PATHNAME, ERROR_BAD_PATHNAME},
      {"Software\\" + longest, ERROR_SUCCESS, ERROR_SUCCESS},
      {"Software\\" + tooLong, ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER},
      {"Software\\Trailing\\", ERROR_SUCCESS, ERROR_SUCCESS},
  };
  for (const Case& c : cases) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, c.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              c.create)
        << c.path;
    if (key) RegCloseKey(key);
    // Cleared so that a failed open cannot leave the closed handle to be closed a second time.
    key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, c.path.c_str(), 0, KEY_READ, &key), c.open) << c.path;
    if (key) RegCloseKey(key);
  }
  // Starts as a non-null value to show that a failed open sets the handle to null.
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Missing\\Key", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
}

TEST_F(Registry, ValuesOfEveryTypeKeepTheirBytesAndReportSizes) {
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Vorn");
  const DWORD dword = 0x12345678;
  const ULONGLONG qword = 0x1122334455667788ULL;
  // The data is built with explicit lengths because it contains null bytes: "one", "two" and the
  // final empty string take 4 + 4 + 1 = 9 bytes.
  struct Case {
    const char* name;
    DWORD type;
    std::string data;
  } cases[] = {
      {"Text", REG_SZ, std::string("hello\0", 6)},
      {"Path", REG_EXPAND_SZ, std::string("%TEMP%\\x\0", 9)},
      {"List", REG_MULTI_SZ, std::string("one\0two\0\0", 9)},
      {"Count", REG_DWORD, std::string(reinterpret_cast<const char*>(&dword), 4)},
      {"Big", REG_QWORD, std::string(reinterpret_cast<const char*>(&qword), 8)},
      {"Blob", REG_BINARY, std::string("\x00\xff\x10", 3)},
      {"Nothing", REG_NONE, std::string()},
      {"", REG_SZ, std::string("default\0", 8)},
  };
  // All values are stored before any is read, so each must also survive the ones set after it.
  for (const Case& c : cases) {
    ASSERT_EQ(RegSetValueExA(key, c.name, 0, c.type, reinterpret_cast<const BYTE*>(c.data.data()),
                             static_cast<DWORD>(c.data.size())),
              ERROR_SUCCESS)
        << c.name;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 99 is not the type of any case, so the comparison below shows that the call filled it in.
    DWORD type = 99, size = 0;
    // Without a buffer: the size and the type.
    ASSERT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(size, c.data.size());
    std::vector<BYTE> buffer(c.data.size() + 4, 0xAA);
    // Empty data has no smaller buffer to try, and size() - 1 would wrap round.
    if (!c.data.empty()) {
      // Too small: ERROR_MORE_DATA with the size needed.
      size = static_cast<DWORD>(c.data.size() - 1);
      EXPECT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, buffer.data(), &size), ERROR_MORE_DATA);
      EXPECT_EQ(size, c.data.size());
    }
    // An exact fit must be enough: the call may not ask for room for an extra terminator.
    size = static_cast<DWORD>(c.data.size());
    ASSERT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, buffer.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data()), size), c.data);
  }
  // NULL and "" both name the default value.
  EXPECT_EQ(QueryString(key, nullptr), "default");
  EXPECT_EQ(RegDeleteValueA(key, nullptr), ERROR_SUCCESS);
  // Error 2 is ERROR_FILE_NOT_FOUND: deleting through NULL also removed what "" names.
  EXPECT_EQ(QueryString(key, ""), "<error 2>");
  EXPECT_EQ(RegDeleteValueA(key, "Missing"), ERROR_FILE_NOT_FOUND);
  // 16383 characters is the longest value name allowed, so one more is refused and the limit
  // itself accepted. Null data is fine here because the size is 0.
  EXPECT_EQ(RegSetValueExA(key, std::string(16384, 'v').c_str(), 0, REG_NONE, nullptr, 0), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueExA(key, std::string(16383, 'v').c_str(), 0, REG_NONE, nullptr, 0), ERROR_SUCCESS);
}

TEST_F(Registry, NamesAreCaseInsensitiveAndKeepTheirFirstSpelling) {
  // Windows-1252 letters fold too: "Caf\xE9" (é) and "CAF\xC9" (É) are one name.
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Caf\xE9 Cr\xE8me");
  // The literal is split because a hex escape takes in all hex digits that follow: "\xDFe" would
  // be read as one escape, not as a letter and an e.
  ASSERT_EQ(SetString(key,
                      "Gr\xF6\xDF"
                      "e",
                      "first"),
            ERROR_SUCCESS);
  ASSERT_EQ(SetString(key,
                      "GR\xD6\xDF"
                      "E",
                      "second"),
            ERROR_SUCCESS);
  // One name is listed, in the first spelling, although the second call replaced the data.
  EXPECT_EQ(ValueNames(key), std::vector<std::string>{"Gr\xF6\xDF"
                                                      "e"});
  EXPECT_EQ(QueryString(key,
                        "gr\xF6\xDF"
                        "e"),
            "second");

  // Key paths fold in the same way as value names, accented letters included.
  HKEY again = Open(HKEY_CURRENT_USER, "SOFTWARE\\CAF\xC9 CR\xC8ME", KEY_READ);
  EXPECT_EQ(QueryString(again,
                        "GR\xD6\xDF"
                        "E"),
            "second");
  HKEY software = Open(HKEY_CURRENT_USER, "software", KEY_READ);
  EXPECT_EQ(SubkeyNames(software), std::vector<std::string>{"Caf\xE9 Cr\xE8me"});
}

TEST_F(Registry, HandlesGrantOnlyTheAccessTheyWereOpenedFor) {
  Create(HKEY_CURRENT_USER, "Software\\Vorn\\Existing");
  ASSERT_EQ(SetString(Open(HKEY_CURRENT_USER, "Software\\Vorn"), "Value", "v"), ERROR_SUCCESS);
  // The columns are the results expected for a handle opened with `access`. The rows with a
  // KEY_WOW64 flag expect the same as plain read or write access, so the flag must neither add nor
  // remove rights.
  struct Case {
    REGSAM access;
    LONG query, set, enumKeys, createNew, deleteValue;
  } cases[] = {
      {KEY_READ, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
      {KEY_READ | KEY_WOW64_64KEY, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_SUCCESS, ERROR_ACCESS_DENIED,
       ERROR_ACCESS_DENIED},
      {GENERIC_READ, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
      {KEY_QUERY_VALUE, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED,
       ERROR_ACCESS_DENIED},
      {KEY_SET_VALUE, ERROR_ACCESS_DENIED, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, ERROR_SUCCESS},
      {KEY_CREATE_SUB_KEY, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, ERROR_SUCCESS,
       ERROR_ACCESS_DENIED},
      {KEY_WRITE | KEY_WOW64_32KEY, ERROR_ACCESS_DENIED, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_SUCCESS,
       ERROR_SUCCESS},
      {KEY_ALL_ACCESS, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "access 0x" << std::hex << c.access);
    HKEY key = Open(HKEY_CURRENT_USER, "Software\\Vorn", c.access);
    DWORD size = 0;
    // The value exists at the start of each round, so a failure here is about access and not about
    // a missing value.
    EXPECT_EQ(RegQueryValueExA(key, "Value", nullptr, nullptr, nullptr, &size), c.query);
    EXPECT_EQ(SetString(key, "Value", "v"), c.set);
    char name[64];
    DWORD count = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &count, nullptr, nullptr, nullptr, nullptr), c.enumKeys);
    HKEY sub = nullptr;
    // A new name in each round makes the call really create a key; a name left by an earlier round
    // would just be opened and succeed without the right.
    std::string fresh = "New" + std::to_string(round++);
    EXPECT_EQ(RegCreateKeyExA(key, fresh.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), c.createNew);
    if (sub) RegCloseKey(sub);
    // Opening an existing subkey needs no right on the parent.
    EXPECT_EQ(RegCreateKeyExA(key, "Existing", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), ERROR_SUCCESS);
    RegCloseKey(sub);
    EXPECT_EQ(RegDeleteValueA(key, "Value"), c.deleteValue);
    if (c.deleteValue == ERROR_SUCCESS) {
      // Puts the value back for the next round through a separate handle with full access, since
      // the one under test may lack the rights.
      ASSERT_EQ(SetString(Open(HKEY_CURRENT_USER, "Software\\Vorn"), "Value", "v"), ERROR_SUCCESS);
    }
  }
  // Deleting the key of a handle itself needs DELETE.
  HKEY readOnly = Open(HKEY_CURRENT_USER, "Software\\Vorn\\Existing", KEY_READ);
  // The empty name stands for the handle's own key.
  EXPECT_EQ(RegDeleteKeyA(readOnly, ""), ERROR_ACCESS_DENIED);
}

TEST_F(Registry, HandleOfADeletedKeyReportsKeyDeleted) {
  HKEY parent = Create(HKEY_CURRENT_USER, "Software\\Vorn");
  // This handle is kept open across the deletion of its key through the parent.
  HKEY doomed = Create(parent, "Doomed");
  ASSERT_EQ(SetString(doomed, "Value", "v"), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKeyA(parent, "Doomed"), ERROR_SUCCESS);
  // Recreating the name makes a new key; the old handle still names the deleted one.
  Create(parent, "Doomed");
  DWORD size = 0;
  char name[64];
  DWORD count = sizeof name;
  HKEY sub = nullptr;
  // Reading, writing, enumerating, creating below the key and asking for its information each have
  // to notice the deletion. None may reach the new key of the same name, which has no "Value" and
  // would answer differently.
  EXPECT_EQ(RegQueryValueExA(doomed, "Value", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(SetString(doomed, "Value", "v"), ERROR_KEY_DELETED);
  EXPECT_EQ(RegEnumValueA(doomed, 0, name, &count, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(RegEnumKeyExA(doomed, 0, name, &count, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(RegCreateKeyExA(doomed, "Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(RegQueryInfoKeyA(doomed, nullptr, nullptr, nullptr, &size, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_KEY_DELETED);
  // Closing it still works, once.
  EXPECT_EQ(RegCloseKey(doomed), ERROR_SUCCESS);
  // Removed from the list because TearDown would otherwise close it a second time.
  opened_.erase(std::find(opened_.begin(), opened_.end(), doomed));
}

TEST_F(Registry, UnknownAndClosedHandlesAreInvalid) {
  HKEY key = nullptr;
  // Made with the raw call, not the fixture's Create, because the test closes the handle itself.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Vorn", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // Four kinds of bad handle: one already closed, null, a number that was never given out, and a
  // predefined key that has no hive here.
  HKEY bad[] = {key, nullptr, reinterpret_cast<HKEY>(0x12345), HKEY_PERFORMANCE_DATA};
  for (HKEY handle : bad) {
    DWORD size = 0;
    HKEY sub = nullptr;
    // Closing a predefined key succeeds even when, as here, every other use of it is refused.
    EXPECT_EQ(RegCloseKey(handle), handle == HKEY_PERFORMANCE_DATA ? ERROR_SUCCESS : ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExA(handle, "x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SetString(handle, "x", "y"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyExA(handle, "x", 0, KEY_READ, &sub), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegFlushKey(handle), ERROR_INVALID_HANDLE);
  }
  // Predefined keys are never closed; other users' hives are not kept.
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyExA(HKEY_USERS, ".DEFAULT", 0, KEY_READ, &key), ERROR_ACCESS_DENIED);
}

TEST_F(Registry, NullArgumentsAreRefused) {
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Vorn");
  BYTE data[4];
  DWORD size = 4;
  char name[8];
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, nullptr, 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr),
            ERROR_INVALID_PARAMETER);
  // A data buffer without a size is refused, as the call could not know how much fits.
  EXPECT_EQ(RegQueryValueExA(key, "x", nullptr, nullptr, data, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegEnumKeyExA(key, 0, nullptr, &size, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegEnumValueA(key, 0, name, nullptr, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
  // Null differs from "" here: an empty name stands for the handle's own key, a null one is an
  // error.
  EXPECT_EQ(RegDeleteKeyA(key, nullptr), ERROR_INVALID_PARAMETER);
  // Null data with a size above zero has its own error code; with size 0 it would be a valid empty
  // value.
  EXPECT_EQ(RegSetValueExA(key, "x", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
  EXPECT_EQ(RegGetValueA(key, nullptr, "x", 0, nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(Registry, DeletingKeysAndTrees) {
  HKEY vorn = Create(HKEY_CURRENT_USER, "Software\\Vorn");
  Create(vorn, "A\\B\\C");
  ASSERT_EQ(SetString(Open(vorn, "A\\B"), "v", "x"), ERROR_SUCCESS);
  // A still contains B, and a plain delete never takes subkeys along.
  EXPECT_EQ(RegDeleteKeyA(vorn, "A"), ERROR_ACCESS_DENIED);  // has subkeys
  EXPECT_EQ(RegDeleteKeyA(vorn, "Missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyA(vorn, "A\\B\\C"), ERROR_SUCCESS);
  // By now A holds B with a value, so the tree deletion has to remove both a subkey and its
  // contents.
  EXPECT_EQ(RegDeleteTreeA(vorn, "A"), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(vorn), std::vector<std::string>{});
  // Without a subkey, the tree keeps the key and loses its contents.
  Create(vorn, "X\\Y");
  ASSERT_EQ(SetString(vorn, "v", "x"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTreeA(vorn, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(vorn), std::vector<std::string>{});
  EXPECT_EQ(ValueNames(vorn), std::vector<std::string>{});
  // Setting a value proves that the key itself survived, since an empty listing alone would not
  // show it.
  EXPECT_EQ(SetString(vorn, "still", "here"), ERROR_SUCCESS);
  // Roots cannot be deleted.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);
}

TEST_F(Registry, EnumerationOrderAndBufferSizes) {
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Vorn");
  // Created out of order and in mixed case, so that neither creation order nor plain byte order,
  // which puts capitals first, gives the expected list.
  for (const char* name : {"beta", "Alpha", "gamma"}) Create(key, name);
  for (const char* name : {"zulu", "Mike", "alpha"}) ASSERT_EQ(SetString(key, name, name), ERROR_SUCCESS);
  ASSERT_EQ(SetString(key, "Mike", "again"), ERROR_SUCCESS);  // keeps its place
  // Subkeys in alphabetical order of any case, values in the order they were first set.
  EXPECT_EQ(SubkeyNames(key), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"zulu", "Mike", "alpha"}));

  char name[5];
  DWORD count = 5;  // "Alpha" needs 6 with its terminator
  EXPECT_EQ(RegEnumKeyExA(key, 0, name, &count, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  // "zulu" and its terminator fit these 5 characters exactly, so the ERROR_MORE_DATA below comes
  // from the 2-byte data buffer. The size and type are still reported.
  count = 5;
  BYTE data[2];
  DWORD size = sizeof data;
  DWORD type = 0;
  EXPECT_EQ(RegEnumValueA(key, 0, name, &count, nullptr, &type, data, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 5u);  // "zulu" and its terminator
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));

  DWORD subkeys = 0, maxSubkey = 0, values = 0, maxName = 0, maxData = 0;
  ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, &maxSubkey, nullptr, &values, &maxName, &maxData,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 3u);
  // The longest names, "Alpha" and "gamma", count 5: name lengths leave out the terminator, unlike
  // the data length below.
  EXPECT_EQ(maxSubkey, 5u);
  EXPECT_EQ(values, 3u);
  EXPECT_EQ(maxName, 5u);
  EXPECT_EQ(maxData, 6u);  // "alpha" and "again" with terminators
}

TEST_F(Registry, GetValueTerminatesExpandsAndRestrictsTypes) {
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Vorn");
  ASSERT_EQ(RegSetValueExA(key, "Raw", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3), ERROR_SUCCESS);
#ifdef _WIN32
  _putenv_s("VORN_REG_TEST", "expanded");
#else
  setenv("VORN_REG_TEST", "expanded", 1);
#endif
  ASSERT_EQ(SetString(key, "Path", "%VORN_REG_TEST%\\%NO_SUCH_VAR%", REG_EXPAND_SZ), ERROR_SUCCESS);
  DWORD number = 7;
  ASSERT_EQ(RegSetValueExA(key, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);

  char text[64];
  DWORD size = sizeof text, type = 0;
  ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, "Software\\Vorn", "Raw", RRF_RT_REG_SZ, &type, text, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 4u);
  EXPECT_STREQ(text, "abc");
  size = sizeof text;
  ASSERT_EQ(RegGetValueA(key, nullptr, "Path", RRF_RT_REG_SZ, &type, text, &size), ERROR_SUCCESS);
  EXPECT_STREQ(text, "expanded\\%NO_SUCH_VAR%");
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  size = sizeof text;
  ASSERT_EQ(RegGetValueA(key, nullptr, "Path", RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type, text, &size), ERROR_SUCCESS);
  EXPECT_STREQ(text, "%VORN_REG_TEST%\\%NO_SUCH_VAR%");
  DWORD out = 0;
  size = sizeof out;
  EXPECT_EQ(RegGetValueA(key, nullptr, "Number", RRF_RT_DWORD, &type, &out, &size), ERROR_SUCCESS);
  EXPECT_EQ(out, 7u);
  size = sizeof text;
  EXPECT_EQ(RegGetValueA(key, nullptr, "Number", RRF_RT_REG_SZ, &type, text, &size), ERROR_UNSUPPORTED_TYPE);
  size = 2;
  EXPECT_EQ(RegGetValueA(key, nullptr, "Raw", RRF_RT_ANY, &type, text, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 4u);
#ifdef _WIN32
  _putenv_s("VORN_REG_TEST", "");
#else
  unsetenv("VORN_REG_TEST");
#endif
}

TEST_F(Registry, ClassesRootMergesUserOverMachine) {
  HKEY userTxt = Create(HKEY_CURRENT_USER, "Software\\Classes\\.txt");
  HKEY machineTxt = Create(HKEY_LOCAL_MACHINE, "Software\\Classes\\.txt");
  HKEY machineOnly = Create(HKEY_LOCAL_MACHINE, "Software\\Classes\\Vorn.Doc\\CLSID");
  ASSERT_EQ(SetString(userTxt, "", "user"), ERROR_SUCCESS);
  ASSERT_EQ(SetString(machineTxt, "", "machine"), ERROR_SUCCESS);
  ASSERT_EQ(SetString(machineTxt, "Content Type", "text/plain"), ERROR_SUCCESS);
  ASSERT_EQ(SetString(machineOnly, "", "{1234}"), ERROR_SUCCESS);
  Create(HKEY_CURRENT_USER, "Software\\Classes\\Vorn.Doc\\Shell");

  HKEY txt = Open(HKEY_CLASSES_ROOT, ".TXT");
  EXPECT_EQ(QueryString(txt, ""), "user");
  EXPECT_EQ(QueryString(txt, "Content Type"), "text/plain");
  EXPECT_EQ(ValueNames(txt), (std::vector<std::string>{"", "Content Type"}));
  EXPECT_EQ(QueryString(Open(HKEY_CLASSES_ROOT, "Vorn.Doc\\CLSID"), ""), "{1234}");
  EXPECT_EQ(SubkeyNames(Open(HKEY_CLASSES_ROOT, "Vorn.Doc")), (std::vector<std::string>{"CLSID", "Shell"}));

  // Writes go to the user's key where there is one, else to the machine's.
  ASSERT_EQ(SetString(txt, "Written", "u"), ERROR_SUCCESS);
  EXPECT_EQ(QueryString(userTxt, "Written"), "u");
  ASSERT_EQ(SetString(Open(HKEY_CLASSES_ROOT, "Vorn.Doc\\CLSID"), "Written", "m"), ERROR_SUCCESS);
  EXPECT_EQ(QueryString(machineOnly, "Written"), "m");
  // A new key at the top goes to the machine; under a parent of the user's, to the user.
  Create(HKEY_CLASSES_ROOT, "Vorn.New");
  HKEY probe = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Classes\\Vorn.New", 0, KEY_READ, &probe), ERROR_SUCCESS);
  RegCloseKey(probe);
  Create(HKEY_CLASSES_ROOT, ".txt\\ShellNew");
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Classes\\.txt\\ShellNew", 0, KEY_READ, &probe), ERROR_SUCCESS);
  RegCloseKey(probe);
  // Deleting the user's default shows the machine's again.
  EXPECT_EQ(RegDeleteValueA(txt, ""), ERROR_SUCCESS);
  EXPECT_EQ(QueryString(txt, ""), "machine");
}

#ifndef _WIN32
// The writers are forked before this process opens the hive: a database connection must not
// cross fork().
TEST_F(Registry, TwoProcessesWriteOneHiveWithoutLosingWrites) {
  const int kWrites = 150;
  auto writer = [&](const char* prefix) {
    return [=] {
      int failures = 0;
      for (int i = 0; i < kWrites; ++i) {
        HKEY key = nullptr;
        std::string sub = "Software\\Shared\\" + std::string(prefix) + std::to_string(i % 10);
        if (RegCreateKeyExA(HKEY_CURRENT_USER, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
            ERROR_SUCCESS) {
          ++failures;
          continue;
        }
        std::string name = prefix + std::to_string(i);
        if (SetString(key, name.c_str(), name) != ERROR_SUCCESS) ++failures;
        RegCloseKey(key);
      }
      return failures > 255 ? 255 : failures;
    };
  };
  pid_t first = fork();
  if (first == 0) _exit(writer("a")());
  pid_t second = fork();
  if (second == 0) _exit(writer("b")());
  int status = 0;
  ASSERT_EQ(waitpid(first, &status, 0), first);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_EQ(waitpid(second, &status, 0), second);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  HKEY shared = Open(HKEY_CURRENT_USER, "Software\\Shared", KEY_READ);
  EXPECT_EQ(SubkeyNames(shared).size(), 20u);
  for (const char* prefix : {"a", "b"}) {
    for (int i = 0; i < kWrites; ++i) {
      std::string sub = std::string(prefix) + std::to_string(i % 10);
      std::string name = prefix + std::to_string(i);
      EXPECT_EQ(QueryString(Open(shared, sub.c_str(), KEY_READ), name.c_str()), name);
    }
  }
}

TEST_F(Registry, FlushedValueSurvivesTheWriterBeingKilled) {
  // The writer flushes and dies at once; a process started afterwards sees the value.
  int writer = InChild([] {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Vorn", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
      return 1;
    if (SetString(key, "Installed", "yes") != ERROR_SUCCESS || RegFlushKey(key) != ERROR_SUCCESS) return 2;
    raise(SIGKILL);
    return 3;
  });
  EXPECT_EQ(writer, 128 + SIGKILL);
  int reader = InChild([] {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Vorn", 0, KEY_READ, &key) != ERROR_SUCCESS) return 1;
    return QueryString(key, "Installed") == "yes" ? 0 : 2;
  });
  EXPECT_EQ(reader, 0);
  EXPECT_EQ(QueryString(Open(HKEY_LOCAL_MACHINE, "Software\\Vorn", KEY_READ), "Installed"), "yes");
}

#endif  // _WIN32

}  // namespace
