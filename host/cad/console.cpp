// The terminal gets what the person should see; the transcript gets everything, answers too.
#include "console.h"

#include <cerrno>
#include <cstring>

#include "arxpersonality.h"

// The sink holds a pointer to this object, so it is removed before the file closes and the object
// goes.
Console::~Console() {
  Uninstall();
  if (transcript_) std::fclose(transcript_);
}

// Mode "w" empties a transcript that already exists.
bool Console::OpenTranscript(const std::string& path, std::string& error) {
  transcript_ = std::fopen(path.c_str(), "w");
  if (!transcript_) {
    error = "cannot write the transcript " + path + ": " + std::strerror(errno) + ".";
    return false;
  }
  return true;
}

// The destinations are bits, so one text can go to both places. Each write is flushed at once,
// which keeps both outputs current if the process ends abruptly.
void Console::Write(const std::string& utf8, unsigned destinations, Console* self) {
  if (destinations & arxp::kTerminal) {
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
  }
  if ((destinations & arxp::kTranscript) && self->transcript_) {
    std::fwrite(utf8.data(), 1, utf8.size(), self->transcript_);
    std::fflush(self->transcript_);
  }
}

// The console must stay at its address until Uninstall, as the sink captures this.
void Console::Install() {
  arxp::SetOutputSink(
      [this](const std::string& utf8, unsigned destinations) { Write(utf8, destinations, this); });
}

void Console::Uninstall() {
  arxp::SetOutputSink(nullptr);
}
