#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "Util/TextBuilder.h"

namespace {

TEST(TextBuilder, AppendsAndClears) {
  TextBuilder builder;
  EXPECT_STREQ("", builder.GetText());
  builder.Append("<Request>");
  builder.Append(static_cast<const char*>(nullptr));
  builder.Append(std::string("x"));
  EXPECT_STREQ("<Request>x", builder.GetText());
  // Many small appends keep the whole text.
  std::string expected = "<Request>x";
  for (int i = 0; i < 3000; ++i) {
    builder.Append("ab");
    expected += "ab";
  }
  EXPECT_EQ(expected, builder.GetText());
  builder.Clear();
  EXPECT_STREQ("", builder.GetText());
}

TEST(TextBuilder, AppendFormatKeepsLongResultsWhole) {
  for (size_t length : {0u, 1u, 254u, 255u, 256u, 257u, 300u, 511u, 512u, 5000u}) {
    TextBuilder builder;
    builder.Append("[");
    std::string piece(length, 'q');
    builder.AppendFormat("%s|%d|%s", piece.c_str(), 42, "end");
    EXPECT_EQ("[" + piece + "|42|end", builder.GetText()) << length;
  }
  TextBuilder builder;
  builder.AppendFormat(nullptr);
  builder.AppendFormat("%.3f %c %5s %%", 2.5, 'Z', "ab");
  EXPECT_STREQ("2.500 Z    ab %", builder.GetText());
}

TEST(TextBuilder, AppendHexWritesUpperCaseNibbles) {
  struct Case {
    const char* bytes;
    int count;
    const char* expected;
  } const cases[] = {
      {"\x0F\xA0", 2, "0FA0"},
      {"\x00\xFF\x10", 3, "00FF10"},
      {"\x9B", 1, "9B"},
      {"\x01", 0, ""},
      {"\x01", -1, ""},
      {nullptr, 4, ""},
  };
  for (const Case& c : cases) {
    TextBuilder builder;
    builder.Append(">");
    builder.AppendHex(c.bytes, c.count);
    EXPECT_EQ(std::string(">") + c.expected, builder.GetText()) << c.expected;
  }
  unsigned char all[256];
  for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
  TextBuilder builder;
  builder.AppendHex(all, 256);
  ASSERT_EQ(512u, strlen(builder.GetText()));
  EXPECT_EQ(std::string("7F80"), std::string(builder.GetText() + 254, 4));
}

TEST(TextBuilder, EscapeXmlReplacesTheFiveSpecialCharacters) {
  struct Case {
    const char* text;
    const char* expected;
  } const cases[] = {
      {"&lt;", "&amp;lt;"},  // escaped once, not taken as an entity
      {"50%", "50%"},
      {"<a b=\"c\">'d' & e</a>", "&lt;a b=&quot;c&quot;&gt;&apos;d&apos; &amp; e&lt;/a&gt;"},
      {"", ""},
      {"caf\xE9", "caf\xE9"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, TextBuilder::EscapeXml(c.text)) << c.text;
  EXPECT_EQ("", TextBuilder::EscapeXml(static_cast<const char*>(nullptr)));

  TextBuilder builder;
  builder.Append("kept");
  EXPECT_EQ("a&amp;b", builder.EscapeXml("a&b"));
  EXPECT_STREQ("kept", builder.GetText());
}

}  // namespace
