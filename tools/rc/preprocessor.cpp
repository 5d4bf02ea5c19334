// The preprocessor of resource scripts: #include, #define, conditions, #pragma code_page.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <deque>

#include "vornrc.h"

namespace vornrc {
namespace {

// Headers of the Windows SDK and its class libraries. Scripts include them for constants that
// DefineSystemConstants provides; their text is not ours to read.
const char* const kSystemHeaders[] = {
    "windows.h", "winres.h",   "afxres.h", "winresrc.h", "winuser.h", "winver.h",   "verrsrc.h",
    "commctrl.h", "richedit.h", "winnt.h", "windef.h",   "winbase.h", "wingdi.h",   "winnls.h",
    "dlgs.h",     "prsht.h",    "dde.h",   "ddeml.h",    "shellapi.h", "ntverp.h",  "common.ver",
    "afxres.rc",  "afxprint.rc", "afxolecl.rc", "afxolesv.rc", "afxdb.rc", "atlres.h", "winuser.rh",
    "commctrl.rh", "dlgs.rh",   "winnt.rh", "sdkddkver.h", "targetver.h"};

// Splits at either slash, so "res\windows.h" gives "windows.h"; FolderOf splits at '/' alone. A
// path without a separator comes back whole.
std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder that quoted includes are searched in first: "rc/app.rc" gives "rc", "/app.rc" keeps
// the root as "/", and a bare "app.rc" gives ".".
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

// Compares the base name alone, ignoring case, so a path in front makes no difference: a project's
// own "src/targetver.h" counts as a system header too and is not read.
bool IsSystemHeader(const std::string& name) {
  std::string base = BaseName(name);
  for (const char* h : kSystemHeaders) {
    if (strcasecmp(base.c_str(), h) == 0) return true;
  }
  return false;
}

// C and C header files contribute only their directives, as with the Windows resource compiler.
bool DirectivesOnly(const std::string& path) {
  // Decided by the extension, ignoring case. Without a dot the file counts as a script, and all
  // its text is compiled.
  std::string base = BaseName(path);
  size_t dot = base.find_last_of('.');
  if (dot == std::string::npos) return false;
  std::string ext = base.substr(dot + 1);
  for (const char* e : {"h", "hh", "hpp", "hxx", "c", "cpp", "cxx"}) {
    if (strcasecmp(ext.c_str(), e) == 0) return true;
  }
  return false;
}

// Skips the rest of a line that is not taken, keeping track of block comments.
void SkipLine(const std::string& text, size_t& pos, int& line, bool& inComment) {
  // Ends just past the newline, or at the end of the text. The comment state goes back to the
  // caller, because a block comment opened in skipped text may hide a '#' on a later line.
  while (pos < text.size()) {
    char c = text[pos];
    if (c == '\n') {
      ++pos;
      ++line;
      return;
    }
    if (inComment && c == '*' && pos + 1 < text.size() && text[pos + 1] == '/') {
      inComment = false;
      pos += 2;
      continue;
    }
    if (!inComment && c == '/' && pos + 1 < text.size() && text[pos + 1] == '*') {
      inComment = true;
      pos += 2;
      continue;
    }
    if (!inComment && c == '/' && pos + 1 < text.size() && text[pos + 1] == '/') {
      while (pos < text.size() && text[pos] != '\n') ++pos;
      // The newline is left for the top of the loop, which counts the line and returns.
      continue;
    }
    ++pos;
  }
}

}  // namespace

// The file a directive stands in. Its path gives the location for errors and the folder that
// quoted includes start from.
struct Preprocessor::Source {
  std::string path;
  bool directivesOnly;
};

Preprocessor::Preprocessor(std::vector<std::string> includeDirs) : includeDirs_(std::move(includeDirs)) {}

// Lexes the value at once, in the ANSI code page, and stores it as an object-like macro. An
// earlier macro of the same name is replaced. Names inside the value are looked up when the macro
// is used, not here.
void Preprocessor::Define(const std::string& name, const std::string& value) {
  Macro m;
  size_t pos = 0;
  int line = 0;
  bool inComment = false;
  LexText(value, pos, line, "<predefined>", kCodePageAnsi, false, m.body, inComment);
  macros_[name] = std::move(m);
}

// RunFile gathers tokens in chunk_, and Flush expands them into out_. The last Flush is needed for
// the text after the final directive. The macro table is not cleared here, so what Define stored
// before the call is in effect.
std::vector<Token> Preprocessor::Run(const std::string& path) {
  out_.clear();
  RunFile(path, false, Location{path, 0});
  Flush();
  return std::move(out_);
}

// Looking at the innermost condition is enough: Directive makes a condition active only when the
// text around it is active as well.
bool Preprocessor::Active() const { return conditions_.empty() || conditions_.back().active; }

// Expands the waiting tokens with the macros as they stand now, so it has to run before macros_
// changes. Macro calls are matched within one chunk: a call whose arguments are interrupted by an
// active directive is reported as not closed.
void Preprocessor::Flush() {
  if (chunk_.empty()) return;
  std::vector<Token> expanded = Expand(std::move(chunk_));
  // A moved-from vector has no specified content, so it is emptied before new tokens are added.
  chunk_.clear();
  out_.insert(out_.end(), std::make_move_iterator(expanded.begin()), std::make_move_iterator(expanded.end()));
}

// Sends lines that start with '#' to Directive and other active text to the lexer. Directive calls
// back here for #include, so the reading state is local while conditions_, chunk_, macros_ and
// codePage_ are shared by all nested files. The depth limit stops a file that includes itself.
// files_ gets an entry for each time a file is read, so a path can appear in it twice.
void Preprocessor::RunFile(const std::string& path, bool directivesOnly, const Location& from) {
  if (depth_ >= 32) Fail(from, "#include nested too deeply at " + path);
  std::string text;
  if (!ReadWholeFile(path, text)) Fail(from, "cannot open " + path);
  files_.push_back(path);
  ++depth_;
  Source src{path, directivesOnly};
  // Conditions already open in the including files. The count must be the same at the end, so an
  // #if has to be closed in the file that opened it.
  size_t conditionBase = conditions_.size();
  size_t pos = 0;
  int line = 1;
  bool inComment = false;
  while (pos < text.size()) {
    size_t p = pos;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t' || text[p] == '\r')) ++p;
    // p only looks ahead: when the line is no directive, pos still stands at its start. A '#'
    // inside an open block comment is plain comment text.
    if (!inComment && p < text.size() && text[p] == '#') {
      std::string directive;
      int startLine = line;
      pos = p + 1;
      while (pos < text.size()) {
        char c = text[pos];
        // A backslash before the line end joins the next line to the directive, so "#define A 1 \"
        // followed by "+ 2" gives the body 1 + 2. The step is 3 for "\r\n" and 2 for a single
        // character. Joined lines are still counted, while errors name startLine, where the
        // directive began.
        if (c == '\\' && pos + 1 < text.size() && (text[pos + 1] == '\n' || text[pos + 1] == '\r')) {
          pos += text[pos + 1] == '\r' && pos + 2 < text.size() && text[pos + 2] == '\n' ? 3 : 2;
          ++line;
          continue;
        }
        ++pos;
        if (c == '\n') {
          ++line;
          break;
        }
        if (c != '\r') directive.push_back(c);
      }
      // Called in inactive text as well, since nested #if and #endif have to be counted there.
      Directive(src, directive, startLine);
      continue;
    }
    if (!Active() || directivesOnly) {
      SkipLine(text, pos, line, inComment);
      continue;
    }
    LexText(text, pos, line, path, codePage_, true, chunk_, inComment);
  }
  if (conditions_.size() != conditionBase) Fail(Location{path, line}, "#if without #endif");
  --depth_;
}

// Quoted names look in the including file's folder before the include folders; names in angle
// brackets skip that folder. The caller takes an empty result as not found.
std::string Preprocessor::FindInclude(const std::string& name, const std::string& fromFolder, bool angled) const {
  std::vector<std::string> folders;
  if (!angled) folders.push_back(fromFolder);
  folders.insert(folders.end(), includeDirs_.begin(), includeDirs_.end());
  return ResolveFile(name, folders);
}

// Conditional directives come first, because they must be followed even in inactive text. Past the
// Active() check, the others are reached in active text alone.
void Preprocessor::Directive(Source& src, const std::string& line, int lineNo) {
  Location where{src.path, lineNo};
  size_t p = 0;
  while (p < line.size() && std::isspace(static_cast<unsigned char>(line[p]))) ++p;
  size_t nameStart = p;
  while (p < line.size() && (std::isalnum(static_cast<unsigned char>(line[p])) || line[p] == '_')) ++p;
  std::string name = line.substr(nameStart, p - nameStart);
  std::string rest = line.substr(p);

  std::vector<Token> tokens;
  // Lexes the rest of the line on demand. Directives that take raw text, such as #include and
  // #error, and conditions in inactive text do not go through the lexer, so odd characters there
  // cause no errors.
  auto lexRest = [&]() {
    size_t pos = 0;
    int ln = lineNo;
    bool inComment = false;
    LexText(rest, pos, ln, src.path, codePage_, false, tokens, inComment);
  };

  if (name == "if" || name == "ifdef" || name == "ifndef") {
    if (!Active()) {
      // The fields are active, taken and parentActive. Marking the condition as taken under an
      // inactive parent keeps every later #elif and #else of it inactive, and its expression is
      // not evaluated.
      conditions_.push_back({false, true, false});
      return;
    }
    lexRest();
    bool value;
    if (name == "if") {
      value = EvaluateCondition(tokens, where) != 0;
    } else {
      if (tokens.empty() || tokens[0].kind != TokenKind::Identifier) Fail(where, "#" + name + " needs a name");
      // One comparison serves both: #ifdef wants "is defined" to be true, #ifndef wants it false.
      // After #undef BASE, #ifndef BASE compares false with false and is active.
      value = (macros_.count(tokens[0].text) != 0) == (name == "ifdef");
    }
    conditions_.push_back({value, value, true});
    return;
  }
  if (name == "elif") {
    if (conditions_.empty()) Fail(where, "#elif without #if");
    Condition& c = conditions_.back();
    // Once a branch was taken, later #elif expressions are not even evaluated. With BASE 0x100,
    // "#if BASE == 1" leaves taken false, "#elif BASE == 0x100" sets it, and the #else after that
    // stays inactive.
    if (!c.parentActive || c.taken) {
      c.active = false;
      return;
    }
    lexRest();
    c.active = EvaluateCondition(tokens, where) != 0;
    c.taken = c.active;
    return;
  }
  if (name == "else") {
    if (conditions_.empty()) Fail(where, "#else without #if");
    Condition& c = conditions_.back();
    c.active = c.parentActive && !c.taken;
    // Set even when this branch is inactive, so no #elif or #else after it can become active.
    c.taken = true;
    return;
  }
  if (name == "endif") {
    if (conditions_.empty()) Fail(where, "#endif without #if");
    conditions_.pop_back();
    return;
  }
  // A lone '#' is allowed and does nothing. Unknown directives in inactive text end here too,
  // without an error.
  if (!Active() || name.empty()) return;

  // Macros in effect change here: expand what came before with the old ones.
  Flush();
  if (name == "include") {
    // The name is read from the raw text and macros are not expanded in it. The opening character
    // decides which closing one is looked for.
    size_t q = rest.find_first_of("\"<");
    if (q == std::string::npos) Fail(where, "#include needs a file name");
    char close = rest[q] == '"' ? '"' : '>';
    size_t e = rest.find(close, q + 1);
    if (e == std::string::npos) Fail(where, "#include file name not terminated");
    std::string file = rest.substr(q + 1, e - q - 1);
    // Checked before the search, so a file of that name in the project is not read either.
    if (IsSystemHeader(file)) return;
    std::string found = FindInclude(file, FolderOf(src.path), close == '>');
    if (found.empty()) {
      if (close == '>') return;  // a system header we do not know: its constants are predefined
      Fail(where, "cannot find include file \"" + file + "\"");
    }
    RunFile(found, DirectivesOnly(found), where);
    return;
  }
  if (name == "define") {
    size_t q = 0;
    while (q < rest.size() && std::isspace(static_cast<unsigned char>(rest[q]))) ++q;
    size_t s = q;
    while (q < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[q])) || rest[q] == '_')) ++q;
    std::string macroName = rest.substr(s, q - s);
    if (macroName.empty() || std::isdigit(static_cast<unsigned char>(macroName[0]))) {
      Fail(where, "#define needs a name");
    }
    Macro m;
    // The parenthesis must follow the name directly: "#define A(x) x" takes a parameter, while
    // "#define A (1)" is a plain macro with the body (1).
    if (q < rest.size() && rest[q] == '(') {
      m.functionLike = true;
      size_t e = rest.find(')', q);
      if (e == std::string::npos) Fail(where, "parameters of macro " + macroName + " not closed");
      std::string params = rest.substr(q + 1, e - q - 1);
      size_t a = 0;
      // With <=, the piece after the last comma is handled too. For "a, b" the pieces are "a" and
      // " b", trimmed to "b"; for "()" the single piece is empty and is dropped, leaving no
      // parameters.
      while (a <= params.size()) {
        size_t c = params.find(',', a);
        if (c == std::string::npos) c = params.size();
        std::string param = params.substr(a, c - a);
        param.erase(0, param.find_first_not_of(" \t"));
        param.erase(param.find_last_not_of(" \t") + 1);
        if (!param.empty()) m.params.push_back(param);
        a = c + 1;
      }
      q = e + 1;
    }
    std::string body = rest.substr(q);
    size_t pos = 0;
    int ln = lineNo;
    bool inComment = false;
    // The body is stored unexpanded, so the names in it take the values in effect where the macro
    // is used.
    LexText(body, pos, ln, src.path, codePage_, false, m.body, inComment);
    macros_[macroName] = std::move(m);
    return;
  }
  if (name == "undef") {
    lexRest();
    if (tokens.empty() || tokens[0].kind != TokenKind::Identifier) Fail(where, "#undef needs a name");
    // Undefining a name that is not defined is no error.
    macros_.erase(tokens[0].text);
    return;
  }
  if (name == "pragma") {
    lexRest();
    if (!tokens.empty() && tokens[0].IsWord("code_page")) {
      if (tokens.size() < 4 || !tokens[1].Is("(") || !tokens[3].Is(")")) Fail(where, "bad #pragma code_page");
      if (tokens[2].kind == TokenKind::Number) {
        codePage_ = tokens[2].value == kCodePageUtf8 ? kCodePageUtf8 : kCodePageAnsi;
      } else if (tokens[2].IsWord("DEFAULT")) {
        codePage_ = kCodePageAnsi;
      }
    }
    return;
  }
  if (name == "error") {
    std::string message = rest;
    message.erase(0, message.find_first_not_of(" \t"));
    Fail(where, "#error " + message);
  }
  if (name == "line" || name == "warning" || name == "ident") return;
  Fail(where, "unknown directive #" + name);
}

