/*
 * Hosts the web browser control in a window through COM. EmbedBrowser builds one record per
 * window, gives the browser the client site inside it and keeps the record's address in the
 * window's GWLP_USERDATA. Navigation and resizing start from the window and find the browser
 * through that record. In the other direction the browser calls the interfaces in the record, and
 * these compute the record's address from their own. Their reference counts are constant, so the
 * record lives until UnembedBrowser frees it, which has to happen before the window is gone.
 */
#include "configurator/WebBrowserControl.h"

#include <mshtmhst.h>
#include <oleidl.h>

#include <cstddef>
#include <new>

namespace {

// Declared ahead because the interfaces below return pointers to the record, while the record
// contains them by value.
struct BrowserSite;

// The four interfaces hold no state: each finds its record from its own place in it.
struct ClientSite final : IOleClientSite {
  BrowserSite* Record();
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  // A constant count: releasing the interface frees nothing, since it is a part of the record and
  // goes with it.
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP GetContainer(IOleContainer** ppContainer) override {
    // A COM method that fails should still clear its output pointer, so that the caller does not
    // use a stale one.
    if (ppContainer) *ppContainer = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
};

struct InPlaceSite final : IOleInPlaceSite {
  BrowserSite* Record();
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP GetWindow(HWND* phwnd) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  // This consent is needed for the in-place activation that EmbedBrowser requests.
  STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT, LPRECT,
                                LPOLEINPLACEFRAMEINFO lpFrameInfo) override;
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
  STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
  STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
  STDMETHODIMP OnPosRectChange(LPCRECT lprcPosRect) override;
};

struct Frame final : IOleInPlaceFrame {
  BrowserSite* Record();
  STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP GetWindow(HWND* phwnd) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP GetBorder(LPRECT) override { return E_NOTIMPL; }
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return E_NOTIMPL; }
};

struct UiHandler final : IDocHostUIHandler {
  BrowserSite* Record();
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override;
  STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* pInfo) override;
  STDMETHODIMP ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                      IOleInPlaceUIWindow*) override {
    return S_OK;
  }
  STDMETHODIMP HideUI() override { return S_OK; }
  STDMETHODIMP UpdateUI() override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
  // The browser handles its keys itself.
  STDMETHODIMP TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return S_FALSE; }
  STDMETHODIMP GetOptionKeyPath(LPOLESTR*, DWORD) override { return S_FALSE; }
  STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget**) override { return S_FALSE; }
  // Scripts in the page get no host object through window.external.
  STDMETHODIMP GetExternal(IDispatch** ppDispatch) override {
    if (ppDispatch) *ppDispatch = nullptr;
    return S_FALSE;
  }
  STDMETHODIMP TranslateUrl(DWORD, LPWSTR pchURLIn, LPWSTR* ppchURLOut) override;
  STDMETHODIMP FilterDataObject(IDataObject*, IDataObject** ppDORet) override {
    if (ppDORet) *ppDORet = nullptr;
    return S_FALSE;
  }
};

// One per attached control window, in one fixed block of global memory.
struct BrowserSite {
  // Holds one counted reference, taken in EmbedBrowser and released in UnembedBrowser.
  IOleObject* browser;
  ClientSite clientSite;
  InPlaceSite inPlaceSite;
  Frame frame;
  // The control window, not owned; it also receives the messages posted by the UI handler.
  HWND window;
  UiHandler uiHandler;
};

// Where each interface sits in the record, measured once on a record of our own.
struct Offsets {
  std::ptrdiff_t clientSite, inPlaceSite, frame, uiHandler;
};

// The interfaces have virtual functions, for which offsetof is not guaranteed, so the distances
// are taken from real addresses. The static is set up once, on the first call.
const Offsets& RecordOffsets() {
  static const Offsets offsets = [] {
    static BrowserSite probe{};
    const char* base = reinterpret_cast<const char*>(&probe);
    return Offsets{reinterpret_cast<const char*>(&probe.clientSite) - base,
                   reinterpret_cast<const char*>(&probe.inPlaceSite) - base,
                   reinterpret_cast<const char*>(&probe.frame) - base,
                   reinterpret_cast<const char*>(&probe.uiHandler) - base};
  }();
  return offsets;
}

