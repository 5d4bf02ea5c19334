// The XML requests that clients send: what they ask for, read from the text.
#pragma once

#include <string>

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

enum class RequestKind { kManageProductData, kSelectPart, kManageCalculationDatabase };

struct Request {
  RequestKind kind = RequestKind::kManageProductData;
  ProductDataRequest product;  // for kManageProductData
};

// False with a sentence saying what is wrong: not well-formed XML, an unknown request, or a
// product request with a missing, repeated or unknown element or a bad number. Element names
// are taken in any letter case; texts are trimmed.
bool ParseRequest(const std::string& text, Request& request, std::string& error);

}  // namespace zent
