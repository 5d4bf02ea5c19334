// Tokens of a resource script: identifiers, numbers, strings with their escapes, punctuators.
#include <strings.h>

#include <cctype>
#include <cstring>

#include "vornrc.h"

namespace vornrc {
namespace {

// Two-character punctuators, which win over their first character alone: "<<" is one token and not
// two "<".
const char* const kPuncts[] = {"||", "&&", "==", "!=", "<=", ">=", "<<", ">>", "##"};

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the string literal whose opening quote is at text[pos]. Both forms of a quote inside the
// text are accepted: "" as in resource scripts and \" as in C.
void LexString(const std::string& text, size_t& pos, const Location& where, int codePage, bool wide,
               Token& tok) {
  ++pos;  // opening quote
  // Plain bytes are gathered and decoded together, because decoding them one by one would break
  // characters of several bytes.
  std::string run;  // bytes not yet decoded
  std::u16string units;
  std::string narrow;
  auto flush = [&]() {
    units += DecodeBytes(run, codePage);
    narrow += run;
    run.clear();
  };
  // Adds the value of an escape, after flushing so that order is kept. A wide literal takes it as
  // one UTF-16 unit. A narrow one takes the low byte, decoded with the ANSI code page when the
  // script is UTF-8, since a lone byte such as 0xE9 is not valid UTF-8.
  auto unit = [&](uint32_t v) {
    flush();
    if (wide) {
      units.push_back(static_cast<char16_t>(v));
    } else {
      std::string b(1, static_cast<char>(v & 0xFF));
      units += DecodeBytes(b, codePage == kCodePageUtf8 ? kCodePageAnsi : codePage);
      narrow += b;
    }
  };
  for (;;) {
    if (pos >= text.size() || text[pos] == '\n') Fail(where, "string not terminated");
    char c = text[pos++];
    if (c == '"') {
      if (pos < text.size() && text[pos] == '"') {
        run.push_back('"');
        ++pos;
        continue;
      }
      break;
    }
    if (c != '\\' || pos >= text.size()) {
      if (c != '\r') run.push_back(c);
      continue;
    }
    char e = text[pos++];
    switch (e) {
      case 'n': unit('\n'); break;
      case 'r': unit('\r'); break;
      case 't': unit('\t'); break;
      case 'a': unit('\a'); break;
      case 'b': unit('\b'); break;
      case 'f': unit('\f'); break;
      case 'v': unit('\v'); break;
      case '\\': unit('\\'); break;
      case '"': unit('"'); break;
      case '\'': unit('\''); break;
      case '?': unit('?'); break;
      case 'x':
      case 'X': {
        uint32_t v = 0;
        // The digit limit decides where the escape ends: in a narrow string \x41B is the byte 0x41
        // followed by the letter B.
        int digits = 0, maxDigits = wide ? 4 : 2;
        while (digits < maxDigits && pos < text.size() && HexValue(text[pos]) >= 0) {
          v = v * 16 + HexValue(text[pos++]);
          ++digits;
        }
        if (digits == 0) {
          run += "\\";
          run.push_back(e);
        } else {
          unit(v);
        }
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          uint32_t v = e - '0';
          // Up to two more digits follow the first, so \101 is 65.
          for (int k = 0; k < 2 && pos < text.size() && text[pos] >= '0' && text[pos] <= '7'; ++k) {
            v = v * 8 + (text[pos++] - '0');
          }
          unit(v);
        } else if (e == '\n') {
          Fail(where, "string not terminated");
        } else {
          // Unknown escapes stay as written, as the Windows resource compiler keeps them.
          run.push_back('\\');
          run.push_back(e);
        }
    }
  }
  // Text after the last escape is still waiting in run.
  flush();
  tok.kind = TokenKind::String;
  tok.wide = units;
  tok.bytes = narrow;
  tok.isWide = wide;
}

void LexNumber(const std::string& text, size_t& pos, const Location& where, Token& tok) {
  size_t start = pos;
  uint64_t v = 0;
  if (text[pos] == '0' && pos + 1 < text.size() && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
    pos += 2;
    if (pos >= text.size() || HexValue(text[pos]) < 0) Fail(where, "bad hexadecimal number");
    while (pos < text.size() && HexValue(text[pos]) >= 0) v = v * 16 + HexValue(text[pos++]);
  } else {
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
      v = v * 10 + (text[pos++] - '0');
    }
  }
  bool isLong = false;
  // strchr also finds the terminating zero of its list, so a zero byte in the text has to be ruled
  // out separately.
  while (pos < text.size() && std::strchr("lLuU", text[pos]) && text[pos] != '\0') {
    if (text[pos] == 'l' || text[pos] == 'L') isLong = true;
    ++pos;
  }
  // Without this check 12ab would be split silently into a number and an identifier.
  if (pos < text.size() && IsIdentChar(text[pos])) Fail(where, "bad number " + text.substr(start, pos - start + 1));
  tok.kind = TokenKind::Number;
  tok.value = static_cast<int64_t>(v);
  tok.isLong = isLong;
  tok.text = text.substr(start, pos - start);
}

}  // namespace

