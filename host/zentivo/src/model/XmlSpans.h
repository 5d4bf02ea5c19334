// Where each element of an XML text lies, so that a writer can replace one element's bytes and
// keep every other byte of the file as it was written.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

namespace zent {

struct XmlSpan {
  size_t begin = 0;        // its '<'
  size_t startTagEnd = 0;  // after the start tag's '>'
  size_t endTagBegin = 0;  // the end tag's '<' (startTagEnd for an empty-element tag)
  size_t end = 0;          // after its last '>'
  size_t lineBegin = 0;    // where its line starts
  std::string indent;      // the blanks before it on its line; empty when other text precedes it
};

// The elements of `text` in document order (the order of their start tags); false when the text
// is not well-formed as far as this reading can tell.
bool ElementSpans(const std::string& text, std::vector<XmlSpan>& spans);

}  // namespace zent
