// The drawing object.
#include "DrawingObject.h"

#include <atomic>

namespace zent {

namespace {

using namespace ZENTCOMSRVLib;

// A COM object with identity and lifetime but no automation members: it reports no type
// information and refuses calls by name. Its reference count starts at 1, which belongs to whoever
// called CreateDrawingObject, and the last Release deletes it.
class DrawingObject final : public IDrawing {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IDrawing)) {
      *object = static_cast<IDrawing*>(this);
      // The pointer handed out carries its own reference, which the client must release.
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The new count is kept in a local because the member is gone after the delete.
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info != nullptr) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

 private:
  // Private, so that outside code cannot delete the object past its count.
  ~DrawingObject() = default;
  std::atomic<ULONG> m_references{1};
};

}  // namespace

IDrawing* CreateDrawingObject() { return new DrawingObject(); }

}  // namespace zent
