// Request texts: what the parser takes, and what the host does with a ManageProductData request.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ModelFixture.h"
#include "Requests.h"
#include "Status.h"
#include "ZentivoHost.h"

namespace zent {
namespace {

// The request as the plug-in builds it for a product with a symbol.
const char kAdd[] =
    "<ManageProductData><Function><Name>Add</Name></Function>"
    "<QPD><Filename>Z:\\tmp\\work\\output.qpd</Filename></QPD>"
    "<QPDClass><Name>hOtherComponentType</Name></QPDClass><Usercode>VORN2</Usercode>"
    "<Productfamilykey>VESSEL &amp; CO</Productfamilykey>"
    "<symbol><Source><gm_model><binvar>1</binvar></gm_model></Source><Length>400</Length>"
    "<ScalingMethod>Nonuniform</ScalingMethod></symbol></ManageProductData>";

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(std::string::npos, at) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(RequestParser, ReadsTheProductRequest) {
  Request request;
  std::string error;
  ASSERT_TRUE(ParseRequest(kAdd, request, error)) << error;
  EXPECT_EQ(RequestKind::kManageProductData, request.kind);
  const ProductDataRequest& p = request.product;
  EXPECT_EQ("Add", p.function);
  EXPECT_EQ("Z:\\tmp\\work\\output.qpd", p.qpdFile);
  EXPECT_EQ(-1, p.qpdBinvar);
  EXPECT_EQ("hOtherComponentType", p.className);
  EXPECT_EQ("VORN2", p.userCode);
  EXPECT_EQ("VESSEL & CO", p.familyKey);
  EXPECT_EQ("", p.productKey);
  EXPECT_TRUE(p.hasSymbol);
  EXPECT_EQ(1, p.symbolBinvar);
  EXPECT_EQ(400, p.symbolLength);
  EXPECT_EQ("Nonuniform", p.scalingMethod);
}

TEST(RequestParser, RecognisesTheOtherRequests) {
  Request request;
  std::string error;
  ASSERT_TRUE(ParseRequest("<SelectPart><Method>ALL</Method></SelectPart>", request, error));
  EXPECT_EQ(RequestKind::kSelectPart, request.kind);
  ASSERT_TRUE(ParseRequest("<ManageCalculationDatabase/>", request, error));
  EXPECT_EQ(RequestKind::kManageCalculationDatabase, request.kind);
}

TEST(RequestParser, RefusesWhatItDoesNotUnderstand) {
  const struct {
    std::string text;
    const char* fragment;
  } cases[] = {
      {"", "empty"},
      {"<ManageProductData><Function>", "not well-formed"},
      {"not xml at all", "not well-formed"},
      {"<CreatePart/>", "<CreatePart> is not understood"},
      {Replace(kAdd, "<Usercode>VORN2</Usercode>", ""), "no <Usercode>"},
      {Replace(kAdd, "<Usercode>VORN2</Usercode>", "<Usercode> </Usercode>"), "<Usercode> is empty"},
      {Replace(kAdd, "<Usercode>VORN2</Usercode>", "<Usercode>A</Usercode><Usercode>B</Usercode>"), "twice"},
      {Replace(kAdd, "<Function><Name>Add</Name></Function>", ""), "no <Function>"},
      {Replace(kAdd, "<QPDClass><Name>hOtherComponentType</Name></QPDClass>", ""), "no <QPDClass>"},
      {Replace(kAdd, "<Length>400</Length>", "<Length>long</Length>"), "<Length> is not a whole number"},
      {Replace(kAdd, "<Length>400</Length>", ""), "no <Length>"},
      {Replace(kAdd, "<binvar>1</binvar>", "<binvar>-1</binvar>"), "not a whole number"},
      {Replace(kAdd, "<binvar>1</binvar>", ""), "no <Source><gm_model><binvar>"},
      {Replace(kAdd, "Nonuniform", "Stretchy"), "Stretchy is none of"},
      {Replace(kAdd, "<Usercode>", "<Colour>red</Colour><Usercode>"), "<Colour>, which is not understood"},
      {Replace(kAdd, "<Usercode>VORN2", "<Usercode><b>VORN2</b>"), "holds elements"},
      {Replace(kAdd, "<QPD><Filename>Z:\\tmp\\work\\output.qpd</Filename></QPD>", "<QPD/>"), "neither"},
  };
  for (const auto& c : cases) {
    Request request;
    std::string error;
    EXPECT_FALSE(ParseRequest(c.text, request, error)) << c.text;
    EXPECT_NE(std::string::npos, error.find(c.fragment)) << c.fragment << ": " << error;
  }
}

class ProductRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<ZentivoHost>(HostSettings(), std::make_unique<test::MemoryProvider>(test::GroundDrawing()),
                                         nullptr);
  }
  std::unique_ptr<ZentivoHost> host;
};

TEST_F(ProductRequests, AcceptsAWellFormedAddWithItsBinVariablesFilled) {
  EXPECT_EQ(kBadRequest, host->ManageProductData(kAdd));
  EXPECT_NE(std::string::npos, host->LastError().find("symbol bin variable 1 has not been filled")) << host->LastError();
  ASSERT_EQ(kOk, host->SetBinVariableSize(1, 2));
  ASSERT_EQ(kOk, host->SetBinVariableData(1, 0, "CAFE"));
  EXPECT_EQ(kOk, host->ManageProductData(kAdd)) << host->LastError();
  ASSERT_EQ(1u, host->acceptedProducts().size());
  EXPECT_EQ("VORN2", host->acceptedProducts()[0].userCode);
}

TEST_F(ProductRequests, RefusesWhatTheProjectCannotTake) {
  ASSERT_EQ(kOk, host->SetBinVariableSize(1, 2));
  const struct {
    std::string text;
    long status;
    const char* fragment;
  } cases[] = {
      {Replace(kAdd, "VORN2", "VORN3"), kBadRequest, "VORN3 is already in use in the QPD class hOtherComponentType"},
      {Replace(kAdd, ">Add<", ">Remove<"), kNotAvailable, "function Remove"},
      {Replace(kAdd, "<QPD><Filename>Z:\\tmp\\work\\output.qpd</Filename></QPD>", ""), kBadRequest, "no product data"},
      {Replace(kAdd, "<QPD><Filename>Z:\\tmp\\work\\output.qpd</Filename></QPD>", "<QPD><binvar>0</binvar></QPD>"),
       kBadRequest, "product data bin variable 0 has not been filled"},
      {"<SelectPart/>", kBadRequest, "takes a ManageProductData request"},
      {"<<<", kBadRequest, "not well-formed"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.status, host->ManageProductData(c.text)) << c.fragment;
    EXPECT_NE(std::string::npos, host->LastError().find(c.fragment)) << c.fragment << ": " << host->LastError();
  }
  EXPECT_TRUE(host->acceptedProducts().empty());
}

TEST(ProductRequestsWithoutProject, AreRefused) {
  ZentivoHost host(HostSettings(), std::make_unique<test::MemoryProvider>(test::GroundDrawing("")), nullptr);
  ASSERT_EQ(kOk, host.SetBinVariableSize(1, 1));
  EXPECT_EQ(kNoProject, host.ManageProductData(kAdd));
}

}  // namespace
}  // namespace zent
