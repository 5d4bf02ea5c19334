// The configurator's result file as the session reads it, before anything is shown or fetched.
#pragma once

#include <stddef.h>

#include <string>

#include "Lib/ticpp.h"

// What a result may hold. A real result is a few hundred bytes of a dozen elements; the XML
// library and the copy into the session's document take time that grows with the square of the
// attributes of one element, so a result is measured against these before it is parsed.
struct ResultShapeLimits {
  size_t elements = 10000;
  size_t attributesPerElement = 64;
  size_t depth = 32;
};

// A result refused for its shape; its message is a sentence for the command line.
class ResultShapeError : public ticpp::Exception {
 public:
  explicit ResultShapeError(const std::string& details) : ticpp::Exception(details) {}
};

// What of `xml` goes beyond `limits` ("has more than 10000 elements"), empty when nothing does.
// An upper bound on what the XML library would build: text that is not well-formed is left to
// the library to refuse.
std::string ResultShapeProblem(const std::string& xml, const ResultShapeLimits& limits = ResultShapeLimits());

// Loads the result at `path` into `result` and gives the texts of the root's first `error` and
// `warning` children (empty when a child or its text is absent). Throws ResultShapeError when the
// result goes beyond `limits`, ticpp::Exception when the file is missing, is not well-formed XML
// or has no root element.
void ReadResultFile(const std::string& path, ticpp::Document& result, std::string& errorText,
                    std::string& warningText, const ResultShapeLimits& limits = ResultShapeLimits());
