// Text helpers of the stand-in: letter case, trimming, numbers as the model writes and reads them.
#pragma once

#include <cstdint>
#include <string>

#include "Geometry.h"

namespace zent {

// Lower case of the ASCII letters; other bytes stay as they are (names compare this way).
std::string Lower(const std::string& text);
bool EqualNoCase(const std::string& a, const std::string& b);
std::string Trim(const std::string& text);

// Numbers as values travel: whole numbers in decimal, reals in the shortest of up to 15
// significant digits, points as three of them separated by single blanks.
std::string FormatNumber(double value);
std::string FormatPoint(const Point3& point);

// Whole text as a number (blanks around it allowed); false for anything else.
bool ParseReal(const std::string& text, double& value);
bool ParseInteger(const std::string& text, long long& value);
// Three reals separated by white space.
bool ParsePoint(const std::string& text, Point3& point);

// Handles are hexadecimal texts of 1 to 16 digits in either letter case; 0 is the null handle.
bool ParseHandle(const std::string& text, std::uint64_t& handle);
std::string FormatHandle(std::uint64_t handle);

}  // namespace zent