// Keywords match in any letter case, so "begin" is BEGIN; a quoted "BEGIN" is a String token and
// does not match.
bool Token::IsWord(const char* word) const {
  return kind == TokenKind::Identifier && strcasecmp(text.c_str(), word) == 0;
}

// Appends tokens to out. The position, line number and comment state belong to the caller, so with
// stopAtLineEnd a script can be read line by line, and a block comment left open on one line goes
// on in the next call.
void LexText(const std::string& text, size_t& pos, int& line, const std::string& file, int codePage,
             bool stopAtLineEnd, std::vector<Token>& out, bool& inComment) {
  while (pos < text.size()) {
    char c = text[pos];
    if (inComment) {
      if (c == '*' && pos + 1 < text.size() && text[pos + 1] == '/') {
        inComment = false;
        pos += 2;
        continue;
      }
      if (c == '\n') {
        // Newlines inside comments count too, or the locations of later tokens would be wrong.
        ++line;
        ++pos;
        if (stopAtLineEnd) return;
        continue;
      }
      ++pos;
      continue;
    }
    if (c == '\n') {
      ++line;
      ++pos;
      if (stopAtLineEnd) return;
      continue;
    }
    // Besides white space this passes over zero bytes and 0x1A, the old DOS end-of-file mark.
    if (std::isspace(static_cast<unsigned char>(c)) || c == '\0' || c == '\x1a') {
      ++pos;
      continue;
    }
    if (c == '/' && pos + 1 < text.size() && text[pos + 1] == '/') {
      while (pos < text.size() && text[pos] != '\n') ++pos;
      continue;
    }
    if (c == '/' && pos + 1 < text.size() && text[pos + 1] == '*') {
      inComment = true;
      pos += 2;
      continue;
    }
    Token tok;
    tok.where = Location{file, line};
    // Must be tested before identifiers, otherwise the L prefix would become a name of its own and
    // the string a narrow one.
    if ((c == 'L' || c == 'l') && pos + 1 < text.size() && text[pos + 1] == '"') {
      ++pos;
      LexString(text, pos, tok.where, codePage, true, tok);
    } else if (c == '"') {
      LexString(text, pos, tok.where, codePage, false, tok);
    } else if (IsIdentStart(c)) {
      size_t start = pos;
      while (pos < text.size() && IsIdentChar(text[pos])) ++pos;
      tok.kind = TokenKind::Identifier;
      tok.text = text.substr(start, pos - start);
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      LexNumber(text, pos, tok.where, tok);
    } else if (c == '\'' && pos + 2 < text.size() && text[pos + 2] == '\'') {
      // A character literal is a number with the value of its single byte: 'A' is 65.
      tok.kind = TokenKind::Number;
      tok.value = static_cast<unsigned char>(text[pos + 1]);
      tok.text = text.substr(pos, 3);
      pos += 3;
    } else {
      tok.kind = TokenKind::Punct;
      tok.text = std::string(1, c);
      for (const char* p : kPuncts) {
        if (text.compare(pos, 2, p) == 0) tok.text = p;
      }
      pos += tok.text.size();
    }
    out.push_back(std::move(tok));
  }
}

}  // namespace vornrc
