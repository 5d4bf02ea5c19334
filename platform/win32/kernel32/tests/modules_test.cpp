// Modules: loading by Windows path in any letter case, the search for bare names, exports, the
// scope of each module's own symbols, dependencies by SONAME, and the Windows error numbers.
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

#include "errhandlingapi.h"
#include "libloaderapi.h"
#include "scratch_prefix.h"
#include "win32personality.h"

namespace {

// Loads small fixture modules by Windows path or bare name and checks which module a name finds,
// what it exports and when it goes away. Paths are built from the fixture folder and turned into
// Windows form, and exports are fetched as typed function pointers and called. Loads are counted,
// so the tests pair each successful load with a FreeLibrary, and a module left loaded could
// satisfy a later test's bare name or dependency. Failure checks clear the last error first, so
// that the number read belongs to the call under test.
std::string Fixture(const std::string& relative) { return std::string(WIN32_FIXTURE_DIR) + "/" + relative; }
std::string WinFixture(const std::string& relative) { return win32p::ToWindowsPath(Fixture(relative)); }

std::string Upper(std::string s) {
  // The cast to unsigned char matters because toupper is undefined for negative values, which
  // bytes above 0x7F become where char is signed.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The caller must name the export's true signature, as nothing checks it. A missing export comes
// back as a null pointer, so it has to be tested before a call unless the export is known to
// exist.
template <typename F>
F Proc(HMODULE h, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(h, name)));
}

class ModulesTest : public ScratchPrefix {};

TEST_F(ModulesTest, LoadsByWindowsPathInAnyLetterCaseAndFindsItByBaseName) {
  HMODULE h = LoadLibraryA(Upper(WinFixture("fixture_a.dll")).c_str());
  ASSERT_NE(h, nullptr) << GetLastError();
  // A name without a dot gets ".dll" added, so "Fixture_A" matches. A trailing dot means no
  // extension at all, so "fixture_a." does not, and neither does a mere prefix such as "fixture".
  struct Case {
    const char* name;
    bool found;
  } cases[] = {{"fixture_a.dll", true}, {"FIXTURE_A.DLL", true}, {"Fixture_A", true},
               {"fixture_a.", false},   {"fixture_a.arx", false}, {"fixture", false}};
  for (const Case& c : cases) {
    SetLastError(0);
    HMODULE found = GetModuleHandleA(c.name);
    if (c.found) {
      EXPECT_EQ(found, h) << c.name;
    } else {
      EXPECT_EQ(found, nullptr) << c.name;
      EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND) << c.name;
    }
  }
  EXPECT_EQ(GetModuleHandleA(WinFixture("FIXTURE_A.dll").c_str()), h);
  EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
  // GetModuleHandleA adds no reference, so this one call undoes the only load and the name is
  // unknown afterwards.
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_EQ(GetModuleHandleA("fixture_a.dll"), nullptr);
}

TEST_F(ModulesTest, ExportsOnlyWhatIsMarkedForExport) {
  HMODULE h = LoadLibraryA(WinFixture("fixture_a.dll").c_str());
  ASSERT_NE(h, nullptr);
  auto name = Proc<const char* (*)()>(h, "FixtureName");
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name(), "a");
  auto useHidden = Proc<int (*)()>(h, "UseHidden");
  ASSERT_NE(useHidden, nullptr);
  EXPECT_EQ(useHidden(), 7);
  // Not marked for export, C++ internals, and what the module's own dependencies export.
  for (const char* hidden : {"HiddenFunction", "_Z8Internalv", "malloc", "GetLastError", ""}) {
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(h, hidden), nullptr) << hidden;
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND) << hidden;
  }
  SetLastError(0);
  // The pointer value 1 is an ordinal, not an address, so it must be recognised before anything
  // reads it as text.
  EXPECT_EQ(GetProcAddress(h, reinterpret_cast<LPCSTR>(1)), nullptr);  // ordinals are not supported
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_TRUE(FreeLibrary(h));
}

TEST_F(ModulesTest, EachModuleCallsItsOwnInternalFunction) {
  HMODULE a = LoadLibraryA(WinFixture("fixture_a.dll").c_str());
  HMODULE b = LoadLibraryA(WinFixture("fixture_b.dll").c_str());  // the file is Fixture_B.dll
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Both modules export CallInternal. If the second one's inner call were bound to the module
  // loaded first, it would give 1 instead of 2.
  EXPECT_EQ(Proc<int (*)()>(a, "CallInternal")(), 1);
  EXPECT_EQ(Proc<int (*)()>(b, "CallInternal")(), 2);
  EXPECT_TRUE(FreeLibrary(b));
  EXPECT_TRUE(FreeLibrary(a));
}

