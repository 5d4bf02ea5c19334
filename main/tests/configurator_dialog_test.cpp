// The configurator dialog: its template as the module carries it, the page address it composes,
// its layout, and what OK, Cancel and closing do, worked with action lines over a fake browser
// and a loopback configurator server.
#include <gtest/gtest.h>

#include <cstdlib>

#include <windows.h>

#include <aced.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <arxpersonality.h>
#include <win32personality.h>

#include "DialogTemplateReader.h"
#include "HostFixture.h"
#include "ScriptedLines.h"
#include "ZV_Conn.h"
#include "configurator/ConfiguratorDialog.h"
#include "configurator/ConfiguratorSettings.h"
#include "configurator/WebBrowserControl.h"
#include "fakebrowser/FakeBrowserModule.h"

#ifdef VORN_HAVE_LOOPSERVE
#include <LoopServer.h>
#endif

namespace {

const char kPluginKey[] = "Software\\Vornhale\\Vornweb\\General\\Settings";
const std::string kVersionedTitle = "Vornhale Zentivo plugin 2013.5.1";

std::string BuildPath(const std::string& relative) {
  const char* base = getenv("VORN_BUILD_DIR");
  return std::string(base != nullptr ? base : ".") + "/" + relative;
}

void WriteUnix(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

void SetSetting(const char* name, const std::string& value) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS,
            RegCreateKeyExA(HKEY_CURRENT_USER, kPluginKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr));
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
}

std::string Narrow(const std::u16string& wide) {
  std::string out;
  for (char16_t c : wide) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

void RegisterControlClass(HMODULE module) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = kBrowserControlClassStyles;
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = module;
  wc.lpszClassName = kBrowserControlClass;
  RegisterClassExA(&wc);
}

// A session of the fake host with the main module of the build loaded (its templates, icons and
// waiting page) and the fake browser registered.
class DialogFixture : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    module = LoadLibraryA(win32p::ToWindowsPath(BuildPath("plugin/Vornhale_R19_x64.arx")).c_str());
    ASSERT_NE(nullptr, module);
    browser.reset(new FakeBrowserModule);
    fake = browser->state;
    ASSERT_NE(nullptr, fake);
    server->SetOpenProject();
    server->Publish();
    session.reset(new ZvConn);
    ASSERT_EQ(0, session->Initialize("VORN_expves")) << printed;
    printed.clear();
  }
  void TearDown() override {
    session.reset();
    RegDeleteTreeA(HKEY_CURRENT_USER, kPluginKey);
    browser.reset();
    if (module != nullptr) FreeLibrary(module);
    HostFixture::TearDown();
  }

  // Gives the session's document a pipe element with these attributes.
  void Pipe(const std::vector<std::pair<std::string, std::string>>& attributes) {
    ticpp::Element pipe("pipe");
    for (const auto& a : attributes) pipe.SetAttribute(a.first, a.second);
    session->XmlDocument().FirstChildElement()->InsertEndChild(pipe);
  }
  void SamplePipe() {
    Pipe({{"network_volume_l", "56.7346"},
          {"temp_supply_c", "70"},
          {"temp_return_c", "50"},
          {"liquid_name", "Water"},
          {"network_height_m", "5.1"}});
  }
  void SetCodes(const std::string& className, const std::vector<std::string>& codes) {
    const std::string base = "/Project/QPDClass[" + className + "]/Part";
    server->SetAttribute("", "Count(" + base + ")", std::to_string(codes.size()));
    for (size_t i = 0; i < codes.size(); ++i) {
      server->SetAttribute("", base + "[" + std::to_string(i) + "]/Usercode", codes[i]);
    }
  }

  HMODULE module = nullptr;
  std::unique_ptr<FakeBrowserModule> browser;
  FakeBrowserState* fake = nullptr;
  std::unique_ptr<ZvConn> session;
};

using ConfiguratorAddress = DialogFixture;

