// Installing the chosen product: the registration request with its circle symbol, the queued
// insertion command, CMDECHO kept, and every way the step refuses.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include <aced.h>
#include <arxpersonality.h>

#include "HostFixture.h"
#include "Util/CadUtils.h"
#include "ZV_Conn.h"

namespace {

struct DeviceTexts {
  std::string className = "hOtherComponentType";
  std::string diameter = "400";
  std::string familyKey = "K1";
  std::string userCode = "VORN2";
  std::string sizeIndex = "3";
  std::string quantity;  // empty: no Quantity element
  std::string reportUrl;  // empty: no SizingReportUrl element
};

std::string DeviceXml(const DeviceTexts& texts) {
  return "<result><device><QPDClassName>" + texts.className + "</QPDClassName><shape_diameter>" + texts.diameter +
         "</shape_diameter><ProductFamilyKey>" + texts.familyKey + "</ProductFamilyKey><UserCode>" +
         texts.userCode + "</UserCode><SizeIndexInFamily>" + texts.sizeIndex +
         "</SizeIndexInFamily>" + (texts.quantity.empty() ? "" : "<Quantity>" + texts.quantity + "</Quantity>") +
         (texts.reportUrl.empty() ? "" : "<SizingReportUrl>" + texts.reportUrl + "</SizingReportUrl>") +
         "</device></result>";
}

// The hexadecimal text of a double as the bin variable carries it (little-endian bytes).
std::string HexOf(double value) {
  unsigned char bytes[sizeof value];
  memcpy(bytes, &value, sizeof value);
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char b : bytes) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

bool ContainsNoCase(std::string text, std::string part) {
  for (char& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  for (char& c : part) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return text.find(part) != std::string::npos;
}

// The lines queued for the drawing, read back from the input.
std::vector<std::string> QueuedLines() {
  std::vector<std::string> lines;
  std::string line;
  arxp::SetTerminal(arxp::ReaderOfLines({}), false);
  while (arxp::ReadAnswer(line)) lines.push_back(line);
  return lines;
}

class Install : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    server->SetOpenProject();
    server->Publish();
    ASSERT_EQ(0, session.Initialize("VORN_expves"));
    printed.clear();
  }
  void TearDown() override {
    session.Disconnect();
    HostFixture::TearDown();
  }
  void UseDevice(const DeviceTexts& texts) {
    ASSERT_TRUE(session.XmlDocument().Parse(DeviceXml(texts)));
    session.SetDevice(session.XmlDocument().FirstChildElement()->FirstChildElement("device"));
  }

  ZvConn session;
};

TEST_F(Install, RegistersTheProductWithACircleAndQueuesTheCommand) {
  ASSERT_TRUE(SetSysVarShort(ACRX_T("CMDECHO"), 1));
  UseDevice(DeviceTexts());
  EXPECT_EQ(0, session.InstallOtherPipeComponent());

  ASSERT_EQ(1u, server->productRequests.size());
  const std::string& request = server->productRequests[0];
  EXPECT_NE(std::string::npos, request.find("<Filename>" + std::string(session.WorkFolder()) + "/output.qpd</Filename>"))
      << request;
  for (const char* piece :
       {"<QPDClass><Name>hOtherComponentType</Name></QPDClass>", "<Usercode>VORN2</Usercode>",
        "<Productfamilykey>K1</Productfamilykey>", "<Length>400</Length>", "<ScalingMethod>Nonuniform</ScalingMethod>"})
    EXPECT_NE(std::string::npos, request.find(piece)) << piece << " in " << request;
  EXPECT_EQ(std::string::npos, request.find("<Productkey>"));
  // One circle: three 28-byte elements, the radius half the diameter.
  ASSERT_EQ(1u, server->binSizes.size());
  EXPECT_EQ(1, server->binSizes[0].first);
  EXPECT_EQ(84, server->binSizes[0].second);
  std::string hex;
  for (const auto& data : server->binData) hex += data.hex;
  EXPECT_TRUE(ContainsNoCase(hex, HexOf(200.0))) << hex;

  EXPECT_EQ("", printed);
  EXPECT_EQ((std::vector<std::string>{"ZENTOTPX", "K1", "VORN2", "3", "1", "0"}), QueuedLines());
  short echo = -1;
  ASSERT_TRUE(GetSysVarShort(ACRX_T("CMDECHO"), echo));
  EXPECT_EQ(1, echo);
}

