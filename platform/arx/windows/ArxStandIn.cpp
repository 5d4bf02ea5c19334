// The part of the CAD runtime that the Windows build's tests need, for Windows: the command line
// as a sink of printed text (acutPrintf and the runtime's own Print), the runtime's start and stop
// as tests drive them, and the texts that the runtime's handle code and wide printf share. The
// handles, the heap and the wide printf themselves are the runtime's own sources.
#include <windows.h>

#include <cstdarg>
#include <string>
#include <utility>
#include <vector>

#include "arxruntime.h"

namespace {

struct CommandLine {
  bool running = false;
  arxp::OutputSink sink;
  arxp::LineReader terminal;
  bool echoAnswers = false;
};
CommandLine& Line() {
  static CommandLine line;
  return line;
}

std::u16string Convert(UINT codePage, const std::string& text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring wide(size_t(n), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), &wide[0], n);
  return std::u16string(wide.begin(), wide.end());
}

std::string Convert(UINT codePage, const std::u16string& text) {
  if (text.empty()) return {};
  std::wstring wide(text.begin(), text.end());
  int n = WideCharToMultiByte(codePage, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), int(wide.size()), &out[0], n, nullptr, nullptr);
  return out;
}

}  // namespace

namespace arxi {

std::u16string Wide(const ACHAR* text) {
  return text ? std::u16string(reinterpret_cast<const char16_t*>(text)) : std::u16string();
}
std::u16string FromUtf8(const std::string& utf8) { return Convert(CP_UTF8, utf8); }
std::string ToUtf8(const std::u16string& wide) { return Convert(CP_UTF8, wide); }
std::u16string FromAnsi(const std::string& ansi) { return Convert(CP_ACP, ansi); }
std::string ToAnsi(const std::u16string& wide) { return Convert(CP_ACP, wide); }

bool CopyOut(const std::u16string& text, ACHAR* buffer, size_t bufferLength) {
  if (buffer == nullptr || bufferLength == 0) return false;
  size_t n = text.size() < bufferLength ? text.size() : bufferLength - 1;
  for (size_t i = 0; i < n; ++i) buffer[i] = ACHAR(text[i]);
  buffer[n] = 0;
  return n == text.size();
}

void Output(const std::u16string& text, unsigned destinations) {
  std::string utf8 = ToUtf8(text);
  if (Line().sink)
    Line().sink(utf8, destinations);
  else
    fputs(utf8.c_str(), stdout);
}

}  // namespace arxi

int acutPrintf(const ACHAR* format, ...) {
  if (format == NULL) return -1;
  std::u16string text;
  va_list args;
  va_start(args, format);
  int n = arxi::FormatWide(text, reinterpret_cast<const char16_t*>(format), args);
  va_end(args);
  if (n > 0) arxi::Output(text);
  return n;
}

namespace arxp {

bool Start(const std::string&, std::string* error) {
  if (Line().running) {
    if (error) *error = "the CAD runtime is running already";
    return false;
  }
  Line().running = true;
  return true;
}
void Stop() { Line() = CommandLine(); }
bool IsRunning() { return Line().running; }
void SetOutputSink(OutputSink sink) { Line().sink = std::move(sink); }
void SetTerminal(LineReader reader, bool echoAnswers) {
  Line().terminal = std::move(reader);
  Line().echoAnswers = echoAnswers;
}
LineReader ReaderOfLines(std::vector<std::string> lines) {
  size_t next = 0;
  return [lines = std::move(lines), next](std::string& line) mutable {
    if (next >= lines.size()) return false;
    line = lines[next++];
    return true;
  };
}
void Print(const std::string& utf8) { arxi::Output(arxi::FromUtf8(utf8)); }

}  // namespace arxp
