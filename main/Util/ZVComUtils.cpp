/*
 * Reads host attributes as typed values and sends binary data through one ZentComSrvFront, which
 * Connect creates and Disconnect deletes. The typed readers share one path: the front fills a
 * text, a Convert specialization parses it, and a failure ends as an exception, an empty value or
 * the caller's default. A null front counts as status -1 in these reads. GetAttributes builds on
 * them to turn a host list into XML children, and LogFlagsGuard swaps the connection's log flags
 * for the length of a block.
 */
#include "ZVComUtils.h"

#include <algorithm>
#include <sstream>

#include "ReportException.h"
#include "TextBuilder.h"
#include "TextUtils.h"
#include "ZentComSrvFront.h"

namespace {

const int kChunkBytes = 10240;

[[noreturn]] void ThrowConversion(const std::string& text) {
  throw std::string("Could not convert \" ") + text + "\" to target type";
}

// Declared without a general body, so just the types specialized below can be converted.
template <class T>
T Convert(const std::string& text);

template <>
std::string Convert<std::string>(const std::string& text) {
  return text;
}

// Reads a leading number and ignores the rest: "12 mm" and "12.7" both give 12. Empty text, "abc"
// or a number too large for int throws, which lets GetPartAttOrDefault fall back to its default.
template <>
int Convert<int>(const std::string& text) {
  std::istringstream in(text);
  int value = 0;
  if (!(in >> value)) ThrowConversion(text);
  return value;
}

template <>
double Convert<double>(const std::string& text) {
  std::istringstream in(text);
  double value = 0.0;
  if (!(in >> value)) ThrowConversion(text);
  return value;
}

// Up to three numbers from the start; a missing one stays 0.
template <>
ZVPoint Convert<ZVPoint>(const std::string& text) {
  // "1.5 2" gives (1.5, 2, 0). Nothing here throws, so text without a leading number gives the
  // origin even when the caller asked for failures to be raised.
  ZVPoint point = {0.0, 0.0, 0.0};
  std::istringstream in(text);
  double value = 0.0;
  if (in >> value) {
    point.x = value;
    if (in >> value) {
      point.y = value;
      if (in >> value) point.z = value;
    }
  }
  return point;
}

template <class T>
T EmptyValue() {
  return T();
}

template <>
ZVPoint EmptyValue<ZVPoint>() {
  return ZVPoint{0.0, 0.0, 0.0};
}

}  // namespace

ZVComUtils::ZVComUtils() : front(nullptr) {}

// Inside a destructor a virtual call no longer reaches a derived override; the qualified name
// makes that plain.
ZVComUtils::~ZVComUtils() { ZVComUtils::Disconnect(); }

int ZVComUtils::Connect() {
  try {
    front = new ZentComSrvFront;
  } catch (...) {
    front = nullptr;
    return -1;
  }
  return 0;
}

// Deleting null does nothing, so this may run again, as it does when the destructor follows an
// explicit call.
int ZVComUtils::Disconnect() {
  delete front;
  front = nullptr;
  return 0;
}

void ZVComUtils::SetLogFlags(bool keepLastCall, bool printFailures, bool printAll) {
  if (front != nullptr) front->setLogFlags(keepLastCall, printFailures, printAll);
}

void ZVComUtils::GetLogFlags(bool& keepLastCall, bool& printFailures, bool& printAll) const {
  if (front != nullptr) front->getLogFlags(keepLastCall, printFailures, printAll);
}

std::string ZVComUtils::GetLastErrorText() const {
  std::string text;
  if (front == nullptr) return text;
  front->getLastLogLine(text);
  if (text.empty()) front->getErrorText(text);
  return text;
}

template <class T>
T ZVComUtils::GetPartAtt(const std::string& part, const char* path, bool raiseOnFailure) {
  try {
    std::string text;
    const int result = front != nullptr ? front->getPartAtt(part.c_str(), path, text) : -1;
    if (result != 0) throw std::string("ZVComUtils::GetPartAtt");
    return Convert<T>(text);
  } catch (...) {
    // Rethrows the original exception, whether it came from the status check or from Convert.
    if (raiseOnFailure) throw;
    return EmptyValue<T>();
  }
}

// The template bodies exist only in this source file, so other files can link just the types
// instantiated here.
template std::string ZVComUtils::GetPartAtt<std::string>(const std::string&, const char*, bool);
template int ZVComUtils::GetPartAtt<int>(const std::string&, const char*, bool);
template double ZVComUtils::GetPartAtt<double>(const std::string&, const char*, bool);
template ZVPoint ZVComUtils::GetPartAtt<ZVPoint>(const std::string&, const char*, bool);

