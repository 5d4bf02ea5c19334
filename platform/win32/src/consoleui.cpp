// The console back end: nothing is drawn; message boxes are asked on the CAD command line.
//
// A message box prints, through the console host:
//
//   <blank line>
//   ** <caption> **
//   <icon word> <first line of the text>      icon word: "Error:", "Warning:", "Information:",
//   <further lines of the text>                          "Question:", or nothing
//   [<button>/<button>/...]: <answer>
//
// The answer is a button's label or its accelerator letter, in any letter case (spaces in a label
// may be left out: "tryagain"). An empty answer presses the default button, as Enter does. Any
// other answer prints why it was refused and asks again. At the end of the input the box takes
// its Escape answer and prints it after the prompt, so a transcript shows what was chosen.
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

class ConsoleUi final : public UiBackend {
 public:
  const char* Name() const override { return "console"; }

  int ShowMessageBox(const MessageBoxRequest& box) override {
    const ConsoleHost& host = GetConsoleHost();
    host.write(BoxText(box).c_str(), host.context);
    const std::string prompt = Prompt(box);
    for (;;) {
      host.write(prompt.c_str(), host.context);
      std::string line;
      if (!host.readLine(line, host.context)) {
        host.write((std::string(LabelOf(box, box.escapeId)) + "\n").c_str(), host.context);
        return box.escapeId;
      }
      std::string answer = Trimmed(line);
      if (answer.empty()) return box.defaultId;
      if (const MessageBoxButton* button = Match(box, answer)) return button->id;
      std::string refusal =
          "\"" + answer + "\" is not a button of this box; answer " + ButtonList(box) + ".\n";
      host.write(refusal.c_str(), host.context);
    }
  }

  RECT PrimaryDisplay() const override { return RECT{0, 0, kScreenWidth, kScreenHeight}; }
  RECT WorkArea() const override {
    return RECT{0, 0, kScreenWidth, kScreenHeight - kTaskBarHeight};
  }
};

}  // namespace

UiBackend& ConsoleUiBackend() {
  static ConsoleUi backend;
  return backend;
}

}  // namespace win32p
