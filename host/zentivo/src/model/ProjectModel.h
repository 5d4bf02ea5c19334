// The project file of the HVAC application: floors, heating and cooling systems, transfer media,
// the products registered by QPD class and the drawings of the project. Every list is indexed
// by its key, so a look-up costs the same whatever the project's size.
#pragma once

#include <limits>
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

// One size of a product family, as its product database gives it. A figure that the database
// does not give is NaN (kNoFigure), a text that it does not give is empty.
constexpr double kNoFigure = std::numeric_limits<double>::quiet_NaN();

struct ProductSize {
  long index = 0;  // 1, 2, 3, ... within the family
  std::string productKey;
  std::string designation;
  double nominalVolume = kNoFigure;  // litres
  double diameter = kNoFigure;       // outer diameter, mm
  double height = kNoFigure;         // mm
  double maxPressure = kNoFigure;    // bar
  std::string connection;            // connection thread
  double connectionDn = kNoFigure;   // mm
  double precharge = kNoFigure;      // bar
};

// A circle of a product's symbol, in the symbol's own coordinates.
struct SymbolCircle {
  short pen = 0;
  Point3 centre;
  Point3 normal{0.0, 0.0, 1.0};
  double radius = 0.0;
};

// How a product is drawn: its shapes, the length they were drawn for and how they are fitted to
// the size that is placed.
struct ProductSymbol {
  long length = 0;
  std::string scalingMethod;  // Nonuniform, Uniform or None
  std::vector<SymbolCircle> circles;
};

struct ProjectProduct {
  std::string userCode;
  std::string familyKey;
  std::string productKey;
  // What registration from a product database keeps, since that file does not stay.
  std::string familyName;
  std::vector<ProductSize> sizes;  // ascending by index
  bool hasSymbol = false;
  ProductSymbol symbol;
  // Registered since the file was read or last written: written out anew when it is saved.
  bool changed = false;

  // Null when the family has no size of that index.
  const ProductSize* FindSize(long index) const;
};

struct QpdClass {
  std::string name;
  std::vector<ProjectProduct> parts;
};

struct ProjectDrawing {
  std::string file;  // as written, relative to the project file's folder
  std::string floorId;
  Point3 floorPosition;  // where the floor lies in the drawing's world coordinates
  // The files it was saved from under its earlier names (Save As), as written: connection nodes
  // of the other drawings still name those.
  std::vector<std::string> savedFrom;
  // The File of its element in the text last read or written, so that writing finds the element.
  std::string sourceFile;
};

class ProjectModel {
 public:
  // Reads the file (a Windows path); false with a sentence fragment naming what is wrong.
  bool Load(const std::string& windowsPath, std::string& error);
  // The same from text in the ANSI code page.
  bool Parse(const std::string& xml, std::string& error);

  const std::string& path() const { return m_path; }
  // The text that was read (UTF-8, whatever the file's encoding), so that writing keeps what the
  // model leaves out, every character included;
  // and whether the file was UTF-8 (with a byte order mark).
  const std::string& sourceText() const { return m_source; }
  bool sourceIsUtf8() const { return m_utf8; }
  bool sourceHasBom() const { return m_bom; }
  const std::vector<Floor>& floors() const { return m_floors; }
  const std::vector<TransferMedium>& transferMedia() const { return m_media; }
  const std::vector<PipeSystem>& heatingSystems() const { return m_heating; }
  const std::vector<PipeSystem>& coolingSystems() const { return m_cooling; }
  const std::vector<QpdClass>& classes() const { return m_classes; }
  const std::vector<ProjectDrawing>& drawings() const { return m_drawings; }

  // Look-ups by key: system ids, class names and drawing files in any letter case; floor ids
  // and medium ids exactly. Null when there is none. A drawing is found by its file name, or by
  // a name it was saved from when no drawing bears that name now.
  const PipeSystem* FindSystem(const std::string& id) const;
  const Floor* FindFloor(const std::string& id) const;
  const TransferMedium* FindMedium(const std::string& id) const;
  const QpdClass* FindClass(const std::string& name) const;
  const ProjectDrawing* FindDrawing(const std::string& file) const;

  // Registers the product in the class (made when the project has none of that name),
  // replacing the product of the same user code there. True when one was replaced.
  bool RegisterProduct(const std::string& className, ProjectProduct product);
  // The drawing (found as FindDrawing finds it) was saved under another file, named relative to
  // the project's folder (or in full): its entry takes that name and keeps the old one among
  // those it was saved from. A drawing of the project that bore the new name was written over,
  // so its entry goes; its file is given in `replaced` ("" when there was none). False when the
  // drawing is none of the project's.
  bool MoveDrawing(const std::string& oldFile, const std::string& newFile, std::string& replaced);
  // Products registered, or drawings moved, since the file was read or written.
  bool HasChanges() const;
  bool DrawingsChanged() const { return m_drawingsChanged; }
  // After writing: the text written is the text read, and nothing is changed any more.
  void MarkSaved(const std::string& writtenText);

 private:
  bool ParseUtf8(const std::string& xml, std::string& error);

  std::string m_path;
  std::string m_source;
  bool m_utf8 = false;
  bool m_bom = false;
  std::vector<Floor> m_floors;
  std::vector<TransferMedium> m_media;
  std::vector<PipeSystem> m_heating;
  std::vector<PipeSystem> m_cooling;
  std::vector<QpdClass> m_classes;
  std::vector<ProjectDrawing> m_drawings;
  bool m_drawingsChanged = false;
  // key -> (cooling list?, index)
  std::unordered_map<std::string, std::pair<bool, size_t>> m_systemIndex;
  std::unordered_map<std::string, size_t> m_floorIndex;
  std::unordered_map<std::string, size_t> m_mediumIndex;
  std::unordered_map<std::string, size_t> m_classIndex;
  std::unordered_map<std::string, size_t> m_drawingIndex;
  std::unordered_map<std::string, size_t> m_savedFromIndex;  // names drawings were saved from

  void IndexDrawings();
  const ProjectDrawing* FindDrawingIndex(const std::string& file, size_t& index) const;
};

// The key of a drawing file within a project: its name without folders, in lower case.
std::string DrawingKey(const std::string& file);

}  // namespace zent
