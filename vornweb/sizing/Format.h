// Figures for people: a fixed number of decimals, no minus sign on a value that rounds to zero.
#pragma once

#include <string>

namespace sizing {

std::string Format(double value, int decimals);

}  // namespace sizing
