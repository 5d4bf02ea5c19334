// The page's address as the plug-in encodes it, decoded by the server; each field checked, bad
// values told; the page escapes what came in.
#include <gtest/gtest.h>

#include <cmath>

#include <map>
#include <string>

#include "Page.h"
#include "Query.h"
#include "configurator/UrlEncode.h"

namespace {

using vornweb::FormDecode;

TEST(Query, ThePlugInsEncodingDecodes) {
  std::string everyByte;
  for (int b = 1; b < 256; ++b) everyByte += static_cast<char>(b);
  const std::string texts[] = {"70.5", "VORN_expves", "Ethylene glycol 30%", "a+b&c=d", "\t\x7f", "W\xe4rme", everyByte};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const std::string encoded = UrlEncode(text.c_str());
    EXPECT_EQ(std::string::npos, encoded.find_first_of("&=# ")) << encoded;
    std::string decoded;
    ASSERT_TRUE(FormDecode(encoded, decoded));
    EXPECT_EQ(text, decoded);
  }
  EXPECT_EQ("70%2e5", UrlEncode("70.5"));
  EXPECT_EQ("VORN%5fexpves", UrlEncode("VORN_expves"));
}

TEST(Query, FormDecoding) {
  const struct {
    const char* in;
    bool ok;
    std::string out;
  } cases[] = {
      {"a+b", true, "a b"},      {"%41%62", true, "Ab"},   {"%2E%2e", true, ".."}, {"100%25", true, "100%"},
      {"%", false, ""},          {"%4", false, ""},        {"%zz", false, ""},     {"50%", false, ""},
      {"", true, ""},            {"%00", true, std::string(1, '\0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    std::string out;
    EXPECT_EQ(c.ok, FormDecode(c.in, out));
    if (c.ok) {
      EXPECT_EQ(c.out, out);
    }
  }
}

std::string Id() { return "0123456789ABCDEF0123456789abcdef"; }

vornweb::PageRequest Check(const std::string& query) { return vornweb::CheckPage(vornweb::ParseForm(query)); }

TEST(Query, ThePlugInsAddressGivesTheNetwork) {
  // As the plug-in composes it for the sample's pipe 105.
  const std::string query = "zvsid=" + UrlEncode(Id().c_str()) + "&c=" + UrlEncode("VORN_expves") + "&ln=" +
                            UrlEncode("Water") + "&ts=" + UrlEncode("70") + "&tr=" + UrlEncode("50") + "&nh=" +
                            UrlEncode("5.1") + "&nv=" + UrlEncode("56.7346");
  const vornweb::PageRequest r = Check(query);
  EXPECT_TRUE(r.SessionOk());
  ASSERT_TRUE(r.FiguresOk());
  EXPECT_EQ("VORN_expves", r.command.text);
  EXPECT_EQ("Water", r.network.liquidName);
  EXPECT_DOUBLE_EQ(70, r.network.supplyC);
  EXPECT_DOUBLE_EQ(50, r.network.returnC);
  EXPECT_DOUBLE_EQ(5.1, r.network.heightM);
  EXPECT_DOUBLE_EQ(56.7346, r.network.volumeL);
  EXPECT_DOUBLE_EQ(3.0, r.network.safetyValveBar);
}

TEST(Query, BadValuesAreTold) {
  const std::string good = "zvsid=" + Id() + "&ln=Water&ts=70&tr=50&nh=5&nv=100";
  const struct {
    const char* what;
    std::string query;
    vornweb::Input vornweb::PageRequest::*field;
    const char* problem;
  } cases[] = {
      {"no session", "ts=70&tr=50&nh=5&nv=100", &vornweb::PageRequest::sessionId,
       "The address carries no session id (zvsid): open this page from the plug-in."},
      {"short session", "zvsid=ABC&ts=70", &vornweb::PageRequest::sessionId,
       "The session id \"ABC\" is not 32 hexadecimal characters."},
      {"session naming a path", "zvsid=..%2f..%2f..%2f..%2fetc%2fpasswd00000000000", &vornweb::PageRequest::sessionId,
       "is not 32 hexadecimal characters."},
      {"no volume", "zvsid=" + Id() + "&ts=70&tr=50&nh=5", &vornweb::PageRequest::volume, "Enter the network volume."},
      {"zero volume", good + "&nv=0", &vornweb::PageRequest::volume, ""},  // the first nv counts
      {"zero volume first", "nv=0&" + good, &vornweb::PageRequest::volume,
       "The network volume 0 is outside above 0 up to 1,000,000 l."},
      {"huge volume", "nv=1e7&" + good, &vornweb::PageRequest::volume, "outside above 0 up to 1,000,000 l."},
      {"words for a height", "nh=high&" + good, &vornweb::PageRequest::height, "The network height \"high\" is not a number."},
      {"infinite height", "nh=1e999&" + good, &vornweb::PageRequest::height, "is not a number."},
      {"height below zero", "nh=-1&" + good, &vornweb::PageRequest::height, "The network height -1 is outside 0 to 300 m."},
      {"too hot", "ts=250&" + good, &vornweb::PageRequest::supply, "outside -30 to 200 °C."},
      {"too cold", "tr=-31&" + good, &vornweb::PageRequest::ret, "outside -30 to 200 °C."},
      {"broken encoding", "tr=5%g0&" + good, &vornweb::PageRequest::ret, "The lower temperature is not correctly encoded."},
      {"weak safety valve", "psv=1&" + good, &vornweb::PageRequest::safetyValve, "outside 1.5 to 16 bar."},
      {"long liquid", "ln=" + std::string(101, 'x') + "&" + good, &vornweb::PageRequest::liquid,
       "The liquid is longer than 100 characters."},
      {"control in the liquid", "ln=Wa%0ater&" + good, &vornweb::PageRequest::liquid, "The liquid holds control characters."},
      {"two decimal commas", "nh=5,1,2&" + good, &vornweb::PageRequest::height, "is not a number."},
      {"fill too hot", "tf=70&" + good, &vornweb::PageRequest::fill, "outside -30 to 60 °C."},
      {"highest too hot", "tmax=250&" + good, &vornweb::PageRequest::highest, "outside -30 to 200 °C."},
      {"valve far below", "hsv=-101&" + good, &vornweb::PageRequest::valveHeight, "outside -100 to 100 m."},
      {"pump head in words", "ph=big&" + good, &vornweb::PageRequest::pumpHead, "is not a number."},
      {"a pump side of its own", "pump=left&" + good, &vornweb::PageRequest::pumpSide, "is neither suction nor pressure."},
      {"volume outside below zero", "vx=-1&" + good, &vornweb::PageRequest::extraVolume, "outside 0 to 1,000,000 l."},
      {"five vessels", "nq=5&" + good, &vornweb::PageRequest::quantity, "outside 1 to 4."},
      {"half a vessel", "nq=1.5&" + good, &vornweb::PageRequest::quantity, "is not a whole number."},
      {"a liquid not in the list", "lk=brine&" + good, &vornweb::PageRequest::liquidKind, "is not one of the list."},
      {"a glycol without its share", "lk=eg&" + good, &vornweb::PageRequest::liquidPercent, "Enter the share of glycol"},
      {"a negative output", "kw=-5&" + good, &vornweb::PageRequest::output, "outside 0 to 100,000 kW."},
      {"emitters of their own", "em=stoves&" + good, &vornweb::PageRequest::emitters, "are not one of the list."},
      {"a share of 100 %", "lk=pg&lp=100&" + good, &vornweb::PageRequest::liquidPercent, "outside above 0 up to 99 %."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const vornweb::PageRequest r = Check(c.query);
    const std::string& problem = (r.*c.field).problem;
    if (*c.problem) {
      EXPECT_NE(std::string::npos, problem.find(c.problem)) << problem;
      EXPECT_TRUE(!r.FiguresOk() || !r.SessionOk());
    } else {
      EXPECT_EQ("", problem);
    }
  }
}

// The page's own inputs: decimal commas as the Continent writes them, defaults when left empty.
TEST(Query, ThePagesInputs) {
  const vornweb::PageRequest given = Check("zvsid=" + Id() +
                                           "&ln=Glycol&ts=12&tr=6&nh=20,5&nv=3000&tf=8,5&tmax=40&hsv=-2&pump=pressure"
                                           "&ph=6&vx=150&nq=2&lk=eg&lp=30,5&p0min=0,8&kw=45,5&em=underfloor");
  ASSERT_TRUE(given.FiguresOk());
  const sizing::Network& n = given.network;
  EXPECT_DOUBLE_EQ(20.5, n.heightM);
  EXPECT_DOUBLE_EQ(8.5, n.fillC);
  EXPECT_DOUBLE_EQ(40, n.highestC);
  EXPECT_DOUBLE_EQ(-2, n.valveHeightM);
  EXPECT_EQ(sizing::PumpSide::Pressure, n.pumpSide);
  EXPECT_DOUBLE_EQ(6, n.pumpHeadM);
  EXPECT_DOUBLE_EQ(150, n.extraVolumeL);
  EXPECT_EQ(2, n.quantity);
  EXPECT_DOUBLE_EQ(0.8, n.minPrechargeBar);
  EXPECT_DOUBLE_EQ(45.5, n.outputKw);
  EXPECT_EQ(sizing::Emitters::Underfloor, n.emitters);
  ASSERT_TRUE(n.liquidChosen);
  EXPECT_EQ(sizing::LiquidKind::EthyleneGlycol, n.chosenLiquid.kind);
  EXPECT_DOUBLE_EQ(30.5, n.chosenLiquid.percent);

  const vornweb::PageRequest defaults = Check("zvsid=" + Id() + "&ln=Water&ts=70&tr=50&nh=5&nv=100&tf=&tmax=&nq=");
  ASSERT_TRUE(defaults.FiguresOk());
  EXPECT_DOUBLE_EQ(sizing::kFillTemperatureC, defaults.network.fillC);
  EXPECT_TRUE(std::isnan(defaults.network.highestC));
  EXPECT_DOUBLE_EQ(sizing::kMinimumPrechargeBar, defaults.network.minPrechargeBar);
  EXPECT_EQ(sizing::PumpSide::Suction, defaults.network.pumpSide);
  EXPECT_EQ(1, defaults.network.quantity);
  EXPECT_FALSE(defaults.network.liquidChosen);
}

TEST(Query, ThePageEscapesWhatCameIn) {
  const vornweb::PageRequest r =
      Check("zvsid=" + Id() + "&ln=%3cscript%3ealert(1)%3c%2fscript%3e&ts=70&tr=50&nh=5&nv=x%22%3e%3cb%3e");
  vornweb::PageModel model;
  model.request = &r;
  model.formAction = "/page";
  const std::string html = vornweb::RenderPage(model);
  EXPECT_EQ(std::string::npos, html.find("<script")) << html;
  EXPECT_EQ(std::string::npos, html.find("<b>"));
  EXPECT_NE(std::string::npos, html.find("&lt;script&gt;alert(1)&lt;/script&gt;"));
  EXPECT_NE(std::string::npos, html.find("The network volume &quot;x&quot;&gt;&lt;b&gt;&quot; is not a number."));
}

TEST(Query, TextsInThePlugInsCodePageBecomeUtf8) {
  // "Wärme" as the plug-in's ANSI code page has it, and as a browser's form sends it.
  EXPECT_EQ("W\xc3\xa4rme", Check("ln=W%e4rme").liquid.text);
  EXPECT_EQ("W\xc3\xa4rme", Check("ln=W%c3%a4rme").liquid.text);
}

}  // namespace
