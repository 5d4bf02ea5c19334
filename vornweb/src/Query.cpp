#include "Query.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "Codepage.h"

namespace vornweb {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr size_t kMaxText = 100;

size_t Characters(const std::string& utf8) {
  size_t count = 0;
  for (unsigned char c : utf8) count += (c & 0xC0) != 0x80;
  return count;
}

// Control characters have no place in any field.
bool HasControl(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

Input Text(const std::map<std::string, FormField>& form, const char* key, const char* what) {
  Input input;
  const auto it = form.find(key);
  if (it == form.end()) return input;
  input.present = true;
  // The plug-in sends its texts in its ANSI code page, a browser's form sends UTF-8.
  input.text = AsUtf8(it->second.value);
  if (!it->second.decoded)
    input.problem = std::string("The ") + what + " is not correctly encoded.";
  else if (Characters(input.text) > kMaxText)
    input.problem = std::string("The ") + what + " is longer than " + std::to_string(kMaxText) + " characters.";
  else if (HasControl(input.text))
    input.problem = std::string("The ") + what + " holds control characters.";
  return input;
}

// A plain decimal number ("70", "5.1", "5,1", "-12.5", "1e3"), within [low, high] (or above low
// when `lowOpen`). Leading and trailing blanks are allowed, as a person types them; a decimal
// comma is read as the point, as designers on the Continent write it.
Input Number(const std::map<std::string, FormField>& form, const char* key, const char* what, double low, bool lowOpen,
             double high, const char* range, double& value) {
  Input input = Text(form, key, what);
  if (!input.present || !input.problem.empty()) return input;
  const size_t first = input.text.find_first_not_of(' ');
  const size_t last = input.text.find_last_not_of(' ');
  if (first == std::string::npos) {
    input.present = false;  // an empty field counts as not given
    return input;
  }
  std::string digits = input.text.substr(first, last - first + 1);
  if (digits.find('.') == std::string::npos && std::count(digits.begin(), digits.end(), ',') == 1)
    digits[digits.find(',')] = '.';
  double parsed = 0;
  char* end = nullptr;
  errno = 0;
  if (digits.find_first_not_of("0123456789.eE+-") == std::string::npos) parsed = std::strtod(digits.c_str(), &end);
  if (end != digits.c_str() + digits.size() || errno != 0 || !std::isfinite(parsed)) {
    input.problem = std::string("The ") + what + " \"" + input.text + "\" is not a number.";
    return input;
  }
  if ((lowOpen ? parsed <= low : parsed < low) || parsed > high) {
    input.problem = std::string("The ") + what + " " + digits + " is outside " + range + ".";
    return input;
  }
  value = parsed;
  return input;
}

bool Good(const Input& input) { return input.present && input.problem.empty(); }

}  // namespace

bool FormDecode(const std::string& in, std::string& out) {
  out.clear();
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      if (i + 2 >= in.size()) return false;
      const int high = HexValue(in[i + 1]);
      const int low = HexValue(in[i + 2]);
      if (high < 0 || low < 0) return false;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += c;
    }
  }
  return true;
}

std::string FormEncode(const std::string& text) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

std::map<std::string, FormField> ParseForm(const std::string& text) {
  std::map<std::string, FormField> form;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(start, end - start);
    if (!part.empty()) {
      const size_t equals = part.find('=');
      std::string name;
      FormField field;
      const bool nameOk = FormDecode(part.substr(0, equals), name);
      if (equals != std::string::npos) field.decoded = FormDecode(part.substr(equals + 1), field.value);
      if (nameOk) form.emplace(name, field);
    }
    start = end + 1;
  }
  return form;
}

bool IsSessionId(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text)
    if (HexValue(c) < 0) return false;
  return true;
}

bool PageRequest::FiguresOk() const {
  for (const Input* input : {&supply, &ret, &height, &volume})
    if (!Good(*input)) return false;
  for (const Input* input : {&liquid, &safetyValve, &minPrecharge, &liquidKind, &liquidPercent, &fill, &highest,
                             &valveHeight, &pumpSide, &pumpHead, &extraVolume, &quantity, &output, &emitters})
    if (!input->problem.empty()) return false;
  return true;
}