TEST_F(ConfiguratorAddress, TheNetworkFiguresFollowTheSessionInTheirOrder) {
  const std::string start = "http://h:1/p.aspx?zvsid=" + session->SessionId() + "&c=VORN%5fexpves";
  using Attributes = std::vector<std::pair<std::string, std::string>>;
  const struct {
    const char* name;
    bool hasPipe;
    Attributes attributes;
    std::string query;  // after the &c= value
  } cases[] = {
      {"no pipe element", false, {}, ""},
      {"the sample's network",
       true,
       {{"network_volume_l", "56.7346"}, {"temp_supply_c", "70"}, {"temp_return_c", "50"}, {"liquid_name", "Water"},
        {"network_height_m", "5.1"}},
       "&ln=Water&ts=70&tr=50&nh=5%2e1&nv=56%2e7346"},
      {"a cooling network", true, {{"temp_supply_c", "7"}, {"temp_return_c", "12"}}, "&ts=12&tr=7"},
      {"equal temperatures send the return text", true, {{"temp_supply_c", "70.0"}, {"temp_return_c", "70"}},
       "&ts=70&tr=70"},
      {"numbers, not texts, compare", true, {{"temp_supply_c", "9"}, {"temp_return_c", "10.5"}}, "&ts=10%2e5&tr=9"},
      {"a text that is no number counts 0", true, {{"temp_supply_c", "hot"}, {"temp_return_c", "50"}},
       "&ts=50&tr=hot"},
      {"blanks and a percent sign in the liquid", true, {{"liquid_name", "Ethylene glycol 30%"}},
       "&ln=Ethylene+glycol+30%25"},
      {"an empty attribute is sent empty", true, {{"network_volume_l", ""}, {"network_height_m", "0"}},
       "&nh=0&nv="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ticpp::Element* root = session->XmlDocument().FirstChildElement();
    while (ticpp::Element* old = root->FirstChildElement("pipe", false)) root->RemoveChild(old);
    if (c.hasPipe) Pipe(c.attributes);
    ConfiguratorSettings settings(session.get());
    settings.configuratorUrl = "http://h:1/p.aspx";
    EXPECT_EQ(start + c.query, ComposeConfiguratorUrl(settings));
  }
}

// Reads the template the way the dialog manager does and compares it with what it must be.
TEST_F(DialogFixture, TheTemplateIsTheModulesWithItsStylesPositionsAndFont) {
  HRSRC found = FindResourceA(module, "VORNWEB_WEB", RT_DIALOG);
  ASSERT_NE(nullptr, found);
  const auto* base = static_cast<const unsigned char*>(LockResource(LoadResource(module, found)));
  ASSERT_NE(nullptr, base);
  TemplateReader t(base, SizeofResource(module, found));
  EXPECT_EQ(1, t.Next<WORD>()) << "DIALOGEX";
  EXPECT_EQ(0xFFFF, t.Next<WORD>());
  EXPECT_EQ(0u, t.Next<DWORD>()) << "help id";
  EXPECT_EQ(0u, t.Next<DWORD>()) << "no extended style";
  EXPECT_EQ(0x82CD0048u, t.Next<DWORD>());
  EXPECT_EQ(5, t.Next<WORD>()) << "controls";
  EXPECT_EQ(0, t.Next<short>());
  EXPECT_EQ(0, t.Next<short>());
  EXPECT_EQ(623, t.Next<short>());
  EXPECT_EQ(385, t.Next<short>());
  EXPECT_EQ("", t.Text()) << "no menu";
  EXPECT_EQ("", t.Text()) << "the dialog class";
  EXPECT_EQ("Configurator", t.Text());
  EXPECT_EQ(8, t.Next<WORD>());
  EXPECT_EQ(400, t.Next<WORD>()) << "weight";
  EXPECT_EQ(0, t.Next<BYTE>()) << "italic";
  EXPECT_EQ(1, t.Next<BYTE>()) << "character set";
  EXPECT_EQ("MS Shell Dlg", t.Text());
  const struct {
    DWORD id;
    const char* className;
    const char* text;
    DWORD style;
    short x, y, cx, cy;
  } controls[] = {
      {1, "#128", "OK", 0x50010001u, 107, 366, 50, 14},
      {1100, "OWebBrowserControl", "WebBrowserControl", 0x50000000u, 4, 5, 614, 355},
      {2, "#128", "Cancel", 0x50010000u, 165, 366, 50, 14},
      {0xFFFFFFFFu, "#130", "User code", 0x50020002u, 10, 369, 33, 8},
      {1102, "#129", "", 0x50810080u, 52, 366, 40, 14},
  };
  for (const auto& c : controls) {
    SCOPED_TRACE(c.text);
    t.AlignToDword(base);
    EXPECT_EQ(0u, t.Next<DWORD>()) << "help id";
    EXPECT_EQ(0u, t.Next<DWORD>()) << "no extended style";
    EXPECT_EQ(c.style, t.Next<DWORD>());
    EXPECT_EQ(c.x, t.Next<short>());
    EXPECT_EQ(c.y, t.Next<short>());
    EXPECT_EQ(c.cx, t.Next<short>());
    EXPECT_EQ(c.cy, t.Next<short>());
    EXPECT_EQ(c.id, t.Next<DWORD>());
    EXPECT_EQ(c.className, t.Text());
    EXPECT_EQ(c.text, t.Text());
    EXPECT_EQ(0, t.Next<WORD>()) << "no creation data";
  }
  EXPECT_TRUE(t.Inside());
}

// The dialog without a session, created modeless so that the test can look at it.
class DialogWindow : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    RegisterControlClass(module);
    settings.reset(new ConfiguratorSettings(nullptr));
    dialog = CreateDialogParamA(module, "VORNWEB_WEB", nullptr, ConfiguratorDialogProc,
                                reinterpret_cast<LPARAM>(settings.get()));
    ASSERT_NE(nullptr, dialog);
  }
  void TearDown() override {
    if (dialog != nullptr) {
      UnembedBrowser(GetDlgItem(dialog, 1100));
      DestroyWindow(dialog);
    }
    UnregisterClassA(kBrowserControlClass, module);
    DialogFixture::TearDown();
  }
  POINT Place(int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    POINT p{r.left, r.top};
    ScreenToClient(dialog, &p);
    return p;
  }
  SIZE Size(int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
  }

  std::unique_ptr<ConfiguratorSettings> settings;
  HWND dialog = nullptr;
};

