// Placing a product on a pipe, as far as the model goes: where the pipe is split, how the
// symbol lands, which product the answers name, and the part data that the split writes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ComponentInsertion.h"
#include "DrawingModel.h"
#include "PipeSplit.h"
#include "ProductSymbol.h"

namespace zent {
namespace {

constexpr double kPi = 3.14159265358979323846;

void ExpectNear(const Point3& expected, const Point3& actual, const std::string& what) {
  EXPECT_NEAR(expected.x, actual.x, 1e-9) << what;
  EXPECT_NEAR(expected.y, actual.y, 1e-9) << what;
  EXPECT_NEAR(expected.z, actual.z, 1e-9) << what;
}

double PathLength(const PipePath& path) {
  double length = 0;
  for (size_t i = 0; i + 1 < path.vertices.size(); ++i)
    length += ArcLength(path.vertices[i], path.vertices[i + 1], i < path.bulges.size() ? path.bulges[i] : 0.0);
  return length;
}

TEST(PipeSplit, FindsThePointAndCutsThePipeThere) {
  const PipePath line{{{0, 0, 1000}, {1000, 0, 1000}}, {}};
  const PipePath bend{{{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}}, {0, 0, 0}};
  const PipePath riser{{{0, 0, 0}, {0, 0, 3000}}, {}};
  const PipePath arc{{{0, 0, 0}, {2000, 0, 0}}, {1, 0}};  // half a circle through (1000 -1000)
  const struct {
    const char* what;
    PipePath pipe;
    Point3 pick;
    bool inside;
    Point3 point;
    double along;
    std::vector<Point3> first, second;
  } cases[] = {
      {"a line, picked in the plan beside it", line, {250, 3, 0}, true, {250, 0, 1000}, 250,
       {{0, 0, 1000}, {250, 0, 1000}}, {{250, 0, 1000}, {1000, 0, 1000}}},
      {"the second segment of a polyline", bend, {1004, 400, 0}, true, {1000, 400, 0}, 1400,
       {{0, 0, 0}, {1000, 0, 0}, {1000, 400, 0}}, {{1000, 400, 0}, {1000, 1000, 0}}},
      {"an inner vertex, shared by both pieces", bend, {1002, -2, 0}, true, {1000, 0, 0}, 1000,
       {{0, 0, 0}, {1000, 0, 0}}, {{1000, 0, 0}, {1000, 1000, 0}}},
      {"a vertical pipe, at the height of the pick", riser, {0, 0, 1200}, true, {0, 0, 1200}, 1200,
       {{0, 0, 0}, {0, 0, 1200}}, {{0, 0, 1200}, {0, 0, 3000}}},
      {"a vertical pipe picked in the plan, halfway", riser, {1, 0, 0}, true, {0, 0, 1500}, 1500,
       {{0, 0, 0}, {0, 0, 1500}}, {{0, 0, 1500}, {0, 0, 3000}}},
      {"the middle of an arc", arc, {1000, -1100, 0}, true, {1000, -1000, 0}, 500 * kPi,
       {{0, 0, 0}, {1000, -1000, 0}}, {{1000, -1000, 0}, {2000, 0, 0}}},
      {"before the start", line, {-5, 0, 0}, false, {0, 0, 1000}, 0, {}, {}},
      {"past the end", bend, {1000, 1010, 0}, false, {1000, 1000, 0}, 2000, {}, {}},
  };
  for (const auto& c : cases) {
    PipePoint at;
    double distance = -1;
    ASSERT_TRUE(NearestOnPipe(c.pipe, c.pick, at, &distance)) << c.what;
    EXPECT_NEAR(std::hypot(c.pick.x - at.point.x, c.pick.y - at.point.y), distance, 1e-9) << c.what;
    EXPECT_EQ(c.inside, InsideSpan(at)) << c.what;
    ExpectNear(c.point, at.point, c.what);
    EXPECT_NEAR(c.along, at.along, 1e-6) << c.what;
    if (!c.inside) continue;
    PipePath first, second;
    SplitPipe(c.pipe, at, first, second);
    ASSERT_EQ(c.first.size(), first.vertices.size()) << c.what;
    ASSERT_EQ(c.second.size(), second.vertices.size()) << c.what;
    for (size_t i = 0; i < c.first.size(); ++i) ExpectNear(c.first[i], first.vertices[i], c.what);
    for (size_t i = 0; i < c.second.size(); ++i) ExpectNear(c.second[i], second.vertices[i], c.what);
    // The pieces follow the pipe: their lengths add up to its length, arcs included.
    EXPECT_NEAR(at.along, PathLength(first), 1e-6) << c.what;
    EXPECT_NEAR(at.length - at.along, PathLength(second), 1e-6) << c.what;
  }
  PipePoint at;
  EXPECT_FALSE(NearestOnPipe(PipePath{{{1, 1, 1}}, {}}, {1, 1, 1}, at)) << "one vertex is no pipe";
}

TEST(PipeSplit, GivesTheDirectionOfThePipeAtThePoint) {
  PipePoint at;
  ASSERT_TRUE(NearestOnPipe(PipePath{{{0, 0, 0}, {2000, 0, 0}}, {1, 0}}, {1000, -1100, 0}, at));
  ExpectNear({1, 0, 0}, at.direction, "the bottom of a counter-clockwise arc runs along x");
  ASSERT_TRUE(NearestOnPipe(PipePath{{{0, 0, 0}, {0, -30, 40}}, {}}, {0, -15, 0}, at));
  ExpectNear({0, -0.6, 0.8}, at.direction, "a sloping line");
}

TEST(ProductSymbol, ScalesToTheDiameterUnlessToldNotTo) {
  const struct {
    const char* method;
    long length;
    double diameter;
    double scale;
  } cases[] = {
      {"Nonuniform", 400, 480, 1.2}, {"uniform", 400, 200, 0.5}, {"None", 400, 480, 1.0},
      {"Nonuniform", 0, 480, 1.0},   {"Nonuniform", 400, kNoFigure, 1.0}, {"Nonuniform", 400, 0, 1.0},
  };
  for (const auto& c : cases) {
    ProductSymbol symbol;
    symbol.scalingMethod = c.method;
    symbol.length = c.length;
    EXPECT_DOUBLE_EQ(c.scale, SymbolScale(symbol, c.diameter)) << c.method << " " << c.length << " " << c.diameter;
  }
}

TEST(ProductSymbol, LiesAlongThePipeTurnedAboutItsAxis) {
  ProductSymbol symbol;
  SymbolCircle circle;
  circle.centre = {100, 0, 0};
  circle.normal = {0, 0, 1};
  circle.radius = 50;
  symbol.circles = {circle};
  // A pipe along y: the symbol's x runs along y, its y to the left (-x), its z up.
  std::vector<PlacedCircle> placed = PlaceSymbol(symbol, 2.0, {10, 20, 30}, {0, 5, 0}, 0.0);
  ASSERT_EQ(1u, placed.size());
  ExpectNear({10, 220, 30}, placed[0].centre, "along the pipe, scaled");
  ExpectNear({0, 0, 1}, placed[0].normal, "flat in the plan");
  EXPECT_DOUBLE_EQ(100.0, placed[0].radius);
  placed = PlaceSymbol(symbol, 1.0, {0, 0, 0}, {1, 0, 0}, 90.0);
  ExpectNear({100, 0, 0}, placed[0].centre, "the axis does not move");
  ExpectNear({0, -1, 0}, placed[0].normal, "turned a quarter about the pipe");
}

ProjectModel Project() {
  ProjectModel project;
  std::string error;
  EXPECT_TRUE(project.Parse("<ZentivoProject><Products><QPDClass Name='HOTHERCOMPONENTTYPE'>"
                            "<Part Usercode='VORN7' ProductFamilyKey='VX-EV-N'>"
                            "<Size Index='2' NominalVolume='50' Diameter='400'/><Size Index='1' NominalVolume='-3'/>"
                            "</Part><Part Usercode='OLD' ProductFamilyKey='VESSEL'/>"
                            "</QPDClass></Products></ZentivoProject>",
                            error))
      << error;
  return project;
}

TEST(ComponentInsertion, FindsTheRegisteredProductAndSize) {
  const ProjectModel project = Project();
  const struct {
    const char* family;
    const char* userCode;
    long size;
    const char* fragment;  // null: found
  } cases[] = {
      {"VX-EV-N", "VORN7", 2, nullptr},
      {"VX-EV-N", "vorn7", 2, "No product with the user code vorn7 is registered"},
      {"VESSEL", "VORN7", 2, "of the family VX-EV-N, not of VESSEL"},
      {"VX-EV-N", "VORN7", 3, "has no size 3; its sizes are 1, 2."},
      {"VESSEL", "OLD", 1, "has no sizes in the project"},
  };
  for (const auto& c : cases) {
    PlacementRequest request;
    request.familyKey = c.family;
    request.userCode = c.userCode;
    request.sizeIndex = c.size;
    const ProjectProduct* product = nullptr;
    const ProductSize* size = nullptr;
    std::string error;
    EXPECT_EQ(c.fragment == nullptr, FindProductToPlace(&project, request, product, size, error)) << c.userCode;
    if (c.fragment == nullptr) {
      ASSERT_NE(nullptr, size);
      EXPECT_EQ(50.0, size->nominalVolume);
    } else {
      EXPECT_NE(std::string::npos, error.find(c.fragment)) << c.fragment << ": " << error;
    }
  }
  const ProjectProduct* product = nullptr;
  const ProductSize* size = nullptr;
  std::string error;
  EXPECT_FALSE(FindProductToPlace(nullptr, PlacementRequest(), product, size, error));
  EXPECT_NE(std::string::npos, error.find("No project is open")) << error;
}

XDataItem Key(const char* key) {
  XDataItem item;
  item.code = 1000;
  item.text = key;
  return item;
}

TEST(ComponentInsertion, WritesPartDataThatTheModelReadsBack) {
  const ProjectModel project = Project();
  const ProjectProduct& product = project.classes()[0].parts[0];
  Part pipe;
  pipe.typeId = kPipeType;
  pipe.systemId = "HS1";
  pipe.side = SystemSide::kReturn;
  Part read;
  std::string error;
  ASSERT_TRUE(PartFromXData(ComponentXData(pipe, product, product.sizes[1], {0x1A, 0x2B}), read, error)) << error;
  EXPECT_EQ(kOtherComponentType, read.typeId);
  EXPECT_EQ("HS1", read.systemId);
  EXPECT_EQ(SystemSide::kReturn, read.side);
  EXPECT_EQ(0.0, read.waterContent) << "a vessel of 50 l adds no water to the system";
  EXPECT_EQ("VORN7", read.productUserCode);
  EXPECT_EQ("VX-EV-N", read.productFamilyKey);
  EXPECT_EQ(2, read.sizeIndex);
  EXPECT_EQ((std::vector<std::uint64_t>{0x1A, 0x2B}), read.connections);
  // Without connections there is no group.
  Part lone;
  ASSERT_TRUE(PartFromXData(ComponentXData(Part(), product, product.sizes[0], {}), lone, error)) << error;
  EXPECT_EQ(0.0, lone.waterContent);
  EXPECT_TRUE(lone.connections.empty());
  EXPECT_EQ("", lone.systemId);

  // Connections are replaced where they are, the other keys stay; a part without gets the group.
  std::vector<XDataItem> data = ComponentXData(pipe, product, product.sizes[1], {0x1A, 0x2B});
  const size_t items = data.size();
  SetConnections(data, {0x3C});
  EXPECT_EQ(items - 1, data.size());
  ASSERT_TRUE(PartFromXData(data, read = Part(), error)) << error;
  EXPECT_EQ((std::vector<std::uint64_t>{0x3C}), read.connections);
  EXPECT_EQ("VORN7", read.productUserCode);
  data = {Key("TYPE")};
  data.push_back(XDataItem());
  data.back().code = 1070;
  data.back().integer = 68;
  SetConnections(data, {0, 0x3C});
  ASSERT_TRUE(PartFromXData(data, read = Part(), error)) << error;
  EXPECT_EQ((std::vector<std::uint64_t>{0, 0x3C}), read.connections);
}

TEST(ComponentInsertion, FindsTheConnectionAtTheMovedEnd) {
  Part pipe;  // both ends at the split pipe 0x10 (a loop)
  pipe.connections = {0x10, 0x10};
  pipe.ends = {{0, 0, 0}, {10, 0, 0}};
  Part fitting;
  fitting.connections = {0x10, 0x11, 0x10};
  Part single;
  single.connections = {0x11, 0x10};
  EXPECT_EQ(1, ConnectionAtEnd(pipe, 0x10, {10, 0, 0}));
  EXPECT_EQ(0, ConnectionAtEnd(pipe, 0x10, {0, 0, 1}));
  EXPECT_EQ(2, ConnectionAtEnd(fitting, 0x10, {0, 0, 0}));
  EXPECT_EQ(1, ConnectionAtEnd(single, 0x10, {0, 0, 0}));
  EXPECT_EQ(-1, ConnectionAtEnd(single, 0x12, {0, 0, 0}));
}

TEST(ComponentInsertion, TakesOnlyOpenPipes) {
  Part pipe;
  pipe.typeId = kPipeType;
  pipe.ends = {{0, 0, 0}, {1, 0, 0}};
  Part elbow;
  elbow.typeId = 69;
  std::string error;
  EXPECT_TRUE(CheckPipe(&pipe, 0x1A, false, error));
  EXPECT_FALSE(CheckPipe(&pipe, 0x1A, true, error));
  EXPECT_NE(std::string::npos, error.find("The pipe 1A is a closed polyline")) << error;
  EXPECT_FALSE(CheckPipe(&elbow, 0x1C, false, error));
  EXPECT_NE(std::string::npos, error.find("The part 1C is not a pipe (its type is 69 EWAPART_ELBOW)")) << error;
  EXPECT_FALSE(CheckPipe(nullptr, 0x2F, false, error));
  EXPECT_NE(std::string::npos, error.find("The entity 2F is not a part of the model")) << error;
}

}  // namespace
}  // namespace zent
