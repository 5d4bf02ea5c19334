// cadhost's command line.
#pragma once

#include <string>
#include <vector>

struct CadOptions {
  std::string ui = "console";
  std::vector<std::string> loads;
  std::string script;
  std::string transcript;
  std::string save;
  std::string plot;
  std::string view = "top";     // of the picture
  std::string markChanges;      // a drawing whose differences the picture marks
  std::string extentsWith;      // a drawing whose extents the picture fits too
  std::string label;            // beside the marks
  bool zoomChanges = false;
  std::string drawing;
  bool help = false;
};

// False with a sentence in `error` when the command line cannot be used.
bool ParseOptions(int argc, char** argv, CadOptions& options, std::string& error);

// Makes every relative path of the options (modules, script, transcript, save file, drawing)
// start at `startFolder` (a Unix path), so that a module changing the current folder cannot
// move them. Windows paths stay Windows paths.
void ResolvePaths(CadOptions& options, const std::string& startFolder);

// What cadhost's exit status says.
enum CadStatus {
  kEndedNormally = 0,
  kSessionFailed = 1,  // the runtime could not start, or the drawing could not be saved
  kBadCommandLine = 2,
  kScriptUnreadable = 3,
  kDrawingUnreadable = 4,
  kLoadFailed = 5,
  kTranscriptUnwritable = 6,
};

const char* UsageText();
