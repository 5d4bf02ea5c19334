// The host-model class: attribute reads and their conversions, lists into XML, bin variables,
// the log-flag guard, and the part and project operations.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <dbhandle.h>
#include <dbid.h>

#include "HostFixture.h"
#include "Lib/ticpp.h"
#include "ReportException.h"
#include "Util/ZVComUtils.h"

namespace {

using Answer = FakeZentivoServer::Answer;

// Runs each test against a published server and a connected host object; tests of the unconnected
// state create a second object of their own.
class HostModel : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    server->Publish();
    host.reset(new ZVComUtils);
    // Connecting is a separate step after construction. If it fails, the fatal assertion ends
    // SetUp and the test body is not run.
    ASSERT_EQ(0, host->Connect());
    // Has to follow Connect, because flags set on an unconnected object have no effect.
    host->SetLogFlags(true, true, false);
  }
  void TearDown() override {
    // Drops the connection while the server is still there.
    host.reset();
    HostFixture::TearDown();
  }
  std::unique_ptr<ZVComUtils> host;
};

// The text of the std::string that `call` throws, or "(nothing thrown)".
std::string Thrown(const std::function<void()>& call) {
  // Only a std::string is caught; any other exception type passes through and fails the test. The
  // marker for "nothing thrown" is not empty, because an empty string is itself a text that can be
  // thrown, as BinVariableFailures expects.
  try {
    call();
  } catch (const std::string& error) {
    return error;
  }
  return "(nothing thrown)";
}

TEST_F(HostModel, GetPartAttConvertsOrRaises) {
  server->SetAttribute("P", "/mixed", "12abc");
  server->SetAttribute("P", "/letters", "abc");
  server->SetAttribute("P", "/real", " 2.5e1x");
  server->SetAttribute("P", "/point", "1.5 2");
  server->SetAttribute("P", "/point3", "1 2 3 4");
  server->SetAttribute("P", "/empty", "");
  ZVComUtils& h = *host;

  // Conversion takes the number at the start and ignores what follows, so "12abc" gives 12.
  EXPECT_EQ(12, h.GetPartAtt<int>("P", "/mixed"));
  // The leading blank is skipped, 2.5e1 is read as 25, and the trailing x is ignored.
  EXPECT_EQ(25.0, h.GetPartAtt<double>("P", "/real"));
  EXPECT_EQ("abc", h.GetPartAtt<std::string>("P", "/letters"));
  // The blank between the quote and the value belongs to the expected message.
  EXPECT_EQ("Could not convert \" abc\" to target type", Thrown([&] { h.GetPartAtt<int>("P", "/letters"); }));
  EXPECT_EQ("Could not convert \" abc\" to target type", Thrown([&] { h.GetPartAtt<double>("P", "/letters"); }));
  // With false as the last argument, neither a failed read nor a failed conversion throws; the
  // caller gets the zero value of the type and cannot tell it from a real 0.
  EXPECT_EQ(0, h.GetPartAtt<int>("P", "/letters", false));
  EXPECT_EQ("ZVComUtils::GetPartAtt", Thrown([&] { h.GetPartAtt<std::string>("P", "/missing"); }));
  EXPECT_EQ("", h.GetPartAtt<std::string>("P", "/missing", false));
  EXPECT_EQ(0.0, h.GetPartAtt<double>("P", "/missing", false));

  // Points convert leniently even when errors should raise: coordinates not given become 0, a
  // fourth number is ignored, and letters give the origin, where the int and double reads above
  // throw.
  const struct {
    const char* path;
    double x, y, z;
  } points[] = {{"/point", 1.5, 2, 0}, {"/point3", 1, 2, 3}, {"/empty", 0, 0, 0}, {"/letters", 0, 0, 0}};
  for (const auto& p : points) {
    const ZVPoint point = h.GetPartAtt<ZVPoint>("P", p.path);
    EXPECT_EQ(p.x, point.x) << p.path;
    EXPECT_EQ(p.y, point.y) << p.path;
    EXPECT_EQ(p.z, point.z) << p.path;
  }
  const ZVPoint none = h.GetPartAtt<ZVPoint>("P", "/missing", false);
  EXPECT_EQ(0.0, none.x + none.y + none.z);
}