// Valid only for a member that lies inside a BrowserSite. In a 64-bit build the frame starts at
// byte 24, after three pointers, so 24 is subtracted from its address.
BrowserSite* FromMember(void* member, std::ptrdiff_t offset) {
  return reinterpret_cast<BrowserSite*>(static_cast<char*>(member) - offset);
}

BrowserSite* ClientSite::Record() { return FromMember(this, RecordOffsets().clientSite); }
BrowserSite* InPlaceSite::Record() { return FromMember(this, RecordOffsets().inPlaceSite); }
BrowserSite* Frame::Record() { return FromMember(this, RecordOffsets().frame); }
BrowserSite* UiHandler::Record() { return FromMember(this, RecordOffsets().uiHandler); }

// The site's identity: the client site answers IUnknown and IOleClientSite.
HRESULT SiteQueryInterface(BrowserSite* site, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IOleClientSite) {
    *ppv = static_cast<IOleClientSite*>(&site->clientSite);
  } else if (riid == IID_IOleInPlaceSite) {
    *ppv = static_cast<IOleInPlaceSite*>(&site->inPlaceSite);
  } else if (riid == IID_IDocHostUIHandler) {
    *ppv = static_cast<IDocHostUIHandler*>(&site->uiHandler);
  } else {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // No AddRef is made for the pointer handed out, because the count is constant.
  return S_OK;
}

STDMETHODIMP ClientSite::QueryInterface(REFIID riid, void** ppv) { return SiteQueryInterface(Record(), riid, ppv); }
STDMETHODIMP InPlaceSite::QueryInterface(REFIID riid, void** ppv) { return SiteQueryInterface(Record(), riid, ppv); }
STDMETHODIMP UiHandler::QueryInterface(REFIID riid, void** ppv) { return SiteQueryInterface(Record(), riid, ppv); }

// The browser creates its own window as a child of the one returned here.
STDMETHODIMP InPlaceSite::GetWindow(HWND* phwnd) {
  *phwnd = Record()->window;
  return S_OK;
}

STDMETHODIMP InPlaceSite::GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT, LPRECT,
                                           LPOLEINPLACEFRAMEINFO lpFrameInfo) {
  // A null document window tells the browser that it is the same as the frame window. The control
  // window serves as frame, with no accelerator table to offer.
  BrowserSite* site = Record();
  *ppFrame = static_cast<IOleInPlaceFrame*>(&site->frame);
  *ppDoc = nullptr;
  lpFrameInfo->fMDIApp = FALSE;
  lpFrameInfo->hwndFrame = site->window;
  lpFrameInfo->haccel = nullptr;
  lpFrameInfo->cAccelEntries = 0;
  return S_OK;
}

// Passes the requested rectangle back as both position and clipping area, so that the browser
// takes its new place and no part of it is clipped.
STDMETHODIMP InPlaceSite::OnPosRectChange(LPCRECT lprcPosRect) {
  IOleInPlaceObject* inPlace = nullptr;
  IOleObject* browser = Record()->browser;
  if (browser != nullptr &&
      SUCCEEDED(browser->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace))) &&
      inPlace != nullptr) {
    inPlace->SetObjectRects(lprcPosRect, lprcPosRect);
    // QueryInterface returned a counted reference, which has to be given back.
    inPlace->Release();
  }
  return S_OK;
}

STDMETHODIMP Frame::GetWindow(HWND* phwnd) {
  *phwnd = Record()->window;
  return S_OK;
}

// No menu of the browser's own: the control gets the notification instead.
STDMETHODIMP UiHandler::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) {
  POINT cursor{0, 0};
  GetCursorPos(&cursor);
  PostMessageA(Record()->window, WM_CONTEXTMENU, static_cast<WPARAM>(cursor.x), static_cast<LPARAM>(cursor.y));
  return S_OK;
}

STDMETHODIMP UiHandler::GetHostInfo(DOCHOSTUIINFO* pInfo) {
  pInfo->cbSize = sizeof(DOCHOSTUIINFO);
  pInfo->dwFlags = DOCHOSTUIFLAG_NO3DBORDER;
  pInfo->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
  return S_OK;
}

// Ignores the case of ASCII letters, so "APP:" matches too. The test for 0 stops at the end of a
// text shorter than four characters, such as "ap".
bool StartsWithApp(const OLECHAR* url) {
  static const char kApp[] = "app:";
  for (int i = 0; i < 4; ++i) {
    OLECHAR c = url[i];
    if (c == 0) return false;
    if (c >= 'A' && c <= 'Z') c = static_cast<OLECHAR>(c - 'A' + 'a');
    if (c != static_cast<OLECHAR>(kApp[i])) return false;
  }
  return true;
}

