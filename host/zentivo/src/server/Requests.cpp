// Reading request texts.
#include "Requests.h"

#include <tinyxml2.h>

#include "PartTypes.h"
#include "Text.h"

namespace zent {

namespace {

using tinyxml2::XMLElement;

// Turns a request text into a Request: tinyxml2 parses it, the root element's name picks one of
// three readers, and that reader fills its own member. Readers mostly call OnlyChildren to refuse
// unknown elements, then Single or Required to find a child, then a Leaf function for its value.
// Helpers and readers return false with a fragment in error, which ParseRequest wraps into a full
// sentence. The elements belong to the document inside ParseRequest, so values are copied out.
std::string Name(const XMLElement* e) { return e->Name() != nullptr ? e->Name() : ""; }

// The element's text, which must hold no child elements.
bool LeafText(const XMLElement* e, std::string& value, std::string& error) {
  if (e->FirstChildElement() != nullptr) {
    error = "<" + Name(e) + "> holds elements where a value belongs";
    return false;
  }
  // GetText gives null for an element without text, which becomes "". Empty text therefore
  // succeeds here, and callers that need a value must test for it.
  value = Trim(e->GetText() != nullptr ? e->GetText() : "");
  return true;
}

// Negative numbers are refused, which lets the fields filled here use -1 for "none". The upper
// limit is the largest 32-bit long.
bool LeafNumber(const XMLElement* e, long& value, std::string& error) {
  std::string text;
  if (!LeafText(e, text, error)) return false;
  long long number;
  if (!ParseInteger(text, number) || number < 0 || number > 2147483647LL) {
    error = "<" + Name(e) + "> is not a whole number of at least 0: '" + text + "'";
    return false;
  }
  value = static_cast<long>(number);
  return true;
}

// The single child named `name`; a repeated one is an error, a missing one gives null.
bool Single(const XMLElement* parent, const char* name, const XMLElement*& child, std::string& error) {
  // Cleared first, so that after a true result null reliably means the child is missing. The loop
  // runs on past a match because only that reveals a repeat.
  child = nullptr;
  for (const XMLElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (!EqualNoCase(Name(e), name)) continue;
    if (child != nullptr) {
      error = "<" + Name(parent) + "> holds <" + name + "> twice";
      return false;
    }
    child = e;
  }
  return true;
}

// Looks at names only, not at how often they occur; repeats are left to Single. Text between the
// elements is not examined.
bool OnlyChildren(const XMLElement* parent, std::initializer_list<const char*> names, std::string& error) {
  for (const XMLElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
    bool known = false;
    for (const char* name : names) known = known || EqualNoCase(Name(e), name);
    if (!known) {
      error = "<" + Name(parent) + "> holds <" + Name(e) + ">, which is not understood";
      return false;
    }
  }
  return true;
}

// Combines three checks: the child is there once, holds no elements, and is not empty after
// trimming.
bool RequiredText(const XMLElement* parent, const char* name, std::string& value, std::string& error) {
  const XMLElement* e;
  if (!Single(parent, name, e, error)) return false;
  if (e == nullptr) {
    error = "<" + Name(parent) + "> has no <" + name + ">";
    return false;
  }
  if (!LeafText(e, value, error)) return false;
  if (value.empty()) {
    error = "<" + std::string(name) + "> is empty";
    return false;
  }
  return true;
}

// Expects r freshly reset, since an empty qpdFile and a negative qpdBinvar serve as the marks for
// "not seen yet" while the <QPD> elements are read.
bool ReadProductData(const XMLElement* root, ProductDataRequest& r, std::string& error) {
  if (!OnlyChildren(root, {"Function", "QPD", "QPDClass", "Usercode", "Productfamilykey", "Productkey", "symbol"},
                    error))
    return false;
  const XMLElement* function;
  if (!Single(root, "Function", function, error)) return false;
  if (function == nullptr) {
    error = "<ManageProductData> has no <Function>";
    return false;
  }
  if (!OnlyChildren(function, {"Name"}, error) || !RequiredText(function, "Name", r.function, error)) return false;

  // <QPD> may come twice: once with the file name, once with the bin variable.
  for (const XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (!EqualNoCase(Name(e), "QPD")) continue;
    if (!OnlyChildren(e, {"Filename", "binvar"}, error)) return false;
    const XMLElement* file;
    const XMLElement* binvar;
    if (!Single(e, "Filename", file, error) || !Single(e, "binvar", binvar, error)) return false;
    // One <QPD> may also hold both. A third <QPD> can never pass, since it either repeats a piece
    // already read or holds neither.
    if (file == nullptr && binvar == nullptr) {
      error = "<QPD> holds neither <Filename> nor <binvar>";
      return false;
    }
    if (file != nullptr) {
      if (!r.qpdFile.empty()) {
        error = "the request names two product data files";
        return false;
      }
      if (!LeafText(file, r.qpdFile, error)) return false;
      // An empty name must fail, as it would look like "not seen yet" to the check above and let a
      // second file name through.
      if (r.qpdFile.empty()) {
        error = "<Filename> is empty";
        return false;
      }
    }
    if (binvar != nullptr) {
      if (r.qpdBinvar >= 0) {
        error = "the request names two product data bin variables";
        return false;
      }
      // Only the 32-bit range is checked here; the limit on bin variable numbers is kept by
      // BinVariables.
      if (!LeafNumber(binvar, r.qpdBinvar, error)) return false;
    }
  }

  const XMLElement* qpdClass;
  if (!Single(root, "QPDClass", qpdClass, error)) return false;
  if (qpdClass == nullptr) {
    error = "<ManageProductData> has no <QPDClass>";
    return false;
  }
  if (!OnlyChildren(qpdClass, {"Name"}, error) || !RequiredText(qpdClass, "Name", r.className, error) ||
      !RequiredText(root, "Usercode", r.userCode, error) ||
      !RequiredText(root, "Productfamilykey", r.familyKey, error))
    return false;
  const XMLElement* productKey;
  if (!Single(root, "Productkey", productKey, error)) return false;
  // A present but empty <Productkey> is accepted and reads the same as a missing one.
  if (productKey != nullptr && !LeafText(productKey, r.productKey, error)) return false;

  const XMLElement* symbol;
  if (!Single(root, "symbol", symbol, error)) return false;
  if (symbol != nullptr) {
    r.hasSymbol = true;
    if (!OnlyChildren(symbol, {"Source", "Length", "ScalingMethod"}, error)) return false;
    const XMLElement* source;
    // Both start as null so that a gap at any level ends in the same message: with <Source/>
    // alone, model stays null, the next step is skipped and binvar is still null.
    const XMLElement* model = nullptr;
    const XMLElement* binvar = nullptr;
    if (!Single(symbol, "Source", source, error)) return false;
    if (source != nullptr && (!OnlyChildren(source, {"gm_model"}, error) || !Single(source, "gm_model", model, error)))
      return false;
    if (model != nullptr && (!OnlyChildren(model, {"binvar"}, error) || !Single(model, "binvar", binvar, error)))
      return false;
    if (binvar == nullptr) {
      error = "<symbol> has no <Source><gm_model><binvar>";
      return false;
    }
    if (!LeafNumber(binvar, r.symbolBinvar, error)) return false;
    const XMLElement* length;
    if (!Single(symbol, "Length", length, error)) return false;
    if (length == nullptr) {
      error = "<symbol> has no <Length>";
      return false;
    }
    if (!LeafNumber(length, r.symbolLength, error)) return false;
    if (!RequiredText(symbol, "ScalingMethod", r.scalingMethod, error)) return false;
    // The text is kept in the letter case the client sent, so later comparisons must ignore case
    // as well.
    if (!EqualNoCase(r.scalingMethod, "Nonuniform") && !EqualNoCase(r.scalingMethod, "Uniform") &&
        !EqualNoCase(r.scalingMethod, "None")) {
      error = "<ScalingMethod> " + r.scalingMethod + " is none of Nonuniform, Uniform and None";
      return false;
    }
  }
  return true;
}

// A whole number of any sign that fits 32 bits.
bool LeafWhole(const XMLElement* e, long& value, std::string& error) {
  std::string text;
  if (!LeafText(e, text, error)) return false;
  long long number;
  if (!ParseInteger(text, number) || number < -2147483647LL - 1 || number > 2147483647LL) {
    error = "<" + Name(e) + "> is not a whole number: '" + text + "'";
    return false;
  }
  value = static_cast<long>(number);
  return true;
}

// The single child `name` that must be there.
bool Required(const XMLElement* parent, const char* name, const XMLElement*& child, std::string& error) {
  if (!Single(parent, name, child, error)) return false;
  if (child == nullptr) {
    error = "<" + Name(parent) + "> has no <" + name + ">";
    return false;
  }
  return true;
}

// Either element is enough, and when both are given they must agree. A number from <ID> alone is
// taken without checking that such a part type exists.
bool ReadPartType(const XMLElement* type, SelectPartRequest& r, std::string& error) {
  if (!OnlyChildren(type, {"ID", "Define"}, error)) return false;
  const XMLElement* id;
  const XMLElement* define;
  if (!Single(type, "ID", id, error) || !Single(type, "Define", define, error)) return false;
  if (id == nullptr && define == nullptr) {
    error = "the part's <Type> holds neither <ID> nor <Define>";
    return false;
  }
  if (id != nullptr && !LeafWhole(id, r.partTypeId, error)) return false;
  if (define != nullptr) {
    std::string name;
    // Looks <Define> up a second time to gain the check for empty text; the pointer found above
    // only tells that it is there.
    if (!RequiredText(type, "Define", name, error)) return false;
    const long number = PartTypeFromDefine(name);
    if (number < 0) {
      error = "<Define> " + name + " is not a part type";
      return false;
    }
    // partTypeId still holds the number from <ID> here, so the comparison must come before the
    // assignment below. If <ID> gives 5 and the name stands for 7, the request is refused.
    if (id != nullptr && number != r.partTypeId) {
      error = "<Define> " + name + " is not the part type " + std::to_string(r.partTypeId) + " of <ID>";
      return false;
    }
    r.partTypeId = number;
  }
  r.byPartType = true;
  return true;
}

// The by... flags are set only for pieces that were read, so the fields beside a false flag mean
// nothing. Without <Filter> all three stay false, but a <Filter> without <Part> is an error.
bool ReadSelectPart(const XMLElement* root, SelectPartRequest& r, std::string& error) {
  if (!OnlyChildren(root, {"Method", "Filter"}, error) || !RequiredText(root, "Method", r.method, error)) return false;
  const XMLElement* filter;
  if (!Single(root, "Filter", filter, error)) return false;
  if (filter == nullptr) return true;
  const XMLElement* part;
  if (!OnlyChildren(filter, {"Part"}, error) || !Required(filter, "Part", part, error)) return false;
  if (!OnlyChildren(part, {"System", "Type"}, error)) return false;
  const XMLElement* system;
  const XMLElement* type;
  if (!Single(part, "System", system, error) || !Single(part, "Type", type, error)) return false;
  if (system != nullptr) {
    if (!OnlyChildren(system, {"ID", "Type"}, error)) return false;
    const XMLElement* id;
    const XMLElement* systemType;
    if (!Single(system, "ID", id, error) || !Single(system, "Type", systemType, error)) return false;
    if (id != nullptr) {
      // The system ID stays text, while the system type and part type IDs are read as numbers.
      if (!RequiredText(system, "ID", r.systemId, error)) return false;
      r.bySystemId = true;
    }
    if (systemType != nullptr) {
      const XMLElement* typeId;
      if (!OnlyChildren(systemType, {"ID"}, error) || !Required(systemType, "ID", typeId, error) ||
          !LeafWhole(typeId, r.systemTypeId, error))
        return false;
      r.bySystemType = true;
    }
  }
  return type == nullptr || ReadPartType(type, r, error);
}

// Only <Function> with its <Name> is required; the other elements leave their defaults when
// missing. The function name is not compared with anything here.
bool ReadCalculation(const XMLElement* root, CalculationRequest& r, std::string& error) {
  if (!OnlyChildren(root, {"Function", "FilePathName", "FollowConnectionNodesToOtherDrawings", "Systems"}, error))
    return false;
  const XMLElement* function;
  if (!Required(root, "Function", function, error) || !OnlyChildren(function, {"Name"}, error) ||
      !RequiredText(function, "Name", r.function, error))
    return false;
  const XMLElement* path;
  if (!Single(root, "FilePathName", path, error)) return false;
  if (path != nullptr && !LeafText(path, r.filePath, error)) return false;
  const XMLElement* follow;
  if (!Single(root, "FollowConnectionNodesToOtherDrawings", follow, error)) return false;
  if (follow != nullptr) {
    long flag = 0;
    // Read with LeafWhole so that -1 gets the same "neither 0 nor 1" message as 2.
    if (!LeafWhole(follow, flag, error)) return false;
    if (flag != 0 && flag != 1) {
      error = "<FollowConnectionNodesToOtherDrawings> is " + std::to_string(flag) + ", neither 0 nor 1";
      return false;
    }
    r.followNodes = flag == 1;
  }
  const XMLElement* systems;
  if (!Single(root, "Systems", systems, error)) return false;
  if (systems == nullptr) return true;
  if (!OnlyChildren(systems, {"System"}, error)) return false;
  // OnlyChildren has already established that each child is a <System>, so the loop needs no name
  // check. Repeated IDs are kept, and an empty <Systems> gives the same empty list as a missing
  // one.
  for (const XMLElement* e = systems->FirstChildElement(); e; e = e->NextSiblingElement()) {
    const XMLElement* id;
    long number = 0;
    if (!OnlyChildren(e, {"ID"}, error) || !Required(e, "ID", id, error) || !LeafWhole(id, number, error))
      return false;
    r.systems.push_back(number);
  }
  return true;
}

}  // namespace

bool ParseRequest(const std::string& text, Request& request, std::string& error) {
  // Clears what an earlier call left, which ReadProductData relies on. After a false result the
  // request may be partly filled and should not be used.
  request = Request();
  error.clear();
  tinyxml2::XMLDocument document;
  if (text.empty() || document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
    error = text.empty() ? "The request is empty." : std::string("The request is not well-formed XML: ") +
                                                         document.ErrorStr() + ".";
    return false;
  }
  const XMLElement* root = document.RootElement();
  // A document can parse without having a root element, for example when it holds only a comment.
  // The name is then "", which matches no request and is refused below.
  const std::string name = root != nullptr ? Name(root) : "";
  std::string reason;
  if (EqualNoCase(name, "SelectPart")) {
    request.kind = RequestKind::kSelectPart;
    if (ReadSelectPart(root, request.selection, reason)) return true;
    error = "The SelectPart request is not understood: " + reason + ".";
    return false;
  }
  if (EqualNoCase(name, "ManageCalculationDatabase")) {
    request.kind = RequestKind::kManageCalculationDatabase;
    if (ReadCalculation(root, request.calculation, reason)) return true;
    error = "The ManageCalculationDatabase request is not understood: " + reason + ".";
    return false;
  }
  if (!EqualNoCase(name, "ManageProductData")) {
    error = "The request <" + name + "> is not understood.";
    return false;
  }
  request.kind = RequestKind::kManageProductData;
  if (!ReadProductData(root, request.product, reason)) {
    error = "The ManageProductData request is not understood: " + reason + ".";
    return false;
  }
  return true;
}

}  // namespace zent
