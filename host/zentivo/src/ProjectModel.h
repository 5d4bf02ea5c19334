// The project file of the HVAC application: floors, heating and cooling systems, transfer media,
// the products registered by QPD class and the drawings of the project. Every list is indexed
// by its key, so a look-up costs the same whatever the project's size.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "Geometry.h"

namespace zent {

struct Floor {
  std::string id;
  std::string name;
  Point3 position;  // mm; z is the floor's level
};

struct TransferMedium {
  std::string id;
  std::string name;
};

struct PipeSystem {
  std::string id;
  std::string name;
  std::string userCode;
  bool cooling = false;
  std::string liquidId;
  std::string tempSupply;  // degrees Celsius, as written (checked to be numbers)
  std::string tempReturn;
  long supplyTypeId = 0;  // the system type id of its supply side (heating supply: 20)
  long returnTypeId = 0;  // and of its return side (heating return: 21)
};

struct ProjectProduct {
  std::string userCode;
  std::string familyKey;
  std::string productKey;
};

struct QpdClass {
  std::string name;
  std::vector<ProjectProduct> parts;
};

struct ProjectDrawing {
  std::string file;  // as written, relative to the project file's folder
  std::string floorId;
  Point3 floorPosition;  // where the floor lies in the drawing's world coordinates
};

class ProjectModel {
 public:
  // Reads the file (a Windows path); false with a sentence fragment naming what is wrong.
  bool Load(const std::string& windowsPath, std::string& error);
  // The same from text in the ANSI code page.
  bool Parse(const std::string& xml, std::string& error);

  const std::string& path() const { return m_path; }
  const std::vector<Floor>& floors() const { return m_floors; }
  const std::vector<TransferMedium>& transferMedia() const { return m_media; }
  const std::vector<PipeSystem>& heatingSystems() const { return m_heating; }
  const std::vector<PipeSystem>& coolingSystems() const { return m_cooling; }
  const std::vector<QpdClass>& classes() const { return m_classes; }
  const std::vector<ProjectDrawing>& drawings() const { return m_drawings; }

  // Look-ups by key: system ids, class names and drawing files in any letter case; floor ids
  // and medium ids exactly. Null when there is none.
  const PipeSystem* FindSystem(const std::string& id) const;
  const Floor* FindFloor(const std::string& id) const;
  const TransferMedium* FindMedium(const std::string& id) const;
  const QpdClass* FindClass(const std::string& name) const;
  const ProjectDrawing* FindDrawing(const std::string& file) const;

 private:
  std::string m_path;
  std::vector<Floor> m_floors;
  std::vector<TransferMedium> m_media;
  std::vector<PipeSystem> m_heating;
  std::vector<PipeSystem> m_cooling;
  std::vector<QpdClass> m_classes;
  std::vector<ProjectDrawing> m_drawings;
  // key -> (cooling list?, index)
  std::unordered_map<std::string, std::pair<bool, size_t>> m_systemIndex;
  std::unordered_map<std::string, size_t> m_floorIndex;
  std::unordered_map<std::string, size_t> m_mediumIndex;
  std::unordered_map<std::string, size_t> m_classIndex;
  std::unordered_map<std::string, size_t> m_drawingIndex;
};

// The key of a drawing file within a project: its name without folders, in lower case.
std::string DrawingKey(const std::string& file);

}  // namespace zent
