// The web browser object as a container meets it: created through the registry, activated in
// place in a window, navigating with the container asked before every navigation, closed.
#include <exdisp.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <gtest/gtest.h>
#include <mshtml.h>
#include <mshtmhst.h>
#include <windows.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "VirtualDisplay.h"
#include "win32personality.h"

namespace {

std::string Utf8(const OLECHAR* w) { return w ? win32p::WideToUtf8(reinterpret_cast<const char16_t*>(w)) : ""; }

BSTR Bstr(const std::string& s) {
  std::u16string w = win32p::Utf8ToWide(s);
  return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(w.c_str()), static_cast<UINT>(w.size()));
}

// A container that records what the object asks of it and translates "app:" addresses.
struct Container : IOleClientSite, IOleInPlaceSite, IDocHostUIHandler {
  HWND window = nullptr;
  std::vector<std::string> calls;
  std::vector<std::string> translated;
  DWORD hostFlags = DOCHOSTUIFLAG_NO3DBORDER;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IID_IOleClientSite) *ppv = static_cast<IOleClientSite*>(this);
    else if (riid == IID_IOleInPlaceSite) *ppv = static_cast<IOleInPlaceSite*>(this);
    else if (riid == IID_IDocHostUIHandler) *ppv = static_cast<IDocHostUIHandler*>(this);
    else {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  // IOleClientSite
  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP GetContainer(IOleContainer** c) override {
    *c = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
  // IOleInPlaceSite
  STDMETHODIMP GetWindow(HWND* h) override {
    *h = window;
    return S_OK;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP CanInPlaceActivate() override {
    calls.push_back("CanInPlaceActivate");
    return S_OK;
  }
  STDMETHODIMP OnInPlaceActivate() override {
    calls.push_back("OnInPlaceActivate");
    return S_OK;
  }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** f, IOleInPlaceUIWindow** d, LPRECT, LPRECT,
                                LPOLEINPLACEFRAMEINFO) override {
    calls.push_back("GetWindowContext");
    *f = nullptr;
    *d = nullptr;
    return S_OK;
  }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override {
    calls.push_back("OnInPlaceDeactivate");
    return S_OK;
  }
  STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
  STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
  STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }
  // IDocHostUIHandler
  HRESULT contextMenuAnswer = S_OK;
  std::vector<POINT> contextMenus;
  STDMETHODIMP ShowContextMenu(DWORD, POINT* point, IUnknown*, IDispatch*) override {
    contextMenus.push_back(point ? *point : POINT{-1, -1});
    return contextMenuAnswer;
  }
  STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override {
    calls.push_back("GetHostInfo");
    info->dwFlags = hostFlags;
    info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    return S_OK;
  }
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
  STDMETHODIMP TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return S_FALSE; }
  STDMETHODIMP GetOptionKeyPath(LPOLESTR*, DWORD) override { return S_FALSE; }
  STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget**) override { return S_FALSE; }
  STDMETHODIMP GetExternal(IDispatch** d) override {
    *d = nullptr;
    return S_FALSE;
  }
  STDMETHODIMP TranslateUrl(DWORD, LPWSTR in, LPWSTR* out) override {
    std::string address = Utf8(in);
    translated.push_back(address);
    *out = nullptr;
    if (address.compare(0, 4, "app:") != 0) return S_FALSE;
    static const char16_t blank[] = u"about:blank";
    *out = static_cast<LPWSTR>(CoTaskMemAlloc(sizeof blank));
    memcpy(*out, blank, sizeof blank);
    return S_OK;
  }
  STDMETHODIMP FilterDataObject(IDataObject*, IDataObject** r) override {
    *r = nullptr;
    return S_FALSE;
  }
};

