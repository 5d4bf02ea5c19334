// The open drawing with its project and the drawings its connection nodes lead to.
#include "ProjectWorkspace.h"

#include <set>
#include <vector>

#include "Text.h"
#include "WindowsPath.h"

namespace zent {

void ProjectWorkspace::Open(const DrawingSnapshot& drawing, DrawingFileReader* reader, Reporter report) {
  Open(drawing.fileName, drawing.projectName, [&](const EntitySink& sink) {
    for (const EntitySnapshot& entity : drawing.entities) sink(entity);
    return true;
  }, reader, std::move(report));
}

void ProjectWorkspace::Open(const std::string& fileName, const std::string& projectName,
                            const std::function<bool(const EntitySink&)>& fill, DrawingFileReader* reader,
                            Reporter report) {
  m_report = std::move(report);
  m_reader = reader;
  m_project.reset();
  m_projectPath.clear();
  m_others.clear();
  m_otherErrors.clear();
  m_volumes.clear();
  m_drawing.Start(fileName, projectName);
  if (!fill([this](const EntitySnapshot& entity) { m_drawing.Add(entity, m_report); })) {
    m_drawing.Start("", "");
    m_drawing.Finish();
    return;
  }
  m_drawing.Finish();
  const std::string name = Trim(projectName);
  if (name.empty()) return;
  const std::string path = ResolveRelative(FolderOf(fileName), name);
  auto project = std::make_unique<ProjectModel>();
  std::string error;
  if (!project->Load(path, error)) {
    if (m_report)
      m_report("The project file " + path + " named by the drawing " + fileName + " cannot be read: " +
               error + ". The drawing is used without a project.");
    return;
  }
  m_project = std::move(project);
  m_projectPath = path;
}

void ProjectWorkspace::RebuildDrawing(const DrawingSnapshot& drawing) {
  m_volumes.clear();
  m_drawing.Build(drawing, m_report);
}

bool ProjectWorkspace::UpdateDrawing(const DrawingChanges& changes) {
  if (!m_drawing.Update(changes, m_report)) return false;
  m_volumes.clear();
  return true;
}

const ProjectDrawing* ProjectWorkspace::drawingEntry() const {
  return m_project ? m_project->FindDrawing(m_drawing.fileName()) : nullptr;
}

std::string ProjectWorkspace::ResolveDrawingPath(const std::string& file) const {
  const std::string folder = FolderOf(m_projectPath.empty() ? m_drawing.fileName() : m_projectPath);
  return ResolveRelative(folder, file);
}

bool ProjectWorkspace::SavedAs(const DrawingSnapshot& drawing, std::string& replaced) {
  replaced.clear();
  bool moved = false;
  if (m_project) {
    const std::string file = RelativeTo(FolderOf(m_projectPath), drawing.fileName);
    moved = m_project->MoveDrawing(m_drawing.fileName(), file, replaced);
  }
  // What was read of other drawings may have been the file now written over.
  m_others.clear();
  m_otherErrors.clear();
  RebuildDrawing(drawing);
  return moved;
}

const DrawingModel* ProjectWorkspace::OtherDrawing(const std::string& file, std::string* why) {
  std::string named = file;
  if (const ProjectDrawing* entry = m_project ? m_project->FindDrawing(file) : nullptr) {
    if (entry == drawingEntry()) return &m_drawing;
    named = entry->file;
  }
  const std::string path = ResolveDrawingPath(named);
  const std::string key = Lower(path);
  if (key == Lower(m_drawing.fileName())) return &m_drawing;
  auto found = m_others.find(key);
  if (found != m_others.end()) {
    if (found->second == nullptr && why != nullptr) *why = m_otherErrors[key];
    return found->second.get();
  }
  std::unique_ptr<DrawingModel> model;
  DrawingSnapshot snapshot;
  std::string error = "no reader for drawing files";
  if (m_reader != nullptr && m_reader->ReadDrawingFile(path, snapshot, error)) {
    if (snapshot.fileName.empty()) snapshot.fileName = path;
    model = std::make_unique<DrawingModel>();
    model->Build(snapshot, m_report);
  } else {
    const std::string sentence = "The drawing " + path + " cannot be read: " + error + ".";
    m_otherErrors[key] = sentence;
    if (why != nullptr) *why = sentence;
    if (m_report) m_report(sentence.substr(0, sentence.size() - 1) + ". Its parts are left out.");
  }
  const DrawingModel* result = model.get();
  m_others.emplace(key, std::move(model));
  return result;
}

double ProjectWorkspace::SystemVolume(const std::string& systemId) {
  const std::string systemKey = Lower(systemId);
  auto cached = m_volumes.find(systemKey);
  if (cached != m_volumes.end()) return cached->second;
  double volume = 0.0;
  std::set<const DrawingModel*> seen{&m_drawing};
  std::vector<const DrawingModel*> pending{&m_drawing};
  while (!pending.empty()) {
    const DrawingModel* drawing = pending.back();
    pending.pop_back();
    const SystemShare* share = drawing->Share(systemKey);
    if (share == nullptr) continue;
    volume += share->pipeWater + share->componentWater;
    for (const auto& node : share->nodeDrawings) {
      const DrawingModel* next = OtherDrawing(node.second);
      if (next != nullptr && seen.insert(next).second) pending.push_back(next);
    }
  }
  m_volumes.emplace(systemKey, volume);
  return volume;
}

}  // namespace zent
