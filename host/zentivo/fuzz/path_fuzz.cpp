// Fuzz target: the attribute path parser, and resolution of what it accepts against an empty
// model.
#include <cstddef>
#include <cstdint>
#include <string>

#include "AttributePath.h"
#include "PathResolver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  zent::AttributePath path;
  std::string error;
  if (zent::ParseAttributePath(text, path, error)) (void)path.Shape();
  static zent::ProjectWorkspace workspace;
  std::string value;
  zent::PathFailure failure;
  zent::ResolveAttribute(workspace, "", text, value, failure);
  zent::ResolveAttribute(workspace, "1A", text, value, failure);
  return 0;
}
