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
  std::string drawing;
  bool help = false;
};

// False with a sentence in `error` when the command line cannot be used.
bool ParseOptions(int argc, char** argv, CadOptions& options, std::string& error);

const char* UsageText();
