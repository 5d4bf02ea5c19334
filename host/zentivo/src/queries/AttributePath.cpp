// Parser of attribute paths.
#include "AttributePath.h"

#include <algorithm>
#include <limits>

#include "Text.h"

namespace zent {

// "/Part/Connection[1]/ConnectedTo" gives "/part/connection/connectedto".
std::string AttributePath::Shape() const {
  std::string shape;
  ShapeInto(shape);
  return shape;
}

// Each element brings its own leading '/', so a path without segments gives an empty text.
void AttributePath::ShapeInto(std::string& shape) const {
  shape.clear();
  for (const PathSegment& segment : segments) {
    shape += '/';
    shape += segment.lower;
  }
}

namespace {

// Plain character ranges keep the answer independent of the locale; letters outside ASCII are
// refused.
bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

// Digits alone make an index, so "007" is index 7 and cannot serve as a name. A sign followed by
// digits only is an error, while "-" or "-1a" counts as a name.
bool ParseSelector(const std::string& inner, Selector& selector, std::string& error) {
  const std::string text = Trim(inner);
  if (text.empty()) {
    error = "an empty selector []";
    return false;
  }
  bool digits = true;
  for (char c : text)
    if (c < '0' || c > '9') digits = false;
  if (digits) {
    std::uint64_t value = 0;
    const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    for (char c : text) {
      const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
      // The test comes before the multiplication because unsigned arithmetic would wrap round to a
      // small, valid-looking index. Once at the maximum, the value stays there for the remaining
      // digits.
      value = value > (max - digit) / 10 ? max : value * 10 + digit;
    }
    selector.kind = Selector::kIndex;
    selector.index = value;
    return true;
  }
  if (text[0] == '-' || text[0] == '+') {
    bool number = text.size() > 1;
    for (size_t i = 1; i < text.size(); ++i)
      if (text[i] < '0' || text[i] > '9') number = false;
    if (number) {
      error = "a signed index [" + text + "] (indexes count from 0)";
      return false;
    }
  }
  selector.kind = Selector::kName;
  selector.name = text;
  return true;
}

// Reads text[begin, end) only; behind `end` there may still be blanks or the ')' of Count.
bool ParseElements(const std::string& text, size_t begin, size_t end, AttributePath& path, std::string& error) {
  if (begin >= end || text[begin] != '/') {
    error = "it does not start with '/'";
    return false;
  }
  // One block for the segments instead of one per doubling (a '/' in a selector only makes
  // it larger than needed).
  size_t slashes = 0;
  for (size_t i = begin; i < end; ++i)
    if (text[i] == '/') ++slashes;
  // The limit keeps a text full of slashes from reserving more segments than could be accepted.
  path.segments.reserve(std::min(slashes, kMaxSegments));
  size_t at = begin;
  while (at < end) {
    // at is on a '/'
    ++at;
    if (at >= end) {
      error = "it ends with '/'";
      return false;
    }
    if (!IsNameStart(text[at])) {
      error = text[at] == '/' ? "it holds an empty element name" : "an element name starts with '" +
                                                                      std::string(1, text[at]) + "'";
      return false;
    }
    PathSegment segment;
    const size_t nameBegin = at;
    while (at < end && IsNameChar(text[at])) ++at;
    segment.name = text.substr(nameBegin, at - nameBegin);
    segment.lower = Lower(segment.name);
    if (at < end && text[at] == '[') {
      // The search also stops at '[' and line breaks, so "[a[b]" is refused as unclosed. It runs
      // over the whole text, hence the comparison with `end`.
      const size_t close = text.find_first_of("[]\r\n", at + 1);
      if (close == std::string::npos || close >= end || text[close] != ']') {
        error = "the selector after '" + segment.name + "' is not closed with ']'";
        return false;
      }
      if (!ParseSelector(text.substr(at + 1, close - at - 1), segment.selector, error)) return false;
      at = close + 1;
    }
    // Only '/' or the end may follow a name or its selector, so a second selector as in
    // "/Part[0][1]" stops here.
    if (at < end && text[at] != '/') {
      error = "unexpected '" + std::string(1, text[at]) + "' after '" + segment.name + "'";
      return false;
    }
    // Tested before the segment is added: the 64th still fits and the 65th is refused. The
    // resolver's array of repeated elements is sized by this limit.
    if (path.segments.size() >= kMaxSegments) {
      error = "it has more than " + std::to_string(kMaxSegments) + " elements";
      return false;
    }
    path.segments.push_back(std::move(segment));
  }
  return true;
}

// clear() leaves the vector's capacity in place, which is what makes parsing again into the same
// object cheap.
void Reset(AttributePath& path) {
  path.count = false;
  path.segments.clear();
}

}  // namespace

bool ParseAttributePath(const std::string& text, AttributePath& path, std::string& error) {
  Reset(path);
  error.clear();
  if (text.size() > kMaxPathLength) {
    error = "it is longer than " + std::to_string(kMaxPathLength) + " characters";
    return false;
  }
  size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  if (begin == end) {
    error = "it is empty";
    return false;
  }
  // The bracket must follow the word directly: "Count (/Part)" is taken as a plain path and fails
  // because it does not start with '/'.
  if (end - begin >= 6 && EqualNoCase(text.substr(begin, 6), "count(")) {
    if (text[end - 1] != ')') {
      error = "Count( is not closed with ')'";
      return false;
    }
    path.count = true;
    begin += 6;
    // Drops the closing bracket from the range, so that ParseElements sees only the path inside,
    // trimmed once more below.
    --end;
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    if (begin == end) {
      error = "Count() names no path";
      return false;
    }
  }
  if (!ParseElements(text, begin, end, path, error)) {
    Reset(path);
    return false;
  }
  return true;
}

}  // namespace zent
