// Command-line input functions: strings, numbers and keywords, with acedInitGet's rules.
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "arxruntime.h"

namespace {

struct GetState {
  int flags = 0;
  std::vector<std::u16string> local;   // keywords as shown
  std::vector<std::u16string> global;  // after "_" in the list, the same keywords by index
  std::u16string lastKeyword;
};

GetState& State() {
  static GetState* state = new GetState;
  return *state;
}

// The keywords set by acedInitGet apply to the next get function only.
GetState TakeInitGet() {
  GetState& s = State();
  GetState taken = s;
  s.flags = 0;
  s.local.clear();
  s.global.clear();
  return taken;
}

// The shortest abbreviation of a keyword is its upper-case letters ("eXit" -> "X"); an answer
// matches when it is the whole keyword, its abbreviation, or a prefix of the keyword that is at
// least as long as the leading capitals.
bool Matches(const std::u16string& answer, const std::u16string& keyword) {
  if (answer.empty()) return false;
  if (arxi::EqualNoCase(answer, keyword)) return true;
  std::u16string capitals;
  size_t leading = 0;
  bool stillLeading = true;
  for (char16_t c : keyword) {
    bool isCapital = (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                     (c >= 0xC0 && c <= 0xDE && c != 0xD7);
    if (isCapital) capitals += c;
    if (stillLeading && isCapital)
      ++leading;
    else
      stillLeading = false;
  }
  if (!capitals.empty() && arxi::EqualNoCase(answer, capitals)) return true;
  return leading > 0 && answer.size() >= leading && answer.size() <= keyword.size() &&
         arxi::EqualNoCase(answer, keyword.substr(0, answer.size()));
}

// The keyword that the answer names, in full (its global form when the list has one), or "".
std::u16string MatchKeyword(const GetState& get, std::u16string answer) {
  bool wantGlobal = !answer.empty() && answer[0] == u'_';
  if (wantGlobal) answer.erase(0, 1);
  const std::vector<std::u16string>& names = wantGlobal && !get.global.empty() ? get.global : get.local;
  for (size_t i = 0; i < names.size(); ++i) {
    if (Matches(answer, names[i]))
      return i < get.global.size() ? get.global[i] : names[i];
  }
  return std::u16string();
}

bool ReadOne(const ACHAR* prompt, std::u16string& answer, bool spaceEnds) {
  std::u16string p = arxi::Wide(prompt);
  // Escape cancels every prompt, not only the end of the input.
  return arxi::ReadAnswer(prompt ? &p : nullptr, answer, spaceEnds) && !arxi::IsCancelAnswer(answer);
}

void Say(const char16_t* sentence) { arxi::Output(std::u16string(sentence) + u"\n"); }

// Reads until an answer passes; `parse` returns RTNORM, or 0 to ask again.
template <typename Parse>
int GetValue(const ACHAR* prompt, Parse parse) {
  GetState get = TakeInitGet();
  for (;;) {
    std::u16string answer;
    if (!ReadOne(prompt, answer, true)) return RTCAN;
    if (answer.empty()) {
      if (get.flags & RSG_NONULL) continue;
      return RTNONE;
    }
    std::u16string keyword = MatchKeyword(get, answer);
    if (!keyword.empty()) {
      State().lastKeyword = keyword;
      return RTKWORD;
    }
    int rc = parse(answer, get.flags, !get.local.empty());
    if (rc != 0) return rc;
  }
}

bool ParseNumber(const std::u16string& answer, double& value, bool integer, long& whole) {
  std::string narrow;
  for (char16_t c : answer) {
    if (c > 0x7F) return false;
    narrow += static_cast<char>(c);
  }
  errno = 0;
  char* end = nullptr;
  if (integer) {
    whole = std::strtol(narrow.c_str(), &end, 10);
  } else {
    value = std::strtod(narrow.c_str(), &end);
  }
  return errno == 0 && end != narrow.c_str() && *end == 0;
}

}  // namespace

namespace arxi {
void ResetGetState() {
  TakeInitGet();
  State().lastKeyword.clear();
}
}  // namespace arxi

int acedGetString(int cronly, const ACHAR* prompt, ACHAR* result) {
  return acedGetString(cronly, prompt, result, 132);
}

int acedGetString(int cronly, const ACHAR* prompt, ACHAR* result, size_t bufLen) {
  TakeInitGet();
  if (result == NULL || bufLen == 0) return RTERROR;
  result[0] = 0;
  std::u16string answer;
  if (!ReadOne(prompt, answer, cronly == 0)) return RTCAN;
  return arxi::CopyOut(answer, result, bufLen) ? RTNORM : RTINPUTTRUNCATED;
}

int acedInitGet(int val, const ACHAR* kwl) {
  GetState& s = State();
  s.flags = val;
  s.local.clear();
  s.global.clear();
  std::u16string list = arxi::Wide(kwl);
  bool global = false;
  size_t i = 0;
  while (i < list.size()) {
    size_t end = list.find_first_of(u" ,", i);
    if (end == std::u16string::npos) end = list.size();
    std::u16string word = list.substr(i, end - i);
    if (word == u"_") {
      global = true;
    } else if (!word.empty()) {
      if (global && word[0] == u'_') word.erase(0, 1);
      (global ? s.global : s.local).push_back(word);
    }
    i = end + 1;
  }
  return RTNORM;
}

namespace {
// The acedInitGet restrictions on a number's sign; says why a value is refused.
bool SignAllowed(int flags, bool zero, bool negative) {
  if ((flags & RSG_NOZERO) && zero) {
    Say(u"Value must be nonzero.");
    return false;
  }
  if ((flags & RSG_NONEG) && negative) {
    Say(u"Value must be positive.");
    return false;
  }
  return true;
}
}  // namespace

int acedGetInt(const ACHAR* prompt, int* result) {
  if (result == NULL) return RTERROR;
  return GetValue(prompt, [result](const std::u16string& answer, int flags, bool) {
    double unused = 0;
    long v = 0;
    if (!ParseNumber(answer, unused, true, v)) {
      Say(u"Requires an integer value.");
      return 0;
    }
    if (v < -32768 || v > 32767) {
      Say(u"Requires an integer between -32768 and 32767.");
      return 0;
    }
    if (!SignAllowed(flags, v == 0, v < 0)) return 0;
    *result = static_cast<int>(v);
    return RTNORM;
  });
}

int acedGetReal(const ACHAR* prompt, ads_real* result) {
  if (result == NULL) return RTERROR;
  return GetValue(prompt, [result](const std::u16string& answer, int flags, bool) {
    double v = 0;
    long unused = 0;
    if (!ParseNumber(answer, v, false, unused)) {
      Say(u"Requires a numeric value.");
      return 0;
    }
    if (!SignAllowed(flags, v == 0, v < 0)) return 0;
    *result = v;
    return RTNORM;
  });
}

int acedGetKword(const ACHAR* prompt, ACHAR* result) { return acedGetKword(prompt, result, 132); }

int acedGetKword(const ACHAR* prompt, ACHAR* result, size_t bufLen) {
  if (result == NULL || bufLen == 0) {
    TakeInitGet();
    return RTERROR;
  }
  result[0] = 0;
  // Only keywords pass: every other answer is asked again.
  const int rc = GetValue(prompt, [](const std::u16string&, int, bool) {
    Say(u"Invalid option keyword.");
    return 0;
  });
  if (rc != RTKWORD) return rc;
  return arxi::CopyOut(State().lastKeyword, result, bufLen) ? RTNORM : RTINPUTTRUNCATED;
}

int acedGetInput(ACHAR* str) { return acedGetInput(str, 132); }

int acedGetInput(ACHAR* str, size_t bufLen) {
  if (str == NULL || bufLen == 0) return RTERROR;
  return arxi::CopyOut(State().lastKeyword, str, bufLen) ? RTNORM : RTINPUTTRUNCATED;
}
