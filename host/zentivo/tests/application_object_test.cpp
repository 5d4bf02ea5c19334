// The application object through its interface tables: which interfaces a host offers, and
// the calls with their statuses and error texts.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include <memory>
#include <string>

#include "ApplicationObject.h"
#include "ComText.h"
#include "DrawingObject.h"
#include "ModelFixture.h"
#include "Status.h"
#include "ZentivoHost.h"

namespace zent {
namespace {

using namespace ZENTCOMSRVLib;

struct Bstr {
  explicit Bstr(const std::string& text) : value(AnsiToBstr(text)) {}
  Bstr() = default;
  ~Bstr() { SysFreeString(value); }
  std::string Text() const { return BstrToAnsi(value); }
  BSTR value = nullptr;
};

class Application : public ::testing::Test {
 protected:
  void Make(const HostSettings& settings) {
    auto provider = std::make_unique<test::MemoryProvider>(test::GroundDrawing());
    provider->others.Add(test::UpperDrawing());
    host = std::make_unique<ZentivoHost>(settings, std::move(provider), nullptr);
    object = CreateApplicationObject(*host);
  }
  void TearDown() override {
    if (object != nullptr) {
      EXPECT_EQ(0u, object->Release());
    }
  }
  IZentivo200805* Base() {
    void* base = nullptr;
    EXPECT_EQ(S_OK, object->QueryInterface(IID_IZentivo200805, &base));
    static_cast<IUnknown*>(base)->Release();
    return static_cast<IZentivo200805*>(base);
  }
  std::unique_ptr<ZentivoHost> host;
  IZentivoLatest* object = nullptr;
};

TEST_F(Application, OffersTheInterfacesItsSettingsName) {
  const struct {
    HostSettings settings;
    bool has201011;
    bool hasLatest;
  } cases[] = {
      {{20130500, true, true}, true, true},
      {{20091100, true, false}, true, false},
      {{20080500, false, false}, false, false},
  };
  for (const auto& c : cases) {
    if (object != nullptr) object->Release();
    Make(c.settings);
    for (const GUID* iid : {&IID_IUnknown, &IID_IDispatch, &IID_IZentivo200805}) {
      void* p = nullptr;
      ASSERT_EQ(S_OK, object->QueryInterface(*iid, &p));
      static_cast<IUnknown*>(p)->Release();
    }
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(c.has201011 ? S_OK : E_NOINTERFACE, object->QueryInterface(IID_IZentivo201011, &p));
    if (p != nullptr) static_cast<IUnknown*>(p)->Release();
    p = reinterpret_cast<void*>(1);
    EXPECT_EQ(c.hasLatest ? S_OK : E_NOINTERFACE, object->QueryInterface(IID_IZentivoLatest, &p));
    if (p != nullptr) static_cast<IUnknown*>(p)->Release();
    EXPECT_EQ(E_NOINTERFACE, object->QueryInterface(IID_IDrawing, &p));
    EXPECT_EQ(nullptr, p);
    LONG version = 0;
    EXPECT_EQ(S_OK, Base()->getVersion(&version));
    EXPECT_EQ(c.settings.version, version);
  }
}

TEST_F(Application, ReadsAttributesAndKeepsTheLastFailure) {
  Make(HostSettings());
  IZentivo200805* app = Base();
  Bstr part("1a"), path("/part/system/TYPE/id"), value;
  LONG status = -1;
  ASSERT_EQ(S_OK, app->getPartAtt(part.value, path.value, &value.value, &status));
  EXPECT_EQ(0, status);
  EXPECT_EQ("21", value.Text());

  Bstr bad("/Part/Connection[7]/ConnectedTo"), empty;
  ASSERT_EQ(S_OK, app->getPartAtt(part.value, bad.value, &empty.value, &status));
  EXPECT_EQ(kOutOfRange, status);
  EXPECT_EQ("", empty.Text());
  Bstr text;
  ASSERT_EQ(S_OK, app->getErrorText(&text.value));
  EXPECT_NE(std::string::npos, text.Text().find("/Part/Connection[7]/ConnectedTo")) << text.Text();

  // A null part text is the project level.
  Bstr count("Count(/Project/Floor)"), floors;
  ASSERT_EQ(S_OK, app->getPartAtt(nullptr, count.value, &floors.value, &status));
  EXPECT_EQ("2", floors.Text());

  double x = 0, y = 0, z = 0;
  Bstr position("/Part/Position/WCS");
  ASSERT_EQ(S_OK, app->getPartAttPoint(part.value, position.value, &x, &y, &z, &status));
  EXPECT_EQ(0, status);
  EXPECT_EQ(1000.0, z);
}

TEST_F(Application, RefusesNullOutPointersAndSaysWhatIsNotAvailable) {
  Make(HostSettings());
  IZentivo200805* app = Base();
  Bstr path("/Part/Type/ID"), value;
  LONG status = 0;
  EXPECT_EQ(E_POINTER, app->getPartAtt(nullptr, path.value, &value.value, nullptr));
  EXPECT_EQ(E_POINTER, app->getPartAtt(nullptr, path.value, nullptr, &status));
  EXPECT_EQ(E_POINTER, app->getVersion(nullptr));
  EXPECT_EQ(E_POINTER, app->getErrorText(nullptr));
  EXPECT_EQ(E_POINTER, app->setBinVariableSize(0, 1, nullptr));
  EXPECT_EQ(E_POINTER, app->manageProductData(nullptr, nullptr));
  EXPECT_EQ(E_POINTER, app->selectPart(nullptr, nullptr, &status));
  EXPECT_EQ(S_OK, app->selectPart(nullptr, &value.value, &status));
  EXPECT_EQ(kBadRequest, status) << "an empty request";
  Bstr created;
  EXPECT_EQ(S_OK, app->createPart(nullptr, &created.value, &status));
  EXPECT_EQ(kNotAvailable, status);
  EXPECT_EQ(S_OK, app->setPartAtt(nullptr, path.value, nullptr, &status));
  EXPECT_EQ(kNotAvailable, status);
  EXPECT_EQ(S_OK, app->manageProductData(nullptr, &status));
  EXPECT_EQ(kBadRequest, status);
}

TEST_F(Application, AnswersTheRequestsWithReplies) {
  Make(HostSettings());
  Bstr select(
      "<SelectPart><Method>ALL</Method><Filter><Part><System><ID>HS1</ID><Type><ID>20</ID></Type></System>"
      "<Type><Define>EWAPART_UNTYPEDFITTING</Define></Type></Part></Filter></SelectPart>");
  Bstr reply;
  LONG status = -1;
  EXPECT_EQ(S_OK, Base()->selectPart(select.value, &reply.value, &status));
  EXPECT_EQ(0, status);
  EXPECT_EQ("1D", reply.Text());
  // The fixture's systems have no numbers, so none can be named.
  void* latest = nullptr;
  ASSERT_EQ(S_OK, object->QueryInterface(IID_IZentivo201011, &latest));
  Bstr calculation(
      "<ManageCalculationDatabase><Function><Name>Create</Name></Function><FilePathName>calc.duc</FilePathName>"
      "<Systems><System><ID>1</ID></System></Systems></ManageCalculationDatabase>");
  Bstr none;
  EXPECT_EQ(S_OK, static_cast<IZentivo201011*>(latest)->manageCalculationDatabase(calculation.value, &none.value,
                                                                                 &status));
  EXPECT_EQ(kBadRequest, status);
  EXPECT_EQ("", none.Text());
  Bstr text;
  EXPECT_EQ(S_OK, Base()->getErrorText(&text.value));
  EXPECT_EQ("The project has no system 1.", text.Text());
  EXPECT_EQ(E_POINTER, static_cast<IZentivo201011*>(latest)->manageCalculationDatabase(calculation.value, nullptr,
                                                                                      &status));
  static_cast<IUnknown*>(latest)->Release();
}

TEST_F(Application, FillsBinVariablesThroughTheInterface) {
  Make(HostSettings());
  IZentivo200805* app = Base();
  LONG status = -1;
  EXPECT_EQ(S_OK, app->setBinVariableSize(0, 3, &status));
  EXPECT_EQ(0, status);
  Bstr hex("0A0b0C"), odd("ABC");
  EXPECT_EQ(S_OK, app->setBinVariableData(0, 0, hex.value, &status));
  EXPECT_EQ(0, status);
  EXPECT_EQ((std::vector<unsigned char>{10, 11, 12}), *host->binVariables().Find(0));
  EXPECT_EQ(S_OK, app->setBinVariableData(0, 0, odd.value, &status));
  EXPECT_EQ(kBinVariable, status);
  EXPECT_EQ(S_OK, app->setBinVariableData(0, 0, nullptr, &status));
  EXPECT_EQ(kBinVariable, status);
  EXPECT_EQ(S_OK, app->freeBinVariable(0, &status));
  EXPECT_EQ(0, status);
  EXPECT_EQ(S_OK, app->freeBinVariable(0, &status));
  EXPECT_EQ(kBinVariable, status);
}

TEST(DrawingObjectTest, AnswersForIDrawingOnly) {
  IDrawing* drawing = CreateDrawingObject();
  void* p = nullptr;
  ASSERT_EQ(S_OK, drawing->QueryInterface(IID_IDrawing, &p));
  static_cast<IUnknown*>(p)->Release();
  EXPECT_EQ(E_NOINTERFACE, drawing->QueryInterface(IID_IZentivo200805, &p));
  EXPECT_EQ(E_POINTER, drawing->QueryInterface(IID_IDrawing, nullptr));
  EXPECT_EQ(0u, drawing->Release());
}

}  // namespace
}  // namespace zent
