// The statements of a resource script: DIALOG(EX), VERSIONINFO, ICON, STRINGTABLE, RCDATA, HTML,
// user-defined types and LANGUAGE. Statements we do not compile (menus, accelerators) are skipped
// with a warning; the IDE's own blocks (TEXTINCLUDE, DESIGNINFO) silently.
#include <strings.h>

#include <iostream>

#include "vornrc.h"

namespace vornrc {
namespace {

// WS_CHILD (0x40000000) and WS_VISIBLE (0x10000000), the starting style of a CONTROL statement.
constexpr uint32_t kWsChildVisible = 0x50000000u;
constexpr uint32_t kDefaultDialogStyle = 0x80880000u;  // WS_POPUP | WS_BORDER | WS_SYSMENU
constexpr uint32_t kDsSetFont = 0x40u;
constexpr uint32_t kWsCaption = 0x00C00000u;

struct ControlKind {
  const char* keyword;
  uint32_t style;      // default style, WS_CHILD | WS_VISIBLE included
  uint16_t classAtom;  // 0x80 button, 0x81 edit, 0x82 static, 0x83 list box, 0x84 scroll bar, 0x85 combo box
  bool hasText;
};

// The style is where a statement's own style list starts from, so NOT can take defaults away.
// Where hasText is false the statement begins with the id, and expecting a text there would
// misread it.
const ControlKind kControls[] = {
    {"LTEXT", 0x50020000u, 0x82, true},          {"CTEXT", 0x50020001u, 0x82, true},
    {"RTEXT", 0x50020002u, 0x82, true},          {"ICON", 0x50000003u, 0x82, true},
    {"PUSHBUTTON", 0x50010000u, 0x80, true},     {"DEFPUSHBUTTON", 0x50010001u, 0x80, true},
    {"CHECKBOX", 0x50010002u, 0x80, true},       {"AUTOCHECKBOX", 0x50010003u, 0x80, true},
    {"RADIOBUTTON", 0x50000004u, 0x80, true},    {"STATE3", 0x50010005u, 0x80, true},
    {"AUTO3STATE", 0x50010006u, 0x80, true},     {"GROUPBOX", 0x50000007u, 0x80, true},
    {"AUTORADIOBUTTON", 0x50000009u, 0x80, true}, {"PUSHBOX", 0x5001000Au, 0x80, true},
    {"EDITTEXT", 0x50810000u, 0x81, false},      {"LISTBOX", 0x50800001u, 0x83, false},
    {"SCROLLBAR", 0x50000000u, 0x84, false},     {"COMBOBOX", 0x50000000u, 0x85, false},
};

// The order matters: the index added to 0x80 is the class atom, so STATIC at index 2 gives 0x82.
const char* const kClassNames[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};

const char* const kMemoryFlags[] = {"PRELOAD", "LOADONCALL", "FIXED", "MOVEABLE", "DISCARDABLE",
                                    "PURE", "IMPURE", "SHARED", "NONSHARED"};

// "res/a.rc" gives "res", "a.rc" gives ".", and "/a.rc" gives "/", because cutting at the slash
// would leave an empty path there.
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

// Walks the token list once with the cursor pos_ and adds finished resources to the set; strings
// collect in the set's blocks until the script has been read. Errors leave through Fail as
// exceptions, so there is no recovery within a statement. The tokens and search folders are held
// by reference and must outlive the parser.
class Parser {
 public:
  Parser(const std::vector<Token>& tokens, const std::vector<std::string>& searchDirs, ResourceSet& set)
      : t_(tokens), dirs_(searchDirs), set_(set) {}

  void Run() {
    while (pos_ < t_.size()) Statement();
  }

