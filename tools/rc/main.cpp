// vornrc: compiles a Windows resource script into a C++ file holding the module's resource table.
//   vornrc [-I dir]... [-D name[=value]]... [--depfile file] -o out.cpp script.rc
#include <cstdio>
#include <fstream>
#include <iostream>

#include "vornrc.h"

namespace {

// Exit code 2 stands for a wrong command line, 1 for a failed compilation or write.
int Usage() {
  std::cerr << "usage: vornrc [-I dir]... [-D name[=value]]... [--depfile file] -o out.cpp script.rc\n";
  return 2;
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes the buffer, so a write that fails at the last moment still shows in the stream
  // state tested next.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> includeDirs;
  std::string output, script, depfile;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the value from the same argument (-Idir) or from the next one (-I dir), stepping i
    // past it. A missing value gives an empty string, which for -o ends in the usage message.
    auto value = [&](const std::string& flag) -> std::string {
      if (a.size() > flag.size()) return a.substr(flag.size());
      if (i + 1 >= argc) return "";
      return argv[++i];
    };
    if (a.rfind("-I", 0) == 0) {
      includeDirs.push_back(value("-I"));
    } else if (a == "-o") {
      output = value("-o");
    } else if (a == "--depfile") {
      depfile = value("--depfile");
    } else if (!a.empty() && a[0] == '-') {
      return Usage();
    } else if (script.empty()) {
      script = a;
    } else {
      return Usage();
    }
  }
  if (output.empty() || script.empty()) return Usage();

  try {
    vornrc::ResourceSet set = vornrc::CompileFile(script, includeDirs);
    std::vector<uint8_t> table = vornrc::BuildTable(set);
    if (!WriteFile(output, vornrc::EmitSource(table, script))) {
      std::cerr << "vornrc: cannot write " << output << "\n";
      return 1;
    }
    if (!depfile.empty()) {
      // A make rule: the output depends on each file in set.inputs, which includes icons and data
      // files the parser read as well as scripts.
      std::string deps = output + ":";
      for (const std::string& f : set.inputs) deps += " \\\n  " + f;
      if (!WriteFile(depfile, deps + "\n")) {
        std::cerr << "vornrc: cannot write " << depfile << "\n";
        return 1;
      }
    }
  } catch (const vornrc::CompileError& e) {
    std::cerr << e.Message() << "\n";
    // Removed so that output left from an earlier run does not look up to date to the build.
    std::remove(output.c_str());
    return 1;
  }
  return 0;
}
