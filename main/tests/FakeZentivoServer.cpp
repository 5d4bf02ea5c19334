/*
 * Answers COM calls with scripted replies and keeps a log of what the client asked. A client
 * resolves a programmatic id through the per-user registry keys, finds the object in the running
 * object table and calls it; the two COM objects keep no script of their own but read and write
 * the server that owns them. Calls with scripted answers are noted first and then go through
 * Answered, which sets status, error text and out-text in one place. Scripts and switches are read
 * at call time, except the two that Publish consults, which must be set before it.
 */
#include "FakeZentivoServer.h"

#include <gtest/gtest.h>

#include <ole2.h>

using namespace ZENTCOMSRVLib;

namespace {

// {7E3A9C51-2B84-4F6D-9A1E-5C0B8D2F4A61} and {...62}
DEFINE_GUID(kFakeDrawingClass, 0x7E3A9C51, 0x2B84, 0x4F6D, 0x9A, 0x1E, 0x5C, 0x0B, 0x8D, 0x2F, 0x4A, 0x61);
DEFINE_GUID(kFakeZentivoClass, 0x7E3A9C51, 0x2B84, 0x4F6D, 0x9A, 0x1E, 0x5C, 0x0B, 0x8D, 0x2F, 0x4A, 0x62);

// A GUID in braces takes 38 characters plus the terminator, so 40 is enough. All of them are
// ASCII, which is why the plain narrowing cast loses nothing.
std::string GuidText(REFGUID guid) {
  OLECHAR wide[40];
  StringFromGUID2(guid, wide, 40);
  std::string text;
  for (int i = 0; wide[i] != 0; ++i) text += static_cast<char>(wide[i]);
  return text;
}

// Returns nothing because ASSERT_EQ can only be used in a void function; a failure there ends this
// function alone, and the caller carries on.
void SetClassesDefault(const std::string& key, const std::string& value) {
  HKEY handle = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, ("Software\\Classes\\" + key).c_str(), 0, nullptr, 0,
                                           KEY_WRITE, nullptr, &handle, nullptr));
  // REG_SZ data is counted with its terminator, hence the added 1.
  EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                          DWORD(value.size() + 1)));
  RegCloseKey(handle);
}

// Counts references; the objects belong to the server, so a release never deletes them.
class Counted {
 public:
  ULONG Add() { return ULONG(++refs); }
  ULONG Drop() {
    EXPECT_GT(refs, 0) << "released more often than referenced";
    return ULONG(--refs);
  }
  // Starts at 0, not at the usual 1: the server's own hold through unique_ptr is not counted, so a
  // balanced client brings it back to 0.
  LONG refs = 0;
};

// The counted references and the unused IDispatch methods of both fake objects.
template <typename Interface>
class FakeObject : public Interface {
 public:
  STDMETHODIMP_(ULONG) AddRef() override { return count.Add(); }
  STDMETHODIMP_(ULONG) Release() override { return count.Drop(); }
  STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  Counted count;
};

}  // namespace

// The first conversion only measures, the second fills the string. Empty text gives an empty,
// non-null BSTR. The caller must free the result.
BSTR FakeBstr(const std::string& text) {
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
  BSTR bstr = SysAllocStringLen(nullptr, UINT(length));
  MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), bstr, length);
  return bstr;
}

std::string FakeText(BSTR text) {
  if (text == nullptr) return std::string();
  // Leaves two bytes for each wide character, as a double-byte code page may need; the resize
  // below cuts it to what was written.
  std::string out(SysStringLen(text) * 2 + 1, '\0');
  const int n = WideCharToMultiByte(CP_ACP, 0, text, int(SysStringLen(text)), &out[0], int(out.size()), nullptr,
                                    nullptr);
  out.resize(size_t(n));
  if (!out.empty() && out.back() == '\0') out.pop_back();  // the client's texts carry their terminator
  return out;
}

