// Reading the project file.
#include "ProjectModel.h"

#include <tinyxml2.h>

#include "FileText.h"
#include "Text.h"

namespace zent {

// Parses the project XML into lists and indexes each list by key, so that the Find methods go from
// key to position to element. Load reads and converts the file, then hands the text to Parse,
// which clears the model and stops at the first error. Sections are read in a fixed order, floors
// before drawings, because a drawing may name a floor. Duplicate keys are errors, so an index
// entry stands for exactly one element. DrawingKey serves both the storing and the finding of
// drawings, which keeps the two sides in agreement.
std::string DrawingKey(const std::string& file) {
  const size_t last = file.find_last_of("\\/:");
  return Lower(last == std::string::npos ? file : file.substr(last + 1));
}

namespace {

using tinyxml2::XMLElement;

// Attribute readers that share the caller's error string. Each returns false once it has written a
// message, so calls can be chained with || and the first failure is the one reported.
struct Reader {
  std::string& error;

  // Returns false in every case, so that a caller can report and leave in one statement.
  bool Fail(const XMLElement* element, const std::string& what) {
    error = "line " + std::to_string(element->GetLineNum()) + ": " + what;
    return false;
  }

  // An absent attribute and one of blanks alone count the same: the value becomes empty, which is
  // an error only when required.
  bool Text(const XMLElement* element, const char* name, std::string& value, bool required) {
    const char* text = element->Attribute(name);
    if (text == nullptr || Trim(text).empty()) {
      value.clear();
      if (required) return Fail(element, std::string("the ") + element->Name() + " has no " + name);
      return true;
    }
    value = Trim(text);
    return true;
  }

  // Checks that the text is a number but keeps the text, so the value can be given out as it was
  // written.
  bool Number(const XMLElement* element, const char* name, std::string& value) {
    if (!Text(element, name, value, true)) return false;
    double number;
    if (!ParseReal(value, number))
      return Fail(element, std::string(name) + " of the " + element->Name() + " is not a number: " + value);
    return true;
  }

  // Limits the value to what a 32-bit long holds, leaving out -2147483648, so the cast below
  // cannot change it.
  bool Whole(const XMLElement* element, const char* name, long& value) {
    std::string text;
    if (!Text(element, name, text, true)) return false;
    long long number;
    if (!ParseInteger(text, number) || number < -2147483647LL || number > 2147483647LL)
      return Fail(element, std::string(name) + " of the " + element->Name() + " is not a whole number: " + text);
    value = static_cast<long>(number);
    return true;
  }

  // An optional point that is absent leaves the caller's point untouched, in practice at its
  // default of 0, 0, 0.
  bool Point(const XMLElement* element, const char* name, Point3& point, bool required) {
    std::string text;
    if (!Text(element, name, text, required)) return false;
    if (text.empty()) return true;
    if (!ParsePoint(text, point))
      return Fail(element, std::string(name) + " of the " + element->Name() + " is not three numbers: " + text);
    return true;
  }
};

}  // namespace

// A file that cannot be read leaves the previous model as it was, while a parse error has already
// cleared it. The path is set last because Parse resets the whole object, m_path included.
bool ProjectModel::Load(const std::string& windowsPath, std::string& error) {
  std::string bytes;
  if (!ReadWholeFile(windowsPath, bytes, error)) return false;
  if (!Parse(XmlTextInAnsi(bytes), error)) return false;
  m_path = windowsPath;
  return true;
}

// After false the model may hold the entries read before the error, so use it only after true.
bool ProjectModel::Parse(const std::string& xml, std::string& error) {
  *this = ProjectModel();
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

  // A missing section is no error and leaves its list empty; the same holds for the sections
  // below.
  if (const XMLElement* floors = root->FirstChildElement("Floors")) {
    for (const XMLElement* e = floors->FirstChildElement("Floor"); e; e = e->NextSiblingElement("Floor")) {
      Floor floor;
      if (!read.Text(e, "ID", floor.id, true) || !read.Text(e, "Name", floor.name, false) ||
          !read.Point(e, "Position", floor.position, true))
        return false;
      // The index receives the position that the floor is about to take, so this must come before
      // the push_back.
      if (!m_floorIndex.emplace(floor.id, m_floors.size()).second)
        return read.Fail(e, "a second floor with the ID " + floor.id);
      m_floors.push_back(floor);
    }
  }

  // Heating and cooling systems go to separate lists but share one index, so an ID must be unique
  // across both: "HS1" under Heating and "hs1" under Cooling clash.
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
      // The flag stored beside the position tells FindSystem which of the two lists the position
      // refers to.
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
    // Cooling passes true here instead; apart from that flag both sections read their systems
    // alike.
    if (!readSystems(heating, false)) return false;
  }
  if (const XMLElement* cooling = root->FirstChildElement("Cooling"))
    if (!readSystems(cooling, true)) return false;

