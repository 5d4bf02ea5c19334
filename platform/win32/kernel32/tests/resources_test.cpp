// Resources: finding and reading what the resource compiler linked into a module, by number,
// "#number" and name in any letter case; string tables; data files; damaged tables.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "errhandlingapi.h"
#include "libloaderapi.h"
#include "scratch_prefix.h"
#include "win32personality.h"

namespace {

// Looks up dialogs, pages and strings linked into a fixture module and compares them byte for byte
// with hand-built data. A lookup runs from FindResource to a handle, then through LoadResource,
// LockResource and SizeofResource to the bytes. The fixture class loads the module before each
// test and frees it after, so handles and locked pointers hold only within one test. The last two
// tests work on copies of the module file, opened as data, the final one after overwriting single
// fields of its resource table.
std::string Fixture(const std::string& relative) { return std::string(WIN32_FIXTURE_DIR) + "/" + relative; }
std::string WinFixture(const std::string& relative) { return win32p::ToWindowsPath(Fixture(relative)); }

// The bytes are copied, so the result stays valid after the module is freed. A resource that
// cannot be loaded gives an empty vector.
std::vector<unsigned char> Bytes(HMODULE h, HRSRC r) {
  const unsigned char* p = static_cast<const unsigned char*>(LockResource(LoadResource(h, r)));
  DWORD n = SizeofResource(h, r);
  return p ? std::vector<unsigned char>(p, p + n) : std::vector<unsigned char>();
}

// Little-endian bytes written out by hand, field by field.
struct Expect {
  std::vector<unsigned char> b;
  // Only the low 16 bits are kept. Each method returns the object, so that a line of calls reads
  // in the order of the layout.
  Expect& W(uint32_t v) { b.push_back(v & 0xFF); b.push_back((v >> 8) & 0xFF); return *this; }
  // The low half goes first: 0x80C00040 becomes the bytes 40 00 C0 80.
  Expect& D(uint32_t v) { return W(v & 0xFFFF).W(v >> 16); }
  // Each character is widened to 16 bits and a zero word ends the text, so "Hi" becomes 48 00 69
  // 00 00 00. An empty string is the zero word alone.
  Expect& S(const char* ascii) { for (; *ascii; ++ascii) W(static_cast<unsigned char>(*ascii)); return W(0); }
};

class ResourcesTest : public ScratchPrefix {
 protected:
  void SetUp() override {
    ScratchPrefix::SetUp();
    module_ = LoadLibraryA(WinFixture("fixture_a.dll").c_str());
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override {
    // TearDown also runs when the load in SetUp failed, hence the test. The module goes before the
    // base class clears up.
    if (module_) FreeLibrary(module_);
    ScratchPrefix::TearDown();
  }
  HMODULE module_ = nullptr;
};

TEST_F(ResourcesTest, DialogTemplateHasTheExactLayout) {
  HRSRC r = FindResourceA(module_, MAKEINTRESOURCEA(101), RT_DIALOG);
  ASSERT_NE(r, nullptr) << GetLastError();
  EXPECT_EQ(FindResourceA(module_, "#101", RT_DIALOG), r);
  Expect e;
  // DLGTEMPLATEEX: version 1, signature, help id, extended style, style, 2 items, 10,20 120x50
  e.W(1).W(0xFFFF).D(0).D(0).D(0x80C00040).W(2).W(10).W(20).W(120).W(50);
  // The fields above take 26 bytes, and this line and the next bring the total to 68. The first
  // item then runs from 68 to 104, so both items start on a multiple of four without padding.
  e.W(0).W(0).S("Hi");                      // no menu, dialog class, caption
  e.W(8).W(400).W(0x0100).S("MS Shell Dlg");  // 8 pt, weight 400, not italic, charset 1
  // DEFPUSHBUTTON "OK", IDOK, 7, 30, 50, 14
  e.D(0).D(0).D(0x50010001).W(7).W(30).W(50).W(14).D(1).W(0xFFFF).W(0x80).S("OK").W(0);
  // EDITTEXT 1102, 60, 7, 40, 14, ES_AUTOHSCROLL (starts on a 32-bit boundary: 104)
  e.D(0).D(0).D(0x50810080).W(60).W(7).W(40).W(14).D(1102).W(0xFFFF).W(0x81).W(0).W(0);
  EXPECT_EQ(Bytes(module_, r), e.b);
}

TEST_F(ResourcesTest, NamedResourcesAreFoundInAnyLetterCase) {
  const std::string page = "<html><body>Please wait</body></html>\n";
  for (const char* name : {"PLEASE_WAIT", "please_wait", "Please_Wait"}) {
    HRSRC r = FindResourceA(module_, name, RT_HTML);
    ASSERT_NE(r, nullptr) << name;
    std::vector<unsigned char> data = Bytes(module_, r);
    EXPECT_EQ(std::string(data.begin(), data.end()), page) << name;
  }
  // The Ex form takes the type before the name, the reverse of FindResourceA.
  EXPECT_NE(FindResourceExA(module_, RT_HTML, "please_wait", 0x0409), nullptr);
}

TEST_F(ResourcesTest, MissingResourcesGiveTheWindowsErrorNumbers) {
  HMODULE plain = LoadLibraryA(WinFixture("fixture_plain.arx").c_str());
  ASSERT_NE(plain, nullptr);
  // The search goes by type, then name, then language, and the error tells which step failed. The
  // language row, for instance, asks for a dialog that exists, but in a language it does not have.
  // Language 0 in the other rows asks for none in particular.
  struct Case {
    const char* what;
    HMODULE module;
    LPCSTR name;
    LPCSTR type;
    WORD language;
    DWORD error;
  } cases[] = {
      {"type", module_, MAKEINTRESOURCEA(101), RT_ICON, 0, ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"named type", module_, MAKEINTRESOURCEA(101), "NOSUCHTYPE", 0, ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"name", module_, MAKEINTRESOURCEA(999), RT_DIALOG, 0, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"text name", module_, "please_wai", RT_HTML, 0, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"empty name", module_, "", RT_HTML, 0, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"bad #number", module_, "#1x", RT_DIALOG, 0, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"language", module_, MAKEINTRESOURCEA(101), RT_DIALOG, 0x0407, ERROR_RESOURCE_LANG_NOT_FOUND},
      {"module without resources", plain, MAKEINTRESOURCEA(1), RT_RCDATA, 0, ERROR_RESOURCE_DATA_NOT_FOUND},
      {"the program, without resources", nullptr, MAKEINTRESOURCEA(1), RT_RCDATA, 0, ERROR_RESOURCE_DATA_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(FindResourceExA(c.module, c.type, c.name, c.language), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  FreeLibrary(plain);
}

TEST_F(ResourcesTest, ForeignResourceHandlesAreRefused) {
  HRSRC good = FindResourceA(module_, MAKEINTRESOURCEA(101), RT_DIALOG);
  ASSERT_NE(good, nullptr);
  int local = 0;
  // The last one is a real handle moved by one byte, so it is not enough to check that a handle
  // lies near the table.
  HRSRC bad[] = {nullptr, reinterpret_cast<HRSRC>(&local), reinterpret_cast<HRSRC>(reinterpret_cast<char*>(good) + 1)};
  for (HRSRC r : bad) {
    EXPECT_EQ(LoadResource(module_, r), nullptr);
    EXPECT_EQ(SizeofResource(module_, r), 0u);
  }
  EXPECT_EQ(LoadResource(nullptr, good), nullptr);  // not a resource of the program
}

TEST_F(ResourcesTest, LoadStringGivesAnsiTextsCutToTheBuffer) {
  // The size counts the terminator: "Hello" with size 3 becomes "He" and returns 2. Strings are
  // stored in blocks of 16 numbers, so 200 and 201 share the block 192 to 207, while 500 would
  // need one from 496 to 511.
  struct Case {
    UINT id;
    int size;
    const char* text;
    int result;
  } cases[] = {
      {200, 64, "Hello", 5},
      {217, 64, "Gr\xfc\xdf dich", 9},  // Windows-1252
      {200, 3, "He", 2},
      {200, 1, "", 0},
      {201, 64, "", 0},  // in the block, but not given
      {500, 64, "", 0},  // no such block
  };
  for (const Case& c : cases) {
    char buffer[64];
    // The filler leaves no zero in the buffer, so even an empty result must write its own
    // terminator.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(LoadStringA(module_, c.id, buffer, c.size), c.result) << c.id;
    EXPECT_STREQ(buffer, c.text) << c.id;
  }
  SetLastError(0);
  EXPECT_EQ(LoadStringA(module_, 200, nullptr, 10), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(ResourcesTest, ModuleLoadedAsDataFileGivesResourcesButNoCode) {
  // The copy has a name of its own because SetUp has already loaded fixture_a.dll as code.
  std::filesystem::copy_file(Fixture("fixture_a.dll"), Work() + "/datafile_copy.dll");
  HMODULE h = LoadLibraryExA(Win("datafile_copy.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(h, nullptr) << GetLastError();
  // A data file is not listed among the loaded modules. For the same reason GetProcAddress below
  // reports an unknown module rather than a missing export.
  EXPECT_EQ(GetModuleHandleA("datafile_copy.dll"), nullptr);
  HRSRC r = FindResourceA(h, MAKEINTRESOURCEA(101), RT_DIALOG);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(Bytes(h, r), Bytes(module_, FindResourceA(module_, MAKEINTRESOURCEA(101), RT_DIALOG)));
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(h, "FixtureName"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_TRUE(FreeLibrary(h));
}

// A damaged table is "not found", never a crash.
TEST_F(ResourcesTest, DamagedTablesReadAsNotFound) {
  std::string image = ReadText(Fixture("fixture_a.dll"));
  // The table is found by its leading bytes, so the test does not depend on where the linker
  // placed it.
  size_t table = image.find("VRES\x01\x00\x14\x00", 0);
  ASSERT_NE(table, std::string::npos);
  // Damage in the first 16 bytes discredits the whole table, so there is no resource data at all.
  // Damage inside entry 0, which starts at 16, costs only that entry, so the dialog's name is what
  // is not found.
  struct Case {
    const char* what;
    size_t offset;  // from the table's start
    uint32_t value;
    DWORD error;
  } cases[] = {
      {"entry count beyond the table", 8, 0x00FFFFFF, ERROR_RESOURCE_DATA_NOT_FOUND},
      {"table size beyond the section", 12, 0x7FFFFFFF, ERROR_RESOURCE_DATA_NOT_FOUND},
      {"wrong version", 4, 0x00140009, ERROR_RESOURCE_DATA_NOT_FOUND},
      {"data beyond the table", 16 + 12, 0xFFFFFF00, ERROR_RESOURCE_NAME_NOT_FOUND},  // entry 0: the dialog
      {"size beyond the table", 16 + 16, 0x7FFFFFFF, ERROR_RESOURCE_NAME_NOT_FOUND},
  };
  for (const Case& c : cases) {
    std::string damaged = image;
    // The value is written low byte first, as the table stores it: 0x00140009 becomes 09 00 14 00,
    // which changes only the first byte of that field.
    for (int i = 0; i < 4; ++i) damaged[table + c.offset + i] = static_cast<char>((c.value >> (8 * i)) & 0xFF);
    WriteText(Work() + "/damaged.dll", damaged);
    // Opened as data, the damaged file still loads. The fault shows only in the lookup.
    HMODULE h = LoadLibraryExA(Win("damaged.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(h, nullptr) << c.what;
    SetLastError(0);
    EXPECT_EQ(FindResourceA(h, MAKEINTRESOURCEA(101), RT_DIALOG), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    // The handle must go before the next round writes another file under the same name.
    EXPECT_TRUE(FreeLibrary(h));
  }
  // A file cut short inside its section headers has no table at all.
  WriteText(Work() + "/cut.dll", image.substr(0, image.size() - 100));
  HMODULE h = LoadLibraryExA(Win("cut.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(FindResourceA(h, MAKEINTRESOURCEA(101), RT_DIALOG), nullptr);
  EXPECT_TRUE(FreeLibrary(h));
}

}  // namespace
