#include <gtest/gtest.h>

#include <windows.h>
#include <io.h>
#include <share.h>

#include <stdio.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Lib/ticpp.h"
#include "TempFile.h"

namespace {

// The message of the ticpp::Exception that `action` throws; fails when it throws nothing else.
std::string ThrownMessage(const std::function<void()>& action) {
  try {
    action();
  } catch (const ticpp::Exception& e) {
    EXPECT_STREQ(e.m_details.c_str(), e.what());
    return e.m_details;
  }
  ADD_FAILURE() << "no ticpp::Exception";
  return std::string();
}

std::vector<std::string> Names(const ticpp::Node* parent, const std::string& filter = "") {
  std::vector<std::string> names;
  ticpp::Iterator<ticpp::Element> child(filter);
  for (child = child.begin(parent); child != child.end(); child++) {
    names.push_back(child->Value() + child->GetAttribute("i", false));
  }
  return names;
}

std::string Nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<a>";
  for (int i = 0; i < depth; ++i) text += "</a>";
  return text;
}


const char kSample[] =
    "<root name=\"r\">"
    "<a i=\"1\"/><b i=\"x\"/><a i=\"2\">text</a><c/><a i=\"3\"/>"
    "</root>";

TEST(Ticpp, IteratesChildrenInDocumentOrderWithAndWithoutName) {
  ticpp::Document doc;
  doc.Parse(kSample);
  ticpp::Element* root = doc.FirstChildElement();
  EXPECT_EQ((std::vector<std::string>{"a1", "bx", "a2", "c", "a3"}), Names(root));
  EXPECT_EQ((std::vector<std::string>{"a1", "a2", "a3"}), Names(root, "a"));
  EXPECT_EQ(std::vector<std::string>{"root"}, Names(&doc));
  EXPECT_TRUE(Names(root->FirstChildElement("c")).empty());
  EXPECT_TRUE(Names(root, "none").empty());

  // Past the end the iterator stays at the end.
  ticpp::Iterator<ticpp::Element> it("c");
  it = it.begin(root);
  ++it;
  ++it;
  EXPECT_TRUE(it == it.end());
}

TEST(Ticpp, SameNodeGivesSamePointer) {
  ticpp::Document doc;
  doc.Parse(kSample);
  ticpp::Element* root = doc.FirstChildElement();
  ticpp::Element* c = root->FirstChildElement("c");
  EXPECT_EQ(c, root->FirstChildElement("b")->NextSiblingElement()->NextSiblingElement());
  EXPECT_EQ(root, c->Parent());
  EXPECT_EQ(&doc, c->GetDocument());
}

// Each lookup of something absent: throws by default, gives none when told not to.
TEST(Ticpp, MissingThingsThrowOrGiveNone) {
  ticpp::Document doc;
  doc.Parse(kSample);
  ticpp::Element* root = doc.FirstChildElement();
  ticpp::Element* last = root->FirstChildElement("c")->NextSiblingElement();

  struct Case {
    const char* what;
    std::function<void()> throwing;
    std::function<bool()> quiet;  // true when it gave none
    const char* messagePart;
  };
  const Case cases[] = {
      {"child", [&] { root->FirstChildElement("missing"); },
       [&] { return root->FirstChildElement("missing", false) == nullptr; }, "'missing'"},
      {"any child", [&] { last->FirstChildElement(); }, [&] { return last->FirstChildElement("", false) == nullptr; },
       "'a'"},
      {"sibling", [&] { last->NextSiblingElement(); }, [&] { return last->NextSiblingElement("", false) == nullptr; },
       "sibling"},
      {"named sibling", [&] { root->FirstChildElement()->NextSiblingElement("zzz"); },
       [&] { return root->FirstChildElement()->NextSiblingElement("zzz", false) == nullptr; }, "'zzz'"},
      {"parent", [&] { root->Parent(); }, [&] { return root->Parent(false) == nullptr; }, "'root'"},
      {"attribute", [&] { root->GetAttribute("missing"); },
       [&] { return root->GetAttribute("missing", false).empty(); }, "'missing'"},
      {"typed attribute",
       [&] {
         int v;
         root->GetAttribute("missing", &v);
       },
       [&] {
         int v = 7;
         return !root->GetAttribute("missing", &v, false) && v == 7;
       },
       "'missing'"},
      {"text", [&] { root->GetText(); }, [&] { return root->GetText(false).empty(); }, "no text"},
      {"typed text",
       [&] {
         double d;
         last->GetText(&d);
       },
       [&] {
         double d = 1.5;
         return !last->GetText(&d, false) && d == 1.5;
       },
       "no text"},
  };
  for (const Case& c : cases) {
    std::string message = ThrownMessage(c.throwing);
    EXPECT_NE(std::string::npos, message.find(c.messagePart)) << c.what << ": " << message;
    EXPECT_TRUE(c.quiet()) << c.what;
  }

  int number = 0;
  root->GetAttributeOrDefault("missing", &number, 42);
  EXPECT_EQ(42, number);
  EXPECT_EQ("d", root->GetAttributeOrDefault("missing", "d"));
  EXPECT_EQ("r", root->GetAttributeOrDefault("name", "d"));
  EXPECT_EQ("none", last->GetTextOrDefault("none"));
  EXPECT_EQ("text", root->FirstChildElement("a")->NextSiblingElement("a")->GetTextOrDefault("none"));
  EXPECT_FALSE(root->HasAttribute("missing"));
  EXPECT_TRUE(root->HasAttribute("name"));
}

