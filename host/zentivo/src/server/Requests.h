// The XML requests that clients send: what they ask for, read from the text.
#pragma once

#include <string>
#include <vector>

namespace zent {

// <ManageProductData>: register a product of a QPD class in the project.
struct ProductDataRequest {
  std::string function;       // "Add"
  std::string qpdFile;        // <QPD><Filename>
  long qpdBinvar = -1;        // <QPD><binvar>; -1: none
  std::string className;      // <QPDClass><Name>
  std::string userCode;       // <Usercode>
  std::string familyKey;      // <Productfamilykey>
  std::string productKey;     // <Productkey>, optional
  bool hasSymbol = false;     // <symbol>
  long symbolBinvar = -1;     // <symbol><Source><gm_model><binvar>
  long symbolLength = 0;      // <symbol><Length>
  std::string scalingMethod;  // <symbol><ScalingMethod>
};

// <SelectPart>: the parts of the open drawing that pass the filter. A piece of the filter that
// the request leaves out passes every part.
struct SelectPartRequest {
  std::string method;          // <Method>: ALL
  bool bySystemId = false;     // <Filter><Part><System><ID>
  std::string systemId;
  bool bySystemType = false;   // <Filter><Part><System><Type><ID>
  long systemTypeId = 0;
  bool byPartType = false;     // <Filter><Part><Type><ID> and/or <Define>
  long partTypeId = 0;
};

// <ManageCalculationDatabase>: write the calculation database of systems into a file.
struct CalculationRequest {
  std::string function;      // <Function><Name>: Create
  std::string filePath;      // <FilePathName>, a Windows path; "" when not given
  bool followNodes = false;  // <FollowConnectionNodesToOtherDrawings>: 0 or 1
  std::vector<long> systems; // <Systems><System><ID>: whole numbers, in request order
};

enum class RequestKind { kManageProductData, kSelectPart, kManageCalculationDatabase };

struct Request {
  RequestKind kind = RequestKind::kManageProductData;
  ProductDataRequest product;      // for kManageProductData
  SelectPartRequest selection;     // for kSelectPart
  CalculationRequest calculation;  // for kManageCalculationDatabase
};

// False with a sentence saying what is wrong: not well-formed XML, an unknown request, or a
// request with a missing, repeated or unknown element or a bad number. Element names are taken
// in any letter case; texts are trimmed; entities are decoded.
bool ParseRequest(const std::string& text, Request& request, std::string& error);

}  // namespace zent
