// The resource compiler: preprocessing, the binary layouts it writes, and its error messages.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scratch_prefix.h"
#include "vornrc.h"
#include "win32restable.h"

namespace {

using vornrc::ResId;

// Writes scripts and their input files into a scratch folder and runs the whole compiler on them,
// so the tests check finished resources rather than single stages.
class VornrcTest : public ScratchPrefix {
 protected:
  void SetUp() override {
    ScratchPrefix::SetUp();
    dir_ = Work();
  }

  // Creates missing folders, so names like "res/app.ico" work. Binary mode keeps line ends and
  // non-ASCII bytes exactly as given.
  void Write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(dir_ + "/" + name).parent_path());
    std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
  }
  vornrc::ResourceSet Compile(const std::string& script, std::vector<std::string> includeDirs = {}) {
    Write("script.rc", script);
    return vornrc::CompileFile(dir_ + "/script.rc", includeDirs);
  }
  // The compile error of a script, as the program prints it, with the folder taken off.
  std::string ErrorOf(const std::string& script) {
    try {
      Compile(script);
    } catch (const vornrc::CompileError& e) {
      std::string m = e.Message();
      // rfind with position 0 tests for a prefix: the folder is removed at the start of the
      // message, not where it occurs later on.
      return m.rfind(dir_ + "/", 0) == 0 ? m.substr(dir_.size() + 1) : m;
    }
    return "(no error)";
  }
  // Ignores the language and returns the first match. The pointer goes into the set, so the set
  // must outlive it; the tests keep it in a local variable.
  static const vornrc::Resource* Find(const vornrc::ResourceSet& set, const ResId& type, const ResId& name) {
    for (const vornrc::Resource& r : set.resources) {
      if (r.type == type && r.name == name) return &r;
    }
    return nullptr;
  }
  std::string dir_;
};

// Builds expected data in little-endian order, in chained calls. W(0x409) adds 09 04, D adds the
// low word first, and S widens ASCII to 16 bits and adds the terminator.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes& W(uint32_t v) { b.push_back(v & 0xFF); b.push_back((v >> 8) & 0xFF); return *this; }
  Bytes& D(uint32_t v) { return W(v & 0xFFFF).W(v >> 16); }
  Bytes& S(const char* ascii) { for (; *ascii; ++ascii) W(static_cast<unsigned char>(*ascii)); return W(0); }
};

// Compares the complete template. Each control must start on a multiple of four bytes, which is
// why single zero words stand between some of the parts.
TEST_F(VornrcTest, DialogTemplateDefaultsAndControls) {
  auto set = Compile(
      "#define IDI_APP 115\n"
      "7 DIALOG 1, 2, 30, 40\n"
      "CAPTION \"T\"\n"
      "BEGIN\n"
      "  CONTROL \"x\", 10, \"OWebBrowserControl\", NOT WS_VISIBLE | WS_TABSTOP, 3, 4, 5, 6\n"
      "  ICON IDI_APP, -1, 8, 9\n"
      "  CONTROL \"\", 11, \"button\", BS_AUTOCHECKBOX, 1, 1, 2, 2, WS_EX_CLIENTEDGE\n"
      "END\n");
  const vornrc::Resource* r = Find(set, ResId::Number(5), ResId::Number(7));
  ASSERT_NE(r, nullptr);
  Bytes e;
  // No STYLE: WS_POPUP | WS_BORDER | WS_SYSMENU, with WS_CAPTION for the caption; no font.
  e.D(0x80C80000).D(0).W(3).W(1).W(2).W(30).W(40).W(0).W(0).S("T");  // 26 bytes, then 2 of padding
  e.W(0);
  // Controls start from WS_CHILD | WS_VISIBLE, 0x50000000. NOT WS_VISIBLE leaves 0x40000000, and
  // WS_TABSTOP adds 0x10000. A class that is not predefined is written as text.
  e.D(0x40010000).D(0).W(3).W(4).W(5).W(6).W(10).S("OWebBrowserControl").S("x").W(0);  // 82 bytes
  e.W(0);
  // The id -1 becomes 0xFFFF, and the size left out becomes 0, 0. After that, 0xFFFF marks an
  // ordinal: 0x82 is the static class, and 115 is IDI_APP after expansion. This control ends on a
  // multiple of four, so no padding follows.
  e.D(0x50000003).D(0).W(8).W(9).W(0).W(0).W(0xFFFF).W(0xFFFF).W(0x82).W(0xFFFF).W(115).W(0);  // 24 bytes
  // "button" is written as the predefined class 0x80 although the script gives it as text. The
  // empty title is one zero word, and the last zero is the size of the creation data.
  e.D(0x50000003).D(0x200).W(1).W(1).W(2).W(2).W(11).W(0xFFFF).W(0x80).W(0).W(0);
  EXPECT_EQ(r->data, e.b);
}

