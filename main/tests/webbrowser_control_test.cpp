// The browser control as the browser object meets it: attaching, navigating, resizing and
// detaching over a fake browser registered in this process's registry, and the site's four
// interfaces slot by slot.
#include <gtest/gtest.h>

#include <windows.h>

#include <exdisp.h>
#include <mshtml.h>
#include <mshtmhst.h>
#include <oleidl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <win32personality.h>

#include "configurator/WebBrowserControl.h"
#include "fakebrowser/FakeBrowserModule.h"

namespace {

std::u16string Wide(const OLECHAR* text) {
  std::u16string out;
  for (; text != nullptr && *text != 0; ++text) out += static_cast<char16_t>(*text);
  return out;
}

class BrowserControl : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    browser.reset(new FakeBrowserModule);
    fake = browser->state;
    ASSERT_NE(nullptr, fake);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = kBrowserControlClassStyles;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = kBrowserControlClass;
    RegisterClassExA(&wc);
    window = CreateWindowExA(0, kBrowserControlClass, "WebBrowserControl", WS_POPUP | WS_VISIBLE, 10, 20, 300, 200,
                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
  }
  void TearDown() override {
    if (window != nullptr) {
      UnembedBrowser(window);
      DestroyWindow(window);
    }
    UnregisterClassA(kBrowserControlClass, nullptr);
    if (fake != nullptr) {
      EXPECT_EQ(0, fake->objects) << "a browser outlived its test";
    }
    OleUninitialize();
    browser.reset();
  }

  LONG_PTR UserData() const { return GetWindowLongPtrA(window, GWLP_USERDATA); }

  void Embed() {
    ASSERT_EQ(0, EmbedBrowser(window));
    ASSERT_NE(nullptr, fake->site);
    fake->calls.clear();
  }
  template <class T>
  T* SiteAs(REFIID iid) {
    void* out = nullptr;
    EXPECT_EQ(S_OK, fake->site->QueryInterface(iid, &out));
    return static_cast<T*>(out);
  }
  // The messages posted to the control window, taken off the queue.
  std::vector<MSG> Posted() {
    std::vector<MSG> messages;
    MSG msg;
    while (PeekMessageA(&msg, window, 0, 0, PM_REMOVE)) messages.push_back(msg);
    return messages;
  }

  std::unique_ptr<FakeBrowserModule> browser;
  FakeBrowserState* fake = nullptr;
  HWND window = nullptr;
};

TEST_F(BrowserControl, AttachingActivatesInPlaceOverTheWholeClientArea) {
  ASSERT_EQ(0, EmbedBrowser(window));
  const std::vector<std::string> calls{"SetClientSite", "DoVerb -5",   "put_Left 0",
                                       "put_Top 0",     "put_Width 300", "put_Height 200"};
  EXPECT_EQ(calls, fake->calls);
  EXPECT_EQ(window, fake->doVerbParent);
  EXPECT_EQ(fake->site, fake->doVerbSite) << "the client site is the active site";
  EXPECT_FALSE(fake->doVerbMessage);
  EXPECT_EQ(0, fake->doVerbRect.left);
  EXPECT_EQ(0, fake->doVerbRect.top);
  EXPECT_EQ(300, fake->doVerbRect.right);
  EXPECT_EQ(200, fake->doVerbRect.bottom);
  EXPECT_NE(0, UserData());
  EXPECT_EQ(1, fake->objects);
}

