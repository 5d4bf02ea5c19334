// Activation through the registry: ProgIDs, in-process server modules, their exports, and what
// goes wrong with a broken registration.
#include <gtest/gtest.h>

#include <string>

#include "comfixture.h"
#include "libloaderapi.h"
#include "ole2.h"
#include "scratch_prefix.h"
#include "winreg.h"

namespace {

// {9D4C2E87-5A13-4B6F-8E02-7F1B3C6A9D54}: registered by the cases below as they need.
DEFINE_GUID(kOtherClass, 0x9D4C2E87, 0x5A13, 0x4B6F, 0x8E, 0x02, 0x7F, 0x1B, 0x3C, 0x6A, 0x9D, 0x54);
// {E2A90B36-4C71-4D58-9F1E-0A6B8C3D2E75}: an interface that nothing implements.
DEFINE_GUID(kNoInterface, 0xE2A90B36, 0x4C71, 0x4D58, 0x9F, 0x1E, 0x0A, 0x6B, 0x8C, 0x3D, 0x2E, 0x75);

const char kProgId[] = "Vorn.ComFixture.Calc";

std::string Text(REFGUID guid) {
  OLECHAR wide[39];
  StringFromGUID2(guid, wide, 39);
  return std::string(wide, wide + 38);
}

std::string ServerPath(const char* fileName) {
  return win32p::ToWindowsPath(std::string(COMFIXTURE_DIR) + "/" + fileName);
}

class ComActivation : public ScratchPrefix {
 protected:
  void SetUp() override {
    ScratchPrefix::SetUp();
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  }
  void TearDown() override {
    CoUninitialize();  // the last apartment: unused server modules go
    ScratchPrefix::TearDown();
  }

  // Sets the default value of HKEY_CURRENT_USER\Software\Classes\<key>.
  static void SetClassesDefault(const std::string& key, const std::string& value) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, ("Software\\Classes\\" + key).c_str(), 0, nullptr, 0, KEY_WRITE,
                              nullptr, &handle, nullptr),
              ERROR_SUCCESS)
        << key;
    EXPECT_EQ(RegSetValueExA(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             DWORD(value.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(handle);
  }

  static void RegisterServer(REFCLSID clsid, const std::string& module) {
    SetClassesDefault("CLSID\\" + Text(clsid) + "\\InprocServer32", module);
  }

  static void RegisterFixture() {
    SetClassesDefault(std::string(kProgId) + "\\CLSID", Text(CLSID_FixtureCalc));
    SetClassesDefault("CLSID\\" + Text(CLSID_FixtureCalc) + "\\ProgID", kProgId);
    RegisterServer(CLSID_FixtureCalc, ServerPath("ComFixture.dll"));
  }
};

TEST_F(ComActivation, CreatesTheObjectOfAProgIdAndCallsIt) {
  RegisterFixture();
  CLSID clsid = CLSID_NULL;
  ASSERT_EQ(CLSIDFromProgID(u"vorn.comfixture.CALC", &clsid), S_OK);  // any letter case
  EXPECT_TRUE(clsid == CLSID_FixtureCalc);
  clsid = CLSID_NULL;
  EXPECT_EQ(CLSIDFromString(u"Vorn.ComFixture.Calc", &clsid), S_OK);
  EXPECT_TRUE(clsid == CLSID_FixtureCalc);
  LPOLESTR progId = nullptr;
  ASSERT_EQ(ProgIDFromCLSID(CLSID_FixtureCalc, &progId), S_OK);
  EXPECT_EQ(std::u16string(progId), u"Vorn.ComFixture.Calc");
  CoTaskMemFree(progId);

  IFixtureCalc* calc = nullptr;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IID_IFixtureCalc,
                             reinterpret_cast<void**>(&calc)),
            S_OK);
  ASSERT_NE(calc, nullptr);
  LONG sum = 0;
  EXPECT_EQ(calc->Add(2, 40, &sum), S_OK);
  EXPECT_EQ(sum, 42);

  // A second object comes from the same copy of the module.
  IUnknown* second = nullptr;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&second)), S_OK);
  LONG live = 0;
  EXPECT_EQ(calc->LiveObjects(&live), S_OK);
  EXPECT_EQ(live, 2);
  second->Release();
  calc->Release();
}

TEST_F(ComActivation, ServerPathsMayBeQuotedOrSpelledInAnyCase) {
  std::string path = ServerPath("ComFixture.dll");
  for (const std::string& registered : {"\"" + path + "\"", path.substr(0, path.size() - 14) + "comfixture.DLL"}) {
    SCOPED_TRACE(registered);
    RegisterServer(CLSID_FixtureCalc, registered);
    IFixtureCalc* calc = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FixtureCalc, nullptr, CLSCTX_INPROC_SERVER, IID_IFixtureCalc,
                               reinterpret_cast<void**>(&calc)),
              S_OK);
    calc->Release();
  }
}

