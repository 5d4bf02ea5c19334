// Text into HTML: every character that HTML gives a meaning is escaped, control characters shown.
#pragma once

#include <string>

namespace vornweb {

std::string Escape(const std::string& text);

}  // namespace vornweb
