// Query strings and form bodies: standard form decoding, and the page's fields checked into the
// figures of a network. Every value comes from outside; a bad one is told, never trusted.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Sizing.h"

namespace vornweb {

// Decodes one form-encoded value: "+" is a blank, "%xx" (either letter case) a byte. False when a
// "%" is not followed by two hexadecimal digits; `out` is then undefined.
bool FormDecode(const std::string& in, std::string& out);

// Encodes a value for a form or a query: letters, digits and "-._~" stay, the rest "%xx".
std::string FormEncode(const std::string& text);

struct FormField {
  std::string value;
  bool decoded = true;  // false: the value's encoding was broken
};

// "a=1&b=2": the fields by decoded name; the first of a repeated name counts. Parts without "="
// are names with an empty value.
std::map<std::string, FormField> ParseForm(const std::string& text);

// One of the page's inputs: the text as it came, and a sentence when it is not usable.
struct Input {
  std::string text;
  std::string problem;  // empty: good
  bool present = false;
};

// The page's fields, checked. `network` holds the figures of every good input.
struct PageRequest {
  Input sessionId, command, liquid, supply, ret, height, volume, safetyValve, minPrecharge;
  // The page's own inputs, each with its default when absent or empty.
  Input liquidKind, liquidPercent, fill, highest, valveHeight, pumpSide, pumpHead, extraVolume, quantity, output,
      emitters;
  sizing::Network network;
  bool SessionOk() const { return sessionId.present && sessionId.problem.empty(); }
  // Every figure the sizing needs is present and good.
  bool FiguresOk() const;
};

// The session id: exactly 32 hexadecimal characters (either case).
bool IsSessionId(const std::string& text);

PageRequest CheckPage(const std::map<std::string, FormField>& form);

}  // namespace vornweb
