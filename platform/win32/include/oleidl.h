// OLE embedding: the interfaces between a container and an object placed in it in place, with
// the standard layouts (methods in slot order).
#pragma once

#include "oaidl.h"
#include "unknwn.h"
#include "windef.h"
#include "winuser.h"

// Sets out the calls by which a container and an embedded object share one window. The container
// gives the object a client site and starts it with DoVerb; the object then asks that site for its
// in-place interface, learns its frame and rectangles from it, and negotiates menus and border
// space with the frame. Control returns through the object's in-place interfaces, which the
// container uses to move, deactivate or send keys to it. Both sides call by slot, so methods must
// not be reordered.
DECLARE_HANDLE(HACCEL);
typedef HANDLE HOLEMENU;  // a global-memory handle, as HGLOBAL

struct IMoniker;
struct IDataObject;
struct IAdviseSink;
struct IEnumOLEVERB;
struct IEnumSTATDATA;
struct IOleContainer;
struct IOleInPlaceActiveObject;

// OLEIVERB_*: the verbs DoVerb takes.
#define OLEIVERB_PRIMARY (0L)
// Negative numbers are verbs with a meaning common to all objects; positive ones are left to each
// object to define.
#define OLEIVERB_SHOW (-1L)
#define OLEIVERB_OPEN (-2L)
#define OLEIVERB_HIDE (-3L)
#define OLEIVERB_UIACTIVATE (-4L)
#define OLEIVERB_INPLACEACTIVATE (-5L)
#define OLEIVERB_DISCARDUNDOSTATE (-6L)

// DoVerb's answer for a verb the object does not know.
#define OLEOBJ_S_INVALIDVERB ((HRESULT)0x00040180L)

// OLECLOSE: what Close does with unsaved changes.
typedef enum tagOLECLOSE { OLECLOSE_SAVEIFDIRTY = 0, OLECLOSE_NOSAVE = 1, OLECLOSE_PROMPTSAVE = 2 } OLECLOSE;

// Filled in by the container during GetWindowContext, after the object has set cb to the
// structure's size. The accelerator table remains the container's, so the object must not destroy
// it.
typedef struct tagOIFI {
  UINT cb;
  BOOL fMDIApp;
  HWND hwndFrame;
  HACCEL haccel;
  UINT cAccelEntries;
} OLEINPLACEFRAMEINFO, *LPOLEINPLACEFRAMEINFO;

// Counts of menus per group, container and object taking turns: the container fills elements 0, 2
// and 4, the object 1, 3 and 5. The object uses the counts to find where its own menus go.
typedef struct tagOleMenuGroupWidths {
  LONG width[6];
} OLEMENUGROUPWIDTHS, *LPOLEMENUGROUPWIDTHS;

// A RECT in type only: each field is a thickness on that side, not a coordinate. A 30-pixel
// toolbar along the top is {0, 30, 0, 0}.
typedef RECT BORDERWIDTHS;
typedef LPRECT LPBORDERWIDTHS;
typedef LPCRECT LPCBORDERWIDTHS;

// These identifiers differ only in the first number. A wrong one still compiles, but
// QueryInterface would then hand back a pointer whose slots don't fit the type.
DEFINE_GUID(IID_IOleWindow, 0x00000114, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IOleInPlaceUIWindow, 0x00000115, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IOleInPlaceFrame, 0x00000116, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IOleInPlaceActiveObject, 0x00000117, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IOleClientSite, 0x00000118, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IOleInPlaceSite, 0x00000119, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IOleObject, 0x00000112, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IOleInPlaceObject, 0x00000113, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

// Base of the in-place interfaces below. Its two methods follow the three of IUnknown, so the
// methods a derived interface adds begin at slot 5, counted from 0.
struct IOleWindow : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetWindow(HWND* phwnd) = 0;
  virtual HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL fEnterMode) = 0;
};

struct IOleInPlaceUIWindow : public IOleWindow {
  virtual HRESULT STDMETHODCALLTYPE GetBorder(LPRECT lprectBorder) = 0;
  // Only asks whether the space could be granted; nothing is reserved until SetBorderSpace is
  // called with the same widths.
  virtual HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS pborderwidths) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS pborderwidths) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject* pActiveObject, LPCOLESTR pszObjName) = 0;
};

struct IOleInPlaceFrame : public IOleInPlaceUIWindow {
  // First step of menu merging: the container adds its menus to the shared menu, the object adds
  // its own, and SetMenu installs the result. On deactivation RemoveMenus lets the container take
  // its menus out before the object destroys the shared one.
  virtual HRESULT STDMETHODCALLTYPE InsertMenus(HMENU hmenuShared, LPOLEMENUGROUPWIDTHS lpMenuWidths) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetMenu(HMENU hmenuShared, HOLEMENU holemenu, HWND hwndActiveObject) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU hmenuShared) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR pszStatusText) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnableModeless(BOOL fEnable) = 0;
  virtual HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG lpmsg, WORD wID) = 0;
};