bool PumpUntil(const std::function<bool()>& done, int ms = 20000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class WebBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!vorntest::VirtualDisplay::Ensure()) GTEST_SKIP() << "no display";
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    module = LoadLibraryA(win32p::ToWindowsPath(BROWSER_MODULE).c_str());
    ASSERT_NE(module, nullptr);
    auto reg = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "BrowserTestHost";
    RegisterClassA(&wc);
    site.window = CreateWindowExA(0, "BrowserTestHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(site.window, nullptr);
    folder = testing::TempDir();
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
  }
  void TearDown() override {
    if (web) web->Release();
    if (site.window) DestroyWindow(site.window);
    UnregisterClassA("BrowserTestHost", nullptr);
    if (module) OleUninitialize();
  }

  // Creates the object the Windows way and activates it in the window.
  void Activate() {
    ASSERT_EQ(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                               IID_IWebBrowser2, reinterpret_cast<void**>(&web)),
              S_OK);
    IOleObject* ole = nullptr;
    ASSERT_EQ(web->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole)), S_OK);
    ASSERT_EQ(ole->SetClientSite(&site), S_OK);
    RECT r{0, 0, 640, 480};
    ASSERT_EQ(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, site.window, &r), S_OK);
    ole->Release();
  }

  void Go(const std::string& address) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = Bstr(address);
    EXPECT_EQ(web->Navigate2(&v, nullptr, nullptr, nullptr, nullptr), S_OK);
    VariantClear(&v);
  }

  std::string Location() {
    BSTR b = nullptr;
    web->get_LocationURL(&b);
    std::string s = Utf8(b);
    SysFreeString(b);
    return s;
  }

  bool Complete() {
    READYSTATE state = READYSTATE_UNINITIALIZED;
    VARIANT_BOOL busy = VARIANT_TRUE;
    web->get_ReadyState(&state);
    web->get_Busy(&busy);
    return state == READYSTATE_COMPLETE && busy == VARIANT_FALSE;
  }

  std::string Page(const std::string& name, const std::string& html) {
    std::string path = folder + "/" + name;
    std::ofstream(path) << html;
    return path;
  }

  HMODULE module = nullptr;
  Container site;
  IWebBrowser2* web = nullptr;
  std::string folder;
};

TEST_F(WebBrowserTest, ActivatesInPlaceAskingTheSiteInOrder) {
  Activate();
  std::vector<std::string> expected{"CanInPlaceActivate", "OnInPlaceActivate", "GetWindowContext", "GetHostInfo"};
  EXPECT_EQ(site.calls, expected);
  LONG w = 0, h = 0;
  web->get_Width(&w);
  web->get_Height(&h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  IOleObject* ole = nullptr;
  web->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole));
  EXPECT_EQ(ole->Close(OLECLOSE_NOSAVE), S_OK);
  ole->Release();
  EXPECT_EQ(site.calls.back(), "OnInPlaceDeactivate");
}

// The page's widgets below every top-level window: the frame that draws a 3-D border around the
// page is there only when the host does not ask for none.
void CollectWidgets(GtkWidget* widget, std::vector<GtkWidget*>& all) {
  all.push_back(widget);
  if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(GTK_CONTAINER(widget),
                         [](GtkWidget* child, gpointer data) {
                           CollectWidgets(child, *static_cast<std::vector<GtkWidget*>*>(data));
                         },
                         &all);
  }
}

int FramedPages() {
  int framed = 0;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item; item = item->next) {
    std::vector<GtkWidget*> all;
    CollectWidgets(GTK_WIDGET(item->data), all);
    for (GtkWidget* w : all) {
      if (!GTK_IS_FRAME(w)) continue;
      GtkWidget* child = gtk_bin_get_child(GTK_BIN(w));
      if (child && WEBKIT_IS_WEB_VIEW(child) && gtk_frame_get_shadow_type(GTK_FRAME(w)) != GTK_SHADOW_NONE) ++framed;
    }
  }
  g_list_free(toplevels);
  return framed;
}

TEST_F(WebBrowserTest, TheHostsNoBorderFlagLeavesThePageWithoutAFrame) {
  const struct {
    const char* what;
    DWORD flags;
    int framed;
  } cases[] = {{"no 3-D border", DOCHOSTUIFLAG_NO3DBORDER, 0}, {"the default border", 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    site.hostFlags = c.flags;
    Activate();
    EXPECT_EQ(c.framed, FramedPages());
    IOleObject* ole = nullptr;
    ASSERT_EQ(web->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole)), S_OK);
    ole->Close(OLECLOSE_NOSAVE);
    ole->Release();
    web->Release();
    web = nullptr;
    EXPECT_EQ(0, FramedPages()) << "the page goes with the object";
  }
}

