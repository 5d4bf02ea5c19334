// cadhost's command line: options in the "--name VALUE" or "--name=VALUE" form, then the drawing.
#include "options.h"

#include <cstring>

#include "win32personality.h"

namespace {

// The value of an option that takes one; advances i past it.
bool TakeValue(int argc, char** argv, int& i, const std::string& name, std::string& value,
               std::string& error) {
  std::string arg = argv[i];
  if (arg.size() > name.size() && arg.compare(0, name.size() + 1, name + "=") == 0) {
    value = arg.substr(name.size() + 1);
  } else if (i + 1 < argc) {
    value = argv[++i];
  } else {
    error = "the option " + name + " needs a value.";
    return false;
  }
  if (value.empty()) {
    error = "the option " + name + " needs a value.";
    return false;
  }
  return true;
}

bool Is(const char* arg, const char* name) {
  size_t n = std::strlen(name);
  return std::strncmp(arg, name, n) == 0 && (arg[n] == 0 || arg[n] == '=');
}

// Drive letters, Unix roots and roots of the drive are absolute; a leading "./" is dropped. A
// relative path with back slashes is a Windows one and stays one.
std::string Resolved(const std::string& path, const std::string& startFolder) {
  if (path.empty() || path[0] == '/' || path[0] == '\\' || (path.size() >= 2 && path[1] == ':'))
    return path;
  std::string rest = path;
  while (rest.size() > 2 && rest[0] == '.' && (rest[1] == '/' || rest[1] == '\\'))
    rest.erase(0, 2);
  if (rest.find('\\') != std::string::npos)
    return win32p::AnsiToUtf8(win32p::ToWindowsPath(startFolder)) + "\\" + rest;
  return (startFolder == "/" ? "" : startFolder) + "/" + rest;
}

}  // namespace

void ResolvePaths(CadOptions& options, const std::string& startFolder) {
  for (std::string& module : options.loads) module = Resolved(module, startFolder);
  for (std::string* path :
       {&options.script, &options.transcript, &options.save, &options.plot, &options.drawing,
        &options.markChanges, &options.extentsWith})
    *path = Resolved(*path, startFolder);
}

bool ParseOptions(int argc, char** argv, CadOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      options.help = true;
    } else if (Is(arg, "--ui")) {
      if (!TakeValue(argc, argv, i, "--ui", options.ui, error)) return false;
      if (options.ui != "console" && options.ui != "gtk") {
        error = "unknown user interface \"" + options.ui + "\" (use console or gtk).";
        return false;
      }
    } else if (Is(arg, "--load")) {
      std::string file;
      if (!TakeValue(argc, argv, i, "--load", file, error)) return false;
      options.loads.push_back(file);
    } else if (Is(arg, "--script")) {
      if (!TakeValue(argc, argv, i, "--script", options.script, error)) return false;
    } else if (Is(arg, "--transcript")) {
      if (!TakeValue(argc, argv, i, "--transcript", options.transcript, error)) return false;
    } else if (Is(arg, "--save")) {
      if (!TakeValue(argc, argv, i, "--save", options.save, error)) return false;
    } else if (Is(arg, "--plot")) {
      if (!TakeValue(argc, argv, i, "--plot", options.plot, error)) return false;
    } else if (Is(arg, "--view")) {
      if (!TakeValue(argc, argv, i, "--view", options.view, error)) return false;
      if (options.view != "top" && options.view != "front" && options.view != "side" && options.view != "iso") {
        error = "unknown view \"" + options.view + "\" (use top, front, side or iso).";
        return false;
      }
    } else if (Is(arg, "--mark-changes")) {
      if (!TakeValue(argc, argv, i, "--mark-changes", options.markChanges, error)) return false;
    } else if (Is(arg, "--extents-with")) {
      if (!TakeValue(argc, argv, i, "--extents-with", options.extentsWith, error)) return false;
    } else if (Is(arg, "--label")) {
      if (!TakeValue(argc, argv, i, "--label", options.label, error)) return false;
    } else if (std::strcmp(arg, "--zoom-changes") == 0) {
      options.zoomChanges = true;
    } else if (arg[0] == '-' && arg[1] != 0) {
      error = std::string("unknown option ") + arg + ".";
      return false;
    } else if (!options.drawing.empty()) {
      error = "only one drawing can be given.";
      return false;
    } else {
      options.drawing = arg;
    }
  }
  return true;
}

const char* UsageText() {
  return "Usage: cadhost [--ui console|gtk] [--load FILE]... [--script FILE] [--transcript FILE]\n"
         "               [--save FILE] [--plot FILE.png [--view top|front|side|iso]\n"
         "               [--mark-changes BEFORE.dxf [--label TEXT] [--zoom-changes]]\n"
         "               [--extents-with OTHER.dxf]] [DRAWING]\n"
         "\n"
         "The CAD application: opens the DRAWING (a DXF file, Windows or Unix path; without one\n"
         "the drawing is an empty Drawing1.dwg), loads the ObjectARX modules given with --load\n"
         "(Windows or Unix paths) in order, runs the script (one answer per line), then reads\n"
         "commands from the terminal. Without --script, standard input is read. The program ends\n"
         "at QUIT or at the end of the input. Relative paths start at the folder cadhost was\n"
         "started in. A drawing that cannot be read ends the program before anything runs, so\n"
         "nothing is saved over it; a module that cannot be loaded is reported and the session\n"
         "goes on, as the application's start-up list does. With --ui gtk the main window shows\n"
         "the drawing above the command line, the script is typed into it, and the person goes on\n"
         "there after the script.\n"
         "\n"
         "  --ui console|gtk   user interface of windows and message boxes (default console)\n"
         "  --load FILE        load an ObjectARX module at start; may be repeated\n"
         "  --script FILE      run this script before reading the terminal\n"
         "  --transcript FILE  write everything printed and answered to FILE\n"
         "  --save FILE        write the drawing to FILE (DXF) when the session ends\n"
         "  --plot FILE.png    write a picture of the drawing (PNG, 1920 x 1080, no display\n"
         "                     needed) when the session ends; without --script no input is read\n"
         "  --view VIEW        the picture seen from the top (default), front, side or iso\n"
         "  --mark-changes BEFORE.dxf\n"
         "                     draw what differs from BEFORE.dxf (by handle: new entities and\n"
         "                     changed ones) in the mark colour, fitting both drawings\n"
         "  --label TEXT       the label beside the marked entities\n"
         "  --zoom-changes     the picture shows the marked entities close up\n"
         "  --extents-with OTHER.dxf\n"
         "                     fit OTHER.dxf's extents too (a picture that matches one with\n"
         "                     --mark-changes pixel for pixel)\n"
         "  --help             show this text\n"
         "\n"
         "Exit status (the first problem met):\n"
         "  0  the session ended normally\n"
         "  1  the CAD runtime or the gtk user interface could not start, or the drawing could\n"
         "     not be saved or plotted\n"
         "  2  the command line cannot be used\n"
         "  3  the script cannot be read\n"
         "  4  the drawing cannot be read\n"
         "  5  a module given with --load could not be loaded\n"
         "  6  the transcript cannot be written\n";
}