template <class T>
T ZVComUtils::GetPartAttOrDefault(const std::string& part, const char* path, const T& defaultValue) {
  try {
    std::string text;
    const int result = front != nullptr ? front->getPartAtt(part.c_str(), path, text) : -1;
    if (result != 0) throw std::string("ZVComUtils::GetPartAttOrDefault");
    return Convert<T>(text);
  } catch (...) {
    return defaultValue;
  }
}

template int ZVComUtils::GetPartAttOrDefault<int>(const std::string&, const char*, const int&);
template double ZVComUtils::GetPartAttOrDefault<double>(const std::string&, const char*, const double&);

int ZVComUtils::GetPartAtt(const std::string& part, const char* path, std::string& value, bool raiseOnFailure) {
  const int result = front != nullptr ? front->getPartAtt(part.c_str(), path, value) : -1;
  if (result != 0 && raiseOnFailure) throw std::string("ZVComUtils::GetPartAtt");
  return result;
}

int ZVComUtils::GetAttributes(const char* parentPath, const std::vector<std::string>& attributeNames,
                              ticpp::Element* element) {
  try {
    const std::string parent = parentPath != nullptr ? parentPath : "";
    // The last segment names the children: "/Project/Zone" yields children called "Zone", the
    // count query "Count(/Project/Zone)" and element paths such as "/Project/Zone[0]/".
    const size_t slash = parent.rfind('/');
    if (slash == std::string::npos) throw std::string("Can't find '/' in a parent path ") + parent;
    if (element == nullptr) throw std::string("No element to receive ") + parent;
    const std::string childName = parent.substr(slash + 1);
    const int count = GetPartAttOrDefault<int>("", ("Count(" + parent + ")").c_str(), 0);
    if (count <= 0) return 0;
    // A list may hold thousands of elements: the path, the value and the element being filled
    // are made once and reused, so that a read allocates no more than the call itself needs.
    std::vector<std::string> xmlNames;
    xmlNames.reserve(attributeNames.size());
    size_t longest = 0;
    for (const std::string& name : attributeNames) {
      xmlNames.push_back(ReplaceAll(name, "/", "_"));
      longest = std::max(longest, name.size());
    }
    std::string path, value;
    // The 24 spare characters cover the brackets, the slash and the digits of an int index.
    path.reserve(parent.size() + 24 + longest);
    // Every element gets the same attributes in the same order, so each one overwrites the
    // values of the one before; the element is copied into `element` only once it is complete.
    ticpp::Element child(childName);
    for (int i = 0; i < count; ++i) {
      path.assign(parent);
      path += '[';
      path += std::to_string(i);
      path += "]/";
      // Cutting back to this length keeps "/Project/Zone[0]/" and replaces just the attribute
      // name. The path keeps the original "Type/ID", while the XML attribute is "Type_ID".
      const size_t stem = path.size();
      for (size_t n = 0; n < attributeNames.size(); ++n) {
        path.resize(stem);
        path += attributeNames[n];
        // A nonzero status throws here, so the half-filled child is not inserted.
        GetPartAtt("", path.c_str(), value, true);
        child.SetAttribute(xmlNames[n], value);
      }
      element->InsertEndChild(child);
    }
    return 0;
  } catch (...) {
    ReportException("Failed to get attributes.", "Util\\ZVComUtils", 278, "ZVComUtils::GetAttributes");
    return -1;
  }
}

int ZVComUtils::BinVariableSetData(int number, const void* data, int size) {
  if (front == nullptr) return -1;
  if (data == nullptr || size < 1) return -4;
  if (front->setBinVariableSize(number, size) != 0) throw std::string();
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  // Offsets count bytes of the source data, not hexadecimal digits. For 25000 bytes the chunks
  // start at 0, 10240 and 20480, and the last holds 4520 bytes. The first refused chunk ends the
  // transfer.
  for (int offset = 0; offset < size; offset += kChunkBytes) {
    TextBuilder hex;
    hex.AppendHex(bytes + offset, std::min(size - offset, kChunkBytes));
    const int result = front->setBinVariableData(number, offset, hex.GetText());
    if (result != 0) return result;
  }
  return 0;
}

int ZVComUtils::FreeBinVariable(int number) { return front != nullptr ? front->freeBinVariable(number) : -1; }

// The old flags must be read before the new ones are set. They start as false because GetLogFlags
// leaves its arguments untouched while there is no connection. The guard keeps a plain pointer, so
// the ZVComUtils object must outlive it.
LogFlagsGuard::LogFlagsGuard(ZVComUtils& owner, bool keepLastCall, bool printFailures, bool printAll)
    : savedKeepLastCall(false), savedPrintFailures(false), savedPrintAll(false), utils(&owner) {
  utils->GetLogFlags(savedKeepLastCall, savedPrintFailures, savedPrintAll);
  utils->SetLogFlags(keepLastCall, printFailures, printAll);
}

LogFlagsGuard::~LogFlagsGuard() { utils->SetLogFlags(savedKeepLastCall, savedPrintFailures, savedPrintAll); }
