// ZENTOTPX: places a product registered in the project on a pipe of the open drawing. It asks
// for the product family key, the user code, the size index, whether to connect the component
// into the pipe, its rotation about the pipe's axis and the point on the pipe; connecting splits
// the pipe there into two pipe parts with the component between them.
#pragma once

namespace zent {

class ZentivoHost;

void PlaceComponent(ZentivoHost& host);

}  // namespace zent