 private:
  // ---- Token access ----
  bool AtEnd() const { return pos_ >= t_.size(); }
  // Running out of tokens is an error here, so code for which the end is acceptable has to test
  // AtEnd first.
  const Token& Peek() const {
    if (AtEnd()) Fail(LastLocation(), "unexpected end of script");
    return t_[pos_];
  }
  // The reference stays valid after the cursor moves, since the token list is not changed during
  // parsing; callers go on using it.
  const Token& Take() {
    const Token& t = Peek();
    ++pos_;
    return t;
  }
  Location LastLocation() const { return t_.empty() ? Location{} : t_.back().where; }
  Location Here() const { return AtEnd() ? LastLocation() : t_[pos_].where; }
  bool Accept(const char* punct) {
    if (!AtEnd() && t_[pos_].Is(punct)) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool AcceptWord(const char* word) {
    if (!AtEnd() && t_[pos_].IsWord(word)) {
      ++pos_;
      return true;
    }
    return false;
  }
  // Commas between fields are optional.
  void SkipComma() { Accept(","); }
  static std::string Spell(const Token& t) {
    if (t.kind == TokenKind::String) return "\"" + ToUtf8(t.wide) + "\"";
    return "'" + t.text + "'";
  }
  bool AtBegin() const { return !AtEnd() && (t_[pos_].IsWord("BEGIN") || t_[pos_].Is("{")); }
  bool AtBlockEnd() const { return !AtEnd() && (t_[pos_].IsWord("END") || t_[pos_].Is("}")); }
  void ExpectBegin(const char* what) {
    if (!AtBegin()) Fail(Here(), std::string("BEGIN expected ") + what + (AtEnd() ? "" : ", not " + Spell(Peek())));
    ++pos_;
  }
  void ExpectEnd(const char* what) {
    if (!AtBlockEnd()) Fail(Here(), std::string("END expected ") + what + (AtEnd() ? "" : ", not " + Spell(Peek())));
    ++pos_;
  }
  // Tells whether a token can start a number, without reading it. Identifiers are left out, so a
  // keyword after a value ends the value list.
  bool AtNumber() const {
    if (AtEnd()) return false;
    const Token& t = t_[pos_];
    return t.kind == TokenKind::Number || t.Is("(") || t.Is("-") || t.Is("~") || t.Is("+");
  }

  // ---- Values ----
  int64_t Number() {
    Location at = Here();
    if (!AtEnd() && t_[pos_].kind == TokenKind::Identifier) Fail(at, "undefined name " + t_[pos_].text);
    return EvaluateExpression(t_, pos_, false, at);
  }
  // A number, and whether it was written as a 32-bit (L) number.
  int64_t Number(bool& isLong) {
    // One L anywhere in the expression makes the whole value long: 1 + 2L is written as 32 bits.
    size_t start = pos_;
    int64_t v = Number();
    isLong = false;
    for (size_t i = start; i < pos_; ++i) isLong = isLong || t_[i].isLong;
    return v;
  }
  // Also swallows the comma after the value. The last field of a list is read with Number instead,
  // so that its comma stays to show whether optional fields follow.
  int16_t Coordinate() {
    int64_t v = Number();
    SkipComma();
    return static_cast<int16_t>(v);
  }
  // Applies the terms from left to right. Starting from 0x50000000, NOT 0x10000000 | 0x00010000
  // first clears a bit to give 0x40000000 and then gives 0x40010000. This is why terms are read
  // one at a time and not as one expression.
  uint32_t Style(uint32_t initial) {
    uint32_t v = initial;
    for (;;) {
      bool negate = AcceptWord("NOT");
      uint32_t term = static_cast<uint32_t>(EvaluateStyleTerm(t_, pos_, Here()));
      v = negate ? (v & ~term) : (v | term);
      if (!Accept("|")) return v;
    }
  }
  // One string or several adjacent pieces.
  std::u16string String(const char* what) {
    if (AtEnd() || Peek().kind != TokenKind::String) {
      Fail(Here(), std::string("string expected for ") + what + (AtEnd() ? "" : ", not " + Spell(Peek())));
    }
    std::u16string s;
    while (!AtEnd() && Peek().kind == TokenKind::String) s += Take().wide;
    return s;
  }
  // A name may be a string, a bare identifier or a number. An identifier becomes a text name and
  // is not an error, unlike in Number.
  ResId Name(const char* what) {
    const Token& t = Peek();
    if (t.kind == TokenKind::String) return ResId::Text(String(what));
    if (t.kind == TokenKind::Identifier) {
      ++pos_;
      return ResId::Text(DecodeBytes(t.text, kCodePageAnsi));
    }
    if (!AtNumber()) Fail(t.where, std::string(what) + " expected, not " + Spell(t));
    Location at = Here();
    int64_t v = Number();
    if (v < 0 || v > 0xFFFF) {
      // Small negative numbers are accepted as their 16-bit pattern, so the common control id -1
      // becomes 0xFFFF.
      if (v >= -0x8000 && v < 0) return ResId::Number(static_cast<uint16_t>(v));
      Fail(at, std::string(what) + " " + std::to_string(v) + " is out of range");
    }
    return ResId::Number(static_cast<uint16_t>(v));
  }
  TextOrOrdinal TextOrOrd(const char* what) {
    TextOrOrdinal r;
    if (!AtEnd() && Peek().kind == TokenKind::String) {
      r.text = String(what);
    } else {
      ResId id = Name(what);
      r.isOrdinal = id.isNumber;
      r.ordinal = id.number;
      r.text = id.text;
    }
    return r;
  }
  std::string DataFile(const char* what) {
    const Token& t = Peek();
    if (t.kind != TokenKind::String) Fail(t.where, std::string("file name in quotes expected for ") + what);
    // Uses the bytes of the literal and not its decoded text, and takes a single token: a string
    // after it is not joined to the name.
    std::string name = t.bytes;
    Take();
    // The folder of the script file that holds the statement comes first, so an included script
    // finds files next to itself before the include folders are tried.
    std::vector<std::string> folders{FolderOf(t.where.file)};
    folders.insert(folders.end(), dirs_.begin(), dirs_.end());
    std::string found = ResolveFile(name, folders);
    if (found.empty()) Fail(t.where, "cannot find file \"" + name + "\"");
    return found;
  }
  std::vector<uint8_t> ReadData(const std::string& path, const Location& where) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) Fail(where, "cannot read " + path);
    // Recorded so that the dependency file lists it.
    set_.inputs.push_back(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }
  // Raw data between BEGIN and END: strings (no terminator added) and 16-bit or, with L, 32-bit numbers.
  std::vector<uint8_t> DataBlock() {
    ExpectBegin("before the data");
    ByteWriter w;
    while (!AtBlockEnd()) {
      if (Accept(",")) continue;
      const Token& t = Peek();
      if (t.kind == TokenKind::String) {
        Take();
        // Wide strings are written as 16-bit units, narrow ones as the bytes of the script,
        // without conversion.
        if (t.isWide) {
          for (char16_t c : t.wide) w.U16(c);
        } else {
          for (char c : t.bytes) w.U8(static_cast<unsigned char>(c));
        }
        continue;
      }
      bool isLong;
      uint32_t v = static_cast<uint32_t>(Number(isLong));
      if (isLong) {
        w.U32(v);
      } else {
        w.U16(v & 0xFFFF);
      }
    }
    ++pos_;
    return std::move(w.bytes);
  }
  uint16_t LanguageArgs() {
    int64_t primary = Number();
    SkipComma();
    int64_t sub = Number();
    // The language id has the primary language in the low 10 bits and the sublanguage above: 9, 1
    // gives 0x0409.
    return static_cast<uint16_t>((sub << 10) | (primary & 0x3FF));
  }
  // Repeats until a full pass over the list finds nothing, so flags may come in any order. They
  // are accepted and dropped.
  void SkipMemoryFlags() {
    for (bool again = true; again && !AtEnd();) {
      again = false;
      for (const char* f : kMemoryFlags) {
        if (AcceptWord(f)) again = true;
      }
    }
  }
  // LANGUAGE, CHARACTERISTICS and VERSION inside a resource.
  bool CommonOption(uint16_t& language) {
    // Reads one option and returns true, or returns false with the cursor unmoved. The loops of
    // the callers rely on that to stop at the first token that is something else. The values of
    // CHARACTERISTICS and VERSION are parsed but not kept.
    if (AcceptWord("LANGUAGE")) {
      language = LanguageArgs();
      return true;
    }
    if (AcceptWord("CHARACTERISTICS") || AcceptWord("VERSION")) {
      Number();
      return true;
    }
    return false;
  }
  void SkipBlock() {
    while (!AtBegin()) Take();
    // Nested blocks are counted, so the END of an inner popup does not finish the skip. A block
    // that is never closed runs into the error in Peek.
    int depth = 0;
    do {
      if (AtBegin()) ++depth;
      if (AtBlockEnd()) --depth;
      Take();
    } while (depth > 0);
  }
  void AddResource(ResId type, ResId name, uint16_t language, std::vector<uint8_t> data, const Location& where) {
    Resource r;
    r.type = std::move(type);
    r.name = std::move(name);
    r.language = language;
    r.data = std::move(data);
    r.where = where;
    set_.Add(std::move(r));
  }

