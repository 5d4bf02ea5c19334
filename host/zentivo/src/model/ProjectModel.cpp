// Reading the project file.
#include "ProjectModel.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>

#include "FileText.h"
#include "Text.h"
#include "XmlEncoding.h"

namespace zent {

// Holds the project file in memory: the XML is read into lists of floors, media, systems, product
// classes and drawings, each with an index from its key to a position in the list. Load and Parse
// both go through ParseUtf8, which starts from an empty model and stops at the first error. Later,
// MoveDrawing and RegisterProduct alter the lists and note the change, HasChanges reports it and
// MarkSaved clears it. A drawing's key is its file name without the folder, in lower case, so
// equal names in different folders mean the same drawing.
std::string DrawingKey(const std::string& file) {
  const size_t last = file.find_last_of("\\/:");
  return Lower(last == std::string::npos ? file : file.substr(last + 1));
}

namespace {

using tinyxml2::XMLElement;

// Reads attributes with checks. Its methods return false after putting the element's line and the
// reason into the caller's `error`, so calls can be chained with || and left at the first failure.
struct Reader {
  std::string& error;

  bool Fail(const XMLElement* element, const std::string& what) {
    error = "line " + std::to_string(element->GetLineNum()) + ": " + what;
    return false;
  }

  bool Text(const XMLElement* element, const char* name, std::string& value, bool required) {
    const char* text = element->Attribute(name);
    // An attribute of nothing but blanks counts as missing; the value is then emptied, so no
    // earlier text stays in it.
    if (text == nullptr || Trim(text).empty()) {
      value.clear();
      if (required) return Fail(element, std::string("the ") + element->Name() + " has no " + name);
      return true;
    }
    // The tree is UTF-8; the model keeps the server's ANSI texts.
    value = Utf8ToAnsi(Trim(text));
    return true;
  }

  // Checks that the text is a number but hands back the text itself, which keeps the spelling of
  // the file.
  bool Number(const XMLElement* element, const char* name, std::string& value) {
    if (!Text(element, name, value, true)) return false;
    double number;
    if (!ParseReal(value, number))
      return Fail(element, std::string(name) + " of the " + element->Name() + " is not a number: " + value);
    return true;
  }

  bool Whole(const XMLElement* element, const char* name, long& value) {
    std::string text;
    if (!Text(element, name, text, true)) return false;
    long long number;
    // Parsed in 64 bits and then limited, because long has 32 bits on Windows. The range is
    // symmetric, so -2147483648 is refused.
    if (!ParseInteger(text, number) || number < -2147483647LL || number > 2147483647LL)
      return Fail(element, std::string(name) + " of the " + element->Name() + " is not a whole number: " + text);
    value = static_cast<long>(number);
    return true;
  }

  // A figure that may be left out (then kNoFigure).
  bool Figure(const XMLElement* element, const char* name, double& value) {
    std::string text;
    if (!Text(element, name, text, false)) return false;
    // Set before the empty test, so a figure left out reads as kNoFigure and not as 0.
    value = kNoFigure;
    if (text.empty()) return true;
    if (!ParseReal(text, value) || !std::isfinite(value))
      return Fail(element, std::string(name) + " of the " + element->Name() + " is not a number: " + text);
    return true;
  }