PageRequest CheckPage(const std::map<std::string, FormField>& form) {
  PageRequest r;
  r.sessionId = Text(form, "zvsid", "session id");
  if (!r.sessionId.present)
    r.sessionId.problem = "The address carries no session id (zvsid): open this page from the plug-in.";
  else if (r.sessionId.problem.empty() && !IsSessionId(r.sessionId.text))
    r.sessionId.problem = "The session id \"" + r.sessionId.text + "\" is not 32 hexadecimal characters.";
  r.command = Text(form, "c", "command");
  r.liquid = Text(form, "ln", "liquid");
  if (Good(r.liquid)) r.network.liquidName = r.liquid.text;
  double first = 0, second = 0;
  r.supply = Number(form, "ts", "higher temperature", -30, false, 200, "-30 to 200 °C", first);
  r.ret = Number(form, "tr", "lower temperature", -30, false, 200, "-30 to 200 °C", second);
  if (Good(r.supply) && Good(r.ret)) {
    // A person may swap the two fields; the sizing needs the higher and the lower.
    r.network.supplyC = std::max(first, second);
    r.network.returnC = std::min(first, second);
  }
  r.height = Number(form, "nh", "network height", 0, false, 300, "0 to 300 m", r.network.heightM);
  r.volume = Number(form, "nv", "network volume", 0, true, 1000000, "above 0 up to 1,000,000 l", r.network.volumeL);
  r.safetyValve = Number(form, "psv", "safety valve pressure", 1.5, false, 16, "1.5 to 16 bar", r.network.safetyValveBar);
  r.minPrecharge = Number(form, "p0min", "minimum pre-charge", 0, false, 16, "0 to 16 bar", r.network.minPrechargeBar);
  r.fill = Number(form, "tf", "fill temperature", -30, false, 60, "-30 to 60 °C", r.network.fillC);
  r.highest = Number(form, "tmax", "highest temperature", -30, false, 200, "-30 to 200 °C", r.network.highestC);
  r.valveHeight = Number(form, "hsv", "safety valve's height", -100, false, 100, "-100 to 100 m", r.network.valveHeightM);
  r.pumpHead = Number(form, "ph", "pump's head", 0, false, 100, "0 to 100 m", r.network.pumpHeadM);
  r.extraVolume = Number(form, "vx", "volume outside the drawing", 0, false, 1000000, "0 to 1,000,000 l",
                         r.network.extraVolumeL);
  double quantity = 1;
  r.quantity = Number(form, "nq", "number of vessels", 1, false, sizing::kMostVessels, "1 to 4", quantity);
  if (Good(r.quantity)) {
    if (quantity != std::floor(quantity))
      r.quantity.problem = "The number of vessels " + r.quantity.text + " is not a whole number.";
    else
      r.network.quantity = int(quantity);
  }
  r.output = Number(form, "kw", "installed output", 0, false, 100000, "0 to 100,000 kW", r.network.outputKw);
  r.emitters = Text(form, "em", "heat emitters");
  if (Good(r.emitters) && !r.emitters.text.empty()) {
    const std::pair<const char*, sizing::Emitters> kinds[] = {
        {"radiators", sizing::Emitters::Radiators},   {"panel", sizing::Emitters::PanelRadiators},
        {"convectors", sizing::Emitters::Convectors}, {"underfloor", sizing::Emitters::Underfloor},
        {"air", sizing::Emitters::AirHeaters}};
    bool known = false;
    for (const auto& [name, kind] : kinds)
      if (r.emitters.text == name) {
        r.network.emitters = kind;
        known = true;
      }
    if (!known) r.emitters.problem = "The heat emitters \"" + r.emitters.text + "\" are not one of the list.";
  }
  r.pumpSide = Text(form, "pump", "pump side");
  if (Good(r.pumpSide) && r.pumpSide.text == "pressure")
    r.network.pumpSide = sizing::PumpSide::Pressure;
  else if (Good(r.pumpSide) && r.pumpSide.text != "suction" && !r.pumpSide.text.empty())
    r.pumpSide.problem = "The pump side \"" + r.pumpSide.text + "\" is neither suction nor pressure.";
  // The liquid chosen in the page's list, over the name when given.
  r.liquidKind = Text(form, "lk", "liquid");
  double percent = 0;
  r.liquidPercent = Number(form, "lp", "share of glycol", 0, true, 99, "above 0 up to 99 %", percent);
  if (Good(r.liquidKind) && !r.liquidKind.text.empty()) {
    const std::string& kind = r.liquidKind.text;
    if (kind != "water" && kind != "eg" && kind != "pg") {
      r.liquidKind.problem = "The liquid \"" + kind + "\" is not one of the list.";
    } else if (kind != "water" && !Good(r.liquidPercent)) {
      if (r.liquidPercent.problem.empty()) r.liquidPercent.problem = "Enter the share of glycol in percent by volume.";
    } else {
      r.network.liquidChosen = true;
      r.network.chosenLiquid = sizing::ChosenLiquid(kind, percent);
    }
  }
  const std::pair<Input*, const char*> needed[] = {
      {&r.supply, "higher temperature"}, {&r.ret, "lower temperature"}, {&r.height, "network height"},
      {&r.volume, "network volume"}};
  for (const auto& [input, what] : needed)
    if (!input->present && input->problem.empty()) input->problem = std::string("Enter the ") + what + ".";
  return r;
}

}  // namespace vornweb
