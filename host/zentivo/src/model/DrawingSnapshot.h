// What the model takes from a drawing: its file, the project it names, and for every entity
// that carries the HVAC application's extended data the geometry and that data. Filled from the
// drawing database (ArxDrawingReader) or, in tests, in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Geometry.h"

namespace zent {

// The application name under which the HVAC application keeps a part's data.
constexpr const char kXDataAppName[] = "ZENTIVO";

// One item of extended data: the group code and the value of its kind (1000/1002/1003/1005:
// text, 1004: the chunk's bytes in text, 1040: real, 1070/1071: integer, 1010: point).
struct XDataItem {
  short code = 0;
  std::string text;
  double real = 0.0;
  long long integer = 0;
  Point3 point;
};

enum class EntityKind { kLine, kPolyline, kCircle, kPoint, kText, kOther };

struct EntitySnapshot {
  std::uint64_t handle = 0;
  EntityKind kind = EntityKind::kOther;
  // Line: start and end; polyline: its vertices (with bulges[i] from vertex i to i + 1);
  // circle, point, text: its position.
  std::vector<Point3> vertices;
  std::vector<double> bulges;
  bool closed = false;
  // The items after the 1001 group of the application name, in order.
  std::vector<XDataItem> xdata;
};

struct DrawingSnapshot {
  std::string fileName;     // Windows path of the drawing file
  std::string projectName;  // the project file it names, as written; may be empty
  std::vector<EntitySnapshot> entities;
};

// Takes a drawing's entities one at a time, so that a large drawing is never held whole.
using EntitySink = std::function<void(const EntitySnapshot&)>;

// What changed in the open drawing since it was last read whole: the file and project names as
// they are now, the entities of model space that carry data now (in ascending order of handle),
// and the handles of those that were changed, added or erased and carry none or are gone.
struct DrawingChanges {
  std::string fileName;
  std::string projectName;
  std::vector<EntitySnapshot> entities;
  std::vector<std::uint64_t> without;
};

}  // namespace zent
