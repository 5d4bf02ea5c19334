// Runs a command-line tool as a child process and collects what it printed and how it ended.
#pragma once

#include <stdio.h>
#include <sys/wait.h>

#include <string>

struct ToolRun {
  std::string output;  // standard output and standard error
  int status;          // exit status, -1 when the tool did not exit by itself
};

// `tool` is the program's path, `arguments` the rest of the command line as the shell reads it.
inline ToolRun RunTool(const std::string& tool, const std::string& arguments) {
  ToolRun run{"", -1};
  FILE* pipe = popen((tool + " " + arguments + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}
