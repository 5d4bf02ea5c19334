// The water volume of a system, worked by hand from the fixture's geometry.
#include <gtest/gtest.h>

#include <string>

#include "ModelFixture.h"
#include "PathResolver.h"

namespace zent {
namespace {

constexpr double kPi = 3.14159265358979323846;

double ReadVolume(ProjectWorkspace& workspace, const char* part) {
  std::string value;
  PathFailure failure;
  EXPECT_TRUE(ResolveAttribute(workspace, part, "/Part/SystemVolume/mm3", value, failure)) << failure.text;
  return std::stod(value);
}

TEST(SystemVolume, TwoPipesAndABoilerInOneDrawing) {
  // 1000 mm of d 20 and 2000 mm of d 10, and 12.5 l in the boiler:
  // pi * (1000 * 10^2 + 2000 * 5^2) = pi * 150000 = 471238.898 mm3; 12.5 l = 12500000 mm3.
  DrawingSnapshot drawing;
  drawing.fileName = "Z:\\nowhere\\two.dxf";
  drawing.entities = {
      test::Line(0x10, {0, 0, 0}, {600, 800, 0}, {68, "HS1", "SUPPLY", 20}),  // 1000 long
      test::Line(0x11, {0, 0, 0}, {0, 0, 2000}, {68, "HS1", "RETURN", 10}),
      test::At(0x12, {0, 0, 0}, {92, "HS1", "SUPPLY", 0, 12.5}),
      test::At(0x13, {0, 0, 0}, {90, "hs1", "SUPPLY"}),
      test::Line(0x14, {0, 0, 0}, {0, 0, 9000}, {68, "HS2", "SUPPLY", 50}),  // another system
  };
  ProjectWorkspace workspace;
  workspace.Open(drawing, nullptr, nullptr);
  EXPECT_NEAR(12500000.0 + kPi * 150000.0, ReadVolume(workspace, "13"), 1e-6);
  EXPECT_NEAR(12971238.898038, ReadVolume(workspace, "10"), 1e-5);
}

TEST(SystemVolume, FollowsConnectionNodesIntoOtherDrawingsOnce) {
  // ground.dxf: 1A 1000 x d 20, 1B 2000 x d 10, 1E 12.5 l; upper.dxf: 2B 500 x d 20.
  // pi * (100000 + 50000 + 50000) + 12500000.
  test::MemoryDrawings drawings;
  drawings.Add(test::UpperDrawing());
  ProjectWorkspace workspace;
  workspace.Open(test::GroundDrawing(), &drawings, nullptr);
  EXPECT_EQ(0, drawings.reads) << "other drawings are read when needed";
  EXPECT_NEAR(12500000.0 + kPi * 200000.0, ReadVolume(workspace, "1D"), 1e-6);
  EXPECT_NEAR(12500000.0 + kPi * 200000.0, ReadVolume(workspace, "1A"), 1e-6);
  EXPECT_NEAR(kPi * 100.0 * 15.0 * 15.0, ReadVolume(workspace, "21"), 1e-6) << "HS2 has no node";
  EXPECT_EQ(1, drawings.reads);
}

TEST(SystemVolume, ADrawingThatCannotBeReadIsReportedOnceAndLeftOut) {
  test::MemoryDrawings none;
  std::string reports;
  ProjectWorkspace workspace;
  workspace.Open(test::GroundDrawing(), &none, [&](const std::string& s) { reports += s + "\n"; });
  EXPECT_NEAR(12500000.0 + kPi * 150000.0, ReadVolume(workspace, "1D"), 1e-6);
  EXPECT_NEAR(12500000.0 + kPi * 150000.0, ReadVolume(workspace, "1B"), 1e-6);
  EXPECT_EQ(1, none.reads);
  EXPECT_NE(std::string::npos, reports.find(test::FixtureFolder() + "upper.dxf cannot be read: the file does not exist"))
      << reports;
}

TEST(SystemVolume, PolylinesCountTheirArcs) {
  // A half circle of radius 100 (bulge 1) then 50 straight: pi * 100 + 50 mm of d 2.
  DrawingSnapshot drawing;
  EntitySnapshot arc = test::Line(0x30, {}, {}, {68, "S", "SUPPLY", 2});
  arc.kind = EntityKind::kPolyline;
  arc.vertices = {{0, 0, 0}, {200, 0, 0}, {200, 50, 0}};
  arc.bulges = {1.0, 0.0, 0.0};
  drawing.entities = {arc};
  ProjectWorkspace workspace;
  workspace.Open(drawing, nullptr, nullptr);
  EXPECT_NEAR((kPi * 100.0 + 50.0) * kPi, ReadVolume(workspace, "30"), 1e-6);
}

}  // namespace
}  // namespace zent