  if (const XMLElement* products = root->FirstChildElement("Products")) {
    for (const XMLElement* c = products->FirstChildElement("QPDClass"); c; c = c->NextSiblingElement("QPDClass")) {
      QpdClass qpdClass;
      if (!read.Text(c, "Name", qpdClass.name, true)) return false;
      for (const XMLElement* p = c->FirstChildElement("Part"); p; p = p->NextSiblingElement("Part")) {
        ProjectProduct product;
        if (!read.Text(p, "Usercode", product.userCode, true) ||
            !read.Text(p, "ProductFamilyKey", product.familyKey, false) ||
            !read.Text(p, "ProductKey", product.productKey, false))
          return false;
        qpdClass.parts.push_back(product);
      }
      // Class names clash in any letter case. Products inside a class are not checked for
      // duplicates.
      if (!m_classIndex.emplace(Lower(qpdClass.name), m_classes.size()).second)
        return read.Fail(c, "a second QPD class named " + qpdClass.name);
      // Moved only after the name has served as key and in the error message, since the move
      // empties it.
      m_classes.push_back(std::move(qpdClass));
    }
  }

  if (const XMLElement* drawings = root->FirstChildElement("Drawings")) {
    for (const XMLElement* e = drawings->FirstChildElement("Drawing"); e; e = e->NextSiblingElement("Drawing")) {
      ProjectDrawing drawing;
      if (!read.Text(e, "File", drawing.file, true) || !read.Text(e, "FloorID", drawing.floorId, false) ||
          !read.Point(e, "FloorPosition", drawing.floorPosition, false))
        return false;
      // An empty floor ID is allowed; one that is given must match a floor exactly, letter case
      // included.
      if (!drawing.floorId.empty() && m_floorIndex.count(drawing.floorId) == 0)
        return read.Fail(e, "the drawing " + drawing.file + " lies on the floor " + drawing.floorId +
                                ", which the project does not have");
      // Folders do not count: "a\Plan.dxf" and "b\plan.dxf" share the key "plan.dxf" and are
      // refused as a repeat.
      if (!m_drawingIndex.emplace(DrawingKey(drawing.file), m_drawings.size()).second)
        return read.Fail(e, "the drawing " + drawing.file + " is listed twice");
      m_drawings.push_back(drawing);
    }
  }
  return true;
}

// The pointer leads into the model's own list, as with the other Find methods, and holds only
// until the next Load or Parse or the end of the model.
const PipeSystem* ProjectModel::FindSystem(const std::string& id) const {
  auto found = m_systemIndex.find(Lower(id));
  if (found == m_systemIndex.end()) return nullptr;
  return &(found->second.first ? m_cooling : m_heating)[found->second.second];
}

const Floor* ProjectModel::FindFloor(const std::string& id) const {
  auto found = m_floorIndex.find(id);
  return found == m_floorIndex.end() ? nullptr : &m_floors[found->second];
}

const TransferMedium* ProjectModel::FindMedium(const std::string& id) const {
  auto found = m_mediumIndex.find(id);
  return found == m_mediumIndex.end() ? nullptr : &m_media[found->second];
}

const QpdClass* ProjectModel::FindClass(const std::string& name) const {
  auto found = m_classIndex.find(Lower(name));
  return found == m_classIndex.end() ? nullptr : &m_classes[found->second];
}

// Takes a full path as well as a bare name, since DrawingKey drops the folders.
const ProjectDrawing* ProjectModel::FindDrawing(const std::string& file) const {
  auto found = m_drawingIndex.find(DrawingKey(file));
  return found == m_drawingIndex.end() ? nullptr : &m_drawings[found->second];
}

}  // namespace zent
