#include "WebBrowserObject.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "HtmlDocument.h"
#include "win32personality.h"

namespace browser {

namespace {

std::atomic<LONG> g_objects{0};

// Objects in place in a container window: the action lines find theirs by the dialog.
std::vector<WebBrowserObject*>& Active() {
  static std::vector<WebBrowserObject*> objects;
  return objects;
}

BSTR Bstr(const std::string& utf8) {
  std::u16string wide = win32p::Utf8ToWide(utf8);
  return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(wide.c_str()), static_cast<UINT>(wide.size()));
}

std::string Utf8(const OLECHAR* wide) {
  return wide ? win32p::WideToUtf8(reinterpret_cast<const char16_t*>(wide)) : std::string();
}

HRESULT Out(BSTR* out, const std::string& text) {
  if (!out) return E_POINTER;
  *out = Bstr(text);
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT Out(VARIANT_BOOL* out, bool value) {
  if (!out) return E_POINTER;
  *out = value ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

void Print(const std::string& line) {
  const win32p::ConsoleHost& host = win32p::GetConsoleHost();
  if (host.write) host.write((line + "\n").c_str(), host.context);
}

}  // namespace

LONG LiveObjects() { return g_objects.load(); }
void ObjectCreated() { ++g_objects; }
void ObjectDestroyed() { --g_objects; }

WebBrowserObject::WebBrowserObject() { ObjectCreated(); }

WebBrowserObject::~WebBrowserObject() {
  Deactivate();
  if (clientSite_) clientSite_->Release();
  ObjectDestroyed();
}

WebBrowserObject* WebBrowserObject::InDialog(HWND dialog) {
  for (WebBrowserObject* o : Active()) {
    if (o->window_ == dialog || IsChild(dialog, o->window_)) return o;
  }
  return nullptr;
}

STDMETHODIMP WebBrowserObject::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IWebBrowser || riid == IID_IWebBrowserApp ||
      riid == IID_IWebBrowser2) {
    *ppv = static_cast<IWebBrowser2*>(this);
  } else if (riid == IID_IOleObject) {
    *ppv = static_cast<IOleObject*>(this);
  } else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceObject) {
    *ppv = static_cast<IOleInPlaceObject*>(this);
  } else {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) WebBrowserObject::AddRef() { return static_cast<ULONG>(++refs_); }

STDMETHODIMP_(ULONG) WebBrowserObject::Release() {
  LONG left = --refs_;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

STDMETHODIMP WebBrowserObject::GetTypeInfoCount(UINT* pctinfo) {
  if (!pctinfo) return E_POINTER;
  *pctinfo = 0;
  return S_OK;
}
STDMETHODIMP WebBrowserObject::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
STDMETHODIMP WebBrowserObject::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
STDMETHODIMP WebBrowserObject::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return E_NOTIMPL;
}

// --- navigation ---------------------------------------------------------------------------------

STDMETHODIMP WebBrowserObject::GoBack() { return E_NOTIMPL; }
STDMETHODIMP WebBrowserObject::GoForward() { return E_NOTIMPL; }
STDMETHODIMP WebBrowserObject::GoHome() { return E_NOTIMPL; }
STDMETHODIMP WebBrowserObject::GoSearch() { return E_NOTIMPL; }

STDMETHODIMP WebBrowserObject::Navigate(BSTR URL, VARIANT*, VARIANT*, VARIANT*, VARIANT*) {
  if (!URL) return E_INVALIDARG;
  if (!engine_) return E_FAIL;  // not in place: nowhere to show the page
  engine_->Load(Utf8(URL));
  return S_OK;
}

STDMETHODIMP WebBrowserObject::Navigate2(VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                                         VARIANT* Headers) {
  if (!URL) return E_INVALIDARG;
  const VARIANT* v = URL;
  if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) v = v->pvarVal;
  if (v->vt != VT_BSTR) return E_INVALIDARG;
  return Navigate(v->bstrVal, Flags, TargetFrameName, PostData, Headers);
}

STDMETHODIMP WebBrowserObject::Refresh() { return E_NOTIMPL; }
STDMETHODIMP WebBrowserObject::Refresh2(VARIANT*) { return E_NOTIMPL; }