TEST_F(VornrcTest, PreprocessorDecidesWhatIsCompiled) {
  // The typedef would be a syntax error in a script, so it shows that a header adds directives
  // alone. HIDDEN sits in a block comment and must stay undefined.
  Write("inc/ids.h",
        "#pragma once\n#define BASE 0x100\n#define PLUS(a, b) ((a) + (b))\n"
        "typedef int NotForTheScript;\n/* #define HIDDEN 1\n*/\n");
  // Each body has to come down to one number, stored as a 16-bit word. The expression case is
  // 0x101 + 2 - 6 / 3 = 0x101; the system constants are 2 + -1 + 8 = 9.
  struct Case {
    const char* what;
    std::string body;
    uint16_t value;
  } cases[] = {
      {"macro from an included header", "BASE", 0x100},
      {"function-like macro", "PLUS(BASE, 2)", 0x102},
      {"expression", "(BASE | 1) + 2 - (3 * 2) / 3", 0x101},
      {"#if with defined and comparison",
       "\n#if defined(BASE) && BASE >= 0x100 && !defined HIDDEN\n 1\n#else\n 2\n#endif\n", 1},
      {"#elif", "\n#if BASE == 1\n 1\n#elif BASE == 0x100\n 3\n#else\n 2\n#endif\n", 3},
      {"#ifndef and #undef", "\n#undef BASE\n#ifndef BASE\n 9\n#endif\n", 9},
      {"comments", "/* 1 */ 4 // 5\n", 4},
      {"system constants", "IDCANCEL + IDC_STATIC + 8", 9},
  };
  for (const Case& c : cases) {
    // The body lands in the middle of a line. Cases with directives therefore begin with a
    // newline, and the one with a // comment ends with one so that END is not swallowed.
    auto set = Compile("#include <windows.h>\n#include \"ids.h\"\n1 RCDATA BEGIN " + c.body + " END\n",
                       {dir_ + "/inc"});
    const vornrc::Resource* r = Find(set, ResId::Number(10), ResId::Number(1));
    ASSERT_NE(r, nullptr) << c.what;
    EXPECT_EQ(r->data, Bytes().W(c.value).b) << c.what;
  }
}

TEST_F(VornrcTest, DataBlocksStringsAndCodePages) {
  auto set = Compile(
      "1 RCDATA BEGIN \"ab\", L\"c\", 0x0102, 0x03040506L END\n"
      "2 RCDATA BEGIN \"\\x41\\t\"\"\" END\n"
      "custom MyType BEGIN 1 END\n"
      "STRINGTABLE BEGIN 17, \"\xe4\" 33 \"x\" \"y\" END\n"
      "#pragma code_page(65001)\n"
      "STRINGTABLE BEGIN 18 \"\xc3\xa4\xe2\x82\xac\" END\n");
  // Plain strings give one byte per character and no terminator, L strings give two bytes, numbers
  // two, and numbers with the suffix L four.
  EXPECT_EQ(Find(set, ResId::Number(10), ResId::Number(1))->data,
            (std::vector<uint8_t>{'a', 'b', 'c', 0, 2, 1, 6, 5, 4, 3}));
  // \x41 is 'A', and a doubled quote inside a string stands for one quote.
  EXPECT_EQ(Find(set, ResId::Number(10), ResId::Number(2))->data, (std::vector<uint8_t>{'A', '\t', '"'}));
  // Unquoted type and resource names are stored in upper case.
  EXPECT_NE(Find(set, ResId::Text(u"MYTYPE"), ResId::Text(u"CUSTOM")), nullptr);
  // Block 2 holds ids 16..31: counted UTF-16 strings, 16 of them.
  const vornrc::Resource* block = Find(set, ResId::Number(6), ResId::Number(2));
  ASSERT_NE(block, nullptr);
  Bytes e;
  e.W(0).W(1).W(0xE4).W(2).W(0xE4).W(0x20AC);
  for (int i = 3; i < 16; ++i) e.W(0);
  EXPECT_EQ(block->data, e.b);
  const vornrc::Resource* third = Find(set, ResId::Number(6), ResId::Number(3));
  ASSERT_NE(third, nullptr);
  // Bytes 0 and 1 are the zero length of id 32, so byte 2 is the low byte of the length of id 33.
  // The adjacent strings "x" "y" were joined into two characters.
  EXPECT_EQ(third->data[2], 2);  // id 33 ("x" "y") is the second of block 3
}

