// cadhost's terminal and transcript. (Message boxes reach the command line through the runtime,
// which installs itself as the console host of the Windows personality when it starts.)
#pragma once

#include <cstdio>
#include <string>

class Console {
 public:
  Console() = default;
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // False with a sentence in `error` when the file cannot be written.
  bool OpenTranscript(const std::string& path, std::string& error);
  // Routes the runtime's output here.
  void Install();
  void Uninstall();

 private:
  static void Write(const std::string& utf8, unsigned destinations, Console* self);
  std::FILE* transcript_ = nullptr;
};