  // ---- Statements ----
  void Statement() {
    const Token& first = Peek();
    // These statements have no name in front, so they must be tested before Name, which would take
    // the keyword as a resource name.
    if (first.IsWord("LANGUAGE")) {
      Take();
      language_ = LanguageArgs();
      return;
    }
    if (first.IsWord("STRINGTABLE")) {
      Take();
      StringTable();
      return;
    }
    if (first.IsWord("CHARACTERISTICS") || first.IsWord("VERSION")) {
      Take();
      Number();
      return;
    }
    Location where = first.where;
    ResId name = Name("resource name");
    if (AtEnd()) Fail(where, "resource type expected after the name " + name.Describe());
    // This reference is still used after Take, to tell DIALOGEX from DIALOG.
    const Token& type = Peek();
    if (type.IsWord("DIALOG") || type.IsWord("DIALOGEX")) {
      Take();
      DialogStatement(name, type.IsWord("DIALOGEX"), where);
    } else if (type.IsWord("VERSIONINFO")) {
      Take();
      VersionStatement(name, where);
    } else if (type.IsWord("ICON")) {
      Take();
      SkipMemoryFlags();
      // Works on a copy: a LANGUAGE inside the statement holds for this icon, while language_ goes
      // on for the resources after it.
      uint16_t language = language_;
      while (CommonOption(language)) {
      }
      AddIconFile(set_, name, language, DataFile("the icon"), where);
    } else if (type.IsWord("BITMAP")) {
      Take();
      SkipMemoryFlags();
      std::vector<uint8_t> data = ReadData(DataFile("the bitmap"), where);
      // A bitmap resource begins at the info header, so the 14-byte file header that starts with
      // "BM" is cut off. Data without that mark is stored as read.
      if (data.size() >= 14 && data[0] == 'B' && data[1] == 'M') data.erase(data.begin(), data.begin() + 14);
      AddResource(ResId::Number(kRtBitmap), name, language_, std::move(data), where);
    } else if (type.IsWord("TEXTINCLUDE") || type.IsWord("DESIGNINFO") || type.IsWord("GUIDELINES")) {
      Take();
      SkipBlock();
    } else if (type.IsWord("MENU") || type.IsWord("MENUEX") || type.IsWord("ACCELERATORS") ||
               type.IsWord("TOOLBAR")) {
      std::cerr << where.file << "(" << where.line << "): warning: " << type.text
                << " resources are not compiled; " << name.Describe() << " is left out\n";
      Take();
      SkipBlock();
    } else if (type.IsWord("CURSOR") || type.IsWord("FONT") || type.IsWord("MESSAGETABLE")) {
      std::cerr << where.file << "(" << where.line << "): warning: " << type.text
                << " resources are not compiled; " << name.Describe() << " is left out\n";
      Take();
      SkipMemoryFlags();
      // The file name, a single token, is passed over without opening the file.
      Take();
    } else {
      ResId typeId;
      if (type.IsWord("RCDATA")) {
        Take();
        typeId = ResId::Number(kRtRcData);
      } else if (type.IsWord("HTML")) {
        Take();
        typeId = ResId::Number(kRtHtml);
      } else if (type.IsWord("DLGINIT")) {
        Take();
        typeId = ResId::Number(240);
      } else {
        // Other types are the script's own, given by name or number, and their data is stored as
        // it is.
        typeId = Name("resource type");
      }
      UserData(typeId, name, where);
    }
  }

