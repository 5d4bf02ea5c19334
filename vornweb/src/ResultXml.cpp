#include "ResultXml.h"

#include <tinyxml2.h>

#include "Codepage.h"

namespace vornweb {

namespace {

void AddText(tinyxml2::XMLElement* parent, const char* name, const std::string& text) {
  tinyxml2::XMLElement* child = parent->InsertNewChildElement(name);
  if (!text.empty()) child->SetText(text.c_str());
}

}  // namespace

std::string ResultDocument(const std::string& error, const std::string& warning, const ChosenDevice* device) {
  tinyxml2::XMLDocument document;
  document.InsertEndChild(document.NewDeclaration("xml version=\"1.0\" encoding=\"windows-1252\""));
  tinyxml2::XMLElement* root = document.NewElement("VornwebResult");
  document.InsertEndChild(root);
  AddText(root, "error", ToWindows1252(error));
  AddText(root, "warning", ToWindows1252(warning));
  if (device) {
    tinyxml2::XMLElement* d = root->InsertNewChildElement("device");
    AddText(d, "QPDClassName", device->qpdClass);
    AddText(d, "ProductFamilyKey", device->familyKey);
    AddText(d, "SizeIndexInFamily", std::to_string(device->sizeIndex));
    AddText(d, "shape_diameter", std::to_string(device->diameterMm));
    AddText(d, "ZVProductDatabaseUrl", device->databaseUrl);
    AddText(d, "ZVProductDatabaseDictionaryUrl", device->dictionaryUrl);
    // Absent means one, so results with a single vessel read as before everywhere.
    if (device->quantity > 1) AddText(d, "Quantity", std::to_string(device->quantity));
    if (!device->reportUrl.empty()) AddText(d, "SizingReportUrl", device->reportUrl);
  }
  tinyxml2::XMLPrinter printer;
  document.Print(&printer);
  return std::string(printer.CStr(), printer.CStrSize() > 0 ? size_t(printer.CStrSize() - 1) : 0);
}

}  // namespace vornweb
