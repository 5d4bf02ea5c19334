// ZENTATT: asks for a part handle (empty for the project level) and an attribute path and prints
// the value or the failure, for people checking a model and for scripts.
#pragma once

namespace zent {

class ZentivoHost;

void PrintAttribute(ZentivoHost& host);

}  // namespace zent
