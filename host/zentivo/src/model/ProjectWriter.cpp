// The project file written back.
#include "ProjectWriter.h"

#include <tinyxml2.h>

#include <cmath>

#include "FileText.h"
#include "Text.h"
#include "XmlEncoding.h"

namespace zent {

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

void SetText(XMLElement* e, const char* name, const std::string& value) {
  if (!value.empty()) e->SetAttribute(name, AnsiToUtf8(value).c_str());
}

void SetFigure(XMLElement* e, const char* name, double value) {
  if (std::isfinite(value)) e->SetAttribute(name, FormatNumber(value).c_str());
}

XMLElement* NewPart(XMLDocument& document, const ProjectProduct& product) {
  XMLElement* part = document.NewElement("Part");
  part->SetAttribute("Usercode", AnsiToUtf8(product.userCode).c_str());
  SetText(part, "ProductFamilyKey", product.familyKey);
  SetText(part, "ProductKey", product.productKey);
  SetText(part, "FamilyName", product.familyName);
  for (const ProductSize& size : product.sizes) {
    XMLElement* e = part->InsertNewChildElement("Size");
    e->SetAttribute("Index", std::to_string(size.index).c_str());
    SetText(e, "ProductKey", size.productKey);
    SetText(e, "Designation", size.designation);
    SetFigure(e, "NominalVolume", size.nominalVolume);
    SetFigure(e, "Diameter", size.diameter);
    SetFigure(e, "Height", size.height);
    SetFigure(e, "MaxPressure", size.maxPressure);
    SetText(e, "Connection", size.connection);
    SetFigure(e, "ConnectionDN", size.connectionDn);
    SetFigure(e, "Precharge", size.precharge);
  }
  if (product.hasSymbol) {
    XMLElement* symbol = part->InsertNewChildElement("Symbol");
    symbol->SetAttribute("Length", std::to_string(product.symbol.length).c_str());
    symbol->SetAttribute("ScalingMethod", AnsiToUtf8(product.symbol.scalingMethod).c_str());
    for (const SymbolCircle& circle : product.symbol.circles) {
      XMLElement* e = symbol->InsertNewChildElement("Circle");
      e->SetAttribute("Pen", std::to_string(circle.pen).c_str());
      e->SetAttribute("Centre", FormatPoint(circle.centre).c_str());
      e->SetAttribute("Normal", FormatPoint(circle.normal).c_str());
      e->SetAttribute("Radius", FormatNumber(circle.radius).c_str());
    }
  }
  return part;
}

// In the ANSI code page, as the model keeps it.
std::string Attribute(const XMLElement* e, const char* name) {
  const char* value = e->Attribute(name);
  return value != nullptr ? Utf8ToAnsi(Trim(value)) : "";
}

// The <Products> that the model reads, made before <Drawings> (or at the end) when missing.
XMLElement* ProductsOf(XMLDocument& document, XMLElement* root) {
  if (XMLElement* products = root->FirstChildElement("Products")) return products;
  XMLElement* products = document.NewElement("Products");
  if (XMLElement* drawings = root->FirstChildElement("Drawings")) {
    if (drawings->PreviousSibling() != nullptr)
      return root->InsertAfterChild(drawings->PreviousSibling(), products)->ToElement();
    return root->InsertFirstChild(products)->ToElement();
  }
  return root->InsertEndChild(products)->ToElement();
}

XMLElement* ClassOf(XMLElement* products, const QpdClass& qpdClass) {
  for (XMLElement* e = products->FirstChildElement("QPDClass"); e; e = e->NextSiblingElement("QPDClass"))
    if (EqualNoCase(Attribute(e, "Name"), qpdClass.name)) return e;
  XMLElement* e = products->InsertNewChildElement("QPDClass");
  e->SetAttribute("Name", AnsiToUtf8(qpdClass.name).c_str());
  return e;
}

// Drawings moved by Save As: each element takes its entry's file and the files it was saved
// from; the element of an entry that went (its file was written over) goes too.
void WriteDrawings(const ProjectModel& project, XMLElement* root) {
  XMLElement* drawings = root->FirstChildElement("Drawings");
  if (drawings == nullptr) return;
  XMLElement* e = drawings->FirstChildElement("Drawing");
  while (e != nullptr) {
    XMLElement* next = e->NextSiblingElement("Drawing");
    const ProjectDrawing* entry = nullptr;
    for (const ProjectDrawing& drawing : project.drawings())
      if (DrawingKey(drawing.sourceFile) == DrawingKey(Attribute(e, "File"))) entry = &drawing;
    if (entry == nullptr) {
      drawings->DeleteChild(e);
    } else {
      e->SetAttribute("File", entry->file.c_str());
      while (XMLElement* earlier = e->FirstChildElement("SavedFrom")) e->DeleteChild(earlier);
      for (const std::string& file : entry->savedFrom)
        e->InsertNewChildElement("SavedFrom")->SetAttribute("File", file.c_str());
    }
    e = next;
  }
}

}  // namespace

bool ProjectText(const ProjectModel& project, std::string& text, std::string& error) {
  XMLDocument document;
  const std::string& source = project.sourceText();
  if (document.Parse(source.data(), source.size()) != tinyxml2::XML_SUCCESS || document.RootElement() == nullptr) {
    error = "the text that was read is no longer XML";
    return false;
  }
  XMLElement* root = document.RootElement();
  XMLElement* products = nullptr;
  for (const QpdClass& qpdClass : project.classes()) {
    XMLElement* classElement = nullptr;
    for (const ProjectProduct& product : qpdClass.parts) {
      if (!product.changed) continue;
      if (products == nullptr) products = ProductsOf(document, root);
      if (classElement == nullptr) classElement = ClassOf(products, qpdClass);
      XMLElement* fresh = NewPart(document, product);
      XMLElement* old = classElement->FirstChildElement("Part");
      while (old != nullptr && Attribute(old, "Usercode") != product.userCode) old = old->NextSiblingElement("Part");
      if (old != nullptr) {
        classElement->InsertAfterChild(old, fresh);
        classElement->DeleteChild(old);
      } else {
        classElement->InsertEndChild(fresh);
      }
    }
  }
  if (project.DrawingsChanged()) WriteDrawings(project, root);
  tinyxml2::XMLPrinter printer;
  document.Print(&printer);
  text = printer.CStr();
  return true;
}

bool SaveProject(ProjectModel& project, std::string& error) {
  if (!project.HasChanges()) return true;
  if (project.path().empty()) {
    error = "the project was not read from a file";
    return false;
  }
  std::string text;
  if (!ProjectText(project, text, error)) return false;
  const std::string bytes =
      project.sourceIsUtf8() ? (project.sourceHasBom() ? "\xEF\xBB\xBF" : "") + text : Utf8XmlToAnsi(text);
  if (!ReplaceFileContent(project.path(), bytes, error)) return false;
  project.MarkSaved(text);
  return true;
}

}  // namespace zent
