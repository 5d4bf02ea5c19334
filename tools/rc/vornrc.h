// Shared declarations of the resource compiler's parts: tokens, the preprocessor, the resource
// set that the parser fills, and the writers of the binary layouts.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace vornrc {

// ---- Errors -------------------------------------------------------------------------------

struct Location {
  std::string file;
  int line = 0;
};

// A mistake in the script: printed as "file(line): error: what".
class CompileError : public std::runtime_error {
 public:
  CompileError(const Location& where, const std::string& what)
      : std::runtime_error(what), where_(where) {}
  const Location& where() const { return where_; }
  std::string Message() const;

 private:
  Location where_;
};

[[noreturn]] void Fail(const Location& where, const std::string& what);

// ---- Texts (text.cpp) -----------------------------------------------------------------------

// Code pages a script may be written in.
constexpr int kCodePageAnsi = 1252;
constexpr int kCodePageUtf8 = 65001;

// Decodes bytes of a script in `codePage` into UTF-16.
std::u16string DecodeBytes(const std::string& bytes, int codePage);

// UTF-8 form of a UTF-16 text, for messages.
std::string ToUtf8(const std::u16string& text);

// Upper-case form of a resource name, as the Windows resource compiler keeps names.
std::u16string UpperName(const std::u16string& name);

// ---- Tokens and the preprocessor (preprocessor.cpp) -------------------------------------------

enum class TokenKind { Identifier, Number, String, Punct };

struct Token {
  TokenKind kind = TokenKind::Punct;
  std::string text;       // identifier or punctuator; the spelling of a number
  int64_t value = 0;      // Number
  bool isLong = false;    // Number with an L suffix
  std::string bytes;      // String: the bytes after escapes, in the script's code page (narrow)
  std::u16string wide;    // String: the text in UTF-16
  bool isWide = false;    // String written L"..."
  Location where;
  std::vector<std::string> hidden;  // macros that must not expand again inside this token's expansion

  bool Is(const char* punct) const { return kind == TokenKind::Punct && text == punct; }
  bool IsWord(const char* word) const;  // identifier, compared without regard to letter case
};

struct Macro {
  bool functionLike = false;
  std::vector<std::string> params;
  std::vector<Token> body;
};

// Runs the preprocessor over a script and gives its tokens with macros expanded.
class Preprocessor {
 public:
  explicit Preprocessor(std::vector<std::string> includeDirs);

  // Defines an object-like macro from its text ("0x409", "(WS_CHILD | WS_VISIBLE)").
  void Define(const std::string& name, const std::string& value);

  std::vector<Token> Run(const std::string& path);

  // Every file that Run read.
  const std::vector<std::string>& Files() const { return files_; }

 private:
  struct Source;
  struct Condition {
    bool active;       // lines are taken
    bool taken;        // some branch of this #if was taken
    bool parentActive;
  };

  void RunFile(const std::string& path, bool directivesOnly, const Location& from);
  void Directive(Source& src, const std::string& line, int lineNo);
  void Flush();
  bool Active() const;
  std::vector<Token> Expand(std::vector<Token> input) const;
  int64_t EvaluateCondition(std::vector<Token> tokens, const Location& where) const;
  std::string FindInclude(const std::string& name, const std::string& fromFolder, bool angled) const;

  std::vector<std::string> includeDirs_;
  std::map<std::string, Macro> macros_;
  std::vector<Condition> conditions_;
  std::vector<Token> chunk_;  // tokens read since the last directive, not yet expanded
  std::vector<Token> out_;
  std::vector<std::string> files_;
  int codePage_ = kCodePageAnsi;
  int depth_ = 0;
};

// Lexes one line or a whole text into tokens; `inComment` carries an open /* */ across calls.
// Strings are decoded with `codePage`.
void LexText(const std::string& text, size_t& pos, int& line, const std::string& file, int codePage,
             bool stopAtLineEnd, std::vector<Token>& out, bool& inComment);

// Evaluates an integer expression starting at tokens[pos]; moves pos past it. In preprocessor
// mode identifiers count as 0 and the logical and comparison operators are allowed; otherwise an
// identifier is an error. The expression ends at the first token that cannot continue it.
int64_t EvaluateExpression(const std::vector<Token>& tokens, size_t& pos, bool preprocessorMode,
                           const Location& where);

// Like EvaluateExpression, but ends before a '|' at the outer level: one term of a style.
int64_t EvaluateStyleTerm(const std::vector<Token>& tokens, size_t& pos, const Location& where);

// The constants that scripts take from the system headers they include.
void DefineSystemConstants(Preprocessor& pp);

// ---- Resources ------------------------------------------------------------------------------

// A resource type or name: a number or an upper-case text.
struct ResId {
  bool isNumber = true;
  uint16_t number = 0;
  std::u16string text;

  static ResId Number(uint16_t n) { ResId r; r.number = n; return r; }
  static ResId Text(const std::u16string& t) { ResId r; r.isNumber = false; r.text = UpperName(t); return r; }
  bool operator<(const ResId& o) const;
  bool operator==(const ResId& o) const;
  std::string Describe() const;
};

struct Resource {
  ResId type;
  ResId name;
  uint16_t language = 0;
  std::vector<uint8_t> data;
  Location where;
};