TEST_F(BrowserControl, FailedAttachmentsLeaveNoBrowserBehind) {
  const struct {
    const char* name;
    std::function<void(BrowserControl&)> arrange;
    int expected;
    std::vector<std::string> calls;
  } cases[] = {
      {"not registered", [](BrowserControl&) { RegDeleteTreeA(HKEY_CURRENT_USER, kBrowserClassKey); }, -2, {}},
      {"module missing",
       [](BrowserControl&) { RegisterBrowserModule(std::string(FAKE_BROWSER_MODULE) + ".missing"); }, -2, {}},
      {"no IOleObject", [](BrowserControl& t) { t.fake->answersOleObject = false; }, -3, {}},
      {"client site refused", [](BrowserControl& t) { t.fake->setClientSite = E_FAIL; }, -4,
       {"SetClientSite", "Close 1", "SetClientSite(null)"}},
      {"activation refused", [](BrowserControl& t) { t.fake->doVerb = E_FAIL; }, -4,
       {"SetClientSite", "DoVerb -5", "Close 1", "SetClientSite(null)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake->Reset();
    RegisterBrowserModule(FAKE_BROWSER_MODULE);
    c.arrange(*this);
    EXPECT_EQ(c.expected, EmbedBrowser(window));
    EXPECT_EQ(c.calls, fake->calls);
    EXPECT_EQ(0, UserData());
    EXPECT_EQ(0, fake->objects) << "every reference taken is given back";
    EXPECT_EQ(nullptr, fake->site);
    EXPECT_EQ(-5, NavigateBrowser(window, OLESTR("about:blank")));
  }
}

// The browser is asked for in-process, as a server or as a handler: a registration of either
// kind is found (a context of one kind alone would miss the other; one that reaches out of the
// process would not be what the dialog hosts).
TEST_F(BrowserControl, TheBrowserIsCreatedInProcessAsServerOrHandler) {
  for (const char* kind : {"InprocServer32", "InprocHandler32"}) {
    SCOPED_TRACE(kind);
    fake->Reset();
    RegDeleteTreeA(HKEY_CURRENT_USER, kBrowserClassKey);
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, (std::string(kBrowserClassKey) + "\\" + kind).c_str(), 0,
                                             nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr));
    const std::string path = win32p::ToWindowsPath(FAKE_BROWSER_MODULE);
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                   static_cast<DWORD>(path.size() + 1));
    RegCloseKey(key);
    EXPECT_EQ(0, EmbedBrowser(window));
    EXPECT_EQ(1, fake->objects);
    UnembedBrowser(window);
  }
  RegDeleteTreeA(HKEY_CURRENT_USER, kBrowserClassKey);
  RegisterBrowserModule(FAKE_BROWSER_MODULE);
}

TEST_F(BrowserControl, DetachingClosesTheBrowserOnceAndLetsItGoOfTheSite) {
  UnembedBrowser(window);  // nothing attached: nothing happens
  EXPECT_TRUE(fake->calls.empty());
  Embed();
  UnembedBrowser(window);
  const std::vector<std::string> calls{"Close 1", "SetClientSite(null)"};
  EXPECT_EQ(calls, fake->calls);
  EXPECT_EQ(0, UserData());
  EXPECT_EQ(0, fake->objects);
  UnembedBrowser(window);
  EXPECT_EQ(calls, fake->calls) << "the second call does nothing";
  EXPECT_EQ(-5, NavigateBrowser(window, OLESTR("about:blank")));
}

TEST_F(BrowserControl, NavigatesWithTheAddressAloneAndResizesInPlace) {
  EXPECT_EQ(-5, NavigateBrowser(window, OLESTR("http://127.0.0.1/")));
  ResizeBrowser(window, 640, 480);  // no browser: nothing to resize
  EXPECT_TRUE(fake->calls.empty());

  Embed();
  const OLECHAR address[] = {'h', 't', 't', 'p', ':', '/', '/', 'h', '/', 0x00E4, '?', 'a', '=', '1', 0};
  EXPECT_EQ(0, NavigateBrowser(window, address));
  EXPECT_EQ(std::vector<std::u16string>{u"http://h/\u00e4?a=1"}, fake->navigated);
  EXPECT_TRUE(fake->navigateExtrasNull) << "no flags, target, post data or headers";
  EXPECT_EQ(-6, NavigateBrowser(window, nullptr));
  ResizeBrowser(window, 640, 480);
  const std::vector<std::string> calls{"Navigate2", "put_Width 640", "put_Height 480"};
  EXPECT_EQ(calls, fake->calls) << "the position stays";
}