TEST_F(ComActivation, ServerModuleStaysWhileItHasObjects) {
  RegisterFixture();
  IFixtureCalc* calc = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_FixtureCalc, nullptr, CLSCTX_INPROC_SERVER, IID_IFixtureCalc,
                             reinterpret_cast<void**>(&calc)),
            S_OK);
  CoFreeUnusedLibraries();
  EXPECT_NE(GetModuleHandleA("ComFixture.dll"), nullptr);
  LONG sum = 0;
  EXPECT_EQ(calc->Add(1, 1, &sum), S_OK);  // its code is still there
  calc->Release();
  CoFreeUnusedLibraries();
  EXPECT_EQ(GetModuleHandleA("ComFixture.dll"), nullptr);
}

TEST_F(ComActivation, BrokenRegistrationsGiveTheirErrors) {
  struct Case {
    const char* name;
    void (*registerIt)();
    DWORD context;
    const IID* iid;
    HRESULT expected;
  } cases[] = {
      {"class not registered", [] {}, CLSCTX_INPROC_SERVER, &IID_IUnknown, REGDB_E_CLASSNOTREG},
      {"class without a server",
       [] { SetClassesDefault("CLSID\\" + Text(kOtherClass), "Other class"); }, CLSCTX_INPROC_SERVER,
       &IID_IUnknown, REGDB_E_CLASSNOTREG},
      {"no server of the wanted context",
       [] { RegisterServer(kOtherClass, ServerPath("ComFixture.dll")); }, CLSCTX_LOCAL_SERVER, &IID_IUnknown,
       REGDB_E_CLASSNOTREG},
      {"missing module", [] { RegisterServer(kOtherClass, "Z:\\no\\such\\folder\\Missing.dll"); },
       CLSCTX_INPROC_SERVER, &IID_IUnknown, HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)},
      {"module that is no server", [] { RegisterServer(kOtherClass, ServerPath("ComNoFactory.dll")); },
       CLSCTX_INPROC_SERVER, &IID_IUnknown, CO_E_ERRORINDLL},
      {"server of other classes", [] { RegisterServer(kOtherClass, ServerPath("ComFixture.dll")); },
       CLSCTX_INPROC_SERVER, &IID_IUnknown, CLASS_E_CLASSNOTAVAILABLE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HKEY classes = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Classes\\CLSID", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &classes, nullptr),
              ERROR_SUCCESS);
    RegDeleteTreeA(classes, Text(kOtherClass).c_str());
    RegCloseKey(classes);
    c.registerIt();
    void* object = &object;
    EXPECT_EQ(CoCreateInstance(kOtherClass, nullptr, c.context, *c.iid, &object), c.expected);
    EXPECT_EQ(object, nullptr);
  }
  // The modules that failed are not kept loaded.
  EXPECT_EQ(GetModuleHandleA("ComNoFactory.dll"), nullptr);
}

TEST_F(ComActivation, ObjectWithoutTheInterface) {
  RegisterFixture();
  void* object = &object;
  EXPECT_EQ(CoCreateInstance(CLSID_FixtureCalc, nullptr, CLSCTX_INPROC_SERVER, kNoInterface, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
}

TEST_F(ComActivation, UnknownOrBrokenProgIds) {
  SetClassesDefault("Vorn.NotAGuid\\CLSID", "not a class id");
  SetClassesDefault("Vorn.NoClsid", "a ProgID without its CLSID key");
  const char16_t* cases[] = {u"Vorn.Unknown", u"Vorn.NotAGuid", u"Vorn.NoClsid", u"", u"Vorn.NotAGuid\\CLSID",
                             u"Vorn.\u0100nsi"};
  for (const char16_t* progId : cases) {
    SCOPED_TRACE(win32p::WideToUtf8(progId));
    CLSID clsid = CLSID_FixtureCalc;
    EXPECT_EQ(CLSIDFromProgID(progId, &clsid), CO_E_CLASSSTRING);
    EXPECT_TRUE(clsid == CLSID_NULL);
    EXPECT_EQ(CLSIDFromString(progId, &clsid), CO_E_CLASSSTRING);
  }
  CLSID clsid;
  EXPECT_EQ(CLSIDFromProgID(nullptr, &clsid), E_INVALIDARG);
  EXPECT_EQ(CLSIDFromProgID(u"Vorn.Unknown", nullptr), E_INVALIDARG);
  LPOLESTR progId = nullptr;
  EXPECT_EQ(ProgIDFromCLSID(kOtherClass, &progId), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(progId, nullptr);
  EXPECT_EQ(ProgIDFromCLSID(kOtherClass, nullptr), E_INVALIDARG);
}

}  // namespace
