// The model of the open drawing: its parts, the project file that it names, and the other
// drawings of the project, read when something follows a connection node into them. Derived
// values (system volumes) are computed from these and kept until the model is opened anew.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "DrawingModel.h"
#include "DrawingSnapshot.h"
#include "ProjectModel.h"

namespace zent {

// Reads a drawing file of the project into a snapshot.
class DrawingFileReader {
 public:
  virtual ~DrawingFileReader() = default;
  virtual bool ReadDrawingFile(const std::string& windowsPath, DrawingSnapshot& snapshot, std::string& error) = 0;
};

class ProjectWorkspace {
 public:
  using Reporter = std::function<void(const std::string&)>;

  // Builds the drawing's parts and reads the project file it names (relative to the drawing's
  // folder). A project file that cannot be read is reported and left out. `reader` (may be
  // null) reads the other drawings later; it must outlive the workspace.
  void Open(const DrawingSnapshot& drawing, DrawingFileReader* reader, Reporter report);
  // The same for a drawing whose entities `fill` gives to its sink one at a time. When fill
  // fails, the drawing is an empty one of no name and no project is read.
  void Open(const std::string& fileName, const std::string& projectName,
            const std::function<bool(const EntitySink&)>& fill, DrawingFileReader* reader, Reporter report);
  // The open drawing's parts anew after a command changed them; the project (with what was
  // registered in it) and the other drawings stay.
  void RebuildDrawing(const DrawingSnapshot& drawing);
  // The drawing's parts updated for what changed, as a rebuild from the whole drawing would have
  // them (and tells what it would tell); false, with nothing changed, when the update cannot
  // give that and the drawing must be rebuilt.
  bool UpdateDrawing(const DrawingChanges& changes);

  // The open drawing was saved under another file (the snapshot's name): the model's drawing
  // bears that name, and its entry in the project moves to that file (see
  // ProjectModel::MoveDrawing; `replaced` names the drawing of the project that was written
  // over, if any). False when the drawing is no drawing of the project (it is renamed all the
  // same).
  bool SavedAs(const DrawingSnapshot& drawing, std::string& replaced);

  const ProjectModel* project() const { return m_project.get(); }
  ProjectModel* project() { return m_project.get(); }
  // The project file's Windows path; "" when the drawing names none or it could not be read.
  const std::string& projectPath() const { return m_projectPath; }
  const DrawingModel& drawing() const { return m_drawing; }
  // The open drawing's entry in the project's list of drawings, or null.
  const ProjectDrawing* drawingEntry() const;

  // Water in the system (mm3): its pipes and components in every drawing of the project that
  // the system reaches through connection nodes from the open drawing.
  double SystemVolume(const std::string& systemId);

  // Another drawing by its file name as a node writes it (relative to the project's folder),
  // read on first use; null when it cannot be read (reported once), with the sentence in
  // `error` when given. A file that a drawing of the project was saved from leads to that
  // drawing under its present name (the open one itself when it is that drawing).
  const DrawingModel* OtherDrawing(const std::string& file, std::string* error = nullptr);

 private:
  std::string ResolveDrawingPath(const std::string& file) const;

  Reporter m_report;
  DrawingFileReader* m_reader = nullptr;
  DrawingModel m_drawing;
  std::unique_ptr<ProjectModel> m_project;
  std::string m_projectPath;
  std::unordered_map<std::string, std::unique_ptr<DrawingModel>> m_others;  // by lower-case path
  std::unordered_map<std::string, std::string> m_otherErrors;                // why one is null
  std::unordered_map<std::string, double> m_volumes;                        // by lower-case system id
};

}  // namespace zent
