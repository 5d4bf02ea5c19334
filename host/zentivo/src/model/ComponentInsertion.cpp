// Components placed on pipes.
#include "ComponentInsertion.h"

#include <cmath>

#include "PartTypes.h"
#include "ProductRegistration.h"
#include "Text.h"

namespace zent {

namespace {

XDataItem Text(const std::string& text, short code = 1000) {
  XDataItem item;
  item.code = code;
  item.text = text;
  return item;
}

XDataItem Whole(long long value, short code) {
  XDataItem item;
  item.code = code;
  item.integer = value;
  return item;
}

XDataItem Real(double value) {
  XDataItem item;
  item.code = 1040;
  item.real = value;
  return item;
}

std::string SizeList(const ProjectProduct& product) {
  std::string list;
  for (const ProductSize& size : product.sizes) list += (list.empty() ? "" : ", ") + std::to_string(size.index);
  return list;
}

}  // namespace

bool FindProductToPlace(const ProjectModel* project, const PlacementRequest& request, const ProjectProduct*& product,
                        const ProductSize*& size, std::string& error) {
  product = nullptr;
  size = nullptr;
  if (project == nullptr) {
    error = "No project is open, so no product of it can be placed.";
    return false;
  }
  if (const QpdClass* qpdClass = project->FindClass(kOtherComponentClass))
    for (const ProjectProduct& candidate : qpdClass->parts)
      if (candidate.userCode == request.userCode) product = &candidate;
  if (product == nullptr) {
    error = "No product with the user code " + request.userCode + " is registered in the project (QPD class " +
            kOtherComponentClass + ").";
    return false;
  }
  if (product->familyKey != request.familyKey) {
    error = "The product " + request.userCode + " of the project is of the family " +
            (product->familyKey.empty() ? std::string("(none)") : product->familyKey) + ", not of " + request.familyKey +
            ".";
    return false;
  }
  if (product->sizes.empty()) {
    error = "The product " + request.userCode + " has no sizes in the project (it was not registered from a product "
            "database), so it cannot be placed.";
    return false;
  }
  size = product->FindSize(request.sizeIndex);
  if (size == nullptr) {
    error = "The family " + request.familyKey + " of the product " + request.userCode + " has no size " +
            std::to_string(request.sizeIndex) + "; its sizes are " + SizeList(*product) + ".";
    return false;
  }
  return true;
}

bool CheckPipe(const Part* part, std::uint64_t handle, bool closedPolyline, std::string& error) {
  const std::string name = FormatHandle(handle);
  if (part == nullptr) {
    error = "The entity " + name + " is not a part of the model, so no component can be placed on it.";
    return false;
  }
  if (part->typeId != kPipeType) {
    const std::string define = PartTypeDefine(part->typeId);
    error = "The part " + name + " is not a pipe (its type is " + std::to_string(part->typeId) +
            (define.empty() ? "" : " " + define) + "), so no component can be placed on it.";
    return false;
  }
  if (part->ends.size() != 2 || closedPolyline) {
    error = "The pipe " + name + " is " + (closedPolyline ? "a closed polyline" : "neither a line nor a polyline") +
            ", so it has no two ends to split between.";
    return false;
  }
  return true;
}

std::vector<XDataItem> ComponentXData(const Part& pipe, const ProjectProduct& product, const ProductSize& size,
                                      const std::vector<std::uint64_t>& connections) {
  std::vector<XDataItem> x{Text("TYPE"), Whole(kOtherComponentType, 1070)};
  if (!pipe.systemId.empty()) x.insert(x.end(), {Text("SYSTEM"), Text(pipe.systemId)});
  if (pipe.side != SystemSide::kNone)
    x.insert(x.end(), {Text("SIDE"), Text(pipe.side == SystemSide::kSupply ? "SUPPLY" : "RETURN")});
  // What is placed is a membrane expansion vessel: the water it takes up is not part of the
  // system volume that sizing starts from, so it counts as none (its nominal volume would make
  // each sizing of the same network give a bigger vessel).
  x.insert(x.end(), {Text("CONTENT"), Real(0.0)});
  x.insert(x.end(), {Text("USERCODE"), Text(product.userCode)});
  x.insert(x.end(), {Text("PRODUCTFAMILYKEY"), Text(product.familyKey)});
  if (!size.productKey.empty()) x.insert(x.end(), {Text("PRODUCTKEY"), Text(size.productKey)});
  x.insert(x.end(), {Text("SIZEINDEX"), Whole(size.index, 1071)});
  if (!connections.empty()) SetConnections(x, connections);
  return x;
}

void SetConnections(std::vector<XDataItem>& xdata, const std::vector<std::uint64_t>& connections) {
  std::vector<XDataItem> group{Text("{", 1002)};
  for (std::uint64_t handle : connections) group.push_back(Text(FormatHandle(handle), 1005));
  group.push_back(Text("}", 1002));
  for (size_t i = 0; i + 1 < xdata.size(); ++i) {
    if (xdata[i].code != 1000 || Lower(Trim(xdata[i].text)) != "connections") continue;
    size_t end = i + 1;
    if (xdata[end].code == 1002 && Trim(xdata[end].text) == "{") {
      while (end < xdata.size() && !(xdata[end].code == 1002 && Trim(xdata[end].text) == "}")) ++end;
      if (end < xdata.size()) ++end;
    }
    xdata.erase(xdata.begin() + static_cast<long>(i) + 1, xdata.begin() + static_cast<long>(end));
    xdata.insert(xdata.begin() + static_cast<long>(i) + 1, group.begin(), group.end());
    return;
  }
  xdata.push_back(Text("CONNECTIONS"));
  xdata.insert(xdata.end(), group.begin(), group.end());
}

int ConnectionAtEnd(const Part& neighbour, std::uint64_t pipe, const Point3& end) {
  int found = -1;
  int count = 0;
  for (size_t i = 0; i < neighbour.connections.size(); ++i)
    if (neighbour.connections[i] == pipe) {
      found = static_cast<int>(i);
      ++count;
    }
  if (count <= 1 || neighbour.ends.size() != 2) return found;
  // A pipe's connection i lies at its end i.
  int nearest = -1;
  double best = HUGE_VAL;
  for (size_t i = 0; i < 2 && i < neighbour.connections.size(); ++i) {
    if (neighbour.connections[i] != pipe) continue;
    const double d = Distance(neighbour.ends[i], end);
    if (d < best) {
      best = d;
      nearest = static_cast<int>(i);
    }
  }
  return nearest >= 0 ? nearest : found;
}

}  // namespace zent
