// acutPrintf follows the wide printf of the Windows C run-time.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "arxHeaders.h"
#include "arxpersonality.h"
#include "win32personality.h"

namespace {

// The call is wrapped in a function because the cases differ in the number and types of their
// variadic arguments, which a table of plain values could not hold.
struct PrintCase {
  const char* expected;
  std::function<int()> print;
};

class WidePrintf : public ::testing::Test {
 protected:
  void SetUp() override {
    // The text is appended, so a call that delivers its output in several pieces is still compared
    // whole. The sink captures `this`, so TearDown must remove it before the fixture goes away.
    arxp::SetOutputSink([this](const std::string& text, unsigned) { output += text; });
  }
  void TearDown() override { arxp::SetOutputSink(nullptr); }
  std::string output;
};

TEST_F(WidePrintf, FormatsLikeTheWindowsWidePrintf) {
  const char narrow[] = "n\xE9";  // ANSI code page: e acute
  // In this wide printf %s and %ls take wide strings, while %hs and %S take narrow ones in the
  // ANSI code page. Expected texts are UTF-8.
  const PrintCase cases[] = {
      {"plain text", [] { return acutPrintf(ACRX_T("plain text")); }},
      {"100%", [] { return acutPrintf(ACRX_T("100%%")); }},
      {"wide w\u00fcrde", [] { return acutPrintf(ACRX_T("wide %s"), ACRX_T("w\u00fcrde")); }},
      {"ls wide", [] { return acutPrintf(ACRX_T("ls %ls"), ACRX_T("wide")); }},
      {"narrow n\u00e9", [&] { return acutPrintf(ACRX_T("narrow %hs"), narrow); }},
      {"S n\u00e9", [&] { return acutPrintf(ACRX_T("S %S"), narrow); }},
      {"(null) (null)",
       [] { return acutPrintf(ACRX_T("%s %hs"), (const ACHAR*)NULL, (const char*)NULL); }},
      {"[  abc][abc  ][ab]", [] {
         // Width 5 pads "abc" on the left, the minus sign pads it on the right, and precision 2
         // cuts it to "ab".
         return acutPrintf(ACRX_T("[%5s][%-5s][%.2s]"), ACRX_T("abc"), ACRX_T("abc"), ACRX_T("abc"));
       }},
      {"[   ab]", [] { return acutPrintf(ACRX_T("[%*.*s]"), 5, 2, ACRX_T("abcdef")); }},
      {"[ab   ]", [] { return acutPrintf(ACRX_T("[%*s]"), -5, ACRX_T("ab")); }},
      {"c=\u20ac C=x", [] { return acutPrintf(ACRX_T("c=%c C=%C"), u'\u20ac', 'x'); }},
      {"-42 +7 0042 42   |", [] { return acutPrintf(ACRX_T("%d %+i %04d %-5d|"), -42, 7, 42, 42); }},
      {"4294967295 ff FF 17 0x1f", [] {
         return acutPrintf(ACRX_T("%u %x %X %o %#x"), 0xFFFFFFFFu, 255, 255, 15, 31);
       }},
      {"-1 65535 -128", [] {
         // Arguments arrive as int and must be narrowed: 0xFFFF is -1 as a short and 65535
         // unsigned, and 0x80 is -128 as a signed char.
         return acutPrintf(ACRX_T("%hd %hu %hhd"), 0xFFFF, 0xFFFF, 0x80);
       }},
      // long is 32 bits wide on Windows.
      {"-1 4294967295 ffffffff", [] {
         // Where the host's long has 64 bits, 0x1FFFFFFFF arrives with a 33rd bit set. It has to
         // be dropped, leaving ffffffff.
         return acutPrintf(ACRX_T("%ld %lu %lx"), -1L, 0xFFFFFFFFul, 0x1FFFFFFFFul);
       }},
      {"9223372036854775807 -9223372036854775807 18446744073709551615", [] {
         return acutPrintf(ACRX_T("%lld %I64d %I64u"), 9223372036854775807LL,
                           -9223372036854775807LL, 18446744073709551615ULL);
       }},
      {"12345678901 12345678901", [] {
         // The number needs more than 32 bits, so reading the argument too narrowly would show.
         // %Iu is the Microsoft spelling of %zu.
         return acutPrintf(ACRX_T("%zu %Iu"), size_t(12345678901ULL), size_t(12345678901ULL));
       }},
      {"3.14 3.141593 1.500000e+02 1E+06 0.0001", [] {
         // %G changes to an exponent because 6 reaches the default precision of 6, while %g keeps
         // 0.0001 in plain form because its exponent of -4 is just within the limit.
         return acutPrintf(ACRX_T("%.2f %f %e %G %g"), 3.14159, 3.1415926, 150.0, 1e6, 0.0001);
       }},
      {"[  2.50][2.5   ]", [] { return acutPrintf(ACRX_T("[%6.2f][%-6.1f]"), 2.5, 2.5); }},
      {"000000000000ABCD", [] { return acutPrintf(ACRX_T("%p"), (void*)0xABCD); }},
      {"a % b", [] { return acutPrintf(ACRX_T("a %% b")); }},
      {"tail %", [] { return acutPrintf(ACRX_T("tail %")); }},
  };
  for (const PrintCase& c : cases) {
    output.clear();
    int n = c.print();
    EXPECT_EQ(c.expected, output);
    // The count is of characters printed, not of bytes.
    EXPECT_EQ(static_cast<int>(win32p::Utf8ToWide(c.expected).size()), n) << c.expected;
  }
}

TEST_F(WidePrintf, NullFormatPrintsNothing) {
  // The result is -1 and not 0, so a null format can be told from an empty one.
  EXPECT_EQ(-1, acutPrintf(NULL));
  EXPECT_EQ("", output);
}

}  // namespace
