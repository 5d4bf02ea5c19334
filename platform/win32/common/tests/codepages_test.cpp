// Text conversions: Windows-1252 and UTF-8 against UTF-16, buffer sizes and errors.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "errhandlingapi.h"
#include "stringapiset.h"
#include "win32personality.h"
#include "winerror.h"
#include "winnls.h"

namespace {

// Checks the text conversions from outside, by their results, sizes and last-error numbers. ToWide
// and ToBytes make the usual pair of calls, one to ask for the size and one to convert, and expect
// both to agree, so the tests built on them cover the size query too. Tests of refusals call the
// API directly and clear the last error beforehand, so that a number left by an earlier call
// cannot satisfy the check.
std::u16string ToWide(UINT codePage, const std::string& bytes, DWORD flags = 0) {
  int size = MultiByteToWideChar(codePage, flags, bytes.data(), int(bytes.size()), nullptr, 0);
  std::u16string wide(size_t(size), u'\0');
  if (size) { EXPECT_EQ(MultiByteToWideChar(codePage, flags, bytes.data(), int(bytes.size()), &wide[0], size), size); }
  return wide;
}

// Both calls receive `usedDefault`, so after a non-empty conversion it holds the answer of the
// second one. A failed size query gives 0 and shows up as an empty string.
std::string ToBytes(UINT codePage, const std::u16string& wide, BOOL* usedDefault = nullptr,
                    const char* defaultChar = nullptr) {
  int size = WideCharToMultiByte(codePage, 0, wide.data(), int(wide.size()), nullptr, 0, defaultChar, usedDefault);
  std::string bytes(size_t(size), '\0');
  if (size) {
    EXPECT_EQ(WideCharToMultiByte(codePage, 0, wide.data(), int(wide.size()), &bytes[0], size, defaultChar,
                                  usedDefault),
              size);
  }
  return bytes;
}

TEST(AnsiCodePage, MapsTheWindows1252Table) {
  struct Case {
    unsigned char byte;
    char16_t unicode;
  } cases[] = {
      {0x41, u'A'},    {0x80, 0x20AC}, {0x82, 0x201A}, {0x8A, 0x0160}, {0x8C, 0x0152}, {0x8E, 0x017D},
      {0x91, 0x2018},  {0x99, 0x2122}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
      // The five bytes without a character stand for the C1 controls, as on Windows.
      {0x81, 0x0081},  {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToWide(CP_ACP, std::string(1, char(c.byte))), std::u16string(1, c.unicode)) << int(c.byte);
    // Starts as TRUE so that the test fails unless the conversion itself clears it.
    BOOL usedDefault = TRUE;
    EXPECT_EQ(ToBytes(CP_ACP, std::u16string(1, c.unicode), &usedDefault), std::string(1, char(c.byte)));
    EXPECT_FALSE(usedDefault);
  }
}

// Strict mode is used on the way to UTF-16, so the five bytes without a character must count as
// valid input as well. The last check takes the same bytes through UTF-8 instead.
TEST(AnsiCodePage, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(char(b));
  BOOL usedDefault = TRUE;
  EXPECT_EQ(ToBytes(CP_ACP, ToWide(CP_ACP, all, MB_ERR_INVALID_CHARS), &usedDefault), all);
  EXPECT_FALSE(usedDefault);
  EXPECT_EQ(win32p::Utf8ToAnsi(win32p::AnsiToUtf8(all)), all);
}

TEST(AnsiCodePage, UnmappableCharactersBecomeTheDefaultCharacter) {
  BOOL usedDefault = FALSE;
  // U+0100, a CJK character, an emoji (one character, two code units), a lone surrogate.
  const std::u16string text = u"a\u0100b\u4E2Dc\U0001F600d\xD800";
  // The emoji takes two code units but yields one "?", and the lone surrogate yields one of its
  // own.
  EXPECT_EQ(ToBytes(CP_ACP, text, &usedDefault), "a?b?c?d?");
  EXPECT_TRUE(usedDefault);
  EXPECT_EQ(ToBytes(CP_ACP, text, nullptr, "#"), "a#b#c#d#");
  // The first three bytes are U+4E2D, which the code page lacks; the other three are the euro
  // sign, which is byte 0x80.
  EXPECT_EQ(win32p::Utf8ToAnsi("\xE4\xB8\xAD\xE2\x82\xAC"), "?\x80");
}

TEST(Utf8, EncodesSurrogatePairsAndReplacesLoneSurrogates) {
  EXPECT_EQ(ToBytes(CP_UTF8, u"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(ToWide(CP_UTF8, "\xF0\x9F\x98\x80"), u"\U0001F600");
  // The literals are split because a hex escape takes in every hex digit that follows, and "b" is
  // one.
  EXPECT_EQ(ToBytes(CP_UTF8, u"a\xD83D" u"b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(ToBytes(CP_UTF8, u"\xDE00"), "\xEF\xBF\xBD");
  // The terminator is needed because the call below passes -1 as the length.
  const char16_t lone[] = {u'x', 0xD800, 0};
  SetLastError(0);
  // With the strict flag even a size query must fail, where the default mode would count a
  // replacement character.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, -1, nullptr, 0, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(Utf8, IllFormedInputIsReplacedOrRefused) {
  const std::string bad[] = {
      "\x80",              // continuation without a lead
      "\xC0\x80",          // over-long NUL
      "\xE0\x80\xAF",      // over-long '/'
      "\xED\xA0\x80",      // an encoded surrogate
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
      "\xE2\x82",          // cut short
      "\xFF",
  };
  for (const auto& text : bad) {
    // The neighbours show that replacing the bad bytes neither swallows the letter after them nor
    // disturbs the one before.
    const std::string input = "a" + text + "b";
    std::u16string wide = ToWide(CP_UTF8, input);
    EXPECT_EQ(wide.front(), u'a');
    EXPECT_EQ(wide.back(), u'b');
    EXPECT_NE(wide.find(u'\xFFFD'), std::u16string::npos);
    SetLastError(0);
    // The same input is refused as a whole in strict mode, already when only the size is asked
    // for.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, input.data(), int(input.size()), nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));
  }
  // One replacement for each maximal part of a bad sequence.
  EXPECT_EQ(ToWide(CP_UTF8, "\xE2\x82" "A"), u"\xFFFD" u"A");
}

TEST(Conversions, SizesFollowTheWindowsRules) {
  // -1 counts the terminator; a size of 0 asks for the size.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
  // An explicit length adds no terminator: two bytes make one code unit. The next check passes -1
  // and gets 3, two bytes for the letter and one for the terminator.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3\xA9", 2, nullptr, 0), 1);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00E9", -1, nullptr, 0, nullptr, nullptr), 3);

  char16_t wide[4];
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 4), 4);
  EXPECT_EQ(std::u16string(wide), u"abc");
  SetLastError(0);
  // The text needs 4 units with its terminator, so 3 is one too few; the call must report failure
  // and not a shortened text.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 3), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));

  char bytes[3];
  SetLastError(0);
  // The euro sign takes 3 bytes and the terminator a fourth, which does not fit. With a length of
  // 1 below, the terminator is left out and the same buffer is just large enough.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20AC", -1, bytes, 3, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20AC", 1, bytes, 3, nullptr, nullptr), 3);
}

TEST(Conversions, BadArgumentsAreRefused) {
  char16_t wide[8];
  char bytes[8];
  BOOL used;
  // Each case breaks one rule in an otherwise valid call, so the expected error can come only from
  // that rule. The lambdas capture the buffers by reference and run in the loop below, while those
  // are still in scope.
  struct Case {
    const char* what;
    std::function<int()> call;
    DWORD error;
  } cases[] = {
      {"null source", [&] { return MultiByteToWideChar(CP_ACP, 0, nullptr, 3, wide, 8); }, ERROR_INVALID_PARAMETER},
      {"empty source", [&] { return MultiByteToWideChar(CP_ACP, 0, "abc", 0, wide, 8); }, ERROR_INVALID_PARAMETER},
      {"null target", [&] { return MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 8); }, ERROR_INVALID_PARAMETER},
      {"negative size", [&] { return MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, -2); }, ERROR_INVALID_PARAMETER},
      {"unknown code page", [&] { return MultiByteToWideChar(12345, 0, "abc", -1, wide, 8); },
       ERROR_INVALID_PARAMETER},
      {"UTF-8 flag", [&] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "abc", -1, wide, 8); },
       ERROR_INVALID_FLAGS},
      {"wide null source", [&] { return WideCharToMultiByte(CP_ACP, 0, nullptr, 2, bytes, 8, nullptr, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"wide null target", [&] { return WideCharToMultiByte(CP_ACP, 0, u"ab", -1, nullptr, 8, nullptr, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"UTF-8 default char", [&] { return WideCharToMultiByte(CP_UTF8, 0, u"ab", -1, bytes, 8, "?", nullptr); },
       ERROR_INVALID_PARAMETER},
      {"UTF-8 used flag", [&] { return WideCharToMultiByte(CP_UTF8, 0, u"ab", -1, bytes, 8, nullptr, &used); },
       ERROR_INVALID_PARAMETER},
      {"ANSI invalid-chars flag",
       [&] { return WideCharToMultiByte(CP_ACP, WC_ERR_INVALID_CHARS, u"ab", -1, bytes, 8, nullptr, nullptr); },
       ERROR_INVALID_FLAGS},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    // The label names the failing case, which the shared line number would not.
    EXPECT_EQ(c.call(), 0) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}

TEST(PlatformConversions, ConvertBetweenUtf8AndTheWindowsForms) {
  // Two ANSI letters beyond ASCII grow to two bytes each and the euro sign to three. The split
  // literal keeps the "e" out of the hex escape.
  EXPECT_EQ(win32p::AnsiToUtf8("Gr\xF6\xDF" "e \x80"), "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC");
  EXPECT_EQ(win32p::WideToUtf8(u"\u00E9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
  // A null pointer is accepted here and reads as an empty text, unlike the null sources refused
  // above.
  EXPECT_EQ(win32p::WideToUtf8(nullptr), "");
  EXPECT_EQ(win32p::Utf8ToWide("\xC3\xA9\xF0\x9F\x98\x80"), u"\u00E9\U0001F600");
}

}  // namespace