// The expected block is built with zero lengths, which are filled in once the end of each part is
// known. A length leaves out the padding after its part but includes everything nested inside.
TEST_F(VornrcTest, VersionInfoLayout) {
  auto set = Compile(
      "1 VERSIONINFO FILEVERSION 1,2,3,4 PRODUCTVERSION 5,6\n"
      "BEGIN BLOCK \"StringFileInfo\" BEGIN BLOCK \"040904b0\" BEGIN\n"
      "  VALUE \"A\", \"xy\\0\"\n"
      "END END BLOCK \"VarFileInfo\" BEGIN VALUE \"Translation\", 0x409, 1200 END END\n");
  const vornrc::Resource* r = Find(set, ResId::Number(16), ResId::Number(1));
  ASSERT_NE(r, nullptr);
  Bytes e;
  e.W(0).W(52).W(0).S("VS_VERSION_INFO").W(0);  // length set below; key padded to 40
  // Versions are stored as two words per value: 1,2,3,4 gives 0x10002 and 0x30004. PRODUCTVERSION
  // 5,6 gives 0x50006, and the two numbers left out count as zero.
  e.D(0xFEEF04BD).D(0x10000).D(0x10002).D(0x30004).D(0x50006).D(0);
  for (int i = 0; i < 7; ++i) e.D(0);
  size_t sfi = e.b.size();  // 92
  e.W(0).W(0).W(1).S("StringFileInfo");  // 6 + 30 = 36: aligned
  size_t table = e.b.size();
  e.W(0).W(0).W(1).S("040904b0");  // 6 + 18 = 24: aligned
  size_t value = e.b.size();
  // The length of a text value is counted in characters with the terminator, so "xy" has 3. The \0
  // written in the script does not lead to a second terminator.
  e.W(0).W(3).W(1).S("A").W(0).S("xy");  // key 4 bytes, padded to 12, then "xy" with terminator
  auto put = [&](size_t at, size_t end) { e.b[at] = (end - at) & 0xFF; e.b[at + 1] = ((end - at) >> 8) & 0xFF; };
  // The three parts end at the same byte, 170, so they are closed before the padding is added.
  // From the starts 152, 128 and 92 their lengths are 18, 42 and 78.
  put(value, e.b.size());
  put(table, e.b.size());
  put(sfi, e.b.size());
  e.W(0);  // padding before the next block
  size_t vfi = e.b.size();
  e.W(0).W(0).W(1).S("VarFileInfo").W(0);  // 6 + 24 = 30, padded to 32
  size_t tr = e.b.size();
  // For binary values the length is in bytes, 4 for the two words, and the type word is 0 instead
  // of 1.
  e.W(0).W(4).W(0).S("Translation").W(0).W(0x409).W(1200);
  put(tr, e.b.size());
  put(vfi, e.b.size());
  put(0, e.b.size());
  EXPECT_EQ(r->data, e.b);
}

TEST_F(VornrcTest, IconFileBecomesImagesAndAGroup) {
  Bytes ico;
  // The header has 6 bytes and each of the two entries 16, so the first image starts at 38. It is
  // 3 bytes long, which puts the second at 41.
  ico.W(0).W(1).W(2);
  ico.b.insert(ico.b.end(), {16, 16, 0, 0});
  ico.W(1).W(32).D(3).D(38);
  ico.b.insert(ico.b.end(), {32, 32, 0, 0});
  ico.W(1).W(8).D(2).D(41);
  ico.b.insert(ico.b.end(), {'a', 'b', 'c', 'd', 'e'});
  Write("res/app.ico", std::string(ico.b.begin(), ico.b.end()));
  // Both lines name the same file, once with a backslash and other letter case. Each ICON
  // statement stores its own copies of the images, with the ids 1, 2 and then 3, 4.
  auto set = Compile("115 ICON \"res\\\\APP.ico\"\n118 ICON \"res/app.ico\"\n");
  EXPECT_EQ(Find(set, ResId::Number(3), ResId::Number(1))->data, (std::vector<uint8_t>{'a', 'b', 'c'}));
  EXPECT_EQ(Find(set, ResId::Number(3), ResId::Number(2))->data, (std::vector<uint8_t>{'d', 'e'}));
  EXPECT_NE(Find(set, ResId::Number(3), ResId::Number(4)), nullptr);  // ids go on through the script
  Bytes group;
  group.W(0).W(1).W(2);
  group.b.insert(group.b.end(), {16, 16, 0, 0});
  // Group entries match the file's entries except for the end, where the 32-bit file offset gives
  // way to the 16-bit id of the image.
  group.W(1).W(32).D(3).W(1);
  group.b.insert(group.b.end(), {32, 32, 0, 0});
  group.W(1).W(8).D(2).W(2);
  EXPECT_EQ(Find(set, ResId::Number(14), ResId::Number(115))->data, group.b);
}