STDMETHODIMP WebBrowserObject::Stop() {
  if (engine_) engine_->Stop();
  return S_OK;
}

STDMETHODIMP WebBrowserObject::get_Application(IDispatch** ppDisp) {
  if (!ppDisp) return E_POINTER;
  *ppDisp = static_cast<IWebBrowser2*>(this);
  AddRef();
  return S_OK;
}
STDMETHODIMP WebBrowserObject::get_Parent(IDispatch** ppDisp) { return get_Application(ppDisp); }
STDMETHODIMP WebBrowserObject::get_Container(IDispatch** ppDisp) {
  if (!ppDisp) return E_POINTER;
  *ppDisp = nullptr;
  return S_OK;
}

STDMETHODIMP WebBrowserObject::get_Document(IDispatch** ppDisp) {
  if (!ppDisp) return E_POINTER;
  *ppDisp = nullptr;
  if (!engine_ || engine_->State() == LoadState::Uninitialized) return S_OK;  // no page yet
  *ppDisp = new HtmlDocument(this);
  return S_OK;
}

STDMETHODIMP WebBrowserObject::get_TopLevelContainer(VARIANT_BOOL* pBool) { return Out(pBool, false); }
STDMETHODIMP WebBrowserObject::get_Type(BSTR* Type) { return Out(Type, "HTML Document"); }

HRESULT WebBrowserObject::Put(LONG* field, LONG value) {
  *field = value;
  if (engine_) engine_->SetBounds(left_, top_, width_, height_);
  return S_OK;
}

STDMETHODIMP WebBrowserObject::get_Left(LONG* pl) { return pl ? (*pl = left_, S_OK) : E_POINTER; }
STDMETHODIMP WebBrowserObject::put_Left(LONG Left) { return Put(&left_, Left); }
STDMETHODIMP WebBrowserObject::get_Top(LONG* pl) { return pl ? (*pl = top_, S_OK) : E_POINTER; }
STDMETHODIMP WebBrowserObject::put_Top(LONG Top) { return Put(&top_, Top); }
STDMETHODIMP WebBrowserObject::get_Width(LONG* pl) { return pl ? (*pl = width_, S_OK) : E_POINTER; }
STDMETHODIMP WebBrowserObject::put_Width(LONG Width) { return Put(&width_, Width); }
STDMETHODIMP WebBrowserObject::get_Height(LONG* pl) { return pl ? (*pl = height_, S_OK) : E_POINTER; }
STDMETHODIMP WebBrowserObject::put_Height(LONG Height) { return Put(&height_, Height); }

STDMETHODIMP WebBrowserObject::get_LocationName(BSTR* LocationName) {
  return Out(LocationName, engine_ ? engine_->Title() : std::string());
}
STDMETHODIMP WebBrowserObject::get_LocationURL(BSTR* LocationURL) {
  return Out(LocationURL, engine_ ? engine_->Address() : std::string());
}
STDMETHODIMP WebBrowserObject::get_Busy(VARIANT_BOOL* pBool) { return Out(pBool, engine_ && engine_->Busy()); }

STDMETHODIMP WebBrowserObject::get_ReadyState(READYSTATE* plReadyState) {
  if (!plReadyState) return E_POINTER;
  LoadState state = engine_ ? engine_->State() : LoadState::Uninitialized;
  switch (state) {
    case LoadState::Uninitialized: *plReadyState = READYSTATE_UNINITIALIZED; break;
    case LoadState::Loading: *plReadyState = READYSTATE_LOADING; break;
    case LoadState::Interactive: *plReadyState = READYSTATE_INTERACTIVE; break;
    case LoadState::Complete: *plReadyState = READYSTATE_COMPLETE; break;
  }
  return S_OK;
}

// An embedded browser is not a window of its own: Quit only ends the page.
STDMETHODIMP WebBrowserObject::Quit() {
  if (engine_) engine_->Stop();
  return S_OK;
}

