// Collecting the parts of systems across the drawings of a project, with their points.
#include "CalculationNetwork.h"

#include <set>

#include "Status.h"
#include "Text.h"

namespace zent {

namespace {

double SquaredDistance(const Point3& a, const Point3& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

// A pipe meets the network at its ends; any other part where it touches its connected pipes
// (the nearer end of each), or at its own position where a connection is open or leads to a
// part that is not a pipe.
std::vector<CalculationPoint> PointsOf(const DrawingModel& drawing, const Part& part) {
  std::vector<CalculationPoint> points;
  if (!part.ends.empty()) {
    for (size_t i = 0; i < part.ends.size(); ++i) {
      CalculationPoint point;
      point.at = part.ends[i];
      point.kind = PointKind::kPipeEnd;
      point.connection = static_cast<long>(i);
      points.push_back(point);
    }
    return points;
  }
  for (size_t i = 0; i < part.connections.size(); ++i) {
    CalculationPoint point;
    point.at = part.position;
    point.connection = static_cast<long>(i);
    const std::uint64_t partner = part.connections[i];
    const Part* other = partner != 0 ? drawing.FindPart(partner) : nullptr;
    if (other != nullptr && !other->ends.empty()) {
      point.kind = PointKind::kMeetsPipe;
      point.at = other->ends.front();
      for (const Point3& end : other->ends)
        if (SquaredDistance(end, part.position) < SquaredDistance(point.at, part.position)) point.at = end;
    }
    points.push_back(point);
  }
  if (points.empty()) {
    CalculationPoint point;
    point.at = part.position;
    points.push_back(point);
  }
  return points;
}

// The floor ID of a drawing of the project, as the database keeps it (16 bits), and where that
// floor lies in the drawing.
bool FloorOf(const ProjectModel& project, const DrawingModel& drawing, short& floor, Point3& floorPosition,
             std::string& error) {
  const ProjectDrawing* entry = project.FindDrawing(drawing.fileName());
  if (entry == nullptr || entry->floorId.empty()) {
    error = "The project gives the drawing " + drawing.fileName() + " no floor, so its parts have no level.";
    return false;
  }
  long long number;
  if (!ParseInteger(entry->floorId, number) || number < -32768 || number > 32767) {
    error = "The floor ID " + entry->floorId + " of the drawing " + drawing.fileName() +
            " is not a whole number from -32768 to 32767.";
    return false;
  }
  floor = static_cast<short>(number);
  floorPosition = entry->floorPosition;
  return true;
}

}  // namespace

const PipeSystem* SystemByNumber(const ProjectModel& project, long number) {
  for (const std::vector<PipeSystem>* list : {&project.heatingSystems(), &project.coolingSystems()})
    for (const PipeSystem& system : *list) {
      long long id;
      if (ParseInteger(system.id, id) && id == number) return &system;
    }
  return nullptr;
}

bool GatherCalculationRecords(ProjectWorkspace& workspace, const CalculationRequest& request,
                              std::vector<CalculationRecord>& records, long& status, std::string& error) {
  records.clear();
  const ProjectModel* project = workspace.project();
  if (project == nullptr) {
    status = kNoProject;
    error = "No project is open, so there is no network to write a calculation database of.";
    return false;
  }
  std::vector<const PipeSystem*> systems;
  for (long number : request.systems) {
    const PipeSystem* system = SystemByNumber(*project, number);
    if (system == nullptr) {
      status = kBadRequest;
      error = "The project has no system " + std::to_string(number) + ".";
      return false;
    }
    bool listed = false;
    for (const PipeSystem* s : systems) listed = listed || s == system;
    if (!listed) systems.push_back(system);
  }
  for (const PipeSystem* system : systems) {
    std::set<const DrawingModel*> seen{&workspace.drawing()};
    std::vector<const DrawingModel*> order{&workspace.drawing()};
    for (size_t next = 0; next < order.size(); ++next) {
      const DrawingModel& drawing = *order[next];
      const SystemShare* share = drawing.Share(system->id);
      if (share == nullptr) continue;
      short floor = 0;
      Point3 floorPosition;
      if (!FloorOf(*project, drawing, floor, floorPosition, error)) {
        status = kBadRequest;
        return false;
      }
      for (std::uint64_t handle : share->parts) {
        const Part& part = *drawing.FindPart(handle);
        CalculationRecord record;
        record.handle = part.handle;
        record.typeId = part.typeId;
        record.systemId = system->id;
        record.floor = floor;
        // The frame of a pipe's level: the drawing's coordinates with its floor position added.
        record.position = Plus(part.position, floorPosition);
        record.points = PointsOf(drawing, part);
        for (CalculationPoint& point : record.points) point.at = Plus(point.at, floorPosition);
        records.push_back(std::move(record));
      }
      if (!request.followNodes) continue;
      for (const auto& node : share->nodeDrawings) {
        std::string why;
        const DrawingModel* other = workspace.OtherDrawing(node.second, &why);
        if (other == nullptr) {
          status = kFileFailure;
          error = why + " The system " + system->id + " leads there through a connection node of " +
                  drawing.fileName() + ".";
          return false;
        }
        if (seen.insert(other).second) order.push_back(other);
      }
    }
  }
  status = kOk;
  return true;
}

}  // namespace zent