  bool Point(const XMLElement* element, const char* name, Point3& point, bool required) {
    std::string text;
    if (!Text(element, name, text, required)) return false;
    // A point that may be left out keeps the value it had before the call.
    if (text.empty()) return true;
    if (!ParsePoint(text, point))
      return Fail(element, std::string(name) + " of the " + element->Name() + " is not three numbers: " + text);
    return true;
  }
};

// The sizes and the symbol that registration from a product database keeps with a product.
bool ReadFamily(Reader& read, const XMLElement* part, ProjectProduct& product) {
  for (const XMLElement* e = part->FirstChildElement("Size"); e; e = e->NextSiblingElement("Size")) {
    ProductSize size;
    if (!read.Whole(e, "Index", size.index)) return false;
    if (size.index < 1) return read.Fail(e, "the Index of a Size is below 1: " + std::to_string(size.index));
    // Looks among the sizes read so far, so the second of two equal indexes is the one reported.
    if (product.FindSize(size.index) != nullptr)
      return read.Fail(e, "a second size of the index " + std::to_string(size.index));
    if (!read.Text(e, "ProductKey", size.productKey, false) || !read.Text(e, "Designation", size.designation, false) ||
        !read.Figure(e, "NominalVolume", size.nominalVolume) || !read.Figure(e, "Diameter", size.diameter) ||
        !read.Figure(e, "Height", size.height) || !read.Figure(e, "MaxPressure", size.maxPressure) ||
        !read.Text(e, "Connection", size.connection, false) || !read.Figure(e, "ConnectionDN", size.connectionDn) ||
        !read.Figure(e, "Precharge", size.precharge))
      return false;
    product.sizes.push_back(size);
  }
  // The file may list the sizes in any order; from here they run by rising index, and the check
  // above rules out ties.
  std::sort(product.sizes.begin(), product.sizes.end(),
            [](const ProductSize& a, const ProductSize& b) { return a.index < b.index; });
  const XMLElement* symbol = part->FirstChildElement("Symbol");
  if (symbol == nullptr) return true;
  if (symbol->NextSiblingElement("Symbol") != nullptr) return read.Fail(symbol, "a second Symbol of the product");
  product.hasSymbol = true;
  ProductSymbol& s = product.symbol;
  if (!read.Whole(symbol, "Length", s.length)) return false;
  if (s.length < 0) return read.Fail(symbol, "the Length of the Symbol is below 0");
  if (!read.Text(symbol, "ScalingMethod", s.scalingMethod, true)) return false;
  // Any letter case is accepted, and the text is kept as it was written.
  if (!EqualNoCase(s.scalingMethod, "Nonuniform") && !EqualNoCase(s.scalingMethod, "Uniform") &&
      !EqualNoCase(s.scalingMethod, "None"))
    return read.Fail(symbol, "the ScalingMethod " + s.scalingMethod + " is none of Nonuniform, Uniform and None");
  for (const XMLElement* e = symbol->FirstChildElement("Circle"); e; e = e->NextSiblingElement("Circle")) {
    SymbolCircle circle;
    long pen = 0;
    std::string radius;
    if (!read.Whole(e, "Pen", pen) || !read.Point(e, "Centre", circle.centre, true) ||
        !read.Point(e, "Normal", circle.normal, true) || !read.Number(e, "Radius", radius))
      return false;
    // Number has already proved that this text parses; here it becomes the value, whose range is
    // checked below.
    ParseReal(radius, circle.radius);
    // Checked while still a long, because the cast to short below would turn 40000 into another
    // pen number without notice.
    if (pen < -32768 || pen > 32767) return read.Fail(e, "the Pen of the Circle is not a 16-bit number");
    if (!std::isfinite(circle.radius) || circle.radius < 0)
      return read.Fail(e, "the Radius of the Circle is below 0");
    if (circle.normal.x == 0 && circle.normal.y == 0 && circle.normal.z == 0)
      return read.Fail(e, "the Normal of the Circle is no direction");
    circle.pen = static_cast<short>(pen);
    s.circles.push_back(circle);
  }
  return true;
}

}  // namespace

// Null for an index that is not there. The pointer leads into `sizes` and holds only until that
// list changes.
const ProductSize* ProjectProduct::FindSize(long index) const {
  for (const ProductSize& size : sizes)
    if (size.index == index) return &size;
  return nullptr;
}

bool ProjectModel::Load(const std::string& windowsPath, std::string& error) {
  std::string bytes;
  // A file that cannot be read leaves the model as it was, whereas a failure in ParseUtf8 leaves
  // it empty or partly filled.
  if (!ReadWholeFile(windowsPath, bytes, error)) return false;
  if (!ParseUtf8(XmlTextInUtf8(bytes), error)) return false;
  // Path and encoding are set only after ParseUtf8, which resets the whole object and would wipe
  // them.
  m_path = windowsPath;
  m_utf8 = XmlIsUtf8(bytes, &m_bom);
  return true;
}

// Takes text in the ANSI code page and leaves the model without a path, since no file is involved.
bool ProjectModel::Parse(const std::string& xml, std::string& error) { return ParseUtf8(AnsiToUtf8(xml), error); }

bool ProjectModel::ParseUtf8(const std::string& xml, std::string& error) {
  *this = ProjectModel();
  // Kept after the reset and before parsing, so the text is there even when the parse fails.
  m_source = xml;
  tinyxml2::XMLDocument document;
  if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
    error = std::string("it is not well-formed XML (line ") + std::to_string(document.ErrorLineNum()) +
            ": " + document.ErrorStr() + ")";
    return false;
  }
  const XMLElement* root = document.RootElement();
  if (root == nullptr || std::string(root->Name()) != "ZentivoProject") {
    error = "its root element is not ZentivoProject";
    return false;
  }
  Reader read{error};

