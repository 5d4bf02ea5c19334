// The console back end: nothing is drawn; message boxes and dialogs are worked on the CAD command
// line.
//
// A message box prints, through the console host:
//
//   <blank line>
//   ** <caption> **
//   <icon word> <first line of the text>      icon word: "Error:", "Warning:", "Information:",
//     <further lines of the text>                        "Question:", or nothing
//   [<button>/<button>/...]: <answer>
//
// The further lines are indented by two blanks, so that no line of a box's text can pass for a
// line of the command line ("Command: ..."). Everything the back end prints shows its control
// characters other than line break and tab as text (ShowControlCharacters).
//
// The answer is a button's label or its accelerator letter, in any letter case (spaces in a label
// may be left out: "tryagain"). An empty answer presses the default button, as Enter does. Any
// other answer prints why it was refused and asks again. At the end of the input the box takes
// its Escape answer and prints it after the prompt, so a transcript shows what was chosen.
//
// A dialog prints, when it opens (first shown, after WM_INITDIALOG):
//
//   <blank line>
//   [<caption>]
//   <text of each visible static text control, in creation order, without its '&' marks>
//
// and later "[<caption>]" when its caption changes, the new text of a static text control when
// that changes, and "[<caption> closed]" when it is destroyed. A modal dialog asks for action
// lines (dialogactions.cpp) with the prompt "Dialog action: "; at the end of the input it prints
// "escape" after the prompt and the dialog takes its Escape answer. The "show" action prints
//
//   [<caption>]
//     <id> <kind> "<text>"[ (default, checked, read-only, disabled, hidden)]
//
// for every control, kind being button, edit, static, list box, scroll bar, combo box or the
// class name. Nothing of this is printed for a dialog that is never shown.
//
// Dialog units: the console has no fonts, so a dialog font of P points has the fixed base units
// (6P/8) x (13P/8) pixels, rounded (8 pt: 6 x 13, as the usual 8-point dialog font on a 96-dpi
// display); the system font (no DS_SETFONT) has 8 x 16.
#include <algorithm>
#include <cctype>
#include <string>

#include "uibackend.h"
#include "win32personality.h"