TEST_F(WebBrowserTest, DocumentAnswersTitleAddressAndState) {
  Activate();
  const std::string path = Page("doc.html", "<html><head><title>Sizing</title></head><body>Vessel</body></html>");
  Go(win32p::ToWindowsPath(path));  // a Windows path, as the plug-in passes its own page
  // The title arrives with the parsed head, which may be just after the load has finished.
  ASSERT_TRUE(PumpUntil([&] {
    BSTR name = nullptr;
    web->get_LocationName(&name);
    bool titled = !Utf8(name).empty();
    SysFreeString(name);
    return Complete() && titled;
  }));
  EXPECT_EQ(Location(), "file://" + path);
  IDispatch* disp = nullptr;
  ASSERT_EQ(web->get_Document(&disp), S_OK);
  ASSERT_NE(disp, nullptr);
  IHTMLDocument2* doc = nullptr;
  ASSERT_EQ(disp->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&doc)), S_OK);
  disp->Release();
  BSTR title = nullptr, url = nullptr, state = nullptr;
  doc->get_title(&title);
  doc->get_URL(&url);
  doc->get_readyState(&state);
  EXPECT_EQ(Utf8(title), "Sizing");
  EXPECT_EQ(Utf8(url), "file://" + path);
  EXPECT_EQ(Utf8(state), "complete");
  SysFreeString(title);
  SysFreeString(url);
  SysFreeString(state);
  doc->Release();
}

// Typed, script and link navigations all go through the container's TranslateUrl.
TEST_F(WebBrowserTest, EveryNavigationIsTranslatedFirst) {
  Activate();
  struct Case {
    const char* name;
    std::string html;  // empty: typed navigation to "app:7"
  } cases[] = {
      {"typed", ""},
      {"script", "<script>location.href='app:42';</script>"},
      {"link", "<a id=l href='app:5'>go</a><script>document.getElementById('l').click();</script>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    site.translated.clear();
    if (c.html.empty()) {
      Go("app:7");
    } else {
      Go(Page(std::string(c.name) + ".html", c.html));
    }
    ASSERT_TRUE(PumpUntil([&] { return Location() == "about:blank" && Complete(); }));
    bool sawApp = false;
    for (const std::string& a : site.translated) sawApp |= a.compare(0, 4, "app:") == 0;
    EXPECT_TRUE(sawApp);
    EXPECT_EQ(site.translated.back(), "about:blank");
  }
}

// The page's view, found among the toplevel windows the way a person's pointer finds it.
WebKitWebView* FindView(GtkWidget* widget) {
  if (WEBKIT_IS_WEB_VIEW(widget)) return WEBKIT_WEB_VIEW(widget);
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  WebKitWebView* found = nullptr;
  for (GList* c = children; c && !found; c = c->next) found = FindView(GTK_WIDGET(c->data));
  g_list_free(children);
  return found;
}

WebKitWebView* PageView() {
  GList* toplevels = gtk_window_list_toplevels();
  WebKitWebView* found = nullptr;
  for (GList* t = toplevels; t && !found; t = t->next) found = FindView(GTK_WIDGET(t->data));
  g_list_free(toplevels);
  return found;
}

// A menu is up when one of the toplevel windows shows a menu; `close` takes it down.
bool MenuShown(bool close = false) {
  GList* toplevels = gtk_window_list_toplevels();
  bool shown = false;
  for (GList* t = toplevels; t; t = t->next) {
    GtkWidget* child = GTK_IS_BIN(t->data) ? gtk_bin_get_child(GTK_BIN(t->data)) : nullptr;
    if (child && GTK_IS_MENU(child) && gtk_widget_get_visible(child) && gtk_widget_get_mapped(GTK_WIDGET(t->data))) {
      shown = true;
      if (close) gtk_menu_popdown(GTK_MENU(child));
    }
  }
  g_list_free(toplevels);
  return shown;
}

void RightClick(WebKitWebView* view, double x, double y) {
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(view));
  GdkDisplay* display = gdk_window_get_display(window);
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = x;
    event->button.y = y;
    event->button.x_root = x;
    event->button.y_root = y;
    event->button.button = 3;
    gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(display)));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
}

