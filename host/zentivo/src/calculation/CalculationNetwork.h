// What the calculation database holds of a network: one record for every part of the systems
// asked for, in the open drawing and, when asked, in the drawings their connection nodes lead to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ProjectWorkspace.h"
#include "Requests.h"

namespace zent {

// A point where the part meets the network: a pipe's ends, a component's connections. In a
// record, it is in the coordinates of the part's drawing moved by the drawing's floor position.
enum class PointKind : long {
  kPipeEnd = 1,       // an end of a pipe
  kMeetsPipe = 2,     // where a part meets a connected pipe: that pipe's nearer end
  kOwnPosition = 3,   // the part's own position: an open connection, one to a part that is not a
                      // pipe, or a part without connections
};

struct CalculationPoint {
  Point3 at;
  PointKind kind = PointKind::kOwnPosition;
  long connection = -1;  // the part's connection it belongs to; -1 for none
};

struct CalculationRecord {
  std::uint64_t handle = 0;
  long typeId = 0;
  std::string systemId;  // as the project writes it
  short floor = 0;       // the floor ID of the part's drawing
  Point3 position;       // the part's reference point: drawing coordinates + the drawing's floor position
  std::vector<CalculationPoint> points;
};

// The project's system that a whole number names: the one whose ID, read as a whole number,
// is that number (heating systems first, then cooling, in project order). Null when none.
const PipeSystem* SystemByNumber(const ProjectModel& project, long number);

// The records of the request's systems: system by system in request order (a system named twice
// counts once), drawing by drawing from the open one along the system's connection nodes (only
// with followNodes), parts in ascending order of handle. False with a status and a sentence
// when a system is not in the project, a drawing cannot be read or has no floor.
bool GatherCalculationRecords(ProjectWorkspace& workspace, const CalculationRequest& request,
                              std::vector<CalculationRecord>& records, long& status, std::string& error);

}  // namespace zent
