// cadhost: the CAD application around the runtime. It opens the drawing, loads the start-up
// modules, runs the script and then the terminal through the runtime's command line, saves the
// drawing when asked to, and shuts the runtime down.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "arxpersonality.h"
#include "console.h"
#include "options.h"

namespace {

int Refuse(const std::string& sentence) {
  std::fprintf(stderr, "cadhost: %s\n", sentence.c_str());
  return 2;
}

arxp::LineReader ReaderOf(std::istream& in) {
  return [&in](std::string& line) { return static_cast<bool>(std::getline(in, line)); };
}

}  // namespace

int main(int argc, char** argv) {
  CadOptions options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "cadhost: %s\n%s", error.c_str(), UsageText());
    return 2;
  }
  if (options.help) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  if (options.ui == "gtk")
    return Refuse("the gtk user interface is not available yet; use --ui console.");

  std::ifstream script;
  if (!options.script.empty()) {
    script.open(options.script);
    if (!script) return Refuse("cannot read the script " + options.script + ".");
  }
  Console console;
  if (!options.transcript.empty() && !console.OpenTranscript(options.transcript, error))
    return Refuse(error);

  console.Install();
  if (!arxp::Start(options.drawing.empty() ? "Drawing1.dwg" : options.drawing, &error)) {
    console.Uninstall();
    std::fprintf(stderr, "cadhost: the CAD runtime cannot start: %s.\n", error.c_str());
    return 1;
  }
  // A person at a terminal goes on after the script; piped input is read only without one.
  const bool interactive = isatty(STDIN_FILENO) == 1;
  if (!options.script.empty()) arxp::SetScript(ReaderOf(script));
  if (options.script.empty() || interactive) arxp::SetTerminal(ReaderOf(std::cin), !interactive);

  // A drawing that cannot be read leaves an empty one of that name, as the application does.
  std::string why;
  if (!options.drawing.empty() && !arxp::OpenDrawing(options.drawing, &why))
    arxp::Print("Cannot open drawing " + options.drawing + ": " + why + "\n");

  for (const std::string& module : options.loads) arxp::LoadApplication(module);
  arxp::RunCommandLoop();
  int status = 0;
  if (!options.save.empty()) {
    if (arxp::SaveDrawing(options.save, &why)) {
      arxp::Print("Drawing saved to " + options.save + ".\n");
    } else {
      arxp::Print("Cannot save the drawing to " + options.save + ": " + why + "\n");
      status = 1;
    }
  }
  arxp::Stop();
  console.Uninstall();
  return status;
}
