// The "Command: " prompt: names typed there run built-in or registered commands.
#include <exception>

#include "arxruntime.h"
#include "drawingview.h"

namespace {

// Runs a registered command, keeping its module loaded while it runs.
void Invoke(const AcEdCommand* command) {
  AcRxFunctionPtr function = command->functionAddr();
  const std::u16string name = command->globalName();
  void* app = arxi::ApplicationOfFunction(function);
  arxi::EnterApplication(app);
  try {
    function();
  } catch (const std::exception& e) {
    arxi::EnsureLineStart();
    std::u16string why = arxi::FromUtf8(e.what());
    if (why.empty() || why.back() != u'.') why += u'.';
    arxi::Output(u"Command " + name + u" failed: " + why + u"\n");
  } catch (...) {
    arxi::EnsureLineStart();
    arxi::Output(u"Command " + name + u" failed.\n");
  }
  arxi::LeaveApplication(app);
  // Told after the command's module is left: a reactor may queue the next command.
  ArxRuntime::notifyEditor(EditorEvent::kCommandEnded, nullptr, name.c_str());
}

// '_' asks for the global (untranslated) name, '.' for the built-in command (built-in commands
// are always found first); both may come together in either order.
bool RunTyped(const std::u16string& typed) {
  size_t i = 0;
  bool global = false;
  while (i < typed.size() && (typed[i] == u'_' || typed[i] == u'.')) {
    if (typed[i] == u'_') global = true;
    ++i;
  }
  const std::u16string name = arxi::Upper(typed.substr(i));
  if (!name.empty()) {
    if (arxi::RunBuiltinCommand(name)) return true;
    if (AcEdCommandStack* stack = arxi::CommandStack()) {
      AcEdCommand* command = global ? nullptr : stack->lookupCmd(name.c_str(), false, true, true);
      if (!command) command = stack->lookupCmd(name.c_str(), true, true, true);
      if (command) {
        Invoke(command);
        return true;
      }
    }
  }
  arxi::EnsureLineStart();
  arxi::Output(u"Unknown command \"" + arxi::Upper(typed) + u"\".\n");
  return false;
}

}  // namespace

namespace arxp {

LoopEnd RunCommandLoop() {
  const std::u16string prompt = u"Command: ";
  while (!QuitRequested()) {
    arxi::EnsureLineStart();
    // What the last command picked is no longer shown as picked.
    arxi::SetHighlighted({});
    std::u16string typed;
    if (!arxi::ReadAnswer(&prompt, typed, true)) return LoopEnd::kEndOfInput;
    // Escape with no command running cancels nothing, as it does at any prompt.
    if (arxi::IsCancelAnswer(typed)) {
      arxi::EnsureLineStart();
      arxi::Output(u"*Cancel*\n");
      continue;
    }
    if (!typed.empty()) RunTyped(typed);
  }
  return LoopEnd::kQuit;
}

bool RunCommand(const std::string& name) { return RunTyped(arxi::FromUtf8(name)); }

bool QuitRequested() { return arxi::QuitFlag(); }

}  // namespace arxp
