// Parts from extended data: the layout the HVAC application writes, and what is refused.
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DrawingModel.h"
#include "ModelFixture.h"
#include "Text.h"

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

// Everything a model answers, as text, so that two models can be compared whole.
std::string Described(const DrawingModel& model) {
  std::string text = model.fileName() + "|" + model.projectName() + "\n";
  model.ForEachPart([&](const Part& p) {
    text += FormatHandle(p.handle) + " " + std::to_string(p.typeId) + " " + p.systemId + " " +
            std::to_string(p.length) + " " + std::to_string(p.position.x) + " " + std::to_string(p.connections.size()) +
            "\n";
  });
  for (const char* system : {"hs1", "HS2", "HS3"})
    if (const SystemShare* share = model.Share(system)) {
      char sums[96];
      snprintf(sums, sizeof sums, "%.17g %.17g", share->pipeWater, share->componentWater);
      text += std::string(system) + " " + sums + " " + std::to_string(share->parts.size()) + " " +
              std::to_string(share->nodeDrawings.size()) + "\n";
    }
  if (const std::vector<std::uint64_t>* package = model.PackageParts("pk1"))
    text += "PK1 " + std::to_string(package->size()) + "\n";
  return text;
}

// An update for what changed gives the model, and the sentences, of a build from the drawing
// as it is now; what it cannot be sure of it refuses, leaving the model as it was.
TEST(DrawingModelUpdate, GivesWhatABuildOfTheChangedDrawingGives) {
  const DrawingSnapshot before = test::GroundDrawing();
  EntitySnapshot longer = test::Line(0x1A, {0, 0, 1000}, {3000, 0, 1000}, {68, "HS1", "RETURN", 25, 0, "", {"1C", "30"}});
  EntitySnapshot broken = test::At(0x20, {7, 7, 7}, {82});
  broken.xdata.pop_back();  // the type has no value now
  const EntitySnapshot added = test::At(0x30, {3000, 0, 1000}, {91, "HS1", "RETURN", 0, 80, "PK1", {"1A", "31"}});
  const EntitySnapshot piece = test::Line(0x31, {3000, 0, 1000}, {4000, 0, 1000}, {68, "HS3", "RETURN", 20});
  const struct {
    const char* what;
    std::vector<EntitySnapshot> changed;
    std::vector<std::uint64_t> without;
  } cases[] = {
      {"a part changed, two appended", {longer, added, piece}, {}},
      {"parts taken away, one of them unknown", {}, {0x1B, 0x1D, 0x99}},
      {"a part broken, another changed, one appended, one erased", {longer, broken, added}, {0x21}},
      {"nothing", {}, {}},
  };
  for (const auto& c : cases) {
    DrawingSnapshot after = before;
    for (std::uint64_t gone : c.without)
      after.entities.erase(std::remove_if(after.entities.begin(), after.entities.end(),
                                          [&](const EntitySnapshot& e) { return e.handle == gone; }),
                           after.entities.end());
    for (const EntitySnapshot& e : c.changed) {
      auto at = std::find_if(after.entities.begin(), after.entities.end(),
                             [&](const EntitySnapshot& x) { return x.handle == e.handle; });
      if (at != after.entities.end()) *at = e;
      else after.entities.push_back(e);
    }
    std::vector<std::string> built, updated;
    DrawingModel rebuilt, model;
    rebuilt.Build(after, [&](const std::string& s) { built.push_back(s); });
    model.Build(before, nullptr);
    DrawingChanges changes;
    changes.fileName = before.fileName;
    changes.projectName = before.projectName;
    changes.entities = c.changed;
    changes.without = c.without;
    ASSERT_TRUE(model.Update(changes, [&](const std::string& s) { updated.push_back(s); })) << c.what;
    EXPECT_EQ(Described(rebuilt), Described(model)) << c.what;
    EXPECT_EQ(built, updated) << c.what;
  }

  const EntitySnapshot between = test::At(0x19, {0, 0, 0}, {69, "HS1"});
  const EntitySnapshot plain = [] {
    EntitySnapshot e = test::At(0x40, {0, 0, 0}, {69});
    e.xdata.clear();
    return e;
  }();
  const struct {
    const char* what;
    std::string fileName;
    std::vector<EntitySnapshot> changed;
  } refused[] = {
      {"another file", "Z:\\other.dxf", {}},
      {"a new part before the last one", before.fileName, {added, test::At(0x2F, {0, 0, 0}, {69})}},
      {"a new part among the handles", before.fileName, {between}},
      {"an entity without data among the changed", before.fileName, {plain}},
  };
  for (const auto& r : refused) {
    DrawingModel model, untouched;
    model.Build(before, nullptr);
    untouched.Build(before, nullptr);
    DrawingChanges changes;
    changes.fileName = r.fileName;
    changes.entities = r.changed;
    changes.without = {0x1B};
    EXPECT_FALSE(model.Update(changes, nullptr)) << r.what;
    EXPECT_EQ(Described(untouched), Described(model)) << r.what;
  }
  // A snapshot with a handle twice is never updated.
  DrawingSnapshot twice = before;
  twice.entities.push_back(twice.entities.front());
  DrawingModel model;
  model.Build(twice, nullptr);
  DrawingChanges changes;
  changes.fileName = twice.fileName;
  EXPECT_FALSE(model.Update(changes, nullptr));
}

}  // namespace
}  // namespace zent