struct ConversionCase {
  const char* text;
  bool ok;
  double expected;
};

template <class T>
void CheckConversions(const char* type, const std::vector<ConversionCase>& cases) {
  for (const ConversionCase& c : cases) {
    ticpp::Element e("e");
    e.SetAttribute("v", c.text);
    e.SetText(c.text);
    T fromAttribute{}, fromText{};
    if (c.ok) {
      EXPECT_TRUE(e.GetAttribute("v", &fromAttribute)) << type << " '" << c.text << "'";
      EXPECT_TRUE(e.GetText(&fromText)) << type << " '" << c.text << "'";
      EXPECT_EQ(static_cast<T>(c.expected), fromAttribute) << type << " '" << c.text << "'";
      EXPECT_EQ(fromAttribute, fromText) << type << " '" << c.text << "'";
    } else {
      std::string message = ThrownMessage([&] { e.GetAttribute("v", &fromAttribute); });
      EXPECT_NE(std::string::npos, message.find("attribute 'v' of Element 'e'")) << message;
      EXPECT_NE(std::string::npos, message.find(type)) << message;
      // A text that does not convert throws even when missing texts do not.
      ThrownMessage([&] { e.GetText(&fromText, false); });
      ThrownMessage([&] { e.GetAttributeOrDefault("v", &fromAttribute, T{}); });
    }
  }
}

TEST(Ticpp, ConvertsTextsToNumbersOrThrows) {
  CheckConversions<int>("int", {{"42", true, 42},
                                {"  -7", true, -7},
                                {"12abc", true, 12},  // stream extraction takes the leading number
                                {"abc", false, 0},
                                {"", false, 0},
                                {"99999999999", false, 0}});
  CheckConversions<unsigned>("unsigned int", {{"4294967295", true, 4294967295.0}, {"-1", false, 0}, {" -1", false, 0}});
  CheckConversions<short>("short", {{"-32768", true, -32768}, {"32768", false, 0}});
  CheckConversions<double>("double", {{"1.5", true, 1.5},
                                      {"-2.5e3", true, -2500},
                                      {" 70 ", true, 70},
                                      {"x1", false, 0},
                                      {"1e999", false, 0}});
  CheckConversions<float>("float", {{"0.25", true, 0.25}, {"nonsense", false, 0}});
  CheckConversions<bool>("bool", {{"1", true, 1}, {"0", true, 0}, {"TRUE", true, 1}, {"false", true, 0},
                                  {"yes", false, 0}, {"", false, 0}});
}

