// The encoding of XML files: which files are UTF-8, and texts between UTF-8 and the ANSI code page;
// below them the stand-in's one conversion between code pages and wide texts.
#pragma once

#include <windows.h>

#include <string>

namespace zent {

// `length` bytes in `codePage` as wide text, and `length` wide characters in `codePage`; empty
// when nothing converts. A character the code page lacks becomes its default character.
std::basic_string<WCHAR> CodePageToWide(const char* text, size_t length, UINT codePage);
std::string WideToCodePage(const WCHAR* wide, size_t length, UINT codePage);

// Text of an XML file in UTF-8, without a byte order mark: a UTF-8 file (byte order mark or
// encoding declaration) is taken as it is, any other is converted from the ANSI code page.
std::string XmlTextInUtf8(const std::string& bytes);
// Whether the bytes are a UTF-8 XML file in that sense; *bom tells whether it starts with the mark.
bool XmlIsUtf8(const std::string& bytes, bool* bom = nullptr);
// ANSI text as UTF-8, and back (a character the code page lacks becomes "?").
std::string AnsiToUtf8(const std::string& ansi);
std::string Utf8ToAnsi(const std::string& utf8);
// UTF-8 XML text in the ANSI code page, with a character the code page lacks written as a
// character reference, so that nothing is lost.
std::string Utf8XmlToAnsi(const std::string& utf8);

}  // namespace zent