STDMETHODIMP WebBrowserObject::ClientToWindow(int*, int*) { return E_NOTIMPL; }
STDMETHODIMP WebBrowserObject::PutProperty(BSTR, VARIANT) { return E_NOTIMPL; }
STDMETHODIMP WebBrowserObject::GetProperty(BSTR, VARIANT*) { return E_NOTIMPL; }
STDMETHODIMP WebBrowserObject::get_Name(BSTR* Name) { return Out(Name, "Web Browser"); }
STDMETHODIMP WebBrowserObject::get_HWND(SHANDLE_PTR*) { return E_FAIL; }  // embedded: no frame window
STDMETHODIMP WebBrowserObject::get_FullName(BSTR*) { return E_NOTIMPL; }
STDMETHODIMP WebBrowserObject::get_Path(BSTR*) { return E_NOTIMPL; }
STDMETHODIMP WebBrowserObject::get_Visible(VARIANT_BOOL* pBool) { return Out(pBool, engine_ != nullptr); }
STDMETHODIMP WebBrowserObject::put_Visible(VARIANT_BOOL) { return S_OK; }
STDMETHODIMP WebBrowserObject::get_StatusBar(VARIANT_BOOL* pBool) { return Out(pBool, false); }
STDMETHODIMP WebBrowserObject::put_StatusBar(VARIANT_BOOL) { return S_OK; }
STDMETHODIMP WebBrowserObject::get_StatusText(BSTR* StatusText) { return Out(StatusText, std::string()); }
STDMETHODIMP WebBrowserObject::put_StatusText(BSTR) { return S_OK; }
STDMETHODIMP WebBrowserObject::get_ToolBar(int* Value) { return Value ? (*Value = 0, S_OK) : E_POINTER; }
STDMETHODIMP WebBrowserObject::put_ToolBar(int) { return S_OK; }
STDMETHODIMP WebBrowserObject::get_MenuBar(VARIANT_BOOL* Value) { return Out(Value, false); }
STDMETHODIMP WebBrowserObject::put_MenuBar(VARIANT_BOOL) { return S_OK; }
STDMETHODIMP WebBrowserObject::get_FullScreen(VARIANT_BOOL* p) { return Out(p, false); }
STDMETHODIMP WebBrowserObject::put_FullScreen(VARIANT_BOOL) { return S_OK; }
STDMETHODIMP WebBrowserObject::QueryStatusWB(OLECMDID, OLECMDF*) { return E_NOTIMPL; }
STDMETHODIMP WebBrowserObject::ExecWB(OLECMDID, OLECMDEXECOPT, VARIANT*, VARIANT*) { return E_NOTIMPL; }
STDMETHODIMP WebBrowserObject::ShowBrowserBar(VARIANT*, VARIANT*, VARIANT*) { return E_NOTIMPL; }
STDMETHODIMP WebBrowserObject::get_Offline(VARIANT_BOOL* p) { return Out(p, false); }
STDMETHODIMP WebBrowserObject::put_Offline(VARIANT_BOOL) { return E_NOTIMPL; }
STDMETHODIMP WebBrowserObject::get_Silent(VARIANT_BOOL* p) { return Out(p, true); }
STDMETHODIMP WebBrowserObject::put_Silent(VARIANT_BOOL) { return S_OK; }
STDMETHODIMP WebBrowserObject::get_RegisterAsBrowser(VARIANT_BOOL* p) { return Out(p, false); }
STDMETHODIMP WebBrowserObject::put_RegisterAsBrowser(VARIANT_BOOL) { return S_OK; }
STDMETHODIMP WebBrowserObject::get_RegisterAsDropTarget(VARIANT_BOOL* p) { return Out(p, false); }
STDMETHODIMP WebBrowserObject::put_RegisterAsDropTarget(VARIANT_BOOL) { return S_OK; }
STDMETHODIMP WebBrowserObject::get_TheaterMode(VARIANT_BOOL* p) { return Out(p, false); }
STDMETHODIMP WebBrowserObject::put_TheaterMode(VARIANT_BOOL) { return S_OK; }
STDMETHODIMP WebBrowserObject::get_AddressBar(VARIANT_BOOL* p) { return Out(p, false); }
STDMETHODIMP WebBrowserObject::put_AddressBar(VARIANT_BOOL) { return S_OK; }
STDMETHODIMP WebBrowserObject::get_Resizable(VARIANT_BOOL* p) { return Out(p, false); }
STDMETHODIMP WebBrowserObject::put_Resizable(VARIANT_BOOL) { return S_OK; }