  void UserData(const ResId& type, const ResId& name, const Location& where) {
    SkipMemoryFlags();
    uint16_t language = language_;
    while (CommonOption(language)) {
    }
    std::vector<uint8_t> data;
    // A string here names a file that holds the data; strings that are data themselves must stand
    // inside BEGIN and END.
    if (!AtEnd() && Peek().kind == TokenKind::String) {
      data = ReadData(DataFile("the resource data"), where);
    } else if (AtBegin()) {
      data = DataBlock();
    } else {
      Fail(Here(), "file name or BEGIN expected for resource " + name.Describe());
    }
    AddResource(type, name, language, std::move(data), where);
  }

  void StringTable() {
    SkipMemoryFlags();
    uint16_t language = language_;
    while (CommonOption(language)) {
    }
    ExpectBegin("after STRINGTABLE");
    while (!AtBlockEnd()) {
      Location at = Here();
      int64_t id = Number();
      if (id < 0 || id > 0xFFFF) Fail(at, "string id " + std::to_string(id) + " is out of range");
      SkipComma();
      std::u16string text = String("the string table entry");
      // Strings are stored in blocks of 16 with ids from 1: string 100 goes to block (100 >> 4) +
      // 1 = 7, slot 100 & 15 = 4. The key holds the language too, so the same id may be defined
      // once per language.
      auto key = std::make_pair(language, static_cast<uint16_t>((id >> 4) + 1));
      std::vector<std::u16string>& block = set_.stringBlocks[key];
      // Several STRINGTABLE statements can fill one block. Resizing a block that already has 16
      // slots leaves its texts alone.
      block.resize(16);
      // A bit mask of the slots in use. The text alone could not tell a string defined as empty
      // from one not defined, and duplicates would pass unseen. String 100 sets bit 4, which is
      // 0x10.
      uint16_t& present = set_.stringPresent[key];
      if (present & (1u << (id & 15))) Fail(at, "string " + std::to_string(id) + " is defined twice");
      present |= static_cast<uint16_t>(1u << (id & 15));
      block[id & 15] = text;
    }
    ++pos_;
  }

