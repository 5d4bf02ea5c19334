// The HVAC application's part type numbers and their define names (as requests name them).
#pragma once

#include <string>

namespace zent {

// "" for a number that has no define name.
std::string PartTypeDefine(long typeId);
// -1 for a define name that is not known (any letter case).
long PartTypeFromDefine(const std::string& define);

}  // namespace zent