TEST_F(HostModel, DefaultAndStatusForms) {
  server->SetAttribute("P", "/seven", "7");
  server->SetAttribute("P", "/letters", "abc");
  // A refusal that still delivers a value, to show which of the two each form goes by.
  Answer refused;
  refused.status = 4;
  refused.value = "partial";
  server->SetAttribute("P", "/refused", refused);
  EXPECT_EQ(7, host->GetPartAttOrDefault<int>("P", "/seven", -1));
  // The default covers both kinds of failure: text that is no number here, and an attribute that
  // cannot be read in the next line.
  EXPECT_EQ(-1, host->GetPartAttOrDefault<int>("P", "/letters", -1));
  EXPECT_EQ(-1, host->GetPartAttOrDefault<int>("P", "/missing", -1));

  std::string value;
  // This form returns the host's status and fills the caller's text. The last argument chooses
  // whether a status other than 0 throws instead.
  EXPECT_EQ(0, host->GetPartAtt("P", "/seven", value, true));
  EXPECT_EQ("7", value);
  EXPECT_EQ(4, host->GetPartAtt("P", "/refused", value, false));
  EXPECT_EQ("partial", value) << "as the wrapper left it";
  EXPECT_EQ("ZVComUtils::GetPartAtt", Thrown([&] { host->GetPartAtt("P", "/refused", value, true); }));
}

TEST_F(HostModel, NotConnectedReadsFailAndFlagsStayAlone) {
  // Never connected, so calls on it cannot reach the server although one is published.
  ZVComUtils idle;
  EXPECT_EQ("ZVComUtils::GetPartAtt", Thrown([&] { idle.GetPartAtt<int>("", "/x"); }));
  EXPECT_EQ(3, idle.GetPartAttOrDefault<int>("", "/x", 3));
  EXPECT_EQ("", idle.GetLastErrorText());
  // Start values opposite to the flags set below, so any write by GetLogFlags would show. Callers
  // have to initialise these variables themselves, since an unconnected object leaves them as they
  // are.
  bool keep = true, failures = true, all = true;
  idle.SetLogFlags(false, false, false);
  idle.GetLogFlags(keep, failures, all);
  EXPECT_TRUE(keep && failures && all) << "left unchanged";
  // False even for a minimum version of 0, which no version number could fail.
  EXPECT_FALSE(idle.IsProjectOpen(0));
  EXPECT_EQ(-1, idle.BinVariableSetData(0, "x", 1));
  EXPECT_EQ("", printed);
}

TEST_F(HostModel, LastErrorTextIsTheLogLineOrTheServersText) {
  server->lastError = "host says no";
  // The server's own text is used only while the last log line is empty.
  EXPECT_EQ("host says no", host->GetLastErrorText()) << "no line composed yet";
  std::string value;
  host->GetPartAtt("P", "/missing", value, false);
  EXPECT_EQ("ZentComSrvImpl::getPartAtt:('P', '/missing', '')=5 no attribute /missing", host->GetLastErrorText());
}

// The guard remembers the flags when constructed and puts them back in its destructor, which also
// runs while an exception leaves the block.
TEST_F(HostModel, LogFlagsGuardRestoresOnEveryPath) {
  try {
    LogFlagsGuard silent(*host, false, false, false);
    bool keep = true, failures = true, all = true;
    host->GetLogFlags(keep, failures, all);
    EXPECT_FALSE(keep || failures || all);
    host->GetPartAtt<int>("", "/missing");  // silent, and it throws out of the block
    // Reached only if the read returns normally.
    ADD_FAILURE() << "the read should have thrown";
  } catch (const std::string&) {
  }
  EXPECT_EQ("", printed);
  bool keep = false, failures = false, all = true;
  host->GetLogFlags(keep, failures, all);
  // The values from SetUp: keep and failures on, all off.
  EXPECT_TRUE(keep);
  EXPECT_TRUE(failures);
  EXPECT_FALSE(all);
}