  void DialogStatement(const ResId& name, bool extended, const Location& where) {
    Dialog d;
    d.extended = extended;
    SkipMemoryFlags();
    d.x = Coordinate();
    d.y = Coordinate();
    d.cx = Coordinate();
    // Read without its comma, because in DIALOGEX a comma here announces the help id.
    d.cy = static_cast<int16_t>(Number());
    if (extended && Accept(",")) d.helpId = static_cast<uint32_t>(Number());
    uint16_t language = language_;
    bool styleGiven = false;
    // The options may come in any order, so corrections to the style that depend on the font and
    // caption wait until BEGIN.
    while (!AtBegin()) {
      if (AtEnd()) Fail(where, "BEGIN expected in dialog " + name.Describe());
      if (CommonOption(language)) continue;
      const Token& opt = Take();
      if (opt.IsWord("STYLE")) {
        d.style = Style(0);
        styleGiven = true;
      } else if (opt.IsWord("EXSTYLE")) {
        d.exStyle = Style(0);
      } else if (opt.IsWord("CAPTION")) {
        d.caption = String("CAPTION");
      } else if (opt.IsWord("FONT")) {
        d.hasFont = true;
        d.pointSize = static_cast<uint16_t>(Number());
        SkipComma();
        d.typeface = String("the FONT typeface");
        // The trailing fields are nested: italic can be given only after weight, and charset only
        // after italic. WriteDialog stores them for extended dialogs alone.
        if (Accept(",")) {
          d.weight = static_cast<uint16_t>(Number());
          if (Accept(",")) {
            d.italic = Number() ? 1 : 0;
            if (Accept(",")) d.charset = static_cast<uint8_t>(Number());
          }
        }
      } else if (opt.IsWord("CLASS")) {
        d.className = TextOrOrd("the dialog class");
      } else if (opt.IsWord("MENU")) {
        ResId menu = Name("menu name");
        d.menu.isOrdinal = menu.isNumber;
        d.menu.ordinal = menu.number;
        d.menu.text = menu.text;
      } else {
        Fail(opt.where, "unknown statement " + Spell(opt) + " in dialog " + name.Describe());
      }
    }
    ++pos_;  // BEGIN
    if (!styleGiven) d.style = kDefaultDialogStyle;
    // WriteDialog writes the font when hasFont is set, and the dialog manager looks for it when
    // this bit is set. If the two disagreed, the items after the header would be read from the
    // wrong place.
    d.style = d.hasFont ? (d.style | kDsSetFont) : (d.style & ~kDsSetFont);
    // A title needs a title bar, so a caption that is not empty adds WS_CAPTION even to a style
    // given by the script.
    if (!d.caption.empty()) d.style |= kWsCaption;
    while (!AtBlockEnd()) d.controls.push_back(Control(extended));
    ++pos_;  // END
    AddResource(ResId::Number(kRtDialog), name, language, WriteDialog(d), where);
  }

