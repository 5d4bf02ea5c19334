#include "HtmlDocument.h"

#include <windows.h>

#include "WebBrowserObject.h"
#include "win32personality.h"

namespace browser {

namespace {

HRESULT Out(BSTR* out, const std::string& utf8) {
  if (!out) return E_POINTER;
  std::u16string wide = win32p::Utf8ToWide(utf8);
  *out = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(wide.c_str()), static_cast<UINT>(wide.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

HtmlDocument::HtmlDocument(WebBrowserObject* browser) : browser_(browser) {
  static_cast<IWebBrowser2*>(browser_)->AddRef();
  ObjectCreated();
}

HtmlDocument::~HtmlDocument() {
  static_cast<IWebBrowser2*>(browser_)->Release();
  ObjectDestroyed();
}

STDMETHODIMP HtmlDocument::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IHTMLDocument || riid == IID_IHTMLDocument2) {
    *ppv = static_cast<IHTMLDocument2*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) HtmlDocument::AddRef() { return static_cast<ULONG>(++refs_); }

STDMETHODIMP_(ULONG) HtmlDocument::Release() {
  LONG left = --refs_;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

STDMETHODIMP HtmlDocument::GetTypeInfoCount(UINT* pctinfo) {
  if (!pctinfo) return E_POINTER;
  *pctinfo = 0;
  return S_OK;
}
STDMETHODIMP HtmlDocument::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
STDMETHODIMP HtmlDocument::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
STDMETHODIMP HtmlDocument::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return E_NOTIMPL;
}
STDMETHODIMP HtmlDocument::get_Script(IDispatch**) { return E_NOTIMPL; }

// The page may have gone with the browser's deactivation: then the document is empty.
STDMETHODIMP HtmlDocument::get_title(BSTR* v) {
  BrowserEngine* engine = browser_->Engine();
  return Out(v, engine ? engine->Title() : std::string());
}

STDMETHODIMP HtmlDocument::get_URL(BSTR* v) {
  BrowserEngine* engine = browser_->Engine();
  return Out(v, engine ? engine->Address() : std::string());
}

STDMETHODIMP HtmlDocument::get_readyState(BSTR* v) {
  BrowserEngine* engine = browser_->Engine();
  const char* state = "uninitialized";
  switch (engine ? engine->State() : LoadState::Uninitialized) {
    case LoadState::Uninitialized: state = "uninitialized"; break;
    case LoadState::Loading: state = "loading"; break;
    case LoadState::Interactive: state = "interactive"; break;
    case LoadState::Complete: state = "complete"; break;
  }
  return Out(v, state);
}

}  // namespace browser