// A right click in the page asks the container; its S_OK means that the page shows no menu.
TEST_F(WebBrowserTest, ARightClickAsksTheContainerForTheContextMenu) {
  Activate();
  Go(Page("menu.html", "<html><body style='margin:0'><p style='height:400px'>Vessel</p></body></html>"));
  ASSERT_TRUE(PumpUntil([&] { return Complete(); }));
  WebKitWebView* view = PageView();
  ASSERT_NE(view, nullptr);
  const struct {
    HRESULT answer;
    bool menu;
  } cases[] = {{S_OK, false}, {S_FALSE, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    site.contextMenuAnswer = c.answer;
    site.contextMenus.clear();
    RightClick(view, 40, 30);
    EXPECT_TRUE(PumpUntil([&] { return !site.contextMenus.empty(); }, 10000)) << "the container was not asked";
    if (c.menu) {
      EXPECT_TRUE(PumpUntil([] { return MenuShown(); }, 5000)) << "the page shows its own menu";
      MenuShown(true);
    } else {
      PumpUntil([] { return MenuShown(); }, 500);
      EXPECT_FALSE(MenuShown());
    }
  }
}

// Tab from the container's controls steps into the page at its first element in tab order, and
// Shift+Tab at its last (a link, a disabled button and a hidden field are passed over as the page
// passes them over); a view that has the focus already leaves the move to the toolkit.
TEST_F(WebBrowserTest, TabIntoThePageFocusesItsFirstOrLastElement) {
  Activate();
  Go(Page("tab.html",
          "<html><head><title>none</title></head><body>"
          "<input type='hidden' value='x'><button disabled>Off</button>"
          "<button onfocus=\"document.title='first'\">Choose</button>"
          "<a href='#' onfocus=\"document.title='link'\">Report</a>"
          "<button onfocus=\"document.title='last'\">Size again</button>"
          "<button disabled>Off</button></body></html>"));
  ASSERT_TRUE(PumpUntil([&] { return Complete(); }));
  WebKitWebView* view = PageView();
  ASSERT_NE(view, nullptr);
  auto title = [&] {
    BSTR b = nullptr;
    web->get_LocationName(&b);
    std::string t = Utf8(b);
    SysFreeString(b);
    return t;
  };
  GtkWindow* top = GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view)));
  const struct {
    GtkDirectionType direction;
    const char* focused;
  } cases[] = {{GTK_DIR_TAB_FORWARD, "first"}, {GTK_DIR_TAB_BACKWARD, "last"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.focused);
    gtk_window_set_focus(top, nullptr);
    EXPECT_TRUE(gtk_widget_child_focus(GTK_WIDGET(view), c.direction));
    EXPECT_TRUE(gtk_widget_is_focus(GTK_WIDGET(view)));
    EXPECT_TRUE(PumpUntil([&] { return title() == c.focused; }, 10000)) << "the page's title is " << title();
    // Once the view has the focus, moving on is the toolkit's (out of the page).
    EXPECT_FALSE(gtk_widget_child_focus(GTK_WIDGET(view), c.direction));
  }
}

TEST_F(WebBrowserTest, ModuleCanUnloadOnceEverythingIsReleased) {
  Activate();
  auto canUnload = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
  ASSERT_NE(canUnload, nullptr);
  EXPECT_EQ(canUnload(), S_FALSE);
  IOleObject* ole = nullptr;
  web->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole));
  ole->Close(OLECLOSE_NOSAVE);
  ole->Release();
  web->Release();
  web = nullptr;
  EXPECT_EQ(canUnload(), S_OK);
}

}  // namespace
