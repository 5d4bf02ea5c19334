// Dialogs from templates on the console back end: a modeless "please wait" dialog as the plug-in
// shows it, modal dialogs worked by action lines, the dialog manager's rules (default button,
// Enter and Escape, DWLP_ data, focus, units, items), and damaged templates.
#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogfixture_res.h"
#include "scratch_prefix.h"
#include "scripted_console.h"
#include "win32personality.h"
#include "win32restable.h"
#include "windows.h"

namespace {

// This is a path of the host system: LoadLibraryA needs it passed through ToWindowsPath first,
// while ReadText takes it as it is.
std::string FixturePath() { return std::string(DIALOGFIXTURE_DIR) + "/DialogFixture.dll"; }

// What the test dialog procedure saw and answered.
struct Probe {
  // Each message is recorded before it is handled, also those left to the default procedure, so an
  // empty list proves that the procedure did not run.
  std::vector<UINT> messages;
  LPARAM initParam = 0;
  // The wParam of WM_INITDIALOG: the control that gets the focus if the procedure answers TRUE.
  WPARAM initFocus = 0;
  const char* captionInInit = nullptr;  // SetWindowTextA in WM_INITDIALOG when set
  // Sampled inside WM_INITDIALOG, because a modal run has enabled the owner again by the time the
  // test can look.
  bool ownerEnabledInInit = true;
  HWND owner = nullptr;
  std::vector<int> commands;  // WM_COMMAND identifiers (BN_CLICKED and notifications)
  // The notification codes, filled in step with commands: the same index belongs to the same
  // WM_COMMAND.
  std::vector<WORD> codes;
  std::string textOnOk;
  UINT reserveOnOk = 0;
  // Set to false to keep the dialog open over several commands.
  bool endOnCommand = true;  // EndDialog on IDOK / IDCANCEL
};

// The procedure's lParam is itself under test, so the procedure finds its probe through this
// global. SetUp points it at the fixture's member and TearDown clears it; it must be set whenever
// a dialog using ProbeProc can receive a message.
Probe* g_probe = nullptr;

// Records what arrives, then answers as a dialog procedure does: TRUE for a handled message, FALSE
// to leave it to the dialog manager.
INT_PTR CALLBACK ProbeProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  Probe& p = *g_probe;
  p.messages.push_back(msg);
  switch (msg) {
    case WM_INITDIALOG:
      p.initParam = lParam;
      p.initFocus = wParam;
      p.ownerEnabledInInit = p.owner ? IsWindowEnabled(p.owner) != FALSE : true;
      if (p.captionInInit) SetWindowTextA(dialog, p.captionInInit);
      // Not every template has this control, hence the test. The limit of 8 characters is what
      // cuts "VeryLongName" to "VeryLong" in the modal cases.
      if (GetDlgItem(dialog, IDC_NAME)) SendDlgItemMessageA(dialog, IDC_NAME, EM_LIMITTEXT, 8, 0);
      return TRUE;
    case WM_COMMAND: {
      // WM_COMMAND carries the control's identifier in the low word and the notification code in
      // the high word. Notifications of the edit control are recorded here too, not just button
      // clicks.
      int id = LOWORD(wParam);
      p.commands.push_back(id);
      p.codes.push_back(HIWORD(wParam));
      if (id == IDOK && HIWORD(wParam) == BN_CLICKED) {
        char text[64];
        // The controls are read while the dialog still exists; after EndDialog a modal run
        // destroys them before the test gets control back.
        GetDlgItemTextA(dialog, IDC_NAME, text, sizeof text);
        p.textOnOk = text;
        p.reserveOnOk = IsDlgButtonChecked(dialog, IDC_RESERVE);
      }
      // The identifier doubles as the dialog's result, so DialogBoxParamA returns IDOK or
      // IDCANCEL.
      if (p.endOnCommand && (id == IDOK || id == IDCANCEL)) EndDialog(dialog, id);
      return TRUE;
    }
    case WM_USER + 5:
      // The return value only says that the message was handled. The sender's answer goes through
      // DWLP_MSGRESULT and must be stored right before returning TRUE, since handling another
      // message could overwrite it.
      SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 1234);
      return TRUE;
    default: return FALSE;
  }
}

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Gives each test a scripted console, the loaded fixture module, a visible frame window as owner
// and a fresh probe. Tests fill console_.input before a modal run, and afterwards compare
// console_.output and what the probe recorded.
class DialogTest : public ScratchPrefix {
 protected:
  void SetUp() override {
    ScratchPrefix::SetUp();
    win32p::ConsoleHost host{&ScriptedConsole::Write, &ScriptedConsole::ReadLine, &console_, nullptr};
    // The console host is set before any window exists, so whatever the dialogs print or read goes
    // to console_.
    win32p::SetConsoleHost(&host);
    module_ = LoadLibraryA(win32p::ToWindowsPath(FixturePath()).c_str());
    ASSERT_NE(module_, nullptr) << GetLastError();
    WNDCLASSA wc{};
    wc.lpfnWndProc = &FrameProc;
    wc.lpszClassName = "DialogTestFrame";
    RegisterClassA(&wc);
    frame_ = CreateWindowExA(0, "DialogTestFrame", "Drawing", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80,
                             800, 600, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(frame_, nullptr);
    // The owner is stored before the probe is published, so the first WM_INITDIALOG can already
    // sample whether the owner is enabled.
    probe_.owner = frame_;
    g_probe = &probe_;
  }
  // Undoes SetUp from the windows outwards. Destroying the frame also destroys dialogs it still
  // owns, which may send messages to ProbeProc, so g_probe is cleared after that. The class can be
  // unregistered only once its window is gone.
  void TearDown() override {
    if (IsWindow(frame_)) DestroyWindow(frame_);
    UnregisterClassA("DialogTestFrame", nullptr);
    if (module_) FreeLibrary(module_);
    g_probe = nullptr;
    win32p::SetConsoleHost(nullptr);
    ScratchPrefix::TearDown();
  }

  HINSTANCE Instance() const { return reinterpret_cast<HINSTANCE>(module_); }

  // Runs the IDD_NAME dialog modally on the given action lines and returns its result. The call
  // blocks until the dialog ends; when the lines run out, the end of input cancels it, so a script
  // need not close the dialog itself. The 7 is the value expected back in initParam.
  INT_PTR RunName(std::vector<std::string> lines) {
    console_.input.assign(lines.begin(), lines.end());
    return DialogBoxParamA(Instance(), MAKEINTRESOURCEA(IDD_NAME), frame_, &ProbeProc, 7);
  }

  // Gives a child's rectangle in the parent's client coordinates, by moving both corners over from
  // screen coordinates.
  static RECT ChildRect(HWND parent, HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ScreenToClient(parent, &a);
    ScreenToClient(parent, &b);
    return RECT{a.x, a.y, b.x, b.y};
  }

  ScriptedConsole console_;
  Probe probe_;
  HMODULE module_ = nullptr;
  HWND frame_ = nullptr;
};

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// --- The "please wait" dialog of the plug-in --------------------------------------------------

TEST_F(DialogTest, ModelessPleaseWaitDialogPrintsWhatInitialisationSet) {
  // Must be set before the dialog is created, because WM_INITDIALOG is handled inside the create
  // call.
  probe_.captionInInit = "Calculating";
  // The plug-in's way: the main window is disabled while the host works, the dialog shows.
  HWND main = GetActiveWindow();
  ASSERT_EQ(main, frame_);
  EnableWindow(main, FALSE);
  HWND dialog = CreateDialogParamA(Instance(), MAKEINTRESOURCEA(IDD_CALCULATING), frame_, &ProbeProc, 42);
  ASSERT_NE(dialog, nullptr) << GetLastError();

  EXPECT_EQ(probe_.initParam, 42);
  EXPECT_EQ(console_.output, "\n[Calculating]\nPlease wait, system height calculation is running...\n")
      << "the caption set in WM_INITDIALOG, not the template's";
  EXPECT_EQ(console_.reads, 0) << "a modeless dialog reads no input";
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_EQ(GetActiveWindow(), dialog);
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), frame_);
  char name[32];
  GetClassNameA(dialog, name, sizeof name);
  EXPECT_STREQ(name, "#32770");

  // 262 x 54 dialog units of an 8-point font (6 x 13 pixels), centred in the work area.
  RECT client;
  GetClientRect(dialog, &client);
  // A horizontal unit is a quarter of the font's width and a vertical one an eighth of its height:
  // 262 * 6 / 4 = 393, and 54 * 13 / 8 = 87.75, rounded to 88.
  EXPECT_TRUE(SameRect(client, RECT{0, 0, 393, 88})) << client.right << "x" << client.bottom;
  RECT frame = client;
  // Grows the client area by the frame that the dialog's own styles ask for, so the expected outer
  // size follows from the styles instead of fixed numbers.
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(dialog, GWL_EXSTYLE)));
  EXPECT_TRUE(GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME) << "DS_MODALFRAME";
  RECT window, work;
  GetWindowRect(dialog, &window);
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  LONG width = frame.right - frame.left, height = frame.bottom - frame.top;
  EXPECT_EQ(window.right - window.left, width);
  EXPECT_EQ(window.left, (work.right - work.left - width) / 2);
  EXPECT_EQ(window.top, (work.bottom - work.top - height) / 2);

  HWND text = GetDlgItem(dialog, IDC_CALC_TEXT);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(GetDlgCtrlID(text), IDC_CALC_TEXT);
  GetClassNameA(text, name, sizeof name);
  EXPECT_STREQ(name, "Static");
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(text, GWL_STYLE)), 0x50020001u);
  // Position and size are mapped each on its own, as MapDialogRect maps each number.
  RECT units{7, 23, 247, 8};
  ASSERT_TRUE(MapDialogRect(dialog, &units));
  // Rounded to the nearest pixel: 7 * 6 / 4 = 10.5 gives 11, 23 * 13 / 8 = 37.375 gives 37, 247 *
  // 6 / 4 = 370.5 gives 371, and 8 * 13 / 8 is exactly 13.
  EXPECT_TRUE(SameRect(units, RECT{11, 37, 371, 13}));
  // The right edge shows the difference: 11 + 371 = 382, while mapping the edge itself, 254 units,
  // would give 381.
  EXPECT_TRUE(SameRect(ChildRect(dialog, text), RECT{11, 37, 11 + 371, 37 + 13}));

  // While it is open, changes show.
  console_.output.clear();
  EXPECT_TRUE(SetWindowTextA(dialog, "Calculating heights"));
  // The '&' marks the access key and is not printed.
  EXPECT_TRUE(SetDlgItemTextA(dialog, IDC_CALC_TEXT, "Half &done"));
  EXPECT_EQ(console_.output, "[Calculating heights]\nHalf done\n");

  console_.output.clear();
  // Destroying the dialog destroys its controls with it, so the handle of the text goes stale too.
  EXPECT_TRUE(DestroyWindow(dialog));
  EXPECT_EQ(console_.output, "[Calculating heights closed]\n");
  EXPECT_FALSE(IsWindow(text));
  EXPECT_EQ(GetActiveWindow(), nullptr) << "a disabled owner takes no activation";
  // The owner has to be enabled before it is activated. A host that destroys the dialog first, as
  // here, is left without an active window in between.
  EnableWindow(main, TRUE);
  SetActiveWindow(main);
  EXPECT_EQ(GetActiveWindow(), frame_);
  EXPECT_EQ(console_.reads, 0);
}

