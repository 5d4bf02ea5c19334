// The two code pages of the configurator's texts: UTF-8 in its pages, Windows-1252 where the
// plug-in meets it (the values it puts into the page's address, the result file it reads).
#pragma once

#include <string>

namespace vornweb {

// UTF-8 text in Windows-1252; characters it lacks, and broken sequences, become "?".
std::string ToWindows1252(const std::string& utf8);

// Text as UTF-8: kept when it is well-formed UTF-8, otherwise read as Windows-1252.
std::string AsUtf8(const std::string& bytes);

}  // namespace vornweb