TEST_F(BrowserControl, InterfacesHandedOutCarryAReference) {
  IWebBrowser2* web = nullptr;
  IHTMLDocument2* document = nullptr;
  EXPECT_EQ(S_OK, GetBrowserInterfaces(nullptr, nullptr, nullptr)) << "nothing wanted";
  EXPECT_EQ(E_FAIL, GetBrowserInterfaces(window, &web, nullptr)) << "no browser";
  EXPECT_EQ(E_FAIL, GetBrowserInterfaces(reinterpret_cast<HWND>(0x7777), &web, nullptr)) << "no window";
  EXPECT_EQ(nullptr, web);

  Embed();
  ASSERT_EQ(S_OK, GetBrowserInterfaces(window, &web, nullptr));
  ASSERT_NE(nullptr, web);
  UnembedBrowser(window);
  EXPECT_EQ(1, fake->objects) << "the caller's reference keeps the browser";
  web->Release();
  web = nullptr;
  EXPECT_EQ(0, fake->objects);

  const struct {
    const char* name;
    bool hasDocument;
    bool isHtml;
    HRESULT expected;
  } cases[] = {
      {"no document yet", false, true, E_FAIL},
      {"a document that is no HTML document", true, false, E_FAIL},
      {"an HTML document", true, true, S_OK},
  };
  Embed();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake->hasDocument = c.hasDocument;
    fake->documentIsHtml = c.isHtml;
    web = nullptr;
    document = reinterpret_cast<IHTMLDocument2*>(0x1);
    EXPECT_EQ(c.expected, GetBrowserInterfaces(window, &web, &document));
    EXPECT_EQ(c.expected == S_OK, web != nullptr);
    EXPECT_EQ(c.expected == S_OK, document != nullptr);
    EXPECT_EQ(c.expected == S_OK ? 1 : 0, fake->documents);
    if (document != nullptr) document->Release();
    if (web != nullptr) web->Release();
    EXPECT_EQ(0, fake->documents);
  }
  document = nullptr;
  EXPECT_EQ(S_OK, GetBrowserInterfaces(window, nullptr, &document)) << "the document alone";
  ASSERT_NE(nullptr, document);
  document->Release();
}

TEST_F(BrowserControl, TheSiteAnswersForItsThreeFacesAndNothingElse) {
  Embed();
  IOleClientSite* client = fake->site;
  auto* inPlace = SiteAs<IOleInPlaceSite>(IID_IOleInPlaceSite);
  auto* ui = SiteAs<IDocHostUIHandler>(IID_IDocHostUIHandler);
  ASSERT_NE(nullptr, inPlace);
  ASSERT_NE(nullptr, ui);
  const struct {
    const IID* iid;
    void* expected;  // null: E_NOINTERFACE
  } answers[] = {
      {&IID_IUnknown, client},           {&IID_IOleClientSite, client}, {&IID_IOleInPlaceSite, inPlace},
      {&IID_IDocHostUIHandler, ui},      {&IID_IOleInPlaceFrame, nullptr}, {&IID_IOleWindow, nullptr},
      {&IID_IWebBrowser2, nullptr},      {&IID_IDispatch, nullptr},
  };
  const std::vector<IUnknown*> faces{client, inPlace, ui};
  for (IUnknown* face : faces) {
    for (const auto& a : answers) {
      void* out = reinterpret_cast<void*>(0x1);
      EXPECT_EQ(a.expected != nullptr ? S_OK : E_NOINTERFACE, face->QueryInterface(*a.iid, &out));
      EXPECT_EQ(a.expected, out);
    }
    EXPECT_EQ(1u, face->AddRef());
    EXPECT_EQ(1u, face->Release());
  }
}