TEST_F(DialogWindow, InitialisesWithTitleIconsAndAnEmptyBrowserWithoutASession) {
  char caption[100] = "";
  GetWindowTextA(dialog, caption, sizeof caption);
  EXPECT_EQ(kVersionedTitle, caption);
  const struct {
    WPARAM which;
    int size;
  } icons[] = {{ICON_SMALL, GetSystemMetrics(SM_CXSMICON)}, {ICON_BIG, GetSystemMetrics(SM_CXICON)}};
  for (const auto& i : icons) {
    HICON icon = reinterpret_cast<HICON>(SendMessageA(dialog, WM_GETICON, i.which, 0));
    int width = 0, height = 0;
    std::vector<unsigned int> argb;
    ASSERT_TRUE(win32p::IconPixels(icon, width, height, argb)) << i.which;
    EXPECT_EQ(i.size, width);
    EXPECT_EQ(i.size, height);
    size_t opaque = 0;
    for (unsigned int pixel : argb) opaque += (pixel >> 24) > 0x80;
    EXPECT_GT(opaque, argb.size() / 4) << "an image, not an empty icon";
  }
  EXPECT_EQ(1, fake->objects) << "the browser is attached";
  EXPECT_EQ(GetDlgItem(dialog, IDOK), GetFocus());
  EXPECT_TRUE(fake->navigated.empty()) << "no session: no page";
  char code[20] = "x";
  GetDlgItemTextA(dialog, 1102, code, sizeof code);
  EXPECT_STREQ("", code);

  // Without a session OK does nothing more than check the code.
  SetDlgItemTextA(dialog, 1102, "VORN1");
  SendMessageA(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(IsWindow(dialog));
  EXPECT_EQ(std::string::npos, printed.find("**")) << printed;
}

// Only the buttons' own commands count: wParam exactly IDOK or IDCANCEL. A command whose high
// word carries a notification (or an accelerator's 1) for the same id does nothing.
TEST_F(DialogWindow, OnlyTheButtonsCommandsAct) {
  const struct {
    const char* what;
    WPARAM wParam;
    bool checksTheCode;  // OK ran: an empty code is refused with a box
    bool ends;           // Cancel ran: the browser is detached
  } cases[] = {
      {"OK with a notification", MAKEWPARAM(IDOK, 1), false, false},
      {"Cancel with a notification", MAKEWPARAM(IDCANCEL, 1), false, false},
      {"Cancel with another one", MAKEWPARAM(IDCANCEL, EN_CHANGE), false, false},
      {"OK", IDOK, true, false},
      {"Cancel", IDCANCEL, false, true},
  };
  SetDlgItemTextA(dialog, 1102, "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    printed.clear();
    SendMessageA(dialog, WM_COMMAND, c.wParam, 0);
    EXPECT_EQ(c.checksTheCode, printed.find("**") != std::string::npos) << printed;
    EXPECT_EQ(c.ends ? 0 : 1, fake->objects);
  }
}

// The dialog opens centred over its owner, wherever the owner lies on the screen.
TEST_F(DialogFixture, TheDialogOpensCentredOverItsOwner) {
  RegisterControlClass(module);
  WNDCLASSA ownerClass{};
  ownerClass.lpfnWndProc = DefWindowProcA;
  ownerClass.hInstance = module;
  ownerClass.lpszClassName = "VornDialogOwner";
  ASSERT_NE(0, RegisterClassA(&ownerClass));
  const RECT owners[] = {{40, 30, 940, 730}, {500, 260, 1700, 1060}, {0, 0, 2400, 400}};
  ConfiguratorSettings settings(nullptr);
  for (const RECT& place : owners) {
    SCOPED_TRACE(place.left);
    HWND owner = CreateWindowExA(0, "VornDialogOwner", "owner", WS_OVERLAPPEDWINDOW, place.left, place.top,
                                 place.right - place.left, place.bottom - place.top, nullptr, nullptr, module, nullptr);
    ASSERT_NE(nullptr, owner);
    HWND dialog = CreateDialogParamA(module, "VORNWEB_WEB", owner, ConfiguratorDialogProc,
                                     reinterpret_cast<LPARAM>(&settings));
    ASSERT_NE(nullptr, dialog);
    RECT o{}, d{};
    GetWindowRect(owner, &o);
    GetWindowRect(dialog, &d);
    EXPECT_LE(std::abs((o.left + o.right) - (d.left + d.right)), 2) << "across";
    EXPECT_LE(std::abs((o.top + o.bottom) - (d.top + d.bottom)), 2) << "down";
    UnembedBrowser(GetDlgItem(dialog, 1100));
    DestroyWindow(dialog);
    DestroyWindow(owner);
  }
  UnregisterClassA("VornDialogOwner", module);
  UnregisterClassA(kBrowserControlClass, module);
}

TEST_F(DialogWindow, ADialogDestroyedFromOutsideDetachesItsBrowser) {
  ASSERT_EQ(1, fake->objects);
  DestroyWindow(dialog);
  dialog = nullptr;
  EXPECT_EQ(0, fake->objects);
}

TEST_F(DialogWindow, LayoutFollowsTheClientSize) {
  const struct {
    int width, height;   // given (0: measured)
    int w, h;            // what the layout works with
    bool bySizeMessage;  // WM_SIZE instead of a call
  } cases[] = {
      {800, 600, 800, 600, false},
      {1001, 455, 1001, 455, false},
      {640, 480, 640, 480, true},
      {0, 0, 0, 0, false},  // the client rectangle's size
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    int w = c.w, h = c.h;
    if (c.width == 0) {
      RECT client{};
      GetClientRect(dialog, &client);
      w = client.right;
      h = client.bottom;
    }
    const SIZE okSize = Size(IDOK), labelSize = Size(-1);
    const POINT browserAt = Place(1100);
    fake->calls.clear();
    if (c.bySizeMessage) SendMessageA(dialog, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.width, c.height));
    else LayoutConfiguratorDialog(dialog, c.width, c.height);
    const struct {
      int id, x, y;
    } moved[] = {{-1, w / 2 - 170, h - 28}, {1102, w / 2 - 100, h - 30}, {IDOK, w / 2 + 50, h - 30},
                 {IDCANCEL, w / 2 + 150, h - 30}};
    for (const auto& m : moved) {
      EXPECT_EQ(m.x, Place(m.id).x) << m.id;
      EXPECT_EQ(m.y, Place(m.id).y) << m.id;
    }
    EXPECT_EQ(okSize.cx, Size(IDOK).cx) << "moves keep the sizes";
    EXPECT_EQ(labelSize.cy, Size(-1).cy);
    EXPECT_EQ(w - 13, Size(1100).cx);
    EXPECT_EQ(h - 48, Size(1100).cy);
    EXPECT_EQ(browserAt.x, Place(1100).x) << "the resize keeps the position";
    EXPECT_EQ(browserAt.y, Place(1100).y);
    const std::vector<std::string> resized{"put_Width " + std::to_string(w - 13),
                                           "put_Height " + std::to_string(h - 48)};
    EXPECT_EQ(resized, fake->calls);
  }
}