TEST(Ticpp, WritesNumbersAsTexts) {
  ticpp::Element e("e");
  struct Case {
    std::function<void()> set;
    const char* expected;
  } const cases[] = {
      {[&] { e.SetAttribute("v", 20); }, "20"},
      {[&] { e.SetAttribute("v", -3L); }, "-3"},
      {[&] { e.SetAttribute("v", 4000000000u); }, "4000000000"},
      {[&] { e.SetAttribute("v", 0.1234567); }, "0.123457"},
      {[&] { e.SetAttribute("v", 2.5f); }, "2.5"},
      {[&] { e.SetAttribute("v", true); }, "true"},
      {[&] { e.SetAttribute("v", "literal"); }, "literal"},
      {[&] { e.SetAttribute("v", std::string("string")); }, "string"},
  };
  for (const Case& c : cases) {
    c.set();
    EXPECT_EQ(c.expected, e.GetAttribute("v"));
  }
  e.SetText(12);
  EXPECT_EQ("12", e.GetText());
  e.SetText("<&>");
  EXPECT_EQ("<e v=\"string\">&lt;&amp;&gt;</e>\n", e.Print());
  e.RemoveAttribute("v");
  EXPECT_FALSE(e.HasAttribute("v"));
  e.RemoveAttribute("v");  // removing what is not there is harmless
}

TEST(Ticpp, MalformedXmlThrowsTheLibraryMessage) {
  struct Case {
    const char* xml;
    const char* errorName;
    const char* line;
  } const cases[] = {
      {"<a><b></a>", "XML_ERROR_MISMATCHED_ELEMENT", "Line number=1"},
      {"", "XML_ERROR_EMPTY_DOCUMENT", "Line number=0"},
      {"<a>\n\n<b x=1/></a>", "XML_ERROR_PARSING_ATTRIBUTE", "Line number=3"},
      {"<a>\n<b>", "XML_ERROR_MISMATCHED_ELEMENT", "Line number=2"},
      {"<a><!-- never closed", "XML_ERROR_PARSING", "Line number=1"},
  };
  for (const Case& c : cases) {
    ticpp::Document doc("VornhaleZentivo");
    doc.Parse("<old/>");
    ticpp::Element* old = doc.FirstChildElement();
    std::string message = ThrownMessage([&] { doc.Parse(c.xml); });
    EXPECT_NE(std::string::npos, message.find(c.errorName)) << c.xml << ": " << message;
    EXPECT_NE(std::string::npos, message.find(c.line)) << c.xml << ": " << message;
    // A failed parse leaves the document empty and earlier handles detached, not dangling.
    EXPECT_EQ(nullptr, doc.FirstChildElement("", false));
    ThrownMessage([&] { old->Value(); });
    EXPECT_FALSE(doc.Parse(c.xml, false));
  }
}

TEST(Ticpp, DeepNestingIsRefused) {
  ticpp::Document doc;
  doc.Parse(Nested(98));
  for (int depth : {99, 100000}) {
    std::string message = ThrownMessage([&] { doc.Parse(Nested(depth)); });
    EXPECT_NE(std::string::npos, message.find("XML_ELEMENT_DEPTH_EXCEEDED")) << depth;
  }

  // Building a tree by hand stops at the same depth, so that what is saved can be parsed again.
  ticpp::Document built;
  ticpp::Node* parent = &built;
  for (int depth = 1; depth <= 98; ++depth) parent = parent->InsertEndChild(ticpp::Element("a"));
  ThrownMessage([&] { parent->InsertEndChild(ticpp::Element("a")); });
  ticpp::Document again;
  again.Parse(built.Print());
  // A subtree that is itself deep counts with its own height.
  ticpp::Element chain("a");
  chain.InsertEndChild(ticpp::Element("b"));
  ThrownMessage([&] { static_cast<ticpp::Element*>(parent)->Parent()->InsertEndChild(chain); });
}

