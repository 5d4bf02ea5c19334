// ManageProductData Add for real: the family from a product database written with the
// record-database library, the symbol from a bin variable, the product kept in the project and
// written back into its file.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ModelFixture.h"
#include "ProductFixture.h"
#include "ProjectWriter.h"
#include "Status.h"
#include "ZentivoHost.h"

namespace zent {
namespace {

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(std::string::npos, at) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

class ProductRegistration : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = test::NewFolder("registration");
    ASSERT_TRUE(test::WriteProductDatabase(folder + "output", test::VesselRecords()));
    database = folder + "output.qpd";
    Open(test::GroundDrawing());
  }
  void Open(const DrawingSnapshot& drawing) {
    host = std::make_unique<ZentivoHost>(HostSettings(), std::make_unique<test::MemoryProvider>(drawing), nullptr);
    ASSERT_NE(nullptr, host->Workspace().project());
    FillSymbol(200.0);
  }
  void FillSymbol(double radius) {
    const std::string hex = test::CircleSymbolHex(radius);
    ASSERT_EQ(kOk, host->SetBinVariableSize(1, static_cast<long>(hex.size() / 2)));
    ASSERT_EQ(kOk, host->SetBinVariableData(1, 0, hex));
  }
  std::string Att(const std::string& path) {
    std::string value;
    EXPECT_EQ(kOk, host->GetPartAtt("", path, value)) << path << ": " << host->LastError();
    return value;
  }
  const ProjectProduct* Product(const std::string& userCode) {
    const QpdClass* c = host->Workspace().project()->FindClass("hOtherComponentType");
    if (c != nullptr)
      for (const ProjectProduct& p : c->parts)
        if (p.userCode == userCode) return &p;
    return nullptr;
  }

  std::string folder;
  std::string database;
  std::unique_ptr<ZentivoHost> host;
};

TEST_F(ProductRegistration, TakesTheFamilysSizesOfTheClassAndTheSymbol) {
  ASSERT_EQ(kOk, host->ManageProductData(test::AddRequest(database, "VX-EV-N", "VORN7"))) << host->LastError();
  const char* part = "/Project/QPDClass[hOtherComponentType]/Part[3]/";
  EXPECT_EQ("4", Att("Count(/Project/QPDClass[hOtherComponentType]/Part)"));
  EXPECT_EQ("VORN7", Att(std::string(part) + "Usercode"));
  EXPECT_EQ("VX-EV-N", Att(std::string(part) + "ProductFamilyKey"));
  EXPECT_EQ("", Att(std::string(part) + "ProductKey")) << "the request named none";

  const ProjectProduct* product = Product("VORN7");
  ASSERT_NE(nullptr, product);
  EXPECT_EQ("VX-EV-N vessels", product->familyName);
  // The valve record of the same key is another class's; sizes come ordered by index.
  ASSERT_EQ(3u, product->sizes.size());
  const struct {
    long index;
    const char* key;
    double volume, diameter;
  } sizes[] = {{1, "VX-EV-N-35", 35, 360}, {2, "VX-EV-N-50", 50, 400}, {3, "VX-EV-N-80", 80, 480}};
  for (size_t i = 0; i < 3; ++i) {
    const ProductSize& s = product->sizes[i];
    EXPECT_EQ(sizes[i].index, s.index);
    EXPECT_EQ(sizes[i].key, s.productKey);
    EXPECT_EQ(sizes[i].volume, s.nominalVolume);
    EXPECT_EQ(sizes[i].diameter, s.diameter);
    EXPECT_EQ(sizes[i].diameter * 1.5, s.height);
    EXPECT_EQ(6.0, s.maxPressure);
    EXPECT_EQ("R 3/4", s.connection);
    EXPECT_EQ(20.0, s.connectionDn);
    EXPECT_EQ(1.5, s.precharge);
  }
  ASSERT_TRUE(product->hasSymbol);
  EXPECT_EQ(400, product->symbol.length);
  EXPECT_EQ("Nonuniform", product->symbol.scalingMethod);
  ASSERT_EQ(1u, product->symbol.circles.size());
  EXPECT_EQ(200.0, product->symbol.circles[0].radius);
  EXPECT_EQ(1.0, product->symbol.circles[0].normal.z);
}