#ifdef VORN_HAVE_LOOPSERVE

// The dialog run as the command runs it, against a loopback server that stands in for the
// configurator: its result file, once published, and the product files.
class DialogRun : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    char temp[MAX_PATH];
    ASSERT_NE(0u, GetTempPathA(MAX_PATH, temp));
    std::string unix;
    DWORD error = 0;
    ASSERT_TRUE(win32p::ToUnixPath(temp, unix, &error));
    www = unix + "/www";
    WriteUnix(www + "/db.qpd", std::string("RBDB\r\n\x1a\n", 8) + "database");
    WriteUnix(www + "/db.ddq", "RECBASE DICTIONARY 1\ndictionary");
    web.reset(new loopserve::Server(www));
    std::string failure;
    ASSERT_TRUE(web->Start(&failure)) << failure;
    SetSetting("ConfiguratorUrl", web->Url("Dialogs/FamilySelection.aspx"));
    SetSetting("ConfiguratorResponseUrl", web->Url("TempFiles/"));
    SamplePipe();
  }
  void TearDown() override {
    web.reset();
    std::filesystem::remove_all(www);
    DialogFixture::TearDown();
  }

  // Publishes the session's result: the root's children before the device.
  void Publish(const std::string& before = "") {
    WriteUnix(www + "/TempFiles/" + session->SessionId() + ".xml",
              "<result>" + before + "<device><QPDClassName>hOtherComponentType</QPDClassName><ZVProductDatabaseUrl>" +
                  web->Url("db.qpd") + "</ZVProductDatabaseUrl><ZVProductDatabaseDictionaryUrl>" + web->Url("db.ddq") +
                  "</ZVProductDatabaseDictionaryUrl></device></result>");
  }
  // Runs the dialog on these action lines and answers; "#publish" publishes the result there.
  int Run(std::vector<std::string> lines) {
    arxp::SetTerminal(ReaderOfLinesWith(std::move(lines), "#publish", [this] { Publish(); }), true);
    printed.clear();
    return RunConfiguratorDialog(adsw_acadMainWnd(), session.get());
  }
  std::string UserCode() {
    ticpp::Element* device = session->Device();
    ticpp::Element* code = device != nullptr ? device->FirstChildElement("UserCode", false) : nullptr;
    return code != nullptr ? code->GetText(false) : "(none)";
  }
  size_t Count(const std::string& text) const {
    size_t count = 0;
    for (size_t at = printed.find(text); at != std::string::npos; at = printed.find(text, at + 1)) ++count;
    return count;
  }
  void ExpectDetachedAndGone() {
    EXPECT_EQ(0, fake->objects) << "the browser was detached";
    ASSERT_FALSE(fake->calls.empty());
    EXPECT_EQ("SetClientSite(null)", fake->calls.back());
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    EXPECT_FALSE(GetClassInfoExA(module, kBrowserControlClass, &wc)) << "the class lives for the dialog only";
  }

  std::string www;
  std::unique_ptr<loopserve::Server> web;
};

