// The project lists copied into the session document, and the user codes of the project's
// products.
#include <set>
#include <string>
#include <vector>

#include "ReportException.h"
#include "ZV_Conn.h"

namespace {

// Appends the list element to the root also when reading failed part-way.
int ExportList(ZVComUtils& host, ticpp::Element* root, const char* elementName, const char* listPath,
               const std::vector<std::string>& names) {
  // A null root is refused with a negative result, which ends the run in RunWorkflow.
  if (root == nullptr) return -1;
  ticpp::Element list(elementName);
  // The list has to be filled before it is appended, because InsertEndChild adds a copy; later
  // changes to the local element would not reach the document.
  const int result = host.GetAttributes(listPath, names, &list);
  root->InsertEndChild(list);
  return result;
}

// A null class name counts as empty text, since adding a null pointer to a std::string is
// undefined.
std::string ClassPath(const char* className) {
  return std::string("/Project/QPDClass[") + (className != nullptr ? className : "") + "]/Part";
}

// The index counts from 0, so index 2 of class X gives "/Project/QPDClass[X]/Part[2]/Usercode".
std::string UserCodePath(const char* className, int index) {
  return ClassPath(className) + "[" + std::to_string(index) + "]/Usercode";
}

}  // namespace

int ZvConn::ExportHeatingSystems(ticpp::Element* root) {
  return ExportList(*this, root, "HeatingSystems", "/Project/Heating/System",
                    {"ID", "Name", "UserCode", "Temp/Supply", "Temp/Return", "Liquid/ID"});
}

int ZvConn::ExportTransferMedias(ticpp::Element* root) {
  return ExportList(*this, root, "TransferMedias", "/Project/Heating/TransferMedia", {"ID", "Name"});
}

int ZvConn::ExportFloors(ticpp::Element* root) {
  return ExportList(*this, root, "Floors", "/Project/Floor", {"ID", "Position"});
}

// Returns the lowest free number: with VORN1 and VORN3 taken, the answer is VORN2. Nothing is
// reserved, so a second call gives the same code until a product carries it.
std::string ZvConn::GenerateUserCode(const char* className) {
  const int count = GetPartAttOrDefault<int>("", ("Count(" + ClassPath(className) + ")").c_str(), 0);
  std::set<std::string> used;
  for (int i = 0; i < count; ++i) used.insert(GetPartAtt<std::string>("", UserCodePath(className, i).c_str(), true));
  // At most `count` codes are taken, so a free one comes within count + 1 candidates.
  for (long long n = 1;; ++n) {
    const std::string candidate = "VORN" + std::to_string(n);
    if (used.count(candidate) == 0) return candidate;
  }
}

// Compares the whole code, case included, and takes null as empty text. False also covers an error
// while reading, which is reported here and not passed on.
bool ZvConn::IsUserCodeInUse(const char* className, const char* userCode) {
  try {
    const std::string code = userCode != nullptr ? userCode : "";
    const int count = GetPartAttOrDefault<int>("", ("Count(" + ClassPath(className) + ")").c_str(), 0);
    for (int i = 0; i < count; ++i) {
      if (GetPartAtt<std::string>("", UserCodePath(className, i).c_str(), true) == code) return true;
    }
    return false;
  } catch (...) {
    ReportException("IsUserCodeInUse", "ZV_Conn", 399, "ZvConn::IsUserCodeInUse");
    return false;
  }
}
