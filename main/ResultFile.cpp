#include "ResultFile.h"

#include <share.h>
#include <stdio.h>

namespace {

// The text of the first `name` child of `parent`; empty when the child or its text is absent.
std::string ChildText(const ticpp::Element* parent, const char* name) {
  const ticpp::Element* child = parent->FirstChildElement(name, false);
  return child != nullptr ? child->GetText(false) : std::string();
}

// The bytes of the file at `path`; false when it cannot be read (the parser then says why).
bool ReadBytes(const std::string& path, std::string* bytes) {
  FILE* file = _fsopen(path.c_str(), "rb", _SH_DENYNO);
  if (file == nullptr) return false;
  char block[64 * 1024];
  size_t got;
  while ((got = fread(block, 1, sizeof block, file)) > 0) bytes->append(block, got);
  const bool read = ferror(file) == 0;
  fclose(file);
  return read;
}

std::string MoreThan(size_t limit, const char* what) { return "has more than " + std::to_string(limit) + " " + what; }

}  // namespace

std::string ResultShapeProblem(const std::string& xml, const ResultShapeLimits& limits) {
  size_t elements = 0;
  size_t depth = 0;
  size_t at = 0;
  const size_t size = xml.size();
  while ((at = xml.find('<', at)) != std::string::npos) {
    // Markup that holds no element: skipped to its end (an unclosed one ends the scan, and the
    // parser refuses it).
    const char* end = nullptr;
    size_t skip = 0;
    if (xml.compare(at, 4, "<!--") == 0) {
      end = "-->";
      skip = 4;
    } else if (xml.compare(at, 9, "<![CDATA[") == 0) {
      end = "]]>";
      skip = 9;
    } else if (xml.compare(at, 2, "<?") == 0) {
      end = "?>";
      skip = 2;
    } else if (xml.compare(at, 2, "<!") == 0 || xml.compare(at, 2, "</") == 0) {
      end = ">";
      skip = 2;
      if (xml[at + 1] == '/' && depth > 0) --depth;
    }
    if (end != nullptr) {
      const size_t found = xml.find(end, at + skip);
      if (found == std::string::npos) break;
      at = found + 1;
      continue;
    }
    // A start tag: its attributes are its equals signs outside quoted values.
    if (++elements > limits.elements) return MoreThan(limits.elements, "elements");
    if (++depth > limits.depth) return MoreThan(limits.depth, "levels of elements");
    size_t attributes = 0;
    char quote = 0;
    char last = 0;
    size_t i = at + 1;
    for (; i < size; ++i) {
      const char c = xml[i];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '=') {
        if (++attributes > limits.attributesPerElement) {
          return MoreThan(limits.attributesPerElement, "attributes on one element");
        }
      } else if (c == '>') {
        break;
      }
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n') last = c;
    }
    if (i < size && last == '/') --depth;  // an empty element closes itself
    at = i;
  }
  return std::string();
}

void ReadResultFile(const std::string& path, ticpp::Document& result, std::string& errorText,
                    std::string& warningText, const ResultShapeLimits& limits) {
  std::string bytes;
  if (ReadBytes(path, &bytes)) {
    const std::string problem = ResultShapeProblem(bytes, limits);
    if (!problem.empty()) throw ResultShapeError(problem);
  }
  result.LoadFile(path);
  const ticpp::Element* root = result.FirstChildElement();
  errorText = ChildText(root, "error");
  warningText = ChildText(root, "warning");
}