  if (const XMLElement* floors = root->FirstChildElement("Floors")) {
    for (const XMLElement* e = floors->FirstChildElement("Floor"); e; e = e->NextSiblingElement("Floor")) {
      Floor floor;
      if (!read.Text(e, "ID", floor.id, true) || !read.Text(e, "Name", floor.name, false) ||
          !read.Point(e, "Position", floor.position, true))
        return false;
      // The position is taken before push_back, so it is the one the floor is about to get;
      // emplace refuses a key already present, which reveals the duplicate.
      if (!m_floorIndex.emplace(floor.id, m_floors.size()).second)
        return read.Fail(e, "a second floor with the ID " + floor.id);
      m_floors.push_back(floor);
    }
  }

  // Used for both kinds of system. They share one index, so an ID used under Heating cannot appear
  // again under Cooling, not even in other letter case; the flag stored with the position tells
  // which list it belongs to.
  auto readSystems = [&](const XMLElement* parent, bool cooling) {
    for (const XMLElement* e = parent->FirstChildElement("System"); e; e = e->NextSiblingElement("System")) {
      PipeSystem system;
      system.cooling = cooling;
      if (!read.Text(e, "ID", system.id, true) || !read.Text(e, "Name", system.name, false) ||
          !read.Text(e, "UserCode", system.userCode, false) || !read.Text(e, "LiquidID", system.liquidId, false) ||
          !read.Number(e, "TempSupply", system.tempSupply) || !read.Number(e, "TempReturn", system.tempReturn) ||
          !read.Whole(e, "SupplyTypeID", system.supplyTypeId) || !read.Whole(e, "ReturnTypeID", system.returnTypeId))
        return false;
      std::vector<PipeSystem>& list = cooling ? m_cooling : m_heating;
      if (!m_systemIndex.emplace(Lower(system.id), std::make_pair(cooling, list.size())).second)
        return read.Fail(e, "a second system with the ID " + system.id);
      list.push_back(system);
    }
    return true;
  };

  if (const XMLElement* heating = root->FirstChildElement("Heating")) {
    for (const XMLElement* e = heating->FirstChildElement("TransferMedia"); e;
         e = e->NextSiblingElement("TransferMedia")) {
      TransferMedium medium;
      if (!read.Text(e, "ID", medium.id, true) || !read.Text(e, "Name", medium.name, true)) return false;
      if (!m_mediumIndex.emplace(medium.id, m_media.size()).second)
        return read.Fail(e, "a second transfer medium with the ID " + medium.id);
      m_media.push_back(medium);
    }
    if (!readSystems(heating, false)) return false;
  }
  if (const XMLElement* cooling = root->FirstChildElement("Cooling"))
    if (!readSystems(cooling, true)) return false;

  // Class names must differ by more than letter case. A product's Usercode is required, but a
  // repeated one is not refused here.
  if (const XMLElement* products = root->FirstChildElement("Products")) {
    for (const XMLElement* c = products->FirstChildElement("QPDClass"); c; c = c->NextSiblingElement("QPDClass")) {
      QpdClass qpdClass;
      if (!read.Text(c, "Name", qpdClass.name, true)) return false;
      for (const XMLElement* p = c->FirstChildElement("Part"); p; p = p->NextSiblingElement("Part")) {
        ProjectProduct product;
        if (!read.Text(p, "Usercode", product.userCode, true) ||
            !read.Text(p, "ProductFamilyKey", product.familyKey, false) ||
            !read.Text(p, "ProductKey", product.productKey, false) ||
            !read.Text(p, "FamilyName", product.familyName, false) || !ReadFamily(read, p, product))
          return false;
        qpdClass.parts.push_back(product);
      }
      if (!m_classIndex.emplace(Lower(qpdClass.name), m_classes.size()).second)
        return read.Fail(c, "a second QPD class named " + qpdClass.name);
      m_classes.push_back(std::move(qpdClass));
    }
  }