TEST_F(DialogTest, HiddenDialogOpensWhenShownAtItsPlaceOverTheOwner) {
  HWND dialog = CreateDialogParamA(Instance(), MAKEINTRESOURCEA(IDD_NAME), frame_, &ProbeProc, 0);
  ASSERT_NE(dialog, nullptr) << GetLastError();
  EXPECT_EQ(console_.output, "") << "no WS_VISIBLE: nothing shows yet";
  EXPECT_FALSE(IsWindowVisible(dialog));
  HWND edit = GetDlgItem(dialog, IDC_NAME);
  EXPECT_EQ(probe_.initFocus, reinterpret_cast<WPARAM>(edit)) << "the first tab stop";

  // 20, 10 dialog units from the owner's client origin.
  POINT origin{0, 0};
  ClientToScreen(frame_, &origin);
  RECT window;
  GetWindowRect(dialog, &window);
  // 20 * 6 / 4 = 30 pixels across, and 10 * 13 / 8 = 16.25, rounded to 16, down.
  EXPECT_EQ(window.left, origin.x + 30);
  EXPECT_EQ(window.top, origin.y + 16);

  ShowWindow(dialog, SW_SHOW);
  EXPECT_EQ(console_.output, "\n[Vessel name]\nName:\n") << "a static text without its '&' mark";
  EXPECT_EQ(GetFocus(), edit) << "WM_INITDIALOG answered TRUE";
  EXPECT_EQ(console_.reads, 0);
  DestroyWindow(dialog);
}