// Each script must fail with a message that starts with the expected text. What follows may vary,
// such as the place of the first definition or the reason an icon was refused.
TEST_F(VornrcTest, MistakesAreReportedWithFileAndLine) {
  Write("bad.ico", "not an icon");
  struct Case {
    std::string script;
    std::string message;
  } cases[] = {
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  BOGUS 1, 2\nEND\n", "script.rc(3): error: unknown control 'BOGUS'"},
      {"1 RCDATA BEGIN \"abc\nEND\n", "script.rc(1): error: string not terminated"},
      {"1 RCDATA BEGIN UNDEFINED_ID END\n", "script.rc(1): error: undefined name UNDEFINED_ID"},
      {"\n#if 1\n1 RCDATA BEGIN 1 END\n", "script.rc(4): error: #if without #endif"},
      {"#endif\n", "script.rc(1): error: #endif without #if"},
      {"#include \"missing.h\"\n", "script.rc(1): error: cannot find include file \"missing.h\""},
      {"1 ICON \"bad.ico\"\n", "script.rc(1): error: icon file"},
      {"1 RCDATA \"nofile.bin\"\n", "script.rc(1): error: cannot find file \"nofile.bin\""},
      {"1 RCDATA BEGIN 1 END\n1 RCDATA BEGIN 2 END\n", "script.rc(2): error: resource 1 of type 10 is defined twice"},
      {"1 VERSIONINFO\nFILEVERSION 1,2\nBOGUS 3\nBEGIN END\n", "script.rc(3): error: unknown statement 'BOGUS'"},
      {"STRINGTABLE BEGIN 1 \"a\"\n 1 \"b\" END\n", "script.rc(2): error: string 1 is defined twice"},
      {"1 RCDATA BEGIN 1 / 0 END\n", "script.rc(1): error: division by zero"},
      {"#error stop here\n", "script.rc(1): error: #error stop here"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n", "script.rc(2): error: unexpected end of script"},
  };
  for (const Case& c : cases) {
    // A script that compiles without an error gives "(no error)" here and so fails the comparison.
    std::string m = ErrorOf(c.script);
    EXPECT_EQ(m.substr(0, c.message.size()), c.message) << c.script;
  }
}

// The table has a header of 16 bytes and then entries of 20 bytes: type, name, language, data
// offset and data size. Two entries end at 16 + 2 * 20 = 56, the least size the reads below need.
TEST_F(VornrcTest, TableLayout) {
  auto set = Compile("1 RCDATA BEGIN 0x0201 END\nname page BEGIN \"xyz\" END\n");
  std::vector<uint8_t> t = vornrc::BuildTable(set);
  auto u32 = [&](size_t at) { return t[at] | (t[at + 1] << 8) | (t[at + 2] << 16) | (uint32_t(t[at + 3]) << 24); };
  ASSERT_GE(t.size(), 56u);
  EXPECT_EQ(u32(0), WIN32RES_MAGIC);
  EXPECT_EQ(u32(4), WIN32RES_VERSION | (WIN32RES_ENTRY_SIZE << 16));
  EXPECT_EQ(u32(8), 2u);
  EXPECT_EQ(u32(12), t.size());
  // Entry 0: RT_RCDATA 1 (numbers sort first); entry 1: named type PAGE, name NAME.
  EXPECT_EQ(u32(16), 10u);
  EXPECT_EQ(u32(20), 1u);
  EXPECT_EQ(u32(24), 0x0409u);
  EXPECT_EQ(u32(28) % WIN32RES_DATA_ALIGN, 0u);
  EXPECT_EQ(u32(32), 2u);
  // 0x0201 is stored low byte first, so the data starts with 1.
  EXPECT_EQ(t[u32(28)], 1);
  EXPECT_EQ(u32(36) & WIN32RES_NAMED, WIN32RES_NAMED);
  // With the flag bit removed, the value is the offset of a counted string: a 16-bit length and
  // then the UTF-16 units. Reading one byte of the length is enough for the four letters of PAGE.
  size_t type = u32(36) & ~WIN32RES_NAMED;
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(&t[type + 2]), t[type]), u"PAGE");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&t[u32(48)]), u32(52)), "xyz");
  // The generated source is searched for two markers, the section name and "used", and is not
  // compiled here.
  std::string source = vornrc::EmitSource(t, "x.rc");
  EXPECT_NE(source.find("section(\"" WIN32RES_SECTION "\")"), std::string::npos);
  EXPECT_NE(source.find("used"), std::string::npos);
}

}  // namespace
