// The SelectPart request carried out: which parts of the open drawing pass a filter.
#pragma once

#include <string>

#include "ProjectWorkspace.h"
#include "Requests.h"

namespace zent {

// The handles of the open drawing's parts that pass the filter, ascending, separated by single
// blanks ("" when none does). False with a status and a sentence when the request cannot be
// carried out (another method; a system type filter without a project).
bool SelectParts(ProjectWorkspace& workspace, const SelectPartRequest& request, std::string& reply, long& status,
                 std::string& error);

}  // namespace zent
