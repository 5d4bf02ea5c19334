#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include <windows.h>

#include <arxpersonality.h>
#include <dbhandle.h>

#include "CadRuntimeTest.h"
#include "Util/TextConv.h"

namespace {

TEST(AnsiToBstr, RecordsTheTerminatorInsideItsLength) {
  BSTR empty = AnsiToBstr("", CP_ACP);
  ASSERT_NE(nullptr, empty);
  EXPECT_EQ(1u, SysStringLen(empty));
  EXPECT_EQ(0, empty[0]);
  SysFreeString(empty);

  BSTR text = AnsiToBstr("ab", CP_ACP);
  EXPECT_EQ(3u, SysStringLen(text));
  EXPECT_EQ(u'a', text[0]);
  SysFreeString(text);

  EXPECT_EQ(nullptr, AnsiToBstr(nullptr, CP_ACP));
  ScopedBstr none(nullptr);
  EXPECT_EQ(nullptr, none.Get());
}

TEST(AnsiToBstr, AnsiTextRoundTripsThroughWide) {
  char text[256];
  for (int i = 0; i < 255; ++i) text[i] = static_cast<char>(0x80 + (i % 0x7F) + 1);  // 0x81..0xFF
  text[255] = '\0';
  ScopedBstr wide(text);
  ASSERT_NE(nullptr, wide.Get());
  EXPECT_EQ(u'\u00E9', ScopedBstr("\xE9").Get()[0]);  // é in Windows-1252
  EXPECT_EQ(u'\u20AC', ScopedBstr("\x80").Get()[0]);  // the euro sign
  char back[256];
  ASSERT_EQ(back, BstrToAnsi(wide.Get(), back, sizeof back));
  EXPECT_EQ(0, memcmp(text, back, 256));
}

TEST(BstrToAnsi, CutsAndReplaces) {
  char out[32];
  std::basic_string<WCHAR> forty(40, WCHAR('x'));
  BstrToAnsi(forty.c_str(), out, sizeof out);
  EXPECT_EQ(std::string(31, 'x'), out);

  BstrToAnsi(OLESTR("a\u4E2Db"), out, sizeof out);  // a character Windows-1252 lacks
  EXPECT_STREQ("a?b", out);

  EXPECT_EQ(nullptr, BstrToAnsi(nullptr, out, sizeof out));
  EXPECT_EQ(nullptr, BstrToAnsi(OLESTR("a"), nullptr, 4));
}

TEST(WideToMultiByte, CutsUtf8AtACharacterBoundary) {
  char out[4];
  WideToMultiByte(OLESTR("a\u00E9\u00E9"), out, sizeof out, CP_UTF8);  // a, then two 2-byte characters
  EXPECT_STREQ("a\xC3\xA9", out);
}

TEST(HandleToText, GivesHexadecimalDigits) {
  char out[32];
  HandleToText(AcDbHandle(0x1F2Bu), out, sizeof out);
  EXPECT_STREQ("1F2B", out);
  HandleToText(AcDbHandle(0xFEDCBA9876543210ull), out, sizeof out);
  EXPECT_STREQ("FEDCBA9876543210", out);
  char small[3];
  HandleToText(AcDbHandle(0x1F2Bu), small, sizeof small);
  EXPECT_STREQ("1F", small);
}

using CommandLine = CadRuntimeTest;

TEST_F(CommandLine, CmdPrintfPrintsFormattedTextLiterally) {
  CmdPrintf("%s: %d%%\n", "Vornhale", 50);
  EXPECT_EQ("Vornhale: 50%\n", printed);
  printed.clear();
  CmdPrintf("%s", "100% sure %s %d");  // percent signs from the arguments are not formats
  EXPECT_EQ("100% sure %s %d", printed);
}

TEST_F(CommandLine, CmdPrintfKeepsExactly8191Characters) {
  const std::string whole(8191, 'y');
  CmdPrintf("%s", whole.c_str());
  EXPECT_EQ(whole, printed);
  printed.clear();
  CmdPrintf("%s!", whole.c_str());
  EXPECT_EQ(whole, printed) << "longer texts are cut by the bounded formatting";
}

TEST_F(CommandLine, CmdPrintfConvertsAnsiForTheCommandLine) {
  CmdPrintf("Gr\xFC\xDF");  // Grüß in Windows-1252
  EXPECT_EQ("Gr\xC3\xBC\xC3\x9F", printed);
}

}  // namespace
