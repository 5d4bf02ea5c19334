// The configurator dialog: the web configurator in an embedded browser, the user code, and on OK
// the configurator's result for this session.
#include "configurator/ConfiguratorDialog.h"

#include <aced.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "ModuleInfo.h"
#include "ReportException.h"
#include "VornTitle.h"
#include "ZV_Conn.h"
#include "configurator/ConfiguratorSettings.h"
#include "configurator/UrlEncode.h"
#include "configurator/WebBrowserControl.h"
#include "resources/resource.h"
#include "Util/DlgFunc.h"
#include "Util/TextConv.h"
#include "Util/WaitCursor.h"

namespace {

// GetModuleHandleA adds no reference, so the handle must not be passed to FreeLibrary.
HMODULE MainModule() { return GetModuleHandleA(MainModuleFileName()); }

std::string VersionedTitle() { return std::string(VORN_TITLE) + " " + GetModuleVersionText(nullptr); }

// The slot is filled by OnInitDialog and stays null until then. The record it points to is a local
// of RunConfiguratorDialog, valid while the modal dialog runs.
ConfiguratorSettings* SettingsOf(HWND dialog) {
  return reinterpret_cast<ConfiguratorSettings*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// Every path that ends the dialog detaches the browser first, so none outlives its window.
void EndConfiguratorDialog(HWND dialog, INT_PTR result) {
  UnembedBrowser(GetDlgItem(dialog, IDC_VORNWEB_BROWSER));
  EndDialog(dialog, result);
}

// NavigateBrowser copies the address, so the converted string still belongs to this function and
// is freed here.
void Navigate(HWND dialog, const std::string& address) {
  BSTR wide = AnsiToBstr(address.c_str(), CP_ACP);
  if (wide == nullptr) return;
  NavigateBrowser(GetDlgItem(dialog, IDC_VORNWEB_BROWSER), wide);
  SysFreeString(wide);
}

// The folder comes without a closing backslash, so callers add their own. When the module's path
// cannot be read, the result is empty.
std::string ModuleFolder() {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(MainModule(), path, MAX_PATH);
  char* cut = strrchr(path, '\\');
  if (cut != nullptr) *cut = '\0';
  return path;
}

void OnInitDialog(HWND dialog, ConfiguratorSettings* settings) {
  // Stored before anything else, so that SettingsOf finds the record in later messages.
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(settings));
  WaitCursor wait(true, IDC_WAIT);
  HMODULE module = MainModule();
  // Shared icons live as long as the module, so the dialog's runs do not each leave two behind.
  HANDLE small = LoadImageA(module, MAKEINTRESOURCEA(IDI_VORNWEB_SMALL), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                            GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR | LR_SHARED);
  HANDLE large = LoadImageA(module, MAKEINTRESOURCEA(IDI_VORNWEB_LARGE), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                            GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR | LR_SHARED);
  SendMessageA(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
  const std::string title = VersionedTitle();
  SendMessageA(dialog, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title.c_str()));
  CenterWindowOnParent(dialog);
  SetFocus(GetDlgItem(dialog, IDOK));
  // Has to come before the Navigate calls and the layout, since they reach the browser through the
  // record that EmbedBrowser attaches to this control.
  EmbedBrowser(GetDlgItem(dialog, IDC_VORNWEB_BROWSER));  // a failure shows as an empty control
  if (settings != nullptr && settings->session != nullptr) {
    ZvConn* session = settings->session;
    // Caught here so that a failure costs the suggested code alone and the page is still loaded.
    try {
      SetDlgItemTextA(dialog, IDC_VORNWEB_USERCODE, session->GenerateUserCode("hOtherComponentType").c_str());
    } catch (...) {
      // A stored user code that cannot be read leaves the field empty; the person types one.
      ReportException("ConfiguratorDialogProc", "configurator\\ConfiguratorDialog", __LINE__, "GenerateUserCode");
    }
    Navigate(dialog, ModuleFolder() + "\\please_wait.html");
    // The waiting page stays until the configurator's page arrives.
    Navigate(dialog, ComposeConfiguratorUrl(*settings));
  }
  // Zero for both sizes makes the layout measure the client area itself.
  LayoutConfiguratorDialog(dialog, 0, 0);
}

// Checks the user code, loads the result into the session, writes the code into the device and
// asks about a duplicate. Only the path through all these steps ends the dialog; every early
// return leaves it open for another try.
void OnOk(HWND dialog) {
  // Room for ten characters and the terminator; WM_GETTEXT cuts off a longer entry.
  char userCode[11] = "";
  SendDlgItemMessageA(dialog, IDC_VORNWEB_USERCODE, WM_GETTEXT, sizeof userCode, reinterpret_cast<LPARAM>(userCode));
  const std::string title = VersionedTitle();
  if (userCode[0] == '\0') {
    MessageBoxA(adsw_acadMainWnd(), "User code can not be empty", title.c_str(), MB_ICONHAND);
    return;
  }
  ConfiguratorSettings* settings = SettingsOf(dialog);
  if (settings == nullptr || settings->session == nullptr) return;
  ZvConn* session = settings->session;
  // The address is the configured prefix, the session id and ".xml", so the prefix needs its own
  // closing slash: id 42 asks for "42.xml" below it.
  const std::string resultUrl = settings->configuratorResponseUrl + session->SessionId() + ".xml";
  int result = session->GetResultsFromConfigurator(resultUrl.c_str());
  if (result == 0) {
    // Fetched after the result was read, because GetResultsFromConfigurator replaces the root
    // element and sets the device anew. A pointer taken earlier would refer to the replaced tree.
    ticpp::Element* device = session->Device();
    ticpp::Element* code = device->FirstChildElement("UserCode", false);
    // InsertEndChild adds a copy and returns its address; the text must be set on that copy, as
    // the temporary element is gone after this line.
    if (code == nullptr) code = device->InsertEndChild(ticpp::Element("UserCode"));
    code->SetText(userCode);
    // The question appears only for a code already in use. Any answer but Yes returns to the open
    // dialog, and the next OK reads the result again.
    if (session->IsUserCodeInUse("hOtherComponentType", userCode) &&
        MessageBoxA(adsw_acadMainWnd(), "User code is already in use.\nDo you want to replace existing product?",
                    title.c_str(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
      return;
    EndConfiguratorDialog(dialog, IDOK);
    return;
  }
  // -6 follows the configurator's error message and -5 a declined warning, so the person has seen
  // a message box. Other failures get the general one below.
  if (result == -5 || result == -6) return;  // already told
  MessageBoxA(adsw_acadMainWnd(), "No product exported.\n", VORN_TITLE, MB_ICONHAND);
}

INT_PTR HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(dialog, reinterpret_cast<ConfiguratorSettings*>(lParam));
      return TRUE;
    case WM_SIZE:
      LayoutConfiguratorDialog(dialog, LOWORD(lParam), HIWORD(lParam));
      return FALSE;
    // Closing the window takes the same way as Cancel, so the browser is detached there too. The
    // command is posted and handled after this message.
    case WM_CLOSE:
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      return FALSE;
    case WM_DESTROY:
      // A dialog destroyed from outside (its owner going away) ends too: no browser may outlive
      // the control window. After OK or Cancel there is nothing left to detach.
      UnembedBrowser(GetDlgItem(dialog, IDC_VORNWEB_BROWSER));
      return FALSE;
    case WM_COMMAND:
      // The whole wParam is compared, so the notification code in its high word must be 0, which
      // is what a button click sends.
      if (wParam == IDOK) OnOk(dialog);
      else if (wParam == IDCANCEL) EndConfiguratorDialog(dialog, IDCANCEL);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

// The session must not be null. Without a root or a pipe element the address carries just the
// session id and the command name.
std::string ComposeConfiguratorUrl(const ConfiguratorSettings& settings) {
  ZvConn* session = settings.session;
  std::string url = settings.configuratorUrl + "?zvsid=" + UrlEncode(session->SessionId().c_str()) + "&c=" +
                    UrlEncode(session->CommandName().c_str());
  ticpp::Element* root = session->XmlDocument().FirstChildElement("", false);
  ticpp::Element* pipe = root != nullptr ? root->FirstChildElement("pipe", false) : nullptr;
  if (pipe == nullptr) return url;
  const std::string supply = pipe->GetAttribute("temp_supply_c", false);
  const std::string ret = pipe->GetAttribute("temp_return_c", false);
  // The numbers serve only to compare the two; the address gets the attribute's original text.
  // Missing or unreadable text counts as 0.
  const double supplyValue = atof(supply.c_str());
  const double returnValue = atof(ret.c_str());
  // The higher temperature is sent as "ts" and the lower as "tr", whichever attribute holds it:
  // supply 40 and return 70 give ts=70 and tr=40. With equal values both names refer to the return
  // text.
  const std::string& higher = supplyValue > returnValue ? supply : ret;
  const std::string& lower = returnValue > supplyValue ? supply : ret;
  struct Piece {
    const char* key;
    const char* attribute;
    const std::string* value;  // null: the attribute's own text
  } pieces[] = {
      {"&ln=", "liquid_name", nullptr},       {"&ts=", "temp_supply_c", &higher},
      {"&tr=", "temp_return_c", &lower},      {"&nh=", "network_height_m", nullptr},
      {"&nv=", "network_volume_l", nullptr},
  };
  for (const Piece& piece : pieces) {
    // A missing attribute drops its parameter altogether instead of sending it empty.
    if (!pipe->HasAttribute(piece.attribute)) continue;
    url += piece.key;
    url += UrlEncode((piece.value != nullptr ? *piece.value : pipe->GetAttribute(piece.attribute)).c_str());
  }
  return url;
}

// Keeps the lower controls centred at fixed distances from the bottom edge. For 800 x 600, half is
// 400: the label goes to 230,572, the code field to 300,570, OK to 450,570, Cancel to 550,570, and
// the browser gets 787 x 552.
void LayoutConfiguratorDialog(HWND window, int width, int height) {
  // Each size is measured on its own when it is 0, as in the call from OnInitDialog.
  if (width == 0 || height == 0) {
    RECT client{0, 0, 0, 0};
    GetClientRect(window, &client);
    if (width == 0) width = client.right - client.left;
    if (height == 0) height = client.bottom - client.top;
  }
  const int half = width / 2;
  // SWP_NOSIZE makes the calls ignore the zero sizes they pass, so the controls keep their own.
  const UINT move = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
  SetWindowPos(GetDlgItem(window, IDC_STATIC), nullptr, half - 170, height - 28, 0, 0, move);
  SetWindowPos(GetDlgItem(window, IDC_VORNWEB_USERCODE), nullptr, half - 100, height - 30, 0, 0, move);
  SetWindowPos(GetDlgItem(window, IDOK), nullptr, half + 50, height - 30, 0, 0, move);
  SetWindowPos(GetDlgItem(window, IDCANCEL), nullptr, half + 150, height - 30, 0, 0, move);
  HWND browser = GetDlgItem(window, IDC_VORNWEB_BROWSER);
  SetWindowPos(browser, nullptr, 0, 0, width - 13, height - 48, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Sizing the control window does not size the browser hosted in it, so the browser is given the
  // same figures separately.
  ResizeBrowser(browser, static_cast<DWORD>(width - 13), static_cast<DWORD>(height - 48));
}

INT_PTR CALLBACK ConfiguratorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    return HandleMessage(dialog, message, wParam, lParam);
  } catch (...) {
    // Nothing may leave the dialog procedure into the dialog manager's loop.
    ReportException("ConfiguratorDialogProc", "configurator\\ConfiguratorDialog", __LINE__, "ConfiguratorDialogProc");
    return message == WM_INITDIALOG ? TRUE : FALSE;
  }
}

// The window class is registered before the dialog is created and removed once it has ended, since
// a class cannot be unregistered while a window of it exists.
int RunConfiguratorDialog(HWND parent, ZvConn* session) {
  if (session == nullptr) return -1;
  // Local data: the result lies beside the module already, so the configurator is not asked.
  if (session->HasLocalResult()) return session->GetResultsFromConfigurator(nullptr);
  HMODULE module = MainModule();
  WNDCLASSEXA controlClass{};
  controlClass.cbSize = sizeof controlClass;
  controlClass.style = kBrowserControlClassStyles;
  controlClass.lpfnWndProc = DefWindowProcA;
  controlClass.hInstance = module;
  controlClass.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  controlClass.lpszClassName = kBrowserControlClass;
  RegisterClassExA(&controlClass);
  // The addresses are read from the registry each time, so a changed setting counts at once.
  ConfiguratorSettings settings(session);
  // The call returns only after the dialog has ended, which is why the address of a local record
  // can be passed.
  INT_PTR ended = DialogBoxParamA(module, "VORNWEB_WEB", parent, ConfiguratorDialogProc,
                                  reinterpret_cast<LPARAM>(&settings));
  UnregisterClassA(kBrowserControlClass, module);
  // Cancel and a dialog that could not be created, for which DialogBoxParamA returns -1, both give
  // -1.
  return ended == IDOK ? 0 : -1;
}
