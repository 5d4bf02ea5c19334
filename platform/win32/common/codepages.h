// The ANSI code page (Windows-1252) inside the personality: character tables and letter case.
#pragma once

#include <string>

namespace win32p {

// The Unicode character of an ANSI byte. Every byte has one (0x81, 0x8D, 0x8F, 0x90 and 0x9D
// stand for the C1 controls of the same value, as on Windows).
char16_t AnsiToUnicode(unsigned char byte);

// The ANSI byte of a Unicode character, or -1 when the code page has none.
int UnicodeToAnsi(char32_t ch);

// Letter case of ANSI bytes (ASCII and the Windows-1252 letters).
unsigned char AnsiCharUpper(unsigned char byte);
unsigned char AnsiCharLower(unsigned char byte);

// The upper-case form of an ANSI text, for case-insensitive comparison of names.
std::string AnsiFold(const std::string& ansi);

}  // namespace win32p