TEST_F(HostModel, GetAttributesBuildsOneElementPerIndex) {
  // The number of elements is itself read as an attribute, named Count(path). The indexes in the
  // paths start at 0.
  server->SetAttribute("", "Count(/Project/Part)", "2");
  server->SetAttribute("", "/Project/Part[0]/Type/ID", "10");
  server->SetAttribute("", "/Project/Part[0]/Name", "first & best");
  server->SetAttribute("", "/Project/Part[1]/Type/ID", "11");
  server->SetAttribute("", "/Project/Part[1]/Name", "second");
  ticpp::Element list("Parts");
  EXPECT_EQ(0, host->GetAttributes("/Project/Part", {"Type/ID", "Name"}, &list));
  // The element name is the last piece of the path, and a slash in an attribute name becomes an
  // underscore because XML names cannot hold one: Type/ID turns into Type_ID. The ampersand is
  // escaped in the printed text.
  EXPECT_EQ("<Parts><Part Type_ID=\"10\" Name=\"first &amp; best\"/><Part Type_ID=\"11\" Name=\"second\"/></Parts>",
            CompactXml(list.Print()));
  EXPECT_EQ("", printed);
}

TEST_F(HostModel, GetAttributesReportsFailures) {
  // The report carries a source name and a number, here 278, so this text has to follow whenever
  // the number reported by GetAttributes changes.
  const std::string title = "\nVornhale Zentivo plugin: Failed to get attributes. Util\\ZVComUtils(278):ZVComUtils::GetAttributes ";
  ticpp::Element list("Floors");
  printed.clear();
  EXPECT_EQ(0, host->GetAttributes("/Project/Floor", {"ID"}, &list)) << "an unreadable count is 0";
  EXPECT_TRUE(list.NoChildren());
  // Removes whatever the unreadable count caused to be printed, so that the next comparison sees
  // one report alone.
  printed.clear();

  // Without a slash no element name can be cut from the path, so the call fails before building
  // anything.
  EXPECT_EQ(-1, host->GetAttributes("Floors", {"ID"}, &list));
  EXPECT_EQ(title + "Can't find '/' in a parent path Floors\n", printed);

  server->SetAttribute("", "Count(/Project/Floor)", "2");
  server->SetAttribute("", "/Project/Floor[0]/ID", "1");
  // Turns off the wrapper's own failure line, leaving only the report in the printed text.
  host->SetLogFlags(false, false, false);
  printed.clear();
  // The count promises two floors but only index 0 has an ID, so the read of index 1 throws and
  // the result is -1.
  EXPECT_EQ(-1, host->GetAttributes("/Project/Floor", {"ID"}, &list));
  EXPECT_EQ(title + "ZVComUtils::GetPartAtt\n", printed);
  // Passing false makes ticpp return null where it would otherwise throw for a missing child.
  ASSERT_NE(nullptr, list.FirstChildElement("Floor", false)) << "the element before the failure stays";
  // No second floor: an element whose attributes could not be read is not left in the list.
  EXPECT_EQ(nullptr, list.FirstChildElement("Floor")->NextSiblingElement("Floor", false));
}

