#include "ResultFile.h"

namespace {

// The text of the first `name` child of `parent`; empty when the child or its text is absent.
std::string ChildText(const ticpp::Element* parent, const char* name) {
  const ticpp::Element* child = parent->FirstChildElement(name, false);
  return child != nullptr ? child->GetText(false) : std::string();
}

}  // namespace

void ReadResultFile(const std::string& path, ticpp::Document& result, std::string& errorText,
                    std::string& warningText) {
  result.LoadFile(path);
  const ticpp::Element* root = result.FirstChildElement();
  errorText = ChildText(root, "error");
  warningText = ChildText(root, "warning");
}
