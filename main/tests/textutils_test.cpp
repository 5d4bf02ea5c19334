#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Util/TextUtils.h"

namespace {

TEST(ReplaceAll, ReplacesEveryOccurrenceOnce) {
  struct Case {
    const char* text;
    const char* pattern;
    const char* replacement;
    const char* expected;
  } const cases[] = {
      {"a/b/c", "/", "_", "a_b_c"},
      {"a/b/c", "", "_", "a/b/c"},      // empty pattern: unchanged
      {"aa", "a", "aa", "aaaa"},        // replacement holding the pattern is not searched again
      {"abcabc", "abc", "", ""},
      {"xyz", "q", "_", "xyz"},
      {"", "a", "b", ""},
      {"aaa", "aa", "b", "ba"},         // hits do not overlap
      {"/Part/Type/ID", "/", "_", "_Part_Type_ID"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, ReplaceAll(c.text, c.pattern, c.replacement)) << c.text << " " << c.pattern;
  }
}

TEST(SplitText, GivesMaximalRunsWithoutEmptyTokens) {
  using Tokens = std::vector<std::string>;
  struct Case {
    const char* text;
    const char* delimiters;
    Tokens expected;
  } const cases[] = {
      {"  1.5 2  3 ", " ", {"1.5", "2", "3"}},
      {"", " ", {}},
      {"   ", " ", {}},
      {"one", " ", {"one"}},
      {"a,b;;c", ",;", {"a", "b", "c"}},
      {"a b", "", {"a b"}},
      {"a b", nullptr, {"a b"}},
      {"12 7F 3", " ", {"12", "7F", "3"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, SplitText(c.text, c.delimiters)) << "'" << c.text << "'";
}

TEST(ParseDoubles, ReadsUpToCapacity) {
  struct Case {
    const char* text;
    int capacity;
    int expectedCount;
    std::vector<double> expected;
  } const cases[] = {
      {"10 20", 3, 2, {10, 20}},
      {"1 2 3 4", 3, 3, {1, 2, 3}},
      {"a b c", 3, 3, {0, 0, 0}},
      {" -1.5e3   0.25 ", 3, 2, {-1500, 0.25}},
      {"", 3, 0, {}},
      {"7 8", 1, 1, {7}},
  };
  for (const Case& c : cases) {
    double out[4] = {99, 99, 99, 99};
    EXPECT_EQ(c.expectedCount, ParseDoubles(c.text, out, c.capacity)) << c.text;
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_DOUBLE_EQ(c.expected[i], out[i]) << c.text << " " << i;
    EXPECT_EQ(99, out[c.expectedCount]) << c.text << ": wrote past the count";
  }
  double point[3];
  ASSERT_EQ(3, ParseDoubles(std::string("100 -2 0.5"), point, 3));
  EXPECT_EQ(0.5, point[2]);
}

TEST(ParseDoubles, RejectsMissingArguments) {
  double out[3];
  EXPECT_EQ(-1, ParseDoubles(static_cast<const char*>(nullptr), out, 3));
  EXPECT_EQ(-1, ParseDoubles(static_cast<const char*>(nullptr), nullptr, 0));  // checked in this order
  EXPECT_EQ(-2, ParseDoubles("1 2", nullptr, 3));
  EXPECT_EQ(-3, ParseDoubles("1 2", out, 0));
  EXPECT_EQ(-3, ParseDoubles(std::string("1 2"), out, -5));
}

TEST(VisibleText, WritesEveryControlCharacterAsItsCode) {
  struct Case {
    std::string text;
    const char* expected;
  } const cases[] = {
      {"http://h/p.qpd", "http://h/p.qpd"},
      {"a\nCommand: ARX", "a\\x0aCommand: ARX"},
      {"\r\t\x1b[2J", "\\x0d\\x09\\x1b[2J"},
      {std::string("x\0y", 3), "x\\x00y"},
      {"del\x7f", "del\\x7f"},
      {"K\xe4se \xa0", "K\xe4se \xa0"},  // code-page letters and blanks are text
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, VisibleText(c.text)) << c.expected;
}

}  // namespace
