// Reads drawings through the drawing database: the working database of the CAD application for
// the open drawing, and side databases (readDxfFile) for the other drawings of the project.
#pragma once

#include "ZentivoHost.h"

class AcDbDatabase;

namespace zent {

class ArxDrawingReader : public DrawingProvider {
 public:
  const void* CurrentDrawing() override;
  bool ReadCurrentDrawing(DrawingSnapshot& snapshot, std::string& error) override;
  bool ReadDrawingFile(const std::string& windowsPath, DrawingSnapshot& snapshot, std::string& error) override;
};

// The entities of model space that carry the HVAC application's data, with the file name and
// the project name of the database.
bool SnapshotOfDatabase(AcDbDatabase* database, DrawingSnapshot& snapshot, std::string& error);

}  // namespace zent
