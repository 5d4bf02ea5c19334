// cadhost: the CAD application around the runtime. It opens the drawing, loads the start-up
// modules, runs the script and then the terminal through the runtime's command line, saves the
// drawing when asked to, and shuts the runtime down.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "arxpersonality.h"
#include "console.h"
#include "options.h"
#include "win32personality.h"

namespace {

int Refuse(const std::string& sentence, CadStatus status) {
  std::fprintf(stderr, "cadhost: %s\n", sentence.c_str());
  return status;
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
    return kBadCommandLine;
  }
  if (options.help) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  const bool gtk = options.ui == "gtk";
  // Without a display nothing of the gtk user interface can start: said first, before anything
  // that would follow from it.
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (gtk && !(x11 && *x11) && !(wayland && *wayland))
    return Refuse("the gtk user interface cannot start: no display is set (DISPLAY is empty).", kSessionFailed);
  // The personality's windows and message boxes are chosen before any exists; the main window
  // shows the drawing whichever back end presents them.
  if (gtk && !win32p::SetUiBackend("gtk"))
    std::fprintf(stderr,
                 "cadhost: the Windows personality of this build has no gtk back end; dialogs and "
                 "message boxes stay on the command line.\n");
  // The main module makes its own folder the current one when it loads; what the command line
  // names stays where the person meant it.
  char startFolder[PATH_MAX];
  if (!getcwd(startFolder, sizeof startFolder))
    return Refuse("the current folder cannot be read.", kSessionFailed);
  ResolvePaths(options, startFolder);

  std::ifstream script;
  if (!options.script.empty()) {
    script.open(options.script);
    if (!script) return Refuse("cannot read the script " + options.script + ".", kScriptUnreadable);
  }
  Console console;
  if (!options.transcript.empty() && !console.OpenTranscript(options.transcript, error))
    return Refuse(error, kTranscriptUnwritable);

  console.Install();
  if (!arxp::Start(options.drawing.empty() ? "Drawing1.dwg" : options.drawing, &error)) {
    console.Uninstall();
    std::fprintf(stderr, "cadhost: the CAD runtime cannot start: %s.\n", error.c_str());
    return kSessionFailed;
  }
  // A script run on an empty drawing in place of the one named would be no use, and saving it
  // could write over the drawing that could not be read.
  std::string why;
  if (!options.drawing.empty() && !arxp::OpenDrawing(options.drawing, &why)) {
    arxp::Print("Cannot open drawing " + options.drawing + ": " + why + "\n");
    arxp::Stop();
    console.Uninstall();
    return kDrawingUnreadable;
  }
  if (gtk && !arxp::OpenDrawingWindow(&why)) {
    arxp::Stop();
    console.Uninstall();
    return Refuse("the gtk user interface cannot start: " + why + ".", kSessionFailed);
  }

  if (gtk) {
    // The script is typed into the window's command line; the person goes on there.
    if (!options.script.empty()) arxp::SetScript(arxp::DrawingWindowScript(ReaderOf(script)));
    arxp::SetTerminal(arxp::DrawingWindowReader(), false);
  } else {
    // A person at a terminal goes on after the script; piped input is read only without one. A
    // picture alone is made without reading any.
    const bool interactive = isatty(STDIN_FILENO) == 1;
    if (!options.script.empty()) arxp::SetScript(ReaderOf(script));
    if ((options.script.empty() && options.plot.empty()) || (!options.script.empty() && interactive))
      arxp::SetTerminal(ReaderOf(std::cin), !interactive);
  }

  int status = kEndedNormally;
  for (const std::string& module : options.loads)
    if (!arxp::LoadApplication(module) && status == kEndedNormally) status = kLoadFailed;
  // A picture alone has no input to read.
  if (gtk || !options.script.empty() || options.plot.empty()) arxp::RunCommandLoop();
  if (!options.save.empty()) {
    if (arxp::SaveDrawing(options.save, &why)) {
      arxp::Print("Drawing saved to " + options.save + ".\n");
    } else {
      arxp::Print("Cannot save the drawing to " + options.save + ": " + why + "\n");
      if (status == kEndedNormally) status = kSessionFailed;
    }
  }
  arxp::PlotOptions plot;
  plot.view = options.view;
  plot.compareWith = options.markChanges;
  plot.alsoShow = options.extentsWith;
  plot.label = options.label;
  plot.zoomToChanges = options.zoomChanges;
  if (!options.plot.empty() && !arxp::PlotDrawing(options.plot, plot, &why)) {
    arxp::Print("Cannot write the drawing to " + options.plot + ": " + why + ".\n");
    if (status == kEndedNormally) status = kSessionFailed;
  }
  arxp::Stop();
  console.Uninstall();
  return status;
}