TEST_F(BrowserControl, ClientAndInPlaceSiteSlots) {
  Embed();
  IOleClientSite* client = fake->site;
  auto* inPlace = SiteAs<IOleInPlaceSite>(IID_IOleInPlaceSite);
  IOleContainer* container = reinterpret_cast<IOleContainer*>(0x1);
  EXPECT_EQ(E_NOINTERFACE, client->GetContainer(&container));
  EXPECT_EQ(nullptr, container);
  const struct {
    const char* name;
    std::function<HRESULT()> call;
    HRESULT expected;
  } slots[] = {
      {"SaveObject", [&] { return client->SaveObject(); }, E_NOTIMPL},
      {"GetMoniker", [&] { return client->GetMoniker(0, 0, nullptr); }, E_NOTIMPL},
      {"ShowObject", [&] { return client->ShowObject(); }, S_OK},
      {"OnShowWindow", [&] { return client->OnShowWindow(TRUE); }, E_NOTIMPL},
      {"RequestNewObjectLayout", [&] { return client->RequestNewObjectLayout(); }, E_NOTIMPL},
      {"ContextSensitiveHelp", [&] { return inPlace->ContextSensitiveHelp(TRUE); }, E_NOTIMPL},
      {"CanInPlaceActivate", [&] { return inPlace->CanInPlaceActivate(); }, S_OK},
      {"OnInPlaceActivate", [&] { return inPlace->OnInPlaceActivate(); }, S_OK},
      {"OnUIActivate", [&] { return inPlace->OnUIActivate(); }, S_OK},
      {"Scroll", [&] { return inPlace->Scroll(SIZE{1, 1}); }, E_NOTIMPL},
      {"OnUIDeactivate", [&] { return inPlace->OnUIDeactivate(FALSE); }, S_OK},
      {"OnInPlaceDeactivate", [&] { return inPlace->OnInPlaceDeactivate(); }, S_OK},
      {"DiscardUndoState", [&] { return inPlace->DiscardUndoState(); }, E_NOTIMPL},
      {"DeactivateAndUndo", [&] { return inPlace->DeactivateAndUndo(); }, E_NOTIMPL},
  };
  for (const auto& s : slots) EXPECT_EQ(s.expected, s.call()) << s.name;

  HWND own = nullptr;
  EXPECT_EQ(S_OK, inPlace->GetWindow(&own));
  EXPECT_EQ(window, own);

  IOleInPlaceFrame* frame = nullptr;
  IOleInPlaceUIWindow* document = reinterpret_cast<IOleInPlaceUIWindow*>(0x1);
  RECT position{1, 2, 3, 4}, clip{5, 6, 7, 8};
  OLEINPLACEFRAMEINFO info{};
  info.cb = 1234;
  info.fMDIApp = TRUE;
  info.haccel = reinterpret_cast<HACCEL>(0x9);
  info.cAccelEntries = 9;
  EXPECT_EQ(S_OK, inPlace->GetWindowContext(&frame, &document, &position, &clip, &info));
  ASSERT_NE(nullptr, frame);
  EXPECT_EQ(nullptr, document);
  EXPECT_EQ(1234u, info.cb) << "the size field is the caller's";
  EXPECT_FALSE(info.fMDIApp);
  EXPECT_EQ(window, info.hwndFrame);
  EXPECT_EQ(nullptr, info.haccel);
  EXPECT_EQ(0u, info.cAccelEntries);
  EXPECT_EQ(1, position.left);
  EXPECT_EQ(8, clip.bottom) << "the rectangles are the caller's";

  // The position changes reach the browser's in-place object, when it has one.
  const RECT moved{3, 4, 103, 54};
  EXPECT_EQ(S_OK, inPlace->OnPosRectChange(&moved));
  EXPECT_EQ(std::vector<std::string>{"SetObjectRects"}, fake->calls);
  EXPECT_EQ(103, fake->objectRect.right);
  EXPECT_EQ(4, fake->clipRect.top);
  EXPECT_EQ(54, fake->clipRect.bottom);
  fake->answersInPlaceObject = false;
  EXPECT_EQ(S_OK, inPlace->OnPosRectChange(&moved));
  EXPECT_EQ(1u, fake->calls.size());
}