// --- The dialog manager's rules ------------------------------------------------------------

TEST_F(DialogTest, DialogProcedureAnswersThroughMsgResultAndKeepsUserData) {
  HWND dialog = CreateDialogParamA(Instance(), MAKEINTRESOURCEA(IDD_NAME), frame_, &ProbeProc, 0);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(GetWindowLongPtrA(dialog, DWLP_DLGPROC), reinterpret_cast<LONG_PTR>(&ProbeProc));
  // ProbeProc answers TRUE and leaves 1234 in DWLP_MSGRESULT; the sender gets the 1234, not the
  // TRUE.
  EXPECT_EQ(SendMessageA(dialog, WM_USER + 5, 0, 0), 1234) << "DWLP_MSGRESULT";
  EXPECT_EQ(SendMessageA(dialog, WM_USER + 6, 0, 0), 0) << "left to DefDlgProcA";
  SetWindowLongPtrA(dialog, DWLP_USER, 0x5678);
  EXPECT_EQ(GetWindowLongPtrA(dialog, DWLP_USER), 0x5678);
  // The low word is the default button's identifier; DC_HASDEFID in the high word tells a real
  // answer from none.
  EXPECT_EQ(SendMessageA(dialog, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
  EXPECT_EQ(GetDlgCtrlID(GetDlgItem(dialog, IDC_NAME)), IDC_NAME);
  SetLastError(0);
  EXPECT_EQ(GetDlgItem(dialog, 4711), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CONTROL_ID_NOT_FOUND));
  // The OK button is a sibling of the edit control, not its child, so a search below the edit
  // finds nothing.
  EXPECT_EQ(GetDlgItem(GetDlgItem(dialog, IDC_NAME), IDOK), nullptr) << "only the dialog's own children";
  DestroyWindow(dialog);
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonAndEscapeCancels) {
  // Without this the first Enter would end the dialog, and the later keys would have no dialog to
  // work on.
  probe_.endOnCommand = false;
  HWND dialog = CreateDialogParamA(Instance(), MAKEINTRESOURCEA(IDD_NAME), frame_, &ProbeProc, 0);
  ASSERT_NE(dialog, nullptr);
  ShowWindow(dialog, SW_SHOW);
  HWND edit = GetDlgItem(dialog, IDC_NAME);
  // Hands a key press made by hand straight to IsDialogMessageA, with no message queue involved,
  // and returns the commands this one key caused. The list is cleared first, so notifications from
  // earlier steps do not count.
  auto key = [&](HWND target, WPARAM vk) {
    probe_.commands.clear();
    MSG msg{target, WM_KEYDOWN, vk, 0, 0, {0, 0}};
    EXPECT_TRUE(IsDialogMessageA(dialog, &msg));
    return probe_.commands;
  };
  // The edit control is no push button, so Enter goes to the dialog's default button, OK.
  EXPECT_EQ(key(edit, VK_RETURN), std::vector<int>{IDOK});
  EXPECT_EQ(key(edit, VK_ESCAPE), std::vector<int>{IDCANCEL});
  // A focused push button is what Enter presses; the default moves with DM_SETDEFID.
  SetFocus(GetDlgItem(dialog, IDCANCEL));
  EXPECT_EQ(key(GetDlgItem(dialog, IDCANCEL), VK_RETURN), std::vector<int>{IDCANCEL});
  // The new default is the check box; Enter then reports its identifier although the focus is on
  // the edit control.
  SendMessageA(dialog, DM_SETDEFID, IDC_RESERVE, 0);
  SetFocus(edit);
  EXPECT_EQ(key(edit, VK_RETURN), std::vector<int>{IDC_RESERVE});
  // OK must also lose its default button style, or two buttons would look like the default.
  EXPECT_EQ(GetWindowLongA(GetDlgItem(dialog, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
  // Tab moves the focus to the next tab stop.
  key(edit, VK_TAB);
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_RESERVE));
  // Addressed to the frame, which is neither the dialog nor one of its children, so the caller has
  // to dispatch it as usual.
  MSG other{frame_, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  EXPECT_FALSE(IsDialogMessageA(dialog, &other)) << "not the dialog's message";
  DestroyWindow(dialog);
}

TEST_F(DialogTest, DialogItemIntegers) {
  HWND dialog = CreateDialogParamA(Instance(), MAKEINTRESOURCEA(IDD_NAME), frame_, &ProbeProc, 0);
  ASSERT_NE(dialog, nullptr);
  // ProbeProc limited the edit control to 8 characters. A limit of 0 stands for the default
  // maximum, which leaves room for cases of up to 11 characters such as "-2147483648".
  SendDlgItemMessageA(dialog, IDC_NAME, EM_LIMITTEXT, 0, 0);
  // A failed conversion gives the value 0, so only the translated flag tells it from a real zero.
  // Numbers past the range fail instead of wrapping: 4294967295 is the last unsigned value and
  // 2147483647 the last signed one. Leading blanks are accepted, trailing letters are not, and a
  // minus sign needs isSigned.
  const struct {
    const char* text;
    BOOL isSigned;
    bool translated;
    UINT value;
  } cases[] = {
      {"42", FALSE, true, 42},          {"  17", FALSE, true, 17},
      {"-7", TRUE, true, static_cast<UINT>(-7)}, {"-7", FALSE, false, 0},
      {"12x", FALSE, false, 0},         {"", FALSE, false, 0},
      {"4294967295", FALSE, true, 4294967295u}, {"4294967296", FALSE, false, 0},
      {"2147483647", TRUE, true, 2147483647u},  {"2147483648", TRUE, false, 0},
      {"-2147483648", TRUE, true, 0x80000000u},
  };
  for (const auto& c : cases) {
    SetDlgItemTextA(dialog, IDC_NAME, c.text);
    // Starts as the opposite of the expected answer, so the check passes only if the call writes
    // the flag.
    BOOL translated = !c.translated;
    EXPECT_EQ(GetDlgItemInt(dialog, IDC_NAME, &translated, c.isSigned), c.value) << c.text;
    EXPECT_EQ(translated != FALSE, c.translated) << c.text;
  }
  // The same 32 bits are written twice: read as signed they are -5, read as unsigned 4294967296 -
  // 5 = 4294967291.
  SetDlgItemInt(dialog, IDC_NAME, static_cast<UINT>(-5), TRUE);
  char text[16];
  GetDlgItemTextA(dialog, IDC_NAME, text, sizeof text);
  EXPECT_STREQ(text, "-5");
  SetDlgItemInt(dialog, IDC_NAME, static_cast<UINT>(-5), FALSE);
  GetDlgItemTextA(dialog, IDC_NAME, text, sizeof text);
  EXPECT_STREQ(text, "4294967291");
  DestroyWindow(dialog);
}

// --- Modal dialogs worked by action lines ----------------------------------------------------

struct ModalCase {
  // Becomes part of the generated test's name, so it must be unique in the table and made of
  // letters, digits or underscores.
  const char* name;
  std::vector<std::string> lines;  // an exhausted list is the end of the input
  INT_PTR result;
  const char* textOnOk;  // what the procedure read back on IDOK; null when OK was not pressed
  // Compared only when textOnOk is set; cases that cancel leave it at 0.
  UINT reserve;
};

// Joins the dialog fixture with the table's parameter, so each case runs with its own frame,
// console and probe.
class ModalDialogTest : public DialogTest, public ::testing::WithParamInterface<ModalCase> {};

TEST_P(ModalDialogTest, ActionLinesWorkTheDialog) {
  const ModalCase& c = GetParam();
  EXPECT_EQ(RunName(c.lines), c.result);
  // Input left over would mean that the dialog ended before the script did.
  EXPECT_TRUE(console_.input.empty()) << "every line is read";
  EXPECT_EQ(probe_.initParam, 7);
  EXPECT_FALSE(probe_.ownerEnabledInInit) << "the owner is disabled while the dialog runs";
  EXPECT_TRUE(IsWindowEnabled(frame_)) << "and enabled again afterwards";
  EXPECT_EQ(GetActiveWindow(), frame_);
  // Whether OK was pressed is checked both ways, so a case that expects a cancel also fails if an
  // IDOK command slipped in.
  bool okPressed = std::find(probe_.commands.begin(), probe_.commands.end(), IDOK) != probe_.commands.end();
  EXPECT_EQ(okPressed, c.textOnOk != nullptr);
  if (c.textOnOk) {
    EXPECT_EQ(probe_.textOnOk, c.textOnOk);
    EXPECT_EQ(probe_.reserveOnOk, c.reserve);
  }
}

// Controls are named by number or by label, in any case; 0x3E9 is 1001, the edit control. Three
// presses of the check box take it from off to on, off and on again, hence BST_CHECKED. Unknown
// actions and controls cost a line but do not end the dialog, so the script goes on to its next
// line. "press Calculate" matches no control, and the end of input then cancels.
const ModalCase kModalCases[] = {
    {"SetThenPressOk", {"set 1001 Vessel A", "press OK"}, IDOK, "Vessel A", BST_UNCHECKED},
    {"OkByIdInAnyCase", {"SET 1001 x", "press 1"}, IDOK, "x", BST_UNCHECKED},
    {"TextCutToTheLimit", {"set 1001 VeryLongName", "press ok"}, IDOK, "VeryLong", BST_UNCHECKED},
    {"QuotedSpaces", {"set 1001 \"  x  \"", "enter"}, IDOK, "  x  ", BST_UNCHECKED},
    {"EmptyLineIsEnter", {"set 0x3E9 hex", ""}, IDOK, "hex", BST_UNCHECKED},
    {"CheckBoxByLabel", {"press reserve", "press Reserve", "press RESERVE", "press OK"}, IDOK, "",
     BST_CHECKED},
    {"EndOfInputIsCancel", {}, IDCANCEL, nullptr, 0},
    {"EndOfInputAfterSet", {"set 1001 abc"}, IDCANCEL, nullptr, 0},
    {"PressCancel", {"press cancel"}, IDCANCEL, nullptr, 0},
    {"Escape", {"escape"}, IDCANCEL, nullptr, 0},
    {"CloseIsCancel", {"close"}, IDCANCEL, nullptr, 0},
    {"UnknownActionThenOk", {"frobnicate", "press OK"}, IDOK, "", BST_UNCHECKED},
    {"UnknownControlThenEnd", {"press 4711", "set 4711 x", "press Calculate"}, IDCANCEL, nullptr, 0},
    {"StaticIsNoButton", {"press Name:", "press OK"}, IDOK, "", BST_UNCHECKED},
};

INSTANTIATE_TEST_SUITE_P(Scripts, ModalDialogTest, ::testing::ValuesIn(kModalCases),
                         [](const ::testing::TestParamInfo<ModalCase>& info) { return std::string(info.param.name); });

TEST_F(DialogTest, ModalDialogPrintsItsLinesPromptsAndNotices) {
  // Each read prints the prompt without a line break, so a notice follows on the prompt's own
  // line. A successful set prints nothing, which is why two prompts stand side by side near the
  // end. The final "escape" is the console's note for the end of the input.
  EXPECT_EQ(RunName({"show", "press 4711", "wave", "set 1001 Tank"}), IDCANCEL);
  EXPECT_EQ(console_.output,
            "\n[Vessel name]\nName:\n"
            "Dialog action: [Vessel name]\n"
            "  -1 static \"Name:\"\n"
            "  1001 edit \"\"\n"
            "  1002 button \"Reserve\"\n"
            "  1 button \"OK\" (default)\n"
            "  2 button \"Cancel\"\n"
            "Dialog action: The dialog has no control \"4711\" to press.\n"
            "Dialog action: \"wave\" is not a dialog action; use set <control> <text>, press <control>, "
            "enter, escape, close, resize <width> <height> or show.\n"
            "Dialog action: Dialog action: escape\n"
            "[Vessel name closed]\n");
}

TEST_F(DialogTest, ResizeNoticesSayWhyTheDialogKeepsItsSize) {
  RECT before{};
  // The dialog exists only while RunName blocks, so its size is measured from inside, by an action
  // that stores the window rectangle through the pointer given at registration.
  struct Local {
    static void Measure(HWND dialog, const std::string&, void* out) { GetWindowRect(dialog, static_cast<RECT*>(out)); }
  };
  win32p::AddDialogAction("measure", &Local::Measure, &before);
  // The first line is a well-formed size refused because of the frame; the others lack a number,
  // have a negative one or have one too many. "measure" comes last, so it sees the size after all
  // four attempts.
  EXPECT_EQ(RunName({"resize 600 400", "resize 600", "resize -3 4", "resize 6 4 2", "measure"}), IDCANCEL);
  // Removed by the same name and pointer it was added with, before the rectangle it points to goes
  // out of scope.
  win32p::RemoveDialogAction("measure", &before);
  EXPECT_NE(console_.output.find("Dialog action: The dialog has no sizing border; it keeps its size.\n"
                                 "Dialog action: \"600\" is no size; use resize <width> <height> in pixels.\n"
                                 "Dialog action: \"-3 4\" is no size; use resize <width> <height> in pixels.\n"
                                 "Dialog action: \"6 4 2\" is no size; use resize <width> <height> in pixels.\n"),
            std::string::npos)
      << console_.output;
  // 180 x 70 units of a fixed frame with a caption: 270 + 6 by 114 + 29 pixels.
  EXPECT_EQ(before.right - before.left, 276);
  EXPECT_EQ(before.bottom - before.top, 143);
}

TEST_F(DialogTest, ModalDialogEndedInInitialisationNeverShows) {
  // ProbeProc does not end a dialog during initialisation, so this test brings its own procedure.
  // It returns the lParam as the result: 99 goes in and comes back out.
  struct Local {
    static INT_PTR CALLBACK Proc(HWND dialog, UINT msg, WPARAM, LPARAM lParam) {
      if (msg == WM_INITDIALOG) {
        EndDialog(dialog, lParam);
        return TRUE;
      }
      return FALSE;
    }
  };
  EXPECT_EQ(DialogBoxParamA(Instance(), MAKEINTRESOURCEA(IDD_NAME), frame_, &Local::Proc, 99), 99);
  EXPECT_EQ(console_.output, "");
  EXPECT_EQ(console_.reads, 0);
  EXPECT_TRUE(IsWindowEnabled(frame_));
}

TEST_F(DialogTest, ProcedureThatIgnoresCancelStillEndsAtTheEndOfInput) {
  // The procedure now ends the dialog on neither OK nor Cancel. Once the input is used up, the
  // dialog has to be ended without its help, or the modal run would wait for ever.
  probe_.endOnCommand = false;
  EXPECT_EQ(RunName({"press OK"}), IDCANCEL);
  // The procedure is still told of the cancel before the dialog ends.
  EXPECT_EQ(probe_.commands.back(), IDCANCEL);
  EXPECT_TRUE(IsWindowEnabled(frame_));
}

// --- Templates --------------------------------------------------------------------------------

TEST_F(DialogTest, ClassicTemplateWithoutFontUsesTheSystemFont) {
  HWND dialog = CreateDialogParamA(Instance(), MAKEINTRESOURCEA(IDD_CLASSIC), nullptr, &ProbeProc, 0);
  ASSERT_NE(dialog, nullptr) << GetLastError();
  // The base units pack the system font's width into the low word and its height into the high
  // word.
  EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(8, 16));
  RECT client;
  GetClientRect(dialog, &client);
  EXPECT_TRUE(SameRect(client, RECT{0, 0, 200, 80})) << "100 x 40 units of 8 x 16 pixels";
  RECT window;
  GetWindowRect(dialog, &window);
  EXPECT_EQ(window.left, 8) << "no owner: screen coordinates";
  EXPECT_EQ(window.top, 16);
  char text[32];
  // The returned length leaves out the terminating zero: "Old layout" has 10 characters.
  EXPECT_EQ(GetDlgItemTextA(dialog, IDC_CLASSIC_TEXT, text, sizeof text), 10u);
  EXPECT_STREQ(text, "Old layout");
  EXPECT_EQ(GetDlgCtrlID(GetDlgItem(dialog, IDCANCEL)), IDCANCEL);
  DestroyWindow(dialog);
}

// Little-endian template bytes written by hand.
struct TemplateBytes {
  std::vector<unsigned char> b;
  // Appends the low 16 bits of v, low byte first, and drops the rest. The appending methods return
  // the object, so a template can be written as one chain in field order.
  TemplateBytes& W(uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
    return *this;
  }
  // The low word goes first, which keeps all four bytes in little-endian order.
  TemplateBytes& D(uint32_t v) { return W(v & 0xFFFF).W(v >> 16); }
  // Widens ASCII to 16-bit characters and adds the terminating zero word. An empty string is thus
  // a single zero word.
  TemplateBytes& S(const char* ascii) {
    for (; *ascii; ++ascii) W(static_cast<unsigned char>(*ascii));
    return W(0);
  }
  // Pads with zeros to a multiple of 4 from the start of the buffer; each item of a template has
  // to start on such a boundary.
  TemplateBytes& Align() {
    while (b.size() % 4) b.push_back(0);
    return *this;
  }
};

// Filled by ProbeControlProc during WM_CREATE, while the dialog is being made; clear it before
// creating a dialog whose data is to be checked.
std::vector<unsigned char> g_createParams;

// Copies the creation data a control receives. The data begins with its size word, which counts
// itself, so the first byte gives the number of bytes to copy for sizes below 256. With no data
// the pointer is null and the copy is empty.
LRESULT CALLBACK ProbeControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CREATE) {
    auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    const auto* data = static_cast<const unsigned char*>(cs->lpCreateParams);
    g_createParams.assign(data, data + (data ? data[0] : 0));
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST_F(DialogTest, IndirectTemplateWithNamedClassOrdinalTitleAndCreationData) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &ProbeControlProc;
  wc.lpszClassName = "DialogTestProbe";
  // The class has to exist before the dialog is made, since the controls are created along with
  // it.
  ASSERT_NE(RegisterClassA(&wc), 0);
  TemplateBytes t;
  // DLGTEMPLATE: popup with caption, 2 items at 0,0 40x20; no menu, the dialog class, "Probe".
  t.D(WS_POPUP | WS_CAPTION).D(0).W(2).W(0).W(0).W(40).W(20).W(0).W(0).S("Probe");
  // A control of a class by name, a title by number, 4 bytes of creation data after the size word.
  t.Align().D(WS_CHILD | WS_VISIBLE).D(0).W(1).W(2).W(30).W(10).W(300).S("DialogTestProbe");
  // 0xFFFF says that a number follows in place of a string, here the title 0x42. The size word 6
  // covers itself and the four letters, and W writes 'a' | ('b' << 8) as the bytes a, b.
  t.W(0xFFFF).W(0x42).W(6).W('a' | ('b' << 8)).W('c' | ('d' << 8));
  // A button by its class number.
  t.Align().D(WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON).D(0).W(1).W(12).W(30).W(8).W(IDOK);
  // Here the number after 0xFFFF is the predefined Button class. The title "Go" follows as a
  // string, and the last zero word says that there is no creation data.
  t.W(0xFFFF).W(0x80).S("Go").W(0);
  g_createParams.clear();
  HWND dialog = CreateDialogIndirectParamA(Instance(), reinterpret_cast<LPCDLGTEMPLATEA>(t.b.data()), frame_,
                                           &ProbeProc, 0);
  ASSERT_NE(dialog, nullptr) << GetLastError();
  EXPECT_EQ(g_createParams, (std::vector<unsigned char>{6, 0, 'a', 'b', 'c', 'd'}));
  char text[16];
  GetClassNameA(GetDlgItem(dialog, 300), text, sizeof text);
  EXPECT_STREQ(text, "DialogTestProbe");
  EXPECT_EQ(GetWindowTextLengthA(GetDlgItem(dialog, 300)), 0) << "a numbered title is no text";
  GetClassNameA(GetDlgItem(dialog, IDOK), text, sizeof text);
  EXPECT_STREQ(text, "Button");
  // Drops whatever was recorded while the dialog was made, so only the click below is counted.
  probe_.commands.clear();
  SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
  EXPECT_EQ(probe_.commands, std::vector<int>{IDOK}) << "BM_CLICK tells the parent BN_CLICKED";
  DestroyWindow(dialog);
  UnregisterClassA("DialogTestProbe", nullptr);

  // A control of a class nobody registered fails the dialog.
  TemplateBytes bad;
  bad.D(WS_POPUP).D(0).W(1).W(0).W(0).W(40).W(20).W(0).W(0).S("");
  bad.Align().D(WS_CHILD).D(0).W(1).W(2).W(30).W(10).W(5).S("NoSuchClass").S("").W(0);
  // The first dialog recorded its own WM_INITDIALOG; without clearing, the count of 0 below could
  // not hold.
  probe_.messages.clear();
  SetLastError(0);
  EXPECT_EQ(CreateDialogIndirectParamA(Instance(), reinterpret_cast<LPCDLGTEMPLATEA>(bad.b.data()), frame_,
                                       &ProbeProc, 0),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
  EXPECT_EQ(std::count(probe_.messages.begin(), probe_.messages.end(), WM_INITDIALOG), 0);
}

// The fixture module with its IDD_NAME template changed; loaded as a data file.
class DamagedTemplateTest : public DialogTest {
 protected:
  // Where Locate found the template. All zeros mean that it was not found, which the tests catch
  // by requiring a size above 100 before they change anything.
  struct Located {
    size_t sizeField = 0;  // file offset of the entry's data size
    size_t data = 0;       // file offset of the template
    uint32_t size = 0;
  };

  // Reads four bytes in the machine's own order. The copy avoids an unaligned access; at + 4 must
  // not exceed the length of s.
  static uint32_t U32(const std::string& s, size_t at) {
    uint32_t v;
    std::memcpy(&v, s.data() + at, 4);
    return v;
  }

  // Searches the raw file for the resource table and in it for the dialog entry with the number
  // IDD_NAME. The four letters may also occur elsewhere in the file, so each occurrence is tried
  // until one holds the entry.
  static Located Locate(const std::string& image) {
    Located found;
    // The array has no terminating zero, so the string is built with an explicit length of 4.
    const char magic[4] = {'V', 'R', 'E', 'S'};
    for (size_t at = image.find(std::string(magic, 4)); at != std::string::npos;
         at = image.find(std::string(magic, 4), at + 1)) {
      uint32_t count = U32(image, at + 8);
      for (uint32_t i = 0; i < count; ++i) {
        size_t entry = at + WIN32RES_HEADER_SIZE + i * WIN32RES_ENTRY_SIZE;
        // A chance match of the letters can give any count; this stops before an entry would be
        // read beyond the end of the file.
        if (entry + WIN32RES_ENTRY_SIZE > image.size()) break;
        // 5 is the resource type of dialogs.
        if (U32(image, entry) == 5 && U32(image, entry + 4) == IDD_NAME) {
          found.sizeField = entry + 16;
          // The entry holds the offset from the start of the table; adding at turns it into an
          // offset in the file, which the tests can write to.
          found.data = at + U32(image, entry + 12);
          found.size = U32(image, entry + 16);
          return found;
        }
      }
    }
    return found;
  }

  // Writes the changed copy and tries to make the dialog both ways.
  void ExpectRefused(const std::string& image, const std::string& what) {
    // Numbers the files across calls, so each damaged image is loaded from a file of its own.
    static int serial = 0;
    std::string file = "damaged" + std::to_string(++serial) + ".dll";
    WriteText(Work() + "/" + file, image);
    HMODULE h = LoadLibraryExA(Win(file).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    // A failed ASSERT leaves only this helper; the calling test goes on with its next case.
    ASSERT_NE(h, nullptr) << what;
    probe_.messages.clear();
    SetLastError(0);
    EXPECT_EQ(CreateDialogParamA(reinterpret_cast<HINSTANCE>(h), MAKEINTRESOURCEA(IDD_NAME), frame_,
                                 &ProbeProc, 0),
              nullptr)
        << what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << what;
    // A template that cannot be used gives -1 from the modal call, where an invalid owner gives 0.
    EXPECT_EQ(DialogBoxParamA(reinterpret_cast<HINSTANCE>(h), MAKEINTRESOURCEA(IDD_NAME), frame_, &ProbeProc, 0),
              -1)
        << what;
    EXPECT_TRUE(probe_.messages.empty()) << what << ": no procedure ran";
    EXPECT_EQ(GetWindow(frame_, GW_ENABLEDPOPUP), nullptr) << what << ": no dialog is left";
    EXPECT_TRUE(IsWindowEnabled(frame_)) << what;
    FreeLibrary(h);
  }
};

TEST_F(DamagedTemplateTest, EveryCutOfTheTemplateIsRefused) {
  const std::string image = ReadText(FixturePath());
  Located at = Locate(image);
  // Also guards against a template that was not found, whose size would be 0.
  ASSERT_GT(at.size, 100u);
  // Tries each length through the first 40 bytes, where the header's fields lie close together,
  // then each seventh: 39, 40, 47, 54 and so on. The odd step lands on changing alignments. The
  // full size is left out, as it would be a valid template.
  for (uint32_t cut = 0; cut < at.size; cut += (cut < 40 ? 1 : 7)) {
    std::string damaged = image;
    // Only the recorded size changes; the template's bytes stay in the file behind it. A parser
    // that reads past the size would still find good data and wrongly make the dialog.
    std::memcpy(&damaged[at.sizeField], &cut, 4);
    ExpectRefused(damaged, "cut to " + std::to_string(cut) + " bytes");
  }
  EXPECT_EQ(console_.output, "");
}

TEST_F(DamagedTemplateTest, DamagedFieldsAreRefused) {
  const std::string image = ReadText(FixturePath());
  Located at = Locate(image);
  ASSERT_GT(at.size, 100u);
  // The offsets follow the extended template layout. The item count stands at 16, followed by four
  // words of position and size and one zero word each for menu and class, so the caption starts at
  // 16 + 2 + 8 + 2 + 2 = 30. Filling everything from there with 'A' leaves no zero word to end it.
  const struct {
    const char* what;
    size_t offset;  // in the template
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"an unknown template version", 0, {2, 0}},
      {"more items than bytes", 16, {0xFF, 0xFF}},
      {"a caption without its end", 30, std::vector<unsigned char>(at.size - 30, 'A')},
  };
  for (const auto& c : cases) {
    std::string damaged = image;
    // Each replacement stays within the template, so the resource table and the other resources
    // remain intact and the module still loads.
    std::memcpy(&damaged[at.data + c.offset], c.bytes.data(), c.bytes.size());
    ExpectRefused(damaged, c.what);
  }
  // The last item's creation data reaching beyond the template: its size is the last word.
  std::string damaged = image;
  // This is the low byte of that word, so the item now claims at least 64 bytes where the template
  // has none left.
  damaged[at.data + at.size - 2] = 0x40;
  ExpectRefused(damaged, "creation data beyond the template");
}

TEST_F(DialogTest, BadArgumentsFailWithTheWindowsErrors) {
  SetLastError(0);
  EXPECT_EQ(CreateDialogParamA(Instance(), MAKEINTRESOURCEA(4711), frame_, &ProbeProc, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(DialogBoxParamA(Instance(), MAKEINTRESOURCEA(4711), frame_, &ProbeProc, 0), -1);
  // Created and destroyed at once, to get a handle that was valid but no longer names a window.
  HWND stale = CreateWindowExA(0, "DialogTestFrame", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(stale);
  SetLastError(0);
  EXPECT_EQ(DialogBoxParamA(Instance(), MAKEINTRESOURCEA(IDD_NAME), stale, &ProbeProc, 0), 0)
      << "an invalid owner gives 0";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(CreateDialogIndirectParamA(Instance(), nullptr, frame_, &ProbeProc, 0), nullptr);
  EXPECT_FALSE(EndDialog(stale, 1));
  RECT r{1, 1, 1, 1};
  SetLastError(0);
  // The frame is a valid window but no dialog, so it has no font units to map with; the error
  // differs from that of a stale handle.
  EXPECT_FALSE(MapDialogRect(frame_, &r));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINDOW_NOT_DIALOG));
  EXPECT_FALSE(IsDialogMessageA(nullptr, nullptr));
  EXPECT_EQ(console_.output, "");
}

}  // namespace
