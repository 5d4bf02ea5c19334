// The element format of a model's bytes, shared by the building and the decoding side.
// An element is GM_ELEMENT_SIZE bytes, little-endian, no padding: uint16 opcode, uint16 pen,
// three doubles. A circle is CIRCLE (pen, centre), NORMAL (pen 0, unit normal), RADIUS (pen 0,
// radius, 0, 0).
#pragma once

#include <stdint.h>

#include <cstring>

#include "geomkit.h"

namespace geomkit {

enum Opcode : uint16_t { kCircle = 1, kNormal = 2, kRadius = 3 };

constexpr int kElementsPerCircle = 3;
constexpr long kOpcodeOffset = 0;
constexpr long kPenOffset = 2;
constexpr long kValuesOffset = 4;

static_assert(kValuesOffset + 3 * sizeof(double) == GM_ELEMENT_SIZE, "an element is 28 bytes");

struct Element {
  uint16_t opcode;
  uint16_t pen;
  double values[3];
};

// The bytes are copied, never cast: elements lie at offsets that doubles may not be aligned to.
inline void WriteElement(unsigned char* at, const Element& element) {
  std::memcpy(at + kOpcodeOffset, &element.opcode, sizeof element.opcode);
  std::memcpy(at + kPenOffset, &element.pen, sizeof element.pen);
  std::memcpy(at + kValuesOffset, element.values, sizeof element.values);
}

inline Element ReadElement(const unsigned char* at) {
  Element element;
  std::memcpy(&element.opcode, at + kOpcodeOffset, sizeof element.opcode);
  std::memcpy(&element.pen, at + kPenOffset, sizeof element.pen);
  std::memcpy(element.values, at + kValuesOffset, sizeof element.values);
  return element;
}

}  // namespace geomkit