// "app:<number>" stays in the page: the browser shows about:blank and the control is told.
STDMETHODIMP UiHandler::TranslateUrl(DWORD, LPWSTR pchURLIn, LPWSTR* ppchURLOut) {
  // For "app:12" the control window gets WM_APP with 12 in wParam. The message is posted, so it is
  // handled after the browser's call has returned.
  if (pchURLIn != nullptr && StartsWithApp(pchURLIn)) {
    static const OLECHAR kBlank[] = {'a', 'b', 'o', 'u', 't', ':', 'b', 'l', 'a', 'n', 'k', 0};
    // Eleven characters and the terminator at two bytes each make 24. The browser frees this text,
    // hence COM's task allocator. If there is no memory, the address is passed on unchanged below.
    auto* out = static_cast<OLECHAR*>(CoTaskMemAlloc(24));
    if (out != nullptr) {
      for (size_t i = 0; i < sizeof kBlank / sizeof kBlank[0]; ++i) out[i] = kBlank[i];
      *ppchURLOut = out;
      PostMessageA(Record()->window, WM_APP, static_cast<WPARAM>(ParseUnsignedDecimal(pchURLIn + 4)), 0);
      return S_OK;
    }
  }
  *ppchURLOut = nullptr;
  // S_FALSE tells the browser that the address was not translated.
  return S_FALSE;
}

// Gives null for a window without a browser. GWLP_USERDATA is reserved for the record, so other
// code must not store anything there.
BrowserSite* SiteOf(HWND window) { return reinterpret_cast<BrowserSite*>(GetWindowLongPtrA(window, GWLP_USERDATA)); }

}  // namespace

// Skips leading blanks and tabs and stops at the first character that is no digit: " 12x" gives
// 12, and text without digits gives 0. Too large a number wraps around at 2^32, so 4294967297
// gives 1.
unsigned int ParseUnsignedDecimal(const OLECHAR* text) {
  unsigned int value = 0;
  if (text == nullptr) return 0;
  while (*text == ' ' || *text == '\t') ++text;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + static_cast<unsigned int>(*text - '0');
  return value;
}

// Returns 0 when the browser is active, -1 without memory, -2 without a browser object, -3 without
// its IOleObject and -4 when activation fails. After a failure no record stays attached. COM must
// be initialised on the calling thread.
int EmbedBrowser(HWND window) {
  void* block = GlobalAlloc(GMEM_FIXED, sizeof(BrowserSite));
  if (block == nullptr) return -1;
  // GlobalAlloc delivers raw bytes; constructing the record in them sets up the virtual tables and
  // makes the browser pointer null. For the same reason the destructor is called by hand before
  // each GlobalFree.
  auto* site = new (block) BrowserSite{};
  site->window = window;

  IWebBrowser2* webBrowser = nullptr;
  if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                              IID_IWebBrowser2, reinterpret_cast<void**>(&webBrowser))) ||
      webBrowser == nullptr) {
    site->~BrowserSite();
    GlobalFree(block);
    return -2;
  }
  // This reference stays in the record, while the local webBrowser pointer is released on each way
  // out.
  if (FAILED(webBrowser->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&site->browser))) ||
      site->browser == nullptr) {
    webBrowser->Release();
    site->~BrowserSite();
    GlobalFree(block);
    return -3;
  }
  // Stored before activation, so that UnembedBrowser can find the record and clean up if one of
  // the next steps fails.
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(site));
  RECT client{0, 0, 0, 0};
  // The client site has to be set first, because during activation the browser asks it for the
  // in-place site and the window.
  if (SUCCEEDED(site->browser->SetClientSite(&site->clientSite)) && GetClientRect(window, &client) &&
      SUCCEEDED(site->browser->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site->clientSite, 0, window, &client))) {
    webBrowser->put_Left(0);
    webBrowser->put_Top(0);
    // A client rectangle starts at 0,0, so right and bottom are the width and the height.
    webBrowser->put_Width(client.right);
    webBrowser->put_Height(client.bottom);
    webBrowser->Release();
    return 0;
  }
  webBrowser->Release();
  // The site may already be connected, so the full detaching is needed here, not just freeing the
  // block.
  UnembedBrowser(window);
  return -4;
}

