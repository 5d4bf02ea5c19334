// What placing a product of the project on a pipe means for the model: which product and size
// the answers name, the data of the component part, and how the connections change when the
// pipe is split around it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DrawingModel.h"
#include "DrawingSnapshot.h"
#include "ProjectModel.h"

namespace zent {

// The part type of a component placed on a pipe (EWAPART_OTHERCOMPONENT) and that of a pipe.
constexpr long kOtherComponentType = 91;
constexpr long kPipeType = 68;

struct PlacementRequest {
  std::string familyKey;
  std::string userCode;
  long sizeIndex = 0;
  bool connect = true;           // split the pipe and connect the component between the pieces
  double rotationDegrees = 0.0;  // about the pipe's axis
};

// The product of the project's other components with that user code, when it is of that
// family and has that size; false with a sentence otherwise.
bool FindProductToPlace(const ProjectModel* project, const PlacementRequest& request, const ProjectProduct*& product,
                        const ProductSize*& size, std::string& error);

// Whether the part can take a component: a pipe part that is a line or an open polyline. False
// with a sentence naming the entity otherwise (`part` null: the entity is no part).
bool CheckPipe(const Part* part, std::uint64_t handle, bool closedPolyline, std::string& error);

// The component's extended data: its type, the pipe's system and side, its water content (0: a
// membrane vessel's water is not part of the system volume), the product (user code, family key,
// product key, size index) and its connections (none given: no CONNECTIONS group).
std::vector<XDataItem> ComponentXData(const Part& pipe, const ProjectProduct& product, const ProductSize& size,
                                      const std::vector<std::uint64_t>& connections);

// Replaces the items of the CONNECTIONS group (any letter case), or adds the group at the end.
void SetConnections(std::vector<XDataItem>& xdata, const std::vector<std::uint64_t>& connections);

// The index of the neighbour's connection that leads to `pipe` at the pipe's end `end`: the one
// connection naming the pipe; of several, for a pipe neighbour the one whose end lies nearest to
// `end`, otherwise the last. -1 when none names the pipe.
int ConnectionAtEnd(const Part& neighbour, std::uint64_t pipe, const Point3& end);

}  // namespace zent