// Works from a queue: a macro's replacement goes back to the front and is scanned again. Each
// token carries the names of the macros it came from and is not expanded by those again. With
// "#define A A + 1", A becomes A + 1, and that inner A is passed through because A is in its
// hidden list.
std::vector<Token> Preprocessor::Expand(std::vector<Token> input) const {
  std::deque<Token> queue(std::make_move_iterator(input.begin()), std::make_move_iterator(input.end()));
  std::vector<Token> out;
  // Hidden names stop endless recursion but not growth: in a chain of macros that each use the one
  // before twice, the work doubles with every link. The budget turns that into an error.
  size_t budget = 1000000;
  while (!queue.empty()) {
    Token t = std::move(queue.front());
    queue.pop_front();
    auto it = t.kind == TokenKind::Identifier ? macros_.find(t.text) : macros_.end();
    if (it == macros_.end() || std::find(t.hidden.begin(), t.hidden.end(), t.text) != t.hidden.end()) {
      out.push_back(std::move(t));
      continue;
    }
    if (--budget == 0) Fail(t.where, "expansion of macro " + t.text + " does not end");
    const Macro& m = it->second;
    std::vector<Token> body;
    if (!m.functionLike) {
      body = m.body;
    } else {
      // A function-like macro named without a call stays an ordinary identifier. The "(" may stand
      // on a later line, since the queue has no line ends.
      if (queue.empty() || !queue.front().Is("(")) {
        out.push_back(std::move(t));
        continue;
      }
      queue.pop_front();
      // Starts with one empty argument, and each comma at depth 0 adds another. In PLUS((1, 2), 3)
      // the inner comma is at depth 1, so there are two arguments.
      std::vector<std::vector<Token>> args(1);
      int depth = 0;
      for (;;) {
        if (queue.empty()) Fail(t.where, "call of macro " + t.text + " not closed");
        Token a = std::move(queue.front());
        queue.pop_front();
        if (a.Is("(")) {
          ++depth;
        } else if (a.Is(")")) {
          if (depth == 0) break;
          --depth;
        } else if (a.Is(",") && depth == 0) {
          args.emplace_back();
          continue;
        }
        args.back().push_back(std::move(a));
      }
      // "F()" was read as one empty argument. For a macro without parameters that means none; for
      // one with a single parameter it stays an empty argument.
      if (m.params.empty() && args.size() == 1 && args[0].empty()) args.clear();
      if (args.size() != m.params.size()) {
        Fail(t.where, "macro " + t.text + " takes " + std::to_string(m.params.size()) + " arguments");
      }
      for (const Token& b : m.body) {
        auto p = b.kind == TokenKind::Identifier ? std::find(m.params.begin(), m.params.end(), b.text)
                                                   : m.params.end();
        if (p == m.params.end()) {
          body.push_back(b);
        } else {
          // The count check above keeps this index in range. The argument goes in as written:
          // PLUS(BASE, 2) gives ((BASE) + (2)), and BASE is replaced when the queue is scanned
          // again.
          const std::vector<Token>& arg = args[p - m.params.begin()];
          body.insert(body.end(), arg.begin(), arg.end());
        }
      }
    }
    for (Token& b : body) {
      // Tokens take the position of the macro's use, so errors point at the script line and not at
      // the #define.
      b.where = t.where;
      b.hidden = t.hidden;
      b.hidden.push_back(t.text);
    }
    queue.insert(queue.begin(), std::make_move_iterator(body.begin()), std::make_move_iterator(body.end()));
  }
  return out;
}

