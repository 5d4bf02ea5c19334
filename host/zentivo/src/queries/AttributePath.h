// Attribute paths as the automation interface takes them: "/Part/Connection[1]/ConnectedTo",
// "/Project/QPDClass[hOtherComponentType]/Part[0]/Usercode", "Count(/Part/Connection)".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zent {

struct Selector {
  enum Kind { kNone, kIndex, kName };
  Kind kind = kNone;
  // An index too large for 64 bits is kept as the largest value: it is out of range anyway.
  std::uint64_t index = 0;
  std::string name;  // as written, blanks around it removed
};

struct PathSegment {
  std::string name;   // as written
  std::string lower;  // for look-up
  Selector selector;
};

struct AttributePath {
  bool count = false;  // Count( path )
  std::vector<PathSegment> segments;
  // The element names in lower case joined by "/", without selectors: what a path means.
  std::string Shape() const;
  // The same into `shape` (its text replaced, its room reused).
  void ShapeInto(std::string& shape) const;
};

// Element names are letters, digits and '_' (starting with a letter or '_'); a selector holds
// decimal digits (an index from 0) or a name (any text without brackets and line breaks).
// Letter case does not matter for names or for "Count". Longest path text: kMaxPathLength.
constexpr size_t kMaxPathLength = 4096;
constexpr size_t kMaxSegments = 64;
// `path` is overwritten either way; its room is kept, so that a path parsed again and again in
// the same object costs no allocation once it has grown.
bool ParseAttributePath(const std::string& text, AttributePath& path, std::string& error);

}  // namespace zent