TEST_F(ModulesTest, DependencyIsSatisfiedByTheModuleLoadedFirstFromAnotherFolder) {
  // The user module lies in main and its dependency in other, so the first load cannot find it and
  // fails. Once the dependency is loaded by path, the same call succeeds.
  std::string user = WinFixture("main/fixture_user.dll");
  SetLastError(0);
  EXPECT_EQ(LoadLibraryA(user.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

  HMODULE dep = LoadLibraryA(WinFixture("other/fixture_dep.dll").c_str());
  ASSERT_NE(dep, nullptr);
  HMODULE h = LoadLibraryA(user.c_str());
  ASSERT_NE(h, nullptr) << GetLastError();
  EXPECT_EQ(Proc<int (*)()>(h, "UserValue")(), 43);
  // A bare name is the module already loaded under that name, wherever it lies.
  HMODULE again = LoadLibraryA("FIXTURE_DEP");
  EXPECT_EQ(again, dep);
  // This load added a second reference to dep, so dep needs two frees in all. The user module is
  // freed before the last of them.
  EXPECT_TRUE(FreeLibrary(again));
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_TRUE(FreeLibrary(dep));
}

TEST_F(ModulesTest, BareNamesAreSearchedInTheCurrentFolderWithTheDllExtensionRule) {
  // The copies lie only in the scratch folder, so finding them by bare name proves that the
  // current folder is searched. The letter case asked for below differs from that on disk.
  std::filesystem::copy_file(Fixture("fixture_plain.arx"), Work() + "/Plain_Copy.arx");
  std::filesystem::copy_file(Fixture("fixture_plain.arx"), Work() + "/noext");
  HMODULE h = LoadLibraryA("plain_copy.ARX");
  ASSERT_NE(h, nullptr) << GetLastError();
  EXPECT_EQ(Proc<int (*)()>(h, "PlainValue")(), 5);
  EXPECT_TRUE(FreeLibrary(h));

  SetLastError(0);
  EXPECT_EQ(LoadLibraryA("plain_copy"), nullptr);  // means plain_copy.dll
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  HMODULE noext = LoadLibraryA("noext.");  // a trailing dot: no extension
  ASSERT_NE(noext, nullptr) << GetLastError();
  EXPECT_TRUE(FreeLibrary(noext));
}

TEST_F(ModulesTest, LoadFailuresGiveTheWindowsErrorNumbers) {
  WriteText(Work() + "/notelf.dll", "MZ this is no shared object");
  // A missing folder gives the same number as a missing file. Only a file that exists but is not a
  // loadable object gives ERROR_BAD_EXE_FORMAT.
  struct Case {
    const char* what;
    std::string name;
    DWORD error;
  } cases[] = {
      {"missing file", Win("missing.dll"), ERROR_MOD_NOT_FOUND},
      {"missing folder", Win("nofolder/missing.dll"), ERROR_MOD_NOT_FOUND},
      {"missing bare name", "no_such_module_here", ERROR_MOD_NOT_FOUND},
      {"not an ELF object", Win("NOTELF.DLL"), ERROR_BAD_EXE_FORMAT},
      {"a folder", Win(""), ERROR_MOD_NOT_FOUND},
      {"empty name", "", ERROR_MOD_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA(c.name.c_str()), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  SetLastError(0);
  // Null is an invalid parameter, whereas the empty name in the table is merely not found.
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(ModulesTest, BadHandlesFailWithoutHarm) {
  int local = 0;
  // None of these came from a load. They must be refused by comparison with known modules, since
  // reading through 0x1234 would crash.
  HMODULE bogus[] = {reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x1234)),
                     reinterpret_cast<HMODULE>(&local), reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x1235))};
  char buffer[MAX_PATH];
  for (HMODULE h : bogus) {
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(h, "FixtureName"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    SetLastError(0);
    EXPECT_FALSE(FreeLibrary(h));
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameA(h, buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  }
  SetLastError(0);
  // For FreeLibrary null is a bad handle, with an error of its own, although GetModuleFileNameA
  // takes null to mean the program.
  EXPECT_FALSE(FreeLibrary(nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // The program itself is not unloaded by a FreeLibrary it never asked for.
  EXPECT_TRUE(FreeLibrary(GetModuleHandleA(nullptr)));
  EXPECT_TRUE(DisableThreadLibraryCalls(GetModuleHandleA(nullptr)));
}

TEST_F(ModulesTest, ModuleFileNameIsTheWindowsPathCutAsWindowsCutsIt) {
  // Loaded through an upper-case path, yet the name reported must have the letter case of the file
  // on disk.
  HMODULE h = LoadLibraryA(Upper(WinFixture("fixture_a.dll")).c_str());
  ASSERT_NE(h, nullptr);
  std::string full = WinFixture("fixture_a.dll");
  char buffer[MAX_PATH * 2];
  ASSERT_EQ(GetModuleFileNameA(h, buffer, sizeof buffer), full.size());
  EXPECT_EQ(std::string(buffer), full);

  char exe[PATH_MAX];
  // readlink adds no terminator, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  std::string self = win32p::ToWindowsPath(std::string(exe, static_cast<size_t>(n)));
  ASSERT_EQ(GetModuleFileNameA(nullptr, buffer, sizeof buffer), self.size());
  EXPECT_EQ(std::string(buffer), self);

  const DWORD length = static_cast<DWORD>(full.size());
  // The size counts the terminator. With size 5 the call writes four characters and a zero and
  // returns 5, and with size equal to the length it loses just the last character. Only length + 1
  // fits everything and leaves the last error alone, while size 0 must write nothing.
  struct Case {
    DWORD size;
    DWORD result;
    std::string text;
    DWORD error;  // 0: unchanged
  } cases[] = {
      {length + 1, length, full, 0},
      {length, length, full.substr(0, length - 1), ERROR_INSUFFICIENT_BUFFER},
      {5, 5, full.substr(0, 4), ERROR_INSUFFICIENT_BUFFER},
      {1, 1, "", ERROR_INSUFFICIENT_BUFFER},
      {0, 0, "untouched", ERROR_INSUFFICIENT_BUFFER},
  };
  for (const Case& c : cases) {
    // The ten bytes copied in include the terminator, so an untouched buffer reads back as
    // "untouched". The 0x7f filler means that a missing terminator would show as extra text.
    std::string out(length + 8, '\x7f');
    std::memcpy(out.data(), "untouched", 10);
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameA(h, out.data(), c.size), c.result) << c.size;
    EXPECT_EQ(std::string(out.c_str()), c.text) << c.size;
    EXPECT_EQ(GetLastError(), c.error) << c.size;
  }
  EXPECT_TRUE(FreeLibrary(h));
}

}  // namespace