TEST_F(Install, ADiameterThatIsNoNumberSendsACircleOfRadiusZero) {
  DeviceTexts texts;
  texts.diameter = "wide";
  UseDevice(texts);
  EXPECT_EQ(0, session.InstallOtherPipeComponent());
  ASSERT_EQ(1u, server->productRequests.size());
  EXPECT_NE(std::string::npos, server->productRequests[0].find("<Length>0</Length>"));
  std::string hex;
  for (const auto& data : server->binData) hex += data.hex;
  EXPECT_EQ(std::string::npos, hex.find(HexOf(200.0)));
}

TEST_F(Install, RefusesWithoutChangingTheProject) {
  struct Case {
    const char* name;
    DeviceTexts texts;
    const char* printedPart;
  };
  DeviceTexts otherClass;
  otherClass.className = "hValveType";
  DeviceTexts lineBreak;
  lineBreak.familyKey = "K1&#10;ERASE";
  DeviceTexts control;
  control.sizeIndex = "3&#27;";
  DeviceTexts tooLong;
  tooLong.userCode = std::string(1020, 'U');
  DeviceTexts noVessel;
  noVessel.quantity = "0";
  DeviceTexts words;
  words.quantity = "two";
  DeviceTexts tooMany;
  tooMany.quantity = "11";
  const std::vector<Case> cases = {
      {"another class", otherClass, "\nVornhale Zentivo plugin: No pruduct exported.\n"},
      {"a line break in the family key", lineBreak, "product family key"},
      {"a control character in the size index", control, "size index"},
      {"a command longer than its buffer", tooLong, "longer than 1023 bytes"},
      {"no vessel", noVessel, "The number of vessels \"0\" is not a whole number from 1 to 10"},
      {"a number of vessels in words", words, "The number of vessels \"two\""},
      {"too many vessels", tooMany, "The number of vessels \"11\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    printed.clear();
    server->productRequests.clear();
    UseDevice(c.texts);
    EXPECT_EQ(-1, session.InstallOtherPipeComponent());
    EXPECT_NE(std::string::npos, printed.find(c.printedPart)) << printed;
    EXPECT_TRUE(server->productRequests.empty());
    EXPECT_TRUE(QueuedLines().empty());
  }
}

// Two vessels: the product registered once, the insertion queued for the first; the second
// follows when the first insertion command has ended.
TEST_F(Install, SeveralVesselsAreInsertedOneAfterTheOther) {
  DeviceTexts two;
  two.quantity = "2";
  UseDevice(two);
  ASSERT_EQ(0, session.InstallOtherPipeComponent()) << printed;
  EXPECT_EQ(1u, server->productRequests.size());
  const std::vector<std::string> once = {"ZENTOTPX", "K1", "VORN2", "3", "1", "0"};
  EXPECT_EQ(once, QueuedLines());
  EXPECT_NE(std::string::npos, printed.find("2 vessels: the insertion command places one after the other")) << printed;
  // The host's insertion command as a stand-in that does nothing: each end of it queues the
  // next vessel's, until both are queued; the end of another command queues nothing.
  ASSERT_EQ(Acad::eOk, acedRegCmds->addCommand(ACRX_T("INSTALL_TEST"), ACRX_T("ZENTOTPX"), ACRX_T("ZENTOTPX"),
                                               ACRX_CMD_MODAL, [] {}));
  ASSERT_EQ(Acad::eOk, acedRegCmds->addCommand(ACRX_T("INSTALL_TEST"), ACRX_T("OTHER"), ACRX_T("OTHER"),
                                               ACRX_CMD_MODAL, [] {}));
  arxp::RunCommand("OTHER");
  EXPECT_TRUE(QueuedLines().empty());
  arxp::RunCommand("ZENTOTPX");
  EXPECT_EQ(once, QueuedLines());
  EXPECT_NE(std::string::npos, printed.find("Vessel 2 of 2.")) << printed;
  arxp::RunCommand("ZENTOTPX");
  EXPECT_TRUE(QueuedLines().empty()) << "two vessels, two insertions";
  acedRegCmds->removeGroup(ACRX_T("INSTALL_TEST"));
  EXPECT_EQ(1u, server->productRequests.size());
}

// The report is fetched once the insertion has ended; where it cannot be, or its address is not
// a web address, the designer is warned and the vessel stays placed.
TEST_F(Install, AReportThatCannotBeSavedOnlyWarns) {
  ASSERT_EQ(Acad::eOk, acedRegCmds->addCommand(ACRX_T("INSTALL_TEST"), ACRX_T("ZENTOTPX"), ACRX_T("ZENTOTPX"),
                                               ACRX_CMD_MODAL, [] {}));
  const struct {
    const char* url;
    const char* warning;
  } cases[] = {
      {"http://127.0.0.1:0/vh/Dialogs/Report.aspx?zvsid=0", "Warning: the sizing report could not be saved as "},
      {"file:///etc/passwd", "Warning: the sizing report's address \"file:///etc/passwd\" is not an http or https"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    DeviceTexts texts;
    texts.reportUrl = c.url;
    UseDevice(texts);
    printed.clear();
    ASSERT_EQ(0, session.InstallOtherPipeComponent()) << printed;
    EXPECT_EQ((std::vector<std::string>{"ZENTOTPX", "K1", "VORN2", "3", "1", "0"}), QueuedLines());
    arxp::RunCommand("ZENTOTPX");
    EXPECT_NE(std::string::npos, printed.find(c.warning)) << printed;
    EXPECT_EQ(std::string::npos, printed.find("The sizing report is saved")) << printed;
  }
  acedRegCmds->removeGroup(ACRX_T("INSTALL_TEST"));
}

TEST_F(Install, AProductTheHostCannotAddIsReportedAndNothingIsQueued) {
  server->productAnswer.status = 8;
  server->productAnswer.error = "Product family K1 is not in the database.";
  UseDevice(DeviceTexts());
  EXPECT_EQ(-1, session.InstallOtherPipeComponent());
  EXPECT_NE(std::string::npos,
            printed.find("\nVornhale Zentivo plugin: ZvConn::InstallOtherPipeComponent "
                         "ZV_Conn(557):ZvConn::InstallOtherPipeComponent Can not add device to Zentivo project. "
                         "Product K1 is not found in the selected database.\n"))
      << printed;
  EXPECT_TRUE(QueuedLines().empty());
}

TEST_F(Install, AMissingElementOrDeviceEndsTheStep) {
  EXPECT_EQ(-1, session.InstallOtherPipeComponent());  // no device yet
  EXPECT_EQ("", printed);
  ASSERT_TRUE(session.XmlDocument().Parse("<result><device><QPDClassName>hOtherComponentType</QPDClassName>"
                                          "<shape_diameter>400</shape_diameter></device></result>"));
  session.SetDevice(session.XmlDocument().FirstChildElement()->FirstChildElement("device"));
  EXPECT_EQ(-1, session.InstallOtherPipeComponent());
  EXPECT_NE(std::string::npos, printed.find("ZV_Conn(557):ZvConn::InstallOtherPipeComponent")) << printed;
  EXPECT_TRUE(server->productRequests.empty());
}

}  // namespace