  if (const XMLElement* drawings = root->FirstChildElement("Drawings")) {
    for (const XMLElement* e = drawings->FirstChildElement("Drawing"); e; e = e->NextSiblingElement("Drawing")) {
      ProjectDrawing drawing;
      if (!read.Text(e, "File", drawing.file, true) || !read.Text(e, "FloorID", drawing.floorId, false) ||
          !read.Point(e, "FloorPosition", drawing.floorPosition, false))
        return false;
      // Floors were read first, so their index is complete here. A drawing may do without a floor,
      // but it cannot name an unknown one.
      if (!drawing.floorId.empty() && m_floorIndex.count(drawing.floorId) == 0)
        return read.Fail(e, "the drawing " + drawing.file + " lies on the floor " + drawing.floorId +
                                ", which the project does not have");
      // During the loop this index serves to find duplicates; IndexDrawings rebuilds it at the end
      // together with the one of earlier names.
      if (!m_drawingIndex.emplace(DrawingKey(drawing.file), m_drawings.size()).second)
        return read.Fail(e, "the drawing " + drawing.file + " is listed twice");
      for (const XMLElement* f = e->FirstChildElement("SavedFrom"); f; f = f->NextSiblingElement("SavedFrom")) {
        std::string earlier;
        if (!read.Text(f, "File", earlier, true)) return false;
        drawing.savedFrom.push_back(earlier);
      }
      // `sourceFile` remembers the name under which the source text lists the drawing; MoveDrawing
      // changes only `file`, so the entry can still be matched.
      drawing.sourceFile = drawing.file;
      m_drawings.push_back(drawing);
    }
  }
  IndexDrawings();
  return true;
}

void ProjectModel::IndexDrawings() {
  // Both indexes are built anew because removing a drawing shifts the positions behind it. emplace
  // keeps the first entry, so an earlier name shared by two drawings leads to the one listed
  // first.
  m_drawingIndex.clear();
  m_savedFromIndex.clear();
  for (size_t i = 0; i < m_drawings.size(); ++i) m_drawingIndex.emplace(DrawingKey(m_drawings[i].file), i);
  for (size_t i = 0; i < m_drawings.size(); ++i)
    for (const std::string& earlier : m_drawings[i].savedFrom) m_savedFromIndex.emplace(DrawingKey(earlier), i);
}

const ProjectDrawing* ProjectModel::FindDrawingIndex(const std::string& file, size_t& index) const {
  const std::string key = DrawingKey(file);
  // Current names go before earlier ones. After a.dwg was moved to b.dwg, a.dwg still finds that
  // drawing, unless another drawing is now called a.dwg. `index` is left alone when nothing is
  // found.
  auto found = m_drawingIndex.find(key);
  if (found != m_drawingIndex.end()) {
    index = found->second;
    return &m_drawings[index];
  }
  found = m_savedFromIndex.find(key);
  if (found == m_savedFromIndex.end()) return nullptr;
  index = found->second;
  return &m_drawings[index];
}

