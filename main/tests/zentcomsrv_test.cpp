// Binding to the host's automation server, the call wrappers' results and the call log.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "HostFixture.h"
#include "Util/ZentComSrvFront.h"
#include "Util/ZentComSrvImpl.h"

namespace {

using Answer = FakeZentivoServer::Answer;

// Tests in this group publish the fake server themselves, because each needs its own state of
// registration before anything binds to it.
class Binding : public HostFixture {
 protected:
  // The binding's error text, or "" when it bound.
  std::string BindError() {
    // Binding happens in the constructor, which reports failure by throwing a std::string. C++
    // runs no destructor for an object whose constructor threw, so interfaces acquired before the
    // failure have to be released on the way out. The reference counts checked after this call
    // depend on that.
    try {
      ZentComSrvImpl impl;
    } catch (const std::string& error) {
      return error;
    }
    return "";
  }
};

// With nothing registered at all, the error names the drawing object, so its lookup comes before
// the application's. The other rows each take away one piece.
TEST_F(Binding, FailsWithTheMissingPieceAndHoldsNothing) {
  const struct {
    const char* what;
    // Null leaves the server unpublished. The other rows change one field first and publish
    // afterwards.
    std::function<void(FakeZentivoServer&)> setUp;
    const char* error;
  } cases[] = {
      {"nothing registered", nullptr, "Could not find ZentComSrv.Drawing installed"},
      {"application not registered", [](FakeZentivoServer& s) { s.registerZentivo = false; s.Publish(); },
       "Could not find ZentComSrv.Zentivo installed"},
      {"application not running", [](FakeZentivoServer& s) { s.runZentivo = false; s.Publish(); },
       "Could not get running instance of ZentComSrv.Zentivo"},
      {"no drawing interface", [](FakeZentivoServer& s) { s.offerDrawing = false; s.Publish(); },
       "Could not find ZENTCOMSRVLib::IID_IDrawing"},
      {"no base interface", [](FakeZentivoServer& s) { s.offer200805 = false; s.Publish(); },
       "Could not find ZENTCOMSRVLib::IID_IZentivo200805"},
      {"no 201011 interface", [](FakeZentivoServer& s) { s.offer201011 = false; s.Publish(); },
       "Could not find ZENTCOMSRVLib::IID_IZentivo201011"},
  };
  for (const auto& c : cases) {
    // A new server for each row, because the field changed by one row would otherwise still be off
    // in the next.
    server.reset(new FakeZentivoServer);
    FakeZentivoServer::Unregister();  // nothing left from an earlier test of the process
    // Calling an empty std::function would throw std::bad_function_call, and the first row has
    // none.
    if (c.setUp) c.setUp(*server);
    EXPECT_EQ(c.error, BindError()) << c.what;
    // Counted after the constructor has thrown: zero means a binding that got halfway gave back
    // what it had.
    EXPECT_EQ(0, server->OutstandingReferences()) << c.what;
    server->Unpublish();
  }
  EXPECT_EQ("", printed) << "binding failures are not shown";
}

TEST_F(Binding, DrawingNotRunningIsNamed) {
  server->Publish();
  server->Unpublish();  // registered, no longer running
  EXPECT_EQ("Could not get running instance of ZentComSrv.Drawing", BindError());
}

TEST_F(Binding, HoldsFourInterfacesUntilDestroyedAndThreeWithoutTheLatest) {
  server->Publish();
  {
    // The inner block ends the front's life before the count is read again, so the zero below
    // tests its destructor.
    ZentComSrvFront front;
    EXPECT_EQ(4, server->OutstandingReferences());
    EXPECT_EQ(20130501, front.getVersion());
  }
  EXPECT_EQ(0, server->OutstandingReferences());

  // Changed on a server that is already published; it matters for the next front, which binds anew
  // in its constructor.
  server->offerLatest = false;
  {
    ZentComSrvFront front;
    EXPECT_EQ(3, server->OutstandingReferences());
    std::string reply;
    // The base interfaces are enough for this call, so a host without the latest one remains
    // usable.
    EXPECT_EQ(0, front.manageCalculationDatabase("<r/>", reply)) << "the 201011 slots still answer";
  }
  EXPECT_EQ(0, server->OutstandingReferences());
}

class Calls : public HostFixture {
 protected:
  // The order matters: the front binds when constructed, so the server must be published by then.
  // The log flags belong to the front and can only be set once it exists.
  void SetUp() override {
    HostFixture::SetUp();
    server->Publish();
    front.reset(new ZentComSrvFront);
    front->setLogFlags(true, true, false);
  }
  void TearDown() override {
    // The front gives up its references while the server still exists, so it has to go before the
    // base class tears down.
    front.reset();
    HostFixture::TearDown();
  }
  // Gives the line composed last, which need not come from the latest call: a call that composes
  // nothing leaves the older line in place.
  std::string LastLine() const {
    std::string line;
    front->getLastLogLine(line);
    return line;
  }
  std::unique_ptr<ZentComSrvFront> front;
};

TEST_F(Calls, LogLinesKeepSuccessesAndPrintFailures) {
  Answer refused;
  refused.status = 3;
  refused.error = "refused by host";
  // The expected lines differ in their ending: getPartAtt ends after the error text, the other
  // wrappers add a line break. With no error text, a blank remains after the status, as in "=0 ".
  const struct {
    const char* what;
    std::function<int(ZentComSrvFront&)> call;
    std::function<void(FakeZentivoServer&)> script;
    int result;
    const char* line;
  } cases[] = {
      {"getPartAtt ok", [](ZentComSrvFront& f) { std::string v; return f.getPartAtt("1A", "/Part/Type/ID", v); },
       [](FakeZentivoServer& s) { s.SetAttribute("1A", "/Part/Type/ID", "42"); }, 0,
       "ZentComSrvImpl::getPartAtt:('1A', '/Part/Type/ID', '42')=0 "},
      {"getPartAtt status 3", [](ZentComSrvFront& f) { std::string v; return f.getPartAtt("1A", "/x", v); },
       [&](FakeZentivoServer& s) { s.SetAttribute("1A", "/x", refused); }, 3,
       "ZentComSrvImpl::getPartAtt:('1A', '/x', '')=3 refused by host"},
      {"manageProductData ok", [](ZentComSrvFront& f) { return f.manageProductData("<ManageProductData/>"); },
       nullptr, 0, "ZentComSrvImpl::manageProductData:('<ManageProductData/>')=0 \n"},
      {"manageProductData status 3", [](ZentComSrvFront& f) { return f.manageProductData("<M/>"); },
       [&](FakeZentivoServer& s) { s.productAnswer = refused; }, 3,
       "ZentComSrvImpl::manageProductData:('<M/>')=3 refused by host\n"},
      {"selectPart", [](ZentComSrvFront& f) { std::string r; return f.selectPart("<S/>", r); },
       [](FakeZentivoServer& s) { s.selectPartAnswer.value = "<R/>"; }, 0,
       "ZentComSrvImpl::selectPart:('<S/>', '<R/>')=0 \n"},
      {"setBinVariableSize", [](ZentComSrvFront& f) { return f.setBinVariableSize(1, 25000); }, nullptr, 0,
       "ZentComSrvImpl::setBinVariableSize:(1, 25000)=0 \n"},
      {"setBinVariableData", [](ZentComSrvFront& f) { return f.setBinVariableData(1, 0, "0A0B"); }, nullptr, 0,
       "ZentComSrvImpl::setBinVariableData:(1, 0, 'hexdata')=0 \n"},
      {"freeBinVariable", [](ZentComSrvFront& f) { return f.freeBinVariable(0); },
       [&](FakeZentivoServer& s) { s.binFreeAnswer = refused; }, 3,
       "ZentComSrvImpl::freeBinVariable:(0)=3 refused by host\n"},
  };
  for (const auto& c : cases) {
    // Released before the server it is bound to is replaced below.
    front.reset();
    server.reset(new FakeZentivoServer);
    server->Publish();
    front.reset(new ZentComSrvFront);
    // SetUp gave its flags to a front that is gone by now, so the new one needs them again.
    front->setLogFlags(true, true, false);
    if (c.script) c.script(*server);
    printed.clear();
    EXPECT_EQ(c.result, c.call(*front)) << c.what;
    EXPECT_EQ(c.line, LastLine()) << c.what;
    // Printing adds one line break to the composed line. For freeBinVariable the line already ends
    // in one, so the printed text ends in two. Successes print nothing because the third flag is
    // off.
    EXPECT_EQ(c.result != 0 ? std::string(c.line) + "\n" : std::string(), printed) << c.what;
  }
  // Still the server of the last row, whose refused call left its error text there.
  EXPECT_EQ("refused by host", server->lastError);
  front->setBinVariableData(2, 10, "0A0B");
  // Exactly one entry, because the last row's server is new and that row sent no data. The log
  // shows the word 'hexdata' instead of the digits, so only the server can confirm them.
  ASSERT_EQ(1u, server->binData.size());
  EXPECT_EQ("0A0B", server->binData[0].hex) << "the data itself reaches the server";
}

TEST_F(Calls, FlagsChooseWhatIsComposedAndPrinted) {
  std::string value;
  // The third flag alone is enough to print failures as well as successes.
  front->setLogFlags(false, false, true);
  front->getPartAtt("", "/missing", value);
  EXPECT_EQ("ZentComSrvImpl::getPartAtt:('', '/missing', '')=5 no attribute /missing\n", printed);
  printed.clear();
  front->manageProductData("<ok/>");
  EXPECT_EQ("ZentComSrvImpl::manageProductData:('<ok/>')=0 \n\n", printed) << "printAll prints successes";

  front->setLogFlags(false, false, false);
  printed.clear();
  front->getPartAtt("", "/other", value);
  EXPECT_EQ("", printed);
  // The failed read of "/other" composed no line, so the one from the earlier product call is
  // still the last.
  EXPECT_EQ("ZentComSrvImpl::manageProductData:('<ok/>')=0 \n", LastLine()) << "no flag: the line stays";

  bool keep = false, failures = false, all = true;
  front->getLogFlags(keep, failures, all);
  EXPECT_FALSE(keep || failures || all);
}

TEST_F(Calls, AFailedCallKeepsTheCallersTextAndGivesMinusTwo) {
  Answer broken;
  // A failing HRESULT means the call itself broke down, which the wrappers report as -2. A status
  // set by the host, such as 3, is passed on unchanged.
  broken.hr = E_FAIL;
  broken.value = "never delivered";
  server->SetAttribute("1A", "/Part/Name", broken);
  server->selectPartAnswer = broken;
  std::string value = "before";
  EXPECT_EQ(-2, front->getPartAtt("1A", "/Part/Name", value));
  EXPECT_EQ("before", value);
  // The line quotes the caller's old text, since nothing was delivered, and has no error text
  // after the status.
  EXPECT_EQ("ZentComSrvImpl::getPartAtt:('1A', '/Part/Name', 'before')=-2 \n", printed);
  std::string reply = "kept";
  EXPECT_EQ(-2, front->selectPart("<S/>", reply));
  EXPECT_EQ("kept", reply);
}

TEST_F(Calls, CalculationDatabaseLogsOnlyAFailedCallWithTheStatusLeft) {
  std::string reply;
  server->calculationAnswer.value = "<done/>";
  // Leaves a known line behind, so that the successful calculation call can be seen not to replace
  // it.
  front->manageProductData("<before/>");
  EXPECT_EQ(0, front->manageCalculationDatabase("<calc/>", reply));
  EXPECT_EQ("<done/>", reply);
  EXPECT_EQ("ZentComSrvImpl::manageProductData:('<before/>')=0 \n", LastLine()) << "a success composes nothing";

  server->calculationAnswer.hr = E_FAIL;
  // The HRESULT and the status are kept apart: the call returns -2 for the first, while the log
  // line shows the 7.
  server->calculationAnswer.status = 7;
  server->calculationAnswer.error = "no network";
  reply = "kept";
  EXPECT_EQ(-2, front->manageCalculationDatabase("<calc/>", reply));
  EXPECT_EQ("kept", reply);
  EXPECT_EQ("ZentComSrvImpl::manageCalculationDatabase:('<calc/>')=7 no network\n", LastLine());
  EXPECT_EQ(LastLine() + "\n", printed);

  printed.clear();
  server->calculationAnswer.status = 0;  // failed without a status: composed, not printed
  EXPECT_EQ(-2, front->manageCalculationDatabase("<c2/>", reply));
  EXPECT_EQ("ZentComSrvImpl::manageCalculationDatabase:('<c2/>')=0 \n", LastLine());
  // Printing depends on the status in the line, not on the -2 returned, so status 0 stays silent
  // here.
  EXPECT_EQ("", printed);
}

TEST_F(Calls, VersionAndErrorTextGiveEmptyValuesOnFailure) {
  server->lastError = "last failure";
  std::string text;
  front->getErrorText(text);
  EXPECT_EQ("last failure", text);
  server->versionResult = E_FAIL;
  // A failed version query gives 0, not an error code, so callers comparing against a minimum see
  // a very old host.
  EXPECT_EQ(0, front->getVersion());
  EXPECT_EQ("", LastLine()) << "neither writes a log line";
}

TEST_F(Calls, LongTextsArriveWhole) {
  const struct {
    // Lengths of none, just below and at 256, a little above it, and far beyond.
    size_t length;
  } cases[] = {{0}, {255}, {256}, {300}, {9000}};
  for (const auto& c : cases) {
    std::string text;
    // The letters repeat every 26 characters, and 256 is no multiple of 26 (the remainder is 22),
    // so a block of 256 delivered twice or left out would show up in the comparison.
    for (size_t i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
    server->SetAttribute("", "/dwg/long", text);
    // Not empty, so the row of length 0 proves that an empty attribute overwrites the caller's
    // text.
    std::string value = "x";
    EXPECT_EQ(0, front->getPartAtt("", "/dwg/long", value));
    EXPECT_EQ(text, value) << c.length;
  }
  const std::string ansi = "Gr\xFC\xDF \x80";  // Windows-1252 both ways
  server->SetAttribute("", "/dwg/ansi", ansi);
  std::string value;
  front->getPartAtt("", "/dwg/ansi", value);
  EXPECT_EQ(ansi, value);
  std::string cut;
  server->SetAttribute("", "/dwg/huge", std::string(9000, 'h'));
  front->getPartAtt("", "/dwg/huge", cut);
  EXPECT_EQ(9000u, cut.size());
  // The value alone has 9000 characters, so the full line would be longer still; it ends at 8191.
  EXPECT_EQ(8191u, LastLine().size()) << "the log line is cut, the value is not";
}

TEST(TextConversion, BstrToTextStopsAtTheTerminatorAndTakesNull) {
  EXPECT_EQ("", ZentBstrToText(nullptr));
  BSTR withTerminator = ZentTextToBstr("abc");
  // The length counts the terminator: three letters and one more. Converting back has to stop at
  // that terminator, or the text would come out four characters long.
  EXPECT_EQ(4u, SysStringLen(withTerminator));
  EXPECT_EQ("abc", ZentBstrToText(withTerminator));
  // The caller owns the string it gets from ZentTextToBstr and frees it.
  SysFreeString(withTerminator);
  EXPECT_EQ(nullptr, ZentTextToBstr(nullptr));
}

}  // namespace