TEST_F(BrowserControl, FrameSlots) {
  Embed();
  auto* inPlace = SiteAs<IOleInPlaceSite>(IID_IOleInPlaceSite);
  IOleInPlaceFrame* frame = nullptr;
  IOleInPlaceUIWindow* document = nullptr;
  RECT position{}, clip{};
  OLEINPLACEFRAMEINFO info{};
  ASSERT_EQ(S_OK, inPlace->GetWindowContext(&frame, &document, &position, &clip, &info));
  void* out = nullptr;
  EXPECT_EQ(E_NOTIMPL, frame->QueryInterface(IID_IUnknown, &out)) << "the frame answers no request";
  EXPECT_EQ(1u, frame->AddRef());
  EXPECT_EQ(1u, frame->Release());
  HWND own = nullptr;
  EXPECT_EQ(S_OK, frame->GetWindow(&own));
  EXPECT_EQ(window, own);
  RECT border{};
  const struct {
    const char* name;
    std::function<HRESULT()> call;
    HRESULT expected;
  } slots[] = {
      {"ContextSensitiveHelp", [&] { return frame->ContextSensitiveHelp(TRUE); }, E_NOTIMPL},
      {"GetBorder", [&] { return frame->GetBorder(&border); }, E_NOTIMPL},
      {"RequestBorderSpace", [&] { return frame->RequestBorderSpace(nullptr); }, E_NOTIMPL},
      {"SetBorderSpace", [&] { return frame->SetBorderSpace(nullptr); }, E_NOTIMPL},
      {"SetActiveObject", [&] { return frame->SetActiveObject(nullptr, nullptr); }, S_OK},
      {"InsertMenus", [&] { return frame->InsertMenus(nullptr, nullptr); }, E_NOTIMPL},
      {"SetMenu", [&] { return frame->SetMenu(nullptr, nullptr, nullptr); }, S_OK},
      {"RemoveMenus", [&] { return frame->RemoveMenus(nullptr); }, E_NOTIMPL},
      {"SetStatusText", [&] { return frame->SetStatusText(nullptr); }, S_OK},
      {"EnableModeless", [&] { return frame->EnableModeless(TRUE); }, S_OK},
      {"TranslateAccelerator", [&] { return frame->TranslateAccelerator(nullptr, 0); }, E_NOTIMPL},
  };
  for (const auto& s : slots) EXPECT_EQ(s.expected, s.call()) << s.name;
}

TEST_F(BrowserControl, HostUiHandlerSlots) {
  Embed();
  auto* ui = SiteAs<IDocHostUIHandler>(IID_IDocHostUIHandler);
  DOCHOSTUIINFO info{};
  info.dwFlags = 0xFF;
  info.dwDoubleClick = 2;
  EXPECT_EQ(S_OK, ui->GetHostInfo(&info));
  EXPECT_EQ(sizeof(DOCHOSTUIINFO), info.cbSize);
  EXPECT_EQ(static_cast<DWORD>(DOCHOSTUIFLAG_NO3DBORDER), info.dwFlags);
  EXPECT_EQ(static_cast<DWORD>(DOCHOSTUIDBLCLK_DEFAULT), info.dwDoubleClick);

  LPOLESTR key = reinterpret_cast<LPOLESTR>(0x1);
  IDropTarget* drop = reinterpret_cast<IDropTarget*>(0x1);
  IDispatch* external = reinterpret_cast<IDispatch*>(0x1);
  IDataObject* data = reinterpret_cast<IDataObject*>(0x1);
  const struct {
    const char* name;
    std::function<HRESULT()> call;
    HRESULT expected;
  } slots[] = {
      {"ShowUI", [&] { return ui->ShowUI(0, nullptr, nullptr, nullptr, nullptr); }, S_OK},
      {"HideUI", [&] { return ui->HideUI(); }, S_OK},
      {"UpdateUI", [&] { return ui->UpdateUI(); }, S_OK},
      {"EnableModeless", [&] { return ui->EnableModeless(TRUE); }, S_OK},
      {"OnDocWindowActivate", [&] { return ui->OnDocWindowActivate(TRUE); }, S_OK},
      {"OnFrameWindowActivate", [&] { return ui->OnFrameWindowActivate(TRUE); }, S_OK},
      {"ResizeBorder", [&] { return ui->ResizeBorder(nullptr, nullptr, TRUE); }, S_OK},
      {"TranslateAccelerator", [&] { return ui->TranslateAccelerator(nullptr, nullptr, 0); }, S_FALSE},
      {"GetOptionKeyPath", [&] { return ui->GetOptionKeyPath(&key, 0); }, S_FALSE},
      {"GetDropTarget", [&] { return ui->GetDropTarget(nullptr, &drop); }, S_FALSE},
      {"GetExternal", [&] { return ui->GetExternal(&external); }, S_FALSE},
      {"FilterDataObject", [&] { return ui->FilterDataObject(nullptr, &data); }, S_FALSE},
  };
  for (const auto& s : slots) EXPECT_EQ(s.expected, s.call()) << s.name;
  EXPECT_EQ(reinterpret_cast<LPOLESTR>(0x1), key) << "left untouched";
  EXPECT_EQ(reinterpret_cast<IDropTarget*>(0x1), drop) << "left untouched";
  EXPECT_EQ(nullptr, external);
  EXPECT_EQ(nullptr, data);
  EXPECT_TRUE(Posted().empty());
}

