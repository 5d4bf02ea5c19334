// The encoding of the values in the configurator page's address.
#pragma once

#include <string>

// Digits and the letters A-Z, a-z stay; a blank becomes "+"; every other byte becomes "%" and its
// value in two lower-case hexadecimal digits (so 70.5 is sent as 70%2e5).
std::string UrlEncode(const char* text);
