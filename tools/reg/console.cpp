// The tool's terminal: text conversions, messages and yes/no questions.
#include <cstdio>
#include <iostream>

#include "reg.h"

namespace reg {

// These texts carry no line end; callers add "\n" when printing.
const char* const kSuccess = "The operation completed successfully.";
const char* const kNotFound = "ERROR: The system was unable to find the specified registry key or value.";
const char* const kCancelled = "The operation was cancelled by the user.";

namespace {

// The first call measures and the second fills. Passing the length keeps embedded zeros and adds
// no terminator. Empty text returns early because the API rejects a length of zero; a failed
// conversion also yields an empty string.
std::u16string ToWide(UINT codePage, const std::string& text) {
  if (text.empty()) return std::u16string();
  int count = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::u16string wide(static_cast<size_t>(count), u'\0');
  if (count > 0) MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], count);
  return wide;
}

std::string FromWide(UINT codePage, const std::u16string& wide) {
  if (wide.empty()) return std::string();
  int count =
      WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(count), '\0');
  if (count > 0) {
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), &text[0], count, nullptr, nullptr);
  }
  return text;
}

}  // namespace

// Text is held in the ANSI code page inside the tool and is UTF-8 at the terminal; both directions
// pass through UTF-16.
std::string FromTerminal(const std::string& utf8) { return FromWide(CP_ACP, ToWide(CP_UTF8, utf8)); }
std::string ToTerminal(const std::string& ansi) { return FromWide(CP_UTF8, ToWide(CP_ACP, ansi)); }
std::u16string AnsiToUtf16(const std::string& ansi) { return ToWide(CP_ACP, ansi); }
std::string Utf16ToAnsi(const std::u16string& wide) { return FromWide(CP_ACP, wide); }

// Returns false for malformed UTF-8 and then leaves `ansi` untouched. Success does not mean a
// lossless result: characters the ANSI code page lacks are still replaced.
bool Utf8ToAnsi(const std::string& utf8, std::string& ansi) {
  // Handled apart, since a count of zero below means failure.
  if (utf8.empty()) {
    ansi.clear();
    return true;
  }
  int count =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (count <= 0) return false;
  ansi = FromWide(CP_ACP, ToWide(CP_UTF8, utf8));
  return true;
}

void Print(const std::string& ansi) {
  std::string text = ToTerminal(ansi);
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void PrintError(const std::string& ansi) {
  // Pushes out buffered normal output first, so that the error appears after it when both streams
  // share a terminal.
  std::fflush(stdout);
  std::string text = ToTerminal(ansi);
  std::fwrite(text.data(), 1, text.size(), stderr);
}

bool Confirm(const std::string& question) {
  Print(question);
  // The question has no line end, so buffered output could hold it back while the tool waits for
  // input.
  std::fflush(stdout);
  std::string answer;
  // End of input counts as "no", so a run without input does not go ahead; the line end closes the
  // open question line.
  if (!std::getline(std::cin, answer)) {
    Print("\n");
    return false;
  }
  while (!answer.empty() && (answer.back() == '\r' || answer.back() == ' ')) answer.pop_back();
  // The cast matters because tolower is undefined for negative char values.
  for (char& c : answer) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return answer == "y" || answer == "yes";
}

// Gives the message without a line end. Codes not listed here keep their number in the text.
std::string ErrorText(LONG error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return kNotFound;
    case ERROR_ACCESS_DENIED:
      return "ERROR: Access is denied.";
    case ERROR_KEY_DELETED:
      return "ERROR: Illegal operation attempted on a registry key that has been marked for deletion.";
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER:
      return "ERROR: Invalid key name.";
    default:
      return "ERROR: The registry operation failed with error " + std::to_string(error) + ".";
  }
}

}  // namespace reg