// The browser shows no menu of its own; the control hears of it with the cursor's position.
TEST_F(BrowserControl, AContextMenuIsPostedToTheControlWithTheCursor) {
  Embed();
  auto* ui = SiteAs<IDocHostUIHandler>(IID_IDocHostUIHandler);
  // x and y apart, so that swapping them shows.
  ASSERT_TRUE(SetCursorPos(123, 45));
  POINT cursor{};
  ASSERT_TRUE(GetCursorPos(&cursor));
  ASSERT_EQ(123, cursor.x);
  ASSERT_EQ(45, cursor.y);
  POINT inPage{5, 6};
  EXPECT_EQ(S_OK, ui->ShowContextMenu(CONTEXT_MENU_DEFAULT, &inPage, nullptr, nullptr));
  const std::vector<MSG> posted = Posted();
  ASSERT_EQ(1u, posted.size());
  EXPECT_EQ(static_cast<UINT>(WM_CONTEXTMENU), posted[0].message);
  EXPECT_EQ(static_cast<WPARAM>(cursor.x), posted[0].wParam);
  EXPECT_EQ(static_cast<LPARAM>(cursor.y), posted[0].lParam);
}

TEST_F(BrowserControl, AppAddressesStayInThePageAndTellTheControl) {
  Embed();
  auto* ui = SiteAs<IDocHostUIHandler>(IID_IDocHostUIHandler);
  const struct {
    std::u16string address;
    bool translated;
    WPARAM number;
  } cases[] = {
      {u"app:42", true, 42},          {u"APP:42", true, 42},     {u"aPp:1x", true, 1},
      {u"app:", true, 0},             {u"app: \t7x", true, 7},   {u"app:4294967297", true, 1},
      {u"apps:1", false, 0},          {u"app", false, 0},        {u"", false, 0},
      {u"http://app:42/", false, 0},  {u" app:42", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.address.begin(), c.address.end()));
    std::u16string in = c.address;
    LPWSTR out = reinterpret_cast<LPWSTR>(0x1);
    EXPECT_EQ(c.translated ? S_OK : S_FALSE, ui->TranslateUrl(0, reinterpret_cast<LPWSTR>(&in[0]), &out));
    const std::vector<MSG> posted = Posted();
    if (c.translated) {
      ASSERT_NE(nullptr, out);
      EXPECT_EQ(u"about:blank", Wide(out));
      CoTaskMemFree(out);
      ASSERT_EQ(1u, posted.size());
      EXPECT_EQ(static_cast<UINT>(WM_APP), posted[0].message);
      EXPECT_EQ(c.number, posted[0].wParam);
      EXPECT_EQ(0, posted[0].lParam);
    } else {
      EXPECT_EQ(nullptr, out);
      EXPECT_TRUE(posted.empty());
    }
  }
}

TEST(ParseUnsignedDecimal, SkipsBlanksReadsDigitsAndWraps) {
  const struct {
    std::u16string text;
    unsigned int expected;
  } cases[] = {
      {u"42", 42u},
      {u" \t 7x", 7u},
      {u"", 0u},
      {u"x1", 0u},
      {u"-3", 0u},
      {u"\n5", 0u},  // only blanks and tabs are skipped
      {u"12 3", 12u},
      {u"4294967295", 4294967295u},
      {u"4294967296", 0u},
      {u"4294967297", 1u},
      {u"99999999999", 1215752191u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, ParseUnsignedDecimal(reinterpret_cast<const OLECHAR*>(c.text.c_str())))
        << std::string(c.text.begin(), c.text.end());
  }
}

TEST_F(BrowserControl, TextInTheWindowsCharacterSet) {
  // The control is an ANSI window: its texts are in the ANSI code page.
  ASSERT_FALSE(IsWindowUnicode(window));
  const char ansi[] = "W\xe4rme \x80 5";
  BSTR text = TextToBstr(window, ansi);
  ASSERT_NE(nullptr, text);
  EXPECT_EQ(u"W\u00e4rme \u20ac 5", Wide(text));
  EXPECT_EQ(9u, SysStringLen(text));
  SysFreeString(text);
  BSTR empty = TextToBstr(window, "");
  ASSERT_NE(nullptr, empty);
  EXPECT_EQ(0u, SysStringLen(empty));
  SysFreeString(empty);
}

}  // namespace