TEST_F(HostModel, BinVariableIsSentInChunksOf10240Bytes) {
  std::vector<unsigned char> bytes(25000);
  // Gives the first two bytes known values: 10 is 0A and 17 is 11, which the check of the leading
  // digits relies on.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 10);
  EXPECT_EQ(0, host->BinVariableSetData(1, bytes.data(), int(bytes.size())));
  ASSERT_EQ(1u, server->binSizes.size());
  // The full size is announced once, before the data.
  EXPECT_EQ(std::make_pair(LONG(1), LONG(25000)), server->binSizes[0]);
  ASSERT_EQ(3u, server->binData.size());
  const LONG offsets[] = {0, 10240, 20480};
  // Two hex digits per byte: 10240 bytes make 20480 digits, and the remaining 25000 - 20480 = 4520
  // bytes make 9040.
  const size_t digits[] = {20480, 20480, 9040};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(1, server->binData[i].number);
    EXPECT_EQ(offsets[i], server->binData[i].offset);
    EXPECT_EQ(digits[i], server->binData[i].hex.size());
  }
  EXPECT_EQ("0A11", server->binData[0].hex.substr(0, 4)) << "upper-case, high half first";
  char last[8];
  snprintf(last, sizeof last, "%02X", bytes[24999]);
  // The last two of 9040 digits start at 9038. Byte 24999 is 175003 modulo 256, that is 155 or 9B.
  EXPECT_EQ(last, server->binData[2].hex.substr(9038));
}

TEST_F(HostModel, BinVariableFailures) {
  const unsigned char byte = 0x0A;
  // A null pointer or a length of 0 gives -4 before the size is announced, so the server sees
  // nothing.
  EXPECT_EQ(-4, host->BinVariableSetData(0, nullptr, 5));
  EXPECT_EQ(-4, host->BinVariableSetData(0, &byte, 0));
  EXPECT_TRUE(server->binSizes.empty());

  server->binDataAnswer.status = 9;
  // One byte more than a chunk, so a complete transfer would need two calls.
  std::vector<unsigned char> two(10241);
  EXPECT_EQ(9, host->BinVariableSetData(0, two.data(), int(two.size())));
  EXPECT_EQ(1u, server->binData.size()) << "the transfer ends at the first refused chunk";

  server->binSizeAnswer.status = 2;
  // A refused size is raised as an empty std::string, whereas a refused chunk comes back as a
  // status. Callers need to handle both.
  EXPECT_EQ("", Thrown([&] { host->BinVariableSetData(0, &byte, 1); }));
  // Still the one chunk from before: after a refused size no data is sent.
  EXPECT_EQ(1u, server->binData.size());
}

TEST_F(HostModel, ProjectOpenChecksVersionThenProjectFile) {
  const std::string title = "\nVornhale Zentivo plugin: ";
  server->version = 20091100;
  server->SetAttribute("", "/dwg/epjfilename", "Z:\\p.epj");
  EXPECT_FALSE(host->IsProjectOpen(20091200));
  // Position 0 means the printed text begins with this message.
  EXPECT_EQ(0u, printed.find(title + "Zentivo version 20091200 or newer is required.\n")) << printed;
  // The first occurrence starts at title.size(), so a search beginning ten characters later can
  // only find a second one.
  EXPECT_NE(std::string::npos, printed.find("Zentivo version 20091200 or newer is required.", title.size() + 10))
      << "the message box shows it too: " << printed;
  EXPECT_TRUE(server->attributeReads.empty()) << "the project file is not read";

  // Exactly the required version is accepted. An empty project file name then counts as no open
  // project.
  server->version = 20091200;
  server->SetAttribute("", "/dwg/epjfilename", "");
  printed.clear();
  EXPECT_FALSE(host->IsProjectOpen(20091200));
  EXPECT_EQ(0u, printed.find(title + "Zentivo project is not open. Please, open Zentivo project.\n")) << printed;

  server->SetAttribute("", "/dwg/epjfilename", "Z:\\p.epj");
  printed.clear();
  EXPECT_TRUE(host->IsProjectOpen(20091200));
  EXPECT_EQ("", printed);
}