TEST_F(ProductRegistration, ReplacesTheProductOfTheSameUserCode) {
  ASSERT_EQ("VESSEL", Att("/Project/QPDClass[hOtherComponentType]/Part[1]/ProductFamilyKey"));
  std::string request = Replace(test::AddRequest(database, "VX-EV-N", "VORN3"), "</Productfamilykey>",
                                "</Productfamilykey><Productkey>VX-EV-N-50</Productkey>");
  ASSERT_EQ(kOk, host->ManageProductData(request)) << host->LastError();
  EXPECT_EQ("3", Att("Count(/Project/QPDClass[hOtherComponentType]/Part)"));
  EXPECT_EQ("VORN3", Att("/Project/QPDClass[hOtherComponentType]/Part[1]/Usercode"));
  EXPECT_EQ("VX-EV-N", Att("/Project/QPDClass[hOtherComponentType]/Part[1]/ProductFamilyKey"));
  EXPECT_EQ("VX-EV-N-50", Att("/Project/QPDClass[hOtherComponentType]/Part[1]/ProductKey"));
  // The user codes of a class are compared exactly: vorn2 and VORN2 are two products.
  ASSERT_EQ(kOk, host->ManageProductData(test::AddRequest(database, "VX-EV-N", "VORN2")));
  EXPECT_EQ("4", Att("Count(/Project/QPDClass[hOtherComponentType]/Part)"));
}