  // Turns the predefined class names into atoms, quoted or not and in any letter case: "Button"
  // becomes ordinal 0x80. Another quoted name stays as text for a class the program registers
  // itself, while an unknown bare word is an error.
  TextOrOrdinal ClassName() {
    TextOrOrdinal c;
    const Token& t = Peek();
    std::string upper;
    if (t.kind == TokenKind::String) {
      c.text = String("the control class");
      // Characters outside ASCII become '?', which occurs in none of the predefined names, so they
      // cannot cause a false match.
      for (char16_t ch : c.text) upper.push_back(ch < 0x80 ? static_cast<char>(ch) : '?');
    } else if (t.kind == TokenKind::Identifier) {
      Take();
      upper = t.text;
      c.text = DecodeBytes(t.text, kCodePageAnsi);
    } else {
      c.isOrdinal = true;
      c.ordinal = static_cast<uint16_t>(Number());
      return c;
    }
    for (size_t i = 0; i < sizeof(kClassNames) / sizeof(kClassNames[0]); ++i) {
      if (strcasecmp(upper.c_str(), kClassNames[i]) == 0) {
        c.isOrdinal = true;
        c.ordinal = static_cast<uint16_t>(0x80 + i);
        c.text.clear();
        return c;
      }
    }
    if (t.kind == TokenKind::Identifier) Fail(t.where, "unknown control class " + t.text);
    return c;
  }

  // Reads one control. The generic CONTROL form gives class and style before the position; the
  // short forms take the class from kControls and have the style after the position. Both then
  // share the optional extended style, help id and data at the end.
  DialogControl Control(bool extended) {
    const Token& key = Take();
    DialogControl c;
    if (key.kind != TokenKind::Identifier) Fail(key.where, "control statement expected, not " + Spell(key));
    if (key.IsWord("CONTROL")) {
      c.text = TextOrOrd("the control text");
      SkipComma();
      c.id = static_cast<uint32_t>(Number());
      SkipComma();
      c.className = ClassName();
      SkipComma();
      c.style = Style(kWsChildVisible);
      SkipComma();
      c.x = Coordinate();
      c.y = Coordinate();
      c.cx = Coordinate();
      c.cy = static_cast<int16_t>(Number());
    } else {
      const ControlKind* kind = nullptr;
      for (const ControlKind& k : kControls) {
        if (key.IsWord(k.keyword)) kind = &k;
      }
      if (!kind) Fail(key.where, "unknown control " + Spell(key));
      c.className.isOrdinal = true;
      c.className.ordinal = kind->classAtom;
      if (kind->hasText) {
        c.text = TextOrOrd("the control text");
        SkipComma();
      }
      c.id = static_cast<uint32_t>(Number());
      SkipComma();
      c.x = Coordinate();
      // The comma is left unread, since for ICON it decides whether a size follows.
      c.y = static_cast<int16_t>(Number());
      bool isIcon = key.IsWord("ICON");
      if (!isIcon) {
        SkipComma();
        c.cx = Coordinate();
        c.cy = static_cast<int16_t>(Number());
      } else if (Accept(",")) {
        c.cx = Coordinate();
        c.cy = static_cast<int16_t>(Number());
      }
      c.style = kind->style;
      // Starts from the defaults of the kind, so an LTEXT with NOT 0x00020000 goes from 0x50020000
      // to 0x50000000.
      if (Accept(",")) c.style = Style(kind->style);
    }
    if (Accept(",")) {
      c.exStyle = Style(0);
      // Help id and creation data exist only in DIALOGEX. In a plain dialog they are not read
      // here, and the next statement fails on them.
      if (extended && Accept(",")) c.helpId = static_cast<uint32_t>(Number());
    }
    if (extended && AtBegin()) c.extra = DataBlock();
    return c;
  }