TEST_F(HostModel, ProjectOpenIsAnsweredFromTheTerminal) {
  // Gives the terminal one line of input with which the message can be answered.
  arxp::SetTerminal(arxp::ReaderOfLines({"ok"}), true);
  server->version = 1;
  EXPECT_FALSE(host->IsProjectOpen(20091200));
  EXPECT_NE(std::string::npos, printed.find("Vornhale Zentivo plugin")) << printed;
}

TEST_F(HostModel, AddDeviceBuildsTheRequest) {
  const unsigned char symbol[3] = {1, 2, 0xAB};
  // The null arguments show the defaults: no product key leaves its element out, and no scaling
  // method becomes Nonuniform. The angle brackets and the ampersand have to arrive escaped, or the
  // request would not be well-formed XML.
  EXPECT_EQ(0, host->AddDeviceToZentivoProject("Z:\\w\\output.qpd", nullptr, 0, "hOtherComponentType", "VORN<2>",
                                               "F&K", nullptr, symbol, 3, 600, nullptr));
  ASSERT_EQ(1u, server->productRequests.size());
  EXPECT_EQ(
      "<ManageProductData><Function><Name>Add</Name></Function><QPD><Filename>Z:\\w\\output.qpd</Filename></QPD>"
      "<QPDClass><Name>hOtherComponentType</Name></QPDClass><Usercode>VORN&lt;2&gt;</Usercode>"
      "<Productfamilykey>F&amp;K</Productfamilykey><symbol><Source><gm_model><binvar>1</binvar></gm_model>"
      "</Source><Length>600</Length><ScalingMethod>Nonuniform</ScalingMethod></symbol></ManageProductData>",
      server->productRequests[0]);
  ASSERT_EQ(1u, server->binData.size());
  EXPECT_EQ(1, server->binData[0].number);
  // The three symbol bytes 1, 2 and AB as hex digits, two for each.
  EXPECT_EQ("0102AB", server->binData[0].hex);
  // The variable is freed after use, so the host is not left holding the symbol.
  EXPECT_EQ(std::vector<LONG>{1}, server->binFrees);

  // A positive status is the host's answer and is returned without a failure report; a negative
  // result, tested further down, is reported.
  server->productAnswer.status = 6;  // the caller judges a positive status
  printed.clear();
  EXPECT_EQ(6, host->AddDeviceToZentivoProject("f.qpd", nullptr, 0, "C", "U", "K", "PK", nullptr, 0, 0, nullptr));
  EXPECT_EQ(
      "<ManageProductData><Function><Name>Add</Name></Function><QPD><Filename>f.qpd</Filename></QPD>"
      "<QPDClass><Name>C</Name></QPDClass><Usercode>U</Usercode><Productfamilykey>K</Productfamilykey>"
      "<Productkey>PK</Productkey></ManageProductData>",
      server->productRequests[1]);
  // The one entry comes from the first call. The second sends neither data nor a symbol and so
  // uses no variable.
  EXPECT_EQ(1u, server->binFrees.size()) << "no bin variable to free";
  EXPECT_EQ(std::string::npos, printed.find("Failed to add device")) << printed;
}

