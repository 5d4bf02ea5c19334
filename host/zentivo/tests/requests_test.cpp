// Request texts: what the parser takes, and what it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Requests.h"
#include "Text.h"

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

// Swaps only the first occurrence, so a request text can be bent at one spot. If the wanted piece
// is absent, the helper fails the running test and returns the text unchanged; otherwise a row
// could quietly run on the plain request after an edit to the constant. It uses EXPECT because an
// ASSERT cannot stand in a function that returns a value.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(std::string::npos, at) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(RequestParser, ReadsTheProductRequest) {
  Request request;
  std::string error;
  // Stops here on a refusal, since the field checks below would only add noise about a request
  // that was never read.
  ASSERT_TRUE(ParseRequest(kAdd, request, error)) << error;
  EXPECT_EQ(RequestKind::kManageProductData, request.kind);
  const ProductDataRequest& p = request.product;
  EXPECT_EQ("Add", p.function);
  EXPECT_EQ("Z:\\tmp\\work\\output.qpd", p.qpdFile);
  // The QPD element of this request gives a file name and no binvar, and -1 stands for the missing
  // number. The symbol is the other way round: its source is a binvar, read as 1 below.
  EXPECT_EQ(-1, p.qpdBinvar);
  EXPECT_EQ("hOtherComponentType", p.className);
  EXPECT_EQ("VORN2", p.userCode);
  // The text holds the entity &amp;amp; and the field must hold the plain character.
  EXPECT_EQ("VESSEL & CO", p.familyKey);
  // No product key is in the request, and that is accepted with an empty field, whereas a missing
  // Usercode is refused in the table further down.
  EXPECT_EQ("", p.productKey);
  EXPECT_TRUE(p.hasSymbol);
  EXPECT_EQ(1, p.symbolBinvar);
  EXPECT_EQ(400, p.symbolLength);
  EXPECT_EQ("Nonuniform", p.scalingMethod);
}

// The two requests of the return-pipe step, as the plug-in writes them (the blanks between the
// pieces of the calculation request are part of its text).
const char kSelect[] =
    "<SelectPart><Method>ALL</Method><Filter><Part><System><ID>1</ID><Type><ID>20</ID></Type></System>"
    "<Type><Define>EWAPART_UNTYPEDFITTING</Define></Type></Part></Filter></SelectPart>";
const char kCalculation[] =
    "<ManageCalculationDatabase>   <Function><Name>Create</Name></Function>"
    "   <FilePathName>Z:\\tmp\\a &amp; b/calc.duc</FilePathName>"
    "   <FollowConnectionNodesToOtherDrawings>1</FollowConnectionNodesToOtherDrawings>"
    "   <Systems>      <System><ID>12</ID></System>   </Systems> </ManageCalculationDatabase>";

// The three flags say whether a criterion was given at all, so that an empty or zero value beside
// a false flag is not taken for a filter. Element names match in any case, blanks around values
// are dropped, and System and Type may come in either order.
TEST(RequestParser, ReadsSelectPartFilters) {
  // The part type is expected as a number even where the text names it: EWAPART_UNTYPEDFITTING
  // gives 90, and lower-case ewapart_tee agrees with the ID 82 beside it. The system ID stays
  // text, so "H&S <2>" is valid, while the system type is a signed number such as -21.
  const struct {
    std::string text;
    bool bySystemId, bySystemType, byPartType;
    const char* systemId;
    long systemType, partType;
  } cases[] = {
      {kSelect, true, true, true, "1", 20, 90},
      {"<selectpart>\n <method> all </method>\n</selectpart>", false, false, false, "", 0, 0},
      {"<SelectPart><Method>ALL</Method><Filter><Part/></Filter></SelectPart>", false, false, false, "", 0, 0},
      {"<SelectPart><Method>ALL</Method><Filter><Part><System><ID> H&amp;S &lt;2&gt; </ID></System></Part></Filter>"
       "</SelectPart>",
       true, false, false, "H&S <2>", 0, 0},
      {"<SelectPart><Method>ALL</Method><Filter><Part><Type><ID>82</ID><Define>ewapart_tee</Define></Type></Part>"
       "</Filter></SelectPart>",
       false, false, true, "", 0, 82},
      {"<SelectPart><Method>ALL</Method><Filter><Part><Type><ID>68</ID></Type><System><Type><ID>-21</ID></Type>"
       "</System></Part></Filter></SelectPart>",
       false, true, true, "", -21, 68},
  };
  for (const auto& c : cases) {
    // A fresh request for each row keeps values read from one text from satisfying the checks of
    // the next.
    Request request;
    std::string error;
    ASSERT_TRUE(ParseRequest(c.text, request, error)) << c.text << ": " << error;
    EXPECT_EQ(RequestKind::kSelectPart, request.kind);
    const SelectPartRequest& r = request.selection;
    EXPECT_TRUE(EqualNoCase("ALL", r.method)) << r.method;
    EXPECT_EQ(c.bySystemId, r.bySystemId) << c.text;
    EXPECT_EQ(c.systemId, r.systemId) << c.text;
    EXPECT_EQ(c.bySystemType, r.bySystemType) << c.text;
    EXPECT_EQ(c.systemType, r.systemTypeId) << c.text;
    EXPECT_EQ(c.byPartType, r.byPartType) << c.text;
    EXPECT_EQ(c.partType, r.partTypeId) << c.text;
  }
}