struct IOleInPlaceActiveObject : public IOleWindow {
  // The container's message loop offers keystrokes here before trying its own accelerators. S_OK
  // means the key was used; S_FALSE means carry on with it.
  virtual HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG lpmsg) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL fActivate) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL fActivate) = 0;
  // Called when the frame or document window changes size, so that the object can negotiate its
  // border space again; fFrameWindow tells which of the two pUIWindow is.
  virtual HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow, BOOL fFrameWindow) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnableModeless(BOOL fEnable) = 0;
};

struct IOleInPlaceSite : public IOleWindow {
  // Answers S_FALSE to refuse. That is a success code, so compare with S_OK instead of using
  // SUCCEEDED.
  virtual HRESULT STDMETHODCALLTYPE CanInPlaceActivate(void) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnInPlaceActivate(void) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnUIActivate(void) = 0;
  // Both returned interfaces carry a reference that the object must release. ppDoc receives null
  // when the document window is the frame window itself.
  virtual HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc,
                                                     LPRECT lprcPosRect, LPRECT lprcClipRect,
                                                     LPOLEINPLACEFRAMEINFO lpFrameInfo) = 0;
  virtual HRESULT STDMETHODCALLTYPE Scroll(SIZE scrollExtant) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL fUndoable) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate(void) = 0;
  virtual HRESULT STDMETHODCALLTYPE DiscardUndoState(void) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeactivateAndUndo(void) = 0;
  // The object asks for a new rectangle here and must not resize itself; the container replies
  // through IOleInPlaceObject::SetObjectRects with what it allows.
  virtual HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT lprcPosRect) = 0;
};

struct IOleClientSite : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SaveObject(void) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** ppContainer) = 0;
  virtual HRESULT STDMETHODCALLTYPE ShowObject(void) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL fShow) = 0;
  virtual HRESULT STDMETHODCALLTYPE RequestNewObjectLayout(void) = 0;
};

struct IOleObject : public IUnknown {
  // The object keeps a reference to the site while the site's owner holds the object, a cycle that
  // would keep both alive. The container breaks it by passing null when it is finished.
  virtual HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* pClientSite) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** ppClientSite) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR szContainerApp, LPCOLESTR szContainerObj) = 0;
  virtual HRESULT STDMETHODCALLTYPE Close(DWORD dwSaveOption) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetMoniker(DWORD dwWhichMoniker, IMoniker* pmk) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) = 0;
  virtual HRESULT STDMETHODCALLTYPE InitFromData(IDataObject* pDataObject, BOOL fCreation, DWORD dwReserved) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD dwReserved, IDataObject** ppDataObject) = 0;
  // OLEOBJ_S_INVALIDVERB has its top bit clear, so SUCCEEDED accepts it; a caller that cares about
  // an unknown verb must compare for it.
  virtual HRESULT STDMETHODCALLTYPE DoVerb(LONG iVerb, LPMSG lpmsg, IOleClientSite* pActiveSite, LONG lindex,
                                           HWND hwndParent, LPCRECT lprcPosRect) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB** ppEnumOleVerb) = 0;
  virtual HRESULT STDMETHODCALLTYPE Update(void) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsUpToDate(void) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* pClsid) = 0;
  // The string is allocated by the object with the COM task allocator, and the caller frees it
  // with CoTaskMemFree.
  virtual HRESULT STDMETHODCALLTYPE GetUserType(DWORD dwFormOfType, LPOLESTR* pszUserType) = 0;
  // Sizes are in hundredths of a millimetre, not pixels: 2540 is one inch, so 100 pixels at 96 dpi
  // is about 2646.
  virtual HRESULT STDMETHODCALLTYPE SetExtent(DWORD dwDrawAspect, SIZE* psizel) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetExtent(DWORD dwDrawAspect, SIZE* psizel) = 0;
  // Keep the connection number: Unadvise needs it to end the notifications and drop the sink's
  // reference.
  virtual HRESULT STDMETHODCALLTYPE Advise(IAdviseSink* pAdvSink, DWORD* pdwConnection) = 0;
  virtual HRESULT STDMETHODCALLTYPE Unadvise(DWORD dwConnection) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA** ppenumAdvise) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD dwAspect, DWORD* pdwStatus) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetColorScheme(void* pLogpal) = 0;
};

struct IOleInPlaceObject : public IOleWindow {
  // Ends the whole in-place session, including the user interface that UIDeactivate would remove
  // alone.
  virtual HRESULT STDMETHODCALLTYPE InPlaceDeactivate(void) = 0;
  virtual HRESULT STDMETHODCALLTYPE UIDeactivate(void) = 0;
  // The position rectangle gives the object's full size and the clip rectangle the part that may
  // show. The window must be limited to where they overlap, without scaling the content to the
  // clipped size.
  virtual HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT lprcPosRect, LPCRECT lprcClipRect) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReactivateAndUndo(void) = 0;
};
