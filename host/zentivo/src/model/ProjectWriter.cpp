// The project file written back.
#include "ProjectWriter.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "FileText.h"
#include "Text.h"
#include "XmlEncoding.h"
#include "XmlSpans.h"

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

// The whole document printed anew: for a text whose elements this writer cannot place.
bool PrintedText(const ProjectModel& project, XMLDocument& document, std::string& text) {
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

// The elements of `document` in document order.
void PreOrder(tinyxml2::XMLNode* node, std::vector<XMLElement*>& out) {
  for (tinyxml2::XMLNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (XMLElement* e = child->ToElement()) {
      out.push_back(e);
      PreOrder(e, out);
    }
  }
}

// Changes to the text that was read: each replaces `length` bytes at `at`; the rest of the file
// keeps its bytes (a designer who keeps projects under version control sees only what changed).
class Splice {
 public:
  Splice(const std::string& source, std::vector<XmlSpan> spans, const std::vector<XMLElement*>& elements)
      : source_(source), spans_(std::move(spans)) {
    for (size_t i = 0; i < elements.size(); ++i) index_[elements[i]] = i;
    eol_ = source.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  }

  // The element's place in the text that was read; null for one made since.
  const XmlSpan* SpanOf(const XMLElement* e) const {
    auto found = index_.find(e);
    return found == index_.end() ? nullptr : &spans_[found->second];
  }

  // The indentation of the children of `parent`: that of its first child element as written, or
  // its own one step further (a step is what its own parent's children show, else two blanks).
  std::string ChildIndent(const XMLElement* parent) const {
    if (const XMLElement* child = parent->FirstChildElement()) {
      if (const XmlSpan* span = SpanOf(child)) return span->indent;
    }
    const XmlSpan* own = SpanOf(parent);
    const std::string indent = own != nullptr ? own->indent : std::string();
    std::string step = "  ";
    if (own != nullptr && !own->indent.empty()) {
      const XMLElement* above = parent->Parent() != nullptr ? parent->Parent()->ToElement() : nullptr;
      const XmlSpan* aboveSpan = above != nullptr ? SpanOf(above) : nullptr;
      if (aboveSpan != nullptr && own->indent.size() > aboveSpan->indent.size() &&
          own->indent.compare(0, aboveSpan->indent.size(), aboveSpan->indent) == 0) {
        step = own->indent.substr(aboveSpan->indent.size());
      }
    }
    return indent + step;
  }

  // `e` printed as the file's lines are: its first line without indentation, the later ones
  // indented from `indent` by the file's step.
  std::string Text(const XMLElement* e, const std::string& indent, const std::string& step) const {
    tinyxml2::XMLPrinter printer;
    e->Accept(&printer);
    std::string printed = printer.CStr();
    while (!printed.empty() && (printed.back() == '\n' || printed.back() == '\r')) printed.pop_back();
    std::string out;
    size_t at = 0;
    bool first = true;
    while (at <= printed.size()) {
      size_t end = printed.find('\n', at);
      if (end == std::string::npos) end = printed.size();
      std::string line = printed.substr(at, end - at);
      if (!first) {
        size_t blanks = 0;
        while (blanks < line.size() && line[blanks] == ' ') ++blanks;
        std::string lead = indent;
        for (size_t level = 0; level < blanks / 4; ++level) lead += step;
        out += eol_ + lead + line.substr(blanks - blanks % 4);
      } else {
        out += line;
      }
      first = false;
      at = end + 1;
    }
    return out;
  }

  // The step of indentation below `parent`'s children.
  std::string Step(const XMLElement* parent) const {
    const std::string child = ChildIndent(parent);
    const XmlSpan* own = SpanOf(parent);
    const std::string indent = own != nullptr ? own->indent : std::string();
    return child.size() > indent.size() && child.compare(0, indent.size(), indent) == 0 ? child.substr(indent.size())
                                                                                         : std::string("  ");
  }

  // `e` (read from the file) written anew in its place.
  void Replace(const XMLElement* e, const XMLElement* with, const XMLElement* parent) {
    const XmlSpan& span = *SpanOf(e);
    edits_.push_back({span.begin, span.end - span.begin, Text(with, span.indent, Step(parent)), edits_.size()});
  }

  // `e` (made since) as the last child of `parent`, which was read from the file.
  void Append(const XMLElement* e, const XMLElement* parent) {
    const XmlSpan& span = *SpanOf(parent);
    const std::string indent = ChildIndent(parent);
    const std::string text = Text(e, indent, Step(parent));
    if (span.end == span.startTagEnd) {  // an empty-element tag opens up
      std::string name = parent->Name();
      std::string head = source_.substr(span.begin, span.startTagEnd - span.begin);
      head.erase(head.find_last_of('/'), 1);
      while (!head.empty() && head[head.size() - 2] == ' ') head.erase(head.size() - 2, 1);
      edits_.push_back({span.begin, span.end - span.begin,
                        head + eol_ + indent + text + eol_ + span.indent + "</" + name + ">", edits_.size()});
      return;
    }
    // Before the end tag's line when it stands alone on one, else right before the end tag.
    const size_t line = source_.rfind('\n', span.endTagBegin);
    const size_t lineBegin = line == std::string::npos ? 0 : line + 1;
    if (lineBegin > span.startTagEnd && source_.find_first_not_of(" \t", lineBegin) == span.endTagBegin) {
      edits_.push_back({lineBegin, 0, indent + text + eol_, edits_.size()});
    } else {
      edits_.push_back({span.endTagBegin, 0, eol_ + indent + text + eol_ + span.indent, edits_.size()});
    }
  }

  // `e` (made since) before `next` (read from the file), on a line of its own.
  void InsertBefore(const XMLElement* e, const XMLElement* next, const XMLElement* parent) {
    const XmlSpan& span = *SpanOf(next);
    const std::string text = Text(e, span.indent, Step(parent));
    if (!span.indent.empty() || span.lineBegin == span.begin) {
      edits_.push_back({span.lineBegin, 0, span.indent + text + eol_, edits_.size()});
    } else {
      edits_.push_back({span.begin, 0, text + eol_, edits_.size()});
    }
  }

  // `e` (read from the file) gone, with its line when it stood alone on one.
  void Remove(const XMLElement* e) {
    const XmlSpan& span = *SpanOf(e);
    size_t from = span.begin;
    size_t to = span.end;
    const size_t rest = source_.find_first_not_of(" \t", to);
    if (!span.indent.empty() && rest != std::string::npos && (source_[rest] == '\n' || source_[rest] == '\r')) {
      from = span.lineBegin;
      to = source_.compare(rest, 2, "\r\n") == 0 ? rest + 2 : rest + 1;
    }
    edits_.push_back({from, to - from, std::string(), edits_.size()});
  }

  std::string Result() {
    // From the end of the file back, so that each edit's place still holds; of edits at one
    // place the first made comes first in the text.
    std::sort(edits_.begin(), edits_.end(), [](const Edit& a, const Edit& b) {
      return a.at != b.at ? a.at > b.at : a.order > b.order;
    });
    std::string text = source_;
    for (const Edit& edit : edits_) text.replace(edit.at, edit.length, edit.text);
    return text;
  }

 private:
  struct Edit {
    size_t at, length;
    std::string text;
    size_t order;
  };
  const std::string& source_;
  std::vector<XmlSpan> spans_;
  std::map<const XMLElement*, size_t> index_;
  std::vector<Edit> edits_;
  std::string eol_;
};

// The changed products and drawings spliced into the text that was read.
bool SplicedText(const ProjectModel& project, XMLDocument& document, Splice& splice, std::string& text) {
  XMLElement* root = document.RootElement();
  if (splice.SpanOf(root) == nullptr) return false;
  XMLElement* products = root->FirstChildElement("Products");
  // A whole new <Products>, or the classes made since, go in once complete.
  const bool newProducts = products == nullptr;
  std::vector<XMLElement*> newClasses;
  for (const QpdClass& qpdClass : project.classes()) {
    XMLElement* classElement = nullptr;
    for (const ProjectProduct& product : qpdClass.parts) {
      if (!product.changed) continue;
      if (products == nullptr) products = ProductsOf(document, root);
      if (classElement == nullptr) {
        for (XMLElement* e = products->FirstChildElement("QPDClass"); e; e = e->NextSiblingElement("QPDClass"))
          if (EqualNoCase(Attribute(e, "Name"), qpdClass.name)) classElement = e;
        if (classElement == nullptr) {
          classElement = ClassOf(products, qpdClass);
          if (!newProducts) newClasses.push_back(classElement);
        }
      }
      XMLElement* fresh = NewPart(document, product);
      XMLElement* old = classElement->FirstChildElement("Part");
      while (old != nullptr && Attribute(old, "Usercode") != product.userCode) old = old->NextSiblingElement("Part");
      const bool written = splice.SpanOf(classElement) != nullptr;
      if (old != nullptr) {
        classElement->InsertAfterChild(old, fresh);
        if (written && splice.SpanOf(old) != nullptr) splice.Replace(old, fresh, classElement);
        classElement->DeleteChild(old);
      } else {
        classElement->InsertEndChild(fresh);
        if (written) splice.Append(fresh, classElement);
      }
    }
  }
  for (XMLElement* classElement : newClasses) splice.Append(classElement, products);
  if (newProducts && products != nullptr) {
    XMLElement* drawings = root->FirstChildElement("Drawings");
    if (drawings != nullptr && splice.SpanOf(drawings) != nullptr) {
      splice.InsertBefore(products, drawings, root);
    } else {
      splice.Append(products, root);
    }
  }
  if (project.DrawingsChanged()) {
    XMLElement* drawings = root->FirstChildElement("Drawings");
    if (drawings != nullptr) {
      // Each <Drawing> as it was, to tell which ones the writing changes.
      std::map<XMLElement*, std::string> before;
      for (XMLElement* e = drawings->FirstChildElement("Drawing"); e; e = e->NextSiblingElement("Drawing")) {
        tinyxml2::XMLPrinter printer;
        e->Accept(&printer);
        before[e] = printer.CStr();
      }
      std::vector<XMLElement*> gone;
      for (auto& entry : before) {
        bool kept = false;
        for (const ProjectDrawing& drawing : project.drawings())
          if (DrawingKey(drawing.sourceFile) == DrawingKey(Attribute(entry.first, "File"))) kept = true;
        if (!kept) gone.push_back(entry.first);
      }
      for (XMLElement* e : gone) splice.Remove(e);
      WriteDrawings(project, root);
      for (auto& entry : before) {
        if (std::find(gone.begin(), gone.end(), entry.first) != gone.end()) continue;
        tinyxml2::XMLPrinter printer;
        entry.first->Accept(&printer);
        if (entry.second != printer.CStr()) splice.Replace(entry.first, entry.first, drawings);
      }
    }
  }
  text = splice.Result();
  return true;
}

}  // namespace

bool ProjectText(const ProjectModel& project, std::string& text, std::string& error) {
  XMLDocument document;
  const std::string& source = project.sourceText();
  if (document.Parse(source.data(), source.size()) != tinyxml2::XML_SUCCESS || document.RootElement() == nullptr) {
    error = "the text that was read is no longer XML";
    return false;
  }
  std::vector<XMLElement*> elements;
  PreOrder(&document, elements);
  std::vector<XmlSpan> spans;
  if (ElementSpans(source, spans) && spans.size() == elements.size()) {
    Splice splice(source, std::move(spans), elements);
    if (SplicedText(project, document, splice, text)) return true;
    // The document was changed on the way: it is read again for the printed form.
    document.Parse(source.data(), source.size());
  }
  return PrintedText(project, document, text);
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
