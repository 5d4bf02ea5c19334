// Answers attribute paths against the model of the open drawing. Every path is found by its
// shape in a table and every element by an index or a map, never by walking the model.
#pragma once

#include <string>

#include "ProjectWorkspace.h"

namespace zent {

struct PathFailure {
  long status = 0;
  std::string text;  // a sentence naming the path
};

// part: "" for the drawing and project level, otherwise a part's handle in hexadecimal (either
// letter case). True with the value as text, or false with the failure.
bool ResolveAttribute(ProjectWorkspace& workspace, const std::string& part, const std::string& path,
                      std::string& value, PathFailure& failure);

}  // namespace zent
