// The reg tool: shared pieces of its commands.
#pragma once

#include <string>
#include <vector>

#include "windows.h"
#include "winreg.h"

namespace reg {

// Texts inside the tool are ANSI (Windows-1252), as the registry's A functions take them; the
// terminal and the command line speak UTF-8.
std::string FromTerminal(const std::string& utf8);
std::string ToTerminal(const std::string& ansi);
std::u16string AnsiToUtf16(const std::string& ansi);
std::string Utf16ToAnsi(const std::u16string& wide);
// UTF-8 bytes as ANSI; false when they are not valid UTF-8.
bool Utf8ToAnsi(const std::string& utf8, std::string& ansi);

// Writes ANSI text to standard output or standard error.
void Print(const std::string& ansi);
void PrintError(const std::string& ansi);

// Asks a yes/no question on the terminal; the end of input answers No.
bool Confirm(const std::string& question);

extern const char* const kSuccess;
extern const char* const kNotFound;
extern const char* const kCancelled;

// A key name as the tool's arguments and .reg files write it: a root and a path below it.
struct KeyName {
  HKEY root = nullptr;
  std::string rootName;  // the long form, HKEY_CURRENT_USER
  std::string path;      // below the root, without leading or trailing separators
  std::string Full() const { return path.empty() ? rootName : rootName + "\\" + path; }
};
bool ParseKeyName(const std::string& text, KeyName& key);

// A value as read from a key.
struct Value {
  std::string name;
  DWORD type = REG_NONE;
  std::string data;
};
// Values of a key in enumeration order; false on a registry error (kept in *error).
bool ReadValues(HKEY key, std::vector<Value>& values, LONG* error);
// Names of the subkeys in enumeration order.
bool ReadSubkeys(HKEY key, std::vector<std::string>& names, LONG* error);

std::string TypeName(DWORD type);
// The type for a name such as REG_SZ (any letter case); false for an unknown name.
bool TypeFromName(const std::string& name, DWORD& type);
// The data as `reg query` shows it.
std::string DataText(const Value& value);

// A command's arguments: positional ones, and switches known to the command (any letter case,
// written with '/' or '-'), some of which take the next argument as their value.
struct Switch {
  const char* name;  // without the leading '/'
  bool takesValue;
};
struct Arguments {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> switches;  // lower-case name, value
  bool Has(const char* name) const;
  const std::string* ValueOf(const char* name) const;
};
// False (with a message printed) when a switch lacks its value or is given twice.
bool ParseArguments(const char* command, const std::vector<std::string>& args, const std::vector<Switch>& known,
                    Arguments& parsed);
// Prints the syntax error of a command and gives exit code 1.
int SyntaxError(const char* command);

// The message that Windows gives for a registry error.
std::string ErrorText(LONG error);

// The commands; each gives the exit code.
int Query(const std::vector<std::string>& args);
int Add(const std::vector<std::string>& args);
int Delete(const std::vector<std::string>& args);
int Import(const std::vector<std::string>& args);
int Export(const std::vector<std::string>& args);

}  // namespace reg