// --- the container's side ------------------------------------------------------------------------

// The container decides: an address it translates is replaced by what it gives.
bool WebBrowserObject::Translate(const std::string& address, std::string& replacement) {
  if (!uiHandler_) return false;
  std::u16string wide = win32p::Utf8ToWide(address);
  LPWSTR out = nullptr;
  HRESULT hr = uiHandler_->TranslateUrl(0, reinterpret_cast<LPWSTR>(&wide[0]), &out);
  if (hr != S_OK || !out) return false;
  replacement = Utf8(out);
  CoTaskMemFree(out);
  return replacement != address;
}

bool WebBrowserObject::ContextMenu(int x, int y) {
  if (!uiHandler_) return false;
  POINT pt{x, y};
  return uiHandler_->ShowContextMenu(CONTEXT_MENU_DEFAULT, &pt, nullptr, nullptr) == S_OK;
}

STDMETHODIMP WebBrowserObject::SetClientSite(IOleClientSite* pClientSite) {
  if (pClientSite) pClientSite->AddRef();
  if (clientSite_) clientSite_->Release();
  clientSite_ = pClientSite;
  return S_OK;
}

STDMETHODIMP WebBrowserObject::GetClientSite(IOleClientSite** ppClientSite) {
  if (!ppClientSite) return E_POINTER;
  *ppClientSite = clientSite_;
  if (clientSite_) clientSite_->AddRef();
  return S_OK;
}

STDMETHODIMP WebBrowserObject::SetHostNames(LPCOLESTR, LPCOLESTR) { return S_OK; }

STDMETHODIMP WebBrowserObject::Close(DWORD) {
  Deactivate();
  SetClientSite(nullptr);
  return S_OK;
}

STDMETHODIMP WebBrowserObject::DoVerb(LONG iVerb, LPMSG, IOleClientSite* pActiveSite, LONG, HWND hwndParent,
                                      LPCRECT lprcPosRect) {
  if (iVerb != OLEIVERB_INPLACEACTIVATE && iVerb != OLEIVERB_UIACTIVATE && iVerb != OLEIVERB_SHOW &&
      iVerb != OLEIVERB_PRIMARY)
    return OLEOBJ_S_INVALIDVERB;
  if (engine_) return S_OK;  // already in place
  IOleClientSite* site = pActiveSite ? pActiveSite : clientSite_;
  if (!site) return E_UNEXPECTED;
  IOleInPlaceSite* inPlace = nullptr;
  if (FAILED(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace))) || !inPlace)
    return E_NOINTERFACE;
  if (inPlace->CanInPlaceActivate() != S_OK) {
    inPlace->Release();
    return E_FAIL;
  }
  inPlace->OnInPlaceActivate();
  IOleInPlaceFrame* frame = nullptr;
  IOleInPlaceUIWindow* doc = nullptr;
  RECT pos{0, 0, 0, 0}, clip{0, 0, 0, 0};
  OLEINPLACEFRAMEINFO info{};
  info.cb = sizeof(info);
  if (SUCCEEDED(inPlace->GetWindowContext(&frame, &doc, &pos, &clip, &info))) {
    if (frame) frame->Release();
    if (doc) doc->Release();
  }
  HWND window = hwndParent;
  if (!window) inPlace->GetWindow(&window);
  if (lprcPosRect) pos = *lprcPosRect;

  IDocHostUIHandler* handler = nullptr;
  if (FAILED(site->QueryInterface(IID_IDocHostUIHandler, reinterpret_cast<void**>(&handler)))) handler = nullptr;
  DOCHOSTUIINFO host{};
  host.cbSize = sizeof(host);
  bool border = true;
  if (handler && handler->GetHostInfo(&host) == S_OK) border = (host.dwFlags & DOCHOSTUIFLAG_NO3DBORDER) == 0;

  EngineEvents events;
  events.translate = [this](const std::string& a, std::string& r) { return Translate(a, r); };
  events.contextMenu = [this](int x, int y) { return ContextMenu(x, y); };
  events.navigated = [](const std::string& a) { Print("Browser: " + a); };
  engine_.reset(new BrowserEngine(win32p::NativeContainerOfWindow(window), border, std::move(events)));
  inPlaceSite_ = inPlace;
  uiHandler_ = handler;
  window_ = window;
  left_ = pos.left;
  top_ = pos.top;
  width_ = pos.right - pos.left;
  height_ = pos.bottom - pos.top;
  engine_->SetBounds(left_, top_, width_, height_);
  Active().push_back(this);
  return S_OK;
}

