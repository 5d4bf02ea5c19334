// reg: the command line, its switches, and the dispatch to the commands.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "reg.h"

namespace reg {

namespace {

std::string Lower(std::string text) {
  // The cast matters for characters from 0x80 up, as tolower is undefined for negative values
  // other than EOF.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

const char* const kUsage =
    "REG QUERY KeyName [/v ValueName | /ve] [/s]\n"
    "REG ADD KeyName [/v ValueName | /ve] [/t Type] [/s Separator] [/d Data] [/f]\n"
    "REG DELETE KeyName [/v ValueName | /ve | /va] [/f]\n"
    "REG IMPORT FileName\n"
    "REG EXPORT KeyName FileName [/y]\n"
    "\n"
    "  KeyName    ROOTKEY\\SubKey, ROOTKEY being HKLM, HKCU or HKCR (or their long names).\n"
    "  Type       REG_SZ (the default), REG_MULTI_SZ, REG_EXPAND_SZ, REG_DWORD, REG_QWORD, REG_BINARY, REG_NONE.\n"
    "  FileName   a .reg file.\n";

}  // namespace

// A switch given with an empty value still counts as present, since the pointer is what is tested.
bool Arguments::Has(const char* name) const { return ValueOf(name) != nullptr; }

// The pointer leads into the switches list, so it must not be kept while more switches are being
// added.
const std::string* Arguments::ValueOf(const char* name) const {
  for (const auto& entry : switches) {
    if (entry.first == name) return &entry.second;
  }
  return nullptr;
}

// Returns the exit code 1 so that a command can report the error and leave in one statement.
int SyntaxError(const char* command) {
  PrintError("ERROR: Invalid syntax.\nType \"REG " + Upper(command) + " /?\" for usage.\n");
  return 1;
}

// Sorts the arguments into switches and positionals. On false the message has been printed, and
// the caller just returns 1.
bool ParseArguments(const char* command, const std::vector<std::string>& args, const std::vector<Switch>& known,
                    Arguments& parsed) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const Switch* match = nullptr;
    // A lone "/" or "-" is not taken for a switch. Both signs are equal and case does not matter,
    // so -V is /v; the names in known must therefore be lower case.
    if (arg.size() > 1 && (arg[0] == '/' || arg[0] == '-')) {
      std::string name = Lower(arg.substr(1));
      for (const Switch& s : known) {
        if (name == s.name) match = &s;
      }
    }
    // Anything else is positional, so Unix file names that start with '/' need no quoting.
    if (!match) {
      // An unknown switch lands here too and shows up when the command counts its positionals.
      parsed.positional.push_back(arg);
      continue;
    }
    // A switch given twice is an error rather than the later one winning.
    if (parsed.Has(match->name)) {
      SyntaxError(command);
      return false;
    }
    std::string value;
    if (match->takesValue) {
      if (i + 1 >= args.size()) {
        SyntaxError(command);
        return false;
      }
      // The next argument is taken whatever it looks like, so "/v /f" asks for a value named /f.
      // Advancing i keeps it from being parsed again.
      value = args[++i];
    }
    parsed.switches.emplace_back(match->name, value);
  }
  return true;
}

}  // namespace reg

int main(int argc, char** argv) {
  std::vector<std::string> args;
  // Starts behind the program name and the command, so the commands see their own arguments alone.
  for (int i = 2; i < argc; ++i) args.push_back(reg::FromTerminal(argv[i]));
  // With no argument the command is empty, which matches no branch below and ends in the syntax
  // error.
  std::string command = argc > 1 ? reg::Lower(reg::FromTerminal(argv[1])) : std::string();
  if (command == "/?" || command == "-?" || command == "/h" || command == "--help") {
    reg::Print(reg::kUsage);
    return 0;
  }
  // Help is recognised here just as the first argument after the command, before the command runs.
  if (!args.empty() && (args[0] == "/?" || args[0] == "-?")) {
    reg::Print(reg::kUsage);
    return 0;
  }
  int code;
  if (command == "query") {
    code = reg::Query(args);
  } else if (command == "add") {
    code = reg::Add(args);
  } else if (command == "delete") {
    code = reg::Delete(args);
  } else if (command == "import") {
    code = reg::Import(args);
  } else if (command == "export") {
    code = reg::Export(args);
  } else {
    reg::PrintError(command.empty() ? "ERROR: Invalid syntax.\n" : "ERROR: Invalid operation \"" + command + "\".\n");
    reg::PrintError("Type \"REG /?\" for usage.\n");
    code = 1;
  }
  // Output still held in the stdout buffer is written before the code is returned.
  std::fflush(stdout);
  return code;
}