TEST_F(HostModel, AddDeviceWithDataFreesBothAndReportsFailures) {
  const char data[] = "QPD";
  // Data in place of a file name travels in variable 0, the symbol in variable 1.
  EXPECT_EQ(0, host->AddDeviceToZentivoProject(nullptr, data, 3, "C", "U", "K", nullptr, data, 3, 1, "Uniform"));
  EXPECT_NE(std::string::npos, server->productRequests[0].find("<QPD><binvar>0</binvar></QPD><QPDClass>"));
  EXPECT_NE(std::string::npos, server->productRequests[0].find("<ScalingMethod>Uniform</ScalingMethod>"));
  // Freed in the reverse order of their numbers, the symbol first.
  EXPECT_EQ((std::vector<LONG>{1, 0}), server->binFrees);

  const std::string report =
      "\nVornhale Zentivo plugin: Failed to add device to Zentivo project. "
      "Util\\ZVComUtils_Project(136):ZVComUtils::AddDeviceToZentivoProject ";
  server->productAnswer.hr = E_FAIL;
  printed.clear();
  EXPECT_EQ(-2, host->AddDeviceToZentivoProject("f", nullptr, 0, "C", "U", "K", nullptr, nullptr, 0, 0, nullptr));
  EXPECT_NE(std::string::npos,
            printed.find(report + "Can not add device to Zentivo project ZentComSrvImpl::manageProductData:('"))
      << printed;

  server->binDataAnswer.status = 8;
  server->binDataAnswer.error = "full";
  printed.clear();
  // The product request would still fail with -2 from above, so a result of 8 shows that the
  // refused shape data decided the outcome.
  EXPECT_EQ(8, host->AddDeviceToZentivoProject("f", nullptr, 0, "C", "U", "K", nullptr, data, 3, 1, nullptr));
  EXPECT_NE(std::string::npos, printed.find(report +
                                            "Can't set data to shape binary variable "
                                            "ZentComSrvImpl::setBinVariableData:(1, 0, 'hexdata')=8 full\n"))
      << printed;
}

TEST_F(HostModel, RequestsAreForwarded) {
  server->selectPartAnswer.value = "<Selected>1F</Selected>";
  server->calculationAnswer.value = "<Done/>";
  std::string reply;
  EXPECT_EQ(0, host->SelectPart("<SelectPart/>", reply));
  EXPECT_EQ("<Selected>1F</Selected>", reply);
  EXPECT_EQ(0, host->ManageCalculationDatabase("<ManageCalculationDatabase/>", reply));
  EXPECT_EQ("<Done/>", reply);
  EXPECT_EQ(std::vector<std::string>{"<ManageCalculationDatabase/>"}, server->calculationRequests);
  ZVComUtils idle;
  // Unconnected requests give -1, distinct from the -2 of a call that broke down.
  EXPECT_EQ(-1, idle.SelectPart("<S/>", reply));
}

TEST_F(HostModel, PartIdentityAndType) {
  // The part id is the handle in upper-case hex digits without a prefix.
  EXPECT_EQ("1F2B", ZVComUtils::GetPartId(AcDbHandle(0x1F2Bu)));
  EXPECT_FALSE(ZVComUtils::IsValidPart(ZVComUtils::GetPartId(AcDbObjectId::kNull))) << "an id of no object";
  EXPECT_FALSE(ZVComUtils::IsValidPart(""));
  EXPECT_FALSE(ZVComUtils::IsValidPart("0"));
  // The check compares text, not numbers: exactly "0" and the empty id are invalid, while "00"
  // passes.
  EXPECT_TRUE(ZVComUtils::IsValidPart("00"));
  EXPECT_TRUE(ZVComUtils::IsValidPart("1F"));
  server->SetAttribute("1F", "/Part/Type/ID", "8");
  EXPECT_TRUE(host->IsPartOfType("1F", 8));
  EXPECT_FALSE(host->IsPartOfType("1F", 9));
  EXPECT_FALSE(host->IsPartOfType("2A", 8));
  // A part whose type cannot be read counts as type -1, so asking for -1 is true for such parts
  // too.
  EXPECT_TRUE(host->IsPartOfType("2A", -1)) << "an unreadable type is -1";
}

