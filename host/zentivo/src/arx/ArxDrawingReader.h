// Reads drawings through the drawing database: the working database of the CAD application for
// the open drawing, and side databases (readDxfFile) for the other drawings of the project.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>

#include "PipeSplit.h"
#include "ZentivoHost.h"

class AcDbDatabase;
class AcDbEntity;
class AcGePoint3d;

namespace zent {

// The open drawing's changes are followed with a database reactor, so that the model can be
// updated for what a command changed rather than read whole again.
class ArxDrawingReader : public DrawingProvider {
 public:
  ArxDrawingReader();
  ~ArxDrawingReader() override;
  const void* CurrentDrawing() override;
  bool ReadCurrentDrawing(DrawingSnapshot& snapshot, std::string& error) override;
  void ReadCurrentNames(std::string& fileName, std::string& projectName) override;
  bool ReadCurrentEntities(const EntitySink& sink, std::string& error) override;
  bool ReadDrawingFile(const std::string& windowsPath, DrawingSnapshot& snapshot, std::string& error) override;
  void ForgetChanges() override;
  bool ReadChanges(DrawingChanges& changes) override;

  class Follower;

 private:
  std::unique_ptr<Follower> m_follower;
};

// The entities of model space that carry the HVAC application's data, with the file name and
// the project name of the database.
bool SnapshotOfDatabase(AcDbDatabase* database, DrawingSnapshot& snapshot, std::string& error);
// Those entities to the sink one at a time, in the order of model space.
bool WalkModelSpace(AcDbDatabase* database, const EntitySink& sink, std::string& error);

Point3 FromGe(const AcGePoint3d& point);
// A line's two ends or a polyline's vertices with their bulges (0 for a line), and whether the
// polyline is closed; false for any other entity.
bool ReadPipePath(AcDbEntity* entity, PipePath& path, bool& closed);

}  // namespace zent
