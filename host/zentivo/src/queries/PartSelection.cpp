// Selecting parts by system, system type and part type.
#include "PartSelection.h"

#include "Status.h"
#include "Text.h"

namespace zent {

namespace {

// The system type id of the side of its system that the part lies on; false for a part on no
// side or of a system the project does not have.
bool SystemTypeOf(const ProjectModel& project, const Part& part, long& typeId) {
  if (part.side == SystemSide::kNone || part.systemId.empty()) return false;
  const PipeSystem* system = project.FindSystem(part.systemId);
  if (system == nullptr) return false;
  typeId = part.side == SystemSide::kSupply ? system->supplyTypeId : system->returnTypeId;
  return true;
}

}  // namespace

bool SelectParts(ProjectWorkspace& workspace, const SelectPartRequest& request, std::string& reply, long& status,
                 std::string& error) {
  reply.clear();
  if (!EqualNoCase(request.method, "ALL")) {
    status = kNotAvailable;
    error = "The SelectPart method " + request.method + " is not available; ALL is.";
    return false;
  }
  const ProjectModel* project = workspace.project();
  if (request.bySystemType && project == nullptr) {
    status = kNoProject;
    error = "No project is open, so parts cannot be selected by their system type.";
    return false;
  }
  workspace.drawing().ForEachPart([&](const Part& part) {
    if (request.byPartType && part.typeId != request.partTypeId) return;
    if (request.bySystemId && !EqualNoCase(part.systemId, request.systemId)) return;
    long typeId = 0;
    if (request.bySystemType && (!SystemTypeOf(*project, part, typeId) || typeId != request.systemTypeId)) return;
    if (!reply.empty()) reply += ' ';
    reply += FormatHandle(part.handle);
  });
  status = kOk;
  return true;
}

}  // namespace zent