namespace win32p {

namespace {

// The console's virtual primary display, with a task bar of 40 pixels at the bottom.
constexpr LONG kScreenWidth = 1920;
constexpr LONG kScreenHeight = 1080;
constexpr LONG kTaskBarHeight = 40;

const char* IconWord(MessageBoxIcon icon) {
  switch (icon) {
    case MessageBoxIcon::Error: return "Error:";
    case MessageBoxIcon::Warning: return "Warning:";
    case MessageBoxIcon::Information: return "Information:";
    case MessageBoxIcon::Question: return "Question:";
    case MessageBoxIcon::None: break;
  }
  return nullptr;
}

// Lower case without spaces, for comparing answers with labels.
std::string Folded(const std::string& text) {
  std::string folded;
  for (unsigned char c : text) {
    if (!std::isspace(c)) folded += static_cast<char>(std::tolower(c));
  }
  return folded;
}

std::string Trimmed(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

// The printed box: everything before the prompt.
std::string BoxText(const MessageBoxRequest& box) {
  std::string out = "\n** " + box.caption + " **\n";
  std::string body;
  for (char c : box.text) {
    if (c != '\r') body += c;  // CR LF and LF both end a line
  }
  std::string indented;
  for (char c : body) {
    indented += c;
    if (c == '\n') indented += "  ";
  }
  body = indented;
  const char* word = IconWord(box.icon);
  if (word) body = body.empty() ? std::string(word) : std::string(word) + " " + body;
  if (!body.empty()) out += body + "\n";
  return out;
}

std::string Prompt(const MessageBoxRequest& box) {
  std::string prompt = "[";
  for (size_t i = 0; i < box.buttons.size(); ++i) {
    if (i) prompt += "/";
    prompt += box.buttons[i].label;
  }
  return prompt + "]: ";
}

// "OK or Cancel", "Yes, No or Cancel".
std::string ButtonList(const MessageBoxRequest& box) {
  std::string list;
  for (size_t i = 0; i < box.buttons.size(); ++i) {
    if (i) list += (i + 1 == box.buttons.size()) ? " or " : ", ";
    list += box.buttons[i].label;
  }
  return list;
}

const MessageBoxButton* Match(const MessageBoxRequest& box, const std::string& answer) {
  std::string folded = Folded(answer);
  for (const MessageBoxButton& button : box.buttons) {
    if (folded == Folded(button.label)) return &button;
  }
  if (folded.size() == 1) {
    for (const MessageBoxButton& button : box.buttons) {
      if (button.accelerator &&
          std::tolower(static_cast<unsigned char>(button.accelerator)) == folded[0]) {
        return &button;
      }
    }
  }
  return nullptr;
}

const char* LabelOf(const MessageBoxRequest& box, int id) {
  for (const MessageBoxButton& button : box.buttons) {
    if (button.id == id) return button.label;
  }
  return "";
}

// A text as printed lines: CR LF and LF end a line; no line break at the end.
std::string Lines(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out += c;
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

const char* KindWord(const DialogControlView& control) {
  switch (control.kind) {
    case DialogControlKind::Button: return "button";
    case DialogControlKind::Edit: return "edit";
    case DialogControlKind::Static: return "static";
    case DialogControlKind::ListBox: return "list box";
    case DialogControlKind::ScrollBar: return "scroll bar";
    case DialogControlKind::ComboBox: return "combo box";
    case DialogControlKind::Other: break;
  }
  return nullptr;
}

std::string ControlLine(const DialogControlView& control) {
  const char* kind = KindWord(control);
  std::string line = "  " + std::to_string(control.id) + " " + (kind ? kind : control.className) +
                     " \"" + Lines(control.text) + "\"";
  std::string flags;
  auto flag = [&flags](bool on, const char* word) {
    if (!on) return;
    if (!flags.empty()) flags += ", ";
    flags += word;
  };
  flag(control.isDefault, "default");
  flag(control.checked, "checked");
  flag(control.readOnly, "read-only");
  flag(!control.enabled, "disabled");
  flag(!control.visible, "hidden");
  if (!flags.empty()) line += " (" + flags + ")";
  return line + "\n";
}

void Write(const std::string& text) {
  const ConsoleHost& host = GetConsoleHost();
  host.write(ShowControlCharacters(text).c_str(), host.context);
}

int Scaled(int pointSize, int unitsAt8) { return std::max(1, (pointSize * unitsAt8 + 4) / 8); }

class ConsoleUi final : public UiBackend {
 public:
  const char* Name() const override { return "console"; }

  int ShowMessageBox(const MessageBoxRequest& box) override {
    const ConsoleHost& host = GetConsoleHost();
    Write(BoxText(box));
    const std::string prompt = Prompt(box);
    for (;;) {
      Write(prompt);
      std::string line;
      if (!host.readLine(line, host.context)) {
        Write(std::string(LabelOf(box, box.escapeId)) + "\n");
        return box.escapeId;
      }
      std::string answer = Trimmed(line);
      if (answer.empty()) return box.defaultId;
      if (const MessageBoxButton* button = Match(box, answer)) return button->id;
      std::string refusal =
          "\"" + answer + "\" is not a button of this box; answer " + ButtonList(box) + ".\n";
      Write(refusal);
    }
  }

  void DialogOpened(const DialogView& dialog) override {
    std::string out = "\n[" + dialog.caption + "]\n";
    for (const DialogControlView& control : dialog.controls) {
      std::string text = Lines(control.text);
      if (control.showsText && control.visible && !text.empty()) out += text + "\n";
    }
    Write(out);
  }

  void DialogCaptionChanged(HWND, const std::string& caption) override {
    Write("[" + caption + "]\n");
  }

  void DialogStaticChanged(HWND, const DialogControlView& control) override {
    std::string text = Lines(control.text);
    if (control.visible && !text.empty()) Write(text + "\n");
  }

  void DialogClosed(HWND, const std::string& caption) override {
    Write("[" + caption + " closed]\n");
  }

  bool ReadDialogAction(const DialogView&, std::string& line) override {
    const ConsoleHost& host = GetConsoleHost();
    Write("Dialog action: ");
    if (host.readLine(line, host.context)) return true;
    Write("escape\n");
    return false;
  }

  void ShowDialog(const DialogView& dialog) override {
    std::string out = "[" + dialog.caption + "]\n";
    for (const DialogControlView& control : dialog.controls) out += ControlLine(control);
    Write(out);
  }

  void DialogNotice(HWND, const std::string& sentence) override { Write(sentence + "\n"); }

  SIZE DialogBaseUnits(const std::string& typeface, int pointSize) const override {
    if (typeface.empty() || pointSize <= 0) return SIZE{8, 16};
    return SIZE{Scaled(pointSize, 6), Scaled(pointSize, 13)};
  }

  RECT PrimaryDisplay() const override { return RECT{0, 0, kScreenWidth, kScreenHeight}; }
  RECT WorkArea() const override {
    return RECT{0, 0, kScreenWidth, kScreenHeight - kTaskBarHeight};
  }
};

}  // namespace

std::string ShowControlCharacters(const std::string& utf8) {
  static const char kHex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const bool lineEnd = c == '\n' || (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n');
    if ((c < 0x20 && c != '\t' && !lineEnd) || c == 0x7F) {
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 0xF];
    } else if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
      const unsigned char control = static_cast<unsigned char>(utf8[++i]);
      shown += "\\u00";
      shown += kHex[control >> 4];
      shown += kHex[control & 0xF];
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

UiBackend& ConsoleUiBackend() {
  static ConsoleUi backend;
  return backend;
}

}  // namespace win32p