TEST_F(DialogRun, OpensTheWaitingPageThenTheConfiguratorAndProposesAFreeCode) {
  SetCodes("hOtherComponentType", {"VORN1"});
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  SetCursor(arrow);
  EXPECT_EQ(-1, Run({"show", "escape"}));
  EXPECT_EQ(LoadCursorA(nullptr, IDC_WAIT), fake->cursorAtDoVerb) << "the browser is attached under the wait cursor";
  EXPECT_EQ(arrow, GetCursor());
  const std::vector<std::string> calls{"SetClientSite", "DoVerb -5", "put_Left 0", "put_Top 0"};
  ASSERT_GE(fake->calls.size(), calls.size());
  EXPECT_EQ(calls, std::vector<std::string>(fake->calls.begin(), fake->calls.begin() + 4));
  ASSERT_EQ(2u, fake->navigated.size());
  const std::string folder = win32p::ToWindowsPath(BuildPath("plugin"));
  EXPECT_EQ(folder + "\\please_wait.html", Narrow(fake->navigated[0]));
  EXPECT_EQ(web->Url("Dialogs/FamilySelection.aspx") + "?zvsid=" + session->SessionId() +
                "&c=VORN%5fexpves&ln=Water&ts=70&tr=50&nh=5%2e1&nv=56%2e7346",
            Narrow(fake->navigated[1]));
  EXPECT_NE(std::string::npos, printed.find("[" + kVersionedTitle + "]")) << printed;
  EXPECT_NE(std::string::npos, printed.find("1102 edit \"VORN2\"")) << printed;
  ExpectDetachedAndGone();

  // The control window's class, as the browser met it.
  EXPECT_EQ("OWebBrowserControl", fake->parentClass);
  ASSERT_TRUE(fake->parentClassFound);
  const WNDCLASSEXA& c = fake->parentClassInfo;
  EXPECT_EQ(0x200Bu, c.style);
  EXPECT_EQ(reinterpret_cast<void*>(&DefWindowProcA), reinterpret_cast<void*>(c.lpfnWndProc));
  EXPECT_EQ(0, c.cbClsExtra);
  EXPECT_EQ(0, c.cbWndExtra);
  EXPECT_EQ(module, c.hInstance);
  EXPECT_EQ(nullptr, c.hIcon);
  EXPECT_EQ(nullptr, c.hCursor);
  EXPECT_EQ(nullptr, c.lpszMenuName);
  EXPECT_EQ(GetStockObject(WHITE_BRUSH), reinterpret_cast<HGDIOBJ>(c.hbrBackground));
}

