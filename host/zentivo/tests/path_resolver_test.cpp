// Attribute paths against the fixture project and its two drawings.
#include <gtest/gtest.h>

#include <string>

#include "ModelFixture.h"
#include "PathResolver.h"
#include "Status.h"

namespace zent {
namespace {

class Resolver : public ::testing::Test {
 protected:
  void SetUp() override {
    drawings.Add(test::UpperDrawing());
    workspace.Open(test::GroundDrawing(), &drawings, [this](const std::string& s) { reports += s + "\n"; });
  }
  std::string Read(const std::string& part, const std::string& path) {
    std::string value;
    PathFailure failure;
    EXPECT_TRUE(ResolveAttribute(workspace, part, path, value, failure)) << part << " " << path << ": " << failure.text;
    return value;
  }
  test::MemoryDrawings drawings;
  ProjectWorkspace workspace;
  std::string reports;
};

TEST_F(Resolver, AnswersEveryPathThePlugInReads) {
  const struct {
    const char* part;
    const char* path;
    std::string value;
  } cases[] = {
      {"", "/dwg/epjfilename", test::FixtureFolder() + "fixture.epj"},
      {"", "/dwg/floor/id", "0"},
      {"", "/dwg/floor/position/wcs", "0 0 0"},
      {"", "Count(/Project/Heating/System)", "2"},
      {"", "/Project/Heating/System[0]/ID", "HS1"},
      {"", "/Project/Heating/System[1]/Name", "Air heater"},
      {"", "/Project/Heating/System[1]/UserCode", "H2"},
      {"", "/Project/Heating/System[0]/Temp/Supply", "70"},
      {"", "/Project/Heating/System[1]/Temp/Return", "45.5"},
      {"", "/Project/Heating/System[1]/Liquid/ID", "G30"},
      {"", "Count(/Project/Heating/TransferMedia)", "2"},
      {"", "/Project/Heating/TransferMedia[1]/ID", "G30"},
      {"", "/Project/Heating/TransferMedia[1]/Name", "Glycol 30%"},
      {"", "Count(/Project/Floor)", "2"},
      {"", "/Project/Floor[1]/ID", "1"},
      {"", "/Project/Floor[1]/Position", "0 0 3000"},
      {"", "Count(/Project/Cooling/System)", "1"},
      {"", "/Project/Cooling/System[0]/Temp/Supply", "16"},
      {"", "Count(/Project/QPDClass[hOtherComponentType]/Part)", "3"},
      {"", "/Project/QPDClass[hOtherComponentType]/Part[0]/Usercode", "VORN1"},
      {"", "/Project/QPDClass[hOtherComponentType]/Part[2]/Usercode", "vorn2"},
      {"1A", "/Part/Type/ID", "68"},
      {"1A", "/part/system/type/id", "21"},
      {"1B", "/part/system/type/id", "20"},
      {"1A", "/part/system/id", "HS1"},
      {"1B", "/part/system/id", "hs1"},
      {"1A", "/Part/Position/WCS", "500 0 1000"},
      {"1C", "/Part/Position/WCS", "0 0 1200"},
      {"1A", "Count(/Part/Connection)", "2"},
      {"1A", "/Part/Connection[0]/ConnectedTo", "1C"},
      {"1A", "/Part/Connection[1]/ConnectedTo", "0"},
      {"1D", "Count(/Part/Connection)", "0"},
      {"1D", "/Part/Package/PartList", "1D 1E"},
      {"1E", "/Part/Package/PartList", "1D 1E"},
      {"1A", "/Part/Package/PartList", ""},
      {"20", "/Part/SystemVolume/mm3", "0"},
      {"1F", "/Part/Node/Drawing", "upper.dxf"},
      {"1F", "/Part/Node/Partner", "2A"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value, Read(c.part, c.path)) << c.part << " " << c.path;
}

TEST_F(Resolver, IgnoresLetterCaseOfPathsPartsAndNamedSelectors) {
  EXPECT_EQ("68", Read("1a", "/PART/TYPE/ID"));
  EXPECT_EQ("1C", Read("001A", "/part/connection[0]/connectedto"));
  EXPECT_EQ("3", Read("", "COUNT(/project/qpdclass[HOTHERCOMPONENTTYPE]/part)"));
  EXPECT_EQ("Air heater", Read("", "/Project/Heating/System[hs2]/Name"));
  EXPECT_EQ("Glycol 30%", Read("", "/Project/Heating/TransferMedia[G30]/Name"));
  EXPECT_EQ("0 0 3000", Read("", "/Project/Floor[1]/Position")) << "digits select by index, not by ID";
  EXPECT_EQ("HS1", Read("", "/Project/Heating/System/ID")) << "no selector is the first";
}

TEST_F(Resolver, ProjectPathsWorkWithAPartToo) {
  EXPECT_EQ("2", Read("1A", "Count(/Project/Floor)"));
  EXPECT_EQ("0", Read("1A", "/dwg/floor/id"));
}

TEST_F(Resolver, AnUnknownClassHasNoParts) {
  EXPECT_EQ("0", Read("", "Count(/Project/QPDClass[hPipeType]/Part)"));
}

TEST_F(Resolver, FailuresNameThePath) {
  const struct {
    const char* part;
    const char* path;
    long status;
    const char* fragment;
  } cases[] = {
      {"", "/Part/[x", kBadPathSyntax, "'/Part/[x' is not valid"},
      {"1A", "Count(/Part/Connection", kBadPathSyntax, "not closed"},
      {"1A", "/Part/Colour", kNoSuchPath, "'/Part/Colour' does not exist"},
      {"1A", "Count(/Part/Type)", kNoSuchPath, "'Count(/Part/Type)' does not exist"},
      {"1A", "/Part/Type[0]/ID", kNoSuchPath, "Type is not a repeated element"},
      {"1A", "Count(/Part/Connection[0])", kNoSuchPath, "counts a single Connection"},
      {"1A", "/Part/Connection[2]/ConnectedTo", kOutOfRange, "Connection[2] of 2"},
      {"1A", "/Part/Connection[18446744073709551615]/ConnectedTo", kOutOfRange, "out of range"},
      {"1A", "/Part/Connection[99999999999999999999999]/ConnectedTo", kOutOfRange, "out of range"},
      {"1A", "/Part/Connection[first]/ConnectedTo", kOutOfRange, "no Connection 'first'"},
      {"", "/Project/Heating/System[2]/ID", kOutOfRange, "System[2] of 2"},
      {"", "/Project/Heating/System[CS1]/ID", kOutOfRange, "no System 'CS1'"},
      {"", "/Project/QPDClass[hOtherComponentType]/Part[3]/Usercode", kOutOfRange, "Part[3] of 3"},
      {"", "/Project/QPDClass[hPipeType]/Part[0]/Usercode", kOutOfRange, "Part[0] of 0"},
      {"", "/Part/Type/ID", kNoSuchPath, "needs a part"},
      {"99", "/Part/Type/ID", kUnknownPart, "'99' is not a part"},
      {"0", "/Part/Type/ID", kUnknownPart, "'0' is not a part"},
      {"xyz", "/Part/Type/ID", kUnknownPart, "'xyz'"},
      {"12345678901234567", "/Part/Type/ID", kUnknownPart, "is not a part"},
      {"20", "/part/system/id", kNoSuchPath, "belongs to no system"},
      {"1C", "/part/system/type/id", kNoSuchPath, "neither side"},
  };
  for (const auto& c : cases) {
    std::string value = "stale";
    PathFailure failure;
    EXPECT_FALSE(ResolveAttribute(workspace, c.part, c.path, value, failure)) << c.path;
    EXPECT_EQ(c.status, failure.status) << c.path << ": " << failure.text;
    EXPECT_NE(std::string::npos, failure.text.find(c.fragment)) << c.path << ": " << failure.text;
    EXPECT_EQ("", value) << c.path;
  }
}

TEST(ResolverWithoutProject, ProjectFileIsEmptyAndProjectPathsFail) {
  ProjectWorkspace workspace;
  workspace.Open(test::GroundDrawing(""), nullptr, nullptr);
  std::string value = "x";
  PathFailure failure;
  EXPECT_TRUE(ResolveAttribute(workspace, "", "/dwg/epjfilename", value, failure));
  EXPECT_EQ("", value);
  EXPECT_FALSE(ResolveAttribute(workspace, "", "Count(/Project/Floor)", value, failure));
  EXPECT_EQ(kNoProject, failure.status);
  EXPECT_FALSE(ResolveAttribute(workspace, "1A", "/part/system/type/id", value, failure));
  EXPECT_EQ(kNoProject, failure.status);
  EXPECT_TRUE(ResolveAttribute(workspace, "1A", "/Part/Type/ID", value, failure)) << "parts stay readable";
}

TEST(ResolverWithoutProject, AProjectFileThatCannotBeReadIsReportedAndLeftOut) {
  for (const char* name : {"missing.epj", "broken.epj"}) {
    std::string reports;
    ProjectWorkspace workspace;
    workspace.Open(test::GroundDrawing(name), nullptr, [&](const std::string& s) { reports += s; });
    EXPECT_NE(std::string::npos, reports.find(test::FixtureFolder() + name)) << reports;
    EXPECT_NE(std::string::npos, reports.find(std::string(name) == "missing.epj" ? "does not exist" : "not well-formed"))
        << reports;
    std::string value = "x";
    PathFailure failure;
    EXPECT_TRUE(ResolveAttribute(workspace, "", "/dwg/epjfilename", value, failure));
    EXPECT_EQ("", value);
  }
}

}  // namespace
}  // namespace zent
