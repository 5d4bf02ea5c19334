#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Lib/ticpp.h"
#include "Util/XmlUtils.h"
#include "UnderWine.h"

namespace {

class XmlUtils : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.Parse(
        "<VornhaleZentivo>"
        "<HeatingSystems>"
        "<System ID=\"abc\" n=\"1\"/><Other ID=\"ABC\" n=\"2\"/><System ID=\"ABC\" n=\"3\"/>"
        "<System n=\"4\"/><System ID=\"caf\xC9\" n=\"5\"/>"
        "</HeatingSystems>"
        "</VornhaleZentivo>");
    root = doc.FirstChildElement();
    systems = root->FirstChildElement("HeatingSystems");
  }

  std::string Found(const char* child, const char* attr, const char* value) {
    ticpp::Element* e = FindChildElementByAttribute(systems, child, attr, value);
    return e ? e->GetAttribute("n") : "none";
  }

  ticpp::Document doc;
  ticpp::Element* root = nullptr;
  ticpp::Element* systems = nullptr;
};

TEST_F(XmlUtils, FindChildElementByAttributeIgnoresLetterCase) {
  struct Case {
    const char* child;
    const char* attr;
    const char* value;
    const char* expected;  // the n attribute of the match
  } const cases[] = {
      {"System", "ID", "ABC", "1"},     // first match in document order
      {"System", "ID", "abc", "1"},
      {"Other", "ID", "abc", "2"},      // only children of that name
      {"", "ID", "ABC", "1"},           // an empty name takes any child
      {"System", "ID", "", "4"},        // a missing attribute reads as empty
      {"System", "ID", "CAF\xC9", "5"}, // letters of the ANSI code page
      {"System", "ID", "caf\xE9", "5"},  // (not under Wine: see below)
      {"System", "ID", "ab", "none"},
      {"Missing", "ID", "abc", "none"},
      {"System", "Missing", "x", "none"},
  };
  for (const Case& c : cases) {
    // Wine's _stricmp in the C locale folds A-Z only, as Windows documents; ours folds the
    // ANSI code page's letters too.
    if (UnderWine() && std::string(c.value) == "caf\xE9") continue;
    EXPECT_EQ(c.expected, Found(c.child, c.attr, c.value)) << c.child << " " << c.attr << "=" << c.value;
  }
}

TEST_F(XmlUtils, NullArgumentsGiveNone) {
  EXPECT_EQ(nullptr, FindChildElementByAttribute(nullptr, "System", "ID", "abc"));
  EXPECT_EQ(nullptr, FindChildElementByAttribute(systems, nullptr, "ID", "abc"));
  EXPECT_EQ(nullptr, FindChildElementByAttribute(systems, "System", nullptr, "abc"));
  EXPECT_EQ(nullptr, FindChildElementByAttribute(systems, "System", "ID", nullptr));
  EXPECT_EQ(nullptr, GetOrAddChildElement(nullptr, "pipe"));
  EXPECT_EQ(nullptr, GetOrAddChildElement(root, nullptr));
  EXPECT_EQ(nullptr, GetOrAddChildElement(root, ""));
  EXPECT_TRUE(root->FirstChildElement("HeatingSystems")->NextSiblingElement("", false) == nullptr);
}

TEST_F(XmlUtils, GetOrAddChildElementAddsOnceAtTheEnd) {
  ticpp::Element* pipe = GetOrAddChildElement(root, "pipe");
  ASSERT_NE(nullptr, pipe);
  EXPECT_EQ(systems, root->FirstChildElement());
  EXPECT_EQ(pipe, systems->NextSiblingElement());
  pipe->SetAttribute("temp_supply_c", 70);

  EXPECT_EQ(pipe, GetOrAddChildElement(root, "pipe"));
  EXPECT_EQ(nullptr, pipe->NextSiblingElement("", false));
  EXPECT_EQ("70", root->FirstChildElement("pipe")->GetAttribute("temp_supply_c"));
  // The first of several is taken.
  EXPECT_EQ(systems->FirstChildElement("System"), GetOrAddChildElement(systems, "System"));

  // A document parent adds a root.
  ticpp::Document empty;
  ticpp::Element* made = GetOrAddChildElement(&empty, "VornhaleZentivo");
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(made, empty.FirstChildElement("VornhaleZentivo"));
}

}  // namespace