// A stored code that cannot be read is reported and leaves the field to the person.
TEST_F(DialogRun, AnUnreadableCodeListLeavesTheCodeEmpty) {
  server->SetAttribute("", "Count(/Project/QPDClass[hOtherComponentType]/Part)", "1");
  EXPECT_EQ(0, Run({"show", "#publish", "set 1102 MINE", "press OK"}));
  EXPECT_NE(std::string::npos, printed.find("1102 edit \"\"")) << printed;
  EXPECT_NE(std::string::npos, printed.find("Vornhale Zentivo plugin: ConfiguratorDialogProc")) << printed;
  EXPECT_EQ("MINE", UserCode());
  EXPECT_EQ(2u, fake->navigated.size()) << "the pages are opened all the same";
}

TEST_F(DialogRun, CancelEscapeAndCloseEndTheDialogWithoutAResult) {
  const std::vector<std::vector<std::string>> scripts{{"press Cancel"}, {"escape"}, {"close"}, {}};
  for (const auto& script : scripts) {
    SCOPED_TRACE(script.empty() ? "end of input" : script[0]);
    const long requests = web->Requests();
    EXPECT_EQ(-1, Run(script));
    EXPECT_EQ(requests, web->Requests()) << "nothing was fetched";
    EXPECT_EQ(nullptr, session->Device());
    ExpectDetachedAndGone();
    EXPECT_EQ(std::string::npos, printed.find("No product exported")) << printed;
  }
}