TEST_F(ProductRegistration, ReadsProductDataFromABinVariableWithTheDictionaryBesideTheFileName) {
  std::string bytes;
  ASSERT_TRUE(test::ReadBytes(database, bytes));
  ASSERT_TRUE(test::WriteBytes(folder + "elsewhere.ddq", test::kProductDictionary));
  std::string hex;
  for (unsigned char c : bytes) {
    static const char kDigits[] = "0123456789abcdef";
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  ASSERT_EQ(kOk, host->SetBinVariableSize(0, static_cast<long>(bytes.size())));
  ASSERT_EQ(kOk, host->SetBinVariableData(0, 0, hex));
  const std::string request = Replace(test::AddRequest(folder + "elsewhere.qpd", "VX-EV-N", "VORN8"), "</QPD>",
                                      "</QPD><QPD><binvar>0</binvar></QPD>");
  ASSERT_EQ(kOk, host->ManageProductData(request)) << host->LastError();
  ASSERT_NE(nullptr, Product("VORN8"));
  EXPECT_EQ(3u, Product("VORN8")->sizes.size());
}

TEST_F(ProductRegistration, RefusesWithASentenceAndChangesNothing) {
  // A database whose last record is damaged, and one without its dictionary.
  std::string bytes;
  ASSERT_TRUE(test::ReadBytes(database, bytes));
  bytes.back() = static_cast<char>(bytes.back() ^ 0x55);
  ASSERT_TRUE(test::WriteBytes(folder + "damaged.qpd", bytes));
  ASSERT_TRUE(test::WriteBytes(folder + "damaged.ddq", test::kProductDictionary));
  ASSERT_TRUE(test::WriteBytes(folder + "garbage.qpd", "not a database at all"));
  ASSERT_TRUE(test::WriteBytes(folder + "garbage.ddq", test::kProductDictionary));
  ASSERT_TRUE(test::WriteBytes(folder + "lonely.qpd", bytes));

  const std::string add = test::AddRequest(database, "VX-EV-N", "VORN3");
  const struct {
    std::string request;
    long status;
    const char* fragment;
  } cases[] = {
      {Replace(add, "output.qpd", "missing.qpd"), kFileFailure, "missing.qpd cannot be read: the file does not exist"},
      {Replace(add, "output.qpd", "lonely.qpd"), kFileFailure, "lonely.ddq of the product database"},
      {Replace(add, "output.qpd", "garbage.qpd"), kFileFailure, "garbage.qpd cannot be opened"},
      {Replace(add, "output.qpd", "damaged.qpd"), kFileFailure, "damaged.qpd is damaged"},
      {Replace(add, "VX-EV-N", "VX-NONE"), kBadRequest, "The product family VX-NONE is not in the product database"},
      {Replace(add, "VX-EV-N", "VX-DEA"), kBadRequest, "is of the QPD class hDeaeratorType, not of hOtherComponentType"},
      {Replace(add, "VX-EV-N", "VX-BAD"), kBadRequest, "has no size index"},
      {Replace(add, "VX-EV-N", "VX-TWICE"), kBadRequest, "has the size index 1 twice"},
      {Replace(add, "</Productfamilykey>", "</Productfamilykey><Productkey>VX-EV-N-99</Productkey>"), kBadRequest,
       "The product key VX-EV-N-99 is no size of the family VX-EV-N"},
      {Replace(add, "<binvar>1</binvar>", "<binvar>2</binvar>"), kBadRequest, "symbol bin variable 2 has not been filled"},
      {Replace(add, "<binvar>1</binvar>", "<binvar>3</binvar>"), kBadRequest, "symbol in bin variable 3 cannot be used"},
      {Replace(add, "<Name>hOtherComponentType</Name>", "<Name>hTeapotType</Name>"), kBadRequest,
       "hTeapotType is not a class that this Zentivo knows"},
      {Replace(add, "<Usercode>VORN3</Usercode>", "<Usercode> </Usercode>"), kBadRequest, "<Usercode> is empty"},
      {Replace(add, "<Filename>" + database + "</Filename>", "<binvar>1</binvar>"), kBadRequest,
       "come without <Filename>"},
      {Replace(add, ">Add<", ">Remove<"), kNotAvailable, "function Remove"},
      {"<ManageProductData/>", kBadRequest, "has no <Function>"},
  };
  ASSERT_EQ(kOk, host->SetBinVariableSize(3, 2));
  ASSERT_EQ(kOk, host->SetBinVariableData(3, 0, "CAFE"));
  for (const auto& c : cases) {
    EXPECT_EQ(c.status, host->ManageProductData(c.request)) << c.fragment;
    EXPECT_NE(std::string::npos, host->LastError().find(c.fragment)) << c.fragment << ": " << host->LastError();
    EXPECT_FALSE(host->Workspace().project()->HasChanges()) << c.fragment;
  }
  EXPECT_EQ("VESSEL", Att("/Project/QPDClass[hOtherComponentType]/Part[1]/ProductFamilyKey"));
  EXPECT_EQ("3", Att("Count(/Project/QPDClass[hOtherComponentType]/Part)"));
}

TEST(ProductRegistrationWithoutProject, IsRefused) {
  ZentivoHost host(HostSettings(), std::make_unique<test::MemoryProvider>(test::GroundDrawing("")), nullptr);
  ASSERT_EQ(kOk, host.SetBinVariableSize(1, 1));
  EXPECT_EQ(kNoProject, host.ManageProductData(test::AddRequest("Z:\\nowhere\\output.qpd", "VX-EV-N", "VORN2")));
  EXPECT_NE(std::string::npos, host.LastError().find("No project is open")) << host.LastError();
}

// The project file copied into a folder of the test with a drawing beside it, in either encoding.
class ProjectSaving : public ProductRegistration {
 protected:
  void OpenCopy(bool utf8) {
    std::string text;
    ASSERT_TRUE(test::ReadBytes(test::FixtureFolder() + "fixture.epj", text));
    if (utf8) {
      text = Replace(text, "windows-1252", "UTF-8");
      text = "\xEF\xBB\xBF" + Replace(text, "Test fixture", "Geb\xC3\xA4ude");
    } else {
      text = Replace(text, "Test fixture", "Geb\xE4ude");
    }
    projectFile = folder + "copy.epj";
    ASSERT_TRUE(test::WriteBytes(projectFile, text));
    DrawingSnapshot drawing = test::GroundDrawing("copy.epj");
    drawing.fileName = folder + "ground.dxf";
    Open(drawing);
  }
  std::string projectFile;
};

TEST_F(ProjectSaving, WritesTheProductsIntoTheFileAndKeepsTheRest) {
  for (bool utf8 : {false, true}) {
    OpenCopy(utf8);
    std::string sentence;
    ASSERT_TRUE(host->SaveProject(sentence));
    EXPECT_EQ("", sentence) << "nothing to write yet";
    ASSERT_EQ(kOk, host->ManageProductData(test::AddRequest(database, "VX-EV-N", "VORN3"))) << host->LastError();
    ASSERT_EQ(kOk, host->ManageProductData(test::AddRequest(database, "VX-EV-N", "VORN7", 0)));
    ASSERT_TRUE(host->SaveProject(sentence)) << sentence;
    EXPECT_NE(std::string::npos, sentence.find("copy.epj is saved")) << sentence;
    EXPECT_FALSE(host->Workspace().project()->HasChanges());

    std::string bytes;
    ASSERT_TRUE(test::ReadBytes(projectFile, bytes));
    EXPECT_EQ(utf8, bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) << "the byte order mark stays with the file";
    EXPECT_NE(std::string::npos, bytes.find(utf8 ? "Geb\xC3\xA4ude" : "Geb\xE4ude")) << "in the file's own encoding";
    EXPECT_NE(std::string::npos, bytes.find("<!-- A small project for the model tests")) << bytes;
    EXPECT_NE(std::string::npos, bytes.find("<Part Usercode=\"vorn2\"/>")) << "untouched products stay as written";

    // What is read back is what was registered.
    ProjectModel reread;
    std::string error;
    ASSERT_TRUE(reread.Load(projectFile, error)) << error;
    EXPECT_EQ(2u, reread.floors().size());
    EXPECT_EQ(2u, reread.heatingSystems().size());
    EXPECT_EQ(2u, reread.drawings().size());
    const QpdClass* c = reread.FindClass("hOtherComponentType");
    ASSERT_NE(nullptr, c);
    ASSERT_EQ(4u, c->parts.size());
    const ProjectProduct& replaced = c->parts[1];
    EXPECT_EQ("VORN3", replaced.userCode);
    EXPECT_EQ("VX-EV-N", replaced.familyKey);
    EXPECT_EQ("VX-EV-N vessels", replaced.familyName);
    ASSERT_EQ(3u, replaced.sizes.size());
    EXPECT_EQ("VX-EV-N-50", replaced.sizes[1].productKey);
    EXPECT_EQ(400.0, replaced.sizes[1].diameter);
    EXPECT_EQ(1.5, replaced.sizes[2].precharge);
    ASSERT_TRUE(replaced.hasSymbol);
    ASSERT_EQ(1u, replaced.symbol.circles.size());
    EXPECT_EQ(200.0, replaced.symbol.circles[0].radius);
    EXPECT_EQ("VORN7", c->parts[3].userCode);
    EXPECT_EQ(0, c->parts[3].symbol.length);
    EXPECT_FALSE(reread.HasChanges());
  }
}

// A save changes only the products that changed: every other byte of the file stays as it was
// written (its indentation, its wrapped lines, its line ends), and what is written in follows the
// file's own indentation.
TEST_F(ProjectSaving, ChangesOnlyTheBytesOfWhatChanged) {
  std::string fixture;
  ASSERT_TRUE(test::ReadBytes(test::FixtureFolder() + "fixture.epj", fixture));
  const std::string lastPart = "      <Part Usercode=\"vorn2\"/>\n";
  const std::string replaced = "      <Part Usercode=\"VORN3\" ProductFamilyKey=\"VESSEL\"/>\n";
  ASSERT_NE(std::string::npos, fixture.find(lastPart));
  ASSERT_NE(std::string::npos, fixture.find(replaced));
  ASSERT_NE(std::string::npos, fixture.find("\n            SupplyTypeID=")) << "the fixture wraps a line";
  const struct {
    const char* what;
    const char* userCode;
    std::string eol;
    std::string anchor;  // the line after which the product goes, or that it replaces
    bool replaces;
  } cases[] = {
      {"a new product", "VORN7", "\n", lastPart, false},
      {"a product replaced", "VORN3", "\n", replaced, true},
      {"a new product, CRLF line ends", "VORN7", "\r\n", lastPart, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string original = ReplaceAll(fixture, "\n", c.eol);
    const std::string anchor = ReplaceAll(c.anchor, "\n", c.eol);
    projectFile = folder + "copy.epj";
    ASSERT_TRUE(test::WriteBytes(projectFile, original));
    DrawingSnapshot drawing = test::GroundDrawing("copy.epj");
    drawing.fileName = folder + "ground.dxf";
    Open(drawing);
    ASSERT_EQ(kOk, host->ManageProductData(test::AddRequest(database, "VX-EV-N", c.userCode))) << host->LastError();
    std::string sentence;
    ASSERT_TRUE(host->SaveProject(sentence)) << sentence;
    std::string saved;
    ASSERT_TRUE(test::ReadBytes(projectFile, saved));

    // The bytes before and after the product are the file's own.
    const size_t at = original.find(anchor);
    const std::string before = original.substr(0, c.replaces ? at : at + anchor.size());
    const std::string after = original.substr(at + anchor.size());
    ASSERT_GT(saved.size(), before.size() + after.size());
    EXPECT_EQ(before, saved.substr(0, before.size()));
    EXPECT_EQ(after, saved.substr(saved.size() - after.size()));
    // The product's own lines: at the indentation of its siblings, its children two blanks further.
    const std::string part = saved.substr(before.size(), saved.size() - before.size() - after.size());
    EXPECT_EQ(0u, part.find(std::string("      <Part Usercode=\"") + c.userCode + "\"")) << part;
    EXPECT_NE(std::string::npos, part.find(c.eol + "        <Size Index=\"1\"")) << part;
    EXPECT_NE(std::string::npos, part.find(c.eol + "      </Part>" + c.eol)) << part;
    EXPECT_EQ(c.eol == "\r\n", part.find("\r\n") != std::string::npos);
    if (c.eol == "\r\n") {
      EXPECT_EQ(std::string::npos, ReplaceAll(part, "\r\n", "").find('\n')) << "one kind of line end";
    }

    ProjectModel reread;
    std::string error;
    ASSERT_TRUE(reread.Load(projectFile, error)) << error;
    const QpdClass* products = reread.FindClass("hOtherComponentType");
    ASSERT_NE(nullptr, products);
    EXPECT_EQ(c.replaces ? 3u : 4u, products->parts.size());
  }
}

// Characters outside the ANSI code page, written raw or as a character reference, in each
// encoding a project file comes in: loaded, saved after a registration and read back, none is lost.
TEST_F(ProjectSaving, KeepsEveryCharacterOfTheFile) {
  const struct {
    const char* utf8;       // as a UTF-8 file holds it
    const char* ansi;       // as a Windows-1252 file holds it
    const char* savedUtf8;  // what a UTF-8 file holds after saving
    const char* savedAnsi;  // what a Windows-1252 file holds after saving
    const char* model;      // the floor's name in the model (ANSI), null where the code page lacks it
  } characters[] = {
      {"\xC5\x82", "&#x142;", "\xC5\x82", "&#x142;", nullptr},
      {"&#x142;", "&#x142;", "&#x142;", "&#x142;", nullptr},  // text that did not change keeps its bytes
      {"\xE2\x82\xAC", "\x80", "\xE2\x82\xAC", "\x80", "\x80"},
      {"\xC3\xA4", "\xE4", "\xC3\xA4", "\xE4", "\xE4"},
  };
  const struct {
    const char* name;
    const char* bom;
    bool utf8;
  } encodings[] = {{"UTF-8 with BOM", "\xEF\xBB\xBF", true}, {"UTF-8", "", true}, {"windows-1252", "", false}};
  std::string fixture;
  ASSERT_TRUE(test::ReadBytes(test::FixtureFolder() + "fixture.epj", fixture));
  for (const auto& encoding : encodings) {
    for (const auto& c : characters) {
      const std::string written = encoding.utf8 ? c.utf8 : c.ansi;
      SCOPED_TRACE(std::string(encoding.name) + ": " + written);
      std::string text = encoding.utf8 ? Replace(fixture, "windows-1252", "UTF-8") : fixture;
      text = Replace(text, "Test fixture", "Haus " + written);
      text = encoding.bom + Replace(text, "Ground floor", "Etage " + written);
      projectFile = folder + "copy.epj";
      ASSERT_TRUE(test::WriteBytes(projectFile, text));
      DrawingSnapshot drawing = test::GroundDrawing("copy.epj");
      drawing.fileName = folder + "ground.dxf";
      Open(drawing);
      if (c.model != nullptr) {
        EXPECT_EQ(std::string("Etage ") + c.model, host->Workspace().project()->floors()[0].name);
      }

      ASSERT_EQ(kOk, host->ManageProductData(test::AddRequest(database, "VX-EV-N", "VORN7"))) << host->LastError();
      std::string sentence;
      ASSERT_TRUE(host->SaveProject(sentence)) << sentence;
      std::string bytes;
      ASSERT_TRUE(test::ReadBytes(projectFile, bytes));
      const std::string saved = encoding.utf8 ? c.savedUtf8 : c.savedAnsi;
      EXPECT_EQ(*encoding.bom != '\0', bytes.compare(0, 3, "\xEF\xBB\xBF") == 0);
      EXPECT_NE(std::string::npos, bytes.find("Name=\"Haus " + saved + "\"")) << bytes;
      EXPECT_NE(std::string::npos, bytes.find("Name=\"Etage " + saved + "\"")) << bytes;
      EXPECT_NE(std::string::npos, bytes.find(encoding.utf8 ? "encoding=\"UTF-8\"" : "encoding=\"windows-1252\""));

      ProjectModel reread;
      std::string error;
      ASSERT_TRUE(reread.Load(projectFile, error)) << error;
      EXPECT_EQ(host->Workspace().project()->floors()[0].name, reread.floors()[0].name);
      EXPECT_NE(nullptr, reread.FindClass("hOtherComponentType"));
    }
  }
}

}  // namespace
}  // namespace zent