TEST_F(HostModel, ConnectedParts) {
  server->SetAttribute("A", "Count(/Part/Connection)", "1");
  server->SetAttribute("A", "/Part/Connection[0]/ConnectedTo", "B");
  // Three connections, of which only the middle one leads to a valid id.
  server->SetAttribute("Z", "Count(/Part/Connection)", "3");
  server->SetAttribute("Z", "/Part/Connection[0]/ConnectedTo", "0");
  server->SetAttribute("Z", "/Part/Connection[1]/ConnectedTo", "C");
  server->SetAttribute("Z", "/Part/Connection[2]/ConnectedTo", "");

  // Not empty, so an end that is not connected is seen to be cleared.
  std::string first = "x", second = "y";
  host->GetTwoConnectedParts("A", first, second, false);
  EXPECT_EQ("B", first);
  EXPECT_EQ("", second);
  host->GetTwoConnectedParts("Z", first, second, true);
  // With the last argument true an invalid id becomes empty, but the places do not move up: C
  // stays second. The third connection has no place in the result.
  EXPECT_EQ("", first) << "\"0\" is not valid";
  EXPECT_EQ("C", second);
  host->GetTwoConnectedParts("Z", first, second, false);
  EXPECT_EQ("0", first);
  EXPECT_EQ("", printed);

  const struct {
    int filter;
    PartSet expected;
  } filters[] = {{0, {"", "0", "C", "K"}}, {1, {"C", "K"}}, {2, {"K"}}};
  // Filter 0 adds every id, even the empty one and "0"; filter 1 adds valid ids only; filter 2
  // adds nothing here, where C has no attributes. K was in the set beforehand and stays, since the
  // call adds to the caller's set.
  for (const auto& f : filters) {
    PartSet parts = {"K"};
    host->GetAllConnectedParts("Z", parts, f.filter);
    EXPECT_EQ(f.expected, parts) << "filter " << f.filter;
  }

  // Silences the wrapper, so that the printed text is the report alone.
  host->SetLogFlags(false, false, false);
  // Unlike in GetAttributes, an unreadable count is a failure here and is reported.
  host->GetTwoConnectedParts("unknown", first, second, false);
  EXPECT_EQ(
      "\nVornhale Zentivo plugin: GetConnectedParts : Failed to get parts connected to segment. "
      "Util\\ZVComUtils_Part(49):ZVComUtils::GetTwoConnectedParts ZVComUtils::GetPartAtt\n",
      printed);
  printed.clear();
  PartSet parts;
  host->GetAllConnectedParts("unknown", parts, 0);
  EXPECT_EQ(
      "\nVornhale Zentivo plugin: Failed to get connected parts "
      "Util\\ZVComUtils_Part(66):ZVComUtils::GetAllConnectedParts ZVComUtils::GetPartAtt\n",
      printed);
}

TEST_F(HostModel, PackageListSplitsAtBlanks) {
  // Blanks at both ends, a double one in the middle and a repeated id: none of them may produce an
  // empty or second entry.
  server->SetAttribute("P", "/Part/Package/PartList", " 2B  1A 2B  ");
  PartSet parts = {"1A"};
  EXPECT_EQ(0, host->GetPackageList("P", parts));
  EXPECT_EQ((PartSet{"1A", "2B"}), parts);
  server->SetAttribute("E", "/Part/Package/PartList", "");
  // An empty list is a success and leaves the caller's set alone.
  EXPECT_EQ(0, host->GetPackageList("E", parts));
  EXPECT_EQ(2u, parts.size());

  host->SetLogFlags(false, false, false);
  // An attribute that cannot be read gives -1, which sets it apart from an empty list.
  EXPECT_EQ(-1, host->GetPackageList("missing", parts));
  EXPECT_EQ(
      "\nVornhale Zentivo plugin: Can't get Zentivo product package "
      "Util\\ZVComUtils_Part(170):ZVComUtils::GetPackageList ZVComUtils::GetPartAtt\n",
      printed);
}

TEST_F(HostFixture, ReportExceptionNamesTheXmlLibrarysMessage) {
  try {
    throw ticpp::Exception("Element 'x' has no attribute 'y'");
  } catch (...) {
    // The exception is not passed as an argument, so the function has to look at the one being
    // handled. It therefore must be called from inside a catch block.
    ReportException("Reading", "Src", 12, "F::G");
  }
  EXPECT_EQ("\nVornhale Zentivo plugin: Reading Src(12):F::G Element 'x' has no attribute 'y'\n", printed);
}

}  // namespace