TEST_F(DialogRun, OkTakesThePublishedResultWithTheUserCode) {
  const struct {
    const char* name;
    std::vector<std::string> codesInUse;
    std::vector<std::string> lines;
    int result;
    std::string userCode;
    size_t questions;
  } cases[] = {
      {"the proposed code", {}, {"#publish", "press OK"}, 0, "VORN1", 0},
      {"a code of 12 characters", {}, {"#publish", "set 1102 ABCDEFGHIJKL", "press OK"}, 0, "ABCDEFGHIJ", 0},
      {"a code in use, replaced", {"VORN7"}, {"#publish", "set 1102 VORN7", "press OK", "Yes"}, 0, "VORN7", 1},
      {"a code in use, No, then another",
       {"VORN7"},
       {"#publish", "set 1102 VORN7", "press OK", "No", "set 1102 VORN8", "press OK"},
       0,
       "VORN8",
       1},
      {"a code in use, No, then Cancel", {"VORN7"}, {"#publish", "set 1102 VORN7", "press OK", "No", "press Cancel"}, -1,
       "VORN7", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetCodes("hOtherComponentType", c.codesInUse);
    EXPECT_EQ(c.result, Run(c.lines)) << printed;
    EXPECT_EQ(c.userCode, UserCode());
    EXPECT_EQ(c.questions, Count("\n** " + kVersionedTitle +
                                 " **\nWarning: User code is already in use.\n  Do you want to replace existing product?"))
        << printed;
    EXPECT_EQ(0u, Count("No product exported")) << printed;
    ExpectDetachedAndGone();
  }
}

TEST_F(DialogRun, AnEmptyCodeIsRefusedAndNothingIsFetched) {
  const long requests = web->Requests();
  Publish();
  EXPECT_EQ(-1, Run({"set 1102 \"\"", "press OK", "OK", "press Cancel"}));
  EXPECT_EQ(1u, Count("\n** " + kVersionedTitle + " **\nError: User code can not be empty\n[OK]: OK")) << printed;
  EXPECT_EQ(requests, web->Requests());
}

TEST_F(DialogRun, OkBeforeTheChoiceKeepsTheDialogThenTakesTheResult) {
  EXPECT_EQ(0, Run({"press OK", "OK", "#publish", "press OK"}));
  EXPECT_EQ(1u, Count("\n** Vornhale Zentivo plugin **\nError: No product exported.\n")) << printed;
  EXPECT_EQ("VORN1", UserCode());
  ExpectDetachedAndGone();
}

// The configurator's own error, and its warning declined, are told once and keep the dialog.
TEST_F(DialogRun, TheConfiguratorsErrorOrDeclinedWarningKeepsTheDialog) {
  const struct {
    const char* name;
    std::string before;
    std::vector<std::string> lines;
    const char* box;
  } cases[] = {
      {"an error", "<error>Out of stock</error>", {"press OK", "OK", "press Cancel"}, "Error: Out of stock"},
      {"a warning declined", "<warning>Oversized</warning>", {"press OK", "No", "press Cancel"}, "Warning: Oversized"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Publish(c.before);
    EXPECT_EQ(-1, Run(c.lines));
    EXPECT_EQ(1u, Count(c.box)) << printed;
    EXPECT_EQ(0u, Count("No product exported")) << printed;
    ExpectDetachedAndGone();
  }
}

TEST_F(DialogRun, WithoutABrowserTheDialogStillFetchesTheResult) {
  RegDeleteTreeA(HKEY_CURRENT_USER, kBrowserClassKey);
  EXPECT_EQ(0, Run({"#publish", "press OK"})) << printed;
  EXPECT_EQ("VORN1", UserCode());
  EXPECT_EQ(0, fake->objects);
  EXPECT_TRUE(fake->calls.empty());
}

#endif  // VORN_HAVE_LOOPSERVE

}  // namespace
