// The encoding of the configurator page's query values.
#include <gtest/gtest.h>

#include <string>

#include "configurator/UrlEncode.h"

namespace {

TEST(UrlEncode, LettersAndDigitsStayBlanksBecomePlusAndTheRestHex) {
  const struct {
    const char* text;
    const char* encoded;
  } cases[] = {
      {"70.5", "70%2e5"},
      {"VORN_expves", "VORN%5fexpves"},
      {"Ethylene glycol 30%", "Ethylene+glycol+30%25"},
      {"a\tb", "a%09b"},
      {"W\xe4rme", "W%e4rme"},
      {"\xff\x80", "%ff%80"},
      {"AZaz09", "AZaz09"},
      {"-~/?&=+", "%2d%7e%2f%3f%26%3d%2b"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.encoded, UrlEncode(c.text));
  }
  EXPECT_EQ("", UrlEncode(nullptr));
}

}  // namespace