struct ResourceSet {
  std::vector<Resource> resources;
  uint16_t nextIconId = 1;  // RT_ICON images are numbered through the whole script
  // String tables collect into blocks of 16 by (language, block number).
  std::map<std::pair<uint16_t, uint16_t>, std::vector<std::u16string>> stringBlocks;
  std::map<std::pair<uint16_t, uint16_t>, uint16_t> stringPresent;  // bit i: string i was given

  std::vector<std::string> inputs;  // files read, for the build's dependency list

  void Add(Resource r);  // fails on a duplicate type, name and language
};

// Resource types that the compiler writes.
enum : uint16_t {
  kRtCursor = 1, kRtBitmap = 2, kRtIcon = 3, kRtMenu = 4, kRtDialog = 5, kRtString = 6,
  kRtRcData = 10, kRtGroupCursor = 12, kRtGroupIcon = 14, kRtVersion = 16, kRtHtml = 23,
  kRtManifest = 24,
};

// ---- Binary writers ---------------------------------------------------------------------------

// Little-endian byte buffer with the alignment rules of resource data.
class ByteWriter {
 public:
  void U8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v) { U8(v & 0xFF); U8((v >> 8) & 0xFF); }
  void U32(uint32_t v) { U16(v & 0xFFFF); U16(v >> 16); }
  void Text(const std::u16string& s) { for (char16_t c : s) U16(c); U16(0); }  // with terminator
  void Align(size_t n) { while (bytes.size() % n) U8(0); }
  void Put16(size_t at, uint32_t v) { bytes[at] = v & 0xFF; bytes[at + 1] = (v >> 8) & 0xFF; }
  void Append(const std::vector<uint8_t>& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
  size_t Size() const { return bytes.size(); }
  std::vector<uint8_t> bytes;
};

// A text or a number where a dialog template allows either (sz_Or_Ord).
struct TextOrOrdinal {
  bool isOrdinal = false;
  uint16_t ordinal = 0;
  std::u16string text;
};

struct DialogControl {
  TextOrOrdinal className;  // predefined classes as ordinals 0x80..0x85
  TextOrOrdinal text;
  uint32_t id = 0;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  uint32_t helpId = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  std::vector<uint8_t> extra;  // creation data (DIALOGEX BEGIN..END after a control)
};

struct Dialog {
  bool extended = false;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  uint32_t helpId = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  TextOrOrdinal menu;       // empty text: none
  TextOrOrdinal className;  // empty text: the dialog class
  std::u16string caption;
  bool hasFont = false;
  uint16_t pointSize = 0;
  uint16_t weight = 0;
  uint8_t italic = 0;
  uint8_t charset = 1;
  std::u16string typeface;
  std::vector<DialogControl> controls;
};

// DLGTEMPLATE or DLGTEMPLATEEX with its items (dialogs.cpp).
std::vector<uint8_t> WriteDialog(const Dialog& dialog);

// One node of a VS_VERSIONINFO tree: a BLOCK with children, or a VALUE.
struct VersionNode {
  std::u16string key;
  bool isText = false;              // value is text (wType 1)
  std::u16string text;              // text value, without terminator
  std::vector<uint8_t> binary;      // binary value
  std::vector<VersionNode> children;
  bool isBlock = false;
};

struct VersionInfo {
  uint32_t fileVersionMS = 0, fileVersionLS = 0;
  uint32_t productVersionMS = 0, productVersionLS = 0;
  uint32_t fileFlagsMask = 0, fileFlags = 0, fileOS = 0, fileType = 0, fileSubtype = 0;
  std::vector<VersionNode> blocks;
};

// VS_VERSIONINFO with VS_FIXEDFILEINFO (versioninfo.cpp).
std::vector<uint8_t> WriteVersionInfo(const VersionInfo& info);

// Adds the RT_ICON images of an .ico file and their RT_GROUP_ICON directory (icons.cpp).
void AddIconFile(ResourceSet& set, const ResId& name, uint16_t language, const std::string& path,
                 const Location& where);

// String blocks become RT_STRING resources (16 counted UTF-16 strings each).
void AddStringBlocks(ResourceSet& set);

// ---- Parser (parser.cpp) ------------------------------------------------------------------

// Compiles the statements of a preprocessed script into `set`. `searchDirs` are the folders
// where files named by the script are looked for after the folder of the script itself.
void ParseScript(const std::vector<Token>& tokens, const std::vector<std::string>& searchDirs,
                 ResourceSet& set);

// Whole compilation: preprocess, parse, gather string tables.
ResourceSet CompileFile(const std::string& scriptPath, const std::vector<std::string>& includeDirs);

// ---- Output (emitter.cpp) ---------------------------------------------------------------

// The resource table in the layout of win32restable.h.
std::vector<uint8_t> BuildTable(const ResourceSet& set);

// The C++ source that places `table` in the module's resource section.
std::string EmitSource(const std::vector<uint8_t>& table, const std::string& scriptPath);

// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& contents);

// Finds a file named by a script: as given, then in each folder, with letter case ignored in
// every component that does not exist with the exact spelling. Empty when there is none.
std::string ResolveFile(const std::string& name, const std::vector<std::string>& folders);

}  // namespace vornrc