// System IDs are whole numbers here, unlike the text ID of a SelectPart filter, and they are kept
// in the order of the request. A Delete needs no more than its function name: path, follow flag
// and systems then stay empty or false.
TEST(RequestParser, ReadsCalculationRequests) {
  // The second row is built by two nested replacements. The inner one turns the follow flag from 1
  // to 0, its pattern reaching into the closing tag so that no other 1 is hit. The outer one puts
  // two systems in place of ID 12, the second in lower case with blanks around its number, which
  // must give 3 and then -4.
  const struct {
    std::string text;
    const char* function;
    const char* path;
    bool follow;
    std::vector<long> systems;
  } cases[] = {
      {kCalculation, "Create", "Z:\\tmp\\a & b/calc.duc", true, {12}},
      {Replace(Replace(kCalculation, ">1</Follow", ">0</Follow"), "<System><ID>12</ID></System>",
               "<System><ID>3</ID></System><system><id> -4 </id></system>"),
       "Create", "Z:\\tmp\\a & b/calc.duc", false, {3, -4}},
      {"<ManageCalculationDatabase><Function><Name>Delete</Name></Function></ManageCalculationDatabase>", "Delete",
       "", false, {}},
  };
  for (const auto& c : cases) {
    Request request;
    std::string error;
    ASSERT_TRUE(ParseRequest(c.text, request, error)) << c.text << ": " << error;
    EXPECT_EQ(RequestKind::kManageCalculationDatabase, request.kind);
    const CalculationRequest& r = request.calculation;
    EXPECT_EQ(c.function, r.function);
    EXPECT_EQ(c.path, r.filePath);
    EXPECT_EQ(c.follow, r.followNodes);
    EXPECT_EQ(c.systems, r.systems);
  }
}

// Most rows damage one spot of a request that the tests above accept, so the refusal can be traced
// to that spot. Unknown elements, repeated elements and empty values are refused rather than
// skipped. A part type given both ways must agree: ID 68 beside EWAPART_UNTYPEDFITTING, which is
// 90, is an error. Changing only the opening Part tag to Parts leaves the closing tag unmatched,
// hence "not well-formed".
TEST(RequestParser, RefusesWhatItDoesNotUnderstand) {
  // The fragment is the part of the message that names the cause. The ID 99999999999 is made of
  // digits only but exceeds the 2147483647 that a 32-bit long can hold, and it is reported with
  // the same words as a text that is no number.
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
      // SelectPart
      {"<SelectPart/>", "<SelectPart> has no <Method>"},
      {Replace(kSelect, "<Method>ALL</Method>", "<Method> </Method>"), "<Method> is empty"},
      {Replace(kSelect, "<Filter>", "<Filter><Part/>"), "holds <Part> twice"},
      {Replace(kSelect, "<Part>", "<Parts>"), "not well-formed"},
      {Replace(kSelect, "EWAPART_UNTYPEDFITTING", "EWAPART_TEAPOT"), "EWAPART_TEAPOT is not a part type"},
      {Replace(kSelect, "<Define>", "<ID>68</ID><Define>"), "is not the part type 68"},
      {Replace(kSelect, "<Type><Define>EWAPART_UNTYPEDFITTING</Define></Type>", "<Type/>"), "neither <ID> nor"},
      {Replace(kSelect, "<ID>20</ID>", "<ID>twenty</ID>"), "<ID> is not a whole number: 'twenty'"},
      {Replace(kSelect, "<ID>20</ID>", ""), "<Type> has no <ID>"},
      {Replace(kSelect, "<ID>1</ID>", "<ID></ID>"), "<ID> is empty"},
      {Replace(kSelect, "<Method>", "<Colour/><Method>"), "<Colour>, which is not understood"},
      {Replace(kSelect, "</Filter>", "</Filter><Filter/>"), "holds <Filter> twice"},
      // ManageCalculationDatabase
      {"<ManageCalculationDatabase/>", "has no <Function>"},
      {Replace(kCalculation, "<Name>Create</Name>", ""), "<Function> has no <Name>"},
      {Replace(kCalculation, "   <Systems>", "<FilePathName/><Systems>"), "holds <FilePathName> twice"},
      {Replace(kCalculation, ">1</Follow", ">2</Follow"), "is 2, neither 0 nor 1"},
      {Replace(kCalculation, ">1</Follow", ">yes</Follow"), "not a whole number: 'yes'"},
      {Replace(kCalculation, "<ID>12</ID>", "<ID>HS1</ID>"), "<ID> is not a whole number: 'HS1'"},
      {Replace(kCalculation, "<ID>12</ID>", "<ID>99999999999</ID>"), "not a whole number"},
      {Replace(kCalculation, "<ID>12</ID>", ""), "<System> has no <ID>"},
      {Replace(kCalculation, "<System>", "<Pipe/><System>"), "<Pipe>, which is not understood"},
      {Replace(kCalculation, "</ManageCalculationDatabase>", ""), "not well-formed"},
      {Replace(kCalculation, "calc.duc", "<b/>"), "holds elements"},
  };
  for (const auto& c : cases) {
    Request request;
    std::string error;
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, so one run shows
    // every text that is wrongly accepted.
    EXPECT_FALSE(ParseRequest(c.text, request, error)) << c.text;
    // Without this check a row would also pass when the parser refuses the text for an unrelated
    // reason. Rewording a parser message means changing its fragment here.
    EXPECT_NE(std::string::npos, error.find(c.fragment)) << c.fragment << ": " << error;
  }
}

}  // namespace
}  // namespace zent