// Replaces each "defined" by 1 or 0 before expanding. The other way round, defined(BASE) would
// turn into defined(0x100) and the name would be lost.
int64_t Preprocessor::EvaluateCondition(std::vector<Token> tokens, const Location& where) const {
  std::vector<Token> resolved;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (!tokens[i].IsWord("defined") || tokens[i].text != "defined") {
      resolved.push_back(tokens[i]);
      continue;
    }
    bool paren = i + 1 < tokens.size() && tokens[i + 1].Is("(");
    // n is the index of the name. For "defined(BASE)" at i = 0, n is 2 and i ends on the ")" at 3,
    // so the loop goes on at 4.
    size_t n = i + (paren ? 2 : 1);
    if (n >= tokens.size() || tokens[n].kind != TokenKind::Identifier) Fail(where, "defined needs a name");
    if (paren && (n + 1 >= tokens.size() || !tokens[n + 1].Is(")"))) Fail(where, "defined( not closed");
    Token value;
    value.kind = TokenKind::Number;
    value.value = macros_.count(tokens[n].text) ? 1 : 0;
    value.where = where;
    resolved.push_back(value);
    i = n + (paren ? 1 : 0);
  }
  std::vector<Token> expanded = Expand(std::move(resolved));
  // Reached also when the line was not empty but its macros have empty bodies.
  if (expanded.empty()) Fail(where, "#if needs an expression");
  size_t pos = 0;
  int64_t v = EvaluateExpression(expanded, pos, true, where);
  if (pos != expanded.size()) Fail(where, "unexpected " + expanded[pos].text + " in #if");
  return v;
}

}  // namespace vornrc