void WebBrowserObject::Deactivate() {
  if (!engine_) return;
  Active().erase(std::remove(Active().begin(), Active().end(), this), Active().end());
  engine_.reset();
  if (inPlaceSite_) {
    inPlaceSite_->OnInPlaceDeactivate();
    inPlaceSite_->Release();
    inPlaceSite_ = nullptr;
  }
  if (uiHandler_) {
    uiHandler_->Release();
    uiHandler_ = nullptr;
  }
  window_ = nullptr;
}

STDMETHODIMP WebBrowserObject::SetMoniker(DWORD, IMoniker*) { return E_NOTIMPL; }
STDMETHODIMP WebBrowserObject::GetMoniker(DWORD, DWORD, IMoniker**) { return E_NOTIMPL; }
STDMETHODIMP WebBrowserObject::InitFromData(IDataObject*, BOOL, DWORD) { return E_NOTIMPL; }
STDMETHODIMP WebBrowserObject::GetClipboardData(DWORD, IDataObject**) { return E_NOTIMPL; }
STDMETHODIMP WebBrowserObject::EnumVerbs(IEnumOLEVERB**) { return E_NOTIMPL; }
STDMETHODIMP WebBrowserObject::Update() { return S_OK; }
STDMETHODIMP WebBrowserObject::IsUpToDate() { return S_OK; }
STDMETHODIMP WebBrowserObject::GetUserClassID(CLSID* pClsid) {
  if (!pClsid) return E_POINTER;
  *pClsid = CLSID_WebBrowser;
  return S_OK;
}
STDMETHODIMP WebBrowserObject::GetUserType(DWORD, LPOLESTR*) { return E_NOTIMPL; }
STDMETHODIMP WebBrowserObject::SetExtent(DWORD, SIZE*) { return E_NOTIMPL; }
STDMETHODIMP WebBrowserObject::GetExtent(DWORD, SIZE*) { return E_NOTIMPL; }
STDMETHODIMP WebBrowserObject::Advise(IAdviseSink*, DWORD*) { return E_NOTIMPL; }
STDMETHODIMP WebBrowserObject::Unadvise(DWORD) { return E_NOTIMPL; }
STDMETHODIMP WebBrowserObject::EnumAdvise(IEnumSTATDATA**) { return E_NOTIMPL; }
STDMETHODIMP WebBrowserObject::GetMiscStatus(DWORD, DWORD* pdwStatus) {
  if (!pdwStatus) return E_POINTER;
  *pdwStatus = 0;
  return S_OK;
}
STDMETHODIMP WebBrowserObject::SetColorScheme(void*) { return E_NOTIMPL; }

STDMETHODIMP WebBrowserObject::GetWindow(HWND* phwnd) {
  if (!phwnd) return E_POINTER;
  *phwnd = window_;
  return window_ ? S_OK : E_FAIL;
}
STDMETHODIMP WebBrowserObject::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }
STDMETHODIMP WebBrowserObject::InPlaceDeactivate() {
  Deactivate();
  return S_OK;
}
STDMETHODIMP WebBrowserObject::UIDeactivate() { return S_OK; }

STDMETHODIMP WebBrowserObject::SetObjectRects(LPCRECT lprcPosRect, LPCRECT) {
  if (!lprcPosRect) return E_INVALIDARG;
  left_ = lprcPosRect->left;
  top_ = lprcPosRect->top;
  width_ = lprcPosRect->right - lprcPosRect->left;
  height_ = lprcPosRect->bottom - lprcPosRect->top;
  if (engine_) engine_->SetBounds(left_, top_, width_, height_);
  return S_OK;
}
STDMETHODIMP WebBrowserObject::ReactivateAndUndo() { return E_NOTIMPL; }

}  // namespace browser
