// ComFixture.dll: one class that adds numbers, with the exports of an in-process server.
#include "comfixture.h"
#include "winnt.h"

namespace {

LONG gObjects = 0;
LONG gLocks = 0;

class Calc final : public IFixtureCalc {
 public:
  Calc() { InterlockedIncrement(&gObjects); }
  ~Calc() { InterlockedDecrement(&gObjects); }

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IFixtureCalc) {
      *ppv = static_cast<IFixtureCalc*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ULONG(InterlockedIncrement(&refs_)); }
  STDMETHODIMP_(ULONG) Release() override {
    LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return ULONG(left);
  }
  STDMETHODIMP Add(LONG a, LONG b, LONG* sum) override {
    if (sum == nullptr) return E_POINTER;
    *sum = a + b;
    return S_OK;
  }
  STDMETHODIMP LiveObjects(LONG* count) override {
    if (count == nullptr) return E_POINTER;
    *count = gObjects;
    return S_OK;
  }

 private:
  LONG refs_ = 1;
};

// The factory lives as long as the module; its references do not keep the module loaded.
class Factory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *ppv = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    Calc* calc = new Calc;
    HRESULT hr = calc->QueryInterface(riid, ppv);
    calc->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    if (lock) InterlockedIncrement(&gLocks);
    else InterlockedDecrement(&gLocks);
    return S_OK;
  }
};

Factory gFactory;

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (rclsid != CLSID_FixtureCalc) return CLASS_E_CLASSNOTAVAILABLE;
  return gFactory.QueryInterface(riid, ppv);
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow(void) {
  return gObjects == 0 && gLocks == 0 ? S_OK : S_FALSE;
}
