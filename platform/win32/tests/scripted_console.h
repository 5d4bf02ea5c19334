// A CAD command line with scripted input and captured output, for the console back end's tests.
#pragma once

#include <deque>
#include <string>

struct ScriptedConsole {
  std::deque<std::string> input;
  std::string output;
  int reads = 0;

  static void Write(const char* utf8, void* context) { static_cast<ScriptedConsole*>(context)->output += utf8; }
  static bool ReadLine(std::string& line, void* context) {
    auto* console = static_cast<ScriptedConsole*>(context);
    ++console->reads;
    if (console->input.empty()) return false;
    line = console->input.front();
    console->input.pop_front();
    return true;
  }
};