TEST(Ticpp, DeepCopyIntoAnotherDocumentSurvivesTheSource) {
  ticpp::Document target("VornhaleZentivo");
  target.InsertEndChild(ticpp::Element("VornhaleZentivo"));
  ticpp::Element* pipe = target.FirstChildElement()->InsertEndChild(ticpp::Element("pipe"));
  ticpp::Element clone("none");
  {
    auto source = std::make_unique<ticpp::Document>();
    source->Parse("<result><device id=\"7\"><ZVProductDatabaseUrl>http://x/p.qpd</ZVProductDatabaseUrl></device>"
                  "</result>");
    ticpp::Element* device = source->FirstChildElement()->FirstChildElement("device");
    ticpp::Element* copied = target.FirstChildElement()->InsertEndChild(*device);
    EXPECT_EQ(&target, copied->GetDocument());
    device->SetAttribute("id", 8);  // the copy is independent
    EXPECT_EQ("7", copied->GetAttribute("id"));
    auto* cloned = new ticpp::Element(device->Clone());
    source.reset();
    EXPECT_EQ("8", cloned->GetAttribute("id"));
    EXPECT_EQ(nullptr, cloned->GetDocument());
    delete cloned;

    // Replacing the root by another document's root, as a configurator result is taken over.
    ticpp::Document result;
    result.Parse("<out><device/><warning>w</warning></out>");
    ticpp::Element* root = target.ReplaceChild(target.FirstChildElement(), *result.FirstChildElement());
    EXPECT_EQ("out", root->Value());
  }
  ticpp::Element* root = target.FirstChildElement();
  EXPECT_EQ("w", root->FirstChildElement("warning")->GetText());
  EXPECT_EQ(nullptr, root->FirstChildElement("pipe", false));
  EXPECT_EQ(nullptr, target.FirstChildElement()->NextSiblingElement("", false));
  // A handle into the replaced root is detached, not dangling.
  std::string message = ThrownMessage([&] { pipe->GetAttribute("x", false); });
  EXPECT_NE(std::string::npos, message.find("no longer exists"));
}

TEST(Ticpp, StandaloneElementsAreCopiedOnInsert) {
  ticpp::Document doc;
  ticpp::Element* root = doc.InsertEndChild(ticpp::Element("root"));

  ticpp::Element inserted("pipe");
  inserted.SetAttribute("n", 1);
  ticpp::Element* copy = root->InsertEndChild(inserted);
  inserted.SetAttribute("n", 2);
  EXPECT_EQ("1", copy->GetAttribute("n"));
  EXPECT_EQ(nullptr, inserted.GetDocument());

  // LinkEndChild: the element itself now refers to the inserted one.
  ticpp::Element linked("floor");
  ticpp::Element alias = linked;  // copies share the standalone node
  ticpp::Element* placed = root->LinkEndChild(&linked);
  linked.SetAttribute("z", 3);
  EXPECT_EQ("3", placed->GetAttribute("z"));
  EXPECT_EQ(&doc, linked.GetDocument());
  EXPECT_FALSE(alias.HasAttribute("z"));

  // Children of a standalone element come along.
  ticpp::Element list("Floors");
  list.InsertEndChild(ticpp::Element("Floor"))->SetAttribute("ID", "1");
  list.InsertEndChild(ticpp::Element("Floor", "second"));
  ticpp::Element* floors = root->InsertEndChild(list);
  EXPECT_EQ("1", floors->FirstChildElement("Floor")->GetAttribute("ID"));
  EXPECT_EQ("second", floors->FirstChildElement()->NextSiblingElement()->GetText());

  // Inserting an element into itself copies it first.
  ticpp::Element* again = floors->InsertEndChild(*floors);
  EXPECT_EQ(2u, Names(again).size());
  EXPECT_EQ((std::vector<std::string>{"Floor", "Floor", "Floors"}), Names(floors));
}

TEST(Ticpp, RemovedAndOrphanedHandlesThrowInsteadOfCrashing) {
  auto doc = std::make_unique<ticpp::Document>();
  doc->Parse(kSample);
  ticpp::Element* root = doc->FirstChildElement();
  ticpp::Element* b = root->FirstChildElement("b");
  ticpp::Element byValue = *root->FirstChildElement("c");

  ThrownMessage([&] { root->RemoveChild(root); });  // not a child of itself
  ThrownMessage([&] { root->RemoveChild(nullptr); });
  root->RemoveChild(b);
  ThrownMessage([&] { b->Value(); });
  EXPECT_EQ((std::vector<std::string>{"a1", "a2", "c", "a3"}), Names(root));

  root->Clear();
  EXPECT_TRUE(root->NoChildren());
  ThrownMessage([&] { byValue.SetAttribute("x", 1); });

  ticpp::Element outliving = *root;
  doc.reset();
  ThrownMessage([&] { outliving.Value(); });
}

