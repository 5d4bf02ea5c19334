// Parts from extended data: the layout the HVAC application writes, and what is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrawingModel.h"
#include "ModelFixture.h"

namespace zent {
namespace {

using test::Item;
using test::Real;
using test::Whole;

TEST(PartXData, ReadsEveryKey) {
  const std::vector<XDataItem> items = {
      Item(1000, "type"),        Whole(68, 1071),     Item(1000, "System"),     Item(1000, " HS1 "),
      Item(1000, "SIDE"),        Item(1000, "return"), Item(1000, "DIAMETER"),  Real(20.5),
      Item(1000, "CONTENT"),     Real(1.5),            Item(1000, "PACKAGE"),   Item(1000, "P1"),
      Item(1000, "LATER"),       Real(3),              Item(1000, "CONNECTIONS"), Item(1002, "{"),
      Item(1005, "1c"),          Item(1005, "0"),      Item(1002, "}"),         Item(1000, "NODE"),
      Item(1002, "{"),           Item(1000, "b.dxf"),  Item(1005, "2A"),        Item(1002, "}"),
  };
  Part part;
  std::string error;
  ASSERT_TRUE(PartFromXData(items, part, error)) << error;
  EXPECT_EQ(68, part.typeId);
  EXPECT_EQ("HS1", part.systemId);
  EXPECT_EQ(SystemSide::kReturn, part.side);
  EXPECT_EQ(20.5, part.innerDiameter);
  EXPECT_EQ(1500000.0, part.waterContent);
  EXPECT_EQ("P1", part.packageId);
  EXPECT_EQ((std::vector<std::uint64_t>{0x1C, 0}), part.connections);
  EXPECT_EQ("b.dxf", part.nodeDrawing);
  EXPECT_EQ(0x2Au, part.nodePartner);
}

TEST(PartXData, RefusesMalformedData) {
  const struct {
    std::vector<XDataItem> items;
    const char* reason;
  } cases[] = {
      {{Item(1000, "SYSTEM"), Item(1000, "HS1")}, "no type"},
      {{Item(1000, "TYPE"), Real(68)}, "type is not"},
      {{Item(1000, "TYPE"), Whole(68), Item(1000, "SIDE"), Item(1000, "left")}, "side"},
      {{Item(1000, "TYPE"), Whole(68), Item(1000, "DIAMETER"), Real(-1)}, "diameter"},
      {{Item(1000, "TYPE"), Whole(68), Item(1000, "DIAMETER")}, "has no value"},
      {{Item(1000, "TYPE"), Whole(68), Item(1000, "CONNECTIONS"), Item(1005, "1A")}, "group"},
      {{Item(1000, "TYPE"), Whole(68), Item(1000, "CONNECTIONS"), Item(1002, "{"), Item(1005, "1A")}, "closing"},
      {{Item(1000, "TYPE"), Whole(68), Item(1000, "CONNECTIONS"), Item(1002, "{"), Item(1005, "XY"), Item(1002, "}")},
       "not a 1005 handle"},
      {{Item(1000, "TYPE"), Whole(68), Item(1000, "NODE"), Item(1002, "{"), Item(1005, "1A"), Item(1002, "}")}, "node"},
      {{Whole(68)}, "expected a 1000 key"},
  };
  for (const auto& c : cases) {
    Part part;
    std::string error;
    EXPECT_FALSE(PartFromXData(c.items, part, error)) << c.reason;
    EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
  }
}

TEST(DrawingModelBuild, LeavesOutBadAndRepeatedPartsAndSaysSo) {
  DrawingSnapshot drawing;
  drawing.fileName = "Z:\\d\\a.dxf";
  EntitySnapshot bad = test::At(0x5, {}, {68});
  bad.xdata.pop_back();  // no type value
  EntitySnapshot plain = test::At(0x6, {}, {68});
  plain.xdata.clear();  // an entity of no part
  drawing.entities = {bad, plain, test::At(0x7, {}, {69}), test::At(0x7, {}, {82})};
  std::vector<std::string> warnings;
  DrawingModel model;
  model.Build(drawing, [&](const std::string& s) { warnings.push_back(s); });
  EXPECT_EQ(1u, model.partCount());
  ASSERT_NE(nullptr, model.FindPart(7));
  EXPECT_EQ(69, model.FindPart(7)->typeId);
  ASSERT_EQ(2u, warnings.size());
  EXPECT_NE(std::string::npos, warnings[0].find("The part 5 of Z:\\d\\a.dxf is left out")) << warnings[0];
  EXPECT_NE(std::string::npos, warnings[1].find("there twice")) << warnings[1];
}

}  // namespace
}  // namespace zent