// Gives a drawing its new file name and remembers the old one. If another drawing already has the
// new name, its entry is dropped along with its earlier names, and `replaced` receives its file.
// False, with nothing changed, when `oldFile` is not known under a current or an earlier name.
bool ProjectModel::MoveDrawing(const std::string& oldFile, const std::string& newFile, std::string& replaced) {
  replaced.clear();
  size_t index = 0;
  if (FindDrawingIndex(oldFile, index) == nullptr) return false;
  // Compared exactly, so a new folder or other letter case still counts as a change, while an
  // identical name does not mark the model as changed.
  if (m_drawings[index].file == newFile) return true;
  const std::string newKey = DrawingKey(newFile);
  auto other = m_drawingIndex.find(newKey);
  if (other != m_drawingIndex.end() && other->second != index) {
    replaced = m_drawings[other->second].file;
    m_drawings.erase(m_drawings.begin() + static_cast<long>(other->second));
    // The erase moved later drawings one place down: with positions 0 and 2, removing 0 leaves the
    // moved drawing at 1. The reference below must therefore be taken after this.
    if (other->second < index) --index;
  }
  ProjectDrawing& drawing = m_drawings[index];
  std::vector<std::string>& earlier = drawing.savedFrom;
  // A drawing moved back to a name it once had must not list its current name among the earlier
  // ones.
  earlier.erase(std::remove_if(earlier.begin(), earlier.end(),
                               [&](const std::string& name) { return DrawingKey(name) == newKey; }),
                earlier.end());
  // Taken from the drawing and not from `oldFile`, which may itself be an earlier name.
  const std::string oldKey = DrawingKey(drawing.file);
  const bool known = std::any_of(earlier.begin(), earlier.end(),
                                 [&](const std::string& name) { return DrawingKey(name) == oldKey; });
  // A change of folder or letter case alone leaves the key equal and adds no earlier name; a name
  // already remembered is not added twice.
  if (oldKey != newKey && !known) earlier.push_back(drawing.file);
  drawing.file = newFile;
  m_drawingsChanged = true;
  IndexDrawings();
  return true;
}

const PipeSystem* ProjectModel::FindSystem(const std::string& id) const {
  auto found = m_systemIndex.find(Lower(id));
  if (found == m_systemIndex.end()) return nullptr;
  // The flag picks the list and the second number the place in it. Null for an unknown ID; letter
  // case does not matter.
  return &(found->second.first ? m_cooling : m_heating)[found->second.second];
}

// The ID must match exactly, letter case included, unlike that of a system.
const Floor* ProjectModel::FindFloor(const std::string& id) const {
  auto found = m_floorIndex.find(id);
  return found == m_floorIndex.end() ? nullptr : &m_floors[found->second];
}

const TransferMedium* ProjectModel::FindMedium(const std::string& id) const {
  auto found = m_mediumIndex.find(id);
  return found == m_mediumIndex.end() ? nullptr : &m_media[found->second];
}

// The pointer may become invalid when RegisterProduct adds a class, since the list can then move
// in memory.
const QpdClass* ProjectModel::FindClass(const std::string& name) const {
  auto found = m_classIndex.find(Lower(name));
  return found == m_classIndex.end() ? nullptr : &m_classes[found->second];
}

// Also finds a drawing by a name it had earlier. The pointer should not be kept across
// MoveDrawing, which can remove entries.
const ProjectDrawing* ProjectModel::FindDrawing(const std::string& file) const {
  size_t index = 0;
  return FindDrawingIndex(file, index);
}

// Puts a product into its class, making the class when there is none. True means that a product
// with the same user code was replaced, false that it was added; false is no failure.
bool ProjectModel::RegisterProduct(const std::string& className, ProjectProduct product) {
  product.changed = true;
  auto found = m_classIndex.find(Lower(className));
  if (found == m_classIndex.end()) {
    // The index entry goes in before push_back, while the size of the list is still the position
    // of the new class.
    m_classIndex.emplace(Lower(className), m_classes.size());
    m_classes.push_back(QpdClass{className, {}});
    found = m_classIndex.find(Lower(className));
  }
  std::vector<ProjectProduct>& parts = m_classes[found->second].parts;
  for (ProjectProduct& existing : parts)
    if (existing.userCode == product.userCode) {
      existing = std::move(product);
      return true;
    }
  parts.push_back(std::move(product));
  return false;
}

// A moved drawing or one registered product is enough. Registering counts as a change even when
// the product equals the one it replaces.
bool ProjectModel::HasChanges() const {
  if (m_drawingsChanged) return true;
  for (const QpdClass& qpdClass : m_classes)
    for (const ProjectProduct& product : qpdClass.parts)
      if (product.changed) return true;
  return false;
}

// To be called only once the text has really been written, because afterwards HasChanges reports
// nothing until the next change. The written text becomes the new source, so each drawing's
// `sourceFile` has to follow its current name.
void ProjectModel::MarkSaved(const std::string& writtenText) {
  m_source = writtenText;
  m_drawingsChanged = false;
  for (ProjectDrawing& drawing : m_drawings) drawing.sourceFile = drawing.file;
  for (QpdClass& qpdClass : m_classes)
    for (ProjectProduct& product : qpdClass.parts) product.changed = false;
}

}  // namespace zent