  void VersionStatement(const ResId& name, const Location& where) {
    VersionInfo info;
    SkipMemoryFlags();
    uint16_t language = language_;
    // Packs up to four 16-bit parts into two words: 1,2,3,4 gives 0x00010002 and 0x00030004. Parts
    // left out are 0, so 1,2 gives a second word of 0.
    auto quad = [&](uint32_t& ms, uint32_t& ls) {
      uint32_t part[4] = {0, 0, 0, 0};
      for (int i = 0; i < 4; ++i) {
        part[i] = static_cast<uint32_t>(Number()) & 0xFFFF;
        if (i < 3 && !Accept(",")) break;
      }
      ms = (part[0] << 16) | part[1];
      ls = (part[2] << 16) | part[3];
    };
    while (!AtBegin()) {
      if (AtEnd()) Fail(where, "BEGIN expected in VERSIONINFO");
      if (CommonOption(language)) continue;
      const Token& opt = Take();
      if (opt.IsWord("FILEVERSION")) {
        quad(info.fileVersionMS, info.fileVersionLS);
      } else if (opt.IsWord("PRODUCTVERSION")) {
        quad(info.productVersionMS, info.productVersionLS);
      } else if (opt.IsWord("FILEFLAGSMASK")) {
        info.fileFlagsMask = static_cast<uint32_t>(Number());
      } else if (opt.IsWord("FILEFLAGS")) {
        info.fileFlags = static_cast<uint32_t>(Number());
      } else if (opt.IsWord("FILEOS")) {
        info.fileOS = static_cast<uint32_t>(Number());
      } else if (opt.IsWord("FILETYPE")) {
        info.fileType = static_cast<uint32_t>(Number());
      } else if (opt.IsWord("FILESUBTYPE")) {
        info.fileSubtype = static_cast<uint32_t>(Number());
      } else {
        Fail(opt.where, "unknown statement " + Spell(opt) + " in VERSIONINFO");
      }
    }
    // The options end at BEGIN, which VersionItems expects and consumes itself.
    info.blocks = VersionItems();
    AddResource(ResId::Number(kRtVersion), name, language, WriteVersionInfo(info), where);
  }

  // Calls itself for the contents of a BLOCK, so each level reads its own BEGIN and END and the
  // nodes form a tree like the script's.
  std::vector<VersionNode> VersionItems() {
    ExpectBegin("in the version block");
    std::vector<VersionNode> items;
    while (!AtBlockEnd()) {
      const Token& key = Take();
      VersionNode n;
      if (key.IsWord("BLOCK")) {
        n.isBlock = true;
        n.key = String("the BLOCK name");
        n.children = VersionItems();
      } else if (key.IsWord("VALUE")) {
        n.key = String("the VALUE name");
        bool hasText = false, hasNumber = false;
        ByteWriter binary;
        std::u16string text;
        // Commas between the pieces are optional. The keywords that can follow a value are
        // identifiers, neither string nor number, and so end the loop.
        while (Accept(",") || (!AtEnd() && (Peek().kind == TokenKind::String || AtNumber()))) {
          if (AtEnd()) break;
          if (Peek().kind == TokenKind::String) {
            std::u16string piece = String("the value");
            text += piece;
            // The pieces are collected both as text and as binary, since a number may still follow
            // and turn the value into binary. There each string piece has a terminator: "ab", 1
            // becomes the units 0x61, 0x62, 0, 1.
            for (char16_t c : piece) binary.U16(c);
            binary.U16(0);
            hasText = true;
          } else if (AtNumber()) {
            bool isLong;
            uint32_t v = static_cast<uint32_t>(Number(isLong));
            if (isLong) {
              binary.U32(v);
            } else {
              binary.U16(v & 0xFFFF);
            }
            hasNumber = true;
          }
        }
        // Strings alone make a text value. Numbers, a mixture or no value at all make a binary
        // one: 0x409, 1200 is stored as the words 0x0409 and 0x04B0.
        if (hasText && !hasNumber) {
          while (!text.empty() && text.back() == 0) text.pop_back();  // "text\0" is "text"
          n.isText = true;
          n.text = text;
        } else {
          n.binary = std::move(binary.bytes);
        }
      } else {
        Fail(key.where, "BLOCK or VALUE expected, not " + Spell(key));
      }
      items.push_back(std::move(n));
    }
    ++pos_;
    return items;
  }

  const std::vector<Token>& t_;
  const std::vector<std::string>& dirs_;
  ResourceSet& set_;
  size_t pos_ = 0;
  uint16_t language_ = 0x0409;  // the compiler's default language, as with /l 0x409
};

}  // namespace

void ParseScript(const std::vector<Token>& tokens, const std::vector<std::string>& searchDirs, ResourceSet& set) {
  Parser(tokens, searchDirs, set).Run();
}

ResourceSet CompileFile(const std::string& scriptPath, const std::vector<std::string>& includeDirs) {
  Preprocessor pp(includeDirs);
  DefineSystemConstants(pp);
  std::vector<Token> tokens = pp.Run(scriptPath);
  ResourceSet set;
  // Set before parsing, because the parser appends the icons and data files it reads; a later
  // assignment would lose them.
  set.inputs = pp.Files();
  ParseScript(tokens, includeDirs, set);
  // Has to wait for the whole script, as any STRINGTABLE may add to a block begun by an earlier
  // one.
  AddStringBlocks(set);
  return set;
}

}  // namespace vornrc