// May be called repeatedly: the first call clears the window's slot and later ones return at once.
// The dialog relies on this, detaching when it ends and again on WM_DESTROY.
void UnembedBrowser(HWND window) {
  BrowserSite* site = SiteOf(window);
  if (site == nullptr) return;
  // The browser may live on (a caller may hold a reference): once it has let go of the client
  // site, none of its calls can reach the record, which can then be freed.
  site->browser->Close(OLECLOSE_NOSAVE);
  site->browser->SetClientSite(nullptr);
  site->browser->Release();
  // Cleared before the block is freed, so that SiteOf cannot return a pointer to freed memory.
  SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  site->~BrowserSite();
  GlobalFree(site);
}

// Either output may be null when it is not wanted. Each pointer handed out is a counted reference
// that the caller must release. If a document is asked for and there is none, the call fails and
// the browser is not handed out either.
HRESULT GetBrowserInterfaces(HWND window, IWebBrowser2** webBrowserOut, IHTMLDocument2** documentOut) {
  if (webBrowserOut == nullptr && documentOut == nullptr) return S_OK;
  if (!IsWindow(window)) return E_FAIL;
  BrowserSite* site = SiteOf(window);
  if (site == nullptr) return E_FAIL;
  IWebBrowser2* webBrowser = nullptr;
  if (FAILED(site->browser->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&webBrowser))) ||
      webBrowser == nullptr)
    return E_FAIL;
  if (documentOut != nullptr) {
    *documentOut = nullptr;
    IDispatch* dispatch = nullptr;
    // The browser may have no document yet, for instance before a first page is loaded; dispatch
    // then stays null.
    webBrowser->get_Document(&dispatch);
    if (dispatch != nullptr) {
      dispatch->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(documentOut));
      dispatch->Release();
    }
    if (*documentOut == nullptr) {
      webBrowser->Release();
      return E_FAIL;
    }
  }
  if (webBrowserOut != nullptr) *webBrowserOut = webBrowser;
  else webBrowser->Release();
  return S_OK;
}

// The kind of window decides how the text is read: UTF-16 for a Unicode window, otherwise the
// system's ANSI code page. The caller frees the result with SysFreeString; null means no text or a
// failed conversion.
BSTR TextToBstr(HWND window, const void* text) {
  if (text == nullptr) return nullptr;
  if (IsWindowUnicode(window)) return SysAllocString(static_cast<const OLECHAR*>(text));
  const char* ansi = static_cast<const char*>(text);
  // The length -1 makes the count include the terminator: "abc" gives 4, so 8 bytes are allocated.
  int length = MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0);
  if (length <= 0) return nullptr;
  auto* wide = static_cast<WCHAR*>(GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(length) * sizeof(WCHAR)));
  if (wide == nullptr) return nullptr;
  MultiByteToWideChar(CP_ACP, 0, ansi, -1, wide, length);
  BSTR result = SysAllocString(wide);
  GlobalFree(wide);
  return result;
}

// Returns -5 when the window has no browser and -6 when the address is null or cannot be copied.
// The address stays the caller's.
int NavigateBrowser(HWND window, const OLECHAR* address) {
  IWebBrowser2* webBrowser = nullptr;
  if (FAILED(GetBrowserInterfaces(window, &webBrowser, nullptr))) return -5;
  BSTR text = address != nullptr ? SysAllocString(address) : nullptr;
  if (text == nullptr) {
    webBrowser->Release();
    return -6;
  }
  VARIANT url;
  VariantInit(&url);
  url.vt = VT_BSTR;
  url.bstrVal = text;
  // Navigation is asynchronous: its own answer says nothing about the page.
  webBrowser->Navigate2(&url, nullptr, nullptr, nullptr, nullptr);
  // Also frees the copied address, which the variant has owned since it was stored there.
  VariantClear(&url);
  webBrowser->Release();
  return 0;
}

// Does nothing while no browser is attached, so the layout may run before embedding or after it
// failed.
void ResizeBrowser(HWND window, DWORD width, DWORD height) {
  IWebBrowser2* webBrowser = nullptr;
  if (FAILED(GetBrowserInterfaces(window, &webBrowser, nullptr))) return;
  webBrowser->put_Width(static_cast<LONG>(width));
  webBrowser->put_Height(static_cast<LONG>(height));
  webBrowser->Release();
}