class FakeZentivoServer::DrawingObject final : public FakeObject<IDrawing> {
 public:
  explicit DrawingObject(FakeZentivoServer& owner) : server(owner) {}
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || (riid == IID_IDrawing && server.offerDrawing)) {
      *ppv = static_cast<IDrawing*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }

  FakeZentivoServer& server;
};

class FakeZentivoServer::ApplicationObject final : public FakeObject<IZentivoLatest> {
 public:
  explicit ApplicationObject(FakeZentivoServer& owner) : server(owner) {}
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    // Switching one interface off makes the client's query for it fail with E_NOINTERFACE while
    // the others still succeed, which is how a test plays an older server.
    const bool offered = riid == IID_IUnknown || riid == IID_IDispatch ||
                         (riid == IID_IZentivo200805 && server.offer200805) ||
                         (riid == IID_IZentivo201011 && server.offer201011) ||
                         (riid == IID_IZentivoLatest && server.offerLatest);
    if (!offered) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    *ppv = static_cast<IZentivoLatest*>(this);
    AddRef();
    return S_OK;
  }

  STDMETHODIMP getVersion(LONG* version) override {
    // On a scripted failure the caller's version variable stays untouched.
    if (FAILED(server.versionResult)) return server.versionResult;
    *version = server.version;
    return S_OK;
  }
  STDMETHODIMP getErrorText(BSTR* text) override {
    *text = FakeBstr(server.lastError);
    return S_OK;
  }
  STDMETHODIMP getPartAtt(BSTR part, BSTR path, BSTR* value, LONG* status) override {
    // The key has the form SetAttribute builds: an empty part with "/dwg/epjfilename" gives
    // "|/dwg/epjfilename". It is logged before the lookup, so reads of unscripted paths are
    // recorded too.
    const std::string key = FakeText(part) + "|" + FakeText(path);
    server.attributeReads.push_back(key);
    auto found = server.attributes.find(key);
    if (found != server.attributes.end()) return server.Answered(found->second, value, status);
    // The call itself still succeeds here: hr stays S_OK and the value is an empty string, so only
    // status 5 and the error text tell the client that the attribute is missing.
    Answer missing;
    missing.status = 5;
    missing.error = "no attribute " + FakeText(path);
    return server.Answered(missing, value, status);
  }
  // The E_NOTIMPL methods leave no record and do not touch their out-parameters.
  STDMETHODIMP setPartAtt(BSTR, BSTR, BSTR, LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP getPartAttDouble(BSTR, BSTR, double*, LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP setPartAttDouble(BSTR, BSTR, double, LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP getPartAttPoint(BSTR, BSTR, double*, double*, double*, LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP setPartAttPoint(BSTR, BSTR, double, double, double, LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP createPart(BSTR, BSTR*, LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP selectPart(BSTR request, BSTR* reply, LONG* status) override {
    server.selectRequests.push_back(FakeText(request));
    return server.Answered(server.selectPartAnswer, reply, status);
  }
  STDMETHODIMP reserved17(BSTR, LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP createConnectionStub(BSTR, BSTR*, LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP setBinVariableSize(LONG number, LONG size, LONG* status) override {
    server.binSizes.emplace_back(number, size);
    return server.Answered(server.binSizeAnswer, nullptr, status);
  }
  STDMETHODIMP setBinVariableData(LONG number, LONG offset, BSTR hexData, LONG* status) override {
    server.binData.push_back({number, offset, FakeText(hexData)});
    return server.Answered(server.binDataAnswer, nullptr, status);
  }
  STDMETHODIMP freeBinVariable(LONG number, LONG* status) override {
    server.binFrees.push_back(number);
    return server.Answered(server.binFreeAnswer, nullptr, status);
  }
  STDMETHODIMP manageProductData(BSTR request, LONG* status) override {
    server.productRequests.push_back(FakeText(request));
    return server.Answered(server.productAnswer, nullptr, status);
  }
  STDMETHODIMP erasePart(BSTR, LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP movePart(BSTR, LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP manageCalculationDatabase(BSTR request, BSTR* reply, LONG* status) override {
    server.calculationRequests.push_back(FakeText(request));
    // Runs after the request is logged and before the answer is read, so the callback can still
    // change calculationAnswer for this very call. It gets a reference into calculationRequests
    // and must not add to or clear that vector.
    if (server.onCalculationRequest) server.onCalculationRequest(server.calculationRequests.back());
    return server.Answered(server.calculationAnswer, reply, status);
  }
  STDMETHODIMP selectProduct(BSTR, LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP calculate(BSTR, LONG*) override { return E_NOTIMPL; }

  FakeZentivoServer& server;
};

// Constructor and destructor stand below both object classes because unique_ptr needs the complete
// types to delete them. The objects only store the reference to the server here.
FakeZentivoServer::FakeZentivoServer()
    : drawing(new DrawingObject(*this)), application(new ApplicationObject(*this)) {}

FakeZentivoServer::~FakeZentivoServer() {
  // Must come before the members are destroyed: the weak table entries would otherwise point at
  // deleted objects.
  Unpublish();
  EXPECT_EQ(0, OutstandingReferences()) << "the client still holds references";
}

HRESULT FakeZentivoServer::Answered(const Answer& answer, BSTR* out, LONG* status) {
  // A failed call may still leave a status behind, as a server can.
  *status = answer.status;
  // A status of 0 leaves the former error text in place. With status 7 and a failed hr, the client
  // gets the 7 and the new error text, but its out-text is not written.
  if (answer.status != 0) lastError = answer.error;
  if (FAILED(answer.hr)) return answer.hr;
  if (out != nullptr) *out = FakeBstr(answer.value);
  return S_OK;
}

void FakeZentivoServer::Publish() {
  SetClassesDefault(std::string(ZENTCOMSRV_PROGID_DRAWING) + "\\CLSID", GuidText(kFakeDrawingClass));
  if (registerZentivo) {
    SetClassesDefault(std::string(ZENTCOMSRV_PROGID_ZENTIVO) + "\\CLSID", GuidText(kFakeZentivoClass));
  }
  ASSERT_TRUE(SUCCEEDED(RegisterActiveObject(static_cast<IDrawing*>(drawing.get()), kFakeDrawingClass,
                                             ACTIVEOBJECT_WEAK, &drawingRegistration)));
  // Registered but not running is a case of its own: the class id can be looked up, yet no active
  // object is found.
  if (!runZentivo) return;
  ASSERT_TRUE(SUCCEEDED(RegisterActiveObject(static_cast<IZentivoLatest*>(application.get()), kFakeZentivoClass,
                                             ACTIVEOBJECT_WEAK, &applicationRegistration)));
}

void FakeZentivoServer::Unregister() {
  for (const char* progId : {ZENTCOMSRV_PROGID_DRAWING, ZENTCOMSRV_PROGID_ZENTIVO})
    RegDeleteTreeA(HKEY_CURRENT_USER, (std::string("Software\\Classes\\") + progId).c_str());
}

void FakeZentivoServer::Unpublish() {
  if (drawingRegistration != 0) RevokeActiveObject(drawingRegistration, nullptr);
  if (applicationRegistration != 0) RevokeActiveObject(applicationRegistration, nullptr);
  // Zero means not published, so the destructor can call this again after a test already has.
  drawingRegistration = applicationRegistration = 0;
}

void FakeZentivoServer::SetAttribute(const std::string& part, const std::string& path, const std::string& value) {
  Answer answer;
  answer.value = value;
  attributes[part + "|" + path] = answer;
}

void FakeZentivoServer::SetAttribute(const std::string& part, const std::string& path, const Answer& answer) {
  attributes[part + "|" + path] = answer;
}

void FakeZentivoServer::SetOpenProject() {
  // Set again in case the test had changed it.
  version = 20130501;
  SetAttribute("", "/dwg/epjfilename", "Z:\\projects\\Sample.epj");
}

LONG FakeZentivoServer::OutstandingReferences() const { return drawing->count.refs + application->count.refs; }
