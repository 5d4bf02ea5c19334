// The sizing's figures, each with its name, the rule that made it and its value, as the page and
// the report show them: plain text, escaped by whoever shows it.
#pragma once

#include <string>
#include <vector>

#include "Sizing.h"

namespace vornweb {

struct Figure {
  const char* id;  // the page's element id
  std::string name, rule, value;
};

// `vessel`: the chosen or recommended size, whose fill pressures are shown; null when none fits.
std::vector<Figure> FigureLines(const sizing::Figures& f, const sizing::Network& n, const sizing::Candidate* vessel);

}  // namespace vornweb
