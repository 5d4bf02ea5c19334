// The web browser object as a container sees it: IWebBrowser2 for navigation and geometry,
// IOleObject for the client site, in-place activation and closing, IOleInPlaceObject for the
// object rectangles. The page itself is the engine's.
#pragma once

#include <exdisp.h>
#include <mshtmhst.h>
#include <oleidl.h>

#include <memory>
#include <string>

#include "BrowserEngine.h"

namespace browser {

// Puts a web page engine behind three COM interface groups that share one reference count, so a
// pointer to any of them keeps the whole object alive. A container hands over its site with
// SetClientSite, activates with DoVerb, which brings the window and rectangle, and then navigates.
// The site pointers, the window and the engine are the state that activation, navigation and
// closing have in common. Close ends the in-place session but does not stand in for Release: the
// caller still gives back each reference it holds.
class WebBrowserObject final : public IWebBrowser2, public IOleObject, public IOleInPlaceObject {
 public:
  WebBrowserObject();
  ~WebBrowserObject();

  // The live object whose container window is `window` or a child of `dialog`, for the action lines.
  static WebBrowserObject* InDialog(HWND dialog);
  // Ownership stays with engine_: callers must not delete the pointer or keep it beyond the
  // object, and it is null while no engine is held.
  BrowserEngine* Engine() { return engine_.get(); }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // IDispatch: no type information; the object is used through its vtable.
  STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override;
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;

  // IWebBrowser
  STDMETHODIMP GoBack() override;
  STDMETHODIMP GoForward() override;
  STDMETHODIMP GoHome() override;
  STDMETHODIMP GoSearch() override;
  // The loaded address can differ from the one passed, because the container's TranslateUrl is
  // asked first: with the test container app:7 ends at about:blank.
  STDMETHODIMP Navigate(BSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                        VARIANT* Headers) override;
  STDMETHODIMP Refresh() override;
  STDMETHODIMP Refresh2(VARIANT* Level) override;
  STDMETHODIMP Stop() override;
  STDMETHODIMP get_Application(IDispatch** ppDisp) override;
  STDMETHODIMP get_Parent(IDispatch** ppDisp) override;
  STDMETHODIMP get_Container(IDispatch** ppDisp) override;
  STDMETHODIMP get_Document(IDispatch** ppDisp) override;
  STDMETHODIMP get_TopLevelContainer(VARIANT_BOOL* pBool) override;
  STDMETHODIMP get_Type(BSTR* Type) override;
  STDMETHODIMP get_Left(LONG* pl) override;
  STDMETHODIMP put_Left(LONG Left) override;
  STDMETHODIMP get_Top(LONG* pl) override;
  STDMETHODIMP put_Top(LONG Top) override;
  STDMETHODIMP get_Width(LONG* pl) override;
  STDMETHODIMP put_Width(LONG Width) override;
  STDMETHODIMP get_Height(LONG* pl) override;
  STDMETHODIMP put_Height(LONG Height) override;
  // The title can still be empty when the ready state and busy flag already report a finished
  // load, so code that needs it has to wait for it separately.
  STDMETHODIMP get_LocationName(BSTR* LocationName) override;
  STDMETHODIMP get_LocationURL(BSTR* LocationURL) override;
  STDMETHODIMP get_Busy(VARIANT_BOOL* pBool) override;
  // IWebBrowserApp
  STDMETHODIMP Quit() override;
  STDMETHODIMP ClientToWindow(int* pcx, int* pcy) override;
  STDMETHODIMP PutProperty(BSTR Property, VARIANT vtValue) override;
  STDMETHODIMP GetProperty(BSTR Property, VARIANT* pvtValue) override;
  STDMETHODIMP get_Name(BSTR* Name) override;
  STDMETHODIMP get_HWND(SHANDLE_PTR* pHWND) override;
  STDMETHODIMP get_FullName(BSTR* FullName) override;
  STDMETHODIMP get_Path(BSTR* Path) override;
  STDMETHODIMP get_Visible(VARIANT_BOOL* pBool) override;
  STDMETHODIMP put_Visible(VARIANT_BOOL Value) override;
  STDMETHODIMP get_StatusBar(VARIANT_BOOL* pBool) override;
  STDMETHODIMP put_StatusBar(VARIANT_BOOL Value) override;
  STDMETHODIMP get_StatusText(BSTR* StatusText) override;
  STDMETHODIMP put_StatusText(BSTR StatusText) override;
  STDMETHODIMP get_ToolBar(int* Value) override;
  STDMETHODIMP put_ToolBar(int Value) override;
  STDMETHODIMP get_MenuBar(VARIANT_BOOL* Value) override;
  STDMETHODIMP put_MenuBar(VARIANT_BOOL Value) override;
  STDMETHODIMP get_FullScreen(VARIANT_BOOL* pbFullScreen) override;
  STDMETHODIMP put_FullScreen(VARIANT_BOOL bFullScreen) override;
  // IWebBrowser2
  STDMETHODIMP Navigate2(VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                         VARIANT* Headers) override;
  STDMETHODIMP QueryStatusWB(OLECMDID cmdID, OLECMDF* pcmdf) override;
  STDMETHODIMP ExecWB(OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, VARIANT* pvaIn, VARIANT* pvaOut) override;
  STDMETHODIMP ShowBrowserBar(VARIANT* pvaClsid, VARIANT* pvarShow, VARIANT* pvarSize) override;
  STDMETHODIMP get_ReadyState(READYSTATE* plReadyState) override;
  STDMETHODIMP get_Offline(VARIANT_BOOL* pbOffline) override;
  STDMETHODIMP put_Offline(VARIANT_BOOL bOffline) override;
  STDMETHODIMP get_Silent(VARIANT_BOOL* pbSilent) override;
  STDMETHODIMP put_Silent(VARIANT_BOOL bSilent) override;
  STDMETHODIMP get_RegisterAsBrowser(VARIANT_BOOL* pbRegister) override;
  STDMETHODIMP put_RegisterAsBrowser(VARIANT_BOOL bRegister) override;
  STDMETHODIMP get_RegisterAsDropTarget(VARIANT_BOOL* pbRegister) override;
  STDMETHODIMP put_RegisterAsDropTarget(VARIANT_BOOL bRegister) override;
  STDMETHODIMP get_TheaterMode(VARIANT_BOOL* pbRegister) override;
  STDMETHODIMP put_TheaterMode(VARIANT_BOOL bRegister) override;
  STDMETHODIMP get_AddressBar(VARIANT_BOOL* Value) override;
  STDMETHODIMP put_AddressBar(VARIANT_BOOL Value) override;
  STDMETHODIMP get_Resizable(VARIANT_BOOL* Value) override;
  STDMETHODIMP put_Resizable(VARIANT_BOOL Value) override;