TEST(Ticpp, TextsAreAnsiOutsideAndUtf8Inside) {
  ticpp::Document doc;
  doc.Parse("<r a=\"caf\xE9\">\xE9t\xE9</r>");
  ticpp::Element* root = doc.FirstChildElement();
  EXPECT_EQ("caf\xE9", root->GetAttribute("a"));
  EXPECT_EQ("\xE9t\xE9", root->GetText());
  EXPECT_EQ("<r a=\"caf\xE9\">\xE9t\xE9</r>\n", doc.Print());

  ticpp::Element named("Stra\xDF" "e");
  named.SetAttribute("\xE9", "\x80");  // Euro sign
  EXPECT_EQ("\x80", named.GetAttribute("\xE9"));
  EXPECT_EQ("Stra\xDF" "e", named.Value());
  EXPECT_EQ(root, doc.FirstChildElement("r"));
}

TEST_F(TempFile, AnsiTextSurvivesSaveAndReloadAsUtf8OnDisk) {
  ticpp::Document doc;
  doc.Parse("<r a=\"caf\xE9\"><t>\xE9</t></r>");
  doc.SaveFile(path);
  std::string bytes = ReadBytes();
  EXPECT_NE(std::string::npos, bytes.find("caf\xC3\xA9")) << bytes;
  EXPECT_NE(std::string::npos, bytes.find("<t>\xC3\xA9</t>")) << bytes;

  ticpp::Document reloaded("VornhaleZentivo");
  reloaded.LoadFile(path);
  EXPECT_EQ("caf\xE9", reloaded.FirstChildElement()->GetAttribute("a"));
  EXPECT_EQ("\xE9", reloaded.FirstChildElement()->FirstChildElement("t")->GetText());
}

TEST_F(TempFile, ReadsFilesInOtherEncodings) {
  struct Case {
    const char* onDisk;
    const char* text;
  } const cases[] = {
      {"\xEF\xBB\xBF<r>\xE2\x82\xAC</r>", "\x80"},  // BOM, Euro sign
      {"<r>\xCE\xA9</r>", "?"},  // not in the ANSI code page: the default character or a best fit
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xE9</r>", "\xE9"},  // not UTF-8: kept
  };
  for (const Case& c : cases) {
    WriteBytes(c.onDisk);
    ticpp::Document doc(path);
    doc.LoadFile();
    const std::string text = doc.FirstChildElement("r")->GetText();
    // Windows converts with its best-fit table unless told not to (Wine's gives "O" for the
    // omega); which character a best fit gives is not documented.
    if (std::string(c.text) == "?" && text == "O") continue;
    EXPECT_EQ(c.text, text) << c.onDisk;
  }
}

TEST_F(TempFile, FileErrorsThrow) {
  ticpp::Document doc;
  std::string message = ThrownMessage([&] { doc.LoadFile(path + ".missing"); });
  EXPECT_NE(std::string::npos, message.find("XML_ERROR_FILE_NOT_FOUND")) << message;
  EXPECT_NE(std::string::npos, message.find(path + ".missing")) << message;

  WriteBytes("<r><unclosed></r>");
  message = ThrownMessage([&] { doc.LoadFile(path); });
  EXPECT_NE(std::string::npos, message.find("XML_ERROR_MISMATCHED_ELEMENT")) << message;

  WriteBytes("");
  message = ThrownMessage([&] { doc.LoadFile(path); });
  EXPECT_NE(std::string::npos, message.find("XML_ERROR_EMPTY_DOCUMENT")) << message;

  doc.Parse("<r/>");
  message = ThrownMessage([&] { doc.SaveFile(path + "\\no such folder\\out.xml"); });
  EXPECT_NE(std::string::npos, message.find("XML_ERROR_FILE_COULD_NOT_BE_OPENED")) << message;
}

}  // namespace
