// FakeBrowser.dll: the web browser's class id served by objects that follow FakeBrowserState.
#include "FakeBrowser.h"

#include <mshtml.h>
#include <objbase.h>

#include <string>

namespace {

// Serves COM activation from DllGetClassObject through one static Factory to a new Browser, which
// hands out Document objects on request. The objects keep little more than a reference count of
// their own: they read their answers from this one record and write what they were asked into it.
// A test gets the record's address from FakeBrowserControl, sets the answers before the container
// acts and reads the results afterwards. Constructors and destructors keep the counts of live
// objects, on which DllCanUnloadNow depends. Nothing is locked, so the container and the test have
// to take turns, as they do on one thread.
FakeBrowserState gState;

// A null pointer gives an empty string, so a VT_BSTR variant with a null BSTR is recorded as "".
// Copying stops at the first zero, whatever length a BSTR carries.
std::u16string Wide(const OLECHAR* text) {
  std::u16string out;
  for (; text != nullptr && *text != 0; ++text) out += static_cast<char16_t>(*text);
  return out;
}

// A document that may or may not be an HTML document.
class Document final : public IHTMLDocument2 {
 public:
  // Counted here and in the destructor, so a reference the container forgets to release shows up
  // as a documents count that stays above 0.
  Document() { ++gState.documents; }
  ~Document() { --gState.documents; }
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    // IUnknown and IDispatch are answered in either case, so get_Document's result is usable even
    // when documentIsHtml is false; only the step to the HTML interfaces then fails. The flag is
    // read at each query, so changing it also affects a document already handed out.
    if (riid == IID_IUnknown || riid == IID_IDispatch ||
        (gState.documentIsHtml && (riid == IID_IHTMLDocument || riid == IID_IHTMLDocument2))) {
      *ppv = static_cast<IHTMLDocument2*>(this);
      // The caller receives its own reference: a document just returned by get_Document goes from
      // 1 to 2 and needs two Release calls.
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs_); }
  STDMETHODIMP_(ULONG) Release() override {
    // The new count is kept in a local because refs_ is gone once the object has deleted itself.
    const LONG left = --refs_;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }
  // The interface's methods are pure virtual, so each needs a body before a Document can be
  // created. The ones from here to the end of the class report E_NOTIMPL, leave their out
  // parameters untouched and record nothing. Code under test that begins to use one of them needs
  // a real body here first.
  STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP get_Script(IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP get_all(IHTMLElementCollection**) override { return E_NOTIMPL; }
  STDMETHODIMP get_body(IHTMLElement**) override { return E_NOTIMPL; }
  STDMETHODIMP get_activeElement(IHTMLElement**) override { return E_NOTIMPL; }
  STDMETHODIMP get_images(IHTMLElementCollection**) override { return E_NOTIMPL; }
  STDMETHODIMP get_applets(IHTMLElementCollection**) override { return E_NOTIMPL; }
  STDMETHODIMP get_links(IHTMLElementCollection**) override { return E_NOTIMPL; }
  STDMETHODIMP get_forms(IHTMLElementCollection**) override { return E_NOTIMPL; }
  STDMETHODIMP get_anchors(IHTMLElementCollection**) override { return E_NOTIMPL; }
  STDMETHODIMP put_title(BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP get_title(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_scripts(IHTMLElementCollection**) override { return E_NOTIMPL; }
  STDMETHODIMP put_designMode(BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP get_designMode(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_selection(IHTMLSelectionObject**) override { return E_NOTIMPL; }
  STDMETHODIMP get_readyState(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_frames(IHTMLFramesCollection2**) override { return E_NOTIMPL; }
  STDMETHODIMP get_embeds(IHTMLElementCollection**) override { return E_NOTIMPL; }
  STDMETHODIMP get_plugins(IHTMLElementCollection**) override { return E_NOTIMPL; }
  STDMETHODIMP put_alinkColor(VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP get_alinkColor(VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP put_bgColor(VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP get_bgColor(VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP put_fgColor(VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP get_fgColor(VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP put_linkColor(VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP get_linkColor(VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP put_vlinkColor(VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP get_vlinkColor(VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP get_referrer(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_location(IHTMLLocation**) override { return E_NOTIMPL; }
  STDMETHODIMP get_lastModified(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP put_URL(BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP get_URL(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP put_domain(BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP get_domain(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP put_cookie(BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP get_cookie(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP put_expando(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP get_expando(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP put_charset(BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP get_charset(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP put_defaultCharset(BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP get_defaultCharset(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_mimeType(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_fileSize(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_fileCreatedDate(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_fileModifiedDate(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_fileUpdatedDate(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_security(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_protocol(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_nameProp(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP write(SAFEARRAY*) override { return E_NOTIMPL; }
  STDMETHODIMP writeln(SAFEARRAY*) override { return E_NOTIMPL; }
  STDMETHODIMP open(BSTR, VARIANT, VARIANT, VARIANT, IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP close() override { return E_NOTIMPL; }
  STDMETHODIMP clear() override { return E_NOTIMPL; }
  STDMETHODIMP queryCommandSupported(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP queryCommandEnabled(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP queryCommandState(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP queryCommandIndeterm(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP queryCommandText(BSTR, BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP queryCommandValue(BSTR, VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP execCommand(BSTR, VARIANT_BOOL, VARIANT, VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP execCommandShowHelp(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP createElement(BSTR, IHTMLElement**) override { return E_NOTIMPL; }
  STDMETHODIMP put_onhelp(VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP get_onhelp(VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP put_onclick(VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP get_onclick(VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP put_ondblclick(VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP get_ondblclick(VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP put_onkeyup(VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP get_onkeyup(VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP put_onkeydown(VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP get_onkeydown(VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP put_onkeypress(VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP get_onkeypress(VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP put_onmouseup(VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP get_onmouseup(VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP put_onmousedown(VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP get_onmousedown(VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP put_onmousemove(VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP get_onmousemove(VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP put_onmouseout(VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP get_onmouseout(VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP put_onmouseover(VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP get_onmouseover(VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP put_onreadystatechange(VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP get_onreadystatechange(VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP put_onafterupdate(VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP get_onafterupdate(VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP put_onrowexit(VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP get_onrowexit(VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP put_onrowenter(VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP get_onrowenter(VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP put_ondragstart(VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP get_ondragstart(VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP put_onselectstart(VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP get_onselectstart(VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP elementFromPoint(long, long, IHTMLElement**) override { return E_NOTIMPL; }
  STDMETHODIMP get_parentWindow(IHTMLWindow2**) override { return E_NOTIMPL; }
  STDMETHODIMP get_styleSheets(IHTMLStyleSheetsCollection**) override { return E_NOTIMPL; }
  STDMETHODIMP put_onbeforeupdate(VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP get_onbeforeupdate(VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP put_onerrorupdate(VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP get_onerrorupdate(VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP toString(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP createStyleSheet(BSTR, long, IHTMLStyleSheet**) override { return E_NOTIMPL; }

 private:
  // Starts at 1, the reference that get_Document passes to its caller without a further AddRef.
  LONG refs_ = 1;
};

// Stands for the browser control through three separate interface chains on one object. The
// container uses IOleObject to attach and activate it, IOleInPlaceObject to place it, and
// IWebBrowser2 to size it and navigate. Since the record is shared and not kept per Browser, a
// second live Browser would write over the entries of the first, the held site included.
class Browser final : public IWebBrowser2, public IOleObject, public IOleInPlaceObject {
 public:
  Browser() { ++gState.objects; }
  // Covers a container that lets the browser go without SetClientSite(null): the site reference
  // taken there is given back here. After a proper detach the pointer is already null and only the
  // count changes.
  ~Browser() {
    if (gState.site != nullptr) gState.site->Release();
    gState.site = nullptr;
    --gState.objects;
  }

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    // Each of these interfaces is a base in the IWebBrowser2 chain, so one pointer serves them.
    // IUnknown occurs in all three chains, and COM compares objects by that pointer, so it has to
    // come from the same chain on each query.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IWebBrowser || riid == IID_IWebBrowserApp ||
        riid == IID_IWebBrowser2) {
      *ppv = static_cast<IWebBrowser2*>(this);
    } else if (riid == IID_IOleObject && gState.answersOleObject) {
      *ppv = static_cast<IOleObject*>(this);
    } else if ((riid == IID_IOleInPlaceObject || riid == IID_IOleWindow) && gState.answersInPlaceObject) {
      *ppv = static_cast<IOleInPlaceObject*>(this);
    } else {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    // One AddRef overrides the method of all three bases, so whichever interface was handed out,
    // the same refs_ is counted.
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs_); }
  STDMETHODIMP_(ULONG) Release() override {
    const LONG left = --refs_;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // Late binding is not offered: a container that calls through IDispatch gets E_NOTIMPL and has
  // to use the methods of the interfaces directly.
  STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // The four setters go through Put, which logs the call and stores the value. The fields start at
  // -1, so a test can tell a size that was never set from one set to 0.
  STDMETHODIMP put_Left(LONG v) override { return Put("put_Left", &gState.left, v); }
  STDMETHODIMP put_Top(LONG v) override { return Put("put_Top", &gState.top, v); }
  STDMETHODIMP put_Width(LONG v) override { return Put("put_Width", &gState.width, v); }
  STDMETHODIMP put_Height(LONG v) override { return Put("put_Height", &gState.height, v); }
  // Each call creates a new Document with one reference, which belongs to the caller. Without
  // hasDocument the call still succeeds but yields null, so the caller has to test the pointer as
  // well as the HRESULT.
  STDMETHODIMP get_Document(IDispatch** ppDisp) override {
    if (ppDisp == nullptr) return E_POINTER;
    *ppDisp = gState.hasDocument ? static_cast<IDispatch*>(new Document) : nullptr;
    return S_OK;
  }
  // Nothing is loaded; the address is only written down, and success is reported for whatever
  // arrives.
  STDMETHODIMP Navigate2(VARIANT* url, VARIANT* flags, VARIANT* target, VARIANT* post, VARIANT* headers) override {
    gState.calls.push_back("Navigate2");
    // Each call adds one entry, so back() is the address of the latest call. Only a plain VT_BSTR
    // counts as a string: a variant of type VT_BYREF | VT_BSTR is recorded as "(not a string)".
    gState.navigated.push_back(url != nullptr && url->vt == VT_BSTR ? Wide(url->bstrVal) : u"(not a string)");
    // Holds for the latest call only. It tests the pointers themselves, so an empty VARIANT passed
    // by address makes it false.
    gState.navigateExtrasNull = flags == nullptr && target == nullptr && post == nullptr && headers == nullptr;
    return S_OK;
  }
  STDMETHODIMP SetClientSite(IOleClientSite* site) override {
    // Logged before the refusal below, so a failed attempt appears in the calls too, and detaching
    // can be told from attaching.
    gState.calls.push_back(site != nullptr ? "SetClientSite" : "SetClientSite(null)");
    // Only a real site can be refused; a null site goes on to the release below. The return comes
    // before AddRef, so a refused site is not held and the one held earlier stays.
    if (site != nullptr && FAILED(gState.setClientSite)) return gState.setClientSite;
    // The new site is referenced before the old one is released, so passing the same site again
    // cannot drop its last reference: its count goes from 2 to 3 and back to 2. A null site leaves
    // only the release, which detaches.
    if (site != nullptr) site->AddRef();
    if (gState.site != nullptr) gState.site->Release();
    gState.site = site;
    return S_OK;
  }
  // Records the activation request and then answers with the configured result, so the details are
  // there even when doVerb is set to a failure. No window is created, and the container's site is
  // not called back.
  STDMETHODIMP DoVerb(LONG verb, LPMSG message, IOleClientSite* activeSite, LONG, HWND parent, LPCRECT rect) override {
    gState.calls.push_back("DoVerb " + std::to_string(verb));
    gState.doVerbMessage = message != nullptr;
    // Stored without AddRef, so it serves for comparing with the expected site and not for calling
    // into it later.
    gState.doVerbSite = activeSite;
    gState.doVerbParent = parent;
    // Taken during the call, because the container may set another cursor once DoVerb returns.
    gState.cursorAtDoVerb = GetCursor();
    char name[64] = "";
    // The class is looked up now, as the parent window may be gone when the test reads the record.
    // The buffer starts empty, so if the call fails parentClass is "". A name longer than 63
    // characters is cut to fit.
    GetClassNameA(parent, name, sizeof name);
    gState.parentClass = name;
    // GetClassInfoExA needs the structure's size filled in beforehand.
    gState.parentClassInfo.cbSize = sizeof gState.parentClassInfo;
    // Window classes are registered per module, so the search uses the instance stored in the
    // window itself and not that of this DLL.
    gState.parentClassFound =
        GetClassInfoExA(reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(parent, GWLP_HINSTANCE)), name,
                        &gState.parentClassInfo) != FALSE;
    // A null rectangle leaves the earlier value in place, which is all zeros after a reset.
    if (rect != nullptr) gState.doVerbRect = *rect;
    return gState.doVerb;
  }
  // Only the call and its save option are noted. The client site stays held until
  // SetClientSite(null) or the destructor, so a test can check that the container detaches as a
  // step of its own.
  STDMETHODIMP Close(DWORD saveOption) override {
    gState.calls.push_back("Close " + std::to_string(saveOption));
    return S_OK;
  }
  // The two rectangles are kept apart, so a test can see whether position and clip were given the
  // same area. A null one leaves its field unchanged.
  STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT clip) override {
    gState.calls.push_back("SetObjectRects");
    if (position != nullptr) gState.objectRect = *position;
    if (clip != nullptr) gState.clipRect = *clip;
    return S_OK;
  }

  // From here to the private part the remaining methods of the three interfaces answer E_NOTIMPL,
  // neither logging the call nor touching the out parameters. A container that depends on one of
  // them therefore sees a failure, with no trace of it in calls.
  STDMETHODIMP GoBack() override { return E_NOTIMPL; }
  STDMETHODIMP GoForward() override { return E_NOTIMPL; }
  STDMETHODIMP GoHome() override { return E_NOTIMPL; }
  STDMETHODIMP GoSearch() override { return E_NOTIMPL; }
  STDMETHODIMP Navigate(BSTR, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP Refresh() override { return E_NOTIMPL; }
  STDMETHODIMP Refresh2(VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP Stop() override { return E_NOTIMPL; }
  STDMETHODIMP get_Application(IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP get_Parent(IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP get_Container(IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP get_TopLevelContainer(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP get_Type(BSTR*) override { return E_NOTIMPL; }
  // The getters do not mirror the setters: after put_Left the value is found in the record, not
  // through get_Left.
  STDMETHODIMP get_Left(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP get_Top(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP get_Width(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP get_Height(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP get_LocationName(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_LocationURL(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_Busy(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP Quit() override { return E_NOTIMPL; }
  STDMETHODIMP ClientToWindow(int*, int*) override { return E_NOTIMPL; }
  STDMETHODIMP PutProperty(BSTR, VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP GetProperty(BSTR, VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP get_Name(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_HWND(SHANDLE_PTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_FullName(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_Path(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_Visible(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP put_Visible(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP get_StatusBar(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP put_StatusBar(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP get_StatusText(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP put_StatusText(BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP get_ToolBar(int*) override { return E_NOTIMPL; }
  STDMETHODIMP put_ToolBar(int) override { return E_NOTIMPL; }
  STDMETHODIMP get_MenuBar(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP put_MenuBar(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP get_FullScreen(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP put_FullScreen(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP QueryStatusWB(OLECMDID, OLECMDF*) override { return E_NOTIMPL; }
  STDMETHODIMP ExecWB(OLECMDID, OLECMDEXECOPT, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP ShowBrowserBar(VARIANT*, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP get_ReadyState(READYSTATE*) override { return E_NOTIMPL; }
  STDMETHODIMP get_Offline(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP put_Offline(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP get_Silent(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP put_Silent(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP get_RegisterAsBrowser(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP put_RegisterAsBrowser(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP get_RegisterAsDropTarget(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP put_RegisterAsDropTarget(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP get_TheaterMode(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP put_TheaterMode(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP get_AddressBar(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP put_AddressBar(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP get_Resizable(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP put_Resizable(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP GetClientSite(IOleClientSite**) override { return E_NOTIMPL; }
  STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return E_NOTIMPL; }
  STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
  STDMETHODIMP Update() override { return E_NOTIMPL; }
  STDMETHODIMP IsUpToDate() override { return E_NOTIMPL; }
  STDMETHODIMP GetUserClassID(CLSID*) override { return E_NOTIMPL; }
  STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
  STDMETHODIMP SetExtent(DWORD, SIZE*) override { return E_NOTIMPL; }
  STDMETHODIMP GetExtent(DWORD, SIZE*) override { return E_NOTIMPL; }
  STDMETHODIMP Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP Unadvise(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
  STDMETHODIMP GetMiscStatus(DWORD, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP SetColorScheme(void*) override { return E_NOTIMPL; }
  // IOleWindow can be queried, but there is no window behind it, so a container that asks for the
  // handle has to cope with the failure.
  STDMETHODIMP GetWindow(HWND*) override { return E_NOTIMPL; }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP InPlaceDeactivate() override { return E_NOTIMPL; }
  STDMETHODIMP UIDeactivate() override { return E_NOTIMPL; }
  STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }

 private:
  // The name and value form one log entry, so put_Height(480) appends "put_Height 480" and sets
  // height to 480. The log keeps the order and repeats, while the field keeps only the last value.
  HRESULT Put(const char* name, LONG* field, LONG value) {
    gState.calls.push_back(std::string(name) + " " + std::to_string(value));
    *field = value;
    return S_OK;
  }
  // The first reference belongs to CreateInstance, which gives it up after the query.
  LONG refs_ = 1;
};

// Lives as a static object for as long as the module is loaded, so it is neither created per
// request nor deleted, and its reference counting is only a matter of form.
class Factory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *ppv = static_cast<IClassFactory*>(this);
      // No AddRef is needed before returning, because the count is not tracked.
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The fixed answers 2 and 1 look like a count that never reaches 0, so extra or missing Release
  // calls have no effect on the factory.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  // The out pointer is cleared before the first check that can fail, so a caller never finds an
  // old value beside an error.
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    // The Browser has no support for an outer object's IUnknown, so aggregation is refused before
    // anything is created.
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* browser = new Browser;
    // The count starts at 1 and a successful query makes it 2; the Release below brings it back to
    // 1, the caller's reference. For an interface not answered it goes from 1 to 0, so the Browser
    // is deleted and the objects count returns to its earlier value.
    const HRESULT hr = browser->QueryInterface(riid, ppv);
    static_cast<IWebBrowser2*>(browser)->Release();
    return hr;
  }
  // Accepts the lock without counting it; DllCanUnloadNow looks at live objects only.
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

Factory gFactory;

}  // namespace

// COM finds this export by name after loading the server registered for the class id. The class id
// is checked before the interface, so a wrong class gives CLASS_E_CLASSNOTAVAILABLE whatever
// interface was asked for.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (rclsid != CLSID_WebBrowser) return CLASS_E_CLASSNOTAVAILABLE;
  return gFactory.QueryInterface(riid, ppv);
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow(void) {
  // Code of this module must stay loaded while a Browser or Document can still be called: with 0
  // browsers and 1 document left the answer is S_FALSE. References to the factory do not count.
  return gState.objects == 0 && gState.documents == 0 ? S_OK : S_FALSE;
}

// The pointer leads into this module's own data: the caller must not free it, and it is valid only
// while the module stays loaded. The calling convention has to match FakeBrowserControlFunction,
// through which the test calls it.
extern "C" __declspec(dllexport) FakeBrowserState* STDAPICALLTYPE FakeBrowserControl() { return &gState; }