  // IOleObject
  STDMETHODIMP SetClientSite(IOleClientSite* pClientSite) override;
  STDMETHODIMP GetClientSite(IOleClientSite** ppClientSite) override;
  STDMETHODIMP SetHostNames(LPCOLESTR szContainerApp, LPCOLESTR szContainerObj) override;
  // An object that is active in place reports OnInPlaceDeactivate to its site as part of closing.
  STDMETHODIMP Close(DWORD dwSaveOption) override;
  STDMETHODIMP SetMoniker(DWORD dwWhichMoniker, IMoniker* pmk) override;
  STDMETHODIMP GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) override;
  STDMETHODIMP InitFromData(IDataObject* pDataObject, BOOL fCreation, DWORD dwReserved) override;
  STDMETHODIMP GetClipboardData(DWORD dwReserved, IDataObject** ppDataObject) override;
  // In-place activation calls the container in a fixed order that the tests compare exactly:
  // CanInPlaceActivate, OnInPlaceActivate, GetWindowContext, GetHostInfo. A rectangle of 0, 0,
  // 640, 480 then reads back as width 640 and height 480.
  STDMETHODIMP DoVerb(LONG iVerb, LPMSG lpmsg, IOleClientSite* pActiveSite, LONG lindex, HWND hwndParent,
                      LPCRECT lprcPosRect) override;
  STDMETHODIMP EnumVerbs(IEnumOLEVERB** ppEnumOleVerb) override;
  STDMETHODIMP Update() override;
  STDMETHODIMP IsUpToDate() override;
  STDMETHODIMP GetUserClassID(CLSID* pClsid) override;
  STDMETHODIMP GetUserType(DWORD dwFormOfType, LPOLESTR* pszUserType) override;
  // Extents are in units of 0.01 mm, while object rectangles are in pixels: 640 pixels at 96 dpi
  // are 640 * 2540 / 96, about 16933 units.
  STDMETHODIMP SetExtent(DWORD dwDrawAspect, SIZE* psizel) override;
  STDMETHODIMP GetExtent(DWORD dwDrawAspect, SIZE* psizel) override;
  STDMETHODIMP Advise(IAdviseSink* pAdvSink, DWORD* pdwConnection) override;
  STDMETHODIMP Unadvise(DWORD dwConnection) override;
  STDMETHODIMP EnumAdvise(IEnumSTATDATA** ppenumAdvise) override;
  STDMETHODIMP GetMiscStatus(DWORD dwAspect, DWORD* pdwStatus) override;
  STDMETHODIMP SetColorScheme(void* pLogpal) override;

  // IOleWindow / IOleInPlaceObject
  STDMETHODIMP GetWindow(HWND* phwnd) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL fEnterMode) override;
  STDMETHODIMP InPlaceDeactivate() override;
  STDMETHODIMP UIDeactivate() override;
  STDMETHODIMP SetObjectRects(LPCRECT lprcPosRect, LPCRECT lprcClipRect) override;
  STDMETHODIMP ReactivateAndUndo() override;

 private:
  bool Translate(const std::string& address, std::string& replacement);
  bool ContextMenu(int x, int y);
  void Deactivate();
  HRESULT Put(LONG* field, LONG value);

  // Starts at 1, so whoever creates the object already holds a reference and has to release it
  // after querying for the interface it wants.
  LONG refs_ = 1;
  // This and the next two are raw interface pointers: a reference taken on one needs an explicit
  // Release when the site changes or the object goes.
  IOleClientSite* clientSite_ = nullptr;
  IOleInPlaceSite* inPlaceSite_ = nullptr;
  IDocHostUIHandler* uiHandler_ = nullptr;
  HWND window_ = nullptr;  // the container's window, while active in place
  // Unless it is reset earlier, the engine is destroyed after the destructor's body has run, so it
  // must not need anything that the body releases.
  std::unique_ptr<BrowserEngine> engine_;
  LONG left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

// Objects alive in this module, for DllCanUnloadNow.
LONG LiveObjects();
// Calls must pair up with ObjectDestroyed, one of each per object: a missing second call would
// keep DllCanUnloadNow at S_FALSE after the last Release.
void ObjectCreated();
void ObjectDestroyed();

}  // namespace browser
