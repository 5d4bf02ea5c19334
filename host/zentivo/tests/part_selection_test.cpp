// The SelectPart request against the fixture drawing: which parts each filter passes, in what
// order, and what is refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ModelFixture.h"
#include "Status.h"
#include "ZentivoHost.h"

namespace zent {
namespace {

std::string Request(const std::string& filter) {
  return "<SelectPart><Method>ALL</Method>" + filter + "</SelectPart>";
}
std::string PartFilter(const std::string& inside) { return "<Filter><Part>" + inside + "</Part></Filter>"; }

class SelectPart : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<ZentivoHost>(HostSettings(), std::make_unique<test::MemoryProvider>(test::GroundDrawing()),
                                         nullptr);
  }
  std::unique_ptr<ZentivoHost> host;
};

TEST_F(SelectPart, RepliesWithThePartsThatPassTheFilter) {
  // The fixture's ground drawing: 1A pipe HS1 return, 1B pipe hs1 supply, 1C elbow of HS1 on no
  // side, 1D untyped fitting HS1 supply, 1E heat generator HS1 supply, 1F node HS1 return, 20 tee
  // of no system, 21 pipe HS2 return. Supply sides are type 20, return sides 21, cooling 30/31.
  const struct {
    std::string filter;
    const char* reply;
  } cases[] = {
      {PartFilter("<System><ID>HS1</ID><Type><ID>20</ID></Type></System>"
                  "<Type><Define>EWAPART_UNTYPEDFITTING</Define></Type>"),
       "1D"},
      {PartFilter("<System><ID>hs1</ID><Type><ID>20</ID></Type></System>"), "1B 1D 1E"},
      {PartFilter("<System><Type><ID>21</ID></Type></System>"), "1A 1F 21"},
      {PartFilter("<System><ID>HS1</ID></System>"), "1A 1B 1C 1D 1E 1F"},
      {PartFilter("<Type><Define>ewapart_pipe</Define></Type>"), "1A 1B 21"},
      {PartFilter("<Type><ID>82</ID></Type>"), "20"},
      {PartFilter(""), "1A 1B 1C 1D 1E 1F 20 21"},
      {"", "1A 1B 1C 1D 1E 1F 20 21"},
      // Nothing passes: an empty reply, and success.
      {PartFilter("<System><ID>HS2</ID><Type><ID>20</ID></Type></System>"
                  "<Type><Define>EWAPART_UNTYPEDFITTING</Define></Type>"),
       ""},
      {PartFilter("<System><ID>HS1</ID><Type><ID>30</ID></Type></System>"), ""},
      {PartFilter("<System><ID>HS9</ID></System>"), ""},
  };
  for (const auto& c : cases) {
    std::string reply = "stale";
    EXPECT_EQ(kOk, host->SelectPart(Request(c.filter), reply)) << c.filter << ": " << host->LastError();
    EXPECT_EQ(c.reply, reply) << c.filter;
  }
}

TEST(SelectPartOrder, RepliesInAscendingOrderOfHandleAsTheHandlesAreWritten) {
  DrawingSnapshot drawing;
  drawing.fileName = "Z:\\nowhere\\order.dxf";
  for (std::uint64_t handle : {0x100u, 0x2u, 0x1000u, 0xFFu, 0xABCu})
    drawing.entities.push_back(test::At(handle, {0, 0, 0}, {90, "S"}));
  ZentivoHost host(HostSettings(), std::make_unique<test::MemoryProvider>(drawing), nullptr);
  std::string reply;
  ASSERT_EQ(kOk, host.SelectPart(Request(PartFilter("<Type><ID>90</ID></Type>")), reply)) << host.LastError();
  EXPECT_EQ("2 FF 100 ABC 1000", reply);
}

TEST_F(SelectPart, RefusesWhatItCannotCarryOut) {
  const struct {
    std::string text;
    long status;
    const char* fragment;
  } cases[] = {
      {"<SelectPart><Method>FIRST</Method></SelectPart>", kNotAvailable, "method FIRST is not available"},
      {"<SelectPart><Method>ALL</Method>", kBadRequest, "not well-formed"},
      {"", kBadRequest, "empty"},
      {Request(PartFilter("<Type><Define>EWAPART_NOTHING</Define></Type>")), kBadRequest, "not a part type"},
      {"<ManageCalculationDatabase><Function><Name>Create</Name></Function></ManageCalculationDatabase>", kBadRequest,
       "selectPart takes a SelectPart request"},
  };
  for (const auto& c : cases) {
    std::string reply = "stale";
    EXPECT_EQ(c.status, host->SelectPart(c.text, reply)) << c.text;
    EXPECT_EQ("", reply) << c.text;
    EXPECT_NE(std::string::npos, host->LastError().find(c.fragment)) << c.fragment << ": " << host->LastError();
  }
}

// An open drawing that cannot be read leaves the model empty, and the host says why once.
TEST(SelectPartOfUnreadableDrawing, SelectsNothingAndTheHostSaysWhy) {
  class Unreadable : public test::MemoryProvider {
   public:
    Unreadable() : MemoryProvider(test::GroundDrawing()) {}
    bool ReadCurrentDrawing(DrawingSnapshot& snapshot, std::string& error) override {
      snapshot = test::GroundDrawing();
      snapshot.entities.clear();
      error = "it has no model space";
      return false;
    }
  };
  std::vector<std::string> said;
  ZentivoHost host(HostSettings(), std::make_unique<Unreadable>(), [&](const std::string& s) { said.push_back(s); });
  std::string reply = "stale";
  EXPECT_EQ(kOk, host.SelectPart(Request(PartFilter("<Type><ID>68</ID></Type>")), reply)) << host.LastError();
  EXPECT_EQ("", reply);
  EXPECT_EQ(nullptr, host.Workspace().project());
  ASSERT_EQ(1u, said.size());
  EXPECT_EQ("The drawing " + test::FixtureFolder() + "ground.dxf cannot be read: it has no model space. The model is empty.",
            said[0]);
}

TEST(SelectPartWithoutProject, SelectsBySystemIdButNotBySystemType) {
  ZentivoHost host(HostSettings(), std::make_unique<test::MemoryProvider>(test::GroundDrawing("")), nullptr);
  std::string reply;
  EXPECT_EQ(kOk, host.SelectPart(Request(PartFilter("<System><ID>HS2</ID></System>")), reply));
  EXPECT_EQ("21", reply);
  EXPECT_EQ(kNoProject, host.SelectPart(Request(PartFilter("<System><Type><ID>20</ID></Type></System>")), reply));
  EXPECT_NE(std::string::npos, host.LastError().find("No project is open")) << host.LastError();
}

}  // namespace
}  // namespace zent
