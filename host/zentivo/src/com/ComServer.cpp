// Running objects, the running object table and the class objects.
#include "ComServer.h"

#include <oleauto.h>

#include <cstdio>

#include "ApplicationObject.h"
#include "ComClasses.h"
#include "ComRegistration.h"
#include "DrawingObject.h"

namespace zent {

namespace {

struct Running {
  IUnknown* drawing = nullptr;
  IUnknown* application = nullptr;
  DWORD drawingCookie = 0;
  DWORD applicationCookie = 0;
};
Running g_running;

// Class objects hand out the running objects: the server is the application that is running.
class ClassObject final : public IClassFactory {
 public:
  explicit ClassObject(const GUID& clsid) : m_clsid(clsid) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory)) return E_NOINTERFACE;
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    IUnknown* running = RunningObject(m_clsid);
    if (running == nullptr) return CO_E_SERVER_EXEC_FAILURE;
    const HRESULT result = running->QueryInterface(riid, object);
    running->Release();
    return result;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  GUID m_clsid;
  ULONG m_references = 1;
};

}  // namespace

bool StartComServer(ZentivoHost& host, std::string& error) {
  StopComServer();
  g_running.drawing = CreateDrawingObject();
  g_running.application = CreateApplicationObject(host);
  HRESULT result = RegisterActiveObject(g_running.drawing, CLSID_ZentivoDrawing, ACTIVEOBJECT_STRONG,
                                        &g_running.drawingCookie);
  if (SUCCEEDED(result))
    result = RegisterActiveObject(g_running.application, CLSID_ZentivoApplication, ACTIVEOBJECT_STRONG,
                                  &g_running.applicationCookie);
  if (FAILED(result)) {
    char code[16];
    snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(result));
    error = std::string("the objects cannot be published in the running object table (") + code + ")";
    StopComServer();
    return false;
  }
  return true;
}

void StopComServer() {
  if (g_running.applicationCookie != 0) RevokeActiveObject(g_running.applicationCookie, nullptr);
  if (g_running.drawingCookie != 0) RevokeActiveObject(g_running.drawingCookie, nullptr);
  if (g_running.application != nullptr) g_running.application->Release();
  if (g_running.drawing != nullptr) g_running.drawing->Release();
  g_running = Running();
}

IUnknown* RunningObject(REFCLSID clsid) {
  IUnknown* object = IsEqualCLSID(clsid, CLSID_ZentivoDrawing)       ? g_running.drawing
                     : IsEqualCLSID(clsid, CLSID_ZentivoApplication) ? g_running.application
                                                                     : nullptr;
  if (object != nullptr) object->AddRef();
  return object;
}

}  // namespace zent

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (!IsEqualCLSID(rclsid, zent::CLSID_ZentivoDrawing) && !IsEqualCLSID(rclsid, zent::CLSID_ZentivoApplication))
    return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new zent::ClassObject(rclsid);
  const HRESULT result = factory->QueryInterface(riid, ppv);
  factory->Release();
  return result;
}

// The module stays while the application runs: it is unloaded with the CAD application's modules.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() {
  IUnknown* running = zent::RunningObject(zent::CLSID_ZentivoApplication);
  if (running == nullptr) return S_OK;
  running->Release();
  return S_FALSE;
}
